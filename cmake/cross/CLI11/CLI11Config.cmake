# CLI11 for cross builds: the header-only library copied on its own into the build tree, so that
# adding it to the include path does not bring in the build machine's C library headers.

find_path(CTB_CLI11_INCLUDE_DIR NAMES CLI/CLI.hpp
          PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT CTB_CLI11_INCLUDE_DIR)
  set(CLI11_FOUND FALSE)
  set(CLI11_NOT_FOUND_MESSAGE "CLI/CLI.hpp not found; set CTB_CLI11_INCLUDE_DIR")
  return()
endif()

if(NOT TARGET CLI11::CLI11)
  set(_ctb_cli11_stage "${CMAKE_BINARY_DIR}/cross-include")
  file(COPY "${CTB_CLI11_INCLUDE_DIR}/CLI" DESTINATION "${_ctb_cli11_stage}")
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_ctb_cli11_stage}")
  unset(_ctb_cli11_stage)
endif()
set(CLI11_FOUND TRUE)

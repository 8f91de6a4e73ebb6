# What every folder's CMakeLists shares.

# The system's side of a piece lives in a file named for its system (*_posix.cpp, *_win32.cpp,
# and their *_test.cpp); a folder builds the target's and leaves out the other's.
if(WIN32)
  set(ctb_other_system posix)
else()
  set(ctb_other_system win32)
endif()

# ctb_folder_library(TARGET [EXCLUDE regex...])
# A folder's library: every *.cpp file in it but its tests, the other system's files and those
# matching an EXCLUDE (a program's main file). A file added to the folder is built without a word
# here; a program names its main file itself.
function(ctb_folder_library target)
  cmake_parse_arguments(arg "" "" "EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_${ctb_other_system}\\.cpp$")
  foreach(pattern IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# ctb_folder_tests(TARGET [LIBRARIES lib...] [EXCLUDE regex...] [SOURCES file...])
# One test program for a folder: its *_test.cpp files (not the other system's, nor those matching
# an EXCLUDE) and any further SOURCES, linked with LIBRARIES, the test kit and GoogleTest, its
# tests registered with ctest.
# Does nothing when tests are not built or the folder has none.
function(ctb_folder_tests target)
  if(NOT CTB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "LIBRARIES;EXCLUDE;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "_${ctb_other_system}_test\\.cpp$")
  foreach(pattern IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} ctb_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# Writes the header that names the program's version and the commit it is built from:
#
#   cmake -DSOURCE_DIR=<checkout> -DVERSION=<x.y.z> -DOUTPUT=<header> -P cmake/ctb_build_info.cmake
#
# Run at every build (see the target ctb_build_info): the header is rewritten only when the text
# changes, so a new commit rebuilds the two files that include it and nothing else. Tracked files
# that differ from the commit are said, as is a build from a folder that is no git checkout.
set(commit "")
set(changed "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --verify --quiet HEAD
                  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE commit RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT commit MATCHES "^[0-9a-f]+$")
    set(commit "")
  else()
    execute_process(COMMAND "${GIT_EXECUTABLE}" status --porcelain --untracked-files=no
                    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE changed ERROR_QUIET)
  endif()
endif()

if(commit STREQUAL "")
  set(text "ctbgen ${VERSION} (commit desconhecido: compilado fora de um repositório git)")
elseif(NOT changed STREQUAL "")
  set(text "ctbgen ${VERSION} (commit ${commit}, com alterações locais)")
else()
  set(text "ctbgen ${VERSION} (commit ${commit})")
endif()

file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#pragma once
// Written by cmake/ctb_build_info.cmake at build time.
#define CTB_PROGRAM_VERSION \"${text}\"
")

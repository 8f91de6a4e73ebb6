# Test of cmake/ctb_build_info.cmake (ctest: BuildInfo.NamesTheCommitOrSaysThereIsNone): the text
# it writes for a folder outside git, a clean checkout and a checkout with an edited file.
#
#   cmake -DSCRIPT=<cmake/ctb_build_info.cmake> -DWORK=<empty folder of the test's> -P build_info_test.cmake
find_package(Git REQUIRED)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tree")
# git looks no higher than the test's folder, whatever checkout it lies in.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK}")

function(text_for out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK}/tree -DVERSION=9.8.7 -DOUTPUT=${WORK}/info.h
                          -P ${SCRIPT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ctb_build_info.cmake failed: ${rc}")
  endif()
  file(STRINGS "${WORK}/info.h" line REGEX "^#define CTB_PROGRAM_VERSION " ENCODING UTF-8)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()
function(expect got want)
  if(NOT got STREQUAL "#define CTB_PROGRAM_VERSION \"${want}\"")
    message(FATAL_ERROR "got ${got}\nwanted \"${want}\"")
  endif()
endfunction()
function(git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -c user.name=t -c user.email=t@t ${ARGN}
                  WORKING_DIRECTORY ${WORK}/tree RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} failed")
  endif()
endfunction()

text_for(outside)
expect("${outside}" "ctbgen 9.8.7 (commit desconhecido: compilado fora de um repositório git)")

file(WRITE "${WORK}/tree/a.txt" "um\n")
git(init -q)
git(add a.txt)
git(commit -q -m primeiro)
execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${WORK}/tree
                OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE)
text_for(clean)
expect("${clean}" "ctbgen 9.8.7 (commit ${head})")

# A file git does not track changes nothing; an edited one is said.
file(WRITE "${WORK}/tree/b.txt" "solto\n")
text_for(untracked)
expect("${untracked}" "ctbgen 9.8.7 (commit ${head})")
file(WRITE "${WORK}/tree/a.txt" "dois\n")
text_for(edited)
expect("${edited}" "ctbgen 9.8.7 (commit ${head}, com alterações locais)")

# diff of OLD and NEW, which differ in every run: the replay it prints for
# the first differing run, run by the tool as printed, must show the
# difference again: SHOWN (a regex) with NEW, not with OLD.
#
#   cmake -DTOOL=<orvel-host> [-DEMULATOR=<runner>] -DOLD=<module> -DNEW=<module>
#         -DDRAWING=<file> -DWORK_DIR=<dir> -DSHOWN=<regex> -P replay_as_printed.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var TOOL OLD NEW DRAWING WORK_DIR SHOWN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/../support/printed_script.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${EMULATOR} ${TOOL} diff --seed 3 --runs 2 ${OLD} ${NEW} ${DRAWING}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "diff: exit ${rc}, expected 1\n${out}${err}")
endif()
write_printed_script("${out}" ${WORK_DIR}/replay.orvel diff)
file(READ ${WORK_DIR}/replay.orvel script)
# The replay with one module: its output.
function(replay module into)
  execute_process(COMMAND ${EMULATOR} ${TOOL} --plugin ${module} ${DRAWING} ${WORK_DIR}/replay.orvel
    RESULT_VARIABLE rc OUTPUT_VARIABLE replayed ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the replay with ${module}:\n${script}gave exit ${rc}\n${replayed}${err}")
  endif()
  set(${into} "${replayed}" PARENT_SCOPE)
endfunction()
replay(${NEW} with_new)
if(NOT with_new MATCHES "${SHOWN}")
  message(FATAL_ERROR "the replay with NEW:\n${script}does not show ${SHOWN}:\n${with_new}")
endif()
replay(${OLD} with_old)
if(with_old MATCHES "${SHOWN}")
  message(FATAL_ERROR "the replay with OLD:\n${script}shows ${SHOWN} too:\n${with_old}")
endif()
message(STATUS "the replay shows the difference again:\n${script}")
file(REMOVE_RECURSE ${WORK_DIR})

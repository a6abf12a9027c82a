# Checks MODULE with orvel-host check, which must find a break, takes the
# first replay it prints (a script on the drawing --save-drawing wrote), and
# runs it with the tool as printed: it must break a host rule again, in
# COMMAND (as the script writes its name).
#
#   cmake -DTOOL=<orvel-host> -DMODULE=<module> -DCOMMAND=<word> -DWORK_DIR=... -P replay_reproduces.cmake
foreach(var TOOL MODULE COMMAND WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/../support/printed_script.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${TOOL} check --seed 2 --runs 4 --plugin ${MODULE}
                        --save-drawing ${WORK_DIR}/start.json
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 3)
  message(FATAL_ERROR "check: exit ${rc}, expected 3\n${out}${err}")
endif()
write_printed_script("${out}" ${WORK_DIR}/replay.orvel check)
file(READ ${WORK_DIR}/replay.orvel script)
execute_process(COMMAND ${TOOL} --plugin ${MODULE} ${WORK_DIR}/start.json ${WORK_DIR}/replay.orvel
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 3 OR NOT err MATCHES "host rule broken in ${COMMAND}:")
  message(FATAL_ERROR "the replay:\n${script}gave exit ${rc}, expected 3 with a break in ${COMMAND}\n${out}${err}")
endif()
message(STATUS "the replay of ${COMMAND} breaks the rule again:\n${script}")
file(REMOVE_RECURSE ${WORK_DIR})

# Runs a script on a module that crashes its process and checks that what
# the lines before the crash wrote is there, read through a pipe: the tool
# writes each line's output out before the next line runs; and that the
# tool itself names the crash, exit 3 (under Wine a crash left to the
# system went to its crash debugger, which now and then ended the program
# with exit code 0).
#   cmake -DTOOL=<exe> [-DEMULATOR=<runner>] -DMODULE=<module> -DDRAWING=<file>
#         -DSCRIPT=<file> -P script_survives.cmake
execute_process(COMMAND ${EMULATOR} "${TOOL}" --plugin "${MODULE}" "${DRAWING}" "${SCRIPT}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT "${code}" STREQUAL "3")
  message(FATAL_ERROR "exit ${code} although the module crashed: the tool names a crash, exit 3")
endif()
if(NOT err MATCHES ":2:1: host rule broken in BREAK: ModuleCrashed\nthe module must not crash the host's process: access violation")
  message(FATAL_ERROR "the crash is not named as the rule it breaks")
endif()
if(NOT out MATCHES "> AFTER\n(.*\n)?> BREAK 5\n")
  message(FATAL_ERROR "the lines before the crash are missing from the output")
endif()

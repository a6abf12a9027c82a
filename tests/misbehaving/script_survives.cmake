# Runs a script on a module that crashes its process and checks that what
# the lines before the crash wrote is there, read through a pipe: the tool
# writes each line's output out before the next line runs.
#   cmake -DTOOL=<exe> [-DEMULATOR=<runner>] -DMODULE=<module> -DDRAWING=<file>
#         -DSCRIPT=<file> -P script_survives.cmake
execute_process(COMMAND ${EMULATOR} "${TOOL}" --plugin "${MODULE}" "${DRAWING}" "${SCRIPT}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if("${code}" STREQUAL "0")
  message(FATAL_ERROR "the run ended well although the module crashed")
endif()
if(NOT out MATCHES "> AFTER\n(.*\n)?> BREAK 5\n")
  message(FATAL_ERROR "the lines before the crash are missing from the output")
endif()

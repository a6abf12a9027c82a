# Writes the tour's expected output, expected/tour.txt and
# expected/tour-trace.txt, from a run of this build's tool: what the tests
# tour.same_output and tour.same_trace compare with. Run it after a change
# that is meant to change the tour (a command, a prompt, the report, the
# trace), then read the difference before committing it:
#
#   cmake --build --preset native --target orvel_tour_expected
#   git diff tests/scripts/expected
#
#   cmake -DTOOL=<exe> -DPLUGIN=<plug-in> [-DEMULATOR=<runner>] -DDRAWING=...
#         -DSCRIPT=... -DEXPECTED_DIR=... -P write_expected_tour.cmake
# A file is replaced only when the tour ran to its end with every expect held.
foreach(var TOOL PLUGIN DRAWING SCRIPT EXPECTED_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_expected_tour: ${var} not given")
  endif()
endforeach()
set(ENV{ORVEL_PLUGIN} "${PLUGIN}")
foreach(name tour.txt tour-trace.txt)
  set(option "")
  if(name STREQUAL "tour-trace.txt")
    set(option --trace)
  endif()
  set(file ${EXPECTED_DIR}/${name})
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${option} "${DRAWING}" "${SCRIPT}"
    RESULT_VARIABLE code OUTPUT_FILE ${file}.new ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    file(REMOVE ${file}.new)
    message(FATAL_ERROR "the tour ended with exit code ${code}; ${name} left as it was:\n${err}")
  endif()
  file(RENAME ${file}.new ${file})
  message(STATUS "wrote ${file}")
endforeach()

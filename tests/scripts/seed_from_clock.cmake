# A check without --seed takes its seed from the clock and prints it; the
# same check run again with that seed must do the same, run for run (every
# process of the check, the workers too, runs the printed seed):
#   cmake -DTOOL=<exe> -DPLUGIN=<module> [-DEMULATOR=<runner>] -P seed_from_clock.cmake
execute_process(COMMAND ${EMULATOR} "${TOOL}" check --plugin "${PLUGIN}" --runs 6
  RESULT_VARIABLE code OUTPUT_VARIABLE first ERROR_VARIABLE err)
if(NOT first MATCHES ", seed ([0-9]+), ")
  message(FATAL_ERROR "no seed printed (exit ${code}):\n${first}${err}")
endif()
set(seed ${CMAKE_MATCH_1})
execute_process(COMMAND ${EMULATOR} "${TOOL}" check --plugin "${PLUGIN}" --runs 6 --seed ${seed}
  RESULT_VARIABLE again_code OUTPUT_VARIABLE again ERROR_VARIABLE again_err)
if(NOT code STREQUAL again_code OR NOT first STREQUAL again)
  message(FATAL_ERROR "seed ${seed} given does not do what seed ${seed} from the clock did:\n"
                      "-- from the clock (exit ${code}):\n${first}\n"
                      "-- given (exit ${again_code}):\n${again}")
endif()
message("seed ${seed}: the same report both times")

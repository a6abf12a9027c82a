# The validator against modules that take the host's process down: each
# command runs in a worker process of its own, so a crash, an exit or a run
# that never returns is a break of its own rule (exit 3), with the command,
# the run and the replay named, and the check goes on to AFTER, the module's
# second command, which keeps every rule. Run through the tool, its output
# read through a pipe, in every build (module_suffix: .so or .dll).
set(process_runner ${PROJECT_SOURCE_DIR}/tests/scripts/run_case.cmake)
set(after_passes "AFTER: 3 runs, no rule broken\n")
function(orvel_process_test name module code message)
  set(defs -DTOOL=$<TARGET_FILE:orvel-host> -DPLUGIN=$<TARGET_FILE:orvel> -DCODE=${code})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND defs "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  string(REPLACE ";" "|" args "check|--seed|5|--runs|3|--plugin|${module_dir}/${module}${module_suffix}|${ARGN}")
  add_test(NAME misbehaving.${name}
    COMMAND ${CMAKE_COMMAND} ${defs} "-DMESSAGE=${message}" "-DARGS=${args}" -P ${process_runner})
  # A check of three runs a command takes a second or two natively. Under
  # Wine every worker is a program started afresh, and a module that crashes
  # at every run has the check start one again for every world it is to
  # meet: some 20 s on an idle machine, more than a minute on two busy
  # cores.
  if(WIN32)
    set_tests_properties(misbehaving.${name} PROPERTIES TIMEOUT 240)
  else()
    set_tests_properties(misbehaving.${name} PROPERTIES TIMEOUT 60)
  endif()
endfunction()

# The fault named, its place an offset in the module (an image's offsets
# are far below 1 MB), the address written.
orvel_process_test(process.crash crash_null_write 3
  "BREAK: 1 run, 1 rule broken: ModuleCrashed \\(1 run\\)\n${after_passes}.*BREAK, run 1 of seed 5: ModuleCrashed: the module must not crash the host's process: access violation \\((SIGSEGV, signal 11|exception 0xc0000005)\\), code at crash_null_write${module_suffix}\\+0x000[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f], writing 0x00000000\n  replay: [^\n]*\n    clock 2005-03-06 22:30\n(    host [^\n]+\n)*    BREAK [^\n]+\n\nBREAK met [^\n]+\nAFTER met [^\n]+\norvel-host check: 2 commands, 6 runs, 1 rule broken: exit 3, a host rule broke\n$")
orvel_process_test(process.exit exits_in_handler 3
  "BREAK: 1 run, 1 rule broken: ModuleEndedProcess \\(1 run\\)\n${after_passes}.*BREAK, run 1 of seed 5: ModuleEndedProcess: [^\n]*: exit code 0\n")
# The module's own exit code, not the wait status that holds it.
orvel_process_test(process.exit_code exits_with_seven 3
  "BREAK, run 1 of seed 5: ModuleEndedProcess: [^\n]*: exit code 7\n")
# A run that never ends, its steps called from inside ReqData ever deeper,
# is cut off at --max-calls on both platforms, never a stack overflow of the
# tool's blamed on the module (20000 calls: past a main thread's stack).
orvel_process_test(process.endless endless_steps 3
  "\nBREAK: 3 runs, [^\n]*RunEnds \\(3 runs\\)" --max-calls 20000)
orvel_process_test(process.hang hangs_in_step 3
  "BREAK: 1 run, 1 rule broken: RunTimedOut \\(1 run\\)\n${after_passes}.*BREAK, run 1 of seed 5: RunTimedOut: [^\n]*: it did not return within 1 s"
  --timeout 1)
# A time-out that never fires (a deadline never started again when the run
# began, a minute's grace for the worker's start) must fail in well under a
# minute. Under Windows each command's worker is this program started afresh
# under Wine, which on two busy cores takes seconds a command.
if(WIN32)
  set_tests_properties(misbehaving.process.hang PROPERTIES TIMEOUT 50)
else()
  set_tests_properties(misbehaving.process.hang PROPERTIES TIMEOUT 30)
endif()
if(NOT WIN32)
  # The same when the module first closes the worker's way to the
  # validator: the worker's own end is awaited under the time-out.
  orvel_process_test(process.hang_without_pipe closes_files_and_hangs 3
    "BREAK: 1 run, 1 rule broken: RunTimedOut \\(1 run\\)\n${after_passes}.*BREAK, run 1 of seed 5: RunTimedOut: [^\n]*: it did not return within 1 s"
    --timeout 1)
  set_tests_properties(misbehaving.process.hang_without_pipe PROPERTIES TIMEOUT 30)
endif()
if(NOT WIN32)
  orvel_process_test(process.abort crash_abort 3
    "BREAK: 1 run, 1 rule broken: ModuleCrashed \\(1 run\\)\n${after_passes}.*ModuleCrashed: [^\n]*: abort \\(SIGABRT, signal 6\\), code at [^\n]*, called from crash_abort.so\\+0x000[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]\n")
endif()
# A thread's detach notice, delivered between runs as its attach notice is,
# and a dest on the stack, which the host must not write once its frame is
# gone (the host's own calls are there by then).
orvel_process_test(process.thread_detach thread_detach_registers 3
  "BREAK: 3 runs, 1 rule broken: ThreadNoticeQuiet \\(3 runs\\)\n.*: XPRegCmd at thread detach, after run 1\n")
orvel_process_test(process.dest_on_stack request_dest_on_stack 3
  "BREAK: 3 runs, 1 rule broken: RequestOnStack \\(3 runs\\)\n.*: request 1: its dest lies on the stack\n")
set_tests_properties(misbehaving.process.thread_detach misbehaving.process.dest_on_stack
  PROPERTIES TIMEOUT 120)
if(NOT WIN32 AND NOT ORVEL_SANITIZE)
  # No pipe for a worker (standard input, output and error open and one
  # descriptor more: enough to load the module, too few for a pipe) is the check's own failure, exit 4, never
  # the module's crash.
  add_test(NAME misbehaving.process.no_worker
    COMMAND bash -c "(for fd in $(ls /proc/self/fd); do [ $fd -gt 2 ] && eval \"exec $fd>&-\"; done; ulimit -n 4; exec \"$0\" check --seed 1 --runs 1 --plugin \"$1\") >no_worker.txt 2>&1; code=$?; cat no_worker.txt; [ $code -eq 4 ] && grep -q 'check: the check itself failed, not the module: no pipe: ' no_worker.txt && ! grep -q ModuleCrashed no_worker.txt"
      $<TARGET_FILE:orvel-host> ${module_dir}/two_requests${module_suffix})
  set_tests_properties(misbehaving.process.no_worker PROPERTIES TIMEOUT 30)
endif()
if(WIN32)
  # A process ended with an exception's status but no record of it from the
  # filter (a fail-fast) crashed: it did not end by itself.
  orvel_process_test(process.fail_fast fails_fast 3
    "BREAK: 1 run, 1 rule broken: ModuleCrashed \\(1 run\\)\n${after_passes}.*ModuleCrashed: [^\n]*: exception 0xc0000409\n")
endif()
# An entry point that reports failure at attach: the load fails, and that is
# a broken rule, not a module that cannot be loaded.
if(WIN32)
  set(refusing refuses_attach)
else()
  set(refusing attach_returns_zero)
endif()
orvel_process_test(process.attach_refused ${refusing} 3
  "load and unload: 1 run, 1 rule broken: AttachSucceeds \\(1 run\\)\n")
# In one process, as for a debugger, the check's report is the same.
orvel_process_test(process.in_process two_requests 3
  "\nBREAK: 3 runs, [0-9]+ rules? broken: OneExitCall " --in-process)

# The tool's script mode keeps every line's output up to a crash.
set(crash_script ${CMAKE_CURRENT_BINARY_DIR}/crash.orvel)
file(WRITE ${crash_script} "AFTER\nBREAK 5\nAFTER\n")
set(survive_defs -DTOOL=$<TARGET_FILE:orvel-host>
  -DMODULE=${module_dir}/crash_null_write${module_suffix}
  -DDRAWING=${PROJECT_SOURCE_DIR}/tests/scripts/drawings/small.json -DSCRIPT=${crash_script})
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(APPEND survive_defs "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}")
endif()
add_test(NAME misbehaving.process.script_output_survives
  COMMAND ${CMAKE_COMMAND} ${survive_defs} -P ${CMAKE_CURRENT_SOURCE_DIR}/script_survives.cmake)

# The JUnit file, read by a standard XML parser: a failing test case for
# each rule the text report says broke, and a summing-up last line.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(reports_work ${CMAKE_CURRENT_BINARY_DIR}/reports)
file(MAKE_DIRECTORY ${reports_work})
add_test(NAME misbehaving.reports.junit
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_reports.py junit
    $<TARGET_FILE:orvel-host> ${reports_work} ${module_dir}/two_requests${module_suffix}
    ${CMAKE_CROSSCOMPILING_EMULATOR})
add_test(NAME misbehaving.reports.junit_faults
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_reports.py junit-faults
    $<TARGET_FILE:orvel-host> ${reports_work} ${module_dir} ${module_suffix}
    ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(misbehaving.reports.junit_faults PROPERTIES TIMEOUT 120)
# Each break's replay pair, shrunk and written by --replay-dir, breaks its
# rule again (exit 3, the rule named) when run exactly as the report prints
# it (under Windows by cmd.exe), and holds no more than the break needs
# (entities,layers,runs,answers at most). Every kind: a rule the host
# judges, a crash, an end of the process, a run past the time-out.
function(orvel_replay_test module most)
  add_test(NAME misbehaving.reports.replay.${module}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_reports.py replay
      $<TARGET_FILE:orvel-host> ${reports_work} ${module_dir}/${module}${module_suffix} ${most}
      ${ARGN} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(misbehaving.reports.replay.${module} PROPERTIES TIMEOUT 120)
endfunction()
orvel_replay_test(two_requests 0,0,1,1)
orvel_replay_test(crash_null_write 0,0,1,1)  # the crash needs nothing
orvel_replay_test(exits_with_seven 0,0,1,0)
orvel_replay_test(hangs_in_step 1,1,1,1 --timeout 1)  # few trials: each that hangs takes the time-out
# A break while loading or unloading: the replay is the load itself.
if(WIN32)
  orvel_replay_test(refuses_attach 0,0,0,0)
  orvel_replay_test(fails_fast 0,0,1,0)  # the tool sees the module's TerminateProcess
else()
  orvel_replay_test(attach_returns_zero 0,0,0,0)
  orvel_replay_test(never_unregisters 0,0,0,0)
endif()
if(NOT WIN32)
  orvel_replay_test(write_without_redraw 1,0,1,0)  # one entity to write
  orvel_replay_test(select_erased 1,0,1,0)         # one entity to erase
  orvel_replay_test(write_chosen_byte 1,0,1,1)     # the entity and the byte's answer
  orvel_replay_test(crash_abort 0,0,1,0)           # located in the module's calling frame
endif()

# Seeds outside 0..2^64-1 are refused, not wrapped; one run is one run.
function(orvel_check_case name code message)
  set(defs -DTOOL=$<TARGET_FILE:orvel-host> -DPLUGIN=$<TARGET_FILE:orvel> -DCODE=${code})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND defs "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  string(REPLACE ";" "|" args "check|${ARGN}")
  add_test(NAME misbehaving.reports.${name}
    COMMAND ${CMAKE_COMMAND} ${defs} "-DMESSAGE=${message}" "-DARGS=${args}" -P ${process_runner})
endfunction()
set(not_a_seed "orvel-host: check: --seed [^:]+: not a seed; a seed is a whole number from 0 to 18446744073709551615")
orvel_check_case(seed_negative 2 "${not_a_seed}" --seed -1)
orvel_check_case(seed_past_64_bits 2 "${not_a_seed}" --seed 18446744073709551616)
# A drawing that cannot be read: exit 2, the place and the reason named.
orvel_check_case(unreadable_drawing 2 "syntax_error\\.json:5:3: syntax error: a JSON value was expected"
  --seed 1 --runs 1 ${PROJECT_SOURCE_DIR}/tests/scripts/drawings/syntax_error.json)
orvel_check_case(one_run 3
  ", seed 18446744073709551615, 1 run of each command on .*\nBREAK: 1 run, [0-9]+ rules? broken: OneExitCall \\(1 run\\)"
  --seed 18446744073709551615 --runs 1 --plugin ${module_dir}/two_requests${module_suffix})

# A module writer's faults that the first seed's default runs must meet,
# in the worlds of each command and with every rule judged in full: exit 3,
# the unit (the command, or loading) and the rule named.
function(orvel_first_seed_test module unit rule)
  set(defs -DTOOL=$<TARGET_FILE:orvel-host> -DPLUGIN=$<TARGET_FILE:orvel> -DCODE=3)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND defs "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  string(REPLACE ";" "|" args "check|--seed|1|--plugin|${module_dir}/${module}${module_suffix}")
  add_test(NAME misbehaving.first_seed.${module}
    COMMAND ${CMAKE_COMMAND} ${defs} "-DMESSAGE=\n${unit}, run [0-9]+ of seed 1: ${rule}: "
      "-DARGS=${args}" -P ${process_runner})
  set_tests_properties(misbehaving.first_seed.${module} PROPERTIES TIMEOUT 120)
endfunction()
orvel_first_seed_test(crash_empty_layers BREAK ModuleCrashed)
orvel_first_seed_test(crash_without_entities BREAK ModuleCrashed)
orvel_first_seed_test(cancel_asks_again BREAK CancelEndsRun)
orvel_first_seed_test(header_layer_unshown BREAK ToolsShowHeader)
orvel_first_seed_test(tools_before_header BREAK ToolsShowHeader)
orvel_first_seed_test(self_module_overwritten BREAK SelfModuleKept)
orvel_first_seed_test(block_handler_outside "load and unload" BlockInModule)
orvel_first_seed_test(kept_record_read BREAK "ModuleCrashed: [^\n]*where an entity record lay before the records moved")
orvel_first_seed_test(kept_record_redrawn BREAK StaleRecord)

# The plug-in of this build, at the default runs: every command meets every
# world, both timings and the records moved both ways, and the closing
# lines say so.
orvel_check_case(orvel_meets_every_world 0
  "\nFS2FS met every world; answered fill style; cancelled at requests 1, 2; timings after-return, inside; records moved at every run's start and at requests\nFSN2FSN met every world; "
  --seed 1 --plugin $<TARGET_FILE:orvel>)
# A step asked again after a cancel meets a second cancel.
orvel_check_case(cancel_again_tried 3
  "\nBREAK met every world; answered integer; cancelled at request 1, and again after a cancel; "
  --seed 1 --plugin ${module_dir}/cancel_asks_again${module_suffix})

# Wine for the Windows build, included by the top CMakeLists.txt when
# building for Windows: every Windows program of the tests and the
# benchmarks (scripts/bench) runs through Wine in a private prefix under the
# build tree, by way of one script, <build>/wine-run.

if(NOT ORVEL_WINE)
  message(WARNING "wine not found: the Windows tests and benchmarks are built but cannot run")
endif()
find_program(ORVEL_WINESERVER NAMES wineserver)

set(ORVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(orvel_wine_env
  WINEPREFIX=${ORVEL_WINEPREFIX}
  WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=")

# The prefix is made once, at build time, before any test runs: parallel
# first starts of Wine in a fresh prefix collide, and test discovery starts
# every test program before ctest runs a single test. (scripts/bench's
# programs start from it too.)
set(orvel_wine_stamp ${ORVEL_WINEPREFIX}/orvel-prefix-ready)
set(orvel_wait_for_server)
if(ORVEL_WINESERVER)
  set(orvel_wait_for_server COMMAND ${CMAKE_COMMAND} -E env ${orvel_wine_env} ${ORVEL_WINESERVER} -w)
endif()
add_custom_command(OUTPUT ${orvel_wine_stamp}
  COMMAND ${CMAKE_COMMAND} -E env ${orvel_wine_env} ${ORVEL_WINEBOOT} --init
  ${orvel_wait_for_server}
  COMMAND ${CMAKE_COMMAND} -E touch ${orvel_wine_stamp}
  COMMENT "Initialising the Wine prefix of the tests"
  VERBATIM)
add_custom_target(orvel_wine_prefix ALL DEPENDS ${orvel_wine_stamp})

# Every Windows program of the tests and benchmarks runs through Wine in
# that prefix, by way of one small script: targets made below take it as their
# CROSSCOMPILING_EMULATOR, and tests that start a program themselves (the
# scripts of orvel-host) and scripts/bench read it. One program rather than a list, so that it
# passes through any command line unsplit.
#
# Under heavy parallel load Wine itself now and then dies of SIGSEGV while
# it starts a program, or after the program has finished (seen in different
# suites, never twice in a row; once after a test program had printed that
# it passed): the wine process is killed by signal 11, exit status 139. That
# crash, and no other failure, is run once more: the script says so on
# standard error and adds a line to wine-start-crashes.log in the build
# folder, which scripts/test reports. A fault of the program itself does
# not look like it: Wine ends a Windows program that faults with the
# fault's exception code, never by a signal of its own process. (The
# program's standard output is held until it ends, so that only the run
# that counts is shown.)
set(ORVEL_WINE_START_CRASHES ${CMAKE_BINARY_DIR}/wine-start-crashes.log)
if(ORVEL_WINE)
  set(orvel_wine_run ${CMAKE_BINARY_DIR}/wine-run)
  list(JOIN orvel_wine_env "' '" orvel_wine_exports)
  file(CONFIGURE OUTPUT ${orvel_wine_run} CONTENT [[#!/bin/sh
# Runs a Windows program of the tests or benchmarks under Wine in the build's own prefix;
# Wine's own start-up crash alone is run once more (cmake/wine.cmake).
export '@orvel_wine_exports@'
# A host program given by mistake (a test's command that CMake wrapped) would
# run nothing and exit 0 under Wine: it is refused instead.
if [ -f "$1" ] && [ "$(head -c 2 "$1")" != "MZ" ]; then
  echo "wine-run: $1 is no Windows program" >&2
  exit 126
fi
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT
'@ORVEL_WINE@' "$@" >"$out"
status=$?
if [ "$status" -eq 139 ]; then
  echo "wine-run: Wine died of SIGSEGV running $1: Wine's own crash, run once more" >&2
  echo "$*" >>'@ORVEL_WINE_START_CRASHES@'
  '@ORVEL_WINE@' "$@" >"$out"
  status=$?
fi
cat "$out"
exit "$status"
]] @ONLY)
  file(CHMOD ${orvel_wine_run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${orvel_wine_run})
endif()

# orvel_run_under_wine(<target>): the program runs (and is listed by
# gtest_discover_tests) through Wine in the build's prefix, made first.
function(orvel_run_under_wine target)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
  add_dependencies(${target} orvel_wine_prefix)
endfunction()

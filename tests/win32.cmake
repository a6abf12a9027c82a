# The Windows build's test set-up, included by CMakeLists.txt: GoogleTest
# built with mingw from the Debian sources, and every test program run
# through Wine in a private prefix under the build tree.

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(ORVEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built for Windows")
add_subdirectory(${ORVEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

if(NOT ORVEL_WINE)
  message(WARNING "wine not found: the Windows tests are built but cannot run")
endif()
find_program(ORVEL_WINESERVER NAMES wineserver)

set(ORVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(orvel_wine_env
  WINEPREFIX=${ORVEL_WINEPREFIX}
  WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=")

# The prefix is made once, at build time, before any test runs: parallel
# first starts of Wine in a fresh prefix collide, and test discovery starts
# every test program before ctest runs a single test.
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
add_custom_target(orvel_wine_prefix DEPENDS ${orvel_wine_stamp})

# orvel_run_under_wine(<target>): the test program runs (and is listed by
# gtest_discover_tests) through Wine in the tests' prefix.
function(orvel_run_under_wine target)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env ${orvel_wine_env} ${ORVEL_WINE})
  add_dependencies(${target} orvel_wine_prefix)
endfunction()

# Installs the build into a fresh prefix and runs the installed tool, with no
# $ORVEL_PLUGIN to help it: it must find the installed plug-in by itself.
#   cmake -DBUILD=<build tree> -DPREFIX=<new prefix> -DTOOL=<installed path, relative>
#         [-DEMULATOR=<runner>] -DDRAWING=<file> -P install_and_run.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(code)
  message(FATAL_ERROR "cmake --install failed: ${out}${err}")
endif()
# The manual page and the documents come along.
foreach(file share/man/man1/orvel-host.1 share/doc/orvel/scripts.md share/doc/orvel/drawing-format.md
             share/doc/orvel/README.md)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "cmake --install did not install ${file}")
  endif()
endforeach()
set(script "${PREFIX}/check.orvel")
file(WRITE "${script}" "about\nexpect messages 1\nC2LW 7 0.5\nexpect count 2 color=7,lineWidth=0.5\n")
unset(ENV{ORVEL_PLUGIN})
execute_process(COMMAND ${EMULATOR} "${PREFIX}/${TOOL}" "${DRAWING}" "${script}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT code EQUAL 0 OR NOT out MATCHES "expects: 2 passed, 0 failed\n")
  message(FATAL_ERROR "the installed ${TOOL} did not run the script (exit code ${code})")
endif()

# orvel_standin_program(<target> [LOADS <modules...>])
#
# Makes a program a stand-in host: it links the stand-in host with the
# host's inside whole (standin_operations as WHOLE_ARCHIVE, wherever it
# comes in among the program's libraries) and its symbols exported
# (ENABLE_EXPORTS), so that a module loaded at run time finds every host
# operation and system call in it, and is built
# after the modules it loads (orvel unless LOADS names others). Under
# Windows it is a dfx32.exe in a directory of its own, with the older host's
# module beside it (orvel_windows_host, standin/platform/win32.cmake).
function(orvel_standin_program target)
  cmake_parse_arguments(ARG "" "" "LOADS" ${ARGN})
  if(NOT ARG_LOADS)
    set(ARG_LOADS orvel)
  endif()
  target_link_libraries(${target} PRIVATE standin_host)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON
    LINK_LIBRARY_OVERRIDE_standin_operations WHOLE_ARCHIVE)
  add_dependencies(${target} ${ARG_LOADS})
  if(WIN32)
    orvel_windows_host(${target})
  endif()
endfunction()

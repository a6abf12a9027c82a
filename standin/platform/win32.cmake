# The Windows parts of the stand-in host, included by CMakeLists.txt when
# building for Windows. The plug-in imports its host operations from a
# module named dfx32.exe: every program that links the stand-in gets the
# export table dfx32.def: it must be made a host with orvel_windows_host().

# The export tables, made from the list of host operations: each line maps
# the name the host exports to the stand-in's function (its linker symbol
# without the leading underscore: name@N for stdcall, the plain name for
# the one caller-cleans operation). The older host's table is the same
# without SetPickA.
set(host_operations_list ${PROJECT_SOURCE_DIR}/standin/interface/host_operations.h)
# (Each entry is taken up to the backslash that continues the macro, which
# would otherwise escape the list's separator.)
file(READ ${host_operations_list} host_operations_text)
string(REGEX MATCHALL "\n *X\\([^\n\\]*" host_operation_lines "${host_operations_text}")
set(host_export_text "EXPORTS\n")
set(old_host_export_text "EXPORTS\n")
foreach(line IN LISTS host_operation_lines)
  if(NOT line MATCHES "^\n *X\\([^,]+, *(DFX_STDCALL|DFX_CDECL), *([A-Za-z]+), *\"([^\"]+)\"")
    message(FATAL_ERROR "host_operations.h: an entry not understood: ${line}")
  endif()
  set(op_name ${CMAKE_MATCH_2})
  set(op_export ${CMAKE_MATCH_3})
  set(op_symbol ${op_name})
  if(CMAKE_MATCH_1 STREQUAL "DFX_STDCALL")
    string(REGEX MATCH "@[0-9]+$" op_bytes "${op_export}")
    string(APPEND op_symbol "${op_bytes}")
  endif()
  string(APPEND host_export_text "${op_export} = ${op_symbol}\n")
  if(NOT op_name STREQUAL "SetPickA")
    string(APPEND old_host_export_text "${op_export} = ${op_symbol}\n")
  endif()
endforeach()
if(NOT host_export_text MATCHES "_SetPickA@4 = SetPickA@4")
  message(FATAL_ERROR "host_operations.h: SetPickA is missing")
endif()
set(host_def ${CMAKE_CURRENT_BINARY_DIR}/dfx32.def)
set(old_host_def ${CMAKE_CURRENT_BINARY_DIR}/host_without_setpicka.def)
file(CONFIGURE OUTPUT ${host_def} CONTENT "${host_export_text}")
file(CONFIGURE OUTPUT ${old_host_def} CONTENT "${old_host_export_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${host_operations_list})

target_sources(standin_operations PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32.cpp)
# Each program that is a host gets the table (orvel_windows_host).
set_property(GLOBAL PROPERTY ORVEL_HOST_DEF ${host_def})

# The older host's module.

add_library(host_without_setpicka MODULE
  ${CMAKE_CURRENT_LIST_DIR}/host_without_setpicka.cpp ${old_host_def})
set_target_properties(host_without_setpicka PROPERTIES PREFIX "")
target_link_libraries(host_without_setpicka PRIVATE standin_interface)
target_link_options(host_without_setpicka PRIVATE -static)

# orvel_windows_host(<target>): makes a program a stand-in host that the
# plug-in loads into: named dfx32.exe in a directory of its own, with the
# older host's module beside it.
function(orvel_windows_host target)
  get_property(host_def GLOBAL PROPERTY ORVEL_HOST_DEF)
  target_sources(${target} PRIVATE ${host_def})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME dfx32
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}
    # its import library too: two programs of one folder both make libdfx32.dll.a
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target})
  add_dependencies(${target} host_without_setpicka)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:host_without_setpicka> $<TARGET_FILE_DIR:${target}>)
endfunction()

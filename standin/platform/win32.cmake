# The Windows parts of the stand-in host, included by CMakeLists.txt when
# building for Windows. The plug-in imports its host operations from a
# module named dfx32.exe: every program that links the stand-in gets the
# export table of dfx32.def and must be made a host with orvel_windows_host().

target_sources(standin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/loader_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_module_win32.cpp)
target_sources(standin INTERFACE ${CMAKE_CURRENT_LIST_DIR}/dfx32.def)

# The older host's module: the export list of dfx32.def without SetPickA,
# made from that one file so the two cannot drift apart.
# (Comment lines are left out as they are read: their semicolons would
# split the list.)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/dfx32.def host_export_lines REGEX "^[^;]")
list(FILTER host_export_lines EXCLUDE REGEX "^_SetPickA@4 ")
list(JOIN host_export_lines "\n" host_export_text)
set(old_host_def ${CMAKE_CURRENT_BINARY_DIR}/host_without_setpicka.def)
file(CONFIGURE OUTPUT ${old_host_def} CONTENT "${host_export_text}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dfx32.def)

add_library(host_without_setpicka MODULE
  ${CMAKE_CURRENT_LIST_DIR}/host_without_setpicka.cpp ${old_host_def})
set_target_properties(host_without_setpicka PROPERTIES PREFIX "")
target_include_directories(host_without_setpicka PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(host_without_setpicka PRIVATE -static)

# orvel_windows_host(<target>): makes a program a stand-in host that the
# plug-in loads into: named dfx32.exe in a directory of its own, with the
# older host's module beside it.
function(orvel_windows_host target)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME dfx32
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target})
  add_dependencies(${target} host_without_setpicka)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:host_without_setpicka> $<TARGET_FILE_DIR:${target}>)
endfunction()

# The validator's package for module writers on Windows,
# orvel-host-<version>-win32.zip: the Windows orvel-host (dfx32.exe), the
# older host's module that "host setpicka off" loads, orvel.dll (the module
# the tool runs when no --plugin is given), README.txt, modules.md, the
# module writer's kit in module/ and SHA256SUMS, in a folder of their own. Written by the same
#   cmake --build --preset win32 --target package
# that writes the release package: CPack runs write_tool_package.cmake once
# that is made. Included by packaging/CMakeLists.txt before include(CPack).
set(tool_readme ${CMAKE_CURRENT_BINARY_DIR}/tool/README.txt)
# Windows line ends: the text is read on Windows.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${tool_readme} @ONLY NEWLINE_STYLE WIN32)
set(tool_files ${CMAKE_CURRENT_BINARY_DIR}/tool/files.cmake)
# The module writer's kit: the example module's folder as it stands in the
# repository (its source, the host interface in C, the import definitions,
# the build lines), in module/; the guide to writing a module beside the tool.
set(kit_dir ${PROJECT_SOURCE_DIR}/examples/module)
set(kit_files ${kit_dir}/fswidth.c ${kit_dir}/dfx_module.h ${kit_dir}/dfx32_imports.def
              ${kit_dir}/BUILD.txt)
file(GENERATE OUTPUT ${tool_files} CONTENT
  "set(ORVEL_TOOL_FILES \"$<TARGET_FILE:orvel-host>;$<TARGET_FILE:host_without_setpicka>;$<TARGET_FILE:orvel>;${tool_readme};${PROJECT_SOURCE_DIR}/docs/modules.md\")\nset(ORVEL_TOOL_KIT_FILES \"${kit_files}\")\n")
set(CPACK_ORVEL_TOOL_FILES ${tool_files})
set(CPACK_ORVEL_TOOL_PACKAGE orvel-host-${ORVEL_VERSION_TEXT}-win32)
set(CPACK_ORVEL_CMAKE ${CMAKE_COMMAND})
set(CPACK_ORVEL_STRIP ${CMAKE_STRIP})
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/write_tool_package.cmake)

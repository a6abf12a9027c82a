# Misbehaving modules as Windows DLLs, made as orvel.dll is made (no C
# run-time, the entry point the image's own, the host operations imported
# from dfx32.exe), for the validator's tests under Wine: one that breaks a
# rule, one that imports an operation the host does not export, those whose
# fault the Windows loader and stack must show too, and those that take the
# host's process down (process_tests.cmake); and keeps_every_rule with its
# variants, for diff's tests (tests/diff).
set(module_dir ${CMAKE_CURRENT_BINARY_DIR}/modules)
set(unknown_def ${CMAKE_CURRENT_BINARY_DIR}/unknown_host_operation.def)
file(WRITE ${unknown_def} "LIBRARY dfx32.exe\nEXPORTS\nHostFrobnicate@0 == __HostFrobnicate@0\n")
set(unknown_lib ${CMAKE_CURRENT_BINARY_DIR}/libunknown_host_operation.a)
add_custom_command(OUTPUT ${unknown_lib}
  COMMAND ${ORVEL_DLLTOOL} --input-def ${unknown_def} --output-lib ${unknown_lib}
  DEPENDS ${unknown_def})
add_custom_target(misbehaving_unknown_import DEPENDS ${unknown_lib})

set(module_targets)
set(process_modules crash_null_write exits_in_handler exits_with_seven hangs_in_step fails_fast
  crash_empty_layers crash_without_entities kept_record_read)
# Modules that break a rule the first seed's default runs must find
# (process_tests.cmake).
set(rule_modules cancel_asks_again header_layer_unshown self_module_overwritten tools_before_header
  block_handler_outside kept_record_redrawn)
set(keeps_every_rule_variants keeps_every_rule_extra_call keeps_every_rule_extra_variable
  keeps_every_rule_extra_command)
foreach(name two_requests imports_unknown_operation refuses_attach thread_detach_registers endless_steps
    xml_name asks_as_told
    request_dest_on_stack keeps_every_rule ${keeps_every_rule_variants} ${process_modules}
    ${rule_modules})
  if(name IN_LIST keeps_every_rule_variants)
    add_library(misbehaving_${name} MODULE keeps_every_rule.cpp module.cpp)
    string(REPLACE keeps_every_rule_ "" variant ${name})
    string(TOUPPER "MODULE_${variant}" definition)
    if(definition STREQUAL MODULE_EXTRA_COMMAND)
      set(definition MODULE_WITH_AFTER)
    endif()
    target_compile_definitions(misbehaving_${name} PRIVATE ${definition})
  else()
    add_library(misbehaving_${name} MODULE ${name}.cpp module.cpp)
  endif()
  if(name IN_LIST process_modules)
    target_compile_definitions(misbehaving_${name} PRIVATE MODULE_WITH_AFTER)
  endif()
  if(name STREQUAL refuses_attach)
    target_compile_definitions(misbehaving_${name} PRIVATE MODULE_REFUSES_ATTACH)
  endif()
  if(name STREQUAL block_handler_outside OR name STREQUAL thread_detach_registers OR
     name STREQUAL xml_name)
    target_compile_definitions(misbehaving_${name} PRIVATE MODULE_OWN_ENTRY)
  endif()
  target_include_directories(misbehaving_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(misbehaving_${name} PRIVATE -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -Wall -Wextra -Wno-unused-parameter)
  orvel_windows_module_link(misbehaving_${name} dfx32_host ${unknown_lib} kernel32)
  add_dependencies(misbehaving_${name} misbehaving_unknown_import)
  set_target_properties(misbehaving_${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${module_dir})
  list(APPEND module_targets misbehaving_${name})
endforeach()
set(module_suffix .dll)
include(${CMAKE_CURRENT_SOURCE_DIR}/process_tests.cmake)
set(ORVEL_MISBEHAVING_DIR ${module_dir} PARENT_SCOPE)
set(ORVEL_MISBEHAVING_TARGETS ${module_targets} PARENT_SCOPE)

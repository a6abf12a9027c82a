# make_and_unpack_package(CPACK CONFIG ZIP WORK_DIR): makes the packages of
# CONFIG with CPack into WORK_DIR, a folder of its own, and unpacks the one
# named ZIP into WORK_DIR/unpacked; fails the test when either step fails.
# Included by the package tests, which then check what was unpacked.
function(make_and_unpack_package cpack config zip work_dir)
  file(REMOVE_RECURSE ${work_dir})
  file(MAKE_DIRECTORY ${work_dir}/unpacked)
  execute_process(COMMAND ${cpack} --config ${config} -B ${work_dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${work_dir}/${zip})
    message(FATAL_ERROR "cpack made no ${zip}:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${work_dir}/${zip}
    WORKING_DIRECTORY ${work_dir}/unpacked RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${zip} does not unpack")
  endif()
endfunction()

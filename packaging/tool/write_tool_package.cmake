# Run by CPack after it has made the release package (CPACK_POST_BUILD_SCRIPTS,
# tool_package.cmake): writes the tool package beside it. The files are
# copied into a folder named as the package, checksummed, and zipped with a
# fixed time stamp, so that one build gives the same zip every time.
include(${CPACK_ORVEL_TOOL_FILES})
# Where CPack puts its packages (the build's folder, or cpack -B's).
set(out_dir ${CPACK_PACKAGE_DIRECTORY})
set(stage_root ${out_dir}/_CPack_Packages/orvel-host-tool)
set(stage ${stage_root}/${CPACK_ORVEL_TOOL_PACKAGE})
file(REMOVE_RECURSE ${stage_root})
file(MAKE_DIRECTORY ${stage})
file(COPY ${ORVEL_TOOL_FILES} DESTINATION ${stage})
# The kit's texts with Windows line ends, as they are read there.
file(MAKE_DIRECTORY ${stage}/module)
set(kit_names "")
foreach(f IN LISTS ORVEL_TOOL_KIT_FILES)
  get_filename_component(name ${f} NAME)
  file(READ ${f} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${stage}/module/${name} "${text}")
  list(APPEND kit_names module/${name})
endforeach()
# The programs without their symbols (orvel.dll is stripped as built).
foreach(program dfx32.exe host_without_setpicka.dll)
  execute_process(COMMAND ${CPACK_ORVEL_STRIP} ${stage}/${program} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()

set(sums "")
set(names "")
foreach(f IN LISTS ORVEL_TOOL_FILES)
  get_filename_component(name ${f} NAME)
  list(APPEND names ${name})
endforeach()
foreach(name IN LISTS names kit_names)
  file(SHA256 ${stage}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${stage}/SHA256SUMS "${sums}")

set(zip ${out_dir}/${CPACK_ORVEL_TOOL_PACKAGE}.zip)
execute_process(COMMAND ${CPACK_ORVEL_CMAKE} -E tar cf ${zip}.tmp --format=zip --mtime=2000-01-01
                        ${CPACK_ORVEL_TOOL_PACKAGE}
  WORKING_DIRECTORY ${stage_root} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${zip}")
endif()
file(RENAME ${zip}.tmp ${zip})
file(REMOVE_RECURSE ${stage_root})
message(STATUS "Tool package: ${zip} generated.")

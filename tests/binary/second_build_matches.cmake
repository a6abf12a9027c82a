# Builds orvel.dll a second time, from a copy of the sources in a folder of
# another name into a build folder of another name, and compares the two
# files byte for byte: a DLL built from this commit anywhere is this DLL.
# Only the plug-in target is built.
#
#   cmake -DSOURCE_DIR=... -DBUILT_DLL=... -DWORK_DIR=... -DGENERATOR=...
#         -DBUILD_TYPE=... -DTOOLCHAIN=... -P second_build_matches.cmake
foreach(var SOURCE_DIR BUILT_DLL WORK_DIR GENERATOR BUILD_TYPE TOOLCHAIN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(copy ${WORK_DIR}/orvel-elsewhere)
set(build ${WORK_DIR}/another-build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${copy})
# The whole tree but its builds and its history, so that a folder added
# later cannot be missed.
file(GLOB parts RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(REMOVE_ITEM parts build .git)
foreach(part ${parts})
  file(COPY ${SOURCE_DIR}/${part} DESTINATION ${copy})
endforeach()

# The copy's own toolchain file, when the first build's lies in the sources.
file(RELATIVE_PATH toolchain_in_sources ${SOURCE_DIR} ${TOOLCHAIN})
if(NOT toolchain_in_sources MATCHES "^\\.\\./")
  set(TOOLCHAIN ${copy}/${toolchain_in_sources})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${build} -G ${GENERATOR} --toolchain ${TOOLCHAIN}
          -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DORVEL_TESTS=OFF
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the second build failed:\n${out}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${build} --target orvel -j 2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second build failed:\n${out}")
endif()

file(GLOB_RECURSE second ${build}/orvel.dll)
list(LENGTH second found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "the second build made ${found} files named orvel.dll")
endif()
file(SHA256 ${BUILT_DLL} first_sum)
file(SHA256 ${second} second_sum)
if(NOT first_sum STREQUAL second_sum)
  file(SIZE ${BUILT_DLL} first_size)
  file(SIZE ${second} second_size)
  message(FATAL_ERROR "the two builds differ:\n"
          "  ${BUILT_DLL}: ${first_size} bytes, sha256 ${first_sum}\n"
          "  ${second}: ${second_size} bytes, sha256 ${second_sum}")
endif()
message(STATUS "both builds: sha256 ${first_sum}")
file(REMOVE_RECURSE ${WORK_DIR})

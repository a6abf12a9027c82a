# Makes the packages with CPack into a folder of its own, unpacks the tool
# package and checks it: the folder and its files, every checksum right, a
# README that says why the tool is dfx32.exe and how to check a module; then
# the unpacked dfx32.exe checks MODULE, and the orvel.dll beside it.
#
#   cmake -DCPACK=... -DCONFIG=<CPackConfig.cmake> -DPACKAGE=<name without .zip>
#         -DEMULATOR=<runner> -DMODULE=<a module> -DWORK_DIR=... -P tool_package_works.cmake
foreach(var CPACK CONFIG PACKAGE MODULE WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../support/unpack_package.cmake)
make_and_unpack_package(${CPACK} ${CONFIG} ${PACKAGE}.zip ${WORK_DIR})

set(problems "")
set(dir ${WORK_DIR}/unpacked/${PACKAGE})
file(GLOB_RECURSE found RELATIVE ${WORK_DIR}/unpacked LIST_DIRECTORIES true ${WORK_DIR}/unpacked/*)
list(SORT found)
set(expected ${PACKAGE} ${PACKAGE}/README.txt ${PACKAGE}/SHA256SUMS ${PACKAGE}/dfx32.exe
             ${PACKAGE}/host_without_setpicka.dll ${PACKAGE}/orvel.dll)
list(SORT expected)
if(NOT found STREQUAL expected)
  string(APPEND problems "the package holds: ${found}\n")
endif()

if(EXISTS ${dir}/SHA256SUMS)
  file(STRINGS ${dir}/SHA256SUMS lines)
  list(LENGTH lines count)
  if(NOT count EQUAL 4)
    string(APPEND problems "SHA256SUMS has ${count} lines, not 4\n")
  endif()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  ([^ ]+)$" OR NOT EXISTS ${dir}/${CMAKE_MATCH_2})
      string(APPEND problems "SHA256SUMS: a bad line: ${line}\n")
      continue()
    endif()
    set(sum ${CMAKE_MATCH_1})
    file(SHA256 ${dir}/${CMAKE_MATCH_2} actual)
    if(NOT sum STREQUAL actual)
      string(APPEND problems "SHA256SUMS: ${CMAKE_MATCH_2} is ${actual}, listed as ${sum}\n")
    endif()
  endforeach()
endif()

if(EXISTS ${dir}/README.txt)
  file(READ ${dir}/README.txt text)
  foreach(needed "imports the host operations" "named dfx32.exe" "dfx32.exe check --plugin"
                 "dfx32.exe diff" "docs/modules.md")
    string(FIND "${text}" "${needed}" at)
    if(at EQUAL -1)
      string(APPEND problems "README.txt does not say ${needed}\n")
    endif()
  endforeach()
endif()

# The unpacked tool at work: on a module given, and on the orvel.dll beside it.
foreach(run "check|--seed|5|--plugin|${MODULE}" "check|--seed|1|--runs|2")
  string(REPLACE "|" ";" args "${run}")
  execute_process(COMMAND ${EMULATOR} ${dir}/dfx32.exe ${args}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\n(FSWIDTH|GCOLE): [0-9]+ runs, no rule broken\n")
    string(APPEND problems "dfx32.exe ${args}: exit ${rc}\n${out}${err}\n")
  endif()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${PACKAGE}.zip:\n${problems}")
endif()
message(STATUS "${PACKAGE}.zip: ${found}, checksums right, the tool checks modules")
file(REMOVE_RECURSE ${WORK_DIR})

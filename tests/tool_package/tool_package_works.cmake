# Makes the packages with CPack into a folder of its own, unpacks the tool
# package and checks it: the folder and its files, every checksum right, a
# README that says why the tool is dfx32.exe, how to check a module and the
# exit codes; then the unpacked dfx32.exe checks MODULE, and the orvel.dll
# beside it. The module writer's kit (module/) builds from the unpacked
# package alone, with the lines of its BUILD.txt run as they stand (the
# mingw-w64 cross compiler on the PATH), and the module it makes passes the
# package's check; and the README's exit codes come as it tells them: 2 for
# a module that cannot be loaded, 3 for UNKNOWN_IMPORT, a module importing
# an operation the host does not export.
#
#   cmake -DCPACK=... -DCONFIG=<CPackConfig.cmake> -DPACKAGE=<name without .zip>
#         -DEMULATOR=<runner> -DMODULE=<a module> -DUNKNOWN_IMPORT=<a module>
#         -DWORK_DIR=... -P tool_package_works.cmake
foreach(var CPACK CONFIG PACKAGE MODULE UNKNOWN_IMPORT WORK_DIR)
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
set(kit_files fswidth.c dfx_module.h dfx32_imports.def BUILD.txt)
set(expected ${PACKAGE} ${PACKAGE}/README.txt ${PACKAGE}/SHA256SUMS ${PACKAGE}/dfx32.exe
             ${PACKAGE}/host_without_setpicka.dll ${PACKAGE}/orvel.dll ${PACKAGE}/modules.md
             ${PACKAGE}/module)
foreach(f IN LISTS kit_files)
  list(APPEND expected ${PACKAGE}/module/${f})
endforeach()
list(SORT expected)
if(NOT found STREQUAL expected)
  string(APPEND problems "the package holds: ${found}\n")
endif()

if(EXISTS ${dir}/SHA256SUMS)
  file(STRINGS ${dir}/SHA256SUMS lines)
  list(LENGTH lines count)
  if(NOT count EQUAL 9)
    string(APPEND problems "SHA256SUMS has ${count} lines, not 9\n")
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
  string(REGEX REPLACE "[\r\n ]+" " " text "${text}")
  foreach(needed "imports the host operations" "named dfx32.exe" "dfx32.exe check --plugin"
                 "dfx32.exe diff" "docs/modules.md" "module\\BUILD.txt"
                 "Exit codes: 0 no rule broken; 2 bad input"
                 "or a module that cannot be loaded; 3 a host rule broken, or a module that imports from dfx32.exe an operation this host does not export")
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

# The kit from the unpacked package alone: its BUILD.txt's mingw-w64 lines
# run in a copy of module/, then the package's check of what they made.
set(kit ${WORK_DIR}/kit)
file(REMOVE_RECURSE ${kit})
file(COPY ${dir}/module/ DESTINATION ${kit})
set(built 0)
if(EXISTS ${kit}/BUILD.txt)
  file(STRINGS ${kit}/BUILD.txt build_lines REGEX "^  i686-w64-mingw32-")
  foreach(line IN LISTS build_lines)
    string(STRIP "${line}" line)
    execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY ${kit}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    math(EXPR built "${built} + 1")
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
      string(APPEND problems "module/BUILD.txt: ${line}: exit ${rc}\n${out}${err}\n")
    endif()
  endforeach()
endif()
if(NOT built EQUAL 2 OR NOT EXISTS ${kit}/fswidth.dll)
  string(APPEND problems "module/BUILD.txt: ${built} build lines run, no fswidth.dll made\n")
else()
  execute_process(COMMAND ${EMULATOR} ${dir}/dfx32.exe check --seed 5 --plugin fswidth.dll
    WORKING_DIRECTORY ${kit} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\nFSWIDTH: 40 runs, no rule broken\n")
    string(APPEND problems "the kit's fswidth.dll: dfx32.exe check: exit ${rc}\n${out}${err}\n")
  endif()
endif()

# The exit codes as the README tells them.
foreach(case "2|${kit}/no-such-module.dll" "3|${UNKNOWN_IMPORT}")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 code)
  list(GET case 1 module)
  execute_process(COMMAND ${EMULATOR} ${dir}/dfx32.exe check --seed 1 --runs 1 --plugin ${module}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL code)
    string(APPEND problems "dfx32.exe check --plugin ${module}: exit ${rc}, the README says ${code}\n${out}${err}\n")
  endif()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${PACKAGE}.zip:\n${problems}")
endif()
message(STATUS "${PACKAGE}.zip: ${found}, checksums right, the tool checks modules")
file(REMOVE_RECURSE ${WORK_DIR})

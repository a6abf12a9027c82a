# Makes the release package with CPack into a folder of its own, unpacks it
# and checks it: exactly orvel.dll, INSTALL.txt, COMMANDS.txt and
# SHA256SUMS, the DLL and the guide the build made, every checksum right, the
# install text naming this version and pointing to the guide, and both texts
# with Windows line ends. What the guide says is checked against the plug-in
# by tests/plugin/commands_guide_test.cpp.
#
#   cmake -DCPACK=... -DCONFIG=<CPackConfig.cmake> -DPACKAGE=<file name>
#         -DBUILT_DLL=... -DBUILT_GUIDE=... -DVERSION_TEXT=... -DWORK_DIR=...
#         -P package_contents.cmake
foreach(var CPACK CONFIG PACKAGE BUILT_DLL BUILT_GUIDE VERSION_TEXT WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../support/unpack_package.cmake)
make_and_unpack_package(${CPACK} ${CONFIG} ${PACKAGE} ${WORK_DIR})

set(problems "")
file(GLOB_RECURSE found RELATIVE ${WORK_DIR}/unpacked LIST_DIRECTORIES true ${WORK_DIR}/unpacked/*)
list(SORT found)
if(NOT found STREQUAL "COMMANDS.txt;INSTALL.txt;SHA256SUMS;orvel.dll")
  string(APPEND problems "the package holds: ${found}\n")
endif()

set(dir ${WORK_DIR}/unpacked)
foreach(pair "orvel.dll|${BUILT_DLL}" "COMMANDS.txt|${BUILT_GUIDE}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 built_file)
  if(EXISTS ${dir}/${name})
    file(SHA256 ${dir}/${name} packed)
    file(SHA256 ${built_file} built)
    if(NOT packed STREQUAL built)
      string(APPEND problems "the packed ${name} is not the one built\n")
    endif()
  endif()
endforeach()

# Every file but SHA256SUMS itself has one line, and every line is right.
if(EXISTS ${dir}/SHA256SUMS)
  file(STRINGS ${dir}/SHA256SUMS lines)
  set(listed "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  ([^ ]+)$")
      string(APPEND problems "SHA256SUMS: a line not of the form '<sha256>  <name>': ${line}\n")
      continue()
    endif()
    set(sum ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    list(APPEND listed ${name})
    if(NOT EXISTS ${dir}/${name})
      string(APPEND problems "SHA256SUMS names ${name}, which the package lacks\n")
      continue()
    endif()
    file(SHA256 ${dir}/${name} actual)
    if(NOT sum STREQUAL actual)
      string(APPEND problems "SHA256SUMS: ${name} is ${actual}, listed as ${sum}\n")
    endif()
  endforeach()
  list(SORT listed)
  if(NOT listed STREQUAL "COMMANDS.txt;INSTALL.txt;orvel.dll")
    string(APPEND problems "SHA256SUMS lists: ${listed}\n")
  endif()
endif()

if(EXISTS ${dir}/INSTALL.txt)
  file(READ ${dir}/INSTALL.txt text)
  foreach(needed "ORVEL ${VERSION_TEXT} " "\"ORVEL ${VERSION_TEXT} commands:\"" "6.03" "dfx32.exe"
                 "needs no other file" "SHA256SUMS" "COMMANDS.txt describes every command")
    string(FIND "${text}" "${needed}" at)
    if(at EQUAL -1)
      string(APPEND problems "INSTALL.txt does not say ${needed}\n")
    endif()
  endforeach()
endif()

# Windows line ends only, as Notepad shows them: every LF follows a CR (the
# texts are ASCII, so no two hex digits across two bytes read 0a or 0d).
# (What the guide says, and its width, is checked on the guide the build
# made, which the packed one is.)
foreach(name INSTALL.txt COMMANDS.txt)
  if(EXISTS ${dir}/${name})
    file(READ ${dir}/${name} bytes HEX)
    string(REGEX MATCHALL "(0d)?0a" line_ends "${bytes}")
    list(FILTER line_ends EXCLUDE REGEX "^0d0a$")
    if(line_ends)
      string(APPEND problems "${name} has line ends other than CR LF\n")
    endif()
  endif()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${PACKAGE}:\n${problems}")
endif()
message(STATUS "${PACKAGE}: ${found}, checksums right")
file(REMOVE_RECURSE ${WORK_DIR})

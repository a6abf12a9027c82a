# examples/module/dfx32_imports.def against the host's one list of
# operations (standin/interface/host_operations.h): one line for each
# operation a module imports, mapping the symbol its C declaration makes
# (stdcall: Name@bytes, as the export name counts them; cdecl: Name) to the
# export name, and no other line. SetPickA is looked up at run time, never
# imported.
#   cmake -DOPERATIONS=<host_operations.h> -DDEF=<dfx32_imports.def> -P import_definitions.cmake
file(READ ${OPERATIONS} text)
string(REGEX MATCHALL "\n *X\\([^\n\\]*" entries "${text}")
set(expected "")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^\n *X\\([^,]+, *(DFX_STDCALL|DFX_CDECL), *([A-Za-z]+), *\"([^\"]+)\"")
    message(FATAL_ERROR "host_operations.h: an entry not understood: ${entry}")
  endif()
  set(symbol ${CMAKE_MATCH_2})
  set(export ${CMAKE_MATCH_3})
  if(symbol STREQUAL "SetPickA")
    continue()
  endif()
  if(CMAKE_MATCH_1 STREQUAL "DFX_STDCALL")
    string(REGEX MATCH "@[0-9]+$" bytes "${export}")
    string(APPEND symbol "${bytes}")
  endif()
  list(APPEND expected "${symbol} == ${export}")
endforeach()
file(STRINGS ${DEF} lines REGEX "==")
list(SORT expected)
list(SORT lines)
if(NOT lines STREQUAL expected)
  string(REPLACE ";" "\n  " lines "${lines}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "${DEF} maps:\n  ${lines}\nThe host's operations are:\n  ${expected}")
endif()
list(LENGTH lines count)
message(STATUS "${DEF}: the ${count} operations a module imports, as the host exports them")

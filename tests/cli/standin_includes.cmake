# Every include of the stand-in's own headers is written from the top,
# "standin/<folder>/<file>": the only form the libraries' include roots
# (standin/CMakeLists.txt) decide. A quoted include of any other form (one
# relative to the including file, "../operations/x.h", which the compiler
# would find beside the file and so get round the roots) fails here.
# cmake -DSOURCE_DIR=<the source's top> -P standin_includes.cmake
file(GLOB_RECURSE sources ${SOURCE_DIR}/standin/*.h ${SOURCE_DIR}/standin/*.cpp)
set(bad "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"standin/[a-z_]+/[A-Za-z0-9_]+\\.h\"")
      file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
      string(APPEND bad "\n  ${where}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "includes not written as \"standin/<folder>/<file>.h\":${bad}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include from the top")

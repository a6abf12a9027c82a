# cmake -DOBJDUMP=<objdump> -DOBJECTS=<objects, separated by |> -P stack_frames.cmake
# Fails when an object of orvel.dll references a stack probe or has a frame
# that reaches 4 KB. The DLL is built without stack probes
# (-mno-stack-arg-probe): Windows commits a thread's stack one guard page of
# 4 KB at a time, so a frame of 4 KB or more could step over the guard page
# into memory that was never committed, and must not be there. A frame of
# a size known only at run time (alloca, an array of variable length) is
# refused too: nothing bounds it.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(largest 0)
foreach(object IN LISTS objects)
  if(NOT object MATCHES "\\.(o|obj)$")
    continue()
  endif()
  execute_process(COMMAND ${OBJDUMP} -dr -t --no-show-raw-insn ${object}
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -dr -t ${object} failed")
  endif()
  if(listing MATCHES "(_+chkstk[_a-z]*|_+alloca)")
    message(FATAL_ERROR "${object} references the stack probe ${CMAKE_MATCH_1}")
  endif()
  if(listing MATCHES "[ \t]sub[l]?[ \t]+%[a-z]+,%esp")
    message(FATAL_ERROR "${object} has a frame of a size known only at run time")
  endif()
  # Every frame is made by one subtraction of a constant from %esp.
  string(REGEX MATCHALL "[ \t]sub[l]?[ \t]+\\$0x[0-9a-f]+,%esp" frames "${listing}")
  foreach(frame IN LISTS frames)
    string(REGEX REPLACE ".*\\$0x([0-9a-f]+),.*" "\\1" hex "${frame}")
    math(EXPR bytes "0x${hex}")
    if(bytes GREATER_EQUAL 4096)
      message(FATAL_ERROR "${object} has a frame of ${bytes} bytes (the limit is 4 KB)")
    endif()
    if(bytes GREATER largest)
      set(largest ${bytes})
    endif()
  endforeach()
endforeach()
list(LENGTH objects count)
message(STATUS "${count} objects, no stack probe, the largest frame ${largest} bytes")

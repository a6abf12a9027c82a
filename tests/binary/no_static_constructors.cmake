# cmake -DOBJDUMP=<objdump> -DOBJECTS=<objects, separated by |> -P no_static_constructors.cmake
# Fails when an object of the plug-in has a constructor section: its
# constructors would never run, since the DLL has no C run-time start-up.
string(REPLACE "|" ";" objects "${OBJECTS}")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -h ${object} failed")
  endif()
  if(sections MATCHES "[ \t](\\.ctors|\\.init_array|\\.CRT\\$XC)[^ \t]*")
    message(FATAL_ERROR "${object} has static constructors (${CMAKE_MATCH_1})")
  endif()
endforeach()
list(LENGTH objects count)
message(STATUS "${count} objects, no static constructors")

# How a module of this host is compiled: the plug-in (plugin/ and its
# command families), its non-PIC build that stands for the DLL natively
# (bench/), the diff tests' planted variant and the example module.
#
#   orvel_module_options(<target> [NO_PIC] [PLAIN])
#     NO_PIC  natively without position-independent code, in the DLL's code
#             shape: direct calls to the host, optimised for size without a
#             frame pointer, records at their own alignment, the DLL's stack
#             (a shared object with text relocations, linked -z notext)
#     PLAIN   only what every module takes (hidden symbols, warnings, no
#             unwind tables under Windows): the example module, which shows
#             the options a writer of another module starts from

# The stack shape of orvel.dll; the bench build that stands for it natively
# takes it too, and the limits beside it. orvel.so keeps the System V shape,
# which its hosts rely on.
set(ORVEL_WINDOWS_STACK_OPTIONS
  -mpreferred-stack-boundary=2 -mno-accumulate-outgoing-args -mno-stack-arg-probe)

# The command families whose scan procedures the host calls once for every
# entity it visits (commands/). Where the module is optimised for size, these
# are compiled for speed instead (orvel_scan_sources_for_speed below).
set(ORVEL_SCAN_SOURCES
  ${PROJECT_SOURCE_DIR}/commands/attributes.cpp ${PROJECT_SOURCE_DIR}/commands/texts.cpp)

# Under -Os the compiler lays out a scan procedure's blocks for size: the
# match path follows the compare, and an entity that does not match, the
# common case, takes a branch to a return shared with the match path (a
# second return would be bigger). Compiled for speed (-O2), the [[unlikely]]
# match path goes after the return and the miss falls through to its own.
# Without the padding that -O2 puts before every function and branch
# target (the files grow by a third): a scan procedure's entry is aligned
# by its own attribute (XPSCAN, hostapi/abi.h). The option comes after the
# target's -Os and so overrides it.
function(orvel_scan_sources_for_speed target)
  set(speed -O2 -fno-align-functions -fno-align-jumps -fno-align-labels -fno-align-loops)
  if(WIN32)  # where the Release build alone is optimised for size
    list(TRANSFORM speed REPLACE "(.+)" "$<$<CONFIG:Release>:\\1>")
  endif()
  set_source_files_properties(${ORVEL_SCAN_SOURCES} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_OPTIONS "${speed}")
endfunction()

function(orvel_module_options target)
  cmake_parse_arguments(ARG "NO_PIC;PLAIN" "" "" ${ARGN})
  if(ARG_NO_PIC)
    set(pic OFF)
  else()
    set(pic ON)
  endif()
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    POSITION_INDEPENDENT_CODE ${pic})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(WIN32)
    target_compile_options(${target} PRIVATE -fno-asynchronous-unwind-tables)
  endif()
  if(ARG_PLAIN)
    return()
  endif()

  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE
    -fno-exceptions -fno-rtti -fno-threadsafe-statics -Werror=address-of-packed-member)
  # The about text names the version as users see it, from the project's.
  target_compile_definitions(${target} PRIVATE "ORVEL_VERSION_TEXT=\"${ORVEL_VERSION_TEXT}\"")
  if(WIN32)
    # Optimised for size, so that the DLL stays within 11 KB with its version
    # resource (at -O3 it would not), but without the frame pointer that -Os
    # keeps: three instructions on every entity a scan procedure visits. The
    # native builds keep the build type's optimisation.
    target_compile_options(${target} PRIVATE -fno-unwind-tables
      $<$<CONFIG:Release>:-Os -fomit-frame-pointer>)
    # No compiler identification in every object: the DLL would carry it
    # once for each of them, 20 bytes each.
    target_compile_options(${target} PRIVATE -fno-ident)
    # Static records at the alignment of their type: the compiler would put
    # every one of 32 bytes or more (the 49-byte requests) on a 32-byte
    # boundary, some 300 bytes of padding in all.
    target_compile_options(${target} PRIVATE -malign-data=abi)
    # The stack as 32-bit Windows keeps it: 4-byte aligned (the compiler's
    # default keeps 16 bytes, as the System V ABI asks, and pays a sub and an
    # add of %esp around every call), arguments pushed for each call rather
    # than stored into a frame reserved for them, and no stack probe: no
    # frame of the plug-in reaches the 4 KB guard page (tests/binary checks
    # both on the built objects).
    target_compile_options(${target} PRIVATE ${ORVEL_WINDOWS_STACK_OPTIONS})
    # Every host operation and system call declared as imported (XPIMPORT in
    # hostapi/abi.h): called through the import table, with no jump stubs.
    target_compile_definitions(${target} PRIVATE ORVEL_PLUGIN_IMPORTS)
    orvel_scan_sources_for_speed(${target})
  elseif(ARG_NO_PIC)
    # The DLL's code shape natively (see NO_PIC above). The 4-byte stack
    # alignment is not one the i386 System V ABI allows: this build is a
    # preview of the DLL's code, loaded by the benchmarks' own host.
    target_compile_options(${target} PRIVATE
      -fno-pic -Os -fomit-frame-pointer -malign-data=abi ${ORVEL_WINDOWS_STACK_OPTIONS})
    target_link_options(${target} PRIVATE LINKER:-z,notext)
    orvel_scan_sources_for_speed(${target})
  else()
    # Host operations through the GOT, as the DLL calls them through its
    # import table, rather than through a PLT stub first; they are then
    # bound when the module is loaded. Nothing else changes.
    target_compile_options(${target} PRIVATE -fno-plt)
  endif()
endfunction()

# orvel_windows_module_link(<target> <libraries...>): links a DLL of this
# host as the host loads it, without C run-time: its entry point OrvelEntry
# itself, nothing exported (GNU ld would export every symbol when nothing is
# marked), the host operations imported from dfx32.exe through the import
# library among <libraries>, and libgcc (static code: 64-bit division, stack
# probes) last.
function(orvel_windows_module_link target)
  target_link_options(${target} PRIVATE -nostdlib -nostartfiles
    LINKER:-e,_OrvelEntry@12 LINKER:--exclude-all-symbols)
  target_link_libraries(${target} PRIVATE ${ARGN} gcc)
endfunction()

# Cross build for 32-bit Windows with mingw-w64: the shipping orvel.dll, and
# the stand-in host and the tests as Windows programs that run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORVEL_MINGW_TRIPLE i686-w64-mingw32)
# The posix thread model: the stand-in host and GoogleTest may use the C++
# thread library, which the win32 model of this compiler does not provide.
# The plug-in itself links no run-time, so the choice does not reach it.
find_program(CMAKE_CXX_COMPILER NAMES ${ORVEL_MINGW_TRIPLE}-g++-posix ${ORVEL_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ORVEL_MINGW_TRIPLE}-gcc-posix ${ORVEL_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ORVEL_MINGW_TRIPLE}-windres)
# dlltool makes the plug-in's import library of the host operations.
find_program(ORVEL_DLLTOOL NAMES ${ORVEL_MINGW_TRIPLE}-dlltool REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs of this build are linked statically against the C++
# run-time, so that Wine needs no mingw DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run the Windows programs through Wine.
find_program(ORVEL_WINE NAMES wine)
find_program(ORVEL_WINEBOOT NAMES wineboot)
if(ORVEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVEL_WINE})
endif()

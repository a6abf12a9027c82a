# Native 32-bit build on x86-64 Linux: the plug-in and its host are 32-bit.
# Not a cross build: the programs run here, and the i386 packages of the
# libraries (GoogleTest, Google Benchmark) are found in the multiarch
# directory, the header-only ones (CLI11, RapidJSON) where they are.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

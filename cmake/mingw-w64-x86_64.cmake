# Cross-builds the engine, ctbgen and the engine's tests as 64-bit Windows executables with
# MinGW-w64 (the POSIX-threads variant of the compiler, which std::thread and <mutex> need).
#
#   cmake --preset windows        (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...)
#
# The executables are linked statically, so ctbgen.exe is a single file that runs on a Windows
# machine without the MinGW runtime DLLs beside it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CTB_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${CTB_MINGW_TRIPLE}-gcc-posix ${CTB_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CTB_MINGW_TRIPLE}-g++-posix ${CTB_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${CTB_MINGW_TRIPLE}-windres)

# Look for libraries and packages of the target only; programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CTB_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The build machine's GoogleTest is built for the build machine; the cross build compiles it from
# its source package with the target's compiler instead.
set(CTB_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources built into the cross build")

# CLI11 is header-only, but its installed package points at the build machine's include directory,
# which must not come before the target's C library headers. This package stages its headers alone.
set(CLI11_DIR "${CMAKE_CURRENT_LIST_DIR}/cross/CLI11" CACHE PATH "CLI11 package for the cross build")

# Test discovery runs the test executables; leave it to test time, where Wine is at hand, so that
# the build itself needs no Windows.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST CACHE STRING "")

find_program(CTB_WINE NAMES wine64 wine)
if(CTB_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CTB_WINE}" CACHE FILEPATH "Runs the Windows executables on the build machine")
endif()

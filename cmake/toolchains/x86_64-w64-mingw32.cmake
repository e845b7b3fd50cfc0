# Cross build for 64-bit Windows with Debian's mingw-w64 g++ (posix threads), for example
#   cmake -S . -B build/windows --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake
# Programs link the C++ runtime and winpthread statically, so each .exe runs on Windows, or under
# wine, with no DLL from the mingw-w64 tree beside it. ctest lists the tests and runs them through
# wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

# Headers, libraries and packages come from the target's tree only, never from the host's; programs
# run during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's wine64 package installs the 64-bit loader outside PATH; newer wine has only `wine`.
# Give -DCMAKE_CROSSCOMPILING_EMULATOR=... to run the programs some other way.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(PLANAR_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
  if(PLANAR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PLANAR_WINE})
  endif()
endif()

# Compile-only checks with clang-cl on a Linux machine: clang-cl's own command line (cl-style
# options, MSVC target), but the MinGW-w64 C and C++ headers in place of a Windows SDK, so code
# compiles to objects and static libraries that are inspected, never linked or run. Needs Debian's
# clang-tools and llvm (clang-cl, llvm-lib) and g++-mingw-w64-x86-64-posix.
#
#   cmake -S . -B build/clang-cl --toolchain "$PWD/cmake/toolchains/clang-cl-check.cmake" \
#     -DPLANAR_BUILD_TESTS=OFF -DPLANAR_BUILD_EXAMPLES=OFF [-DPLANAR_CLANG_CL=/usr/bin/clang-cl-14]
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

find_program(PLANAR_CLANG_CL NAMES clang-cl clang-cl-14 REQUIRED)
get_filename_component(_planar_llvm_suffix "${PLANAR_CLANG_CL}" NAME)
string(REPLACE "clang-cl" "" _planar_llvm_suffix "${_planar_llvm_suffix}")
set(CMAKE_CXX_COMPILER "${PLANAR_CLANG_CL}")
find_program(CMAKE_AR NAMES llvm-lib${_planar_llvm_suffix} llvm-lib REQUIRED)
# Nothing can be linked without the Windows libraries, so no linker is needed and CMake's compiler
# checks stop at objects.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The MinGW-w64 headers: libstdc++ and the C runtime's, searched as system headers. They expect a
# GNU compiler, so clang-cl also announces GCC's version and the strict ANSI mode they require, and
# names __declspec as a macro, as GCC does there: otherwise the headers leave the import marker of
# the C runtime's variables (time.h's, which <chrono> and <filesystem> reach) undefined.
file(GLOB _planar_mingw_cxx LIST_DIRECTORIES true "/usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++")
if(NOT _planar_mingw_cxx)
  message(FATAL_ERROR "no MinGW-w64 C++ headers: install g++-mingw-w64-x86-64-posix")
endif()
list(GET _planar_mingw_cxx 0 _planar_mingw_cxx)
set(CMAKE_CXX_FLAGS_INIT
    "-imsvc ${_planar_mingw_cxx} -imsvc ${_planar_mingw_cxx}/x86_64-w64-mingw32 \
-imsvc /usr/x86_64-w64-mingw32/include /clang:-fgnuc-version=12 -D__STRICT_ANSI__ \
-D__declspec=__declspec /EHsc")

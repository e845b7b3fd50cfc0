# The compile options that keep planar's answers reproducible to the last bit in every file that
# includes its headers: no contraction of a multiply and an add into one fused operation. The
# headers' inline helpers compile in the caller's files, so these options are usage requirements
# of planar::planar, chosen for the compiler that compiles the caller's files.
#
#   planar_float_options(<out-var>)   sets <out-var> to the options for this project's C++ compiler
#   planar_check_compiler(<out-var>)  sets <out-var> to an explanation when this compiler cannot
#                                     keep the promise, and to "" when it can
include_guard(GLOBAL)

# Visual Studio 2022 17.0 (cl 19.30) is the first cl that does not contract under the default
# /fp:precise; earlier versions may fuse there, and only /fp:strict (slower throughout) stops them.
set(PLANAR_MINIMUM_CL_VERSION 19.30)

function(planar_check_compiler out)
  set(problem "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC"
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS PLANAR_MINIMUM_CL_VERSION)
    set(problem
        "planar needs cl ${PLANAR_MINIMUM_CL_VERSION} (Visual Studio 2022 17.0) or later; this is cl \
${CMAKE_CXX_COMPILER_VERSION}, which may fuse multiplies and adds under /fp:precise and so change \
planar's answers")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

function(planar_float_options out)
  set(options "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    # cl from 19.30 does not contract under its default /fp:precise; /fp:fast and /fp:contract
    # would, and are the caller's to avoid.
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    # clang-cl ignores -ffp-contract=off (with a warning) and would keep contracting.
    set(options "/clang:-ffp-contract=off")
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    set(options "-ffp-contract=off")
  endif()
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

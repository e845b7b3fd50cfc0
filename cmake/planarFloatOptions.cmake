# The compile options that keep planar's answers reproducible to the last bit in every file that
# includes its headers: no contraction of a multiply and an add into one fused operation. The
# headers' inline helpers compile in the caller's files, so these options are usage requirements
# of planar::planar, chosen for the compiler that compiles the caller's files.
#
#   planar_float_options(<out-var>)   sets <out-var> to the options for this project's C++ compiler;
#                                     for a compiler this module does not know, to "" with a
#                                     warning that planar cannot check the promise there
#   planar_check_compiler(<out-var>)  sets <out-var> to an explanation when this compiler cannot
#                                     keep the promise, and to "" when it can
#
# Everything either function needs is set inside it, so a call sees the same rules from any scope,
# also after the include guard has skipped this file in a scope other than the first caller's.
include_guard(GLOBAL)

function(planar_check_compiler out)
  # Visual Studio 2022 17.0 (cl 19.30) is the first cl that does not contract under the default
  # /fp:precise; earlier versions may fuse there, and only /fp:strict (slower throughout) stops
  # them.
  set(minimum_cl_version 19.30)
  set(problem "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC"
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS minimum_cl_version)
    set(problem
        "planar needs cl ${minimum_cl_version} (Visual Studio 2022 17.0) or later; this is cl \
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
  else()
    # Others may contract by default (IntelLLVM's default floating-point model does), and which
    # option stops them, if any, has not been tried here.
    if(CMAKE_CXX_COMPILER_ID)
      set(compiler "${CMAKE_CXX_COMPILER_ID}")
    else()
      set(compiler "an unidentified compiler (${CMAKE_CXX_COMPILER})")
    endif()
    message(WARNING
            "planar does not know the C++ compiler ${compiler}: it adds no option against \
floating-point contraction for it, and its promise that no multiply and add are fused in files that \
include its headers is not checked for this compiler. Turn contraction off yourself in every such \
file.")
  endif()
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

# cmake -P tests/cmake/float_options_test.cmake [-DPLANAR_TEST_WORK_DIR=<dir>]
#   [-DPLANAR_TEST_GENERATOR=<generator>]
# The options planar_float_options chooses for each compiler family, the compilers
# planar_check_compiler refuses, and the same rules as the package config applies them, from two
# sibling directories of a caller's project (package_scopes/). The scratch builds go under
# PLANAR_TEST_WORK_DIR (default: the current directory).
cmake_minimum_required(VERSION 3.21)
set(module ${CMAKE_CURRENT_LIST_DIR}/../../cmake/planarFloatOptions.cmake)

set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# The first include is made inside a function, as a caller's first call may be; the include guard
# then skips the file here, and every row below calls the functions from another scope.
function(include_in_a_function)
  include(${module})
endfunction()
include_in_a_function()
include(${module})

# Each row: compiler id | frontend variant | version | expected options | refused (YES/NO)
set(rows
    "GNU|GNU|12.2.0|-ffp-contract=off|NO"
    "Clang|GNU|14.0.6|-ffp-contract=off|NO"
    "AppleClang||15.0.0|-ffp-contract=off|NO"
    "Clang|MSVC|14.0.6|/clang:-ffp-contract=off|NO"
    "MSVC|MSVC|19.30.30705|NONE|NO"
    "MSVC|MSVC|19.38.33130|NONE|NO"
    "MSVC|MSVC|19.29.30133|NONE|YES"
    "MSVC||19.16.27045|NONE|YES")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 CMAKE_CXX_COMPILER_ID)
  list(GET fields 1 CMAKE_CXX_COMPILER_FRONTEND_VARIANT)
  list(GET fields 2 CMAKE_CXX_COMPILER_VERSION)
  list(GET fields 3 expected)
  list(GET fields 4 refused)
  if(expected STREQUAL "NONE")
    set(expected "")
  endif()
  planar_float_options(options)
  planar_check_compiler(problem)
  if(NOT options STREQUAL expected)
    fail("${row}: options are '${options}', expected '${expected}'")
  endif()
  if(refused AND NOT problem)
    fail("${row}: accepted, expected refused")
  elseif(NOT refused AND problem)
    fail("${row}: refused: ${problem}")
  endif()
endforeach()

# The package, found from two sibling directories ("first", then "second") of one caller's project.
# Each row: compiler id | frontend variant | version | expected line of each caller, without the
# caller's name (found | target defined | options) | a text the configure output must contain.
# A refused compiler leaves the package not found and planar::planar undefined in both; a compiler
# the module does not know gets no option and a warning that names it.
if(NOT PLANAR_TEST_WORK_DIR)
  set(PLANAR_TEST_WORK_DIR "${CMAKE_CURRENT_BINARY_DIR}")
endif()
set(generator_option "")
if(PLANAR_TEST_GENERATOR)
  set(generator_option "-G${PLANAR_TEST_GENERATOR}")
endif()
set(package_rows
    "MSVC|MSVC|19.29.30133|NO,NO,|needs cl 19.30"
    "MSVC|MSVC|19.30.30705|YES,YES,|"
    "GNU|GNU|12.2.0|YES,YES,-ffp-contract=off|"
    "Clang|MSVC|14.0.6|YES,YES,/clang:-ffp-contract=off|"
    "IntelLLVM|MSVC|2024.0.0|YES,YES,|not know the C++ compiler IntelLLVM"
    "NVHPC|GNU|23.11.0|YES,YES,|not know the C++ compiler NVHPC"
    "||0|YES,YES,|not know the C++ compiler an unidentified compiler (/opt/compiler/bin/c++)")
set(run 0)
foreach(row IN LISTS package_rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 id)
  list(GET fields 1 frontend)
  list(GET fields 2 version)
  list(GET fields 3 expected)
  list(GET fields 4 said)
  string(REPLACE "," "|" expected "${expected}")
  math(EXPR run "${run} + 1")
  set(build "${PLANAR_TEST_WORK_DIR}/package_scopes_${run}")
  file(REMOVE_RECURSE "${build}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${generator_option} -S ${CMAKE_CURRENT_LIST_DIR}/package_scopes
            -B ${build} -DPLANAR_TEST_COMPILER_ID=${id} -DPLANAR_TEST_FRONTEND=${frontend}
            -DPLANAR_TEST_COMPILER_VERSION=${version}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail("${row}: the caller's project failed to configure:\n${output}")
    continue()
  endif()
  file(STRINGS "${build}/results.txt" lines)
  set(expected_lines "first|${expected};second|${expected}")
  if(NOT lines STREQUAL expected_lines)
    fail("${row}: the callers found '${lines}', expected '${expected_lines}'")
  endif()
  # The configure output wraps long messages: compare it with its white space made single spaces.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
  string(FIND "${flat}" "${said}" said_at)
  string(FIND "${flat}" "CMake Warning" warning_at)
  if(said AND said_at EQUAL -1)
    fail("${row}: the configure output does not say '${said}':\n${output}")
  elseif(NOT said AND NOT warning_at EQUAL -1)
    fail("${row}: unexpected warning:\n${output}")
  endif()
endforeach()

if(failures EQUAL 0)
  message(STATUS "float options: every row as expected")
endif()

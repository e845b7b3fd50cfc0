# cmake -P tests/cmake/float_options_test.cmake: the options planar_float_options chooses for each
# compiler family, and the compilers planar_check_compiler refuses.
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/planarFloatOptions.cmake)

set(failures 0)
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
    message(SEND_ERROR "${row}: options are '${options}', expected '${expected}'")
    math(EXPR failures "${failures} + 1")
  endif()
  if(refused AND NOT problem)
    message(SEND_ERROR "${row}: accepted, expected refused")
    math(EXPR failures "${failures} + 1")
  elseif(NOT refused AND problem)
    message(SEND_ERROR "${row}: refused: ${problem}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures EQUAL 0)
  message(STATUS "float options: every row as expected")
endif()

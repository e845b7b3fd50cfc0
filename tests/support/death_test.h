// Test support: the one guard for death tests of preconditions that only debug builds check.
#pragma once

#include <gtest/gtest.h>

// Expects `statement` to end the process with output matching `regex` where assertions are
// compiled in and the platform supports death tests. Under NDEBUG the precondition is not checked,
// so the statement is compiled but never run, and the test is reported as skipped from that point
// on rather than as passed.
#ifdef NDEBUG
// The switch keeps a caller's `else` from binding to the macro's own `if`.
#define PLANAR_EXPECT_DEBUG_DEATH(statement, regex)                     \
  switch (0)                                                            \
  case 0:                                                               \
  default:                                                              \
    if (true) {                                                         \
      GTEST_SKIP() << "preconditions are checked in debug builds only"; \
    } else                                                              \
      EXPECT_DEATH_IF_SUPPORTED(statement, regex)
#else
#define PLANAR_EXPECT_DEBUG_DEATH(statement, regex) EXPECT_DEATH_IF_SUPPORTED(statement, regex)
#endif

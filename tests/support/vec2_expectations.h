// Test support: expectations on both coordinates of a Vec2, each reported on its own.
#pragma once

#include <gtest/gtest.h>

#include "planar/common/geometry.h"

namespace planar {

inline void ExpectVec2Eq(Vec2 actual, Vec2 expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
}

inline void ExpectVec2Near(Vec2 actual, Vec2 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace planar

// Test support for ray casts: a sentinel RayHit that a miss must leave untouched, and a runner for
// tables of ray cases against any shape.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "planar/collision/shapes/shape.h"

namespace planar {

// Values no ray cast writes: pre-fill the output with it and check it after a miss.
inline constexpr RayHit kSentinelHit = {{-7.0f, -9.0f}, -11.0f};

inline void ExpectUntouched(const RayHit& hit) {
  EXPECT_EQ(hit.normal.x, kSentinelHit.normal.x);
  EXPECT_EQ(hit.normal.y, kSentinelHit.normal.y);
  EXPECT_EQ(hit.fraction, kSentinelHit.fraction);
}

// How far from 1 the length of a reported normal may lie. Normalising (a square root, a reciprocal
// and a product), a division by the larger coordinate first where the squares would overflow, and
// the turn by a unit rotation add up to about 9 units of 2^-24 (5e-7); the largest seen is under
// 4. A normal that was never normalised is off by far more: zero, NaN or the length of its piece.
inline constexpr double kUnitNormalTolerance = 1e-6;

// The contract of Shape::RayCast for one cast of `input` whose output was pre-filled with
// kSentinelHit: a hit has a finite fraction in [0, input.maxFraction] and a finite unit normal; a
// miss leaves the sentinel in place. For shapes whose pieces and radii are not shorter than
// kEpsilon, whose normals the contract leaves short.
inline void ExpectWithinContract(bool hits, const RayHit& hit, const RayInput& input) {
  if (!hits) {
    ExpectUntouched(hit);
    return;
  }
  EXPECT_TRUE(std::isfinite(hit.fraction)) << "fraction " << hit.fraction;
  EXPECT_GE(hit.fraction, 0.0f);
  EXPECT_LE(hit.fraction, input.maxFraction);
  const double length =
      std::hypot(static_cast<double>(hit.normal.x), static_cast<double>(hit.normal.y));
  EXPECT_NEAR(length, 1.0, kUnitNormalTolerance)
      << "normal (" << hit.normal.x << ", " << hit.normal.y << ")";
}

struct RayCase {
  const char* name;
  RayInput input;
  bool hits;
  float fraction;  // expected on a hit
  Vec2 normal;     // expected on a hit
};

// How closely a hit must match its case.
enum class RayMatch {
  kNear,         // fraction and both normal coordinates within 1e-6
  kExact,        // fraction and normal equal
  kExactNormal,  // normal equal, fraction within 4 units in the last place (EXPECT_FLOAT_EQ)
};

// Casts every case against child `childIndex` of `shape` placed by `xf`. A miss must leave the
// sentinel in place. Every row is reported: a row that hits where it should miss, or the other
// way round, fails alone and its remaining checks are skipped.
inline void RunRayCases(const Shape& shape, const Transform& xf, const std::vector<RayCase>& cases,
                        int32_t childIndex = 0, RayMatch match = RayMatch::kNear) {
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit hit = kSentinelHit;
    const bool hits = shape.RayCast(&hit, c.input, xf, childIndex);
    EXPECT_EQ(hits, c.hits);
    if (hits != c.hits) {
      continue;
    }
    if (!c.hits) {
      ExpectUntouched(hit);
      continue;
    }
    switch (match) {
      case RayMatch::kNear:
        EXPECT_NEAR(hit.fraction, c.fraction, 1e-6f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-6f);
        break;
      case RayMatch::kExact:
        EXPECT_EQ(hit.fraction, c.fraction);
        EXPECT_EQ(hit.normal.x, c.normal.x);
        EXPECT_EQ(hit.normal.y, c.normal.y);
        break;
      case RayMatch::kExactNormal:
        EXPECT_FLOAT_EQ(hit.fraction, c.fraction);
        EXPECT_EQ(hit.normal.x, c.normal.x);
        EXPECT_EQ(hit.normal.y, c.normal.y);
        break;
    }
  }
}

}  // namespace planar

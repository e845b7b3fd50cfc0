// Test support: rays aimed from afar at one disc of a round shape (a circle, or the rounding
// around a vertex), and the double-precision entry that each hit is held to.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "planar/collision/shapes/shape.h"
#include "planar/common/geometry.h"
#include "tests/support/ray_cases.h"

namespace planar {

// The rows every round kind is cast with: distances from 10 to 10,000, radii from 0.01 to 1, and
// lines through the centre exactly (offset 0) or passing it at 0.3 radius.
inline constexpr float kAimDistances[] = {10.0f, 100.0f, 1000.0f, 10000.0f};
inline constexpr float kAimRadii[] = {0.01f, 0.1f, 1.0f};
inline constexpr float kAimOffsets[] = {0.0f, 0.3f};

struct AimedRay {
  float distance;  // about, from the start to the centre
  float radius;
  float offset;  // the ray's line passes the centre at offset * radius
};

// Calls `check` with every row of the table above.
inline void ForEachAimedRay(const std::function<void(const AimedRay&)>& check) {
  for (const float distance : kAimDistances) {
    for (const float radius : kAimRadii) {
      for (const float offset : kAimOffsets) {
        SCOPED_TRACE(testing::Message()
                     << "distance " << distance << ", radius " << radius << ", offset " << offset);
        check({distance, radius, offset});
      }
    }
  }
}

// A ray heading along `heading` (small whole components) toward `centre`, from about
// `row.distance` before it to as far beyond. With offset 0 and a centre of few significant bits
// the ray's ends are exact, so its line passes exactly through the centre; otherwise both ends
// are moved across the heading by offset * radius (and rounded).
inline RayInput AimAt(Vec2 centre, Vec2 heading, const AimedRay& row) {
  const float steps = std::round(row.distance / heading.Length());
  Vec2 across = LeftPerpendicular(heading);
  across.Normalize();
  const Vec2 shift = (row.offset * row.radius) * across;
  return {centre - steps * heading + shift, centre + steps * heading + shift, 1.0f};
}

// The fraction at which the ray, its float ends taken as exact, enters the disc of `radius`
// around `centre`, in double precision; NaN when its line misses the disc.
inline double ReferenceDiscEntry(const RayInput& ray, Vec2 centre, float radius) {
  const double sx = static_cast<double>(ray.from.x) - centre.x;
  const double sy = static_cast<double>(ray.from.y) - centre.y;
  const double dx = static_cast<double>(ray.to.x) - ray.from.x;
  const double dy = static_cast<double>(ray.to.y) - ray.from.y;
  const double rr = dx * dx + dy * dy;
  const double closest = -(sx * dx + sy * dy) / rr;
  const double passing = std::hypot(sx + closest * dx, sy + closest * dy);
  const double r = radius;
  return closest - std::sqrt((r - passing) * (r + passing) / rr);
}

// How far along the ray a disc entry may lie from the exact one: with u = 2^-24, s = from - centre
// and L the exact distance to the entry, u * (12 |s| + 7 radius + 6 L) (the bound derived in
// disc_entry.h), in the units of the coordinates.
inline double DiscEntryTolerance(const RayInput& ray, Vec2 centre, float radius, double entry) {
  const double s = std::hypot(static_cast<double>(ray.from.x) - centre.x,
                              static_cast<double>(ray.from.y) - centre.y);
  const double length = std::hypot(static_cast<double>(ray.to.x) - ray.from.x,
                                   static_cast<double>(ray.to.y) - ray.from.y);
  return std::ldexp(12.0 * s + 7.0 * radius + 6.0 * entry * length, -24);
}

// A hit on the disc of `radius` around the world point `centre`: its fraction within the bound of
// the exact entry, and its normal that of the exact entry point, within what the bound leaves of
// it (the bound over the radius) and the rounding of the normal itself.
inline void ExpectDiscEntry(bool hits, const RayHit& hit, const RayInput& ray, Vec2 centre,
                            float radius) {
  const double entry = ReferenceDiscEntry(ray, centre, radius);
  ASSERT_TRUE(std::isfinite(entry)) << "the ray's line misses the disc";
  ASSERT_TRUE(hits);
  const double length = std::hypot(static_cast<double>(ray.to.x) - ray.from.x,
                                   static_cast<double>(ray.to.y) - ray.from.y);
  const double tolerance = DiscEntryTolerance(ray, centre, radius, entry);
  EXPECT_NEAR(hit.fraction * length, entry * length, tolerance)
      << "fraction " << hit.fraction << ", exact " << entry;
  const double pointX = ray.from.x + entry * (static_cast<double>(ray.to.x) - ray.from.x);
  const double pointY = ray.from.y + entry * (static_cast<double>(ray.to.y) - ray.from.y);
  const double normalTolerance = 2.0 * tolerance / radius + 1e-6;
  EXPECT_NEAR(hit.normal.x, (pointX - centre.x) / radius, normalTolerance);
  EXPECT_NEAR(hit.normal.y, (pointY - centre.y) / radius, normalTolerance);
}

// Casts `ray` against child `childIndex` of `shape` again, with maxFraction short of the exact
// entry into the disc of `radius` around the world point `centre` by twice the bound: the cast
// must miss, and leave its output untouched, where an entry reported early would hit.
inline void ExpectMissShortOfTheEntry(const Shape& shape, const Transform& transform, RayInput ray,
                                      Vec2 centre, float radius, int32_t childIndex = 0) {
  const double entry = ReferenceDiscEntry(ray, centre, radius);
  const double length = std::hypot(static_cast<double>(ray.to.x) - ray.from.x,
                                   static_cast<double>(ray.to.y) - ray.from.y);
  ray.maxFraction =
      static_cast<float>(entry - 2.0 * DiscEntryTolerance(ray, centre, radius, entry) / length);
  RayHit hit = kSentinelHit;
  EXPECT_FALSE(shape.RayCast(&hit, ray, transform, childIndex))
      << "hit at " << hit.fraction << " with maxFraction " << ray.maxFraction << ", exact entry "
      << entry;
  ExpectUntouched(hit);
}

}  // namespace planar

#include "planar/collision/shapes/internal/capsule_ray_cast.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "planar/common/settings.h"
#include "tests/support/edge_capsule_cast.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/values.h"

// The rounded casts of segments, polyline children and polygons share the capsule's point test and
// world-frame cast instead of building a CapsuleShape per piece. These tests hold them, bit for
// bit, to the plain rule: a stack CapsuleShape of radius `radius` - shapeSkin over each piece,
// cast through CapsuleShape::RayCast, and for the polygon the nearest edge hit, the lowest edge on
// equal fractions.

namespace planar {
namespace {

constexpr float kDenormal = std::numeric_limits<float>::denorm_min();
constexpr float kLargest = std::numeric_limits<float>::max();
// Same answer and the same bits in the RayHit, NaNs and signed zeros included.
void ExpectSameCast(bool actual, const RayHit& actualHit, bool expected,
                    const RayHit& expectedHit) {
  ASSERT_EQ(actual, expected);
  EXPECT_EQ(std::bit_cast<uint32_t>(actualHit.fraction),
            std::bit_cast<uint32_t>(expectedHit.fraction));
  EXPECT_EQ(std::bit_cast<uint32_t>(actualHit.normal.x),
            std::bit_cast<uint32_t>(expectedHit.normal.x));
  EXPECT_EQ(std::bit_cast<uint32_t>(actualHit.normal.y),
            std::bit_cast<uint32_t>(expectedHit.normal.y));
}

// Seeded scenes of pieces and rays over the whole float range: ordinary, tiny, huge, denormal and
// non-finite coordinates, pieces of zero or denormal length, rays that start inside, rays of zero
// length, and the edge values of maxFraction.
class CapsuleRayCastExactnessTest : public ::testing::Test {
 protected:
  uint32_t Pick(uint32_t count) { return random_() % count; }
  float Unit() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_); }
  // 2^k for k from -149 (the smallest denormal) to 100, mostly near 1.
  float Scale() {
    const int32_t exponent =
        Pick(4) == 0 ? static_cast<int32_t>(Pick(250)) - 149 : static_cast<int32_t>(Pick(40)) - 20;
    return std::ldexp(1.0f, exponent);
  }
  float Special() {
    const float values[] = {0.0f,      -0.0f,      kDenormal, -kDenormal,
                            kInfinity, -kInfinity, kNaN,      kLargest};
    return values[Pick(8)];
  }
  // A point about `size` away from `around`, now and then with a special coordinate.
  Vec2 Near(Vec2 around, float size) {
    Vec2 p = {around.x + size * Unit(), around.y + size * Unit()};
    if (Pick(40) == 0) {
      (Pick(2) == 0 ? p.x : p.y) = Special();
    }
    return p;
  }
  Transform Placement() {
    switch (Pick(8)) {
      case 0:
        return {{0.0f, 0.0f}, {0.0f, 1.0f}};
      case 1:  // not a unit rotation
        return {Near({0.0f, 0.0f}, Scale()), {Unit(), 2.0f * Unit()}};
      default:
        return {Near({0.0f, 0.0f}, Scale()), Rotation::FromAngle(4.0f * Unit())};
    }
  }
  // A shape radius above the skin: from a denormal step above it to huge, now and then infinite
  // or NaN (which also takes the rounded path).
  float Radius(float size) {
    switch (Pick(16)) {
      case 0:
        return std::nextafter(shapeSkin, kInfinity);
      case 1:
        return kInfinity;
      case 2:
        return kNaN;
      default: {
        // Above the skin, so that the pieces are rounded.
        const float radius =
            shapeSkin + size * std::ldexp(1.0f, static_cast<int32_t>(Pick(16)) - 12);
        return radius > shapeSkin ? radius : std::nextafter(shapeSkin, kInfinity);
      }
    }
  }
  // The end of a piece that starts at `start`: the same point, a denormal step away, or farther.
  Vec2 PieceEnd(Vec2 start, float size) {
    switch (Pick(8)) {
      case 0:
        return start;
      case 1:
        return {start.x + kDenormal * static_cast<float>(Pick(3)), start.y + kDenormal};
      default:
        return Near(start, size);
    }
  }
  // A ray in the world about the local points a and b, placed by `transform`.
  RayInput Ray(Vec2 a, Vec2 b, float size, float rounding, const Transform& transform) {
    const Vec2 anchor = Pick(2) == 0 ? a : b;
    Vec2 from;
    switch (Pick(5)) {
      case 0:  // on the piece: inside its capsule
        from = Pick(2) == 0 ? anchor : Vec2{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
        break;
      case 1:  // about the rounding away from a point of the piece
        from = Near(anchor, std::isfinite(rounding) ? rounding * 1.5f : size);
        break;
      default:
        from = Near(anchor, 4.0f * size);
        break;
    }
    const Vec2 other = anchor.x == a.x ? b : a;
    const float reach = std::ldexp(1.0f, static_cast<int32_t>(Pick(24)));
    Vec2 to;
    switch (Pick(6)) {
      case 0:
        to = from;
        break;
      case 1:  // through the other point
        to = from + reach * (other - from);
        break;
      case 2:
      case 3:  // toward a point within about the rounding of the piece
        to = from + reach * (Near(anchor, std::isfinite(rounding) ? rounding : size) - from);
        break;
      default:
        to = Near(from, 8.0f * size);
        break;
    }
    const float maxFractions[] = {1.0f, 0.0f, -0.0f, -0.5f, kDenormal, 1e30f, kInfinity, kNaN};
    const float maxFraction = Pick(4) == 0 ? maxFractions[Pick(8)] : 1.0f + Unit();
    return {transform.Apply(from), transform.Apply(to), maxFraction};
  }

  // Runs `cast` (the optimised path) and `reference` (the plain rule) on `input`, then again with
  // maxFraction at the reference hit's fraction and just below it. Counts the reference hits.
  template <typename Cast, typename Reference>
  void Compare(RayInput input, Cast cast, Reference reference) {
    for (int32_t round = 0; round < 3; ++round) {
      RayHit expected = kSentinelHit;
      RayHit actual = kSentinelHit;
      const bool expectedHit = reference(&expected, input);
      ExpectSameCast(cast(&actual, input), actual, expectedHit, expected);
      if (!expectedHit) {
        return;
      }
      hits_ += round == 0 ? 1 : 0;
      input.maxFraction =
          round == 0 ? expected.fraction : std::nextafter(input.maxFraction, -kInfinity);
    }
  }

  std::mt19937 random_{20240611u};
  int32_t hits_ = 0;

 private:
  ScopedSkin skin_{0.01f};
};

constexpr int32_t kTrials = 40000;

TEST_F(CapsuleRayCastExactnessTest, RoundedSegmentCastsAsItsCapsule) {
  for (int32_t trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const float size = Scale();
    SegmentShape segment;
    segment.start = Near({0.0f, 0.0f}, size);
    segment.end = PieceEnd(segment.start, size);
    segment.radius = Radius(size);
    const float rounding = segment.radius - shapeSkin;
    const Transform transform = Placement();
    Compare(
        Ray(segment.start, segment.end, size, rounding, transform),
        [&](RayHit* hit, const RayInput& input) {
          return segment.RayCast(hit, input, transform, 0);
        },
        [&](RayHit* hit, const RayInput& input) {
          return CapsuleCast(rounding, segment.start, segment.end, hit, input, transform);
        });
    ASSERT_FALSE(HasFatalFailure());
  }
  // The mix must exercise both outcomes.
  EXPECT_GT(hits_, kTrials / 10);
  EXPECT_LT(hits_, kTrials * 9 / 10);
}

TEST_F(CapsuleRayCastExactnessTest, RoundedPolylineChildCastsAsItsCapsule) {
  for (int32_t trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const float size = Scale();
    Vec2 points[3];
    points[0] = Near({0.0f, 0.0f}, size);
    points[1] = PieceEnd(points[0], size);
    points[2] = PieceEnd(points[1], size);
    PolylineShape polyline;
    polyline.MakeOpen(points, 3);
    polyline.radius = Radius(size);
    const float rounding = polyline.radius - shapeSkin;
    const Transform transform = Placement();
    // Child 2 runs from the last vertex back to the first.
    const int32_t child = static_cast<int32_t>(Pick(3));
    const Vec2 start = points[child];
    const Vec2 end = points[(child + 1) % 3];
    Compare(
        Ray(start, end, size, rounding, transform),
        [&](RayHit* hit, const RayInput& input) {
          return polyline.RayCast(hit, input, transform, child);
        },
        [&](RayHit* hit, const RayInput& input) {
          return CapsuleCast(rounding, start, end, hit, input, transform);
        });
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_GT(hits_, kTrials / 10);
  EXPECT_LT(hits_, kTrials * 9 / 10);
}

TEST_F(CapsuleRayCastExactnessTest, RoundedPolygonCastsAsTheNearestEdgeCapsule) {
  for (int32_t trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const float size = Scale();
    PolygonShape polygon;
    if (Pick(2) == 0) {
      // A convex polygon as the set-up routines make it.
      Vec2 points[kMaxPolygonVertices];
      for (Vec2& p : points) {
        p = {size * Unit(), size * Unit()};
      }
      polygon.SetConvexHull(points, 3 + static_cast<int32_t>(Pick(6)));
    } else {
      // Raw vertices, repeated and extreme ones included: the rounded cast reads only these.
      polygon.count = 2 + static_cast<int32_t>(Pick(kMaxPolygonVertices - 1));
      polygon.vertices[0] = Near({0.0f, 0.0f}, size);
      for (int32_t i = 1; i < polygon.count; ++i) {
        polygon.vertices[i] = PieceEnd(polygon.vertices[i - 1], size);
      }
    }
    polygon.radius = Radius(size);
    const float rounding = polygon.radius - shapeSkin;
    const Transform transform = Placement();
    const Vec2 a = polygon.vertices[Pick(static_cast<uint32_t>(polygon.count))];
    const Vec2 b = polygon.vertices[Pick(static_cast<uint32_t>(polygon.count))];
    RayInput input = Ray(a, b, size, rounding, transform);
    if (Pick(8) == 0) {  // from inside, clear of the rim
      input.from = transform.Apply(polygon.centroid);
    }
    Compare(
        input,
        [&](RayHit* hit, const RayInput& ray) { return polygon.RayCast(hit, ray, transform, 0); },
        [&](RayHit* hit, const RayInput& ray) {
          return NearestEdgeCapsuleCast(polygon, rounding, hit, ray, transform);
        });
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_GT(hits_, kTrials / 10);
  EXPECT_LT(hits_, kTrials * 9 / 10);
}

}  // namespace
}  // namespace planar

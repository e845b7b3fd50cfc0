#include "planar/collision/shapes/shape.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "planar/common/settings.h"
#include "planar/platform/small_block_allocator.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// Restores shapeSkin after each test that changes it.
class ShapeSkinTest : public ::testing::Test {
 private:
  ScopedSkin skin_;
};

// The margin is shared by every kind; a circle stands in for all of them.
TEST_F(ShapeSkinTest, BoundsMarginIsTheRadiusUpToTheSkinAndTheExcessBeyondIt) {
  struct Case {
    const char* name;
    float skin;
    float radius;
    float margin;
  };
  const Case cases[] = {
      {"radius equal to a unit skin", 1.0f, 1.0f, 1.0f},
      {"radius equal to a small skin", 0.01f, 0.01f, 0.01f},
      {"radius 3, skin 1", 1.0f, 3.0f, 2.0f},
      {"radius 0.5, skin 1", 1.0f, 0.5f, 0.5f},
      {"radius 0, skin 1", 1.0f, 0.0f, 0.0f},
      {"zero skin", 0.0f, 0.75f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shapeSkin = c.skin;
    CircleShape shape;
    shape.radius = c.radius;
    EXPECT_EQ(shape.BoundsMargin(), c.margin);
  }
}

TEST_F(ShapeSkinTest, BoundsMarginReadsTheSkinAtEveryCall) {
  CircleShape shape;
  shape.radius = 3.0f;
  shapeSkin = 1.0f;
  EXPECT_EQ(shape.BoundsMargin(), 2.0f);
  shapeSkin = 2.5f;
  EXPECT_EQ(shape.BoundsMargin(), 0.5f);
}

TEST_F(ShapeSkinTest, CircleDefaultsIgnoreTheSkin) {
  shapeSkin = 0.75f;
  const CircleShape circle;
  EXPECT_EQ(circle.type, ShapeType::Circle);
  EXPECT_EQ(circle.radius, 0.0f);
  EXPECT_EQ(circle.center, (Vec2{0.0f, 0.0f}));
}

TEST_F(ShapeSkinTest, CloneKeepsTheSourceRadiusWhateverTheSkin) {
  SmallBlockAllocator allocator;
  CircleShape source;
  source.radius = 2.5f;
  source.center = {1.0f, -3.0f};
  for (const float skin : {0.0f, 2.5f, 7.0f}) {
    SCOPED_TRACE(skin);
    shapeSkin = skin;
    Shape* clone = source.Clone(&allocator);
    EXPECT_EQ(clone->type, ShapeType::Circle);
    EXPECT_EQ(clone->radius, 2.5f);
    clone->~Shape();
    allocator.Free(clone, static_cast<int32_t>(sizeof(CircleShape)));
  }
}

// No fraction lies within an undefined limit: with a NaN maxFraction every kind, thin or rounded,
// misses and leaves the hit as it was. The same ray with maxFraction 1 hits each shape.
TEST(ShapeRayCastTest, NaNMaxFractionMissesForEveryKind) {
  const Transform placement = {{0.5f, -0.25f}, Rotation::FromAngle(0.3f)};
  const Vec2 from = placement.Apply({-4.0f, 0.25f});
  const Vec2 to = placement.Apply({4.0f, 0.25f});
  const Vec2 piece[] = {{0.0f, -1.0f}, {0.0f, 1.0f}};
  const float rounded = shapeSkin + 0.5f;

  CircleShape circle;
  circle.radius = 1.0f;
  CapsuleShape capsule;
  capsule.SetEndpoints(0.5f, piece[0], piece[1]);
  SegmentShape thinSegment;
  thinSegment.start = piece[0];
  thinSegment.end = piece[1];
  SegmentShape roundedSegment = thinSegment;
  roundedSegment.radius = rounded;
  PolygonShape thinPolygon;
  thinPolygon.SetBox(1.0f, 1.0f);
  PolygonShape roundedPolygon = thinPolygon;
  roundedPolygon.radius = rounded;
  PolylineShape thinPolyline;
  thinPolyline.MakeOpen(piece, 2);
  PolylineShape roundedPolyline;
  roundedPolyline.MakeOpen(piece, 2);
  roundedPolyline.radius = rounded;

  struct Case {
    const char* name;
    const Shape* shape;
  };
  const Case cases[] = {
      {"circle", &circle},
      {"capsule", &capsule},
      {"thin segment", &thinSegment},
      {"rounded segment", &roundedSegment},
      {"thin polygon", &thinPolygon},
      {"rounded polygon", &roundedPolygon},
      {"thin polyline", &thinPolyline},
      {"rounded polyline", &roundedPolyline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit hit = kSentinelHit;
    EXPECT_TRUE(c.shape->RayCast(&hit, {from, to, 1.0f}, placement, 0));
    hit = kSentinelHit;
    EXPECT_FALSE(c.shape->RayCast(&hit, {from, to, kNaN}, placement, 0));
    ExpectUntouched(hit);
  }
}

// One shape of every kind, thin and rounded, along the vertical piece from `start` to `end`: a
// circle of radius `width` about the piece's middle, a capsule of that radius over the piece, a
// segment and a polyline child on the piece, and the box of half width `width` around it; the
// rounded ones are rounded by `width` beyond the skin.
class EveryKind {
 public:
  struct Entry {
    const char* name;
    const Shape* shape;
  };

  EveryKind(Vec2 start, Vec2 end, float width) {
    const Vec2 middle = {(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
    const Vec2 piece[] = {start, end};
    const float rounded = shapeSkin + width;
    circle_.center = middle;
    circle_.radius = width;
    capsule_.SetEndpoints(width, start, end);
    thinSegment_.start = start;
    thinSegment_.end = end;
    roundedSegment_ = thinSegment_;
    roundedSegment_.radius = rounded;
    thinPolygon_.SetOrientedBox(width, (end.y - start.y) * 0.5f, middle, 0.0f);
    roundedPolygon_ = thinPolygon_;
    roundedPolygon_.radius = rounded;
    thinPolyline_.MakeOpen(piece, 2);
    roundedPolyline_.MakeOpen(piece, 2);
    roundedPolyline_.radius = rounded;
  }

  [[nodiscard]] std::vector<Entry> All() const {
    return {{"circle", &circle_},
            {"capsule", &capsule_},
            {"thin segment", &thinSegment_},
            {"rounded segment", &roundedSegment_},
            {"thin polygon", &thinPolygon_},
            {"rounded polygon", &roundedPolygon_},
            {"thin polyline child", &thinPolyline_},
            {"rounded polyline child", &roundedPolyline_}};
  }

 private:
  CircleShape circle_;
  CapsuleShape capsule_;
  SegmentShape thinSegment_;
  SegmentShape roundedSegment_;
  PolygonShape thinPolygon_;
  PolygonShape roundedPolygon_;
  PolylineShape thinPolyline_;
  PolylineShape roundedPolyline_;
};

// Rays whose products pass the float range, across the piece (0, 0)-(0, 10) from either side and
// along it from either end, at several offsets: every kind misses and leaves the hit as it was,
// or reports a hit within the contract. Where the rays are short enough for the arithmetic, hits
// come up too.
TEST(ShapeRayCastTest, RaysNearTheFloatRangeMissOrHitWithinTheContract) {
  const EveryKind kinds({0.0f, 0.0f}, {0.0f, 10.0f}, 1.0f);
  const float reaches[] = {FLT_MAX, 3e38f, 1e38f, 1e37f, 1e30f, 1e20f, 1e9f};
  struct Ray {
    std::string name;
    RayInput input;
  };
  std::vector<Ray> rays;
  for (const float far : reaches) {
    for (const float maxFraction : {1.0f, kInfinity}) {
      const auto add = [&](const char* direction, float offset, Vec2 from, Vec2 to) {
        std::ostringstream name;
        name << direction << offset << ", reach " << far << ", maxFraction " << maxFraction;
        rays.push_back({name.str(), {from, to, maxFraction}});
      };
      // Across the middle, near each end, through the core's end and clear of the shapes.
      for (const float y : {5.0f, 0.5f, 10.5f, 0.0f, -1.5f}) {
        add("leftward at y = ", y, {far, y}, {-far, y});
        add("rightward at y = ", y, {-far, y}, {far, y});
        add("from far to near at y = ", y, {far, y}, {-3.0f, y});
        add("from near to far at y = ", y, {-3.0f, y}, {far, y});
      }
      // Along the axis, within the rounding, near its rim and clear of it.
      for (const float x : {0.0f, 0.5f, -0.9f, 1.5f}) {
        add("downward at x = ", x, {x, far}, {x, -far});
        add("upward at x = ", x, {x, -far}, {x, far});
      }
    }
  }
  int32_t hits = 0;
  for (const EveryKind::Entry& kind : kinds.All()) {
    SCOPED_TRACE(kind.name);
    for (const Ray& ray : rays) {
      SCOPED_TRACE(ray.name);
      RayHit hit = kSentinelHit;
      const bool hitReported = kind.shape->RayCast(&hit, ray.input, kIdentity, 0);
      ExpectWithinContract(hitReported, hit, ray.input);
      hits += hitReported ? 1 : 0;
    }
  }
  EXPECT_GT(hits, 0);
}

// Normals shorter than kEpsilon (pieces or radii that short) are left as they are, as
// Vec2::Normalize leaves them; normals whose squared length passes the float range come out as unit
// vectors. Either way they point along the surface normal. (A capsule's flat side is taken only
// while the squared core length is finite, so its face is never that long.)
TEST(ShapeRayCastTest, TinyPiecesKeepShortNormalsAndHugeOnesGiveUnitNormals) {
  CircleShape tinyCircle;
  tinyCircle.radius = 1e-10f;
  CapsuleShape tinyCapsule;
  tinyCapsule.SetEndpoints(1e-10f, {0.0f, 0.0f}, {0.0f, 1.0f});
  const Vec2 shortPiece[] = {{0.0f, -0.5e-8f}, {0.0f, 0.5e-8f}};
  SegmentShape shortSegment;
  shortSegment.start = shortPiece[0];
  shortSegment.end = shortPiece[1];
  PolylineShape shortPolyline;
  shortPolyline.MakeOpen(shortPiece, 2);
  PolygonShape shortPolygon;
  shortPolygon.SetSegment(shortPiece[0], shortPiece[1]);
  // Rounded by one float step beyond the skin: about 1e-9.
  SegmentShape thinlyRoundedSegment;
  thinlyRoundedSegment.start = {0.0f, 0.0f};
  thinlyRoundedSegment.end = {0.0f, 1.0f};
  thinlyRoundedSegment.radius = std::nextafter(shapeSkin, kInfinity);
  const Vec2 longPiece[] = {{0.0f, -1e30f}, {0.0f, 1e30f}};
  SegmentShape longSegment;
  longSegment.start = longPiece[0];
  longSegment.end = longPiece[1];
  PolylineShape longPolyline;
  longPolyline.MakeOpen(longPiece, 2);

  // Across the pieces from the left, and up the axis onto the lower cap of the tiny roundings
  // (starting 1e-7 below it, far outside a radius of 1e-10).
  const RayInput across = {{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f};
  const RayInput ontoTinyCircle = {{-1e-7f, 0.0f}, {1e-3f, 0.0f}, 1.0f};
  const RayInput upTheAxis = {{0.0f, -1e-7f}, {0.0f, 1e-3f}, 1.0f};
  const Vec2 left = {-1.0f, 0.0f};
  const Vec2 down = {0.0f, -1.0f};
  struct Case {
    const char* name;
    const Shape* shape;
    RayInput input;
    Vec2 direction;
    bool unit;  // else shorter than kEpsilon
  };
  const Case cases[] = {
      {"circle of radius 1e-10", &tinyCircle, ontoTinyCircle, left, false},
      {"cap of a capsule of radius 1e-10", &tinyCapsule, upTheAxis, down, false},
      {"thin segment 1e-8 long", &shortSegment, across, left, false},
      {"thin polyline child 1e-8 long", &shortPolyline, across, left, false},
      {"thin polygon on a piece 1e-8 long", &shortPolygon, across, left, false},
      {"cap of a segment rounded by 1e-9", &thinlyRoundedSegment, upTheAxis, down, false},
      {"thin segment 2e30 long", &longSegment, across, left, true},
      {"thin polyline child 2e30 long", &longPolyline, across, left, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit hit = kSentinelHit;
    ASSERT_TRUE(c.shape->RayCast(&hit, c.input, kIdentity, 0));
    EXPECT_TRUE(std::isfinite(hit.fraction));
    EXPECT_GE(hit.fraction, 0.0f);
    EXPECT_LE(hit.fraction, c.input.maxFraction);
    const double length =
        std::hypot(static_cast<double>(hit.normal.x), static_cast<double>(hit.normal.y));
    if (c.unit) {
      EXPECT_NEAR(length, 1.0, kUnitNormalTolerance);
    } else {
      EXPECT_GT(length, 0.0);
      EXPECT_LT(length, static_cast<double>(kEpsilon));
    }
    if (length > 0.0) {
      EXPECT_NEAR(hit.normal.x / length, c.direction.x, 1e-6);
      EXPECT_NEAR(hit.normal.y / length, c.direction.y, 1e-6);
    }
  }
}

// The casts bound a scaled fraction (a product with maxFraction) and divide afterwards, and the
// quotient may round one step beyond maxFraction. Seeded rays hit every kind; cast again with
// maxFraction at the hit's fraction and one step below, each answer stays within the contract.
TEST(ShapeRayCastTest, HitsNeverReportAFractionBeyondMaxFraction) {
  const EveryKind kinds({0.0f, -1.0f}, {0.0f, 1.0f}, 1.0f);
  const Transform placement = {{0.5f, -0.25f}, Rotation::FromAngle(0.3f)};
  std::mt19937 random(20240917u);
  std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
  constexpr int32_t kRays = 2000;
  for (const EveryKind::Entry& kind : kinds.All()) {
    SCOPED_TRACE(kind.name);
    int32_t hits = 0;
    for (int32_t i = 0; i < kRays; ++i) {
      const Vec2 from = placement.Apply({2.0f * coordinate(random), 2.0f * coordinate(random)});
      const Vec2 to = placement.Apply({0.5f * coordinate(random), coordinate(random)});
      RayHit first = kSentinelHit;
      if (!kind.shape->RayCast(&first, {from, to, 1.0f}, placement, 0)) {
        continue;
      }
      ++hits;
      for (const float maxFraction : {first.fraction, std::nextafter(first.fraction, -kInfinity)}) {
        SCOPED_TRACE(testing::Message() << "ray " << i << ", maxFraction " << maxFraction);
        const RayInput input = {from, to, maxFraction};
        RayHit hit = kSentinelHit;
        ExpectWithinContract(kind.shape->RayCast(&hit, input, placement, 0), hit, input);
      }
    }
    EXPECT_GT(hits, kRays / 10);
  }
}

}  // namespace
}  // namespace planar

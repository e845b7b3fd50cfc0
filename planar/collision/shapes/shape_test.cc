#include "planar/collision/shapes/shape.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace planar

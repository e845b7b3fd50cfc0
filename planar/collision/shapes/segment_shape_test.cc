#include "planar/collision/shapes/segment_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "planar/common/settings.h"
#include "tests/support/aimed_rays.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// shapeSkin is 0.25 (a value that keeps the cases exact). The segment runs from (0, -1) to (0, 1)
// with the default radius, so it is thin.
class SegmentShapeTest : public ::testing::Test {
 protected:
  SegmentShapeTest() {
    segment.start = {0.0f, -1.0f};
    segment.end = {0.0f, 1.0f};
  }

  ScopedSkin skin_{0.25f};  // set before `segment` is constructed
  SegmentShape segment;
};

TEST_F(SegmentShapeTest, Construction) {
  EXPECT_EQ(segment.type, ShapeType::Segment);
  EXPECT_EQ(segment.radius, 0.25f);
  EXPECT_EQ(segment.ChildCount(), 1);
  const SegmentShape fresh;
  EXPECT_EQ(fresh.start, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(fresh.end, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(fresh.prevVertex, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(fresh.nextVertex, (Vec2{0.0f, 0.0f}));
  EXPECT_FALSE(fresh.hasPrevVertex);
  EXPECT_FALSE(fresh.hasNextVertex);
}

TEST_F(SegmentShapeTest, ThinRayCast) {
  RunRayCases(
      segment, kIdentity,
      {
          {"from the left", {{-1.0f, 0.0f}, {1.0f, 0.0f}, 1.0f}, true, 0.5f, {-1, 0}},
          {"from the right", {{1.0f, 0.5f}, {-1.0f, 0.5f}, 1.0f}, true, 0.5f, {1, 0}},
          {"at maxFraction", {{-1.0f, 0.0f}, {1.0f, 0.0f}, 0.5f}, true, 0.5f, {-1, 0}},
          {"beyond maxFraction", {{-1.0f, 0.0f}, {1.0f, 0.0f}, 0.4f}, false, 0, {}},
          {"through an end point", {{-1.0f, 2.0f}, {1.0f, 0.0f}, 1.0f}, true, 0.5f, {-1, 0}},
          // Within shapeSkin of the piece, yet the bare piece is not crossed.
          {"passing beyond the end", {{-1.0f, 1.1f}, {1.0f, 1.1f}, 1.0f}, false, 0, {}},
          {"ending on the line", {{-1.0f, 0.0f}, {0.0f, 0.0f}, 1.0f}, false, 0, {}},
          {"starting on the line", {{0.0f, 0.0f}, {1.0f, 0.0f}, 1.0f}, false, 0, {}},
          {"along the piece", {{0.0f, -2.0f}, {0.0f, 2.0f}, 1.0f}, false, 0, {}},
          {"from equal to to", {{-1.0f, 0.0f}, {-1.0f, 0.0f}, 1.0f}, false, 0, {}},
          {"NaN from", {{kNaN, 0.0f}, {1.0f, 0.0f}, 1.0f}, false, 0, {}},
          {"NaN maxFraction", {{-1.0f, 0.0f}, {1.0f, 0.0f}, kNaN}, false, 0, {}},
      });

  SegmentShape point;
  point.start = point.end = {0.0f, 0.0f};
  RunRayCases(point, kIdentity,
              {{"coincident end points", {{-1.0f, 0.0f}, {1.0f, 0.0f}, 1.0f}, false, 0, {}}});
}

TEST_F(SegmentShapeTest, ThinRayCastTurnsTheNormalWithTheTransform) {
  // A quarter turn about the origin, then moved by (5, 0): the world piece runs from (6, 0) to
  // (4, 0).
  const Transform xf = {{5.0f, 0.0f}, {1.0f, 0.0f}};
  RunRayCases(segment, xf,
              {{"from above", {{5.0f, 1.0f}, {5.0f, -1.0f}, 1.0f}, true, 0.5f, {0, 1}},
               {"from below", {{5.5f, -1.0f}, {5.5f, 3.0f}, 1.0f}, true, 0.25f, {0, -1}}});
}

TEST_F(SegmentShapeTest, RoundedRayCast) {
  // Radius 3 * shapeSkin: cast against the capsule of radius 2 * shapeSkin = 0.5.
  segment.radius = 0.75f;
  RunRayCases(
      segment, kIdentity,
      {
          {"aimed at the middle", {{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f}, true, 2.5f / 6.0f, {-1, 0}},
          {"into the cap beyond the end",
           {{0.0f, 3.0f}, {0.0f, -3.0f}, 1.0f},
           true,
           1.5f / 6.0f,
           {0, 1}},
          {"starting within the capsule", {{-0.4f, 0.0f}, {-3.0f, 0.0f}, 1.0f}, false, 0, {}},
          // Inside the full radius, outside the capsule: the rounding is hit at 0.5.
          {"starting between the capsule and the full radius",
           {{-0.625f, 0.0f}, {0.0f, 0.0f}, 1.0f},
           true,
           0.2f,
           {-1, 0}},
          {"beyond maxFraction", {{-3.0f, 0.0f}, {3.0f, 0.0f}, 0.4f}, false, 0, {}},
      });
  EXPECT_TRUE(segment.ContainsPoint(kIdentity, {-0.625f, 0.0f}));
}

// A rounded segment aimed at from 10 to 10,000 units away, beyond its end and along its line: the
// hit lies where the exact entry into the rounding around that end lies, within the bound of the
// entry.
TEST_F(SegmentShapeTest, AimedRaysEnterTheRoundedEndWhereTheExactEntryLies) {
  shapeSkin = 0.0f;  // the rounding is the whole radius
  const Vec2 centre = {100.25f, -40.5f};
  const Vec2 heading = {3.0f, 4.0f};
  ForEachAimedRay([&](const AimedRay& row) {
    SegmentShape rounded;
    rounded.radius = row.radius;
    rounded.start = centre + 0.5f * heading;
    rounded.end = centre;
    const RayInput ray = AimAt(centre, heading, row);
    RayHit hit = kSentinelHit;
    const bool hits = rounded.RayCast(&hit, ray, kIdentity, 0);
    ExpectDiscEntry(hits, hit, ray, centre, row.radius);
    ExpectMissShortOfTheEntry(rounded, kIdentity, ray, centre, row.radius);
  });
}

TEST_F(SegmentShapeTest, SkinChangesSwitchThinAndRounded) {
  shapeSkin = 1.0f;
  SegmentShape changing;
  changing.start = {0.0f, -1.0f};
  changing.end = {0.0f, 1.0f};
  ASSERT_EQ(changing.radius, 1.0f);
  const RayInput middle = {{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f};
  const RayInput beyondEnd = {{-3.0f, 1.3f}, {3.0f, 1.3f}, 1.0f};

  shapeSkin = 0.5f;  // rounded by 0.5
  RunRayCases(changing, kIdentity,
              {{"rounded, middle", middle, true, 2.5f / 6.0f, {-1, 0}},
               {"rounded, beyond the end", beyondEnd, true, 0.5f - 0.4f / 6.0f, {-0.8f, 0.6f}}});

  shapeSkin = 2.0f;  // thin
  RunRayCases(changing, kIdentity,
              {{"thin, middle", middle, true, 0.5f, {-1, 0}},
               {"thin, beyond the end", beyondEnd, false, 0, {}}});
}

TEST_F(SegmentShapeTest, ContainsPointUsesTheFullRadius) {
  // The default radius (shapeSkin, 0.25): points within it are inside, though a ray passing
  // there misses the thin piece.
  struct Case {
    const char* name;
    Vec2 point;
    bool inside;
  };
  const Case cases[] = {
      {"on the piece", {0.0f, 0.5f}, true},
      {"at the full radius beside it", {0.25f, 0.0f}, true},
      {"at the full radius beyond the end", {0.0f, 1.25f}, true},
      {"just outside", {0.0f, 1.2501f}, false},
      {"NaN", {kNaN, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment.ContainsPoint(kIdentity, c.point), c.inside);
  }
  // Moved by (10, 0): the world piece is at x = 10.
  EXPECT_TRUE(segment.ContainsPoint({{10.0f, 0.0f}, {0.0f, 1.0f}}, {10.25f, 0.0f}));
  EXPECT_FALSE(segment.ContainsPoint({{10.0f, 0.0f}, {0.0f, 1.0f}}, {0.25f, 0.0f}));
}

TEST_F(SegmentShapeTest, Bounds) {
  // A horizontal world piece from (4, 0) to (6, 0), radius 0.75: margin 0.75 - 0.25 = 0.5.
  segment.radius = 0.75f;
  const Transform xf = {{5.0f, 0.0f}, {1.0f, 0.0f}};
  Aabb box;
  segment.ComputeBounds(&box, xf, 3, false);
  EXPECT_EQ(box.lower, (Vec2{4.0f, 0.0f}));
  EXPECT_EQ(box.upper, (Vec2{6.0f, 0.0f}));
  segment.ComputeBounds(&box, xf, 3, true);
  EXPECT_EQ(box.lower, (Vec2{3.5f, -0.5f}));
  EXPECT_EQ(box.upper, (Vec2{6.5f, 0.5f}));
}

TEST_F(SegmentShapeTest, MassProperties) {
  segment.start = {0.0f, 0.0f};
  segment.end = {2.0f, 4.0f};
  MassProperties properties;
  segment.ComputeMassProperties(&properties, 7.0f);
  EXPECT_EQ(properties.mass, 0.0f);
  EXPECT_EQ(properties.center, (Vec2{1.0f, 2.0f}));
  EXPECT_EQ(properties.inertia, 0.0f);
  EXPECT_EQ(properties.area, 0.0f);
}

TEST_F(SegmentShapeTest, CloneCopiesEveryField) {
  segment.radius = 0.5f;
  segment.prevVertex = {-1.0f, -2.0f};
  segment.nextVertex = {1.0f, 2.0f};
  segment.hasPrevVertex = true;
  segment.hasNextVertex = false;
  shapeSkin = 0.125f;
  SmallBlockAllocator allocator;
  Shape* clone = segment.Clone(&allocator);
  ASSERT_EQ(clone->type, ShapeType::Segment);
  auto* copy = static_cast<SegmentShape*>(clone);
  EXPECT_EQ(copy->radius, 0.5f);
  EXPECT_EQ(copy->start, segment.start);
  EXPECT_EQ(copy->end, segment.end);
  EXPECT_EQ(copy->prevVertex, segment.prevVertex);
  EXPECT_EQ(copy->nextVertex, segment.nextVertex);
  EXPECT_TRUE(copy->hasPrevVertex);
  EXPECT_FALSE(copy->hasNextVertex);

  copy->start = {9.0f, 9.0f};
  copy->hasNextVertex = true;
  EXPECT_EQ(segment.start, (Vec2{0.0f, -1.0f}));
  EXPECT_FALSE(segment.hasNextVertex);
  clone->~Shape();
  allocator.Free(clone, static_cast<int32_t>(sizeof(SegmentShape)));
}

}  // namespace
}  // namespace planar

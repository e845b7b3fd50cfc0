#include "planar/collision/shapes/polygon_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "planar/common/settings.h"
#include "tests/support/aimed_rays.h"
#include "tests/support/edge_capsule_cast.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/values.h"
#include "tests/support/vec2_expectations.h"

namespace planar {
namespace {

constexpr float kPi = 3.14159265359f;

// Restores shapeSkin after each test; tests that set a radius set it relative to the skin.
class PolygonShapeTest : public ::testing::Test {
 protected:
  // Fills all eight entries of both arrays with distinct values that no set-up routine writes.
  static void FillWithMarkers(PolygonShape* polygon) {
    for (int32_t i = 0; i < kMaxPolygonVertices; ++i) {
      polygon->vertices[i] = {100.0f + static_cast<float>(i), -100.0f};
      polygon->normals[i] = {-200.0f, 200.0f + static_cast<float>(i)};
    }
    polygon->count = kMaxPolygonVertices;
  }

  static void ExpectMarkersFrom(const PolygonShape& polygon, int32_t first) {
    for (int32_t i = first; i < kMaxPolygonVertices; ++i) {
      SCOPED_TRACE(i);
      ExpectVec2Eq(polygon.vertices[i], {100.0f + static_cast<float>(i), -100.0f});
      ExpectVec2Eq(polygon.normals[i], {-200.0f, 200.0f + static_cast<float>(i)});
    }
  }

 private:
  ScopedSkin skin_;
};

// --- Record, construction, copy, clone --------------------------------------------------------

TEST_F(PolygonShapeTest, ConstructionDefaultsReadTheCurrentSkinAndClearTheArrays) {
  shapeSkin = 0.25f;
  const PolygonShape polygon;
  shapeSkin = 0.5f;
  EXPECT_EQ(polygon.type, ShapeType::Polygon);
  EXPECT_EQ(polygon.radius, 0.25f);
  EXPECT_EQ(polygon.count, 0);
  ExpectVec2Eq(polygon.centroid, {0.0f, 0.0f});
  for (int32_t i = 0; i < kMaxPolygonVertices; ++i) {
    ExpectVec2Eq(polygon.vertices[i], {0.0f, 0.0f});
    ExpectVec2Eq(polygon.normals[i], {0.0f, 0.0f});
  }
  EXPECT_EQ(polygon.ChildCount(), 1);
}

TEST_F(PolygonShapeTest, AssignmentCopiesEveryEntryWhateverTheCount) {
  PolygonShape source;
  FillWithMarkers(&source);
  const Vec2 triangle[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  source.SetConvexHull(triangle, 3);
  source.radius = 0.75f;
  ASSERT_EQ(source.count, 3);

  PolygonShape destination;
  destination = source;
  EXPECT_EQ(destination.type, ShapeType::Polygon);
  EXPECT_EQ(destination.radius, 0.75f);
  EXPECT_EQ(destination.count, 3);
  ExpectVec2Eq(destination.centroid, source.centroid);
  for (int32_t i = 0; i < kMaxPolygonVertices; ++i) {
    SCOPED_TRACE(i);
    ExpectVec2Eq(destination.vertices[i], source.vertices[i]);
    ExpectVec2Eq(destination.normals[i], source.normals[i]);
  }
  ExpectMarkersFrom(destination, 3);
  // The destination still answers as a polygon through a virtual call.
  const Shape& asShape = destination;
  EXPECT_TRUE(asShape.ContainsPoint(kIdentity, {0.25f, 0.25f}));
}

TEST_F(PolygonShapeTest, CloneCopiesEveryFieldAndKeepsTheSourceRadius) {
  PolygonShape source;
  FillWithMarkers(&source);
  source.SetSegment({1.0f, 2.0f}, {3.0f, 2.0f});
  source.radius = 0.5f;
  shapeSkin = 0.125f;

  SmallBlockAllocator allocator;
  Shape* clone = source.Clone(&allocator);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->type, ShapeType::Polygon);
  EXPECT_EQ(clone->radius, 0.5f);
  const auto* polygon = static_cast<const PolygonShape*>(clone);
  EXPECT_EQ(polygon->count, 2);
  ExpectVec2Eq(polygon->centroid, {2.0f, 2.0f});
  for (int32_t i = 0; i < kMaxPolygonVertices; ++i) {
    SCOPED_TRACE(i);
    ExpectVec2Eq(polygon->vertices[i], source.vertices[i]);
    ExpectVec2Eq(polygon->normals[i], source.normals[i]);
  }
  clone->~Shape();
  allocator.Free(clone, static_cast<int32_t>(sizeof(PolygonShape)));
}

// --- Direct set-up routines -------------------------------------------------------------------

TEST_F(PolygonShapeTest, SetBoxWritesTheFirstFourEntriesOnly) {
  PolygonShape polygon;
  FillWithMarkers(&polygon);
  polygon.radius = 0.375f;
  polygon.SetBox(2.0f, 1.0f);

  EXPECT_EQ(polygon.count, 4);
  const Vec2 vertices[] = {{-2.0f, -1.0f}, {2.0f, -1.0f}, {2.0f, 1.0f}, {-2.0f, 1.0f}};
  const Vec2 normals[] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectVec2Eq(polygon.vertices[i], vertices[i]);
    ExpectVec2Eq(polygon.normals[i], normals[i]);
  }
  ExpectVec2Eq(polygon.centroid, {0.0f, 0.0f});
  EXPECT_EQ(polygon.type, ShapeType::Polygon);
  EXPECT_EQ(polygon.radius, 0.375f);
  ExpectMarkersFrom(polygon, 4);
}

TEST_F(PolygonShapeTest, SetOrientedBoxAtAngleZeroOnlyMovesTheBox) {
  PolygonShape polygon;
  polygon.SetOrientedBox(1.0f, 1.0f, {2.0f, 3.0f}, 0.0f);
  EXPECT_EQ(polygon.count, 4);
  const Vec2 vertices[] = {{1.0f, 2.0f}, {3.0f, 2.0f}, {3.0f, 4.0f}, {1.0f, 4.0f}};
  const Vec2 normals[] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectVec2Eq(polygon.vertices[i], vertices[i]);
    ExpectVec2Eq(polygon.normals[i], normals[i]);
  }
  ExpectVec2Eq(polygon.centroid, {2.0f, 3.0f});
}

TEST_F(PolygonShapeTest, SetOrientedBoxAtQuarterTurnTurnsVerticesAndNormals) {
  PolygonShape polygon;
  FillWithMarkers(&polygon);
  const float hx = 2.0f;
  const float hy = 0.5f;
  const Vec2 center{-1.0f, 4.0f};
  polygon.SetOrientedBox(hx, hy, center, 0.5f * kPi);

  EXPECT_EQ(polygon.count, 4);
  ExpectVec2Eq(polygon.centroid, center);
  constexpr float kTolerance = 1e-6f;
  ExpectVec2Near(polygon.vertices[0], {hy + center.x, -hx + center.y}, kTolerance);
  ExpectVec2Near(polygon.vertices[2], {-hy + center.x, hx + center.y}, kTolerance);
  ExpectVec2Near(polygon.normals[0], {1.0f, 0.0f}, kTolerance);
  ExpectVec2Near(polygon.normals[1], {0.0f, 1.0f}, kTolerance);
  // Each vertex is the box corner carried by the placement, computed once in single precision.
  const Transform placement{center, Rotation::FromAngle(0.5f * kPi)};
  ExpectVec2Eq(polygon.vertices[1], placement.Apply({hx, -hy}));
  ExpectVec2Eq(polygon.normals[3], placement.rotation.Rotate({-1.0f, 0.0f}));
  ExpectMarkersFrom(polygon, 4);
}

TEST_F(PolygonShapeTest, SetSegmentGivesOppositeNormalsAndTheMidpoint) {
  struct Case {
    const char* name;
    Vec2 a, b;
    Vec2 normal0, normal1, centroid;
  };
  const Case cases[] = {
      {"left to right", {0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}},
      {"downward", {3.0f, 1.0f}, {3.0f, -5.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}, {3.0f, -2.0f}},
      {"a equals b", {1.5f, -2.0f}, {1.5f, -2.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {1.5f, -2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolygonShape polygon;
    FillWithMarkers(&polygon);
    polygon.SetSegment(c.a, c.b);
    EXPECT_EQ(polygon.count, 2);
    ExpectVec2Eq(polygon.vertices[0], c.a);
    ExpectVec2Eq(polygon.vertices[1], c.b);
    ExpectVec2Eq(polygon.normals[0], c.normal0);
    ExpectVec2Eq(polygon.normals[1], c.normal1);
    ExpectVec2Eq(polygon.centroid, c.centroid);
    ExpectMarkersFrom(polygon, 2);
  }
}

// --- Point test -------------------------------------------------------------------------------

TEST_F(PolygonShapeTest, ThinPointTestCountsTheBoundaryAsInside) {
  PolygonShape box;
  box.SetBox(1.0f, 1.0f);
  box.radius = shapeSkin;  // at the skin: still thin
  // An exact quarter turn keeps the local points exact in the world.
  const Transform transform{{3.0f, -2.0f}, {1.0f, 0.0f}};
  struct Case {
    const char* name;
    Vec2 local;
    bool inside;
  };
  const Case cases[] = {
      {"centre", {0.0f, 0.0f}, true},
      {"on an edge", {1.0f, 0.25f}, true},
      {"at a vertex", {-1.0f, 1.0f}, true},
      {"just outside a face, within the radius", {0.0f, 1.0f + 0.5f * shapeSkin}, false},
      {"outside two faces", {1.5f, -1.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 world = transform.Apply(c.local);
    EXPECT_EQ(box.ContainsPoint(transform, world), c.inside);
  }
}

TEST_F(PolygonShapeTest, PointTestRejectsNaNAndInfinitePoints) {
  PolygonShape box;
  box.SetBox(1.0f, 1.0f);
  EXPECT_FALSE(box.ContainsPoint(kIdentity, {kNaN, 0.0f}));
  EXPECT_FALSE(box.ContainsPoint(kIdentity, {0.0f, kNaN}));
  // Every face value is NaN here (infinity times a zero normal component).
  EXPECT_FALSE(box.ContainsPoint(kIdentity, {kInfinity, kInfinity}));
  box.radius = shapeSkin + 1.0f;
  EXPECT_FALSE(box.ContainsPoint(kIdentity, {kNaN, kNaN}));
  EXPECT_FALSE(box.ContainsPoint(kIdentity, {-kInfinity, kInfinity}));
}

// On a box of extents near the float range, (point - vertex) overflows for the far faces and
// times their zero normal component gives NaN face values: such a face does not put the point
// outside, the faces with a number decide.
TEST_F(PolygonShapeTest, PointTestOnHugeCoordinatesSkipsOverflowedFaces) {
  PolygonShape box;
  box.SetBox(3e38f, 3e38f);
  struct Case {
    const char* name;
    Vec2 point;
    bool inside;
  };
  const Case cases[] = {
      {"interior", {1e38f, 1e38f}, true},
      {"vertex", {3e38f, 3e38f}, true},
      {"outside the right face", {3.2e38f, 0.0f}, false},
  };
  for (const float rounding : {0.0f, 1.0f}) {
    box.radius = shapeSkin + rounding;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(rounding);
      EXPECT_EQ(box.ContainsPoint(kIdentity, c.point), c.inside);
    }
  }
}

TEST_F(PolygonShapeTest, RoundedPointTestMeasuresTheFirstFaceOutside) {
  shapeSkin = 0.25f;
  PolygonShape box;
  box.SetBox(1.0f, 1.0f);
  box.radius = 0.875f;  // rounded by 0.625 = 5/8, so that 3-4-5 offsets are exact
  struct Case {
    const char* name;
    Vec2 point;
    bool inside;
  };
  const Case cases[] = {
      {"deep inside", {0.25f, -0.5f}, true},
      {"exactly the rounding outside a face", {0.0f, 1.625f}, true},
      {"slightly farther", {0.0f, std::nextafter(1.625f, 2.0f)}, false},
      {"exactly the rounding from a vertex", {1.375f, -1.5f}, true},
      {"beyond the rounding from a vertex", {1.4f, -1.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(box.ContainsPoint(kIdentity, c.point), c.inside);
  }
}

TEST_F(PolygonShapeTest, RoundedPointTestIgnoresANearerLaterEdge) {
  shapeSkin = 0.0f;
  const Vec2 points[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, 1.0f}, {0.0f, 1.0f}};
  PolygonShape polygon;
  polygon.SetConvexHull(points, 4);
  polygon.radius = 1.5f;
  // Edge 2 runs along y = 0 from (0, 0) to (2, 0); edge 3 climbs from (2, 0) to (4, 1).
  ASSERT_EQ(polygon.count, 4);
  ExpectVec2Eq(polygon.vertices[2], {0.0f, 0.0f});
  ExpectVec2Eq(polygon.vertices[3], {2.0f, 0.0f});
  // (4, -0.1) lies outside faces 2 and 3: 2.0 from edge 2 but about 0.98 from edge 3.
  const Vec2 point{4.0f, -0.1f};
  CapsuleShape edge3;
  edge3.SetEndpoints(1.5f, polygon.vertices[3], polygon.vertices[0]);
  ASSERT_TRUE(edge3.ContainsPoint(kIdentity, point));
  EXPECT_FALSE(polygon.ContainsPoint(kIdentity, point));
  // Within the rounding of edge 2 the same test accepts.
  EXPECT_TRUE(polygon.ContainsPoint(kIdentity, {1.0f, -1.4f}));
}

TEST_F(PolygonShapeTest, PolygonThatWasNeverSetUpContainsEveryPoint) {
  const PolygonShape polygon;
  EXPECT_TRUE(polygon.ContainsPoint(kIdentity, {1e6f, -3.0f}));
}

// --- Thin ray cast ----------------------------------------------------------------------------

TEST_F(PolygonShapeTest, ThinRayCastClipsAgainstTheFaces) {
  PolygonShape box;
  box.SetBox(1.0f, 1.0f);
  const std::vector<RayCase> cases = {
      {"through the left face",
       {{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f},
       true,
       2.0f / 6.0f,
       {-1.0f, 0.0f}},
      {"through the top face", {{0.5f, 5.0f}, {0.5f, -3.0f}, 1.0f}, true, 0.5f, {0.0f, 1.0f}},
      {"entry exactly at maxFraction",
       {{-3.0f, 0.0f}, {1.0f, 0.0f}, 0.5f},
       true,
       0.5f,
       {-1.0f, 0.0f}},
      {"entry just beyond maxFraction", {{-3.0f, 0.0f}, {1.0f, 0.0f}, 0.4999f}, false, 0.0f, {}},
      {"negative maxFraction", {{-3.0f, 0.0f}, {3.0f, 0.0f}, -0.5f}, false, 0.0f, {}},
      {"starts inside", {{0.0f, 0.0f}, {3.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
      {"starts inside pointing away", {{0.5f, 0.5f}, {-5.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
      {"starts on a face and enters", {{-1.0f, 0.0f}, {0.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
      {"parallel to a face, outside it", {{-3.0f, -2.0f}, {3.0f, -2.0f}, 1.0f}, false, 0.0f, {}},
      {"parallel along a face line",
       {{-3.0f, 1.0f}, {3.0f, 1.0f}, 1.0f},
       true,
       2.0f / 6.0f,
       {-1.0f, 0.0f}},
      {"passes beside", {{-3.0f, 1.5f}, {3.0f, 1.2f}, 1.0f}, false, 0.0f, {}},
      {"points away", {{-3.0f, 0.0f}, {-6.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
      {"zero length outside", {{-3.0f, 0.0f}, {-3.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
      // Faces 0 and 3 are entered at the same fraction: the earlier face keeps the normal.
      {"through a corner", {{-3.0f, -3.0f}, {0.0f, 0.0f}, 1.0f}, true, 2.0f / 3.0f, {0.0f, -1.0f}},
      {"NaN start", {{kNaN, 0.0f}, {3.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
      {"NaN end", {{-3.0f, 0.0f}, {3.0f, kNaN}, 1.0f}, false, 0.0f, {}},
  };
  RunRayCases(box, kIdentity, cases, 0, RayMatch::kExactNormal);
}

TEST_F(PolygonShapeTest, ThinRayCastTurnsTheEntryNormalIntoTheWorld) {
  PolygonShape box;
  box.SetBox(2.0f, 1.0f);
  const Transform transform{{1.0f, 1.0f}, Rotation::FromAngle(0.3f)};
  // A ray aimed at the local point (-2, 0.25) of the left face from 3 units farther out.
  const Vec2 target = transform.Apply({-2.0f, 0.25f});
  const Vec2 from = transform.Apply({-5.0f, 0.25f});
  const Vec2 to = from + 2.0f * (target - from);
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(box.RayCast(&hit, {from, to, 1.0f}, transform, 7));
  ExpectVec2Eq(hit.normal, transform.rotation.Rotate({-1.0f, 0.0f}));
  EXPECT_NEAR(hit.fraction, 0.5f, 1e-6f);
}

TEST_F(PolygonShapeTest, ThinRayCastIgnoresTheRadiusUpToTheSkin) {
  PolygonShape box;
  box.SetBox(1.0f, 1.0f);
  box.radius = shapeSkin;
  RayHit hit = kSentinelHit;
  const float y = 1.0f + 0.5f * shapeSkin;
  EXPECT_FALSE(box.RayCast(&hit, {{-3.0f, y}, {3.0f, y}, 1.0f}, kIdentity, 0));
  ExpectUntouched(hit);
}

// --- Thin two-vertex polygon: the segment between its vertices -------------------------------

TEST_F(PolygonShapeTest, ThinTwoVertexPolygonIsCrossedOnlyBetweenItsEnds) {
  // normals[0] = (0, -1) faces down, normals[1] = (0, 1) up.
  PolygonShape piece;
  piece.SetSegment({0.0f, 0.0f}, {1.0f, 0.0f});
  const Vec2 up = {0.0f, 1.0f};
  const Vec2 down = {0.0f, -1.0f};
  const std::vector<RayCase> cases = {
      {"from above, in the middle", {{0.5f, 1.0f}, {0.5f, -1.0f}, 1.0f}, true, 0.5f, up},
      {"from below", {{0.25f, -1.0f}, {0.25f, 3.0f}, 1.0f}, true, 0.25f, down},
      {"past the far end", {{5.0f, 1.0f}, {5.0f, -1.0f}, 1.0f}, false, 0.0f, {}},
      {"just past the far end", {{1.125f, 1.0f}, {1.125f, -1.0f}, 1.0f}, false, 0.0f, {}},
      {"just past the near end", {{-0.125f, -1.0f}, {-0.125f, 1.0f}, 1.0f}, false, 0.0f, {}},
      {"through vertex 0", {{0.0f, 1.0f}, {0.0f, -1.0f}, 1.0f}, true, 0.5f, up},
      {"through vertex 1", {{1.0f, -1.0f}, {1.0f, 1.0f}, 1.0f}, true, 0.5f, down},
      {"slanted through vertex 1", {{0.0f, 1.0f}, {2.0f, -1.0f}, 1.0f}, true, 0.5f, up},
      {"crossing at maxFraction", {{0.5f, 1.0f}, {0.5f, -1.0f}, 0.5f}, true, 0.5f, up},
      {"crossing beyond maxFraction",
       {{0.5f, 1.0f}, {0.5f, -1.0f}, std::nextafter(0.5f, 0.0f)},
       false,
       0.0f,
       {}},
      {"negative maxFraction", {{0.5f, 1.0f}, {0.5f, -1.0f}, -1.0f}, false, 0.0f, {}},
      {"stopping short", {{0.5f, 3.0f}, {0.5f, 1.0f}, 1.0f}, false, 0.0f, {}},
      {"ending on the piece", {{0.5f, 1.0f}, {0.5f, 0.0f}, 1.0f}, false, 0.0f, {}},
      {"starting on the piece", {{0.5f, 0.0f}, {0.5f, 1.0f}, 1.0f}, false, 0.0f, {}},
      {"along the piece", {{-1.0f, 0.0f}, {2.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
      {"NaN start", {{kNaN, 1.0f}, {0.5f, -1.0f}, 1.0f}, false, 0.0f, {}},
      {"NaN maxFraction", {{0.5f, 1.0f}, {0.5f, -1.0f}, kNaN}, false, 0.0f, {}},
  };
  RunRayCases(piece, kIdentity, cases, 0, RayMatch::kExact);

  // The same piece moved by (3, -2) and turned a quarter: it runs from (3, -2) to (3, -1), and
  // its faces look along -x (normals[0] turned) and +x.
  const Transform transform{{3.0f, -2.0f}, {1.0f, 0.0f}};
  RunRayCases(
      piece, transform,
      {{"turned, from the left", {{2.0f, -1.5f}, {4.0f, -1.5f}, 1.0f}, true, 0.5f, {-1, 0}},
       {"turned, from the right", {{4.0f, -1.25f}, {2.0f, -1.25f}, 1.0f}, true, 0.5f, {1, 0}},
       {"turned, past an end", {{2.0f, 0.0f}, {4.0f, 0.0f}, 1.0f}, false, 0.0f, {}}},
      0, RayMatch::kExact);
}

// A two-vertex polygon answers every ray exactly as a thin SegmentShape over its vertices, with
// the stored face normal on the side of the ray's start. The named rows are a crossing far beyond
// an end, which clipping against the two faces' half-planes accepts, and a crossing at the middle,
// which that clipping loses when the entry bound rounds above the exit bound. The seeded rays are
// aimed at random points within and beyond random pieces, in random frames.
TEST_F(PolygonShapeTest, ThinTwoVertexPolygonAnswersAsItsSegment) {
  struct Row {
    Vec2 a;
    Vec2 b;
    Transform transform;
    RayInput input;
  };
  std::vector<Row> rows = {
      {{0.0f, 0.0f}, {1.0f, 0.0f}, kIdentity, {{5.0f, 1.0f}, {5.0f, -1.0f}, 1.0f}},
      {{47.0f, 13.0f}, {36.0f, 45.0f}, kIdentity, {{-59.0f, 97.0f}, {142.0f, -39.0f}, 1.0f}},
  };
  std::mt19937 random(20u);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int32_t trial = 0; trial < 20000; ++trial) {
    const float size = std::ldexp(1.0f, static_cast<int32_t>(random() % 12) - 4);
    const Vec2 a = {100.0f * unit(random), 100.0f * unit(random)};
    const Vec2 b = a + Vec2{size * unit(random), size * unit(random)};
    const Transform transform{{1000.0f * unit(random), 1000.0f * unit(random)},
                              Rotation::FromAngle(3.0f * unit(random))};
    // A point from half a length before a to half a length beyond b, and a ray through it.
    const Vec2 target = transform.Apply(a + (0.5f + unit(random)) * (b - a));
    const Vec2 reach = {200.0f * unit(random), 200.0f * unit(random)};
    rows.push_back({a, b, transform, {target - reach, target + reach, 0.5f + unit(random)}});
  }

  int32_t hits = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const Row& row = rows[i];
    PolygonShape polygon;
    polygon.SetSegment(row.a, row.b);
    SegmentShape segment;
    segment.start = row.a;
    segment.end = row.b;
    RayHit expected = kSentinelHit;
    const bool expectedHit = segment.RayCast(&expected, row.input, row.transform, 0);
    RayHit actual = kSentinelHit;
    ASSERT_EQ(polygon.RayCast(&actual, row.input, row.transform, 0), expectedHit);
    ExpectVec2Eq(actual.normal, expected.normal);
    EXPECT_EQ(actual.fraction, expected.fraction);
    if (expectedHit) {
      ++hits;
      const Vec2 face0 = row.transform.rotation.Rotate(polygon.normals[0]);
      const Vec2 face1 = row.transform.rotation.Rotate(polygon.normals[1]);
      EXPECT_TRUE(actual.normal == face0 || actual.normal == face1);
    }
  }
  // The named rows: a miss beyond the end, and the middle of the piece at 0.5.
  RayHit hit = kSentinelHit;
  PolygonShape polygon;
  polygon.SetSegment(rows[0].a, rows[0].b);
  EXPECT_FALSE(polygon.RayCast(&hit, rows[0].input, kIdentity, 0));
  polygon.SetSegment(rows[1].a, rows[1].b);
  ASSERT_TRUE(polygon.RayCast(&hit, rows[1].input, kIdentity, 0));
  EXPECT_EQ(hit.fraction, 0.5f);
  ExpectVec2Eq(hit.normal, polygon.normals[1]);
  // The random rays must reach both outcomes often.
  EXPECT_GT(hits, 3000);
  EXPECT_LT(hits, 17000);
}

TEST_F(PolygonShapeTest, ThinTwoVertexPolygonFromCollinearPointsIsItsSegment) {
  // Collinear points make the two-vertex polygon between the extremes (3, 3) and (-1, -1).
  const Vec2 points[] = {{0.0f, 0.0f}, {3.0f, 3.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
  PolygonShape polygon;
  polygon.SetConvexHull(points, 4);
  ASSERT_EQ(polygon.count, 2);
  RunRayCases(
      polygon, kIdentity,
      {{"across the middle",
        {{0.0f, 2.0f}, {2.0f, 0.0f}, 1.0f},
        true,
        0.5f,
        {-std::sqrt(0.5f), std::sqrt(0.5f)}},
       {"across the line beyond (3, 3)", {{4.0f, 5.0f}, {5.0f, 4.0f}, 1.0f}, false, 0, {}},
       {"across the line beyond (-1, -1)", {{-3.0f, -1.0f}, {-1.0f, -3.0f}, 1.0f}, false, 0, {}}},
      0, RayMatch::kNear);
}

TEST_F(PolygonShapeTest, ThinTwoVertexPointTestIsTrueOnlyOnTheSegment) {
  PolygonShape piece;
  piece.SetSegment({-1.0f, 0.0f}, {2.0f, 0.0f});
  // An exact quarter turn and move: local (x, y) lands on (3 - y, -2 + x).
  const Transform transform{{3.0f, -2.0f}, {1.0f, 0.0f}};
  struct Case {
    const char* name;
    Vec2 local;
    bool inside;
  };
  const Case cases[] = {
      {"in the middle", {0.5f, 0.0f}, true},
      {"at vertex 0", {-1.0f, 0.0f}, true},
      {"at vertex 1", {2.0f, 0.0f}, true},
      {"on the line just beyond vertex 1", {2.0f + 1.0f / 1024.0f, 0.0f}, false},
      {"on the line just before vertex 0", {-1.0f - 1.0f / 1024.0f, 0.0f}, false},
      {"on the line far beyond vertex 1", {1000.0f, 0.0f}, false},
      {"on the line far before vertex 0", {-1e6f, 0.0f}, false},
      {"beside the middle", {0.5f, 1.0f / 1024.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(piece.ContainsPoint(kIdentity, c.local), c.inside);
    EXPECT_EQ(piece.ContainsPoint(transform, transform.Apply(c.local)), c.inside);
  }

  // Set on one point twice: zero normals and no direction. Only that point is on it, and no ray
  // crosses it.
  PolygonShape point;
  point.SetSegment({1.5f, -2.0f}, {1.5f, -2.0f});
  EXPECT_TRUE(point.ContainsPoint(kIdentity, {1.5f, -2.0f}));
  EXPECT_TRUE(point.ContainsPoint(transform, transform.Apply({1.5f, -2.0f})));
  EXPECT_FALSE(point.ContainsPoint(kIdentity, {1.5f, -1.0f}));
  EXPECT_FALSE(point.ContainsPoint(kIdentity, {-4.0f, 0.4375f}));
  EXPECT_FALSE(point.ContainsPoint(transform, transform.Apply({1.5f, -1.0f})));
  RayHit hit = kSentinelHit;
  EXPECT_FALSE(point.RayCast(&hit, {{1.5f, -3.0f}, {1.5f, 0.0f}, 1.0f}, kIdentity, 0));
  ExpectUntouched(hit);
}

// Rounded, a two-vertex polygon is the capsule around its segment: a point on the segment's line
// beyond an end lies outside every face's half-plane by 0, and only its distance from the segment
// decides.
TEST_F(PolygonShapeTest, RoundedTwoVertexPointTestMeasuresFromTheSegment) {
  shapeSkin = 0.25f;
  PolygonShape piece;
  piece.SetSegment({0.0f, 0.0f}, {1.0f, 0.0f});
  piece.radius = 0.375f;  // rounded by 0.125
  PolygonShape point;
  point.SetSegment({1.5f, -2.0f}, {1.5f, -2.0f});
  point.radius = 0.375f;
  struct Case {
    const char* name;
    const PolygonShape* polygon;
    Vec2 local;
    bool inside;
  };
  const Case cases[] = {
      {"on the segment", &piece, {0.5f, 0.0f}, true},
      {"on the line, exactly the rounding beyond vertex 1", &piece, {1.125f, 0.0f}, true},
      {"on the line, just farther", &piece, {std::nextafter(1.125f, 2.0f), 0.0f}, false},
      {"on the line, exactly the rounding before vertex 0", &piece, {-0.125f, 0.0f}, true},
      {"on the line far beyond vertex 1", &piece, {5.0f, 0.0f}, false},
      {"on the line far before vertex 0", &piece, {-50.0f, 0.0f}, false},
      {"beside the middle within the rounding", &piece, {0.5f, 0.125f}, true},
      {"beside the middle beyond the rounding", &piece, {0.5f, 0.25f}, false},
      {"set on one point: that point", &point, {1.5f, -2.0f}, true},
      {"set on one point: within the rounding", &point, {1.5f, -1.875f}, true},
      {"set on one point: beyond the rounding", &point, {1.5f, -1.0f}, false},
  };
  const Transform transform{{3.0f, -2.0f}, {1.0f, 0.0f}};  // an exact quarter turn and move
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.polygon->ContainsPoint(kIdentity, c.local), c.inside);
    EXPECT_EQ(c.polygon->ContainsPoint(transform, transform.Apply(c.local)), c.inside);
  }
}

TEST_F(PolygonShapeTest, PolygonThatWasNeverSetUpIsNeverHit) {
  const PolygonShape polygon;
  RayHit hit = kSentinelHit;
  EXPECT_FALSE(polygon.RayCast(&hit, {{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f}, kIdentity, 0));
  ExpectUntouched(hit);
}

// --- Rounded ray cast -------------------------------------------------------------------------

// A box of half extent `half` rounded by `rounding` with skin 0.25.
class RoundedPolygonRayTest : public PolygonShapeTest {
 protected:
  void SetUpBox(float half, float rounding) {
    shapeSkin = 0.25f;
    box_.SetBox(half, half);
    box_.radius = shapeSkin + rounding;
  }
  // The capsule that the rounded cast builds around edge i.
  CapsuleShape EdgeCapsule(int32_t i) const {
    CapsuleShape capsule;
    capsule.SetEndpoints(box_.radius - shapeSkin, box_.vertices[i],
                         box_.vertices[(i + 1) % box_.count]);
    return capsule;
  }
  PolygonShape box_;
};

TEST_F(RoundedPolygonRayTest, HitsTheRoundedRim) {
  SetUpBox(1.0f, 0.5f);
  const float diagonal = 1.0f + 0.5f / std::sqrt(2.0f);
  const std::vector<RayCase> cases = {
      {"straight part of the left edge",
       {{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f},
       true,
       0.25f,
       {-1.0f, 0.0f}},
      {"straight part of the top edge",
       {{0.5f, 4.0f}, {0.5f, -4.0f}, 1.0f},
       true,
       2.5f / 8.0f,
       {0.0f, 1.0f}},
      {"rounding at a vertex",
       {{-3.0f, -3.0f}, {0.0f, 0.0f}, 1.0f},
       true,
       (3.0f - diagonal) / 3.0f,
       {-std::sqrt(0.5f), -std::sqrt(0.5f)}},
      {"passes outside the rounding", {{-3.0f, 1.6f}, {3.0f, 1.6f}, 1.0f}, false, 0.0f, {}},
      {"passes the corner outside the rounding",
       {{-3.0f, -1.0f}, {0.0f, -4.0f}, 1.0f},
       false,
       0.0f,
       {}},
      {"negative maxFraction", {{-3.0f, 0.0f}, {3.0f, 0.0f}, -1.0f}, false, 0.0f, {}},
      {"NaN start", {{kNaN, 0.0f}, {3.0f, 0.0f}, 1.0f}, false, 0.0f, {}},
  };
  RunRayCases(box_, kIdentity, cases, 3);
}

// A rounded box moved so that its corner (0.5, 0.5) lies at `centre`, aimed at from 10 to 10,000
// units away along the corner's diagonal: the hit lies where the exact entry into the corner's
// rounding lies, within the bound of the entry.
TEST_F(PolygonShapeTest, AimedRaysThroughACornerEnterItsRoundingWhereTheExactEntryLies) {
  shapeSkin = 0.0f;  // the rounding is the whole radius
  const Vec2 centre = {100.25f, -40.5f};
  const Transform placement{centre - Vec2{0.5f, 0.5f}, {0.0f, 1.0f}};
  ForEachAimedRay([&](const AimedRay& row) {
    PolygonShape box;
    box.SetBox(0.5f, 0.5f);
    box.radius = row.radius;
    const RayInput ray = AimAt(centre, {-1.0f, -1.0f}, row);
    RayHit hit = kSentinelHit;
    const bool hits = box.RayCast(&hit, ray, placement, 0);
    ExpectDiscEntry(hits, hit, ray, centre, row.radius);
    ExpectMissShortOfTheEntry(box, placement, ray, centre, row.radius);
  });
}

// Seeded random polygons of many sizes, roundings and placements (some far from the origin
// compared with their size), and rays of many kinds: the answer is bit for bit the one of the
// rule documented in polygon_shape.h.
TEST_F(RoundedPolygonRayTest, MatchesTheNearestEdgeCapsuleExactly) {
  std::mt19937 random(11u);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto powerOfTwo = [&random](int32_t lowest, int32_t count) {
    return std::ldexp(1.0f, lowest + static_cast<int32_t>(random() % static_cast<uint32_t>(count)));
  };
  shapeSkin = 0.01f;
  int32_t hits = 0;
  for (int32_t trial = 0; trial < 30000; ++trial) {
    SCOPED_TRACE(trial);
    const float size = powerOfTwo(-8, 16);
    Vec2 points[kMaxPolygonVertices];
    for (Vec2& p : points) {
      p = {size * unit(random), size * unit(random)};
    }
    PolygonShape polygon;
    polygon.SetConvexHull(points, 3 + static_cast<int32_t>(random() % 6));
    polygon.radius = shapeSkin + size * powerOfTwo(-11, 12);
    const float rounding = polygon.radius - shapeSkin;
    const float distance = powerOfTwo(0, 20);
    const Transform transform{{distance * unit(random), distance * unit(random)},
                              Rotation::FromAngle(3.0f * unit(random))};

    const Vec2 vertex = transform.Apply(polygon.vertices[random() % polygon.count]);
    const Vec2 other = transform.Apply(polygon.vertices[random() % polygon.count]);
    const Vec2 scatter{8.0f * size * unit(random), 8.0f * size * unit(random)};
    const float stretch = powerOfTwo(0, 24);
    RayInput input{transform.position + scatter, vertex, 1.0f + unit(random)};
    switch (trial % 6) {
      case 0:  // anywhere to anywhere
        input.to = input.from + Vec2{8.0f * size * unit(random), 8.0f * size * unit(random)};
        break;
      case 1: {  // along an edge's line, about the rounding away from it, often very long
        Vec2 side = RightPerpendicular(other - vertex);
        side.Normalize();
        const float offset = rounding * (1.0f + powerOfTwo(-24, 24) * unit(random));
        input.from = vertex + offset * side - stretch * (other - vertex);
        input.to = vertex + offset * side + stretch * (other - vertex);
        break;
      }
      case 2: {  // tangent to a vertex rounding, up to rounding
        Vec2 toVertex = vertex - input.from;
        const float reach = toVertex.Normalize();
        const float offset = rounding * (1.0f + powerOfTwo(-24, 24) * unit(random));
        input.to = input.from + (reach + size) * toVertex + offset * RightPerpendicular(toVertex);
        break;
      }
      case 3:  // through a vertex, toward another
        input.to = other;
        break;
      case 4:  // very long
        input.to = input.from + stretch * (vertex - input.from);
        break;
      default:  // from inside
        input.from = transform.Apply(polygon.centroid);
        input.to = input.from + scatter;
        break;
    }

    RayHit expected = kSentinelHit;
    const bool expectedHit = NearestEdgeCapsuleCast(polygon, rounding, &expected, input, transform);
    RayHit actual = kSentinelHit;
    ASSERT_EQ(polygon.RayCast(&actual, input, transform, 0), expectedHit);
    ASSERT_EQ(actual.fraction, expected.fraction);
    ASSERT_EQ(actual.normal.x, expected.normal.x);
    ASSERT_EQ(actual.normal.y, expected.normal.y);
    hits += expectedHit ? 1 : 0;
  }
  // The mix must exercise both outcomes.
  EXPECT_GT(hits, 3000);
  EXPECT_LT(hits, 27000);
}

// Far from the origin the capsule's flat sides, built in world coordinates, carry the rounding of
// those coordinates: here a ray running along the bottom edge, clear of its rounding in exact
// terms, meets that edge's flat side at its start. Found by a seeded search.
TEST_F(RoundedPolygonRayTest, SmallPolygonFarFromTheOriginKeepsEveryEdgeThatCanReport) {
  shapeSkin = 0.0f;
  PolygonShape box;
  box.SetBox(1.0f / 32.0f, 1.0f / 32.0f);
  box.radius = 1.0f / 128.0f;
  const Transform transform{{-0x1.845p+16f, 0x1.94dp+16f}, {-0x1.880778p-1f, 0x1.49540ap-1f}};
  const RayInput input{
      {-0x1.84500ep+16f, 0x1.94cffep+16f}, {-0x1.845038p+16f, 0x1.94d02ep+16f}, 1.0f};
  RayHit expected = kSentinelHit;
  ASSERT_TRUE(NearestEdgeCapsuleCast(box, box.radius, &expected, input, transform));
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(box.RayCast(&hit, input, transform, 0));
  EXPECT_EQ(hit.fraction, expected.fraction);
  ExpectVec2Eq(hit.normal, expected.normal);
}

// An edge of length 4.3e-23 has a squared length that rounds to the smallest denormal, so its
// capsule's flat side lies 15% farther out than the rounding; the long shallow ray meets that
// flat side although its line clears the edge by more than the rounding. The cast must report
// what that capsule reports. Found by a seeded search.
TEST_F(RoundedPolygonRayTest, EdgeWithDenormalSquaredLengthStillReports) {
  PolygonShape box;
  box.SetBox(0x1.9fded8p-76f, 1.0f);
  box.radius = shapeSkin + 1.0f;
  const float rounding = box.radius - shapeSkin;
  const RayInput input{
      {-0x1.2aceb8p-4f, -0x1.152e14p+1f}, {0x1.0cf192p+36f, 0x1.eed59p+33f}, 0x1.1c6d34p-39f};
  RayHit expected = kSentinelHit;
  ASSERT_TRUE(NearestEdgeCapsuleCast(box, rounding, &expected, input, kIdentity));
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(box.RayCast(&hit, input, kIdentity, 0));
  EXPECT_EQ(hit.fraction, expected.fraction);
  ExpectVec2Eq(hit.normal, expected.normal);
}

TEST_F(RoundedPolygonRayTest, StartInsideClearOfTheRimHitsItsInnerSide) {
  SetUpBox(2.0f, 0.5f);
  RayHit hit = kSentinelHit;
  // Straight up from the centre: the inner flat side of the top edge's capsule, facing the start.
  ASSERT_TRUE(box_.RayCast(&hit, {{0.0f, 0.0f}, {0.0f, 3.0f}, 1.0f}, kIdentity, 0));
  ExpectVec2Near(hit.normal, {0.0f, -1.0f}, 1e-6f);
  EXPECT_NEAR(hit.fraction, 0.5f, 1e-6f);
}

TEST_F(RoundedPolygonRayTest, EqualFractionsKeepTheLowestEdge) {
  SetUpBox(2.0f, 0.5f);
  // From the centre toward the corner (-2, -2): the inner sides of edge 0 (y = -1.5) and edge 3
  // (x = -1.5) cross on this ray, so both capsules report the same fraction with different normals.
  const RayInput input{{0.0f, 0.0f}, {-3.0f, -3.0f}, 1.0f};
  RayHit edge0 = kSentinelHit;
  RayHit edge3 = kSentinelHit;
  ASSERT_TRUE(EdgeCapsule(0).RayCast(&edge0, input, kIdentity, 0));
  ASSERT_TRUE(EdgeCapsule(3).RayCast(&edge3, input, kIdentity, 0));
  ASSERT_EQ(edge0.fraction, edge3.fraction);
  ASSERT_NE(edge0.normal.x, edge3.normal.x);

  RayHit hit = kSentinelHit;
  ASSERT_TRUE(box_.RayCast(&hit, input, kIdentity, 0));
  EXPECT_EQ(hit.fraction, edge0.fraction);
  ExpectVec2Eq(hit.normal, edge0.normal);
}

TEST_F(RoundedPolygonRayTest, StartWithinTheRoundingOfAnEdgeGetsNoHitFromThatEdge) {
  SetUpBox(2.0f, 0.5f);
  RayHit hit = kSentinelHit;
  // Inside edge 0's capsule, heading up: the first contact is the inner side of the top edge.
  ASSERT_TRUE(box_.RayCast(&hit, {{0.0f, -1.75f}, {0.0f, 3.0f}, 1.0f}, kIdentity, 0));
  ExpectVec2Near(hit.normal, {0.0f, -1.0f}, 1e-6f);
  EXPECT_NEAR(hit.fraction, 3.25f / 4.75f, 1e-6f);

  // Heading down it stays inside edge 0's capsule and reaches no other: a miss.
  hit = kSentinelHit;
  EXPECT_FALSE(box_.RayCast(&hit, {{0.0f, -1.75f}, {0.0f, -3.0f}, 1.0f}, kIdentity, 0));
  ExpectUntouched(hit);
}

TEST_F(RoundedPolygonRayTest, ContactExactlyAtMaxFractionCounts) {
  SetUpBox(1.0f, 0.5f);
  RayInput input{{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f};
  RayHit first = kSentinelHit;
  ASSERT_TRUE(box_.RayCast(&first, input, kIdentity, 0));

  input.maxFraction = first.fraction;
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(box_.RayCast(&hit, input, kIdentity, 0));
  EXPECT_EQ(hit.fraction, first.fraction);
  ExpectVec2Eq(hit.normal, first.normal);

  input.maxFraction = std::nextafter(first.fraction, 0.0f);
  hit = kSentinelHit;
  EXPECT_FALSE(box_.RayCast(&hit, input, kIdentity, 0));
  ExpectUntouched(hit);
}

TEST_F(RoundedPolygonRayTest, SkinIsReadAtEachCall) {
  SetUpBox(1.0f, 0.5f);  // radius 0.75
  const RayInput input{{-3.0f, 1.25f}, {3.0f, 1.25f}, 1.0f};
  RayHit hit = kSentinelHit;
  EXPECT_TRUE(box_.RayCast(&hit, input, kIdentity, 0));
  shapeSkin = 0.75f;  // now thin: the ray passes above the bare box
  hit = kSentinelHit;
  EXPECT_FALSE(box_.RayCast(&hit, input, kIdentity, 0));
  ExpectUntouched(hit);
}

// --- Bounds -----------------------------------------------------------------------------------

TEST_F(PolygonShapeTest, BoundsHoldTheVerticesAndTheMarginOnlyOnRequest) {
  shapeSkin = 0.25f;
  PolygonShape polygon;
  const Vec2 points[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 1.0f}};
  polygon.SetConvexHull(points, 3);
  // An exact quarter turn: local (x, y) lands on (1 - y, 2 + x).
  const Transform transform{{1.0f, 2.0f}, {1.0f, 0.0f}};
  const Aabb tight{{0.0f, 2.0f}, {1.0f, 4.0f}};

  struct Case {
    const char* name;
    float radius;
    bool includeMargin;
    float margin;
  };
  const Case cases[] = {
      {"thin, no margin", 0.1f, false, 0.0f},
      {"rounded, no margin", 3.0f, false, 0.0f},
      {"thin, margin is the radius", 0.1f, true, 0.1f},
      {"rounded, margin above the skin", 3.0f, true, 2.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    polygon.radius = c.radius;
    for (int32_t childIndex : {0, 5}) {
      Aabb box;
      polygon.ComputeBounds(&box, transform, childIndex, c.includeMargin);
      ExpectVec2Eq(box.lower, {tight.lower.x - c.margin, tight.lower.y - c.margin});
      ExpectVec2Eq(box.upper, {tight.upper.x + c.margin, tight.upper.y + c.margin});
    }
  }
}

TEST_F(PolygonShapeTest, BoundsOfAPolygonThatWasNeverSetUpAreItsOrigin) {
  shapeSkin = 0.25f;
  PolygonShape polygon;
  const Transform transform{{3.0f, -1.0f}, Rotation::FromAngle(1.0f)};
  Aabb box;
  polygon.ComputeBounds(&box, transform, 0, false);
  ExpectVec2Eq(box.lower, {3.0f, -1.0f});
  ExpectVec2Eq(box.upper, {3.0f, -1.0f});
  polygon.ComputeBounds(&box, transform, 0, true);
  ExpectVec2Eq(box.lower, {2.75f, -1.25f});
  ExpectVec2Eq(box.upper, {3.25f, -0.75f});
}

}  // namespace
}  // namespace planar

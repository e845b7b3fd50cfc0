/*
 * Tests for PolylineShape. They build loops and open runs, check the child segments and their
 * neighbour vertices, and cover point containment, ray casts, bounds, mass and cloning. They also
 * check that out-of-range child indices trip the debug asserts. The fixture sets shapeSkin to
 * 0.25, so a fresh polyline's radius and the containment reach can be traced exactly. Ray cases
 * compare against hand-traced values or against a SegmentShape built from the same two vertices,
 * so the polyline must forward the cast unchanged.
 */
#include "planar/collision/shapes/polyline_shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "planar/common/settings.h"
#include "tests/support/aimed_rays.h"
#include "tests/support/death_test.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// A shallow copy would share the owned vertex array, and both destructors would free it; making
// the class copyable fails to compile here.
static_assert(!std::is_copy_constructible_v<PolylineShape>);
static_assert(!std::is_copy_assignable_v<PolylineShape>);

// With count 0 the range is empty even when vertices is null, so a polyline without vertices gives
// an empty vector.
std::vector<Vec2> VerticesOf(const PolylineShape& polyline) {
  return std::vector<Vec2>(polyline.vertices, polyline.vertices + polyline.count);
}

// The neighbour value is compared even when its flag is false, so the zeroed defaults are pinned
// too.
void ExpectSegment(const SegmentShape& segment, Vec2 start, Vec2 end, bool hasPrev, Vec2 prev,
                   bool hasNext, Vec2 next) {
  EXPECT_EQ(segment.start, start);
  EXPECT_EQ(segment.end, end);
  EXPECT_EQ(segment.hasPrevVertex, hasPrev);
  EXPECT_EQ(segment.prevVertex, prev);
  EXPECT_EQ(segment.hasNextVertex, hasNext);
  EXPECT_EQ(segment.nextVertex, next);
}

// shapeSkin is 0.25, a value that keeps the cases exact.
class PolylineShapeTest : public ::testing::Test {
 protected:
  // The skin is set before any test body constructs a polyline, so the constructor reads 0.25 as
  // the default radius.
  ScopedSkin skin_{0.25f};
  const std::vector<Vec2> triangle = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  const std::vector<Vec2> zigzag = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
};

TEST_F(PolylineShapeTest, Construction) {
  const PolylineShape polyline;
  EXPECT_EQ(polyline.type, ShapeType::Polyline);
  EXPECT_EQ(polyline.radius, 0.25f);
  EXPECT_EQ(polyline.vertices, nullptr);
  EXPECT_EQ(polyline.count, 0);
  // ChildCount is count - 1 with no lower bound, so an empty polyline reports -1 rather than 0.
  EXPECT_EQ(polyline.ChildCount(), -1);
  EXPECT_EQ(polyline.prevVertex, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(polyline.nextVertex, (Vec2{0.0f, 0.0f}));
  EXPECT_FALSE(polyline.hasPrevVertex);
  EXPECT_FALSE(polyline.hasNextVertex);
  // With count 0 the child loop in ContainsPoint never runs, so no point is inside.
  EXPECT_FALSE(polyline.ContainsPoint(kIdentity, {0.0f, 0.0f}));
}

TEST_F(PolylineShapeTest, MakeLoop) {
  PolylineShape polyline;
  // Three points give count 4, with vertex 0 repeated at index 3. prevVertex is vertices[2] = (0,
  // 1) and nextVertex is vertices[1] = (1, 0).
  polyline.MakeLoop(triangle.data(), 3);
  EXPECT_EQ(VerticesOf(polyline),
            (std::vector<Vec2>{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}}));
  EXPECT_EQ(polyline.ChildCount(), 3);
  EXPECT_EQ(polyline.prevVertex, (Vec2{0.0f, 1.0f}));
  EXPECT_EQ(polyline.nextVertex, (Vec2{1.0f, 0.0f}));
  EXPECT_TRUE(polyline.hasPrevVertex);
  EXPECT_TRUE(polyline.hasNextVertex);
  EXPECT_EQ(polyline.radius, 0.25f);

  SegmentShape child;
  polyline.GetChildSegment(&child, 0);
  // Index 0 takes the polyline's own prevVertex (0, 1). Since 0 < count - 2 = 2, next is
  // vertices[2] = (0, 1).
  ExpectSegment(child, {0, 0}, {1, 0}, true, {0, 1}, true, {0, 1});
  polyline.GetChildSegment(&child, 1);
  ExpectSegment(child, {1, 0}, {0, 1}, true, {0, 0}, true, {0, 0});
  polyline.GetChildSegment(&child, 2);
  // Index 2 equals count - 2, so next comes from the polyline's nextVertex (1, 0), closing the
  // loop smoothly.
  ExpectSegment(child, {0, 1}, {0, 0}, true, {1, 0}, true, {1, 0});
}

TEST_F(PolylineShapeTest, LoopOfFewerThanThreePointsChangesNothing) {
  PolylineShape fresh;
  fresh.MakeLoop(triangle.data(), 2);
  EXPECT_EQ(fresh.vertices, nullptr);
  EXPECT_EQ(fresh.count, 0);
  EXPECT_EQ(fresh.ChildCount(), -1);
  EXPECT_FALSE(fresh.hasPrevVertex);
  EXPECT_FALSE(fresh.ContainsPoint(kIdentity, {0.0f, 0.0f}));
  EXPECT_FALSE(fresh.ContainsPoint(kIdentity, {0.5f, 0.0f}));

  PolylineShape made;
  made.MakeOpen(zigzag.data(), 4);
  const Vec2* const array = made.vertices;
  // With n = 0, MakeLoop returns before touching anything, so the array made by MakeOpen survives
  // at the same address.
  made.MakeLoop(triangle.data(), 0);
  EXPECT_EQ(made.vertices, array);
  EXPECT_EQ(VerticesOf(made), zigzag);
}

TEST_F(PolylineShapeTest, MakeOpen) {
  PolylineShape polyline;
  polyline.MakeOpen(zigzag.data(), 4);
  EXPECT_EQ(VerticesOf(polyline), zigzag);
  EXPECT_EQ(polyline.ChildCount(), 3);
  EXPECT_FALSE(polyline.hasPrevVertex);
  EXPECT_FALSE(polyline.hasNextVertex);

  SegmentShape child;
  polyline.GetChildSegment(&child, 0);
  // Open ends carry the zeroed neighbour with its flag false. Inner neighbours come from the
  // array: vertices[2] = (1, 1).
  ExpectSegment(child, {0, 0}, {1, 0}, false, {0, 0}, true, {1, 1});
  polyline.GetChildSegment(&child, 1);
  ExpectSegment(child, {1, 0}, {1, 1}, true, {0, 0}, true, {2, 1});
  polyline.GetChildSegment(&child, 2);
  ExpectSegment(child, {1, 1}, {2, 1}, true, {1, 0}, false, {0, 0});

  // Neighbours the caller gives an open polyline reach its end children.
  polyline.prevVertex = {-1.0f, 0.0f};
  // Writing the fields directly is enough, because index 0 always reads the polyline's own
  // prevVertex and flag.
  polyline.hasPrevVertex = true;
  polyline.GetChildSegment(&child, 0);
  ExpectSegment(child, {0, 0}, {1, 0}, true, {-1, 0}, true, {1, 1});

  PolylineShape single;
  single.MakeOpen(zigzag.data(), 1);
  EXPECT_EQ(single.ChildCount(), 0);
  // One vertex means count - 1 = 0 children, so even the vertex itself lies outside.
  EXPECT_FALSE(single.ContainsPoint(kIdentity, zigzag[0]));

  PolylineShape empty;
  // copy_n of zero elements reads nothing from the null source.
  empty.MakeOpen(nullptr, 0);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.ChildCount(), -1);
}

TEST_F(PolylineShapeTest, ChildSegmentCarriesTypeAndRadius) {
  PolylineShape polyline;
  polyline.MakeOpen(zigzag.data(), 4);
  polyline.radius = 0.75f;
  SegmentShape child;
  // The child's own radius is overwritten with the polyline's 0.75.
  child.radius = 3.0f;
  polyline.GetChildSegment(&child, 1);
  EXPECT_EQ(child.type, ShapeType::Segment);
  EXPECT_EQ(child.radius, 0.75f);
}

// Run under the address sanitizer, these also check that the old array is released once and
// not read after its release.
TEST_F(PolylineShapeTest, MakingAgainReplacesTheArray) {
  PolylineShape polyline;
  polyline.MakeOpen(zigzag.data(), 4);
  polyline.MakeLoop(triangle.data(), 3);
  // Three loop points replace four open ones and still give count 4, through n + 1.
  EXPECT_EQ(polyline.count, 4);
  EXPECT_EQ(polyline.ChildCount(), 3);
  EXPECT_TRUE(polyline.hasPrevVertex);

  polyline.MakeOpen(zigzag.data(), 2);
  EXPECT_EQ(VerticesOf(polyline), (std::vector<Vec2>{zigzag[0], zigzag[1]}));
  EXPECT_FALSE(polyline.hasPrevVertex);
  EXPECT_FALSE(polyline.hasNextVertex);

  // From its own vertices: the first three of the loop's four.
  polyline.MakeLoop(triangle.data(), 3);
  // The points lie in the array being replaced; MakeLoop frees it only after copying, so the same
  // closed triangle comes back.
  polyline.MakeLoop(polyline.vertices, 3);
  EXPECT_EQ(VerticesOf(polyline),
            (std::vector<Vec2>{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}}));
  // Starting at index 1 of [(0,0), (1,0), (0,1), (0,0)] and taking two points gives (1,0) and
  // (0,1).
  polyline.MakeOpen(polyline.vertices + 1, 2);
  EXPECT_EQ(VerticesOf(polyline), (std::vector<Vec2>{{1.0f, 0.0f}, {0.0f, 1.0f}}));
}

TEST_F(PolylineShapeTest, ContainsPointMeasuresAgainstRadiusLessSkin) {
  // Moved by (10, 0); the open zigzag's first child runs from (10, 0) to (11, 0).
  const Transform xf = {{10.0f, 0.0f}, {0.0f, 1.0f}};
  PolylineShape polyline;
  polyline.MakeOpen(zigzag.data(), 4);
  struct Case {
    const char* name;
    float radius;
    Vec2 point;
    bool inside;
  };
  // reach is radius - 0.25. At radius 0.25 it is 0, so only points exactly on a child count. At
  // 0.75 it is 0.5: (12.5, 1) maps to local (2.5, 1), whose nearest point on the last child is (2,
  // 1), exactly 0.5 away, and the boundary is included. At 0.125 the reach is -0.125, and its
  // square still admits 0.125.
  const Case cases[] = {
      {"default radius, on a child", 0.25f, {10.5f, 0.0f}, true},
      {"default radius, on the last child", 0.25f, {11.5f, 1.0f}, true},
      {"default radius, 0.001 off", 0.25f, {10.5f, 0.001f}, false},
      {"skin + 0.5, at 0.5", 0.75f, {10.5f, -0.5f}, true},
      {"skin + 0.5, beyond the end at 0.5", 0.75f, {12.5f, 1.0f}, true},
      {"skin + 0.5, just beyond 0.5", 0.75f, {10.5f, -0.5001f}, false},
      {"skin / 2, at skin / 2", 0.125f, {10.5f, -0.125f}, true},
      {"skin / 2, just beyond", 0.125f, {10.5f, -0.1251f}, false},
      {"NaN point", 0.75f, {kNaN, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    polyline.radius = c.radius;
    EXPECT_EQ(polyline.ContainsPoint(xf, c.point), c.inside);
  }
}

TEST_F(PolylineShapeTest, RayCastIsTheChildSegmentsCast) {
  PolylineShape polyline;
  polyline.MakeOpen(triangle.data(), 3);
  const Transform xf = {{0.5f, -0.25f}, Rotation::FromAngle(0.7f)};
  const RayInput rays[] = {
      {{-2.0f, 0.3f}, {3.0f, 0.1f}, 1.0f},
      {{0.4f, -2.0f}, {0.3f, 2.0f}, 1.0f},
      {{-1.0f, -1.0f}, {2.0f, 2.0f}, 0.5f},
      {{3.0f, 3.0f}, {4.0f, 4.0f}, 1.0f},
  };
  for (const float radius : {0.25f, 0.75f}) {  // thin, then rounded
    polyline.radius = radius;
    // Index 2 of the open polyline wraps from the last vertex back to the first.
    for (int32_t i = 0; i < 3; ++i) {
      SegmentShape child;
      child.radius = radius;
      child.start = polyline.vertices[i];
      child.end = polyline.vertices[(i + 1) % 3];
      for (const RayInput& ray : rays) {
        SCOPED_TRACE(testing::Message() << "radius " << radius << ", child " << i << ", ray from ("
                                        << ray.from.x << ", " << ray.from.y << ")");
        // Both hits start from the same sentinel, so fields a miss leaves unwritten also compare
        // equal.
        RayHit expected = kSentinelHit;
        RayHit actual = kSentinelHit;
        const bool expectedHit = child.RayCast(&expected, ray, xf, 0);
        EXPECT_EQ(polyline.RayCast(&actual, ray, xf, i), expectedHit);
        EXPECT_EQ(actual.fraction, expected.fraction);
        EXPECT_EQ(actual.normal, expected.normal);
      }
    }
  }
}

TEST_F(PolylineShapeTest, RayCastHitsAndMisses) {
  PolylineShape polyline;
  polyline.MakeLoop(triangle.data(), 3);
  // Child 2 runs from (0, 1) to (0, 0); thin, it is crossed from either side.
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(polyline.RayCast(&hit, {{-1.0f, 0.5f}, {1.0f, 0.5f}, 1.0f}, kIdentity, 2));
  // The ray from x = -1 to x = 1 crosses x = 0 halfway.
  EXPECT_EQ(hit.fraction, 0.5f);
  EXPECT_EQ(hit.normal, (Vec2{-1.0f, 0.0f}));
  hit = kSentinelHit;
  ASSERT_TRUE(polyline.RayCast(&hit, {{1.0f, 0.5f}, {-1.0f, 0.5f}, 1.0f}, kIdentity, 2));
  EXPECT_EQ(hit.normal, (Vec2{1.0f, 0.0f}));

  hit = kSentinelHit;
  // maxFraction 0.4 stops short of the crossing at 0.5.
  EXPECT_FALSE(polyline.RayCast(&hit, {{-1.0f, 0.5f}, {1.0f, 0.5f}, 0.4f}, kIdentity, 2));
  // Child 0 lies along y = 0, which the ray at y = 0.5 never reaches.
  EXPECT_FALSE(polyline.RayCast(&hit, {{-1.0f, 0.5f}, {1.0f, 0.5f}, 1.0f}, kIdentity, 0));
  EXPECT_FALSE(polyline.RayCast(&hit, {{kNaN, 0.5f}, {1.0f, 0.5f}, 1.0f}, kIdentity, 2));
  // Index 3 of the loop is the zero-length piece from the repeated first vertex to vertex 0.
  EXPECT_FALSE(polyline.RayCast(&hit, {{-1.0f, 0.0f}, {1.0f, 0.0f}, 1.0f}, kIdentity, 3));
  EXPECT_EQ(hit.normal, kSentinelHit.normal);
  EXPECT_EQ(hit.fraction, kSentinelHit.fraction);
}

// A rounded polyline aimed at from 10 to 10,000 units away at its middle vertex, along the line of
// the child that ends there and from beyond it: child 0's hit lies where the exact entry into the
// rounding around that vertex lies, within the bound of the entry.
TEST_F(PolylineShapeTest, AimedRaysEnterTheRoundedVertexWhereTheExactEntryLies) {
  // The first point lies half a heading before the centre, so child 0 ends at the centre along the
  // ray's line.
  shapeSkin = 0.0f;  // the rounding is the whole radius
  const Vec2 centre = {100.25f, -40.5f};
  const Vec2 heading = {3.0f, 4.0f};
  const Vec2 points[] = {centre + 0.5f * heading, centre, centre + Vec2{2.0f, -1.5f}};
  ForEachAimedRay([&](const AimedRay& row) {
    // A fresh polyline per row, so each row's radius is the only state that differs.
    PolylineShape polyline;
    polyline.MakeOpen(points, 3);
    polyline.radius = row.radius;
    const RayInput ray = AimAt(centre, heading, row);
    RayHit hit = kSentinelHit;
    const bool hits = polyline.RayCast(&hit, ray, kIdentity, 0);
    ExpectDiscEntry(hits, hit, ray, centre, row.radius);
    ExpectMissShortOfTheEntry(polyline, kIdentity, ray, centre, row.radius);
  });
}

TEST_F(PolylineShapeTest, Bounds) {
  PolylineShape polyline;
  polyline.MakeOpen(zigzag.data(), 4);
  polyline.radius = 0.75f;  // margin 0.5
  // A quarter turn, moved by (10, 0): vertex (x, y) lands on (10 - y, x).
  const Transform xf = {{10.0f, 0.0f}, {1.0f, 0.0f}};
  Aabb box;
  // Child 1 runs from (1, 0) to (1, 1), which land on (10, 1) and (9, 1); the box is flat in y.
  polyline.ComputeBounds(&box, xf, 1, false);
  EXPECT_EQ(box.lower, (Vec2{9.0f, 1.0f}));
  EXPECT_EQ(box.upper, (Vec2{10.0f, 1.0f}));
  polyline.ComputeBounds(&box, xf, 1, true);
  // The margin of 0.5 grows each side: (9, 1) becomes (8.5, 0.5) and (10, 1) becomes (10.5, 1.5).
  EXPECT_EQ(box.lower, (Vec2{8.5f, 0.5f}));
  EXPECT_EQ(box.upper, (Vec2{10.5f, 1.5f}));
  // Index 3 wraps from the last vertex (2, 1) back to (0, 0).
  polyline.ComputeBounds(&box, xf, 3, false);
  EXPECT_EQ(box.lower, (Vec2{9.0f, 0.0f}));
  EXPECT_EQ(box.upper, (Vec2{10.0f, 2.0f}));
}

TEST_F(PolylineShapeTest, MassPropertiesAreZero) {
  PolylineShape polyline;
  polyline.MakeOpen(zigzag.data(), 4);
  // Every field starts at 5, so the zeros show each one is written. The density of 3 is ignored.
  MassProperties properties = {5.0f, {5.0f, 5.0f}, 5.0f, 5.0f};
  polyline.ComputeMassProperties(&properties, 3.0f);
  EXPECT_EQ(properties.mass, 0.0f);
  EXPECT_EQ(properties.center, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(properties.inertia, 0.0f);
  EXPECT_EQ(properties.area, 0.0f);
}

TEST_F(PolylineShapeTest, CloneOutlivesItsSource) {
  SmallBlockAllocator allocator;
  auto source = std::make_unique<PolylineShape>();
  source->MakeOpen(zigzag.data(), 4);
  source->radius = 0.5f;
  source->nextVertex = {3.0f, 1.0f};
  source->hasNextVertex = true;
  // Changed after the source exists: the clone's constructor reads 0.125, but Clone then copies
  // 0.5 from the source, as checked below.
  shapeSkin = 0.125f;
  Shape* clone = source->Clone(&allocator);
  // Destroying the source frees its array, so the reads below can only succeed on the clone's own
  // copy.
  source.reset();

  ASSERT_EQ(clone->type, ShapeType::Polyline);
  const auto* copy = static_cast<const PolylineShape*>(clone);
  EXPECT_EQ(VerticesOf(*copy), zigzag);
  EXPECT_EQ(copy->radius, 0.5f);
  EXPECT_EQ(copy->ChildCount(), 3);
  EXPECT_FALSE(copy->hasPrevVertex);
  EXPECT_TRUE(copy->hasNextVertex);
  EXPECT_EQ(copy->nextVertex, (Vec2{3.0f, 1.0f}));
  // Clone used placement new in allocator storage, so teardown is an explicit destructor call plus
  // Free with the same size.
  clone->~Shape();
  allocator.Free(clone, static_cast<int32_t>(sizeof(PolylineShape)));

  // A polyline without vertices clones into one without children.
  const PolylineShape empty;
  Shape* emptyClone = empty.Clone(&allocator);
  EXPECT_EQ(emptyClone->ChildCount(), -1);
  emptyClone->~Shape();
  allocator.Free(emptyClone, static_cast<int32_t>(sizeof(PolylineShape)));
}

TEST_F(PolylineShapeTest, ChildIndexOutOfRangeIsCaught) {
  PolylineShape polyline;
  polyline.MakeOpen(zigzag.data(), 4);
  RayHit hit;
  Aabb box;
  SegmentShape child;
  const RayInput ray = {{0.0f, 0.0f}, {1.0f, 1.0f}, 1.0f};
  // RayCast accepts indices up to count - 1 = 3, so 4 is the first index out of range.
  // GetChildSegment stops at count - 2 = 2, so 3 already fails there.
  PLANAR_EXPECT_DEBUG_DEATH(polyline.RayCast(&hit, ray, kIdentity, 4), "");
  PLANAR_EXPECT_DEBUG_DEATH(polyline.ComputeBounds(&box, kIdentity, -1, false), "");
  PLANAR_EXPECT_DEBUG_DEATH(polyline.GetChildSegment(&child, 3), "");
}

}  // namespace
}  // namespace planar

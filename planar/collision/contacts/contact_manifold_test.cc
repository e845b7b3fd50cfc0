/*
 * Tests WorldContact::Build for each manifold kind and ClipAgainstPlane for each arrangement of
 * segment ends. Every WorldContact starts filled with kSentinel, so comparing it with a fresh
 * sentinel contact proves that nothing was written. Sentinel checks on entry 1 show which entries
 * a kind leaves alone. All comparisons use exact equality, so every expected value is one that the
 * float arithmetic reaches exactly. The death tests check the two asserted preconditions: at most
 * two manifold points, and distinct input and output arrays.
 */
#include "planar/collision/contacts/contact_manifold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/death_test.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// The initialiser follows WorldContact's field order: normal, then points, then separations.
WorldContact SentinelContact() {
  return {{kSentinel, kSentinel},
          {{kSentinel, kSentinel}, {kSentinel, kSentinel}},
          {kSentinel, kSentinel}};
}

void ExpectSameContact(const WorldContact& actual, const WorldContact& expected) {
  EXPECT_EQ(actual.normal, expected.normal);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual.points[i], expected.points[i]);
    EXPECT_EQ(actual.separations[i], expected.separations[i]);
  }
}

// Only point 0 is set and pointCount is 1. Every other field is value-initialised to zero by the
// braces.
ContactManifold OnePointManifold(ManifoldKind kind, Vec2 localNormal, Vec2 localPoint,
                                 Vec2 pointLocal) {
  ContactManifold manifold{};
  manifold.points[0].localPoint = pointLocal;
  manifold.localNormal = localNormal;
  manifold.localPoint = localPoint;
  manifold.kind = kind;
  manifold.pointCount = 1;
  return manifold;
}

TEST(WorldContactTest, NothingIsWrittenWithoutPointsOrWithAnUnknownKind) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t pointCount;
  };
  // Kinds 3 and -1 are cast from integers to reach the default branch. Their point counts are
  // nonzero, so only the kind keeps Build from writing.
  const Case cases[] = {
      {"circles without points", 0, 0},   {"face on A without points", 1, 0},
      {"face on B without points", 2, 0}, {"kind 3 with one point", 3, 1},
      {"kind -1 with two points", -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactManifold manifold = OnePointManifold(static_cast<ManifoldKind>(c.kind), {0.0f, 1.0f},
                                                {1.0f, 2.0f}, {3.0f, 4.0f});
    // Point 1 also holds a value, so a write from either entry would show.
    manifold.points[1].localPoint = {5.0f, 6.0f};
    manifold.pointCount = c.pointCount;
    WorldContact contact = SentinelContact();
    contact.Build(manifold, kIdentity, 1.0f, kIdentity, 1.0f);
    ExpectSameContact(contact, SentinelContact());
  }
}

TEST(WorldContactTest, Circles) {
  struct Case {
    const char* name;
    Vec2 centerA;
    Vec2 centerB;
    float radiusA;
    float radiusB;
    Vec2 normal;
    Vec2 point;
    float separation;
  };
  // Overlap example: centres (0, 0) and (0, -2) with radii 1.5 and 1 give normal (0, -1), A's
  // surface at y = -1.5 and B's at y = -1. The midpoint is y = -1.25 and the separation is -0.5.
  // With radii 3 and 0 the point is (3.5, 0); swapping the radii would give (0.5, 0) instead.
  const Case cases[] = {
      {"apart", {0.0f, 0.0f}, {3.0f, 0.0f}, 1.0f, 1.0f, {1.0f, 0.0f}, {1.5f, 0.0f}, 1.0f},
      {"coincident centres take the normal (1, 0)",
       {2.0f, -1.0f},
       {2.0f, -1.0f},
       1.0f,
       1.0f,
       {1.0f, 0.0f},
       {2.0f, -1.0f},
       -2.0f},
      {"overlapping, B below A",
       {0.0f, 0.0f},
       {0.0f, -2.0f},
       1.5f,
       1.0f,
       {0.0f, -1.0f},
       {0.0f, -1.25f},
       -0.5f},
      {"radii belong to their own shapes",
       {0.0f, 0.0f},
       {4.0f, 0.0f},
       3.0f,
       0.0f,
       {1.0f, 0.0f},
       {3.5f, 0.0f},
       1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The centres are reached through the transforms: A's by position, B's by rotation.
    const Transform xfA{c.centerA, {0.0f, 1.0f}};
    const Transform xfB{{0.0f, 0.0f}, {1.0f, 0.0f}};  // a quarter turn
    // Undoing B's rotation here lets Build's transform of B bring the local centre back to
    // c.centerB.
    const Vec2 localCenterB = xfB.rotation.RotateInverse(c.centerB);
    const ContactManifold manifold =
        OnePointManifold(ManifoldKind::Circles, {kSentinel, kSentinel}, {0.0f, 0.0f}, localCenterB);
    WorldContact contact = SentinelContact();
    contact.Build(manifold, xfA, c.radiusA, xfB, c.radiusB);
    EXPECT_EQ(contact.normal, c.normal);
    EXPECT_EQ(contact.points[0], c.point);
    EXPECT_EQ(contact.separations[0], c.separation);
    // Circles writes only entry 0.
    EXPECT_EQ(contact.points[1], (Vec2{kSentinel, kSentinel}));
    EXPECT_EQ(contact.separations[1], kSentinel);
  }
}

TEST(WorldContactTest, CirclesWriteOnlyTheFirstEntryWhateverThePointCount) {
  // With identity transforms and radii 1, centres (0, 0) and (3, 0) give point (1.5, 0). Point 1,
  // although counted, is never read.
  ContactManifold manifold =
      OnePointManifold(ManifoldKind::Circles, {0.0f, 0.0f}, {0.0f, 0.0f}, {3.0f, 0.0f});
  manifold.points[1].localPoint = {9.0f, 9.0f};
  manifold.pointCount = 2;
  WorldContact contact = SentinelContact();
  contact.Build(manifold, kIdentity, 1.0f, kIdentity, 1.0f);
  EXPECT_EQ(contact.points[0], (Vec2{1.5f, 0.0f}));
  EXPECT_EQ(contact.points[1], (Vec2{kSentinel, kSentinel}));
  EXPECT_EQ(contact.separations[1], kSentinel);
}

TEST(WorldContactTest, FaceOnAAndItsMirrorFaceOnB) {
  // Trace: the plane passes through (0, 0) with normal (0, 1) and radii are 0. The clip point (0,
  // -0.25) projects to A's surface (0, 0), while B's surface stays at (0, -0.25). That gives
  // midpoint (0, -0.125) and separation -0.25.
  const ContactManifold onA =
      OnePointManifold(ManifoldKind::FaceOnA, {0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, -0.25f});
  WorldContact contactA = SentinelContact();
  contactA.Build(onA, kIdentity, 0.0f, kIdentity, 0.0f);
  EXPECT_EQ(contactA.normal, (Vec2{0.0f, 1.0f}));
  EXPECT_EQ(contactA.points[0], (Vec2{0.0f, -0.125f}));
  EXPECT_EQ(contactA.separations[0], -0.25f);

  // The same numbers read as FaceOnB put the face on B. The surfaces swap roles, the gap is A
  // minus B, and the stored normal is negated.
  ContactManifold onB = onA;
  onB.kind = ManifoldKind::FaceOnB;
  WorldContact contactB = SentinelContact();
  contactB.Build(onB, kIdentity, 0.0f, kIdentity, 0.0f);
  EXPECT_EQ(contactB.normal, (Vec2{-0.0f, -1.0f}));
  EXPECT_EQ(contactB.points[0], (Vec2{0.0f, -0.125f}));
  EXPECT_EQ(contactB.separations[0], -0.25f);
}

TEST(WorldContactTest, FaceKindsPlaceEveryPointWithTheRightBodyAndRadius) {
  // Reference face on A: the top of a box turned a quarter turn, so its local normal (0, 1) points
  // along -x in the world. B's two points lie in B's frame, which is only moved.
  ContactManifold manifold{};
  manifold.kind = ManifoldKind::FaceOnA;
  manifold.localNormal = {0.0f, 1.0f};
  manifold.localPoint = {0.0f, 1.0f};
  manifold.points[0].localPoint = {0.5f, 0.0f};
  manifold.points[1].localPoint = {0.0f, 2.0f};
  manifold.pointCount = 2;
  const Transform xfA{{1.0f, 0.0f}, {1.0f, 0.0f}};  // the face plane is x = 0
  const Transform xfB{{-0.5f, 0.0f}, {0.0f, 1.0f}};
  WorldContact contact = SentinelContact();
  contact.Build(manifold, xfA, 0.25f, xfB, 0.5f);
  EXPECT_EQ(contact.normal, (Vec2{-1.0f, 0.0f}));
  // Point 0 at world (0, 0): on the face; A's surface at x = -0.25, B's at x = 0.5.
  EXPECT_EQ(contact.points[0], (Vec2{0.125f, 0.0f}));
  EXPECT_EQ(contact.separations[0], -0.75f);
  // Point 1 at world (-0.5, 2): half a unit in front of the face.
  EXPECT_EQ(contact.points[1], (Vec2{-0.125f, 2.0f}));
  // Point 1 lies 0.5 along the normal from the face, so A's surface is at x = -0.25 and B's at x =
  // 0. That gives midpoint x = -0.125 and separation -0.25.
  EXPECT_EQ(contact.separations[1], -0.25f);

  // The same contact described from B's side, with the bodies and radii exchanged, gives the
  // same points and separations and the opposite normal: the normal still runs from A to B.
  ContactManifold mirrored = manifold;
  mirrored.kind = ManifoldKind::FaceOnB;
  WorldContact mirror = SentinelContact();
  // Passing xfB first makes the box body the second argument, which FaceOnB reads as the face
  // owner, so the same geometry results.
  mirror.Build(mirrored, xfB, 0.5f, xfA, 0.25f);
  EXPECT_EQ(mirror.normal, -contact.normal);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mirror.points[i], contact.points[i]);
    EXPECT_EQ(mirror.separations[i], contact.separations[i]);
  }
}

// Keys are compared field by field.
bool SameClipPoint(const ClipPoint& a, const ClipPoint& b) {
  return a.point == b.point && a.key.indexA == b.key.indexA && a.key.indexB == b.key.indexB &&
         a.key.kindA == b.key.kindA && a.key.kindB == b.key.kindB;
}

TEST(ClipAgainstPlaneTest, KeepsTheInnerSideInOrderAndTagsTheCrossing) {
  // Prefilling out with this sentinel shows which entries a call leaves untouched.
  const ClipPoint sentinel{{kSentinel, kSentinel}, {99, 99, 99, 99}};
  const ClipPoint left{{-1.0f, 0.0f}, {1, 2, 0, 1}};
  const ClipPoint right{{3.0f, 0.0f}, {3, 4, 1, 0}};
  const ClipPoint onPlane{{1.0f, 5.0f}, {5, 6, 0, 0}};
  // The crossing of left-right with the plane x = 1 (t = 0.5), keyed by in[0]'s indexB.
  const ClipPoint crossingFromLeft{{1.0f, 0.0f}, {7, 2, 0, 1}};
  const ClipPoint crossingFromRight{{1.0f, 0.0f}, {7, 4, 0, 1}};
  struct Case {
    const char* name;
    ClipPoint in[2];
    float offset;
    int32_t vertexIndexA;
    std::vector<ClipPoint> expected;
  };
  // In "first on the plane", onPlane's distance of 0 keeps it and right's 2 drops it. Their
  // product is 0, so no crossing is added. With vertex index 257, the low 8 bits give 1.
  const Case cases[] = {
      {"both inside", {left, right}, 5.0f, 7, {left, right}},
      {"both outside", {left, right}, -2.0f, 7, {}},
      {"first outside", {right, left}, 1.0f, 7, {left, crossingFromRight}},
      {"second outside", {left, right}, 1.0f, 7, {left, crossingFromLeft}},
      {"first on the plane, second outside", {onPlane, right}, 1.0f, 7, {onPlane}},
      {"second on the plane, first outside", {right, onPlane}, 1.0f, 7, {onPlane}},
      {"vertex index 257 keeps its low 8 bits",
       {left, right},
       1.0f,
       257,
       {left, {{1.0f, 0.0f}, {1, 2, 0, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipPoint out[2] = {sentinel, sentinel};
    const int32_t count = ClipAgainstPlane(out, c.in, {1.0f, 0.0f}, c.offset, c.vertexIndexA);
    // ASSERT stops the case before c.expected could be indexed past its size.
    ASSERT_EQ(count, static_cast<int32_t>(c.expected.size()));
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(SameClipPoint(out[i], i < count ? c.expected[i] : sentinel));
    }
  }
}

TEST(ClipAgainstPlaneTest, CrossingIsStartPlusFractionOfTheSegment) {
  // A crossing fraction that is no simple number: a reciprocal of d0 - d1, a blend of the two
  // ends, or a step back from in[1] would each land a unit in the last place away.
  const ClipPoint in[2] = {{{-1.1f, -1.8f}, {1, 2, 0, 1}}, {{1.5f, 1.4f}, {3, 4, 1, 0}}};
  ClipPoint out[2] = {};
  // in[0] has distance about -0.9 and in[1] about 3.22, so in[0] is kept, in[1] dropped and the
  // crossing added, giving count 2.
  ASSERT_EQ(ClipAgainstPlane(out, in, {0.6f, 0.8f}, -1.2f, 7), 2);
  EXPECT_TRUE(SameClipPoint(out[0], in[0]));
  EXPECT_EQ(out[1].point, (Vec2{-0x1.10676ap-1f, -0x1.19d93cp+0f}));
}

TEST(ClipAgainstPlaneTest, NanEndsAreDroppedWithoutACrossing) {
  // in[0]'s NaN distance is neither kept nor multiplied into a negative product. in[1]'s distance
  // of -1 keeps it as the only output.
  const ClipPoint in[2] = {{{NAN, 0.0f}, {1, 1, 0, 0}}, {{0.0f, 0.0f}, {2, 2, 0, 0}}};
  ClipPoint out[2] = {};
  EXPECT_EQ(ClipAgainstPlane(out, in, {1.0f, 0.0f}, 1.0f, 0), 1);
  EXPECT_TRUE(SameClipPoint(out[0], in[1]));
}

TEST(WorldContactDeathTest, AtMostTwoPoints) {
  ContactManifold manifold =
      OnePointManifold(ManifoldKind::FaceOnA, {0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  // Three points exceed the two entries of `points` and `separations`, which the assert catches in
  // debug builds.
  manifold.pointCount = 3;
  WorldContact contact = SentinelContact();
  PLANAR_EXPECT_DEBUG_DEATH(contact.Build(manifold, kIdentity, 0.0f, kIdentity, 0.0f), "");
}

TEST(ClipAgainstPlaneDeathTest, OutputMustNotBeTheInput) {
  ClipPoint points[2] = {{{0.0f, 0.0f}, {}}, {{2.0f, 0.0f}, {}}};
  // Passing one array as both `out` and `in` trips the distinct-array assert.
  PLANAR_EXPECT_DEBUG_DEATH(ClipAgainstPlane(points, points, {1.0f, 0.0f}, 1.0f, 0), "");
}

}  // namespace
}  // namespace planar

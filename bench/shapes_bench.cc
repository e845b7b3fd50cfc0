// Ray casts, point tests, bounds and mass properties of the shape kinds.
#include <benchmark/benchmark.h>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "planar/common/settings.h"

namespace planar {
namespace {

const Transform kIdentityTransform{{0.0f, 0.0f}, {0.0f, 1.0f}};

void BM_CircleRayCast(benchmark::State& state, Vec2 to) {
  CircleShape circle;
  circle.radius = 1.0f;
  const Transform transform{{0.5f, -0.25f}, Rotation::FromAngle(0.3f)};
  const RayInput input{{-3.0f, 0.0f}, to, 1.0f};
  RayHit hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(circle.RayCast(&hit, input, transform, 0));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK_CAPTURE(BM_CircleRayCast, hit, Vec2{3.0f, 0.0f});
BENCHMARK_CAPTURE(BM_CircleRayCast, miss, Vec2{3.0f, 5.0f});

// A small circle aimed at from afar, where the entry is taken from the ray's closest approach.
void BM_CircleRayCastFromAfar(benchmark::State& state) {
  CircleShape circle;
  circle.radius = 0.05f;
  circle.center = {100.0f, 40.0f};
  const RayInput input{{-50.0f, 10.0f}, {250.0f, 70.0f}, 1.0f};
  RayHit hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(circle.RayCast(&hit, input, kIdentityTransform, 0));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_CircleRayCastFromAfar);

// Capsule radius 0.5 over the core (0, -1)-(0, 1), placed by a turned and moved transform. The
// casts start at (-3, 0) in the capsule's frame: toward the flat side, toward an end cap (the
// nearer cap is hit), past the capsule, and from inside.
const Transform kCapsuleTransform = {{0.5f, -0.25f}, Rotation::FromAngle(0.3f)};

RayInput CapsuleFrameRay(Vec2 from, Vec2 to) {
  return {kCapsuleTransform.Apply(from), kCapsuleTransform.Apply(to), 1.0f};
}

void BM_CapsuleRayCast(benchmark::State& state, Vec2 from, Vec2 to) {
  CapsuleShape capsule;
  capsule.SetEndpoints(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
  const RayInput input = CapsuleFrameRay(from, to);
  RayHit hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(capsule.RayCast(&hit, input, kCapsuleTransform, 0));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK_CAPTURE(BM_CapsuleRayCast, flat_side_hit, Vec2{-3.0f, 0.0f}, Vec2{3.0f, 0.2f});
BENCHMARK_CAPTURE(BM_CapsuleRayCast, cap_hit, Vec2{0.1f, 3.0f}, Vec2{-0.1f, -3.0f});
// Along the core from beyond an end: both caps lie on the ray, and the second one's root is
// skipped.
BENCHMARK_CAPTURE(BM_CapsuleRayCast, cap_hit_along_core, Vec2{0.0f, 30.0f}, Vec2{0.0f, -30.0f});
BENCHMARK_CAPTURE(BM_CapsuleRayCast, miss, Vec2{-3.0f, 0.0f}, Vec2{3.0f, 5.0f});
BENCHMARK_CAPTURE(BM_CapsuleRayCast, start_inside, Vec2{0.0f, 0.2f}, Vec2{3.0f, 0.2f});

// The capsule set up afresh for every cast, as the rounded paths of other shapes do.
void BM_CapsuleRayCastWithSetUp(benchmark::State& state) {
  const RayInput input = CapsuleFrameRay({-3.0f, 0.0f}, {3.0f, 0.2f});
  RayHit hit{};
  for (auto _ : state) {
    CapsuleShape capsule;
    capsule.SetEndpoints(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
    benchmark::DoNotOptimize(capsule.RayCast(&hit, input, kCapsuleTransform, 0));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_CapsuleRayCastWithSetUp);

void BM_CapsuleContainsPoint(benchmark::State& state) {
  CapsuleShape capsule;
  capsule.SetEndpoints(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
  const Vec2 point = kCapsuleTransform.Apply({0.3f, 0.9f});
  for (auto _ : state) {
    benchmark::DoNotOptimize(capsule.ContainsPoint(kCapsuleTransform, point));
  }
}
BENCHMARK(BM_CapsuleContainsPoint);

// A segment over (0, -1)-(0, 1) cast from (-3, 0): thin (the default radius) or rounded.
void BM_SegmentRayCast(benchmark::State& state, float radiusOverSkin) {
  SegmentShape segment;
  segment.start = {0.0f, -1.0f};
  segment.end = {0.0f, 1.0f};
  segment.radius = shapeSkin * radiusOverSkin;
  const RayInput input = CapsuleFrameRay({-3.0f, 0.0f}, {3.0f, 0.2f});
  RayHit hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(segment.RayCast(&hit, input, kCapsuleTransform, 0));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK_CAPTURE(BM_SegmentRayCast, thin, 1.0f);
BENCHMARK_CAPTURE(BM_SegmentRayCast, rounded, 50.0f);

// A closed square of side 2 around the origin; child 1 is its right side.
void MakeSquare(PolylineShape* polyline) {
  const Vec2 points[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  polyline->MakeLoop(points, 4);
}

void BM_PolylineChildRayCast(benchmark::State& state, float radiusOverSkin) {
  PolylineShape polyline;
  MakeSquare(&polyline);
  polyline.radius = shapeSkin * radiusOverSkin;
  const RayInput input = CapsuleFrameRay({3.0f, 0.0f}, {-3.0f, 0.2f});
  RayHit hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(polyline.RayCast(&hit, input, kCapsuleTransform, 1));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK_CAPTURE(BM_PolylineChildRayCast, thin, 1.0f);
BENCHMARK_CAPTURE(BM_PolylineChildRayCast, rounded, 50.0f);

void BM_PolylineChildBounds(benchmark::State& state) {
  PolylineShape polyline;
  MakeSquare(&polyline);
  Aabb box{};
  for (auto _ : state) {
    polyline.ComputeBounds(&box, kCapsuleTransform, 1, true);
    benchmark::DoNotOptimize(box);
  }
}
BENCHMARK(BM_PolylineChildBounds);

}  // namespace
}  // namespace planar

// Polygon: thin and rounded ray casts, point tests, the hull of eight points, mass properties.
#include "planar/collision/shapes/polygon_shape.h"

namespace planar {
namespace {

// A regular hexagon of circumradius 1 placed by a turned, moved transform.
PolygonShape BenchHexagon(float radius) {
  Vec2 points[6];
  for (int32_t i = 0; i < 6; ++i) {
    const Rotation turn = Rotation::FromAngle(static_cast<float>(i) * (3.14159265f / 3.0f));
    points[i] = {turn.cosine, turn.sine};
  }
  PolygonShape polygon;
  polygon.SetConvexHull(points, 6);
  polygon.radius = radius;
  return polygon;
}

const Transform kBenchPlacement{{0.5f, -0.25f}, Rotation::FromAngle(0.3f)};

void BM_PolygonRayCast(benchmark::State& state, float radius, Vec2 to) {
  const PolygonShape polygon = BenchHexagon(radius);
  const RayInput input{{-3.0f, 0.1f}, to, 1.0f};
  RayHit hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(polygon.RayCast(&hit, input, kBenchPlacement, 0));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK_CAPTURE(BM_PolygonRayCast, thin_hit, 0.0f, Vec2{3.0f, 0.1f});
BENCHMARK_CAPTURE(BM_PolygonRayCast, thin_miss, 0.0f, Vec2{3.0f, 5.0f});
BENCHMARK_CAPTURE(BM_PolygonRayCast, rounded_hit, 0.25f, Vec2{3.0f, 0.1f});
BENCHMARK_CAPTURE(BM_PolygonRayCast, rounded_miss, 0.25f, Vec2{3.0f, 5.0f});

// Rounded, aimed from 100 units away along the diagonal through the vertex (1, 0): the hit lies on
// that vertex's rounding.
void BM_PolygonRayCastThroughACorner(benchmark::State& state) {
  const PolygonShape polygon = BenchHexagon(0.25f);
  const Vec2 corner = kBenchPlacement.Apply({1.0f, 0.0f});
  const RayInput input{corner + Vec2{70.0f, 70.0f}, corner - Vec2{10.0f, 10.0f}, 1.0f};
  RayHit hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(polygon.RayCast(&hit, input, kBenchPlacement, 0));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_PolygonRayCastThroughACorner);

void BM_PolygonContainsPoint(benchmark::State& state, float radius, Vec2 point) {
  const PolygonShape polygon = BenchHexagon(radius);
  for (auto _ : state) {
    benchmark::DoNotOptimize(polygon.ContainsPoint(kBenchPlacement, point));
  }
}
BENCHMARK_CAPTURE(BM_PolygonContainsPoint, thin_inside, 0.0f, Vec2{0.6f, -0.1f});
BENCHMARK_CAPTURE(BM_PolygonContainsPoint, thin_outside, 0.0f, Vec2{2.0f, 1.0f});
BENCHMARK_CAPTURE(BM_PolygonContainsPoint, rounded_outside, 0.25f, Vec2{2.0f, 1.0f});

void BM_PolygonConvexHull(benchmark::State& state) {
  const Vec2 points[kMaxPolygonVertices] = {{0.3f, -1.0f}, {1.0f, 0.1f},   {-0.8f, 0.7f},
                                            {0.1f, 0.2f},  {-1.0f, -0.4f}, {0.6f, 0.9f},
                                            {-0.2f, 1.1f}, {0.9f, -0.7f}};
  PolygonShape polygon;
  for (auto _ : state) {
    polygon.SetConvexHull(points, kMaxPolygonVertices);
    benchmark::DoNotOptimize(polygon);
  }
}
BENCHMARK(BM_PolygonConvexHull);

void BM_PolygonMassProperties(benchmark::State& state) {
  const PolygonShape polygon = BenchHexagon(0.0f);
  MassProperties properties{};
  for (auto _ : state) {
    polygon.ComputeMassProperties(&properties, 2.0f);
    benchmark::DoNotOptimize(properties);
  }
}
BENCHMARK(BM_PolygonMassProperties);

}  // namespace
}  // namespace planar

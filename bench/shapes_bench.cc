// Ray casts, point tests, bounds and mass properties of the shape kinds.
#include <benchmark/benchmark.h>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "planar/common/settings.h"

namespace planar {
namespace {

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

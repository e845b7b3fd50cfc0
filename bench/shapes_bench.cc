// Ray casts, point tests, bounds and mass properties of the shape kinds.
#include <benchmark/benchmark.h>

#include "planar/collision/shapes/circle_shape.h"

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

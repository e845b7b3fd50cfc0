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

// ComputeDistance between bound shapes, cold (empty cache every call) and warm (one cache kept
// along a slowly moving path). Each benchmark reports the mean support pairs per call, read from
// the distance statistics.
#include <benchmark/benchmark.h>

#include <cmath>

#include "planar/collision/distance/distance.h"
#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/common/settings.h"

namespace planar {
namespace {

// Shape B's poses: a slow orbit around A at a gap of about one unit, turning as it goes. Cold
// calls step through the poses too, so both variants see the same geometry.
constexpr int kPoseCount = 256;

Transform PoseOnOrbit(int step) {
  const float angle = 0.02f * static_cast<float>(step);
  return {{3.5f * std::cos(angle), 3.5f * std::sin(angle)}, Rotation::FromAngle(-1.5f * angle)};
}

PolygonShape Octagon(float radius) {
  Vec2 points[8];
  for (int i = 0; i < 8; ++i) {
    const float angle = 0.785398163f * static_cast<float>(i) + 0.1f;
    points[i] = {radius * std::cos(angle), radius * std::sin(angle)};
  }
  PolygonShape polygon;
  polygon.SetConvexHull(points, 8);
  return polygon;
}

void RunDistance(benchmark::State& state, const Shape& shapeA, const Shape& shapeB, bool warm) {
  Transform poses[kPoseCount];
  for (int i = 0; i < kPoseCount; ++i) {
    poses[i] = PoseOnOrbit(i);
  }
  DistanceQuery query{};
  query.proxyA.Bind(&shapeA, 0);
  query.proxyB.Bind(&shapeB, 0);
  query.transformA = {{0.0f, 0.0f}, Rotation::FromAngle(0.4f)};
  query.applyRadii = true;

  gjkCallCount = 0;
  gjkIterationCount = 0;
  GjkCache cache{};
  DistanceResult result{};
  int pose = 0;
  for (auto _ : state) {
    query.transformB = poses[pose];
    pose = (pose + 1) % kPoseCount;
    if (!warm) {
      cache.count = 0;
    }
    ComputeDistance(&result, &cache, query);
    benchmark::DoNotOptimize(result);
  }
  state.counters["iterations_per_call"] =
      static_cast<double>(gjkIterationCount) / static_cast<double>(gjkCallCount);
}

void BM_DistancePolygonPolygon(benchmark::State& state, bool warm) {
  const PolygonShape octagon = Octagon(1.2f);
  PolygonShape box;
  box.SetBox(1.0f, 0.5f);
  RunDistance(state, octagon, box, warm);
}
BENCHMARK_CAPTURE(BM_DistancePolygonPolygon, cold, false);
BENCHMARK_CAPTURE(BM_DistancePolygonPolygon, warm, true);

void BM_DistanceCirclePolygon(benchmark::State& state, bool warm) {
  const PolygonShape octagon = Octagon(1.2f);
  CircleShape circle;
  circle.radius = 0.75f;
  RunDistance(state, octagon, circle, warm);
}
BENCHMARK_CAPTURE(BM_DistanceCirclePolygon, cold, false);
BENCHMARK_CAPTURE(BM_DistanceCirclePolygon, warm, true);

void BM_DistanceCapsuleCapsule(benchmark::State& state, bool warm) {
  CapsuleShape capsuleA;
  capsuleA.SetEndpoints(0.4f, {-1.0f, 0.0f}, {1.0f, 0.0f});
  CapsuleShape capsuleB;
  capsuleB.SetEndpoints(0.3f, {0.0f, -0.8f}, {0.0f, 0.8f});
  RunDistance(state, capsuleA, capsuleB, warm);
}
BENCHMARK_CAPTURE(BM_DistanceCapsuleCapsule, cold, false);
BENCHMARK_CAPTURE(BM_DistanceCapsuleCapsule, warm, true);

}  // namespace
}  // namespace planar

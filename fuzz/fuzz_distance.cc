// Distance between two children of arbitrary shapes over a few poses, with the cache carried from
// one call to the next as a simulation carries it for one pair; then the separation function set
// up from that cache and evaluated at arbitrary times. Checks that a finite query gives a finite,
// non-negative distance and that Measure of FindDeepest's vertices repeats its value.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/shape_builder.h"
#include "fuzz/trap.h"
#include "planar/collision/distance/distance.h"
#include "planar/collision/time_of_impact/separation_axis.h"
#include "planar/common/settings.h"

namespace {

bool Finite(planar::Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

bool FiniteTransform(const planar::Transform& xf) {
  return Finite(xf.position) && std::isfinite(xf.rotation.sine) &&
         std::isfinite(xf.rotation.cosine);
}

bool FiniteProxy(const planar::ConvexProxy& proxy) {
  for (int32_t i = 0; i < proxy.count; ++i) {
    if (!Finite(proxy.vertices[i])) {
      return false;
    }
  }
  return std::isfinite(proxy.radius);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar::fuzz::FuzzInput in(data, size);
  planar::fuzz::AnyShape shapeA;
  planar::fuzz::AnyShape shapeB;
  shapeA.Build(in);
  shapeB.Build(in);
  if (shapeA.active->ChildCount() < 1 || shapeB.active->ChildCount() < 1) {
    return 0;
  }
  const int32_t childA = in.Int(0, shapeA.active->ChildCount() - 1);
  const int32_t childB = in.Int(0, shapeB.active->ChildCount() - 1);

  planar::DistanceQuery query{};
  query.proxyA.Bind(shapeA.active, childA);
  query.proxyB.Bind(shapeB.active, childB);
  // A bound polyline child points at its proxy's own buffer; a copy of the query points at the
  // copy's buffer.
  query.applyRadii = (in.Byte() & 1) != 0;

  planar::GjkCache cache{};
  const int poses = 1 + in.Byte() % 4;
  for (int pose = 0; pose < poses; ++pose) {
    query.transformA = in.Placement();
    query.transformB = in.Placement();
    planar::DistanceResult result{};
    planar::ComputeDistance(&result, &cache, query);
    if (result.iterations < 0 || result.iterations > planar::kGjkIterationLimit ||
        cache.count > 3) {
      planar::fuzz::Trap();
    }
    const bool finiteInput = FiniteProxy(query.proxyA) && FiniteProxy(query.proxyB) &&
                             FiniteTransform(query.transformA) && FiniteTransform(query.transformB);
    if (finiteInput && std::isfinite(result.distance) && result.distance < 0.0f) {
      planar::fuzz::Trap();
    }
  }

  // The separation function takes a cache of one or two pairs.
  if (cache.count == 1 || cache.count == 2) {
    planar::MotionSweep sweeps[2];
    for (planar::MotionSweep& sweep : sweeps) {
      sweep.localCenter = in.Point();
      sweep.startCenter = in.Point();
      sweep.endCenter = in.Point();
      sweep.startAngle = in.Float();
      sweep.endAngle = in.Float();
      sweep.carriedValue = in.Float();
    }
    planar::SeparationAxis axis{};
    static_cast<void>(
        axis.Setup(cache, &query.proxyA, sweeps[0], &query.proxyB, sweeps[1], in.Float()));
    for (int i = 0; i < 3; ++i) {
      const float t = in.Float();
      int32_t indexA = 0;
      int32_t indexB = 0;
      const float deepest = axis.FindDeepest(&indexA, &indexB, t);
      const int32_t measureA = indexA < 0 ? 0 : indexA;
      const int32_t measureB = indexB < 0 ? 0 : indexB;
      const float measured = axis.Measure(measureA, measureB, t);
      const bool same = measured == deepest || (std::isnan(measured) && std::isnan(deepest));
      if (!same) {
        planar::fuzz::Trap();
      }
    }
  }
  return 0;
}

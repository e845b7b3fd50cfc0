// World contacts of arbitrary manifolds, and clipping of arbitrary contact segments.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/trap.h"
#include "planar/collision/contacts/contact_manifold.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar::fuzz::FuzzInput in(data, size);

  planar::ContactManifold manifold{};
  // Kinds outside the three named ones are part of the input space: they leave the output alone.
  manifold.kind = static_cast<planar::ManifoldKind>(in.Int(-1, 4));
  manifold.pointCount = in.Int(0, 2);
  manifold.localNormal = in.Point();
  manifold.localPoint = in.Point();
  for (planar::ContactManifoldPoint& point : manifold.points) {
    point.localPoint = in.Point();
  }
  const planar::Transform xfA = in.Placement();
  const float radiusA = in.Float();
  const planar::Transform xfB = in.Placement();
  const float radiusB = in.Float();
  planar::WorldContact contact{};
  contact.Build(manifold, xfA, radiusA, xfB, radiusB);

  planar::ClipPoint segment[2];
  for (planar::ClipPoint& point : segment) {
    point.point = in.Point();
    point.key = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  }
  const planar::Vec2 normal = in.Point();
  const float offset = in.Float();
  planar::ClipPoint clipped[2];
  const int32_t kept =
      planar::ClipAgainstPlane(clipped, segment, normal, offset, in.Int(-1000, 1000));
  if (kept < 0 || kept > 2) {
    planar::fuzz::Trap();
  }
  return 0;
}

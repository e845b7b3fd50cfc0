// A caller's file whose functions run planar's inline arithmetic in this file: the geometry
// helpers, the transforms and the tree's ray walk. Each offers a multiply next to an add or a
// subtraction, which an optimising compiler with fused multiply-add at hand would fuse unless
// planar::planar's usage requirements turn contraction off.
#include <cstdint>

#include "planar/planar.h"

float CallerCross(planar::Vec2 a, planar::Vec2 b) {
  return planar::Cross(a, b);
}

float CallerDot(planar::Vec2 a, planar::Vec2 b) {
  return planar::Dot(a, b);
}

planar::Vec2 CallerRotate(planar::Rotation rotation, planar::Vec2 v) {
  return rotation.Rotate(v);
}

planar::Vec2 CallerApply(const planar::Transform& transform, planar::Vec2 v) {
  return transform.Apply(v);
}

planar::Vec2 CallerApplyInverse(const planar::Transform& transform, planar::Vec2 v) {
  return transform.ApplyInverse(v);
}

int32_t CallerRayCast(const planar::BoundsTree& tree, const planar::RayInput& ray) {
  int32_t visits = 0;
  tree.RayCast(ray, [&visits](const planar::RayInput& input, int32_t) {
    ++visits;
    return input.maxFraction;
  });
  return visits;
}

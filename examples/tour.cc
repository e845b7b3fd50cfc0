// A tour of planar as a simulation would use it: build shapes, place them in the world, and ask
// for their bounds, mass properties, point tests and ray hits.
#include <cstdio>

#include "planar/planar.h"

namespace {

using planar::Aabb;
using planar::MassProperties;
using planar::RayHit;
using planar::RayInput;
using planar::Rotation;
using planar::Shape;
using planar::Transform;
using planar::Vec2;

void Describe(const char* name, const Shape& shape, const Transform& placement) {
  std::printf("%s\n", name);

  Aabb box{};
  shape.ComputeBounds(&box, placement, 0, true);
  std::printf("  bounds      (%.3f, %.3f) to (%.3f, %.3f)\n", box.lower.x, box.lower.y, box.upper.x,
              box.upper.y);

  MassProperties mass{};
  shape.ComputeMassProperties(&mass, 2.0f);
  std::printf("  density 2   mass %.4f  centre (%.3f, %.3f)  inertia %.4f  area %.4f\n", mass.mass,
              mass.center.x, mass.center.y, mass.inertia, mass.area);

  const Vec2 probe = placement.position;
  std::printf("  contains its placement point (%.2f, %.2f): %s\n", probe.x, probe.y,
              shape.ContainsPoint(placement, probe) ? "yes" : "no");

  const RayInput ray{{placement.position.x - 5.0f, placement.position.y + 0.25f},
                     {placement.position.x + 5.0f, placement.position.y + 0.25f}, 1.0f};
  RayHit hit{};
  if (shape.RayCast(&hit, ray, placement, 0)) {
    const Vec2 point = ray.from + hit.fraction * (ray.to - ray.from);
    std::printf("  ray from the left hits at (%.3f, %.3f), normal (%.3f, %.3f)\n", point.x, point.y,
                hit.normal.x, hit.normal.y);
  } else {
    std::printf("  ray from the left misses\n");
  }
}

}  // namespace

int main() {
  planar::CircleShape ball;
  ball.radius = 0.5f;
  ball.center = {0.25f, 0.0f};
  Describe("circle of radius 0.5", ball, Transform{{2.0f, 1.0f}, Rotation::FromAngle(0.5f)});
  return 0;
}

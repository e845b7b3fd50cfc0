// A caller's first ray cast, built against planar from outside its source tree.
#include <cstdio>

#include "planar/planar.h"

int main() {
  planar::CircleShape ball;
  ball.radius = 1.0f;
  const planar::Transform placement{{4.0f, 0.0f}, planar::Rotation::FromAngle(0.0f)};
  const planar::RayInput ray{{0.0f, 0.0f}, {10.0f, 0.0f}, 1.0f};
  planar::RayHit hit{};
  if (!ball.RayCast(&hit, ray, placement, 0) || hit.fraction != 0.3f) {
    std::puts("consumer: unexpected ray cast result");
    return 1;
  }
  std::printf("consumer: hit at fraction %.2f\n", static_cast<double>(hit.fraction));
  return 0;
}

// A caller's file built with fused multiply-add available (-mfma, or natively on aarch64) and
// optimised, so that the compiler would contract a*b - c*d into one fused operation unless the
// usage requirements of planar::planar turn contraction off. The inline helpers of the headers
// compile here, in the caller's file; their answers must equal the exact values and the answers
// of the same arithmetic inside the library's own files.
//
// With k = 1 + 2^-12, k*k = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11, so k*k - k*k is 0 when both
// products are rounded and 2^-24 (the rounding error) when one product is fused into the
// subtraction.
#include <cmath>
#include <cstdio>

#include "planar/planar.h"

namespace {

// k, read anew at every use: the compiler can neither fold the arithmetic below nor see that two
// operands are equal (which would let it share one product between both terms).
volatile float kSource = 1.0f + 0x1p-12f;
float K() {
  return kSource;
}

int failures = 0;

void Expect(const char* what, float actual, float expected) {
  if (actual != expected) {
    std::printf("fp_contract: %s is %a, expected %a\n", what, static_cast<double>(actual),
                static_cast<double>(expected));
    ++failures;
  }
}

void ExpectSame(const char* what, float library, float caller) {
  if (library != caller) {
    std::printf("fp_contract: %s gives %a in the library, %a in this file\n", what,
                static_cast<double>(library), static_cast<double>(caller));
    ++failures;
  }
}

}  // namespace

int main() {
  const float product = K() * K();
  if (std::fma(K(), K(), -product) != 0x1p-24f) {
    std::puts("fp_contract: k does not tell fused from rounded products apart");
    return 1;
  }

  const planar::Rotation turn{K(), K()};  // not a unit rotation; only the arithmetic matters
  const planar::Transform placement{{0.0f, 0.0f}, {K(), K()}};

  // Inline helpers, compiled in this file.
  const float cross = planar::Cross({K(), K()}, {K(), K()});
  const float dot = planar::Dot({K(), K()}, {K(), -K()});
  const float rotatedX = turn.Rotate({K(), K()}).x;
  const float appliedX = placement.Apply({K(), K()}).x;
  const float inverseX = placement.ApplyInverse({K(), -K()}).x;
  Expect("Cross({k, k}, {k, k})", cross, 0.0f);
  Expect("Dot({k, k}, {k, -k})", dot, 0.0f);
  Expect("Rotation{k, k}.Rotate({k, k}).x", rotatedX, 0.0f);
  Expect("Transform{{0, 0}, {k, k}}.Apply({k, k}).x", appliedX, 0.0f);
  Expect("Transform{{0, 0}, {k, k}}.ApplyInverse({k, -k}).x", inverseX, 0.0f);

  // The same arithmetic inside the library's files.
  planar::CircleShape point;  // a circle of radius 0: its box is its placed centre
  point.center = {K(), K()};
  point.radius = 0.0f;
  planar::Aabb box{};
  point.ComputeBounds(&box, placement, 0, false);
  ExpectSame("Apply (CircleShape::ComputeBounds)", box.lower.x, appliedX);

  planar::ContactManifold manifold{};
  manifold.kind = planar::ManifoldKind::FaceOnA;
  manifold.localNormal = {K(), K()};
  manifold.pointCount = 1;
  planar::WorldContact contact{};
  contact.Build(manifold, placement, 0.0f, placement, 0.0f);
  ExpectSame("Rotate (WorldContact::Build)", contact.normal.x, rotatedX);

  // The projection parameter is Dot(p - a, b - a) / |b - a|^2 = 0, so the nearest point is a.
  const planar::Vec2 nearest = planar::NearestPointOnSegment({K(), K()}, {0.0f, 0.0f}, {K(), -K()});
  Expect("NearestPointOnSegment(...).x", nearest.x, 0.0f);
  Expect("NearestPointOnSegment(...).y", nearest.y, 0.0f);

  // The tree's ray walk, also compiled in this file: the ray from (k, k) to (-k, -k) passes
  // exactly through the point box at the origin, so the separation test gives exactly 0 there.
  planar::BoundsTree tree;
  static_cast<void>(tree.CreateProxy({{0.0f, 0.0f}, {0.0f, 0.0f}}, nullptr));
  int visits = 0;
  tree.RayCast({{K(), K()}, {-K(), -K()}, 1.0f}, [&visits](const planar::RayInput& input, int32_t) {
    ++visits;
    return input.maxFraction;
  });
  Expect("BoundsTree::RayCast visits", static_cast<float>(visits), 1.0f);

  if (failures != 0) {
    std::puts("fp_contract: the caller's build contracts floating-point arithmetic");
    return 1;
  }
  std::puts("fp_contract: the caller's inline arithmetic rounds as the library's does");
  return 0;
}

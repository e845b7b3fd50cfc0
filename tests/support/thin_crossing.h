// Test support: the crossing of a ray with a thin piece, computed in double precision from the
// same float inputs a thin cast is given, and the bounds the float cast is held to. Shared by the
// unit tests and the shapes fuzz target, so it uses no test framework.
//
// The bound. With u = 2^-24, a thin cast of the world ray F-T against the local piece a-b placed
// by the transform (P, rotation) forms, in floats:
//   p1, p2 = ApplyInverse(F), ApplyInverse(T): each off by at most 3u(|c dx| + |s dy|) per
//     coordinate, at most 4.5u |F - P| (and 4.5u |T - P|) in length; exact for the identity;
//   the crossing f = Cross(a - p1, e) / Cross(p2 - p1, e), e = b - a. The two differences a - p1
//     and p2 - p1, the two products and the subtraction of each cross product round once each,
//     so the numerator is off by at most 3u |a - p1| |e| and the denominator by 3u |p2 - p1| |e|;
//     the rounding of e turns the piece's line about a by at most u, moving a crossing within the
//     piece by at most u |e| / sin; the division adds u f.
// The denominator is |p2 - p1| |e| sin (sin: of the angle between ray and piece), and a crossing
// within the piece lies at most |a - p1| + |e| from p1, so, measured along the ray, the crossing
// lies within
//   (u (7 |a - p1| + 5 |e|) + 4.5u (|F - P| + |T - P|)) / sin
// of the crossing of the same float inputs in exact arithmetic (first order in u; the double
// reference is exact to far below that). At right angles this is a few units in the last place of
// the coordinates; it grows only as the ray turns toward the piece's direction.
// The sides of the ray's line on which a and b lie are decided from Cross(p1 - q, p2 - q), q = a
// or b, with two rounded differences, two products and a subtraction: off by at most
// 4u |p1 - q| |p2 - q|, plus the move of p1 or p2 times the other factor.
// Products that underflow are outside these bounds: ThinInputsAreTame keeps clear of them.
#pragma once

#include <cmath>

#include "planar/collision/shapes/shape.h"
#include "planar/common/geometry.h"

namespace planar {

struct ThinCrossing {
  double fraction;           // along the ray: 0 at `from`, 1 at `to`
  double position;           // along the piece: 0 at a, 1 at b
  double fractionTolerance;  // the bound above, as a fraction of the ray
  bool endsOnOppositeSides;  // a and b strictly on opposite sides of the ray's line, by more
                             // than the error of the float side tests
  bool endsOnOneSide;        // a and b strictly on one side, by more than that error
  Vec2 localFromNormal;      // the unit normal of the piece toward p1, local frame (as floats)
};

namespace thin_crossing_detail {

struct Vec2d {
  double x;
  double y;
};

inline Vec2d Sub(Vec2d a, Vec2d b) {
  return {a.x - b.x, a.y - b.y};
}
inline double Cross(Vec2d a, Vec2d b) {
  return a.x * b.y - a.y * b.x;
}
inline double Length(Vec2d a) {
  return std::hypot(a.x, a.y);
}
inline Vec2d ToLocal(Vec2 world, const Transform& transform) {
  const double dx = static_cast<double>(world.x) - transform.position.x;
  const double dy = static_cast<double>(world.y) - transform.position.y;
  const double c = transform.rotation.cosine;
  const double s = transform.rotation.sine;
  return {c * dx + s * dy, c * dy - s * dx};
}

}  // namespace thin_crossing_detail

// The double-precision crossing of the world ray `input` with the piece a-b, local to
// `transform`. Its fraction is NaN or infinite where the ray is parallel to the piece or has no
// length.
inline ThinCrossing ExactThinCrossing(const RayInput& input, const Transform& transform, Vec2 a,
                                      Vec2 b) {
  using thin_crossing_detail::Vec2d;
  namespace d = thin_crossing_detail;
  const double u = std::ldexp(1.0, -24);
  const Vec2d p1 = d::ToLocal(input.from, transform);
  const Vec2d p2 = d::ToLocal(input.to, transform);
  const Vec2d q1 = {a.x, a.y};
  const Vec2d q2 = {b.x, b.y};
  const Vec2d e = d::Sub(q2, q1);
  const Vec2d ray = d::Sub(p2, p1);
  const Vec2d toStart = d::Sub(q1, p1);

  const bool exactFrame = transform.position.x == 0.0f && transform.position.y == 0.0f &&
                          transform.rotation.sine == 0.0f && transform.rotation.cosine == 1.0f;
  const double moveFrom =
      exactFrame ? 0.0
                 : 4.5 * u *
                       d::Length({static_cast<double>(input.from.x) - transform.position.x,
                                  static_cast<double>(input.from.y) - transform.position.y});
  const double moveTo =
      exactFrame ? 0.0
                 : 4.5 * u *
                       d::Length({static_cast<double>(input.to.x) - transform.position.x,
                                  static_cast<double>(input.to.y) - transform.position.y});

  ThinCrossing crossing{};
  const double approach = d::Cross(ray, e);
  const double startHeight = d::Cross(toStart, e);
  crossing.fraction = startHeight / approach;
  crossing.position = d::Cross(d::Sub(p1, q1), ray) / d::Cross(e, ray);
  const double sine = std::fabs(approach) / (d::Length(ray) * d::Length(e));
  crossing.fractionTolerance =
      (u * (7.0 * d::Length(toStart) + 5.0 * d::Length(e)) + moveFrom + moveTo) /
      (sine * d::Length(ray));

  // Sides of the ray's line, with the error of Cross(p1 - q, p2 - q) in floats.
  const auto side = [&](Vec2d q, double* error) {
    const Vec2d fromQ = d::Sub(p1, q);
    const Vec2d toQ = d::Sub(p2, q);
    *error = 4.0 * u * d::Length(fromQ) * d::Length(toQ) + moveFrom * d::Length(toQ) +
             moveTo * d::Length(fromQ);
    return d::Cross(fromQ, toQ);
  };
  double error1 = 0.0;
  double error2 = 0.0;
  const double side1 = side(q1, &error1);
  const double side2 = side(q2, &error2);
  const bool clear1 = std::fabs(side1) > error1;
  const bool clear2 = std::fabs(side2) > error2;
  crossing.endsOnOppositeSides = clear1 && clear2 && (side1 < 0.0) != (side2 < 0.0);
  crossing.endsOnOneSide = clear1 && clear2 && (side1 < 0.0) == (side2 < 0.0);

  // RightPerpendicular(e) points away from p1 when startHeight > 0.
  const double length = d::Length(e);
  const double sign = startHeight > 0.0 ? -1.0 : 1.0;
  crossing.localFromNormal = {static_cast<float>(sign * e.y / length),
                              static_cast<float>(-sign * e.x / length)};
  return crossing;
}

// True when every coordinate that a thin cast of `input` against a-b placed by `transform` reads
// is 0 or of magnitude within [2^-20, 2^20], and the ray's maxFraction is not NaN: no difference,
// product or quotient of the cast then overflows, and none that a clean crossing needs
// underflows, so the bounds above hold.
inline bool ThinInputsAreTame(const RayInput& input, const Transform& transform, Vec2 a, Vec2 b) {
  const auto tame = [](float v) {
    const float magnitude = std::fabs(v);
    return magnitude == 0.0f || (magnitude >= 0x1p-20f && magnitude <= 0x1p20f);
  };
  const float values[] = {
      input.from.x,         input.from.y, input.to.x, input.to.y, transform.position.x,
      transform.position.y, a.x,          a.y,        b.x,        b.y};
  for (const float v : values) {
    if (!tame(v)) {
      return false;
    }
  }
  return std::fabs(transform.rotation.sine) <= 1.0f &&
         std::fabs(transform.rotation.cosine) <= 1.0f && !std::isnan(input.maxFraction);
}

}  // namespace planar

// Mass properties of polygons from arbitrary vertices, written directly or through the hull, at
// their decoded size and scaled by a power of two (up to 2^-128 and 2^128). The routine's answer
// is the plain fan integration's (the documented steps, repeated below) or, where that answer is
// impossible, the vertex average with no inertia; where a value of the plain integration
// overflows, it is the same for the vertices scaled down by the power of two that brings every
// coordinate below 1, scaled back. Checks that
// - for finite vertices no value of the answer is NaN;
// - the answer is one of those two, with the plain area and mass (at the scale that applies);
// - a plain answer that is possible by more than the rounding of the test for it stands, and one
//   impossible by as much does not;
// - a strictly convex polygon of moderate size gets finite values and no negative inertia, and a
//   centre in the box of its vertices unless it is the vertex average, from ComputeMassProperties
//   and ComputePolygonCentroid;
// - where the plain integration scales exactly with the power of two, so does the answer.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/trap.h"
#include "planar/collision/shapes/polygon_shape.h"

namespace {

using planar::Vec2;

// The fan integration about the vertex average at density 1, step for step as the documented
// algorithm forms it, with the values the tests for an impossible answer read.
struct PlainFan {
  Vec2 reference;
  Vec2 moment;  // first moment about the reference
  float signedArea;
  float secondMoment;  // about the reference
  float area;
  float inverseArea;
  Vec2 offset;  // centroid - reference
  Vec2 center;
  float inertia;
  float alongOffset;  // moment . offset, the routine's bound on the second moment
};

PlainFan Integrate(const Vec2* v, int32_t count) {
  PlainFan fan{};
  float sumX = 0.0f;
  float sumY = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    sumX += v[i].x;
    sumY += v[i].y;
  }
  const float inverseCount = 1.0f / static_cast<float>(count);
  fan.reference = {sumX * inverseCount, sumY * inverseCount};
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 e1 = v[i] - fan.reference;
    const Vec2 e2 = v[i + 1 < count ? i + 1 : 0] - fan.reference;
    const float twiceArea = (e2.y * e1.x) - (e1.y * e2.x);
    const float triangleArea = twiceArea * 0.5f;
    fan.signedArea += triangleArea;
    const float weight = triangleArea * (1.0f / 3.0f);
    fan.moment.x += (e2.x + e1.x) * weight;
    fan.moment.y += (e2.y + e1.y) * weight;
    const float intx2 = ((e2.x * e1.x) + (e1.x * e1.x)) + (e2.x * e2.x);
    const float inty2 = ((e2.y * e1.y) + (e1.y * e1.y)) + (e2.y * e2.y);
    fan.secondMoment += (twiceArea * (1.0f / 12.0f)) * (inty2 + intx2);
  }
  fan.area = std::fabs(fan.signedArea);
  fan.inverseArea = 1.0f / fan.area;
  fan.offset = {fan.moment.x * fan.inverseArea, fan.moment.y * fan.inverseArea};
  fan.center = fan.reference + fan.offset;
  const Vec2 c = fan.center;
  const Vec2 o = fan.offset;
  fan.inertia = fan.area * ((c.x * c.x + c.y * c.y) - (o.x * o.x + o.y * o.y)) + fan.secondMoment;
  fan.alongOffset = fan.moment.x * o.x + fan.moment.y * o.y;
  return fan;
}

// Whether a value of the plain integration overflowed: the area, moment . offset or the inertia
// (at density 1) is infinite or NaN, while 1 / area is finite where the area is.
bool Overflowed(const PlainFan& fan) {
  if (std::isfinite(fan.area) && !std::isfinite(fan.inverseArea)) {
    return false;
  }
  return !std::isfinite(fan.area) || !std::isfinite(fan.alongOffset) || !std::isfinite(fan.inertia);
}

// Bit for bit, except that all NaNs are alike: which operand's NaN an operation passes on is the
// compiler's choice of operand order.
bool Same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Whether `point` lies in the box of the vertices, bounds included (false for NaN).
bool InBox(Vec2 point, const Vec2* v, int32_t count) {
  Vec2 lower = v[0];
  Vec2 upper = v[0];
  for (int32_t i = 1; i < count; ++i) {
    lower = {v[i].x < lower.x ? v[i].x : lower.x, v[i].y < lower.y ? v[i].y : lower.y};
    upper = {v[i].x > upper.x ? v[i].x : upper.x, v[i].y > upper.y ? v[i].y : upper.y};
  }
  return lower.x <= point.x && point.x <= upper.x && lower.y <= point.y && point.y <= upper.y;
}

enum class Verdict { kPossible, kImpossible, kEither };

// Whether the plain answer is possible: a finite 1 / area, a centre in the box of the vertices,
// and an inertia about that centre (density times second moment - |moment|^2 / area, worked in
// double from the float sums) that is not negative. Within the rounding of the routine's own test
// of that moment (a few float roundings of |moment|^2 / area, below 8 units of 2^-24 of it, and
// 2^-146 for products that fall below the normal range) either answer may come out.
Verdict Judge(const PlainFan& fan, const Vec2* v, int32_t count) {
  if (!std::isfinite(fan.inverseArea) || !InBox(fan.center, v, count)) {
    return Verdict::kImpossible;
  }
  const double secondMoment = fan.secondMoment;
  const double alongOffset =
      (double(fan.moment.x) * fan.moment.x + double(fan.moment.y) * fan.moment.y) / fan.area;
  const double slack = 8.0 * std::ldexp(1.0, -24) * alongOffset + std::ldexp(1.0, -146);
  if (secondMoment - alongOffset > slack) {
    return Verdict::kPossible;
  }
  if (secondMoment - alongOffset < -slack) {
    return Verdict::kImpossible;
  }
  return Verdict::kEither;
}

// Strictly convex and counter-clockwise: every vertex lies strictly left of every edge it is not
// on, by more than the rounding of that orientation formed in double. The differences and
// products of floats neither overflow nor fall below the normal range there, and each step rounds
// at 2^-53, so the test is certain.
bool StrictlyConvex(const Vec2* v, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 a = v[i];
    const Vec2 b = v[i + 1 < count ? i + 1 : 0];
    for (int32_t j = 0; j < count; ++j) {
      if (j == i || j == (i + 1 < count ? i + 1 : 0)) {
        continue;
      }
      const Vec2 c = v[j];
      const double p = (double(b.x) - a.x) * (double(c.y) - a.y);
      const double q = (double(b.y) - a.y) * (double(c.x) - a.x);
      if (!(p - q > 4.0 * DBL_EPSILON * (std::fabs(p) + std::fabs(q)))) {
        return false;
      }
    }
  }
  return true;
}

// Every coordinate finite and at most 2^30 in size: the fan's values, fourth powers of at most
// 2^31 summed over eight triangles, then fit in a float.
bool ModerateSize(const Vec2* v, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!(std::fabs(v[i].x) <= 0x1p30f && std::fabs(v[i].y) <= 0x1p30f)) {
      return false;
    }
  }
  return true;
}

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Checks the routine's answer `mass` against `fan`, the plain integration of v[0 .. count)
// scaled by 2^exponent: the fan's answer or its fallback, scaled back. Returns whether the answer
// is the fallback.
bool CheckAgainst(const PlainFan& fan, const Vec2* v, int32_t count,
                  const planar::MassProperties& mass, int exponent) {
  auto up = [](float value, int power) { return std::ldexp(value, power); };
  if (!Same(mass.area, up(fan.area, 2 * exponent)) ||
      !Same(mass.mass, up(fan.area, 2 * exponent))) {
    planar::fuzz::Trap();
  }
  const bool standsPlain = Same(mass.center.x, up(fan.center.x, exponent)) &&
                           Same(mass.center.y, up(fan.center.y, exponent)) &&
                           Same(mass.inertia, up(fan.inertia, 4 * exponent));
  const bool fellBack = Same(mass.center.x, up(fan.reference.x, exponent)) &&
                        Same(mass.center.y, up(fan.reference.y, exponent)) && mass.inertia == 0.0f;
  if (!standsPlain && !fellBack) {
    planar::fuzz::Trap();
  }
  const Verdict verdict = Overflowed(fan) ? Verdict::kImpossible : Judge(fan, v, count);
  if ((verdict == Verdict::kPossible && !standsPlain) ||
      (verdict == Verdict::kImpossible && !fellBack)) {
    planar::fuzz::Trap();
  }
  return fellBack;
}

// Checks one polygon; returns its plain integration and the routine's answer.
void Check(const planar::PolygonShape& polygon, PlainFan* plain, planar::MassProperties* answer) {
  const Vec2* v = polygon.vertices;
  const int32_t count = polygon.count;
  polygon.ComputeMassProperties(answer, 1.0f);
  *plain = Integrate(v, count);
  const PlainFan& fan = *plain;
  const planar::MassProperties& mass = *answer;

  bool finiteVertices = true;
  float largest = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    finiteVertices = finiteVertices && Finite(v[i]);
    largest = std::fmax(largest, std::fmax(std::fabs(v[i].x), std::fabs(v[i].y)));
  }
  if (finiteVertices &&
      (std::isnan(mass.area) || std::isnan(mass.mass) || std::isnan(mass.center.x) ||
       std::isnan(mass.center.y) || std::isnan(mass.inertia))) {
    planar::fuzz::Trap();
  }
  bool fellBack = false;
  if (Overflowed(fan) && finiteVertices) {
    int exponent = 0;
    (void)std::frexp(largest, &exponent);
    Vec2 scaled[planar::kMaxPolygonVertices];
    for (int32_t i = 0; i < count; ++i) {
      scaled[i] = {std::ldexp(v[i].x, -exponent), std::ldexp(v[i].y, -exponent)};
    }
    fellBack = CheckAgainst(Integrate(scaled, count), scaled, count, mass, exponent);
  } else {
    fellBack = CheckAgainst(fan, v, count, mass, 0);
  }
  if (StrictlyConvex(v, count) && finiteVertices &&
      (!Finite(mass.center) || !(mass.inertia >= 0.0f) ||
       !(fellBack || InBox(mass.center, v, count)))) {
    planar::fuzz::Trap();
  }

  if (StrictlyConvex(v, count) && ModerateSize(v, count)) {
    // The vertex average, the answer for no usable area, is rounded itself and may lie an ulp
    // outside the box of a sliver that narrow.
    const Vec2 centroid = planar::ComputePolygonCentroid(v, count);
    const bool centroidIsAverage =
        Same(centroid.x, fan.reference.x) && Same(centroid.y, fan.reference.y);
    if (!Finite(mass.center) || !(fellBack || InBox(mass.center, v, count)) ||
        !std::isfinite(mass.mass) || !(mass.inertia >= 0.0f) || !std::isfinite(mass.inertia) ||
        !Finite(centroid) || !(centroidIsAverage || InBox(centroid, v, count))) {
      planar::fuzz::Trap();
    }
  }
}

// Whether every value of the plain integration is finite and scales exactly with 2^exponent.
bool ScalesExactly(const PlainFan& unit, const PlainFan& scaled, int exponent) {
  const float pairs[][2] = {
      {unit.reference.x, scaled.reference.x}, {unit.reference.y, scaled.reference.y},
      {unit.moment.x, scaled.moment.x},       {unit.moment.y, scaled.moment.y},
      {unit.signedArea, scaled.signedArea},   {unit.secondMoment, scaled.secondMoment},
      {unit.inverseArea, scaled.inverseArea}, {unit.offset.x, scaled.offset.x},
      {unit.offset.y, scaled.offset.y},       {unit.center.x, scaled.center.x},
      {unit.center.y, scaled.center.y},       {unit.inertia, scaled.inertia}};
  const int powers[] = {1, 1, 3, 3, 2, 4, -2, 1, 1, 1, 1, 4};
  for (int i = 0; i < 12; ++i) {
    if (!std::isfinite(pairs[i][1]) ||
        !Same(std::ldexp(pairs[i][0], powers[i] * exponent), pairs[i][1])) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar::fuzz::FuzzInput in(data, size);
  const bool throughHull = (in.Byte() & 1) != 0;
  const int32_t pointCount = 3 + in.Byte() % 6;
  Vec2 points[planar::kMaxPolygonVertices];
  for (int32_t i = 0; i < pointCount; ++i) {
    points[i] = in.Point();
  }
  planar::PolygonShape polygon;
  if (throughHull) {
    polygon.SetConvexHull(points, pointCount);
  } else {
    polygon.count = pointCount;
    for (int32_t i = 0; i < pointCount; ++i) {
      polygon.vertices[i] = points[i];
    }
  }
  // The fan's rounding depends on which vertex comes first.
  const int32_t start = in.Byte() % polygon.count;
  planar::PolygonShape turned = polygon;
  for (int32_t i = 0; i < polygon.count; ++i) {
    turned.vertices[i] = polygon.vertices[(i + start) % polygon.count];
  }
  int exponent = static_cast<int>(in.Byte() % 129) - 64;

  // Any density, for the sanitizers; then a further 64 binary orders either way, so that the
  // scaled polygon reaches the ends of the float range.
  const float density = in.Float();
  const uint8_t widen = in.Byte();
  exponent += widen == 0 ? 0 : (widen % 2 == 1 ? 64 : -64);

  PlainFan unitFan;
  planar::MassProperties unit;
  Check(turned, &unitFan, &unit);

  // The same polygon scaled by 2^exponent, where every coordinate scales exactly.
  planar::PolygonShape scaled = turned;
  for (int32_t i = 0; i < turned.count; ++i) {
    const Vec2 p = turned.vertices[i];
    scaled.vertices[i] = {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent)};
    if (!Same(std::ldexp(scaled.vertices[i].x, -exponent), p.x) ||
        !Same(std::ldexp(scaled.vertices[i].y, -exponent), p.y)) {
      return 0;
    }
  }
  PlainFan scaledFan;
  planar::MassProperties answer;
  Check(scaled, &scaledFan, &answer);
  if (Finite(unit.center) && std::isfinite(unit.inertia) &&
      ScalesExactly(unitFan, scaledFan, exponent) &&
      Judge(unitFan, turned.vertices, turned.count) != Verdict::kEither &&
      Judge(scaledFan, scaled.vertices, scaled.count) != Verdict::kEither) {
    if (!Same(answer.center.x, std::ldexp(unit.center.x, exponent)) ||
        !Same(answer.center.y, std::ldexp(unit.center.y, exponent)) ||
        !Same(answer.inertia, std::ldexp(unit.inertia, 4 * exponent))) {
      planar::fuzz::Trap();
    }
  }

  planar::MassProperties weighted;
  turned.ComputeMassProperties(&weighted, density);
  scaled.ComputeMassProperties(&weighted, density);
  return 0;
}

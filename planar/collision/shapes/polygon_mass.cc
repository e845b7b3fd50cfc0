// ComputePolygonCentroid and PolygonShape::ComputeMassProperties: integration over a fan of
// triangles about the average of the vertices.
#include <cmath>

#include "planar/collision/shapes/polygon_shape.h"

namespace planar {

namespace {

constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kOneTwelfth = 1.0f / 12.0f;

// The fan's reference point: the vertex sums, x and y apiece, times the reciprocal of the count.
Vec2 AverageOfVertices(const Vec2* vertices, int32_t count) {
  float sumX = 0.0f;
  float sumY = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    sumX += vertices[i].x;
    sumY += vertices[i].y;
  }
  const float inverseCount = 1.0f / static_cast<float>(count);
  return {sumX * inverseCount, sumY * inverseCount};
}

// Whether `point` lies in the axis-aligned box of vertices[0 .. count), bounds included; false for
// a NaN point. A centroid of an area always lies in it; one outside comes from
// dividing rounding noise by an area that is itself noise.
bool LiesInBoxOfVertices(Vec2 point, const Vec2* vertices, int32_t count) {
  Vec2 lower = vertices[0];
  Vec2 upper = vertices[0];
  // Plain comparisons, not std::fmin/fmax (a library call each): a NaN vertex gives a NaN area,
  // which fails before this box is consulted.
  for (int32_t i = 1; i < count; ++i) {
    const Vec2 v = vertices[i];
    lower = {v.x < lower.x ? v.x : lower.x, v.y < lower.y ? v.y : lower.y};
    upper = {v.x > upper.x ? v.x : upper.x, v.y > upper.y ? v.y : upper.y};
  }
  return lower.x <= point.x && point.x <= upper.x && lower.y <= point.y && point.y <= upper.y;
}

// The fan about the vertex average at density 1: the first and second moments about that
// reference point and the signed area.
struct Fan {
  Vec2 reference;
  Vec2 moment;
  float signedArea;
  float secondMoment;
};

Fan IntegrateFan(const Vec2* vertices, int32_t count) {
  Fan fan{AverageOfVertices(vertices, count), {0.0f, 0.0f}, 0.0f, 0.0f};
  // Each edge's start offset is the previous edge's end offset, the same subtraction.
  Vec2 e1 = vertices[0] - fan.reference;
  const Vec2 firstOffset = e1;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 e2 = i + 1 < count ? vertices[i + 1] - fan.reference : firstOffset;
    const float twiceArea = (e2.y * e1.x) - (e1.y * e2.x);
    const float triangleArea = twiceArea * 0.5f;
    fan.signedArea += triangleArea;
    const float weight = triangleArea * kOneThird;
    fan.moment.x += (e2.x + e1.x) * weight;
    fan.moment.y += (e2.y + e1.y) * weight;
    const float intx2 = ((e2.x * e1.x) + (e1.x * e1.x)) + (e2.x * e2.x);
    const float inty2 = ((e2.y * e1.y) + (e1.y * e1.y)) + (e2.y * e2.y);
    fan.secondMoment += (twiceArea * kOneTwelfth) * (inty2 + intx2);
    e1 = e2;
  }
  return fan;
}

enum class FanOutcome { kSettled, kOverflowed };

// Fills every field of `properties` from the fan of vertices[0 .. count) at `density`: the
// integrated answer, unless it is impossible, when the mass sits at the vertex average with no
// inertia. kOverflowed tells that a value of the integration at density 1 came out infinite or
// NaN while 1 / area is finite, so that neither answer can be trusted; `properties` then holds
// the second one.
FanOutcome SettleFan(const Fan& fan, const Vec2* vertices, int32_t count, float density,
                     MassProperties* properties) {
  const float area = std::fabs(fan.signedArea);
  const float mass = area * density;
  const float inverseArea = 1.0f / area;
  const Vec2 offset = {fan.moment.x * inverseArea, fan.moment.y * inverseArea};  // centroid - ref
  const Vec2 center = fan.reference + offset;
  // Parallel-axis rule through the centre of mass, from the reference point to the origin: the
  // inertia is mass * shift + second moment * density.
  const float shift =
      (center.x * center.x + center.y * center.y) - (offset.x * offset.x + offset.y * offset.y);
  // The inertia about the centre is density * (second moment - moment . offset).
  const float alongOffset = fan.moment.x * offset.x + fan.moment.y * offset.y;
  properties->mass = mass;
  properties->area = area;
  properties->center = fan.reference;  // no usable area: the mass sits at the vertex average
  properties->inertia = 0.0f;
  if (std::isfinite(area) && !std::isfinite(inverseArea)) {
    return FanOutcome::kSettled;
  }
  if (!std::isfinite(area) || !std::isfinite(alongOffset) ||
      !std::isfinite(area * shift + fan.secondMoment)) {
    return FanOutcome::kOverflowed;
  }
  // Impossible: a centre outside the box of the vertices, or a negative inertia about the centre
  // (NaN counts as negative). Counter-clockwise, only an area that is rounding noise gets either;
  // clockwise input always gets the second. Both sides of that test scale with the fourth power
  // of the size, so its verdict is the same at every power-of-two size where they are normal.
  if (!LiesInBoxOfVertices(center, vertices, count) || !(fan.secondMoment >= alongOffset)) {
    return FanOutcome::kSettled;
  }
  properties->center = center;
  properties->inertia = mass * shift + fan.secondMoment * density;
  return FanOutcome::kSettled;
}

}  // namespace

Vec2 ComputePolygonCentroid(const Vec2* vertices, int32_t count) {
  const Vec2 reference = AverageOfVertices(vertices, count);

  Vec2 moment = {0.0f, 0.0f};
  float signedArea = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 p1 = vertices[i];
    const Vec2 p2 = vertices[i + 1 < count ? i + 1 : 0];
    const Vec2 e1 = p1 - reference;
    const Vec2 e2 = p2 - reference;
    const float twiceArea = (e2.y * e1.x) - (e1.y * e2.x);
    const float triangleArea = twiceArea * 0.5f;
    signedArea += triangleArea;
    const float weight = triangleArea * kOneThird;
    // Absolute positions: the reference point is not added back below.
    moment.x += ((reference.x + p1.x) + p2.x) * weight;
    moment.y += ((reference.y + p1.y) + p2.y) * weight;
  }

  const float inverseArea = 1.0f / std::fabs(signedArea);
  const Vec2 centroid = {moment.x * inverseArea, moment.y * inverseArea};
  if (!std::isfinite(inverseArea) || !LiesInBoxOfVertices(centroid, vertices, count)) {
    return reference;  // no usable area (see ComputeMassProperties)
  }
  return centroid;
}

void PolygonShape::ComputeMassProperties(MassProperties* properties, float density) const {
  if (SettleFan(IntegrateFan(vertices, count), vertices, count, density, properties) ==
      FanOutcome::kSettled) {
    return;
  }
  // A sum of the fan overflowed. The same fan over the vertices scaled by a power of two that
  // brings every coordinate below 1 overflows nowhere and rounds alike, as long as no coordinate
  // falls below the normal floats; scaled back, its answer is the polygon's, or +inf where that
  // answer itself overflows.
  float largest = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    largest = std::fmax(largest, std::fmax(std::fabs(vertices[i].x), std::fabs(vertices[i].y)));
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y)) {
      return;  // nothing to scale: the answer for no usable area stands
    }
  }
  int exponent = 0;
  (void)std::frexp(largest, &exponent);  // largest = m * 2^exponent, m in [0.5, 1)
  Vec2 scaled[kMaxPolygonVertices];
  for (int32_t i = 0; i < count; ++i) {
    scaled[i] = {std::ldexp(vertices[i].x, -exponent), std::ldexp(vertices[i].y, -exponent)};
  }
  MassProperties small;
  (void)SettleFan(IntegrateFan(scaled, count), scaled, count, density, &small);
  properties->area = std::ldexp(small.area, 2 * exponent);
  properties->mass = std::ldexp(small.mass, 2 * exponent);
  properties->center = {std::ldexp(small.center.x, exponent), std::ldexp(small.center.y, exponent)};
  properties->inertia = std::ldexp(small.inertia, 4 * exponent);
}

}  // namespace planar

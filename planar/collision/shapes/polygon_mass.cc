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
  const Vec2 reference = AverageOfVertices(vertices, count);

  Vec2 moment = {0.0f, 0.0f};  // first moment about the reference point
  float signedArea = 0.0f;
  float secondMoment = 0.0f;  // about the reference point
  // Each edge's start offset is the previous edge's end offset, the same subtraction.
  Vec2 e1 = vertices[0] - reference;
  const Vec2 firstOffset = e1;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 e2 = i + 1 < count ? vertices[i + 1] - reference : firstOffset;
    const float twiceArea = (e2.y * e1.x) - (e1.y * e2.x);
    const float triangleArea = twiceArea * 0.5f;
    signedArea += triangleArea;
    const float weight = triangleArea * kOneThird;
    moment.x += (e2.x + e1.x) * weight;
    moment.y += (e2.y + e1.y) * weight;
    const float intx2 = ((e2.x * e1.x) + (e1.x * e1.x)) + (e2.x * e2.x);
    const float inty2 = ((e2.y * e1.y) + (e1.y * e1.y)) + (e2.y * e2.y);
    secondMoment += (twiceArea * kOneTwelfth) * (inty2 + intx2);
    e1 = e2;
  }

  const float area = std::fabs(signedArea);
  const float mass = area * density;
  const float inverseArea = 1.0f / area;
  const Vec2 offset = {moment.x * inverseArea, moment.y * inverseArea};  // centroid - reference
  const Vec2 center = reference + offset;
  properties->mass = mass;
  properties->area = area;
  // The result below stands unless it is impossible: no finite 1 / area, a centre outside the box
  // of the vertices, or a negative inertia about the centre. The inertia below, less
  // mass * |center|^2, is density * (second moment - |area| * |offset|^2), and |area| * offset is
  // the first moment, so it is negative when the second moment falls below moment . offset. Both
  // sides are formed at the fourth power of the polygon's size, the scale of the inertia itself,
  // so the verdict is the same at every power-of-two size at which the inertia is a normal float.
  // The second moment keeps its sign: clockwise input, outside the contract, sums a negative area
  // and second moment and fails, as does a counter-clockwise polygon whose area is rounding noise
  // that sums to a negative answer. Counter-clockwise, only an area that is rounding noise fails
  // a test.
  const bool negativeMomentAboutCenter = secondMoment < moment.x * offset.x + moment.y * offset.y;
  if (!std::isfinite(inverseArea) || !LiesInBoxOfVertices(center, vertices, count) ||
      negativeMomentAboutCenter) {
    // No usable area: the mass sits at the vertex average and has no inertia.
    properties->center = reference;
    properties->inertia = 0.0f;
    return;
  }

  properties->center = center;
  // Parallel-axis rule through the centre of mass, from the reference point to the origin.
  properties->inertia = mass * ((center.x * center.x + center.y * center.y) -
                                (offset.x * offset.x + offset.y * offset.y)) +
                        secondMoment * density;
}

}  // namespace planar

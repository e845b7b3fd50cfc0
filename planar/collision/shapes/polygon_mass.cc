// ComputePolygonCentroid and PolygonShape::ComputeMassProperties: integration over a fan of
// triangles about the average of the vertices.
#include <cmath>

#include "planar/collision/shapes/polygon_shape.h"

namespace planar {

namespace {

constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kOneTwelfth = 1.0f / 12.0f;

// A summed area at most this fraction of the summed magnitudes of the products that formed it is
// rounding noise: exactly collinear vertices leave below one kEpsilon of it, and a polygon that
// thin (width about a millionth of its length) has no centroid we could compute anyway.
constexpr float kAreaNoiseFraction = 4.0f * kEpsilon;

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

// 1 / area, or 0 when the polygon has no usable area: zero up to rounding (`productMagnitude`
// sums |e2.y*e1.x| + |e1.y*e2.x| over the fan), so small that the reciprocal overflows, or NaN.
// Dividing the moments by such an area would give infinite, NaN or arbitrary results.
float InverseOfUsableArea(float area, float productMagnitude) {
  if (!(area > kAreaNoiseFraction * productMagnitude)) {
    return 0.0f;
  }
  const float inverseArea = 1.0f / area;
  return std::isinf(inverseArea) ? 0.0f : inverseArea;
}

}  // namespace

Vec2 ComputePolygonCentroid(const Vec2* vertices, int32_t count) {
  const Vec2 reference = AverageOfVertices(vertices, count);

  Vec2 moment = {0.0f, 0.0f};
  float signedArea = 0.0f;
  float productMagnitude = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 p1 = vertices[i];
    const Vec2 p2 = vertices[i + 1 < count ? i + 1 : 0];
    const Vec2 e1 = p1 - reference;
    const Vec2 e2 = p2 - reference;
    const float twiceArea = (e2.y * e1.x) - (e1.y * e2.x);
    productMagnitude += std::fabs(e2.y * e1.x) + std::fabs(e1.y * e2.x);
    const float triangleArea = twiceArea * 0.5f;
    signedArea += triangleArea;
    const float weight = triangleArea * kOneThird;
    // Absolute positions: the reference point is not added back below.
    moment.x += ((reference.x + p1.x) + p2.x) * weight;
    moment.y += ((reference.y + p1.y) + p2.y) * weight;
  }

  const float inverseArea = InverseOfUsableArea(std::fabs(signedArea), productMagnitude);
  if (inverseArea == 0.0f) {
    return reference;
  }
  return {moment.x * inverseArea, moment.y * inverseArea};
}

void PolygonShape::ComputeMassProperties(MassProperties* properties, float density) const {
  const Vec2 reference = AverageOfVertices(vertices, count);

  Vec2 moment = {0.0f, 0.0f};  // first moment about the reference point
  float signedArea = 0.0f;
  float productMagnitude = 0.0f;
  float secondMoment = 0.0f;  // about the reference point
  // Each edge's start offset is the previous edge's end offset, the same subtraction.
  Vec2 e1 = vertices[0] - reference;
  const Vec2 firstOffset = e1;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 e2 = i + 1 < count ? vertices[i + 1] - reference : firstOffset;
    const float twiceArea = (e2.y * e1.x) - (e1.y * e2.x);
    productMagnitude += std::fabs(e2.y * e1.x) + std::fabs(e1.y * e2.x);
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
  const float inverseArea = InverseOfUsableArea(area, productMagnitude);
  properties->mass = mass;
  properties->area = area;
  if (inverseArea == 0.0f) {
    // No area to spread mass over: the mass (zero) sits at the vertex average and has no inertia.
    // The fan's second moment is left out because its triangles cancel only up to rounding.
    properties->center = reference;
    properties->inertia = 0.0f;
    return;
  }

  const Vec2 offset = {moment.x * inverseArea, moment.y * inverseArea};  // centroid - reference
  const Vec2 center = reference + offset;
  properties->center = center;
  // Parallel-axis rule through the centre of mass, from the reference point to the origin.
  properties->inertia = mass * ((center.x * center.x + center.y * center.y) -
                                (offset.x * offset.x + offset.y * offset.y)) +
                        secondMoment * density;
}

}  // namespace planar

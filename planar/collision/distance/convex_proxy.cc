/*
 * Fills a ConvexProxy from a shape record and answers its support query. Bind switches on the
 * shape's type code. It points `vertices` into the record itself, or, for one polyline child, at
 * the proxy's own two-point buffer. FarthestVertex then scans those vertices in order for the
 * largest projection on a direction.
 */
#include "planar/collision/distance/convex_proxy.h"

#include <cassert>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"

namespace planar {

void ConvexProxy::Bind(const Shape* shape, int32_t index) {
  switch (shape->type) {
    case ShapeType::Circle: {
      // The cast relies on the type code matching the record's actual derived type.
      const auto* circle = static_cast<const CircleShape*>(shape);
      vertices = &circle->center;
      count = 1;
      radius = circle->radius;
      break;
    }
    case ShapeType::Segment: {
      const auto* segment = static_cast<const SegmentShape*>(shape);
      // `end` directly follows `start`, so the two read as an array of two points.
      assert(&segment->start + 1 == &segment->end);
      vertices = &segment->start;
      count = 2;
      radius = segment->radius;
      break;
    }
    case ShapeType::Capsule: {
      const auto* capsule = static_cast<const CapsuleShape*>(shape);
      assert(&capsule->start + 1 == &capsule->end);
      vertices = &capsule->start;
      count = 2;
      radius = capsule->radius;
      break;
    }
    case ShapeType::Polygon: {
      const auto* polygon = static_cast<const PolygonShape*>(shape);
      vertices = polygon->vertices;
      count = polygon->count;
      radius = polygon->radius;
      break;
    }
    case ShapeType::Polyline: {
      const auto* polyline = static_cast<const PolylineShape*>(shape);
      assert(0 <= index && index < polyline->count);
      // Copying the two ends makes even the wrapping last child a contiguous pair, which pointing
      // into the polyline's vertices could not give.
      buffer[0] = polyline->vertices[index];
      // Example: with a count of 4, index 3 pairs vertex 3 with vertex 0.
      buffer[1] =
          index + 1 < polyline->count ? polyline->vertices[index + 1] : polyline->vertices[0];
      vertices = buffer;
      count = 2;
      radius = polyline->radius;
      break;
    }
    // Unknown type codes write no field.
    default:
      break;
  }
}

int32_t ConvexProxy::FarthestVertex(Vec2 direction) const {
  int32_t best = 0;
  // vertices[0] is read before the count test, so even count 0 reads one vertex and returns 0.
  float bestValue = Dot(vertices[0], direction);
  if (count <= 1) {
    return 0;
  }
  for (int32_t i = 1; i < count; ++i) {
    const float value = Dot(vertices[i], direction);
    // Strictly greater: the first maximum wins and a NaN value never takes over.
    if (value > bestValue) {
      best = i;
      bestValue = value;
    }
  }
  return best;
}

}  // namespace planar

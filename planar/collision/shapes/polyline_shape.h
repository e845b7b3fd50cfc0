// PolylineShape: a run of segments through an owned vertex array, open or closed into a loop.
// Each segment is a child; child queries treat it as a SegmentShape with the polyline's radius.
// The point test and mass properties answer for the whole shape.
#pragma once

#include "planar/collision/shapes/segment_shape.h"
#include "planar/collision/shapes/shape.h"

namespace planar {

class PolylineShape final : public Shape {
 public:
  // type Polyline, radius = shapeSkin as read now, no vertices (count 0, ChildCount() -1),
  // neighbour vertices (0, 0) and both flags false.
  PolylineShape();
  // Returns the vertex array through FreeMemory (null included), leaving vertices null, count 0.
  ~PolylineShape() override;
  // Not copyable: Clone makes a deep copy.
  PolylineShape(const PolylineShape&) = delete;
  PolylineShape& operator=(const PolylineShape&) = delete;

  // Closes the n points (local frame) into a loop: count = n + 1 with the first point repeated at
  // the end, n children, prevVertex = the last point and nextVertex = the second, both flags set.
  // With n < 3 nothing changes. A vertex array held from an earlier call is released; `points`
  // may point into it.
  void MakeLoop(const Vec2* points, int32_t n);
  // An open run through the n >= 0 points (local frame): count = n, n - 1 children, neighbour
  // vertices (0, 0) and both flags false. A vertex array held from an earlier call is released;
  // `points` may point into it.
  void MakeOpen(const Vec2* points, int32_t n);
  // Writes child `index` (0 to count - 2) into the constructed `segment`: type, radius, end
  // points, and its neighbours (the adjacent vertices, or the polyline's own neighbour vertices
  // and flags at either end of the array).
  void GetChildSegment(SegmentShape* segment, int32_t index) const;

  // See Shape::Clone. The copy owns a vertex array of its own.
  [[nodiscard]] Shape* Clone(SmallBlockAllocator* allocator) const override;
  // count - 1, with no lower bound: -1 for a polyline without vertices.
  [[nodiscard]] int32_t ChildCount() const override;
  // See Shape::ContainsPoint. Inside means within |radius - shapeSkin| of some child, boundary
  // included; with fewer than two vertices no point is inside.
  [[nodiscard]] bool ContainsPoint(const Transform& transform, Vec2 point) const override;
  // See Shape::RayCast. Child `childIndex` (0 to count - 1; count - 1 is the segment from the last
  // vertex back to vertex 0) cast as a SegmentShape with the polyline's radius, thin or rounded.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;
  // See Shape::ComputeBounds. Child `childIndex` as in RayCast.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;
  // See Shape::ComputeMassProperties. Every field 0, the centre included.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2* vertices;      // owned, local frame; null while the polyline holds none
  int32_t count;       // number of vertices
  Vec2 prevVertex;     // neighbour before vertex 0; meaningful only when hasPrevVertex
  Vec2 nextVertex;     // neighbour after the last vertex; meaningful only when hasNextVertex
  bool hasPrevVertex;  // the caller may set the neighbours of an open polyline directly
  bool hasNextVertex;
};

}  // namespace planar

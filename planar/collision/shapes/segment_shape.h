// SegmentShape: a straight piece start-end in the local frame, optionally with neighbour
// vertices. Thin (radius <= shapeSkin) it is cast against as the bare piece; rounded, as a capsule
// of radius (radius - shapeSkin). Its point test always uses the full radius.
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

class SegmentShape final : public Shape {
 public:
  // type Segment, radius = shapeSkin as read now, start = end = (0, 0), neighbour vertices (0, 0)
  // and both flags false. The caller sets the fields directly.
  SegmentShape();

  // See Shape::Clone. Copies every field, the neighbour vertices and flags included.
  [[nodiscard]] Shape* Clone(SmallBlockAllocator* allocator) const override;
  // One: the segment is a single piece and ignores child indices.
  [[nodiscard]] int32_t ChildCount() const override;
  // See Shape::ContainsPoint. Inside means within the full `radius` of the piece (not
  // radius - shapeSkin), boundary included.
  [[nodiscard]] bool ContainsPoint(const Transform& transform, Vec2 point) const override;
  // See Shape::RayCast. Thin: the first crossing of the bare piece from either side, the normal
  // facing the ray's start. Rounded: the capsule of radius (radius - shapeSkin) around the piece,
  // which a ray starting inside or on it misses. shapeSkin is read at every call; `childIndex` is
  // ignored.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;
  // See Shape::ComputeBounds. `childIndex` is ignored.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;
  // See Shape::ComputeMassProperties. Mass, inertia and area 0; the centre is the midpoint.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 start;       // first end point, local frame
  Vec2 end;         // second end point, local frame
  Vec2 prevVertex;  // neighbour before start, local frame; meaningful only when hasPrevVertex
  Vec2 nextVertex;  // neighbour after end, local frame; meaningful only when hasNextVertex
  bool hasPrevVertex;
  bool hasNextVertex;
};

}  // namespace planar

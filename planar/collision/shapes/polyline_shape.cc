#include "planar/collision/shapes/polyline_shape.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/common/settings.h"
#include "planar/platform/memory.h"

namespace planar {

namespace {

// A block of `count` vertices from AllocateMemory, filled from `source`.
Vec2* CopyVertices(const Vec2* source, int32_t count) {
  auto* copy = static_cast<Vec2*>(AllocateMemory(count * static_cast<int32_t>(sizeof(Vec2))));
  std::copy_n(source, count, copy);
  return copy;
}

// The end vertex of child `index` of a polyline with `count` vertices: the next vertex, or
// vertex 0 after the last one.
int32_t ChildEnd(int32_t index, int32_t count) {
  return index + 1 == count ? 0 : index + 1;
}

}  // namespace

// The neighbour vertices are zeroed as well, so that a polyline is never read (or cloned)
// uninitialised.
PolylineShape::PolylineShape()
    : Shape(ShapeType::Polyline, shapeSkin),
      vertices(nullptr),
      count(0),
      prevVertex{0.0f, 0.0f},
      nextVertex{0.0f, 0.0f},
      hasPrevVertex(false),
      hasNextVertex(false) {}

PolylineShape::~PolylineShape() {
  FreeMemory(vertices);
  vertices = nullptr;
  count = 0;
}

void PolylineShape::MakeLoop(const Vec2* points, int32_t n) {
  if (n < 3) {
    return;
  }
  // The old array goes only after the copy: `points` may lie in it.
  Vec2* const oldVertices = vertices;
  count = n + 1;
  vertices = static_cast<Vec2*>(AllocateMemory(count * static_cast<int32_t>(sizeof(Vec2))));
  std::copy_n(points, n, vertices);
  vertices[n] = vertices[0];
  FreeMemory(oldVertices);

  prevVertex = vertices[count - 2];
  nextVertex = vertices[1];
  hasPrevVertex = true;
  hasNextVertex = true;
}

void PolylineShape::MakeOpen(const Vec2* points, int32_t n) {
  assert(n >= 0);
  // The old array goes only after the copy: `points` may lie in it.
  Vec2* const oldVertices = vertices;
  count = n;
  vertices = CopyVertices(points, n);
  FreeMemory(oldVertices);

  prevVertex = {0.0f, 0.0f};
  nextVertex = {0.0f, 0.0f};
  hasPrevVertex = false;
  hasNextVertex = false;
}

void PolylineShape::GetChildSegment(SegmentShape* segment, int32_t index) const {
  assert(0 <= index && index <= count - 2);
  segment->type = ShapeType::Segment;
  segment->radius = radius;
  segment->start = vertices[index];
  segment->end = vertices[index + 1];
  if (index > 0) {
    segment->prevVertex = vertices[index - 1];
    segment->hasPrevVertex = true;
  } else {
    segment->prevVertex = prevVertex;
    segment->hasPrevVertex = hasPrevVertex;
  }
  if (index < count - 2) {
    segment->nextVertex = vertices[index + 2];
    segment->hasNextVertex = true;
  } else {
    segment->nextVertex = nextVertex;
    segment->hasNextVertex = hasNextVertex;
  }
}

Shape* PolylineShape::Clone(SmallBlockAllocator* allocator) const {
  void* storage = allocator->Allocate(static_cast<int32_t>(sizeof(PolylineShape)));
  auto* clone = new (storage) PolylineShape();
  clone->radius = radius;
  clone->count = count;
  clone->vertices = CopyVertices(vertices, count);
  clone->prevVertex = prevVertex;
  clone->nextVertex = nextVertex;
  clone->hasPrevVertex = hasPrevVertex;
  clone->hasNextVertex = hasNextVertex;
  return clone;
}

int32_t PolylineShape::ChildCount() const {
  return count - 1;
}

bool PolylineShape::ContainsPoint(const Transform& transform, Vec2 point) const {
  // Not clamped: below the skin the difference is negative and only its square counts.
  const float reach = radius - shapeSkin;
  const Vec2 local = transform.ApplyInverse(point);
  for (int32_t i = 0; i < count - 1; ++i) {
    const Vec2 nearest = NearestPointOnSegment(local, vertices[i], vertices[i + 1]);
    const Vec2 d = nearest - local;
    if (reach * reach >= d.x * d.x + d.y * d.y) {
      return true;
    }
  }
  return false;
}

bool PolylineShape::RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
                            int32_t childIndex) const {
  assert(0 <= childIndex && childIndex < count);
  SegmentShape child;
  child.radius = radius;
  child.start = vertices[childIndex];
  child.end = vertices[ChildEnd(childIndex, count)];
  return child.RayCast(hit, input, transform, 0);
}

void PolylineShape::ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                                  bool includeMargin) const {
  assert(0 <= childIndex && childIndex < count);
  // The box of a stack capsule over the child that carries the margin as its radius.
  CapsuleShape capsule;
  capsule.SetEndpoints(includeMargin ? BoundsMargin() : 0.0f, vertices[childIndex],
                       vertices[ChildEnd(childIndex, count)]);
  capsule.ComputeBounds(box, transform, 0, false);
}

void PolylineShape::ComputeMassProperties(MassProperties* properties, float /*density*/) const {
  properties->mass = 0.0f;
  properties->center = {0.0f, 0.0f};
  properties->inertia = 0.0f;
  properties->area = 0.0f;
}

}  // namespace planar

// Shape: the common base of the five collision shape kinds, the record its mass operation fills
// (MassProperties; the ray records RayInput and RayHit come with planar/common/ray.h) and the
// shared bounds margin. Every kind answers every
// operation; ray casts write their RayHit only on a hit.
#pragma once

#include <cstdint>

#include "planar/common/geometry.h"
#include "planar/common/ray.h"
#include "planar/platform/small_block_allocator.h"

namespace planar {

enum class ShapeType : int32_t { Circle = 0, Segment = 1, Polygon = 2, Polyline = 3, Capsule = 4 };

// Mass properties of a shape for a given density.
struct MassProperties {
  float mass;     // density times area (0 for segments and polylines)
  Vec2 center;    // centre of mass, local frame
  float inertia;  // rotational inertia about the local origin, not about `center`
  float area;     // geometric area, without density
};

class Shape {
 public:
  virtual ~Shape();

  // A new shape of the same kind and values in storage from `allocator`, whose radius is this
  // shape's (not shapeSkin). Destroy it in place and give its storage back to the allocator.
  [[nodiscard]] virtual Shape* Clone(SmallBlockAllocator* allocator) const = 0;

  // Number of children; valid child indices are 0 to ChildCount() - 1.
  [[nodiscard]] virtual int32_t ChildCount() const = 0;

  // True when the world `point` lies inside the shape or on its boundary; false for NaN input.
  [[nodiscard]] virtual bool ContainsPoint(const Transform& transform, Vec2 point) const = 0;

  // Casts the world ray `input` against child `childIndex` of the shape placed by `transform`.
  // True when the ray meets it at a fraction f with 0 <= f <= input.maxFraction; then `hit` holds
  // the world unit normal and f. On a miss `hit` is left untouched.
  // Every kind keeps this for every input: a hit's f is finite and within [0, maxFraction], and
  // its normal is finite and of unit length (up to rounding, given a unit rotation in
  // `transform`), except that a normal shorter than kEpsilon (from a piece or radius that short)
  // is left as it is, as Vec2::Normalize leaves it. Where no such answer can be formed, the cast
  // misses: where the arithmetic overflows (coordinates whose products pass the float range),
  // where the normal comes out zero (a zero radius, or huge coordinates whose difference rounds
  // away), and for a ray with a NaN coordinate or maxFraction.
  virtual bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
                       int32_t childIndex) const = 0;

  // The world box of child `childIndex`. For segments, polylines and polygons `includeMargin`
  // grows the box of the bare vertices by BoundsMargin() on every side; circles and capsules
  // always enclose their full radius.
  virtual void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                             bool includeMargin) const = 0;

  // Fills every field of `properties` for the given density (mass per unit area).
  virtual void ComputeMassProperties(MassProperties* properties, float density) const = 0;

  // The margin around bounds when includeMargin is set: radius while radius <= shapeSkin,
  // otherwise radius - shapeSkin.
  [[nodiscard]] virtual float BoundsMargin() const;

  ShapeType type;
  float radius;

 protected:
  Shape(ShapeType shapeType, float shapeRadius) : type(shapeType), radius(shapeRadius) {}
  Shape(const Shape&) = default;
  Shape& operator=(const Shape&) = default;
};

}  // namespace planar

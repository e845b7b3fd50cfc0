// Builds one shape of any kind from arbitrary bytes, through every set-up routine, and asks it
// every virtual operation of Shape, including Clone into a small block allocator.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/shape_builder.h"
#include "planar/common/settings.h"
#include "planar/platform/small_block_allocator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar::fuzz::FuzzInput in(data, size);
  const float savedSkin = planar::shapeSkin;
  if (in.Byte() & 1) {
    planar::shapeSkin = in.Float();
  }

  planar::fuzz::AnyShape any;
  any.Build(in);
  const planar::Shape& shape = *any.active;

  if (shape.type == planar::ShapeType::Polyline) {
    planar::SegmentShape child;
    for (int32_t i = 0; i < shape.ChildCount(); ++i) {
      any.polyline.GetChildSegment(&child, i);
    }
  }
  if (shape.type == planar::ShapeType::Polygon) {
    planar::PolygonShape copy;
    copy = any.polygon;
    static_cast<void>(planar::ComputePolygonCentroid(copy.vertices, copy.count));
  }

  const planar::Transform placement = in.Placement();
  const planar::RayInput ray{in.Point(), in.Point(), in.Float()};
  const bool includeMargin = (in.Byte() & 1) != 0;
  const planar::Vec2 probe = in.Point();

  static_cast<void>(shape.ContainsPoint(placement, probe));
  static_cast<void>(shape.BoundsMargin());
  planar::MassProperties mass{};
  shape.ComputeMassProperties(&mass, in.Float());

  for (int32_t child = 0; child < shape.ChildCount(); ++child) {
    planar::RayHit hit{};
    static_cast<void>(shape.RayCast(&hit, ray, placement, child));
    planar::Aabb box{};
    shape.ComputeBounds(&box, placement, child, includeMargin);
  }

  planar::SmallBlockAllocator allocator;
  planar::Shape* copy = shape.Clone(&allocator);
  static_cast<void>(copy->ContainsPoint(placement, probe));
  copy->~Shape();  // storage goes back with the allocator

  planar::shapeSkin = savedSkin;
  return 0;
}

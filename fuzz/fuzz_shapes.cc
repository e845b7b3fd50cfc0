// Builds one shape of any kind from arbitrary bytes, through every set-up routine, and asks it
// every operation of the shape table, including Clone into a small block allocator.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "planar/planar.h"

namespace {

using planar::fuzz::FuzzInput;

void Exercise(const planar::Shape& shape, FuzzInput& in) {
  const planar::Transform placement = in.Placement();
  const planar::RayInput ray{in.Point(), in.Point(), in.Float()};
  const bool includeMargin = (in.Byte() & 1) != 0;
  const planar::Vec2 probe = in.Point();

  static_cast<void>(shape.ContainsPoint(placement, probe));
  static_cast<void>(shape.BoundsMargin());
  planar::MassProperties mass{};
  shape.ComputeMassProperties(&mass, in.Float());

  const int32_t children = shape.ChildCount();
  for (int32_t child = 0; child < children; ++child) {
    planar::RayHit hit{};
    static_cast<void>(shape.RayCast(&hit, ray, placement, child));
    planar::Aabb box{};
    shape.ComputeBounds(&box, placement, child, includeMargin);
  }

  planar::SmallBlockAllocator allocator;
  planar::Shape* copy = shape.Clone(&allocator);
  static_cast<void>(copy->ContainsPoint(placement, probe));
  copy->~Shape();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t skinChoice = in.Byte();
  const float savedSkin = planar::shapeSkin;
  if (skinChoice & 1) {
    planar::shapeSkin = in.Float();
  }

  switch (in.Byte() % 8) {
    case 0: {
      planar::CircleShape circle;
      circle.radius = in.Float();
      circle.center = in.Point();
      Exercise(circle, in);
      break;
    }
    case 1: {
      planar::SegmentShape segment;
      segment.radius = in.Float();
      segment.start = in.Point();
      segment.end = in.Point();
      Exercise(segment, in);
      break;
    }
    case 2: {
      planar::CapsuleShape capsule;
      switch (in.Byte() % 3) {
        case 0:
          capsule.SetLength(in.Float(), in.Float());
          break;
        case 1: {
          const float radius = in.Float();
          const float length = in.Float();
          const planar::Vec2 center = in.Point();
          capsule.SetOriented(radius, length, center, in.Float());
          break;
        }
        default: {
          const float radius = in.Float();
          const planar::Vec2 start = in.Point();
          capsule.SetEndpoints(radius, start, in.Point());
          break;
        }
      }
      Exercise(capsule, in);
      break;
    }
    case 3:
    case 4: {
      planar::PolylineShape polyline;
      polyline.radius = in.Float();
      // Two set-ups in a row: the second must release the first array.
      for (int round = 0; round < 2; ++round) {
        planar::Vec2 points[16];
        const int32_t n = in.Int(0, 16);
        for (int32_t i = 0; i < n; ++i) {
          points[i] = in.Point();
        }
        if (in.Byte() & 1) {
          polyline.MakeLoop(points, n);
        } else if (n >= 2) {
          polyline.MakeOpen(points, n);
        }
      }
      planar::SegmentShape child;
      for (int32_t i = 0; i < polyline.ChildCount(); ++i) {
        polyline.GetChildSegment(&child, i);
      }
      Exercise(polyline, in);
      break;
    }
    default: {
      planar::PolygonShape polygon;
      polygon.radius = in.Float();
      switch (in.Byte() % 4) {
        case 0:
          polygon.SetBox(in.Float(), in.Float());
          break;
        case 1: {
          const float halfWidth = in.Float();
          const float halfHeight = in.Float();
          const planar::Vec2 center = in.Point();
          polygon.SetOrientedBox(halfWidth, halfHeight, center, in.Float());
          break;
        }
        case 2: {
          const planar::Vec2 a = in.Point();
          polygon.SetSegment(a, in.Point());
          break;
        }
        default: {
          planar::Vec2 points[12];
          const int32_t n = in.Int(0, 12);
          for (int32_t i = 0; i < n; ++i) {
            points[i] = in.Point();
          }
          polygon.SetConvexHull(points, n);
          break;
        }
      }
      planar::PolygonShape copy;
      copy = polygon;
      static_cast<void>(planar::ComputePolygonCentroid(copy.vertices, copy.count));
      Exercise(copy, in);
      break;
    }
  }

  planar::shapeSkin = savedSkin;
  return 0;
}

// Decodes one shape of any kind from fuzzer bytes, through each kind's set-up routines.
#pragma once

#include "fuzz/fuzz_input.h"
#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"

namespace planar::fuzz {

// Holds one shape of each kind; `active` points at the one that was built.
struct AnyShape {
  // Each kind keeps its own member, so Build writes only the chosen one and the others stay
  // default-constructed.
  CircleShape circle;
  SegmentShape segment;
  CapsuleShape capsule;
  PolylineShape polyline;
  PolygonShape polygon;
  // Null until Build runs; every branch of Build sets it.
  const Shape* active = nullptr;

  void Build(FuzzInput& in) {
    // Of the eight values 0 to 7, three pick a single kind each, 3 and 4 both pick a polyline, and
    // 5 to 7 pick a polygon.
    switch (in.Byte() % 8) {
      case 0:
        // The circle has no set-up routine: its fields take the raw floats, whatever their sign or
        // value.
        circle.radius = in.Float();
        circle.center = in.Point();
        active = &circle;
        break;
      case 1:
        segment.radius = in.Float();
        segment.start = in.Point();
        segment.end = in.Point();
        active = &segment;
        break;
      case 2:
        BuildCapsule(in);
        active = &capsule;
        break;
      case 3:
      case 4:
        BuildPolyline(in);
        active = &polyline;
        break;
      default:
        BuildPolygon(in);
        active = &polygon;
        break;
    }
  }

 private:
  void BuildCapsule(FuzzInput& in) {
    switch (in.Byte() % 3) {
      case 0: {
        // Each argument is read into a local first because the order in which function arguments
        // are evaluated is unspecified, and that order decides which bytes go to which parameter.
        const float radius = in.Float();
        capsule.SetLength(radius, in.Float());
        break;
      }
      case 1: {
        const float radius = in.Float();
        const float length = in.Float();
        const Vec2 center = in.Point();
        capsule.SetOriented(radius, length, center, in.Float());
        break;
      }
      default: {
        const float radius = in.Float();
        const Vec2 start = in.Point();
        capsule.SetEndpoints(radius, start, in.Point());
        break;
      }
    }
  }

  void BuildPolyline(FuzzInput& in) {
    polyline.radius = in.Float();
    // Up to two set-ups in a row: a second one must release the first array.
    const int rounds = 1 + (in.Byte() & 1);
    for (int round = 0; round < rounds; ++round) {
      Vec2 points[16];
      // Only the first n entries of points are written.
      const int32_t n = in.Int(0, 16);
      for (int32_t i = 0; i < n; ++i) {
        points[i] = in.Point();
      }
      // A loop is made for any n, zero and one included; an open chain needs two points, and
      // otherwise this round leaves the polyline as it was.
      if (in.Byte() & 1) {
        polyline.MakeLoop(points, n);
      } else if (n >= 2) {
        polyline.MakeOpen(points, n);
      }
    }
  }

  void BuildPolygon(FuzzInput& in) {
    polygon.radius = in.Float();
    switch (in.Byte() % 4) {
      case 0: {
        const float halfWidth = in.Float();
        polygon.SetBox(halfWidth, in.Float());
        break;
      }
      case 1: {
        const float halfWidth = in.Float();
        const float halfHeight = in.Float();
        const Vec2 center = in.Point();
        polygon.SetOrientedBox(halfWidth, halfHeight, center, in.Float());
        break;
      }
      case 2: {
        const Vec2 a = in.Point();
        polygon.SetSegment(a, in.Point());
        break;
      }
      default: {
        Vec2 points[12];
        // n may be zero, so the hull set-up also sees empty input.
        const int32_t n = in.Int(0, 12);
        for (int32_t i = 0; i < n; ++i) {
          points[i] = in.Point();
        }
        polygon.SetConvexHull(points, n);
        break;
      }
    }
  }
};

}  // namespace planar::fuzz

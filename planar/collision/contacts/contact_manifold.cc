/*
 * Turns a contact manifold stored in the bodies' local frames into a world normal, world points
 * and signed separations, and clips a two-point contact segment against one side plane. Build uses
 * the manifold's kind to pick which body carries the reference feature and moves each point with
 * that body's transform. It then pushes the point out to both shape surfaces by the radii and
 * stores the midpoint and the gap along the normal. ClipAgainstPlane is independent of Build and
 * shares no state with it: it keeps the inner ends of a segment and adds one tagged crossing
 * point.
 */
#include "planar/collision/contacts/contact_manifold.h"

#include <cassert>

namespace planar {

void WorldContact::Build(const ContactManifold& manifold, const Transform& xfA, float radiusA,
                         const Transform& xfB, float radiusB) {
  // An empty manifold returns before `normal` is written, so the whole contact keeps its earlier
  // contents.
  if (manifold.pointCount == 0) {
    return;
  }
  assert(manifold.pointCount <= 2);

  switch (manifold.kind) {
    case ManifoldKind::Circles: {
      // Coincident centres give `between` no direction, so (1, 0) stays unless the squared
      // distance exceeds kEpsilonSq.
      normal = {1.0f, 0.0f};
      const Vec2 centerA = xfA.Apply(manifold.localPoint);
      const Vec2 centerB = xfB.Apply(manifold.points[0].localPoint);
      const Vec2 between = centerB - centerA;
      if (between.LengthSquared() > kEpsilonSq) {
        normal = between;
        normal.Normalize();
      }
      // A's surface lies one radius forward from its centre and B's one radius back. Example:
      // centres (0, 0) and (3, 0) with radii 1 put the surfaces at x = 1 and x = 2, giving point
      // (1.5, 0) and separation 1.
      const Vec2 surfaceA = centerA + radiusA * normal;
      const Vec2 surfaceB = centerB - radiusB * normal;
      points[0] = 0.5f * (surfaceA + surfaceB);
      separations[0] = Dot(surfaceB - surfaceA, normal);
      break;
    }
    case ManifoldKind::FaceOnA: {
      normal = xfA.rotation.Rotate(manifold.localNormal);
      const Vec2 planePoint = xfA.Apply(manifold.localPoint);
      for (int32_t i = 0; i < manifold.pointCount; ++i) {
        const Vec2 clipPoint = xfB.Apply(manifold.points[i].localPoint);
        // The clip point's distance in front of A's face is removed, which puts it on the plane,
        // and then it is moved radiusA further along the normal.
        const Vec2 surfaceA = clipPoint + (radiusA - Dot(clipPoint - planePoint, normal)) * normal;
        const Vec2 surfaceB = clipPoint - radiusB * normal;
        points[i] = 0.5f * (surfaceA + surfaceB);
        separations[i] = Dot(surfaceB - surfaceA, normal);
      }
      break;
    }
    case ManifoldKind::FaceOnB: {
      const Vec2 faceNormal = xfB.rotation.Rotate(manifold.localNormal);
      const Vec2 planePoint = xfB.Apply(manifold.localPoint);
      normal = faceNormal;
      for (int32_t i = 0; i < manifold.pointCount; ++i) {
        const Vec2 clipPoint = xfA.Apply(manifold.points[i].localPoint);
        const Vec2 surfaceB =
            clipPoint + (radiusB - Dot(clipPoint - planePoint, faceNormal)) * faceNormal;
        const Vec2 surfaceA = clipPoint - radiusA * faceNormal;
        points[i] = 0.5f * (surfaceA + surfaceB);
        // Here faceNormal points out of B, so the gap is taken as A minus B. The mirrored FaceOnA
        // contact then gets the same separations before the normal is flipped.
        separations[i] = Dot(surfaceA - surfaceB, faceNormal);
      }
      // Stored from A toward B; the separations above already follow that sign.
      normal = -normal;
      break;
    }
    default:
      break;
  }
}

int32_t ClipAgainstPlane(ClipPoint out[2], const ClipPoint in[2], Vec2 normal, float offset,
                         int32_t vertexIndexA) {
  assert(out != in);
  const float distance0 = Dot(normal, in[0].point) - offset;
  const float distance1 = Dot(normal, in[1].point) - offset;

  int32_t count = 0;
  // The two tests are independent, so kept ends stay in input order. A NaN distance fails every
  // comparison, so that end is dropped and its product adds no crossing.
  if (distance0 <= 0.0f) {
    out[count++] = in[0];
  }
  if (distance1 <= 0.0f) {
    out[count++] = in[1];
  }

  // Strictly opposite sides: an end on the plane is already kept and adds no crossing.
  if (distance0 * distance1 < 0.0f) {
    // The distances have strictly opposite signs, so the denominator is nonzero and t lies in (0,
    // 1). Example: distances -2 and 2 give t = 0.5.
    const float t = distance0 / (distance0 - distance1);
    out[count].point = in[0].point + t * (in[1].point - in[0].point);
    out[count].key = {static_cast<uint8_t>(vertexIndexA), in[0].key.indexB,
                      static_cast<uint8_t>(FeatureKind::Vertex),
                      static_cast<uint8_t>(FeatureKind::Face)};
    ++count;
  }
  return count;
}

}  // namespace planar

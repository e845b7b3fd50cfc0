/*
 * Gives the shape base its out-of-line destructor and the bounds margin, which reads shapeSkin
 * afresh at every call.
 */
#include "planar/collision/shapes/shape.h"

#include "planar/common/settings.h"

namespace planar {

Shape::~Shape() = default;

float Shape::BoundsMargin() const {
  const float skin = shapeSkin;
  // With skin 1, radius 3 gives margin 2, while radius 0.5 keeps 0.5.
  return radius <= skin ? radius : radius - skin;
}

}  // namespace planar

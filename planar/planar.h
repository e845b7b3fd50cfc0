// planar: two-dimensional collision geometry. Includes every public header.
#pragma once

#include "planar/common/geometry.h"
#include "planar/common/settings.h"
#include "planar/platform/memory.h"
#include "planar/platform/small_block_allocator.h"
#include "planar/collision/shapes/shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/ray_segment.h"
#include "planar/collision/distance/convex_proxy.h"
#include "planar/collision/distance/gjk_simplex.h"
#include "planar/collision/distance/distance.h"
#include "planar/collision/time_of_impact/separation_axis.h"
#include "planar/collision/contacts/contact_manifold.h"

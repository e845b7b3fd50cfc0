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
#include "planar/collision/broad_phase/bounds_tree.h"
#include "planar/collision/broad_phase/pair_finder.h"

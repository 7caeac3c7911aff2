// Point-to-segment distances of the shape tests: the squared distance in f1 and, optionally,
// the fraction along the segment of the nearest point.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 point, r4 segment start, r5 edge vector (the segment ends at start + edge), r6 address of
// an f32 for the fraction or 0.
GUEST_DECL(point_edge_distance_sq, 80099824,
           float(uint32_t point, uint32_t start, uint32_t edge, uint32_t fraction_out));
// r3 point, r4 segment start, r5 segment end, r6 address of an f32 for the fraction or 0.
GUEST_DECL(point_segment_distance_sq, 80099984,
           float(uint32_t point, uint32_t start, uint32_t end, uint32_t fraction_out));
}  // namespace math

// Quad point conversions: between a generated quad's local units and the pixels of the image it
// shows, through the quad's quad_pixel_map. Horizontally the origin is the image's centre;
// vertically its centre or, with origin byte 1, its bottom edge (local y grows upward, pixel y
// downward).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 quad_pixel_map, r4 s32 for pixel x, r5 s32 for pixel y, f1 x, f2 y (local units); nothing
// happens when a pointer is 0.
GUEST_DECL(quad_point_to_pixels, 80058F10,
           void(uint32_t map, uint32_t px, uint32_t py, float x, float y));
// r3 quad_pixel_map, r4 pixel x, r5 pixel y, r6 f32 for x, r7 f32 for y (local units); nothing
// happens when the map or an output pointer is 0.
GUEST_DECL(quad_pixels_to_point, 80058FAC,
           void(uint32_t map, int32_t x, int32_t y, uint32_t px, uint32_t py));

}  // namespace mesh

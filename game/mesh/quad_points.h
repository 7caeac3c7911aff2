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

// ---- Neighbours: the quad generator's record, which belongs in quad_generator.h (not in the ---
// ---- tree yet). Remove this block when it holds it; the names and values are its own. -------
// `quad_pixel_map`: 36 bytes, written by the quad generators, one per mesh-table slot.
namespace quad_pixel_map {
inline constexpr uint32_t kSize = 36;
inline constexpr uint32_t kQuadWidth = 0;     // f32 quad width in local units
inline constexpr uint32_t kQuadHeight = 4;    // f32 quad height in local units (the table key)
inline constexpr uint32_t kModeWidth = 8;     // s32 pixel width with a non-zero mode byte, else 0
inline constexpr uint32_t kModeHeight = 12;   // s32 likewise the pixel height
inline constexpr uint32_t kPixelWidth = 16;   // s32 image width in pixels
inline constexpr uint32_t kPixelHeight = 20;  // s32 image height in pixels
inline constexpr uint32_t kScaleX = 24;       // f32 pixels per local unit across
inline constexpr uint32_t kScaleY = 28;       // f32 pixels per local unit up
inline constexpr uint32_t kOrigin = 32;       // s8: kOriginBottom, else centred
inline constexpr int8_t kOriginBottom = 1;
}  // namespace quad_pixel_map
// ---- End of neighbours ------------------------------------------------------------------------
}  // namespace mesh

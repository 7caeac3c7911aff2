// Screen overlay pass: draws the queued screen lines, then the screen quads, then the screen
// text queue, and empties the two lists.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// The whole pass: lines, quads, screen text.
GUEST_DECL(overlay2d_draw_b, 80032900, void());
// Draws and empties the line list (nothing at all when it is empty).
GUEST_DECL(screen_lines_draw, 80032AC0, void());
// Draws and empties the quad list (nothing at all when it is empty).
GUEST_DECL(screen_quads_draw, 80033164, void());
// The whole pass, identical to overlay2d_draw_b.
GUEST_DECL(overlay2d_draw, 800336D8, void());

// Image constants of both passes (floats).
inline constexpr uint32_t kImgScreenLow = 0x8038A1E8u;  // edges, line z, low texture coordinates
inline constexpr uint32_t kImgScreenLineNear = 0x8038A1ECu;  // near plane of the line pass
inline constexpr uint32_t kImgScreenFar = 0x8038A1F0u;       // far plane of both passes
// Near plane of the quad pass, high texture coordinates.
inline constexpr uint32_t kImgScreenHigh = 0x8038A1F4u;
inline constexpr uint32_t kImgScreenQuadZ = 0x8038A1F8u;  // z of every quad vertex
// Camera position and up vector (three floats each) of the line pass and of the quad pass.
inline constexpr uint32_t kImgScreenLineEye = 0x801912B0u, kImgScreenLineUp = 0x801912BCu;
inline constexpr uint32_t kImgScreenQuadEye = 0x801912C8u, kImgScreenQuadUp = 0x801912D4u;

}  // namespace draw2d

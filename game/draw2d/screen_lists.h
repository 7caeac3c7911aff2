// Screen-space line and quad lists and the overlay pass that draws them: untextured,
// vertex-coloured shapes queued during a frame, drawn near its end (lines, then quads, then the
// screen text queue) and emptied.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// Creates the screen text queue and both lists (a failed allocation leaves that list with no
// array and capacity 0); returns 1.
GUEST_DECL(screen_quads_init, 80032848, int32_t());
// Empties the screen text queue and both lists; the arrays keep their size. f1 is the frame
// time its callers pass, handed on to the text queue.
GUEST_DECL(screen_quads_reset, 800328D4, void(float dt));
// The whole pass: lines, quads, screen text (identical to overlay2d_draw).
GUEST_DECL(overlay2d_draw_b, 80032900, void());
// r3 colour 0xAARRGGBB, f1/f2 start, f3/f4 end (pixels): queues one line.
GUEST_DECL(screen_line_add, 80032928,
           void(uint32_t colour, float x0, float y0, float x1, float y1));
// Draws and empties the line list (nothing at all when it is empty).
GUEST_DECL(screen_lines_draw, 80032AC0, void());
// r3 top colour, r4 bottom colour (0xAARRGGBB), f1 x, f2 y, f3 width, f4 height: queues one quad.
GUEST_DECL(screen_quad_add, 80032EB8,
           void(uint32_t top, uint32_t bottom, float x, float y, float w, float h));
// Draws and empties the quad list (nothing at all when it is empty).
GUEST_DECL(screen_quads_draw, 80033164, void());
// The whole pass: lines, quads, screen text.
GUEST_DECL(overlay2d_draw, 800336D8, void());

// Each list is three small-data words: the record array (heap category 4), the records queued
// and the capacity in records (0 when the first allocation failed). Arrays grow by doubling
// from the first capacity up to the largest.
inline constexpr uint32_t kScreenLineListArray = 0x803889A0u;
inline constexpr uint32_t kScreenLineListCount = 0x803889A4u;
inline constexpr uint32_t kScreenLineListCapacity = 0x803889A8u;
inline constexpr uint32_t kScreenLineListFirstCapacity = 8, kScreenLineListMaxCapacity = 32;
inline constexpr uint32_t kScreenQuadListArray = 0x803889ACu;
inline constexpr uint32_t kScreenQuadListCount = 0x803889B0u;
inline constexpr uint32_t kScreenQuadListCapacity = 0x803889B4u;
inline constexpr uint32_t kScreenQuadListFirstCapacity = 16, kScreenQuadListMaxCapacity = 256;
inline constexpr uint32_t kScreenListHeapCategory = 4;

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

namespace screen_vertex {                                               // 12 bytes
inline constexpr uint32_t kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3;  // u8
inline constexpr uint32_t kX = 4, kY = 8;                               // f32, pixels
inline constexpr uint32_t kSize = 12;
}  // namespace screen_vertex

namespace screen_line {  // 24 bytes: start and end vertex, both of one colour
inline constexpr uint32_t kStart = 0, kEnd = 12, kSize = 24;  // screen_vertex
}  // namespace screen_line

namespace screen_quad {                   // 48 bytes: corners in drawing order
inline constexpr uint32_t kCorner0 = 0;   // screen_vertex (x, y), top colour
inline constexpr uint32_t kCorner1 = 12;  // screen_vertex (x + w, y), top colour
inline constexpr uint32_t kCorner2 = 24;  // screen_vertex (x + w, y + h), bottom colour
inline constexpr uint32_t kCorner3 = 36;  // screen_vertex (x, y + h), bottom colour
inline constexpr uint32_t kSize = 48;
}  // namespace screen_quad

// One list's words and record geometry together, as the adds, the passes and their tests
// walk them.
struct ScreenListWords {
  uint32_t array, count, capacity;
  uint32_t record_size, first_capacity, max_capacity;
};
inline constexpr ScreenListWords kScreenLineListWords{
    kScreenLineListArray, kScreenLineListCount,         kScreenLineListCapacity,
    screen_line::kSize,   kScreenLineListFirstCapacity, kScreenLineListMaxCapacity};
inline constexpr ScreenListWords kScreenQuadListWords{
    kScreenQuadListArray, kScreenQuadListCount,         kScreenQuadListCapacity,
    screen_quad::kSize,   kScreenQuadListFirstCapacity, kScreenQuadListMaxCapacity};

}  // namespace draw2d

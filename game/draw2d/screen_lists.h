// Screen-space line and quad lists: untextured, vertex-coloured shapes queued during a frame and
// drawn by the overlay pass.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// Creates the screen text queue and both lists (a failed allocation leaves that list with no
// array and capacity 0); returns 1.
GUEST_DECL(screen_quads_init, 80032848, int32_t());
// Empties the screen text queue and both lists; the arrays keep their size. f1 is the frame time
// its callers pass; it is not read.
GUEST_DECL(screen_quads_reset, 800328D4, void(float dt));
// r3 colour 0xAARRGGBB, f1/f2 start, f3/f4 end (pixels): queues one line.
GUEST_DECL(screen_line_add, 80032928,
           void(uint32_t colour, float x0, float y0, float x1, float y1));
// r3 top colour, r4 bottom colour (0xAARRGGBB), f1 x, f2 y, f3 width, f4 height: queues one quad.
GUEST_DECL(screen_quad_add, 80032EB8,
           void(uint32_t top, uint32_t bottom, float x, float y, float w, float h));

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

namespace screen_vertex {                                               // 12 bytes
inline constexpr uint32_t kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3;  // bytes
inline constexpr uint32_t kX = 4, kY = 8;                               // f32, pixels
inline constexpr uint32_t kSize = 12;
}  // namespace screen_vertex

namespace screen_line {  // 24 bytes: start and end vertex, both of one colour
inline constexpr uint32_t kStart = 0, kEnd = 12, kSize = 24;
}  // namespace screen_line

namespace screen_quad {                   // 48 bytes: corners in drawing order
inline constexpr uint32_t kCorner0 = 0;   // (x, y), top colour
inline constexpr uint32_t kCorner1 = 12;  // (x + w, y), top colour
inline constexpr uint32_t kCorner2 = 24;  // (x + w, y + h), bottom colour
inline constexpr uint32_t kCorner3 = 36;  // (x, y + h), bottom colour
inline constexpr uint32_t kSize = 48;
}  // namespace screen_quad

}  // namespace draw2d

// Older names of the declarations above.
struct screen_vertex {
  static constexpr uint32_t red = draw2d::screen_vertex::kRed,
                            green = draw2d::screen_vertex::kGreen,
                            blue = draw2d::screen_vertex::kBlue,
                            alpha = draw2d::screen_vertex::kAlpha, x = draw2d::screen_vertex::kX,
                            y = draw2d::screen_vertex::kY;
  static constexpr uint32_t size = draw2d::screen_vertex::kSize;
};
struct screen_line {
  static constexpr uint32_t start = draw2d::screen_line::kStart, end = draw2d::screen_line::kEnd;
  static constexpr uint32_t size = draw2d::screen_line::kSize;
};
struct screen_quad {
  static constexpr uint32_t corner_size = draw2d::screen_vertex::kSize;
  static constexpr uint32_t size = draw2d::screen_quad::kSize;
};

struct screen_list_words {
  uint32_t array, count, capacity;
  uint32_t record_size, first_capacity, max_capacity;
};
inline constexpr screen_list_words screen_line_list{
    draw2d::kScreenLineListArray,         draw2d::kScreenLineListCount,
    draw2d::kScreenLineListCapacity,      draw2d::screen_line::kSize,
    draw2d::kScreenLineListFirstCapacity, draw2d::kScreenLineListMaxCapacity};
inline constexpr screen_list_words screen_quad_list{
    draw2d::kScreenQuadListArray,         draw2d::kScreenQuadListCount,
    draw2d::kScreenQuadListCapacity,      draw2d::screen_quad::kSize,
    draw2d::kScreenQuadListFirstCapacity, draw2d::kScreenQuadListMaxCapacity};
inline constexpr uint32_t kScreenListHeapCategory = draw2d::kScreenListHeapCategory;

// 2D view size as floats (set by the view set-up): height and width in pixels.
inline constexpr uint32_t kViewHeightF = 0x803888C0, kViewWidthF = 0x803888C4;
// The same as integers.
inline constexpr uint32_t kViewHeightI = 0x803888B8, kViewWidthI = 0x803888BC;

// Screen-space line and quad lists: untextured, vertex-coloured shapes queued during a frame and
// drawn by the overlay pass.
#pragma once
#include <cstdint>

// screen_vertex (12 bytes): +0 red, +1 green, +2 blue, +3 alpha (bytes), +4 x, +8 y (f32, pixels).
struct screen_vertex {
  static constexpr uint32_t red = 0, green = 1, blue = 2, alpha = 3, x = 4, y = 8;
  static constexpr uint32_t size = 12;
};
// screen_line (24 bytes): start vertex +0, end vertex +12, both of one colour.
struct screen_line {
  static constexpr uint32_t start = 0, end = 12;
  static constexpr uint32_t size = 24;
};
// screen_quad (48 bytes): corners (x, y), (x + w, y) with the top colour, (x + w, y + h),
// (x, y + h) with the bottom colour, in drawing order.
struct screen_quad {
  static constexpr uint32_t corner_size = screen_vertex::size;
  static constexpr uint32_t size = 48;
};

// Each list is three small-data words: record array (heap category 4), records queued,
// capacity in records (unsigned; 0 when the first allocation failed).
struct screen_list_words {
  uint32_t array, count, capacity;
  uint32_t record_size, first_capacity, max_capacity;
};
inline constexpr screen_list_words screen_line_list{0x803889A0,        0x803889A4, 0x803889A8,
                                                    screen_line::size, 8,          32};
inline constexpr screen_list_words screen_quad_list{0x803889AC,        0x803889B0, 0x803889B4,
                                                    screen_quad::size, 16,         256};
inline constexpr uint32_t kScreenListHeapCategory = 4;

// 2D view size as floats (set by the view set-up): height and width in pixels.
inline constexpr uint32_t kViewHeightF = 0x803888C0, kViewWidthF = 0x803888C4;
// The same as integers.
inline constexpr uint32_t kViewHeightI = 0x803888B8, kViewWidthI = 0x803888BC;

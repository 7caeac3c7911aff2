// The graphics view state: the current view in the SDK's 3x4 form and the per-pass record.
#pragma once
#include <cstdint>

// 12 floats, row-major, V[i][j] at 16*i + 4*j; translation in column 3.
inline constexpr uint32_t gx_view_matrix = 0x8025B428;

struct gx_view_state {
  static constexpr uint32_t addr = 0x8025B458;
  static constexpr uint32_t pass_word_0 = 0;     // u32
  static constexpr uint32_t pass_word_1 = 4;     // u32
  static constexpr uint32_t view_bypass = 19;    // byte: 1 = identity view, no model loads
  static constexpr uint32_t screen_matrix = 20;  // mtx44
  static constexpr uint32_t size = 84;
};

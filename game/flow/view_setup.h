// The current view: the fields of the view record that the view set-up and the view-volume
// tests use, and the view extents kept in small data. (The view record is the main camera's
// record; the camera module maintains these fields.)
#pragma once
#include <cstdint>

struct view_record {
  static constexpr uint32_t addr = 0x801EE248;
  static constexpr uint32_t view_matrix = 0x40;   // mtx44
  static constexpr uint32_t depth_lower = 0xD0;   // f32
  static constexpr uint32_t depth_upper = 0xD4;   // f32
  static constexpr uint32_t slope_x = 0xDC;       // f32 horizontal side slope
  static constexpr uint32_t slope_y = 0xF0;       // f32 vertical side slope
  static constexpr uint32_t frame_watch = 0x2E8;  // stopwatch
  static constexpr uint32_t rate_ring = 0x2F8;    // 10 x f32 frame rates
  static constexpr uint32_t stats_watch = 0x320;  // stopwatch
};

inline constexpr uint32_t kViewFlags = 0x8038887C;     // u32
inline constexpr uint32_t kViewWidth = 0x803888BC;     // s32
inline constexpr uint32_t kViewWidthF = 0x803888C4;    // f32
inline constexpr uint32_t kViewHeight = 0x803888B8;    // s32
inline constexpr uint32_t kViewHeightF = 0x803888C0;   // f32
inline constexpr uint32_t kScreenWidth = 0x803888A4;   // s32
inline constexpr uint32_t kScreenHeight = 0x803888A0;  // s32
inline constexpr uint32_t kViewOffsetX = 0x803888B4;   // s32
inline constexpr uint32_t kViewOffsetY = 0x803888B0;   // s32

// Frame statistics (small data).
struct frame_stats {
  static constexpr uint32_t shaking = 0x80388878;       // u8
  static constexpr uint32_t ring_index = 0x80388879;    // u8, 0..9
  static constexpr uint32_t time_between = 0x80388898;  // f32
  static constexpr uint32_t duration = 0x8038889C;      // f32
  static constexpr uint32_t rate = 0x80388894;          // f32
  static constexpr uint32_t average = 0x80388890;       // f32
  static constexpr uint32_t frames = 0x80388884;        // u32
  static constexpr uint32_t accum = 0x80388888;         // f32
  static constexpr uint32_t step = 0x8038888C;          // f32
  static constexpr uint32_t scaled_step = 0x80388880;   // f32
  static constexpr uint32_t accum_b = 0x80388874;       // f32
};

// The automatic aiming of aim record 0 (aim_input_auto_step, in aim_input.h): its switch, the
// times of its trigger pulls and its notice.
#pragma once
#include <cstdint>

#include "game/flow/scene_table.h"

namespace video {
// aim_auto_mode, u8: non-zero runs the automatic aiming instead of the sources (the game
// settings' boot byte, copied at the scene table's installation).
inline constexpr uint32_t kAimAutoMode = flow::kBootSettingsCopy;
// The automatic aiming's own state: the game time of the next pull and of the end of the
// current pull (f64 seconds), and whether a pull is in progress (u8).
inline constexpr uint32_t kAimAutoNextPull = 0x803889D0u;
inline constexpr uint32_t kAimAutoPullEnd = 0x803889D8u;
inline constexpr uint32_t kAimAutoPulling = 0x803889E0u;

// The notice shown while it runs: its text, and (f32) its x as a fraction of the view width, its
// y and its time.
inline constexpr uint32_t kAimAutoFormat = 0x80191368u;
inline constexpr uint32_t kImgAutoTextX = 0x8038A200u;
inline constexpr uint32_t kImgAutoTextY = 0x8038A204u;
inline constexpr uint32_t kImgAutoTextTime = 0x8038A20Cu;
}  // namespace video

// Save-data message screens: the message screens of the load and save phases and the two test
// modes that show them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// Draws the message of load_state over the backdrop (after a short busy wait).
GUEST_DECL(load_screen_draw, 80048D38, void());
// Draws the save screen's background quad with its stored constants (no arguments, no result).
GUEST_DECL(save_screen_draw_default, 80049608, void());
// Mode steps (the frame time in f1 is not read); return 1.
GUEST_DECL(load_screen_test_step, 80049638, int32_t(float frame_time));
// Draws the message of save_state over the backdrop.
GUEST_DECL(save_screen_draw, 800521A0, void());
GUEST_DECL(save_screen_test_step, 80052798, int32_t(float frame_time));

// The message resources of the two phases: a font object and the icon textures of option lines
// 1 and 2 (s32 each), made by the phases' set-up and freed by their release.
inline constexpr uint32_t kLoadScreenFont = 0x80388B08u;
inline constexpr uint32_t kLoadScreenTextures = 0x80388B0Cu;  // two words
inline constexpr uint32_t kSaveScreenFont = 0x80388BB8u;
inline constexpr uint32_t kSaveScreenTextures = 0x80388BBCu;  // two words

// ---- Game data ------------------------------------------------------------------------------
// frontend_text_record: words holding the addresses of the message texts (0: no text).
inline constexpr uint32_t kFrontendTextRecord = 0x801C2528u;
}  // namespace frontend

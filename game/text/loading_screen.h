// The loading screen and the text test mode: a full-screen page of five text lines in bitmap
// fonts, one of them shown over black with the overlay object, drawn while the game starts or
// waits; and a game mode that scrolls one text up the screen.
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "runtime/decl.h"

namespace text {
// Mode step: f1 frame time; 1 to go on, 0 when the mode has ended.
GUEST_DECL(text_test_mode_step, 800456B0, int32_t(float frame_time));
// r3 the loading_screen_record: creates its five fonts; returns the record.
GUEST_DECL(fonts_init, 8004670C, uint32_t(uint32_t record));
// r3 record, r4 text, r5 x, r6 y, r7 line (0-4), r8 centre flag: lays the text out into the line.
GUEST_DECL(text_layout_string, 800468A0,
           void(uint32_t record, uint32_t text, int32_t x, int32_t y, uint32_t line,
                uint32_t centre));
// r3 record, r4 the line to show.
GUEST_DECL(loading_screen_set_value, 80046964, void(uint32_t record, uint32_t line));
// r3 record: draws one whole loading-screen frame, frame end and retrace wait included.
GUEST_DECL(loading_screen_draw, 8004696C, void(uint32_t record));
// Draws the loading screen's black quads inside an open frame (r3 is not read).
GUEST_DECL(loading_screen_draw_quads, 80046BC8, void());

// loading_screen_ptr: address of the loading_screen_record (2,640 bytes), 0 when none.
inline constexpr uint32_t kLoadingScreenPtr = flow::kFontObject;
inline constexpr uint32_t kLoadingScreenRecordSize = 2640;
}  // namespace text

// The loading screen and the text test mode: a full-screen page of five text lines in bitmap
// fonts, one of them shown over black with the overlay object, drawn while the game starts or
// waits; and a game mode that scrolls one text up the screen.
//
// Two modules of the game's image: the text test mode (text_test_mode.cpp) lies before the
// bitmap text routines, the loading screen (loading_screen.cpp) after them.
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
// Draws the loading screen's black quad inside an open frame (r3 is not read).
GUEST_DECL(loading_screen_draw_quads, 80046BC8, void());

// loading_screen_ptr: address of the loading_screen_record (2,640 bytes), 0 when none.
inline constexpr uint32_t kLoadingScreenPtr = flow::kFontObject;
inline constexpr uint32_t kLoadingScreenRecordSize = 2640;
namespace loading_screen_record {
inline constexpr uint32_t kSize = kLoadingScreenRecordSize;
inline constexpr uint32_t kLineCount = 5;
inline constexpr uint32_t kLines = 0;         // kLineCount x kLineSize bytes: the lines' texts
inline constexpr uint32_t kLineSize = 512;    // bytes, the terminator included
inline constexpr uint32_t kFonts = 2560;      // kLineCount x u32 bitmap_font of line i (0: none)
inline constexpr uint32_t kUnused = 2580;     // u32 0; its address is text_draw's ninth argument
inline constexpr uint32_t kCentre = 2584;     // s32: non-zero centres the shown line on its x
inline constexpr uint32_t kLineX = 2588;      // kLineCount x s32 x of line i
inline constexpr uint32_t kLineY = 2608;      // kLineCount x s32 y of line i
inline constexpr uint32_t kScaleX = 2628;     // f32
inline constexpr uint32_t kScaleY = 2632;     // f32
inline constexpr uint32_t kShownLine = 2636;  // s32 0-4
}  // namespace loading_screen_record
// The characters per line at which a loading-screen text is wrapped (at the next space or tab).
inline constexpr int32_t kLoadingLineChars = 35;

// ---- The text test mode's state (small data) ----------------------------------------------------
inline constexpr uint32_t kTextTestText = 0x803881C0u;      // u32: its text (game data)
inline constexpr uint32_t kTextTestDuration = 0x803881C4u;  // f32: run time, set on the first call
inline constexpr uint32_t kTextTestSpeed = 0x803881C8u;     // f32: scroll per unit of frame time
inline constexpr uint32_t kTextTestScale = 0x803881CCu;     // f32: text scale
inline constexpr uint32_t kTextTestFirst = 0x803881D0u;     // u8: non-zero until set up
inline constexpr uint32_t kTextTestFont = 0x80388AE8u;      // u32: its bitmap_font
inline constexpr uint32_t kTextTestTime = 0x80388AECu;      // f32: time it has run
inline constexpr uint32_t kTextTestY = 0x80388AF0u;         // f32: the text's current y

// ---- Game data ----------------------------------------------------------------------------------
inline constexpr uint32_t kTextTestFontName = 0x80192C08u;  // only its length is taken
// The loading screen's camera (eye and up, three floats each), looking at the origin.
inline constexpr uint32_t kLoadingCameraEye = 0x80192C28u;
inline constexpr uint32_t kLoadingCameraUp = 0x80192C34u;
inline constexpr uint32_t kLoadingFontName = 0x80192CCFu;  // only its length is taken
// f32: the text test mode's start y, origin (time start, top, left, z and fixed advance), x,
// near and far planes.
inline constexpr uint32_t kTtStartY = 0x8038A4C8u;
inline constexpr uint32_t kTtOrigin = 0x8038A4CCu;
inline constexpr uint32_t kTtX = 0x8038A4D0u;
inline constexpr uint32_t kTtNear = 0x8038A4D4u;
inline constexpr uint32_t kTtFar = 0x8038A4D8u;
// f32: the loading screen's text scale at set-up; the layout scale (also the near plane and the
// far texture coordinate); the bottom and right of its view; the far plane.
inline constexpr uint32_t kBtDefaultScale = 0x8038A508u;
inline constexpr uint32_t kBtTextScale = 0x8038A50Cu;
inline constexpr uint32_t kBtViewBottom = 0x8038A510u;
inline constexpr uint32_t kBtViewRight = 0x8038A514u;
inline constexpr uint32_t kBtFar = 0x8038A518u;
}  // namespace text

// Status display prompts and the continue element: for a player position not in play, the start
// prompt or, for a player out of lives, the continue panel with its countdown.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// r3 colour, r4 player, f1 x and f2 y (pixels), f3 scale: the three-piece panel and the icon of
// the continue element.
GUEST_DECL(status_display_draw_continue_panel, 8008D2F4,
           void(uint32_t colour, uint32_t player, float x, float y, float scale));
// r3 player: the continue element (panel, quad and countdown) of a player out of lives.
GUEST_DECL(status_display_draw_continue, 8008D690, void(uint32_t player));
// r3 player, r4 one-player byte, r5 variant flag, r6 counter-suffices flag, r7 colour: the
// two-line prompt.
GUEST_DECL(status_display_draw_prompt, 8008DA38,
           void(uint32_t player, uint8_t one_player, uint8_t variant, uint8_t counter_ok,
                uint32_t colour));
// r3 player, r4 one-player byte, r5 variant flag, r6 fixed-alpha flag, r7 continue flag (low
// bytes tested): draws the player's status element.
GUEST_DECL(status_display_set_mode, 8008DBB0,
           void(uint32_t player, uint8_t one_player, uint8_t variant, uint8_t fixed_alpha,
                uint8_t continue_flag));

// ---- Game data: format strings ----
inline constexpr uint32_t kContinueCountFormat = 0x80199D8Eu;  // one integer: the seconds
inline constexpr uint32_t kPromptVariantA = 0x80199D91u, kPromptVariantB = 0x80199D98u;
inline constexpr uint32_t kPromptReadyA = 0x80199D9Du, kPromptReadyB = 0x80199DA3u;
inline constexpr uint32_t kPromptShortA = 0x80199DABu, kPromptShortB = 0x80199DB2u;
inline constexpr uint32_t kPromptLineA = 12, kPromptLineB = 8;  // buffer sizes

// ---- Image constants (f32) ----
inline constexpr uint32_t kImgIconTop = 0x8038B464u;     // the icon's top above the panel's centre
inline constexpr uint32_t kImgIconHeight = 0x8038B468u;  // the icon's height
// The icon's left of the centre on even seconds.
inline constexpr uint32_t kImgIconLeftEven = 0x8038B46Cu;
// The icon's left of the centre on odd seconds.
inline constexpr uint32_t kImgIconLeftOdd = 0x8038B474u;
inline constexpr uint32_t kImgContinueQuadWidth = 0x8038B478u;   // the continue quad's width
inline constexpr uint32_t kImgContinueQuadHeight = 0x8038B47Cu;  // the continue quad's height
// The panel's y before its move (a fraction of the view height).
inline constexpr uint32_t kImgPanelYStart = 0x8038B480u;
inline constexpr uint32_t kImgContinueQuadYStart = 0x8038B484u;  // the quad's y before its move
inline constexpr uint32_t kImgPanelYEnd = 0x8038B488u;           // the panel's y after its move
inline constexpr uint32_t kImgContinueQuadYEnd = 0x8038B48Cu;    // the quad's y after its move
inline constexpr uint32_t kImgPanelYRate = 0x8038B494u;          // the panel's downward speed
inline constexpr uint32_t kImgSlideRate = 0x8038B498u;     // the continue element's sideways speed
inline constexpr uint32_t kImgPromptLine1Y = 0x8038B49Cu;  // the prompt's first line's y
inline constexpr uint32_t kImgPromptLine2Y = 0x8038B4A0u;  // the prompt's second line's y
inline constexpr uint32_t kImgBlinkAlpha = 0x8038B4A4u;    // the alpha of a whole blink
}  // namespace effects

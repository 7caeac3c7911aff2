// The HUD slot drawing dispatcher: draws a player's HUD slot with the drawer of the element it
// shows, or as a three-line text read-out.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 slot (0: nothing drawn), r4 player (0 left-hand, else right-hand).
GUEST_DECL(hud_element_draw, 800B34E0, void(uint32_t slot, uint32_t player));

// The dispatcher's jump table: 9 words, by element number 0-8.
inline constexpr uint32_t kHudDrawTable = 0x801C5A2Cu;
// Image constants (f32): the read-out's left column, its margin from the right edge, its row as
// a fraction of the view height, and the line step (also the drawers' row step).
inline constexpr uint32_t kImgHudTextLeft = 0x8038BC14u;
inline constexpr uint32_t kImgHudTextMargin = 0x8038BC1Cu;
inline constexpr uint32_t kImgHudTextRow = 0x8038BC18u;
inline constexpr uint32_t kImgHudLineStep = 0x8038BBA4u;
// Image strings: the read-out's number and countdown lines (the label line uses kHudFmtWord).
inline constexpr uint32_t kHudFmtNumberLine = 0x8019C2DEu;
inline constexpr uint32_t kHudFmtCountdownLine = 0x8019C2EAu;
}  // namespace play

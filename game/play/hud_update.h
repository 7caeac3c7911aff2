// Per-player HUD update: decides each frame whether the element a player's slot shows fires,
// runs the element's handler (cues, thrown items, slot changes) and falls back to element 1 when
// the countdown is used up.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 slot, r4 state byte (0 idle, 1, 2), r5 player: 0 when nothing happened, 0x2000 when an end
// cue played, else the shown element's flags & 0xFF0.
GUEST_DECL(hud_player_update, 800B29EC, uint32_t(uint32_t slot, uint8_t state, uint32_t player));

// The handlers' jump table: 9 words, by element number 0-8.
inline constexpr uint32_t kHudHandlerTable = 0x801C5A08u;
inline constexpr uint32_t kHudResultEndCue = 0x2000u, kHudResultFlagsMask = 0xFF0u;

// Image strings: the end cues (elements 1 and 2, element 3) and the handlers' cues.
inline constexpr uint32_t kHudCueEnd = 0x8019C259u;
inline constexpr uint32_t kHudCueEnd3 = 0x8019C263u;
inline constexpr uint32_t kHudCueThrow0 = 0x8019C271u;
inline constexpr uint32_t kHudCueThrow1 = 0x8019C27Du;
inline constexpr uint32_t kHudCueLatch = 0x8019C289u;
inline constexpr uint32_t kHudCueThrow2 = 0x8019C296u;
inline constexpr uint32_t kHudCueThrow3 = 0x8019C2A3u;
inline constexpr uint32_t kHudCuePlain = 0x8019C2B4u;
inline constexpr uint32_t kHudCueLatch2 = 0x8019C2BCu;

// Image constants (f32) of the thrown items' start values: the scale of a rand draw, the
// left- and right-hand start columns, the start row, the speed scale, the upward speed and the
// column step of the second item kind.
inline constexpr uint32_t kImgHudDrawScale = 0x8038BBA0u;
inline constexpr uint32_t kImgHudThrowLeft = 0x8038BBA8u;
inline constexpr uint32_t kImgHudThrowRight = 0x8038BBACu;
inline constexpr uint32_t kImgHudThrowRow = 0x8038BBB0u;
inline constexpr uint32_t kImgHudThrowSpeed = 0x8038BBB4u;
inline constexpr uint32_t kImgHudThrowLift = 0x8038BBB8u;
}  // namespace play

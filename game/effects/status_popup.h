// Status display popup and random value: the per-player popup drawn near the end of each frame
// and the random interval of a player's timed events.
#pragma once
#include <cstdint>

#include "game/play/player_start.h"
#include "runtime/decl.h"

namespace effects {
// f1 frame time: advances both popup times and draws each running popup.
GUEST_DECL(status_display_draw_overlay, 8008E03C, void(float frame_time));
// f1 = a random float in the range the game data gives (one call of rand).
GUEST_DECL(status_display_randomize, 8008E8D0, float());

// ---- Game data: the popup lines of the two players ----
inline constexpr uint32_t kPopupFormat0 = 0x80199DC5u;
inline constexpr uint32_t kPopupFormat1 = 0x80199DCEu;

// ---- Image constants (f32 unless marked) ----
inline constexpr uint32_t kImgPopupTextFade = 0x8038B4B4u;
inline constexpr uint32_t kImgPopupTextX0 = 0x8038B4B8u, kImgPopupTextX1 = 0x8038B4BCu;
inline constexpr uint32_t kImgPopupQuadX0 = 0x8038B4C0u;
inline constexpr uint32_t kImgPopupQuadX1 = 0x8038B4C8u;  // double
inline constexpr uint32_t kImgPopupQuadY = 0x8038B4D0u, kImgPopupQuadW = 0x8038B4D4u;
inline constexpr uint32_t kImgRandomBase = play::kImgEventBase;
inline constexpr uint32_t kImgRandomRange = play::kImgEventRange;
inline constexpr uint32_t kImgRandomDivisor = play::kImgEventDivisor;
}  // namespace effects

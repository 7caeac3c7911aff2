// Status display drawing: each player's damage flash and splash, HUD element, side indicator,
// fading status image, score texts and life icons, once per frame.
#pragma once
#include <cstdint>

#include "game/play/player_update.h"
#include "runtime/decl.h"

namespace effects {
// r3 player: the player's row of life icons with its sweep, next-icon and glow passes.
GUEST_DECL(status_display_draw_player_quads, 8008C940, void(uint32_t player));
// r3 player, r4 left, r5 right, r6 centre flag (bytes), r7 splash kind, f1 flash time: the
// damage splash over half the screen.
GUEST_DECL(status_display_draw_splash, 8008CCBC,
           void(uint32_t player, uint8_t left, uint8_t right, uint8_t centre, int32_t kind,
                float flash_time));
GUEST_DECL(status_display_draw, 8008CE9C, void());
// r3 player: the player's counter texts.
GUEST_DECL(status_display_draw_texts, 8008DD6C, void(uint32_t player));

// Per-player fade words of the status image (s32, player p at + 4p), and the trigger words that
// restart it (s32, player p at kStatusImageTriggers + 32p).
inline constexpr uint32_t kStatusImageFade = 0x80388D20u;
inline constexpr uint32_t kStatusImageTriggers = 0x801EE8ACu;
inline constexpr uint32_t kStatusImageTriggerStride = 32;
// The glow phase of the life icons (f32).
inline constexpr uint32_t kStatusGlowPhase = play::kBlinkPhase;
// The two format strings of the counter texts.
inline constexpr uint32_t kStatusTextFormatA = 0x80199DBAu;
inline constexpr uint32_t kStatusTextFormatB = 0x80199DC0u;

// ---- Image constants (f32) ----
inline constexpr uint32_t kImgIconRowLength = 0x8038B434u;    // row length of seven or more icons
inline constexpr uint32_t kImgIconStep = 0x8038B438u;         // icon spacing below seven
inline constexpr uint32_t kImgIconStartCentre = 0x8038B43Cu;  // player 0, partner mode
inline constexpr uint32_t kImgIconStartLeft = 0x8038B440u;    // player 0
inline constexpr uint32_t kImgIconStartRight = 0x8038B444u;   // player 1
inline constexpr uint32_t kImgGlowGuard = 0x8038B44Cu;
inline constexpr uint32_t kImgFlashLength = 0x8038B450u;
inline constexpr uint32_t kImgFlashStrength = 0x8038B458u;
}  // namespace effects

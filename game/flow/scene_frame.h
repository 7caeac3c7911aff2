// Per-frame scene routines around the scene manager: the players' pointer-level texts, the
// counter status texts, scene 1's update hook, the shared counter's text and charge, and the
// settings defaults; their globals and image data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Each shows a changed pointer level for 45 frames on the player's side of the screen.
GUEST_DECL(player_change_texts, 80023514, void());
// The counter (or free-play) texts of the scene; skipped in scenes 4 and 7.
GUEST_DECL(counter_status_texts, 800236D0, void());
// Update hook of scene 1 (the frame time in f1 is not read): sets game_record's scene time
// and requests scene 4.
GUEST_DECL(boot_scene_update, 80023AA4, uint32_t(float dt));
// r3 output buffer (0 = nothing), r4 amount of counter units, r5 flag (0: a fraction alone is
// written short); formats the amount as whole units and rest (scene_title_format).
GUEST_DECL(counter_text_format, 80023ABC, void(uint32_t buffer, uint16_t amount, uint8_t flag));
// r3 player index (0 or 1), r4 price kind, r5 price variant, r6 commit (0 = only test); 1 when
// the shared counter covers the price (and, with commit, is charged).
GUEST_DECL(game_counter_consume, 80023B90,
           uint32_t(uint8_t player, uint8_t kind, uint8_t variant, uint8_t commit));
// Writes game_settings' defaults; returns 1.
GUEST_DECL(game_settings_defaults, 80023D08, uint32_t());

// Per-player change texts: countdown (frames of text left) and last seen pointer level, two
// s32 each, player k at + 4k.
inline constexpr uint32_t kLevelCountdown = 0x80388860u;
inline constexpr uint32_t kLevelSeen = 0x80388868u;

// Formats (strings of the game image).
inline constexpr uint32_t kFmtPointerLevel = 0x8019058Au;  // one integer: the level + 1
inline constexpr uint32_t kFmtFreePlayA = 0x801905DBu;     // the two free-play lines
inline constexpr uint32_t kFmtFreePlayB = 0x801905E0u;
inline constexpr uint32_t kFmtCounterTitle = 0x801905E5u;
inline constexpr uint32_t kFmtCounterWhole = 0x801905EDu;  // whole units
inline constexpr uint32_t kFmtCounterMixed = 0x801905F0u;  // whole, rest, units per whole
inline constexpr uint32_t kFmtCounterLine = 0x801905F9u;   // the counter text
inline constexpr uint32_t kFmtPartnerA = 0x801905FCu;      // the partner column's lines
inline constexpr uint32_t kFmtPartnerB = 0x80190604u;
inline constexpr uint32_t kFmtCounterFraction = 0x8019061Du;  // rest, units per whole

// Image constants (f32).
inline constexpr uint32_t kSceneTextF4 = 0x80389D84u;  // fourth text float; scene 1's scene time
inline constexpr uint32_t kCounterTextScale = 0x80389D88u;
inline constexpr uint32_t kLevelTextY = 0x80389D8Cu;
inline constexpr uint32_t kSceneTextColumn = 0x80389D90u;  // x of both texts, fraction of the width
inline constexpr uint32_t kLevelTextOffset = 0x80389D94u;
inline constexpr uint32_t kLevelAlphaScale = 0x80389D98u;
inline constexpr uint32_t kLevelAlphaDivisor = 0x80389D9Cu;
inline constexpr uint32_t kLevelTextScale = 0x80389DA0u;
inline constexpr uint32_t kCounterTextY = 0x80389DB0u;
inline constexpr uint32_t kCounterPartnerColumn = 0x80389DB4u;
inline constexpr uint32_t kCounterQuadX = 0x80389DB8u;  // the shading quad: x and y offsets, size
inline constexpr uint32_t kCounterQuadY = 0x80389DBCu;
inline constexpr uint32_t kCounterQuadWidth = 0x80389DC0u;
inline constexpr uint32_t kCounterQuadHeight = 0x80389DC4u;
inline constexpr uint32_t kCounterLineOffset = 0x80389DC8u;
inline constexpr uint32_t kCounterSecondColumn = 0x80389DCCu;
inline constexpr uint32_t kSettingsFloat04Default = 0x80389DD0u;   // game_settings +0x04
inline constexpr uint32_t kSettingsFloats30Default = 0x80389DD4u;  // game_settings +0x30..+0x4C
}  // namespace flow

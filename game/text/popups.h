// Floating score popups: short labels that appear where a player scored, pulse, fly to a
// column of six slots on that player's side of the screen and fade out; six entries per player.
// Entry 0 of each player is a reserved slot that only callers asking for it use.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// Allocates the popup block once, clears it and sets each entry's slot y.
GUEST_DECL(popup_table_init, 800A5888, void());
// Frees every entry of both players (life = the dead value).
GUEST_DECL(popup_table_clear, 800A5978, void());
// f1 the frame's time step: moves and ages the popups.
GUEST_DECL(popup_step, 800A59D8, void(float time_step));
// Queues the live popups as screen texts.
GUEST_DECL(popup_draw, 800A5CFC, void());
// r3 world position (vec3), r4 text, r5 player 0 or 1, r6 reserved-slot flag (non-zero: entry
// 0), r7 not read, r8 priority: starts a popup at the position's screen point.
GUEST_DECL(popup_add, 800A5DDC,
           void(uint32_t position, uint32_t text, int32_t player, uint8_t reserved_slot,
                uint32_t unused, uint16_t priority));

// popup_table: the block's address (0 while there is none); two player areas of six entries.
inline constexpr uint32_t kPopupTable = 0x80388D90u;
inline constexpr uint32_t kPopupTableSize = 720, kPopupAreaSize = 360, kPopupEntries = 6;
inline constexpr int32_t kPopupHeapCategory = 4;
// `popup_entry`: 60 bytes.
namespace popup_entry {
inline constexpr uint32_t kLife = 0;     // f32 time left; free at or below kImgPopupDead
inline constexpr uint32_t kX = 4;        // f32 anchor: left end for player 0, right end for 1
inline constexpr uint32_t kY = 8;        // f32
inline constexpr uint32_t kScale = 12;   // f32 text scale
inline constexpr uint32_t kSlotY = 16;   // f32 the y the entry settles at
inline constexpr uint32_t kColour = 20;  // u32 0xAARRGGBB
inline constexpr uint32_t kText = 24;    // char[32]: at most 31 characters
inline constexpr uint32_t kTextMax = 31;
inline constexpr uint32_t kPriority = 56;  // u16
inline constexpr uint32_t kSize = 60;
}  // namespace popup_entry
// Entry i of player p in the block.
constexpr uint32_t popup_entry_at(uint32_t block, uint32_t p, uint32_t i) {
  return block + kPopupAreaSize * p + popup_entry::kSize * i;
}

// Image constants (f32), by role.
// Offset term of the slot y; also the nearest camera distance of a new popup.
inline constexpr uint32_t kImgPopupSlotBase = 0x8038B950u;
inline constexpr uint32_t kImgPopupSlotStep = 0x8038B954u;  // slot y per entry index
inline constexpr uint32_t kImgPopupDead = 0x8038B960u;      // life of a free entry
inline constexpr uint32_t kImgPopupMarginX = 0x8038B964u;   // x margin of the slot column
inline constexpr uint32_t kImgPopupSettle = 0x8038B968u;    // life at or below it: in the slot
// Life below which the popup leaves the hit point; pulse frequency; scale divisor factor.
inline constexpr uint32_t kImgPopupFly = 0x8038B96Cu;
// Largest approach factor per step; second threshold of the settle flash.
inline constexpr uint32_t kImgPopupApproachMax = 0x8038B970u;
inline constexpr uint32_t kImgPopupSlotScale = 0x8038B974u;  // scale reached in the slot
inline constexpr uint32_t kImgPopupIntensity = 0x8038B978u;  // of pulse, flash and fade
// Half-period split of the pulse; life at which the fade starts; text width factor of the
// anchor offset.
inline constexpr uint32_t kImgPopupHalf = 0x8038B97Cu;
inline constexpr uint32_t kImgPopupScaleNumerator = 0x8038B988u;
inline constexpr uint32_t kImgPopupLife = 0x8038B98Cu;  // life of a new popup

// Screen font and layout flags of the queued texts (shadow, centred vertically; player 1's
// right-aligned), and their base colours.
inline constexpr uint32_t kPopupFont = 4;
inline constexpr uint32_t kPopupFlagsLeft = 20, kPopupFlagsRight = 22;
inline constexpr uint32_t kPopupRed = 0xFFFF0000u, kPopupBlue = 0xFF0000FFu;
}  // namespace text

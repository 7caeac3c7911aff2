// HUD slot and triggers: switches a player's HUD slot to an element, re-arms it with a cue and
// advances its timers.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 slot, f1 frame step: counts the repeat timer down and the two clocks up.
GUEST_DECL(hud_slot_tick, 800B2848, void(uint32_t slot, float step));
// r3 slot: for an element that keeps its slot plays its cue and restarts its countdown.
GUEST_DECL(hud_trigger_cue, 800B327C, void(uint32_t slot));
// r3 slot, r4 element number (1-8), r5 restart flag (byte), r6 player (0, else player 1): 1 when
// the slot now shows the element, 0 when refused (also while no layout is loaded).
GUEST_DECL(hud_trigger, 800B331C,
           int32_t(uint32_t slot, int32_t number, uint8_t restart, uint32_t player));

// `hud_slot` (36 bytes, a player's at player_record kHud).
namespace hud_slot {
inline constexpr uint32_t kSize = 36;
inline constexpr uint32_t kNumber = 0x00;       // s32 element shown (1-8)
inline constexpr uint32_t kFlags = 0x04;        // u32 copy of the element's flags
inline constexpr uint32_t kCountdown = 0x08;    // s32 firings left
inline constexpr uint32_t kDuration = 0x0C;     // s32 copy of the element's duration
inline constexpr uint32_t kTimer = 0x10;        // f32 repeat timer
inline constexpr uint32_t kTimerReload = 0x14;  // f32 copy of the element's value_f
inline constexpr uint32_t kFireTime = 0x18;     // f32 time since the trigger or last firing
inline constexpr uint32_t kAge = 0x1C;          // f32 time since the trigger
inline constexpr uint32_t kLatched = 0x20;      // u8
inline constexpr uint32_t kTally = 0x22;        // u16
}  // namespace hud_slot
// The same record under the names the player module uses: the value shown is the countdown,
// the pending value the duration.
namespace hud_element {
inline constexpr uint32_t kKind = hud_slot::kNumber;
inline constexpr uint32_t kFlags = hud_slot::kFlags;
inline constexpr uint32_t kShown = hud_slot::kCountdown;
inline constexpr uint32_t kPending = hud_slot::kDuration;
inline constexpr uint32_t kAge = hud_slot::kAge;  // f32 time since the trigger
inline constexpr uint32_t kFlagRetrigger = 0x2u;  // a hit may trigger the element again
inline constexpr uint32_t kFlagActive = 0x1u, kFlagAnchored = 0x4000u;
}  // namespace hud_element

// Image constants (f32): the timers' rest value and the start value of fire_time.
inline constexpr uint32_t kImgHudRest = 0x8038BB94u;
inline constexpr uint32_t kImgHudFireStart = 0x8038BC10u;
// The unit value (f32): a transient item's starting life, a full gauge.
inline constexpr uint32_t kImgHudUnit = 0x8038BB90u;
// Image strings: the HUD's sound bank and the re-trigger cues (element 3, the others).
inline constexpr uint32_t kHudCueBank = 0x8019C246u;
inline constexpr uint32_t kHudCueRetrigger3 = 0x8019C2C6u;
inline constexpr uint32_t kHudCueRetrigger = 0x8019C2D3u;
}  // namespace play

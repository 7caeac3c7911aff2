// HUD slot and triggers: switches a player's HUD slot to an element and re-arms it with a cue.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 element, r4 kind (1-8), r5 keep flag (byte), r6 player: 1 when the element was set up.
GUEST_DECL(hud_trigger, 800B331C,
           int32_t(uint32_t element, int32_t kind, uint8_t keep, uint32_t player));
// r3 element: for an active element plays its cue and shows its pending value.
GUEST_DECL(hud_trigger_cue, 800B327C, void(uint32_t element));
// r3 slot, f1 frame step: counts the repeat timer down and the two clocks up.
GUEST_DECL(hud_slot_tick, 800B2848, void(uint32_t slot, float step));
// r3 element, r4 input byte, r5 player: steps the player's HUD element for the frame; the
// frame's action bits.
GUEST_DECL(hud_player_update, 800B29EC, uint32_t(uint32_t element, uint8_t input, uint32_t player));

// A HUD element instance (36 bytes; a player's at player_record kHud): the fields the player
// module uses.
namespace hud_element {
inline constexpr uint32_t kKind = 0x00;           // s32
inline constexpr uint32_t kFlags = 0x04;          // u32
inline constexpr uint32_t kShown = 0x08;          // s32 shown value
inline constexpr uint32_t kPending = 0x0C;        // s32 value to show at the next commit
inline constexpr uint32_t kAge = 0x1C;            // f32 time since the trigger
inline constexpr uint32_t kFlagRetrigger = 0x2u;  // a hit may trigger the element again
inline constexpr uint32_t kFlagActive = 0x1u, kFlagAnchored = 0x4000u;
}  // namespace hud_element
}  // namespace play

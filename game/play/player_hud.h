// Player HUD element commit and anchor: commits a player's pending HUD value with its cue and
// keeps the element's world anchor.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player: counts the commit in the player's statistics and shows the pending value with its
// cue; nothing when the element is inactive or shows the pending value already.
GUEST_DECL(player_hud_commit, 8008C1B8, void(uint32_t player));
// The commit's steps on a record (the start routines repeat them inline): counts the commit and
// shows the pending value with its cue, unless the element is inactive or shows it already.
void player_hud_commit_steps(Ctx* c, uint32_t record);
// Rebuilds the world anchor of each anchored HUD element of a player in play or ready.
GUEST_DECL(players_anchor_update, 80088360, void());

// Image constants of the anchor (f32): the side offsets of players 0 and 1 and the offset along
// the camera's up direction.
inline constexpr uint32_t kImgAnchorSide0 = 0x8038B3C8u;
inline constexpr uint32_t kImgAnchorSide1 = 0x8038B3CCu;
inline constexpr uint32_t kImgAnchorUp = 0x8038B3D0u;
}  // namespace play

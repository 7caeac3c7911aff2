// The session-end scene (scene 3): closes the play once (sounds, statistics, players, flow
// set-up records) and requests the quit scene.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// f1 frame time (not read); returns 11.
GUEST_DECL(session_end_scene_update, 8002BBC8, int32_t(float frame_time));

// Image texts: the sound bank and its closing cues (always, player 0 in play, player 1 in play).
inline constexpr uint32_t kSessionEndBank = 0x80190B90u;
inline constexpr uint32_t kSessionEndCue = 0x80190BA3u;
inline constexpr uint32_t kSessionEndCuePlayer0 = 0x80190BB0u;
inline constexpr uint32_t kSessionEndCuePlayer1 = 0x80190BBAu;
// Image constant: f32 the players' hit timer is reset to.
inline constexpr uint32_t kSessionEndHitTimer = 0x80389FB8u;
}  // namespace scenes

// Play scene update and play state: the per-frame state machine of the play scene over the play
// state word (active play, interlude screens, stage starts and the way out of play).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// f1 frame time; the requested scene, 0 to stay.
GUEST_DECL(play_scene_update, 8002C47C, int32_t(float frame_time));

// play_state: s32, the play scene's state 0-10.
inline constexpr uint32_t kPlayState = 0x80388938u;
}  // namespace scenes

// The session-end scene (scene 3): closes the play once (sounds, statistics, players, flow
// set-up records) and requests the quit scene.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// f1 frame time (not read); returns 11.
GUEST_DECL(session_end_scene_update, 8002BBC8, int32_t(float frame_time));
}  // namespace scenes

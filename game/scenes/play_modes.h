// Play scene exit, preload and play-mode steps: the play scene's exit hook, its preload, and the
// two boot-file modes that run the play scene directly.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// Loads the play scene's fixed texture.
GUEST_DECL(play_scene_preload, 8002BD78, void());
GUEST_DECL(play_scene_exit, 8002E188, void());
// Mode steps: f1 frame time; 1 to keep running, 0 when the mode has ended.
GUEST_DECL(play_mode_step, 8002FCCC, int32_t(float frame_time));
GUEST_DECL(stage_test_mode_step, 8002FFA4, int32_t(float frame_time));
}  // namespace scenes

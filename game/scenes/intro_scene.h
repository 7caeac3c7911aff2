// The intro scene (scene 6): presents the chosen entry before play with a named-data object and a
// sound cue while a job resets the play session, then moves on to the ranking or the play scene.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
GUEST_DECL(intro_scene_enter, 80030404, void());
// f1 frame time; the requested scene (0 to stay).
GUEST_DECL(scene6_update, 800304E0, int32_t(float frame_time));
GUEST_DECL(intro_scene_exit, 8003089C, void());
}  // namespace scenes

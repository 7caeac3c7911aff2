// The selection scene (scene 4): the play-mode choice of the front end, the selection screen and
// its zoom, and the loading of the page set before play.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// r3 selector_a, r4 selector_b: stores the chosen play mode in the game record.
GUEST_DECL(game_record_set_mode, 8003091C, void(int32_t selector_a, int32_t selector_b));
GUEST_DECL(select_scene_enter, 800309A0, void());
GUEST_DECL(select_scene_exit, 80030D7C, void());
// f1 frame time in seconds; 5 (the play scene) once loading is complete, else 0.
GUEST_DECL(select_scene_update, 80030EC8, int32_t(float frame_time));
}  // namespace scenes

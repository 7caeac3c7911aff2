// The ranking scene (scene 7): enters the play's results into the ranking lists, lets each
// ranked player enter a name with the pointer and shows the positions reached.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
GUEST_DECL(ranking_scene_enter, 80028F50, void());
GUEST_DECL(ranking_scene_exit, 8002925C, void());
// f1 frame time in seconds; 0 to stay, 8 or 11 to request that scene.
GUEST_DECL(ranking_scene_update, 80029434, int32_t(float frame_time));
}  // namespace scenes

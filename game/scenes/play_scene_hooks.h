// Play scene enter and draw hooks: the set-up of the play scene (scene 5) and its per-frame
// world, effect and screen drawing.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
GUEST_DECL(play_scene_enter, 8002BDF8, void());
// Draws one frame of the play scene (after the update hook).
GUEST_DECL(play_scene_draw, 8002DCFC, void());
}  // namespace scenes

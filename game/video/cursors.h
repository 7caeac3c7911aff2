// Aiming cursors and the overlay object: the two players' cursor sprites and the overlay object
// shown for a while after a player's activity, drawn as textured quads in an orthographic view.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// (Re)loads both players' cursor textures.
GUEST_DECL(player_cursors_load_textures, 80056BC0, void());
// Hides the overlay object, stamps the time and (re)loads its texture.
GUEST_DECL(overlay_object_load_texture, 80056C70, void());
// Stamps the time of a player's activity and shows the overlay object.
GUEST_DECL(player_activity_stamp, 80056CF4, void());
// Draws the overlay object while it is due.
GUEST_DECL(overlay_object_draw, 80056D24, void());
// r3 player (0 or 1), f1 centre x, f2 centre y (screen units): draws the player's cursor.
GUEST_DECL(player_cursor_draw, 80056F1C, void(uint32_t player, float x, float y));
}  // namespace video

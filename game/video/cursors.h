// Aiming cursors and the overlay object: the two players' cursor sprites and the overlay object
// shown for a while after a Home press that the menu does not answer, drawn as textured quads
// in an orthographic view over the 2D view.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 cursor_object or 0, r4 delete flag (signed 16 bits): releases its texture, frees the
// object when the flag is positive; returns r3.
GUEST_DECL(cursor_object_destroy, 80056808, uint32_t(uint32_t object, int16_t delete_flag));
// r3 cursor_object, r4 position matrix (3x4) to load: draws the object's textured quad.
GUEST_DECL(cursor_quad_draw, 8005686C, void(uint32_t object, uint32_t mtx));
// (Re)loads both players' cursor textures.
GUEST_DECL(player_cursors_load_textures, 80056BC0, void());
// Hides the overlay object, stamps the time and (re)loads its texture.
GUEST_DECL(overlay_object_load_texture, 80056C70, void());
// Stamps the time of a player's activity and shows the overlay object.
GUEST_DECL(player_activity_stamp, 80056CF4, void());
// Draws the overlay object while it is due; hides it once its display time has passed.
GUEST_DECL(overlay_object_draw, 80056D24, void());
// r3 player (0 or 1), f1 centre x, f2 centre y (screen units): draws the player's cursor.
GUEST_DECL(player_cursor_draw, 80056F1C, void(uint32_t player, float x, float y));
// Static initialiser: constructs the three objects and registers their destructors.
GUEST_DECL(cursor_objects_static_init, 800571F4, void());
// r3 cursor_object: sets its size factors to the start value; returns r3.
GUEST_DECL(cursor_object_construct, 80057280, uint32_t(uint32_t object));
// Destroys both player cursors (the registered destructor of player_cursors).
GUEST_DECL(player_cursors_destroy, 80057294, void());

// cursor_object: one screen-space sprite (40 bytes).
namespace cursor_object {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kX = 0;         // f32 centre x, screen units
inline constexpr uint32_t kY = 4;         // f32 centre y
inline constexpr uint32_t kZ = 8;         // f32 depth
inline constexpr uint32_t kTexture = 28;  // s32 texture handle, 0 = none
inline constexpr uint32_t kScaleX = 32;   // f32 horizontal size factor
inline constexpr uint32_t kScaleY = 36;   // f32 vertical size factor
}  // namespace cursor_object

// player_cursors: two cursor_objects, player i at kPlayerCursors + cursor_object::kSize * i.
inline constexpr uint32_t kPlayerCursors = 0x8023C030u;
inline constexpr uint32_t kOverlayObject = 0x8023C090u;  // overlay_object: one cursor_object
// The C runtime's destructor registration records of the two static objects (12 bytes each).
inline constexpr uint32_t kPlayerCursorsDtorRecord = 0x8023C020u;
inline constexpr uint32_t kOverlayObjectDtorRecord = 0x8023C080u;

// overlay_stamp_time: u64 time base (high word first) of the last overlay request.
inline constexpr uint32_t kOverlayStampTime = 0x80388BE8u;
inline constexpr uint32_t kOverlayVisible = 0x80388BF0u;  // overlay_visible, u8

// ---- Game data ----------------------------------------------------------------------------------
inline constexpr uint32_t kCursorTextureName0 = 0x801972D8u;  // player 0's cursor texture
inline constexpr uint32_t kCursorTextureName1 = 0x801972E7u;  // player 1's
inline constexpr uint32_t kOverlayTextureName = 0x801972F9u;
// Cameras (eye and up, three floats each) of the cursors and of the overlay object; both look
// at the origin.
inline constexpr uint32_t kOverlayCameraEye = 0x801972A8u;
inline constexpr uint32_t kOverlayCameraUp = 0x801972B4u;
inline constexpr uint32_t kCursorCameraEye = 0x801972C0u;
inline constexpr uint32_t kCursorCameraUp = 0x801972CCu;
// f32 Z0: the quads' depth, the first texture coordinate, the top and left of the view and the
// size factors' start value.
inline constexpr uint32_t kImgCursorZero = 0x8038A758u;
inline constexpr uint32_t kImgCursorHalf = 0x8038A75Cu;        // f32 K: half-size per size factor
inline constexpr uint32_t kImgCursorTexEnd = 0x8038A760u;      // f32 S1: the second coordinate
inline constexpr uint32_t kImgCursorNear = 0x8038A768u;        // f32: the view's near plane
inline constexpr uint32_t kImgCursorFar = 0x8038A76Cu;         // f32: its far plane
inline constexpr uint32_t kImgOverlayPosition = 0x8038A774u;   // f32: the overlay's x and y
inline constexpr uint32_t kImgOverlaySize = 0x8038A778u;       // f32: the overlay's size factor
inline constexpr uint32_t kImgCursorSize = 0x8038A78Cu;        // f32: the cursors' size factor
inline constexpr uint32_t kImgOverlayDisplayMs = 0x8038A564u;  // f32: overlay display time, ms
}  // namespace video

// Per-frame helpers of the play session: the resource set's visibility and animation, the level
// word that follows the players, and a player's special action.
#pragma once
#include <cstdint>

#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "runtime/decl.h"

namespace play {
// r3 animate byte (non-zero = step the entries' animation): shows and hides the entries of the
// session's resource set by the current masks or by the view depth range.
GUEST_DECL(session_set_visibility_update, 800ABF5C, void(uint8_t animate));
// Recomputes session_state's level word from the players' rank values (0 outside mode 5).
GUEST_DECL(session_level_update, 800AD510, void());
// r3 player index byte: arms that player's special action.
GUEST_DECL(special_start, 800AEEC0, void(uint8_t player));
// f1 frame step: advances the running special; each time its timer reaches its threshold it
// hits one enemy object with the beam, and it ends when no aim turns up in time.
GUEST_DECL(special_update, 800AEF8C, void(float step));

// Level table of the game image: rows of three s32, row = game_record +0x1C, column = +0x20.
inline constexpr uint32_t kLevelTable = 0x801B69C8u;
// The session's resource descriptor (132 bytes) whose word +0x1C is non-zero while loaded.
inline constexpr uint32_t kSessionResource = kSessionResourceRecord;
inline constexpr uint32_t kSessionResourceLoaded = 0x1C;
// Name of the special's effect texture.
inline constexpr uint32_t kSpecialTextureName = 0x8019B541u;
// Image constants: the special timer's restart value (also the timer floor), the averaging
// factor of two ranks.
inline constexpr uint32_t kImgSpecialRestart = kImgSessionFloatInit;
inline constexpr uint32_t kImgRankAverage = 0x8038BB34u;
// Image constants of the special's beam: the raise of its start, the distance written into a
// candidate record it adds, the timer's end value and the beam's length.
// (The first two are the image floats the session start knows as kImgFovScale and kImgPathSpeed.)
inline constexpr uint32_t kImgBeamRaise = kImgFovScale;
inline constexpr uint32_t kImgBeamDistance = kImgPathSpeed;
inline constexpr uint32_t kImgSpecialEnd = 0x8038BB4Cu;
inline constexpr uint32_t kImgBeamLength = 0x8038BB50u;
// Sound bank of the session's cues, and the special beam's cue.
inline constexpr uint32_t kSessionCueBank = kCueBank;
inline constexpr uint32_t kCueSpecialBeam = 0x8019B547u;

// The session's resource set is a sys::resource_set; its elements are sys::scene_nodes (their
// mesh object's radius, mesh::mesh_object kRadius, is the depth margin of the view tests).
}  // namespace play

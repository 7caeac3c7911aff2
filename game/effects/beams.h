// Beam mesh effects: 32 short-lived beams, each a textured mesh stretched from a start point to
// an end point (a single beam) or a chain of up to five pieces (a segmented beam), counted down,
// faded, flickered, rolled and made to follow a player while they last.
//
// The session hooks and the two spawns were declared with the play session's hubs
// (effect_hooks.h, under their mesh_effect names; the segmented spawn as
// mesh_effect_spawn_scattered); this header adds the follow step and the records.
#pragma once
#include <cstdint>

#include "game/effects/effect_hooks.h"
#include "runtime/decl.h"

namespace effects {
// r3 record index of a single beam or a first piece: moves the beam's start to its player and
// aims it again at its end; the other pieces' starts are laid along the new line.
GUEST_DECL(mesh_effect_follow_player, 8002296C, void(int32_t index));

inline constexpr auto& mesh_effect_spawn_segmented = mesh_effect_spawn_scattered;

// mesh_effect_block: pointer word (small data) to the module's heap block, 0 = not set up.
inline constexpr uint32_t kMeshEffectBlock = 0x80388840u;
// The heap block (1,576 bytes).
namespace mesh_effect_block {
inline constexpr uint32_t kSize = 1576;
inline constexpr int32_t kHeapCategory = 10;
inline constexpr uint32_t kRecords = 0;          // kRecordCount x mesh_effect_record
inline constexpr uint32_t kTexturesA = 1536;     // 3 x u32, kind 2
inline constexpr uint32_t kTexturesB = 1548;     // 3 x u32, kind 5
inline constexpr uint32_t kTexturesMain = 1560;  // 3 x u32: kinds 1, 3 and 4
inline constexpr uint32_t kRecordCount = 32, kTextureCount = 3;
}  // namespace mesh_effect_block
// `mesh_effect_record`: 48 bytes.
namespace mesh_effect_record {
inline constexpr uint32_t kSize = 48;
inline constexpr uint32_t kKind = 0;          // s32
inline constexpr uint32_t kStart = 4;         // vec3: start of this piece
inline constexpr uint32_t kEnd = 16;          // vec3: end of the whole beam
inline constexpr uint32_t kLife = 28;         // u16 frames left, 0 = free
inline constexpr uint32_t kLifeInitial = 30;  // u16
inline constexpr uint32_t kFlags = 32;        // u32 (kFlag*)
inline constexpr uint32_t kFirst = 36;        // s32 record of the first piece, -1 = this is one
inline constexpr uint32_t kSegments = 40;     // u8 pieces of the beam
inline constexpr uint32_t kResource = 44;     // u32 the drawn scene node (kept all session)
inline constexpr int32_t kNoFirst = -1;
inline constexpr uint32_t kFlagFade = 0x01, kFlagRollA = 0x02, kFlagRollB = 0x04;
inline constexpr uint32_t kFlagFollow0 = 0x08, kFlagFollow1 = 0x10, kFlagSecondTable = 0x20;
inline constexpr uint32_t kFlagWiden = 0x40, kFlagShrink = 0x80;
// The mesh's flags word at each spawn, and the bits a second-table beam swaps.
inline constexpr uint32_t kMeshFlags = 275, kMeshFlagsClear = 0x100, kMeshFlagsSet = 0x200;
}  // namespace mesh_effect_record

// The second instance table (created with kind byte 1), for single beams with kFlagSecondTable.
inline constexpr uint32_t kInstanceTableB = 0x80388858u;

// ---- Game data ----
inline constexpr uint32_t kBeamTextureNames = 0x801B6A58u;  // 3 x 64-byte names (textures_main)
inline constexpr uint32_t kBeamTextureNameSize = 64;
inline constexpr uint32_t kBeamNameBaseA = 0x80190478u;
inline constexpr uint32_t kBeamNameIndexFormat = 0x8019048Du;
inline constexpr uint32_t kBeamNameSuffix = 0x80190490u;
inline constexpr uint32_t kBeamNameBaseB = 0x80190495u;
inline constexpr uint32_t kBeamMeshName = 0x801904A5u;
inline constexpr uint32_t kBeamBadKind = 0x801904ADu;         // debug text
inline constexpr uint32_t kBeamBadSegmentKind = 0x801904D3u;  // debug text
inline constexpr uint32_t kBeamPiecesMissing = 0x801904FAu;   // debug text

// ---- Image constants (f32 unless marked) ----
inline constexpr uint32_t kImgBeamWiden = 0x80389D40u;      // cross-axis factor at spawn
inline constexpr uint32_t kImgBeamTrailLife = 0x80389D44u;  // also the trail's x and z speed
inline constexpr uint32_t kImgBeamTrailY = 0x80389D48u;
inline constexpr uint32_t kImgBeamDensity = 0x80389D4Cu;  // pieces per unit over the depth
inline constexpr uint32_t kImgBeamRollScale = 0x80389D50u;
inline constexpr uint32_t kImgBeamRollStep = 0x80389D54u;
inline constexpr uint32_t kImgBeamBiasUnsigned = 0x80389D58u;  // double
inline constexpr uint32_t kImgBeamBiasSigned = 0x80389D60u;    // double
inline constexpr uint32_t kImgBeamFollowRoll = 0x80389D68u;    // extra roll of a following kind 2
inline constexpr uint32_t kImgBeamBrightness = 0x80389D6Cu;
inline constexpr uint32_t kImgBeamShrink = 0x80389D70u;  // cross-axis factor per frame
inline constexpr uint32_t kImgBeamRollA = 0x80389D74u;
inline constexpr uint32_t kImgBeamRollB = 0x80389D78u;
}  // namespace effects

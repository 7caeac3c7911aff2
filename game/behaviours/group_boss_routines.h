// The boss object's init, release and hit routines: its state animations, start time and
// generated mesh; the hit test against the current animation frame and the damage per shot.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of the boss group_object.
namespace boss_object {
inline constexpr uint32_t kStateTime = 0;          // f32 time in the state's animation
inline constexpr uint32_t kStartTime = 4;          // f32 session time it shows up at
inline constexpr uint32_t kFlashTime = 8;          // f32 hit-flash time left
inline constexpr uint32_t kFlashOn = 12;           // u8 1 while the flash tint is applied
inline constexpr uint32_t kState = 13;             // s8 0..3
inline constexpr uint32_t kFrame = 16;             // u32 current animation frame
inline constexpr uint32_t kHitPoints = 20;         // s8
inline constexpr uint32_t kMaxHitPoints = 21;      // s8, 0 until the first active step
inline constexpr uint32_t kAnimations = 24;        // 4 x s32 frame_animation_table index per state
inline constexpr uint32_t kCanvas = 40;            // u32 quad_pixel_map of the generated mesh
inline constexpr uint32_t kParticleCooldown = 44;  // u16
inline constexpr uint32_t kDoneTime = 48;          // f32 duration of the completed animations
inline constexpr uint32_t kShotCooldown = 52;      // s32, -1 = ready
inline constexpr uint32_t kLastFrame = 56;         // u32
inline constexpr int32_t kCanvasHeap = 7;
}  // namespace boss_object
// u16 of a player_record counted up by the boss's last hit by that player.
namespace boss_player {
inline constexpr uint32_t kBossWins = 0xB4;
}  // namespace boss_player
// Points for the last hit.
inline constexpr int32_t kBossPoints = 2500;
// Strings of the game data: the state animations' names, the generated mesh's name, the hit cue.
inline constexpr uint32_t kBossAnimationA = 0x8019AB16u, kBossAnimationB = 0x8019AB28u;
inline constexpr uint32_t kBossAnimationD = 0x8019AB39u;
inline constexpr uint32_t kBossMeshName = 0x8019AB49u, kBossHitCue = 0x8019AB4Eu;

// r3 node, r4 group_object: the state animations, start time and generated mesh.
GUEST_DECL(group_boss_init, 8009DA0C, void(uint32_t node, uint32_t object));
// r3 node, r4 group_object: detaches the node and frees what init made.
GUEST_DECL(group_boss_release, 8009DB94, void(uint32_t node, uint32_t object));
// r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 player (0/1 score) or -1, r8 shot
// flags: lowers the hit points when the shot meets a solid pixel of the frame; always 0.
GUEST_DECL(group_boss_hit, 8009DC34,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
}  // namespace behaviours

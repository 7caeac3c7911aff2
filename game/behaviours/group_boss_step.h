// The boss object's per-frame routine: its hit-point bar, state animations, attacks and dying
// sequence, and the private fields of its group_object.
#pragma once
#include <cstdint>

#include "game/behaviours/break_bob_reaction.h"
#include "game/behaviours/launch_reaction.h"
#include "game/behaviours/reaction_data.h"
#include "runtime/decl.h"

namespace behaviours {
// r3 node, r4 group_object, f1 frame time: one step of the boss object.
GUEST_DECL(group_boss_step, 8009DEB8, void(uint32_t node, uint32_t object, float dt));

// f32 constants of the boss step (the shared ones are in reaction_data.h).
inline constexpr uint32_t kImgC81C = 0x8038B81Cu;  // bar top
inline constexpr uint32_t kImgC820 = 0x8038B820u;  // bar height
inline constexpr uint32_t kImgC828 = 0x8038B828u;  // bar label scale
inline constexpr uint32_t kImgC82C = 0x8038B82Cu;  // projectile aim: distance along the view
inline constexpr uint32_t kImgC838 = 0x8038B838u;  // double: projectile drop below the boss
inline constexpr uint32_t kImgC858 = 0x8038B858u;  // the last explosion's size
inline constexpr uint32_t kImgC85C = 0x8038B85Cu;  // damage point depth in the mesh

// Strings of the game data: cues (bank kReactionCueBank), the format of the bar's label, the
// name prefix of the objects its attack hits and the spawner definitions of its explosions.
inline constexpr uint32_t kBossCueAppear = 0x8019AB5Du, kBossBarLabel = 0x8019AB6Bu;
inline constexpr uint32_t kBossCueFight = 0x8019AB72u, kBossAttackPrefix = 0x8019AB7Du;
inline constexpr uint32_t kBossCueShot = 0x8019AB83u, kBossCueDown = 0x8019AB8Bu;
inline constexpr uint32_t kBossFlashA = kBreakBobSpawnRich, kBossFlashB = kReactionSpawnName;
inline constexpr uint32_t kBossCueBlast = 0x8019ABB9u, kBossExplosion = 0x8019ABBDu;
inline constexpr uint32_t kBossCueExplosion = kCueLaunchBurstB, kBossCueFinale = 0x8019ABDFu;
// The id (sound_play_cue_b) of the attack cue.
inline constexpr uint32_t kBossAttackSound = 4;
// Hit points fixed on the first active step: both players in play, or not.
inline constexpr uint8_t kBossHitPointsTwo = 50, kBossHitPointsOne = 35;
}  // namespace behaviours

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
inline constexpr uint32_t kImgBossBarTop = 0x8038B81Cu;      // the boss bar's top edge
inline constexpr uint32_t kImgBossBarHeight = 0x8038B820u;   // the boss bar's height
inline constexpr uint32_t kImgBossLabelScale = 0x8038B828u;  // the boss bar label's scale
// The boss projectile's aim: distance along the view.
inline constexpr uint32_t kImgBossAimDistance = 0x8038B82Cu;
// Double: the boss projectile's start below the boss.
inline constexpr uint32_t kImgBossShotDrop = 0x8038B838u;
// The size of the boss's last explosion.
inline constexpr uint32_t kImgBossFinalBlastSize = 0x8038B858u;
// The boss damage point's depth in the mesh.
inline constexpr uint32_t kImgBossDamageDepth = 0x8038B85Cu;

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

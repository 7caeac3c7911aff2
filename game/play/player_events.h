// The player event hub: applies one action of a player to the candidate records its shot left,
// hitting each object through its own module and moving the player's combo, counters and score;
// several objects destroyed at once pay a multi-hit bonus with its call-out and popup.
#pragma once
#include <cstdint>

#include "game/play/awards.h"
#include "game/play/player_actions.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/session_timeline.h"
#include "game/pools/behaviour_slots.h"
#include "runtime/decl.h"

namespace play {
// r3 player index, r4 number of candidate records (pools::kCandidateList), r5 flag byte
// (non-zero: a miss, and a prop hit, close the combo and pay the bonus count): 0 when a record
// of the action hit something that counts (or missed), 1 when none did; 0 also for a refused
// call (index above 1, count 0 or less, the player not in play or ready).
GUEST_DECL(player_event_hub, 80088B40, int32_t(uint32_t player, int32_t count, int8_t flag));

// Points of the multi-hit bonus: eleven s32, indexed by the number destroyed (0-10); above ten,
// (destroyed - 10) times the last word.
inline constexpr uint32_t kMultiHitPoints = 0x801C4348u;
inline constexpr int32_t kMultiHitMax = 10;
// The announcer cue that closes the multi-hit call-out.
inline constexpr int32_t kMultiHitCue = 729;
// First candidate's hit flag that suppresses the multi-hit bonus.
inline constexpr uint16_t kNoMultiHitFlag = 0x8000;

// Hit flags of a candidate record that select the blocks of the hub.
inline constexpr uint16_t kHitEffectFlag = 0x0400;  // spawn the hit effect at the hit point
inline constexpr uint16_t kBurstFlag = 0x0010;      // a pooled-object hit throws a burst
inline constexpr uint16_t kPropEffectFlags = 0x0430;
inline constexpr uint16_t kPooledHitFlags = 0x0940;

// Points of the hub's blocks.
inline constexpr int32_t kPointsPooled = 400, kPointsPooledBig = 1000, kPointsHeld = 50;
inline constexpr int32_t kPointsBehaviour = 200, kPointsItem = 300;
inline constexpr int32_t kPointsGroupNamed = 2000, kPointsGroup = 100;
// The kind of pooled object that is worth kPointsPooledBig more when destroyed.
inline constexpr uint32_t kBigPooledKind = 12;
// What its kill leaves at the hit point: two emitters of these particle kinds, thrown along the
// fixed up vector (math::kImgUnitY), and a behaviour of this kind whose mesh is the behaviour
// block's mesh word kBigKillMesh, rising to a goal above the hit point; it takes player hits
// and ends, shot or arrived, with pools::behaviour_end_spawn.
inline constexpr int32_t kBigKillEmitterKindA = 4, kBigKillEmitterKindB = 3;
inline constexpr int32_t kBigKillBehaviourKind = 11;
inline constexpr uint32_t kBigKillMesh = pools::behaviour_block::kMeshes + 4 * 3;
// Per-object-kind hit counters of pooled objects: u16 at player_record kPooledKindHits + 2 n.
inline constexpr uint32_t kPooledKindHits = 0x4F0, kPooledKindCount = 9;
inline constexpr uint32_t kPooledCounted = 0x502;      // u16: hits the object's script counted
inline constexpr uint32_t kPooledPlain = 0x504;        // u16: hits without the random state change
inline constexpr uint32_t kPooledState9 = 0x506;       // u16: hits that sent the object to state 9
inline constexpr uint32_t kGroupCategoryHits = 0x508;  // u16 per counting category of group objects
inline constexpr uint32_t kHurtByPooled = 0x4E4;       // u8: set when a hurting object was shot
// The HUD flags bit under which the prop cue plays only on a random draw.
inline constexpr uint32_t kHudQuietCue = 0x4;
// Behaviour kind whose first hits count toward the play-mode quota, and the quota's event.
inline constexpr uint32_t kQuotaBehaviourKind = 11;
inline constexpr int32_t kQuotaScene = 5;
inline constexpr uint8_t kQuotaEvent = 1;
inline constexpr uint8_t kQuotaDone = 255;
// Particle kinds and counts of the prop and item effects.
inline constexpr int32_t kPropConeKindA = 27, kPropConeKindB = 28, kPropConeKindPlain = 1;
inline constexpr uint32_t kPropConeCountA = 10, kPropConeCountB = 3, kPropConeCountPlain = 15;
inline constexpr int32_t kItemConeKind = 5;
inline constexpr uint32_t kItemConeCount = 50;

// ---- Game data --------------------------------------------------------------------------------
// Spawner definition of the hit effect (the players' texture name).
inline constexpr uint32_t kHitEffectName = kPlayersTextureName;
inline constexpr uint32_t kHurtEffectName = 0x80199A04u;  // spawned where a hurting object was
inline constexpr uint32_t kPropCue = 0x80199A1Cu;         // cue name (player cue bank)
inline constexpr uint32_t kPropSparkName = 0x80199A25u;   // mesh name of the sparking props
inline constexpr uint32_t kFragmentsName = 0x80199A2Cu;   // result name that scatters fragments
inline constexpr uint32_t kPooledCueA = 0x80199A31u;      // cues of a marked pooled object
inline constexpr uint32_t kPooledCueB = 0x80199A3Du;
inline constexpr uint32_t kGroupNameA = 0x80199A96u;  // spawned for a group hit, setting 0
inline constexpr uint32_t kGroupNameB = 0x80199AADu;  // the same, setting non-zero
inline constexpr uint32_t kBigPooledCue = 0x80199AC3u;
inline constexpr uint32_t kGroupPopupHead = 0x80199B51u;  // popup text before the kind's name
inline constexpr uint32_t kGroupPopupTail = 0x80199B56u;  // and after it
inline constexpr uint32_t kMultiHitFormat = 0x80199B9Fu;  // sprintf format, one int: destroyed
// Popup text where a hurting object left after a shot.
inline constexpr uint32_t kHurtPopupText = 0x80199A49u;
// s32 setting that picks the group hit's spawn name.
inline constexpr uint32_t kGroupNameSetting = kConditionWord;

// ---- Image constants (f32) --------------------------------------------------------------------
// Speed range of the fragments (also a ramp value of player_start).
inline constexpr uint32_t kImgFragmentsSpeed = kImgRamp9;
// The effect floats of the hub, in the order the blocks use them: size, scale and life of the
// hit effect; the two floats of the prop cones; of the item cone.
inline constexpr uint32_t kImgHitEffectSize = 0x8038B3DCu;
inline constexpr uint32_t kImgHitEffectScale = 0x8038B3E0u;
inline constexpr uint32_t kImgHitEffectLife = 0x8038B3E4u;
inline constexpr uint32_t kImgPropConeSpeed = 0x8038B3E8u;
inline constexpr uint32_t kImgItemConeA = 0x8038B3ECu;
inline constexpr uint32_t kImgItemConeB = kImgSideLeft;  // the same image float
// The emitters of a big kill: speed, least and greatest angle, the two rates, life and start
// delay; and the height above the hit point of its behaviour's goal.
inline constexpr uint32_t kImgBigKillSpeed = 0x8038B3F4u;
inline constexpr uint32_t kImgBigKillAngleMin = 0x8038B400u;
inline constexpr uint32_t kImgBigKillAngleMax = 0x8038B404u;
inline constexpr uint32_t kImgBigKillRateA = 0x8038B408u;
inline constexpr uint32_t kImgBigKillRateB = 0x8038B40Cu;
inline constexpr uint32_t kImgBigKillLife = 0x8038B410u;
inline constexpr uint32_t kImgBigKillDelay = 0x8038B414u;
inline constexpr uint32_t kImgBigKillRise = 0x8038B418u;
// Distance in front of the camera of the multi-hit popup.
inline constexpr uint32_t kImgMultiHitPopupDistance = kImgBonusPopupDistance;
}  // namespace play

// Game data shared by the shootable-object reaction routines: their float constants (one pool
// whose constants serve several reactions each: named by their value where the code shows it,
// else by their first role, the others listed beside them), the cue bank and the fixed axis
// that the reactions cross shot directions with.
#pragma once
#include <cstdint>

#include "game/pools/candidates.h"

namespace behaviours {
// f32 constants of the reactions' pool.
// Zero: cleared clocks, angles and axes, the sign tests.
inline constexpr uint32_t kImgReactionZero = 0x8038B7C0u;
// The swing's start value of the search for the highest vertex.
inline constexpr uint32_t kImgSwingTopStart = 0x8038B7C4u;
// The swing's length; also the aimed tumble's speed factor, an emitter's rate, a cone angle and a
// sprite size.
inline constexpr uint32_t kImgSwingDuration = 0x8038B7C8u;
// Minus one: the clock of an ended swing, the flip of a spin rate.
inline constexpr uint32_t kImgReactionMinusOne = 0x8038B7CCu;
// The swing's amplitude scale; also the depth offset of the procedural bursts.
inline constexpr uint32_t kImgSwingAmplitude = 0x8038B7D0u;
inline constexpr uint32_t kImgReactionOne = 0x8038B7D4u;  // one
// A full turn: the wrap of turns and phases, the rate of the swing's and the topple's cosine.
inline constexpr uint32_t kImgReactionFullTurn = 0x8038B7D8u;
// The first window of the session time: its start.
inline constexpr uint32_t kImgWindowOpenA = 0x8038B7DCu;
// The end of the first window of the session time; also the wobble's swing rate and a cone speed.
inline constexpr uint32_t kImgWindowCloseA = 0x8038B7E0u;
// The second window of the session time: its start.
inline constexpr uint32_t kImgWindowOpenB = 0x8038B7E4u;
// The end of the second window of the session time.
inline constexpr uint32_t kImgWindowCloseB = 0x8038B7E8u;
inline constexpr uint32_t kImgReactionHalf = 0x8038B7ECu;  // one half
// The boss's start time when the first mode selector is 1.
inline constexpr uint32_t kImgBossStartFirstMode = 0x8038B7F0u;
inline constexpr uint32_t kImgBossStartTime = 0x8038B7F4u;  // the boss's start time otherwise
// The speed of the bursts of sparks; also the boss mesh's key.
inline constexpr uint32_t kImgReactionBurstSpeed = 0x8038B7F8u;
// The wobble's turn and lean step; also the boss's flash time, the shake's angle scale and the
// break-and-bob's drop.
inline constexpr uint32_t kImgWobbleStep = 0x8038B7FCu;
// The topple's length; also a cone and emitter speed, the boss explosions' spread and rise.
inline constexpr uint32_t kImgToppleDuration = 0x8038B800u;
// The greatest angle of the boss's hit particles.
inline constexpr uint32_t kImgBossHitAngle = 0x8038B804u;
// The boss explosions' base size and offset; also an emitter speed, a candidate radius, a spawn
// size.
inline constexpr uint32_t kImgBossBlastSize = 0x8038B808u;
// The greatest angle of the boss's hit emitter.
inline constexpr uint32_t kImgBossEmitterAngle = 0x8038B80Cu;
// The upward speed of knocked-off and tumbling objects; also spin and cone speeds, the topple's
// turn time.
inline constexpr uint32_t kImgLiftSpeed = 0x8038B810u;
// The length of flights and hops; also a tumble's life, speeds, size factors and a radius.
inline constexpr uint32_t kImgFlightTime = 0x8038B844u;
// The scale of a 15-bit random number to [0, 1).
inline constexpr uint32_t kImgReactionRandomScale = 0x8038B848u;
// The boss explosion's greatest angle; also a cone angle, the knock-off's spin scale, the shake's
// phase.
inline constexpr uint32_t kImgBlastAngle = 0x8038B850u;
// The wobble's turn angle; also the knock-off's spread, a drop and a spin step.
inline constexpr uint32_t kImgWobbleAngle = 0x8038B878u;
// The knock-off's angle rate scale; also the tumble's axis scale.
inline constexpr uint32_t kImgKnockAngleRate = 0x8038B87Cu;
inline constexpr uint32_t kImgKnockDrag = 0x8038B880u;  // the knock-off's drag factor
// Written to the knock-off's +24, which nothing reads.
inline constexpr uint32_t kImgKnockSpare = 0x8038B884u;
// The gravity of the flights and the tumble.
inline constexpr uint32_t kImgFlightGravity = 0x8038B888u;
// The scale of the topple's pivot corner across.
inline constexpr uint32_t kImgTopplePivotScale = 0x8038B88Cu;
// The rate of the spin-hop's rock and the break-and-bob's swing; also a cone speed.
inline constexpr uint32_t kImgRockRate = 0x8038B890u;
// The greatest angle of the spin-hop's and the break-and-bob's bursts.
inline constexpr uint32_t kImgHopBurstAngle = 0x8038B894u;
// The rock and swing amplitude; also offsets, speeds and scales of several reactions.
inline constexpr uint32_t kImgRockAmplitude = 0x8038B898u;
inline constexpr uint32_t kImgHopHeight = 0x8038B89Cu;  // the spin-hop's height
// The spin-hop's turn rate and the break-and-bob's phase rate.
inline constexpr uint32_t kImgHopTurnRate = 0x8038B8A0u;
inline constexpr uint32_t kImgHopBase = 0x8038B8A4u;         // the spin-hop's height offset
inline constexpr uint32_t kImgToppleTurnStep = 0x8038B8A8u;  // the topple's turn step

// The tumble, spin-flight, texture-swap, burst, effect and launch reactions' further pool
// constants, and the nearest pick's hit point and hit vector (candidate_results record 0) that
// a tumbling object bounces off.
// The boss bar label's y; also a cone angle.
inline constexpr uint32_t kImgBossLabelY = 0x8038B824u;
// The part of the dying animation before the finale cue; also the spin flight's base speed.
inline constexpr uint32_t kImgFinaleFraction = 0x8038B854u;
// The aimed tumble's velocity cone; also the tumble sparks' angle.
inline constexpr uint32_t kImgTumbleAimCone = 0x8038B8B4u;
inline constexpr uint32_t kImgTumbleAimTipA = 0x8038B8B8u;  // the aimed tumble's first tip offset
inline constexpr uint32_t kImgTumbleAimTipB = 0x8038B8BCu;  // the aimed tumble's second tip offset
// The tumble's brightness per second of life left.
inline constexpr uint32_t kImgTumbleFadeScale = 0x8038B8C0u;
// The tumble's spin damping at a bounce; also a direction's z.
inline constexpr uint32_t kImgTumbleSpinDamp = 0x8038B8C4u;
inline constexpr uint32_t kImgTumbleBounce = 0x8038B8C8u;  // the tumble's speed factor at a bounce
inline constexpr uint32_t kImgTumbleLooseCone = 0x8038B8CCu;  // the loose tumble's velocity cone
// The loose tumble's horizontal speed factor.
inline constexpr uint32_t kImgTumbleLooseSpeed = 0x8038B8D0u;
// The loose tumble's second tip offset; also the second burst's axis z.
inline constexpr uint32_t kImgTumbleLooseTipB = 0x8038B8D4u;
inline constexpr uint32_t kImgSpinFlightLift = 0x8038B8E0u;  // the spin flight's base upward speed
// The speed of the burst-and-disable's blast.
inline constexpr uint32_t kImgBlastSpeed = 0x8038B910u;
inline constexpr uint32_t kImgEffectAxisY = 0x8038B914u;  // the procedural bursts' axis y
// The chance of the procedural effect's second burst.
inline constexpr uint32_t kImgSecondBurstChance = 0x8038B918u;
// The greatest angle of the tumble burst.
inline constexpr uint32_t kImgTumbleBurstAngle = 0x8038B938u;
inline constexpr uint32_t kNearestPoint =
    pools::kCandidateResults + pools::candidate_record::kPoint;
inline constexpr uint32_t kNearestVector =
    pools::kCandidateResults + pools::candidate_record::kSecond;

// vec3 of the game data that shot directions are crossed with.
inline constexpr uint32_t kImgReactionAxis = 0x801C48A4u;
// The cue bank string of the reactions' cues.
inline constexpr uint32_t kReactionCueBank = 0x8019AAF8u;
// The hit cue of the swing and of the spin-hop.
inline constexpr uint32_t kSwingCue = 0x8019AB0Bu;
}  // namespace behaviours

// The shove, wobble, chain-tumble, break-and-bob, shatter, top-corners, shake, pool-link and
// mesh-swap reactions: the rest of their pool constants, their cues, texts and spawner
// definitions, and the view record's vectors they aim along.
namespace behaviours {
// The boss bar's width; also a spawn size and the shake's rise.
inline constexpr uint32_t kImgBossBarWidth = 0x8038B814u;
// The boss bar's left edge; also the shove's length, a spin step and a cone angle.
inline constexpr uint32_t kImgBossBarLeft = 0x8038B818u;
// The spawn size per unit of mesh radius; also the boss shot's side offset, the wobble's length.
inline constexpr uint32_t kImgSpawnSize = 0x8038B830u;
// The launch's base upward speed; also the aimed tumble's life, the boss's death point distance.
inline constexpr uint32_t kImgLaunchLift = 0x8038B840u;
// The greatest angle of the boss's and the shake's bursts.
inline constexpr uint32_t kImgBurstAngle = 0x8038B84Cu;
// The second spin rate of the flights; also a cone and burst speed.
inline constexpr uint32_t kImgSecondSpinRate = 0x8038B860u;
// The aimed tumble's axis cone; also the mesh swap's cone angles.
inline constexpr uint32_t kImgTumbleAxisCone = 0x8038B8ACu;
// The aimed tumble's base spin step; also the first burst's time and a spawn lifetime.
inline constexpr uint32_t kImgTumbleSpinBase = 0x8038B8B0u;
// The first spin rate of the flights; also the wobble's rock rate.
inline constexpr uint32_t kImgFirstSpinRate = 0x8038B8D8u;
// The spread of the flights' random speeds; also rises, the second burst's time, the shake's curve.
inline constexpr uint32_t kImgFlightSpread = 0x8038B8DCu;
inline constexpr uint32_t kImgReactionSparkSpeed = 0x8038B8E4u;  // the speed of the spark bursts
// The greatest angle of the spark bursts.
inline constexpr uint32_t kImgReactionSparkAngle = 0x8038B8E8u;
// The lifetime of the reactions' spawner effects.
inline constexpr uint32_t kImgSpawnLife = 0x8038B8ECu;
// The centre of the flights' random speeds.
inline constexpr uint32_t kImgFlightSpreadCentre = 0x8038B8F0u;
// The time of the launch's late burst and the chain tumble's late flag.
inline constexpr uint32_t kImgLateBurstTime = 0x8038B8F4u;
inline constexpr uint32_t kImgWobbleLeanMax = 0x8038B8F8u;  // the wobble's greatest lean
inline constexpr uint32_t kImgWobbleSwing = 0x8038B900u;    // double: the wobble's swing amplitude
inline constexpr uint32_t kImgWobbleRock = 0x8038B908u;     // double: the wobble's rock amplitude
// The break-and-bob's radius of close objects.
inline constexpr uint32_t kImgBreakCloseRadius = 0x8038B91Cu;
// The break-and-bob's second spawn height per unit of radius.
inline constexpr uint32_t kImgBreakSpawnHeight = 0x8038B920u;
// The time of the break-and-bob's second spawn.
inline constexpr uint32_t kImgBreakSecondSpawnTime = 0x8038B924u;
inline constexpr uint32_t kImgBobHeight = 0x8038B928u;  // the break-and-bob's bob height
inline constexpr uint32_t kImgBobBase = 0x8038B92Cu;    // the break-and-bob's height offset
// The greatest angle of the shatter's blast.
inline constexpr uint32_t kImgShatterAngle = 0x8038B930u;
// The greatest angle of the shatter's and the mesh swap's sparks.
inline constexpr uint32_t kImgShatterSparkAngle = 0x8038B934u;
// The start of the corner search's minima (a large value).
inline constexpr uint32_t kImgCornerLowStart = 0x8038B93Cu;
// The start of the corner search's maxima (a large negative value).
inline constexpr uint32_t kImgCornerHighStart = 0x8038B940u;
inline constexpr uint32_t kImgShakeRate = 0x8038B944u;  // the shake's sine rate growth
// The greatest angle of the chain tumble's emitter.
inline constexpr uint32_t kImgChainEmitterAngle = 0x8038B948u;

// Cues of the bank kReactionCueBank.
inline constexpr uint32_t kCueBlast = 0x8019ACC7u;
inline constexpr uint32_t kCueTextureSwap = 0x8019AC4Du;
// The spawner definition of the reactions' spawner effects.
inline constexpr uint32_t kReactionSpawnName = 0x8019ABA7u;
// The spawner_spawn priority the reactions pass in the outgoing parameter word.
inline constexpr uint32_t kReactionSpawnPriority = 127;
// The popup text of a repeat bonus, and the mesh name that knock-on hits serve.
inline constexpr uint32_t kLaunchPopupText = 0x8019AC79u;
inline constexpr uint32_t kLaunchKnockPrefix = 0x8019AC92u;
}  // namespace behaviours

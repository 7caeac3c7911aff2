// Projectiles of the behaviour slots: the three per-frame flight routines (ballistic with
// bounces, a straight line with a height arc, and a homing line that rolls and wobbles) and the
// blast that ends a player's thrown projectile.
#pragma once
#include <cstdint>

#include "game/play/hud_drawers.h"
#include "game/play/hud_slots.h"
#include "runtime/decl.h"

namespace play {
// r3 the point of the blast, r4 slot: frees the slot, plays the blast cue and, when the object
// is in view, throws the particles and the spawner effect and hands the objects near the point
// to the player's event hub (pooled objects near it are sent hopping away from it).
GUEST_DECL(projectile_blast_finish, 800B5940, void(uint32_t point, uint32_t slot));
// Per-frame routines of a behaviour slot: r3 slot, f1 frame time.
GUEST_DECL(projectile_flight_ballistic, 800B5BD0, void(uint32_t slot, float frame_time));
GUEST_DECL(projectile_flight_arc, 800B5EE4, void(uint32_t slot, float frame_time));
GUEST_DECL(projectile_flight_homing, 800B61CC, void(uint32_t slot, float frame_time));

// A flight keeps its state in a pools::behaviour_slot (the ballistic velocity and the homing
// roll and wobble in kParamA..kParamC).

// The object flag the blast sets (the spawner clears it).
inline constexpr uint32_t kProjectileSpentFlag = 0x20;
// Source kinds of behaviour slots the proximity scan considers: below this one.
inline constexpr int32_t kProjectileKindLimit = 8;
// The pooled-object kind with its own proximity limit.
inline constexpr uint32_t kProjectilePooledKind3 = 3;
// Kind masks, flag mask and particle kind and count of the blast.
inline constexpr uint32_t kBlastMaskWide = 38, kBlastMaskNear = 1, kBlastFlagMask = 64;
inline constexpr int32_t kBlastParticleKind = 7;
inline constexpr uint32_t kBlastParticleCount = 10;

// Image strings: the bounce and blast cues (in the HUD's bank), the blast definitions (with and
// without the level setting).
inline constexpr uint32_t kProjectileCueBank = kHudCueBank;
inline constexpr uint32_t kCueProjectileBounce = 0x8019C32Du;
inline constexpr uint32_t kCueProjectileBlast = 0x8019C2F4u;
inline constexpr uint32_t kBlastDefinitionLevel = 0x8019C31Au;
inline constexpr uint32_t kBlastDefinitionPlain = 0x8019C303u;

// Image constants (f32 unless marked double), by role; several are shared with the HUD.
inline constexpr uint32_t kImgFlightLimit = kImgHudUnit;  // time limit (ballistic), t limit
inline constexpr uint32_t kImgFlightRest = kImgHudRest;   // elapsed of a finished slot
inline constexpr uint32_t kImgSpinStep = kImgHudBoxWidth;
inline constexpr uint32_t kImgSpinWrap = 0x8038BCD8u;
inline constexpr uint32_t kImgGravity = 0x8038BCCCu;
inline constexpr uint32_t kImgBounceY = 0x8038BCD0u;
inline constexpr uint32_t kImgBounceXZ = 0x8038BCD4u;
// Flights at most this long have no height arc; the homing wobble grows until this time.
inline constexpr uint32_t kImgArcMinDuration = kImgHudBoxHeight;
inline constexpr uint32_t kImgWobbleGrowTime = kImgArcMinDuration;
inline constexpr uint32_t kImgArcHeight = 0x8038BBF8u;
// The homing roll rate; also the radius of the blast's wide query.
inline constexpr uint32_t kImgRollRate = 0x8038BBD0u;
inline constexpr uint32_t kImgBlastWideRadius = kImgRollRate;
// The arc's limit for other pooled objects; also the homing wobble's growth rate.
inline constexpr uint32_t kImgArcPooledLimit = 0x8038BBCCu;
inline constexpr uint32_t kImgWobbleGrowth = kImgArcPooledLimit;
inline constexpr uint32_t kImgWobbleAmplitude = 0x8038BCE8u;
inline constexpr uint32_t kImgArcSlotLimit = 0x8038BCDCu;
inline constexpr uint32_t kImgArcKind3Limit = 0x8038BCE0u;  // double
inline constexpr uint32_t kImgHomingKind3Limit = 0x8038BCECu;
inline constexpr uint32_t kImgHomingPooledLimit = 0x8038BCF0u;
inline constexpr uint32_t kImgBlastConeA = 0x8038BCBCu;
inline constexpr uint32_t kImgBlastConeB = 0x8038BCC0u;
inline constexpr uint32_t kImgBlastSizeFactor = 0x8038BCC4u;
inline constexpr uint32_t kImgBlastLifetime = 0x8038BCC8u;
inline constexpr uint32_t kImgBlastNearRadius = kImgHud1StepRight;
}  // namespace play

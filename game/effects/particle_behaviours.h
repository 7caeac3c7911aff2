// The particle kind behaviours: routines a kind record names in its behaviour word, which take
// over their particle in the per-frame update and end it at eviction and reset. They are reached
// only through the guest addresses of the game's kind table.
#pragma once
#include <cstdint>

#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "runtime/decl.h"

namespace effects {
// Every behaviour: r3 particle, r4 its kind record, r5 mode byte (the update's frozen flag; 0 at
// eviction and reset), f1 time step (the particle's own life left at eviction and reset).
// A mesh instance that waits, then falls, bounces, spins and shrinks; its end gives back the
// instance and the kind-mesh texture use.
GUEST_DECL(particle_behaviour_mesh_debris, 80083834,
           void(uint32_t particle, uint32_t kind, int8_t mode, float dt));
// A sprite that lives while its owner record's bit 0 is set; grows in and shrinks out.
GUEST_DECL(particle_behaviour_owned_sprite, 80083ABC,
           void(uint32_t particle, uint32_t kind, int8_t mode, float dt));
// A sprite flying with drag that tests its path; a hit spawns three particles and reports a
// player event.
GUEST_DECL(particle_behaviour_projectile, 80083C14,
           void(uint32_t particle, uint32_t kind, int8_t mode, float dt));
// A sprite that starts enlarged, settles to its size, fades at its end and flickers.
GUEST_DECL(particle_behaviour_pulse_sprite, 80083F30,
           void(uint32_t particle, uint32_t kind, int8_t mode, float dt));
// A flickering sprite that narrows and stretches upward at its end and may leave a follow-up.
GUEST_DECL(particle_behaviour_stretch_sprite, 800840F4,
           void(uint32_t particle, uint32_t kind, int8_t mode, float dt));
// A sprite under gravity and drag bouncing on its own ground level, then on the global one.
GUEST_DECL(particle_behaviour_bouncing_sprite, 80084368,
           void(uint32_t particle, uint32_t kind, int8_t mode, float dt));
// An invisible timer whose end spawns a four-part burst.
GUEST_DECL(particle_behaviour_burst_fuse, 80084664,
           void(uint32_t particle, uint32_t kind, int8_t mode, float dt));

// The behaviours' user data (particle +76..+91): each behaviour's own view of it.
namespace behaviour_data {
// u32 in particle::kUserData, mesh debris: its instance record.
inline constexpr uint32_t kInstance = 76;
// u32 in particle::kUserData, mesh debris: its orientation mtx44.
inline constexpr uint32_t kOrientation = 80;
// u8 in particle::kUserData, mesh debris: 1 holds a kind-mesh texture use.
inline constexpr uint32_t kHoldsTexture = 84;
// u8 in particle::kUserData, mesh debris: first ground hit seen.
inline constexpr uint32_t kDebrisBounced = 85;
// u32 in particle::kUserData, owned sprite: owner record (u16 +4 bit 0).
inline constexpr uint32_t kOwner = 76;
// u8 in particle::kUserData, projectile: player reported on a hit.
inline constexpr uint32_t kPlayer = 76;
// u8 in particle::kUserData, stretch sprite: not 0 draws the first list.
inline constexpr uint32_t kFirstList = 76;
// f32 in particle::kUserData, bouncing sprite: its own ground level.
inline constexpr uint32_t kOwnGround = 76;
// u8 in particle::kUserData, bouncing sprite: first ground hit seen.
inline constexpr uint32_t kSpriteBounced = 81;
}  // namespace behaviour_data

// Image constants of the behaviours beside the particle system's own.
inline constexpr uint32_t kImgBurstConeAngle = kImgTowardAngleA;  // shared with the spawns
inline constexpr uint32_t kImgDebrisSpin = 0x8038B2CCu;
inline constexpr uint32_t kImgSteadyStretch = 0x8038B2D0u;  // also the hit spread
inline constexpr uint32_t kImgStretchLift = 0x8038B2D4u;
inline constexpr uint32_t kImgBurstConeSpeed = 0x8038B2D8u;
}  // namespace effects

// The particle spawn variants: cones of particles around an axis, the fixed bursts of hits and
// impacts, the player's shot burst, a scatter of debris, and the particle that carries a mesh
// instance. All but the last go through particle_spawn.
#pragma once
#include <cstdint>

#include "game/flow/scene_table.h"
#include "runtime/decl.h"

namespace effects {
// r3 mesh, r4 `mtx44`, r5 position, r6 velocity (`vec3`s), r7 byte kept in the particle, f1
// life offset: launches a particle carrying an instance of the mesh; 1, or -1 when the particle
// block or a pointer is 0.
GUEST_DECL(particle_spawn_with_instance, 80082D94,
           int32_t(uint32_t mesh, uint32_t matrix, uint32_t position, uint32_t velocity,
                   int8_t byte, float life));
// r3 kind (1..51), r4 screen-mode byte, r5 emission point, r6 cone axis, r7 count, f1 speed,
// f2 greatest angle: particle_spawn_cone with no inner angle; its result.
GUEST_DECL(particle_spawn_cone_default, 80082F40,
           int32_t(int32_t kind, uint8_t mode, uint32_t point, uint32_t axis, int32_t count,
                   float speed, float angle_max));
// r3 kind (1..51), r4 screen-mode byte, r5 point, r6 cone axis (unit), r7 count, f1 speed, f2
// f3 smallest and largest angle: throws count particles inside the cone; the number of
// particle_spawn calls made, 0 for a kind out of range or one with a behaviour routine.
GUEST_DECL(particle_spawn_cone, 80082F6C,
           int32_t(int32_t kind, uint8_t mode, uint32_t point, uint32_t axis, int32_t count,
                   float speed, float angle_min, float angle_max));
// r3 position, r4 screen-mode byte, r5 direction, r6 variant byte (0, 1, 2 or more: random):
// four cones of a hit, the kinds chosen by the setting word and the variant.
GUEST_DECL(particle_spawn_burst, 800831D0,
           void(uint32_t position, uint8_t mode, uint32_t direction, uint8_t variant));
// r3 cursor (two f32 screen coordinates), r4 side (0 or not): up to seven particles from the
// side's screen point along the ray through the cursor.
GUEST_DECL(particle_spawn_player_burst, 80083334, void(uint32_t cursor, uint32_t side));
// r3 position, r4 screen-mode byte, r5 count, f1 speed: particles of kind 7 in random
// directions with random speeds and lifetimes.
GUEST_DECL(particle_spawn_scatter, 800835E0,
           void(uint32_t position, uint8_t mode, int32_t count, float speed));
// r3 point (0: nothing), r4 direction or 0 (toward the eye point), r5 screen-mode byte: the
// four cones and the single particle of an impact at the point.
GUEST_DECL(particle_spawn_toward, 8008370C, void(uint32_t point, uint32_t direction, uint8_t mode));

// The instance table the mesh-carrying particles are attached to.
inline constexpr uint32_t kParticleInstanceTable = flow::kInstanceTables + 8;

// Image constants of the spawn variants (single floats).
inline constexpr uint32_t kImgBurstSpeedA = 0x8038B288u;
inline constexpr uint32_t kImgBurstSpeedB = 0x8038B28Cu;
inline constexpr uint32_t kImgBurstSpeedC = 0x8038B290u;
inline constexpr uint32_t kImgBurstAngleC = 0x8038B294u;
inline constexpr uint32_t kImgBurstSpeedD = 0x8038B298u;
inline constexpr uint32_t kImgBurstAngleD = 0x8038B29Cu;
inline constexpr uint32_t kImgPlayerBurstLeft = 0x8038B2A0u;   // screen x fraction, side 0
inline constexpr uint32_t kImgPlayerBurstAim = 0x8038B2A4u;    // cursor offset
inline constexpr uint32_t kImgPlayerBurstRight = 0x8038B2A8u;  // screen x fraction, side 1
inline constexpr uint32_t kImgPlayerBurstSpeed = 0x8038B2ACu;
inline constexpr uint32_t kImgScatterAngle = 0x8038B2B0u;
inline constexpr uint32_t kImgScatterLife = 0x8038B2B4u;
inline constexpr uint32_t kImgTowardSpeedA = 0x8038B2B8u;
inline constexpr uint32_t kImgTowardAngleA = 0x8038B2BCu;
inline constexpr uint32_t kImgTowardSpeedB = 0x8038B2C0u;
inline constexpr uint32_t kImgTowardSpeedC = 0x8038B2C4u;
inline constexpr uint32_t kImgTowardSpeedD = 0x8038B2C8u;
}  // namespace effects

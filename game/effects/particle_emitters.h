// Particle emitters: records that keep throwing cones of particles of one kind for a span of
// time, from a fixed point or one carried by an owner instance, in one table made when a play
// session starts.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// r3 capacity: makes the table of that many emitter records; 1 made, 0 an allocation failed
// (nothing left allocated), -1 the table exists already or the capacity is not positive.
GUEST_DECL(particle_emitters_init, 80084ABC, int32_t(int32_t count));
// Clears the whole emitter table: every emitter ends without spawning.
GUEST_DECL(particle_emitters_reset, 80084BC4, void());
GUEST_DECL(particle_emitters_release, 80084C10, void());
// r3 kind, r4 origin, r5 axis (3 floats each, copied), r6 owner instance or 0, f1 speed, f2 f3
// least and greatest angle, f4 rate, f5 life, f6 start delay: registers an emitter in a free
// record (else over the one with the least life left); 1 stored, else 0.
GUEST_DECL(particle_emitter_add, 80084C6C,
           int32_t(int32_t kind, uint32_t origin, uint32_t axis, uint32_t owner, float speed,
                   float angle_min, float angle_max, float rate, float life, float delay));
// f1 frame time: runs down every emitter and throws the particles that are due.
GUEST_DECL(particle_emitters_update, 80084E5C, void(float frame_time));

// Small-data word: the emitter table's header (0 = no table).
inline constexpr uint32_t kParticleEmitterTable = 0x80388CE8u;
namespace particle_emitter_table {
inline constexpr uint32_t kSize = 12;
inline constexpr int32_t kHeap = 9;
inline constexpr uint32_t kRecords = 0;       // u32 record array, capacity x particle_emitter
inline constexpr uint32_t kResetCleared = 4;  // u32 cleared by init and reset, not read
inline constexpr uint32_t kCapacity = 8;      // s32
}  // namespace particle_emitter_table

// `particle_emitter`: 64 bytes.
namespace particle_emitter {
inline constexpr uint32_t kSize = 64;
inline constexpr uint32_t kKind = 0;       // u32
inline constexpr uint32_t kOrigin = 4;     // vec3, world or owner frame
inline constexpr uint32_t kAxis = 16;      // vec3, world or owner frame
inline constexpr uint32_t kFullCone = 28;  // u8: 1 throws with the least angle as well
inline constexpr uint32_t kSpeed = 32;     // f32
inline constexpr uint32_t kAngleMin = 36;  // f32
inline constexpr uint32_t kAngleMax = 40;  // f32
inline constexpr uint32_t kRate = 44;      // f32 particles per update
inline constexpr uint32_t kPending = 48;   // f32 particles not thrown yet
inline constexpr uint32_t kLife = 52;      // f32, the free value: a free record
inline constexpr uint32_t kDelay = 56;     // f32
inline constexpr uint32_t kOwner = 60;     // u32 owner instance record, 0 none
}  // namespace particle_emitter

// Message of a failed init (the debug print is empty).
inline constexpr uint32_t kMsgEmittersInitFailed = 0x80199878u;
// Image constants: the free value (f32), the least angle of a full cone (double), the pending
// level at which particles are thrown (f32), the int-to-float bias (double).
inline constexpr uint32_t kImgEmitterFree = 0x8038B2E0u;
inline constexpr uint32_t kImgEmitterConeMin = 0x8038B2E8u;
inline constexpr uint32_t kImgEmitterThreshold = 0x8038B2F0u;
inline constexpr uint32_t kImgEmitterIntBias = 0x8038B2F8u;
}  // namespace effects

// Spawn pool I: nineteen short-lived textured fragments that fly off a point, spin and fade.
// Each entry owns a resource record with a generated quad mesh whose size is fixed per entry;
// a spawn binds one of eight preloaded textures and sends the fragment into a cone that opens
// toward the camera. spawn_pool_i_init, _release, _stop and the two placers are declared with
// the session hooks (session_hooks.h); the per-frame update belongs to the pool's update.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 texture number 0-7, r4 three floats (the spawn point), r5 flag byte, f1 speed, f2 spin:
// spawns at most one fragment.
GUEST_DECL(spawn_pool_i_spawn, 8001A064,
           void(uint32_t texture, uint32_t point, uint8_t flag, float speed, float spin));

// spawn_pool_i: kSpawnPoolICount entries of spawn_pool_i_entry.
inline constexpr uint32_t kSpawnPoolI = 0x801EB218u;
inline constexpr uint32_t kSpawnPoolICount = 19;
namespace spawn_pool_i_entry {
inline constexpr uint32_t kSize = 56;
inline constexpr uint32_t kResource = 0x00;   // u32 sys::scene_node, 0 after release
inline constexpr uint32_t kTexture = 0x04;    // s32 index into sys::kFrameAnimationTable
inline constexpr uint32_t kFrame = 0x08;      // u32
inline constexpr uint32_t kLife = 0x0C;       // f32, kImgSpawnIFree while free
inline constexpr uint32_t kOrigin = 0x10;     // vec3
inline constexpr uint32_t kVelocity = 0x1C;   // vec3
inline constexpr uint32_t kSpeed = 0x28;      // f32
inline constexpr uint32_t kSpin = 0x2C;       // f32
inline constexpr uint32_t kSizeClass = 0x30;  // s32 0-6
inline constexpr uint32_t kFlag = 0x34;       // u8 handed with the texture binding
}  // namespace spawn_pool_i_entry
// s32 live entries (a spawn is refused at kSpawnPoolICount) and the update's f32 tick
// accumulator.
inline constexpr uint32_t kSpawnPoolILive = 0x803887F8u;
inline constexpr uint32_t kSpawnPoolITickClock = 0x803887FCu;

// Image data: the mesh size of each size class (7 floats), the eight texture names (255 bytes
// each), the name of the generated meshes.
inline constexpr uint32_t kSpawnPoolISizes = 0x801B53B0u;
inline constexpr uint32_t kSpawnPoolINames = 0x801B4BB8u;
inline constexpr uint32_t kSpawnPoolINameSize = 255;
inline constexpr uint32_t kSpawnPoolITextureCount = 8;
inline constexpr uint32_t kSpawnPoolIMeshName = 0x8018F308u;
// The generated mesh's draw-flag word (+0x20) and its value, and its shape word (+0x48).
inline constexpr uint32_t kSpawnPoolIMeshFlags = 0x20, kSpawnPoolIMeshFlagsValue = 275;
inline constexpr uint32_t kSpawnPoolIMeshShape = 0x48;
// Image constants (floats): the free marker, the initial life, the spin's sign factor, the
// cone's angle, the upward boost, and the placers' down and up steps.
// Constants of the per-frame walk (single floats unless marked double): the step period, the
// vertical speed below which a piece rests (double), the spin damping, the total speed below
// which a bounce stops the piece (double), the vertical bounce and side push-out factors, the
// life at and below which a piece moves, the gravity and the fade scale. The life at and below
// which a piece fades is kImgSpawnIUp.
inline constexpr uint32_t kImgSpawnIPeriod = 0x80389A10u;
inline constexpr uint32_t kImgSpawnIRestSpeed = 0x80389A18u;
inline constexpr uint32_t kImgSpawnISpinDamping = 0x80389A20u;
inline constexpr uint32_t kImgSpawnIStopSpeed = 0x80389A28u;
inline constexpr uint32_t kImgSpawnIBounce = 0x80389A30u;
inline constexpr uint32_t kImgSpawnIPush = 0x80389A34u;
inline constexpr uint32_t kImgSpawnIMoveLife = 0x80389A38u;
inline constexpr uint32_t kImgSpawnIGravity = 0x80389A3Cu;
inline constexpr uint32_t kImgSpawnIFadeScale = 0x80389A44u;
inline constexpr uint32_t kImgSpawnIFree = 0x80389A14u;
inline constexpr uint32_t kImgSpawnILife = 0x80389A48u;
inline constexpr uint32_t kImgSpawnISpinSign = 0x80389A4Cu;
inline constexpr uint32_t kImgSpawnICone = 0x80389A50u;
inline constexpr uint32_t kImgSpawnIBoost = 0x80389A54u;
inline constexpr uint32_t kImgSpawnIDown = 0x80389A58u;
inline constexpr uint32_t kImgSpawnIUp = 0x80389A40u;
}  // namespace pools

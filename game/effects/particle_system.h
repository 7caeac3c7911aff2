// The particle system: one heap block holding a pool of 1,024 particle records, the per-slot
// instance records and matrices of particles that carry a mesh, and the ids of the effect lists
// the particles are drawn through; the kind table of the game's data that gives each particle
// its defaults and option bits; the spawn routine, the per-frame update and the collision,
// trail and colour routines the update calls.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// Makes the block and its two effect lists: 1, 0 when the system exists already, -1 when the
// allocation fails.
GUEST_DECL(particle_system_init, 8008104C, int32_t());
// Sets the images of the setting-dependent kinds from the live setting word (game_settings
// +0x20).
GUEST_DECL(particle_kinds_apply_setting, 80081204, void());
// Calls each live particle's reset-time behaviour, then clears the pool: 1, or 0 without a
// block.
GUEST_DECL(particle_system_reset, 800812E0, int32_t());
// Brings back a saved pool, resets, releases the kind meshes, the effect lists and the block.
GUEST_DECL(particle_system_release, 800814A4, void());
// r3 particle, r4 hit point, r5 normal, r6 index of the object hit (-1 none): the hit effect.
GUEST_DECL(particle_hit_spawn, 800815C0,
           void(uint32_t particle, uint32_t point, uint32_t normal, int32_t object));
// r3 particle: every second call, one trail particle (kinds 22 and 21 in turn).
GUEST_DECL(particle_trail_spawn, 80081704, void(uint32_t particle));
// r3 particle: its colour from the fraction of life left.
GUEST_DECL(particle_colour_ramp, 800819A0, void(uint32_t particle));
// r3 frozen flag (nonzero: no time passes, all are still drawn), f1 time step: steps and draws
// every live particle.
GUEST_DECL(particle_system_update, 80081B3C, void(int8_t frozen, float dt));
GUEST_DECL(particle_effects_draw_first, 80082238, void());
GUEST_DECL(particle_effects_draw_second, 80082270, void());
// r3 wanted number of stage effect lists (low byte): makes or destroys stage lists to match.
GUEST_DECL(effect_lists_configure, 800822A8, void(uint8_t count));
// r3 0: draws the stage's effects.
GUEST_DECL(stage_effects_draw, 800823DC, void(uint32_t mode));
// Moves the particle records aside: 1, 0 when the copy cannot be allocated, -1 when a saved
// copy exists already.
GUEST_DECL(particle_pool_save, 800824A4, int32_t());
// Resets and brings the saved records back: 1, or -1 when nothing is saved.
GUEST_DECL(particle_pool_restore, 80082534, int32_t());
// The slot to fill next: the first free one behind the slot taken last, else the one with the
// least life left (its reset-time behaviour called).
GUEST_DECL(particle_slot_next, 800825A4, int32_t());
// r3 kind, r4 screen-mode byte, r5 position, r6 velocity or 0, r7 kind data or 0, r8 its
// length (at most 16), f1 lifetime (the dead value: the kind's default): 1, or -1 refused.
GUEST_DECL(particle_spawn, 800826B4,
           int32_t(int32_t kind, uint8_t screen_mode, uint32_t position, uint32_t velocity,
                   uint32_t data, uint8_t length, float life));
// r3 particle, r4 its position before the step, r5 hit point out or 0, r6 normal out or 0, f1
// level height: 1 when it crossed the level downward (bounced), 0, or -1 for a null pointer.
GUEST_DECL(particle_ground_bounce, 80084808,
           int32_t(uint32_t particle, uint32_t old_position, uint32_t hit_out, uint32_t normal_out,
                   float level));
// r3 particle, r4 hit point out, r5 normal out, r6 object index out (each or 0): every fourth
// call, the segment since the last test against the scene; 1 hit (reflected), 0, -1.
GUEST_DECL(particle_scene_collide, 8008490C,
           int32_t(uint32_t particle, uint32_t hit_out, uint32_t normal_out, uint32_t word_out));

// A screen-mode particle's position in screen terms (the inverse of the spawn's mapping), the
// three floats written to `out`.
void particle_screen_point(uint32_t particle, uint32_t out);

// Small-data words: the block (0 = no particle system), the saved copy of the particle records
// and the ring index saved with it.
inline constexpr uint32_t kParticleSystemBlock = 0x80388CD8u;
inline constexpr uint32_t kSavedPoolBuffer = 0x80388CDCu;
inline constexpr uint32_t kSavedRingIndex = 0x80388CE0u;

// The block (307,216 bytes).
namespace particle_system_block {
inline constexpr uint32_t kSize = 0x4B010;
inline constexpr int32_t kHeap = 9;
inline constexpr uint32_t kSlots = 1024;
inline constexpr uint32_t kPool = 0x00000;             // kSlots x particle
inline constexpr uint32_t kPoolSize = 0x17000;         // the bytes of the particle records
inline constexpr uint32_t kInstanceRecords = 0x17000;  // kSlots x kInstanceRecordSize bytes
inline constexpr uint32_t kInstanceRecordSize = 144;
inline constexpr uint32_t kInstanceMatrices = 0x3B000;  // kSlots x mtx44
inline constexpr uint32_t kRingIndex = 0x4B000;         // u32 slot taken last
inline constexpr uint32_t kEffectListFirst = 0x4B004;   // s8 list id
inline constexpr uint32_t kEffectListSecond = 0x4B005;  // s8 list id: world particles
inline constexpr uint32_t kStageEffectLists = 0x4B006;  // 7 x s8 list id, 0xFF none
inline constexpr uint32_t kStageListSlots = 7;
inline constexpr uint8_t kNoStageList = 0xFF;  // a stage list slot's id when it holds no list
inline constexpr uint32_t kStageEffectListCount = 0x4B00D;  // u8
// The first word of an instance record while unused.
inline constexpr uint32_t kInstanceIdle = 5;
}  // namespace particle_system_block

namespace particle {  // 92 bytes
inline constexpr uint32_t kSize = 92;
inline constexpr uint32_t kKind = 0;            // u32
inline constexpr uint32_t kScreenMode = 4;      // u8, 0 world particle
inline constexpr uint32_t kPosition = 8;        // vec3
inline constexpr uint32_t kVelocity = 20;       // vec3, per frame step
inline constexpr uint32_t kSizeStart = 32;      // f32
inline constexpr uint32_t kSizeEnd = 36;        // f32
inline constexpr uint32_t kSizeScale = 40;      // f32
inline constexpr uint32_t kSizeScale2 = 44;     // f32
inline constexpr uint32_t kColour = 48;         // u32 0xAARRGGBB
inline constexpr uint32_t kLifeTotal = 52;      // f32
inline constexpr uint32_t kLifeLeft = 56;       // f32
inline constexpr uint32_t kBounce = 60;         // f32
inline constexpr uint32_t kDrag = 64;           // f32
inline constexpr uint32_t kRotation = 68;       // f32
inline constexpr uint32_t kRotationSpeed = 72;  // f32
inline constexpr uint32_t kUserData = 76;       // 16 bytes
inline constexpr uint32_t kUserDataSize = 16;
inline constexpr uint32_t kCollideCounter = 76;  // u8 (scene-collision kinds)
inline constexpr uint32_t kLastTest = 77;        // vec3, unaligned (scene-collision kinds)
inline constexpr uint32_t kReaimed = 89;         // u8
inline constexpr uint32_t kTrailCounter = 90;    // u8, two bits
// A particle carrying a mesh instance (kind 0): its instance record, its matrix and a byte of
// the spawner's.
inline constexpr uint32_t kInstanceRecord = 76;  // u32
inline constexpr uint32_t kInstanceMatrix = 80;  // u32
inline constexpr uint32_t kInstanceByte = 84;    // u8
}  // namespace particle

// particle_kind_table: records of particle_kind::kSize bytes in the game's data, by kind.
inline constexpr uint32_t kParticleKindTable = 0x801C3B28u;
namespace particle_kind {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kSpawnFlags = 4;     // u16
inline constexpr uint32_t kUpdateFlags = 6;    // u16
inline constexpr uint32_t kBehaviourMode = 8;  // s32: 2 jitter, 3 ground bounce, 4 scene hits
inline constexpr uint32_t kImage = 12;         // u8
inline constexpr uint32_t kDrawBytes = 13;     // 2 x u8
inline constexpr uint32_t kSizeStart = 16;     // f32
inline constexpr uint32_t kSizeEnd = 20;       // f32
inline constexpr uint32_t kLifeDefault = 24;   // f32
inline constexpr uint32_t kBounce = 28;        // f32
inline constexpr uint32_t kDrag = 32;          // f32
inline constexpr uint32_t kBehaviour = 36;     // u32 routine, 0 none
}  // namespace particle_kind

// Name of the particles' effect-list texture.
inline constexpr uint32_t kImgParticleTextureName = 0x80199860u;

// Image constants (single floats unless marked double).
inline constexpr uint32_t kImgMeshKindBase = 0x8038B1E0u;  // also a rotation-speed factor
inline constexpr uint32_t kImgMeshKindStep = 0x8038B1E4u;
inline constexpr uint32_t kImgParticleDead = 0x8038B1E8u;  // life at or below: a free slot
inline constexpr uint32_t kImgHalf = 0x8038B1ECu;          // random-factor base, screen half
inline constexpr uint32_t kImgRandScale = 0x8038B1F0u;     // scale of a 15-bit random number
inline constexpr uint32_t kImgHitScale = 0x8038B1F4u;      // also a rotation-speed factor
inline constexpr uint32_t kImgHitLifetime = 0x8038B1F8u;
inline constexpr uint32_t kImgIntBias = 0x8038B200u;  // double: signed int-to-float bias
inline constexpr uint32_t kImgMinusOne = 0x8038B208u;
inline constexpr uint32_t kImgSparkleSize = 0x8038B20Cu;  // also the trail's spread angle
inline constexpr uint32_t kImgTrailSpeed = 0x8038B210u;
inline constexpr uint32_t kImgRampLow = 0x8038B214u;  // also the trail's lifetime base
inline constexpr uint32_t kImgScreenDepth = 0x8038B218u;
inline constexpr uint32_t kImgRampHigh = 0x8038B21Cu;
inline constexpr uint32_t kImgRampRed = 0x8038B220u;  // then its slope, green, slope, blue, slope
inline constexpr uint32_t kImgRampRedSlope = 0x8038B224u;
inline constexpr uint32_t kImgRampGreen = 0x8038B228u;
inline constexpr uint32_t kImgRampGreenSlope = 0x8038B22Cu;
inline constexpr uint32_t kImgRampBlue = 0x8038B230u;
inline constexpr uint32_t kImgRampBlueSlope = 0x8038B234u;
inline constexpr uint32_t kImgByteMax = 0x8038B238u;  // alpha and grey level at full life
inline constexpr uint32_t kImgSpeedFadeBase = 0x8038B23Cu;
inline constexpr uint32_t kImgSpeedFadeSlope = 0x8038B240u;
inline constexpr uint32_t kImgOne = 0x8038B244u;
inline constexpr uint32_t kImgGravity = 0x8038B248u;
inline constexpr uint32_t kImgJitterScale = 0x8038B24Cu;
inline constexpr uint32_t kImgJitterOffset = 0x8038B250u;
inline constexpr uint32_t kImgJitterScaleY = 0x8038B254u;
inline constexpr uint32_t kImgReaimSpeedSlope = 0x8038B258u;
inline constexpr uint32_t kImgReaimAngle = 0x8038B25Cu;
inline constexpr uint32_t kImgTwo = 0x8038B260u;
inline constexpr uint32_t kImgSlotWalkLimit = 0x8038B264u;  // start of the least-life search
inline constexpr uint32_t kImgDragBase = 0x8038B268u;
inline constexpr uint32_t kImgDragStep = 0x8038B26Cu;
inline constexpr uint32_t kImgFullTurn = 0x8038B270u;
inline constexpr uint32_t kImgSpinScale = 0x8038B274u;
inline constexpr uint32_t kImgSpinOffset = 0x8038B278u;
inline constexpr uint32_t kImgSpinScaleB = 0x8038B27Cu;
inline constexpr uint32_t kImgSpinBase = 0x8038B280u;
inline constexpr uint32_t kImgStep = 0x8038B284u;  // bounce and drag step; hit push distance
}  // namespace effects

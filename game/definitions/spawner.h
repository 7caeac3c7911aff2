// The definition-driven spawner: short-lived textured instances in 250 reusable slots, their
// looks taken from named texture definitions (read from the spawner's definition file, or made
// on first use) and from numbered resource records; five kind lists of definitions, each entry
// with a value, feed the random spawns.
#pragma once
#include <cstdint>

#include "game/flow/game_settings.h"
#include "game/flow/scene_table.h"
#include "runtime/decl.h"

namespace defs {
// r3 definition file name: 1 built (also when the file is missing or holds errors), 0 when an
// allocation failed (everything made is released again), -1 when a spawner exists already.
GUEST_DECL(spawner_init, 8001DEF0, int32_t(uint32_t file_name));
// Ends every live instance at once: 1, or 0 when there is no spawner.
GUEST_DECL(spawner_stop, 8001E178, int32_t());
// Once a frame: counts down, fades, moves and expires the live instances.
GUEST_DECL(spawner_update, 8001E298, void());
// Releases the whole spawner (when there is one) and clears spawner_state_ptr.
GUEST_DECL(spawner_reset, 8001E794, void());
// r3 source kind (0 texture definition, 3 refused, else a resource record), r4 name, r5
// position, r6 direction or 0, r7 second orientation vector or 0, r8 owner or 0, r9 brightness
// (low byte; 255 full), r10 flag bits (kSpawnFlag*); stack +8 priority (low byte); f1 size, f2
// scale (0 default), f3 lifetime (0 or less: from the resource record). 1 when started, else 0.
GUEST_DECL(spawner_spawn, 8001E9D4,
           int32_t(int32_t kind, uint32_t name, uint32_t position, uint32_t direction,
                   uint32_t second, uint32_t owner, uint8_t brightness, uint32_t flags, float size,
                   float scale, float lifetime));
// r3 kind list 0-4, r4 position, r5 direction or 0, r6 second orientation vector or 0, r7 owner
// or 0, r8 brightness (low byte); f1 size, f2 scale (0 default), f3 lifetime: one instance of a
// definition drawn at random from the list (priority 127). 1 when started, else 0.
GUEST_DECL(spawner_spawn_alt, 8001EDB4,
           int32_t(int32_t list, uint32_t position, uint32_t direction, uint32_t second,
                   uint32_t owner, uint8_t brightness, float size, float scale, float lifetime));
// r3 file name, r4 spawner_state: reads the definition file and defines its entries.
GUEST_DECL(spawner_parse_definitions, 8001F184, void(uint32_t file_name, uint32_t state));
// r3 name, r4 kind (0-4 a kind list, 5 none), f1 value: the new definition index, or -1 when the
// texture does not load (remembered) or the definition array cannot grow.
GUEST_DECL(spawner_define, 8001F5F8, int32_t(uint32_t name, int32_t kind, float value));
// r3 definition index, r4 kind 0-4, f1 value: 1 appended, 0 when the list could not grow.
GUEST_DECL(spawner_kind_list_add, 8001F77C, int32_t(int32_t index, int32_t kind, float value));
// r3 image width, r4 image height, r5 mesh table (0 the 250-slot one, else the 16-slot one), r6
// priority (low byte), f1 quad size: the chosen spawner_instance with its new mesh, or 0.
GUEST_DECL(spawner_take_slot, 8001F8E4,
           uint32_t(int32_t width, int32_t height, uint32_t table, uint8_t priority, float size));
// r3 spawner_instance, r4 position, r5 direction or 0, r6 second orientation vector or 0, r7
// owner or 0, f1 offset distance: orients and places the slot's resource record.
GUEST_DECL(spawner_place_instance, 8001FB40,
           void(uint32_t slot, uint32_t position, uint32_t direction, uint32_t second,
                uint32_t owner, float distance));

// spawner_state_ptr: the one spawner_state, 0 while there is none.
inline constexpr uint32_t kSpawnerStatePtr = 0x80388828u;

// `spawner_state` (1,108 bytes, heap category 10, cleared).
namespace spawner_state {
inline constexpr uint32_t kSize = 1108;
inline constexpr uint32_t kDefinitions = 0x000;     // u32 array: texture handle per definition
inline constexpr uint32_t kCount = 0x004;           // s32 definitions
inline constexpr uint32_t kCapacity = 0x008;        // s32, doubled when full
inline constexpr uint32_t kRegistry = 0x00C;        // u32 registry of names that failed to load
inline constexpr uint32_t kMeshTable = 0x010;       // u32 mesh table of 250 slots (kind 0)
inline constexpr uint32_t kMeshTableB = 0x014;      // u32 mesh table of 16 slots (kind 1)
inline constexpr uint32_t kListIndices = 0x018;     // kKinds x u32: s32 arrays of indices
inline constexpr uint32_t kListCounts = 0x02C;      // kKinds x s32
inline constexpr uint32_t kListCapacities = 0x040;  // kKinds x s32, doubled when full
inline constexpr uint32_t kListValues = 0x054;      // kKinds x u32: f32 arrays beside the indices
inline constexpr uint32_t kSlots = 0x068;           // kSlotCount x u32 spawner_instance records
inline constexpr uint32_t kLastSlot = 0x450;        // s32 index of the slot taken last
inline constexpr int32_t kSlotCount = 250;
inline constexpr int32_t kKinds = 5;   // kind lists 0-4
inline constexpr int32_t kNoKind = 5;  // a definition in no list
inline constexpr int32_t kFirstCapacity = 32;
inline constexpr int32_t kFirstListCapacity = 8;
inline constexpr int32_t kHeapCategory = 10;
inline constexpr int32_t kRegistryCapacity = 32;
inline constexpr int32_t kMeshSlots = 250, kMeshSlotsB = 16;
}  // namespace spawner_state

// `spawner_instance` (104 bytes, heap category 10).
namespace spawner_instance {
inline constexpr uint32_t kSize = 104;
inline constexpr uint32_t kState = 0x00;       // s32: kFree; 0 live (250-slot mesh); else live (16)
inline constexpr uint32_t kResource = 0x04;    // u32 scene_node kept for the slot's life
inline constexpr uint32_t kOwner = 0x08;       // u32 owner object while linked, else 0
inline constexpr uint32_t kMeshMap = 0x0C;     // u32 word receiving the mesh's quad_pixel_map
inline constexpr uint32_t kIndex = 0x10;       // s32 definition or resource-record index
inline constexpr uint32_t kFrame = 0x14;       // u32 frame shown (resource-record instances)
inline constexpr uint32_t kTimeLeft = 0x18;    // f32; the zero value while nothing is live
inline constexpr uint32_t kLifetime = 0x1C;    // f32
inline constexpr uint32_t kElapsed = 0x20;     // f32 time shown (resource-record instances)
inline constexpr uint32_t kBrightness = 0x24;  // u8 brightness applied last
inline constexpr uint32_t kSpawnBrightness = 0x25;  // u8 brightness at spawn
inline constexpr uint32_t kPriority = 0x26;         // u8
inline constexpr uint32_t kLocal = 0x28;            // mtx44: the instance relative to its owner
inline constexpr int32_t kFree = 3;
inline constexpr int32_t kTextureKind = 0;  // the state of a texture-definition instance
inline constexpr int32_t kRefusedKind = 3;  // a spawn of this kind makes nothing
inline constexpr uint8_t kAltPriority = 127;
inline constexpr uint8_t kFullBrightness = 255;
}  // namespace spawner_instance

// Flag bits of spawner_spawn (r10), and the bits of the mesh's flag word the spawns set.
inline constexpr uint32_t kSpawnFlagMark = 0x1;      // sets kMeshFlagMarked
inline constexpr uint32_t kSpawnFlagAdditive = 0x2;  // additive, in play_instance_table_d
inline constexpr uint32_t kMeshFlagLive = 0x10, kMeshFlagMarked = 0x20;
inline constexpr uint32_t kMeshFlagBlend = 0x100, kMeshFlagAdditive = 0x200;

// The instance tables the spawned instances are drawn from (third and fourth of the four).
inline constexpr uint32_t kPlayInstanceTableC = flow::kInstanceTables + 8;
inline constexpr uint32_t kPlayInstanceTableD = flow::kInstanceTables + 12;
// The settings word that gates the file's blocks (s32).
inline constexpr uint32_t kSpawnerGate = flow::kGameSettings + flow::game_settings::kProgress;

// Image constants (f32 unless marked double).
inline constexpr uint32_t kImgSpawnerZero = 0x80389BE8u;      // the zero value; empty time left
inline constexpr uint32_t kImgSpawnerStep = 0x80389BECu;      // time counted down per frame
inline constexpr uint32_t kImgSpawnerFraction = 0x80389BF0u;  // fade start; random factor base
inline constexpr uint32_t kImgSpawnerFadeScale = 0x80389BF4u;
inline constexpr uint32_t kImgSpawnerU32Bias = 0x80389BF8u;  // double: 2^52 for u32 to float
inline constexpr uint32_t kImgSpawnerDefaultValue = 0x80389C08u;
inline constexpr uint32_t kImgSpawnerTextureScale = 0x80389C0Cu;
inline constexpr uint32_t kImgSpawnerRecordScale = 0x80389C10u;
inline constexpr uint32_t kImgSpawnerRandomStep = 0x80389C14u;
inline constexpr uint32_t kImgSpawnerTakeTime = 0x80389C18u;  // start of the least-time search

// Texts of the game image: debug lines, the file's load mode and token format, its keywords.
inline constexpr uint32_t kSpawnerExistsText = 0x80190020u;
inline constexpr uint32_t kSpawnerStopReleaseText = 0x8019003Du;
inline constexpr uint32_t kSpawnerExpireReleaseText = 0x80190064u;
inline constexpr uint32_t kSpawnerFileMode = 0x801900D0u;
inline constexpr uint32_t kSpawnerFileMissingText = 0x801900D2u;
inline constexpr uint32_t kSpawnerTokenFormat = 0x801900FFu;
inline constexpr uint32_t kSpawnerKeyGateSet = 0x80190102u;    // block skipped when gate >= 1
inline constexpr uint32_t kSpawnerKeyGateEnd = 0x8019010Fu;    // closes a gated block
inline constexpr uint32_t kSpawnerKeyGateClear = 0x80190116u;  // block skipped when gate <= 0
inline constexpr uint32_t kSpawnerKeyKind1 = 0x80190126u;
inline constexpr uint32_t kSpawnerKeyKind0 = 0x8019012Du;
inline constexpr uint32_t kSpawnerKeyKind2 = 0x80190135u;
inline constexpr uint32_t kSpawnerKeyKind3 = 0x80190142u;
inline constexpr uint32_t kSpawnerKeyKind4 = 0x8019014Eu;
inline constexpr uint32_t kSpawnerKeyResolve = 0x80190159u;
inline constexpr uint32_t kSpawnerUnknownKeyText = 0x80190160u;
inline constexpr uint32_t kSpawnerDefineFailText = 0x80190175u;
inline constexpr uint32_t kSpawnerGrowFailText = 0x801901A1u;
// The token buffers of the file reader; a longer token is cut to kSpawnerTokenMax characters.
inline constexpr uint32_t kSpawnerTokenSize = 128, kSpawnerTokenMax = 127;
}  // namespace defs

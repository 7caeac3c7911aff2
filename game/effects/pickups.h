// Pickup items: up to eleven kinds of item shown in the 3D scene of a play session, the four
// triggers that wait for a player event to show one, and the three cube frames (twelve flat
// quads each) that turn and pulse around a shown item.
//
// The session hooks, the trigger calls, the spawn and the take were declared with the play
// session's hubs (effect_hooks.h, under their mesh_props names); this header adds the cube
// frames and the records.
#pragma once
#include <cstdint>

#include "game/effects/effect_hooks.h"
#include "runtime/decl.h"

namespace effects {
// Builds the 36 cube-face nodes and their quad meshes once the face texture loads; nothing when
// the frames exist already.
GUEST_DECL(pickup_cubes_load, 8008E928, void());
// Releases the cube-face nodes and the face texture; nothing when the frames were not built.
GUEST_DECL(pickup_cubes_release, 8008EBB4, void());
// r3 item index: frames the item with the first free cube frame, in the item's colour.
GUEST_DECL(pickup_cube_start, 8008EC88, void(int32_t item));
// One step of the 60-step cycle of every cube frame in use; a frame whose item is no longer
// shown leaves the scene.
GUEST_DECL(pickup_cubes_animate, 8008EDA0, void());

// The same entry points by their pickup names.
inline constexpr auto& pickup_items_init = mesh_props_init;
inline constexpr auto& pickup_items_release = mesh_props_release;
inline constexpr auto& pickup_items_reset = mesh_props_reset;
inline constexpr auto& pickup_items_update = mesh_props_update;
inline constexpr auto& pickup_trigger_arm = mesh_props_step;
inline constexpr auto& pickup_trigger_fire = mesh_props_trigger;
inline constexpr auto& pickup_item_spawn = mesh_props_spawn;
inline constexpr auto& pickup_item_take = mesh_props_clear_slot;

// pickup_item_table (kMeshProps): eleven 24-byte item slots, slot i = item index i.
inline constexpr uint32_t kPickupItemCount = 11;
namespace mesh_prop {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kTime = 0;    // f32 time left; the idle value while not shown
inline constexpr uint32_t kShown = 4;   // u8 1 while the item is in the scene
inline constexpr uint32_t kSource = 5;  // u8 1 for an item a trigger spawned
// The results' name for kSource: 1 = counted in the results when collected.
inline constexpr uint32_t kMarked = kSource;
inline constexpr uint32_t kNode = 8;       // u32 the item's scene node, 0 = none
inline constexpr uint32_t kParent = 12;    // u32 node whose matrix carries the item, 0 = world
inline constexpr uint32_t kAnim = 16;      // s32 frame_animation_table index, -1 = a set-file node
inline constexpr uint32_t kAnimStep = 20;  // u32 update counter of the animation
inline constexpr int32_t kFromSet = -1;
}  // namespace mesh_prop
namespace pickup_item = mesh_prop;

// pickup_cube_table: three 64-byte cube frames.
inline constexpr uint32_t kPickupCubeTable = 0x8025B0F8u;
inline constexpr uint32_t kPickupCubeCount = 3, kPickupCubeFaces = 6;
namespace pickup_cube {
inline constexpr uint32_t kSize = 64;
inline constexpr uint32_t kFacesA = 0;   // 6 x u32 layer-A face nodes (the item colour)
inline constexpr uint32_t kFacesB = 24;  // 6 x u32 layer-B face nodes (faded and scaled)
inline constexpr uint32_t kColour = 48;  // u32 colour of the framed item
inline constexpr uint32_t kStep = 52;    // u8 step of the 60-step cycle
inline constexpr uint32_t kItem = 56;    // s32 index of the framed item
inline constexpr uint32_t kInUse = 60;   // u8 1 while the frame follows an item
inline constexpr uint32_t kCycle = 60, kHalfCycle = 30;
// Generator flag words of the two layers' quads.
inline constexpr uint32_t kFlagsA = 275, kFlagsB = 531;
}  // namespace pickup_cube

// pickup_trigger_table: four 32-byte triggers.
inline constexpr uint32_t kPickupTriggerTable = 0x8025B2C0u;
inline constexpr uint32_t kPickupTriggerCount = 4;
namespace pickup_trigger {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kTime = 0;       // f32 arming time left; armed while above K
inline constexpr uint32_t kId = 4;         // s32 event id
inline constexpr uint32_t kKind = 8;       // s8 event kind
inline constexpr uint32_t kItem = 12;      // s32 item index to spawn
inline constexpr uint32_t kPosition = 16;  // vec3
// s32 parent: -1 none, >= 0 entry of the session's node set, other negative values the entry
// (low 31 bits) of the object-group node set.
inline constexpr uint32_t kSelector = 28;
inline constexpr int32_t kNoParent = -1;
inline constexpr uint32_t kGroupBit = 1u << 31;
}  // namespace pickup_trigger

// pickup_cube_texture: handle of the cube-face texture, 0 while the frames are not built.
inline constexpr uint32_t kPickupCubeTexture = 0x80388D30u;

// ---- Game data ----
inline constexpr uint32_t kPickupSetName = 0x801C4538u;      // item file set name
inline constexpr uint32_t kPickupColourTable = 0x801C4508u;  // 11 x u32 colour words
inline constexpr uint32_t kPickupNameTable = 0x801C45B8u;    // 11 x 32-byte item names
inline constexpr uint32_t kPickupNameSize = 32;
inline constexpr uint32_t kPickupCubeTextureName = 0x80199DE8u;
inline constexpr uint32_t kPickupFaceNameA = 0x80199E00u;
inline constexpr uint32_t kPickupFaceNameB = 0x80199E05u;
inline constexpr uint32_t kPickupTriggerFull = 0x80199E0Eu;    // debug text: no free trigger
inline constexpr uint32_t kPickupSkipPrefix = 0x80199E37u;     // 3-character group-name prefix
inline constexpr uint32_t kPickupSetMissing = 0x80199E3Bu;     // debug text
inline constexpr uint32_t kPickupItemMissing = 0x80199E64u;    // debug text
inline constexpr uint32_t kPickupMeshName = 0x80199E8Cu;       // name of generated item meshes
inline constexpr uint32_t kPickupAlreadyShown = 0x80199E98u;   // debug text
inline constexpr uint32_t kPickupIndexTooLarge = 0x80199EAFu;  // debug text
inline constexpr uint32_t kPickupPrefixLength = 3;

// ---- Image constants (f32 unless marked) ----
inline constexpr uint32_t kImgPickupSize = 0x8038B4E0u;       // size given to the generators
inline constexpr uint32_t kImgPickupRamp = 0x8038B4E4u;       // ramp divisor A
inline constexpr uint32_t kImgPickupCycle = 0x8038B4E8u;      // cycle length B
inline constexpr uint32_t kImgPickupCubeTurn = 0x8038B4ECu;   // turn per cycle C
inline constexpr uint32_t kImgPickupScaleBase = 0x8038B4F0u;  // D
inline constexpr uint32_t kImgPickupScaleRest = 0x8038B4F4u;  // E
inline constexpr uint32_t kImgPickupFaceNear = 0x8038B4F8u;   // face offset P
inline constexpr uint32_t kImgPickupFaceFar = 0x8038B4FCu;    // face offset Q
inline constexpr uint32_t kImgPickupBias = 0x8038B500u;       // double: unsigned conversion bias
inline constexpr uint32_t kImgPickupIdle = 0x8038B508u;       // time of an idle slot
inline constexpr uint32_t kImgPickupTurn = 0x8038B50Cu;       // turn per update of set items
inline constexpr uint32_t kImgPickupFullTurn = 0x8038B510u;
inline constexpr uint32_t kImgPickupK = 0x8038B514u;  // threshold K of shown items and triggers
}  // namespace effects

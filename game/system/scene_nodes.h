// Scene nodes: the 144-byte node records of the loaded scenes (a resource set's elements, the
// resource records the gameplay modules make, the transform trees): making, releasing and
// taking one out of its owner's list.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// A new cleared 144-byte `scene_node` (category 4) with flag word 5, or 0 when memory runs out.
GUEST_DECL(resource_alloc_init, 8007FFD0, uint32_t());
// r3 node, r4 flag byte: detaches its instance, clears +116, destroys its mesh when the flag is
// set and frees its owned block. The node itself stays allocated.
GUEST_DECL(resource_release, 80080040, void(uint32_t node, uint8_t destroy_mesh));
// r3 node: takes it out of its owner's list of nodes and clears its owner.
GUEST_DECL(object_unlink_from_owner, 800800C4, void(uint32_t node));

// `scene_node` (144 bytes, heap category 4).
namespace scene_node {
inline constexpr uint32_t kSize = 144;
inline constexpr uint32_t kHeapCategory = 4;
inline constexpr uint32_t kFlags = 0;            // u32 (kFlagTransformPending, ...)
inline constexpr uint32_t kMatrix = 4;           // mtx44; translation row at +52
inline constexpr uint32_t kWorldPosition = 52;   // vec3, the matrix's translation row
inline constexpr uint32_t kPosition = 68;        // vec3
inline constexpr uint32_t kDepth = 92;           // f32 view depth (object groups)
inline constexpr uint32_t kAngles = 96;          // vec3
inline constexpr uint32_t kMesh = 112;           // u32 mesh object
inline constexpr uint32_t kAnimation = 116;      // u32 animation block (cleared on release)
inline constexpr uint32_t kBlock = 120;          // u32 category-4 block the node owns (world shape)
inline constexpr uint32_t kInstanceTable = 124;  // u32 the instance link (table, slot)
inline constexpr uint32_t kInstanceSlot = 128;   // s32
inline constexpr uint32_t kOwner = 132;          // u32 parent / owner
inline constexpr uint32_t kFirstChild = 136;     // u32 first owned node (list head)
inline constexpr uint32_t kNext = 140;           // u32 next node of the same owner
inline constexpr uint32_t kFlagAlways =
    0x02;  // the node tree rebuilds it every frame (unless baked)
// The world matrix is out of date (set on subtrees by the node tree walk); released only once
// clear.
inline constexpr uint32_t kFlagTransformPending = 0x04;
inline constexpr uint32_t kFlagNoViewTest = 0x08;  // drawn without the view test
// Hidden, and skipped (neither rebuilt nor drawn); the session's show and hide passes set and
// clear both together.
inline constexpr uint32_t kFlagHidden = 0x10, kFlagSkipped = 0x20;
inline constexpr uint32_t kFlagsHidden = kFlagHidden | kFlagSkipped;
inline constexpr uint32_t kFlagBaked = 0x40;  // mesh vertices already in world space
inline constexpr uint32_t kFlagsMade = 5;     // the flag word of a new node
}  // namespace scene_node
}  // namespace sys

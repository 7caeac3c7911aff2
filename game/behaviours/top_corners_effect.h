// The top-corners texture effect of a group object kind: the texture effect runs above the
// object's top centre whenever one of the four top corners of its mesh's box is on screen.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of the group_object, in the mesh's coordinates.
namespace top_corners_object {
inline constexpr uint32_t kTopCentre = 0;  // vec3
inline constexpr uint32_t kCorners = 12;   // 4 x vec3: (min x, min z), (min x, max z), (max x,
                                           // min z), (max x, max z), all at max y
inline constexpr uint32_t kCornerCount = 4;
inline constexpr uint32_t kHandle = 63;   // s32 (unaligned) texture_effect_spawn's entry
inline constexpr uint32_t kRunning = 67;  // u8 1 while the entry runs
}  // namespace top_corners_object

// r3 node, r4 group_object: loads the effect and keeps the top of the mesh's box.
GUEST_DECL(top_corners_effect_init, 800A407C, void(uint32_t node, uint32_t object));
// r3 node, r4 group_object, f1 not read: starts or stops the effect as the top comes on or
// leaves the screen.
GUEST_DECL(top_corners_effect_step, 800A4198, void(uint32_t node, uint32_t object, float dt));
// r3 r4 not read: releases the effect.
GUEST_DECL(top_corners_effect_release, 800A42F4, void(uint32_t node, uint32_t object));
}  // namespace behaviours

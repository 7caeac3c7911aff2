// Two hit routines without a per-frame routine of their own: the pool link (spawner effects, the
// partner mesh's texture and mesh-effect links to the pooled objects near the node, with a
// notification of the player module) and the mesh swap (the partner mesh and two bursts).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
inline constexpr uint32_t kPoolLinkCue = 0x8019AD68u;
inline constexpr int32_t kPoolLinkParticle = 9, kMeshSwapParticle = 6;

// r3 node, r4 not read, r5 hit vector, r6 group_object, r7 player or -1, r8 not read: the link
// effects; clears the per-frame routine; always 1.
GUEST_DECL(pool_link_hit, 800A4668,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 r8 not read: shows the partner mesh
// with two bursts at the hit point; always 1.
GUEST_DECL(mesh_swap_hit, 800A4924,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
}  // namespace behaviours

// The chain tumble with an emitter: a hit group object takes its partner mesh and tumbles away
// from the viewer under gravity trailing particles, knocking on every group node of the chain
// name it touches; repeat hits on a shown partner pay a growing bonus.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// A chain-tumbling group_object keeps its flight in launch_object, its late flag in kLate.
inline constexpr uint32_t kChainTumbleCue = 0x8019AD85u;
inline constexpr int32_t kChainTumbleParticle = 27;

// r3 node, r4 not read, r5 hit vector, r6 group_object, r7 player or -1, r8 not read: counts the
// hit, pays a repeat bonus, launches the object with an emitter; always 0.
GUEST_DECL(chain_tumble_emitter_hit, 800A4C7C,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the tumble and its knock-on hits.
GUEST_DECL(chain_tumble_plain_step, 800A5008, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours

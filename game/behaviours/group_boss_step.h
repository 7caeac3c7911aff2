// The boss object's per-frame routine: its hit-point bar, state animations, attacks and dying
// sequence, and the private fields of its group_object.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// r3 node, r4 group_object, f1 frame time: one step of the boss object.
GUEST_DECL(group_boss_step, 8009DEB8, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours

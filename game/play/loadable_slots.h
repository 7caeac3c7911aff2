// The loadable slot table and its timeline: 16 slots of resources loaded and shown at timed
// points of the session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Allocates the slot table: 1, 0 when the allocation failed, -1 when it exists.
GUEST_DECL(loadable_slots_init, 800AA2FC, int32_t());
}  // namespace play

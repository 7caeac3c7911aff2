// The spin-flight reaction: a hit group object flies off on a ballistic path, turning about two
// random axes at rates proportional to its flight time.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// A spin-flying group_object keeps its flight in the first six fields of launch_object (time,
// two spin axes, two rates, velocity), as a launched one does.

// r3 node, r4 r5 hit point and vector (not read), r6 group_object, r7 r8 not read: (re)starts the
// flight with new random axes and velocity; 0. The object stays hittable.
GUEST_DECL(spin_flight_hit, 800A0608,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the flight.
GUEST_DECL(spin_flight_step, 800A0818, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours

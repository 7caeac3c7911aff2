// Impact marks: a pool of marks left on the scene where shots hit, a mesh and texture with ten
// instance records, stepped by the play session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// Boot-time set-up: 1 when the pool was set up, -1 when it was already, 0 when a part could not
// be made.
GUEST_DECL(impact_marks_init, 800A62C0, int32_t());
// Detaches the live marks and clears the pool.
GUEST_DECL(impact_marks_reset, 800A6610, void());
// r3 world point (3 floats): places a mark there with a random facing; 1 placed, else 0.
GUEST_DECL(impact_mark_spawn, 800A66A8, int32_t(uint32_t point));
// f1 frame time.
GUEST_DECL(impact_marks_update, 800A64E0, void(float frame_time));
}  // namespace effects

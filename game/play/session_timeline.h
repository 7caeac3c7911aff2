// Timeline seek and event conditions: the conditions and comparisons of the session's timed
// events, the timeline jump, and an empty query of the game-loop task.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Returns 0; no effect.
GUEST_DECL(session_return_zero, 800AEA04, int32_t());
}  // namespace play

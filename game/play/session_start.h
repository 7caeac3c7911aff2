// Play-session start, restart and background load: loads the definition file of a selection and
// starts its session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Registers the named slots of the current selection's definition file and closes all movies;
// 1, or 0 when the definition file failed.
GUEST_DECL(session_movie_start, 800AAD84, int32_t());
// r3 selector A, r4 selector B, r5 wait flag (byte), r6 clock record for the waits or 0:
// 1 started, 0 failed, -1 refused while the session is locked.
GUEST_DECL(session_start, 800AAE7C,
           int32_t(int32_t selector_a, int32_t selector_b, uint8_t wait, uint32_t clock));
}  // namespace play

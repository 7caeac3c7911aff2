// The per-frame session hub: plays the session's intro movie or advances the clocks, the camera
// path, the players, the session state machine and every gameplay module.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// f1 frame time: the session_result bits (0x8000 no session, 4 no player in play, 16 and 8 the
// gauge ended it, else the state machine's bits 1 and 2).
GUEST_DECL(session_update, 800AD644, uint32_t(float frame_time));

// Image constants of the hub: the frame-time caps of the intro movie and of the ended script.
inline constexpr uint32_t kImgMovieFrameCap = 0x8038BB38u;
inline constexpr uint32_t kImgEndedFrameCap = 0x8038BB3Cu;
}  // namespace play

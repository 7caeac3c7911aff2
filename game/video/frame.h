// Frame begin and frame end: the viewport of each rendered frame (with the view-shake offsets),
// the black bars over the edges a shaken viewport leaves uncovered, the display copy, the
// hand-over to the video interface with the retrace wait that paces the game, and the count of
// video frames.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// Begins a rendered frame: viewport for the current field and shake offset, vertex arrays, and
// the vertex and texture caches invalidated.
GUEST_DECL(frame_begin, 80043560, void());
// Ends it: the shake border, the previous copy shown, the retrace wait, the buffer swap and the
// display copy of this frame.
GUEST_DECL(frame_end, 800436C4, void());
// Draws the black bars over the edges that this frame's view offset left uncovered (nothing for
// an offset of 0, 0).
GUEST_DECL(frame_shake_border_draw, 80043764, void());
// Returns the video frame counter and advances it by one.
GUEST_DECL(video_frame_count_next, 80043E48, uint32_t());
// Returns the video frame counter unchanged.
GUEST_DECL(video_frame_count, 80043E58, uint32_t());
// r3, r4 addresses: stores 0 at both.
GUEST_DECL(clear_word_pair, 80043E60, void(uint32_t a, uint32_t b));

inline constexpr uint32_t kVideoFrameCounter = 0x80388AC0u;  // video_frame_counter: u32
}  // namespace video

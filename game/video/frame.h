// Frame begin and frame end: the viewport of each rendered frame (with the view-shake offsets),
// the display copy, the retrace wait and the count of video frames.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// Begins a rendered frame: viewport for the current field and shake offset, texture cache.
GUEST_DECL(frame_begin, 80043560, void());
// Ends it: 2D overlay pass, display copy, hand-over to the video interface, retrace wait.
GUEST_DECL(frame_end, 800436C4, void());
// Returns the video frame counter and advances it by one.
GUEST_DECL(video_frame_count_next, 80043E48, uint32_t());
// Returns the video frame counter unchanged.
GUEST_DECL(video_frame_count, 80043E58, uint32_t());

inline constexpr uint32_t kViewOffsetY = 0x803888B0u;  // view_offset_y: s32 pixels, next frame
inline constexpr uint32_t kViewOffsetX = 0x803888B4u;  // view_offset_x: s32 pixels, next frame
inline constexpr uint32_t kViewHeight = 0x803888C0u;   // view_height: f32, the 2D view
inline constexpr uint32_t kViewWidth = 0x803888C4u;    // view_width: f32, the 2D view
inline constexpr uint32_t kVideoFrameCounter = 0x80388AC0u;  // video_frame_counter: u32
}  // namespace video

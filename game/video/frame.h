// Frame begin and frame end: the viewport of each rendered frame (with the view-shake offsets),
// the display copy, the retrace wait and the count of video frames.
#pragma once
#include <cstdint>

#include "game/flow/view_setup.h"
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

inline constexpr uint32_t kViewOffsetY =
    flow::kViewOffsetY;  // view_offset_y: s32 pixels, next frame
inline constexpr uint32_t kViewOffsetX =
    flow::kViewOffsetX;                                     // view_offset_x: s32 pixels, next frame
inline constexpr uint32_t kViewHeight = flow::kViewHeight;  // view_height: f32, the 2D view
inline constexpr uint32_t kViewWidth = flow::kViewWidth;    // view_width: f32, the 2D view
inline constexpr uint32_t kVideoFrameCounter = 0x80388AC0u;  // video_frame_counter: u32
}  // namespace video

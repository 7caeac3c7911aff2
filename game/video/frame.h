// Frame begin and frame end: the viewport of each rendered frame (with the view-shake offsets),
// the black bars over the edges a shaken viewport leaves uncovered, the display copy, the
// hand-over to the video interface with the retrace wait that paces the game, and the count of
// video frames.
#pragma once
#include <cstdint>

#include "game/flow/view_setup.h"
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

inline constexpr uint32_t kViewOffsetY =
    flow::kViewOffsetY;  // view_offset_y: s32 pixels, next frame
inline constexpr uint32_t kViewOffsetX =
    flow::kViewOffsetX;                                     // view_offset_x: s32 pixels, next frame
inline constexpr uint32_t kViewHeight = flow::kViewHeight;  // view_height: f32, the 2D view
inline constexpr uint32_t kViewWidth = flow::kViewWidth;    // view_width: f32, the 2D view
// view_offset_applied_y / _x: s32, the offsets frame_begin applied to this frame.
inline constexpr uint32_t kViewOffsetAppliedY = 0x803888A8u;
inline constexpr uint32_t kViewOffsetAppliedX = 0x803888ACu;
// display_unblank_pending: u8, non-zero while the display waits to be switched on.
inline constexpr uint32_t kDisplayUnblankPending = 0x803881A0u;
inline constexpr uint32_t kVideoFrameCounter = 0x80388AC0u;  // video_frame_counter: u32

// Image constants of the border pass: f32 near and far planes of its orthographic projection
// and the bars' depth; the camera's position and up vector (three floats each).
inline constexpr uint32_t kBorderOrthoNear = 0x8038A488u;
inline constexpr uint32_t kBorderOrthoFar = 0x8038A48Cu;
inline constexpr uint32_t kBorderDepth = 0x8038A490u;
inline constexpr uint32_t kBorderCameraPos = 0x801929C8u;
inline constexpr uint32_t kBorderCameraUp = 0x801929D4u;
// The vertex arrays frame_begin installs: positions (6-byte stride) and colours (4-byte stride).
inline constexpr uint32_t kFramePositionArray = 0x801B7960u;
inline constexpr uint32_t kFramePositionStride = 6;
inline constexpr uint32_t kFrameColourArray = 0x801B79A0u;
inline constexpr uint32_t kFrameColourStride = 4;
}  // namespace video

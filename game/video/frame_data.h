// Game data of frame begin and end (frame.h): the view set-up's extents and shake offsets under
// the video modules' names, the offsets applied to the frame, the display's unblank flag, the
// border pass's constants and the vertex arrays of a frame.
#pragma once
#include <cstdint>

#include "game/flow/view_setup.h"

namespace video {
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

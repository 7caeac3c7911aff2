// Video mode, frame buffers and display start-up: the game's working render mode, the two
// display frame buffers, the graphics FIFO and the set-up of the graphics and video interfaces.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 a render-mode record, or 0 for the console's default: copies it into render_mode_copy and
// points render_mode_ptr at the copy.
GUEST_DECL(video_render_mode_select, 80043038, void(uint32_t mode));
// r3 base for the two display frame buffers, or 0 to take them from the MEM2 arena; returns the
// first address past the second buffer (32-byte aligned).
GUEST_DECL(video_framebuffers_alloc, 800432D8, uint32_t(uint32_t base));
// Sets the graphics interface up for the render mode (again at any time between frames).
GUEST_DECL(video_gx_init, 800433A8, void());
// Sets the video interface up and shows the first frame buffer.
GUEST_DECL(video_vi_init, 8004350C, void());

inline constexpr uint32_t kRenderModeCopy = 0x80221510u;  // render_mode_copy: 60 bytes
inline constexpr uint32_t kRenderModePtr = 0x80388A88u;   // render_mode_ptr: the active mode
}  // namespace video

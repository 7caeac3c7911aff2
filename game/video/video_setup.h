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

// The render-mode record (60 bytes, big-endian).
namespace render_mode {
inline constexpr uint32_t kSize = 60;
inline constexpr uint32_t kTvMode = 0;           // u32: bit 0 set = non-interlaced
inline constexpr uint32_t kFbWidth = 4;          // u16 pixels per line
inline constexpr uint32_t kEfbHeight = 6;        // u16 lines rendered
inline constexpr uint32_t kXfbHeight = 8;        // u16 lines of a display buffer
inline constexpr uint32_t kViXOrigin = 10;       // u16
inline constexpr uint32_t kViYOrigin = 12;       // u16
inline constexpr uint32_t kViWidth = 14;         // u16
inline constexpr uint32_t kViHeight = 16;        // u16
inline constexpr uint32_t kXfbMode = 20;         // u32 single- or double-field buffer
inline constexpr uint32_t kFieldRendering = 24;  // u8: one field per frame
inline constexpr uint32_t kAntiAliasing = 25;    // u8: multisampled EFB
inline constexpr uint32_t kSamplePattern = 26;   // kSamplePatternSize bytes: 12 (x, y) pairs
inline constexpr uint32_t kSamplePatternSize = 24;
inline constexpr uint32_t kVFilter = 50;  // 7 bytes of copy filter coefficients
inline constexpr uint32_t kVFilterSize = 7;
}  // namespace render_mode

inline constexpr uint32_t kRenderModeCopy = 0x80221510u;   // render_mode_copy: 60 bytes
inline constexpr uint32_t kRenderModePtr = 0x80388A88u;    // render_mode_ptr: the active mode
inline constexpr uint32_t kGxFifoBuffer = 0x80388A80u;     // gx_fifo_buffer: 256 KiB FIFO
inline constexpr uint32_t kGxFifoObject = 0x80388A84u;     // gx_fifo_object: 0 before GXInit
inline constexpr uint32_t kFrameBufferSize = 0x80388A8Cu;  // frame_buffer_size: bytes of one
inline constexpr uint32_t kFrameBuffer0 = 0x80388A90u;     // frame_buffer_0
inline constexpr uint32_t kFrameBuffer1 = 0x80388A94u;     // frame_buffer_1
// frame_buffer_current: the buffer that receives the next display copy.
inline constexpr uint32_t kFrameBufferCurrent = 0x80388A98u;
inline constexpr uint32_t kGxFifoSize = 0x40000;

// The built-in render modes of the image, by television format (60 bytes each).
inline constexpr uint32_t kRenderModeNtsc = 0x801D9708u;     // format 0
inline constexpr uint32_t kRenderModeMpal = 0x801D9780u;     // format 2
inline constexpr uint32_t kRenderModePal = 0x801D97BCu;      // format 1
inline constexpr uint32_t kRenderModeEurgb60 = 0x801D97F8u;  // format 5
// The panic of an unknown television format: source-file name and message strings.
inline constexpr uint32_t kVideoPanicFile = 0x801929E2u;
inline constexpr uint32_t kVideoPanicMessage = 0x801929EDu;
inline constexpr uint32_t kVideoPanicLine = 222;
// f32 image constants: Z0 (depth range near, the view's origin and texture coordinate 0) and Z1
// (depth range far and texture coordinate 1).
inline constexpr uint32_t kImgZ0 = 0x8038A470u;
inline constexpr uint32_t kImgZ1 = 0x8038A474u;
}  // namespace video

// Stand-in for the video middleware kit, over the host's FFmpeg libraries.
//
// A movie is opened by disc name (resolved inside the game folder's disc tree, read-only) or
// from a whole movie file in guest memory; whatever container and codec the libraries probe is
// accepted. The kit hands out a handle: a guest record in the kit's own guest blocks (taken
// through the memory callbacks the game sets, kept for the run and reused), with the movie's
// size, frame count and rate. The game describes its frame buffers (one or two sets of luma,
// red- and blue-difference chroma and optional alpha planes, 8 bits per pixel, 4:2:0) in a
// 120-byte record that the kit first fills; decoding writes the planes straight into the
// registered guest buffers at their pitches (converting through libswscale when the stream's
// pixel format is not planar 4:2:0). Failures leave a text for `hle_video_kit_last_error`; a
// failed read or decode also sets the handle's read-error word. Each failure, and each complaint
// of the libraries, is logged once under the movie's name.
//
// The kit has no guest addresses: the game code calls these host functions directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ctx.h"

namespace video_kit {
// Open flag: r3 is the address of the whole movie file in guest memory, not a name.
inline constexpr uint32_t kOpenFromMemory = 0x4000000u;

// The handle record (192 bytes of guest memory, the kit's).
namespace handle {
inline constexpr uint32_t kSize = 192;
inline constexpr uint32_t kWidth = 0, kHeight = 4;  // u32 luma size in pixels
inline constexpr uint32_t kFrameCount = 8;          // u32
inline constexpr uint32_t kFrame = 12;              // u32 frame last decoded, from 1 (0: none)
inline constexpr uint32_t kFlags = 16;              // u32 the open flags
inline constexpr uint32_t kRateNumerator = 20, kRateDivisor = 24;  // u32 frames per second
inline constexpr uint32_t kReadError = 28;  // u32 non-zero after a failed read or decode
inline constexpr uint32_t kHasAlpha = 32;   // u32 1 when the movie has an alpha plane
// u32 the registered description advanced to its current set (description + kSetSize x
// current), 0 while none is registered: the game's picture lookups read the shown frame's alpha
// plane through it, its buffer at +64 and its pitch at +68.
inline constexpr uint32_t kShownSet = 184;
}  // namespace handle

// The frame-buffer description (120 bytes, the game's memory): filled by
// hle_video_kit_get_frame_buffers_info, buffers and pitches written by the game, registered.
namespace frame_buffers {
inline constexpr uint32_t kSize = 120;
inline constexpr uint32_t kSetCount = 0;                          // u32 sets (the kit gives 2)
inline constexpr uint32_t kWidth = 4, kHeight = 8;                // u32 luma and alpha plane size
inline constexpr uint32_t kChromaWidth = 12, kChromaHeight = 16;  // u32 chroma plane size
inline constexpr uint32_t kCurrent = 20;  // u32 set decoded last (the one to show)
inline constexpr uint32_t kSets = 24;     // kMaxSets x kSetSize: the plane descriptors
inline constexpr uint32_t kMaxSets = 2, kSetSize = 48, kPlaneSize = 12;
// A plane descriptor: u32 present flag (the kit's), u32 buffer address, u32 pitch in bytes.
inline constexpr uint32_t kPresent = 0, kBuffer = 4, kPitch = 8;
// Planes of a set, in descriptor order.
inline constexpr uint32_t kLuma = 0, kRedDiff = 1, kBlueDiff = 2, kAlpha = 3, kPlanes = 4;
// Offset of plane `p` of set `s` in the description.
constexpr uint32_t plane(uint32_t s, uint32_t p) { return kSets + kSetSize * s + kPlaneSize * p; }
}  // namespace frame_buffers

// Longest disc name the kit reads, and the guest text the last error is kept in.
inline constexpr uint32_t kNameMax = 256, kErrorTextSize = 128;
// Handle records per guest block the kit takes through the memory callbacks.
inline constexpr uint32_t kHandlesPerBlock = 32;
inline constexpr uint32_t kBlockSize = kErrorTextSize + kHandlesPerBlock * handle::kSize;
}  // namespace video_kit

struct VideoKitMemory {
  uint32_t alloc = 0, free = 0;  // guest addresses of the allocator routines (r3 size / block)
};
const VideoKitMemory& video_kit_memory();
// The handles closed since the last reset, in the order of the calls (the newest 4096).
const std::vector<uint32_t>& video_kit_closed_handles();
// The handles open now.
std::vector<uint32_t> video_kit_open_handles();
// The guest blocks the kit has taken through the alloc callback (kept until reset).
const std::vector<uint32_t>& video_kit_blocks();
// The last error as host text.
const std::string& video_kit_last_error_text();
void video_kit_reset();

// r3 alloc routine (r3 size: a block, or 0), r4 free routine (r3 block).
void hle_video_kit_set_memory_callbacks(uint32_t alloc, uint32_t free);
// r3 disc name, or with kOpenFromMemory in r4 the guest address of the whole file; r4 open
// flags; r5 the file's size in bytes (read only for a file in memory, and reads never leave
// those bytes). `name` (host side, for a file in memory): the file's disc name, which the log
// and the error text give for it. Returns the handle, or 0 with the last error set (behind the
// movie's name) and logged. A file that holds fewer frames than its header describes (cut
// short) opens with the frames it holds, logged.
uint32_t hle_video_kit_open(Ctx* c, uint32_t source, uint32_t flags, uint32_t size,
                            const char* name = nullptr);
// Closes a handle; 0, or a handle the kit does not have open, is ignored.
void hle_video_kit_close(uint32_t handle);
// r3 handle, r4 120-byte description: fills set count, plane sizes, current set 0 and the
// present flags (buffers and pitches 0). 1, or 0 (record untouched) for a handle not open.
uint32_t hle_video_kit_get_frame_buffers_info(uint32_t handle, uint32_t desc);
// r3 handle, r4 a filled description: decodes go into its buffers from now on. 1, or 0 (the
// last error set, nothing registered) when a present plane's buffer or pitch does not fit.
uint32_t hle_video_kit_register_frame_buffers(uint32_t handle, uint32_t desc);
// r3 handle, r4 frame numbered from 1 (clamped to the movie), r5 flags: the next decode gives
// that frame (from the key frame before it when it is not the next one). 1, or 0 on failure
// (the read-error word set).
uint32_t hle_video_kit_goto_frame(uint32_t handle, int32_t frame, uint32_t flags);
// r3 handle: decodes the next frame into the set after the current one and makes it current.
// 1, or 0: a failed read or decode (read-error word set), or no frame buffers registered.
uint32_t hle_video_kit_decode_frame(uint32_t handle);
// The guest address of the last error's text ("" when none), 0 when the kit has no memory.
uint32_t hle_video_kit_last_error(Ctx* c);

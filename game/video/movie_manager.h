// Movie manager and movie objects: up to 512 registered movie objects, each opened from a file
// read into memory or streamed by the video kit, stepped frame by frame, and stopped when idle
// (the low-memory routine that the memory manager calls when the heaps run short).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// The low-memory routine: stops the open movies idle longest while the heaps stay short.
GUEST_DECL(movie_evict_idle, 800543AC, void());
// r3 movie object, r4 frame numbered from 0: clamps and stores the wanted frame, opening the
// object when it is closed.
GUEST_DECL(movie_set_frame, 80054B4C, void(uint32_t movie, int32_t frame));
// r3 movie object: closes an open object (it stays registered).
GUEST_DECL(movie_stop, 8005563C, void(uint32_t movie));

// movie_slots: 512 words, each a registered movie object or 0.
inline constexpr uint32_t kMovieSlots = 0x8023B7C4u;
inline constexpr uint32_t kMovieSlotCount = 512;
// movie_evict_frame: the video frame count of the last movie_evict_idle run.
inline constexpr uint32_t kMovieEvictFrame = 0x80388BE0u;
namespace movie_object {
inline constexpr uint32_t kSize = 320;
inline constexpr uint32_t kName = 4;           // 128-byte file name
inline constexpr uint32_t kLastUse = 132;      // u32 video frame count of the last open or draw
inline constexpr uint32_t kReleaseMark = 136;  // u32 age threshold of the release that closed it
inline constexpr uint32_t kWidth = 140, kHeight = 144;
inline constexpr uint32_t kFrameCount = 156;   // s32
inline constexpr uint32_t kKitHandle = 168;    // u32 kit handle of a streamed movie, 0: none
inline constexpr uint32_t kState = 292;        // s32: 0 closed, 1 reading, 2 open
inline constexpr uint32_t kSource = 312;       // u8: 0 read into memory, 1 streamed by the kit
inline constexpr uint32_t kWantedFrame = 316;  // s32, from 1; -1 while closed
inline constexpr uint32_t kStateOpen = 2;
}  // namespace movie_object
}  // namespace video

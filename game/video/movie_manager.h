// Movie manager and movie objects: up to 512 registered movie objects, each opened from a file
// read into memory or streamed by the video kit, stepped frame by frame, and stopped when idle
// (the low-memory routine that the memory manager calls when the heaps run short).
#pragma once
#include <cstdint>

#include "runtime/decl.h"
#include "sdk/video_kit/video_kit.h"

namespace video {
// The low-memory routine: stops the open movies idle longest while the heaps stay short.
GUEST_DECL(movie_evict_idle, 800543AC, void());
// Stops every open movie not used in the current or the previous video frame.
GUEST_DECL(movie_close_all, 800545DC, void());
// r3 movie object: resets its state fields and registers it (the first call also sets the
// manager up); returns the object.
GUEST_DECL(movie_manager_init, 800546E4, uint32_t(uint32_t movie));
// r3 movie object or 0, r4 free flag (freed when above 0): unregisters and closes it; returns
// r3.
GUEST_DECL(movie_close, 80054820, uint32_t(uint32_t movie, int16_t free_flag));
// r3 movie object: opens it when closed and advances the wanted frame by one, up to the count.
GUEST_DECL(movie_step, 80054AE8, void(uint32_t movie));
// r3 movie object, r4 frame numbered from 0: clamps and stores the wanted frame, opening the
// object when it is closed.
GUEST_DECL(movie_set_frame, 80054B4C, void(uint32_t movie, int32_t frame));
// r3 size: a zero-filled block of heap category 4 for a movie object, or 0.
GUEST_DECL(movie_alloc, 80055618, uint32_t(uint32_t size));
// r3 movie object: closes an open object (it stays registered).
GUEST_DECL(movie_stop, 8005563C, void(uint32_t movie));
// r3 movie object: opens a closed object from its source (nothing in the other states); 1.
GUEST_DECL(movie_open, 8005576C, int32_t(uint32_t movie));
// Clears the manager's initialised flag.
GUEST_DECL(movie_manager_reset, 80055FDC, void());

// `movie_manager` (2,052 bytes): the initialised flag and the 512 slots.
inline constexpr uint32_t kMovieManager = 0x8023B7C0u;
// `movie_manager`: 2,052 bytes.
namespace movie_manager {
inline constexpr uint32_t kSize = 2052;
inline constexpr uint32_t kInitialised = 0;  // u8: 1 after the first movie_manager_init
inline constexpr uint32_t kSlots = 4;        // 512 x u32 registered movie objects, 0 = free
}  // namespace movie_manager
// movie_slots: 512 words, each a registered movie object or 0.
inline constexpr uint32_t kMovieSlots = kMovieManager + movie_manager::kSlots;
inline constexpr uint32_t kMovieSlotCount = 512;
// movie_evict_frame: the video frame count of the last movie_evict_idle run.
inline constexpr uint32_t kMovieEvictFrame = 0x80388BE0u;

// `movie_object`: 320 bytes.
namespace movie_object {
inline constexpr uint32_t kSize = 320;
inline constexpr uint32_t kName = 4;  // kNameSize bytes: the file name
inline constexpr uint32_t kNameSize = 128;
inline constexpr uint32_t kLastUse = 132;      // u32 video frame count of the last open or draw
inline constexpr uint32_t kReleaseMark = 136;  // u32 age threshold of the release that closed it
inline constexpr uint32_t kWidth = 140, kHeight = 144;               // u32
inline constexpr uint32_t kRateNumerator = 148, kRateDivisor = 152;  // u32
inline constexpr uint32_t kFrameCount = 156;                         // s32
inline constexpr uint32_t kSelection = 160;  // u32 selection word of the info entry
inline constexpr uint32_t kFileSize = 164;   // u32 bytes of the file read into memory
inline constexpr uint32_t kKitHandle = 168;  // u32 kit handle of a streamed movie, 0: none
// 120-byte video_kit::frame_buffers record of the last kit handle opened for the object.
inline constexpr uint32_t kFrameBufferInfo = 172;
inline constexpr uint32_t kState = 292;        // s32: 0 closed, 1 reading, 2 open
inline constexpr uint32_t kFileHandle = 296;   // u32 file handle of the read (state 1), else 0
inline constexpr uint32_t kFileBuffer = 300;   // u32 category-12 block of the file, 0: none
inline constexpr uint32_t kFileData = 304;     // u32 the file's data, what the kit decodes
inline constexpr uint32_t kInfo = 308;         // u32 movie_info entry, 0: none
inline constexpr uint32_t kSource = 312;       // u8: 0 read into memory, 1 streamed by the kit
inline constexpr uint32_t kReserved = 313;     // u8
inline constexpr uint32_t kWantedFrame = 316;  // s32, from 1; -1 while closed
inline constexpr uint32_t kStateClosed = 0, kStateReading = 1, kStateOpen = 2;
}  // namespace movie_object
static_assert(movie_object::kWantedFrame + 4 <= movie_object::kSize);

// Open flags of the kit: a stream, its second try after a drive error, a file in memory.
inline constexpr uint32_t kKitOpenStream = 0x300400u, kKitOpenStreamRetry = 0x100400u;
inline constexpr uint32_t kKitOpenMemory = 0x4100400u;
static_assert(kKitOpenMemory & video_kit::kOpenFromMemory);

// Image texts of the assertions and their messages (the hook ignores them).
inline constexpr uint32_t kMovieSlotsFullText = 0x801C2AECu;       // expression, line 130
inline constexpr uint32_t kMovieSlotsFullSource = 0x801C2AE0u;     // source-file name
inline constexpr uint32_t kMovieSourceText = 0x801971EBu;          // the movie layer's source
inline constexpr uint32_t kMovieStreamFailedFormat = 0x80197212u;  // "%s"-style, line 791
inline constexpr uint32_t kMovieReadFailedFormat = 0x80197230u;    // line 815
}  // namespace video

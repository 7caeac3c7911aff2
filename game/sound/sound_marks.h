// Sound marks and the sound event ring. A mark lets one sound program hold a command back until
// a program has set it; it counts only for a window after it was set, and a take consumes it.
// The ring carries event words from sound programs to the game.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// Clears every mark and empties the event ring.
GUEST_DECL(sound_marks_clear, 800393FC, void());
// r3 mark number: sets the mark with the current sound time.
GUEST_DECL(sound_mark_set, 8003944C, void(uint32_t mark));
// r3 mark number: 1 when the mark was set, not yet taken and its window has not run out, else
// 0; the mark is cleared in every case.
GUEST_DECL(sound_mark_take, 800394B8, int32_t(uint32_t mark));
// r3 word: appended to the ring; a full ring drops its oldest word.
GUEST_DECL(sound_event_push, 80039584, void(uint32_t word));
// r3 address of a word: 0 when a word was taken and stored there, -1 when the ring was empty.
GUEST_DECL(sound_event_pop, 800395C4, int32_t(uint32_t out));

// `sound_mark_table`: 2,048 marks.
inline constexpr uint32_t kSoundMarkTable = 0x80203E58u;
inline constexpr uint32_t kSoundMarkCount = 2048;
namespace sound_mark {
inline constexpr uint32_t kSize = 8;
inline constexpr uint32_t kSet = 0;   // u32: 1 = set and not yet taken
inline constexpr uint32_t kTime = 4;  // f32: sound time of the set, or the no-time value
}  // namespace sound_mark
// `sound_event_ring`: 1,024 words, empty when the read and write indices (small data) are
// equal, so it holds at most 1,023.
inline constexpr uint32_t kSoundEventRing = 0x80207E58u;
inline constexpr uint32_t kSoundEventRingWords = 1024;
inline constexpr uint32_t kSoundEventRead = 0x80388A58u;
inline constexpr uint32_t kSoundEventWrite = 0x80388A5Cu;

// Image constants: seconds per clock count (f32) and the unsigned-integer bias (f64) of the
// marks' sound time, the no-time value of a taken mark (f32) and the mark window in seconds.
inline constexpr uint32_t kImgMarkSecondsPerCount = 0x8038A370u;
inline constexpr uint32_t kImgMarkTimeBias = 0x8038A378u;
inline constexpr uint32_t kImgMarkNoTime = 0x8038A380u;
inline constexpr uint32_t kImgMarkWindow = 0x8038A384u;
}  // namespace sound

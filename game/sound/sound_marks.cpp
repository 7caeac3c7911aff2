// Sound marks and the sound event ring.
#include "game/sound/sound_marks.h"

#include "game/system/clock.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
uint32_t mark_at(uint32_t m) { return sound::kSoundMarkTable + sound::sound_mark::kSize * m; }

// The marks' own reading of the sound time: the unsigned count converted, rounded to single
// and scaled in single precision.
float mark_time_now(Ctx* c) {
  uint32_t count = sys::clock_elapsed_since(c);
  double d =
      std::bit_cast<double>((uint64_t(0x43300000u) << 32) | count) - RF64(sound::kImgMarkTimeBias);
  return float(d) * K(sound::kImgMarkSecondsPerCount);
}

constexpr uint32_t kRingMask = sound::kSoundEventRingWords - 1;
}  // namespace

// Zero-fills the mark table and the ring and empties the ring.
GUEST_FN(800393FC, 80, sound::sound_marks_clear) {
  crt::memset(c, sound::kSoundMarkTable, 0, sound::kSoundMarkCount * sound::sound_mark::kSize);
  crt::memset(c, sound::kSoundEventRing, 0, sound::kSoundEventRingWords * 4);
  W32(sound::kSoundEventRead, 0);
  W32(sound::kSoundEventWrite, 0);
}

// r3 = mark: set flag 1, time now. Numbers past the table set nothing (the definitions keep
// within it; a larger one must not write past the table).
GUEST_FN(8003944C, 108, sound::sound_mark_set) {
  uint32_t m = c->r[3];
  if (m >= sound::kSoundMarkCount) return;
  float now = mark_time_now(c);
  W32(mark_at(m) + sound::sound_mark::kSet, 1);
  WF32(mark_at(m) + sound::sound_mark::kTime, now);
}

// r3 = mark: r3 = 1 when it was set, not taken and set no longer ago than the window. A mark
// past its window is cleared but keeps its time, so it stays stale until set again; a take
// within the window (a NaN age included) leaves the no-time value behind.
GUEST_FN(800394B8, 204, sound::sound_mark_take) {
  uint32_t m = c->r[3];
  if (m >= sound::kSoundMarkCount) {
    c->r[3] = 0;
    return;
  }
  uint32_t mark = mark_at(m);
  float time = RF32(mark + sound::sound_mark::kTime);
  if (time != K(sound::kImgMarkNoTime)) {
    float age = mark_time_now(c) - time;
    if (age > K(sound::kImgMarkWindow)) {
      W32(mark + sound::sound_mark::kSet, 0);
      c->r[3] = 0;
      return;
    }
  }
  uint32_t set = R32(mark + sound::sound_mark::kSet);
  W32(mark + sound::sound_mark::kSet, 0);
  WF32(mark + sound::sound_mark::kTime, K(sound::kImgMarkNoTime));
  c->r[3] = set;
}

// r3 = word: stored before the write index moves, so a reader never sees an index ahead of its
// word. When the write index catches up with the read index the oldest word is dropped.
GUEST_FN(80039584, 64, sound::sound_event_push) {
  uint32_t w = R32(sound::kSoundEventWrite) & kRingMask;
  W32(sound::kSoundEventRing + 4 * w, c->r[3]);
  w = (w + 1) & kRingMask;
  W32(sound::kSoundEventWrite, w);
  if (w == (R32(sound::kSoundEventRead) & kRingMask))
    W32(sound::kSoundEventRead, (w + 1) & kRingMask);
}

// r3 = address of a word: r3 = 0 with the oldest word stored there, -1 when the ring is empty
// (the word is left alone).
GUEST_FN(800395C4, 72, sound::sound_event_pop) {
  uint32_t r = R32(sound::kSoundEventRead) & kRingMask;
  if (r == (R32(sound::kSoundEventWrite) & kRingMask)) {
    c->r[3] = uint32_t(-1);
    return;
  }
  W32(c->r[3], R32(sound::kSoundEventRing + 4 * r));
  W32(sound::kSoundEventRead, (r + 1) & kRingMask);
  c->r[3] = 0;
}

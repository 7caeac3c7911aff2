// The movie manager's low-memory routine: the memory manager calls it (through its heap
// table) when the heaps run short, and it stops the movies that have been idle longest.
//
// Movie slots: 512 words at 0x8023B7C4, each a movie object or 0. In an object: +132 the video
// frame count of its last use, +136 its release mark, +292 its state (2 = open).
#include "runtime/guest.h"

namespace {
constexpr uint32_t kMovieSlots = 0x8023B7C4, kMovieSlotCount = 512;
constexpr uint32_t kMovieLastUse = 132, kMovieReleaseMark = 136, kMovieState = 292;
constexpr uint32_t kMovieOpen = 2;
constexpr uint32_t kMovieEvictFrame = 0x80388BE0;  // video frame count of the last run
constexpr uint32_t kVideoFrameCount = 0x80043E58;
constexpr uint32_t kMemHeapLockedFree = 0x8004A920;  // heap-pressure mask
constexpr uint32_t kMovieStop = 0x8005563C;

// Stops every open movie last used before frame `mark` and gives it that release mark.
void stop_idle_before(Ctx* c, uint32_t mark) {
  for (uint32_t i = 0; i < kMovieSlotCount; ++i) {
    uint32_t obj = R32(kMovieSlots + 4 * i);
    if (obj != 0 && R32(obj + kMovieState) == kMovieOpen && R32(obj + kMovieLastUse) < mark) {
      call(c, kMovieStop, obj);
      W32(obj + kMovieReleaseMark, mark);
    }
    irq_check(c);
  }
}
}  // namespace

GUEST_FN(800543AC, 560, "movie_evict_idle") {
  call(c, kVideoFrameCount);
  const uint32_t now = c->r[3];
  if (now == R32(kMovieEvictFrame)) return;  // at most once per video frame
  W32(kMovieEvictFrame, now);
  uint32_t age = 45;
  for (int pass = 0; pass < 3; ++pass) {
    call(c, kMemHeapLockedFree);
    if (c->r[3] == 0) break;
    call(c, kVideoFrameCount);
    stop_idle_before(c, c->r[3] - age);
    age -= 15;
  }
  call(c, kMemHeapLockedFree);
  if (c->r[3] != 0) {
    call(c, kVideoFrameCount);
    stop_idle_before(c, c->r[3] - 3);
  }
}

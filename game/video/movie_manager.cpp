// The movie manager's low-memory routine: the memory manager calls it (through its heap
// table) when the heaps run short, and it stops the movies that have been idle longest.
#include "game/video/movie_manager.h"

#include "runtime/guest.h"

namespace {
namespace mo = video::movie_object;
constexpr uint32_t kVideoFrameCount = 0x80043E58;
constexpr uint32_t kMemHeapLockedFree = 0x8004A920;  // heap-pressure mask
constexpr uint32_t kMovieStop = 0x8005563C;

// Stops every open movie last used before frame `mark` and gives it that release mark.
void stop_idle_before(Ctx* c, uint32_t mark) {
  for (uint32_t i = 0; i < video::kMovieSlotCount; ++i) {
    uint32_t obj = R32(video::kMovieSlots + 4 * i);
    if (obj != 0 && R32(obj + mo::kState) == mo::kStateOpen && R32(obj + mo::kLastUse) < mark) {
      call(c, kMovieStop, obj);
      W32(obj + mo::kReleaseMark, mark);
    }
    irq_check(c);
  }
}
}  // namespace

GUEST_FN(800543AC, 560, video::movie_evict_idle) {
  call(c, kVideoFrameCount);
  const uint32_t now = c->r[3];
  if (now == R32(video::kMovieEvictFrame)) return;  // at most once per video frame
  W32(video::kMovieEvictFrame, now);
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

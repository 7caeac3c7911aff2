// The movie manager's low-memory routine: the memory manager calls it (through its heap
// table) when the heaps run short, and it stops the movies that have been idle longest.
#include "game/video/movie_manager.h"

#include "game/system/memory.h"
#include "game/video/frame.h"
#include "runtime/guest.h"

namespace {
namespace mo = video::movie_object;

// Stops every open movie last used before frame `mark` and gives it that release mark.
void stop_idle_before(Ctx* c, uint32_t mark) {
  for (uint32_t i = 0; i < video::kMovieSlotCount; ++i) {
    uint32_t obj = R32(video::kMovieSlots + 4 * i);
    if (obj != 0 && R32(obj + mo::kState) == mo::kStateOpen && R32(obj + mo::kLastUse) < mark) {
      video::movie_stop(c, obj);
      W32(obj + mo::kReleaseMark, mark);
    }
    irq_check(c);
  }
}
}  // namespace

GUEST_FN(800543AC, 560, video::movie_evict_idle) {
  const uint32_t now = video::video_frame_count(c);
  if (now == R32(video::kMovieEvictFrame)) return;  // at most once per video frame
  W32(video::kMovieEvictFrame, now);
  uint32_t age = 45;
  for (int pass = 0; pass < 3; ++pass) {
    if (sys::mem_heap_locked_free(c) == 0) break;
    stop_idle_before(c, video::video_frame_count(c) - age);
    age -= 15;
  }
  if (sys::mem_heap_locked_free(c) != 0) stop_idle_before(c, video::video_frame_count(c) - 3);
}

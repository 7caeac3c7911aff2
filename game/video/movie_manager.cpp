// The movie manager: the 512 slots of registered movie objects, their registration and
// closing, and the two release routines, the per-frame one and the low-memory routine that the
// memory manager calls (through its heap table) when the heaps run short.
#include "game/video/movie_manager.h"

#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"

namespace {
namespace mo = video::movie_object;
namespace mm = video::movie_manager;

constexpr int32_t kObjectCategory = 4;
constexpr uint32_t kUnsetFill = 0xFF;  // the frame-buffer info of an object never opened

uint32_t slot_at(uint32_t i) { return video::kMovieSlots + 4 * i; }

// Stops every open movie last used before frame `mark` and gives it that release mark.
void stop_idle_before(Ctx* c, uint32_t mark) {
  for (uint32_t i = 0; i < video::kMovieSlotCount; ++i) {
    uint32_t obj = R32(slot_at(i));
    if (obj != 0 && R32(obj + mo::kState) == mo::kStateOpen && R32(obj + mo::kLastUse) < mark) {
      video::movie_stop(c, obj);
      W32(obj + mo::kReleaseMark, mark);
    }
    irq_check(c);
  }
}
}  // namespace

// While the video frame count is still below a pass's age the threshold would wrap and count
// every open movie as idle, the one being loaded in the very allocation that called this
// included; such a pass counts no movie as idle yet.
GUEST_FN(800543AC, 560, video::movie_evict_idle) {
  const uint32_t now = video::video_frame_count(c);
  if (now == R32(video::kMovieEvictFrame)) return;  // at most once per video frame
  W32(video::kMovieEvictFrame, now);
  uint32_t age = 45;
  for (int pass = 0; pass < 3; ++pass) {
    if (sys::mem_heap_locked_free(c) == 0) break;
    uint32_t frame = video::video_frame_count(c);
    if (frame >= age) stop_idle_before(c, frame - age);
    age -= 15;
  }
  if (sys::mem_heap_locked_free(c) != 0) {
    uint32_t frame = video::video_frame_count(c);
    if (frame >= 3) stop_idle_before(c, frame - 3);
  }
}

GUEST_FN(800545DC, 264, video::movie_close_all) {
  stop_idle_before(c, video::video_frame_count(c) - 1);
}

GUEST_FN(800546E4, 316, video::movie_manager_init) {
  const uint32_t obj = c->r[3];
  W32(obj + mo::kFileHandle, 0);
  W32(obj + mo::kFileBuffer, 0);
  W32(obj + mo::kFileData, 0);
  W32(obj + mo::kInfo, 0);
  W8(obj + mo::kSource, 0);
  W8(obj + mo::kReserved, 0);
  W32(obj + mo::kKitHandle, 0);
  W32(obj + mo::kState, mo::kStateClosed);
  W32(obj + mo::kWantedFrame, uint32_t(-1));
  mem_fill(obj + mo::kFrameBufferInfo, kUnsetFill, video_kit::frame_buffers::kSize);
  if (R8(video::kMovieManager + mm::kInitialised) == 0) {
    sys::heap_table_register(c, video::movie_evict_idle.addr);
    mem_fill(video::kMovieSlots, 0, 4 * video::kMovieSlotCount);
    W8(video::kMovieManager + mm::kInitialised, 1);
  }
  uint32_t i = 0;
  for (; i < video::kMovieSlotCount; ++i) {
    if (R32(slot_at(i)) == 0) {
      W32(slot_at(i), obj);
      break;
    }
    irq_check(c);
  }
  if (i == video::kMovieSlotCount)
    video::assert_fail(c, 0u, video::kMovieSlotsFullText, video::kMovieSlotsFullSource, 130);
  c->r[3] = obj;
}

// An object in state 1 loses its file handle along with the file (and is closed), so that no
// later load waits on a handle that is gone.
GUEST_FN(80054820, 300, video::movie_close) {
  const uint32_t obj = c->r[3];
  const int16_t free_flag = int16_t(c->r[4]);
  if (obj == 0) {
    c->r[3] = 0;
    return;
  }
  for (uint32_t i = 0; i < video::kMovieSlotCount; ++i) {
    if (R32(slot_at(i)) == obj) {
      W32(slot_at(i), 0);
      break;
    }
    irq_check(c);
  }
  switch (int32_t(R32(obj + mo::kState))) {
    case mo::kStateReading:
      sys::file_close(c, R32(obj + mo::kFileHandle));
      W32(obj + mo::kFileHandle, 0);
      W32(obj + mo::kState, mo::kStateClosed);
      break;
    case mo::kStateOpen:
      video::movie_stop(c, obj);
      break;
    default:
      break;
  }
  if (free_flag > 0) sys::mem_free(c, obj, kObjectCategory);
  c->r[3] = obj;
}

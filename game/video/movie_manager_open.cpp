// Movie objects: allocating, stopping and opening them (with the frame-texture release that
// lies between the two in the movie layer).
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/video_kit/video_kit.h"

namespace {
namespace mo = video::movie_object;

constexpr int32_t kObjectCategory = 4, kRecordCategory = 11, kFileCategory = 12;
constexpr uint32_t kMessageSize = 256;
}  // namespace

GUEST_FN(80055618, 36, video::movie_alloc) {
  c->r[3] = sys::mem_alloc(c, c->r[3], kObjectCategory);
}

// Works on state 2 alone. An object still in state 1 passes through unchanged, and its pending
// read is ended by movie_close, which closes the file handle. Private kit handles live in the
// playback records and are not closed here.
GUEST_FN(8005563C, 160, video::movie_stop) {
  const uint32_t obj = c->r[3];
  if (R32(obj + mo::kState) != mo::kStateOpen) return;
  W32(obj + mo::kState, mo::kStateClosed);
  W32(obj + mo::kWantedFrame, uint32_t(-1));
  if (R8(obj + mo::kSource) == 1 && R32(obj + mo::kKitHandle) != 0)
    hle_video_kit_close(R32(obj + mo::kKitHandle));
  W32(obj + mo::kKitHandle, 0);
  if (R32(obj + mo::kFileBuffer) != 0) {
    sys::mem_free(c, R32(obj + mo::kFileBuffer), kFileCategory);
    W32(obj + mo::kFileBuffer, 0);
    // movie_frame_load takes over a finished read only while this word is 0, so a stale address
    // would keep a reopened movie in state 1.
    W32(obj + mo::kFileData, 0);
  }
}

// A word of 0 is only asserted against; nothing is freed and nothing is written through it.
GUEST_FN(800556DC, 144, video::buffer_free_checked) {
  const uint32_t slot = c->r[3];
  video::assert_fail(c, slot != 0 ? 1u : 0u, video::kMovieHandleText, video::kMovieSourceText, 759);
  if (slot == 0) return;
  const uint32_t rec = R32(slot);
  if (rec != 0) {
    // The planes go first because their address is kept inside the record.
    video::frame_textures_free_planes(c, rec);
    sys::mem_free(c, rec, kRecordCategory);
  }
  // With 0 here, the next movie_frame_load builds a new record.
  W32(slot, 0);
}

GUEST_FN(8005576C, 356, video::movie_open) {
  const uint32_t obj = c->r[3];
  // A restart therefore has to call movie_stop first, as movie_frame_load does after a read error.
  if (R32(obj + mo::kState) != mo::kStateClosed) {
    c->r[3] = 1;
    return;
  }
  GuestFrame fr(c, kMessageSize);
  const uint32_t name = obj + mo::kName;
  if (R8(obj + mo::kSource) == 0) {
    const uint32_t h = sys::file_open_async_mode(c, name, 0u, kFileCategory);
    W32(obj + mo::kFileHandle, h);
    if (h == 0) {
      crt::format_into_buffer(c, fr.at(), video::kMovieReadFailedFormat, name);
      video::assert_fail(c, 0u, fr.at(), video::kMovieSourceText, 815);
    }
    // The read is still pending; movie_frame_load moves the object to state 2 on a later draw.
    W32(obj + mo::kState, mo::kStateReading);
  } else {
    uint32_t h = hle_video_kit_open(c, name, video::kKitOpenStream, 0);
    W32(obj + mo::kKitHandle, h);
    if (h == 0) {
      sys::file_load_discard(c);  // waits out a drive error
      h = hle_video_kit_open(c, name, video::kKitOpenStreamRetry, 0);
      W32(obj + mo::kKitHandle, h);
      crt::format_into_buffer(c, fr.at(), video::kMovieStreamFailedFormat, name);
      video::assert_fail(c, h != 0 ? 1u : 0u, fr.at(), video::kMovieSourceText, 791);
    }
    hle_video_kit_get_frame_buffers_info(R32(obj + mo::kKitHandle), obj + mo::kFrameBufferInfo);
    W32(obj + mo::kState, mo::kStateOpen);
  }
  // Keeps a newly opened stream from counting as idle: opened at frame 100, it is compared with
  // 100 - 45 = 55 in the first movie_evict_idle pass and stays open.
  W32(obj + mo::kLastUse, video::video_frame_count(c));
  c->r[3] = 1;
}

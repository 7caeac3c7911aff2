// Movie frame loading and draw preparation: the wanted frame of a movie is decoded for one user
// (a playback record and its frame-texture word) on every draw. A movie read into memory is
// taken over from the file layer once its read has completed and gives each user a private kit
// handle on its data; a streamed movie shares its one handle. The frame-texture record is
// rebuilt whenever the decoding handle changes, and a read error restarts the movie.
#include "game/video/movie_frames.h"

#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_quad_draw.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"
#include "sdk/video_kit/video_kit.h"

namespace {
namespace mo = video::movie_object;
namespace mp = video::movie_playback;
namespace mft = video::movie_frame_textures;

constexpr int32_t kRecordCategory = 11;
constexpr uint32_t kMovieNameSize = 128;  // the movie object's name field

// The user's decoding handle of an open movie: the movie's stream, or for a movie in memory the
// user's private handle on the movie's current data (reopened when the data moved).
uint32_t decoding_handle(Ctx* c, uint32_t movie, uint32_t pb) {
  if (R8(movie + mo::kSource) != 0) return R32(movie + mo::kKitHandle);
  const uint32_t data = R32(movie + mo::kFileData);
  if (R32(pb + mp::kData) != data) {
    hle_video_kit_close(R32(pb + mp::kKitHandle));
    W32(pb + mp::kKitHandle, 0);
  }
  if (R32(pb + mp::kKitHandle) == 0) {
    const uint32_t h =
        hle_video_kit_open(c, data, video::kKitOpenMemory, R32(movie + mo::kFileSize),
                           crt_read_str(movie + mo::kName, kMovieNameSize).c_str());
    W32(pb + mp::kKitHandle, h);
    W32(pb + mp::kData, data);
    if (h == 0) {
      sys::debug_print(c, video::kMovieKitErrorFormat, hle_video_kit_last_error(c),
                       video::kMovieKitErrorWhere);
      video::assert_fail(c, 0u, video::kMovieHandleText, video::kMovieSourceText, 934);
    }
    hle_video_kit_get_frame_buffers_info(R32(pb + mp::kKitHandle), movie + mo::kFrameBufferInfo);
  }
  return R32(pb + mp::kKitHandle);
}

// A frame-texture record for handle `h`: allocated, described by the kit, laid out and given its
// plane buffer; 0 (nothing kept) when any of that fails.
uint32_t build_record(Ctx* c, uint32_t h) {
  uint32_t rec = sys::mem_alloc_align32(c, mft::kSize, kRecordCategory);
  if (rec == 0) return 0;
  hle_video_kit_get_frame_buffers_info(h, rec + mft::kDescription);
  if (video::frame_textures_layout(c, rec) == 0) {
    sys::mem_free(c, rec, kRecordCategory);
    return 0;
  }
  if (video::movie_frame_textures_setup(c, rec, 0u) == 0) {  // no plane buffer
    sys::mem_free(c, rec, kRecordCategory);
    return 0;
  }
  video::frame_textures_store_current(c, rec);
  return rec;
}
}  // namespace

// In the cases left open, the load gives no frame (0): a movie whose file
// did not open, an open movie without a kit handle, and a movie for which no frame-texture
// record can be built (the word is then cleared, never left holding a freed record).
GUEST_FN(80055A18, 1176, video::movie_frame_load) {
  const uint32_t movie = c->r[3], pb = c->r[4], slot = c->r[5];
  uint32_t rec = R32(slot);
  int32_t result = 1;
  uint32_t w = R32(pb + mp::kFrame) + 1;
  const uint32_t count = R32(movie + mo::kFrameCount);
  if (!(w < count)) w = count;
  if (R32(movie + mo::kState) == mo::kStateClosed) video::movie_open(c, movie);
  if (w != R32(movie + mo::kWantedFrame)) W32(movie + mo::kWantedFrame, w);

  switch (R32(movie + mo::kState)) {
    case mo::kStateClosed:
      result = 0;
      break;
    case mo::kStateReading: {
      const uint32_t fh = R32(movie + mo::kFileHandle);
      if (fh == 0) {
        video::assert_fail(c, 0u, video::kMovieNoFileText, video::kMovieSourceText, 897);
        result = 0;
      } else if (sys::file_wait_serviced(c, fh) == 0) {
        result = 0;
      } else if (R32(movie + mo::kFileData) == 0) {
        W32(movie + mo::kFileData, sys::file_get_data(c, fh));
        W32(movie + mo::kFileSize, sys::file_get_size(c, fh));
        W32(movie + mo::kFileBuffer, sys::file_scan(c, fh));
        W32(movie + mo::kFileHandle, 0);
        W32(movie + mo::kState, mo::kStateOpen);
      } else {
        result = 0;
      }
      break;
    }
    default:
      break;
  }
  if (R32(movie + mo::kState) != mo::kStateOpen) {
    c->r[3] = uint32_t(result);
    return;
  }

  W32(movie + mo::kLastUse, video::video_frame_count(c));
  const uint32_t h = decoding_handle(c, movie, pb);
  video::assert_fail(c, h != 0 ? 1u : 0u, video::kMovieHandleText, video::kMovieSourceText, 944);
  if (h == 0) {
    c->r[3] = 0;
    return;
  }
  if (rec != 0 && R32(rec + mft::kKitHandle) != h) {  // built for another handle
    video::frame_textures_free_planes(c, rec);
    sys::mem_free(c, rec, kRecordCategory);
    rec = 0;
  }
  if (rec == 0) {
    rec = build_record(c, h);
    video::assert_fail(c, rec != 0 ? 1u : 0u, video::kMovieRecordText, video::kMovieSourceText,
                       750);
    W32(slot, rec);
    if (rec == 0) {
      c->r[3] = 0;
      return;
    }
    hle_video_kit_register_frame_buffers(h, rec + mft::kDescription);
    W32(rec + mft::kKitHandle, h);
    video::frame_textures_store_current(c, rec);
  }
  hle_video_kit_register_frame_buffers(h, rec + mft::kDescription);
  W32(rec + mft::kKitHandle, h);
  const uint32_t frame = R32(movie + mo::kWantedFrame);
  hle_video_kit_goto_frame(h, int32_t(frame), 0);
  W32(rec + mft::kDecodedFrame, frame);
  hle_video_kit_decode_frame(h);
  video::frame_textures_store_current(c, rec);
  if (R32(h + video_kit::handle::kReadError) != 0) {
    if (R8(movie + mo::kSource) == 1) sys::file_load_discard(c);  // waits out the drive error
    video::movie_stop(c, movie);
    video::movie_open(c, movie);
  }
  c->r[3] = uint32_t(result);
}

GUEST_FN(80055EB0, 300, video::movie_prepare_draw) {
  const uint32_t cur = c->r[3], prev = c->r[4], slot = c->r[5];
  const uint32_t a = R32(cur + mp::kMovie), b = R32(prev + mp::kMovie);
  // A movie released after the record's last draw took the data its private handle reads.
  for (auto [pb, movie] : {std::pair{cur, a}, std::pair{prev, b}}) {
    if (movie != 0 && !(R32(pb + mp::kLastDraw) > R32(movie + mo::kReleaseMark)) &&
        R32(pb + mp::kKitHandle) != 0) {
      hle_video_kit_close(R32(pb + mp::kKitHandle));
      W32(pb + mp::kKitHandle, 0);
    }
  }
  if (a != 0 && video::movie_frame_load(c, a, cur, slot) != 0) {
    if (R32(prev + mp::kKitHandle) != 0) {
      hle_video_kit_close(R32(prev + mp::kKitHandle));
      W32(prev + mp::kKitHandle, 0);
    }
    W32(cur + mp::kLastDraw, video::video_frame_count(c));
    video::movie_tev_setup(c, a, R32(slot));
    c->r[3] = 1;
    return;
  }
  if (b == 0 || video::movie_frame_load(c, b, prev, slot) == 0) {
    c->r[3] = 0;
    return;
  }
  W32(prev + mp::kLastDraw, video::video_frame_count(c));
  video::movie_tev_setup(c, b, R32(slot));
  c->r[3] = 1;
}

GUEST_FN(80055FDC, 16, video::movie_manager_reset) {
  W8(video::kMovieManager + video::movie_manager::kInitialised, 0);
}

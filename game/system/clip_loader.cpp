// The clip loader: a clip is one movie object of the movie layer, started by the clip's name
// and kept in the `media_record` that the resource opener hands over; the record holds what its
// users read of the movie (size, frame count, rate) and the hook that closes it. The clip pixel
// query reads the shown frame buffer set of the record's streamed movie.
#include "game/system/clip_loader.h"

#include "game/system/resource_records.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_names.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/video_kit/video_kit.h"

namespace {
namespace mr = sys::media_record;
namespace mo = video::movie_object;

// The source the movie layer is asked for: 0 read into memory, 1 streamed; -1 for a kind that
// names no clip source.
int32_t source_of(uint32_t kind) {
  switch (kind) {
    case sys::kClipKindMemoryA:
    case sys::kClipKindMemoryB:
      return 0;
    case sys::kClipKindStreamA:
    case sys::kClipKindStreamB:
      return 1;
    default:
      return -1;
  }
}

// Copies `name` into the clip name buffer with every backslash turned into a slash; false (the
// buffer untouched) for a name the buffer cannot hold, which cut short could name another file.
bool copy_name(Ctx* c, uint32_t name) {
  const uint32_t len = crt::strlen(c, name);
  if (len >= sys::kClipNameSize) return false;
  for (uint32_t i = 0; i <= len; ++i) {
    const uint8_t ch = R8(name + i);
    W8(sys::kClipNameBuffer + i, ch == '\\' ? '/' : ch);
    irq_check(c);
  }
  return true;
}

// f32 a / b rounded once, 0 when b is 0 (a movie without a rate has no frame time either).
float ratio(uint32_t a, uint32_t b) { return b == 0 ? 0.0f : sgl_div(double(a), double(b)); }

// Opens the clip into the record; its answer for the opener.
int32_t open_clip(Ctx* c, uint32_t name, uint32_t rec, uint32_t kind) {
  // The record holds no movie until one is started: a failed open leaves nothing for the close
  // hook that the opener then runs.
  W32(rec + mr::kOpen, 0);
  W32(rec + mr::kMovie, 0);
  W32(rec + mr::kCloseHook, sys::clip_close.addr);
  const int32_t source = source_of(kind);
  if (source < 0) {
    log_line("clip", "%s: resource kind %u is not a clip's", crt_read_str(name, 64).c_str(), kind);
    return 0;
  }
  if (!copy_name(c, name)) {
    log_line("clip", "%s...: name longer than %u characters, not opened",
             crt_read_str(name, 64).c_str(), sys::kClipNameSize - 1);
    return 0;
  }
  uint32_t movie = video::movie_alloc(c, mo::kSize);
  if (movie == 0) return 0;
  movie = video::movie_manager_init(c, movie);
  if (video::movie_start_by_name(c, movie, sys::kClipNameBuffer, uint8_t(source)) == 0) {
    video::movie_close(c, movie, int16_t(1));
    return 0;
  }
  const uint32_t rate_num = R32(movie + mo::kRateNumerator);
  const uint32_t rate_div = R32(movie + mo::kRateDivisor);
  W32(rec + mr::kFrameCount, R32(movie + mo::kFrameCount));
  W16(rec + mr::kHeight, uint16_t(R32(movie + mo::kHeight)));
  W16(rec + mr::kWidth, uint16_t(R32(movie + mo::kWidth)));
  WF32(rec + mr::kFrameRate, ratio(rate_num, rate_div));
  WF32(rec + mr::kFrameTime, ratio(rate_div, rate_num));
  W32(rec + mr::kMovie, movie);
  W32(rec + mr::kShowFrame, 0);  // the textures set the movie's frame when they draw it
  W32(rec + mr::kOpen, 1);
  return 1;
}
}  // namespace

GUEST_FN(8007FBB8, 400, sys::clip_open) {
  c->r[3] = uint32_t(open_clip(c, c->r[3], c->r[4], c->r[5]));
}

GUEST_FN(8007FD48, 120, sys::clip_close) {
  const uint32_t rec = c->r[3];
  if (const uint32_t movie = R32(rec + mr::kMovie)) video::movie_close(c, movie, int16_t(1));
  W32(rec + mr::kMovie, 0);
  W32(rec + mr::kOpen, 0);
  c->r[3] = rec;
}

namespace {
// What the picture lookup reads of the shown frame buffer set: its alpha plane's buffer and
// pitch.
namespace vfb = video_kit::frame_buffers;
constexpr uint32_t kShownPlaneBase = vfb::plane(0, vfb::kAlpha) + vfb::kBuffer;
constexpr uint32_t kShownPlanePitch = vfb::plane(0, vfb::kAlpha) + vfb::kPitch;
static_assert(kShownPlaneBase == 64 && kShownPlanePitch == 68);
}  // namespace

GUEST_FN(8007FE3C, 240, sys::resource_plane_lookup) {
  const uint32_t rec = c->r[3], col = c->r[5], row = c->r[6];
  c->r[3] = 255;
  // A record without a movie is refused like a movie of another kind (the null object has no
  // state word to read).
  const uint32_t movie = R32(rec + mr::kMovie);
  if (movie == 0 || R32(movie + mo::kState) != mo::kStateOpen) return;
  const uint32_t frame = R32(movie + mo::kKitHandle);
  if (frame == 0) return;
  const uint32_t plane = R32(frame + video_kit::handle::kShownSet);
  if (plane == 0) return;
  const uint32_t base = R32(plane + kShownPlaneBase);
  if (base == 0) return;
  c->r[3] = R8(base + col + row * R32(plane + kShownPlanePitch));
}

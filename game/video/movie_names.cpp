// Movie quads: the small routines that set a movie_quad up, give it a movie object, set and step
// its frame, and release it, and movie_layer_init, which gives a quad its movie by name.
#include "game/video/movie_names.h"

#include "game/system/memory.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "runtime/guest.h"

namespace {
namespace mq = video::movie_quad;
namespace mo = video::movie_object;

void place(uint32_t quad, const Ctx* c, int first) {
  WF32(quad + mq::kWidth, float(c->f[first][0]));
  WF32(quad + mq::kHeight, float(c->f[first + 1][0]));
  WF32(quad + mq::kX, float(c->f[first + 2][0]));
  WF32(quad + mq::kY, float(c->f[first + 3][0]));
  WF32(quad + mq::kZ, float(c->f[first + 4][0]));
}
}  // namespace

GUEST_FN(80055FEC, 84, video::movie_accessor_a) {
  const uint32_t quad = c->r[3];
  place(quad, c, 1);
  W32(quad + mq::kMovie, c->r[4]);
  W32(quad + mq::kFrameTextures, 0);
}

// A quad without a movie object has none to stop.
GUEST_FN(80056040, 112, video::movie_quad_destroy) {
  const uint32_t quad = c->r[3];
  const int16_t flag = int16_t(c->r[4]);
  if (quad != 0) {
    if (R32(quad + mq::kFrameTextures) != 0)
      video::buffer_free_checked(c, quad + mq::kFrameTextures);
    if (const uint32_t movie = R32(quad + mq::kMovie)) video::movie_stop(c, movie);
    if (flag > 0) sys::mem_delete(c, quad);
  }
  c->r[3] = quad;
}

GUEST_FN(800560B0, 56, video::movie_accessor_b) { place(c->r[3], c, 1); }

GUEST_FN(800560E8, 8, video::movie_quad_set_movie) { W32(c->r[3] + mq::kMovie, c->r[4]); }

// The frame is kept in the quad even when it has no movie to set it on.
GUEST_FN(800560F0, 48, video::movie_object_set_frame) {
  const uint32_t quad = c->r[3];
  const int32_t frame = int32_t(c->r[4]);
  W32(quad + mq::kFrame, uint32_t(frame));
  if (const uint32_t movie = R32(quad + mq::kMovie)) video::movie_set_frame(c, movie, frame);
}

GUEST_FN(80056120, 8, video::movie_quad_get_frame) { c->r[3] = R32(c->r[3] + mq::kFrame); }

// 0 for a quad without a movie object.
GUEST_FN(80056128, 12, video::movie_frame_count) {
  const uint32_t movie = R32(c->r[3] + mq::kMovie);
  c->r[3] = movie != 0 ? R32(movie + mo::kFrameCount) : 0;
}

// A quad without a movie object stays as it is and answers 0.
GUEST_FN(80056134, 64, video::movie_accessor_c) {
  const uint32_t quad = c->r[3];
  const uint32_t movie = R32(quad + mq::kMovie);
  if (movie == 0) {
    c->r[3] = 0;
    return;
  }
  video::movie_step(c, movie);
  const uint32_t wanted = R32(movie + mo::kWantedFrame);
  W32(quad + mq::kFrame, wanted - 1);
  c->r[3] = wanted;
}

// A quad that could not get a movie object starts nothing and answers 0.
GUEST_FN(80056174, 116, video::movie_layer_init) {
  const uint32_t quad = c->r[3], name = c->r[4];
  const uint8_t source = uint8_t(c->r[5]);
  if (R32(quad + mq::kMovie) == 0) {
    uint32_t movie = video::movie_alloc(c, mo::kSize);
    if (movie != 0) movie = video::movie_manager_init(c, movie);
    W32(quad + mq::kMovie, movie);
  }
  const uint32_t movie = R32(quad + mq::kMovie);
  c->r[3] = movie != 0 ? uint32_t(video::movie_start_by_name(c, movie, name, source)) : 0;
}

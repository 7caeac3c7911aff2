// The movie manager's frame choice: stepping a movie by one frame and setting its wanted frame
// (these lie between the manager's registration routines and the colour conversion).
#include "game/video/movie_manager.h"
#include "runtime/guest.h"

namespace {
namespace mo = video::movie_object;
}  // namespace

GUEST_FN(80054AE8, 100, video::movie_step) {
  const uint32_t obj = c->r[3];
  if (R32(obj + mo::kState) != mo::kStateOpen) video::movie_open(c, obj);
  int32_t w = int32_t(R32(obj + mo::kWantedFrame)) + 1;
  const int32_t count = int32_t(R32(obj + mo::kFrameCount));
  if (w >= count) w = count;
  W32(obj + mo::kWantedFrame, uint32_t(w));
}

GUEST_FN(80054B4C, 112, video::movie_set_frame) {
  const uint32_t obj = c->r[3];
  uint32_t w = c->r[4] + 1;
  const uint32_t count = R32(obj + mo::kFrameCount);
  if (!(w < count)) w = count;
  if (R32(obj + mo::kState) == mo::kStateClosed) video::movie_open(c, obj);
  if (w != R32(obj + mo::kWantedFrame)) W32(obj + mo::kWantedFrame, w);
}

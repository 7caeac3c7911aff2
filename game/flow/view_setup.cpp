// The screen view's set-up, the frame statistics and the view-volume tests. Ends the module
// begun in scene_table.cpp and scene_frame.cpp.
#include "game/flow/view_setup.h"

#include <algorithm>

#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/math/view_state.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"

using namespace flow;

namespace {
constexpr int32_t kMinExtent = 80;

void write_extents(int32_t w, int32_t h, uint32_t flags) {
  if (flags & 8) {
    W32(kViewWidthPx, uint32_t(w / 2));
    WF32(kViewWidth, float(w) * RF32(kViewHalfWidthScale));
  } else {
    W32(kViewWidthPx, uint32_t(w));
    WF32(kViewWidth, float(w));
  }
  W32(kViewHeightPx, uint32_t(h));
  WF32(kViewHeight, float(h));
}

// The point transformed by the matrix, tested against depth bounds and side slopes: 1 when
// the sphere lies outside. Unordered compares pass.
uint32_t volume_test(Ctx* c, uint32_t point, uint32_t depth_out, uint32_t matrix, float radius,
                     float lower, float upper, float a, float b) {
  float r = radius * RF32(kViewRadiusScale);
  GuestFrame fr(c, 16);
  uint32_t v = fr.at(0);
  math::mtx44_project_point(c, v, point, matrix);
  float x = RF32(v), y = RF32(v + 4), z = RF32(v + 8);
  if (depth_out != 0) WF32(depth_out, z);
  if (z > float(upper + r) || z < float(lower - r)) return 1;
  for (auto [p, s] : {std::pair{x, a}, std::pair{y, b}}) {
    float ps = p * s, rs = r * s;
    if (z < float(ps - rs) || z < -float(ps + rs)) return 1;
  }
  return 0;
}
}  // namespace

// r3 = width, r4 = height, r5 = flags (0x8 halves the view width): the screen view's start-up.
// r3 = 1.
GUEST_FN(80023F58, 520, flow::view_clear_setup) {
  int32_t w = std::max(int32_t(c->r[3]), kMinExtent);
  int32_t h = std::max(int32_t(c->r[4]), kMinExtent);
  uint32_t flags = c->r[5];
  sys::debug_print(c, kViewSetupFormat);
  W32(kViewFlags, flags);
  write_extents(w, h, flags);
  math::camera_init(c, math::kMainCamera);
  W32(kScreenWidth, 640);
  W32(kScreenHeight, 480);
  W32(kFrameStatsFrames, 0);
  W32(kFrameStatsAccum, R32(kFrameStatsOrigin));
  W32(kFrameStatsStep, R32(kFrameStatsStepStart));
  W32(kViewOffsetX, 0);
  W32(kViewOffsetY, 0);
  {
    GuestFrame fr(c, 8);
    uint32_t colour = fr.at(0);
    W32(colour, 0);  // red, green, blue, alpha 0
    hle_GXSetCopyClear(colour, 0x00FFFFFF);
  }
  math::gx_screen_pass_setup(c);
  sys::clock_now(c, math::kMainCamera + view_record::kFrameWatch);
  write_extents(w, h, flags);
  c->r[3] = 1;
}

GUEST_FN(80024160, 4, flow::empty_function_e) {}

// Frame-time statistics: time between the stopwatches, frame duration and rate, the ring of
// the last ten rates and their average.
GUEST_FN(80024164, 336, flow::frame_stats_update) {
  const uint32_t stats_watch = math::kMainCamera + view_record::kStatsWatch;
  const uint32_t frame_watch = math::kMainCamera + view_record::kFrameWatch;
  sys::clock_now(c, stats_watch);
  WF32(kFrameStatsBetween, float(sys::stopwatch_time(c, stats_watch, frame_watch)));
  float duration = float(sys::frame_timer_step(c, frame_watch));
  WF32(kFrameStatsDuration, duration);
  W8(kFrameStatsShaking, (R32(kViewOffsetX) == 0 && R32(kViewOffsetY) == 0) ? 0 : 1);
  float rate = RF32(kFrameStatsRateNumerator) / duration;
  WF32(kFrameStatsRate, rate);
  float step = RF32(kFrameStatsStep);
  WF32(kFrameStatsAccum, RF32(kFrameStatsAccum) + step);
  W32(kFrameStatsFrames, R32(kFrameStatsFrames) + 1);
  WF32(kFrameStatsScaledStep, RF32(kFrameStatsStepScale) * step);
  WF32(kFrameStatsAccumB, RF32(kFrameStatsAccumB) + RF32(kFrameStatsRateNumerator));
  const uint32_t ring = math::kMainCamera + view_record::kRateRing;
  uint32_t idx = R8(kFrameStatsRingIndex);
  WF32(ring + 4 * idx, rate);
  idx += 1;
  W8(kFrameStatsRingIndex, uint8_t(idx >= view_record::kRateRingSize ? 0 : idx));
  float sum = RF32(kFrameStatsOrigin);
  for (uint32_t i = 0; i < view_record::kRateRingSize; ++i) {
    sum += RF32(ring + 4 * i);
    irq_check(c);
  }
  WF32(kFrameStatsAverage, sum / RF32(kFrameStatsRingDivisor));
}

// r3 = point, r4 = depth output or 0, r5 = view matrix; f1 = radius, f2/f3 = depth bounds,
// f4/f5 = side slopes: r3 = 1 when the sphere lies outside that view volume.
GUEST_FN(800242B4, 348, flow::view_volume_test) {
  c->r[3] = volume_test(c, c->r[3], c->r[4], c->r[5], float(c->f[1][0]), float(c->f[2][0]),
                        float(c->f[3][0]), float(c->f[4][0]), float(c->f[5][0]));
}

// r3 = point, r4 = depth output or 0; f1 = radius: r3 = 1 when the sphere lies outside the
// current view volume.
GUEST_FN(80024410, 336, flow::view_depth_test) {
  const uint32_t v = math::kMainCamera;
  c->r[3] = volume_test(c, c->r[3], c->r[4], v + view_record::kViewMatrix, float(c->f[1][0]),
                        RF32(v + view_record::kDepthLower), RF32(v + view_record::kDepthUpper),
                        RF32(v + view_record::kSlopeX), RF32(v + view_record::kSlopeY));
}

// The screen view's set-up, the frame statistics and the view-volume tests. Ends the module
// begun in scene_table.cpp and scene_frame.cpp.
#include "game/flow/view_setup.h"

#include <algorithm>

#include "runtime/guest.h"
#include "sdk/gx/gx.h"

namespace {
constexpr uint32_t kCameraFovExtent = 0x8001B0C4;
constexpr uint32_t kDebugPrint = 0x8007FF2C;
constexpr uint32_t kGxScreenPassSetup = 0x8009444C;
constexpr uint32_t kMtx44ProjectPoint = 0x800995AC;
constexpr uint32_t kClockNow = 0x800A8CEC;
constexpr uint32_t kFrameTimerStep = 0x800A8DB4;
constexpr uint32_t kStopwatchTime = 0x800A91B4;

constexpr uint32_t kSetupFormat = 0x80190628;
constexpr uint32_t kHalfWidthScale = 0x80389DD8;  // f32
constexpr uint32_t kStatsOrigin = 0x80389DDC;     // f32
constexpr uint32_t kStatsStep = 0x80389DE0;       // f32
constexpr uint32_t kStepScale = 0x80389DF0;       // f32
constexpr uint32_t kRateNumerator = 0x80389DF4;   // f32
constexpr uint32_t kRingDivisor = 0x80389DF8;     // f32
constexpr uint32_t kRadiusScale = 0x80389DFC;     // f32
constexpr uint32_t kMinExtent = 80;
constexpr uint32_t kRingSize = 10;

void write_extents(int32_t w, int32_t h, uint32_t flags) {
  if (flags & 8) {
    W32(kViewWidth, uint32_t(w / 2));
    WF32(kViewWidthF, float(w) * RF32(kHalfWidthScale));
  } else {
    W32(kViewWidth, uint32_t(w));
    WF32(kViewWidthF, float(w));
  }
  W32(kViewHeight, uint32_t(h));
  WF32(kViewHeightF, float(h));
}

// The point transformed by the matrix, tested against depth bounds and side slopes: 1 when
// the sphere lies outside. Unordered compares pass.
uint32_t volume_test(Ctx* c, uint32_t point, uint32_t depth_out, uint32_t matrix, float radius,
                     float lower, float upper, float a, float b) {
  float r = radius * RF32(kRadiusScale);
  GuestFrame fr(c, 16);
  uint32_t v = fr.at(0);
  call(c, kMtx44ProjectPoint, v, point, matrix);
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
  int32_t w = std::max(int32_t(c->r[3]), int32_t(kMinExtent));
  int32_t h = std::max(int32_t(c->r[4]), int32_t(kMinExtent));
  uint32_t flags = c->r[5];
  call_variadic(c, kDebugPrint, kSetupFormat);
  W32(kViewFlags, flags);
  write_extents(w, h, flags);
  call(c, kCameraFovExtent, view_record::addr);
  W32(kScreenWidth, 640);
  W32(kScreenHeight, 480);
  W32(frame_stats::frames, 0);
  W32(frame_stats::accum, R32(kStatsOrigin));
  W32(frame_stats::step, R32(kStatsStep));
  W32(kViewOffsetX, 0);
  W32(kViewOffsetY, 0);
  {
    GuestFrame fr(c, 8);
    uint32_t colour = fr.at(0);
    W32(colour, 0);  // red, green, blue, alpha 0
    hle_GXSetCopyClear(colour, 0x00FFFFFF);
  }
  call(c, kGxScreenPassSetup);
  call(c, kClockNow, view_record::addr + view_record::frame_watch);
  write_extents(w, h, flags);
  c->r[3] = 1;
}

GUEST_FN(80024160, 4, flow::empty_function_e) {}

// Frame-time statistics: time between the stopwatches, frame duration and rate, the ring of
// the last ten rates and their average.
GUEST_FN(80024164, 336, flow::frame_stats_update) {
  uint32_t stats_watch = view_record::addr + view_record::stats_watch;
  uint32_t frame_watch = view_record::addr + view_record::frame_watch;
  call(c, kClockNow, stats_watch);
  WF32(frame_stats::time_between, call<float>(c, kStopwatchTime, stats_watch, frame_watch));
  float duration = call<float>(c, kFrameTimerStep, frame_watch);
  WF32(frame_stats::duration, duration);
  W8(frame_stats::shaking, (R32(kViewOffsetX) == 0 && R32(kViewOffsetY) == 0) ? 0 : 1);
  float rate = RF32(kRateNumerator) / duration;
  WF32(frame_stats::rate, rate);
  float step = RF32(frame_stats::step);
  WF32(frame_stats::accum, RF32(frame_stats::accum) + step);
  W32(frame_stats::frames, R32(frame_stats::frames) + 1);
  WF32(frame_stats::scaled_step, RF32(kStepScale) * step);
  WF32(frame_stats::accum_b, RF32(frame_stats::accum_b) + RF32(kRateNumerator));
  uint32_t ring = view_record::addr + view_record::rate_ring;
  uint32_t idx = R8(frame_stats::ring_index);
  WF32(ring + 4 * idx, rate);
  idx += 1;
  W8(frame_stats::ring_index, uint8_t(idx >= kRingSize ? 0 : idx));
  float sum = RF32(kStatsOrigin);
  for (uint32_t i = 0; i < kRingSize; ++i) sum += RF32(ring + 4 * i);
  WF32(frame_stats::average, sum / RF32(kRingDivisor));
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
  uint32_t v = view_record::addr;
  c->r[3] = volume_test(c, c->r[3], c->r[4], v + view_record::view_matrix, float(c->f[1][0]),
                        RF32(v + view_record::depth_lower), RF32(v + view_record::depth_upper),
                        RF32(v + view_record::slope_x), RF32(v + view_record::slope_y));
}

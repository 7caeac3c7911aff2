// Stage camera and event tracks: time to frame index, the camera frame fetch, and the event
// whose value is active at a time.
#include "game/flow/stage_tracks.h"

#include <bit>

#include "runtime/guest.h"

namespace {

constexpr uint32_t kMemcpy = 0x80004338u, kMemoryCompare = 0x800DFC6Cu;
constexpr uint32_t kFrameGet = 0x8000EE60u;

constexpr uint32_t kCameraMinTime = 0x803896F8u;
constexpr uint32_t kCameraIntToDouble = 0x80389700u;
constexpr uint32_t kEventIntToDouble = 0x80389720u;
constexpr uint32_t kEventMinTime = 0x80389708u;
constexpr uint32_t kEndValueLow = 0x8038970Cu, kEndValueHigh = 0x80389710u;
constexpr uint32_t kValueScale = 0x80389714u, kValueDivisor = 0x80389718u;

constexpr uint32_t kMtxBytes = 64, kVecBytes = 12;

// Signed integer to single the guest's way: exact double through the image's 2^52 + 2^31
// constant, then rounded to single.
float int_to_float(int32_t v, uint32_t constant) {
  uint64_t bits = (uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ 0x80000000u);
  return float(std::bit_cast<double>(bits) - RF64(constant));
}

uint32_t event_at(uint32_t track, uint32_t i) {
  return R32(track + event_track::events) + track_event::size * i;
}
int32_t start_frame(uint32_t track, uint32_t i) {
  return RS32(event_at(track, i) + track_event::start_frame);
}
float scaled(float v) { return (RF32(kValueScale) * v) / RF32(kValueDivisor); }

}  // namespace

// r3 = track, f1 = time, r4 = mtx44 or 0, r5 = vec3 or 0, r6 = s32 for the frame number or 0:
// fetches the frame shown at that time (the last one past the end). r3 = as the fetch.
GUEST_FN(8000ED98, 200, flow::camera_track_sample) {
  uint32_t track = c->r[3], mtx = c->r[4], vec = c->r[5], out = c->r[6];
  float t = float(c->f[1][0]);
  if (track == 0 || t < RF32(kCameraMinTime)) {
    c->r[3] = 0;
    return;
  }
  int32_t count = RS32(track + camera_track::count);
  float duration = RF32(track + camera_track::frame_time);
  float total = int_to_float(count - 1, kCameraIntToDouble) * duration;
  int32_t frame = fctiw(c, double(t / duration), true);
  int32_t index = t >= total ? count - 1 : frame;
  if (out != 0) W32(out, uint32_t(frame));
  c->r[3] = call<uint32_t>(c, kFrameGet, track, uint32_t(index), mtx, vec);
}

// r3 = track, r4 = frame index, r5 = mtx44 or 0, r6 = vec3 or 0: copies the frame's matrix and
// its negated vector where they differ from the destinations (indices past the end read the
// last frame). r3 = 1 when anything was written.
GUEST_FN(8000EE60, 276, flow::camera_track_frame_get) {
  uint32_t track = c->r[3], mtx = c->r[5], vec = c->r[6];
  int32_t index = int32_t(c->r[4]);
  c->r[3] = 0;
  if (track == 0 || index < 0) return;
  int32_t count = RS32(track + camera_track::count);
  if (index >= count) index = count - 1;
  // A track without frames has no last frame to fall back on.
  if (index < 0) return;
  uint32_t changed = 0;
  if (mtx != 0) {
    uint32_t src = R32(track + camera_track::matrices) + kMtxBytes * uint32_t(index);
    if (call<uint32_t>(c, kMemoryCompare, mtx, src, kMtxBytes) != 0) {
      call(c, kMemcpy, mtx, src, kMtxBytes);
      changed = 1;
    }
  }
  if (vec != 0) {
    uint32_t src = R32(track + camera_track::vectors) + kVecBytes * uint32_t(index);
    // Compared against the stored vector but written negated, so a non-zero vector is written
    // again on every call.
    if (call<uint32_t>(c, kMemoryCompare, vec, src, kVecBytes) != 0) {
      for (uint32_t i = 0; i < 3; ++i) WF32(vec + 4 * i, -RF32(src + 4 * i));
      changed = 1;
    }
  }
  c->r[3] = changed;
}

// r3 = track, r4 = output record, r6 = reset flag, f1 = time, f2 = seconds per frame: writes
// the value of the event active at that time (scaled to +192; past the end the end value also
// as is to +216). r3 = 1 when a value was written or after a reset.
GUEST_FN(8000EF74, 532, flow::event_track_step) {
  uint32_t track = c->r[3], outrec = c->r[4];
  bool reset = uint8_t(c->r[6]) != 0;
  float t = float(c->f[1][0]), s = float(c->f[2][0]);
  if (reset) {
    W32(kEventTrackIndex, 0);
    W32(kEventTrackLast, 0);
    c->r[3] = 1;
    return;
  }
  c->r[3] = 0;
  if (track == 0 || outrec == 0 || t < RF32(kEventMinTime)) return;
  int32_t n = RS32(track + event_track::count);
  // An empty track has no last event to measure the end from.
  if (n <= 0) return;
  float end = int_to_float(start_frame(track, uint32_t(n - 1)), kEventIntToDouble) * s;
  if (t >= end) {
    float v = RF32(event_at(track, uint32_t(n)) + track_event::value);
    if (v > RF32(kEndValueLow) && v < RF32(kEndValueHigh)) {
      WF32(outrec + kEventOutValue, v);
      WF32(outrec + kEventOutScaled, scaled(v));
      c->r[3] = 1;
    }
    return;
  }
  int32_t f = fctiw(c, double(t / s), true);
  uint32_t cur = R32(kEventTrackIndex);
  if (R32(kEventTrackLast) != track || cur >= uint32_t(n) || f < start_frame(track, cur)) {
    cur = 0;
    W32(kEventTrackIndex, 0);
    W32(kEventTrackLast, track);
  }
  while (cur < uint32_t(n - 1)) {
    if (start_frame(track, cur + 1) > f) {
      WF32(outrec + kEventOutScaled, scaled(RF32(event_at(track, cur) + track_event::value)));
      c->r[3] = 1;
      return;
    }
    ++cur;
    W32(kEventTrackIndex, cur);
    irq_check(c);
  }
}

// Stage camera and event tracks: time to frame index, the camera frame fetch, and the event
// whose value is active at a time.
#include "game/flow/stage_tracks.h"

#include <bit>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
constexpr uint32_t kMtxBytes = 64, kVecBytes = 12;
constexpr uint32_t kSignBit = 1u << 31;

// Signed integer to single the guest's way: exact double through the image's 2^52 + 2^31
// constant, then rounded to single.
float int_to_float(int32_t v, uint32_t constant) {
  uint64_t bits = (uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ kSignBit);
  return float(std::bit_cast<double>(bits) - RF64(constant));
}

uint32_t event_at(uint32_t track, uint32_t i) {
  return R32(track + event_track::kEvents) + track_event::kSize * i;
}
int32_t start_frame(uint32_t track, uint32_t i) {
  return RS32(event_at(track, i) + track_event::kStartFrame);
}
float scaled(float v) { return (RF32(kTrackValueScale) * v) / RF32(kTrackValueDivisor); }

}  // namespace

// r3 = track, f1 = time, r4 = mtx44 or 0, r5 = vec3 or 0, r6 = s32 for the frame number or 0:
// fetches the frame shown at that time (the last one past the end). r3 = as the fetch.
GUEST_FN(8000ED98, 200, flow::camera_track_sample) {
  uint32_t track = c->r[3], mtx = c->r[4], vec = c->r[5], out = c->r[6];
  float t = float(c->f[1][0]);
  if (track == 0 || t < RF32(kTrackCameraMinTime)) {
    c->r[3] = 0;
    return;
  }
  int32_t count = RS32(track + camera_track::kCount);
  float duration = RF32(track + camera_track::kFrameTime);
  float total = int_to_float(count - 1, kTrackCameraIntBias) * duration;
  int32_t frame = fctiwz(c, double(t / duration));
  int32_t index = t >= total ? count - 1 : frame;
  if (out != 0) W32(out, uint32_t(frame));
  c->r[3] = camera_track_frame_get(c, track, index, mtx, vec);
}

// r3 = track, r4 = frame index, r5 = mtx44 or 0, r6 = vec3 or 0: copies the frame's matrix and
// its negated vector where they differ from the destinations (indices past the end read the
// last frame). r3 = 1 when anything was written.
GUEST_FN(8000EE60, 276, flow::camera_track_frame_get) {
  uint32_t track = c->r[3], mtx = c->r[5], vec = c->r[6];
  int32_t index = int32_t(c->r[4]);
  c->r[3] = 0;
  if (track == 0 || index < 0) return;
  int32_t count = RS32(track + camera_track::kCount);
  if (index >= count) index = count - 1;
  // A track without frames has no last frame to fall back on.
  if (index < 0) return;
  uint32_t changed = 0;
  if (mtx != 0) {
    uint32_t src = R32(track + camera_track::kMatrices) + kMtxBytes * uint32_t(index);
    if (crt::memory_compare(c, mtx, src, kMtxBytes) != 0) {
      crt::memcpy(c, mtx, src, kMtxBytes);
      changed = 1;
    }
  }
  if (vec != 0) {
    uint32_t src = R32(track + camera_track::kVectors) + kVecBytes * uint32_t(index);
    // Compared against the stored vector but written negated, so a non-zero vector is written
    // again on every call.
    if (crt::memory_compare(c, vec, src, kVecBytes) != 0) {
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
  if (track == 0 || outrec == 0 || t < RF32(kTrackEventMinTime)) return;
  int32_t n = RS32(track + event_track::kCount);
  // An empty track has no last event to measure the end from.
  if (n <= 0) return;
  float end = int_to_float(start_frame(track, uint32_t(n - 1)), kTrackEventIntBias) * s;
  if (t >= end) {
    float v = RF32(event_at(track, uint32_t(n)) + track_event::kValue);
    if (v > RF32(kTrackEndValueLow) && v < RF32(kTrackEndValueHigh)) {
      WF32(outrec + event_output::kValue, v);
      WF32(outrec + event_output::kScaled, scaled(v));
      c->r[3] = 1;
    }
    return;
  }
  int32_t f = fctiwz(c, double(t / s));
  uint32_t cur = R32(kEventTrackIndex);
  if (R32(kEventTrackLast) != track || cur >= uint32_t(n) || f < start_frame(track, cur)) {
    cur = 0;
    W32(kEventTrackIndex, 0);
    W32(kEventTrackLast, track);
  }
  while (cur < uint32_t(n - 1)) {
    if (start_frame(track, cur + 1) > f) {
      WF32(outrec + event_output::kScaled,
           scaled(RF32(event_at(track, cur) + track_event::kValue)));
      c->r[3] = 1;
      return;
    }
    ++cur;
    W32(kEventTrackIndex, cur);
    irq_check(c);
  }
}

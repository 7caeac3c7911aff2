// Frame-indexed tracks of a stage record (104 bytes: event track at +96, camera track at +100).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// r3 track, f1 time, r4 destination mtx44 or 0, r5 destination vec3 or 0, r6 address of an s32
// that receives the frame index, or 0; the result of camera_track_frame_get, or 0.
GUEST_DECL(camera_track_sample, 8000ED98,
           uint32_t(uint32_t track, float time, uint32_t mtx, uint32_t vec, uint32_t frame_out));
// r3 track, r4 frame index (clamped to the last frame), r5 destination mtx44 or 0, r6
// destination vec3 (stored negated) or 0; 1 when anything was written.
GUEST_DECL(camera_track_frame_get, 8000EE60,
           uint32_t(uint32_t track, int32_t frame, uint32_t mtx, uint32_t vec));
// r3 track, r4 output record, r5 0 (not read), r6 reset flag, f1 time, f2 seconds per frame;
// 1 when a value was written (or after a reset).
GUEST_DECL(event_track_step, 8000EF74,
           uint32_t(uint32_t track, uint32_t out, uint32_t unused, uint8_t reset, float time,
                    float frame_time));

namespace camera_track {
inline constexpr uint32_t kFrameTime = 4;  // f32: seconds per frame
inline constexpr uint32_t kCount = 8;      // s32: frames
inline constexpr uint32_t kVectors = 12;   // u32: vec3 per frame
inline constexpr uint32_t kMatrices = 20;  // u32: mtx44 per frame
}  // namespace camera_track
namespace event_track {
inline constexpr uint32_t kCount = 0;   // s32: events
inline constexpr uint32_t kEvents = 8;  // u32: the 20-byte events
}  // namespace event_track
// An event (20 bytes).
namespace track_event {
inline constexpr uint32_t kStartFrame = 0;  // s32
inline constexpr uint32_t kValue = 12;      // f32
inline constexpr uint32_t kSize = 20;
}  // namespace track_event
// Fields of the output record that event_track_step writes.
namespace event_output {
inline constexpr uint32_t kScaled = 192;  // f32: value x scale / divisor
inline constexpr uint32_t kValue = 216;   // f32: end value as is
}  // namespace event_output

// event_track_step's state (small data): current event index and the track last stepped.
inline constexpr uint32_t kEventTrackIndex = 0x80388770u;
inline constexpr uint32_t kEventTrackLast = 0x80388774u;

// Image constants.
inline constexpr uint32_t kTrackCameraMinTime = 0x803896F8u;  // f32: smallest sampled time
inline constexpr uint32_t kTrackCameraIntBias = 0x80389700u;  // f64 2^52 + 2^31
inline constexpr uint32_t kTrackEventMinTime = 0x80389708u;   // f32: smallest stepped time
inline constexpr uint32_t kTrackEndValueLow = 0x8038970Cu;    // f32: open interval of end values
inline constexpr uint32_t kTrackEndValueHigh = 0x80389710u;
inline constexpr uint32_t kTrackValueScale = 0x80389714u;    // f32
inline constexpr uint32_t kTrackValueDivisor = 0x80389718u;  // f32
inline constexpr uint32_t kTrackEventIntBias = 0x80389720u;  // f64 2^52 + 2^31
}  // namespace flow

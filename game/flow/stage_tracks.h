// Frame-indexed tracks of a stage record (104 bytes: event track at +96, camera track at +100).
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

struct camera_track {
  static constexpr uint32_t frame_time = 4;  // f32: seconds per frame
  static constexpr uint32_t count = 8;       // s32: frames
  static constexpr uint32_t vectors = 12;    // u32: vec3 per frame
  static constexpr uint32_t matrices = 20;   // u32: mtx44 per frame
};

struct event_track {
  static constexpr uint32_t count = 0;   // s32: events
  static constexpr uint32_t events = 8;  // u32: 20-byte events
};

struct track_event {
  static constexpr uint32_t start_frame = 0;  // s32
  static constexpr uint32_t value = 12;       // f32
  static constexpr uint32_t size = 20;
};

// Output fields that event_track_step writes.
inline constexpr uint32_t kEventOutScaled = 192;  // f32: value scaled
inline constexpr uint32_t kEventOutValue = 216;   // f32: end value as is

// event_track_step's state (small data): current event index and the track last stepped.
inline constexpr uint32_t kEventTrackIndex = 0x80388770u;
inline constexpr uint32_t kEventTrackLast = 0x80388774u;

void f_8000ED98(Ctx* c);  // camera_track_sample
void f_8000EE60(Ctx* c);  // camera_track_frame_get
void f_8000EF74(Ctx* c);  // event_track_step

#include "runtime/frames.h"

#include <atomic>

#include "runtime/clock.h"

namespace {
std::atomic<uint64_t> g_frames{0};
std::atomic<uint64_t> g_last_tick{0};
}  // namespace

void frame_produced() {
  g_last_tick.store(clock_now());
  g_frames.fetch_add(1);
}
uint64_t frames_produced() { return g_frames.load(); }
uint64_t last_frame_tick() { return g_last_tick.load(); }
void frames_reset() {
  g_frames = 0;
  g_last_tick = 0;
}

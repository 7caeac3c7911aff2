/*
 * Counts finished frames in atomics that other threads can read, and ends a run through a handler
 * called from frame_produced.
 */
#include "runtime/frames.h"

#include <atomic>

#include "runtime/clock.h"

namespace {
std::atomic<uint64_t> g_frames{0};
std::atomic<uint64_t> g_last_tick{0};
std::atomic<uint64_t> g_limit{0};
std::atomic<FrameStopHandler> g_on_stop{nullptr};
std::atomic<bool> g_stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from signals");
}  // namespace

void frame_produced() {
  g_last_tick.store(clock_now());
  const uint64_t n = g_frames.fetch_add(1) + 1;
  FrameStopHandler on_stop = g_on_stop.load();
  if (!on_stop) return;
  const uint64_t limit = g_limit.load();
  const bool requested = g_stop_requested.load();
  // At or past the limit, not just equal: with limit 3, a handler that returns is called again at
  // frame 4.
  if (requested || (limit && n >= limit)) on_stop(n, requested);
}
uint64_t frames_produced() { return g_frames.load(); }
uint64_t last_frame_tick() { return g_last_tick.load(); }
void frames_reset() {
  g_frames = 0;
  g_last_tick = 0;
  g_limit = 0;
  g_on_stop = nullptr;
  g_stop_requested = false;
}
void frames_set_stop(uint64_t limit, FrameStopHandler on_stop) {
  // Limit first: frame_produced loads the handler before the limit, so a frame that sees the new
  // handler also sees its limit.
  g_limit = limit;
  g_on_stop = on_stop;
}
void frames_request_stop() { g_stop_requested.store(true); }
bool frames_stop_requested() { return g_stop_requested.load(); }

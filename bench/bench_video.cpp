// One frame of the game's video and input layer: input_update reading both remotes (idle, from
// the host input record), frame_begin and frame_end with its display copy and retrace wait.
// The retrace is what paces a frame (one frame per retrace, 16,683 microseconds at 59.94 Hz on
// the real clock), so the CPU cost is measured on the virtual clock, where the wait costs only
// the clock's and the scheduler's own work. guest_us_per_frame is the guest time a frame took:
// one retrace period.
#include <benchmark/benchmark.h>

#include "bench/bench_ctx.h"
#include "game/video/frame.h"
#include "game/video/frame_data.h"
#include "game/video/remote_input.h"
#include "game/video/video_setup.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/host_input.h"

namespace {
namespace rm = video::render_mode;
constexpr uint32_t kFrameTop = 0x817FFF00u;

// The state start-up leaves: the render mode, the two frame buffers, the view and the image
// constants the frame reads, and the remote channel table.
void setup(ClockMode mode) {
  clock_set_mode(mode);
  runtime_reset();
  gx_reset();
  W32(boot::kBusClockWord, uint32_t(kBusClockHz));
  W32(video::kRenderModePtr, video::kRenderModeCopy);
  W16(video::kRenderModeCopy + rm::kFbWidth, 640);
  W16(video::kRenderModeCopy + rm::kEfbHeight, 456);
  W16(video::kRenderModeCopy + rm::kXfbHeight, 456);
  W32(video::kFrameBuffer0, 0x90200000u);
  W32(video::kFrameBuffer1, 0x90300000u);
  W32(video::kFrameBufferCurrent, 0x90300000u);
  WF32(video::kImgZ0, 0.0f);
  WF32(video::kImgZ1, 1.0f);
  WF32(video::kViewWidth, 640.0f);
  WF32(video::kViewHeight, 480.0f);
  WF32(video::kBorderOrthoFar, 1.0f);
  WF32(video::kBorderCameraPos + 8, 1.0f);
  WF32(video::kBorderCameraUp + 4, 1.0f);
  for (uint32_t n = 0; n < 4; ++n) W32(video::kRemoteChannelTable + 4 * n, n);
  host_input_reset();
  hle_VIInit();
}

// The real clock and a fresh runtime, as the other benchmarks expect them.
void restore() {
  clock_set_mode(ClockMode::Real);
  runtime_reset();
}

void run_frames(benchmark::State& st, int32_t shake_x, int32_t shake_y) {
  setup(ClockMode::Virtual);
  Ctx c = bench_caller_ctx();
  c.r[1] = kFrameTop;
  c.msr = kMsrEE;
  W32(video::kViewOffsetX, uint32_t(shake_x));
  W32(video::kViewOffsetY, uint32_t(shake_y));
  const uint64_t t0 = clock_now();
  for (auto _ : st) {
    video::input_update(&c);
    video::frame_begin(&c);
    video::frame_end(&c);
  }
  st.counters["retraces_per_frame"] =
      benchmark::Counter(double(hle_VIGetRetraceCount()), benchmark::Counter::kAvgIterations);
  st.counters["guest_us_per_frame"] = benchmark::Counter(
      double(ns_from_ticks(clock_now() - t0)) / 1000.0, benchmark::Counter::kAvgIterations);
  restore();
}

// Two idle remotes, no view shake.
void BM_VideoFrame_InputBeginEnd(benchmark::State& st) { run_frames(st, 0, 0); }
BENCHMARK(BM_VideoFrame_InputBeginEnd)->Unit(benchmark::kMicrosecond);

// The same with a view shake: the border pass draws its two bars every frame.
void BM_VideoFrame_InputBeginEndShaken(benchmark::State& st) { run_frames(st, 3, -2); }
BENCHMARK(BM_VideoFrame_InputBeginEndShaken)->Unit(benchmark::kMicrosecond);

// The read of both remotes alone.
void BM_VideoFrame_InputUpdateOnly(benchmark::State& st) {
  setup(ClockMode::Virtual);
  Ctx c = bench_caller_ctx();
  c.r[1] = kFrameTop;
  c.msr = kMsrEE;
  for (auto _ : st) video::input_update(&c);
  restore();
}
BENCHMARK(BM_VideoFrame_InputUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

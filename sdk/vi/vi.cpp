/*
 * Carries the frame buffer and black-out flag through three stages: set for the next frame,
 * committed by a flush, and shown from the following retrace. The retrace interrupt drives the
 * last step, counts itself, runs the guest's two callbacks and wakes the threads waiting in
 * hle_VIWaitForRetrace. Most entry points also append to a bounded call log that tests read back.
 */
#include "sdk/vi/vi.h"

#include "runtime/clock.h"
#include "runtime/frames.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/os/os.h"

namespace {
struct ViState {
  uint32_t render_mode = 0;
  uint32_t next_fb = 0, flushed_fb = 0, shown_fb = 0;
  bool next_black = true, flushed_black = true, shown_black = true;
  uint32_t retraces = 0;
  uint32_t pre_cb = 0, post_cb = 0;
  uint32_t tv_format = 0;
};
ViState g_vi;
ViCalls g_vi_calls;

void vi_log(const char* name, uint32_t arg = 0) {
  ViCall& e = g_vi_calls.push();
  e.name = name;
  e.arg = arg;
  e.tick = clock_now();
  // One past the newest graphics call's sequence number: a last seq of 41 gives 42, an empty log
  // 0.
  e.gx_seq = gx_calls().empty() ? 0 : gx_calls().back().seq + 1;
}

void call_callback(Ctx* c, uint32_t fn) {
  if (!fn) return;
  c->r[3] = g_vi.retraces;
  c->lr = 0;
  dispatch(c, fn);
}

// Runs on the guest thread that holds the baton, on an interrupt context.
void vi_retrace_irq(Ctx* c, int) {
  // The count rises first, so both callbacks receive the new value. The flushed state is taken
  // before they run: a flush made inside a callback is shown one retrace later.
  ++g_vi.retraces;
  g_vi.shown_fb = g_vi.flushed_fb;
  g_vi.shown_black = g_vi.flushed_black;
  call_callback(c, g_vi.pre_cb);
  call_callback(c, g_vi.post_cb);
  // Threads woken here run once the interrupt's work is done, as after an interrupt return.
  os_wake(c, kChannelRetrace);
}

void ensure_handler() {
  // Also reached from the wait and the callback setters, so the handler is in place without
  // hle_VIInit; only hle_VIInit starts the retrace.
  if (irq_handler(kIrqRetrace) != vi_retrace_irq) set_irq_handler(kIrqRetrace, vi_retrace_irq);
}
}  // namespace

void hle_VIInit() {
  ensure_handler();
  retrace_start();
  g_vi.next_black = g_vi.flushed_black = g_vi.shown_black = true;
}

void hle_VIConfigure(uint32_t render_mode) {
  g_vi.render_mode = render_mode;
  vi_log("VIConfigure", render_mode);
}

void hle_VIFlush() {
  g_vi.flushed_fb = g_vi.next_fb;
  g_vi.flushed_black = g_vi.next_black;
  vi_log("VIFlush");
}

void hle_VISetNextFrameBuffer(uint32_t frame_buffer) {
  g_vi.next_fb = frame_buffer;
  frame_produced();
  vi_log("VISetNextFrameBuffer", frame_buffer);
}

void hle_VIWaitForRetrace(Ctx* c) {
  ensure_handler();
  // The loop tests the count, not the wake-up, so a thread woken without a new retrace waits
  // again. Testing for inequality also holds when the count wraps to 0.
  uint32_t start = g_vi.retraces;
  while (g_vi.retraces == start) os_wait(c, kChannelRetrace);
  vi_log("VIWaitForRetrace");
}

uint32_t hle_VIGetTvFormat() {
  vi_log("VIGetTvFormat", g_vi.tv_format);
  return g_vi.tv_format;
}

void vi_set_tv_format(uint32_t format) { g_vi.tv_format = format; }

void hle_vi_set_black_screen(uint32_t black) {
  g_vi.next_black = black != 0;
  vi_log("vi_set_black_screen", black);
}

uint32_t hle_vi_get_current_field() {
  uint32_t field = g_vi.retraces & 1;
  vi_log("vi_get_current_field", field);
  return field;
}
uint32_t hle_VIGetRetraceCount() { return g_vi.retraces; }

uint32_t hle_VISetPreRetraceCallback(uint32_t fn) {
  ensure_handler();
  uint32_t old = g_vi.pre_cb;
  g_vi.pre_cb = fn;
  return old;
}

uint32_t hle_VISetPostRetraceCallback(uint32_t fn) {
  ensure_handler();
  uint32_t old = g_vi.post_cb;
  g_vi.post_cb = fn;
  return old;
}

const ViCalls& vi_calls() { return g_vi_calls; }
std::vector<std::string> vi_call_names() {
  std::vector<std::string> names;
  for (const ViCall& e : g_vi_calls) names.push_back(e.name);
  return names;
}

// The render mode has no stages: a VIConfigure shows here at once, without flush or retrace.
ViDisplay vi_display() { return {g_vi.render_mode, g_vi.shown_fb, g_vi.shown_black}; }
void vi_reset() {
  g_vi = ViState{};
  g_vi_calls.clear();
}

HLE_FN(800CAA80, 4, vi::VIWaitForRetrace, hle_VIWaitForRetrace);
HLE_FN(800CBA04, 4, vi::VIFlush, hle_VIFlush);
HLE_FN(800CBB84, 4, vi::vi_set_black_screen, hle_vi_set_black_screen);

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_vi_reset{&vi_reset};

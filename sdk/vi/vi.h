// The video interface stand-in: display configuration, the frame buffer shown, the black-out
// flag, and the retrace interrupt with its count, callbacks and waiting threads.
//
// Each frame buffer handed over with VISetNextFrameBuffer is one finished frame: that is what
// the hang watchdog counts (frame_produced).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ctx.h"
#include "runtime/decl.h"
#include "sdk/gx/gx_state.h"

namespace vi {
// Blocks the calling thread until the next retrace interrupt.
GUEST_DECL(VIWaitForRetrace, 800CAA80, void());
// Commits the frame buffer and black-out flag set since the last flush.
GUEST_DECL(VIFlush, 800CBA04, void());
// Non-zero blacks the display out from the next flush on.
GUEST_DECL(vi_set_black_screen, 800CBB84, void(uint32_t black));
}  // namespace vi

// Installs the retrace handler and starts the display's retrace on the runtime clock (from now
// on, replacing one already running); the display starts black.
void hle_VIInit();
void hle_VIConfigure(uint32_t render_mode);
// Commits the frame buffer and black-out flag set since the last flush; they are shown from the
// next retrace on.
void hle_VIFlush();
// The buffer shown from the next flush and retrace on; counts one finished frame.
void hle_VISetNextFrameBuffer(uint32_t frame_buffer);
// Blocks the calling thread until the next retrace interrupt.
void hle_VIWaitForRetrace(Ctx* c);
// The console's television format: 0 (NTSC) unless vi_set_tv_format chose another.
uint32_t hle_VIGetTvFormat();
// Sets what VIGetTvFormat answers (0 NTSC, 1 PAL, 2 MPAL, 5 EURGB60; any value is kept).
void vi_set_tv_format(uint32_t format);
// Non-zero blacks the display out (takes effect with the next flush).
void hle_vi_set_black_screen(uint32_t black);
// The interlace field of the retrace now shown: the retrace count's parity.
uint32_t hle_vi_get_current_field();
uint32_t hle_VIGetRetraceCount();
// Guest functions called with r3 = retrace count before / after each retrace's work; return the
// previous callback (0 for none).
uint32_t hle_VISetPreRetraceCallback(uint32_t fn);
uint32_t hle_VISetPostRetraceCallback(uint32_t fn);

// The calls made since the last reset, newest last (a bounded history: the newest
// kViMaxCalls): the routine's name, its argument (0 for none; the result of
// vi_get_current_field and VIGetTvFormat), the clock when it returned, and the number of graphics
// calls made before it (its place among the GX call log's sequence numbers).
struct ViCall {
  const char* name;
  uint32_t arg;
  uint64_t tick;
  size_t gx_seq;
};
inline constexpr size_t kViMaxCalls = 4096;
using ViCalls = GxRing<ViCall, kViMaxCalls>;
const ViCalls& vi_calls();
// Names of the logged calls in order (a test convenience).
std::vector<std::string> vi_call_names();

// What the display shows now, for tests and diagnostics.
struct ViDisplay {
  uint32_t render_mode;
  uint32_t frame_buffer;  // shown (committed and reached by a retrace)
  bool black;
};
ViDisplay vi_display();
void vi_reset();

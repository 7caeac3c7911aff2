// Video mode, frame buffers and display start-up.
#include "game/video/video_setup.h"

#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"

using namespace video;

namespace {
namespace rm = render_mode;

// Rounds up: 0x1001 becomes 0x1020, while a multiple of 32 stays as it is.
uint32_t align32(uint32_t a) { return (a + 31) & ~31u; }
uint32_t mode() { return R32(kRenderModePtr); }
}  // namespace

// Both branches end with kRenderModePtr on the copy, which the functions below read through
// mode(), so this has to run before them.
GUEST_FN(80043038, 672, video::video_render_mode_select) {
  const uint32_t given = c->r[3];
  if (given != 0) {
    // Field by field: the padding after the VI height and after the filter stays as it is.
    W32(kRenderModeCopy + rm::kTvMode, R32(given + rm::kTvMode));
    for (uint32_t f = rm::kFbWidth; f <= rm::kViHeight; f += 2)
      W16(kRenderModeCopy + f, R16(given + f));
    W32(kRenderModeCopy + rm::kXfbMode, R32(given + rm::kXfbMode));
    W8(kRenderModeCopy + rm::kFieldRendering, R8(given + rm::kFieldRendering));
    W8(kRenderModeCopy + rm::kAntiAliasing, R8(given + rm::kAntiAliasing));
    for (uint32_t i = 0; i < rm::kSamplePatternSize; ++i)
      W8(kRenderModeCopy + rm::kSamplePattern + i, R8(given + rm::kSamplePattern + i));
    for (uint32_t i = 0; i < rm::kVFilterSize; ++i)
      W8(kRenderModeCopy + rm::kVFilter + i, R8(given + rm::kVFilter + i));
  } else {
    uint32_t chosen = 0;
    // Formats other than these four have no mode here and stop in the panic, so chosen is never 0
    // after the switch.
    switch (hle_VIGetTvFormat()) {
      case 0:
        chosen = kRenderModeNtsc;
        break;
      case 1:
        chosen = kRenderModePal;
        break;
      case 2:
        chosen = kRenderModeMpal;
        break;
      case 5:
        chosen = kRenderModeEurgb60;
        break;
      default:
        c->r[3] = kVideoPanicFile;
        c->r[4] = kVideoPanicLine;
        c->r[5] = kVideoPanicMessage;
        hle_OSPanic(c);  // ends the run
    }
    W32(kRenderModePtr, chosen);
    hle_gx_adjust_render_mode_for_overscan(chosen, kRenderModeCopy, 0, 16);
  }
  W32(kRenderModePtr, kRenderModeCopy);
}

GUEST_FN(800432D8, 208, video::video_framebuffers_alloc) {
  const uint32_t given = c->r[3];
  // The FIFO comes out of the MEM1 arena, whose low end then moves past it so that later arena
  // allocations cannot overlap it.
  const uint32_t fifo = align32(hle_OSGetMEM1ArenaLo());
  W32(kGxFifoBuffer, fifo);
  hle_OSSetMEM1ArenaLo(fifo + kGxFifoSize);
  // With a caller's block the MEM2 arena is left alone, and the returned end tells the caller
  // where the buffers stop.
  const uint32_t base = given != 0 ? given : hle_OSGetMEM2ArenaLo();
  const uint32_t fb0 = align32(base);
  W32(kFrameBuffer0, fb0);
  const uint32_t width = R16(mode() + rm::kFbWidth), lines = R16(mode() + rm::kXfbHeight);
  // Two bytes per pixel, with the width rounded up to 16 pixels: 650 by 480 gives 2 * 656 * 480 =
  // 629760 bytes.
  const uint32_t size = 2 * ((width + 15) & ~15u) * lines;
  W32(kFrameBufferSize, size);
  const uint32_t fb1 = align32(fb0 + size);
  W32(kFrameBuffer1, fb1);
  const uint32_t end = align32(fb1 + size);
  if (given == 0) hle_OSSetMEM2ArenaLo(end);
  c->r[3] = end;
}

GUEST_FN(800433A8, 356, video::video_gx_init) {
  const uint32_t m = mode();
  // A stored FIFO object marks a repeat call: GXInit is skipped and only the state below is set
  // again. The first call needs the FIFO buffer already allocated.
  if (R32(kGxFifoObject) == 0) W32(kGxFifoObject, hle_GXInit(R32(kGxFifoBuffer), kGxFifoSize));
  const uint32_t width = R16(m + rm::kFbWidth), efb = R16(m + rm::kEfbHeight);
  const float z0 = K(kImgZ0), z1 = K(kImgZ1);
  hle_GXSetViewport(z0, z0, float(width), float(efb), z0, z1);
  hle_gx_set_scissor(0, 0, width, efb);
  const float yscale = hle_GXGetYScaleFactor(efb, R16(m + rm::kXfbHeight));
  // Returns the number of lines the scaled copy produces, and the copy destination is sized by
  // that rather than by the mode's own height.
  const uint32_t lines = hle_GXSetDispCopyYScale(yscale);
  hle_gx_set_copy_source(0, 0, width, efb);
  hle_gx_set_copy_destination(width, lines);
  const uint32_t aa = R8(m + rm::kAntiAliasing);
  hle_GXSetCopyFilter(aa, m + rm::kSamplePattern, 1, m + rm::kVFilter);
  hle_GXSetDispCopyGamma(0);
  hle_GXSetPixelFmt(aa != 0 ? 2 : 0, 0);
  hle_GXClearBoundingBox();
  hle_GXCopyDisp(R32(kFrameBuffer1), 1);
  gx::GXSetNumChans(c, 1u);
}

GUEST_FN(8004350C, 84, video::video_vi_init) {
  const uint32_t m = mode();
  hle_VIConfigure(m);
  hle_VISetNextFrameBuffer(R32(kFrameBuffer0));
  // Buffer 0 is handed to the display first, so buffer 1 is recorded as the current one.
  W32(kFrameBufferCurrent, R32(kFrameBuffer1));
  // The settings above take effect at a retrace after the flush, so the wait has to follow it.
  vi::VIFlush(c);
  vi::VIWaitForRetrace(c);
  if (R32(m + rm::kTvMode) & 1) vi::VIWaitForRetrace(c);
}

/*
 * Checks the video start-up steps by laying render-mode records out in guest memory, running one
 * step and comparing the guest variables and the recorded GX and VI calls with worked values. The
 * steps hand data on through guest memory: mode selection fills a copy and points kRenderModePtr
 * at it, buffer allocation reads that mode and stores the buffer addresses, and the GX and VI
 * set-up use both. The tests of the later steps write those variables themselves, so a step can
 * run without the one before it. Recorded calls pile up until a reset, so tests that compare whole
 * call lists reset first.
 */
#include "game/video/video_setup.h"

#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/os/arena.h"
#include "sdk/vi/vi.h"
#include "tests/support/guest_test.h"

namespace {
namespace rm = video::render_mode;

// A render-mode record whose every byte is distinct (seeded by `seed`), with the fields set.
void put_mode(uint32_t at, uint8_t seed, uint16_t width, uint16_t efb, uint16_t xfb,
              uint32_t tv_mode = 0, uint8_t aa = 0, uint8_t field = 0) {
  std::vector<uint8_t> b(rm::kSize);
  // The pattern wraps modulo 256: with seed 0x80, byte 18 holds 0x92. The named fields go in
  // afterwards because they overwrite part of the pattern.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(seed + i);
  put_bytes(at, b);
  put_u32(at + rm::kTvMode, tv_mode);
  put_u16(at + rm::kFbWidth, width);
  put_u16(at + rm::kEfbHeight, efb);
  put_u16(at + rm::kXfbHeight, xfb);
  put_u8(at + rm::kAntiAliasing, aa);
  put_u8(at + rm::kFieldRendering, field);
}

class VideoSetupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    // The seeds differ between the built-in records, so a copy taken from the wrong one shows in
    // its pattern bytes as well as in its sizes.
    put_mode(video::kRenderModeNtsc, 0x10, 640, 456, 456);
    put_mode(video::kRenderModeMpal, 0x20, 640, 480, 480);
    put_mode(video::kRenderModePal, 0x30, 640, 528, 574);
    put_mode(video::kRenderModeEurgb60, 0x40, 608, 480, 480);
  }
  // Returns copies in call order, so a result keeps its size and contents when later calls are
  // recorded.
  std::vector<GxCall> calls_named(const std::string& name) {
    std::vector<GxCall> out;
    for (const GxCall& g : gx_calls())
      if (name == g.name) out.push_back(g);
    return out;
  }
};

TEST_F(VideoSetupTest, TheTvFormatChoosesTheBuiltInModeShrunkForOverscan) {
  struct Case {
    uint32_t format, record;
  } cases[] = {{0, video::kRenderModeNtsc},
               {1, video::kRenderModePal},
               {2, video::kRenderModeMpal},
               {5, video::kRenderModeEurgb60}};
  constexpr uint32_t kExpected = 0x80500000;
  for (const Case& k : cases) {
    gx_reset();
    vi_set_tv_format(k.format);
    std::vector<uint8_t> before = get_bytes(k.record, rm::kSize);
    // Both destinations start from the same fill, so bytes the adjustment does not write still
    // match in the comparison below.
    put_bytes(video::kRenderModeCopy, std::vector<uint8_t>(rm::kSize, 0xEE));
    put_bytes(kExpected, std::vector<uint8_t>(rm::kSize, 0xEE));
    video::video_render_mode_select(&c, 0u);

    std::vector<GxCall> adj = calls_named("gx_adjust_render_mode_for_overscan");
    ASSERT_EQ(adj.size(), 1u) << k.format;
    EXPECT_EQ(adj[0].args, (std::vector<uint32_t>{k.record, video::kRenderModeCopy, 0, 16}));
    // Running the adjustment directly gives the expected bytes. `adj` was taken before this, so
    // the extra call does not upset the count of one.
    hle_gx_adjust_render_mode_for_overscan(k.record, kExpected, 0, 16);
    EXPECT_EQ(get_bytes(video::kRenderModeCopy, rm::kSize), get_bytes(kExpected, rm::kSize))
        << k.format;
    // Sixteen lines come off the top and sixteen off the bottom, hence 32: a height of 456 becomes
    // 424, and 574 becomes 542.
    EXPECT_EQ(R16(video::kRenderModeCopy + rm::kXfbHeight), R16(k.record + rm::kXfbHeight) - 32);
    EXPECT_EQ(get_bytes(k.record, rm::kSize), before) << "the built-in record stays untouched";
    EXPECT_EQ(R32(video::kRenderModePtr), video::kRenderModeCopy);
  }
}

TEST_F(VideoSetupTest, AGivenModeIsCopiedFieldByFieldWithoutTheOverscanAdjustment) {
  constexpr uint32_t kGiven = 0x80500000;
  put_mode(kGiven, 0x80, 600, 400, 420, 1, 1, 1);
  put_bytes(video::kRenderModeCopy, std::vector<uint8_t>(rm::kSize, 0xEE));
  // A non-zero argument is the address of the mode to use; zero asks for a built-in record chosen
  // by television format.
  video::video_render_mode_select(&c, kGiven);
  std::vector<uint8_t> want = get_bytes(kGiven, rm::kSize);
  // These offsets must still show the fill. The source holds 0x92 at offset 18, so copying the
  // record as one block would fail here.
  for (uint32_t pad : {18u, 19u, 57u, 58u, 59u}) want[pad] = 0xEE;  // not copied
  EXPECT_EQ(get_bytes(video::kRenderModeCopy, rm::kSize), want);
  EXPECT_TRUE(calls_named("gx_adjust_render_mode_for_overscan").empty());
  EXPECT_TRUE(vi_calls().empty()) << "the television format is not asked";
  EXPECT_EQ(R32(video::kRenderModePtr), video::kRenderModeCopy);
}

// Adds nothing to the fixture but a suite name ending in DeathTest, which GoogleTest runs ahead of
// the other suites.
class VideoSetupDeathTest : public VideoSetupTest {};

TEST_F(VideoSetupDeathTest, AnUnknownTvFormatPanicsWithTheImageStrings) {
  put_str(video::kVideoPanicFile, "video.c");
  put_str(video::kVideoPanicMessage, "bad tv format");
  // 3 and 4 lie in the gap between the accepted formats 2 and 5, 6 is just past them, and the last
  // is the largest 32-bit value.
  for (uint32_t format : {3u, 4u, 6u, 0xFFFFFFFFu}) {
    // The block runs in a child process whose standard error is matched against the pattern, so
    // the log has to be pointed there before the panic.
    EXPECT_EXIT(
        {
          log_set_stream(stderr);
          vi_set_tv_format(format);
          video::video_render_mode_select(&c, 0u);
        },
        ::testing::ExitedWithCode(3), "\\[OSPanic\\] video.c:222: bad tv format")
        << format;
  }
}

TEST_F(VideoSetupTest, FrameBuffersAndTheFifoAreCarvedFromTheArenas) {
  struct Case {
    uint16_t width, xfb;
    uint32_t mem1_lo, mem2_lo, base;
    // Starts are rounded up to 32 bytes, and a buffer takes rounded width x height x 2 bytes. In
    // the second case 608 x 456 x 2 = 554,496 (0x87600), so the buffers begin at 0x90000820 and
    // 0x90087E20 and end at 0x9010F420.
    uint32_t want_fifo, want_size, want_fb0, want_fb1, want_end, want_mem2_lo;
  } cases[] = {
      // 640 x 480: 614,400 bytes a buffer, the second 614,400 bytes after the first.
      {640, 480, 0x80400000, 0x90200800, 0, 0x80400000, 614400, 0x90200800, 0x90296800, 0x9032C800,
       0x9032C800},
      // Unaligned arena starts are rounded up; a width of 600 counts as 608.
      {600, 456, 0x80400004, 0x90000801, 0, 0x80400020, 554496, 0x90000820, 0x90087E20, 0x9010F420,
       0x9010F420},
      // A given base leaves the MEM2 arena alone.
      {640, 480, 0x8040001F, 0x90200800, 0x91000010, 0x80400020, 614400, 0x91000020, 0x91096020,
       0x9112C020, 0x90200800},
      // A width below 16 counts as 16.
      {8, 3, 0x80400000, 0x90200000, 0, 0x80400000, 96, 0x90200000, 0x90200060, 0x902000C0,
       0x902000C0},
  };
  for (const Case& k : cases) {
    put_mode(video::kRenderModeCopy, 0, k.width, k.xfb, k.xfb);
    put_u32(video::kRenderModePtr, video::kRenderModeCopy);
    hle_OSSetMEM1ArenaLo(k.mem1_lo);
    hle_OSSetMEM2ArenaLo(k.mem2_lo);
    EXPECT_EQ(video::video_framebuffers_alloc(&c, k.base), k.want_end) << k.width;
    EXPECT_EQ(R32(video::kGxFifoBuffer), k.want_fifo);
    // The arena start moves past the FIFO, so a later allocation from MEM1 cannot overlap it.
    EXPECT_EQ(hle_OSGetMEM1ArenaLo(), k.want_fifo + video::kGxFifoSize);
    EXPECT_EQ(R32(video::kFrameBufferSize), k.want_size);
    EXPECT_EQ(R32(video::kFrameBuffer0), k.want_fb0);
    EXPECT_EQ(R32(video::kFrameBuffer1), k.want_fb1);
    EXPECT_EQ(hle_OSGetMEM2ArenaLo(), k.want_mem2_lo);
  }
}

TEST_F(VideoSetupTest, GraphicsSetUpFollowsTheModeAndInitialisesTheFifoOnce) {
  struct Case {
    uint8_t aa;
    // Both 1 and 7 give format 2: the anti-aliasing byte is tested for being non-zero, not for
    // being 1.
    uint32_t want_pixel_fmt;
  } cases[] = {{0, 0}, {1, 2}, {7, 2}};
  for (const Case& k : cases) {
    gx_reset();
    put_mode(video::kRenderModeCopy, 0x50, 640, 456, 480, 0, k.aa);
    put_u32(video::kRenderModePtr, video::kRenderModeCopy);
    put_u32(video::kGxFifoBuffer, 0x80400000);
    // A zero handle makes the first call run GXInit; the handle stored then makes the second call
    // skip it.
    put_u32(video::kGxFifoObject, 0);
    put_u32(video::kFrameBuffer0, 0x90200000);
    put_u32(video::kFrameBuffer1, 0x90100000);
    put_f32(video::kImgZ0, 0.0f);
    put_f32(video::kImgZ1, 1.0f);
    // The expected line count comes from the same scale calculation made beforehand. The reset
    // after it drops these calls, so that the recorded list begins with GXInit.
    const uint32_t lines = hle_GXSetDispCopyYScale(hle_GXGetYScaleFactor(456, 480));
    gx_reset();
    video::video_gx_init(&c);
    const uint32_t m = video::kRenderModeCopy;
    EXPECT_EQ(R32(video::kGxFifoObject), 0x80400000u) << "GXInit's handle";
    EXPECT_EQ(gx_call_names(),
              (std::vector<std::string>{"GXInit", "GXSetViewport", "gx_set_scissor",
                                        "GXGetYScaleFactor", "GXSetDispCopyYScale",
                                        "gx_set_copy_source", "gx_set_copy_destination",
                                        "GXSetCopyFilter", "GXSetDispCopyGamma", "GXSetPixelFmt",
                                        "GXClearBoundingBox", "GXCopyDisp", "GXSetNumChans"}));
    const GxCalls& g = gx_calls();
    EXPECT_EQ(g[0].args, (std::vector<uint32_t>{0x80400000, video::kGxFifoSize}));
    EXPECT_EQ(g[1].args, (std::vector<uint32_t>{f32_bits(0.0f), f32_bits(0.0f), f32_bits(640.0f),
                                                f32_bits(456.0f), f32_bits(0.0f), f32_bits(1.0f)}));
    EXPECT_EQ(g[2].args, (std::vector<uint32_t>{0, 0, 640, 456}));
    EXPECT_EQ(g[3].args, (std::vector<uint32_t>{456, 480}));
    EXPECT_EQ(g[4].args, (std::vector<uint32_t>{f32_bits(480.0f / 456.0f)}));
    EXPECT_EQ(g[5].args, (std::vector<uint32_t>{0, 0, 640, 456}));
    EXPECT_EQ(g[6].args, (std::vector<uint32_t>{640, lines}));
    EXPECT_EQ(g[7].args,
              (std::vector<uint32_t>{k.aa, m + rm::kSamplePattern, 1, m + rm::kVFilter}));
    EXPECT_EQ(g[8].args, (std::vector<uint32_t>{0}));
    EXPECT_EQ(g[9].args, (std::vector<uint32_t>{k.want_pixel_fmt, 0}));
    EXPECT_EQ(g[11].args, (std::vector<uint32_t>{0x90100000, 1}));
    EXPECT_EQ(g[12].args, (std::vector<uint32_t>{1}));

    // Again (after the Home menu drew): no second GXInit, the same copy into the second buffer.
    put_u32(video::kFrameBufferCurrent, 0x90200000);
    size_t before = gx_calls().size();
    video::video_gx_init(&c);
    std::vector<std::string> names = gx_call_names();
    // The first run records 13 calls. The 12 names of the second run are compared with the first
    // run's from index 1, which leaves GXInit out.
    EXPECT_EQ(std::vector<std::string>(names.begin() + long(before), names.end()),
              std::vector<std::string>(names.begin() + 1, names.begin() + long(before)));
    EXPECT_EQ(gx_state().copies.back().dest, 0x90100000u);
    EXPECT_EQ(R32(video::kGxFifoObject), 0x80400000u);
  }
}

TEST_F(VideoSetupTest, VideoSetUpShowsTheFirstBufferAndWaitsOneRetraceOrTwoWhenProgressive) {
  struct Case {
    uint32_t tv_mode;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"VIConfigure", "VISetNextFrameBuffer", "VIFlush", "VIWaitForRetrace"}},
      {2, {"VIConfigure", "VISetNextFrameBuffer", "VIFlush", "VIWaitForRetrace"}},
      {1,
       {"VIConfigure", "VISetNextFrameBuffer", "VIFlush", "VIWaitForRetrace", "VIWaitForRetrace"}},
      {3,
       {"VIConfigure", "VISetNextFrameBuffer", "VIFlush", "VIWaitForRetrace", "VIWaitForRetrace"}},
  };
  for (const Case& k : cases) {
    // Display state, clock and retraces start afresh for each case; otherwise the retrace count
    // checked at the end would include earlier cases.
    vi_reset();
    clock_reset();
    hle_VIInit();
    retrace_start();
    put_mode(video::kRenderModeCopy, 0, 640, 480, 480, k.tv_mode);
    put_u32(video::kRenderModePtr, video::kRenderModeCopy);
    put_u32(video::kFrameBuffer0, 0x90200000);
    put_u32(video::kFrameBuffer1, 0x90100000);
    video::video_vi_init(&c);
    EXPECT_EQ(vi_call_names(), k.want) << k.tv_mode;
    EXPECT_EQ(vi_calls()[0].arg, video::kRenderModeCopy);
    EXPECT_EQ(vi_calls()[1].arg, 0x90200000u);
    // Buffer 0 is on screen while buffer 1 becomes the current one, so the two must differ after
    // set-up.
    EXPECT_EQ(R32(video::kFrameBufferCurrent), 0x90100000u);
    EXPECT_EQ(vi_display().frame_buffer, 0x90200000u) << "on screen after the retrace";
    // Three names in the list are not waits, so four names mean one retrace and five mean two.
    EXPECT_EQ(hle_VIGetRetraceCount(), uint32_t(k.want.size() - 3));
  }
}
}  // namespace

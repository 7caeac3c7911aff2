/*
 * Checks the video interface against the emulated clock: retrace timing and callbacks, frame
 * buffer hand-over, field and TV format, and the log of calls. Waiting for a retrace moves the
 * clock to the exact tick of the next one and lets other threads run meanwhile. Display settings
 * take effect in steps, from the setting call through a flush to the following retrace. The log
 * places each recorded call both in time and among the graphics calls.
 */
#include "sdk/vi/vi.h"

#include <cmath>
#include <vector>

#include "runtime/clock.h"
#include "runtime/frames.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
class ViTest : public GuestTest {
 protected:
  // Tick of the k-th retrace after the start. It is computed from k each time and rounded once, so
  // the fraction of a tick in a period does not add up over many retraces.
  static uint64_t retrace_tick(uint64_t k) {
    return uint64_t(std::llround(double(k) * double(kTimeBaseHz) / kRetraceHz));
  }
};

TEST_F(ViTest, WaitForRetraceReturnsAtEachRetraceAndRunsTheCallbacks) {
  hle_VIInit();
  Fake pre(0x80600000), post(0x80600100);
  // Setting a callback returns the one it replaces: 0 here, and the address of `pre` when it is
  // removed at the end.
  EXPECT_EQ(hle_VISetPreRetraceCallback(pre.addr()), 0u);
  EXPECT_EQ(hle_VISetPostRetraceCallback(post.addr()), 0u);
  retrace_start();
  for (uint64_t k = 1; k <= 3; ++k) {
    vi::VIWaitForRetrace(&c);
    EXPECT_EQ(clock_now(), retrace_tick(k));
    EXPECT_EQ(hle_VIGetRetraceCount(), uint32_t(k));
  }
  ASSERT_EQ(pre.count(), 3u);
  EXPECT_EQ(pre.call(2).arg(0), 3u);
  EXPECT_EQ(post.call(2).arg(0), 3u);
  // In each retrace the pre callback runs before the post callback, and both receive the new
  // retrace count as their argument.
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{pre.addr(), post.addr(), pre.addr(),
                                                      post.addr(), pre.addr(), post.addr()}));
  EXPECT_EQ(hle_VISetPreRetraceCallback(0), pre.addr());
}

TEST_F(ViTest, InitStartsTheRetraceFromThatMoment) {
  clock_advance(1000);
  hle_VIInit();
  vi::VIWaitForRetrace(&c);
  // Periods count from the init call at tick 1000, not from multiples of the period on the clock.
  EXPECT_EQ(clock_now(), 1000 + retrace_tick(1));
  vi::VIWaitForRetrace(&c);
  EXPECT_EQ(clock_now(), 1000 + retrace_tick(2));
}

TEST_F(ViTest, WaitMidPeriodReturnsAtTheNextRetrace) {
  retrace_start();
  clock_advance(retrace_tick(1) + 10);  // the first retrace passed while nobody waited
  // The poll handles the retrace that is already due. The wait then has to run on to the second
  // retrace, not return for the one that passed.
  irq_check(&c);
  vi::VIWaitForRetrace(&c);
  EXPECT_EQ(clock_now(), retrace_tick(2));
}

TEST_F(ViTest, HandedOverFrameBuffersAreCountedAndShownAfterFlushAndRetrace) {
  hle_VIInit();
  hle_VIConfigure(0x80520000);
  retrace_start();
  EXPECT_TRUE(vi_display().black);
  EXPECT_EQ(frames_produced(), 0u);

  // Handing over a buffer counts as a produced frame at once, even though the display does not
  // show it yet.
  hle_VISetNextFrameBuffer(0x80500000);
  EXPECT_EQ(frames_produced(), 1u);
  vi::vi_set_black_screen(&c, 0u);  // display on
  vi::VIWaitForRetrace(&c);
  EXPECT_EQ(vi_display().frame_buffer, 0u) << "nothing shown before a flush";
  EXPECT_TRUE(vi_display().black);

  // The flush releases the buffer, the black setting and the render mode together, and the next
  // retrace applies them. The retrace before it changed nothing, as no flush had come.
  vi::VIFlush(&c);
  vi::VIWaitForRetrace(&c);
  EXPECT_EQ(vi_display().frame_buffer, 0x80500000u);
  EXPECT_FALSE(vi_display().black);
  EXPECT_EQ(vi_display().render_mode, 0x80520000u);

  hle_VISetNextFrameBuffer(0x80600000);
  EXPECT_EQ(frames_produced(), 2u);
  // The hand-over is stamped with the current clock, which the two waits have already moved on.
  EXPECT_EQ(last_frame_tick(), clock_now());
}

TEST_F(ViTest, FieldAndTvFormat) {
  retrace_start();
  EXPECT_EQ(hle_VIGetTvFormat(), 0u);
  std::vector<uint32_t> fields;
  for (int k = 0; k < 4; ++k) {
    vi::VIWaitForRetrace(&c);
    fields.push_back(hle_vi_get_current_field());
  }
  // The field alternates with the retrace count, giving 1 after the first retrace and 0 after the
  // second.
  EXPECT_EQ(fields, (std::vector<uint32_t>{1, 0, 1, 0}));
  for (uint32_t f : {1u, 2u, 5u, 7u}) {
    vi_set_tv_format(f);
    EXPECT_EQ(hle_VIGetTvFormat(), f);
  }
  vi_reset();
  EXPECT_EQ(hle_VIGetTvFormat(), 0u);
}

TEST_F(ViTest, ThreadWaitingForRetraceLetsTheOthersRun) {
  retrace_start();
  std::vector<uint64_t> woke;
  Fake entry(0x80600000, [&](Ctx* t) {
    for (int k = 0; k < 2; ++k) vi::VIWaitForRetrace(t), woke.push_back(clock_now());
  });
  uint32_t rec = 0x80400000;
  hle_OSCreateThread(&c, rec, 0x80600000, 0, 0x80510000, 0x4000, 16, 0);
  hle_OSResumeThread(&c, rec);
  // Three periods leave room for both waits of the thread, which wakes at retraces 1 and 2 while
  // the main thread sleeps and then ends.
  os::OSSleepTicks(&c, int64_t(retrace_tick(3)));
  EXPECT_EQ(woke, (std::vector<uint64_t>{retrace_tick(1), retrace_tick(2)}));
  EXPECT_EQ(hle_OSIsThreadTerminated(rec), 1u);
}
}  // namespace

namespace {
class ViLogTest : public GuestTest {};

TEST_F(ViLogTest, EachCallIsLoggedWithItsArgumentClockAndPlaceAmongTheGraphicsCalls) {
  hle_VIInit();
  // Clears the graphics call history, so the sequence numbers expected below start from 0.
  gx_reset();
  retrace_start();
  hle_VIConfigure(0x80500000);
  hle_GXSetNumChans(1);
  hle_VISetNextFrameBuffer(0x80600000);
  vi::vi_set_black_screen(&c, 0u);
  vi::VIFlush(&c);
  vi::VIWaitForRetrace(&c);
  const uint64_t after_wait = clock_now();
  hle_GXDrawDone();
  hle_GXCopyDisp(0x80700000, 1);
  EXPECT_EQ(hle_vi_get_current_field(), 1u);
  EXPECT_EQ(hle_VIGetTvFormat(), 0u);

  EXPECT_EQ(vi_call_names(),
            (std::vector<std::string>{"VIConfigure", "VISetNextFrameBuffer", "vi_set_black_screen",
                                      "VIFlush", "VIWaitForRetrace", "vi_get_current_field",
                                      "VIGetTvFormat"}));
  const ViCalls& log = vi_calls();
  // `gx_seq` is the number of graphics calls made before the entry: 0 for VIConfigure, 1 after
  // hle_GXSetNumChans, and 3 after the draw-done and copy calls. For the two getters, `arg` holds
  // the value they returned, such as field 1.
  struct Want {
    uint32_t arg;
    uint64_t tick;
    size_t gx_seq;
  } want[] = {{0x80500000, 0, 0}, {0x80600000, 0, 1}, {0, 0, 1},         {0, 0, 1},
              {0, after_wait, 1}, {1, after_wait, 3}, {0, after_wait, 3}};
  ASSERT_EQ(log.size(), std::size(want));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].arg, want[i].arg) << log[i].name;
    EXPECT_EQ(log[i].tick, want[i].tick) << log[i].name;
    EXPECT_EQ(log[i].gx_seq, want[i].gx_seq) << log[i].name;
  }
  EXPECT_GT(after_wait, 0u) << "the wait is logged when the retrace came";
}

TEST_F(ViLogTest, ResetEmptiesTheLogAndTheHistoryKeepsTheNewestCalls) {
  // The arguments run from 0 to kViMaxCalls + 4, five more than the log holds. Entries 0 to 4 are
  // dropped, which leaves 5 at the front.
  for (uint32_t i = 0; i < kViMaxCalls + 5; ++i) hle_VISetNextFrameBuffer(i);
  ASSERT_EQ(vi_calls().size(), kViMaxCalls);
  EXPECT_EQ(vi_calls().front().arg, 5u);
  EXPECT_EQ(vi_calls().back().arg, kViMaxCalls + 4);
  vi_reset();
  EXPECT_TRUE(vi_calls().empty());
}
}  // namespace

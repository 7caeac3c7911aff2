/*
 * Runs the scrolling text mode one step at a time and checks what it leaves in guest memory and
 * which game functions it calls. The fixture fills the mode's parameters and replaces allocation,
 * font, metrics, frame and drawing functions with recording fakes, so a test calls step with a
 * time and then reads state, arguments and call order. State carries over between steps: the first
 * call sets up the font and the duration, and later calls go on from the stored time. A result of
 * 1 means that the mode goes on, 0 that it has ended.
 */
#include <vector>

#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
#include "game/text/bitmap_text.h"
#include "game/text/loading_screen.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "sdk/gx/gx.h"
#include "tests/support/guest_test.h"

namespace {
namespace cr = video::controller_record;

constexpr uint32_t kTextAddr = 0x80510000;
constexpr uint32_t kFont = 0x80600000;

class TextTestModeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    // The text starts here and rises by speed times run time, so with the speed of 100 set below
    // it stands at 480 - 100 x 0.5 = 430 after half a second.
    put_f32(text::kTtStartY, 480.0f);
    put_f32(text::kTtOrigin, 0.0f);
    put_f32(text::kTtX, 320.0f);
    put_f32(text::kTtNear, 0.0f);
    put_f32(text::kTtFar, 10.0f);
    put_u32(text::kTextTestText, kTextAddr);
    put_f32(text::kTextTestSpeed, 100.0f);
    put_f32(text::kTextTestScale, 1.5f);
    // While this byte is set, the next step allocates the font and computes the duration, then
    // clears it. Setting it here makes every test begin with that set-up.
    put_u8(text::kTextTestFirst, 1);
    put_str(text::kTextTestFontName, "f");
    alloc.returns(kFont);
    language.returns(3);
    metrics.returns_float(120.0);
  }
  int32_t step(float dt) { return text::text_test_mode_step(&c, dt); }
  // Each Fake is bound to the address of a game function, records the calls made to it and answers
  // with what SetUp or the test gave it.
  Fake alloc{text::text_alloc}, select{text::font_select}, language{frontend::language_index_get},
      metrics{text::text_char_metrics}, begin{video::frame_begin}, end{video::frame_end},
      background{frontend::save_screen_draw_default}, draw{text::text_draw};
};

TEST_F(TextTestModeTest, TheFirstCallSetsUpTheFontAndTheScroll) {
  EXPECT_EQ(step(0.5f), 1);
  ASSERT_EQ(alloc.count(), 1u);
  EXPECT_EQ(alloc.call(0).arg(0), 8u);
  ASSERT_EQ(select.count(), 1u);
  EXPECT_EQ(select.call(0).arg(0), kFont);
  EXPECT_EQ(select.call(0).arg(1), text::kTextTestFontName);
  EXPECT_EQ(select.call(0).arg(2), 3u) << "the game's language";
  ASSERT_EQ(metrics.count(), 1u);
  EXPECT_EQ(metrics.call(0).arg(0), kFont);
  EXPECT_EQ(metrics.call(0).arg(1), kTextAddr);
  EXPECT_EQ(metrics.call(0).farg(0), 1.5);
  EXPECT_EQ(R8(text::kTextTestFirst), 0u);
  EXPECT_EQ(R32(text::kTextTestFont), kFont);
  EXPECT_EQ(RF32(text::kTextTestDuration), 6.0f);  // (480 + 120) / 100
  // The call that sets up also advances the scroll, so the time is already 0.5 and not 0 after it.
  EXPECT_EQ(RF32(text::kTextTestTime), 0.5f);
  EXPECT_EQ(RF32(text::kTextTestY), 430.0f);
  // A second call does not set up again.
  EXPECT_EQ(step(0.5f), 1);
  EXPECT_EQ(alloc.count(), 1u);
  EXPECT_EQ(metrics.count(), 1u);
  EXPECT_EQ(RF32(text::kTextTestTime), 1.0f);
  EXPECT_EQ(RF32(text::kTextTestY), 380.0f);
  // The scroll's product is rounded to single before the difference: at 2.59, 480 - 259.
  put_f32(text::kTextTestTime, 2.0f);
  EXPECT_EQ(step(0.59f), 1);
  EXPECT_EQ(RF32(text::kTextTestY), 480.0f - (2.0f + 0.59f) * 100.0f);
}

TEST_F(TextTestModeTest, TheDurationIsSinglePrecision) {
  // Values whose sum rounded to single before the division gives another quotient than the
  // exact sum would.
  const float start = 0x1.498fe8p+8f, height = 0x1.fb5356p-2f, speed = 0x1.233292p+2f;
  put_f32(text::kTtStartY, start);
  put_f32(text::kTextTestSpeed, speed);
  metrics.returns_float(height);
  step(0.0f);
  // Storing the sum in a float forces the rounding that the mode is expected to make before it
  // divides.
  const float sum = start + height;
  EXPECT_EQ(RF32(text::kTextTestDuration), sum / speed);
  // Guards the choice of values: if both ways of rounding gave the same quotient, the check above
  // would also pass for a sum kept in double.
  EXPECT_NE(RF32(text::kTextTestDuration), float((double(start) + height) / speed));
}

TEST_F(TextTestModeTest, EachFrameDrawsTheTextOverTheBackground) {
  step(0.25f);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{text::text_alloc, frontend::language_index_get,
                                   text::font_select, text::text_char_metrics, video::frame_begin,
                                   frontend::save_screen_draw_default, text::text_draw,
                                   video::frame_end}));
  const FakeCall& t = draw.call(0);
  EXPECT_EQ(t.arg(0), kFont);
  EXPECT_EQ(t.arg(1), kTextAddr);
  EXPECT_EQ(t.arg(2), 1u);
  EXPECT_EQ(t.arg(3), 0u);
  EXPECT_EQ((std::vector<uint32_t>{t.arg(4), t.arg(5), t.arg(6), t.arg(7)}),
            (std::vector<uint32_t>{200, 255, 0, 255}));
  EXPECT_EQ(t.farg(0), 320.0);
  // 480 - 0.25 x 100: the text is drawn where this step has moved it, not where it stood before
  // the step.
  EXPECT_EQ(t.farg(1), 455.0);
  EXPECT_EQ(t.farg(2), 0.0);
  EXPECT_EQ(t.farg(3), 1.5);
  EXPECT_EQ(t.farg(4), 1.5);
  EXPECT_EQ(t.farg(5), 0.0);
  // Projection and depth mode are read from the GX state, because setting them leaves no entry in
  // the call order checked above.
  EXPECT_EQ(gx_state().proj_type, 1u);
  EXPECT_EQ(gx_state().z, (GxZMode{0, 7, 0}));
}

TEST_F(TextTestModeTest, APressOnAnyConnectedControllerEndsTheMode) {
  struct Case {
    uint32_t record, connected, pressed;
    bool ends;
  } cases[] = {{0, 1, 0x1, true},
               {3, 1, 0x800, true},
               {2, 0, 0x1, false},
               {1, 1, 0, false},
               {4, 1, 0x1, false}};  // the words past the four records are no controller
  // The fakes and the mode's time carry over from case to case, but the four records are wiped.
  // The words of record 4 are not, so that case stands last.
  for (const Case& k : cases) {
    for (uint32_t i = 0; i < 4; ++i) {
      put_u32(video::kControllerRecords + cr::kSize * i + cr::kConnected, 0);
      put_u32(video::kControllerRecords + cr::kSize * i + cr::kPressed, 0);
    }
    const uint32_t rec = video::kControllerRecords + cr::kSize * k.record;
    put_u32(rec + cr::kConnected, k.connected);
    put_u32(rec + cr::kPressed, k.pressed);
    const size_t ends = end.count(), draws = draw.count();
    // Five steps of 0.1 stay far below the duration of 6, so a result of 0 can come from the press
    // alone.
    EXPECT_EQ(step(0.1f), k.ends ? 0 : 1) << k.record;
    EXPECT_EQ(R32(rec + cr::kPressed), k.ends ? 0u : k.pressed) << "the press is taken";
    EXPECT_EQ(end.count(), ends + (k.ends ? 0 : 1)) << "the frame is left open";
    EXPECT_EQ(draw.count(), draws + (k.ends ? 0 : 1));
  }
}

TEST_F(TextTestModeTest, TheModeEndsOnceTheRunTimeExceedsTheDuration) {
  struct Frame {
    float dt;
    int32_t result;
  } frames[] = {{3.0f, 1}, {3.0f, 1}, {0.0f, 1}, {0.001f, 0}};  // 6.0 is not above 6.0
  // The run time goes 3.0, 6.0, 6.0, 6.001, and the step of 0 shows that standing exactly at the
  // duration does not end the mode.
  for (const Frame& f : frames) EXPECT_EQ(step(f.dt), f.result) << RF32(text::kTextTestTime);
  EXPECT_EQ(draw.count(), 3u);
  EXPECT_EQ(end.count(), 3u);
  // The ending call has begun its frame before it returns 0, but neither draws nor ends it: four
  // begins against three draws and three ends.
  EXPECT_EQ(begin.count(), 4u);
}

TEST_F(TextTestModeTest, AResetRequestOnlyBeginsAndEndsTheFrame) {
  // This step gets the one-time set-up out of the way and moves the time to 1.0, so that the next
  // call shows the effect of the reset request alone.
  step(1.0f);
  put_u8(flow::kResetRequest, 1);
  fake_call_order().clear();
  EXPECT_EQ(step(1.0f), 1);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{video::frame_begin, video::frame_end}));
  EXPECT_EQ(RF32(text::kTextTestTime), 1.0f) << "the time stands";
}

TEST_F(TextTestModeTest, WithoutAFontNothingIsMeasuredOrDrawn) {
  alloc.returns(0);
  EXPECT_EQ(step(1.0f), 1);
  EXPECT_EQ(select.count(), 0u);
  EXPECT_EQ(metrics.count(), 0u);
  EXPECT_EQ(draw.count(), 0u);
  EXPECT_EQ(R32(text::kTextTestFont), 0u);
  // The height counts as 0 when there is no font: (480 + 0) / 100. The mode still returns 1 and
  // draws its background.
  EXPECT_EQ(RF32(text::kTextTestDuration), 4.8f) << "the start y alone";
  EXPECT_EQ(background.count(), 1u);
  EXPECT_EQ(end.count(), 1u);
}
}  // namespace

#include "game/scenes/select_scene.h"

#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/system/clock.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace gr = flow::game_record;

class SelectSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kScene4TimerReset, 1.25f);
    put_str(kScene4PanelText0, "first");
    put_str(kScene4PanelText1, "second");
    put_str(kScene4PanelText2, "third");
    put_str(kScene4PanelTextLast, "last");
    put_floats(kScene4PanelLineX, {10.0f, 20.0f, 30.0f});
    put_f32(kScene4PanelLineY, 100.0f);
    put_f32(kScene4PanelLineStep, 40.0f);
    put_f32(kScene4PanelLastX, 50.0f);
    put_f32(kScene4PanelLastY, 400.0f);
    put_f32(kScene4PanelLastScale, 0.75f);
    put_f32(kScene4BlinkStart, 1.0f);
    put_f32(kScene4BlinkPeriod, 0.5f);
    put_f32(kScene4BlinkOn, 0.25f);
    put_f32(flow::kViewWidth, 2.0f);
    put_f32(flow::kViewHeight, 128.7f);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
  }
};

TEST_F(SelectSceneTest, SetModeStoresSelectorsUnchecked) {
  const int32_t cases[][2] = {{0, 0}, {3, 2}, {-1, -1}, {1000, -7}};
  for (const auto& k : cases) {
    put_u32(kScene4State, 9);
    put_u8(kScene4ModeChosen, 0);
    game_record_set_mode(&c, k[0], k[1]);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), k[0]);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), k[1]);
    EXPECT_EQ(R32(kScene4State), 2u);
    EXPECT_EQ(R8(kScene4ModeChosen), 1u);
  }
}

TEST_F(SelectSceneTest, CompletionRoutinesEnterTheirStates) {
  Fake clock(sys::clock_now);
  put_f32(kScene4Timer, 9.0f);
  scene4_enter_state4(&c);
  EXPECT_EQ(R32(kScene4State), 4u);
  EXPECT_EQ(RF32(kScene4Timer), 1.25f);
  put_f32(kScene4Timer, 9.0f);
  scene4_enter_state5(&c);
  EXPECT_EQ(R32(kScene4State), 5u);
  EXPECT_EQ(RF32(kScene4Timer), 1.25f);
  put_f32(kScene4Timer, 9.0f);
  EXPECT_EQ(clock.count(), 0u);
  scene4_enter_state6(&c);
  EXPECT_EQ(R32(kScene4State), 6u);
  EXPECT_EQ(RF32(kScene4Timer), 9.0f);  // state 6 keeps the timer and starts the stopwatch
  ASSERT_EQ(clock.count(), 1u);
  EXPECT_EQ(clock.call(0).arg(0), kScene4Stopwatch);
}

TEST_F(SelectSceneTest, PanelDrawsItsLinesInOrder) {
  std::vector<std::string> texts;
  Fake printf_b(text::screen_printf_b, [&](Ctx* k) { texts.push_back(get_str(k->r[6])); });
  Fake printf_a(text::screen_printf), quad(draw2d::quad2d_add_colour);
  Fake composite(draw2d::quad2d_add_composite);
  put_u32(kScene4Panel, 0);
  put_u32(kScene4State, 1);
  scene4_text_panel_draw(&c);
  EXPECT_EQ(quad.count(), 0u);
  EXPECT_EQ(composite.count(), 0u);
  ASSERT_EQ(printf_b.count(), 3u);
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
  const float y[3] = {200.0f, 280.0f, 360.0f};  // (100 + 40 i) x the scale 2
  for (int i = 0; i < 3; ++i) {
    const FakeCall& k = printf_b.call(size_t(i));
    EXPECT_EQ(k.arg(0), 4u);
    EXPECT_NE(k.arg(3), kScene4PanelText0 + 0u);  // a copy, not the image text
    EXPECT_EQ(float(k.farg(0)), 10.0f * float(i + 1));
    EXPECT_EQ(float(k.farg(1)), y[i]);
  }
  ASSERT_EQ(printf_a.count(), 1u);
  EXPECT_EQ(printf_a.call(0).arg(0), 4u);
  EXPECT_EQ(printf_a.call(0).arg(3), kScene4PanelTextLast);
  EXPECT_EQ(float(printf_a.call(0).farg(0)), 50.0f);
  EXPECT_EQ(float(printf_a.call(0).farg(1)), 400.0f);
  EXPECT_EQ(float(printf_a.call(0).farg(2)), 0.75f);
  // The caller's stack is as it was.
  EXPECT_EQ(c.r[1], kTestStackTop);
}

TEST_F(SelectSceneTest, PanelQuadWhenItsRecordHoldsATexture) {
  Fake printf_b(text::screen_printf_b), printf_a(text::screen_printf);
  uint32_t level = 0;
  Fake quad(draw2d::quad2d_add_colour, [&](Ctx* k) { level = R32(k->r[1] + 12); });
  put_u32(kScene4Panel, 0x1234);
  put_u32(kScene4State, 0);
  scene4_text_panel_draw(&c);
  ASSERT_EQ(quad.count(), 1u);
  EXPECT_EQ(quad.call(0).arg(4), 0x1234u);
  EXPECT_EQ(quad.call(0).arg(2), 640u);
  EXPECT_EQ(quad.call(0).arg(3), 480u);
  EXPECT_EQ(level, 128u);  // the fade value truncated
}

TEST_F(SelectSceneTest, BlinkingElementOnlyInState2AndItsOnTime) {
  Fake printf_b(text::screen_printf_b), printf_a(text::screen_printf);
  Fake quad(draw2d::quad2d_add_colour);
  put_u32(kScene4Panel, 0x1234);
  put_u32(kScene4Panel + scene4_panel::kValue, 77);
  struct Case {
    uint32_t state;
    double elapsed;
    bool shown;
  };
  const Case cases[] = {{2, 0.0, true}, {2, 0.99, true}, {2, 1.1, true},  {2, 1.3, false},
                        {2, 1.6, true}, {2, 1.8, false}, {5, 0.0, false}, {6, 1.1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " " << k.elapsed);
    Fake watch(sys::stopwatch_elapsed);
    watch.returns_float(k.elapsed);
    Fake composite(draw2d::quad2d_add_composite);
    put_u32(kScene4State, k.state);
    scene4_text_panel_draw(&c);
    ASSERT_EQ(composite.count(), k.shown ? 1u : 0u);
    if (k.shown) {
      EXPECT_EQ(watch.call(0).arg(0), kScene4Stopwatch);
      EXPECT_EQ(composite.call(0).arg(0), 77u);
      EXPECT_EQ(composite.call(0).arg(1), 0x1234u);
      EXPECT_EQ(composite.call(0).arg(2), 2u);
      EXPECT_EQ(composite.call(0).arg(3), 0u);
    }
  }
}
}  // namespace

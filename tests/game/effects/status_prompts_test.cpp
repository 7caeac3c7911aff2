// Status display prompts and the continue element: who gets which element, the prompt's alpha and
// lines, the continue element's colour and animation, and the panel with its icon.
#include "game/effects/status_prompts.h"

#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_frame.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/text/screen_text.h"
#include "game/video/remote_input.h"
#include "tests/game/effects/status_fixture.h"

namespace {
using namespace effects;
using namespace status_test;

uint32_t controller(uint32_t p) {
  return video::kControllerRecords + video::controller_record::kSize * p;
}

// Set-up shared by the fixtures below: the quad set-up runs first, then the prompt constants, the
// strings and a text recorder are added. Derived fixtures fake further functions to isolate the
// one under test.
class StatusPromptsTest : public StatusQuadTest {
 protected:
  // Image constants: a float each.
  struct F {
    uint32_t a;
    float v;
  };
  static void put_floats(std::initializer_list<F> fs) {
    for (const F& f : fs) put_f32(f.a, f.v);
  }
  void SetUp() override {
    StatusQuadTest::SetUp();
    // These are exact in single too, so the expected places come out whole: the panel starts at
    // 0.5 x 480 = 240 and ends at 0.75 x 480 = 360.
    put_floats({F{kImgBlinkAlpha, 0.5f}, F{kImgPromptLine1Y, 400.0f}, F{kImgPromptLine2Y, 420.0f},
                F{kImgPanelYStart, 0.5f}, F{kImgContinueQuadYStart, 0.25f}, F{kImgPanelYEnd, 0.75f},
                F{kImgContinueQuadYEnd, 0.625f}, F{kImgPanelYRate, 0.125f},
                F{kImgSlideRate, 0.0625f}, F{kImgContinueQuadWidth, 0.25f},
                F{kImgContinueQuadHeight, 0.5f}, F{kImgIconTop, 0.25f}, F{kImgIconHeight, 0.5f},
                F{kImgIconLeftEven, 0.125f}, F{kImgIconLeftOdd, 0.375f}});
    put_str(kPromptVariantA, "VAR-A");
    put_str(kPromptVariantB, "VARB");
    put_str(kPromptReadyA, "READY");
    put_str(kPromptReadyB, "GO");
    put_str(kPromptShortA, "INSERT");
    put_str(kPromptShortB, "MORE");
    put_str(kContinueCountFormat, "%d");
    // r6 carries the fourth integer argument, the address of the text. The string is copied during
    // the call because a line may lie in a stack buffer that does not outlive the drawing
    // function.
    printf.body([this](Ctx* k) { lines.push_back(get_str(k->r[6])); });
  }
  Fake printf{text::screen_printf};
  std::vector<std::string> lines;
};

// ---- status_display_set_mode ----
class StatusSetModeTest : public StatusPromptsTest {
 protected:
  // With both drawing functions replaced, the choice made by set_mode shows up as a call count and
  // arguments, and nothing is drawn.
  Fake prompt{status_display_draw_prompt};
  Fake cont{status_display_draw_continue};
  Fake counter{flow::game_counter_consume};
};

// State 1 gives nothing, whatever r7 is. State 2 gives the continue element when r7 is set and the
// prompt when it is not; states 0 and 3 give the prompt. Player numbers 2 and 7 are ignored.
TEST_F(StatusSetModeTest, ChoosesNothingThePromptOrTheContinueElement) {
  struct Case {
    uint32_t p;
    int32_t st;
    uint8_t r7;
    size_t prompts, conts;
  } cases[] = {{2, 0, 1, 0, 0}, {7, 2, 1, 0, 0}, {0, 1, 1, 0, 0}, {1, 1, 0, 0, 0}, {0, 2, 1, 0, 1},
               {1, 2, 1, 0, 1}, {0, 2, 0, 1, 0}, {1, 0, 1, 1, 0}, {0, 3, 1, 1, 0}};
  // A zero controller word can withhold the prompt, as the third row of
  // CounterAndControllerDecideThePrompt shows, so both are set to keep that rule out of this
  // table.
  for (uint32_t p = 0; p < 2; ++p) put_u32(controller(p), 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " st " << k.st << " r7 " << int(k.r7));
    // Players 2 and 7 have no record, so writing a state for them would land in other data.
    if (k.p < 2) put_u32(play::player(k.p) + pr::kState, uint32_t(k.st));
    // The fakes count over the whole test, so each case compares against the count taken just
    // before its call.
    const size_t p0 = prompt.count(), c0 = cont.count();
    status_display_set_mode(&c, k.p, 0, 0, 1, k.r7);
    ASSERT_EQ(prompt.count() - p0, k.prompts);
    ASSERT_EQ(cont.count() - c0, k.conts);
    if (k.conts) {
      EXPECT_EQ(cont.calls().back().arg(0), k.p);
    }
  }
}

TEST_F(StatusSetModeTest, AlphaIsFixedOrPulsesWithTheGameTime) {
  struct Case {
    uint8_t fixed;
    double time;
    uint32_t alpha;
    float blink = 0.5f, period = 2.0f;
  } cases[] = {{1, 0.25, 0xA0},
               {2, 3.5, 0xA0},
               {0, 0.25, 25},
               {0, 3.5, 50},
               {0, 5.0, 100},
               {0, 6.75, 75},
               {0, -0.5, 0xCE},
               // 0.7f x 50 = 34.9999994 rounds up to 35 in single.
               {0, 0.25, 35, 0.7f},
               // At exactly one second the rising side still holds: 200 x 1, not (2.5 - 1) x 200.
               {0, 1.0, 100, 0.5f, 2.5f}};
  put_u32(controller(0), 1);
  put_u32(controller(1), 1);
  for (uint32_t p = 0; p < 2; ++p)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "p" << p << " fixed " << int(k.fixed) << " " << k.time);
      put_f64(flow::kGameRecord + flow::game_record::kRunTime, k.time);
      put_f32(kImgBlinkAlpha, k.blink);
      put_f32(kImgStatusPeriod, k.period);
      status_display_set_mode(&c, p, 0, 0, k.fixed, 0);
      ASSERT_GE(prompt.count(), 1u);
      // The alpha fills the top byte over red for player 0 and blue for player 1. The low 24 bits
      // are empty after the shift, so the or and the sum give the same kind of result.
      const uint32_t want = p == 0 ? (k.alpha << 24) | 0x00FF0000u : (k.alpha << 24) + 0xFFu;
      EXPECT_EQ(prompt.calls().back().arg(4), want);
    }
}

// With variant 0 the counter is asked and its answer becomes the prompt's ok. A non-zero variant
// skips the counter and reaches the prompt as 1, even when it was 5, with ok 0 although the fake
// would have answered 1.
TEST_F(StatusSetModeTest, CounterAndControllerDecideThePrompt) {
  struct Case {
    uint8_t one_player, variant;
    uint32_t controller, ok;
    bool counted, prompted;
    uint32_t want_variant, want_ok;
  } cases[] = {{0, 0, 1, 1, true, true, 0, 1},
               {3, 0, 1, 0, true, true, 0, 0},
               {0, 0, 0, 1, true, false, 0, 0},
               {1, 5, 0, 1, false, true, 1, 0},
               {0, 1, 1, 1, false, true, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(k.one_player) << " " << int(k.variant) << " " << k.controller);
    put_u32(controller(1), k.controller);
    counter.returns(k.ok);
    const size_t n = counter.count(), m = prompt.count();
    status_display_set_mode(&c, 1u, k.one_player, k.variant, 1, 0);
    // In the third row the counter is still asked although the zero controller word then
    // suppresses the prompt, so the call must not be moved behind that test.
    ASSERT_EQ(counter.count() - n, k.counted ? 1u : 0u);
    if (k.counted) {
      const FakeCall& q = counter.calls().back();
      EXPECT_EQ(q.arg(0), 1u);
      EXPECT_EQ(q.arg(1), k.one_player);
      // The third argument is 0 here, while the continue panel passes 1 to the same function.
      EXPECT_EQ(q.arg(2), 0u);
      EXPECT_EQ(q.arg(3), 0u);
    }
    ASSERT_EQ(prompt.count() - m, k.prompted ? 1u : 0u);
    if (!k.prompted) continue;
    const FakeCall& q = prompt.calls().back();
    EXPECT_EQ(q.arg(0), 1u);
    // These are byte parameters, so just the low byte of each register is compared.
    EXPECT_EQ(q.arg(1) & 0xFF, k.one_player);
    EXPECT_EQ(q.arg(2) & 0xFF, k.want_variant);
    EXPECT_EQ(q.arg(3) & 0xFF, k.want_ok);
  }
}

// ---- status_display_draw_prompt ----
TEST_F(StatusPromptsTest, PromptLinesAndPlace) {
  // The variant wins over ok: the third row sets both and gets the variant's lines. With
  // one_player set, player 0's prompt moves to the centre at 320 and player 1 gets none; otherwise
  // the two stand at 120 and 520.
  struct Case {
    uint32_t p;
    uint8_t one_player, variant, ok;
    bool drawn;
    float x;
    const char *a, *b;
  } cases[] = {
      {0, 0, 0, 0, true, 120.0f, "INSERT", "MORE"},
      {1, 0, 0, 1, true, 520.0f, "READY", "GO"},
      {0, 0, 1, 1, true, 120.0f, "VAR-A", "VARB"},
      {0, 1, 0, 1, true, 320.0f, "READY", "GO"},
      {1, 1, 0, 1, false, 0, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "p" << k.p << " " << int(k.one_player) << int(k.variant) << int(k.ok));
    lines.clear();
    const size_t n = printf.count();
    status_display_draw_prompt(&c, k.p, k.one_player, k.variant, k.ok, 0x12345678u);
    ASSERT_EQ(printf.count() - n, k.drawn ? 2u : 0u);
    if (!k.drawn) continue;
    EXPECT_EQ(lines, (std::vector<std::string>{k.a, k.b}));
    for (int i = 0; i < 2; ++i) {
      // n is the count before this case, so n + i picks out its first and second line.
      const FakeCall& q = printf.call(n + i);
      EXPECT_EQ(q.arg(0), 4u);
      // The colour has to arrive unchanged, alpha included; it was already built by set_mode.
      EXPECT_EQ(q.arg(1), 0x12345678u);
      EXPECT_EQ(q.arg(2), 1u);
      EXPECT_EQ(q.farg(0), k.x);
      EXPECT_EQ(q.farg(1), i == 0 ? 400.0 : 420.0);
      EXPECT_EQ(q.farg(2), 0.625);
      EXPECT_EQ(q.farg(3), 0.0);
    }
  }
  // No prompt in scene 8.
  put_u32(flow::kCurrentScene, 8);
  const size_t n = printf.count();
  status_display_draw_prompt(&c, 0u, 0, 0, 0, 1u);
  EXPECT_EQ(printf.count(), n);
}

TEST_F(StatusPromptsTest, OverlongLinesAreCutToTheirBuffers) {
  // The second line follows the first in the game data: the first reads "ABCDEFG0123456789",
  // 17 characters for an 11-character buffer, the second 10 for 7.
  put_str(kPromptShortA, "ABCDEFGHIJKLMNOP");
  // This must be written second. It starts seven bytes after kPromptShortA and replaces everything
  // from the H on, including the first string's end mark, which is what makes the first line run
  // on into the digits.
  put_str(kPromptShortB, "0123456789");
  const uint32_t sp_before = c.r[1];
  status_display_draw_prompt(&c, 0u, 0, 0, 0, 1u);
  EXPECT_EQ(lines, (std::vector<std::string>{"ABCDEFG0123", "0123456"}));
  // The stack pointer must be back at its old value, so the frame that held the line buffers was
  // released in full.
  EXPECT_EQ(c.r[1], sp_before);
}

// ---- status_display_draw_continue ----
class StatusContinueTest : public StatusPromptsTest {
 protected:
  void SetUp() override {
    StatusPromptsTest::SetUp();
    // Any non-zero handle lets the quad be drawn; 70 then reappears as tex in the expected quads.
    put_u32(play::kPlayersTexture, 70);
  }
  // Replacing the panel keeps its four quads out of the list, so quads holds the continue
  // element's own quad and the panel's arguments can be read from the call.
  Fake panel{status_display_draw_continue_panel};
};

// Up to half a second into each second the player's plain colour holds. After that the other two
// channels rise: for 3.75 it is (0.75 - 0.5) x 255 = 63.75, cut to 0x3F.
TEST_F(StatusContinueTest, ColourFlashesInTheSecondHalfOfEachSecond) {
  struct Case {
    uint32_t p;
    float q;
    uint32_t colour;
  } cases[] = {{0, 3.25f, 0xFFFF0000u},
               {0, 3.75f, 0xFFFF3F3Fu},
               {1, 3.75f, 0xFF3F3FFFu},
               {1, 2.5f, 0xFF0000FFu},
               {0, 9.0f, 0xFFFF0000u}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " q " << k.q);
    put_f32(play::player(k.p) + pr::kContinueTimer, k.q);
    status_display_draw_continue(&c, k.p);
    ASSERT_GE(panel.count(), 1u);
    EXPECT_EQ(panel.calls().back().arg(0), k.colour);
    EXPECT_EQ(panel.calls().back().arg(1), k.p);
    // The countdown shows the whole seconds.
    EXPECT_EQ(printf.calls().back().arg(4), uint32_t(int32_t(k.q)));
  }
}

// The down timer u picks the phase: below 1 everything stands at its start, from 1 to 2 it slides
// and shrinks, and from 2 on it stays at its end place. With partner set, the slide and end rows
// centre the element at x 320.
TEST_F(StatusContinueTest, SlidesAndShrinksThroughItsThreePhases) {
  // At u = 1.5 the slide is half a second old. The panel's y is (0.5 + 0.5 x 0.125) x 480 = 270
  // and its scale 1 - 0.5 x 0.75 = 0.625. The quad shrinks more slowly, to 0.875 of 160 x 240,
  // which is 140 x 210 centred on (500, 180), so its corner is (430, 75).
  struct Case {
    uint32_t p;
    uint8_t partner;
    float u;
    float px, py, ps;
    Quad quad;
    float tx, ty, ts;
  } cases[] = {
      {0,
       0,
       0.5f,
       160,
       240,
       1.0f,
       {80, 0, 160, 240, 70, 128, 0, 128, 128, 0, 0, false},
       160,
       120,
       1.5f},
      {1,
       0,
       1.5f,
       500,
       270,
       0.625f,
       {430, 75, 140, 210, 70, 128, 0, 128, 128, 0, 0, false},
       500,
       180,
       1.3125f},
      {0,
       1,
       1.5f,
       320,
       270,
       0.625f,
       {250, 75, 140, 210, 70, 128, 0, 128, 128, 0, 0, false},
       320,
       180,
       1.3125f},
      {0,
       0,
       2.5f,
       120,
       360,
       0.625f,
       {90, 255, 60, 90, 70, 128, 0, 128, 128, 0, 0, false},
       120,
       300,
       0.5625f},
      {0,
       1,
       2.5f,
       320,
       360,
       0.625f,
       {290, 255, 60, 90, 70, 128, 0, 128, 128, 0, 0, false},
       320,
       300,
       0.5625f},
      {0,  // the end of the slide itself: the last phase
       0,
       2.0f,
       120,
       360,
       0.625f,
       {90, 255, 60, 90, 70, 128, 0, 128, 128, 0, 0, false},
       120,
       300,
       0.5625f},
      {1,
       0,
       7.0f,
       520,
       360,
       0.625f,
       {490, 255, 60, 90, 70, 128, 0, 128, 128, 0, 0, false},
       520,
       300,
       0.5625f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " partner " << int(k.partner) << " u " << k.u);
    quads.clear();
    const uint32_t rec = play::player(k.p);
    // The byte stays in the record from one case to the next, so it is written even when it is 0.
    put_u8(rec + pr::kPartnerMode, k.partner);
    put_f32(rec + pr::kDownTimer, k.u);
    put_f32(rec + pr::kContinueTimer, 4.25f);
    const size_t n = panel.count();
    status_display_draw_continue(&c, k.p);
    ASSERT_EQ(panel.count() - n, 1u);
    const FakeCall& pc = panel.calls().back();
    EXPECT_EQ(pc.farg(0), k.px);
    EXPECT_EQ(pc.farg(1), k.py);
    EXPECT_EQ(pc.farg(2), k.ps);
    Quad want = k.quad;
    // The flash has its own test. What counts here is that the quad and the panel are given the
    // same colour.
    want.colour = pc.arg(0);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], want);
    const FakeCall& t = printf.calls().back();
    EXPECT_EQ(t.arg(0), 4u);
    EXPECT_EQ(t.arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(t.arg(2), 21u);
    // The faked printf does not expand the format, so the recorded text is still "%d" and the
    // number is checked as argument 4, with 4.25 cut to 4.
    EXPECT_EQ(lines.back(), "%d");
    EXPECT_EQ(t.farg(0), k.tx);
    EXPECT_EQ(t.farg(1), k.ty);
    EXPECT_EQ(t.farg(2), k.ts);
    EXPECT_EQ(t.farg(3), 0.0);
    EXPECT_EQ(t.arg(4), 4u);
  }
}

// The slide with constants that round apart: every sum of a product and every product of the
// quad's width is rounded to single on its own (bits worked out step by step in single).
TEST_F(StatusContinueTest, TheSlideRoundsEachStepToSingle) {
  // Some constants serve more than one purpose, so changing one moves several results.
  // kImgPanelEdgeWidth is also the rate of the quad's y: at u = 1.65 that is (0.56 + 0.65 x 0.66)
  // x 480 = 474.72, the 0x43ED5C28 below.
  put_floats({F{kImgStatusHalf, 0.3f}, F{kImgCentreFactor, 0.05f}, F{kImgPanelYStart, 0.74f},
              F{kImgPanelYRate, 0.41f}, F{kImgPanelShrink, 0.75f}, F{kImgPanelEdgeWidth, 0.66f},
              F{kImgContinueQuadYStart, 0.56f}, F{kImgSlideRate, 0.52f},
              F{kImgContinueQuadWidth, 0.75f}, F{kImgCountScale, 0.93f}});
  // A height factor placed where the quad height rounds to a whole pixel in single.
  put_u32(kImgContinueQuadHeight, 0x3E39383Au);
  // In the second row the panel's x is -184.32 and the quad is 464.4 wide. With the half constant
  // at 0.3 the left edge is -184.32 - 0.3 x 464.4 = -323.64, which is cut toward zero to -323.
  struct Case {
    uint32_t p;
    float u;
    uint32_t px, py, ps;  // the panel's x, y and scale
    int32_t x, y, w, h;   // the quad
    uint32_t tx, ty, ts;  // the count's x, y and scale
  } cases[] = {
      {1, 1.83f, 0x43FA1CACu, 0x4401A2D2u, 0x3EC147ACu, 362, 506, 460, 83, 0x43FA1CACu, 0x4404EF9Eu,
       0x3F64331Fu},
      {0, 1.65f, 0xC33851EAu, 0x43F18F5Cu, 0x3F033334u, -323, 449, 464, 84, 0xC33851EAu,
       0x43ED5C28u, 0x3F6657A7u},
      {1, 1.65f, 0x43DC28F5u, 0x43F18F5Cu, 0x3F033334u, 301, 449, 464, 84, 0x43DC28F5u, 0x43ED5C28u,
       0x3F6657A7u},
      {0, 1.903f, 0xC386425Au, 0x44053A44u, 0x3EA53F7Cu, -406, 530, 458, 82, 0xC386425Au,
       0x440AB7B6u, 0x3F6354A8u},
  };
  // The fake hands floating arguments over as double, so they are narrowed to single before their
  // bits are compared with the table.
  auto bits = [](double v) { return std::bit_cast<uint32_t>(float(v)); };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " u " << k.u);
    quads.clear();
    put_f32(play::player(k.p) + pr::kDownTimer, k.u);
    put_f32(play::player(k.p) + pr::kContinueTimer, 4.25f);
    status_display_draw_continue(&c, k.p);
    const FakeCall& pc = panel.calls().back();
    EXPECT_EQ(bits(pc.farg(0)), k.px);
    EXPECT_EQ(bits(pc.farg(1)), k.py);
    EXPECT_EQ(bits(pc.farg(2)), k.ps);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (Quad{k.x, k.y, k.w, k.h, 70, 128, 0, 128, 128, pc.arg(0), 0, false}));
    const FakeCall& t = printf.calls().back();
    EXPECT_EQ(bits(t.farg(0)), k.tx);
    EXPECT_EQ(bits(t.farg(1)), k.ty);
    EXPECT_EQ(bits(t.farg(2)), k.ts);
  }
}

// The edges of the phases, where both sides' formulas agree at finite constants: at exactly one
// second the slide has begun (0 x rate + a start of -0 is +0), and the half second itself is on
// the flashing side (0 x an infinite scale is no number: the conversion's all-ones).
TEST_F(StatusContinueTest, ThePhaseEdgesBelongToTheLaterSide) {
  put_f32(kImgContinueQuadYStart, -0.0f);
  put_f32(play::player(0) + pr::kDownTimer, 1.0f);
  put_f32(play::player(0) + pr::kContinueTimer, 3.5f);
  status_display_draw_continue(&c, 0u);
  ASSERT_EQ(printf.count(), 1u);
  // The first phase would pass the start of -0 through its product with the sign still set, so the
  // sign alone tells which formula ran.
  EXPECT_FALSE(std::signbit(printf.calls().back().farg(1)));
  EXPECT_EQ(panel.calls().back().arg(0), 0xFFFF0000u);
  // On the plain side the scale is not used and the colour would stay 0xFFFF0000, so the white
  // result shows that 3.5 took the flashing formula.
  put_f32(kImgFadeScale, std::numeric_limits<float>::infinity());
  status_display_draw_continue(&c, 0u);
  EXPECT_EQ(panel.calls().back().arg(0), 0xFFFFFFFFu);
}

TEST_F(StatusContinueTest, NothingForOtherPlayersAndNoQuadWithoutTexture) {
  status_display_draw_continue(&c, 2u);
  // With the partner byte set, player 1 draws nothing, while player 0's element takes the centre.
  put_u8(play::player(1) + pr::kPartnerMode, 1);
  status_display_draw_continue(&c, 1u);
  EXPECT_EQ(panel.count(), 0u);
  EXPECT_EQ(printf.count(), 0u);
  // A zero handle drops just the quad; the panel call and the count remain.
  put_u32(play::kPlayersTexture, 0);
  status_display_draw_continue(&c, 0u);
  EXPECT_EQ(panel.count(), 1u);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(printf.count(), 1u);
}

// ---- status_display_draw_continue_panel ----
class StatusPanelTest : public StatusPromptsTest {
 protected:
  void SetUp() override {
    StatusPromptsTest::SetUp();
    put_u32(play::kPlayersTexture, 70);
  }
  // The counter is replaced so that a test can choose its answer, which selects the icon on odd
  // seconds, and can see when it is asked.
  Fake counter{flow::game_counter_consume};
};

// Constants whose products round apart in single, each placed where a product rounds up to a
// whole pixel or a difference lands on one (the bits worked out step by step in single): the
// widths, the heights and the places all take their products and differences in single.
TEST_F(StatusPanelTest, PiecesAndIconTakeEachProductInSingle) {
  // The constants are given as bits because a decimal literal would hide which neighbouring single
  // value is meant, and the cases depend on the last bit.
  struct F {
    uint32_t a, bits;
  };
  for (const F& f : {F{kImgPanelWidth, 0x3ED1EB85u}, F{kImgLeftSide, 0x3F2E147Bu},
                     F{kImgPanelEdgeWidth, 0x3F734086u}, F{kImgPanelMiddleWidth, 0x3ECC3A47u},
                     F{kImgIconWidth, 0x3EA91B0Fu}, F{kImgIconHeight, 0x3E7F29D5u},
                     F{kImgStatusHalf, 0x3D75C28Fu}, F{kImgIconLeftEven, 0x3EDC28F6u},
                     F{kImgIconLeftOdd, 0x3E6B851Fu}, F{kImgIconTop, 0x3F333333u}})
    put_u32(f.a, f.bits);
  // In the first row the panel is 0.41 x 640 x 1.5 = 393.6 wide and x is 173.616. The left edge is
  // 173.616 - 0.06 x 393.6 = 150, a difference that lands on the whole pixel.
  struct Case {
    uint32_t x, y;  // bits of the panel's place
    float q;        // the continue time: even or odd seconds
    int32_t left, top, w1, w2, w3, h, ix, iy, iw, ih, v;
  } cases[] = {
      {0x432D9DB2u, 0x43336041u, 4.0f, 150, 150, 374, 157, 374, 489, 4, -163, 130, 122, 128},
      {0x439F9FBEu, 0x43F65C28u, 4.0f, 295, 463, 374, 157, 374, 489, 150, 150, 130, 122, 128},
      {0x4370872Au, 0x43336041u, 3.0f, 216, 150, 374, 157, 374, 489, 150, -163, 157, 122, 64},
  };
  // An answer of 0 selects the icon row at v = 64 for the odd second in the last case; the even
  // seconds use v = 128.
  counter.returns(0);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x);
    quads.clear();
    put_f32(play::player(0) + pr::kContinueTimer, k.q);
    status_display_draw_continue_panel(&c, 1u, 0u, std::bit_cast<float>(k.x),
                                       std::bit_cast<float>(k.y), 1.5f);
    // Each piece starts where the whole-pixel width of the one before it ends, so the three join
    // without a gap or overlap. The icon comes last and therefore follows the panel in the queue.
    EXPECT_EQ(quads, (std::vector<Quad>{
                         {k.left, k.top, k.w1, k.h, 70, 0, 0, 32, 64, 1, 0, false},
                         {k.left + k.w1, k.top, k.w2, k.h, 70, 32, 0, 64, 64, 1, 0, false},
                         {k.left + k.w1 + k.w2, k.top, k.w3, k.h, 70, 96, 0, 32, 64, 1, 0, false},
                         {k.ix, k.iy, k.iw, k.ih, 70, 0, k.v, 128, 64, 0xFFFFFFFFu, 0, false}}));
  }
}

// On even seconds the icon is the player's own, u 0 or 128, and the counter is not asked. On odd
// seconds the counter's answer picks v 192 or 64. The time is cut toward zero, so -1.5 becomes -1
// and must still count as odd.
TEST_F(StatusPanelTest, ThreePiecesAndTheIconOfTheSecond) {
  struct Case {
    uint32_t p;
    float q;
    uint32_t ok;
    bool counted;
    int32_t ix, iw, u, v;
  } cases[] = {
      {0, 4.5f, 1, false, 135, 125, 0, 128}, {1, 4.5f, 1, false, 135, 125, 128, 128},
      {0, 3.5f, 1, true, 85, 75, 0, 192},    {0, 5.5f, 1, true, 85, 75, 128, 192},
      {1, 7.0f, 0, true, 85, 75, 0, 64},     {0, -1.5f, 1, true, 85, 75, 128, 192},
      {0, -3.5f, 1, true, 85, 75, 128, 192}, {0, 0.5f, 0, false, 135, 125, 0, 128},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " q " << k.q);
    quads.clear();
    put_f32(play::player(k.p) + pr::kContinueTimer, k.q);
    // The byte is set to the player number so that the counter's second argument differs between
    // the two players and can be traced back to the record.
    put_u8(play::player(k.p) + pr::kPartnerMode, uint8_t(k.p));
    counter.returns(k.ok);
    const size_t n = counter.count();
    status_display_draw_continue_panel(&c, 0xFF112233u, k.p, 160.0f, 240.0f, 1.0f);
    ASSERT_EQ(counter.count() - n, k.counted ? 1u : 0u);
    if (k.counted) {
      const FakeCall& q = counter.calls().back();
      EXPECT_EQ(q.arg(0), k.p);
      EXPECT_EQ(q.arg(1), k.p);  // the record's byte +0x32
      EXPECT_EQ(q.arg(2), 1u);
      EXPECT_EQ(q.arg(3), 0u);
    }
    // The panel is 0.3125 x 640 = 200 wide and 90 high, centred on (160, 240), giving 60 and 195.
    // The icon starts left of the centre: 160 - 0.125 x 200 = 135 on even seconds and 160 - 0.375
    // x 200 = 85 on odd ones. The pieces take the passed colour, the icon opaque white.
    EXPECT_EQ(quads, (std::vector<Quad>{
                         {60, 195, 50, 90, 70, 0, 0, 32, 64, 0xFF112233u, 0, false},
                         {110, 195, 75, 90, 70, 32, 0, 64, 64, 0xFF112233u, 0, false},
                         {185, 195, 50, 90, 70, 96, 0, 32, 64, 0xFF112233u, 0, false},
                         {k.ix, 217, k.iw, 45, 70, k.u, k.v, 128, 64, 0xFFFFFFFFu, 0, false}}));
  }
  // Scale and position move every piece; without the texture only the counter test is left.
  quads.clear();
  // An odd second is needed here, as the last check below expects the counter to be asked.
  put_f32(play::player(0) + pr::kContinueTimer, 1.5f);
  status_display_draw_continue_panel(&c, 1u, 0u, 100.0f, 100.0f, 0.5f);
  ASSERT_EQ(quads.size(), 4u);
  // Scale 0.5 makes the panel 100 x 45, so the corner is 100 - 50 = 50 and 100 - 22.5 = 77.5, cut
  // to 77.
  EXPECT_EQ(quads[0], (Quad{50, 77, 25, 45, 70, 0, 0, 32, 64, 1, 0, false}));
  quads.clear();
  put_u32(play::kPlayersTexture, 0);
  const size_t n = counter.count();
  status_display_draw_continue_panel(&c, 1u, 0u, 100.0f, 100.0f, 0.5f);
  EXPECT_TRUE(quads.empty());
  // The counter call comes with the odd second and does not depend on the texture, so skipping the
  // whole function for a zero handle would lose it.
  EXPECT_EQ(counter.count(), n + 1);
}
}  // namespace

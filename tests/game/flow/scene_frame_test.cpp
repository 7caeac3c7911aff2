/*
 * Checks the routines that charge and format the price counter, write the default settings, update
 * the boot scene, and print the level-change and counter status texts. Tests seed guest memory
 * with settings, player states and layout floats, run a routine, then check its result, the memory
 * it wrote or the print and quad calls caught by fakes. The status texts are built on the counter
 * formatter's output, so that fixture seeds format strings and a price unit as well.
 */
#include "game/flow/scene_frame.h"

#include <cmath>

#include "game/draw2d/screen_lists.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/scenes/play_scene_update.h"
#include "game/text/screen_text.h"
#include "tests/game/flow/flow_fakes.h"

namespace {
using namespace flow;
namespace gr = game_record;
namespace gs = game_settings;
namespace pr = play::player_record;
constexpr uint32_t kScreenPrintf = text::screen_printf, kScreenQuadAdd = draw2d::screen_quad_add;
constexpr uint32_t kPlayer0 = play::kPlayerTable, kPlayer1 = play::kPlayerTable + pr::kSize;
constexpr uint32_t kSettings = kGameSettings, kRecord = kGameRecord;
constexpr uint32_t kSaveCounter = kSaveBlock + save_block::kStoredCount;

class CounterTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(kFmtCounterWhole, "%d");
    put_str(kFmtCounterMixed, "%d %d/%d");
    put_str(kFmtCounterFraction, "%d/%d");
  }
  // The byte and halfword arguments go in whole registers: the routines take the low bits.
  uint32_t consume(uint32_t player, uint32_t kind, uint32_t variant, uint32_t commit) {
    c.r[3] = player;
    c.r[4] = kind;
    c.r[5] = variant;
    c.r[6] = commit;
    return game_counter_consume.tail(&c);
  }
  std::string text(uint32_t amount, uint32_t flag) {
    // Marker text: if the routine wrote nothing, the comparison would show this string and not an
    // old result.
    put_str(0x80700000, "untouched");
    c.r[3] = 0x80700000;
    c.r[4] = amount;
    c.r[5] = flag;
    counter_text_format.tail(&c);
    return get_str(0x80700000);
  }
};

// Kind picks the player's own or the partner price, variant picks start or continue. A charge
// needs a counter at least as large as the price: the partner start costs 5 - 1 = 4, so a counter
// of 4 drops to 0, while a partner continue at 3 is refused with 2 and changes nothing. With
// commit 0 the answer is the same but nothing is taken.
TEST_F(CounterTest, ConsumeTable) {
  // Prices: start 1, continue 2, partner 5 (minus the start price: 4), partner continue 3.
  put_bytes(kSettings + gs::kPriceUnit, {1, 2, 5, 3});
  struct Case {
    const char* name;
    uint32_t player, kind, variant, commit, free_play;
    int16_t counter;
    uint32_t result;
    int16_t after;
  };
  const Case cases[] = {
      {"start covered, commit", 0, 0, 0, 1, 0, 3, 1, 2},
      {"start covered, test only", 1, 0, 0, 0, 0, 3, 1, 3},
      {"continue price", 0, 0, 1, 1, 0, 2, 1, 0},
      {"partner price is the difference", 0, 1, 0, 1, 0, 4, 1, 0},
      {"partner continue", 0, 1, 1, 1, 0, 2, 0, 2},
      {"empty counter", 0, 0, 0, 1, 0, 0, 0, 0},
      {"negative counter", 0, 0, 0, 1, 0, -1, 0, -1},
      {"free play charges nothing", 0, 1, 0, 1, 1, 0, 1, 0},
      {"player 2 refused", 2, 0, 0, 1, 0, 9, 0, 9},
      {"player byte taken from the low byte", 0x100, 0, 0, 1, 0, 1, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kSettings + gs::kFreePlay, uint8_t(k.free_play));
    put_u16(kRecord + gr::kCounter, uint16_t(k.counter));
    // The flag and the saved copy start with marker values. A charge clears the flag and writes
    // the copy; a refusal, a test-only call or free play must leave both markers.
    put_u8(kRecord + gr::kCounterFlag, 9);
    put_u32(kSaveCounter, 0x1234);
    EXPECT_EQ(consume(k.player, k.kind, k.variant, k.commit), k.result);
    EXPECT_EQ(int16_t(R16(kRecord + gr::kCounter)), k.after);
    // Inferring a charge from a changed counter works because the charged rows here have prices
    // above 0. A zero price commits without changing the counter and is tested separately.
    bool charged = k.after != k.counter;
    EXPECT_EQ(R8(kRecord + gr::kCounterFlag), charged ? 0u : 9u);
    EXPECT_EQ(R32(kSaveCounter), charged ? uint32_t(int32_t(k.after)) : 0x1234u);
  }
}

TEST_F(CounterTest, CommitMirrorsTheNewValueSignExtended) {
  put_bytes(kSettings + gs::kPriceUnit, {1, 1, 1, 1});
  put_u16(kRecord + gr::kCounter, 0);  // a zero price on a zero counter still commits
  put_u8(kSettings + gs::kPriceUnit, 0);
  EXPECT_EQ(consume(0, 0, 0, 1), 1u);
  EXPECT_EQ(R32(kSaveCounter), 0u);
  // A partner price of 0 - 1 = -1 makes the counter grow: past 32767 it wraps as 16 bits and
  // the mirror gets the sign-extended value.
  put_bytes(kSettings + gs::kPriceUnit, {1, 0, 0, 0});
  // 32767 covers a price of -1, so the charge goes through: 32767 + 1 is stored as 0x8000, which
  // reads back as -32768.
  put_u16(kRecord + gr::kCounter, 32767);
  EXPECT_EQ(consume(0, 1, 0, 1), 1u);
  EXPECT_EQ(int16_t(R16(kRecord + gr::kCounter)), -32768);
  EXPECT_EQ(R32(kSaveCounter), 0xFFFF8000u);
}

// The amount is divided by the price unit. With a unit of 2, 4 gives 2 remainder 0 and prints
// whole, 5 gives 2 remainder 1 and prints mixed, and 1 gives 0 remainder 1 and prints as a bare
// fraction unless the flag asks for the mixed form.
TEST_F(CounterTest, TextFormats) {
  put_u8(kSettings + gs::kPriceUnit, 2);
  EXPECT_EQ(text(4, 0), "2");
  EXPECT_EQ(text(1, 0), "1/2");
  EXPECT_EQ(text(1, 1), "0 1/2");
  EXPECT_EQ(text(5, 0), "2 1/2");
  EXPECT_EQ(text(0x10004, 0), "2") << "the amount is 16 bits";
  EXPECT_EQ(text(1, 0x100), "1/2") << "the flag is a byte";
  put_u8(kSettings + gs::kPriceUnit, 0);
  EXPECT_EQ(text(3, 0), "3/0") << "a zero unit: quotient 0, all remainder";
  EXPECT_EQ(text(0, 0), "0");
  counter_text_format(&c, 0u, 5, 0);  // no buffer: nothing happens (a write to 0 would fault)
}

using SettingsDefaultsTest = GuestTest;

TEST_F(SettingsDefaultsTest, WritesTheDefaultsAndLeavesTheGaps) {
  // Filling with 0xCC first exposes the bytes the routine skips: they must still be 0xCC in the
  // expected table.
  put_bytes(kSettings, std::vector<uint8_t>(gs::kSize, 0xCC));
  put_f32(kSettingsFloat04Default, 1.25f);
  put_f32(kSettingsFloats30Default, -2.5f);
  EXPECT_EQ(game_settings_defaults(&c), 1u);
  std::vector<uint8_t> want = {10, 0, 0xCC, 0xCC, 0, 0,    0,    0,    0,  0,    0,    2,
                               1,  1, 1,    1,    1, 1,    1,    1,    1,  0xCC, 0x03, 0xE8,
                               6,  5, 5,    6,    6, 0xCC, 0xCC, 0xCC, 0,  0,    0,    5,
                               0,  0, 0,    3,    0, 0,    0,    4,    24, 0,    0x13, 0x88};
  uint32_t fb = f32_bits(1.25f), sb = f32_bits(-2.5f);
  // Guest memory is big-endian, so the top byte goes first: 1.25 is 0x3FA00000 and fills offsets 4
  // to 7 with 3F A0 00 00. The eight floats appended next start at offset 48, right after the
  // table.
  for (int i = 0; i < 4; ++i) want[4 + i] = uint8_t(fb >> (24 - 8 * i));
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 4; ++i) want.push_back(uint8_t(sb >> (24 - 8 * i)));
  want.insert(want.end(), {0, 1, 1, 1});
  EXPECT_EQ(get_bytes(kSettings, gs::kSize), want);
}

using BootSceneTest = GuestTest;

TEST_F(BootSceneTest, CopiesTheStartTimeAndRequestsSceneFour) {
  put_f32(kSceneTextF4, 0.5f);
  // The stored time comes from the constant, not from the 99 passed in.
  EXPECT_EQ(boot_scene_update(&c, 99.0f), 4u);
  EXPECT_EQ(RF32(kRecord + gr::kSceneTime), 0.5f);
}

// The values give easy positions: 640 x 0.5 = 320 is the centre and 640 x 0.25 = 160 the side
// offset, so player 0's text is at 160 and player 1's at 480. The alpha is 255 x n / 44 for a
// countdown of n.
class ChangeTextsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kViewWidth, 640.0f);
    put_f32(kSceneTextColumn, 0.5f);  // x0 factor
    put_f32(kLevelTextY, 100.0f);
    put_f32(kLevelTextOffset, 0.25f);  // side offset factor
    put_f32(kLevelAlphaScale, 255.0f);
    put_f32(kLevelAlphaDivisor, 44.0f);
    put_f32(kLevelTextScale, 1.5f);
    put_f32(kSceneTextF4, 0.0f);
  }
  Fake printf_{kScreenPrintf};
};

TEST_F(ChangeTextsTest, ALevelChangeShowsFortyFiveFadingFrames) {
  put_u32(kPlayer0 + pr::kState, 1);
  put_u32(kPointerLevels, 3);
  put_u32(play::player(2) + pr::kState, 1);  // the record past the two players' is none
  put_u32(kPointerLevels + 8, 5);
  // Two calls more than the 45 frames (n = 44 down to 0), to show that printing stops after n = 0.
  for (int i = 0; i < 47; ++i) player_change_texts(&c);
  ASSERT_EQ(printf_.count(), 45u);
  EXPECT_EQ(R32(kLevelSeen + 8), 0u);
  const FakeCall& first = printf_.call(0);
  EXPECT_EQ(first.arg(0), 4u);
  EXPECT_EQ(first.arg(1), 0xFFFF0000u) << "n = 44: full alpha, red";
  EXPECT_EQ(first.arg(2), 17u);
  EXPECT_EQ(first.arg(3), kFmtPointerLevel);
  EXPECT_EQ(first.arg(4), 4u) << "level counted from 1";
  EXPECT_EQ(first.farg(0), 160.0) << "player 0 left of x0";
  EXPECT_EQ(first.farg(1), 100.0);
  EXPECT_EQ(first.farg(2), 1.5);
  // n = 22: 255 * 22 / 44 = 127.5 rounds to even 128.
  EXPECT_EQ(printf_.call(22).arg(1) >> 24, 128u);
  EXPECT_EQ(printf_.call(44).arg(1), 0x00FF0000u) << "last frame n = 0";
  EXPECT_EQ(R32(kLevelCountdown), 0u);
}

// The alpha is (scale x n) / divisor, in that order, in single precision: with 200 and 38.4,
// n = 36 gives 7200 / 38.4 = 187.5 after rounding (alpha 188, to even), where 200 x (36 / 38.4)
// or (200 / 38.4) x 36 stays below 187.5 (alpha 187).
TEST_F(ChangeTextsTest, TheAlphaScalesTheCountBeforeDividing) {
  put_f32(kLevelAlphaScale, 200.0f);
  put_f32(kLevelAlphaDivisor, 38.4f);
  put_u32(kPlayer0 + pr::kState, 1);
  put_u32(kPointerLevels, 2);
  for (int i = 0; i < 9; ++i) player_change_texts(&c);  // n = 44 .. 36
  ASSERT_EQ(printf_.count(), 9u);
  EXPECT_EQ(printf_.call(8).arg(1) >> 24, 188u);
  EXPECT_NE(uint32_t(std::nearbyint(200.0f * (36.0f / 38.4f))), 188u);
  EXPECT_NE(uint32_t(std::nearbyint((200.0f / 38.4f) * 36.0f)), 188u);
}

TEST_F(ChangeTextsTest, PlayerOneRightSideRestartAndIdlePlayers) {
  put_u32(kPlayer1 + pr::kState, 2);
  put_u32(kPointerLevels + 4, 1);
  player_change_texts(&c);
  ASSERT_EQ(printf_.count(), 1u);
  EXPECT_EQ(printf_.call(0).arg(1), 0xFF0000FFu);
  EXPECT_EQ(printf_.call(0).farg(0), 480.0);
  // Ten more calls bring the countdown from 44 to 34, so the 44 checked below can only come from a
  // restart.
  for (int i = 0; i < 10; ++i) player_change_texts(&c);
  put_u32(kPointerLevels + 4, 2);
  player_change_texts(&c);
  EXPECT_EQ(int32_t(R32(kLevelCountdown + 4)), 44) << "a second change restarts the countdown";
  EXPECT_EQ(printf_.calls().back().arg(4), 3u);

  // A change while the player is out of play is noticed once it plays again.
  put_u32(kPlayer0 + pr::kState, 0);
  put_u32(kPointerLevels, 4);
  // Two prints follow: player 1's countdown is still running in the first call, and player 0's new
  // level shows in the second, when player 1 is idle. The seen level must stay 0 while player 0 is
  // idle, or the change to 4 would be lost.
  size_t before = printf_.count();
  player_change_texts(&c);
  EXPECT_EQ(R32(kLevelSeen), 0u);
  put_u32(kPlayer0 + pr::kState, 1);
  put_u32(kPlayer1 + pr::kState, 0);
  player_change_texts(&c);
  EXPECT_EQ(printf_.count(), before + 2);
  EXPECT_EQ(printf_.calls().back().arg(4), 5u);
  EXPECT_EQ(int32_t(R32(kLevelCountdown)), 44);
}

// Records the status lines as they are printed. The layout values put the title at y 400 - 10 =
// 390 and the line below it at 410.
class StatusTextsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kViewWidth, 640.0f);
    put_f32(kSceneTextColumn, 0.5f);
    put_f32(kCounterPartnerColumn, 0.25f);
    put_f32(kCounterSecondColumn, 0.75f);
    put_f32(kCounterTextY, 400.0f);
    put_f32(kCounterLineOffset, 10.0f);
    put_f32(kCounterQuadX, 5.0f);
    put_f32(kCounterQuadY, 6.0f);
    put_f32(kCounterQuadWidth, 70.0f);
    put_f32(kCounterQuadHeight, 30.0f);
    put_f32(kCounterTextScale, 1.0f);
    put_f32(kSceneTextF4, 0.0f);
    put_str(kFmtCounterWhole, "%d");
    put_str(kFmtCounterMixed, "%d %d/%d");
    put_u8(kSettings + gs::kPriceUnit, 2);
    printf_.body([this](Ctx* t) {
      lines.push_back({t->r[3], t->r[4], t->r[5], t->r[6], float(t->f[1][0]), float(t->f[2][0])});
      // r7 is only a pointer to the formatted counter, so the text is copied while the call is
      // running.
      if (t->r[6] == kFmtCounterLine) counter_text = get_str(t->r[7]);
    });
  }
  void run(uint32_t scene) {
    put_u32(flow::kCurrentScene, scene);
    counter_status_texts(&c);
  }
  struct Line {
    uint32_t font, colour, layout, format;
    float x, y;
  };
  std::vector<Line> lines;
  std::string counter_text;
  Fake printf_{kScreenPrintf};
  Fake quad{kScreenQuadAdd};
};

// Scene 4 prints nothing even with both flags clear, a hold byte of 1 silences scene 5, and the
// busy flag silences scene 6. The hold byte ends at 0 in these cases, whereas a printing run
// leaves it alone.
TEST_F(StatusTextsTest, SkippedScenesAndTheHoldByte) {
  struct Case {
    uint32_t scene, hold, off;
  };
  for (Case k : {Case{4, 0, 0}, Case{7, 1, 0}, Case{5, 1, 0}, Case{6, 0, 1}}) {
    SCOPED_TRACE(k.scene);
    put_u8(kRecord + gr::kStatusHold, uint8_t(k.hold));
    put_u32(kSharedResourcesBusy, k.off);
    run(k.scene);
    EXPECT_EQ(printf_.count(), 0u);
    EXPECT_EQ(R8(kRecord + gr::kStatusHold), 0u);
  }
}

TEST_F(StatusTextsTest, CounterLinesOutsidePlay) {
  put_u16(kRecord + gr::kCounter, 5);
  put_u8(kRecord + gr::kStatusHold, 2);
  run(6);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].format, kFmtCounterTitle);
  EXPECT_EQ(lines[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(lines[0].layout, 17u);
  EXPECT_EQ(lines[0].font, 4u);
  EXPECT_EQ(lines[0].x, 320.0f);
  EXPECT_EQ(lines[0].y, 390.0f);
  EXPECT_EQ(lines[1].format, kFmtCounterLine);
  EXPECT_EQ(lines[1].y, 410.0f);
  EXPECT_EQ(counter_text, "2 1/2");
  EXPECT_EQ(quad.count(), 0u);
  EXPECT_EQ(R8(kRecord + gr::kStatusHold), 2u) << "not changed on the printing path";

  put_u16(kRecord + gr::kCounter, 1);
  run(6);
  EXPECT_EQ(counter_text, "0 1/2") << "the status line always uses the mixed form";
}

// In scene 5 the shade quad, the stronger alpha 0xC0 and layout 1 come together, when a player's
// state is 2 or the play state is 4. Otherwise the text is fainter, at alpha 0x70, with no quad.
TEST_F(StatusTextsTest, PlaySceneShadeColoursAndFreePlay) {
  struct Case {
    const char* name;
    uint32_t state0, state1, play_state;
    bool shade;
    uint32_t colour, layout;
  };
  for (Case k : {Case{"nobody down", 1, 1, 0, false, 0x70FFFFFF, 17},
                 Case{"player 1 down", 1, 2, 0, true, 0xC0FFFFFF, 1},
                 Case{"play state 4", 0, 0, 4, true, 0xC0FFFFFF, 1}}) {
    SCOPED_TRACE(k.name);
    lines.clear();
    put_u32(kPlayer0 + pr::kState, k.state0);
    put_u32(kPlayer1 + pr::kState, k.state1);
    put_u32(scenes::kPlayState, k.play_state);
    size_t quads = quad.count();
    run(5);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].colour, k.colour);
    EXPECT_EQ(lines[0].layout, k.layout);
    EXPECT_EQ(quad.count() - quads, k.shade ? 1u : 0u);
  }
  // The first case draws no quad, so call 0 belongs to the second. Its corner is the text position
  // less the quad offsets: 320 - 5 = 315 and 400 - 6 = 394.
  const FakeCall& q = quad.call(0);
  EXPECT_EQ(q.arg(0), 0x7F000000u);
  EXPECT_EQ(q.arg(1), 0x7F000000u);
  EXPECT_EQ((std::vector<double>{q.farg(0), q.farg(1), q.farg(2), q.farg(3)}),
            (std::vector<double>{315, 394, 70, 30}));

  lines.clear();
  // Cleared because the scene 5 runs left text here, and the check below needs it empty.
  counter_text.clear();
  put_u8(kSettings + gs::kFreePlay, 1);
  run(6);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].format, kFmtFreePlayA);
  EXPECT_EQ(lines[1].format, kFmtFreePlayB);
  EXPECT_TRUE(counter_text.empty());
}

// Partner mode moves the counter from the centre to 640 x 0.25 = 160 and adds two partner lines at
// 640 x 0.75 = 480. The one quad is at 480 - 5 = 475, behind the partner lines, and outside scene
// 5 the counter keeps its full white.
TEST_F(StatusTextsTest, PartnerModeAddsTheSecondColumn) {
  put_u8(kPlayer0 + pr::kPartnerMode, 1);
  put_u32(kPlayer0 + pr::kState, 2);
  run(9);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].x, 160.0f) << "partner column factor";
  EXPECT_EQ(lines[2].format, kFmtPartnerA);
  EXPECT_EQ(lines[2].x, 480.0f);
  EXPECT_EQ(lines[3].format, kFmtPartnerB);
  EXPECT_EQ(lines[3].y, 410.0f);
  ASSERT_EQ(quad.count(), 1u) << "scene 9: only the partner column's shade";
  EXPECT_EQ(quad.call(0).farg(0), 475.0);
  EXPECT_EQ(lines[0].colour, 0xFFFFFFFFu);
}
}  // namespace

#include <cmath>

#include "game/flow/scene_table.h"
#include "tests/game/flow/flow_fakes.h"

void f_80023514(Ctx*);
void f_800236D0(Ctx*);
void f_80023AA4(Ctx*);
void f_80023ABC(Ctx*);
void f_80023B90(Ctx*);
void f_80023D08(Ctx*);

namespace {
constexpr uint32_t kScreenPrintf = 0x800A8934, kScreenQuadAdd = 0x80032EB8;
constexpr uint32_t kPlayer0 = 0x8025A520, kPlayer1 = 0x8025AA80;
constexpr uint32_t kSettings = game_settings::addr, kRecord = game_record::addr;

class CounterTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(0x801905ED, "%d");
    put_str(0x801905F0, "%d %d/%d");
    put_str(0x8019061D, "%d/%d");
  }
  uint32_t consume(uint32_t player, uint32_t kind, uint32_t variant, uint32_t commit) {
    c.r[3] = player;
    c.r[4] = kind;
    c.r[5] = variant;
    c.r[6] = commit;
    f_80023B90(&c);
    return c.r[3];
  }
  std::string text(uint32_t amount, uint32_t flag) {
    put_str(0x80700000, "untouched");
    c.r[3] = 0x80700000;
    c.r[4] = amount;
    c.r[5] = flag;
    f_80023ABC(&c);
    return get_str(0x80700000);
  }
};

TEST_F(CounterTest, ConsumeTable) {
  // Prices: start 1, continue 2, partner 5 (minus the start price: 4), partner continue 3.
  put_bytes(kSettings + 0x0E, {1, 2, 5, 3});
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
    put_u8(kSettings + 1, uint8_t(k.free_play));
    put_u16(kRecord + 0x4C, uint16_t(k.counter));
    put_u8(kRecord + 0x50, 9);
    put_u32(0x80233BDC, 0x1234);
    EXPECT_EQ(consume(k.player, k.kind, k.variant, k.commit), k.result);
    EXPECT_EQ(int16_t(R16(kRecord + 0x4C)), k.after);
    bool charged = k.after != k.counter;
    EXPECT_EQ(R8(kRecord + 0x50), charged ? 0u : 9u);
    EXPECT_EQ(R32(0x80233BDC), charged ? uint32_t(int32_t(k.after)) : 0x1234u);
  }
}

TEST_F(CounterTest, CommitMirrorsTheNewValueSignExtended) {
  put_bytes(kSettings + 0x0E, {1, 1, 1, 1});
  put_u16(kRecord + 0x4C, 0);  // a zero price on a zero counter still commits
  put_u8(kSettings + 0x0E, 0);
  EXPECT_EQ(consume(0, 0, 0, 1), 1u);
  EXPECT_EQ(R32(0x80233BDC), 0u);
  // A partner price of 0 - 1 = -1 makes the counter grow: past 32767 it wraps as 16 bits and
  // the mirror gets the sign-extended value.
  put_bytes(kSettings + 0x0E, {1, 0, 0, 0});
  put_u16(kRecord + 0x4C, 32767);
  EXPECT_EQ(consume(0, 1, 0, 1), 1u);
  EXPECT_EQ(int16_t(R16(kRecord + 0x4C)), -32768);
  EXPECT_EQ(R32(0x80233BDC), 0xFFFF8000u);
}

TEST_F(CounterTest, TextFormats) {
  put_u8(kSettings + 0x0E, 2);
  EXPECT_EQ(text(4, 0), "2");
  EXPECT_EQ(text(1, 0), "1/2");
  EXPECT_EQ(text(1, 1), "0 1/2");
  EXPECT_EQ(text(5, 0), "2 1/2");
  EXPECT_EQ(text(0x10004, 0), "2") << "the amount is 16 bits";
  EXPECT_EQ(text(1, 0x100), "1/2") << "the flag is a byte";
  put_u8(kSettings + 0x0E, 0);
  EXPECT_EQ(text(3, 0), "3/0") << "a zero unit: quotient 0, all remainder";
  EXPECT_EQ(text(0, 0), "0");
  c.r[3] = 0;
  c.r[4] = 5;
  f_80023ABC(&c);  // no buffer: nothing happens (a write to 0 would fault the test)
}

using SettingsDefaultsTest = GuestTest;

TEST_F(SettingsDefaultsTest, WritesTheDefaultsAndLeavesTheGaps) {
  put_bytes(kSettings, std::vector<uint8_t>(84, 0xCC));
  put_f32(0x80389DD0, 1.25f);
  put_f32(0x80389DD4, -2.5f);
  f_80023D08(&c);
  std::vector<uint8_t> want = {10, 0, 0xCC, 0xCC, 0, 0,    0,    0,    0,  0,    0,    2,
                               1,  1, 1,    1,    1, 1,    1,    1,    1,  0xCC, 0x03, 0xE8,
                               6,  5, 5,    6,    6, 0xCC, 0xCC, 0xCC, 0,  0,    0,    5,
                               0,  0, 0,    3,    0, 0,    0,    4,    24, 0,    0x13, 0x88};
  uint32_t fb = f32_bits(1.25f), sb = f32_bits(-2.5f);
  for (int i = 0; i < 4; ++i) want[4 + i] = uint8_t(fb >> (24 - 8 * i));
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 4; ++i) want.push_back(uint8_t(sb >> (24 - 8 * i)));
  want.insert(want.end(), {0, 1, 1, 1});
  EXPECT_EQ(get_bytes(kSettings, 84), want);
  EXPECT_EQ(c.r[3], 1u);
}

using BootSceneTest = GuestTest;

TEST_F(BootSceneTest, CopiesTheStartTimeAndRequestsSceneFour) {
  put_f32(0x80389D84, 0.5f);
  c.f[1][0] = 99.0;
  f_80023AA4(&c);
  EXPECT_EQ(RF32(kRecord + 0x2C), 0.5f);
  EXPECT_EQ(c.r[3], 4u);
}

class ChangeTextsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x803888C4, 640.0f);  // view width
    put_f32(0x80389D90, 0.5f);    // x0 factor
    put_f32(0x80389D8C, 100.0f);  // y
    put_f32(0x80389D94, 0.25f);   // side offset factor
    put_f32(0x80389D98, 255.0f);  // alpha numerator
    put_f32(0x80389D9C, 44.0f);   // alpha divisor
    put_f32(0x80389DA0, 1.5f);
    put_f32(0x80389D84, 0.0f);
  }
  Fake printf_{kScreenPrintf};
};

TEST_F(ChangeTextsTest, ALevelChangeShowsFortyFiveFadingFrames) {
  put_u32(kPlayer0 + 0x18, 1);
  put_u32(0x80388AB8, 3);
  for (int i = 0; i < 47; ++i) f_80023514(&c);
  ASSERT_EQ(printf_.count(), 45u);
  const FakeCall& first = printf_.call(0);
  EXPECT_EQ(first.arg(0), 4u);
  EXPECT_EQ(first.arg(1), 0xFFFF0000u) << "n = 44: full alpha, red";
  EXPECT_EQ(first.arg(2), 17u);
  EXPECT_EQ(first.arg(3), 0x8019058Au);
  EXPECT_EQ(first.arg(4), 4u) << "level counted from 1";
  EXPECT_EQ(first.farg(0), 160.0) << "player 0 left of x0";
  EXPECT_EQ(first.farg(1), 100.0);
  EXPECT_EQ(first.farg(2), 1.5);
  // n = 22: 255 * 22 / 44 = 127.5 rounds to even 128.
  EXPECT_EQ(printf_.call(22).arg(1) >> 24, 128u);
  EXPECT_EQ(printf_.call(44).arg(1), 0x00FF0000u) << "last frame n = 0";
  EXPECT_EQ(R32(0x80388860), 0u);
}

TEST_F(ChangeTextsTest, PlayerOneRightSideRestartAndIdlePlayers) {
  put_u32(kPlayer1 + 0x18, 2);
  put_u32(0x80388ABC, 1);
  f_80023514(&c);
  ASSERT_EQ(printf_.count(), 1u);
  EXPECT_EQ(printf_.call(0).arg(1), 0xFF0000FFu);
  EXPECT_EQ(printf_.call(0).farg(0), 480.0);
  for (int i = 0; i < 10; ++i) f_80023514(&c);
  put_u32(0x80388ABC, 2);
  f_80023514(&c);
  EXPECT_EQ(int32_t(R32(0x80388864)), 44) << "a second change restarts the countdown";
  EXPECT_EQ(printf_.calls().back().arg(4), 3u);

  // A change while the player is out of play is noticed once it plays again.
  put_u32(kPlayer0 + 0x18, 0);
  put_u32(0x80388AB8, 4);
  size_t before = printf_.count();
  f_80023514(&c);
  EXPECT_EQ(R32(0x80388868), 0u);
  put_u32(kPlayer0 + 0x18, 1);
  put_u32(kPlayer1 + 0x18, 0);
  f_80023514(&c);
  EXPECT_EQ(printf_.count(), before + 2);
  EXPECT_EQ(printf_.calls().back().arg(4), 5u);
  EXPECT_EQ(int32_t(R32(0x80388860)), 44);
}

class StatusTextsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x803888C4, 640.0f);
    put_f32(0x80389D90, 0.5f);
    put_f32(0x80389DB4, 0.25f);
    put_f32(0x80389DCC, 0.75f);
    put_f32(0x80389DB0, 400.0f);
    put_f32(0x80389DC8, 10.0f);
    put_f32(0x80389DB8, 5.0f);
    put_f32(0x80389DBC, 6.0f);
    put_f32(0x80389DC0, 70.0f);
    put_f32(0x80389DC4, 30.0f);
    put_f32(0x80389D88, 1.0f);
    put_f32(0x80389D84, 0.0f);
    put_str(0x801905ED, "%d");
    put_str(0x801905F0, "%d %d/%d");
    put_u8(kSettings + 0x0E, 2);
    printf_.body([this](Ctx* t) {
      lines.push_back({t->r[3], t->r[4], t->r[5], t->r[6], float(t->f[1][0]), float(t->f[2][0])});
      if (t->r[6] == 0x801905F9) counter_text = get_str(t->r[7]);
    });
  }
  void run(uint32_t scene) {
    put_u32(kCurrentScene, scene);
    f_800236D0(&c);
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

TEST_F(StatusTextsTest, SkippedScenesAndTheHoldByte) {
  struct Case {
    uint32_t scene, hold, off;
  };
  for (Case k : {Case{4, 0, 0}, Case{7, 1, 0}, Case{5, 1, 0}, Case{6, 0, 1}}) {
    SCOPED_TRACE(k.scene);
    put_u8(kRecord + 0x2A, uint8_t(k.hold));
    put_u32(0x80388D38, k.off);
    run(k.scene);
    EXPECT_EQ(printf_.count(), 0u);
    EXPECT_EQ(R8(kRecord + 0x2A), 0u);
  }
}

TEST_F(StatusTextsTest, CounterLinesOutsidePlay) {
  put_u16(kRecord + 0x4C, 5);
  put_u8(kRecord + 0x2A, 2);
  run(6);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].format, 0x801905E5u);
  EXPECT_EQ(lines[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(lines[0].layout, 17u);
  EXPECT_EQ(lines[0].font, 4u);
  EXPECT_EQ(lines[0].x, 320.0f);
  EXPECT_EQ(lines[0].y, 390.0f);
  EXPECT_EQ(lines[1].format, 0x801905F9u);
  EXPECT_EQ(lines[1].y, 410.0f);
  EXPECT_EQ(counter_text, "2 1/2");
  EXPECT_EQ(quad.count(), 0u);
  EXPECT_EQ(R8(kRecord + 0x2A), 2u) << "not changed on the printing path";

  put_u16(kRecord + 0x4C, 1);
  run(6);
  EXPECT_EQ(counter_text, "0 1/2") << "the status line always uses the mixed form";
}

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
    put_u32(kPlayer0 + 0x18, k.state0);
    put_u32(kPlayer1 + 0x18, k.state1);
    put_u32(0x80388938, k.play_state);
    size_t quads = quad.count();
    run(5);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].colour, k.colour);
    EXPECT_EQ(lines[0].layout, k.layout);
    EXPECT_EQ(quad.count() - quads, k.shade ? 1u : 0u);
  }
  const FakeCall& q = quad.call(0);
  EXPECT_EQ(q.arg(0), 0x7F000000u);
  EXPECT_EQ(q.arg(1), 0x7F000000u);
  EXPECT_EQ((std::vector<double>{q.farg(0), q.farg(1), q.farg(2), q.farg(3)}),
            (std::vector<double>{315, 394, 70, 30}));

  lines.clear();
  counter_text.clear();
  put_u8(kSettings + 1, 1);
  run(6);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].format, 0x801905DBu);
  EXPECT_EQ(lines[1].format, 0x801905E0u);
  EXPECT_TRUE(counter_text.empty());
}

TEST_F(StatusTextsTest, PartnerModeAddsTheSecondColumn) {
  put_u8(kPlayer0 + 0x32, 1);
  put_u32(kPlayer0 + 0x18, 2);
  run(9);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].x, 160.0f) << "partner column factor";
  EXPECT_EQ(lines[2].format, 0x801905FCu);
  EXPECT_EQ(lines[2].x, 480.0f);
  EXPECT_EQ(lines[3].format, 0x80190604u);
  EXPECT_EQ(lines[3].y, 410.0f);
  ASSERT_EQ(quad.count(), 1u) << "scene 9: only the partner column's shade";
  EXPECT_EQ(quad.call(0).farg(0), 475.0);
  EXPECT_EQ(lines[0].colour, 0xFFFFFFFFu);
}
}  // namespace

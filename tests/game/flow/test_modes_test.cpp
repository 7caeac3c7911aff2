#include "game/flow/game_mode.h"
#include "game/flow/scene_table.h"
#include "tests/game/flow/flow_fakes.h"

void f_8005C3B8(Ctx*);
void f_8005C3F0(Ctx*);
void f_8005C468(Ctx*);

namespace {
constexpr uint32_t kPlaySceneDraw = 0x8002DCFC, kPlaySceneEnter = 0x8002BDF8,
                   kPlayScenePreload = 0x8002BD78, kPlaySceneUpdate = 0x8002C47C,
                   kSharedLoad = 0x80013858, kDraw2dFlush = 0x80017D40,
                   kPlayerChangeTexts = 0x80023514, kOverlay2dDrawB = 0x80032900,
                   kScreenQuadsReset = 0x800328D4, kTimedOverlayUpdate = 0x80033BE8,
                   kControllerIsActive = 0x80034498, kFrameBegin = 0x80043560,
                   kFrameEnd = 0x800436C4, kInputUpdate = 0x80044DA0, kPushLine = 0x80046E70,
                   kCursorDraw = 0x80056F1C, kDebugPrint = 0x8007FF2C, kPlayerStart = 0x80086A30,
                   kSoundUnload = 0x800A7100, kMovieStart = 0x800AAD84, kSessionStart = 0x800AAE7C,
                   kCullMode = 0x800D8078;

using TableEntryTest = GuestTest;

TEST_F(TableEntryTest, BoundsOfThePointerTable) {
  put_u32(0x80700000, 0x80700100);
  put_u32(0x80700004, 3);
  put_words(0x80700100, {11, 22, 33});
  struct Case {
    uint32_t table;
    int32_t n;
    uint32_t want;
  };
  for (Case k : {Case{0x80700000, 0, 11}, Case{0x80700000, 2, 33}, Case{0x80700000, 3, 0},
                 Case{0x80700000, -1, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(k.n);
    put_u32(0x80388C18, k.table);
    c.r[3] = uint32_t(k.n);
    f_8005C3B8(&c);
    EXPECT_EQ(c.r[3], k.want);
  }
}

using IdleModeTest = GuestTest;

TEST_F(IdleModeTest, AccumulatesPrintsByPeriodAndEndsPastTheEndTime) {
  put_f32(0x8038A830, 1.0f);  // period
  put_f32(0x8038A834, 2.0f);  // end
  Fake print(kDebugPrint);
  std::vector<uint32_t> results;
  for (int i = 0; i < 5; ++i) {
    c.f[1][0] = 0.75;
    f_8005C3F0(&c);
    results.push_back(c.r[3]);
  }
  // Totals 0.75, 1.5, 2.25, ...: the end is passed on the third frame.
  EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 0, 0, 0}));
  ASSERT_EQ(print.count(), 2u);  // at 1.5 (mark 0) and 3.0 (mark 1.5)
  EXPECT_EQ(print.call(0).farg(0), 1.5);
  EXPECT_EQ(RF32(0x80388C4C), 3.0f);
  EXPECT_EQ(RF32(0x80388C48), 3.75f);
}

TEST_F(IdleModeTest, ExactlyTheEndTimeKeepsRunning) {
  put_f32(0x8038A830, 100.0f);
  put_f32(0x8038A834, 2.0f);
  c.f[1][0] = 2.0;
  f_8005C3F0(&c);
  EXPECT_EQ(c.r[3], 1u);
}

class SessionModeTest : public GuestTest {
 protected:
  void run(float dt = 0.5f) {
    c.f[1][0] = dt;
    f_8005C468(&c);
  }
  FakeSet n{kPlaySceneDraw,      kPlaySceneEnter,    kPlayScenePreload, kSharedLoad,
            kDraw2dFlush,        kPlayerChangeTexts, kOverlay2dDrawB,   kScreenQuadsReset,
            kTimedOverlayUpdate, kFrameBegin,        kFrameEnd,         kInputUpdate,
            kPushLine,           kCursorDraw,        kDebugPrint,       kPlayerStart,
            kSoundUnload,        kMovieStart,        kSessionStart,     kCullMode};
  Fake update{kPlaySceneUpdate, [this](Ctx* t) { t->r[3] = update_result; }};
  Fake active{kControllerIsActive, [this](Ctx* t) { t->r[3] = t->r[3] == 0 ? active0 : active1; }};
  uint32_t update_result = 0, active0 = 1, active1 = 0;
};

TEST_F(SessionModeTest, FirstCallOnlySetsUp) {
  put_u32(0x80388210, 1);
  put_u32(0x80388C20, 2);
  put_u8(kSecondPlayerSeen, 1);
  run();
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(calls_among({kPlayScenePreload, kMovieStart, kSessionStart, kPlaySceneEnter, kCullMode,
                         kPlayerStart, kSharedLoad, kPlaySceneUpdate, kFrameBegin}),
            (std::vector<uint32_t>{kPlayScenePreload, kMovieStart, kSessionStart, kPlaySceneEnter,
                                   kCullMode, kPlayerStart, kSharedLoad}));
  EXPECT_EQ(R32(game_record::addr + game_record::selector_a), 1u);
  EXPECT_EQ(R32(game_record::addr + game_record::selector_b), 2u);
  EXPECT_EQ(n[kMovieStart].call(0).arg(0), game_record::addr);
  const FakeCall& s = n[kSessionStart].call(0);
  EXPECT_EQ((std::vector<uint32_t>{s.arg(0), s.arg(1), s.arg(2), s.arg(3)}),
            (std::vector<uint32_t>{1, 2, 0, 0}));
  const FakeCall& r = n[kSharedLoad].call(0);
  EXPECT_EQ(r.arg(0), 0x801EC8A0u + 128 + 1620 + 1080);
  EXPECT_EQ(r.arg(1), 0x801EC8A0u);
  EXPECT_EQ(r.arg(2), 1620u);
  EXPECT_EQ(r.arg(3), kGameStarted);
  EXPECT_EQ(r.arg(4), 0u);
  EXPECT_EQ(R8(kGameStarted), 1u);
  EXPECT_EQ(R8(kSecondPlayerSeen), 0u);
  EXPECT_EQ(R8(0x80388C50), 1u);
}

TEST_F(SessionModeTest, UpdateResultsThatKeepOrEndTheMode) {
  put_str(0x80197910, "frontend");
  std::string pushed;
  n[kPushLine].body([&](Ctx* t) { pushed = get_str(t->r[3]); });
  struct Case {
    uint32_t v;
    uint32_t result;
    uint32_t message;  // 0 = none
  };
  for (Case k : {Case{0, 1, 0}, Case{16, 1, 0}, Case{1, 0, 0x801978D4}, Case{2, 0, 0x801978A7},
                 Case{4, 0, 0x801978A7}, Case{8, 0, 0x801978C7}, Case{9, 0, 0x801978C7},
                 Case{3, 0, 0x801978A7}}) {
    SCOPED_TRACE(k.v);
    put_u8(0x80388C50, 1);
    update_result = k.v;
    pushed.clear();
    size_t prints = n[kDebugPrint].count(), ends = n[kFrameEnd].count();
    run();
    EXPECT_EQ(c.r[3], k.result);
    EXPECT_EQ(n[kFrameEnd].count(), ends + 1) << "the frame is drawn on the ending call too";
    EXPECT_EQ(n[kDebugPrint].count(), prints + (k.message ? 1 : 0));
    if (k.message) {
      EXPECT_EQ(n[kDebugPrint].calls().back().arg(0), k.message);
    }
    EXPECT_EQ(pushed, k.result == 0 ? "frontend" : "");
    EXPECT_EQ(R8(0x80388C50), k.result == 0 ? 0u : 1u);
  }
}

TEST_F(SessionModeTest, RunningFrameOrderClocksAndCursors) {
  put_u8(0x80388C50, 1);
  put_f64(game_record::addr, 1.0);
  put_f32(game_record::addr + game_record::scene_time, 2.0f);
  put_u32(0x801EE8A0, 100);
  put_u32(0x801EE8A4, uint32_t(-5));
  run(0.5f);
  EXPECT_EQ(RF64(game_record::addr), 1.5);
  EXPECT_EQ(RF32(game_record::addr + game_record::scene_time), 2.5f);
  EXPECT_EQ(
      calls_among({kScreenQuadsReset, kInputUpdate, kTimedOverlayUpdate, kPlaySceneUpdate,
                   kFrameBegin, kPlaySceneDraw, kPlayerChangeTexts, kCursorDraw, kDraw2dFlush,
                   kOverlay2dDrawB, kFrameEnd}),
      (std::vector<uint32_t>{kScreenQuadsReset, kInputUpdate, kTimedOverlayUpdate, kPlaySceneUpdate,
                             kFrameBegin, kPlaySceneDraw, kPlayerChangeTexts, kCursorDraw,
                             kDraw2dFlush, kOverlay2dDrawB, kFrameEnd}));
  ASSERT_EQ(n[kCursorDraw].count(), 1u) << "only the active controller";
  EXPECT_EQ(n[kCursorDraw].call(0).farg(0), 100.0);
  EXPECT_EQ(n[kCursorDraw].call(0).farg(1), -5.0);
  EXPECT_EQ(n[kDraw2dFlush].call(0).arg(0), 1u);

  EXPECT_EQ(R8(kSecondPlayerSeen), 0u);
  put_u32(0x80221848, 1);
  run();
  put_u32(0x80221848, 0);
  run();
  EXPECT_EQ(R8(kSecondPlayerSeen), 1u) << "stays set for the rest of the mode";
}
}  // namespace

/*
 * Checks a table lookup and two run-mode steps against guest memory, with the game routines around
 * them replaced by fakes. A test writes the words that the code reads, calls it, then checks the
 * returned value, the memory left behind and the order of the faked calls. For the mode steps a
 * result of 1 keeps the mode running and 0 ends it. The session step keeps its progress in a ready
 * byte: a call that finds it 0 sets the mode up, one that finds it 1 runs a frame, so tests of a
 * running frame set it first.
 */
#include "game/flow/main_module_modes.h"

#include "game/definitions/subdefs.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay_pass.h"
#include "game/draw2d/screen_lists.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_frame.h"
#include "game/play/player_start.h"
#include "game/play/session_start.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/shared_resources.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/debug_print.h"
#include "game/system/file_sets.h"
#include "game/system/resource_sets.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "sdk/gx/gx.h"
#include "tests/game/flow/flow_fakes.h"

namespace {
using namespace flow;
// These addresses serve twice: as the list of routines to fake and as the expected values when
// call orders are compared.
constexpr uint32_t kPlaySceneDraw = scenes::play_scene_draw,
                   kPlaySceneEnter = scenes::play_scene_enter,
                   kPlayScenePreload = scenes::play_scene_preload,
                   kPlaySceneUpdate = scenes::play_scene_update,
                   kSharedLoad = scenes::game_shared_resources_load,
                   kDraw2dFlush = draw2d::draw2d_flush, kPlayerChangeTexts = player_change_texts,
                   kOverlay2dDrawB = draw2d::overlay2d_draw_b,
                   kScreenQuadsReset = draw2d::screen_quads_reset,
                   kTimedOverlayUpdate = video::aim_input_update,
                   kControllerIsActive = video::controller_is_active,
                   kFrameBegin = video::frame_begin, kFrameEnd = video::frame_end,
                   kInputUpdate = video::input_update, kPushLine = sys::boot_file_push_line,
                   kCursorDraw = video::player_cursor_draw, kDebugPrint = sys::debug_print,
                   kPlayerStart = play::player_start, kSoundUnload = sound::sound_file_unload,
                   kMovieStart = play::session_movie_start, kSessionStart = play::session_start,
                   kCullMode = gx::GXSetCullMode;

using TableEntryTest = GuestTest;

// The lookup follows the table pointer to the record array and answers 0 for a null table or an
// index outside 0 to capacity - 1. With a capacity of 3, index 2 gives 33 and index 3 must give 0;
// an answer of 44 would mean that the bound was taken as inclusive.
TEST_F(TableEntryTest, BoundsOfThePointerTable) {
  namespace sl = defs::subdef_list;
  put_u32(0x80700000 + sl::kRecords, 0x80700100);
  put_u32(0x80700000 + sl::kCapacity, 3);   // the bound of n
  put_words(0x80700100, {11, 22, 33, 44});  // 44: the word past the three
  struct Case {
    uint32_t table;
    int32_t n;
    uint32_t want;
  };
  for (Case k : {Case{0x80700000, 0, 11}, Case{0x80700000, 2, 33}, Case{0x80700000, 3, 0},
                 Case{0x80700000, -1, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(k.n);
    // The pointer itself changes per case, so the last case reaches the null check with an index
    // that would otherwise be valid.
    put_u32(defs::kSubdefList, k.table);
    EXPECT_EQ(table_entry_get(&c, k.n), k.want);
  }
}

using IdleModeTest = GuestTest;

// The step goes on adding time and printing after it has returned 0, so the sums can be followed
// over five calls: 0.75, 1.5, 2.25, 3.0, 3.75. At 2.25 just 0.75 has passed since the mark at 1.5,
// so nothing prints; at 3.0 the gap is 1.5 and the mark moves. These values are exact in binary
// floating point, which is why plain equality works.
TEST_F(IdleModeTest, AccumulatesPrintsByPeriodAndEndsPastTheEndTime) {
  put_f32(kIdlePeriod, 1.0f);
  put_f32(kIdleEnd, 2.0f);
  Fake print(sys::debug_print);
  std::vector<uint32_t> results;
  for (int i = 0; i < 5; ++i) results.push_back(idle_test_mode_step(&c, 0.75f));
  // Totals 0.75, 1.5, 2.25, ...: the end is passed on the third frame.
  EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 0, 0, 0}));
  ASSERT_EQ(print.count(), 2u);  // at 1.5 (mark 0) and 3.0 (mark 1.5)
  EXPECT_EQ(print.call(0).farg(0), 1.5);
  EXPECT_EQ(print.call(0).arg(0), kIdleFormat);
  EXPECT_EQ(RF32(kIdleMark), 3.0f);
  EXPECT_EQ(RF32(kIdleTotal), 3.75f);
}

// Both limits are passed only when exceeded: a total of exactly the end time keeps running, and
// exactly one period since the mark prints nothing.
TEST_F(IdleModeTest, ExactlyTheEndTimeOrThePeriodIsNotPast) {
  put_f32(kIdlePeriod, 2.0f);
  put_f32(kIdleEnd, 2.0f);
  Fake print(sys::debug_print);
  EXPECT_EQ(idle_test_mode_step(&c, 2.0f), 1u);
  EXPECT_EQ(print.count(), 0u);
  EXPECT_EQ(RF32(kIdleMark), 0.0f);
}

TEST_F(IdleModeTest, ExactlyOnePeriodDoesNotPrintYet) {
  put_f32(kIdlePeriod, 1.0f);
  put_f32(kIdleEnd, 9.0f);
  Fake print(sys::debug_print);
  idle_test_mode_step(&c, 1.0f);
  EXPECT_EQ(print.count(), 0u);
  // This brings the total to 1.25, a quarter past the period since the mark at 0, and that is what
  // prints.
  idle_test_mode_step(&c, 0.25f);
  EXPECT_EQ(print.count(), 1u);
}

// Fakes the routines around the session step so that it runs without real scene, video or sound
// work. The two routines whose answers steer the step have their own fakes with settable results.
class SessionModeTest : public GuestTest {
 protected:
  uint32_t run(float dt = 0.5f) { return result = session_test_mode_step(&c, dt); }
  uint32_t result = 0;
  FakeSet n{kPlaySceneDraw,      kPlaySceneEnter,    kPlayScenePreload, kSharedLoad,
            kDraw2dFlush,        kPlayerChangeTexts, kOverlay2dDrawB,   kScreenQuadsReset,
            kTimedOverlayUpdate, kFrameBegin,        kFrameEnd,         kInputUpdate,
            kPushLine,           kCursorDraw,        kDebugPrint,       kPlayerStart,
            kSoundUnload,        kMovieStart,        kSessionStart,     kCullMode};
  Fake update{kPlaySceneUpdate, [this](Ctx* t) { t->r[3] = update_result; }};
  // Argument and answer share r3: the body reads the controller index from it, then overwrites it
  // with that controller's setting. By default controller 0 is active and controller 1 is not.
  Fake active{kControllerIsActive, [this](Ctx* t) { t->r[3] = t->r[3] == 0 ? active0 : active1; }};
  uint32_t update_result = 0, active0 = 1, active1 = 0;
};

// Set-up returns 1 like a running frame, so the caller simply calls again. The update and
// frame-begin routines are in the filter but not in the expected list, which proves that this call
// starts no frame.
TEST_F(SessionModeTest, FirstCallOnlySetsUp) {
  put_u32(kModeNumberA, 1);
  put_u32(kModeNumberB, 2);
  // Stands for a value left by an earlier session, which set-up has to clear.
  put_u8(kSecondPlayerSeen, 1);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(calls_among({kPlayScenePreload, kMovieStart, kSessionStart, kPlaySceneEnter, kCullMode,
                         kPlayerStart, kSharedLoad, kPlaySceneUpdate, kFrameBegin}),
            (std::vector<uint32_t>{kPlayScenePreload, kMovieStart, kSessionStart, kPlaySceneEnter,
                                   kCullMode, kPlayerStart, kSharedLoad}));
  EXPECT_EQ(R32(kGameRecord + game_record::kSelectorA), 1u);
  EXPECT_EQ(R32(kGameRecord + game_record::kSelectorB), 2u);
  EXPECT_EQ(n[kMovieStart].call(0).arg(0), kGameRecord);
  const FakeCall& s = n[kSessionStart].call(0);
  EXPECT_EQ((std::vector<uint32_t>{s.arg(0), s.arg(1), s.arg(2), s.arg(3)}),
            (std::vector<uint32_t>{1, 2, 0, 0}));
  // The offsets in the first argument fit a record size of 540 bytes: 3 x 540 = 1620 for the first
  // number and 2 x 540 = 1080 for the second, with 128 added to reach the name.
  const FakeCall& r = n[kSharedLoad].call(0);
  // The file-set record of selection (1, 2): the table's record 3 x 1 + 2, its shared-set name.
  EXPECT_EQ(r.arg(0), sys::kFileSetTable + 128 + 1620 + 1080);
  EXPECT_EQ(r.arg(1), sys::kFileSetTable);
  EXPECT_EQ(r.arg(2), 1620u);
  EXPECT_EQ(r.arg(3), kGameStarted);
  EXPECT_EQ(r.arg(4), 0u);
  EXPECT_EQ(R8(kGameStarted), 1u);
  EXPECT_EQ(R8(kSecondPlayerSeen), 0u);
  EXPECT_EQ(R8(kSessionModeReady), 1u);
}

TEST_F(SessionModeTest, UpdateResultsThatKeepOrEndTheMode) {
  put_str(kFrontEndModeName, "frontend");
  std::string pushed;
  // The pushed line is copied out of guest memory inside the call, while r3 still holds its
  // address.
  n[kPushLine].body([&](Ctx* t) { pushed = get_str(t->r[3]); });
  struct Case {
    uint32_t v;
    uint32_t result;
    uint32_t message;  // 0 = none
  };
  // The result is read as bits with a priority: 8 wins over 1 (9 is a quit) and 2 wins over 1 (3
  // is a miss). A value of 16 does not end the mode, so being non-zero is not enough.
  for (Case k :
       {Case{0, 1, 0}, Case{16, 1, 0}, Case{1, 0, kSessionEndClear}, Case{2, 0, kSessionEndMiss},
        Case{4, 0, kSessionEndMiss}, Case{8, 0, kSessionEndQuit}, Case{9, 0, kSessionEndQuit},
        Case{3, 0, kSessionEndMiss}}) {
    SCOPED_TRACE(k.v);
    // An ending case clears the ready byte; without raising it again the next case would run
    // set-up instead of a frame.
    put_u8(kSessionModeReady, 1);
    update_result = k.v;
    pushed.clear();
    size_t prints = n[kDebugPrint].count(), ends = n[kFrameEnd].count();
    EXPECT_EQ(run(), k.result);
    EXPECT_EQ(n[kFrameEnd].count(), ends + 1) << "the frame is drawn on the ending call too";
    EXPECT_EQ(n[kDebugPrint].count(), prints + (k.message ? 1 : 0));
    if (k.message) {
      EXPECT_EQ(n[kDebugPrint].calls().back().arg(0), k.message);
    }
    EXPECT_EQ(pushed, k.result == 0 ? "frontend" : "");
    EXPECT_EQ(R8(kSessionModeReady), k.result == 0 ? 0u : 1u);
  }
}

TEST_F(SessionModeTest, RunningFrameOrderClocksAndCursors) {
  put_u8(kSessionModeReady, 1);
  put_f64(kGameRecord + game_record::kRunTime, 1.0);
  put_f32(kGameRecord + game_record::kSceneTime, 2.0f);
  put_u32(video::kPlayerAimRecords + video::aim_record::kX, 100);
  // Stored through an unsigned word but read as signed: the cursor must be drawn at -5.0, not at a
  // huge positive number.
  put_u32(video::kPlayerAimRecords + video::aim_record::kY, uint32_t(-5));
  run(0.5f);
  EXPECT_EQ(RF64(kGameRecord + game_record::kRunTime), 1.5);
  EXPECT_EQ(RF32(kGameRecord + game_record::kSceneTime), 2.5f);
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
  // The second controller alone active: its cursor is drawn.
  active0 = 0;
  active1 = 1;
  run(0.5f);
  ASSERT_EQ(n[kCursorDraw].count(), 2u);
  EXPECT_EQ(n[kCursorDraw].call(1).arg(0), 1u);
  active0 = 1;
  active1 = 0;

  // Controller 1 was active in the run before, yet the byte is still 0: it follows the connected
  // word of the second controller record, not the active answer.
  EXPECT_EQ(R8(kSecondPlayerSeen), 0u);
  const uint32_t second = video::kControllerRecords + video::controller_record::kSize;
  put_u32(second + video::controller_record::kConnected, 1);
  run();
  put_u32(second + video::controller_record::kConnected, 0);
  run();
  EXPECT_EQ(R8(kSecondPlayerSeen), 1u) << "stays set for the rest of the mode";
}

}  // namespace

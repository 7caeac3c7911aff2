/*
 * Drives the stage object through results, creation, destruction and per-frame update by writing
 * its fields straight into emulated memory and reading them back after each call. Routines the
 * stage code calls are replaced by fakes, which record arguments, supply return values and log
 * into one shared call order. Fixtures build on each other: the lifecycle fixture writes the label
 * strings, and the create and update fixtures add their own constants and fakes on top. Table
 * cases share one object, so a loop must reset whatever the previous case changed, and a fake
 * declared inside a loop gives that case its own call record.
 */
#include "game/stages/stage9.h"

#include <string>
#include <vector>

#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/play/session_timeline.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage9_slots.h"
#include "game/stages/stage9_spawn.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "tests/game/stages/stage9_stage_fixture.h"

namespace {
using namespace stage9_stage_test;
using stage_test::shoot_at;
namespace mr = sys::media_record;
namespace rw = stages::stage_setup_row;
namespace pr = play::player_record;
namespace ar = video::aim_record;

// Result rows lie back to back from the start of the setup record, so line(3) begins three row
// sizes in and a read of four row sizes from line(4) covers rows 4 to 7.
uint32_t line(uint32_t n) { return stages::kStageSetupRecord + n * rw::kSize; }
// The two media records sit next to each other inside the stage object, so p must be 0 or 1.
uint32_t movie(uint32_t p) { return kObj + so::kMovie + p * mr::kSize; }

// Writes the three labels that the results rows copy. Derived fixtures have to run this SetUp
// before adding their own values.
class Stage9LifecycleTest : public Stage9StageFixture {
 protected:
  void SetUp() override {
    Stage9StageFixture::SetUp();
    // The three texts differ, so a row filled from the wrong label address fails its string check.
    put_str(stages::kStage9LabelPoints, "PTS");
    put_str(stages::kStage9LabelLanded, "LANDED");
    put_str(stages::kStage9LabelTotal, "TOTAL");
  }
};

// ---- Results ----

TEST_F(Stage9LifecycleTest, TheResultsHoldThePointsTheLandingBonusAndTheTotals) {
  // Checks the fill as a whole: points in row 0, landing bonus in row 1, an empty row 2, totals in
  // row 3, and then the object load whose result the fill hands back.
  struct Case {
    const char* name;
    // Flag 1 stands for player 0, flag 2 for player 1 and 4 for the shared score.
    uint8_t flags;
    uint16_t landed0, landed1;
    // Low bytes expected as the first two arguments of the object load: 1 and 2 when both play, 4
    // and 0 for the shared score.
    uint32_t col0, col1;
  };
  const Case cases[] = {
      {"both players", 3, 3, 7, 1, 2},
      {"no landings", 1, 0, 0, 1, 0},
      {"shared score", 4, 5, 0, 4, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A non-zero pattern makes the later zero checks meaningful: rows 2 and 4 to 7 can only read
    // as zero if the fill cleared them.
    mem_fill(stages::kStageSetupRecord, 0xA5, stages::kStageSetupRecordSize);
    // Scores are written again for every case because the fill adds the bonus in place; the first
    // case leaves 1150 and 2350 behind.
    put_u32(kObj + so::kScore, 1000);
    put_u32(kObj + so::kScore + 4, 2000);
    put_u16(kObj + so::kLandedCount, k.landed0);
    put_u16(kObj + so::kLandedCount + 2, k.landed1);
    put_u8(kObj + so::kPlayerFlags, k.flags);
    Fake load(stages::stage_setup_object_load);
    // The load answers -1 and the fill must return the same -1, which shows that the result is
    // passed on.
    load.returns(uint32_t(-1));
    EXPECT_EQ(stages::stage9_fill_results(&c), -1);
    // A landing is worth 50. With 3 and 7 landings the bonuses are 150 and 350, so the totals
    // become 1150 and 2350.
    const int32_t b0 = 50 * k.landed0, b1 = 50 * k.landed1;
    EXPECT_EQ(get_str(line(0)), "PTS");
    EXPECT_EQ(RS32(line(0) + rw::kP0Points), 1000);
    EXPECT_EQ(RS32(line(0) + rw::kP1Points), 2000);
    EXPECT_EQ(get_str(line(1)), "LANDED");
    EXPECT_EQ(RS32(line(1) + rw::kUnitPoints), 50);
    EXPECT_EQ(RS32(line(1) + rw::kP0Count), k.landed0);
    EXPECT_EQ(RS32(line(1) + rw::kP0Points), b0);
    EXPECT_EQ(RS32(line(1) + rw::kP1Count), k.landed1);
    EXPECT_EQ(RS32(line(1) + rw::kP1Points), b1);
    // Row 2 is a blank spacer, yet it still counts towards the four rows reported at
    // kResultRowCount.
    EXPECT_EQ(get_bytes(line(2), rw::kSize), std::vector<uint8_t>(rw::kSize, 0));
    EXPECT_EQ(get_str(line(3)), "TOTAL");
    EXPECT_EQ(RS32(line(3) + rw::kP0Points), 1000 + b0);
    EXPECT_EQ(RS32(line(3) + rw::kP1Points), 2000 + b1);
    // The total row carries points only; its count column stays zero even when there were
    // landings.
    EXPECT_EQ(RS32(line(3) + rw::kP0Count), 0);
    EXPECT_EQ(get_bytes(line(4), 4 * rw::kSize), std::vector<uint8_t>(4 * rw::kSize, 0));
    EXPECT_EQ(RS32(kObj + so::kScore), 1000 + b0) << "the destroy pays the bonus out too";
    EXPECT_EQ(RS32(kObj + so::kScore + 4), 2000 + b1);
    EXPECT_EQ(R8(stages::kResultRowCount), 4u);
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(load.call(0).arg(0) & 0xFF, k.col0);
    EXPECT_EQ(load.call(0).arg(1) & 0xFF, k.col1);
    EXPECT_EQ(load.call(0).arg(2) & 0xFF, 0u);
  }
}

// ---- Create ----

class Stage9CreateTest : public Stage9LifecycleTest {
 protected:
  void SetUp() override {
    Stage9LifecycleTest::SetUp();
    // A zero pointer word is the precondition for building. With any object already there, create
    // skips straight to setting the ready flag.
    put_u32(stages::kStage9Object, 0);
    // The object's memory starts dirty, so fields that read as zero afterwards prove that create
    // clears the allocation.
    mem_fill(kObj, 0xA5, so::kSize);
    mem_fill(stages::kStage9RowParams, 0, 7 * pa::kSize);
    put_f32(stages::kImgS9TimeStart, 90.0f);
    // 255 is neither 0 nor 1, so a later 1 must have been written by create.
    put_u8(scenes::kStageRunning, 255);
    // Handing out kObj makes the new object land where the helpers row(), thrown() and movie()
    // look for it.
    fakes[sys::mem_alloc].returns(kObj);
    fakes[sys::build_resource_path].returns(1);
    // The handle is 0x60 plus the third argument, which is the player number here. Player 0 gets
    // 0x60 and player 1 gets 0x61, so swapped texture words would show.
    fakes[draw2d::texture_load_alt].body([](Ctx* t) { t->r[3] = 0x60 + t->r[5]; });
    fakes[draw2d::texture_load].returns(0x99);
    fakes.add({sys::wait_idle_frames, effects::effect_lists_configure,
               sys::texture_attach_movie_checked, sound::sound_play_cue});
    // Default for these tests: no partner mode and both players in state 1, which yields flags 3.
    players(0, 1, 1);
  }
  // Writes the inputs of the flag choice. State 1 counts as playing, while 0, 2 and 3 do not; with
  // partner mode set to 1 the result is 4 even when both states are 2. The mode byte is written to
  // the first player's record only.
  void players(uint8_t partner, int32_t state0, int32_t state1) {
    put_u8(play::kPlayerTable + pr::kPartnerMode, partner);
    put_u32(play::kPlayerTable + pr::kState, uint32_t(state0));
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, uint32_t(state1));
  }
};

// Covers the full path with both players present, from the allocation to the last wait, checking
// the stored fields first, then the arguments of each kind of call, and finally their order.
TEST_F(Stage9CreateTest, BuildsTheObjectAndLoadsItsMoviesAndTexture) {
  stages::stage9_create(&c);
  EXPECT_EQ(R32(stages::kStage9Object), kObj);
  EXPECT_EQ(fakes[sys::mem_alloc].call(0).arg(0), so::kSize);
  // Destroy hands the same 5 to mem_free, so the two values must change together.
  EXPECT_EQ(fakes[sys::mem_alloc].call(0).arg(1), 5u);
  EXPECT_EQ(R8(kObj + so::kPlayerFlags), 3u);
  // Seven rows get their params: where an eighth row's word would lie (object 24's first
  // word) only the owner byte is set.
  EXPECT_EQ(R32(row(7) + sr::kParams) & 0x00FFFFFFu, 0u);
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(R32(row(i) + sr::kParams), params(i));
  // Owner -1 marks a thrown object as free. Clearing alone would leave owner 0, which reads as an
  // object belonging to player 0, so create must set these bytes after the clear.
  for (uint32_t j = 0; j < 32; ++j) EXPECT_EQ(R8(thrown(j)), 0xFFu);
  EXPECT_EQ(R32(thrown(0) + 4), 0u) << "the object is cleared";
  EXPECT_EQ(R32(figure(3, 2)), 0u);
  EXPECT_EQ(R32(kObj + so::kMovieTexture), 0x60u);
  EXPECT_EQ(R32(kObj + so::kMovieTexture + 4), 0x61u);
  EXPECT_EQ(R32(kObj + so::kTexture), 0x99u);
  // The countdown starts from the constant in memory, 90 here, and not from a value built into
  // create.
  EXPECT_EQ(RF32(kObj + so::kTimeLeft), 90.0f);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  const Fake& open = fakes[sys::build_resource_path];
  ASSERT_EQ(open.count(), 2u);
  EXPECT_EQ(open.call(0).arg(0), stages::kStage9NameMovie0);
  EXPECT_EQ(open.call(0).arg(1), movie(0));
  EXPECT_EQ(open.call(0).arg(2), 3u);
  EXPECT_EQ(open.call(1).arg(0), stages::kStage9NameMovie1);
  EXPECT_EQ(open.call(1).arg(1), movie(1));
  const Fake& alt = fakes[draw2d::texture_load_alt];
  ASSERT_EQ(alt.count(), 2u);
  EXPECT_EQ(alt.call(0).arg(0), stages::kStage9NameMovieTexture0);
  EXPECT_EQ(alt.call(0).arg(1), movie(0));
  EXPECT_EQ(alt.call(0).arg(2), 0u);
  EXPECT_EQ(alt.call(1).arg(0), stages::kStage9NameMovieTexture1);
  EXPECT_EQ(alt.call(1).arg(2), 1u);
  const Fake& attach = fakes[sys::texture_attach_movie_checked];
  ASSERT_EQ(attach.count(), 2u);
  EXPECT_EQ(attach.call(1).arg(0), 0x61u);
  EXPECT_EQ(attach.call(1).arg(1), movie(1));
  EXPECT_EQ(attach.call(1).arg(2), 0u);
  EXPECT_EQ(attach.call(1).arg(3), 0u);
  const Fake& tex = fakes[draw2d::texture_load];
  ASSERT_EQ(tex.count(), 1u);
  EXPECT_EQ(tex.call(0).arg(0), stages::kStage9NameTexture);
  EXPECT_EQ(tex.call(0).arg(1), 3u);
  EXPECT_EQ(tex.call(0).arg(2), 0u);
  EXPECT_EQ(int32_t(tex.call(0).arg(3)), -1);
  // Create passes 7 to this call and destroy passes 0.
  EXPECT_EQ(fakes[effects::effect_lists_configure].call(0).arg(0) & 0xFF, 7u);
  const Fake& cue = fakes[sound::sound_play_cue];
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), stages::kStage9Bank);
  EXPECT_EQ(cue.call(0).arg(1), stages::kCueStage9Start);
  const uint32_t W = sys::wait_idle_frames;
  // The order matters as much as the calls. Each movie goes through open, wait, texture load and
  // attach before the next movie is opened, and the stage texture and the start cue come only
  // after both.
  const std::vector<uint32_t> order = {sys::mem_alloc,
                                       W,
                                       effects::effect_lists_configure,
                                       W,
                                       W,
                                       sys::build_resource_path,
                                       W,
                                       draw2d::texture_load_alt,
                                       sys::texture_attach_movie_checked,
                                       sys::build_resource_path,
                                       W,
                                       draw2d::texture_load_alt,
                                       sys::texture_attach_movie_checked,
                                       W,
                                       draw2d::texture_load,
                                       sound::sound_play_cue,
                                       W};
  EXPECT_EQ(fake_call_order(), order);
  for (const FakeCall& w : fakes[sys::wait_idle_frames].calls()) EXPECT_EQ(w.arg(0), 1u);
}

// The flags follow from the player records, and the flags in turn decide which movies open. The
// shared score opens both movies although its flag value is 4 and contains neither player bit.
TEST_F(Stage9CreateTest, ThePlayersDecideTheFlagsAndWhichMoviesOpen) {
  struct Case {
    const char* name;
    uint8_t partner;
    int32_t state0, state1;
    uint8_t flags;
    // Movie names in the order they are opened; empty when nobody plays.
    std::vector<uint32_t> opened;
  };
  const Case cases[] = {
      {"shared score", 1, 2, 2, 4, {stages::kStage9NameMovie0, stages::kStage9NameMovie1}},
      {"player 0 alone", 0, 1, 2, 1, {stages::kStage9NameMovie0}},
      {"player 1 alone", 0, 0, 1, 2, {stages::kStage9NameMovie1}},
      {"nobody", 0, 2, 3, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Create stored kObj here in the previous round. Without the reset it would take the
    // existing-object path and open nothing.
    put_u32(stages::kStage9Object, 0);
    players(k.partner, k.state0, k.state1);
    Fake open(sys::build_resource_path);
    open.returns(1);
    stages::stage9_create(&c);
    EXPECT_EQ(R8(kObj + so::kPlayerFlags), k.flags);
    std::vector<uint32_t> names;
    for (const FakeCall& o : open.calls()) names.push_back(o.arg(0));
    EXPECT_EQ(names, k.opened);
  }
}

// The two players fail at different points: player 0's movie does not open, so no texture is
// tried, while player 1's opens but its texture load gives 0. Neither reaches the attach call, and
// the stage still becomes ready.
TEST_F(Stage9CreateTest, AMovieThatDoesNotOpenOrLoadLeavesNoMovieTexture) {
  fakes[sys::build_resource_path].body([](Ctx* t) {
    // Only the low byte holds -1 (0x000000FF, not sign-extended), so create has to judge the
    // result as a signed byte.
    t->r[3] = t->r[3] == stages::kStage9NameMovie0 ? 0xFF : 1;  // -1 for player 0's movie
  });
  fakes[draw2d::texture_load_alt].returns(0);
  stages::stage9_create(&c);
  EXPECT_EQ(R32(kObj + so::kMovieTexture), 0u);
  EXPECT_EQ(R32(kObj + so::kMovieTexture + 4), 0u);
  ASSERT_EQ(fakes[draw2d::texture_load_alt].count(), 1u);
  EXPECT_EQ(fakes[draw2d::texture_load_alt].call(0).arg(0), stages::kStage9NameMovieTexture1);
  EXPECT_EQ(fakes[sys::texture_attach_movie_checked].count(), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
}

// Of the words tried, 2 selects texture B, while 1 and the negative -7 select the ordinary
// texture.
TEST_F(Stage9CreateTest, TheSettingWordChoosesTheStageTexture) {
  for (auto [word, name] :
       {std::pair{2, stages::kStage9NameTextureB}, std::pair{1, stages::kStage9NameTexture},
        std::pair{-7, stages::kStage9NameTexture}}) {
    SCOPED_TRACE(word);
    put_u32(stages::kStage9Object, 0);
    put_u32(play::kConditionWord, uint32_t(word));
    stages::stage9_create(&c);
    // The fixture's fake collects calls from the whole loop, so the last one belongs to the
    // current word.
    EXPECT_EQ(fakes[draw2d::texture_load].calls().back().arg(0), name);
  }
}

// Both early exits still set the ready flag to 1. The first half has an object in place and must
// not allocate; the second gets 0 from the allocator and must stop right there.
TEST_F(Stage9CreateTest, AnExistingObjectOrAFailedAllocationOnlySetsTheReadyFlag) {
  // An address other than kObj, so that an overwritten pointer could not go unnoticed.
  put_u32(stages::kStage9Object, 0x80700000);
  stages::stage9_create(&c);
  EXPECT_EQ(R32(stages::kStage9Object), 0x80700000u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  EXPECT_EQ(fakes[sys::mem_alloc].count(), 0u);
  put_u32(stages::kStage9Object, 0);
  put_u8(scenes::kStageRunning, 255);
  fakes[sys::mem_alloc].returns(0);
  stages::stage9_create(&c);
  EXPECT_EQ(R32(stages::kStage9Object), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  // One single allocation across both halves, and no wait, load or cue after it failed.
  const std::vector<uint32_t> order = {sys::mem_alloc};
  EXPECT_EQ(fake_call_order(), order);
}

// ---- Destroy ----

TEST_F(Stage9LifecycleTest, DestroyReleasesEverythingAndPaysTheScores) {
  struct Case {
    const char* name;
    uint8_t flags;
    uint32_t texture;
    std::vector<uint32_t> paid;  // players credited, in order
  };
  const Case cases[] = {
      {"both players", 3, 0x77, {0, 1}},
      {"shared score", 4, 0x77, {0}},
      {"player 1 alone, no stage texture", 2, 0, {1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    stage_test::Fakes f;
    f.add({draw2d::texture_release, sys::object_call_hook, play::player_add_score,
           effects::effect_lists_configure, sys::mem_free});
    put_u32(stages::kStage9Object, kObj);
    put_u8(scenes::kStageRunning, 1);
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_u32(kObj + so::kTexture, k.texture);
    // Only player 0 has a movie texture, which shows how a zero handle is treated.
    put_words(kObj + so::kMovieTexture, {0x60, 0});
    // Of the two movie records just the open one may be passed to the hook, so the hook runs once
    // with movie(0).
    put_u32(movie(0) + mr::kOpen, 1);
    put_u32(movie(1) + mr::kOpen, 0);
    put_words(kObj + so::kScore, {1234, 5678});
    stages::stage9_destroy(&c);
    std::vector<uint32_t> released;
    for (const FakeCall& r : f[draw2d::texture_release].calls()) released.push_back(r.arg(0));
    // The movie texture words are released without a zero check, so 0 is expected in the list. The
    // stage texture is different: it comes first, and is left out when its handle is 0.
    std::vector<uint32_t> want_released = {0x60, 0};
    if (k.texture != 0) want_released.insert(want_released.begin(), k.texture);
    EXPECT_EQ(released, want_released);
    ASSERT_EQ(f[sys::object_call_hook].count(), 1u);
    EXPECT_EQ(f[sys::object_call_hook].call(0).arg(0), movie(0));
    const Fake& pay = f[play::player_add_score];
    ASSERT_EQ(pay.count(), k.paid.size());
    for (size_t i = 0; i < k.paid.size(); ++i) {
      EXPECT_EQ(pay.call(i).arg(0), k.paid[i]);
      // Each player's own score word is paid. The shared score lives in word 0 and goes to player
      // 0 alone, so 5678 is not paid out with flags 4.
      EXPECT_EQ(pay.call(i).arg(1), k.paid[i] == 0 ? 1234u : 5678u);
      EXPECT_EQ(pay.call(i).arg(2) & 0xFF, 0u);
    }
    EXPECT_EQ(f[effects::effect_lists_configure].call(0).arg(0) & 0xFF, 0u);
    EXPECT_EQ(f[sys::mem_free].call(0).arg(0), kObj);
    EXPECT_EQ(f[sys::mem_free].call(0).arg(1), 5u);
    // The pointer must end at zero, or the next create would find an object that has already been
    // freed.
    EXPECT_EQ(R32(stages::kStage9Object), 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 0u);
  }
}

// With no object there is nothing to release or pay, so none of the fakes may be called.
TEST_F(Stage9LifecycleTest, DestroyWithoutAnObjectOnlyClearsTheReadyFlag) {
  put_u32(stages::kStage9Object, 0);
  put_u8(scenes::kStageRunning, 1);
  stages::stage9_destroy(&c);
  EXPECT_EQ(R8(scenes::kStageRunning), 0u);
  EXPECT_TRUE(fake_call_order().empty());
}

// ---- Update ----

class Stage9UpdateTest : public Stage9LifecycleTest {
 protected:
  void SetUp() override {
    Stage9LifecycleTest::SetUp();
    // Limits are round numbers so that the expected clocks can be worked out by hand: steps of at
    // most 1, a wave every 10, the end below -5.
    put_f32(stages::kImgS9MaxStep, 1.0f);
    put_f32(stages::kImgS9WavePeriod, 10.0f);
    put_f32(stages::kImgS9End, -5.0f);
    put_f32(stages::kImgS9Quad0Top, 400.0f);
    put_f32(stages::kImgS9Quad0Height, 80.0f);
    put_f32(stages::kImgS9Quad1Top, 380.0f);
    put_f32(stages::kImgS9SplashLife, 20.0f);
    put_f32(stages::kImgS9TextY, 0.5f);
    put_f32(stages::kImgS9Score0X, 0.25f);
    put_f32(stages::kImgS9Score1X, 0.75f);
    put_u8(kObj + so::kPlayerFlags, 3);
    // 55 lies in the middle of a wave period. Even a full step to 54 keeps the quotient between 5
    // and 6, so tests that leave the clock alone see no wave.
    put_f32(kObj + so::kTimeLeft, 55.0f);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u32(kObj + so::kMovieTexture + 4 * p, 0x60 + p);
      // The times differ per player (0.25 and 1.25), so the copy into kAnimTime can be traced to
      // the right movie record.
      put_f32(movie(p) + mr::kFrameTime, 0.25f + float(p));
    }
    fakes.add({effects::particle_system_update, stages::stage9_marker_spawn,
               stages::stage9_throws_update, stages::stage9_throws_draw_band,
               draw2d::overlay2d_draw, stages::stage9_row_update, stages::stage9_throw_anims_update,
               stages::stage9_ring_add, draw2d::screen_quad_add, stages::stage9_fill_results});
    // Keeps colour, value and x of every printed number for later comparison and checks the
    // arguments that are common to all of them. The y of 240 is the 0.5 set above times a screen
    // height of 480.
    fakes[text::screen_printf].body([this](Ctx* t) {
      texts.push_back({t->r[4], t->r[7], float(t->f[1][0])});
      EXPECT_EQ(t->r[3], 4u);
      EXPECT_EQ(t->r[5], 1u);
      EXPECT_EQ(t->r[6], stages::kStage9FmtNumber);
      EXPECT_EQ(float(t->f[2][0]), 240.0f);
      EXPECT_EQ(float(t->f[3][0]), 1.0f);
      EXPECT_EQ(float(t->f[4][0]), RF32(stages::kImgS9Zero));
    });
  }
  // The answer is a flag in the low byte: 1 when the stage is over, 0 while it runs.
  uint32_t update(float dt) { return stages::stage9_update(&c, dt) & 0xFF; }
  // Trigger 1 is a fresh pull and is accepted; 2 is a held trigger and is ignored.
  void fire(uint32_t p, int32_t x, int32_t y, int32_t trigger = 1) { shoot_at(p, x, y, trigger); }
  float time_left() { return RF32(kObj + so::kTimeLeft); }
  struct Text {
    uint32_t colour, value;
    float x;
    bool operator==(const Text&) const = default;
  };
  std::vector<Text> texts;
};

// A missing object must end the stage at once, before any drawing or particle call.
TEST_F(Stage9UpdateTest, WithoutAnObjectTheStageIsOver) {
  put_u32(stages::kStage9Object, 0);
  EXPECT_EQ(update(0.5f), 1u);
  EXPECT_TRUE(fake_call_order().empty());
}

// A step of 3 is cut to the limit of 1 for clock, throws, rows and movies, so 55 becomes 54, while
// the particles still receive 3. A step of 0.25 is under the limit and passes unchanged to give
// 53.75.
TEST_F(Stage9UpdateTest, TheStepIsClampedForTheStageButNotForTheParticles) {
  EXPECT_EQ(update(3.0f), 0u);
  EXPECT_EQ(time_left(), 54.0f);
  EXPECT_EQ(fakes[effects::particle_system_update].call(0).farg(0), 3.0);
  EXPECT_EQ(fakes[effects::particle_system_update].call(0).arg(0) & 0xFF, 0u);
  EXPECT_EQ(fakes[stages::stage9_throws_update].call(0).farg(0), 1.0);
  EXPECT_EQ(fakes[stages::stage9_row_update].call(6).farg(0), 1.0);
  EXPECT_EQ(fakes[stages::stage9_throw_anims_update].call(0).farg(0), 1.0);
  EXPECT_EQ(update(0.25f), 0u);
  EXPECT_EQ(time_left(), 53.75f);
}

// A wave starts when the whole part of time divided by period drops. From 20.2 to 19.7 it goes
// from 2 to 1, an ordinary wave; from 10.3 to 9.8 it goes from 1 to 0, which sets the last-wave
// flag. Reaching the zero line or passing below it starts none.
TEST_F(Stage9UpdateTest, AWaveEntersEveryRowWhenTheCountdownPassesAUnit) {
  struct Case {
    const char* name;
    float zero, before, step;
    int32_t wave;  // -1: none, else the last-wave flag
    float period = 10.0f;
  };
  // 2.1f / 0.7f is 2.99999991 exactly, 3 once rounded to single.
  const Case cases[] = {
      {"within a unit", 0.0f, 20.7f, 0.5f, -1},
      {"into the next unit", 0.0f, 20.2f, 0.5f, 0},
      {"into the last unit", 0.0f, 10.3f, 0.5f, 1},
      {"onto the zero line", 9.8f, 10.3f, 0.5f, -1},
      {"below the zero line", 9.8f, 10.3f, 1.0f, -1},
      {"from a quotient that rounds up to 3", 0.0f, 2.1f, 0.5f, 0, 0.7f},
      {"to a quotient that rounds up to 3", 0.0f, 2.6f, 0.5f, -1, 0.7f},
  };
  // The 0.7 cases pin the rounding. 2.1 / 0.7 must count as 3, so 2.1 to 1.6 drops from 3 to 2 and
  // starts a wave, and 2.6 to 2.1 stays at 3 and does not. Unrounded, both answers would be
  // reversed.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake spawn(stages::stage9_marker_spawn);
    put_f32(stages::kImgS9WavePeriod, k.period);
    put_f32(stages::kImgS9Zero, k.zero);
    put_f32(kObj + so::kTimeLeft, k.before);
    update(k.step);
    ASSERT_EQ(spawn.count(), k.wave < 0 ? 0u : 7u);
    for (uint32_t i = 0; i < spawn.count(); ++i) {
      EXPECT_EQ(spawn.call(i).arg(0) & 0xFF, i);
      // The second argument alternates along the rows: 0 for even rows, 1 for odd ones.
      EXPECT_EQ(spawn.call(i).arg(1) & 0xFF, i & 1);
      EXPECT_EQ(spawn.call(i).arg(2) & 0xFF, uint32_t(k.wave));
    }
  }
}

TEST_F(Stage9UpdateTest, ATieOfTheStepOrOfTheZeroLineKeepsItsSign) {
  // A step equal to its limit takes the limit, and a countdown on the zero line is not below
  // it: with a limit of +0, a step of -0 and -0 left, the clock keeps its -0.
  put_f32(stages::kImgS9MaxStep, 0.0f);
  put_f32(kObj + so::kTimeLeft, -0.0f);
  Fake busy(stages::stage9_throws_update);
  // Something must be in flight, because only then is the clock compared with the zero line.
  busy.returns(1);
  update(-0.0f);
  // Bits are compared because -0 == +0. The clock also depends on which zero the step becomes: -0
  // minus +0 stays -0, whereas -0 minus -0 would give +0.
  EXPECT_EQ(f32_bits(time_left()), f32_bits(-0.0f));
  EXPECT_EQ(f32_bits(float(busy.call(0).farg(0))), f32_bits(0.0f));
}

// While objects fly the clock stops at the zero line, so 0.25 less 0.5 gives 0 and not -0.25.
// Above the line flying objects have no effect, and 3 goes to 2.5 as usual.
TEST_F(Stage9UpdateTest, TheCountdownWaitsAtTheZeroLineWhileObjectsFly) {
  struct Case {
    const char* name;
    float before;
    uint32_t busy;
    float after;
  };
  const Case cases[] = {
      {"flying, below the zero line", 0.25f, 1, 0.0f},
      {"nothing flying", 0.25f, 0, -0.25f},
      {"flying, above the zero line", 3.0f, 1, 2.5f},
      {"only the low byte counts", 0.25f, 0x100, -0.25f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake busy(stages::stage9_throws_update);
    // The raw return value is given: 0x100 has a zero low byte and so means that nothing flies.
    busy.returns(k.busy);
    put_f32(kObj + so::kTimeLeft, k.before);
    EXPECT_EQ(update(0.5f), 0u);
    EXPECT_EQ(time_left(), k.after);
  }
}

// A row's band ends at its ground line and is drawn just before the row, so objects standing
// further back are submitted first and the row follows them.
TEST_F(Stage9UpdateTest, RowsAreDrawnBackToFrontBetweenTheThrownObjectBands) {
  // Row 3 reads its ground line through its params word; the layers come from the table.
  const uint32_t other = 0x80700000;
  // Moving row 3's line to 175 must shift both the end of its own band and the start of the next
  // one, which shows that the bounds are read through the params pointer and not worked out from
  // the row number.
  put_u32(other + pa::kGroundY, 175);
  put_u32(row(3) + sr::kParams, other);
  update(0.5f);
  struct Band {
    int32_t from, to;
    uint32_t layer;
    bool operator==(const Band&) const = default;
  };
  std::vector<Band> bands;
  for (const FakeCall& b : fakes[stages::stage9_throws_draw_band].calls())
    bands.push_back({int32_t(b.arg(0)), int32_t(b.arg(1)), b.arg(2) & 0xFF});
  // Nine bands: an extra one up to 60, one for each of the seven rows, and a last one from row 6's
  // line at 260 down to 480. The first three all use layer 1.
  const std::vector<Band> want = {{0, 60, 1},    {0, 80, 1},    {80, 110, 1},
                                  {110, 140, 2}, {140, 175, 3}, {175, 200, 4},
                                  {200, 230, 5}, {230, 260, 6}, {260, 480, 7}};
  EXPECT_EQ(bands, want);
  std::vector<uint32_t> rows;
  for (const FakeCall& r : fakes[stages::stage9_row_update].calls()) rows.push_back(r.arg(0));
  EXPECT_EQ(rows, (std::vector<uint32_t>{row(0), row(1), row(2), row(3), row(4), row(5), row(6)}));
  std::vector<uint32_t> order;
  // Keeps just the four calls whose relative order is under test; particles, text and quads are
  // dropped.
  for (uint32_t a : fake_call_order())
    if (a == stages::stage9_throws_draw_band || a == draw2d::overlay2d_draw ||
        a == stages::stage9_row_update || a == stages::stage9_throw_anims_update)
      order.push_back(a);
  // Expected pattern: the extra band, then band, overlay and row seven times, then the last band
  // and finally the throw movies.
  std::vector<uint32_t> want_order = {stages::stage9_throws_draw_band};
  for (int i = 0; i < 7; ++i)
    want_order.insert(want_order.end(), {stages::stage9_throws_draw_band, draw2d::overlay2d_draw,
                                         stages::stage9_row_update});
  want_order.insert(want_order.end(),
                    {stages::stage9_throws_draw_band, stages::stage9_throw_anims_update});
  EXPECT_EQ(order, want_order);
}

// Pairs sit on both sides of each row limit: 80 is still row 0 and 81 is row 1. A y above the
// screen such as -20 also falls to row 0. The stored aim keeps the x but takes the row's ground
// line as y, and the flight time comes from the row too.
TEST_F(Stage9UpdateTest, AShotAimsIntoTheRowUnderThePointer) {
  const std::pair<int32_t, uint32_t> cases[] = {
      {-20, 0}, {80, 0},  {81, 1},  {102, 1}, {103, 2}, {117, 2}, {118, 3},
      {136, 3}, {137, 4}, {162, 4}, {163, 5}, {208, 5}, {209, 6}, {470, 6},
  };
  for (auto [y, n] : cases) {
    SCOPED_TRACE(y);
    Fake mark(stages::stage9_ring_add);
    // The shot just taken set the frame to 1, which would block the next case.
    put_u32(kObj + so::kThrowFrame, 0);
    fire(0, 333, y);
    update(0.5f);
    EXPECT_EQ(RS32(kObj + so::kThrowFrame), 1);
    EXPECT_EQ(RF32(kObj + so::kAnimTime), 0.25f);
    EXPECT_EQ(RS32(kObj + so::kAimX), 333);
    EXPECT_EQ(RS32(kObj + so::kAimY), ground_of(n));
    EXPECT_EQ(RF32(kObj + so::kThrowDuration), 10.0f + float(n));
    ASSERT_EQ(mark.count(), 1u);
    EXPECT_EQ(mark.call(0).arg(0), row(n));
    EXPECT_EQ(mark.call(0).arg(1), 333u);
    EXPECT_EQ(mark.call(0).arg(2), 0xFFFF0000u);
  }
}

// A new throw may start at frame 0 or from frame 16 on, not at 1, 15 or -1. The clock is tested
// after the step: 0.5 less 0.5 is already on the zero line, so that shot is refused.
TEST_F(Stage9UpdateTest, AShotNeedsAMovieAFreeAnimationTimeLeftAndAFreshPull) {
  struct Case {
    const char* name;
    uint32_t texture;
    int32_t frame;
    float time;
    int32_t trigger;
    bool taken;
  };
  const Case cases[] = {
      {"idle", 0x60, 0, 10, 1, true},
      {"no movie", 0, 0, 10, 1, false},
      {"frame 1", 0x60, 1, 10, 1, false},
      {"frame 15", 0x60, 15, 10, 1, false},
      {"frame 16", 0x60, 16, 10, 1, true},
      {"a negative frame", 0x60, -1, 10, 1, false},
      {"the countdown at the zero line", 0x60, 0, 0.5f, 1, false},
      {"trigger held", 0x60, 0, 10, 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake mark(stages::stage9_ring_add);
    put_u32(kObj + so::kMovieTexture, k.texture);
    put_u32(kObj + so::kThrowFrame, uint32_t(k.frame));
    put_f32(kObj + so::kTimeLeft, k.time);
    fire(0, 10, 100, k.trigger);
    update(0.5f);
    EXPECT_EQ(mark.count(), k.taken ? 1u : 0u);
    // A refused shot leaves the frame as it was; an accepted one sets it to 1, even from 16.
    EXPECT_EQ(RS32(kObj + so::kThrowFrame), k.taken ? 1 : k.frame);
  }
}

// Even in shared mode both aim records can throw, each with its own ring colour, clock and target;
// the marks follow in player order.
TEST_F(Stage9UpdateTest, BothPlayersFiringMarkTheirRowsInOrder) {
  put_u8(kObj + so::kPlayerFlags, 4);
  fire(0, 100, 50);
  fire(1, 500, 300);
  fire(2, 300, 100);  // a third aim record is no player of this stage
  update(0.5f);
  const Fake& mark = fakes[stages::stage9_ring_add];
  ASSERT_EQ(mark.count(), 2u);
  EXPECT_EQ(mark.call(0).arg(0), row(0));
  EXPECT_EQ(mark.call(0).arg(2), 0xFFFF0000u);
  EXPECT_EQ(mark.call(1).arg(0), row(6));
  EXPECT_EQ(mark.call(1).arg(1), 500u);
  EXPECT_EQ(mark.call(1).arg(2), 0xFF0000FFu);
  EXPECT_EQ(RF32(kObj + so::kAnimTime + 4), 1.25f);
  EXPECT_EQ(RS32(kObj + so::kAimY + 4), ground_of(6));
}

// The countdown is cut to a whole number, so 54.5 shows as 54, and it disappears once the clock is
// on or below the zero line. Shared mode prints score 0 alone.
TEST_F(Stage9UpdateTest, TheScreenShowsTheBandsTheCountdownAndTheScores) {
  struct Case {
    const char* name;
    uint8_t flags;
    float time;
    std::vector<Text> texts;
  };
  const Case cases[] = {
      {"both players",
       3,
       55.0f,
       {{0xFFFFFFFFu, 54, 320}, {0xFFFF0000u, 111, 160}, {0xFF0000FFu, 222, 480}}},
      {"shared score", 4, 55.0f, {{0xFFFFFFFFu, 54, 320}, {0xFFFF0000u, 111, 160}}},
      {"player 1, overtime", 2, 0.25f, {{0xFF0000FFu, 222, 480}}},
      {"on the zero line: no countdown", 2, 0.5f, {{0xFF0000FFu, 222, 480}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    texts.clear();
    Fake quads(draw2d::screen_quad_add);
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_f32(kObj + so::kTimeLeft, k.time);
    put_words(kObj + so::kScore, {111, 222});
    EXPECT_EQ(update(0.5f), 0u);
    EXPECT_EQ(texts, k.texts);
    ASSERT_EQ(quads.count(), 2u);
    // The first quad is solid black from 400 down to 480. The second runs from clear to black over
    // the 20 above it, starting at 380.
    EXPECT_EQ(quads.call(0).arg(0), 0xFF000000u);
    EXPECT_EQ(quads.call(0).arg(1), 0xFF000000u);
    EXPECT_EQ(quads.call(1).arg(0), 0u);
    EXPECT_EQ(quads.call(1).arg(1), 0xFF000000u);
    const double want[2][4] = {{0, 400, 640, 80}, {0, 380, 640, 20}};
    for (size_t q = 0; q < 2; ++q)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(quads.call(q).farg(i), want[q][i]);
  }
}

// -4.75 less 0.5 is -5.25 and below the end of -5, so the results are filled; a second call fills
// them again, because nothing remembers that the end was reached.
TEST_F(Stage9UpdateTest, BelowTheEndThresholdEveryFrameFillsTheResultsAndEnds) {
  put_f32(kObj + so::kTimeLeft, -4.75f);
  EXPECT_EQ(update(0.5f), 1u);
  EXPECT_EQ(update(0.5f), 1u);
  EXPECT_EQ(fakes[stages::stage9_fill_results].count(), 2u);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(fakes[draw2d::screen_quad_add].count(), 4u) << "the bands come before the end test";
  put_f32(kObj + so::kTimeLeft, -4.75f);
  // With an object in flight the same clock is lifted back to the zero line, so the end is not
  // reached and the fill count stays at 2.
  fakes[stages::stage9_throws_update].returns(1);
  EXPECT_EQ(update(0.5f), 0u) << "held at the zero line while objects fly";
  EXPECT_EQ(fakes[stages::stage9_fill_results].count(), 2u);
}
}  // namespace

/*
 * Runs the four phases of scene6_update and the scene's enter and exit routines, with drawing,
 * sound and job calls replaced by fakes. Phase 0 fades a quad until a request or the time limit
 * starts a transition, and phase 1 returns the scene number that scene6_finish stores. Phase 2
 * raises a colour level to 255 and hands over to phase 3, which returns 5 once the object's update
 * reports 1. Phase, time, next scene and the two object handles are words in guest memory, so a
 * test can enter any phase directly by writing them.
 */
#include "game/scenes/intro_scene.h"

#include "game/definitions/named_data_objects.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/scene_hooks.h"
#include "game/sound/sound_facade.h"
#include "game/system/jobs.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace pr = play::player_record;
namespace ar = video::aim_record;

class IntroSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The scene reads its timing and fade values from guest memory, so the expected numbers in the
    // tests all follow from the ones written here.
    put_f32(kScene6PhaseStart, 0.0f);
    put_f32(kScene6FrameCap, 0.1f);
    put_f32(kScene6FadeBase, 80.0f);  // not the dim level: the fade's end shows
    put_f32(kScene6FadeSlope, 100.0f);
    put_f32(kScene6FadeEnd, 1.5f);
    put_f32(kScene6Phase0End, 4.0f);
    put_f32(kScene6Phase2Fade, 170.0f);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_u32(kScene6Object, 0x81000000u);
    put_u32(kScene6Object2, 0x81001000u);
    put_u32(kScene6NextScene, 0);
  }
  // Colour word of the quad2d_add call (stack +12).
  Fake quad{draw2d::quad2d_add, [this](Ctx* k) { colours.push_back(R32(k->r[1] + 12)); }};
  Fake quad_colour{draw2d::quad2d_add_colour,
                   [this](Ctx* k) { levels.push_back(R32(k->r[1] + 12)); }};
  Fake update{defs::named_data_object_update};
  Fake start{play::screen_transition_start};
  // Declared after the fakes that fill them. That works because the callbacks run only when a test
  // calls guest code, by which time the whole fixture has been built.
  std::vector<uint32_t> colours, levels;
};

TEST_F(IntroSceneTest, Phase0FadesTheQuadToTheDimLevel) {
  // With the object reporting 0, phase 0 can't end, so the later times test the fade alone.
  update.returns(0);
  struct Case {
    float time_before, dt;
    uint32_t level;
    float time_after;
  };
  // level = 80 + (1.5 - time) x 100 (unsigned), the dim level 85 from the fade end on; dt
  // capped at 0.1.
  const Case cases[] = {{0.0f, 0.05f, 225, 0.05f},
                        {0.0f, 0.5f, 220, 0.1f},
                        {1.0f, 0.0f, 130, 1.0f},
                        {1.45f, 0.05f, 85, 1.5f},  // at the fade end exactly
                        {3.0f, 0.01f, 85, 3.01f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time_before);
    colours.clear();
    put_u32(kScene6Phase, 0);
    put_f32(kScene6Time, k.time_before);
    // Cleared before each call, so the 1 found afterwards was written by that call.
    put_u8(flow::kGameRecord + flow::game_record::kStatusHold, 0);
    EXPECT_EQ(scene6_update(&c, k.dt), 0);
    ASSERT_EQ(colours.size(), 1u);
    // The level is repeated in the three low bytes under a top byte of 0xFF: 225 is 0xE1 and gives
    // 0xFFE1E1E1.
    EXPECT_EQ(colours[0], 0xFF000000u + k.level * 0x010101u);
    EXPECT_EQ(RF32(kScene6Time), k.time_after);
    EXPECT_EQ(R8(flow::kGameRecord + flow::game_record::kStatusHold), 1u);
    EXPECT_EQ(float(update.calls().back().farg(0)), std::min(k.dt, 0.1f));
  }
  EXPECT_EQ(start.count(), 0u);

  // A step level with the cap is kept as it is: a -0 step under a +0 cap stays -0, in the
  // clock's sum and in the update's argument.
  put_f32(kScene6FrameCap, 0.0f);
  put_f32(kScene6Time, -0.0f);
  scene6_update(&c, -0.0f);
  // Compared by bits, because -0 and +0 are equal as floats. The sum shows the difference: -0 + -0
  // stays -0, but -0 + +0 would be +0.
  EXPECT_EQ(R32(kScene6Time), f32_bits(-0.0f));
  EXPECT_EQ(f32_bits(float(update.calls().back().farg(0))), f32_bits(-0.0f));
}

TEST_F(IntroSceneTest, Phase0EndsByRequestOrTimeOnceTheSessionResetIsOver) {
  struct Case {
    uint8_t update_result;
    int32_t state0, state1;
    uint32_t request0, request1;
    float time;
    uint8_t lock;
    int32_t start_result;
    bool started, phase1;
  };
  // `lock` is the session reset's idle byte: 1 when no reset runs.
  const Case cases[] = {
      {1, 1, 0, 1, 0, 0.5f, 1, 1, true, true},    // player 0 asks
      {1, 0, 1, 0, 1, 0.5f, 1, 1, true, true},    // player 1 asks
      {1, 0, 0, 1, 1, 0.5f, 1, 1, false, false},  // requests of players out of play
      {1, 0, 0, 0, 0, 4.0f, 1, 1, true, true},    // phase-0 end reached
      {1, 0, 0, 0, 0, 3.9f, 1, 1, false, false},
      {0, 1, 0, 1, 0, 5.0f, 1, 1, false, false},  // the object is not ready
      {1, 1, 0, 1, 0, 5.0f, 0, 1, false, false},  // a session reset runs
      {1, 0, 0, 0, 0, 5.0f, 0, 1, false, false},
      {1, 0, 0, 0, 0, 5.0f, 1, -1, true, false},  // a transition runs already
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state0 << k.state1 << k.request0 << k.request1 << " "
                                    << k.time << " " << int(k.lock));
    // The fake is shared by all cases, so each one looks at the growth of its count.
    const size_t before = start.count();
    update.returns(k.update_result);
    start.returns(uint32_t(k.start_result));
    put_u32(kScene6Phase, 0);
    put_f32(kScene6Time, k.time);
    put_u32(play::player(0) + pr::kState, uint32_t(k.state0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.state1));
    put_u32(video::aim(0) + ar::kRequestB, k.request0);
    put_u32(video::aim(1) + ar::kRequestB, k.request1);
    put_u8(kScene6SkipLock, k.lock);
    // A step of 0 keeps the time as written, so 4.0 meets the limit exactly and 3.9 stays below
    // it.
    EXPECT_EQ(scene6_update(&c, 0.0f), 0);
    ASSERT_EQ(start.count() - before, k.started ? 1u : 0u);
    if (k.started) {
      EXPECT_EQ(start.calls().back().arg(0), 3u);
      // The transition gets the address of scene6_finish, the routine that later sets the next
      // scene for phase 1.
      EXPECT_EQ(start.calls().back().arg(1), uint32_t(scene6_finish));
    }
    // When the transition answers -1 the phase stays 0, so a later update can ask again. Moving on
    // regardless would leave phase 1 waiting for a finish that was not accepted.
    EXPECT_EQ(R32(kScene6Phase), k.phase1 ? 1u : 0u);
    if (k.phase1) {
      EXPECT_EQ(RF32(kScene6Time), 0.0f);
    }
  }
}

TEST_F(IntroSceneTest, WithoutTheObjectPhase0DrawsNothing) {
  put_u32(kScene6Object, 0);
  put_u32(kScene6Phase, 0);
  EXPECT_EQ(scene6_update(&c, 0.02f), 0);
  // Both counts are unsigned, so a sum of 0 means that neither call was made.
  EXPECT_EQ(quad.count() + update.count(), 0u);
}

TEST_F(IntroSceneTest, Phase1ReturnsTheSceneTheFinishSets) {
  Fake stop(sound::sound_table_op_b);
  put_u32(kScene6Phase, 1);
  EXPECT_EQ(scene6_update(&c, 0.02f), 0);
  EXPECT_EQ(update.count(), 1u);
  // Called directly here in place of the transition. It stops the sounds and stores 7; until then
  // phase 1 returned the 0 that means no change of scene.
  scene6_finish(&c);
  EXPECT_EQ(stop.count(), 1u);
  EXPECT_EQ(R32(kScene6NextScene), 7u);
  EXPECT_EQ(scene6_update(&c, 0.02f), 7);
  // Without the object, phase 1 skips the update, so the count stays at 2, but it still returns
  // the stored scene.
  put_u32(kScene6Object, 0);
  EXPECT_EQ(scene6_update(&c, 0.02f), 7);
  EXPECT_EQ(update.count(), 2u);
  EXPECT_EQ(quad.count() + quad_colour.count(), 0u);
}

TEST_F(IntroSceneTest, Phase2FadesInThenPhase3LeadsToPlay) {
  update.returns(0);
  put_u32(kScene6Phase, 2);
  put_f32(kScene6Time, 0.7f);
  EXPECT_EQ(scene6_update(&c, 0.0f), 0);
  // 0.7f x 170 rounds to 119 in single (a hair under it unrounded), then truncated.
  EXPECT_EQ(levels, std::vector<uint32_t>{119});
  EXPECT_EQ(R32(kScene6Phase), 2u);
  put_f32(kScene6Time, 1.5f);
  // 1.5 x 170 is exactly 255, and reaching the fade end moves the scene to phase 3 in the same
  // call.
  scene6_update(&c, 0.0f);  // at the fade end exactly
  EXPECT_EQ(R32(kScene6Phase), 3u);
  EXPECT_EQ(levels.back(), 255u);
  put_u32(kScene6Phase, 2);
  put_f32(kScene6Time, 1.49f);
  // 1.49 + 0.02 passes the fade end: 1.51 x 170 would be about 256.7, more than a byte holds, so
  // the level has to stop at 255.
  scene6_update(&c, 0.02f);  // reaches the fade end this frame
  EXPECT_EQ(R32(kScene6Phase), 3u);
  EXPECT_EQ(levels.back(), 255u);
  EXPECT_EQ(scene6_update(&c, 0.02f), 0);
  update.returns(1);
  EXPECT_EQ(scene6_update(&c, 0.02f), 5);
  // One level per call so far: three from phase 2 and two from phase 3, which keeps drawing at
  // 255, also in the call that returns 5.
  EXPECT_EQ(levels, (std::vector<uint32_t>{119, 255, 255, 255, 255}));
  put_u32(kScene6Object2, 0);
  const size_t n = update.count();
  // The update fake still answers 1, but without the second object phase 3 doesn't ask it and
  // returns 0.
  EXPECT_EQ(scene6_update(&c, 0.02f), 0);
  EXPECT_EQ(update.count(), n);
  EXPECT_EQ(quad.count(), 0u);
}

TEST_F(IntroSceneTest, EnterStartsTheResetAndTheEntrysCue) {
  struct Case {
    int32_t column, row;
    uint32_t picture;  // the second picture word before the call
    uint32_t cue;
  };
  // For columns 1 to 3 the cue is 522 + 3 x column + row, so (2, 1) gives 529. Column 0 doesn't
  // follow this: rows 0 and 2 both give 524.
  const Case cases[] = {{0, 0, 0, 524}, {0, 2, 0x55, 524}, {1, 0, 0, 525},   {1, 2, 7, 527},
                        {2, 1, 0, 529}, {3, 0, 0, 531},    {3, 2, 0x99, 533}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.column << "," << k.row);
    fake_call_order().clear();
    // Created anew for each case, so their counts start at 0.
    Fake create(defs::named_data_object_create), release(draw2d::texture_release);
    Fake job(sys::job_start), stop(sound::sound_table_op_b), cue(sound::sound_play_cue_b);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(k.column));
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, uint32_t(k.row));
    put_u32(kScene6Object2, k.picture);
    // The phase, next scene and time hold leftovers of an earlier run, so a field that enter
    // forgets to reset would show. The time must take the 0.25 of kScene6PhaseStart and not a
    // fixed 0.
    put_u32(kScene6Phase, 3);
    put_u32(kScene6NextScene, 7);
    put_f32(kScene6PhaseStart, 0.25f);
    put_f32(kScene6Time, 9.0f);
    intro_scene_enter(&c);
    EXPECT_EQ(R32(kScene6Phase), 0u);
    EXPECT_EQ(R32(kScene6NextScene), 0u);
    EXPECT_EQ(RF32(kScene6Time), 0.25f);
    EXPECT_EQ(R32(kScene6Object2), 0u);
    ASSERT_EQ(create.count(), 1u);
    // Just the low byte of each argument is compared; the upper bits of the registers are left
    // open.
    EXPECT_EQ(create.call(0).arg(0) & 0xFF, 0u);
    EXPECT_EQ(create.call(0).arg(1) & 0xFF, 1u);
    EXPECT_EQ(create.call(0).arg(2) & 0xFF, 0u);
    ASSERT_EQ(release.count(), k.picture != 0 ? 1u : 0u);
    if (k.picture != 0) {
      EXPECT_EQ(release.call(0).arg(0), k.picture);
    }
    ASSERT_EQ(job.count(), 1u);
    EXPECT_EQ(job.call(0).arg(0), 0x1020004Du);
    // This job is the session reset, and phase 0 can't end while it runs.
    EXPECT_EQ(job.call(0).arg(1), play::session_reset_job.addr);
    ASSERT_EQ(cue.count(), 1u);
    EXPECT_EQ(cue.call(0).arg(0), kScene6CueBank);
    EXPECT_EQ(cue.call(0).arg(1), k.cue);
    // The sounds stop before the cue starts.
    std::vector<uint32_t> expected = {create.addr()};
    // The release is expected only for a nonzero handle, between the create and the job.
    if (k.picture != 0) expected.push_back(release.addr());
    expected.insert(expected.end(), {job.addr(), stop.addr(), cue.addr()});
    EXPECT_EQ(fake_call_order(), expected);
  }
}

TEST_F(IntroSceneTest, ExitReleasesThePicturesAndClearsThePlayersCounters) {
  const uint32_t pictures[][2] = {{0, 0}, {0x11, 0}, {0, 0x22}, {0x11, 0x22}};
  for (const auto& k : pictures) {
    SCOPED_TRACE(testing::Message() << k[0] << "," << k[1]);
    Fake release(draw2d::texture_release), init(play::player_record_init);
    put_u32(kScene6Object, k[0]);
    put_u32(kScene6Object2, k[1]);
    intro_scene_exit(&c);
    EXPECT_EQ(R32(kScene6Object), 0u);
    EXPECT_EQ(R32(kScene6Object2), 0u);
    std::vector<uint32_t> released;
    for (const FakeCall& r : release.calls()) released.push_back(r.arg(0));
    // Built in handle order without the zeros: {0, 0x22} must give a single release of 0x22, and a
    // release of 0 would fail the comparison.
    std::vector<uint32_t> expected;
    for (uint32_t h : k)
      if (h != 0) expected.push_back(h);
    EXPECT_EQ(released, expected);
    // Both player records are initialised in every case, whether or not there was a picture to
    // release.
    ASSERT_EQ(init.count(), 2u);
    for (uint32_t p = 0; p < 2; ++p) {
      EXPECT_EQ(init.call(p).arg(0), p);
      EXPECT_EQ(init.call(p).arg(1), 0u);
      EXPECT_EQ(init.call(p).arg(2), 1u);
    }
  }
}
}  // namespace

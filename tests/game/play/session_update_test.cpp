// The per-frame session hub: the intro movie, the clocks and the camera path, the players, the
// event script, the fixed order of the gameplay modules and the session_result bits.
#include "game/play/session_update.h"

#include <gtest/gtest.h>

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/movie_scene.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_system.h"
#include "game/effects/texture_effect.h"
#include "game/flow/game_record.h"
#include "game/flow/stage_tracks.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/enemy_shots.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/pools/session_hooks.h"
#include "game/scenes/game_stats.h"
#include "game/system/resource_records.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
namespace ss = play::session_state;
namespace cp = play::camera_path;
namespace cam = math::camera_record;
namespace mr = sys::media_record;
namespace pr = play::player_record;
namespace gr = flow::game_record;

constexpr uint32_t kSession = 0x80500000u, kPath = 0x80501000u, kTrack = 0x80502000u;
constexpr uint32_t kKeys = 0x80503000u;
constexpr uint32_t kCam = math::kMainCamera;
// A half is exact in binary, so sums and products with it can be compared without a tolerance.
constexpr float kDt = 0.5f;

// The modules of a frame in play, in their fixed order.
const std::vector<uint32_t> kFrameOrder = {play::player_update,
                                           play::session_level_update,
                                           flow::camera_track_sample,
                                           flow::event_track_step,
                                           play::session_state_step,
                                           math::camera_projection_update,
                                           play::session_set_visibility_update,
                                           play::players_anchor_update,
                                           effects::texture_effect_update,
                                           play::session_shots_update,
                                           pools::behaviour_system_update,
                                           behaviours::object_group_update,
                                           defs::spawner_update,
                                           effects::particle_emitters_update,
                                           effects::particle_system_update,
                                           effects::mesh_props_update,
                                           pools::spawn_pool_i_update,
                                           effects::mesh_effect_update,
                                           effects::impact_marks_update};

// Sets up a session in which a plain frame runs the modules of kFrameOrder, with those modules
// replaced by fakes. A test changes the few fields it is about, calls frame, and checks the result
// bits, the order of the calls, their arguments and the session fields written.
class HubTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kSessionState, kSession);
    // Zeroes the record first, so the hold word, script-ended byte, movie texture and progress
    // enable start off; the fields set afterwards are the ones a plain frame needs nonzero.
    mem_fill(kSession, 0, ss::kSize);
    // These two only have to be nonzero: if either is 0, the frame returns 0x8000 without running
    // a module.
    put_u32(kSession + ss::kResourceSet, 0x80600000u);
    put_u32(kSession + ss::kDeffile, 0x80610000u);
    put_u32(kSession + ss::kCameraPath, kPath);
    // 255 keeps special_update from running. With 0 it would run, since the zeroed movie time
    // counts as set.
    put_u8(kSession + ss::kMovieMode, 255);
    put_u32(kPath + cp::kPath, kTrack);
    put_u32(kPath + cp::kKeyTrack, kKeys);
    put_f32(kTrack + play::camera_path_track::kRate, 0.25f);
    put_f32(kSession + ss::kPathSpeed, 2.0f);
    // Far enough away that a plain frame's step of 0.5 x 2.0 does not reach it.
    put_f32(kSession + ss::kPathEnd, 100.0f);
    // The countdown's floor is read from this word, which one test changes to -0.
    put_f32(play::kImgSessionFloatInit, 0.0f);
    put_f32(play::kImgMovieFrameCap, 0.1f);
    put_f32(play::kImgEndedFrameCap, 0.2f);
    players(1, 0);
    // 7 differs from 1, the value the visibility step gets on a hold or a progress change, so a
    // test can tell which of the two was passed on.
    n[math::camera_projection_update].returns(7);
  }
  // Writes the state words of both player records, the second lying kSize bytes after the first.
  // States 1 and 3 count as in play.
  void players(int32_t a, int32_t b) {
    put_u32(play::kPlayerTable + pr::kState, uint32_t(a));
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, uint32_t(b));
  }
  uint32_t frame(float dt = kDt) { return play::session_update(&c, dt); }
  // Built with the fixture object, so the fakes are in place before SetUp gives one of them a
  // return value.
  Fakes n = [] {
    Fakes f;
    for (uint32_t a : kFrameOrder) f[a];
    // These stay out of kFrameOrder because they run only in particular frames. As fakes they
    // still enter the call order, so an unexpected call breaks the comparison.
    f.add({draw2d::texture_release, sys::texture_attach_movie_checked, draw2d::quad2d_add_colour,
           play::special_update, effects::movie_scene_update, scenes::game_stats_frame_update});
    return f;
  }();
};

TEST_F(HubTest, NoSessionMeansNoModuleRuns) {
  struct Case {
    uint32_t state, set, script;
  };
  // Each case takes away one of the three things a frame needs: the session pointer, the resource
  // set or the event script.
  for (const Case& k : {Case{0, 1, 1}, Case{kSession, 0, 1}, Case{kSession, 1, 0}}) {
    put_u32(play::kSessionState, k.state);
    put_u32(kSession + ss::kResourceSet, k.set);
    put_u32(kSession + ss::kDeffile, k.script);
    EXPECT_EQ(frame(), 0x8000u);
    EXPECT_TRUE(fake_call_order().empty());
  }
}

TEST_F(HubTest, AFrameInPlayStepsEveryModuleInItsFixedOrder) {
  // The state step's 2 becomes the frame's result, while the behaviour system's 9 goes to a
  // session field and must not be mixed into that result.
  n[play::session_state_step].returns(2);
  n[pools::behaviour_system_update].returns(9);
  EXPECT_EQ(frame(), 2u);
  EXPECT_EQ(fake_call_order(), kFrameOrder);
  // The frame time reaches every module that takes it.
  for (uint32_t a : std::vector<uint32_t>{
           play::player_update, play::session_level_update, play::session_state_step,
           pools::behaviour_system_update, defs::spawner_update, effects::particle_emitters_update,
           effects::mesh_props_update, pools::spawn_pool_i_update, effects::impact_marks_update})
    EXPECT_EQ(n[a].call(0).farg(0), double(kDt)) << std::hex << a;
  EXPECT_EQ(n[behaviours::object_group_update].call(0).farg(0), double(kDt));
  EXPECT_EQ(n[effects::mesh_effect_update].call(0).farg(0), double(kDt));
  // In play the particle system gets 0 and the real frame time; when the frame ends early it may
  // get 1 and a time of zero instead.
  EXPECT_EQ(n[effects::particle_system_update].call(0).arg(0), 0u);
  EXPECT_EQ(n[effects::particle_system_update].call(0).farg(0), double(kDt));
  // The projection's byte goes to the visibility, texture effect and mesh effect steps.
  EXPECT_EQ(n[math::camera_projection_update].call(0).arg(0), kCam);
  // The argument is a byte, so the upper bits of the register are masked off and not checked.
  EXPECT_EQ(n[play::session_set_visibility_update].call(0).arg(0) & 0xFF, 7u);
  EXPECT_EQ(n[effects::texture_effect_update].call(0).arg(0) & 0xFF, 7u);
  EXPECT_EQ(n[effects::mesh_effect_update].call(0).arg(0) & 0xFF, 7u);
  // This byte tells the object groups that the progress step changed; progress is disabled here,
  // so it is 0.
  EXPECT_EQ(n[behaviours::object_group_update].call(0).arg(0) & 0xFF, 0u);
  // The shots step gets the addresses of the two counters, not their values, and the frame time
  // twice.
  const FakeCall& shots = n[play::session_shots_update].call(0);
  EXPECT_EQ((std::vector<uint32_t>{shots.arg(0), shots.arg(1)}),
            (std::vector<uint32_t>{kSession + ss::kShotsState3, kSession + ss::kShotsOther}));
  EXPECT_EQ(shots.farg(0), double(kDt));
  EXPECT_EQ(shots.farg(1), double(kDt));
  EXPECT_EQ(R32(kSession + ss::kBehaviourResult), 9u);
  // Clocks and path.
  EXPECT_EQ(RF32(kSession + ss::kSessionTime), kDt);
  EXPECT_EQ(RF32(kSession + ss::kTimelineTime), kDt);
  // 0.5 x 2.0 moves the path from 0 to 1.0.
  EXPECT_EQ(RF32(kSession + ss::kPathPosition), kDt * 2.0f);
  const FakeCall& smp = n[flow::camera_track_sample].call(0);
  EXPECT_EQ((std::vector<uint32_t>{smp.arg(0), smp.arg(1), smp.arg(2), smp.arg(3)}),
            (std::vector<uint32_t>{kTrack, kCam + cam::kView, kCam + cam::kPosition,
                                   kCam + cam::kViewSerial}));
  // The sampler sees 1.0, not 0, so the position must be advanced before the track is sampled.
  EXPECT_EQ(smp.farg(0), 1.0);
  const FakeCall& keys = n[flow::event_track_step].call(0);
  EXPECT_EQ((std::vector<uint32_t>{keys.arg(0), keys.arg(1), keys.arg(2), keys.arg(3) & 0xFF}),
            (std::vector<uint32_t>{kKeys, kCam, 0, 0}));
  EXPECT_EQ(keys.farg(0), 1.0);
  // 0.25 is the rate SetUp wrote into the camera track; the event track receives it after the
  // position.
  EXPECT_EQ(keys.farg(1), 0.25);
}

TEST_F(HubTest, PlayersOutOfPlayEndTheFrameEarly) {
  struct Case {
    int32_t a, b;
    uint32_t result;
    bool particles;
  };
  // With both states 0 the result is 4. A first player in state 2 with nobody in play gives 0 and
  // a particle update instead. The last two cases have a player in play, so the full frame runs.
  const Case cases[] = {
      {0, 0, 4, false}, {2, 0, 0, true}, {2, 4, 0, true}, {0, 3, 0, false}, {2, 1, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a * 10 + k.b);
    fake_call_order().clear();
    // A fresh fake per case makes call(0) the call of this case, not of an earlier one.
    Fake particles(effects::particle_system_update);
    players(k.a, k.b);
    EXPECT_EQ(frame(), k.result);
    const bool in_play = k.a == 1 || k.a == 3 || k.b == 1 || k.b == 3;
    if (in_play) {
      EXPECT_EQ(fake_call_order(), kFrameOrder);
      continue;
    }
    std::vector<uint32_t> want = {play::player_update, play::session_level_update};
    if (k.particles) want.push_back(effects::particle_system_update);
    EXPECT_EQ(fake_call_order(), want);
    if (k.particles) {
      // The argument 1 and the zero time mark the update made outside play, unlike the 0 and real
      // time of a full frame.
      EXPECT_EQ(particles.call(0).arg(0), 1u);
      EXPECT_EQ(particles.call(0).farg(0), 0.0);
    }
  }
}

TEST_F(HubTest, HoldWordStopsThePathAndTheScriptButNotTheModules) {
  put_u32(kSession + ss::kHold, 1);
  // Nonzero starting values show that the script time and the position are kept, not reset, while
  // the session time still advances.
  put_f32(kSession + ss::kTimelineTime, 3.0f);
  put_f32(kSession + ss::kPathPosition, 4.0f);
  EXPECT_EQ(frame(), 0u);
  EXPECT_EQ(RF32(kSession + ss::kTimelineTime), 3.0f);
  EXPECT_EQ(RF32(kSession + ss::kPathPosition), 4.0f);
  EXPECT_EQ(RF32(kSession + ss::kSessionTime), kDt);
  std::vector<uint32_t> want;
  // Leaves out the path's two track steps and the script's state step; the remaining modules must
  // keep their relative order.
  for (uint32_t a : kFrameOrder)
    if (a != flow::camera_track_sample && a != flow::event_track_step &&
        a != play::session_state_step)
      want.push_back(a);
  EXPECT_EQ(fake_call_order(), want);
  // During a hold the visibility step gets 1 in place of the projection's 7.
  EXPECT_EQ(n[play::session_set_visibility_update].call(0).arg(0) & 0xFF, 1u);
}

TEST_F(HubTest, PathPositionStopsAtTheEnd) {
  // 99.5 + 0.5 x 2.0 would be 100.5, so the position is set to the end, 100.
  put_f32(kSession + ss::kPathPosition, 99.5f);
  frame();
  EXPECT_EQ(RF32(kSession + ss::kPathPosition), 100.0f);
  // The step is rounded to single before the sum: 0.3f + single(0.3f x 1.3f).
  put_f32(kSession + ss::kPathPosition, 0.3f);
  put_f32(kSession + ss::kPathSpeed, 1.3f);
  frame(0.3f);
  // About 0.69, compared as bits because the rounding order can only show in the last places.
  EXPECT_EQ(R32(kSession + ss::kPathPosition), 0x3F30A3D8u);
  // A position equal to the end is kept, not replaced: -0 + 0 x speed is +0, the end -0.
  put_f32(kSession + ss::kPathPosition, -0.0f);
  put_f32(kSession + ss::kPathEnd, -0.0f);
  frame(0.0f);
  // +0 and -0 are equal as floats, so only the bit pattern tells the kept position (0) from the
  // end (0x80000000).
  EXPECT_EQ(R32(kSession + ss::kPathPosition), 0u);
}

TEST_F(HubTest, CountdownRunsDownToZero) {
  struct Case {
    float before, after;
  };
  // The step is the frame time: 2.0 falls to 1.5, while 0.25 would pass zero and is held there. A
  // countdown that starts negative is raised to zero as well.
  for (const Case& k : {Case{2.0f, 1.5f}, Case{0.25f, 0.0f}, Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}}) {
    put_f32(kSession + ss::kCountdown, k.before);
    frame();
    EXPECT_EQ(RF32(kSession + ss::kCountdown), k.after) << k.before;
  }
  // Only a value below the zero is replaced by it: run out exactly, the countdown keeps its
  // +0 where the image's zero is -0.
  put_f32(play::kImgSessionFloatInit, -0.0f);
  // 0.25 - 0.25 is +0, which is not below -0, so the floor must not replace it. The bits are 0 if
  // it was kept and 0x80000000 if it was replaced.
  put_f32(kSession + ss::kCountdown, 0.25f);
  frame(0.25f);
  EXPECT_EQ(R32(kSession + ss::kCountdown), 0u);
}

TEST_F(HubTest, ProgressMaskFollowsThePathFrame) {
  struct Case {
    uint32_t enable;
    int32_t frame;
    float scale;
    uint8_t last;
    uint32_t hi, lo;
    bool changed;
  };
  // The step is frame x scale in single precision, truncated, and picks one bit of the 64-bit pair
  // hi:lo. Step 5 sets bit 5 of lo, 32 sets bit 0 of hi, 63 sets the top bit; 64 still gives the
  // top bit, and 65 sets the whole mask. With the enable word at 0 both halves are cleared and no
  // change is reported.
  const Case cases[] = {
      {0, 10, 1.0f, 255, 0, 0, false},       {1, 0, 1.0f, 255, 0, 1, true},
      {1, 10, 0.5f, 5, 0, 1u << 5, false},   {1, 10, 0.5f, 4, 0, 1u << 5, true},
      {1, 63, 1.0f, 255, 1u << 31, 0, true}, {1, 32, 1.0f, 32, 1, 0, false},
      {1, 64, 1.0f, 0, 1u << 31, 0, true},   {1, 65, 1.0f, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, true},
      {1, 7, 1.9f, 0, 0, 1u << 13, true},  // 13.3 truncates to 13
      {1, 10, 0.7f, 0, 0, 1u << 7, true},  // 0.7f x 10 is 7 in single (6.9999999 exactly)
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    fake_call_order().clear();
    // Fresh fakes per case keep call(0) on the current frame.
    Fake groups(behaviours::object_group_update), vis(play::session_set_visibility_update);
    put_u32(kSession + ss::kProgressEnable, k.enable);
    // Nonzero filler, so a half that should come out 0 has to be written, not merely left alone.
    put_u32(kSession + ss::kMaskA, 0x12345678u);
    put_u32(kSession + ss::kMaskB, 0x9ABCDEF0u);
    // The camera track sampler is a fake and does not write this word, so the value put here is
    // the path frame the hub reads.
    put_u32(kCam + cam::kViewSerial, uint32_t(k.frame));
    put_f32(kSession + ss::kProgressScale, k.scale);
    // The step is compared with this byte: 10 x 0.5 is 5, so a last step of 5 reports no change
    // and 4 reports one.
    put_u8(kSession + ss::kProgressLast, k.last);
    frame();
    EXPECT_EQ(R32(kSession + ss::kMaskA), k.hi);
    EXPECT_EQ(R32(kSession + ss::kMaskB), k.lo);
    EXPECT_EQ(groups.call(0).arg(0) & 0xFF, k.changed ? 1u : 0u);
    // A change overrides the projection's 7 with 1, as a hold does.
    EXPECT_EQ(vis.call(0).arg(0) & 0xFF, k.changed ? 1u : 7u);
    if (k.enable) {
      // The last step has to catch up with the current one, or the same change would be reported
      // again on the next frame.
      EXPECT_EQ(R8(kSession + ss::kProgressLast), R8(kSession + ss::kProgressStep));
    }
  }
}

TEST_F(HubTest, EndedScriptCapsTheFrameAndLetsTheGaugeEndTheSession) {
  struct Case {
    uint8_t mode;
    int32_t gauge;
    uint32_t result;
    float script_time;
  };
  // Mode 0 does not run the gauge. A nonzero gauge ends the session with 16 in mode 1 and 8 in
  // mode 2. The script time advances only in mode 1, even on the frame that ends the session.
  const Case cases[] = {
      {0, 1, 0, 0.0f}, {1, 0, 0, 0.2f}, {2, 0, 0, 0.0f}, {1, 1, 16, 0.2f}, {2, 2, 8, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 10 + k.gauge);
    fake_call_order().clear();
    Fakes f;
    f.add({effects::movie_scene_update, scenes::game_stats_frame_update,
           pools::behaviour_system_update});
    // The gauge value is what movie_scene_update returns.
    f[effects::movie_scene_update].returns(uint32_t(k.gauge));
    put_u8(kSession + ss::kScriptEnded, 1);
    put_u8(play::kPlayMode, k.mode);
    // The clocks and the two record bytes keep what the previous case wrote, so they are cleared
    // before the frame.
    put_f32(kSession + ss::kTimelineTime, 0.0f);
    put_f32(kSession + ss::kSessionTime, 0.0f);
    put_u8(flow::kGameRecord + gr::kAreaA, 0);
    put_u8(flow::kGameRecord + gr::kScene9FirstResource, 0);
    EXPECT_EQ(frame(1.0f), k.result);
    // The frame of 1.0 is cut to the cap of 0.2 written in SetUp.
    EXPECT_EQ(RF32(kSession + ss::kSessionTime), 0.2f);
    EXPECT_EQ(RF32(kSession + ss::kTimelineTime), k.script_time);
    EXPECT_EQ(f[effects::movie_scene_update].count(), k.mode != 0 ? 1u : 0u);
    if (k.mode != 0) {
      // The gauge gets the capped time too, so the cap must be applied before it runs.
      EXPECT_EQ(f[effects::movie_scene_update].call(0).farg(0), double(0.2f));
    }
    // The result decides which record byte is set: 16 goes with one, 8 with the other, and an
    // unfinished gauge leaves both at 0.
    EXPECT_EQ(R8(flow::kGameRecord + gr::kAreaA), k.result == 16 ? 1u : 0u);
    EXPECT_EQ(R8(flow::kGameRecord + gr::kScene9FirstResource), k.result == 8 ? 1u : 0u);
    EXPECT_EQ(f[scenes::game_stats_frame_update].count(), k.result == 16 ? 1u : 0u);
    // A frame that ends the session returns before the behaviour system runs.
    EXPECT_EQ(f[pools::behaviour_system_update].count(), k.result == 0 ? 1u : 0u);
  }
}

// The caps of the frame time replace only a longer frame: with caps of -0, a frame of +0 is kept,
// so a time of -0 becomes +0 (-0 + -0 would stay -0).
TEST_F(HubTest, AFrameEqualToItsCapIsKept) {
  put_f32(play::kImgEndedFrameCap, -0.0f);
  put_u8(kSession + ss::kScriptEnded, 1);
  put_f32(kSession + ss::kSessionTime, -0.0f);
  frame(0.0f);
  EXPECT_EQ(R32(kSession + ss::kSessionTime), 0u);

  const uint32_t rec = play::kSessionResourceRecord;
  // Ten frames of 0.1 make the movie one second long, so it is not over at time 0 and the clock
  // can be checked.
  put_u32(rec + mr::kFrameCount, 10);
  put_f32(rec + mr::kFrameTime, 0.1f);
  put_f32(play::kImgMovieFrameCap, -0.0f);
  // A nonzero texture word makes the next frame a movie frame, which takes its cap from
  // kImgMovieFrameCap.
  put_u32(kSession + ss::kMovieTexture, 0x42);
  put_f32(kSession + ss::kMovieTime, -0.0f);
  frame(0.0f);
  EXPECT_EQ(R32(kSession + ss::kMovieTime), 0u);
}

TEST_F(HubTest, SpecialRunsWhileItsModeAndTimeAreSet) {
  struct Case {
    uint8_t mode;
    float time;
    size_t runs;
  };
  // It runs when the mode is not 255 and the time is not below zero: 0.0 still runs, -0.5 does
  // not. The movie texture stays 0, so the same time field does not drive the intro movie here.
  for (const Case& k :
       {Case{255, 1.0f, 0}, Case{0, 0.0f, 1}, Case{1, 2.0f, 1}, Case{1, -0.5f, 0}}) {
    Fake special(play::special_update);
    put_u8(kSession + ss::kMovieMode, k.mode);
    put_f32(kSession + ss::kMovieTime, k.time);
    frame();
    EXPECT_EQ(special.count(), k.runs) << int(k.mode);
  }
}

TEST_F(HubTest, IntroMovieShowsItsFramesAndEndsByItself) {
  const uint32_t rec = play::kSessionResourceRecord;
  // Ten frames of 0.1 give a length of 1.0, and the rate of 10 turns the movie time into a frame
  // number.
  put_u32(rec + mr::kFrameCount, 10);
  put_f32(rec + mr::kFrameTime, 0.1f);
  put_f32(rec + mr::kFrameRate, 10.0f);
  put_u16(rec + mr::kHeight, 240);
  put_u16(rec + mr::kWidth, 320);
  put_u32(flow::kScreenWidth, 640);
  put_u32(flow::kScreenHeight, 480);
  put_u32(kSession + ss::kMovieTexture, 0x42);
  put_f32(kSession + ss::kMovieTime, 0.3f);
  std::vector<uint32_t> stack;  // source height, level and blend words of the quad
  // The stack words are copied during the call, because the caller's frame may be reused once it
  // returns.
  n[draw2d::quad2d_add_colour].body([&](Ctx* t) {
    stack = {R32(t->r[1] + 8), R32(t->r[1] + 12), R32(t->r[1] + 16)};
  });
  // A long frame time is capped: 0.3 + 0.1.
  EXPECT_EQ(frame(5.0f), 0u);
  EXPECT_EQ(stack, (std::vector<uint32_t>{240, 255, 0}));
  EXPECT_EQ(RF32(kSession + ss::kMovieTime), 0.3f + 0.1f);
  // No gameplay module runs while the movie is showing, and the frame is attached before the quad
  // that draws it.
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{sys::texture_attach_movie_checked, draw2d::quad2d_add_colour}));
  const FakeCall& at = n[sys::texture_attach_movie_checked].call(0);
  // The movie time of 0.4 at a rate of 10 asks for frame 4, so the clock is advanced before the
  // frame is chosen.
  EXPECT_EQ((std::vector<uint32_t>{at.arg(0), at.arg(1), at.arg(2)}),
            (std::vector<uint32_t>{0x42, rec, 4}));
  const FakeCall& q = n[draw2d::quad2d_add_colour].call(0);
  // The quad covers the whole 640 by 480 screen with the movie texture; 320 is the source width,
  // and the source height of 240 follows on the stack.
  EXPECT_EQ((std::vector<uint32_t>{q.arg(0), q.arg(1), q.arg(2), q.arg(3), q.arg(4), q.arg(7)}),
            (std::vector<uint32_t>{0, 0, 640, 480, 0x42, 320}));
  // 0.65 + 0.05 is 0.7f, and 10 x 0.7f is 7 in single (6.9999999 exactly): frame 7.
  put_f32(kSession + ss::kMovieTime, 0.65f);
  EXPECT_EQ(frame(0.05f), 0u);
  // The fake still holds the call for frame 4, so the newest call is checked.
  EXPECT_EQ(n[sys::texture_attach_movie_checked].calls().back().arg(2), 7u);
  // The movie's length reached: the texture goes and the session goes on next frame.
  put_f32(kSession + ss::kMovieTime, 0.95f);
  fake_call_order().clear();
  EXPECT_EQ(frame(0.05f), 0u);
  // 0.95 + 0.05 reaches the length of 1.0: the texture is released and nothing is drawn, and the
  // gameplay modules still wait.
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{draw2d::texture_release}));
  EXPECT_EQ(n[draw2d::texture_release].call(0).arg(0), 0x42u);
  // The cleared texture word is what lets the next frame run the modules; left set, it would keep
  // the session in the movie.
  EXPECT_EQ(R32(kSession + ss::kMovieTexture), 0u);
  EXPECT_EQ(RF32(kSession + ss::kMovieTime), 0.0f);
  fake_call_order().clear();
  frame();
  // The movie time is back at 0.0, which would allow special_update, but the mode is still 255, so
  // the plain order is expected.
  EXPECT_EQ(fake_call_order(), kFrameOrder);
}
}  // namespace

// The status display record: splash names of the setting, the boot-time load, the per-frame
// sweeps and timers and the bonus sprite's state machine.
#include "game/effects/status_display.h"

#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_mode.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/awards.h"
#include "game/play/hud_items.h"
#include "game/play/players.h"
#include "game/play/session_state.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/resource_records.h"
#include "tests/support/guest_test.h"

namespace {
using namespace effects;
namespace sp = status_display_player;
namespace sb = status_bonus;
namespace pr = play::player_record;
namespace mr = sys::media_record;

constexpr uint32_t kMedia = kStatusDisplayRecord + status_display_record::kMedia;
constexpr uint32_t kBonus = kStatusDisplayRecord + status_display_record::kBonus;
// Address the tests choose for the session record. play::kSessionState holds a pointer, so SetUp
// stores this address there and the bonus step finds the script flag through it.
constexpr uint32_t kSession = 0x80500000u;

// The player blocks follow one another from the start of the display record. Index 2 is no player:
// the timer test uses it to reach the memory just past the second block.
uint32_t block(uint32_t p) { return kStatusDisplayRecord + sp::kSize * p; }
uint32_t tex(uint32_t p, uint32_t k) { return block(p) + sp::kTex + 4 * k; }
uint32_t name(uint32_t p, uint32_t k) {
  return kStatusNames + kStatusNamesStride * p + kStatusNameSize * k;
}

class StatusDisplayTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(kSplashNameNone, "dmg_none");
    put_str(kSplashNameMidA, "dmg_mid_a");
    put_str(kSplashNameMidB, "dmg_mid_b");
    put_str(kSplashNameFullA, "dmg_full_a");
    put_str(kSplashNameFullB, "dmg_full_b");
    put_str(kIconTextureName, "icons");
    put_str(kBonusMovieName, "bonus.mov");
    put_str(kBonusTextureName, "bonus_tex");
    for (uint32_t p = 0; p < 2; ++p)
      for (uint32_t k = 0; k < 5; ++k)
        put_str(name(p, k), "n" + std::to_string(p) + std::to_string(k));
    // texture_load answers 100 + a running number and records the names in order.
    load.body([this](Ctx* k) {
      // The name is stored before the handle is worked out, so the first load answers 101.
      // Clearing loaded restarts the handles at 101, but load.count() keeps growing over a test's
      // cases, so checks on the calls have to index from the end.
      loaded.push_back(get_str(k->r[3]));
      k->r[3] = 100 + uint32_t(loaded.size());
    });
    put_f32(kImgStatusZero, 0.0f);
    put_f32(kImgStatusPeriod, 2.0f);
    put_f32(kImgStatusOne, 1.0f);
    put_f32(kImgPopupStart, 7.5f);
    put_f32(kImgBonusCrossTime, 4.0f);
    put_f32(flow::kViewWidth, 640.0f);
  }
  Fake load{draw2d::texture_load};
  std::vector<std::string> loaded;
};

// Settings of 0 and below pick one name for both slots, 1 to 3 the middle pair, and 4 and above
// the full pair. The work goes slot by slot with both players in each, so the old handles are
// released as 11, 21, 12, 22 and the new ones 101 to 104 are stored in that same order. Slot 0
// keeps its name and handle.
TEST_F(StatusDisplayTest, SelectNamesFollowsTheSettingThresholds) {
  struct Case {
    int32_t setting;
    const char *a, *b;
  } cases[] = {{-3, "dmg_none", "dmg_none"},    {0, "dmg_none", "dmg_none"},
               {1, "dmg_mid_a", "dmg_mid_b"},   {2, "dmg_mid_a", "dmg_mid_b"},
               {3, "dmg_mid_a", "dmg_mid_b"},   {4, "dmg_full_a", "dmg_full_b"},
               {5, "dmg_full_a", "dmg_full_b"}, {99, "dmg_full_a", "dmg_full_b"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setting);
    loaded.clear();
    put_u32(kStatusSetting, uint32_t(k.setting));
    put_words(tex(0, 1), {11, 12});
    put_words(tex(1, 1), {21, 22});
    put_words(tex(0, 0), {10});
    // Made anew for each case, so its calls can be indexed from 0, unlike those of load, which
    // lives as long as the fixture.
    Fake release(draw2d::texture_release);
    status_display_select_names(&c);
    ASSERT_EQ(release.count(), 4u);
    const uint32_t order[] = {11, 21, 12, 22};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(release.call(i).arg(0), order[i]);
    EXPECT_EQ(get_str(name(0, 1)), k.a);
    EXPECT_EQ(get_str(name(1, 1)), k.a);
    EXPECT_EQ(get_str(name(0, 2)), k.b);
    EXPECT_EQ(get_str(name(1, 2)), k.b);
    EXPECT_EQ(loaded, (std::vector<std::string>{k.a, k.a, k.b, k.b}));
    ASSERT_EQ(load.count() % 4, 0u);
    // Looks at the last four loads, those of this case. OR-ing the three arguments gives 0 only if
    // each of them is 0.
    for (size_t i = load.count() - 4; i < load.count(); ++i)
      EXPECT_EQ(load.call(i).arg(1) | load.call(i).arg(2) | load.call(i).arg(3), 0u);
    EXPECT_EQ(R32(tex(0, 1)), 101u);
    EXPECT_EQ(R32(tex(1, 1)), 102u);
    EXPECT_EQ(R32(tex(0, 2)), 103u);
    EXPECT_EQ(R32(tex(1, 2)), 104u);
    EXPECT_EQ(R32(tex(0, 0)), 10u);  // untouched
    EXPECT_EQ(get_str(name(0, 0)), "n00");
  }
}

// The icon texture is shared by both players and loaded only if its handle is still 0. The five
// textures of player 0 follow, then those of player 1, with slots 1 and 2 already under the names
// for setting 2, so the names are chosen before the loads. The bonus texture is loaded only when
// the movie opens.
TEST_F(StatusDisplayTest, LoadFillsBothPlayersAndOpensTheMovie) {
  struct Case {
    uint32_t icon_before;
    int8_t opened;
  } cases[] = {{0, 1}, {55, 1}, {0, 0}, {55, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.icon_before << " " << int(k.opened));
    loaded.clear();
    put_u32(kStatusSetting, 2);
    put_u32(kStatusDisplayTexture, k.icon_before);
    // A marker: if the movie does not open, the old handle has to survive, so 77 is expected back
    // and not 0.
    put_u32(kStatusMovieTexture, 77);
    for (uint32_t p = 0; p < 2; ++p) {
      // Nonzero sweeps, timer and popup time go in first, so the checks below show that the load
      // resets them rather than finding them already clear.
      for (uint32_t n = 0; n < 10; ++n) put_u8(block(p) + sp::kSweep + n, uint8_t(n + 3));
      put_u16(block(p) + sp::kSweepTimer, 123);
      put_f32(block(p) + sp::kPopupTime, -1.0f);
    }
    Fake open(sys::build_resource_path);
    open.returns(uint32_t(k.opened));
    Fake alt(draw2d::texture_load_alt);
    alt.returns(900);
    status_display_load(&c);
    std::vector<std::string> want;
    if (k.icon_before == 0) want.push_back("icons");
    for (uint32_t p = 0; p < 2; ++p)
      for (uint32_t n = 0; n < 5; ++n)
        want.push_back(n == 1   ? "dmg_mid_a"
                       : n == 2 ? "dmg_mid_b"
                                : "n" + std::to_string(p) + std::to_string(n));
    EXPECT_EQ(loaded, want);
    uint32_t next = 101;
    if (k.icon_before == 0) {
      // With the icon there are 11 loads in a case, one icon and ten player textures, so it is the
      // eleventh from the end. It takes handle 101 and moves the players' handles up by one.
      const FakeCall& icon = load.call(load.count() - 11);
      EXPECT_EQ(icon.arg(1), 3u);
      EXPECT_EQ(icon.arg(2), 0u);
      EXPECT_EQ(icon.arg(3), 0xFFFFFFFFu);
      EXPECT_EQ(R32(kStatusDisplayTexture), next++);
    } else {
      EXPECT_EQ(R32(kStatusDisplayTexture), k.icon_before);
    }
    for (uint32_t p = 0; p < 2; ++p) {
      for (uint32_t n = 0; n < 5; ++n) EXPECT_EQ(R32(tex(p, n)), next++);
      for (uint32_t n = 0; n < 10; ++n) EXPECT_EQ(R8(block(p) + sp::kSweep + n), 0u);
      EXPECT_EQ(R16(block(p) + sp::kSweepTimer), 0u);
      EXPECT_EQ(RF32(block(p) + sp::kPopupTime), 7.5f);
    }
    ASSERT_EQ(open.count(), 1u);
    EXPECT_EQ(get_str(open.call(0).arg(0)), "bonus.mov");
    EXPECT_EQ(open.call(0).arg(1), kMedia);
    EXPECT_EQ(open.call(0).arg(2), 2u);
    ASSERT_EQ(alt.count(), k.opened ? 1u : 0u);
    if (k.opened) {
      EXPECT_EQ(get_str(alt.call(0).arg(0)), "bonus_tex");
      EXPECT_EQ(alt.call(0).arg(1), kMedia);
    }
    EXPECT_EQ(R32(kStatusMovieTexture), k.opened ? 900u : 77u);
  }
}

// Fakes the two routines the update hands over to, so these tests see only its own work on the
// sweeps and timers of both players.
class StatusUpdateTest : public StatusDisplayTest {
 protected:
  void update(float dt) { status_display_player_update(&c, dt); }
  std::vector<uint8_t> sweeps(uint32_t p) { return get_bytes(block(p) + sp::kSweep, 10); }
  Fake items{play::hud_items_step};
  Fake bonus{status_display_bonus_step};
};

// Sweeps count updates, not time, so a dt of 0 still drives them. The 300th update resets the
// timer and leaves index 9 at 2. Eight updates later it reaches 10 and index 8 shows 2, and so on
// down. An index is lit for the values 2 to 15, which is 14 updates. The loop's 200 updates let
// the light run out at index 0 and end before the next start at 300.
TEST_F(StatusUpdateTest, SweepStartsEvery300UpdatesAndWalksDown) {
  for (int i = 0; i < 299; ++i) update(0.0f);
  EXPECT_EQ(sweeps(0), std::vector<uint8_t>(10, 0));
  EXPECT_EQ(R16(block(0) + sp::kSweepTimer), 299u);
  update(0.0f);
  std::vector<uint8_t> want(10, 0);
  want[9] = 2;
  EXPECT_EQ(sweeps(0), want);
  EXPECT_EQ(sweeps(1), want);
  EXPECT_EQ(R16(block(0) + sp::kSweepTimer), 0u);
  for (int i = 0; i < 8; ++i) update(0.0f);
  want[9] = 10;
  want[8] = 2;
  EXPECT_EQ(sweeps(0), want);
  // Each index stays lit for 14 updates; the light reaches index 0 and stops there.
  std::vector<int> lit(10, 0);
  for (int i = 0; i < 200; ++i) {
    update(0.0f);
    for (int n = 0; n < 10; ++n) lit[n] += sweeps(0)[n] != 0;
  }
  EXPECT_EQ(lit[8], 14 - 1);  // already lit once before the loop
  for (int n = 0; n < 8; ++n) EXPECT_EQ(lit[n], 14) << n;
  EXPECT_EQ(sweeps(0), std::vector<uint8_t>(10, 0));
}

// The pass goes from the high index to the low one, which is why an index just lit is stepped at
// once and reads 2, not 1. A value of 15 or more goes to 0, as 200 and 255 show. At index 0 there
// is no lower index to light, so 9 simply becomes 10.
TEST_F(StatusUpdateTest, CounterStepsTable) {
  struct Case {
    uint8_t before[10];
    uint8_t after[10];
  } cases[] = {
      // 9 -> 10 hands over to the next lower index, which is stepped in the same pass.
      {{0, 0, 0, 0, 0, 9, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 10, 0, 0, 0, 0}},
      {{9, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{0, 15, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{0, 0, 200, 0, 0, 0, 0, 0, 0, 255}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 4, 0, 0, 0, 0, 0, 0}},
  };
  // The byte before the sweeps (the last texture handle's low byte) is no sweep.
  put_u32(tex(1, sp::kTexPopup), 0x12u);
  for (const Case& k : cases) {
    for (uint32_t n = 0; n < 10; ++n) put_u8(block(1) + sp::kSweep + n, k.before[n]);
    update(0.0f);
    EXPECT_EQ(sweeps(1), std::vector<uint8_t>(k.after, k.after + 10));
  }
  EXPECT_EQ(R32(tex(1, sp::kTexPopup)), 0x12u);
}

// The cycle time loses one period when it has gone past it: 3.5 + 1 = 4.5 becomes 2.5, still above
// the period of 2, and is left so. The run time only adds up. The expected wrap is written as a
// float sum in the same order, so that it matches to the last bit.
TEST_F(StatusUpdateTest, TimersAdvanceAndTheCycleWraps) {
  struct Case {
    float cycle, run, dt, cycle_after, run_after;
  } cases[] = {{0.5f, 1.0f, 0.25f, 0.75f, 1.25f},
               {1.9f, 0.0f, 0.1f, 2.0f, 0.1f},  // equal to the period: kept
               {1.9f, 0.0f, 0.2f, 1.9f + 0.2f - 2.0f, 0.2f},
               {3.5f, 0.0f, 1.0f, 2.5f, 1.0f}};  // one period only
  // Past the two blocks lies the movie's record: no third block's timers.
  put_f32(block(2) + sp::kRunTime, 5.0f);
  for (const Case& k : cases) {
    for (uint32_t p = 0; p < 2; ++p) {
      put_f32(block(p) + sp::kCycleTime, k.cycle);
      put_f32(block(p) + sp::kRunTime, k.run);
    }
    update(k.dt);
    for (uint32_t p = 0; p < 2; ++p) {
      EXPECT_EQ(RF32(block(p) + sp::kCycleTime), k.cycle_after);
      EXPECT_EQ(RF32(block(p) + sp::kRunTime), k.run_after);
    }
  }
  EXPECT_EQ(RF32(block(2) + sp::kRunTime), 5.0f);
}

TEST_F(StatusUpdateTest, HandsTheFrameTimeToTheItemsThenTheBonus) {
  fake_call_order().clear();
  update(0.125f);
  ASSERT_EQ(fake_call_order(),
            (std::vector<uint32_t>{play::hud_items_step, status_display_bonus_step}));
  // 0.125 has an exact binary form, so comparing the float argument as a double needs no
  // tolerance.
  EXPECT_EQ(items.call(0).farg(0), 0.125);
  EXPECT_EQ(bonus.call(0).farg(0), 0.125);
}

// ---- The bonus sprite ----
struct Quad {
  int32_t x, y, w, h, tex, u, v, sw;
  uint32_t sh, grey, flag;
  bool operator==(const Quad&) const = default;
};

class StatusBonusTest : public StatusDisplayTest {
 protected:
  // Opens all the gates of the real bonus step: movie open and textured, scene 5, play state 0,
  // script not ended and player 0 in play. A test then closes just the one it is about. The movie
  // has 10 frames of 80 by 60 at 5 per second.
  void SetUp() override {
    StatusDisplayTest::SetUp();
    put_u32(kMedia + mr::kOpen, 1);
    put_u32(kMedia + mr::kFrameCount, 10);
    put_f32(kMedia + mr::kFrameRate, 5.0f);
    put_u16(kMedia + mr::kHeight, 60);
    put_u16(kMedia + mr::kWidth, 80);
    put_u32(kStatusMovieTexture, 33);
    put_u32(flow::kCurrentScene, 5);
    put_u32(scenes::kPlayState, 0);
    put_u32(play::kSessionState, kSession);
    put_u8(kSession + play::session_state::kScriptEnded, 0);
    put_u32(play::player(0) + pr::kState, 1);
    put_u32(play::player(1) + pr::kState, 0);
    // The first eight integer arguments come in r3 to r10; the remaining three are read from the
    // caller's stack at r1 + 8, + 12 and + 16. The first float argument is expected to be 0 in
    // each call.
    quad.body([this](Ctx* k) {
      const uint32_t s = k->r[1];
      EXPECT_EQ(k->f[1][0], 0.0);
      quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]), int32_t(k->r[6]),
                       int32_t(k->r[7]), int32_t(k->r[8]), int32_t(k->r[9]), int32_t(k->r[10]),
                       R32(s + 8), R32(s + 12), R32(s + 16)});
    });
  }
  void state(int32_t s, float timer) {
    put_u32(kBonus + sb::kState, uint32_t(s));
    put_f32(kBonus + sb::kTimer, timer);
  }
  int32_t st() { return RS32(kBonus + sb::kState); }
  std::vector<Quad> quads;
  Fake quad{draw2d::quad2d_add_colour};
  Fake cue{sound::sound_play_cue};
  Fake attach{sys::texture_attach_movie_checked};
  Fake award{play::player_award_bonus};
};

// Two kinds of gate. A closed movie or a missing texture makes the step return with the state as
// it was, so the crossing can go on later. Another scene, a nonzero play state or an ended script
// puts the state back to 0. Neither kind moves the timer: 3.0 stays, where a step would leave 2.5.
TEST_F(StatusBonusTest, GatesLeaveOrEndTheSprite) {
  struct Case {
    const char* what;
    uint32_t addr;
    uint32_t value;
    bool byte;
    int32_t state_after;  // 2 = unchanged (the step ran), 0 = ended, -1 = untouched and idle
  } cases[] = {
      {"media closed", kMedia + mr::kOpen, 0, false, 2},
      {"no movie texture", kStatusMovieTexture, 0, false, 2},
      {"scene 4", flow::kCurrentScene, 4, false, 0},
      {"play state", scenes::kPlayState, 1, false, 0},
      {"script ended", kSession + play::session_state::kScriptEnded, 1, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    state(sb::kStateCrossing, 3.0f);
    // The old value is put back after the step, so each row tests one gate alone. The script flag
    // is a byte, and a word write would also change the three bytes after it.
    const uint32_t saved = k.byte ? R8(k.addr) : R32(k.addr);
    if (k.byte)
      put_u8(k.addr, uint8_t(k.value));
    else
      put_u32(k.addr, k.value);
    status_display_bonus_step(&c, 0.5f);
    if (k.byte)
      put_u8(k.addr, uint8_t(saved));
    else
      put_u32(k.addr, saved);
    EXPECT_EQ(st(), k.state_after);
    EXPECT_EQ(RF32(kBonus + sb::kTimer), 3.0f);  // neither gate steps the timer
    EXPECT_TRUE(quads.empty());
  }
  // An idle sprite stays idle even where the gates would end it.
  state(sb::kStateIdle, 3.0f);
  put_u32(flow::kCurrentScene, 4);
  status_display_bonus_step(&c, 0.5f);
  EXPECT_EQ(st(), 0);
}

// The wait ends when the timer is no more than dt, and the timer is then loaded with the crossing
// time, 4.0, and the cue plays once. With nobody in play the countdown uses zero for dt, so the
// timer stands still; the last row shows that even a timer of 0 does not end the wait then. The
// update that starts the crossing draws nothing yet.
TEST_F(StatusBonusTest, WaitingCountsDownThenStartsTheCrossing) {
  struct Case {
    float timer, dt;
    bool p0_in_play;
    int32_t state_after;
    float timer_after;
  } cases[] = {
      {1.0f, 0.25f, true, 1, 0.75f},
      {0.25f, 0.25f, true, 2, 4.0f},  // timer <= dt: up
      {0.1f, 0.25f, true, 2, 4.0f},
      {0.0f, 0.25f, false, 1, 0.0f},  // nobody in play: dt is the zero constant, never up
      {1.0f, 0.25f, false, 1, 1.0f},
      {0.0f, 0.0f, true, 1, 0.0f},  // dt must be above the zero constant
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.timer << " " << k.dt << " " << k.p0_in_play);
    // State 3 does not count as in play here, and player 1 is in state 0 from SetUp, so these rows
    // have nobody to count down for.
    put_u32(play::player(0) + pr::kState, k.p0_in_play ? 1 : 3);
    state(sb::kStateWaiting, k.timer);
    const size_t cues = cue.count();
    status_display_bonus_step(&c, k.dt);
    EXPECT_EQ(st(), k.state_after);
    EXPECT_EQ(RF32(kBonus + sb::kTimer), k.timer_after);
    ASSERT_EQ(cue.count() - cues, k.state_after == 2 ? 1u : 0u);
    if (k.state_after == 2) {
      EXPECT_EQ(cue.calls().back().arg(0), kBonusCueBank);
      EXPECT_EQ(cue.calls().back().arg(1), kBonusCueCrossing);
    }
  }
  EXPECT_TRUE(quads.empty());
  // Player 1 alone in play counts as well.
  put_u32(play::player(0) + pr::kState, 0);
  put_u32(play::player(1) + pr::kState, 1);
  state(sb::kStateWaiting, 1.0f);
  status_display_bonus_step(&c, 0.25f);
  EXPECT_EQ(RF32(kBonus + sb::kTimer), 0.75f);
}

// The timer is the time left, so the centre goes from 640 down to 0 as left / 4 x 640, and the
// reverse flag mirrors it: 560 becomes 640 - 560 = 80. The movie frame is the time spent, 4 -
// left, times the frame rate, cut to a whole number and taken modulo the frame count. A count of 0
// skips the modulo, which would otherwise divide by zero.
TEST_F(StatusBonusTest, CrossingMovesAcrossAndShowsTheMovieFrame) {
  struct Case {
    float timer, dt;
    int8_t reverse;
    uint32_t frames;
    // The frame already on the texture. If the new frame equals it, as with 2 and 2 in the third
    // row, the movie is not attached again, but the quad is still drawn.
    uint32_t shown_before;
    int32_t centre_x;
    uint32_t frame;
    bool attached;
  } cases[] = {
      // left = 3.5: ratio 0.875 -> 560; frame (4 - 3.5) * 5 = 2.5 -> 2.
      {3.75f, 0.25f, 0, 10, 0, 560, 2, true},
      {3.75f, 0.25f, 1, 10, 0, 80, 2, true},
      {3.75f, 0.25f, 0, 10, 2, 560, 2, false},
      // left = 0.5: frame 17.5 -> 17 -> 7 of 10, unreduced with no frame count.
      {1.0f, 0.5f, 0, 10, 0, 80, 7, true},
      {1.0f, 0.5f, 0, 0, 0, 80, 17, true},
      // left = 1.4f: ratio single(1.4f / 4) x 640 and 2.6f x 5 round up to 224 and 13 in
      // single (223.99999 and 12.999999 in double); 13 -> 3 of 10.
      {1.65f, 0.25f, 0, 10, 0, 224, 3, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.timer << " rev " << int(k.reverse) << " n " << k.frames);
    quads.clear();
    state(sb::kStateCrossing, k.timer);
    put_u8(kBonus + sb::kReverse, uint8_t(k.reverse));
    put_u32(kBonus + sb::kCentreY, 150);
    put_u32(kBonus + sb::kShownFrame, k.shown_before);
    put_u32(kMedia + mr::kFrameCount, k.frames);
    const size_t attaches = attach.count();
    status_display_bonus_step(&c, k.dt);
    EXPECT_EQ(st(), 2);
    EXPECT_EQ(RF32(kBonus + sb::kTimer), k.timer - k.dt);
    EXPECT_EQ(RS32(kBonus + sb::kCentreX), k.centre_x);
    EXPECT_EQ(RS32(kBonus + sb::kLeft), k.centre_x - 42);
    EXPECT_EQ(RS32(kBonus + sb::kTop), 108);
    EXPECT_EQ(R32(kBonus + sb::kShownFrame), k.frame);
    ASSERT_EQ(attach.count() - attaches, k.attached ? 1u : 0u);
    if (k.attached) {
      const FakeCall& a = attach.calls().back();
      EXPECT_EQ(a.arg(0), 33u);
      EXPECT_EQ(a.arg(1), kMedia);
      EXPECT_EQ(a.arg(2), k.frame);
      EXPECT_EQ(a.arg(3), 0u);
    }
    ASSERT_EQ(quads.size(), 1u);
    // The sprite is 85 by 85 and starts 42, half of that cut down, left of and above its centre,
    // so a centre y of 150 gives 108. The source is the whole 80 by 60 movie frame.
    EXPECT_EQ(quads[0], (Quad{k.centre_x - 42, 108, 85, 85, 33, 0, 0, 80, 60, 255, 0}));
  }
  // The crossing time runs out: the sprite leaves unshot, undrawn.
  quads.clear();
  state(sb::kStateCrossing, 0.2f);
  status_display_bonus_step(&c, 0.25f);
  EXPECT_EQ(st(), 0);
  EXPECT_TRUE(quads.empty());
}

TEST_F(StatusBonusTest, FlyingApproachesTheShooterAndAwardsAtTheEnd) {
  struct Case {
    int8_t first;
    int32_t x, y;
    float timer, dt;
    int32_t x_after, y_after;
  } cases[] = {
      // k = 0.25: (20 - 300) * 0.25 = -70; (230 - 100) * 0.25 = 32.5 -> 32.
      {1, 300, 100, 2.0f, 0.5f, 230, 132},
      // (620 - 300) * 0.25 = 80; (230 - 400) * 0.25 = -42.5 -> -42 (toward zero).
      {0, 300, 400, 2.0f, 0.5f, 380, 358},
      // k = single(0.5 / 0.67): -268 x k = -199.99999 rounds to -200 in single.
      {1, 288, 100, 0.67f, 0.5f, 88, 197},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.first));
    quads.clear();
    state(sb::kStateFlying, k.timer);
    put_u8(kBonus + sb::kShotByFirst, uint8_t(k.first));
    put_u32(kBonus + sb::kCentreX, uint32_t(k.x));
    put_u32(kBonus + sb::kCentreY, uint32_t(k.y));
    const size_t awards = award.count();
    status_display_bonus_step(&c, k.dt);
    EXPECT_EQ(st(), 3);
    EXPECT_EQ(RF32(kBonus + sb::kTimer), k.timer - k.dt);
    EXPECT_EQ(RS32(kBonus + sb::kCentreX), k.x_after);
    EXPECT_EQ(RS32(kBonus + sb::kCentreY), k.y_after);
    EXPECT_EQ(RS32(kBonus + sb::kLeft), k.x_after - 42);
    EXPECT_EQ(RS32(kBonus + sb::kTop), k.y_after - 42);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x, k.x_after - 42);
    EXPECT_EQ(quads[0].y, k.y_after - 42);
    EXPECT_EQ(award.count(), awards);
    // Time up: the award goes to the shooter, the sprite ends undrawn.
    quads.clear();
    // With 0.1 left and a dt of 0.5 the flight is over. The award comes only now, once, for player
    // 0 if the first-player flag is set and player 1 if not, with 10 and the address of the
    // camera's position.
    state(sb::kStateFlying, 0.1f);
    status_display_bonus_step(&c, 0.5f);
    EXPECT_EQ(st(), 0);
    EXPECT_TRUE(quads.empty());
    ASSERT_EQ(award.count(), awards + 1);
    EXPECT_EQ(award.calls().back().arg(0), k.first ? 0u : 1u);
    EXPECT_EQ(award.calls().back().arg(1), 10u);
    EXPECT_EQ(award.calls().back().arg(2), math::kMainCamera + math::camera_record::kPosition);
  }
  // Another state value does nothing.
  state(7, 1.0f);
  status_display_bonus_step(&c, 0.5f);
  EXPECT_EQ(st(), 7);
  EXPECT_EQ(RF32(kBonus + sb::kTimer), 1.0f);
}
}  // namespace

#include "game/scenes/play_helpers.h"

#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/flow/flow_setup.h"
#include "game/flow/game_record.h"
#include "game/play/player_actions.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/scenes/play_scene_data.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "tests/support/guest_test.h"

namespace {
namespace gr = flow::game_record;
namespace pr = play::player_record;
namespace aim = video::aim_record;
using namespace scenes;

constexpr uint32_t kRecord = flow::kGameRecord;
constexpr uint32_t kBuffer = 0x80500000, kStrip = 0x80501000;
constexpr uint32_t kPanelTexture = 7;

float f32(double v) { return float(v); }

// ---- The player step ----

class PlayersStepTest : public GuestTest {
 protected:
  Fake start{play::player_start};
  Fake stop{play::player_sounds_stop};
  Fake one{flow::return_one_a};
  // The cursor pair as the player module reads it during the call.
  std::vector<std::pair<float, float>> cursors;
  Fake actions{play::player_actions_update,
               [this](Ctx* k) { cursors.emplace_back(RF32(k->r[5]), RF32(k->r[5] + 4)); }};
};

TEST_F(PlayersStepTest, EachPlayerByItsAimRecordAndState) {
  struct Case {
    std::string name;
    uint32_t request_b, state, flag31, trigger;
    int32_t x, y;
    bool started, one_called, stopped, acted;
    uint32_t trigger_byte;
  };
  const Case cases[] = {
      {"idle player: nothing", 0, 0, 0, 2, 10, 20, false, false, false, false, 0},
      {"down player: nothing", 0, 2, 1, 2, 10, 20, false, false, false, false, 0},
      {"start request of an idle player", 7, 0, 0, 2, 10, 20, true, false, false, false, 0},
      {"in play, trigger up: sounds stop", 0, 1, 0, 0, 10, 20, false, false, true, false, 0},
      {"in play, held: actions", 0, 1, 0, 2, 10, 20, false, false, false, true, 2},
      {"flag byte +0x31 calls the stub", 0, 1, 5, 1, 10, 20, false, true, false, true, 1},
      {"negative aim", 0, 1, 0, 1, -320, -7, false, false, false, true, 1},
      {"large aim is rounded to single", 0, 1, 0, 1, 16777217, 33554435, false, false, false, true,
       1},
      {"high trigger bits only: acts with 0", 0, 1, 0, 0x300, 1, 2, false, false, false, true, 0},
      {"request and in play", 1, 1, 0, 0x102, 1, 2, true, false, false, true, 2},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      const uint32_t other = 1 - who;
      put_u32(play::player(other) + pr::kState, 0);
      put_u32(video::aim(other) + aim::kRequestB, 0);
      put_u32(play::player(who) + pr::kState, k.state);
      put_u8(kRecord + gr::kExitReport, uint8_t(k.flag31));
      put_u32(video::aim(who) + aim::kRequestB, k.request_b);
      put_u32(video::aim(who) + aim::kTrigger, k.trigger);
      put_u32(video::aim(who) + aim::kX, uint32_t(k.x));
      put_u32(video::aim(who) + aim::kY, uint32_t(k.y));
      const size_t s0 = start.count(), st0 = stop.count(), a0 = actions.count(), o0 = one.count();
      scenes::play_players_step(&c, video::kPlayerAimRecords);
      ASSERT_EQ(start.count() - s0, k.started ? 1u : 0u);
      if (k.started) {
        EXPECT_EQ(start.calls().back().arg(0), who);
      }
      EXPECT_EQ(one.count() - o0, k.one_called ? 1u : 0u);
      ASSERT_EQ(stop.count() - st0, k.stopped ? 1u : 0u);
      if (k.stopped) {
        EXPECT_EQ(stop.calls().back().arg(0), who);
      }
      ASSERT_EQ(actions.count() - a0, k.acted ? 1u : 0u);
      if (k.acted) {
        const FakeCall& call = actions.calls().back();
        EXPECT_EQ(call.arg(0), who);
        EXPECT_EQ(call.arg(1) & 0xFF, k.trigger_byte);
        EXPECT_EQ(cursors.back().first, float(k.x));
        EXPECT_EQ(cursors.back().second, float(k.y));
        EXPECT_NE(call.arg(2), video::aim(who)) << "a pair of floats of the step's own";
      }
    }
  }
}

TEST_F(PlayersStepTest, APlayerStartedThisFrameIsSteppedAtOnce) {
  start.body([](Ctx* k) {
    W32(play::player(k->r[3]) + pr::kState, 1);
    k->r[3] = 1;
  });
  put_u32(video::aim(1) + aim::kRequestB, 1);
  put_u32(video::aim(1) + aim::kTrigger, 0);
  put_u32(video::aim(2) + aim::kRequestB, 1);  // past the two records: starts nobody
  scenes::play_players_step(&c, video::kPlayerAimRecords);
  ASSERT_EQ(start.count(), 1u);
  ASSERT_EQ(stop.count(), 1u);
  EXPECT_EQ(stop.call(0).arg(0), 1u);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{play::player_start, play::player_sounds_stop}));
}

TEST_F(PlayersStepTest, TheEventIsTakenOncePerPlayer) {
  put_u32(play::player(0) + pr::kState, 1);
  put_u32(play::player(1) + pr::kState, 1);
  put_u32(video::aim(1) + aim::kRequest, 1);
  put_u32(video::aim(0) + aim::kRequest, 2);
  scenes::play_players_step(&c, video::kPlayerAimRecords);
  EXPECT_EQ(R8(kPlayPlayerEventFlag), 0u) << "only the value 1 is the event";
  EXPECT_EQ(R32(kPlayPlayerEventWord), 0u);
  EXPECT_EQ(R8(kPlayPlayerEventFlag + 1), 1u);
  EXPECT_EQ(R32(kPlayPlayerEventWord + 4), 1u);
  // Later frames leave both arrays alone, even after the word was used up.
  put_u32(kPlayPlayerEventWord + 4, 0);
  scenes::play_players_step(&c, video::kPlayerAimRecords);
  EXPECT_EQ(R32(kPlayPlayerEventWord + 4), 0u);
  EXPECT_EQ(R8(kPlayPlayerEventFlag + 1), 1u);
  // A player not in play does not take it.
  put_u32(play::player(0) + pr::kState, 2);
  put_u32(video::aim(0) + aim::kRequest, 1);
  scenes::play_players_step(&c, video::kPlayerAimRecords);
  EXPECT_EQ(R8(kPlayPlayerEventFlag), 0u);
  // The records are read from r3, not from a fixed place.
  put_u32(play::player(0) + pr::kState, 1);
  put_u32(video::aim(0) + aim::kRequest, 0);
  put_u32(0x80510000 + aim::kRequest, 1);
  scenes::play_players_step(&c, 0x80510000);
  EXPECT_EQ(R8(kPlayPlayerEventFlag), 1u);
}

// ---- The count formatter ----

class CountTextFormatTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(kFmtCountNone, "NONE");
    put_str(kFmtCountPart, "%d/%d");
    put_str(kFmtCountWhole, "%d UNIT");
    put_str(kTextCountPlural, "S");
    put_str(kTextCountSuffix, "!");
    put_str(kFmtCountMixed, "%d %d/%d");
  }
};

TEST_F(CountTextFormatTest, WholeUnitsAndRemainder) {
  struct Case {
    uint8_t divisor;
    uint32_t count;
    std::string want;
  };
  const Case cases[] = {
      {2, 0, "NONE"},         {2, 1, "1/2"},          {2, 2, "1 UNIT!"},
      {2, 4, "2 UNITS!"},     {2, 5, "2 1/2"},        {3, 7, "2 1/3"},
      {1, 1, "1 UNIT!"},      {1, 255, "255 UNITS!"}, {0, 0, "NONE"},
      {0, 5, "5/0"},          {0, 200, "200/0"},      {4, 0x103, "3/4"},  // low byte only
      {200, 255, "1 55/200"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.divisor) + " " + std::to_string(k.count));
    put_u8(kCountDivisor, k.divisor);
    put_str(kBuffer, "garbage that is longer than any result");
    scenes::count_text_format(&c, kBuffer, k.count);
    EXPECT_EQ(get_str(kBuffer), k.want);
  }
}

// ---- The screen overlay ----

constexpr float kCc = 1.0f, kCj = 0.5f, kCi = 0.1f, kCk = 0.25f, kCl = 0.0f, kCh = 0.75f;
constexpr float kCueReset = 8.0f, kJoinTime = 2.0f, kRefuseCost = 0.5f, kFadeEnd = 3.0f;
constexpr float kPulse = 100.0f, kBlinkRate = 4.0f, kBlinkStart = 1.0f;
constexpr float kW = 480.0f, kH = 640.0f;

class PlayOverlayTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgPlayCc, kCc);
    put_f32(kImgPlayCj, kCj);
    put_f32(kImgPlayCi, kCi);
    put_f32(kImgPlayCk, kCk);
    put_f32(kImgPlayCl, kCl);
    put_f32(kImgPlayCh, kCh);
    put_f32(kImgOverlayCueReset, kCueReset);
    put_f32(kImgOverlayJoinTime, kJoinTime);
    put_f32(kImgOverlayRefuseCost, kRefuseCost);
    put_f32(kImgOverlayFadeEnd, kFadeEnd);
    put_f32(kImgOverlayPulse, kPulse);
    put_f32(kImgOverlayBlinkRate, kBlinkRate);
    put_f32(kPlayOverlayBlinkStart, kBlinkStart);
    put_f32(kPlayScaleX, kW);
    put_f32(kPlayScaleY, kH);
    put_str(kTextOverlayLine0, "ZERO");
    put_str(kTextOverlayLine1, "ONE");
    put_str(kTextOverlayLine2, "TWO!");
    put_str(kTextOverlayLine3, "THREE");
    put_f32(kRecord + gr::kSceneTime, 100.0f);
    put_u8(kPlayerLimits, 3);
    put_u8(kPlayerLimits + 1, 4);
    // Player 0 in play with fewer than its limit; player 1 idle.
    put_u32(play::player(0) + pr::kState, 1);
    put_u8(play::player(0) + pr::kLives, 1);
    put_f32(kPlayOverlayTimer, 5.0f);
    put_f32(kPlayOverlayCueTimer, 20.0f);
  }
  void step(uint32_t timed, float f) {
    fake_call_order().clear();
    c.r[3] = timed;
    scenes::play_overlay_step(&c, uint8_t(timed), f);
  }
  // The cue names played, in order.
  std::vector<uint32_t> cues() const {
    std::vector<uint32_t> v;
    for (const FakeCall& k : cue.calls()) {
      EXPECT_EQ(k.arg(0), kPlaySoundBank);
      v.push_back(k.arg(1));
    }
    return v;
  }

  Fake join{play::player_start_scene};
  Fake cue{sound::sound_play_cue};
  std::vector<std::string> texts;
  Fake print{text::screen_printf, [this](Ctx* k) { texts.push_back(get_str(k->r[6])); }};
  Fake quad{draw2d::screen_quad_add};
  Fake counted{scenes::count_text_format};
  Fake flush{draw2d::draw2d_flush}, overlay_b{draw2d::overlay2d_draw_b};
  Fake composite{draw2d::quad2d_add_composite};
};

TEST_F(PlayOverlayTest, TimersStepOnlyInTheTimedBlock) {
  step(0, 0.25f);
  EXPECT_EQ(RF32(kPlayOverlayTimer), 5.25f);
  EXPECT_EQ(RF32(kPlayOverlayCueTimer), 19.75f);
  step(1, 0.25f);
  EXPECT_EQ(RF32(kPlayOverlayTimer), 5.25f);
  EXPECT_EQ(RF32(kPlayOverlayCueTimer), 19.75f);
  EXPECT_EQ(join.count(), 0u) << "no join requests";
}

TEST_F(PlayOverlayTest, SceneStartRaisesTheCueTimerToItsFloor) {
  struct Case {
    float scene_time, cue_before, cue_after;
  };
  // P = Ch x F = 0.75 x 0.5 = 0.375.
  const Case cases[] = {
      {0.375f, 1.0f, kCueReset - 0.5f},  // at P: raised
      {0.1f, 1.0f, kCueReset - 0.5f},
      {0.5f, 1.0f, 0.5f},  // past P: not raised
      {0.1f, 9.0f, 8.5f},  // above the floor: kept
      {0.1f, kCueReset, kCueReset - 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scene_time);
    put_f32(kRecord + gr::kSceneTime, k.scene_time);
    put_f32(kPlayOverlayCueTimer, k.cue_before);
    step(0, 0.5f);
    EXPECT_EQ(RF32(kPlayOverlayCueTimer), k.cue_after);
  }
  // A timer equal to the floor is left as it is: -0 stays -0 under a floor of +0.
  put_f32(kImgOverlayCueReset, 0.0f);
  put_f32(kRecord + gr::kSceneTime, 0.0f);
  put_f32(kPlayOverlayCueTimer, -0.0f);
  step(0, 0.0f);
  EXPECT_EQ(R32(kPlayOverlayCueTimer), f32_bits(-0.0f));
}

TEST_F(PlayOverlayTest, JoinRequests) {
  struct Case {
    std::string name;
    uint32_t state1, request_b, trigger, request;
    uint32_t joined;  // player_start_scene's answer
    uint8_t flash;
    float timer;
    bool asked;
    std::vector<uint32_t> cues;
    float cue_timer;  // after the step's -F of 0.5
  };
  const uint32_t joined = kCueOverlayJoined, refused = kCueOverlayRefused;
  const Case cases[] = {
      {"request, started", 1, 1, 0, 0, 1, 0, 5.0f, true, {joined}, 19.5f},
      {"request in state 2, started", 2, 1, 0, 0, 1, 0, 5.0f, true, {joined}, 19.5f},
      {"request, refused: no cue", 1, 1, 0, 0, 0, 0, 5.0f, true, {}, 19.5f},
      {"trigger, refused: cue and cost", 1, 0, 1, 0, 0, 0, 5.0f, true, {refused}, 19.0f},
      {"trigger held is no request", 1, 0, 2, 0, 0, 0, 5.0f, false, {}, 19.5f},
      {"state 0 is skipped", 0, 1, 1, 1, 1, 0, 5.0f, false, {}, 19.5f},
      {"state 3 is skipped", 3, 1, 1, 1, 1, 0, 5.0f, false, {}, 19.5f},
      {"flashing: no joins", 1, 1, 0, 1, 1, 1, 5.0f, false, {}, 19.5f},
      {"too early: no joins", 1, 1, 0, 1, 1, 0, 1.0f, false, {}, 19.5f},
      {"at the join time: not yet", 1, 1, 0, 1, 1, 0, kJoinTime - 0.5f, false, {}, 19.5f},
      {"request word 1 costs a cue", 1, 0, 0, 1, 0, 0, 5.0f, false, {refused}, 18.5f},
      {"joined and request word", 1, 1, 0, 1, 1, 0, 5.0f, true, {joined, refused}, 18.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Player 1 is the subject; player 0 is idle.
    put_u32(play::player(0) + pr::kState, 0);
    put_u32(play::player(1) + pr::kState, k.state1);
    put_u8(play::player(1) + pr::kLives, 0);
    put_u32(video::aim(1) + aim::kRequestB, k.request_b);
    put_u32(video::aim(1) + aim::kTrigger, k.trigger);
    put_u32(video::aim(1) + aim::kRequest, k.request);
    // A live-looking record past the two players asks nothing.
    put_u32(play::player(2) + pr::kState, 1);
    put_u32(video::aim(2) + aim::kRequestB, 1);
    put_u8(kPlayOverlayFlashFlag, k.flash);
    put_f32(kPlayOverlayTimer, k.timer);
    put_f32(kPlayOverlayCueTimer, 20.0f);
    join.returns(k.joined);
    const size_t joins = join.count(), cues_before = cue.count();
    step(0, 0.5f);
    ASSERT_EQ(join.count() - joins, k.asked ? 1u : 0u);
    if (k.asked) {
      EXPECT_EQ(join.calls().back().arg(0), 1u);
    }
    std::vector<uint32_t> got = cues();
    got.erase(got.begin(), got.begin() + long(cues_before));
    EXPECT_EQ(got, k.cues);
    EXPECT_EQ(RF32(kPlayOverlayCueTimer), k.cue_timer);
  }
}

TEST_F(PlayOverlayTest, AFirstPlayerAtItsLimitStartsTheCountDown) {
  put_u32(play::player(0) + pr::kState, 1);
  put_u8(play::player(0) + pr::kLives, 3);  // at player 0's limit
  put_u32(video::aim(0) + aim::kRequestB, 1);
  join.returns(1);
  step(0, 0.5f);
  EXPECT_EQ(RF32(kPlayOverlayCueTimer), kCh);
  EXPECT_EQ(R8(kPlayOverlayFlags) & 1, 1u) << "a joined player at its limit";
  // With the other player in play the cue timer is left alone.
  put_u32(play::player(1) + pr::kState, 2);
  put_f32(kPlayOverlayCueTimer, 20.0f);
  step(0, 0.5f);
  EXPECT_EQ(RF32(kPlayOverlayCueTimer), 19.5f);
}

TEST_F(PlayOverlayTest, TheSecondPlayerAtItsLimitSetsTheFlag) {
  put_u32(play::player(0) + pr::kState, 0);
  put_u32(play::player(1) + pr::kState, 1);
  // Below its limit it does not, nor does a live-looking record past the two at its own.
  put_u8(kPlayerLimits + 1, 3);
  put_u8(play::player(1) + pr::kLives, 2);
  put_u32(play::player(2) + pr::kState, 1);
  put_u8(play::player(2) + pr::kLives, 5);
  put_u8(kPlayerLimits + 2, 5);
  put_u8(kPlayOverlayFlags, 0);
  step(0, 0.5f);
  EXPECT_EQ(R8(kPlayOverlayFlags) & 1, 0u);
  put_u8(play::player(1) + pr::kLives, R8(kPlayerLimits + 1));  // at player 1's limit
  step(0, 0.5f);
  EXPECT_EQ(R8(kPlayOverlayFlags) & 1, 1u);
}

TEST_F(PlayOverlayTest, DrawsLinesThenBoxesThenCounts) {
  put_u32(play::player(1) + pr::kState, 2);
  put_u8(play::player(1) + pr::kLives, 9);
  step(1, 0.5f);
  std::vector<uint32_t> want(5, text::screen_printf);
  for (int i = 0; i < 3; ++i) want.push_back(draw2d::screen_quad_add);
  for (int i = 0; i < 3; ++i) {
    want.push_back(scenes::count_text_format);
    want.push_back(text::screen_printf);
  }
  ASSERT_EQ(fake_call_order(), want);
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
            (std::vector<std::string>{"ZERO", "ONE", "TWO!", "THREE", "THREE"}));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(print.call(i).arg(0), 4u);
    EXPECT_EQ(print.call(i).arg(2), 16u);
    EXPECT_EQ(float(print.call(i).farg(0)), f32(kCk * kW));
    EXPECT_EQ(float(print.call(i).farg(1)), f32(f32(kCj + f32(float(i) * kCi)) * kH));
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(quad.call(i).arg(0), 0x7F000000u);
    EXPECT_EQ(quad.call(i).arg(1), 0x7F000000u);
    EXPECT_EQ(float(quad.call(i).farg(2)), kW);
  }
  // Counts: player 0 (1), player 1 (9), the sum.
  ASSERT_EQ(counted.count(), 3u);
  EXPECT_EQ(counted.call(0).arg(1), 1u);
  EXPECT_EQ(counted.call(1).arg(1), 9u);
  EXPECT_EQ(counted.call(2).arg(1), 10u);
  for (int i = 5; i < 8; ++i) {
    EXPECT_EQ(print.call(i).arg(0), 2u);
    EXPECT_EQ(print.call(i).arg(2), 17u);
    EXPECT_EQ(print.call(i).arg(3), counted.call(i - 5).arg(0)) << "the formatted buffer";
  }
  // One player in play: one count.
  put_u32(play::player(1) + pr::kState, 3);
  step(1, 0.5f);
  EXPECT_EQ(counted.count(), 4u);
  EXPECT_EQ(counted.call(3).arg(1), 1u);
  // The line's step is rounded before the sum: with Cj -0.25, line 3 is at (-0.25 +
  // single(3 x 0.1f)) x 640 = 0x42000002 (0x42000001 unrounded).
  put_f32(kImgPlayCj, -0.25f);
  step(1, 0.5f);
  ASSERT_EQ(print.count(), 20u);
  EXPECT_EQ(f32_bits(float(print.call(14 + 3).farg(1))), 0x42000002u);
  // Near the limits of single: the third box's step 2 x Ci and the sum's x 2 x Cj overflow
  // where they are formed, so the box is at +infinity and the sum at -infinity, though
  // Cj + 2 Ci and 2 x (Cj x 0.5) are finite.
  put_u32(play::player(1) + pr::kState, 2);
  put_f32(kImgPlayCj, -2e38f);
  put_f32(kImgPlayCi, 2e38f);
  put_f32(kPlayScaleX, 0.5f);
  put_f32(kPlayScaleY, 1.0f);
  step(1, 0.5f);
  ASSERT_EQ(quad.count(), 12u);
  EXPECT_EQ(float(quad.call(11).farg(1)), INFINITY);
  EXPECT_EQ(float(print.calls().back().farg(0)), -INFINITY);
}

TEST_F(PlayOverlayTest, PendingPanelFlushesAndDrawsTwoDigitGroups) {
  put_u32(kPlayOverlayPending, kStrip);
  put_f32(kPlayOverlayCueTimer, 7.75f);
  step(1, 0.5f);
  const std::vector<uint32_t>& order = fake_call_order();
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(order.end() - 4, order.end()),
            (std::vector<uint32_t>{draw2d::draw2d_flush, draw2d::overlay2d_draw_b,
                                   draw2d::quad2d_add_composite, draw2d::quad2d_add_composite}));
  EXPECT_EQ(flush.call(0).arg(0), 0u);
  for (int i = 0; i < 2; ++i) {
    const FakeCall& k = composite.call(i);
    EXPECT_EQ(k.arg(0), 7u) << "whole seconds left";
    EXPECT_EQ(k.arg(1), kStrip);
    EXPECT_EQ(k.arg(2), 2u);
    EXPECT_EQ(k.arg(3), 0u);
    EXPECT_EQ(k.arg(4), 0xFFFFFF00u | uint32_t(0.75f * 255.0f)) << "faded by the fraction";
  }
  EXPECT_TRUE(cues().empty());
  const size_t cues_before = cue.count();
  // The second group's x is (1 x Cj + single(Cj x Cj)) x w, each step rounded to single.
  put_f32(kImgPlayCj, 0.22f);
  step(1, 0.5f);
  const float cj = 0.22f;
  EXPECT_EQ(float(composite.calls().back().farg(0)), f32(f32(cj + f32(cj * cj)) * kW));
  put_f32(kImgPlayCj, kCj);
  // Below Cc the level is Cc: 1.4 x 255 is 356.99999, 357 in single, whose low byte is 101.
  put_f32(kImgPlayCc, 1.4f);
  put_f32(kPlayOverlayCueTimer, 0.5f);
  step(1, 0.5f);
  EXPECT_EQ(composite.calls().back().arg(4), 0xFFFFFF00u | 101u);
  put_f32(kImgPlayCc, kCc);
  // At exactly Cc the level is the fraction, 0; at exactly Cl the groups show 0 and the cue
  // plays; with a Cl of 2.5 a timer at it still shows 0, not its whole seconds.
  struct Edge {
    float cl, timer;
    uint32_t seconds, alpha;
    bool refused;
  } edges[] = {{kCl, kCc, 1, 0, false}, {kCl, kCl, 0, 255, true}, {2.5f, 2.5f, 0, 125, true}};
  for (const Edge& k : edges) {
    SCOPED_TRACE(k.timer);
    put_f32(kImgPlayCl, k.cl);
    put_f32(kPlayOverlayCueTimer, k.timer);
    const size_t refusals = cue.count();
    step(1, 0.5f);
    EXPECT_EQ(composite.calls().back().arg(0), k.seconds);
    EXPECT_EQ(composite.calls().back().arg(4), 0xFFFFFF00u | k.alpha);
    EXPECT_EQ(cue.count() - refusals, k.refused ? 1u : 0u);
  }
  put_f32(kImgPlayCl, kCl);
  put_f32(kPlayOverlayCueTimer, 7.75f);
  const size_t groups = composite.count();
  EXPECT_EQ(cue.count() - cues_before, 2u) << "the two timers at or below Cl";
  const size_t cue_runs = cue.count();
  // Run out: the cue plays before the groups, which show 0.
  put_f32(kPlayOverlayCueTimer, -1.0f);
  step(1, 0.5f);
  const std::vector<uint32_t> played = cues();
  EXPECT_EQ(std::vector<uint32_t>(played.begin() + long(cue_runs), played.end()),
            (std::vector<uint32_t>{kCueOverlayRefused}));
  EXPECT_EQ(composite.call(groups).arg(0), 0u);
  // Not pending: no panel.
  put_u32(kPlayOverlayPending, 0);
  step(1, 0.5f);
  EXPECT_EQ(composite.count(), groups + 2);
  EXPECT_EQ(flush.count(), 7u);
}

TEST_F(PlayOverlayTest, FlashPhaseBlinksTheLines) {
  put_u32(play::player(0) + pr::kState, 0);
  put_f32(kPlayOverlayCueTimer, -0.25f);  // the count-down has run out
  put_f32(kPlayOverlayTimer, 9.0f);
  step(1, 0.5f);
  EXPECT_EQ(R8(kPlayOverlayFlashFlag), 1u);
  EXPECT_EQ(RF32(kPlayOverlayTimer), kCl) << "the flash restarts the timer";
  EXPECT_EQ(R8(kPlayOverlayFlags), 0u) << "nobody in play";
  ASSERT_EQ(print.count(), 5u);
  // Flash colour: white with the fade in the low byte: (3 - 0) x 0.5 = 1.
  EXPECT_EQ(print.call(0).arg(1), 0xFFFFFF01u);
  // The product is rounded to single before the conversion: (3 - 0.2) x 10 is 28 (27.99999 in
  // double).
  put_f32(kImgPlayCj, 10.0f);
  put_f32(kPlayOverlayTimer, 0.2f);
  step(1, 0.5f);
  ASSERT_EQ(print.count(), 10u);
  EXPECT_EQ(print.call(5).arg(1), 0xFFFFFF1Cu);
  put_f32(kImgPlayCj, kCj);
  struct Case {
    float timer;
    bool shown, blink_cue;
  };
  // Ticks = int(4 x timer); frame time 0.125 so the tick before is int(4 x (timer - 0.125)).
  const Case cases[] = {
      {0.5f, true, false},     // before the blink start: shown
      {1.125f, true, false},   // tick 4
      {1.25f, false, true},    // tick 5, the tick before 4: the cue
      {1.375f, false, false},  // tick 5 again
      {1.5f, true, false},     // tick 6
  };
  auto check = [&](const Case& k, float f) {
    SCOPED_TRACE(k.timer);
    put_f32(kPlayOverlayTimer, k.timer);
    const size_t lines = texts.size(), cues_before = cue.count();
    step(1, f);
    EXPECT_EQ(texts.size() - lines, k.shown ? 5u : 0u);
    ASSERT_EQ(cue.count() - cues_before, k.blink_cue ? 1u : 0u);
    if (k.blink_cue) {
      EXPECT_EQ(cue.calls().back().arg(1), kCueOverlayBlink);
    }
  };
  for (const Case& k : cases) check(k, 0.125f);
  // At exactly the blink start the lines still show, though tick 5 is odd.
  put_f32(kPlayOverlayBlinkStart, 1.25f);
  check(Case{1.25f, true, false}, 0.125f);
  put_f32(kPlayOverlayBlinkStart, kBlinkStart);
  // A rate of 10 and a frame of 0.1: both tick counts are rounded to single before they are
  // truncated (10 x 1.3 to tick 13, 10 x (1.5 - 0.1) to tick 14 before 15; in double 12.99999
  // and 13.99999).
  put_f32(kImgOverlayBlinkRate, 10.0f);
  for (const Case& k : {Case{1.3f, false, false}, Case{1.5f, false, true}}) check(k, 0.1f);
  // A count-down at exactly Cl has run out too.
  put_u8(kPlayOverlayFlashFlag, 0);
  put_f32(kPlayOverlayCueTimer, kCl);
  step(1, 0.5f);
  EXPECT_EQ(R8(kPlayOverlayFlashFlag), 1u);
}

TEST_F(PlayOverlayTest, TextLevelFollowsTheTimerOutsideTheFlash) {
  put_f32(kPlayOverlayTimer, 1.5f);
  step(1, 0.5f);
  EXPECT_EQ(print.call(0).arg(1), 150u * 0x01010101u);
  // 100 x 1.01f rounds up to 101 in single (a hair under it unrounded).
  put_f32(kPlayOverlayTimer, 1.01f);
  const size_t n = print.count();
  step(1, 0.5f);
  ASSERT_GT(print.count(), n);
  EXPECT_EQ(print.call(n).arg(1), 101u * 0x01010101u);
}

// ---- The title panel ----

class PlayPanelTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgPlayCc, kCc);
    put_f32(kImgPlayCj, kCj);
    put_f32(kImgPlayCl, kCl);
    put_f32(kPlayScaleX, kW);
    put_f32(kPlayScaleY, kH);
  }
  // The stack words of a 2D quad: source height, colour, blend byte.
  struct Quad {
    uint32_t r[8];
    uint32_t colour;
  };
  std::vector<Quad> quads;
  Fake coloured{draw2d::quad2d_add_colour, [this](Ctx* k) { keep(k); }};
  Fake textured{draw2d::quad2d_add, [this](Ctx* k) { keep(k); }};
  void keep(Ctx* k) {
    Quad q{};
    for (int i = 0; i < 8; ++i) q.r[i] = k->r[3 + i];
    q.colour = R32(k->r[1] + 8 + 4);
    quads.push_back(q);
  }
};

TEST_F(PlayPanelTest, NothingWithoutAPanelRecord) {
  scenes::play_panel_draw(&c, 0xFF, 0.5f);
  EXPECT_EQ(coloured.count() + textured.count(), 0u);
}

TEST_F(PlayPanelTest, FourBarsAndTwoHalvesSlidByThePosition) {
  // The word is the texture handle the preload loaded (an entry number, no guest address).
  put_u32(kPlayPanelRecord, kPanelTexture);
  struct Case {
    float pos, clamped;
  };
  // At 0.3f the slide, single(1 - 0.3f) x 480, rounds up to 336 (a hair under it unrounded).
  for (const Case k :
       {Case{0.5f, 0.5f}, Case{-3.0f, kCl}, Case{7.0f, kCc}, Case{kCc, kCc}, Case{0.3f, 0.3f}}) {
    SCOPED_TRACE(k.pos);
    quads.clear();
    fake_call_order().clear();
    scenes::play_panel_draw(&c, 0x40, k.pos);
    EXPECT_EQ(fake_call_order(),
              (std::vector<uint32_t>{draw2d::quad2d_add_colour, draw2d::quad2d_add_colour,
                                     draw2d::quad2d_add_colour, draw2d::quad2d_add_colour,
                                     draw2d::quad2d_add, draw2d::quad2d_add}));
    ASSERT_EQ(quads.size(), 6u);
    const int32_t slide = int32_t(f32(f32(kCc - k.clamped) * kW));
    // The bars: two above the halves, two below, centred on Cj x H (320).
    const int32_t bar_y[] = {320 - 64 - 16, 320 - 64 - 8, 320 + 64, 320 + 64 + 8};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(int32_t(quads[i].r[0]), slide);
      EXPECT_EQ(int32_t(quads[i].r[1]), bar_y[i]) << i;
      EXPECT_EQ(quads[i].colour & 0xFF, 0x40u) << "the alpha as the level";
      EXPECT_EQ(quads[i].r[4], kPanelTexture);
    }
    EXPECT_EQ(int32_t(quads[4].r[0]), slide);
    EXPECT_EQ(int32_t(quads[5].r[0]), slide + int32_t(kW) / 2);
    EXPECT_EQ(quads[4].colour, 0xFFFFFF40u);
    EXPECT_EQ(quads[5].r[4], kPanelTexture);
  }
  // The centre is Cj x the height rounded to single: 0.7f x 640 rounds up to 448.
  put_f32(kImgPlayCj, 0.7f);
  quads.clear();
  scenes::play_panel_draw(&c, 0x40, 0.5f);
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_EQ(int32_t(quads[0].r[1]), 448 - 64 - 16);
  EXPECT_EQ(int32_t(quads[4].r[1]), 448 - 64);
}
}  // namespace

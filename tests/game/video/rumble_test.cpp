/*
 * Checks the timed motor pulses of the remotes and the view shake that goes with them. Setting a
 * pulse stores its end time and starts the motor, and a later update stops the motor once the
 * given time has reached that end. A rumble request starts such pulses for the players in play and
 * fills one shared shake request, which the pattern step turns into view offsets from two random
 * numbers until the duration is used up. The motor tests compare the ordered list of WPAD
 * commands, and the shake tests compare exact integers, because single-precision rounding before
 * the truncation can change a result by one.
 */
#include "game/video/rumble.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/video/remote_input.h"
#include "sdk/crt/crt.h"
#include "sdk/wpad/wpad.h"
#include "tests/support/guest_test.h"

namespace {
namespace rr = video::remote_rumble_record;
namespace sr = video::shake_request;

// Four records are used here although the update serves the first two; the others show that it
// leaves them alone.
uint32_t rumble_record(uint32_t player) { return video::kRemoteRumbleRecords + rr::kSize * player; }

// The motor commands given since the test began: (channel, command).
std::vector<std::pair<uint32_t, uint32_t>> motor_calls() {
  // The pairs keep the order of the calls, so a comparison with a Motor list checks the order as
  // well as the number of commands.
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const WpadMotorCall& m : wpad_state().motor_calls) out.emplace_back(m.chan, m.command);
  return out;
}
using Motor = std::vector<std::pair<uint32_t, uint32_t>>;

// ---- The motor wrappers
// --------------------------------------------------------------------------
using RemoteRumbleTest = GuestTest;

// The end time is start plus length, 10.25 + 0.5 = 10.75, and the player number is used directly
// as the motor channel, with command 1 to start.
TEST_F(RemoteRumbleTest, SetStoresTheEndTimeAndStartsTheMotor) {
  for (uint32_t player : {0u, 1u, 3u}) {
    video::remote_rumble_set(&c, player, 10.25f, 0.5f);
    EXPECT_EQ(RF32(rumble_record(player) + rr::kEndTime), 10.75f);
    EXPECT_EQ(R8(rumble_record(player) + rr::kRunning), 1u);
  }
  EXPECT_EQ(motor_calls(), (Motor{{0, 1}, {1, 1}, {3, 1}}));
  // The sum is single precision.
  video::remote_rumble_set(&c, 0, 16777216.0f, 1.0f);
  // 16777217 has no single-precision form and rounds back to 16777216, so this pulse ends at its
  // own start time.
  EXPECT_EQ(RF32(rumble_record(0) + rr::kEndTime), 16777216.0f);
}

// Any nonzero argument becomes command 1, even with just the top bit set. The answer is the
// player's motor state byte, which the call does not change: player 1 gets 0x5A both for on and
// for off.
TEST_F(RemoteRumbleTest, SetBSwitchesTheMotorAndAnswersTheMotorStateByte) {
  put_bytes(video::kRemoteMotorState, {0, 0x5A});
  struct Case {
    uint32_t player, on, command;
    uint32_t answer;
  } cases[] = {{0, 1, 1, 0}, {1, 7, 1, 0x5A}, {1, 0, 0, 0x5A}, {0, 1u << 31, 1, 0}};
  for (const Case& k : cases) {
    wpad_reset();
    EXPECT_EQ(video::remote_rumble_set_b(&c, k.player, k.on), k.answer);
    EXPECT_EQ(motor_calls(), (Motor{{k.player, k.command}})) << k.on;
  }
  EXPECT_EQ(R8(rumble_record(0) + rr::kRunning), 0u) << "no pulse is kept";
  EXPECT_EQ(R8(rumble_record(1) + rr::kRunning), 0u);
}

// A pulse ends when its running byte is exactly 1 and the time is at or past the end. A NaN on
// either side makes that comparison false, so the motor keeps running.
TEST_F(RemoteRumbleTest, UpdateEndsThePulsesThatHaveRunOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    uint8_t running;
    float end, now;
    bool stops;
  } cases[] = {
      {1, 5.0f, 5.0f, true},  {1, 5.0f, 7.0f, true},  {1, 5.0f, 4.999f, false},
      {1, nan, 5.0f, false},  {1, 5.0f, nan, false},  {0, 5.0f, 9.0f, false},
      {2, 5.0f, 9.0f, false}, {1, -1.0f, 0.0f, true},
  };
  for (const Case& k : cases) {
    wpad_reset();
    // Records 2 and 3 are made just as overdue as the first two, so a loop that ran too far would
    // send extra stop commands.
    for (uint32_t player = 0; player < 4; ++player) {
      WF32(rumble_record(player) + rr::kEndTime, k.end);
      W8(rumble_record(player) + rr::kRunning, k.running);
    }
    video::remote_rumble_update(&c, k.now);
    SCOPED_TRACE(testing::Message()
                 << "running " << int(k.running) << ", end " << k.end << ", now " << k.now);
    EXPECT_EQ(motor_calls(), (k.stops ? Motor{{0, 0}, {1, 0}} : Motor{}));
    for (uint32_t player = 0; player < 2; ++player)
      EXPECT_EQ(R8(rumble_record(player) + rr::kRunning), k.stops ? 0 : k.running);
    for (uint32_t player = 2; player < 4; ++player)
      EXPECT_EQ(R8(rumble_record(player) + rr::kRunning), k.running) << "only players 0 and 1";
  }
}

// The pulses end at 2.0 and 4.0. The update at 3.5 sends nothing: player 0's running byte was
// cleared at 2.5, which keeps a finished pulse from being stopped again.
TEST_F(RemoteRumbleTest, UpdateTreatsEachPlayerOnItsOwn) {
  video::remote_rumble_set(&c, 0, 1.0f, 1.0f);
  video::remote_rumble_set(&c, 1, 1.0f, 3.0f);
  // Drops the two start commands, so the lists below hold nothing but what the updates send.
  wpad_reset();
  video::remote_rumble_update(&c, 2.5f);
  EXPECT_EQ(motor_calls(), (Motor{{0, 0}}));
  video::remote_rumble_update(&c, 3.5f);
  EXPECT_EQ(motor_calls(), (Motor{{0, 0}}));
  video::remote_rumble_update(&c, 4.0f);
  EXPECT_EQ(motor_calls(), (Motor{{0, 0}, {1, 0}}));
}

// The stop functions speak to the motors and leave the pulse records alone. The first covers
// channels 0 to 3 in order, the second the one channel it is given.
TEST_F(RemoteRumbleTest, StopsLeaveThePulsesToEndByThemselves) {
  video::remote_rumble_set(&c, 1, 2.0f, 1.0f);
  wpad_reset();
  video::remote_rumble_stop(&c);
  EXPECT_EQ(motor_calls(), (Motor{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  video::remote_rumble_stop_b(&c, 2);
  video::remote_rumble_stop_b(&c, 1);
  EXPECT_EQ(motor_calls(), (Motor{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}}));
  EXPECT_EQ(R8(rumble_record(1) + rr::kRunning), 1u) << "the record is left";
  EXPECT_EQ(RF32(rumble_record(1) + rr::kEndTime), 3.0f);
  wpad_reset();
  video::remote_rumble_update(&c, 3.0f);  // the end time passes: the motor is stopped again
  EXPECT_EQ(motor_calls(), (Motor{{1, 0}}));
  EXPECT_EQ(R8(rumble_record(1) + rr::kRunning), 0u);
}

// ---- The rumble requests
// ---------------------------------------------------------------------------
class RumbleRequestTest : public GuestTest {
 protected:
  // Simple constants make the expected offsets easy to work out by hand. With r = 0 the random
  // part is -0.5, or -5 after scaling, and the shake strength multiplies that.
  void SetUp() override {
    GuestTest::SetUp();
    // Q = 2^-15 makes r Q exact; with R 0.5 and C 10 an offset is (r / 32768 - 0.5) x 10 x X.
    put_f32(video::kImgRumblePulseLength, 0.5f);
    put_f32(video::kImgShakeElapsedStart, 0.0f);
    put_f32(video::kImgShakeDecayBase, 1.0f);
    put_f32(video::kImgShakeOffsetScale, 10.0f);
    put_f32(video::kImgShakeRandomScale, 1.0f / 32768.0f);
    // The answer goes into r3, where the guest code expects a return value. The checked access
    // at() throws when more numbers are drawn than the test supplied, so an unexpected draw cannot
    // pass unseen.
    rand_fake.body([this](Ctx* k) { k->r[3] = randoms.at(next_random++); });
  }
  static void player_state(uint32_t player, int32_t state) {
    put_u32(play::kPlayerTable + play::player_record::kSize * player + play::player_record::kState,
            uint32_t(state));
  }
  // Duration, elapsed time and amplitude lie next to each other in the request and are written as
  // one run, so the order of the three values matters.
  static void shake(int32_t active, float duration, float elapsed, float amplitude) {
    put_u32(video::kShakeRequest + sr::kActive, uint32_t(active));
    put_floats(video::kShakeRequest + sr::kDuration, {duration, elapsed, amplitude});
  }
  static std::pair<int32_t, int32_t> offsets() {
    return {RS32(flow::kViewOffsetX), RS32(flow::kViewOffsetY)};
  }
  std::vector<uint32_t> randoms;
  // Tests that hand in a new list also set this back to 0; otherwise the next draw would start
  // behind the numbers already used.
  size_t next_random = 0;
  Fake rand_fake{crt::rand};
};

// State 1 alone gets a pulse; 0, 2, 3 and -1 do not. The shake is set in every case, even when no
// player rumbles.
TEST_F(RumbleRequestTest, PulseRumblesThePlayersInPlayAndSetsTheShake) {
  struct Case {
    int32_t state0, state1;
    std::vector<uint32_t> rumbled;
  } cases[] = {{1, 1, {0, 1}}, {1, 0, {0}}, {2, 1, {1}}, {0, 2, {}}, {3, -1, {}}};
  // This double has more digits than a float can hold, so passing it on unrounded would fail the
  // comparison below.
  put_f64(flow::kGameRecord + flow::game_record::kRunTime, 12.3456789012345);
  player_state(2, 1);  // a record past the two players, in play: never rumbled
  for (const Case& k : cases) {
    // With the pulse function replaced, the arguments can be read directly; each case gets its own
    // fake and so its own list of calls.
    Fake set(video::remote_rumble_set);
    player_state(0, k.state0);
    player_state(1, k.state1);
    // The amplitude 6.0 comes before the duration 2.5 in the call, the reverse of their order in
    // the stored request.
    video::rumble_pulse(&c, 1, 6.0f, 2.5f);
    std::vector<uint32_t> got;
    for (const FakeCall& call : set.calls()) {
      got.push_back(call.arg(0));
      EXPECT_EQ(call.farg(0), double(float(12.3456789012345))) << "the clock in single precision";
      EXPECT_EQ(call.farg(1), 0.5) << "every pulse is the fixed length";
    }
    EXPECT_EQ(got, k.rumbled) << k.state0 << " " << k.state1;
    EXPECT_EQ(RS32(video::kShakeRequest + sr::kActive), 1);
    EXPECT_EQ(RF32(video::kShakeRequest + sr::kDuration), 2.5f);
    EXPECT_EQ(RF32(video::kShakeRequest + sr::kElapsed), 0.0f);
    EXPECT_EQ(RF32(video::kShakeRequest + sr::kAmplitude), 6.0f);
  }
}

TEST_F(RumbleRequestTest, APulseReplacesTheRunningShake) {
  Fake set(video::remote_rumble_set);
  // A start value other than 0 shows that the elapsed time is taken from this constant and neither
  // kept from the old shake nor simply cleared.
  put_f32(video::kImgShakeElapsedStart, 0.25f);
  shake(1, 9.0f, 4.0f, 9.0f);
  put_u32(flow::kViewOffsetX, 7);
  put_u32(flow::kViewOffsetY, 8);
  video::rumble_pulse(&c, 0, 3.0f, 1.0f);  // flag 0: an inactive request
  EXPECT_EQ(RS32(video::kShakeRequest + sr::kActive), 0);
  EXPECT_EQ(RF32(video::kShakeRequest + sr::kElapsed), 0.25f);
  // An inactive request still counts time, 0.25 + 0.5 = 0.75, but it draws no random numbers and
  // does not touch the offsets.
  video::rumble_pattern_step(&c, 0.5f);
  EXPECT_EQ(offsets(), (std::pair<int32_t, int32_t>{7, 8})) << "the offsets keep their values";
  EXPECT_EQ(RF32(video::kShakeRequest + sr::kElapsed), 0.75f) << "the time counts on";
  EXPECT_EQ(next_random, 0u);
}

// The time is added first and the strength is taken from the new sum. Third case: elapsed becomes
// 1.0, so X is (1 - 0.5) x 4 = 2, and r = 24576 gives (0.75 - 0.5) x 10 x 2 = 5.
TEST_F(RumbleRequestTest, StepGivesRandomOffsetsThatShrinkOverTheDuration) {
  struct Case {
    float elapsed_before, dt;
    uint32_t r_x, r_y;
    int32_t want_x, want_y;
  } cases[] = {
      // X = (1 - elapsed / 2) x 4 after the step.
      {0.0f, 0.5f, 0, 32767, -15, 14},     // X 3: -15 and 14.99
      {0.0f, 0.5f, 16384, 0x14000, 0, 0},  // r is taken to 15 bits
      {0.5f, 0.5f, 0, 24576, -10, 5},      // X 2
      {1.5f, 0.25f, 0, 0, -2, -2},         // X 0.5: -2.5 toward zero
      {0.0f, 0.0f, 0, 8192, -20, -10},     // X 4 right at the request
  };
  for (const Case& k : cases) {
    shake(1, 2.0f, k.elapsed_before, 4.0f);
    randoms = {k.r_x, k.r_y};
    next_random = 0;
    video::rumble_pattern_step(&c, k.dt);
    EXPECT_EQ(offsets(), (std::pair<int32_t, int32_t>{k.want_x, k.want_y}))
        << k.elapsed_before << " + " << k.dt;
    // One draw for x and then one for y; the cases use different numbers for the two, so a swap
    // would show.
    EXPECT_EQ(next_random, 2u);
    EXPECT_EQ(RF32(video::kShakeRequest + sr::kElapsed), k.elapsed_before + k.dt);
    EXPECT_EQ(RS32(video::kShakeRequest + sr::kActive), 1);
  }
}

// v = ((r Q - R) C) X, rounded at each step: with duration 0.7, amplitude 6 and 0.3 elapsed,
// X = 0x405B6DB6 and r = 2048 give -14.999999, truncated to -14; (r Q - R)(C X) would give -15.
TEST_F(RumbleRequestTest, TheOffsetIsScaledInItsOrder) {
  shake(1, 0.7f, 0.0f, 6.0f);
  // The first number tells the two orders of multiplication apart. The second gives about -5 x
  // 3.43 = -17.1, which is -17 either way.
  randoms = {2048, 0};
  next_random = 0;
  video::rumble_pattern_step(&c, 0.3f);
  EXPECT_EQ(offsets(), (std::pair<int32_t, int32_t>{-14, -17}));
  // With C 9.7 the product (r Q - R) C rounds: r 7 and X = 0x3F1E6B0F (the amplitude, nothing
  // elapsed) give -2.9999998, truncated to -2, where the products in double give -3.
  put_f32(video::kImgShakeOffsetScale, 9.7f);
  // The amplitude is given by its bits because the result depends on the last digit of X; with no
  // time elapsed the strength is the amplitude itself.
  shake(1, 2.0f, 0.0f, std::bit_cast<float>(0x3F1E6B0Fu));
  randoms = {7, 7};
  next_random = 0;
  video::rumble_pattern_step(&c, 0.0f);
  EXPECT_EQ(offsets(), (std::pair<int32_t, int32_t>{-2, -2}));
  // X = single(1 - single(0.3 / 0.9)) x 30 is 0x419FFFFF, one ulp under the 20 that the
  // double quotient gives: r 0 makes -96.99999, truncated to -96 (not -97).
  shake(1, 0.9f, 0.0f, 30.0f);
  // The scale is still 9.7 from the step above, so a strength of 20 would give -0.5 x 9.7 x 20 =
  // -97 for both axes.
  randoms = {0, 0};
  next_random = 0;
  video::rumble_pattern_step(&c, 0.3f);
  EXPECT_EQ(offsets(), (std::pair<int32_t, int32_t>{-96, -96}));
}

// The step that reaches the duration clears the active word and both offsets and draws nothing, so
// the view comes to rest centred. A duration at or below the start value ends at once, even with
// 0.1 of 1.0 elapsed.
TEST_F(RumbleRequestTest, TheShakeEndsWithItsDuration) {
  struct Case {
    float duration, elapsed_before, dt, elapsed_start;
  } cases[] = {
      {2.0f, 1.5f, 0.5f, 0.0f},  // reaches the duration
      {2.0f, 1.9f, 1.0f, 0.0f},  // passes it
      {0.0f, 0.0f, 0.0f, 0.0f},  // a shake of duration 0 ends on its first step
      {1.0f, 0.0f, 0.1f, 1.0f},  // a duration not above the start value
      {1.0f, 0.0f, 0.1f, 2.0f},
  };
  for (const Case& k : cases) {
    put_f32(video::kImgShakeElapsedStart, k.elapsed_start);
    shake(1, k.duration, k.elapsed_before, 4.0f);
    // Nonzero offsets of both signs are planted first, so the zeros checked below must have been
    // written by the step.
    put_u32(flow::kViewOffsetX, 5);
    put_u32(flow::kViewOffsetY, uint32_t(-5));
    video::rumble_pattern_step(&c, k.dt);
    EXPECT_EQ(RS32(video::kShakeRequest + sr::kActive), 0) << k.duration;
    EXPECT_EQ(offsets(), (std::pair<int32_t, int32_t>{0, 0})) << k.duration;
    EXPECT_EQ(next_random, 0u);
  }
}

// Unlike a shake that runs out, a reset clears the active word alone. The duration and the last
// offsets, -15 on both axes, stay, and further steps neither move nor centre the view.
TEST_F(RumbleRequestTest, ResetCancelsTheShakeAndKeepsTheOffsets) {
  shake(1, 2.0f, 0.0f, 4.0f);
  randoms = {0, 0};
  video::rumble_pattern_step(&c, 0.5f);
  ASSERT_EQ(offsets(), (std::pair<int32_t, int32_t>{-15, -15}));
  video::rumble_reset(&c);
  EXPECT_EQ(RS32(video::kShakeRequest + sr::kActive), 0);
  EXPECT_EQ(RF32(video::kShakeRequest + sr::kDuration), 2.0f);
  video::rumble_pattern_step(&c, 0.5f);
  EXPECT_EQ(offsets(), (std::pair<int32_t, int32_t>{-15, -15}));
  EXPECT_EQ(next_random, 2u);
}

// The active word is compared with 1, not tested for nonzero. Other values count as inactive and
// are left as they are; no random numbers are supplied, so a draw would throw.
TEST_F(RumbleRequestTest, OnlyActiveValueOneShakes) {
  for (int32_t active : {2, -1}) {
    shake(active, 2.0f, 0.0f, 4.0f);
    put_u32(flow::kViewOffsetX, 3);
    video::rumble_pattern_step(&c, 0.5f);
    EXPECT_EQ(RS32(flow::kViewOffsetX), 3) << active;
    EXPECT_EQ(RS32(video::kShakeRequest + sr::kActive), active);
  }
}
}  // namespace

/*
 * Checks how each player's aim record, which holds a cursor, a trigger state and two requests, is
 * filled from remotes, pointer keys, keys or automatic aiming. One group fakes these routines and
 * checks that the per-frame update picks the right one from the player's source number. Further
 * groups call each routine directly with prepared controller records or key answers and compare
 * the resulting record. Records and latches live in guest memory and persist between calls, so
 * tests that step through frames depend on their order. The last group checks the offset of a
 * point along a table direction.
 */
#include "game/video/aim_input.h"

#include <map>
#include <vector>

#include "game/flow/game_mode.h"
#include "game/flow/view_setup.h"
#include "game/play/player_start.h"
#include "game/scenes/play_scene_update.h"
#include "game/system/clock.h"
#include "game/text/screen_text.h"
#include "game/video/aim_auto.h"
#include "game/video/remote_input.h"
#include "sdk/crt/crt.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
namespace ar = video::aim_record;
namespace cr = video::controller_record;
// Player p's aim record lies p records of 32 bytes into the aim records.
static_assert(video::aim(0) == video::kPlayerAimRecords &&
              video::aim(1) == video::kPlayerAimRecords + 32);

// Record and controller are chosen separately: a source of 81 for player 0 feeds the second
// controller into the first record.
constexpr uint32_t kRec0 = video::kPlayerAimRecords;
constexpr uint32_t kRec1 = video::kPlayerAimRecords + ar::kSize;
constexpr uint32_t kCtl0 = video::kControllerRecords;
constexpr uint32_t kCtl1 = video::kControllerRecords + cr::kSize;

// The 2D view of the tests: 640 x 480.
void put_view() {
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
}

// The aim record's fields as a test reads them.
struct Aim {
  int32_t x, y;
  // Remembers whether the trigger was down at the last call. With it a routine tells the first
  // frame of a pull from the frames that follow.
  uint8_t was_down;
  // The trigger is 0 when not pulled, 1 on the first frame of a pull and 2 while it stays down.
  // Rapid fire and automatic aiming keep it at 1.
  int32_t trigger, request, request_b;
  bool operator==(const Aim&) const = default;
};
Aim aim(uint32_t rec) {
  return {RS32(rec + ar::kX),       RS32(rec + ar::kY),       R8(rec + ar::kTriggerWasDown),
          RS32(rec + ar::kTrigger), RS32(rec + ar::kRequest), RS32(rec + ar::kRequestB)};
}
// The inverse of aim(). It writes the trigger byte alone and leaves the bytes beside it as they
// were.
void put_aim(uint32_t rec, const Aim& a) {
  put_u32(rec + ar::kX, uint32_t(a.x));
  put_u32(rec + ar::kY, uint32_t(a.y));
  put_u8(rec + ar::kTriggerWasDown, a.was_down);
  put_u32(rec + ar::kTrigger, uint32_t(a.trigger));
  put_u32(rec + ar::kRequest, uint32_t(a.request));
  put_u32(rec + ar::kRequestB, uint32_t(a.request_b));
}
// Lets a failed comparison print both records in words. The cast is needed because a uint8_t would
// be streamed as a character.
std::ostream& operator<<(std::ostream& o, const Aim& a) {
  return o << "{x " << a.x << ", y " << a.y << ", was_down " << int(a.was_down) << ", trigger "
           << a.trigger << ", request " << a.request << ", request_b " << a.request_b << "}";
}

// ---- Init and the per-frame update ------------------------------------------------------------
using AimInitTest = GuestTest;

TEST_F(AimInitTest, ClearsTheTriggersAndSelectsTheRemotes) {
  put_aim(kRec0, {11, 12, 1, 2, 1, 1});
  put_aim(kRec1, {21, 22, 1, 1, 1, 1});
  put_aim(video::aim(2), {31, 32, 1, 2, 1, 1});  // the words past the two records
  // Neither value is what init stores, so the 80 and 81 expected below must have been written by
  // init.
  put_u32(video::kAimInputSource, 16);
  put_u32(video::kAimInputSource + 4, 0);
  EXPECT_EQ(video::aim_input_init(&c), 1u);
  EXPECT_EQ(aim(kRec0), (Aim{11, 12, 0, 0, 1, 1})) << "only the trigger state is cleared";
  EXPECT_EQ(aim(kRec1), (Aim{21, 22, 0, 0, 1, 1}));
  EXPECT_EQ(aim(video::aim(2)), (Aim{31, 32, 1, 2, 1, 1})) << "only two records are cleared";
  EXPECT_EQ(R32(video::kAimInputSource), 80u);
  EXPECT_EQ(R32(video::kAimInputSource + 4), 81u);
  EXPECT_EQ(R32(video::kAimInputEnabled), 1u);
}

class AimUpdateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The input routines are replaced as well, so these tests see which routine is chosen and with
    // what arguments, but no aim record changes.
    fakes.add({sys::clock_now, video::aim_input_from_remote, video::aim_input_from_pointer_keys,
               video::aim_input_from_keys, video::aim_input_auto_step});
    fakes[sys::frame_timer_step].returns_float(1.0 / 60.0);
    // With this word at 0 and automatic mode off, the update reads no input at all.
    put_u32(video::kAimInputEnabled, 1);
  }
  Fakes fakes;
};

// 80 and 81 select a remote, with the source less 80 as its index; 0 and 48 select the pointer
// keys and 16 the keys. The other values tried, among them the neighbours 79, 82 and 17, call
// nothing for that player.
TEST_F(AimUpdateTest, EachPlayersSourceChoosesTheRoutine) {
  struct Case {
    int32_t source0, source1;
    // (routine, record, remote index) per call, in order.
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> calls;
  } cases[] = {
      {80,
       81,
       {{video::aim_input_from_remote, kRec0, 0}, {video::aim_input_from_remote, kRec1, 1}}},
      {81,
       80,
       {{video::aim_input_from_remote, kRec0, 1}, {video::aim_input_from_remote, kRec1, 0}}},
      {0,
       48,
       {{video::aim_input_from_pointer_keys, kRec0, 0},
        {video::aim_input_from_pointer_keys, kRec1, 0}}},
      {16, 7, {{video::aim_input_from_keys, kRec0, 0}}},
      {-1, 16, {{video::aim_input_from_keys, kRec1, 0}}},
      {82, 79, {}},
      {1, 17, {}},
  };
  for (const Case& k : cases) {
    fake_call_order().clear();
    // New fakes for each case start with no recorded calls, so the call numbers used below count
    // from 0 again.
    Fake remote(video::aim_input_from_remote), pointer(video::aim_input_from_pointer_keys),
        keys(video::aim_input_from_keys);
    put_u32(video::kAimInputSource, uint32_t(k.source0));
    put_u32(video::kAimInputSource + 4, uint32_t(k.source1));
    video::aim_input_update(&c);
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> got;
    // Counts the calls already taken from each routine. The shared order holds addresses only, so
    // when the remote routine appears twice, the first entry is matched with its call 0 and the
    // second with its call 1.
    std::map<uint32_t, size_t> next;
    for (uint32_t a : fake_call_order()) {
      const Fake* f = a == remote.addr()    ? &remote
                      : a == pointer.addr() ? &pointer
                      : a == keys.addr()    ? &keys
                                            : nullptr;
      // The clock and the timer step are in the shared order too and are passed over here.
      if (!f) continue;
      const FakeCall& call = f->call(next[a]++);
      got.emplace_back(a, call.arg(0), a == remote.addr() ? call.arg(1) : 0);
      // The timer answers in double. 1/60 is not exact in single, so a step passed on without
      // rounding would fail this comparison.
      EXPECT_EQ(call.farg(0), double(float(1.0 / 60.0))) << "the time step in single precision";
    }
    EXPECT_EQ(got, k.calls) << "sources " << k.source0 << ", " << k.source1;
  }
}

// Timer mode 1 alone suppresses the restart. A nonzero automatic mode takes over even when input
// is disabled, and then neither the timer step nor the remotes run.
TEST_F(AimUpdateTest, TimerModeAutoModeAndEnable) {
  struct Case {
    uint8_t timer_mode, auto_mode;
    uint32_t enabled;
    bool restarts, auto_step, steps_timer;
  } cases[] = {
      {0, 0, 1, true, false, true},   {1, 0, 1, false, false, true}, {2, 0, 1, true, false, true},
      {0, 1, 1, true, true, false},   {1, 7, 0, false, true, false}, {0, 0, 0, true, false, false},
      {1, 0, 0, false, false, false},
  };
  // With a remote as the source of both players, one fake sees all the input reads: two when they
  // run, none otherwise.
  put_u32(video::kAimInputSource, 80);
  put_u32(video::kAimInputSource + 4, 81);
  for (const Case& k : cases) {
    Fake restart(sys::clock_now), step(sys::frame_timer_step), autos(video::aim_input_auto_step),
        remote(video::aim_input_from_remote);
    put_u8(video::kAimTimerMode, k.timer_mode);
    put_u8(video::kAimAutoMode, k.auto_mode);
    put_u32(video::kAimInputEnabled, k.enabled);
    video::aim_input_update(&c);
    SCOPED_TRACE(testing::Message() << "timer mode " << int(k.timer_mode) << ", auto "
                                    << int(k.auto_mode) << ", enabled " << k.enabled);
    ASSERT_EQ(restart.count(), k.restarts ? 1u : 0u);
    if (k.restarts) {
      EXPECT_EQ(restart.call(0).arg(0), video::kAimInputTimer);
    }
    EXPECT_EQ(autos.count(), k.auto_step ? 1u : 0u);
    ASSERT_EQ(step.count(), k.steps_timer ? 1u : 0u);
    if (k.steps_timer) {
      EXPECT_EQ(step.call(0).arg(0), video::kAimInputTimer);
    }
    EXPECT_EQ(remote.count(), k.steps_timer ? 2u : 0u);
  }
}

// ---- The remote source --------------------------------------------------------------------------
class AimFromRemoteTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_view();
    // Pointer coordinates -1 .. 1 map onto the view: ((v + 1) x 0.5) x extent.
    put_f32(video::kImgPointerLow, -1.0f);
    put_f32(video::kImgPointerHigh, 1.0f);
    put_f64(video::kImgPointerOffset, 1.0);
    put_f64(video::kImgPointerScale, 0.5);
    put_u32(video::kAimTriggerMask, 0x2);
    connect(kCtl0);
    connect(kCtl1);
  }
  // Writes all the controller fields that these tests vary, so nothing is left over from an
  // earlier case. By default the pointer is valid at the centre and no button is down.
  static void connect(uint32_t ctl, float x = 0.0f, float y = 0.0f, int32_t valid = 2,
                      uint32_t held = 0, uint32_t shaken = 0) {
    put_u32(ctl + cr::kConnected, 1);
    put_u32(ctl + cr::kPointerValid, uint32_t(valid));
    put_f32(ctl + cr::kPointerX, x);
    put_f32(ctl + cr::kPointerY, y);
    put_u32(ctl + cr::kHeld, held);
    put_u32(ctl + cr::kShaken, shaken);
  }
  void run(uint32_t rec, uint32_t remote) { video::aim_input_from_remote(&c, rec, remote, 0.5f); }
};

TEST_F(AimFromRemoteTest, ADisconnectedRemoteLeavesTheRecordAlone) {
  // Filling the whole record, and not just its named fields, also reveals a write to the bytes
  // between them.
  put_bytes(kRec0, std::vector<uint8_t>(32, 0x5A));
  put_u32(kCtl0 + cr::kConnected, 0);
  // The trigger is held, so a routine that looked at the buttons before the connection would
  // change the record.
  put_u32(kCtl0 + cr::kHeld, 0x2);
  run(kRec0, 0);
  EXPECT_EQ(get_bytes(kRec0, 32), std::vector<uint8_t>(32, 0x5A));
}

TEST_F(AimFromRemoteTest, PointerCoordinatesBecomeViewPixels) {
  struct Case {
    float x, y, high;
    int32_t want_x, want_y;
  } cases[] = {
      {0.0f, 0.0f, 1.0f, 320, 240},        {-1.0f, -1.0f, 1.0f, 0, 0}, {1.0f, 1.0f, 1.0f, 640, 480},
      {1.5f, -3.0f, 1.0f, 640, 0},     // limited to the pointer range first
      {0.001f, 0.5f, 1.0f, 320, 360},  // 320.32 is truncated
      {-0.999f, 0.0f, 1.0f, 0, 240},   // 0.32 is truncated
      {1.5f, 1.25f, 2.0f, 640, 480},   // 800 and 540 exceed the view: its edges
      {0.9999f, 0.99999f, 1.0f, 639, 479},
  };
  for (const Case& k : cases) {
    // Raising the upper pointer limit to 2 lets 1.5 through: (1.5 + 1) x 0.5 x 640 = 800, which
    // the second limit, the view's edge, cuts to 640. With the limit at 1 the first clamp would
    // hide the second.
    put_f32(video::kImgPointerHigh, k.high);
    connect(kCtl1, k.x, k.y);
    run(kRec1, 1);
    EXPECT_EQ(RS32(kRec1 + ar::kX), k.want_x) << k.x;
    EXPECT_EQ(RS32(kRec1 + ar::kY), k.want_y) << k.y;
  }
}

TEST_F(AimFromRemoteTest, ThePixelArithmeticIsDouble) {
  // (0.1f + 0.2) x 1 x 1e9 in double is 300000001.49; in single steps it would be a multiple
  // of 32 near 3e8.
  put_f64(video::kImgPointerOffset, 0.2);
  put_f64(video::kImgPointerScale, 1.0);
  // The huge extent turns the tiny error of 0.1f into whole pixels. 1e9 is exact in single
  // precision and so adds no rounding of its own.
  put_f32(flow::kViewWidth, 1e9f);
  put_f32(flow::kViewHeight, 1e9f);
  connect(kCtl0, 0.1f, 0.1f);
  run(kRec0, 0);
  EXPECT_EQ(RS32(kRec0 + ar::kX), 300000001);
  EXPECT_EQ(RS32(kRec0 + ar::kY), 300000001);
}

// The button layout is not written here, so the test relies on set-up leaving it 0. An off-screen
// pointer makes the held trigger a request and leaves the was-down byte as it is, while a shake
// does the same but updates the byte.
TEST_F(AimFromRemoteTest, LayoutZeroTriggerAndRequests) {
  struct Case {
    uint32_t held;
    int32_t valid;
    uint8_t was_down;
    uint32_t rapid, shaken;
    uint8_t want_was_down;
    int32_t want_trigger, want_request;
  } cases[] = {
      {0x2, 2, 0, 0, 0, 1, 1, 0},   // first frame down: pulled
      {0x2, 2, 1, 0, 0, 1, 2, 0},   // then held
      {0x2, 2, 1, 1, 0, 1, 1, 0},   // rapid fire: pulled again
      {0x6, 5, 1, 0, 0, 1, 2, 0},   // other buttons beside the trigger
      {0x0, 2, 1, 0, 0, 0, 0, 0},   // released
      {0x4, 2, 1, 0, 0, 0, 0, 0},   // a button outside the mask
      {0x2, 0, 0, 0, 0, 0, 0, 1},   // off screen: a request, no shot
      {0x2, -3, 1, 0, 0, 1, 0, 1},  // off screen (top bit): byte +8 kept
      {0x2, 1, 0, 0, 0, 1, 1, 0},   // validity 1 counts as on screen here
      {0x0, 2, 0, 0, 1, 0, 0, 1},   // shaken: a request
      {0x2, 2, 0, 0, 1, 1, 0, 1},   // shaken while pulling: no shot
  };
  for (const Case& k : cases) {
    // The 9s must be replaced by every case, while the 7 in the second request must survive, as
    // this routine does not touch that field.
    put_aim(kRec0, {0, 0, k.was_down, 9, 9, 7});
    put_u32(video::kAimRapidFire, k.rapid);
    connect(kCtl0, 0.0f, 0.0f, k.valid, k.held, k.shaken);
    run(kRec0, 0);
    EXPECT_EQ(aim(kRec0), (Aim{320, 240, k.want_was_down, k.want_trigger, k.want_request, 7}))
        << "held " << k.held << ", valid " << k.valid << ", was_down " << int(k.was_down)
        << ", rapid " << k.rapid << ", shaken " << k.shaken;
  }
}

TEST_F(AimFromRemoteTest, LayoutsOneAndTwo) {
  struct Case {
    // Layout 1 pulls on 0x200 or 0x004 although the fixture's mask is 0x2, so it does not go by
    // that mask; 0x800 and 0x1000 make a request. In layout 2, 0x2 pulls and 0x1 requests. Both
    // can happen at once, as 0x1002 shows.
    uint32_t layout, held;
    uint8_t was_down;
    uint8_t want_was_down;
    int32_t want_trigger, want_request;
  } cases[] = {
      {1, 0x200, 0, 1, 1, 0},  {1, 0x004, 1, 1, 2, 0},  {1, 0x7FD, 1, 1, 2, 0},
      {1, 0x800, 1, 0, 0, 1},  {1, 0x1000, 0, 0, 0, 1}, {1, 0x0, 1, 0, 0, 0},
      {1, 0x1002, 0, 1, 1, 1}, {2, 0x2, 0, 1, 1, 0},    {2, 0x2, 1, 1, 2, 0},
      {2, 0x1, 1, 0, 0, 1},    {2, 0x7FC, 1, 0, 0, 0},  {2, 0x800, 0, 0, 0, 0},
  };
  put_u32(video::kAimRapidFire, 1);  // not consulted by layouts 1 and 2
  for (const Case& k : cases) {
    put_aim(kRec1, {0, 0, k.was_down, 9, 9, 7});
    put_u32(video::kAimButtonLayout, k.layout);
    connect(kCtl1, 0.0f, 0.0f, 0, k.held, 1);  // off screen and shaken: neither counts here
    run(kRec1, 1);
    EXPECT_EQ(aim(kRec1), (Aim{320, 240, k.want_was_down, k.want_trigger, k.want_request, 7}))
        << "layout " << k.layout << ", held " << k.held << ", was_down " << int(k.was_down);
  }
}

TEST_F(AimFromRemoteTest, AnUnknownLayoutOnlyMovesTheCursor) {
  put_u32(video::kAimButtonLayout, 3);
  put_aim(kRec0, {0, 0, 1, 2, 1, 1});
  // The cursor moves to (0.5 + 1) x 0.5 x 640 = 480 and (-0.5 + 1) x 0.5 x 480 = 120. The held
  // trigger and the shake would change the other fields under layout 0.
  connect(kCtl0, 0.5f, -0.5f, 2, 0x2, 1);
  run(kRec0, 0);
  EXPECT_EQ(aim(kRec0), (Aim{480, 120, 1, 2, 1, 1}));
}

TEST_F(AimFromRemoteTest, TheStartCombinationStartsThePlayerOncePerPress) {
  Fake start(play::player_start);
  put_u32(flow::kCurrentScene, 5);
  put_u32(scenes::kPlayState, 0);
  struct Frame {
    uint32_t held;
    size_t starts;  // player_start calls so far
    uint32_t latch;
  } frames[] = {
      {0x3, 1, 1},     // A and B: started
      {0x3, 1, 1},     // still held: latched
      {0x1803, 1, 1},  // both combinations
      {0x1, 1, 0},     // released: re-armed
      {0x1800, 2, 1},  // C and Z: started again
      {0x1000, 2, 0},
  };
  // The latch carries over between frames, so their order matters. Changing from one combination
  // to the other without a frame that has neither starts nothing, as the third frame shows.
  for (const Frame& f : frames) {
    connect(kCtl1, 0.0f, 0.0f, 2, f.held);
    run(kRec1, 1);
    EXPECT_EQ(start.count(), f.starts) << "held " << f.held;
    EXPECT_EQ(R32(video::kAimStartLatch + 4), f.latch) << "held " << f.held;
  }
  for (const FakeCall& call : start.calls()) EXPECT_EQ(call.arg(0), 1u);
  EXPECT_EQ(R32(video::kAimStartLatch), 0u) << "player 0's latch is its own";
}

// Each later row changes one condition of the first. Scenes 4 and 6 lie on either side of 5, so
// the scene must be equal to 5 and not merely reach it.
TEST_F(AimFromRemoteTest, TheStartCombinationNeedsSceneFiveAndPlayStateZero) {
  struct Case {
    int32_t scene, play_state;
    uint32_t latch;
    bool starts;
  } cases[] = {
      {5, 0, 0, true}, {4, 0, 0, false}, {5, 1, 0, false}, {5, 0, 1, false}, {6, 0, 0, false},
  };
  for (const Case& k : cases) {
    Fake start(play::player_start);
    put_u32(flow::kCurrentScene, uint32_t(k.scene));
    put_u32(scenes::kPlayState, uint32_t(k.play_state));
    put_u32(video::kAimStartLatch, k.latch);
    connect(kCtl0, 0.0f, 0.0f, 2, 0x3);
    run(kRec0, 0);
    EXPECT_EQ(start.count(), k.starts ? 1u : 0u) << k.scene << " " << k.play_state;
    // A refused combination does not set the latch. Buttons still held when the scene and the play
    // state become right can therefore start the player then.
    EXPECT_EQ(R32(video::kAimStartLatch), k.starts ? 1u : k.latch);
  }
}

TEST_F(AimFromRemoteTest, TheStartCombinationFiresNoShot) {
  struct Case {
    uint8_t was_down;
    uint32_t rapid;
    int32_t want_trigger;
  } cases[] = {{1, 0, 2}, {1, 1, 9}, {0, 0, 9}};
  // Scene 4 keeps the routine from calling player_start, which has no fake in this test.
  put_u32(flow::kCurrentScene, 4);
  for (const Case& k : cases) {
    put_aim(kRec0, {0, 0, k.was_down, 9, 9, 9});
    put_u32(video::kAimRapidFire, k.rapid);
    connect(kCtl0, 0.0f, 0.0f, 0, 0x3, 1);  // off screen and shaken are not looked at
    run(kRec0, 0);
    // The combination contains the trigger bit 0x2, yet no pull begins. The one write besides the
    // cursor is the 2 for a trigger that was already down without rapid fire; otherwise the 9s
    // stay.
    EXPECT_EQ(aim(kRec0), (Aim{320, 240, k.was_down, k.want_trigger, 9, 9}));
  }
}

// ---- The pointer-key and key sources ------------------------------------------------------------
// Key queries answered from a table of held and pressed codes; the calls are recorded in order.
class KeySourceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_view();
    // Register 3 brings the key code in and takes the answer out, so the query is recorded before
    // the register is overwritten.
    held_fake.body([this](Ctx* k) {
      queries.push_back({'h', k->r[3]});
      k->r[3] = held.count(k->r[3]) ? 1 : 0;
    });
    pressed_fake.body([this](Ctx* k) {
      queries.push_back({'p', k->r[3]});
      // Answers 2 and not 1, while the records are still expected to hold 1: the routines must
      // test for nonzero and not copy the answer.
      k->r[3] = pressed.count(k->r[3]) ? 2 : 0;
    });
  }
  // Only the presence of a code counts, not its bool, so a test releases a key by removing it from
  // the map.
  std::map<uint32_t, bool> held, pressed;
  std::vector<std::pair<char, uint32_t>> queries;
  // Declared after the maps and the query list that their bodies use, so the fakes are destroyed
  // before them.
  Fake held_fake{video::key_is_held}, pressed_fake{video::key_was_pressed};
};

TEST_F(KeySourceTest, PointerKeysMoveOrPlaceTheCursor) {
  struct Case {
    uint8_t absolute;
    int32_t x, y;
    float px, py, mx, my;
    int32_t want_x, want_y;
  } cases[] = {
      {0, 100, 200, 5.0f, 6.0f, 10.9f, -20.9f, 110, 180},  // motion truncated, added
      {0, 100, 200, 0.0f, 0.0f, -0.5f, 0.99f, 100, 200},
      {0, 630, 470, 0.0f, 0.0f, 20.0f, 20.0f, 640, 480},  // limited to the view
      {0, 5, 5, 0.0f, 0.0f, -20.0f, -5.5f, 0, 0},
      {1, 100, 200, 33.7f, 44.2f, 999.0f, 999.0f, 33, 44},  // position copied
      {1, 100, 200, -3.5f, 1e10f, 0.0f, 0.0f, 0, 480},
  };
  for (const Case& k : cases) {
    // Every case fills both position and motion, and this byte decides which is read. The unused
    // pair holds other values, such as the motion of 999, so that reading the wrong one shows.
    put_u8(video::kAimPointerAbsolute, k.absolute);
    put_aim(kRec0, {k.x, k.y, 0, 0, 0, 0});
    put_floats(video::kPointerInputPosition, {k.px, k.py});
    put_floats(video::kPointerInputMotion, {k.mx, k.my});
    video::aim_input_from_pointer_keys(&c, kRec0, 0.0f);
    EXPECT_EQ(RS32(kRec0 + ar::kX), k.want_x) << k.px << " " << k.mx;
    EXPECT_EQ(RS32(kRec0 + ar::kY), k.want_y) << k.py << " " << k.my;
  }
}

TEST_F(KeySourceTest, PointerKeysTriggerAndRequests) {
  struct Frame {
    bool trigger, request;
    Aim want;
  } frames[] = {
      {true, false, {0, 0, 1, 1, 0, 0}},
      {true, true, {0, 0, 1, 2, 1, 1}},
      {false, true, {0, 0, 0, 0, 1, 1}},
      {false, false, {0, 0, 0, 0, 0, 0}},
  };
  put_u32(video::kAimRapidFire, 1);  // not consulted here
  // Written once before the loop, so the was-down byte passes from frame to frame and the trigger
  // goes 1, 2, 0, 0. The 5s show that both requests are rewritten on each call, even to 0.
  put_aim(kRec1, {0, 0, 0, 0, 5, 5});
  for (const Frame& f : frames) {
    queries.clear();
    held.clear();
    pressed.clear();
    if (f.trigger) held[0x400] = true;
    if (f.request) pressed[0x401] = true;
    pressed[0x402] = true;  // queried, but it changes nothing
    video::aim_input_from_pointer_keys(&c, kRec1, 0.0f);
    EXPECT_EQ(aim(kRec1), f.want);
    EXPECT_EQ(queries,
              (std::vector<std::pair<char, uint32_t>>{{'h', 0x400}, {'p', 0x402}, {'p', 0x401}}));
  }
}

// Opposite keys cancel out, and the limit applies to the moved cursor: 10 - 20 gives 0 and 630 +
// 20 gives 640. Key 44 pulls, 24 sets the first request, and a press of 22 sets the second.
TEST_F(KeySourceTest, KeysMoveTheCursorByTwentyAndSetTheRequests) {
  struct Case {
    std::vector<uint32_t> held_keys, pressed_keys;
    int32_t x, y;
    Aim want;
  } cases[] = {
      {{}, {}, 100, 100, {100, 100, 0, 0, 0, 0}},
      {{63}, {}, 100, 100, {100, 80, 0, 0, 0, 0}},
      {{65}, {}, 100, 100, {100, 120, 0, 0, 0, 0}},
      {{62}, {}, 100, 100, {80, 100, 0, 0, 0, 0}},
      {{64}, {}, 100, 100, {120, 100, 0, 0, 0, 0}},
      {{62, 63, 64, 65}, {}, 100, 100, {100, 100, 0, 0, 0, 0}},
      {{62, 63}, {}, 10, 10, {0, 0, 0, 0, 0, 0}},
      {{64, 65}, {}, 630, 470, {640, 480, 0, 0, 0, 0}},
      {{24}, {}, 1, 2, {1, 2, 0, 0, 1, 0}},
      {{44}, {}, 1, 2, {1, 2, 1, 1, 0, 0}},
      {{}, {22}, 1, 2, {1, 2, 0, 0, 0, 1}},
      {{44, 24}, {22}, 1, 2, {1, 2, 1, 1, 1, 1}},
  };
  for (const Case& k : cases) {
    held.clear();
    pressed.clear();
    queries.clear();
    for (uint32_t key : k.held_keys) held[key] = true;
    for (uint32_t key : k.pressed_keys) pressed[key] = true;
    put_aim(kRec0, {k.x, k.y, 0, 7, 7, 7});
    video::aim_input_from_keys(&c, kRec0, 0.0f);
    EXPECT_EQ(aim(kRec0), k.want);
    // The same seven queries in the same order are expected in every case, so no key's answer may
    // cut the polling short.
    EXPECT_EQ(queries,
              (std::vector<std::pair<char, uint32_t>>{
                  {'h', 63}, {'h', 65}, {'h', 62}, {'h', 64}, {'h', 24}, {'h', 44}, {'p', 22}}));
  }
}

TEST_F(KeySourceTest, KeyTriggerIsEdgeCoded) {
  put_aim(kRec0, {0, 0, 0, 0, 0, 0});
  held[44] = true;
  video::aim_input_from_keys(&c, kRec0, 0.0f);
  EXPECT_EQ(RS32(kRec0 + ar::kTrigger), 1);
  video::aim_input_from_keys(&c, kRec0, 0.0f);
  EXPECT_EQ(RS32(kRec0 + ar::kTrigger), 2);
  held.clear();
  // The release clears the was-down byte along with the trigger. Without that, the next pull would
  // be reported as 2 and not as 1.
  video::aim_input_from_keys(&c, kRec0, 0.0f);
  EXPECT_EQ(RS32(kRec0 + ar::kTrigger), 0);
  EXPECT_EQ(R8(kRec0 + ar::kTriggerWasDown), 0u);
}

// ---- The automatic aiming
// ------------------------------------------------------------------------
class AimAutoTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_view();
    // The random points are taken modulo these whole-number sizes, while the notice's x is scaled
    // by the float width set in put_view.
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_floats(video::kImgAutoTextX, {0.25f, 40.0f, 1.5f, 0.0625f});
    // at() throws once the list is used up, so a test also fails if the routine draws more random
    // numbers than it was given.
    rand_fake.body([this](Ctx* k) { k->r[3] = randoms.at(next_random++); });
    clock_fake.body([this](Ctx* k) { ret_f64(k, now); });
  }
  void step() { video::aim_input_auto_step(&c); }
  double now = 0.0;
  std::vector<uint32_t> randoms;
  size_t next_random = 0;
  Fake printf_fake{text::screen_printf}, rand_fake{crt::rand}, clock_fake{sys::clock_ticks_to_time};
};

TEST_F(AimAutoTest, PrintsItsNoticeEveryFrame) {
  // Enough for one point. The second step, at 0.05, must draw no number, since its point is not
  // yet due.
  randoms = {0, 0};
  step();
  now = 0.05;
  step();
  ASSERT_EQ(printf_fake.count(), 2u);
  for (const FakeCall& call : printf_fake.calls()) {
    EXPECT_EQ(call.arg(0), 0u);
    EXPECT_EQ(call.arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(call.arg(2), 1u);
    EXPECT_EQ(call.arg(3), video::kAimAutoFormat);
    EXPECT_EQ(call.farg(0), 160.0);  // 0.25 x the view width
    EXPECT_EQ(call.farg(1), 40.0);
    EXPECT_EQ(call.farg(2), 1.5);
    EXPECT_EQ(call.farg(3), 0.0625);
  }
}

TEST_F(AimAutoTest, VisitsRandomPointsAndPullsAtIntervals) {
  // rand answers are reduced to 15 bits and taken modulo the view's pixel size.
  randoms = {0x12345 /* 0x2345 % 640 = 17 */, 1000 /* % 480 = 40 */, 639, 479};
  // The requests begin at 1 to show that starting a pull leaves them alone and that its end clears
  // them.
  put_aim(kRec0, {5, 5, 0, 0, 1, 1});
  step();
  EXPECT_EQ(aim(kRec0), (Aim{0x2345 % 640, 40, 0, 1, 1, 1}));
  std::vector<int32_t> triggers;
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int frame = 1; frame <= 75; ++frame) {  // 1.25 s at 60 frames per second
    now = frame / 60.0;
    step();
    triggers.push_back(RS32(kRec0 + ar::kTrigger));
    points.emplace_back(RS32(kRec0 + ar::kX), RS32(kRec0 + ar::kY));
  }
  // The pull ends within a fraction of a second and clears the requests with it.
  EXPECT_EQ(triggers.front(), 1);
  // Frame 31, at about 0.52 s, lies well after the end of a pull that lasts 0.2 s.
  EXPECT_EQ(triggers[30], 0);
  EXPECT_EQ(RS32(kRec0 + ar::kRequest), 0);
  EXPECT_EQ(RS32(kRec0 + ar::kRequestB), 0);
  // Exactly one more pull within the second second, at a new random point.
  int pulls = 0;
  // A pull keeps the trigger at 1 for many frames, so the changes from 0 to 1 are counted and not
  // the frames.
  for (size_t i = 1; i < triggers.size(); ++i)
    if (triggers[i] == 1 && triggers[i - 1] == 0) ++pulls;
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(points.back(), (std::pair<int32_t, int32_t>{639, 479}));
  // Two points of two coordinates each: no random number is drawn on the frames between the pulls.
  EXPECT_EQ(next_random, 4u);
}

TEST_F(AimAutoTest, ThePullEndsOnTheFrameAtItsEnd) {
  randoms = {1, 2};
  step();  // pulls at 0, to end at 0 + 0.2
  ASSERT_EQ(RS32(kRec0 + ar::kTrigger), 1);
  // The boundary belongs to the end: a time equal to it already releases the trigger. Pulling at 0
  // makes the sum exactly 0.2, with no rounding to blur the test.
  now = 0.2;  // exactly the pull's end
  step();
  EXPECT_EQ(RS32(kRec0 + ar::kTrigger), 0);
  EXPECT_EQ(R8(video::kAimAutoPulling), 0u);
}

TEST_F(AimAutoTest, AnEmptyViewGivesTheOrigin) {
  // A remainder by zero is undefined in C++, so the routine has to yield 0 for an empty size
  // without dividing.
  put_u32(flow::kViewWidthPx, 0);
  put_u32(flow::kViewHeightPx, 0);
  randoms = {1234, 4321};
  step();
  EXPECT_EQ(RS32(kRec0 + ar::kX), 0);
  EXPECT_EQ(RS32(kRec0 + ar::kY), 0);
}

// ---- Point offset
// --------------------------------------------------------------------------------
class PointOffsetTest : public GuestTest {
 protected:
  static constexpr uint32_t kOutX = 0x80500000, kOutY = 0x80500010;
  void SetUp() override {
    GuestTest::SetUp();
    // Direction d gets (d / 2, -1). These values are exact in single precision, which keeps the
    // expected results easy to work out.
    for (uint32_t d = 0; d < video::kDirectionCount; ++d)
      put_floats(video::kDirectionTable + 8 * d, {float(d) * 0.5f, -1.0f});
    // Entry 17 holds a large offset, so a direction that slips past the range check would move the
    // point visibly.
    put_floats(video::kDirectionTable + 8 * 17, {100.0f, 100.0f});  // past the table
  }
};

TEST_F(PointOffsetTest, MovesAlongTheTableDirection) {
  struct Case {
    int32_t x, y;
    uint32_t dir;
    float dist;
    int32_t want_x, want_y;
  } cases[] = {
      {10, 20, 0, 5.0f, 10, 15},
      {10, 20, 2, 3.0f, 13, 17},
      {10, 20, 16, 1.5f, 22, 18},                     // 10 + 12, 20 - 1.5 truncated
      {-10, -20, 1, 3.0f, -8, -23},                   // -8.5 and -23 toward zero
      {10, 20, 0x103, 2.0f, 13, 18},                  // only the low 8 bits select
      {0, 0, 4, 1e10f, 2147483647, -2147483647 - 1},  // saturation
  };
  for (const Case& k : cases) {
    // The marker differs from each expected result, so an output that was not written shows up as
    // a failure.
    put_u32(kOutX, 0xDEAD);
    put_u32(kOutY, 0xDEAD);
    video::point_offset_by_direction(&c, k.x, k.y, k.dir, kOutX, kOutY, k.dist);
    EXPECT_EQ(RS32(kOutX), k.want_x) << k.x << " dir " << k.dir;
    EXPECT_EQ(RS32(kOutY), k.want_y) << k.y << " dir " << k.dir;
  }
}

// distance × dx and x + that product are each rounded to single before the truncation.
TEST_F(PointOffsetTest, TheProductAndTheSumAreRoundedToSingleBeforeTheTruncation) {
  struct Case {
    int32_t x, y;
    float dx, dy;
    int32_t want_x, want_y;
  } cases[] = {
      // 100 + 90 × 1.3 (116.99999) rounds to 217 and 300 + 90 × -0.6 to 246; summed in double
      // they would truncate to 216 and 245.
      {100, 300, 1.3f, -0.6f, 217, 246},
      // 90 × 2.2 (198.0000043) rounds to 198 and 90 × 2.7 to 243, so -300 plus each is whole;
      // with the products kept in double the sums fall just short, to -101 and -56.
      {-300, -300, 2.2f, 2.7f, -102, -57},
  };
  for (const Case& k : cases) {
    // Entry 5 is replaced for each case because the halves from SetUp multiply exactly and would
    // not show where rounding takes place.
    put_floats(video::kDirectionTable + 8 * 5, {k.dx, k.dy});
    video::point_offset_by_direction(&c, k.x, k.y, 5, kOutX, kOutY, 90.0f);
    EXPECT_EQ(RS32(kOutX), k.want_x) << k.dx;
    EXPECT_EQ(RS32(kOutY), k.want_y) << k.dy;
  }
}

TEST_F(PointOffsetTest, WritesNothingForABadDirectionOrANullResult) {
  struct Case {
    uint32_t dir, out_x, out_y;
  } cases[] = {
      {17, kOutX, kOutY}, {0x11, kOutX, kOutY}, {255, kOutX, kOutY}, {3, 0, kOutY}, {3, kOutX, 0}};
  // A zero address for either output stops both writes: with out_x 0, the valid kOutY also keeps
  // its marker. Direction 17 is the first one past the table and 255 the largest that the low 8
  // bits can hold.
  for (const Case& k : cases) {
    put_u32(kOutX, 0xDEAD);
    put_u32(kOutY, 0xDEAD);
    video::point_offset_by_direction(&c, 1, 2, k.dir, k.out_x, k.out_y, 1.0f);
    EXPECT_EQ(R32(kOutX), 0xDEADu) << k.dir;
    EXPECT_EQ(R32(kOutY), 0xDEADu) << k.dir;
  }
}
}  // namespace

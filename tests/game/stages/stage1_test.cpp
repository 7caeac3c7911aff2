/*
 * Runs stage 1's code on simulated guest memory and checks what it leaves there. Most tests plant
 * fields of the stage object at a fixed address, call one stage function with the context and a
 * time step, then read back the fields, the recorded quads and texts and the arguments of the
 * faked calls. One fixture instead drives create, update and destroy through the stage table with
 * a heap, and another replaces the parts that the update root calls, to test the root alone.
 * Recorded calls and quads pile up within a test, so loops clear them or compare counts taken
 * before the call. Many expected floats are exact bit patterns, since they pin where each step is
 * rounded to single precision.
 */
#include "game/stages/stage1.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formats/game/stages/stage1_image.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/video/aim_input.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
namespace so = stages::stage1_object;
namespace ac = stages::stage1_actor;
namespace af = stages::stage1_anim_faller;
namespace sf = stages::stage1_sprite_faller;
namespace mr = sys::media_record;
namespace row = stages::stage_setup_row;

constexpr uint32_t kObj = 0x80600000;  // a stage object laid out by the tests
// The handles are spaced so that the six actors' textures, 0x50 to 0x55 for bodies and 0x60 to
// 0x65 for stage clips, overlap neither each other nor the overlay. A recorded quad can thus be
// traced to its actor by texture alone.
constexpr uint32_t kOverlayTex = 0x41, kBodyTex = 0x50, kClipTex = 0x60;

// There is no bounds check: one test passes kActorCount itself to lay out a record just past the
// last actor.
uint32_t actor(uint32_t k) { return kObj + so::kActors + k * ac::kSize; }
uint32_t stage_clip(uint32_t j) { return kObj + so::kStageClips + j * mr::kSize; }
uint32_t row_at(uint32_t r) { return stages::kStageSetupRecord + r * row::kSize; }

// The image constants the stage reads, chosen so that the tests can follow the arithmetic.
void image_constants() {
  using namespace stages;
  // The pairs are guest addresses and values, with 60 as the stage time. Tests that need another
  // constant overwrite it after SetUp has run.
  for (auto [a, v] : stage1_image_floats(60.0f)) put_f32(a, v);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  put_u32(flow::kViewWidthPx, 640);
}

// Holds one stage object at kObj with its actors parked, so that a test need only set the fields
// of the actor it is about. Stage functions outside the fake list run for real; a test that must
// isolate one of them puts a local Fake over it.
class Stage1Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    fakes.add({draw2d::draw2d_flush, sys::texture_attach_movie_checked, sound::sound_stop,
               effects::particle_spawn_cone_default, sys::resource_forward_op});
    // The pixel query answers 255 by default, so every clip counts as solid. Tests of transparent
    // pixels install their own answer.
    fakes[sys::resource_forward_op].returns(255);
    // Each cue gets a new voice number, 0x701 for the first, which lets a test tell which of
    // several cues a voice field was filled from.
    fakes[sound::sound_play_cue].body([this](Ctx* t) { t->r[3] = ++voice; });
    record_draws(fakes, quads, texts);
    put_u32(stages::kStage1Object, kObj);
    put_u32(kObj + so::kOverlayTextureA, kOverlayTex);
    // Half of the 60 unit stage time is left. The rearm delay depends on it: 1 + 2 x 30 / 60 gives
    // the factor 2 that those tests start from.
    put_f32(kObj + so::kStageTimer, 30.0f);
    // Bit 1 means that player 0 takes part alone. With this value the walk divisor is 5 and the
    // rearm delay is not halved.
    put_u32(kObj + so::kStatusBits, 1);
    // 60 frames at a rate of 30 make each stage clip two time units long. That is why the tests
    // put a state time just under 2, such as 1.99, to reach the end of a clip in one step.
    for (uint32_t j = 0; j < so::kStageClipCount; ++j) clip_set(stage_clip(j), 60, 128, 128, 30.0f);
    // Every actor starts parked in state 8 (no clip, no body), far from any test point.
    for (uint32_t k = 0; k < so::kActorCount; ++k) {
      const uint32_t a = actor(k);
      put_u32(a + ac::kState, 8);
      put_u32(a + ac::kBodyTexture, kBodyTex + k);
      put_u32(a + ac::kStageClipTexture, kClipTex + k);
      put_u32(a + ac::kBaseX, 1000);
      put_u32(a + ac::kBaseY, 2000);
      // Hit box and body position both lie at 5000, well beyond the points that the shot and body
      // tests use, so an actor that a test leaves alone can't take part in a hit.
      put_u32(a + ac::kHitX, 5000);
      put_f32(a + ac::kDrawX, 5000.0f);
      // Frame -1 stands for no body frame shown yet.
      put_u32(a + ac::kBodyFrame, uint32_t(-1));
      // Clip A is the walking body and clip B the falling one. Their different lengths, 30 and 20
      // frames, show which is running: a fall holds at frame 19, while a walk wraps at 30.
      clip_set(a + ac::kClipA, 30, 69, 95, 30.0f);
      clip_set(a + ac::kClipB, 20, 69, 95, 30.0f);
    }
  }
  // Returns the cue numbers of the whole test so far in the order they were played, and checks on
  // the way that each used the stage 1 bank. Loops over cases must take the size before the call
  // and compare the growth.
  std::vector<uint32_t> cues() {
    std::vector<uint32_t> out;
    for (const FakeCall& k : fakes[sound::sound_play_cue].calls()) {
      EXPECT_EQ(k.arg(0), stages::kStage1Bank);
      out.push_back(k.arg(1));
    }
    return out;
  }
  // The quads drawn for actor k's texture or the overlay sprite at its base.
  std::vector<Quad> quads_with(uint32_t tex) const {
    std::vector<Quad> out;
    for (const Quad& q : quads)
      if (q.tex == tex) out.push_back(q);
    return out;
  }
  Fakes fakes;
  // Quads stay in this list across updates until the test clears it; a lookup by index or an exact
  // count is valid only after a clear.
  std::vector<Quad> quads;
  std::vector<Text> texts;
  // Holds the last number handed out, since the fake adds one before it returns. Right after a
  // single cue the new voice equals this field; after two cues the first one's voice is this value
  // less one.
  uint32_t voice = 0x700;
};

// ---- Per-frame update and drawing ----

TEST_F(Stage1Test, ActorsWithoutObjectReportMovingAndDoNothing) {
  put_u32(stages::kStage1Object, 0);
  EXPECT_EQ(stages::stage1_actors_update(&c, 0.02f), 1u);
  EXPECT_TRUE(quads.empty());
}

// The walk pass turns accumulated units into steps by whole division and keeps the rest. With 7
// units and a divisor of 5 that is one step with 2 left, so frame 3 becomes 4 and progress grows
// by 0.01. Frames wrap at 8: frame 7 with 10 units takes two steps to frame 1. The divisor drops
// to 3 when both player bits or the shared bit are set.
TEST_F(Stage1Test, WalkPassConsumesUnitsByTheDivisor) {
  struct Case {
    const char* name;
    uint32_t bits;
    int32_t accum, frame;
    int32_t frame_after, accum_after, steps;
  };
  const Case cases[] = {
      {"below the divisor", 1, 4, 3, 3, 4, 0},
      {"seven by five", 1, 7, 3, 4, 2, 1},
      {"frame 7 advanced by 2 wraps", 1, 10, 7, 1, 0, 2},
      {"frame 7 advanced by 1 wraps to 0", 1, 5, 7, 0, 0, 1},
      {"fast players divide by 3", 3, 7, 0, 2, 1, 2},
      {"shared score is fast too", 4, 3, 0, 1, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    const uint32_t a = actor(2);
    put_u32(kObj + so::kStatusBits, k.bits);
    put_u32(a + ac::kWalkAccum, uint32_t(k.accum));
    put_u32(a + ac::kWalkFrame, uint32_t(k.frame));
    put_f32(a + ac::kWalkProgress, 0.5f);
    // One row faces the other way, so that the mirrored strip is covered by the same expectations.
    put_u8(a + ac::kFacing, k.bits == 3);
    // A step of zero keeps the states from adding units of their own. The pass still consumes what
    // is there, so only the planted units count.
    stages::stage1_actors_update(&c, 0.0f);
    EXPECT_EQ(RS32(a + ac::kWalkFrame), k.frame_after);
    EXPECT_EQ(RS32(a + ac::kWalkAccum), k.accum_after);
    EXPECT_FLOAT_EQ(RF32(a + ac::kWalkProgress), 0.5f + 0.01f * float(k.steps));
    // The walk strip: the third quad of the pass.
    ASSERT_GE(quads.size(), 3u);
    const bool m = k.bits == 3;
    // The strip is cut from the overlay texture at a height of 64 per walk frame. Mirroring starts
    // at the right edge, 640 + 232 = 872, and uses a negative source width, while the place on
    // screen stays the same.
    const Quad strip{1000,           2000, 208, 57, kOverlayTex, m ? 872 : 640, k.frame_after * 64,
                     m ? -232 : 232, 60,   255, 0,  0.0f};
    // Index 2 belongs to actor 2, because the strips of all actors come first and in actor order.
    EXPECT_EQ(quads[2], strip);
  }
  // Five steps of 0.01f from -0.045f: the step's product is rounded before the sum, 0x3BA3D700
  // (0x3BA3D704 unrounded).
  const uint32_t a = actor(2);
  put_u32(kObj + so::kStatusBits, 1);
  put_u32(a + ac::kWalkAccum, 25);
  put_u32(a + ac::kWalkFrame, 0);
  put_f32(a + ac::kWalkProgress, -0.045f);
  stages::stage1_actors_update(&c, 0.0f);
  EXPECT_EQ(RS32(a + ac::kWalkFrame), 5);
  EXPECT_EQ(f32_bits(RF32(a + ac::kWalkProgress)), 0x3BA3D700u);
}

// An actor that walks its whole way is marked done, raises the stage's flag and goes to state 5,
// the fall. The two cues must sound once, although the actor is still updated on later frames.
TEST_F(Stage1Test, EndOfWalkMarksTheActorDoneOnceWithItsCues) {
  const uint32_t a = actor(0);
  put_u32(a + ac::kState, 2);
  // One step of 0.01 takes 0.995 to 1.005, past the end at 1. The 5 units planted below are just
  // enough for that step.
  put_f32(a + ac::kWalkProgress, 0.995f);
  put_u32(a + ac::kWalkAccum, 5);
  stages::stage1_actors_update(&c, 0.0f);
  EXPECT_EQ(R8(a + ac::kDone), 1u);
  EXPECT_EQ(R8(kObj + so::kActorLeftFlag), 1u);
  EXPECT_EQ(RS32(a + ac::kState), 5);
  EXPECT_EQ(cues(), (std::vector<uint32_t>{stages::kCueWalkEndA, stages::kCueWalkEndB}));
  EXPECT_EQ(R32(a + ac::kVoiceA), 0x701u);
  EXPECT_EQ(R32(a + ac::kVoiceC), 0x702u);
  // State 5 adds no walk units, so the progress can't pass the end again and the cues aren't
  // repeated.
  stages::stage1_actors_update(&c, 0.02f);
  stages::stage1_actors_update(&c, 0.02f);
  EXPECT_EQ(cues().size(), 2u) << "a falling actor adds no walk units";
}

// Follows one actor through the entering state: (1.5 + 0.04) x 30 = 46.2 shows frame 46, and since
// frame 44 was shown before, frame 45 has been passed and the cue sounds. The next frame starts
// above 45 and stays silent.
TEST_F(Stage1Test, EnteringPlaysItsCueOnceAndAddsWalkUnits) {
  const uint32_t a = actor(1);
  put_u32(a + ac::kState, 1);
  put_f32(a + ac::kStateTime, 1.5f);  // + 0.02 x 2 speed, x 30 rate: frame 46
  put_u32(a + ac::kStageClipFrame, 44);
  EXPECT_EQ(stages::stage1_actors_update(&c, 0.02f), 1u);
  EXPECT_EQ(RS32(a + ac::kStageClipFrame), 46);
  EXPECT_EQ(cues(), std::vector<uint32_t>{stages::kCueEntering});
  EXPECT_EQ(R32(a + ac::kVoiceB), 0x701u);
  // The count stays below the divisor of 5 for the whole test, so the walk pass takes nothing away
  // and the sums can be compared directly.
  EXPECT_EQ(RS32(a + ac::kWalkAccum), 1);
  EXPECT_EQ(stages::stage1_actors_update(&c, 0.02f), 1u);
  EXPECT_EQ(cues().size(), 1u);
  EXPECT_EQ(RS32(a + ac::kWalkAccum), 2);
  // A paused frame adds nothing.
  EXPECT_EQ(stages::stage1_actors_update(&c, 0.0f), 1u);
  EXPECT_EQ(RS32(a + ac::kWalkAccum), 2);
  // The end of the clip: walking from the next frame on.
  put_f32(a + ac::kStateTime, 1.99f);
  // 1.99 + 0.04 is 2.03, and times 30 that is 60.9, past the 60 frames. The state changes and its
  // time restarts at zero in the same update, while this frame still counts as entering: beyond
  // frame 57 it adds two units, which takes the count from 2 to 4.
  stages::stage1_actors_update(&c, 0.02f);
  EXPECT_EQ(RS32(a + ac::kState), 2);
  EXPECT_FLOAT_EQ(RF32(a + ac::kStateTime), 0.0f);
  EXPECT_EQ(RS32(a + ac::kStageClipFrame), 60);
  EXPECT_EQ(RS32(a + ac::kWalkAccum), 4);
  // The last attach call still names stage clip 0, the entering clip; the walking clip takes over
  // with the following update.
  const FakeCall& at = fakes[sys::texture_attach_movie_checked].calls().back();
  EXPECT_EQ(at.arg(0), kClipTex + 1);
  EXPECT_EQ(at.arg(1), stage_clip(0));
  EXPECT_EQ(at.arg(2), 60u);
}

// The cue comes on the frame whose clip frame reaches 45 from below: at 45 itself, and not on
// the frame after one that showed 45.
// An entering frame from 45 up to 57 adds one walk unit, past 57 two: frames 45 and 57 each
// add one.
TEST_F(Stage1Test, EnteringFrames45And57AddOneWalkUnit) {
  // Start times and step are sums of powers of two, so no rounding blurs the limits: 1.5 x 30 is
  // exactly 45, and 1.90625 x 30 = 57.1875 shows frame 57.
  for (const float t0 : {1.25f, 1.65625f}) {  // + 0.125 x 2 speed, x 30 rate: frames 45, 57
    SCOPED_TRACE(t0);
    const uint32_t a = actor(1);
    put_u32(a + ac::kState, 1);
    put_f32(a + ac::kStateTime, t0);
    put_u32(a + ac::kWalkAccum, 0);
    stages::stage1_actors_update(&c, 0.125f);
    EXPECT_EQ(RS32(a + ac::kWalkAccum), 1);
  }
}

// A walk that reaches its end progress exactly is not over yet; the walking body's clip starts
// over on the frame that reaches its frame count.
TEST_F(Stage1Test, AWalkEndsPastItsEndAndItsBodyClipWrapsAtItsCount) {
  // A step of 0.25 is exact in binary, so 0.75 + 0.25 lands on 1.0 itself. With the usual 0.01 the
  // sum could fall on either side of the end.
  put_f32(stages::kImgS1WalkStep, 0.25f);
  const uint32_t a = actor(2);
  put_u32(a + ac::kState, 2);
  put_f32(a + ac::kStateTime, 1.0f);
  put_u32(a + ac::kWalkAccum, 5);
  put_f32(a + ac::kWalkProgress, 0.75f);
  put_f32(a + ac::kBodyTime, 0.5f);
  stages::stage1_actors_update(&c, 0.5f);  // body time 1: frame 30 of 30
  EXPECT_EQ(RF32(a + ac::kWalkProgress), 1.0f);
  EXPECT_EQ(R8(a + ac::kDone), 0u);
  // The frame that reaches the count shows frame 0 and puts the clip time back to zero; no
  // remainder is carried over.
  EXPECT_EQ(RS32(a + ac::kBodyFrame), 0);
  EXPECT_EQ(RF32(a + ac::kBodyTime), 0.0f);
}

// States 7 to 9 show no walking body.
TEST_F(Stage1Test, StatesSevenToNineShowNoWalkingBody) {
  for (const uint32_t state : {7u, 9u}) {
    SCOPED_TRACE(state);
    quads.clear();
    const uint32_t a = actor(2);
    put_u32(a + ac::kState, state);
    // Frame 3 is planted so that a state which doesn't touch the body can be told from one that
    // writes a new frame.
    put_u32(a + ac::kBodyFrame, 3);
    stages::stage1_actors_update(&c, 0.0f);
    EXPECT_TRUE(quads_with(kBodyTex + 2).empty());
    EXPECT_EQ(RS32(a + ac::kBodyFrame), 3);
  }
}

// The cue depends on the frame shown before and on the new one: it sounds when the old is below 45
// and the new is 45 or more. With 44 shown, (1.47 + 0.04) x 30 = 45.3 gives 45 and a cue; with 45
// already shown, going on to 46 gives none.
TEST_F(Stage1Test, TheEnteringCueComesOnlyOnTheFrameThatReachesFrame45) {
  const struct {
    int32_t shown;
    float time;  // + 0.02 x 2 speed, x 30 rate
    int32_t frame;
    bool cue;
  } cases[] = {{44, 1.47f, 45, true},
               {45, 1.5f, 46, false},
               {43, 1.43f, 44, false},
               // 1.36f + 0.04f is 1.4f, whose product with 30 rounds up to 42 in single.
               {41, 1.36f, 42, false}};
  const uint32_t a = actor(1);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    put_u32(a + ac::kState, 1);
    put_f32(a + ac::kStateTime, k.time);
    put_u32(a + ac::kStageClipFrame, uint32_t(k.shown));
    // The list of cues grows over all cases, so each case looks at the difference.
    const size_t cues_before = cues().size();
    stages::stage1_actors_update(&c, 0.02f);
    EXPECT_EQ(RS32(a + ac::kStageClipFrame), k.frame);
    EXPECT_EQ(cues().size() - cues_before, k.cue ? 1u : 0u);
  }
}

// Each state has its own clip and its own way to end it. At 1.99 + 0.02 the time is 2.01, which
// makes frame 60.3: walking starts over at 0, the reaction moves on to state 4 and the fall holds
// frame 59. State 7 shows the plain speed: 1.02 x 30 = 30.6 is frame 30, where the doubled step of
// the entering state would give 31.
TEST_F(Stage1Test, StateHandlersPlayTheirClipsAndChangeState) {
  struct Case {
    const char* name;
    int32_t state;
    float time, dt;
    int32_t state_after;
    uint32_t clip;
    int32_t frame;
    // The expected return value. Of the states listed here, walking alone makes the update report
    // 1; the reaction and the falling and hit states report 0.
    bool moving;
  };
  const Case cases[] = {
      {"walking loops", 2, 1.99f, 0.02f, 2, 1, 0, true},
      {"reaction ends in 4", 3, 1.99f, 0.02f, 4, 3, 60, false},
      {"falling holds the last frame", 5, 1.99f, 0.02f, 5, 2, 59, false},
      {"state 6 holds clip 6", 6, 2.5f, 0.02f, 6, 6, 59, false},
      {"state 7 holds clip 2", 7, 1.0f, 0.02f, 7, 2, 30, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t a = actor(3);
    put_u32(a + ac::kState, uint32_t(k.state));
    put_f32(a + ac::kStateTime, k.time);
    // The falling states move the body too. A height of 100 keeps it far above the floor at 432,
    // so no burst mixes in.
    put_f32(a + ac::kDrawY, 100.0f);
    EXPECT_EQ(stages::stage1_actors_update(&c, k.dt), k.moving ? 1u : 0u);
    EXPECT_EQ(RS32(a + ac::kState), k.state_after);
    EXPECT_EQ(RS32(a + ac::kStageClipFrame), k.frame);
    const FakeCall& at = fakes[sys::texture_attach_movie_checked].calls().back();
    EXPECT_EQ(at.arg(0), kClipTex + 3);
    EXPECT_EQ(at.arg(1), stage_clip(k.clip));
    EXPECT_EQ(at.arg(3), 0u);
    // The stage-clip sprite is drawn from that clip at its size.
    const std::vector<Quad> q = quads_with(kClipTex + 3);
    ASSERT_EQ(q.size(), 1u);
    // The top edge is 115 above the base, the height of the waiting sprite, although this clip is
    // 128 high. At a scale of 1 the clip is drawn at its full size.
    EXPECT_EQ(q[0], (Quad{1000, 2000 - 115, 128, 128, kClipTex + 3, 0, 0, 128, 128, 255, 0, 0.0f}));
    quads.clear();
  }
}

// A waiting actor counts its delay down by the step and enters at zero or below, with its time set
// to exactly zero and not to the overshoot. With one unit of stage time left, neither the delay
// nor the state changes, even though the delay of 0.01 is shorter than the step.
TEST_F(Stage1Test, WaitingCountsDownOnlyWhileTheStageTimeLasts) {
  struct Case {
    float timer, delay;
    int32_t state;
    float delay_after;
  };
  const Case cases[] = {{30.0f, 0.5f, 0, 0.48f},
                        {30.0f, 0.01f, 1, 0.0f},
                        {30.0f, 0.02f, 1, 0.0f},  // the delay runs out exactly
                        {1.0f, 0.01f, 0, 0.01f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer + k.delay);
    const uint32_t a = actor(0);
    put_u32(a + ac::kState, 0);
    put_f32(kObj + so::kStageTimer, k.timer);
    put_f32(a + ac::kStateTime, k.delay);
    stages::stage1_actors_update(&c, 0.02f);
    EXPECT_EQ(RS32(a + ac::kState), k.state);
    EXPECT_FLOAT_EQ(RF32(a + ac::kStateTime), k.delay_after);
  }
}

// State 4 runs its clip to the end, (1.995 + 0.01) x 30 = 60.15, and then goes back to waiting
// with a new delay. It takes two draws: the first scales the delay and the second decides on
// doubling.
TEST_F(Stage1Test, RearmDrawsANewRandomDelay) {
  struct Case {
    uint32_t bits;
    int32_t second;
    float delay;
  };
  // (1 + 2 x 30 / 60) x (0.5 + 16384 / 32768) = 2, halved for fast players, doubled when the
  // second draw is a multiple of ten.
  const Case cases[] = {{1, 7, 2.0f}, {1, 0x10000 + 20, 4.0f}, {3, 7, 1.0f}, {4, 30, 2.0f}};
  // The second row has a bit set above the low half of the draw. 0x10000 + 20 is 65556, which
  // isn't a multiple of ten, yet the delay doubles: only the low 16 bits, here 20, take part in
  // the test.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bits * 100 + k.second);
    std::vector<int32_t> draws = {16384, k.second};
    // The fake hands out this list from the front and has no answer for a further call, so the
    // list must hold as many numbers as the code draws.
    Fake rnd(crt::rand, [&](Ctx* t) {
      t->r[3] = uint32_t(draws.front());
      draws.erase(draws.begin());
    });
    const uint32_t a = actor(4);
    put_u32(kObj + so::kStatusBits, k.bits);
    put_u32(a + ac::kState, 4);
    put_f32(a + ac::kStateTime, 1.995f);
    stages::stage1_actors_update(&c, 0.01f);
    EXPECT_EQ(rnd.count(), 2u);
    EXPECT_EQ(RS32(a + ac::kState), 0);
    EXPECT_FLOAT_EQ(RF32(a + ac::kStateTime), k.delay);
    EXPECT_EQ(RS32(a + ac::kStageClipFrame), 60);
  }
}

// d = (c0 + (c1 x timer) / c2) x (c3 + c4 x r), one rounding a step: with c1 = 1.3, a stage time
// of 7 and c4 = 1 / 32767, c1 x (timer / c2) gives an ulp less and (span x c3) + (span x c4) x r
// an ulp more.
TEST_F(Stage1Test, RearmDelayRoundsInItsOrder) {
  put_f32(stages::kImgS1DelayTime, 1.3f);
  put_f32(stages::kImgS1StageTime, 7.0f);
  put_f32(stages::kImgS1DelayRand, 1.0f / 32767.0f);
  std::vector<uint32_t> draws = {16384, 7};
  Fake rnd(crt::rand, [&](Ctx* t) {
    t->r[3] = draws.front();
    draws.erase(draws.begin());
  });
  const uint32_t a = actor(4);
  put_u32(a + ac::kState, 4);
  put_f32(a + ac::kStateTime, 1.995f);
  stages::stage1_actors_update(&c, 0.01f);
  EXPECT_EQ(RS32(a + ac::kState), 0);
  EXPECT_EQ(R32(a + ac::kStateTime), 0x40D249F7u);
  // A base of -5 puts the span under 1, where the quotient's own rounding shows: 0x3F1249BA
  // (0x3F1249B7 from the unrounded quotient).
  put_f32(stages::kImgS1DelayBase, -5.0f);
  draws = {16384, 7};
  // The first rearm left the actor waiting in state 0 with its new delay, so state and time are
  // planted again before every further draw.
  put_u32(a + ac::kState, 4);
  put_f32(a + ac::kStateTime, 1.995f);
  stages::stage1_actors_update(&c, 0.01f);
  EXPECT_EQ(RS32(a + ac::kState), 0);
  EXPECT_EQ(R32(a + ac::kStateTime), 0x3F1249BAu);
  // Back at a base of 1, a draw of 545 gives 0x405947E9: the draw's share 0.5 + single(r / 32767)
  // kept in double gives ...EB.
  put_f32(stages::kImgS1DelayBase, 1.0f);
  draws = {545, 7};
  put_u32(a + ac::kState, 4);
  put_f32(a + ac::kStateTime, 1.995f);
  stages::stage1_actors_update(&c, 0.01f);
  EXPECT_EQ(R32(a + ac::kStateTime), 0x405947E9u);
}

// A mirrored walking body's left edge is base_x + c0 x (c3 - c2 x progress): 100 + 0.7 x (1 -
// 130 x 0.7) is 37 exactly, where (base_x + c0 x c3) - c0 x (c2 x progress) is 36.999996 and
// truncates to 36. Unmirrored from -6 with a start of 10 it is -6 + single(0.7 x 10) = 1, where
// the double product leaves 0.99999988 and truncates to 0.
TEST_F(Stage1Test, AWalkingBodysEdgeScalesTheWholeOffset) {
  put_f32(stages::kImgS1Scale, 0.7f);
  put_f32(stages::kImgS1WalkRate, 130.0f);
  put_f32(stages::kImgS1WalkStart, 10.0f);
  struct Case {
    uint8_t facing;
    int32_t base;
    float progress;
    int32_t x;
  };
  for (const Case& k : {Case{1, 100, 0.7f, 37}, Case{0, -6, 0.0f, 1}}) {
    SCOPED_TRACE(int(k.facing));
    quads.clear();
    const uint32_t a = actor(2);
    put_u32(a + ac::kState, 2);
    put_f32(a + ac::kStateTime, 1.0f);
    put_u8(a + ac::kFacing, k.facing);
    put_u32(a + ac::kBaseX, uint32_t(k.base));
    put_u32(a + ac::kBaseY, 300);
    // No walk units and a step of zero leave the progress at its planted value; otherwise the edge
    // would be worked out from a progress one step further on.
    put_u32(a + ac::kWalkAccum, 0);
    put_f32(a + ac::kWalkProgress, k.progress);
    stages::stage1_actors_update(&c, 0.0f);
    const std::vector<Quad> body = quads_with(kBodyTex + 2);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].x, k.x);
    // The stored draw position is the whole number that was drawn, not the fraction before
    // truncation. The fall and the body test start from this field.
    EXPECT_EQ(RF32(a + ac::kDrawX), float(k.x));
  }
}

// An actor's clip is drawn single(scale x clip size) big: at 0.7 a 10 x 20 clip is 7 x 14, where
// the double products truncate to 6 x 13.
TEST_F(Stage1Test, AnActorsClipSizeIsASingleProduct) {
  put_f32(stages::kImgS1Scale, 0.7f);
  // State 9 shows stage clip 2, so it is this clip that gets the small size.
  clip_set(stage_clip(2), 60, 10, 20, 30.0f);
  const uint32_t a = actor(3);
  put_u32(a + ac::kState, 9);
  stages::stage1_actors_update(&c, 0.0f);
  const std::vector<Quad> drawn = quads_with(kClipTex + 3);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].w, 7);
  EXPECT_EQ(drawn[0].h, 14);
}

// The body time doubles as the mark of whether the fall has begun. While it is zero the body is
// drawn in place and just the time advances; from the next frame on it moves, spins and speeds up.
// The test takes three steps: start, free fall and floor.
TEST_F(Stage1Test, FallingActorDriftsSpinsAndBurstsOnceAtTheFloor) {
  const uint32_t a = actor(5);
  put_u32(a + ac::kState, 5);
  put_u8(a + ac::kFacing, 1);
  put_f32(a + ac::kDrawX, 300.0f);
  put_f32(a + ac::kDrawY, 200.0f);
  put_f32(a + ac::kFallVy, 0.0f);
  put_f32(a + ac::kBodyTime, 0.0f);
  // A voice left over from the end of the walk. Landing must stop this one before the landing cue
  // is heard as the only sound.
  put_u32(a + ac::kVoiceC, 0x99);
  // First frame: the fall has not begun; the body is drawn where it is.
  stages::stage1_actors_update(&c, 0.5f);
  EXPECT_FLOAT_EQ(RF32(a + ac::kDrawX), 300.0f);
  EXPECT_FLOAT_EQ(RF32(a + ac::kBodyTime), 0.5f);
  std::vector<Quad> body = quads_with(kBodyTex + 5);
  ASSERT_EQ(body.size(), 1u);
  // Facing the other way, the body is cut from column 69 with a width of -69. It isn't turned yet,
  // so its angle is zero.
  EXPECT_EQ(body[0], (Quad{300, 200, 69, 95, kBodyTex + 5, 69, 0, -69, 95, 255, 0, 0.0f}));
  EXPECT_EQ(RS32(a + ac::kBodyFrame), 15);
  // Second: mirrored drift left, spin by min(0.25 x 0.5, 0.125), gravity.
  quads.clear();
  stages::stage1_actors_update(&c, 0.5f);
  // The drift is 50 a time unit: 300 - 50 x 0.5 = 275. An actor facing the other way drifts to the
  // left.
  EXPECT_FLOAT_EQ(RF32(a + ac::kDrawX), 275.0f);
  EXPECT_FLOAT_EQ(RF32(a + ac::kSpin), -0.125f);
  // Gravity of 100 adds 50 in half a time unit. The height has not changed in this step, since the
  // speed was still zero when it was applied.
  EXPECT_FLOAT_EQ(RF32(a + ac::kFallVy), 50.0f);
  EXPECT_EQ(RS32(a + ac::kBodyFrame), 19) << "held at the last frame";
  body = quads_with(kBodyTex + 5);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_FLOAT_EQ(body[0].angle, -0.125f);
  // Across the floor (0.9 x 480 = 432): one burst, no body.
  put_f32(a + ac::kDrawY, 430.0f);
  quads.clear();
  stages::stage1_actors_update(&c, 0.5f);
  // 430 + 50 x 0.5 = 455 lies past the floor at 432. A body that crosses the floor isn't drawn on
  // that same frame.
  EXPECT_TRUE(quads_with(kBodyTex + 5).empty());
  auto& cone = fakes[effects::particle_spawn_cone_default];
  ASSERT_EQ(cone.count(), 3u);
  // One landing gives three particle calls, and these tables list their kind, count and two float
  // arguments in call order.
  const uint32_t kinds[3] = {33, 33, 32}, counts[3] = {25, 15, 20};
  const float fa[3] = {1.5f, 3.5f, 1.0f}, fb[3] = {2.5f, 4.5f, 5.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cone.call(i).arg(0), kinds[i]);
    EXPECT_EQ(cone.call(i).arg(1), 1u);
    EXPECT_EQ(cone.call(i).arg(3), stages::kStage1ParticleAxis);
    EXPECT_EQ(cone.call(i).arg(4), counts[i]);
    EXPECT_FLOAT_EQ(float(cone.call(i).farg(0)), fa[i]);
    EXPECT_FLOAT_EQ(float(cone.call(i).farg(1)), fb[i]);
  }
  EXPECT_EQ(fakes[sound::sound_stop].calls().back().arg(0), 0x99u);
  EXPECT_EQ(cues(), std::vector<uint32_t>{stages::kCueLanding});
  // The burst needs a height that was at or above the floor before the step and below it after.
  // Now the body starts below, so the actor stays in its state without a further effect.
  stages::stage1_actors_update(&c, 0.5f);
  EXPECT_EQ(cone.count(), 3u) << "already below the floor: no second burst";
}

// Each step of the fall is rounded before its sum: y 1 + single(-9.7f x 0.1f) and vy -9.7f +
// single(100 x 0.1f) land under 1 and 0.5, where the unrounded products give 0x3CF5C292 and
// 0x3E9999A5.
TEST_F(Stage1Test, TheFallsStepsAreRoundedBeforeTheirSums) {
  const uint32_t a = actor(5);
  put_u32(a + ac::kState, 5);
  put_f32(a + ac::kDrawY, 1.0f);
  put_f32(a + ac::kFallVy, -9.7f);
  // A body time other than zero means that the fall has begun; at zero this update would just
  // start the clock and move nothing.
  put_f32(a + ac::kBodyTime, 0.5f);
  stages::stage1_actors_update(&c, 0.1f);
  EXPECT_EQ(f32_bits(RF32(a + ac::kDrawY)), 0x3CF5C2A0u);
  EXPECT_EQ(f32_bits(RF32(a + ac::kFallVy)), 0x3E9999A0u);
}

// The floor is passed only beyond it: a body exactly on it is still drawn, and one that leaves
// it downward bursts.
TEST_F(Stage1Test, AFallingBodyOnTheFloorIsDrawnAndBurstsAsItLeavesIt) {
  const uint32_t a = actor(5);
  put_u32(a + ac::kState, 5);
  put_f32(a + ac::kDrawX, 300.0f);
  put_f32(a + ac::kDrawY, 432.0f);  // 0.9 x 480
  put_f32(a + ac::kBodyTime, 0.0f);
  stages::stage1_actors_update(&c, 0.0f);
  EXPECT_EQ(quads_with(kBodyTex + 5).size(), 1u);
  auto& cone = fakes[effects::particle_spawn_cone_default];
  EXPECT_EQ(cone.count(), 0u);
  quads.clear();
  // The first update had a step of zero and left the body on the floor line. With a speed of 10
  // and half a time unit it reaches 437, which is past it.
  put_f32(a + ac::kBodyTime, 0.5f);
  put_f32(a + ac::kFallVy, 10.0f);
  stages::stage1_actors_update(&c, 0.5f);
  EXPECT_TRUE(quads_with(kBodyTex + 5).empty());
  EXPECT_EQ(cone.count(), 3u);
}

// The spin is limited by the step, min(0.25 x step, 0.125), so a step of zero must turn the body
// by nothing even though its fall has begun.
TEST_F(Stage1Test, PausedFallDoesNotSpin) {
  const uint32_t a = actor(0);
  put_u32(a + ac::kState, 6);
  put_f32(a + ac::kDrawY, 100.0f);
  put_f32(a + ac::kBodyTime, 0.25f);
  stages::stage1_actors_update(&c, 0.0f);
  EXPECT_FLOAT_EQ(RF32(a + ac::kSpin), 0.0f);
}

// In these states the actor is a 115 x 115 sprite cut from the overlay texture. Facing the other
// way moves it 10 to the right and reads the source from 1024 backwards. The hit box takes over
// exactly the drawn rectangle.
TEST_F(Stage1Test, WaitingAndParkedActorsAreDrawnAsTheSpriteAndSetTheHitBox) {
  struct Case {
    int32_t state;
    bool mirrored;
    int32_t x;
  };
  const Case cases[] = {{0, false, 1000}, {8, true, 1010}, {0, true, 1010}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state * 10 + k.mirrored);
    quads.clear();
    const uint32_t a = actor(1);
    put_u32(a + ac::kState, uint32_t(k.state));
    put_u8(a + ac::kFacing, k.mirrored);
    put_f32(a + ac::kStateTime, 0.01f);  // a waiting actor enters this frame
    stages::stage1_actors_update(&c, 0.02f);
    const Quad want{
        k.x, 2000 - 115, 115, 115, kOverlayTex, k.mirrored ? 1024 : 896, 0, k.mirrored ? -128 : 128,
        128, 255,        0,   0.0f};
    // Six walk strips come first, then the sprite of actor 0, then actor 1. When actor 1 leaves
    // the waiting state in this update, one more quad is drawn ahead of its sprite, which moves
    // the index from 7 to 8.
    EXPECT_EQ(quads[6 + 1 + (k.state == 0 ? 1 : 0)], want);
    EXPECT_EQ(RS32(a + ac::kHitX), k.x);
    EXPECT_EQ(RS32(a + ac::kHitY), 2000 - 115);
    EXPECT_EQ(RS32(a + ac::kHitW), 115);
    EXPECT_EQ(RS32(a + ac::kHitH), 115);
  }
}
}  // namespace

namespace {
// ---- Shot test and animated faller drop ----

TEST_F(Stage1Test, ShotTestHitsByBoxAndClipPixel) {
  struct Case {
    const char* name;
    // Both the state and the shown frame decide whether an actor can be hit. In state 3 frame 50
    // still counts and 51 doesn't; states 0, 4, 6, 8 and 9 refuse the shot at once, and number 12
    // is treated like walking, with clip 1.
    int32_t state, shown;
    bool mirrored;
    int32_t x, y;
    bool hit;
    // A value of -1 means that the shot must be refused before any pixel is asked for, which is
    // stricter than just expecting a miss.
    int32_t px, py;  // the pixel queried, when one is
    uint32_t clip;
    uint16_t clip_w = 128, clip_h = 128;  // of the walking clip
  };
  // Actor 2's box is (100, 100) to (215, 215); clips are 128 x 128 at scale 1. Pixel (5, y) is
  // transparent.
  const Case cases[] = {
      {"entering, top left", 1, 10, false, 100, 100, true, 0, 0, 0},
      {"walking, right and bottom edges", 2, 10, false, 215, 215, true, 115, 115, 1},
      {"just outside", 2, 10, false, 216, 150, false, -1, -1, 0},
      {"transparent pixel", 2, 10, false, 105, 150, false, 5, 50, 1},
      {"mirrored column", 2, 10, true, 110, 150, true, 118, 50, 1},
      {"column 53-92 below row 100", 2, 10, false, 160, 201, false, -1, -1, 0},
      {"column 53-92 at row 100", 2, 10, false, 160, 200, true, 60, 100, 1},
      {"column 53 below row 100", 2, 10, false, 153, 201, false, -1, -1, 0},
      {"column 92 below row 100", 2, 10, false, 192, 201, false, -1, -1, 0},
      {"column 52 below row 100", 2, 10, false, 152, 201, true, 52, 101, 1},
      {"column 93 below row 100", 2, 10, false, 193, 201, true, 93, 101, 1},
      // A clip smaller than the box: its width and height are past its last pixel.
      {"at the clip's width", 2, 10, false, 200, 150, false, -1, -1, 0, 100, 128},
      {"at the clip's height", 2, 10, false, 150, 200, false, -1, -1, 0, 128, 100},
      {"the clip's last column and row", 2, 10, false, 199, 199, true, 99, 99, 1, 100, 100},
      {"reaction up to frame 50", 3, 50, false, 120, 120, true, 20, 20, 3},
      {"reaction past frame 50", 3, 51, false, 120, 120, false, -1, -1, 0},
      {"falling", 5, 10, false, 120, 120, true, 20, 20, 2},
      {"body hit", 7, 10, false, 120, 120, true, 20, 20, 2},
      {"beyond the states", 12, 10, false, 120, 120, true, 20, 20, 1},
      {"waiting", 0, 10, false, 120, 120, false, -1, -1, 0},
      {"rearming", 4, 10, false, 120, 120, false, -1, -1, 0},
      {"state 6", 6, 10, false, 120, 120, false, -1, -1, 0},
      {"state 8", 8, 10, false, 120, 120, false, -1, -1, 0},
      {"state 9", 9, 10, false, 120, 120, false, -1, -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Column 5 answers 0x100, whose low byte is zero, and it must count as transparent. The answer
    // is therefore judged by its low byte; 0x80 in that byte is enough for a hit.
    Fake pixel(sys::resource_forward_op, [](Ctx* t) { t->r[3] = t->r[5] == 5 ? 0x100 : 0x80; });
    const uint32_t a = actor(2);
    put_u32(a + ac::kState, uint32_t(k.state));
    put_u32(a + ac::kStageClipFrame, uint32_t(k.shown));
    put_u8(a + ac::kFacing, k.mirrored);
    put_words(a + ac::kHitX, {100, 100, 115, 115});
    // The walking clip is set for each row, because some rows make it smaller than the box and the
    // next must find the usual size again.
    clip_set(stage_clip(1), 60, k.clip_w, k.clip_h, 30.0f);
    EXPECT_EQ(stages::stage1_actor_shot_test(&c, 0, k.x, k.y), k.hit ? 1u : 0u);
    if (k.px < 0) {
      EXPECT_EQ(pixel.count(), 0u);
      continue;
    }
    ASSERT_EQ(pixel.count(), 1u);
    EXPECT_EQ(pixel.call(0).arg(0), stage_clip(k.clip));
    EXPECT_EQ(pixel.call(0).arg(1), uint32_t(k.shown));
    EXPECT_EQ(int32_t(pixel.call(0).arg(2)), k.px);
    EXPECT_EQ(int32_t(pixel.call(0).arg(3)), k.py);
  }
}

// The outcome follows from the state. In states 1 and 2 a hit scores 150, counts as a head hit and
// leads to state 3. In states 3, 5 and 7 it scores 300, drops an item and leads to states 4, 6 and
// 9. Score and head count go to the shooting player alone.
TEST_F(Stage1Test, ShotHitsScoreChangeStateAndDropItems) {
  struct Case {
    uint32_t player, k;
    int32_t state;
    bool mirrored;
    int32_t state_after, points, heads;
    bool drop;
  };
  const Case cases[] = {
      {0, 0, 1, false, 3, 150, 1, false}, {1, 2, 2, false, 3, 150, 1, false},
      {0, 3, 3, false, 4, 300, 0, true},  {1, 4, 5, true, 6, 300, 0, true},
      {0, 5, 7, false, 9, 300, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.k);
    // Each row uses another actor, but the one from the row before keeps its box under the same
    // point. Without parking them all again, one shot would hit both actors and the score would
    // not fit.
    for (uint32_t i = 0; i < 6; ++i) put_u32(actor(i) + ac::kState, 8);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u32(kObj + so::kPlayerScores + 4 * p, 1000);
      put_u32(kObj + so::kHeadHitCounts + 4 * p, 2);
    }
    // A new Fake for each row starts counting at zero, whereas the sound fakes belong to the
    // fixture and need their counts taken beforehand.
    Fake drop(stages::stage1_anim_faller_add);
    const size_t drops = 0, stops = fakes[sound::sound_stop].count();
    const size_t cue_count = cues().size();
    const uint32_t a = actor(k.k);
    put_u32(a + ac::kState, uint32_t(k.state));
    put_u32(a + ac::kStageClipFrame, 10);
    put_u8(a + ac::kFacing, k.mirrored);
    put_words(a + ac::kHitX, {100, 100, 115, 115});
    put_u32(a + ac::kBaseX, 90);
    put_u32(a + ac::kBaseY, 300);
    // Planted so that the reset shows: a head hit starts state 3 at time zero.
    put_f32(a + ac::kStateTime, 7.0f);
    put_u32(a + ac::kVoiceB, 0x55);
    EXPECT_EQ(stages::stage1_actor_shot_test(&c, uint8_t(k.player), 132, 110), 1u);
    EXPECT_EQ(RS32(a + ac::kState), k.state_after);
    EXPECT_EQ(RS32(kObj + so::kPlayerScores + 4 * k.player), 1000 + k.points);
    EXPECT_EQ(RS32(kObj + so::kPlayerScores + 4 * (1 - k.player)), 1000);
    EXPECT_EQ(RS32(kObj + so::kHeadHitCounts + 4 * k.player), 2 + k.heads);
    const std::vector<uint32_t> all = cues();
    const std::vector<uint32_t> got(all.begin() + long(cue_count), all.end());
    if (!k.drop) {
      EXPECT_FLOAT_EQ(RF32(a + ac::kStateTime), 0.0f);
      EXPECT_EQ(got, (std::vector<uint32_t>{stages::kCueHeadHit, stages::kCueHeadHitB}));
      EXPECT_EQ(fakes[sound::sound_stop].count(), stops + 1);
      EXPECT_EQ(fakes[sound::sound_stop].calls().back().arg(0), 0x55u);
      EXPECT_EQ(drop.count(), drops);
      // A head hit plays two cues and keeps the voice of the first one in this field, hence the
      // number before the last.
      EXPECT_EQ(R32(a + ac::kVoiceA), voice - 1);
      continue;
    }
    EXPECT_EQ(got, std::vector<uint32_t>{stages::kCueDrop});
    EXPECT_EQ(R32(a + ac::kVoiceA), voice);
    ASSERT_EQ(drop.count(), drops + 1);
    const FakeCall& d = drop.calls().back();
    // Items from actors 0 to 3 carry the scoring mark 0xFF and may be caught for points, while
    // those from actors 4 and 5 carry zero.
    EXPECT_EQ(d.arg(0), k.k < 4 ? 0xFFu : 0u);
    EXPECT_EQ(d.arg(1), k.player);
    EXPECT_EQ(d.arg(2), a);
    // x 90 + (1 or 20), y 300 - 30, x speed (32 / 128 - 0.5) x 4, y speed -50.
    EXPECT_FLOAT_EQ(float(d.farg(0)), k.mirrored ? 110.0f : 91.0f);
    EXPECT_FLOAT_EQ(float(d.farg(1)), 270.0f);
    // The point lies 32 into a clip 128 wide, so (0.25 - 0.5) x 4 = -1. The mirrored row expects
    // the same speed: the offset from the left edge of the box counts here, not the mirrored
    // column.
    EXPECT_FLOAT_EQ(float(d.farg(2)), -1.0f);
    EXPECT_FLOAT_EQ(float(d.farg(3)), -50.0f);
  }
}

// The dropped item's x speed is (fx / w - 0.5) x speed: 17 px into a 128 px clip at a speed of
// 0.7 gives 0xBE839999; (fx / w) x speed - 0.5 x speed would give ...9A.
TEST_F(Stage1Test, TheDropSpeedRoundsInItsOrder) {
  put_f32(stages::kImgS1DropSpeed, 0.7f);
  Fake drop(stages::stage1_anim_faller_add);
  const uint32_t a = actor(3);
  put_u32(a + ac::kState, 3);
  put_u32(a + ac::kStageClipFrame, 10);
  put_words(a + ac::kHitX, {100, 100, 115, 115});
  put_u32(a + ac::kBaseX, 90);
  put_u32(a + ac::kBaseY, 300);
  EXPECT_EQ(stages::stage1_actor_shot_test(&c, 0, 117, 110), 1u);
  ASSERT_EQ(drop.count(), 1u);
  EXPECT_EQ(f32_bits(float(drop.call(0).farg(2))), 0xBE839999u);
  // On a clip 100 wide the point 17 in is single(17 / 100) across: 0xBE6C8B43, where the double
  // quotient gives ...44.
  clip_set(stage_clip(3), 60, 100, 128, 30.0f);
  // The first hit moved the actor on to state 4, in which it can't be hit, so state 3 has to be
  // set again for the second shot.
  put_u32(a + ac::kState, 3);
  EXPECT_EQ(stages::stage1_actor_shot_test(&c, 0, 117, 110), 1u);
  ASSERT_EQ(drop.count(), 2u);
  EXPECT_EQ(f32_bits(float(drop.call(1).farg(2))), 0xBE6C8B43u);
}

// The search doesn't stop at the first actor hit. Two actors under one point both change state,
// and the player gets 2 x 150 points and two head hits from one shot.
TEST_F(Stage1Test, OnePointHitsEveryOverlappingActor) {
  for (uint32_t k : {1u, 4u}) {
    put_u32(actor(k) + ac::kState, 2);
    put_words(actor(k) + ac::kHitX, {100, 100, 115, 115});
  }
  EXPECT_EQ(stages::stage1_actor_shot_test(&c, 1, 150, 150), 1u);
  EXPECT_EQ(RS32(actor(1) + ac::kState), 3);
  EXPECT_EQ(RS32(actor(4) + ac::kState), 3);
  EXPECT_EQ(RS32(kObj + so::kPlayerScores + 4), 300);
  EXPECT_EQ(RS32(kObj + so::kHeadHitCounts + 4), 2);
  put_u32(stages::kStage1Object, 0);
  // Without a stage object the shot test reports a miss.
  EXPECT_EQ(stages::stage1_actor_shot_test(&c, 1, 150, 150), 0u);
}

// Records 0 and 2 are taken, so the first free one is 1. It holds values from earlier use, and the
// call must reset the clip choice, the clip time and the shown frame; otherwise the new item would
// go on in the middle of the old animation.
TEST_F(Stage1Test, AnimFallerAddTakesTheFirstFreeRecord) {
  const uint32_t owner = actor(3);
  auto rec = [](uint32_t i) { return kObj + so::kAnimFallers + i * af::kSize; };
  put_u8(rec(0) + af::kActive, 1);
  put_u8(rec(2) + af::kActive, 1);
  put_f32(rec(1) + af::kClipTime, 5.0f);
  put_u8(rec(1) + af::kClip, 1);
  EXPECT_EQ(stages::stage1_anim_faller_add(&c, 0xFF, 1, owner, 40.0f, 60.0f, 3.0f, -9.0f), 1u);
  const uint32_t f = rec(1);
  EXPECT_EQ(R8(f + af::kActive), 1u);
  EXPECT_EQ(R8(f + af::kClip), 0u);
  EXPECT_FLOAT_EQ(RF32(f + af::kX), 40.0f);
  EXPECT_FLOAT_EQ(RF32(f + af::kY), 60.0f);
  EXPECT_FLOAT_EQ(RF32(f + af::kVx), 3.0f);
  EXPECT_FLOAT_EQ(RF32(f + af::kVy), -9.0f);
  EXPECT_FLOAT_EQ(RF32(f + af::kClipTime), 0.0f);
  EXPECT_EQ(RS32(f + af::kShownFrame), -1);
  EXPECT_EQ(R8(f + af::kScoring), 0xFFu);
  EXPECT_EQ(R8(f + af::kPlayer), 1u);
  EXPECT_EQ(R32(f + af::kOwner), owner);
  // Only the last of the six free: it is taken; then none is.
  for (uint32_t i : {3u, 4u}) put_u8(rec(i) + af::kActive, 1);
  // Records 0 to 4 are now active, which leaves the sixth. After that a call returns 0 and the
  // item is dropped without taking over a record in use.
  EXPECT_EQ(stages::stage1_anim_faller_add(&c, 0, 0, owner, 7.0f, 1.0f, 1.0f, 1.0f), 1u);
  EXPECT_EQ(R8(rec(so::kFallerCount - 1) + af::kActive), 1u);
  EXPECT_FLOAT_EQ(RF32(rec(so::kFallerCount - 1) + af::kX), 7.0f);
  EXPECT_EQ(stages::stage1_anim_faller_add(&c, 0, 0, owner, 1.0f, 1.0f, 1.0f, 1.0f), 0u);
  put_u32(stages::kStage1Object, 0);
  EXPECT_EQ(stages::stage1_anim_faller_add(&c, 0, 0, owner, 1.0f, 1.0f, 1.0f, 1.0f), 0u);
}

// Unlike the animated faller, this one attaches its picture once, when it is added: the owner's
// walking clip at the owner's body frame, with the same mirroring. Its texture must therefore
// already be in the record.
TEST_F(Stage1Test, SpriteFallerAddShowsTheOwnersBodyFrame) {
  auto rec = [](uint32_t i) { return kObj + so::kSpriteFallers + i * sf::kSize; };
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    // Activity is set again for all six in each round: 0 to 3 are taken, so record 4 is used both
    // times.
    for (uint32_t i = 0; i < 6; ++i) put_u8(rec(i) + sf::kActive, i < 4);
    put_u32(rec(4) + sf::kTexture, 0x77);
    const uint32_t owner = actor(1);
    put_u8(owner + ac::kFacing, mirrored);
    put_u32(owner + ac::kBodyFrame, 12);
    Fake attach(sys::texture_attach_movie_checked);
    EXPECT_EQ(stages::stage1_sprite_faller_add(&c, 0, 1, owner, 40.0f, 60.0f, 3.0f, -9.0f), 1u);
    const uint32_t f = rec(4);
    ASSERT_EQ(attach.count(), 1u);
    EXPECT_EQ(attach.call(0).arg(0), 0x77u);
    EXPECT_EQ(attach.call(0).arg(1), owner + ac::kClipA);
    EXPECT_EQ(attach.call(0).arg(2), 12u);
    EXPECT_EQ(attach.call(0).arg(3), mirrored ? 1u : 0u);
    // The sprite starts 8 to the right of the given x, while the marker keeps x and stands 8 above
    // the given y.
    EXPECT_FLOAT_EQ(RF32(f + sf::kX), 48.0f);
    // The speed across is negated for an owner that faces the other way; the animated faller takes
    // its speed as passed.
    EXPECT_FLOAT_EQ(RF32(f + sf::kVx), mirrored ? -3.0f : 3.0f);
    EXPECT_FLOAT_EQ(RF32(f + sf::kY), 60.0f);
    EXPECT_FLOAT_EQ(RF32(f + sf::kVy), -9.0f);
    EXPECT_FLOAT_EQ(RF32(f + sf::kMarkerX), 40.0f);
    EXPECT_FLOAT_EQ(RF32(f + sf::kMarkerY), 52.0f);
    EXPECT_EQ(RS32(f + sf::kShownFrame), -1);
    EXPECT_EQ(R8(f + sf::kMarkerCell), 0u);
    EXPECT_EQ(R8(f + sf::kScoring), 0u);
    EXPECT_EQ(R8(f + sf::kPlayer), 1u);
    EXPECT_EQ(R32(f + sf::kOwner), owner);
    EXPECT_EQ(R8(f + sf::kActive), 1u);
    EXPECT_EQ(R8(rec(5) + sf::kActive), 0u);
  }
  // Only the last of the six free: it is taken.
  for (uint32_t i = 0; i < 5; ++i) put_u8(rec(i) + sf::kActive, 1);
  put_u32(rec(5) + sf::kTexture, 0x78);
  {
    Fake attach(sys::texture_attach_movie_checked);
    EXPECT_EQ(stages::stage1_sprite_faller_add(&c, 0, 1, actor(0), 1.0f, 1.0f, 1.0f, 1.0f), 1u);
    ASSERT_EQ(attach.count(), 1u);
    EXPECT_EQ(attach.call(0).arg(0), 0x78u);
    EXPECT_EQ(R8(rec(5) + sf::kActive), 1u);
  }
  for (uint32_t i = 0; i < 6; ++i) put_u8(rec(i) + sf::kActive, 1);
  EXPECT_EQ(stages::stage1_sprite_faller_add(&c, 0, 1, actor(0), 1.0f, 1.0f, 1.0f, 1.0f), 0u);
}

// ---- Fallers ----

// Catch line 240, window A 80..160 and window B 400..480 (view 640 x 480), gravity 100.
uint32_t anim_rec(uint32_t i) { return kObj + so::kAnimFallers + i * af::kSize; }
uint32_t sprite_rec(uint32_t i) { return kObj + so::kSpriteFallers + i * sf::kSize; }

// A catch needs a height above the line at 240 before the step and on or below it after, a scoring
// mark other than zero and an x inside a window, edges included. The x is the one after the move:
// from 70 at speed 500 a step of 0.02 reaches 80, the left edge of window A. A start exactly on
// the line doesn't count as crossing it.
TEST_F(Stage1Test, FallersCatchOnlyWhenCrossingTheLineInsideAWindow) {
  struct Case {
    const char* name;
    float x, y, vx, vy;
    uint8_t scoring, player;
    bool caught, gone;
    int32_t tally0, tally1;
  };
  const Case cases[] = {
      {"crosses inside window A", 100, 230, 0, 500, 0xFF, 0, true, true, 1, 0},
      {"lands on the line at B's right edge", 470, 230, 500, 500, 1, 1, true, true, 0, 1},
      {"left edge of A after moving", 70, 230, 500, 500, 1, 0, true, true, 1, 0},
      {"right edge of A", 160, 230, 0, 500, 0xFF, 0, true, true, 1, 0},
      {"left edge of B", 400, 230, 0, 500, 0xFF, 1, true, true, 0, 1},
      {"just right of A", 161, 230, 0, 500, 0xFF, 0, false, false, 0, 0},
      {"just left of B", 399, 230, 0, 500, 0xFF, 0, false, false, 0, 0},
      {"between the windows", 300, 230, 0, 500, 0xFF, 0, false, false, 0, 0},
      {"already below the line", 100, 241, 0, 500, 0xFF, 0, false, false, 0, 0},
      {"reaches the line from exactly on it", 100, 240, 0, 500, 0xFF, 0, false, false, 0, 0},
      {"not scoring", 100, 230, 0, 500, 0, 0, false, false, 0, 0},
      {"player byte 2 counts nothing", 100, 230, 0, 500, 0xFF, 2, true, true, 0, 0},
      {"leaves the screen", 100, 475, 0, 500, 0xFF, 0, false, true, 0, 0},
      {"reaches the screen's bottom", 100, 470, 0, 500, 0xFF, 0, false, true, 0, 0},
  };
  for (bool sprite : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (sprite ? " (sprite)" : " (anim)"));
      for (uint32_t i = 0; i < 6; ++i) {
        put_u8(anim_rec(i) + af::kActive, 0);
        put_u8(sprite_rec(i) + sf::kActive, 0);
      }
      put_u32(kObj + so::kCatchTally, 0);
      put_u32(kObj + so::kCatchTally + 4, 0);
      // A player byte of 2 still makes the catch but must count for nobody. This word would be the
      // one changed if the byte were used as an index unchecked.
      put_u32(kObj + so::kCatchTally + 8, 0);  // past the two players' tallies
      const uint32_t f = sprite ? sprite_rec(2) : anim_rec(2);
      const uint32_t owner = actor(1);
      put_u32(owner + ac::kVoiceA, 0x5A);
      // Position and speed are written through the offsets of the animated record for both kinds,
      // so this test relies on the two layouts sharing these four fields. The other fields are
      // chosen by kind.
      put_f32(f + af::kX, k.x);
      put_f32(f + af::kY, k.y);
      put_f32(f + af::kVx, k.vx);
      put_f32(f + af::kVy, k.vy);
      put_u8(f + (sprite ? sf::kScoring : af::kScoring), k.scoring);
      put_u8(f + (sprite ? sf::kPlayer : af::kPlayer), k.player);
      put_u8(f + (sprite ? sf::kActive : af::kActive), 1);
      put_u32(f + (sprite ? sf::kOwner : af::kOwner), owner);
      // These stand in front of the fixture's fakes for one row, so each row counts its calls from
      // zero.
      Fake stop(sound::sound_stop), cone(effects::particle_spawn_cone_default);
      Fake play(sound::sound_play_cue);
      quads.clear();
      if (sprite)
        stages::stage1_sprite_fallers_update(&c, 0.02f);
      else
        stages::stage1_anim_fallers_update(&c, 0.02f);
      const float x = k.x + k.vx * 0.02f, y = k.y + k.vy * 0.02f;
      EXPECT_FLOAT_EQ(RF32(f + af::kX), x);
      EXPECT_FLOAT_EQ(RF32(f + af::kY), y);
      EXPECT_EQ(R8(f + (sprite ? sf::kActive : af::kActive)), k.gone ? 0u : 1u);
      // Gravity adds 100 x 0.02 = 2 after the move. A faller that was caught or has left the
      // screen is finished before that and keeps its old speed.
      EXPECT_FLOAT_EQ(RF32(f + af::kVy), k.gone ? k.vy : k.vy + 2.0f);
      // Sprite fallers go through the same catch with sound and particles but don't raise the
      // tally of either player.
      EXPECT_EQ(RS32(kObj + so::kCatchTally), sprite ? 0 : k.tally0);
      EXPECT_EQ(RS32(kObj + so::kCatchTally + 4), sprite ? 0 : k.tally1);
      EXPECT_EQ(RS32(kObj + so::kCatchTally + 8), 0);
      EXPECT_EQ(quads.empty(), k.gone);
      if (!k.caught) {
        EXPECT_EQ(play.count(), 0u);
        EXPECT_EQ(cone.count(), 0u);
        continue;
      }
      ASSERT_EQ(play.count(), 1u);
      EXPECT_EQ(play.call(0).arg(0), stages::kStage1Bank);
      EXPECT_EQ(play.call(0).arg(1), stages::kCueCatch);
      ASSERT_EQ(stop.count(), 1u);
      // A catch silences the voice that the owner keeps from the moment the item was dropped.
      EXPECT_EQ(stop.call(0).arg(0), 0x5Au);
      ASSERT_EQ(cone.count(), 2u);
      const uint32_t want[2][2] = {{33, 25}, {32, 20}};
      const float fa[2][2] = {{6.5f, 2.5f}, {7.5f, 5.5f}};
      for (int n = 0; n < 2; ++n) {
        const FakeCall& call = cone.call(n);
        EXPECT_EQ(call.arg(0), want[n][0]);
        EXPECT_EQ(call.arg(1), 1u);
        EXPECT_EQ(call.arg(3), stages::kStage1ParticleAxis);
        EXPECT_EQ(call.arg(4), want[n][1]);
        EXPECT_FLOAT_EQ(float(call.farg(0)), fa[n][0]);
        EXPECT_FLOAT_EQ(float(call.farg(1)), fa[n][1]);
      }
      // The burst sits on the catch line under the faller (the position is read in the call).
      cone.body([x](Ctx* t) {
        EXPECT_FLOAT_EQ(RF32(t->r[5]), x);
        EXPECT_FLOAT_EQ(RF32(t->r[5] + 4), 240.0f);
        EXPECT_FLOAT_EQ(RF32(t->r[5] + 8), -2.0f);
      });
      put_f32(f + af::kX, k.x);
      put_f32(f + af::kY, k.y);
      put_f32(f + af::kVy, k.vy);
      put_u8(f + (sprite ? sf::kActive : af::kActive), 1);
      if (sprite)
        stages::stage1_sprite_fallers_update(&c, 0.02f);
      else
        stages::stage1_anim_fallers_update(&c, 0.02f);
      // The repeated fall adds two more calls to the two before, which shows that the body with
      // the position checks did run.
      EXPECT_EQ(cone.count(), 4u);
    }
  }
}

TEST_F(Stage1Test, TheLastAnimFallerIsMoved) {
  const uint32_t f = anim_rec(so::kFallerCount - 1);
  put_floats(f + af::kX, {2.0f, 100.0f});
  put_f32(f + af::kVx, -99.7f);
  put_f32(f + af::kVy, 500.0f);
  put_u32(f + af::kOwner, actor(1));
  put_u8(f + af::kActive, 1);
  stages::stage1_anim_fallers_update(&c, 0.02f);
  EXPECT_FLOAT_EQ(RF32(f + af::kY), 110.0f);
  // x 2 + single(-99.7f x 0.02f): the step is rounded before the sum (0x3BC49C89 unrounded).
  EXPECT_EQ(f32_bits(RF32(f + af::kX)), 0x3BC49D00u);
}

// A faller's steps are rounded before their sums, y 1 + single(-9.7 x 0.1) and vy -9.7 +
// single(100 x 0.1) (0x3CF5C292 and 0x3E9999A5 from the double products), and its sprite is
// single(0.7 x 10) x single(0.7 x 20) = 7 x 14 (6 x 13 from the double products).
TEST_F(Stage1Test, AFallersStepAndSizeRoundToSingle) {
  put_f32(stages::kImgS1Scale, 0.7f);
  clip_set(kObj + so::kFallerFirstClip, 60, 10, 20, 30.0f);
  const uint32_t f = anim_rec(0);
  put_floats(f + af::kX, {2.0f, 1.0f});
  put_f32(f + af::kVx, 0.0f);
  put_f32(f + af::kVy, -9.7f);
  put_u32(f + af::kOwner, actor(1));
  put_u32(f + af::kTexture, 0x777);
  put_u8(f + af::kActive, 1);
  stages::stage1_anim_fallers_update(&c, 0.1f);
  EXPECT_EQ(R32(f + af::kY), 0x3CF5C2A0u);
  EXPECT_EQ(R32(f + af::kVy), 0x3E9999A0u);
  const std::vector<Quad> drawn = quads_with(0x777);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].w, 7);
  EXPECT_EQ(drawn[0].h, 14);
}

// The actor and faller loops stop at their last records: what lies after them, laid out as one
// more record that would take a shot or fall, is left alone.
TEST_F(Stage1Test, NothingPastTheLastActorOrFallerIsTestedOrMoved) {
  // The address right behind the sixth actor. The planted record could be hit in every respect, so
  // a loop that runs one too far would return 1.
  const uint32_t past = actor(so::kActorCount);
  put_u32(past + ac::kState, 2);
  put_u32(past + ac::kStageClipFrame, 10);
  put_words(past + ac::kHitX, {100, 100, 115, 115});
  EXPECT_EQ(stages::stage1_actor_shot_test(&c, 0, 120, 120), 0u);
  for (const uint32_t f : {anim_rec(so::kFallerCount), sprite_rec(so::kFallerCount)}) {
    SCOPED_TRACE(f);
    put_floats(f + af::kX, {100.0f, 100.0f});
    put_f32(f + af::kVx, 10.0f);
    put_f32(f + af::kVy, 10.0f);
    put_u8(f + af::kActive, 1);
    // The two kinds keep their active byte and owner at offsets of their own, and setting both
    // makes each planted record ready for either loop.
    put_u8(f + sf::kActive, 1);
    put_u32(f + af::kOwner, actor(1));
    put_u32(f + sf::kOwner, actor(1));
  }
  // With a speed of 10 and half a time unit, a record that was moved would stand at 105 instead of
  // 100.
  stages::stage1_anim_fallers_update(&c, 0.5f);
  EXPECT_EQ(RF32(anim_rec(so::kFallerCount) + af::kY), 100.0f);
  stages::stage1_sprite_fallers_update(&c, 0.5f);
  EXPECT_EQ(RF32(sprite_rec(so::kFallerCount) + af::kY), 100.0f);
}

// The texture is attached again only when the frame or the clip changes. With clip lengths of 1
// and 0.5 time units the run is 0.35 for frame 3, then 1.05, which is past the first clip and
// starts the loop clip at 0, then 0.3 for frame 3, and 0.6, past the loop's end and back at frame
// 0.
TEST_F(Stage1Test, AnimFallerPlaysTheFirstClipOnceThenLoops) {
  const uint32_t first = kObj + so::kFallerFirstClip, loop = kObj + so::kFallerLoopClip;
  clip_set(first, 10, 40, 20, 10.0f);  // one time unit long
  clip_set(loop, 5, 30, 50, 10.0f);    // half a time unit
  const uint32_t f = anim_rec(4);
  put_u8(f + af::kActive, 1);
  put_u32(f + af::kTexture, 0x99);
  put_u32(f + af::kShownFrame, uint32_t(-1));
  put_f32(f + af::kX, 300.0f);
  put_f32(f + af::kY, 100.0f);
  struct Step {
    float dt;
    int32_t frame;
    uint32_t clip;
    bool attached;
  };
  // Frames by clip time: 0.35 -> 3, same frame again, past the end -> loop clip frame 0,
  // then loop clip 0.3 -> 3, past its end -> frame 0 of the loop clip again.
  const Step steps[] = {{0.35f, 3, first, true},
                        {0.0f, 3, first, false},
                        {0.7f, 0, loop, true},
                        {0.3f, 3, loop, true},
                        {0.3f, 0, loop, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dt);
    Fake attach(sys::texture_attach_movie_checked);
    quads.clear();
    // Gravity would carry the faller further down with each step. Putting speed and height back
    // keeps it clear of the catch line and the bottom of the screen, so that the clip alone
    // changes.
    put_f32(f + af::kVy, 0.0f);
    put_f32(f + af::kY, 100.0f);
    stages::stage1_anim_fallers_update(&c, s.dt);
    EXPECT_EQ(RS32(f + af::kShownFrame), s.frame);
    EXPECT_EQ(R8(f + af::kClip), s.clip == loop ? 1u : 0u);
    ASSERT_EQ(attach.count(), s.attached ? 1u : 0u);
    if (s.attached) {
      EXPECT_EQ(attach.call(0).arg(0), 0x99u);
      EXPECT_EQ(attach.call(0).arg(1), s.clip);
      EXPECT_EQ(attach.call(0).arg(2), uint32_t(s.frame));
      EXPECT_EQ(attach.call(0).arg(3), 0u);
    }
    const int32_t w = s.clip == loop ? 30 : 40, h = s.clip == loop ? 50 : 20;
    ASSERT_EQ(quads.size(), 1u);
    const int32_t y = int32_t(RF32(f + af::kY));
    // The picture is centred on the position with the size of the clip now playing: 300 - 20 for
    // the first clip and 300 - 15 for the loop clip.
    EXPECT_EQ(quads[0], (Quad{300 - w / 2, y - h / 2, w, h, 0x99, 0, 0, w, h, 255, 0, 0.0f}));
  }
  EXPECT_FLOAT_EQ(RF32(f + af::kClipTime), 0.0f);
}

// Halves and position are whole numbers before the subtraction: 50 - 47 = 3 for the 95 high
// sprite, where 50 - 47.5 would end at 2. The marker is truncated toward zero, so -3.5 is drawn at
// -3. Each player has a marker cell of their own, 128 further down in the texture.
TEST_F(Stage1Test, SpriteFallerDrawsItsSpriteAndThePlayersMarker) {
  put_u32(kObj + so::kOverlayTextureB, 0x42);
  // The sprite's size comes from actor 0's walking clip: scale 1, 69 x 95 (odd halves).
  for (uint8_t p : {0, 1}) {
    SCOPED_TRACE(int(p));
    quads.clear();
    const uint32_t f = sprite_rec(5);
    put_u8(f + sf::kActive, 1);
    put_u32(f + sf::kTexture, 0x88);
    put_u8(f + sf::kPlayer, p);
    put_f32(f + sf::kX, 201.5f);
    put_f32(f + sf::kY, 50.0f);
    put_f32(f + sf::kVx, 0.0f);
    put_f32(f + sf::kVy, 0.0f);
    put_f32(f + sf::kMarkerX, 17.9f);
    put_f32(f + sf::kMarkerY, -3.5f);
    Fake attach(sys::texture_attach_movie_checked);
    stages::stage1_sprite_fallers_update(&c, 0.0f);
    // The picture was attached when the faller was added, so drawing must not attach it again.
    EXPECT_EQ(attach.count(), 0u);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0], (Quad{201 - 34, 50 - 47, 69, 95, 0x88, 0, 0, 69, 95, 255, 0, 0.0f}));
    EXPECT_EQ(quads[1], (Quad{17, -3, 64, 64, 0x42, 0, 128 * p, 128, 128, 255, 0, 0.0f}));
  }
}

TEST_F(Stage1Test, FallersWithoutObjectDoNothing) {
  put_u8(anim_rec(0) + af::kActive, 1);
  put_u8(sprite_rec(0) + sf::kActive, 1);
  put_u32(stages::kStage1Object, 0);
  stages::stage1_anim_fallers_update(&c, 0.5f);
  stages::stage1_sprite_fallers_update(&c, 0.5f);
  EXPECT_TRUE(quads.empty());
  EXPECT_FLOAT_EQ(RF32(anim_rec(0) + af::kY), 0.0f);
  EXPECT_FLOAT_EQ(RF32(sprite_rec(0) + sf::kY), 0.0f);
}

// ---- Body test ----

TEST_F(Stage1Test, BodyTestKnocksWalkingActorsOut) {
  struct Case {
    const char* name;
    int32_t state;
    bool mirrored;
    float x, y;
    bool hit;
    int32_t state_after;
    int32_t px;
    uint16_t clip_w = 69, clip_h = 95;
  };
  // Actor 4's body: (200, 100) to (269, 195); the body clip is 69 x 95.
  const Case cases[] = {
      {"waiting goes to 8", 0, false, 210, 110, true, 8, 10},
      {"walking goes to 7", 2, false, 210, 110, true, 7, 10},
      {"right and bottom edges", 3, false, 268, 194, true, 7, 68},
      {"box edge, outside the clip", 1, false, 269, 195, false, 1, -1},
      {"left and top edges", 2, false, 200, 100, true, 7, 0},
      {"box edge inside a larger clip", 3, false, 269, 195, true, 7, 69, 80, 100},
      {"past the box in a larger clip", 3, false, 270, 150, false, 3, -1, 80, 100},
      {"below the box in a larger clip", 3, false, 230, 196, false, 3, -1, 80, 100},
      {"rearming", 4, true, 210, 110, true, 7, 59},
      {"beyond the states", 11, false, 210, 110, true, 7, 10},
      {"state 9", 9, false, 210, 110, true, 7, 10},
      {"falling is not tested", 5, false, 210, 110, false, 5, -1},
      {"state 6", 6, false, 210, 110, false, 6, -1},
      {"body hit already", 7, false, 210, 110, false, 7, -1},
      {"state 8", 8, false, 210, 110, false, 8, -1},
      {"outside", 2, false, 199, 110, false, 2, -1},
      {"transparent", 2, false, 205, 110, false, 2, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Column 5 is transparent here as well. The value 1 elsewhere is enough for a hit, so the
    // answer is tested against zero and not against a threshold.
    Fake pixel(sys::resource_forward_op, [](Ctx* t) { t->r[3] = t->r[5] == 5 ? 0 : 1; });
    Fake drop(stages::stage1_sprite_faller_add);
    const uint32_t a = actor(4);
    put_u32(a + ac::kState, uint32_t(k.state));
    put_u8(a + ac::kFacing, k.mirrored);
    // Rows share one actor, so the done mark of an earlier hit has to be taken back to see that
    // this row sets it.
    put_u8(a + ac::kDone, 0);
    put_f32(a + ac::kDrawX, 200.0f);
    put_f32(a + ac::kDrawY, 100.0f);
    put_u32(a + ac::kBaseY, 300);
    put_u32(a + ac::kBodyFrame, 9);
    clip_set(a + ac::kClipA, 30, k.clip_w, k.clip_h, 30.0f);
    const size_t cue_count = cues().size();
    EXPECT_EQ(stages::stage1_actor_bump_test(&c, 1, int32_t(k.x), int32_t(k.y)), k.hit ? 1u : 0u);
    EXPECT_EQ(RS32(a + ac::kState), k.state_after);
    EXPECT_EQ(R8(a + ac::kDone), k.hit ? 1u : 0u);
    if (k.px >= 0) {
      ASSERT_EQ(pixel.count(), 1u);
      EXPECT_EQ(pixel.call(0).arg(0), a + ac::kClipA);
      EXPECT_EQ(pixel.call(0).arg(1), 9u);
      EXPECT_EQ(int32_t(pixel.call(0).arg(2)), k.px);
    } else {
      EXPECT_EQ(pixel.count(), 0u);
    }
    if (!k.hit) {
      EXPECT_EQ(drop.count(), 0u);
      continue;
    }
    EXPECT_EQ(cues().size(), cue_count + 1);
    EXPECT_EQ(cues().back(), stages::kCueBump);
    EXPECT_EQ(R32(a + ac::kVoiceA), voice);
    ASSERT_EQ(drop.count(), 1u);
    const FakeCall& d = drop.call(0);
    EXPECT_EQ(d.arg(0), 0u) << "actor 4's items do not count";
    EXPECT_EQ(d.arg(1), 1u);
    EXPECT_EQ(d.arg(2), a);
    EXPECT_FLOAT_EQ(float(d.farg(0)), 200.0f);
    EXPECT_FLOAT_EQ(float(d.farg(1)), 270.0f);
    // The speed is the offset across the clip, scaled to run from -2 to 2. A point 10 into 69
    // columns gives 10 / 69 x 4 - 2, about -1.42. The mirrored row queries column 59 but still
    // takes its speed from the unmirrored 10.
    EXPECT_FLOAT_EQ(float(d.farg(2)), (k.x - 200.0f) / float(k.clip_w) * 4.0f - 2.0f);
    EXPECT_FLOAT_EQ(float(d.farg(3)), -50.0f);
  }
  EXPECT_EQ(fakes[play::player_add_score].count(), 0u);
  EXPECT_EQ(RS32(kObj + so::kPlayerScores + 4), 0) << "a body hit scores nothing";
}
}  // namespace

namespace {
// ---- Set-up filler ----

TEST_F(Stage1Test, SetupFillWritesTheResultRows) {
  struct Case {
    const char* name;
    uint32_t bits;
    int32_t done;  // actors done (the first ones)
    bool a, b;
    const char* row2;
    uint32_t unit2;
    int32_t count2, points2;
  };
  const Case cases[] = {
      {"player 0, all stayed", 1, 0, true, false, "ALL", 0, 0, 20000},
      {"player 1, five stayed", 2, 1, false, true, "SOME", 5000, 2, 10000},
      {"shared, four stayed", 4, 2, true, false, "SOME", 5000, 1, 5000},
      {"both, three stayed", 3, 3, true, true, "", 0, 0, 0},
  };
  put_str(stages::kLabelHeads, "HEAD");
  put_str(stages::kLabelCatches, "CATCH");
  put_str(stages::kLabelAllStayed, "ALL");
  put_str(stages::kLabelSomeStayed, "SOME");
  put_str(stages::kLabelTotal, "TOTAL");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake load(stages::stage_setup_object_load);
    Fake stop(sound::sound_stop);
    // Filling with a pattern first proves that the unused rows are written as zeros and weren't
    // just empty from the start.
    mem_fill(stages::kStageSetupRecord, 0xEE, stages::kStageSetupRecordSize);
    put_u32(kObj + so::kStatusBits, k.bits);
    put_words(kObj + so::kHeadHitCounts, {3, 4});
    put_words(kObj + so::kCatchTally, {2, 1});
    // The scores gathered during play are replaced and not added to. For player 0 in the first
    // case the new total is 3 x 150 + 2 x 700 + 20000 = 21850, without the 999.
    put_words(kObj + so::kPlayerScores, {999, 999});
    put_words(kObj + so::kAimHitCounts, {1, 5});  // player 0's best stays, player 1's grows
    put_words(kObj + so::kAimBestCounts, {4, 2});
    put_u32(kObj + so::kPlayerScores + 8, 0x5EB5);  // the word after the two scores
    put_u32(kObj + so::kSize, 0);                   // the word after the object
    for (uint32_t i = 0; i < 6; ++i) {
      // The first actors count as done, those that remain as stayed: a value of 2 leaves four.
      put_u8(actor(i) + ac::kDone, int32_t(i) < k.done);
      put_u32(actor(i) + ac::kVoiceB, 0x300 + i);
    }
    stages::stage1_setup_fill(&c);
    EXPECT_EQ(RS32(kObj + so::kAimBestCounts), 4);
    EXPECT_EQ(RS32(kObj + so::kAimBestCounts + 4), 5);
    EXPECT_EQ(R32(kObj + so::kPlayerScores + 8), 0x5EB5u) << "only the two players score";
    EXPECT_EQ(R32(kObj + so::kSize), 0u) << "only the two players' bests are kept";
    // A player who doesn't take part gets zero heads and catches, although the object holds counts
    // for both.
    const int32_t h[2] = {k.a ? 3 : 0, k.b ? 4 : 0}, ca[2] = {k.a ? 2 : 0, k.b ? 1 : 0};
    EXPECT_EQ(get_str(row_at(0)), "HEAD");
    EXPECT_EQ(R32(row_at(0) + row::kUnitPoints), 150u);
    EXPECT_EQ(get_str(row_at(1)), "CATCH");
    EXPECT_EQ(R32(row_at(1) + row::kUnitPoints), 700u);
    EXPECT_EQ(get_str(row_at(2)), k.row2);
    EXPECT_EQ(R32(row_at(2) + row::kUnitPoints), k.unit2);
    EXPECT_EQ(get_str(row_at(4)), "TOTAL");
    for (uint32_t p = 0; p < 2; ++p) {
      const uint32_t pc = p == 0 ? row::kP0Count : row::kP1Count;
      const uint32_t pp = p == 0 ? row::kP0Points : row::kP1Points;
      EXPECT_EQ(RS32(row_at(0) + pc), h[p]);
      EXPECT_EQ(RS32(row_at(0) + pp), h[p] * 150);
      EXPECT_EQ(RS32(row_at(1) + pc), ca[p]);
      EXPECT_EQ(RS32(row_at(1) + pp), ca[p] * 700);
      EXPECT_EQ(RS32(row_at(2) + pc), k.count2);
      EXPECT_EQ(RS32(row_at(2) + pp), k.points2);
      // The bonus is entered for both players alike, so the total of one who takes no part can
      // still hold the bonus points.
      const int32_t total = h[p] * 150 + ca[p] * 700 + k.points2;
      EXPECT_EQ(RS32(kObj + so::kPlayerScores + 4 * p), total);
      EXPECT_EQ(RS32(row_at(4) + pp), total);
    }
    for (uint32_t r : {3u, 5u, 6u, 7u})
      EXPECT_EQ(get_bytes(row_at(r), row::kSize), std::vector<uint8_t>(row::kSize, 0));
    // The filler stops the voice of each of the six actors in turn, so that no sound of theirs
    // goes on under the results.
    ASSERT_EQ(stop.count(), 6u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(stop.call(i).arg(0), 0x300 + i);
    EXPECT_EQ(R32(stages::kStage5Object), 0u) << "stage 5's object pointer is left alone";
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(load.call(0).arg(0), k.a ? 1u : 0u);
    EXPECT_EQ(load.call(0).arg(1), k.b ? 1u : 0u);
    EXPECT_EQ(load.call(0).arg(2), 0u);
  }
}
}  // namespace

namespace {
// ---- The whole stage through the stage table, on the virtual clock ----

constexpr uint32_t kStageIndex = 1;
constexpr uint32_t kCloseHook = 0x80500100;

// Runs the stage through its three table entries, with create and destroy as jobs beside the
// frames. Each texture, clip and heap block handed out is noted, so that the end of the test can
// hold what was given back against it.
class Stage1ProtocolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    // Two time units instead of 60 keep the played stage short enough for the frame limit of the
    // test.
    put_f32(stages::kImgS1StageTime, 2.0f);
    put_u32(boot::kBusClockWord, 243'000'000);
    // Puts player 0 in play and leaves player 1 out, from which create must work out status bits
    // of 1.
    put_u32(play::kPlayerTable + play::player_record::kState, 1);
    const uint32_t rec = record();
    put_words(rec, {stages::stage1_create, stages::stage1_update, stages::stage1_destroy});
    put_str(stages::kNameStageClipBase, "clip");
    put_str(stages::kFmtBackdropTexture, "tex%d");
    put_str(stages::kNameBackdropBase, "bg");
    put_str(stages::kNameBackdropSuffix0, "0");
    put_str(stages::kNameBackdropSuffix1, "1");
    for (uint32_t a : {stages::kLabelHeads, stages::kLabelCatches, stages::kLabelAllStayed,
                       stages::kLabelSomeStayed, stages::kLabelTotal})
      put_str(a, "ROW");
    fakes.add({draw2d::draw2d_flush, draw2d::screen_quad_add, draw2d::overlay2d_draw,
               draw2d::overlay_list_add, draw2d::texture_width, draw2d::texture_height,
               sys::texture_attach_movie_checked, sound::sound_play_cue, sound::sound_stop,
               effects::particle_system_update, effects::stage_effects_draw,
               effects::effect_lists_configure, effects::particle_spawn_cone_default,
               stages::stage1_anim_fallers_update, stages::stage1_sprite_fallers_update,
               play::player_add_score, crt::rand});
    record_draws(fakes, quads, texts);
    fakes[sys::resource_forward_op].returns(255);
    // Both texture loaders draw from one series of handles, so each handle is unique and the list
    // of releases can be compared with one list of loads.
    auto handle = [this](Ctx* t) {
      t->r[3] = ++last_texture;
      loaded.push_back(t->r[3]);
    };
    fakes[draw2d::texture_load].body(handle);
    fakes[draw2d::texture_load_alt].body(handle);
    fakes[draw2d::texture_release].body([this](Ctx* t) { released.push_back(t->r[3]); });
    // Stands in for opening a clip: it fills the record passed as the second argument, marks it
    // open with the close hook and reports success. Destroy can then close it through that hook,
    // where the address is recorded.
    fakes[sys::build_resource_path].body([this](Ctx* t) {
      const uint32_t m = t->r[4];
      clip_set(m, 60, 128, 128, 30.0f);
      media_open(m, kCloseHook);
      opened.push_back(m);
      t->r[3] = 1;
    });
    record_media_closes(fakes, kCloseHook, closed);
    loads_take_time(fakes);
  }
  static uint32_t record() { return stage_table_record(kStageIndex); }
  // One frame of the play scene: the stage's update root through its table entry.
  uint32_t frame(float dt) {
    const uint32_t r = stage_table_frame(&c, kStageIndex, dt);
    // Sleeping between the frames gives the waiting jobs their time. The create job's loads need
    // some of it before the stage can run.
    sleep_ms(&c, 16);
    return r;
  }
  // Trigger value 1 is a new press. The state must be changed again after the frame, or the next
  // update would see another press.
  void shoot(uint32_t p, int32_t x, int32_t y) {
    const uint32_t aim = video::kPlayerAimRecords + p * video::aim_record::kSize;
    put_u32(aim + video::aim_record::kX, uint32_t(x));
    put_u32(aim + video::aim_record::kY, uint32_t(y));
    put_u32(aim + video::aim_record::kTrigger, 1);
  }
  // Value 2 means a trigger that fires nothing in the update.
  void release_triggers() {
    for (uint32_t p = 0; p < 2; ++p)
      put_u32(video::kPlayerAimRecords + p * video::aim_record::kSize + video::aim_record::kTrigger,
              2);
  }
  GuestHeap heap{0x81000000u, 32};
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  uint32_t last_texture = 0x100;
  std::vector<uint32_t> loaded, released, opened, closed;
};

// Plays one stage in four parts: loading, a few aimed shots, waiting for the end and destroying.
// Actor 0 is hit twice and stays, so the other five walk off and the results must show one head
// hit and no bonus.
TEST_F(Stage1ProtocolTest, StagePlaysFromCreateToResultsAndGivesEverythingBack) {
  const float dt = 1.0f / 60;
  // Start: the create job; the root returns 1 and draws nothing until the object exists.
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  int title_frames = 0;
  bool saw_partial = false;
  while (RS8(scenes::kStageRunning) != 1) {
    // The object pointer is set before the job has finished loading, so the root also has to cope
    // with a partly filled object.
    const bool partial = R32(stages::kStage1Object) != 0;
    saw_partial |= partial;
    const uint32_t r = frame(dt);
    if (!partial) {
      EXPECT_EQ(r, 1u);
    }
    // Puts a limit on the wait, so that a create job that doesn't finish fails the test instead of
    // hanging it.
    ASSERT_LT(++title_frames, 100);
  }
  EXPECT_TRUE(saw_partial) << "the root runs while the create job waits for its loads";
  const uint32_t obj = R32(stages::kStage1Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  EXPECT_EQ(heap.category_of(obj), 5u);
  EXPECT_EQ(R32(obj + so::kStatusBits), 1u);
  // Two backdrop clips, seven stage clips, and two clips for each of the six actors.
  EXPECT_EQ(opened.size(), 2u + 7u + 12u);
  for (uint32_t i = 0; i < so::kFallerCount; ++i) {  // every faller has its textures
    EXPECT_NE(R32(obj + so::kAnimFallers + i * af::kSize + af::kTexture), 0u) << i;
    EXPECT_NE(R32(obj + so::kSpriteFallers + i * sf::kSize + sf::kTexture), 0u) << i;
  }
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 2u);

  // Running: actor 0 (track at x 0, y 160) enters; player 0 hits it twice, misses once; player
  // 1 is not in play and its shot is ignored.
  int frames = 0;
  uint32_t done = 0;
  auto step = [&] {
    done = frame(dt);
    release_triggers();
    ++frames;
  };
  step();
  EXPECT_EQ(RS32(obj + so::kActors + ac::kState), 1);
  // The base of this actor's track is at 160, less the box height of 115.
  EXPECT_EQ(RS32(obj + so::kActors + ac::kHitY), 45);
  for (int i = 0; i < 5; ++i) step();
  shoot(0, 50, 100);
  shoot(1, 50, 100);
  step();
  EXPECT_EQ(RS32(obj + so::kActors + ac::kState), 3);
  EXPECT_EQ(RS32(obj + so::kHeadHitCounts), 1);
  EXPECT_EQ(RS32(obj + so::kHeadHitCounts + 4), 0);
  EXPECT_EQ(RS32(obj + so::kAimHitCounts), 1);
  // A shot into an empty corner ends the run of hits: the current count goes to zero, while the
  // best run of 1 is kept.
  shoot(0, 630, 470);
  step();
  EXPECT_EQ(RS32(obj + so::kAimHitCounts), 0);
  EXPECT_EQ(RS32(obj + so::kAimBestCounts), 1);
  shoot(0, 60, 110);
  step();
  EXPECT_EQ(RS32(obj + so::kActors + ac::kState), 4);
  EXPECT_EQ(R8(obj + so::kAnimFallers + af::kActive), 1u);
  // The head hit gave 150, and the second hit in state 3 another 300.
  EXPECT_EQ(RS32(obj + so::kPlayerScores), 450);
  // Three shots by player 0 made three marks; the one by player 1 left none.
  EXPECT_EQ(fakes[draw2d::overlay_list_add].count(), 3u);
  while (done != 1) {
    step();
    ASSERT_LT(frames, 2000);
  }
  // The last frame wrote the result rows: one head hit, five actors walked off.
  EXPECT_EQ(get_str(row_at(0)), "ROW");
  EXPECT_EQ(RS32(row_at(0) + row::kP0Count), 1);
  EXPECT_EQ(RS32(row_at(0) + row::kP0Points), 150);
  // The total is 150 and not the 450 shown during play, because the filler works the score out
  // again from the rows and a dropped item brings nothing unless it is caught.
  EXPECT_EQ(RS32(row_at(4) + row::kP0Points), 150);
  EXPECT_EQ(RS32(row_at(4) + row::kP1Points), 0);
  EXPECT_EQ(R8(row_at(2)), 0u) << "one actor stayed: no bonus row";
  const uint32_t display = R32(stages::kResultsDisplay);
  ASSERT_NE(display, 0u);

  // Destroy as a job; the results display steps meanwhile.
  ASSERT_TRUE(finish_stage(&c, kStageIndex, dt));
  ASSERT_EQ(fakes[play::player_add_score].count(), 1u);
  EXPECT_EQ(fakes[play::player_add_score].call(0).arg(0), 0u);
  // Destroy pays the total that the results showed.
  EXPECT_EQ(fakes[play::player_add_score].call(0).arg(1), 150u);
  EXPECT_EQ(R32(stages::kStage1Object), 0u);
  EXPECT_EQ(R32(stages::kResultsDisplay), 0u);
  std::vector<uint32_t> stage_blocks;
  // Only blocks of category 5, the one the stage object was allocated in, are looked at.
  for (uint32_t b : heap.live())
    if (heap.category_of(b) == 5) stage_blocks.push_back(b);
  EXPECT_TRUE(stage_blocks.empty()) << "every stage block freed";
  // Both lists are sorted, since the order of release is free. Equal lists also rule out a second
  // release of the same handle.
  EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  EXPECT_EQ(sorted(closed), sorted(opened)) << "every clip closed once";
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 0u);
}

TEST_F(Stage1ProtocolTest, EachActorsStartDelayScalesTheDrawByTheQuotientFirst) {
  // A base this small makes base / 32768 subnormal: the quotient loses low bits that the
  // product formed first (or formed in double) keeps.
  put_u32(stages::kImgS1DelayBase, 0x01234567u);
  fakes[crt::rand].returns(0x7FFF);
  // The actor update would count the delays down as soon as frames run, so it is replaced to keep
  // the values readable.
  Fake actors(stages::stage1_actors_update);  // the delays as create left them
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  for (int frames = 0; RS8(scenes::kStageRunning) != 1; ++frames) {
    frame(1.0f / 60);
    ASSERT_LT(frames, 100);
  }
  const uint32_t obj = R32(stages::kStage1Object);
  ASSERT_NE(obj, 0u);
  for (uint32_t k = 0; k < so::kActorCount; ++k) {
    const uint32_t a = obj + so::kActors + k * ac::kSize;
    EXPECT_EQ(R32(a + ac::kStateTime), 0x01233EBAu) << k;  // 32767 x (base / 32768)
    EXPECT_EQ(R8(a + ac::kFacing), 1u) << k;
  }
}
}  // namespace

namespace {
// ---- Update root, create and destroy ----

class Stage1RootTest : public Stage1Test {
 protected:
  void SetUp() override {
    Stage1Test::SetUp();
    fakes.add({draw2d::screen_quad_add, draw2d::overlay2d_draw, draw2d::overlay_list_add,
               effects::particle_system_update, effects::stage_effects_draw,
               stages::stage1_anim_fallers_update, stages::stage1_sprite_fallers_update,
               stages::stage1_actors_update, stages::stage1_setup_fill});
    // Player 0's bit together with the shared score bit.
    put_u32(kObj + so::kStatusBits, 5);
  }
  // Sets a player's aim point and trigger: 1 fires, 2 is a held trigger and 0 is no press.
  void aim(uint32_t p, int32_t x, int32_t y, uint32_t trigger) {
    const uint32_t a = video::kPlayerAimRecords + p * video::aim_record::kSize;
    put_words(a, {uint32_t(x), uint32_t(y)});
    put_u32(a + video::aim_record::kTrigger, trigger);
  }
};

TEST_F(Stage1RootTest, WithoutObjectTheStageIsOver) {
  put_u32(stages::kStage1Object, 0);
  EXPECT_EQ(stages::stage1_update(&c, 0, 0.02f), 1u);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(fakes[stages::stage1_actors_update].count(), 0u);
}

// A shot tries the aim point with 17 offsets and stops at the first hit. The body test runs only
// when all 17 have missed, and also stops at its first hit. A body hit doesn't save the run: it
// goes to zero and the miss cue sounds, just as with a full miss.
TEST_F(Stage1RootTest, ShotsProbeUpTo17PointsAndKeepTheRunOfHits) {
  struct Case {
    const char* name;
    uint32_t bits, player, trigger;
    // The fakes answer 1 at this call index, counted from zero, so 2 means that the third probe
    // hits and three calls are expected.
    int shot_hit_at, bump_hit_at;  // call index answering 1, -1 none
    size_t shots, bumps;
    int32_t run, best, miss_cues;
  };
  // Player runs start at 2, best 3.
  const Case cases[] = {
      {"hit at the third point", 5, 0, 1, 2, -1, 3, 0, 3, 3, 0},
      {"all missed, body hit", 5, 0, 1, -1, 4, 17, 5, 0, 3, 1},
      {"all missed", 2, 1, 1, -1, -1, 17, 17, 0, 3, 1},
      {"trigger held", 5, 0, 2, 0, -1, 0, 0, 2, 3, 0},
      {"not in play", 2, 0, 1, 0, -1, 0, 0, 2, 3, 0},
      {"shared score shoots as player 0", 4, 0, 1, 0, -1, 1, 0, 3, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(kObj + so::kStatusBits, k.bits);
    put_words(kObj + so::kAimHitCounts, {2, 2});
    put_words(kObj + so::kAimBestCounts, {3, 1});
    // Both triggers are cleared first, since a press left from the row before would fire again for
    // the other player.
    aim(0, 0, 0, 0);
    aim(1, 0, 0, 0);
    aim(k.player, 300, 200, k.trigger);
    // Probe k: (300 + k, 200 - k).
    for (uint32_t i = 0; i < 17; ++i)
      put_floats(video::kDirectionTable + 8 * i, {float(i), -float(i)});
    int n = 0, m = 0;
    Fake shot(stages::stage1_actor_shot_test, [&](Ctx* t) {
      EXPECT_EQ(t->r[3], k.player);
      EXPECT_EQ(int32_t(t->r[4]), 300 + n);
      EXPECT_EQ(int32_t(t->r[5]), 200 - n);
      t->r[3] = n++ == k.shot_hit_at ? 1 : 0;
    });
    Fake bump(stages::stage1_actor_bump_test, [&](Ctx* t) {
      EXPECT_EQ(int32_t(t->r[4]), 300 + m);
      t->r[3] = m++ == k.bump_hit_at ? 1 : 0;
    });
    Fake mark(draw2d::overlay_list_add);
    const size_t cue_count = cues().size();
    stages::stage1_update(&c, 0, 0.02f);
    EXPECT_EQ(shot.count(), k.shots);
    EXPECT_EQ(bump.count(), k.bumps);
    const uint32_t p = k.player;
    EXPECT_EQ(RS32(kObj + so::kAimHitCounts + 4 * p), k.run);
    // A miss stores the run as the best if it was longer. Player 1 starts with a run of 2 and a
    // best of 1, so the best becomes 2; for player 0 a best of 3 stands.
    EXPECT_EQ(RS32(kObj + so::kAimBestCounts + 4 * p), p == 0 ? k.best : (k.run == 0 ? 2 : 1));
    EXPECT_EQ(mark.count(), k.shots > 0 ? 1u : 0u);
    if (mark.count()) {
      // One mark is drawn for each shot, at the aim point itself and not at the probe that hit.
      EXPECT_EQ(mark.call(0).arg(0), 300u);
      EXPECT_EQ(mark.call(0).arg(1), 200u);
    }
    const std::vector<uint32_t> all = cues();
    EXPECT_EQ(all.size() - cue_count, size_t(k.miss_cues));
    if (k.miss_cues) {
      EXPECT_EQ(all.back(), stages::kCueMiss);
    }
  }
}

// The stage ends in two ways. With at least three actors done a delay runs, 0.3 + 0.02 = 0.32, and
// the stage is over once it has reached 0.5; with fewer done it goes back to zero. Or the time
// falls below -3: -2.99 - 0.02 = -3.01 ends it, while -3.0 itself doesn't. While an actor moves, a
// negative time is held at zero.
TEST_F(Stage1RootTest, EndsWhenActorsAreDoneLongEnoughOrTimeRunsOut) {
  struct Case {
    const char* name;
    float timer, delay;
    int done;
    uint32_t moving;
    uint32_t result;
    float timer_after, delay_after;
  };
  const Case cases[] = {
      {"running", 30.0f, 0.0f, 0, 1, 0, 29.98f, 0.0f},
      {"two done resets the delay", 30.0f, 0.3f, 2, 0, 0, 29.98f, 0.0f},
      {"three done count the delay", 30.0f, 0.3f, 3, 0, 0, 29.98f, 0.32f},
      {"delay reached", 30.0f, 0.5f, 3, 0, 1, 29.98f, 0.5f},
      {"moving holds the timer at zero", -1.0f, 0.0f, 0, 1, 0, 0.0f, 0.0f},
      {"idle timer runs on", -1.0f, 0.0f, 0, 0, 0, -1.02f, 0.0f},
      {"time out", -2.99f, 0.0f, 0, 0, 1, -3.01f, 0.0f},
      {"at the shown time itself", -2.98f, 0.0f, 0, 0, 0, -3.0f, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake fill(stages::stage1_setup_fill);
    Fake actors(stages::stage1_actors_update);
    actors.returns(k.moving);
    put_f32(kObj + so::kStageTimer, k.timer);
    // The delay lies in a global word and not in the stage object, so each row has to set it.
    put_f32(stages::kStage1ClearDelay, k.delay);
    for (int i = 0; i < 6; ++i) put_u8(actor(uint32_t(i)) + ac::kDone, i < k.done);
    EXPECT_EQ(stages::stage1_update(&c, 0, 0.02f), k.result);
    // The results are filled exactly once, in the update that returns 1.
    EXPECT_EQ(fill.count(), k.result);
    EXPECT_FLOAT_EQ(RF32(kObj + so::kStageTimer), k.timer_after);
    EXPECT_FLOAT_EQ(RF32(stages::kStage1ClearDelay), k.delay_after);
    EXPECT_FLOAT_EQ(float(actors.call(0).farg(0)), 0.02f);
  }
  // Every one of the six actors is counted: three done at the end of the table.
  for (int i = 0; i < 6; ++i) put_u8(actor(uint32_t(i)) + ac::kDone, i >= 3);
  put_f32(kObj + so::kStageTimer, 30.0f);
  put_f32(stages::kStage1ClearDelay, 0.3f);
  stages::stage1_update(&c, 0, 0.02f);
  EXPECT_FLOAT_EQ(RF32(stages::kStage1ClearDelay), 0.32f);
  // The behaviours in their order, the particles frozen on a paused frame.
  fake_call_order().clear();
  stages::stage1_update(&c, 0, 0.0f);
  const std::vector<uint32_t> want = {stages::stage1_anim_fallers_update,
                                      stages::stage1_sprite_fallers_update,
                                      stages::stage1_actors_update};
  std::vector<uint32_t> got;
  for (uint32_t a : fake_call_order())
    if (std::find(want.begin(), want.end(), a) != want.end()) got.push_back(a);
  EXPECT_EQ(got, want);
  // The argument 1 freezes the particles when the step is zero.
  EXPECT_EQ(fakes[effects::particle_system_update].calls().back().arg(0), 1u);
}

// The time gauge: one cell per started third of the 60 s stage time, up to all three; then the
// players' scores.
TEST_F(Stage1RootTest, TheHudShowsTheTimeGaugeAndEveryTakingPartPlayersScore) {
  put_u32(kObj + so::kOverlayTextureB, 0x42);
  const struct {
    float timer;  // less the 0.02 step
    std::vector<int32_t> cells;
  } cases[] = {{70.0f, {16, 68, 120}},  // past the stage time: still three cells
               {50.0f, {16, 68, 120}},
               {30.0f, {16, 68}},
               {10.0f, {16}},
               {0.0f, {}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.timer);
    quads.clear();
    put_f32(kObj + so::kStageTimer, k.timer);
    stages::stage1_update(&c, 0, 0.02f);
    std::vector<int32_t> cells;
    for (const Quad& q : quads_with(0x42)) {
      // The x is compared with itself on purpose, as the list of cells below checks it; this line
      // covers the other fields.
      EXPECT_EQ(q, (Quad{q.x, 16, 48, 48, 0x42, 0, 0, 128, 128, 255, 0, 0.0f}));
      cells.push_back(q.x);
    }
    EXPECT_EQ(cells, k.cells);
  }
  // Each taking-part player's score in its colour, the second player's too.
  put_u32(kObj + so::kStatusBits, stages::kStage1P0Mask | stages::kStage1P1Mask);
  texts.clear();
  put_f32(kObj + so::kStageTimer, 30.0f);
  stages::stage1_update(&c, 0, 0.02f);
  std::vector<uint32_t> scores;
  // The score texts are picked out by their colours, since the same list also holds the other
  // texts of the display.
  for (const Text& t : texts)
    if (t.colour == 0xFF6060FFu || t.colour == 0x6060FFFFu) scores.push_back(t.colour);
  EXPECT_EQ(scores, (std::vector<uint32_t>{0xFF6060FFu, 0x6060FFFFu}));
}

// The lower shade starts at h - single(share x h): 480 - single(0.9 x 480) is 48 exactly, where
// the double product leaves 47.999989.
TEST_F(Stage1RootTest, TheLowerShadeStartsAtASingleProduct) {
  put_f32(stages::kImgS1ShadeB, 0.9f);
  stages::stage1_update(&c, 0, 0.02f);
  std::vector<float> lower;  // the shade fading in downward: y and height
  for (const FakeCall& k : fakes[draw2d::screen_quad_add].calls())
    if (k.arg(0) == 0 && k.arg(1) == 0xA0u) lower = {float(k.farg(1)), float(k.farg(3))};
  EXPECT_EQ(lower, (std::vector<float>{48.0f, 432.0f}));
}

// A gauge cell shows only once its third of the stage time has started (a time left of exactly
// one third shows one cell) and the clock only while time is left.
TEST_F(Stage1RootTest, TheGaugeAndTheClockShowOnlyTimeLeft) {
  put_u32(kObj + so::kOverlayTextureB, 0x42);
  struct Case {
    float timer;
    size_t cells;
    bool clock;
  };
  for (const Case& k : {Case{20.0f, 1, true}, Case{40.0f, 2, true}, Case{0.0f, 0, false}}) {
    SCOPED_TRACE(k.timer);
    quads.clear();
    texts.clear();
    put_f32(kObj + so::kStageTimer, k.timer);
    // A step of zero keeps the planted time as it is, so the limits at exactly 20, 40 and 0 are
    // met without rounding.
    stages::stage1_update(&c, 0, 0.0f);
    EXPECT_EQ(quads_with(0x42).size(), k.cells);
    const bool clock = std::any_of(texts.begin(), texts.end(),
                                   [](const Text& t) { return t.colour == 0xFFFF00FFu; });
    EXPECT_EQ(clock, k.clock);
  }
}

// While an actor still moves the time left is held at zero inside (shown time, 0) only: a time
// exactly at either end of that range is kept.
TEST_F(Stage1RootTest, TheHeldTimeRangeIsOpenAtBothEnds) {
  fakes[stages::stage1_actors_update].returns(1);
  struct Case {
    float shown, timer, after;
  };
  // The range is also tried with a shown time above zero: between 0 and 3 a time of 1 is held at
  // zero, while 3 is kept.
  for (const Case& k : {Case{-3.0f, -3.0f, -3.0f}, Case{-3.0f, -1.0f, 0.0f}, Case{3.0f, 3.0f, 3.0f},
                        Case{3.0f, 1.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << k.shown << " " << k.timer);
    put_f32(stages::kImgS1TimeShown, k.shown);
    put_f32(kObj + so::kStageTimer, k.timer);
    stages::stage1_update(&c, 0, 0.0f);
    EXPECT_EQ(RF32(kObj + so::kStageTimer), k.after);
  }
}

// Both backdrop clips run on the frame's step and show their frames.
TEST_F(Stage1RootTest, BothBackdropClipsShowTheirFrames) {
  for (uint32_t i = 0; i < 2; ++i) {
    clip_set(kObj + so::kBackdropClips + i * mr::kSize, 30, 64, 32, 10.0f);
    put_f32(kObj + so::kBackdropClocks + 4 * i, 0.25f * float(i));
    put_u32(kObj + so::kBackdropTextures + 4 * i, 0x50 + i);
    // No frame has been shown yet, so whichever frame comes first differs and has to be attached.
    put_u32(kObj + so::kBackdropFrames + 4 * i, uint32_t(-1));
  }
  Fake attach(sys::texture_attach_movie_checked);
  stages::stage1_update(&c, 0, 0.5f);
  ASSERT_GE(attach.count(), 2u);
  // The second call belongs to the second backdrop; the clips are handled in their order.
  EXPECT_EQ(attach.call(1).arg(0), 0x51u);
  EXPECT_EQ(attach.call(1).arg(1), kObj + so::kBackdropClips + mr::kSize);
  EXPECT_EQ(attach.call(1).arg(2), 7u);  // (0.25 + 0.5) x 10
  EXPECT_EQ(RF32(kObj + so::kBackdropClocks + 4), 0.75f);
}

// Create must set the running flag even when its allocation fails, or the play scene would wait
// for the stage. Destroy then pays and frees nothing but still clears the flag.
TEST_F(Stage1RootTest, CreateAndDestroyKeepTheStageFlagWithoutAnObject) {
  GuestHeap heap;
  heap.fail = true;
  put_u32(stages::kStage1Object, 0);
  put_u8(scenes::kStageRunning, 0xFF);
  Fake load(draw2d::texture_load);
  stages::stage1_create(&c);
  EXPECT_EQ(R32(stages::kStage1Object), 0u);
  EXPECT_EQ(load.count(), 0u);
  EXPECT_EQ(RS8(scenes::kStageRunning), 1) << "the play scene goes on to the stage";
  Fake pay(play::player_add_score);
  stages::stage1_destroy(&c);
  EXPECT_EQ(pay.count(), 0u);
  EXPECT_TRUE(heap.frees.empty());
  EXPECT_EQ(RS8(scenes::kStageRunning), 0);
  // With an object already there, create changes nothing.
  put_u32(stages::kStage1Object, kObj);
  heap.fail = false;
  stages::stage1_create(&c);
  // The one entry is the failed try from before, with address 0. The second create found an object
  // and allocated nothing.
  EXPECT_TRUE(heap.allocs.size() == 1 && heap.allocs[0].addr == 0);
  EXPECT_EQ(R32(stages::kStage1Object), kObj);
}

// Destroy gives back the two backdrops and the six actors' textures and clips, and nothing laid
// out after them.
TEST_F(Stage1RootTest, DestroyGivesBackNothingPastItsRecords) {
  GuestHeap heap;
  // The block is one actor record longer than the object, so that the planted data behind the last
  // actor is still in valid heap memory.
  const uint32_t obj = heap.allocate(so::kSize + ac::kSize, 5);
  mem_fill(obj, 0, so::kSize + ac::kSize);
  put_u32(stages::kStage1Object, obj);
  put_u32(obj + so::kBackdropTextures + 8, 0x77);
  const uint32_t past = obj + so::kActors + so::kActorCount * ac::kSize;
  put_u32(past + ac::kBodyTexture, 0x78);
  put_u32(past + ac::kStageClipTexture, 0x79);
  // Marked as open, so that a loop running one record too far would call the close hook for it and
  // be noticed.
  put_u32(past + ac::kClipA + mr::kOpen, 1);
  put_u32(past + ac::kClipB + mr::kOpen, 1);
  Fake pay(play::player_add_score);
  Fake lists(effects::effect_lists_configure);
  Fake release(draw2d::texture_release);
  Fake hook(sys::object_call_hook);
  stages::stage1_destroy(&c);
  // The planted handles are 0x77 to 0x79, so a release of any of them breaks this limit.
  for (const FakeCall& k : release.calls()) EXPECT_LT(k.arg(0), 0x77u);
  for (const FakeCall& k : hook.calls()) {
    EXPECT_NE(k.arg(0), past + ac::kClipA);
    EXPECT_NE(k.arg(0), past + ac::kClipB);
  }
}

// Who gets paid follows from the status bits: 1 and 2 name the players, and the shared bit 4 pays
// player 0 alone. With no bits set nobody is paid, but the object is freed all the same.
TEST_F(Stage1RootTest, DestroyPaysTheParticipatingPlayers) {
  struct Case {
    uint32_t bits;
    std::vector<uint32_t> paid;  // player numbers
  };
  const Case cases[] = {{1, {0}}, {2, {1}}, {3, {0, 1}}, {4, {0}}, {0, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bits);
    GuestHeap heap;
    const uint32_t obj = heap.allocate(so::kSize, 5);
    mem_fill(obj, 0, so::kSize);
    put_u32(stages::kStage1Object, obj);
    put_u32(obj + so::kStatusBits, k.bits);
    put_words(obj + so::kPlayerScores, {1234, 567});
    Fake pay(play::player_add_score);
    Fake lists(effects::effect_lists_configure);
    stages::stage1_destroy(&c);
    std::vector<Payment> want;
    for (uint32_t p : k.paid) want.push_back({p, p == 0 ? 1234 : 567});
    EXPECT_EQ(payments(pay), want);
    EXPECT_FALSE(heap.live(obj));
    // The stage object goes last, after what it holds has been given back.
    EXPECT_EQ(heap.frees.back().category, 5u);
    EXPECT_EQ(R32(stages::kStage1Object), 0u);
    ASSERT_EQ(lists.count(), 1u);
    EXPECT_EQ(lists.call(0).arg(0), 0u);
  }
}
}  // namespace

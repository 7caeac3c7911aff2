/*
 * Exercises the screen element module: creating and releasing its state block, starting a
 * transition by kind, stepping it, and the wipe and movie routines that draw it. Starting stores
 * the routine found in the kind table and a callback in the state block; each step adds the frame
 * time to the elapsed time and passes it to that routine, and a result of 1 makes the module idle
 * again. The fixture builds the state block directly in guest memory, and fakes take the place of
 * drawing, sound and memory calls and record their arguments. Most wipe and movie tests call the
 * routine directly with a chosen time, and the last test runs a whole wipe through start and step.
 */
#include "game/play/screen_elements.h"

#include <bit>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/trig.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "runtime/boot_globals.h"
#include "runtime/cpu.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace ses = screen_element_state;
namespace mr = sys::media_record;

constexpr uint32_t kState = 0x80510000u;
// No guest code is placed at these addresses; they serve as the function pointers under which the
// fakes are registered.
constexpr uint32_t kCallbackFn = 0x80540000u, kRoutineFn = 0x80540100u;
// The two handles differ so that a mix-up shows, and neither is 0, which the module treats as
// having no picture.
constexpr int32_t kWipePic = 21, kMoviePic = 22;

// An index equal to the movie count gives the address just past the last record, which the release
// test uses on purpose.
uint32_t record(uint32_t i) { return kState + ses::kMovies + mr::kSize * i; }

// A textured quad as quad2d_add_colour received it, the stack words included.
struct Quad {
  int32_t x, y, w, h, pic, sx, sy, sw;
  uint32_t sh, grey, flag;
  // Holds the bits of the float rather than its value, so the defaulted comparison is exact and
  // tells -0 from +0.
  uint32_t depth;
  bool operator==(const Quad&) const = default;
};

class ScreenElementsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Points the module at a zeroed block without running init; tests of init itself set this
    // pointer back to 0 first.
    put_u32(kScreenElementState, kState);
    mem_fill(kState, 0, ses::kSize);
    // The module reads its constants from guest memory, so they have to be written before any
    // routine runs, and a test can change one to move a threshold.
    put_f32(kImgSeZero, 0.0f);
    put_f32(kImgSeMaxStep, 0.05f);
    put_f32(kImgWipeCallbackTime, 0.5f);
    put_f32(kImgWipeEndTime, 1.0f);
    // With these two values the angle runs from -pi/2 at time 0 to pi/2 at time 1, so its sine
    // climbs from -1 to 1 over the wipe.
    put_f32(kImgWipeAngleScale, 3.1415927f);
    put_f32(kImgWipeAngleOffset, 1.5707964f);
    put_f32(kImgSeHalf, 0.5f);
    put_f32(kImgWipeBarPad, 64.0f);
    // 510 is twice 255: the grey reaches 255 at 0.5 and falls back to 0 at the end time of 1.0.
    put_f32(kImgWipeGreyScale, 510.0f);
    put_f32(kImgWipeOverlayStart, 0.3f);
    // From 0.3 to 0.5 the overlay's alpha climbs by 1275 x 0.2 = 255, and it falls back to 0 by
    // 0.7.
    put_f32(kImgWipeOverlayScale, 1275.0f);
    put_f32(kImgWipeOverlayEnd, 0.7f);
    put_f32(kImgMovie6CallbackTime, 1.25f);
    put_f32(kImgMovie7CallbackTime, 2.5f);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
  }
  std::vector<Quad> quads() const {
    std::vector<Quad> out;
    for (const Quad& q : quads_) out.push_back(q);
    return out;
  }
  std::vector<Quad> quads_;
  // The first eight integer arguments arrive in r3 to r10 and the remaining three on the stack
  // from sp + 8, while the float comes separately in f1. The stack words have to be read during
  // the call, since the caller may reuse them afterwards.
  Fake quad{
      draw2d::quad2d_add_colour, [this](Ctx* t) {
        const uint32_t sp = t->r[1];
        quads_.push_back({int32_t(t->r[3]), int32_t(t->r[4]), int32_t(t->r[5]), int32_t(t->r[6]),
                          int32_t(t->r[7]), int32_t(t->r[8]), int32_t(t->r[9]), int32_t(t->r[10]),
                          R32(sp + 8), R32(sp + 12), R32(sp + 16), f32_bits(float(t->f[1][0]))});
      }};
  Fake print{sys::debug_print_alt};
  Fake callback{kCallbackFn};
};

TEST_F(ScreenElementsTest, InitLoadsPicturesAndMovies) {
  // Init only builds the module when this pointer is 0; otherwise it returns -1, as the end of
  // this test checks.
  put_u32(kScreenElementState, 0);
  // The timer runs at a quarter of the bus clock, 60,750,000 ticks a second, from which the
  // expected sleep length is worked out.
  put_u32(boot::kBusClockWord, 243000000u);
  GuestHeap heap{0x81000000u};
  // Gives out real, zeroed guest memory, because init goes on to write into the block. Count and
  // size are multiplied as in calloc, and the third argument is the alignment.
  Fake calloc(sys::mem_calloc, [&](Ctx* t) {
    const uint32_t a = heap.allocate(t->r[3] * t->r[4], t->r[5]);
    mem_fill(a, 0, t->r[3] * t->r[4]);
    t->r[3] = a;
  });
  Fake load(draw2d::texture_load);
  load.returns(uint32_t(kWipePic));
  Fake open(sys::build_resource_path);
  open.returns(1);
  Fake sleep(os::OSSleepTicks);
  Fake load_alt(draw2d::texture_load_alt);
  load_alt.returns(uint32_t(kMoviePic));
  EXPECT_EQ(screen_elements_init(&c), 1);
  const uint32_t state = R32(kScreenElementState);
  ASSERT_EQ(state, 0x81000000u);
  EXPECT_EQ(calloc.call(0).arg(0), ses::kSize);
  EXPECT_EQ(calloc.call(0).arg(1), 1u);
  EXPECT_EQ(calloc.call(0).arg(2), 4u);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), kSeWipePictureName);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(load.call(0).arg(k), 0u);
  const uint32_t names[4] = {kSeMovieName0, kSeMovieName1, kSeMovieName2, kSeMovieName3};
  // One open and one sleep are expected for each movie; the call order further down shows that
  // they alternate.
  ASSERT_EQ(open.count(), 4u);
  ASSERT_EQ(sleep.count(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(open.call(i).arg(0), names[i]);
    EXPECT_EQ(open.call(i).arg(1), state + ses::kMovies + mr::kSize * i);
    EXPECT_EQ(open.call(i).arg(2), 2u);
    // 30 microseconds of the timer clock: 30 x (60,750,000 / 125,000) / 8 = 1822 ticks.
    EXPECT_EQ(sleep.call(i).arg(0), 0u);
    // The tick count is 64 bits wide and takes two argument registers, the high word first, so
    // this is the low half.
    EXPECT_EQ(sleep.call(i).arg(1), 1822u);
  }
  ASSERT_EQ(load_alt.count(), 1u);
  EXPECT_EQ(load_alt.call(0).arg(0), kSeMoviePictureName);
  EXPECT_EQ(load_alt.call(0).arg(1), state + ses::kMovies);
  EXPECT_EQ(
      fake_call_order(),
      (std::vector<uint32_t>{sys::mem_calloc, draw2d::texture_load, sys::build_resource_path,
                             os::OSSleepTicks, sys::build_resource_path, os::OSSleepTicks,
                             sys::build_resource_path, os::OSSleepTicks, sys::build_resource_path,
                             os::OSSleepTicks, draw2d::texture_load_alt}));
  EXPECT_EQ(R32(state + ses::kWipePicture), uint32_t(kWipePic));
  EXPECT_EQ(R32(state + ses::kMoviePicture), uint32_t(kMoviePic));
  const uint32_t words[8] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 409, 409, 409, 410, 407};
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(R32(state + ses::kWords + 4 * k), words[k]) << k;
  EXPECT_EQ(R32(state + ses::kRoutine), 0u);
  // A second init leaves the module alone.
  EXPECT_EQ(screen_elements_init(&c), -1);
  // Still one allocation, so the refused second init did not replace or leak the first block.
  EXPECT_EQ(calloc.count(), 1u);
}

TEST_F(ScreenElementsTest, InitWithoutMemoryLeavesTheModuleAbsent) {
  put_u32(kScreenElementState, 0);
  Fake calloc(sys::mem_calloc);
  // A failed allocation has to give 0, not the -1 of a module that already exists, and must stop
  // init before it loads or frees anything.
  calloc.returns(0);
  Fake free_(sys::mem_free);
  Fake load(draw2d::texture_load);
  EXPECT_EQ(screen_elements_init(&c), 0);
  EXPECT_EQ(R32(kScreenElementState), 0u);
  EXPECT_EQ(load.count(), 0u);
  EXPECT_EQ(free_.count(), 0u);
  // With a routine in the table for kind 1, the missing state block is the only reason left for
  // start to return 0 and for the step to do nothing.
  put_u32(kScreenElementKinds + 4, kRoutineFn);
  Fake routine(kRoutineFn);
  EXPECT_EQ(screen_transition_start(&c, 1, kCallbackFn), 0);
  EXPECT_EQ(screen_transition_running(&c), 0);
  screen_element_callback_run(&c, 0.01f);
  EXPECT_EQ(routine.count(), 0u);
}

TEST_F(ScreenElementsTest, ReleaseGivesBackWhatIsHeld) {
  struct Case {
    uint32_t wipe, picture;
    std::vector<uint32_t> open;  // records whose +0x1C is set
  };
  // The rows cover everything held, a mix with only one movie open, and no movie at all, so each
  // handle and record is seen to be given back only when present.
  for (const Case& k : {Case{uint32_t(kWipePic), uint32_t(kMoviePic), {0, 1, 2, 3}},
                        Case{0, uint32_t(kMoviePic), {2}}, Case{uint32_t(kWipePic), 0, {}}}) {
    // Release clears the pointer, so each pass has to install the block again.
    put_u32(kScreenElementState, kState);
    mem_fill(kState, 0, ses::kSize);
    put_u32(kState + ses::kWipePicture, k.wipe);
    put_u32(kState + ses::kMoviePicture, k.picture);
    for (uint32_t i : k.open) put_u32(record(i) + mr::kOpen, 1);
    // Setting it makes a loop that runs one record too far show up as an extra hook call.
    put_u32(record(ses::kMovieCount) + mr::kOpen, 1);  // the word past the records: not a movie
    Fake release(draw2d::texture_release);
    Fake hook(sys::object_call_hook);
    Fake free_(sys::mem_free);
    screen_elements_release(&c);
    std::vector<uint32_t> released, hooked;
    for (const FakeCall& r : release.calls()) released.push_back(r.arg(0));
    for (const FakeCall& r : hook.calls()) hooked.push_back(r.arg(0));
    // The wipe picture is expected before the movie picture, and the records in index order.
    // Pictures and records are collected separately, so their order relative to each other is not
    // checked.
    std::vector<uint32_t> want_released, want_hooked;
    if (k.wipe) want_released.push_back(k.wipe);
    if (k.picture) want_released.push_back(k.picture);
    for (uint32_t i : k.open) want_hooked.push_back(record(i));
    EXPECT_EQ(released, want_released);
    EXPECT_EQ(hooked, want_hooked);
    ASSERT_EQ(free_.count(), 1u);
    EXPECT_EQ(free_.call(0).arg(0), kState);
    EXPECT_EQ(free_.call(0).arg(1), 4u);
    EXPECT_EQ(R32(kScreenElementState), 0u);
    // Released again: nothing left to do.
    screen_elements_release(&c);
    EXPECT_EQ(free_.count(), 1u);
  }
}

TEST_F(ScreenElementsTest, StartChecksKindAndIdleness) {
  // The table holds one 4-byte function address per kind. Kinds 2 and 7 get a routine and 3 stays
  // empty, while 0, 8 and -1 are outside the valid range of 1 to 7.
  put_u32(kScreenElementKinds + 4 * 2, kRoutineFn);
  put_u32(kScreenElementKinds + 4 * 3, 0);
  put_u32(kScreenElementKinds + 4 * 7, kRoutineFn);
  struct Case {
    int32_t kind;
    uint32_t running;
    int32_t result;
    uint32_t message;
  };
  // An invalid kind gives 0 silently. A transition still running, or a valid kind with no routine,
  // gives -1 and prints one message.
  for (const Case& k :
       {Case{0, 0, 0, 0}, Case{8, 0, 0, 0}, Case{-1, 0, 0, 0}, Case{2, 0x80540800u, -1, kSeMsgBusy},
        Case{3, 0, -1, kSeMsgNoRoutine}, Case{2, 0, 1, 0}, Case{7, 0, 1, 0}}) {
    mem_fill(kState, 0, ses::kSize);
    // Kind 5 and 9.0 seconds are markers that no row would produce itself, so a field left alone
    // can be told from one that was written.
    put_u32(kState + ses::kKind, 5);
    put_f32(kState + ses::kElapsed, 9.0f);
    put_u32(kState + ses::kRoutine, k.running);
    // The fake belongs to the fixture and its count grows over all the rows, so only the
    // difference counts.
    const size_t printed = print.count();
    EXPECT_EQ(screen_transition_start(&c, k.kind, kCallbackFn), k.result) << k.kind;
    EXPECT_EQ(print.count() - printed, k.message ? 1u : 0u) << k.kind;
    if (k.message) {
      EXPECT_EQ(print.calls().back().arg(0), k.message);
    }
    if (k.message == kSeMsgNoRoutine) {
      // The message carries the refused kind, which is 3 in this row.
      EXPECT_EQ(print.calls().back().arg(1), 3u);
      EXPECT_EQ(RF32(kState + ses::kElapsed), 0.0f);  // reset before the entry was found empty
      EXPECT_EQ(R32(kState + ses::kRoutine), 0u);
      EXPECT_EQ(R32(kState + ses::kKind), 5u);
    } else if (k.result == 1) {
      EXPECT_EQ(R32(kState + ses::kRoutine), kRoutineFn);
      EXPECT_EQ(R32(kState + ses::kCallback), kCallbackFn);
      EXPECT_EQ(R32(kState + ses::kKind), uint32_t(k.kind));
      EXPECT_EQ(RF32(kState + ses::kElapsed), 0.0f);
      EXPECT_EQ(screen_transition_running(&c), 1);
    } else {
      // A busy or invalid start must leave the state as it was, or it would restart the clock of
      // the running transition.
      EXPECT_EQ(R32(kState + ses::kKind), 5u);
      EXPECT_EQ(RF32(kState + ses::kElapsed), 9.0f);
      EXPECT_EQ(R32(kState + ses::kRoutine), k.running);
    }
  }
  put_u32(kState + ses::kRoutine, 0);
  EXPECT_EQ(screen_transition_running(&c), 0);
  put_u32(kScreenElementState, 0);
  EXPECT_EQ(screen_transition_running(&c), 0);
}

TEST_F(ScreenElementsTest, StepClampsTheFrameTimeAndEndsOnResultOne) {
  struct Case {
    float elapsed, dt;
    uint32_t answer;
    float want;
    bool ends;
  };
  // The second row asks for 0.5 and advances only by the 0.05 limit. The answer 0x101 ends the
  // transition as 1 does, since its low byte is 1, while 2 does not end it, so the test is neither
  // on the whole word nor merely for nonzero.
  for (const Case& k :
       {Case{0.1f, 0.02f, 0, 0.1f + 0.02f, false}, Case{0.1f, 0.5f, 0, 0.1f + 0.05f, false},
        Case{0.2f, 0.05f, 1, 0.2f + 0.05f, true}, Case{0.2f, 0.01f, 0x101, 0.2f + 0.01f, true},
        Case{0.2f, 0.01f, 2, 0.2f + 0.01f, false}}) {
    Fake routine(kRoutineFn);
    routine.returns(k.answer);
    put_u32(kState + ses::kRoutine, kRoutineFn);
    put_u32(kState + ses::kCallback, kCallbackFn);
    put_u32(kState + ses::kKind, 4);
    put_f32(kState + ses::kElapsed, k.elapsed);
    screen_element_callback_run(&c, k.dt);
    // Compared as bits, so the addition has to be done in single precision as in the expected
    // value.
    EXPECT_EQ(R32(kState + ses::kElapsed), f32_bits(k.want));
    ASSERT_EQ(routine.count(), 1u);
    EXPECT_EQ(routine.call(0).arg(0), kState);
    EXPECT_EQ(f32_bits(float(routine.call(0).farg(0))), f32_bits(k.want));
    // Ending clears only the routine; callback and kind keep their values, as the next two checks
    // show.
    EXPECT_EQ(R32(kState + ses::kRoutine), k.ends ? 0u : kRoutineFn);
    EXPECT_EQ(R32(kState + ses::kCallback), kCallbackFn);
    EXPECT_EQ(R32(kState + ses::kKind), 4u);
  }
  {
    // A step equal to the most is not replaced by it: with a most of -0, a step of +0 stays +0,
    // and -0 + +0 is +0 (-0 + -0 would stay -0).
    Fake routine(kRoutineFn);
    put_f32(kImgSeMaxStep, -0.0f);
    put_u32(kState + ses::kRoutine, kRoutineFn);
    put_f32(kState + ses::kElapsed, -0.0f);
    screen_element_callback_run(&c, 0.0f);
    // The bits are compared because -0 and +0 are equal as floats.
    EXPECT_EQ(R32(kState + ses::kElapsed), 0u);
    put_f32(kImgSeMaxStep, 0.05f);
  }
  // Idle: nothing moves.
  Fake routine(kRoutineFn);
  put_u32(kState + ses::kRoutine, 0);
  put_f32(kState + ses::kElapsed, 1.0f);
  screen_element_callback_run(&c, 0.01f);
  EXPECT_EQ(RF32(kState + ses::kElapsed), 1.0f);
  EXPECT_EQ(routine.count(), 0u);
}

class WipeTest : public ScreenElementsTest {
 protected:
  void SetUp() override {
    ScreenElementsTest::SetUp();
    put_u32(kState + ses::kWipePicture, uint32_t(kWipePic));
  }
  // Calls the routine directly, without start or step, so a test can pick any time, and the 0.05
  // limit does not apply.
  int32_t wipe(float e) { return screen_element_wipe(&c, kState, e); }
  Fake cue{sound::sound_play_cue};
  // Stands for a successful texture query: it fills in width 128 at +4 and height 256 at +8 of the
  // caller's block, which come back as the source size of the bars. A result of -1 would mean that
  // the picture can't be read.
  Fake info{draw2d::texture_handle_clear, [](Ctx* t) {
              W32(t->r[4] + 4, 128);
              W32(t->r[4] + 8, 256);
              t->r[3] = 1;
            }};
  // A fixed sine, whatever the angle, keeps the bar positions easy to work out; the angle itself
  // is checked from the recorded argument.
  Fake sine{math::trig_sin, [](Ctx* t) { ret_f1(t, 0.25f); }};
  std::vector<uint32_t> screen_colours_;
  // The overlay has to cover the full view with the same colour in both colour arguments, so
  // recording one of them is enough.
  Fake screen{draw2d::screen_quad_add, [this](Ctx* t) {
                EXPECT_EQ(t->r[3], t->r[4]);
                EXPECT_EQ(float(t->f[1][0]), 0.0f);
                EXPECT_EQ(float(t->f[2][0]), 0.0f);
                EXPECT_EQ(float(t->f[3][0]), 640.0f);
                EXPECT_EQ(float(t->f[4][0]), 480.0f);
                screen_colours_.push_back(t->r[3]);
              }};
};

TEST_F(WipeTest, DrawsTwoBarsFromTheSine) {
  const float e = 0.25f;
  EXPECT_EQ(wipe(e), 0);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), kSeSoundBank);
  EXPECT_EQ(cue.call(0).arg(1), kSeWipeCue);
  ASSERT_EQ(sine.count(), 1u);
  // Typed as float so that it rounds as the routine does; the recorded argument is this value
  // widened to double.
  const float angle = 3.1415927f * e - 1.5707964f;
  EXPECT_EQ(sine.call(0).farg(0), double(angle));
  EXPECT_EQ(info.call(0).arg(0), uint32_t(kWipePic));
  // p = (0.5 x 0.25 + 0.5) x (640 + 64) = 440; grey 510 x 0.25 = 127.5 -> 127.
  const float p = (0.5f * 0.25f + 0.5f) * (640.0f + 64.0f);
  // The bars mirror each other and cross. At a sine of -1, p is 0 and they stand at 0 and 576; at
  // a sine of 1, p is 704 and they stand at 704 and -128, both just outside the 640 wide view.
  const int32_t left = int32_t(p), right = int32_t(640.0f - p - 64.0f);
  EXPECT_EQ(left, 440);
  EXPECT_EQ(quads(),
            (std::vector<Quad>{{left, -32, 128, 512, kWipePic, 0, 0, 128, 256, 127, 1, 0},
                               {right, -32, 128, 512, kWipePic, 0, 0, 128, 256, 127, 1, 0}}));
  EXPECT_TRUE(screen_colours_.empty());  // 0.25 is before the overlay
}

// The bars' edges round in single at each step: the angle 3.1415927 x 0.4 - 1.5707964 is
// 0xBEA0D97C (an ulp more than in double); with p = (0.5 s + 0.5) x (640 + 64), a sine s of
// 0x3E8BA2E6 puts the left bar at p = 448 exactly (447.99997 in double), and one of 0x3E8BA2EB
// the right bar at (640 - p) - 64 = 127.99997 (128 as 640 - (p + 64)).
TEST_F(WipeTest, BarEdgesRoundInSingle) {
  struct Case {
    uint32_t sine;
    int32_t left, right;
  };
  for (const Case& k : {Case{0x3E8BA2E6u, 448, 128}, Case{0x3E8BA2EBu, 448, 127}}) {
    SCOPED_TRACE(k.sine);
    // While it is in scope this fake answers in place of the fixture's fixed sine, so each row can
    // choose its exact bits.
    Fake sine_at(math::trig_sin, [&](Ctx* t) { ret_f1(t, std::bit_cast<float>(k.sine)); });
    quads_.clear();
    EXPECT_EQ(wipe(0.4f), 0);
    ASSERT_EQ(sine_at.count(), 1u);
    EXPECT_EQ(sine_at.call(0).farg(0), double(std::bit_cast<float>(0xBEA0D97Cu)));
    ASSERT_EQ(quads_.size(), 2u);
    EXPECT_EQ(quads_[0].x, k.left);
    EXPECT_EQ(quads_[1].x, k.right);
  }
}

TEST_F(WipeTest, GreyAndOverlayFollowTheTime) {
  struct Case {
    float e;
    uint32_t grey;
    std::vector<uint32_t> overlay;
  };
  // At 0.3 there is no overlay yet, because its start time is exclusive. Past 0.7 it is still
  // drawn, with its alpha held at 0 instead of going negative. At 1.0 the grey is 0 but the wipe
  // still returns 0, as it ends only after that time.
  for (const Case& k : {Case{0.3f, uint32_t(510.0f * 0.3f), {}},
                        Case{0.4f,
                             uint32_t(510.0f * 0.4f),
                             {(uint32_t(1275.0f * (0.4f - 0.3f)) & 0xFF) << 24 | 0xFFFFFFu}},
                        Case{0.6f,
                             uint32_t(510.0f * (1.0f - 0.6f)),
                             {(uint32_t(1275.0f * (0.7f - 0.6f)) & 0xFF) << 24 | 0xFFFFFFu}},
                        Case{0.8f, uint32_t(510.0f * (1.0f - 0.8f)), {0x00FFFFFFu}},
                        Case{1.0f, 0, {0x00FFFFFFu}}}) {
    quads_.clear();
    screen_colours_.clear();
    EXPECT_EQ(wipe(k.e), 0) << k.e;
    ASSERT_EQ(quads_.size(), 2u) << k.e;
    EXPECT_EQ(quads_[0].grey, k.grey) << k.e;
    EXPECT_EQ(screen_colours_, k.overlay) << k.e;
  }
}

// At the half time exactly the grey and the overlay already run down: with an end of 1.25 and
// an overlay from 0.25 to 0.875, grey 510 x (1.25 - 0.5) = 382 and alpha 1275 x (0.875 - 0.5) =
// 478.125, whose low byte is 222 (rising, they would be 255 and 318 -> 62).
TEST_F(WipeTest, AtTheHalfTimeTheGreyAndTheOverlayRunDown) {
  // With the usual constants the rising and falling formulas agree at 0.5 (510 x 0.5 = 255 for
  // both greys), so the times are moved to make the chosen branch visible.
  put_f32(kImgWipeEndTime, 1.25f);
  put_f32(kImgWipeOverlayStart, 0.25f);
  put_f32(kImgWipeOverlayEnd, 0.875f);
  EXPECT_EQ(wipe(0.5f), 0);
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_EQ(quads_[0].grey, 382u);
  EXPECT_EQ(screen_colours_, std::vector<uint32_t>{222u << 24 | 0xFFFFFFu});
}

TEST_F(WipeTest, CallbackOnceAfterItsTimeAndEndAfterTheEndTime) {
  put_u32(kState + ses::kCallback, kCallbackFn);
  EXPECT_EQ(wipe(0.5f), 0);  // not strictly after
  EXPECT_EQ(callback.count(), 0u);
  EXPECT_EQ(wipe(0.51f), 0);
  ASSERT_EQ(callback.count(), 1u);
  // The callback receives the address of its own slot in the state block, not its value.
  EXPECT_EQ(callback.call(0).arg(0), kState + ses::kCallback);
  EXPECT_EQ(R32(kState + ses::kCallback), 0u);
  // The slot was cleared by the first call, so a later time past the threshold must not call
  // again.
  EXPECT_EQ(wipe(0.6f), 0);
  EXPECT_EQ(callback.count(), 1u);
  quads_.clear();
  screen_colours_.clear();
  // After the end time the routine reports 1 and draws neither bars nor overlay.
  EXPECT_EQ(wipe(1.01f), 1);
  EXPECT_TRUE(quads_.empty());
  EXPECT_TRUE(screen_colours_.empty());
  EXPECT_EQ(cue.count(), 4u);  // every call plays the cue
}

TEST_F(WipeTest, NoBarsWithoutAReadablePicture) {
  // Without a picture the texture is not even queried; with one, the failed query skips the bars.
  // The overlay is drawn in both cases, since it does not depend on the picture.
  for (bool has_picture : {false, true}) {
    quads_.clear();
    screen_colours_.clear();
    put_u32(kState + ses::kWipePicture, has_picture ? uint32_t(kWipePic) : 0u);
    Fake bad(draw2d::texture_handle_clear);
    bad.returns(uint32_t(-1));
    EXPECT_EQ(wipe(0.4f), 0);
    EXPECT_EQ(bad.count(), has_picture ? 1u : 0u);
    EXPECT_TRUE(quads_.empty());
    EXPECT_EQ(screen_colours_.size(), 1u);
  }
}

class MovieTest : public ScreenElementsTest {
 protected:
  void SetUp() override {
    ScreenElementsTest::SetUp();
    put_u32(kState + ses::kMoviePicture, uint32_t(kMoviePic));
    // Each record gets its own width and height, so the source size of the drawn quad shows which
    // movie was chosen. Ten frames at 8 a second last 1.25 seconds.
    for (uint32_t i = 0; i < 4; ++i) {
      put_u32(record(i) + mr::kOpen, 1);
      put_u32(record(i) + mr::kFrameCount, 10);
      put_f32(record(i) + mr::kFrameRate, 8.0f);
      put_u16(record(i) + mr::kWidth, uint16_t(320 + i));
      put_u16(record(i) + mr::kHeight, uint16_t(240 + i));
    }
  }
  // The kind goes into the state block, where the routine looks it up; kinds 4 to 7 select records
  // 0 to 3.
  int32_t movie(uint32_t kind, float e) {
    put_u32(kState + ses::kKind, kind);
    return screen_element_movie(&c, kState, e);
  }
  Fake attach{sys::texture_attach_movie_checked};
  Fake cue_b{sound::sound_play_cue_b};
};

TEST_F(MovieTest, DrawsTheKindsMovieFrame) {
  for (uint32_t kind = 4; kind <= 7; ++kind) {
    quads_.clear();
    const size_t attached = attach.count();
    EXPECT_EQ(movie(kind, 0.3f), 0);  // frame 8 x 0.3 = 2.4 -> 2
    ASSERT_EQ(attach.count(), attached + 1);
    const FakeCall& a = attach.calls().back();
    EXPECT_EQ(a.arg(0), uint32_t(kMoviePic));
    EXPECT_EQ(a.arg(1), record(kind - 4));
    EXPECT_EQ(a.arg(2), 2u);
    EXPECT_EQ(a.arg(3), 0u);
    EXPECT_EQ(quads(), (std::vector<Quad>{{0, 0, 640, 480, kMoviePic, 0, 0, int32_t(320 + kind - 4),
                                           240 + kind - 4, 255, 0, 0}}));
  }
  EXPECT_EQ(cue_b.count(), 0u);
  // 10 x 0.7f is 6.9999999 exactly and 7 in single: frame 7.
  put_f32(record(0) + mr::kFrameRate, 10.0f);
  EXPECT_EQ(movie(4, 0.7f), 0);
  EXPECT_EQ(attach.calls().back().arg(2), 7u);
}

TEST_F(MovieTest, EndsAtTheFrameCountOrWithoutItsMovie) {
  // 8 x 1.24 = 9.92 is cut to frame 9, the last of ten.
  EXPECT_EQ(movie(5, 1.24f), 0);  // frame 9
  EXPECT_EQ(movie(5, 1.25f), 1);  // frame 10 = the count
  const size_t drawn = quads_.size();
  for (uint32_t kind : {0u, 3u, 8u, 0xFFFFFFFFu}) EXPECT_EQ(movie(kind, 0.1f), 1) << kind;
  put_u32(record(1) + mr::kOpen, 0);
  EXPECT_EQ(movie(5, 0.1f), 1);
  // Opened again so that the missing picture is the only reason for the next call to end.
  put_u32(record(1) + mr::kOpen, 1);
  put_u32(kState + ses::kMoviePicture, 0);
  EXPECT_EQ(movie(5, 0.1f), 1);
  EXPECT_EQ(quads_.size(), drawn);
}

TEST_F(MovieTest, CallbackTimesPerKind) {
  struct Case {
    uint32_t kind;
    // The first time equals the threshold and must not call; the second lies just past it and
    // must.
    float before, after;
  };
  for (const Case& k :
       {Case{4, 0.5f, 0.51f}, Case{5, 0.5f, 0.51f}, Case{6, 1.25f, 1.26f}, Case{7, 2.5f, 2.51f}}) {
    // At 8 frames a second 2.5 seconds is frame 20, past the fixture's ten, so the movie is made
    // longer to outlast the latest callback time.
    put_u32(record(k.kind - 4) + mr::kFrameCount, 100);
    const size_t called = callback.count();
    put_u32(kState + ses::kCallback, kCallbackFn);
    movie(k.kind, k.before);
    EXPECT_EQ(callback.count(), called) << k.kind;
    // A closed movie still calls its callback first.
    put_u32(record(k.kind - 4) + mr::kOpen, 0);
    EXPECT_EQ(movie(k.kind, k.after), 1);
    ASSERT_EQ(callback.count(), called + 1) << k.kind;
    EXPECT_EQ(callback.calls().back().arg(0), kState + ses::kCallback);
    EXPECT_EQ(R32(kState + ses::kCallback), 0u);
  }
}

TEST_F(MovieTest, KindSixPlaysItsCueOnFrameFour) {
  struct Case {
    uint32_t kind;
    float e;
    size_t cues;
  };
  // Frame 4 lasts from 0.5 up to but not including 0.625: 8 x 0.49 = 3.92 is still frame 3, and 8
  // x 0.625 is already 5. Both 0.5 and 0.62 play the cue, so it goes with each call made during
  // that frame and not just the first. Kinds 5 and 7 stay silent at the same frame.
  for (const Case& k : {Case{6, 0.5f, 1}, Case{6, 0.49f, 0}, Case{6, 0.62f, 1}, Case{6, 0.625f, 0},
                        Case{5, 0.5f, 0}, Case{7, 0.5f, 0}}) {
    Fake cue(sound::sound_play_cue_b);
    movie(k.kind, k.e);
    ASSERT_EQ(cue.count(), k.cues) << k.kind << " " << k.e;
    if (k.cues) {
      EXPECT_EQ(cue.call(0).arg(0), kSeSoundBank);
      EXPECT_EQ(cue.call(0).arg(1), 410u);
    }
  }
}

TEST_F(ScreenElementsTest, AWipeRunsThroughTheKindTable) {
  // Puts the real wipe routine in the table, so that start and step reach it as they would any
  // other kind.
  put_u32(kScreenElementKinds + 4 * 1, screen_element_wipe);
  // Without a picture the wipe makes no texture query and draws no bars, which leaves only the cue
  // and the overlay to be faked.
  put_u32(kState + ses::kWipePicture, 0);
  Fake cue(sound::sound_play_cue);
  Fake screen(draw2d::screen_quad_add);
  ASSERT_EQ(screen_transition_start(&c, 1, kCallbackFn), 1);
  int frames = 0;
  // The frame limit keeps a wipe that never ends from hanging the test.
  while (screen_transition_running(&c) == 1 && frames < 100) {
    screen_element_callback_run(&c, 0.5f);  // clamped to 0.05
    ++frames;
    if (R32(kState + ses::kCallback) != 0) {
      EXPECT_EQ(callback.count(), 0u);
    }
  }
  // Elapsed passes 1.0 on the 21st step (single-precision sums of 0.05).
  float e = 0.0f;
  int want = 0;
  // The number of steps is found by the same single-precision additions, because rounding decides
  // on which step the sum passes 1.0.
  while (!(e > 1.0f)) {
    e += 0.05f;
    ++want;
  }
  EXPECT_EQ(frames, want);
  EXPECT_EQ(callback.count(), 1u);
  // The cue count equals the step count, the ending step included, which confirms that the routine
  // ran once per step.
  EXPECT_EQ(cue.count(), size_t(want));
  EXPECT_EQ(R32(kState + ses::kKind), 1u);
}
}  // namespace

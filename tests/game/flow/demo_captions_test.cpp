/*
 * Checks the demo's caption script in guest memory from creation through stepping and release to
 * drawing. The word at kDemoCaptions ties it together: it points to a small record holding the
 * step index, step count, countdown, texture handle and the address of the caption array, and zero
 * there means no script. The first fixture calls create, step and release over a recording heap
 * and faked texture calls, so allocation order and ownership can be read back. The second lays out
 * a record by hand and checks what the drawing routines send to the 2D and text layers. Tuning
 * values are read from guest addresses, so a test stores them before it calls the routine.
 */
#include "game/flow/demo_captions.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay_pass.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/text/screen_text.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

// Both names are guest addresses, not values. The step compares the countdown with the value at
// the first and loads the value at the second when a caption starts.
constexpr uint32_t kRest = kDemoCaptionRest, kHold = kDemoCaptionHold;
constexpr uint32_t kSession = 0x80450000;
constexpr uint32_t kPlayClock = 8;  // f32 at session_state +8

// Heap and texture calls are recorded here, while create, step and release themselves run for real
// on the guest context c.
class DemoCaptionsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The step finds the play clock through this pointer, so tests that set the clock write to
    // kSession + kPlayClock.
    put_u32(play::kSessionState, kSession);
  }
  // Whole words in r3 and r4: the routine reads their low bytes.
  uint32_t create(uint32_t row, uint32_t column) {
    c.r[3] = row;
    c.r[4] = column;
    // The registers go in exactly as set above, upper bytes included, so a test can pass 0x101 and
    // see whether it counts as 1.
    return demo_captions_create.tail(&c);
  }
  // A script laid out by hand: record at 0x80460000, captions at 0x80460100.
  uint32_t lay_script(uint8_t index, float countdown, std::initializer_list<float> starts) {
    // The record and array come from fixed addresses and not from the heap, so the fake heap has
    // no allocation on record for them.
    constexpr uint32_t rec = 0x80460000, arr = 0x80460100;
    put_u32(kDemoCaptions, rec);
    W8(rec + message_sequence::kStep, index);
    // The count is six however many start times are given; a shorter list leaves the later
    // captions' start times as memory already had them.
    W8(rec + message_sequence::kStepCount, 6);
    put_u32(rec + message_sequence::kSteps, arr);
    put_f32(rec + message_sequence::kCountdown, countdown);
    uint32_t i = 0;
    // Writes nothing but the start time of each caption, since that is the part of a caption that
    // stepping depends on.
    for (float s : starts) put_f32(arr + message_step::kSize * i++ + message_step::kStart, s);
    return rec;
  }

  GuestHeap heap_;
  // The handle is nonzero, so a stored or released 0x7E can be told from a field that was left at
  // zero.
  Fake load_{draw2d::texture_load, [](Ctx* t) { t->r[3] = 0x7E; }};
  Fake release_{draw2d::texture_release};
};

// Distinct values at every constant and string the captions are made of.
float constant_value(uint32_t addr) { return float(addr - kDemoCaption0Start) * 0.5f + 0.25f; }
// Short enough for the gaps between the image's strings.
std::string string_value(uint32_t addr) {
  // The masked byte prints as two digits, so the text takes four bytes with its terminator: an
  // address ending in 0x34 gives "t34".
  char buf[8];
  snprintf(buf, sizeof buf, "t%02X", addr & 0xFF);
  return buf;
}

TEST_F(DemoCaptionsTest, CreateFillsTheSixCaptions) {
  // Word n of the pool gets 2n + 0.25, so no value is zero or repeated, and a field filled from
  // the wrong address shows up in the byte comparison.
  for (uint32_t a = kDemoCaption0Start; a <= kDemoCaption5Line1Y; a += 4)
    put_f32(a, constant_value(a));
  // Caption 2 has no heading in this list because it reuses caption 0's, as the table below
  // expects.
  const uint32_t strings[] = {kDemoCaption0Heading, kDemoCaption0Line1Alt, kDemoCaption0Line1,
                              kDemoCaption1Heading, kDemoCaption1Line1,    kDemoCaption1Line2,
                              kDemoCaption2Line1,   kDemoCaption3Heading,  kDemoCaption3Line1,
                              kDemoCaption3Line2,   kDemoCaption4Heading,  kDemoCaption4Line1,
                              kDemoCaption4Line2,   kDemoCaption5Heading,  kDemoCaption5Line1};
  for (uint32_t a : strings) put_str(a, string_value(a));

  // The image keeps the captions' f32 values in the order the captions take them: each
  // caption's start, its six placement values and its lines' y (a line's x is the caption's fifth
  // placement value). A value a caption shares with an earlier caption is not laid down again.
  struct Want {
    uint8_t flag;
    int shared;            // the placement value taken from an earlier caption (-1: none)
    uint32_t shared_from;  // that value
    // line1_alt is expected when the alt-text setting is on. It differs from line1 just for
    // caption 0; the other rows repeat line1, so the setting must not change them.
    uint32_t heading, line1, line1_alt, line2;  // line2 0: no second line
  };
  // In row 1, shared = 5 means that the sixth placement value is read from caption 0's line y, so
  // caption 1 takes five placement values from the pool instead of six.
  const Want want[] = {
      {0, -1, 0, kDemoCaption0Heading, kDemoCaption0Line1, kDemoCaption0Line1Alt, 0},
      {1, 5, kDemoCaption0Line1Y, kDemoCaption1Heading, kDemoCaption1Line1, kDemoCaption1Line1,
       kDemoCaption1Line2},
      {0, -1, 0, kDemoCaption0Heading, kDemoCaption2Line1, kDemoCaption2Line1, 0},
      {1, 4, kDemoCaption0Place3, kDemoCaption3Heading, kDemoCaption3Line1, kDemoCaption3Line1,
       kDemoCaption3Line2},
      {1, -1, 0, kDemoCaption4Heading, kDemoCaption4Line1, kDemoCaption4Line1, kDemoCaption4Line2},
      {0, 4, kDemoCaption4Place2, kDemoCaption5Heading, kDemoCaption5Line1, kDemoCaption5Line1, 0},
  };
  // The second pass creates a script while the first still exists, which is what the checks on
  // frees after the loop rely on.
  for (uint8_t alt : {0, 1}) {
    SCOPED_TRACE(int(alt));
    W8(kGameSettings + flow::game_settings::kAltText, alt);
    // The allocation log keeps growing over both passes, so each pass indexes it from its own
    // starting point.
    size_t first_alloc = heap_.allocs.size();
    ASSERT_EQ(create(1, 2), 1u);
    uint32_t rec = R32(kDemoCaptions);
    ASSERT_EQ(heap_.allocs.size(), first_alloc + 2);
    // The record must be allocated before the array; the failure test counts on the same order.
    EXPECT_EQ(heap_.allocs[first_alloc].addr, rec);
    EXPECT_EQ(heap_.allocs[first_alloc].size, 16u);
    EXPECT_EQ(heap_.allocs[first_alloc].category, 4u);
    // Six captions of 184 bytes make 1104.
    EXPECT_EQ(heap_.allocs[first_alloc + 1].size, 1104u);
    EXPECT_EQ(heap_.allocs[first_alloc + 1].category, 4u);
    EXPECT_EQ(R8(rec + 0), 0u);
    EXPECT_EQ(R8(rec + 1), 6u);
    EXPECT_EQ(R16(rec + 2), 0u);
    EXPECT_EQ(R32(rec + message_sequence::kCountdown), 0u);
    EXPECT_EQ(R32(rec + message_sequence::kTexture), 0x7Eu);
    EXPECT_EQ(load_.calls().back().arg(0), kDemoCaptionTexture);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(load_.calls().back().arg(i), 0u);

    uint32_t arr = R32(rec + message_sequence::kSteps);
    EXPECT_EQ(arr, heap_.allocs[first_alloc + 1].addr);
    // Walks the pool as create should use it up. The captions take 8, 8, 8, 8, 9 and 7 words, 48
    // in all, and the check after the loop confirms that the walk ends just past the last
    // constant.
    uint32_t pool = kDemoCaption0Start;  // the next value not yet taken
    auto take = [&] {
      uint32_t a = pool;
      pool += 4;
      return a;
    };
    for (uint32_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const Want& w = want[i];
      uint32_t cap = arr + message_step::kSize * i;
      // Every byte not written from the image stays zero.
      std::vector<uint8_t> expect(184, 0);
      auto put = [&](uint32_t off, uint32_t bits) {
        // Guest memory is big-endian, so the top byte goes to the lowest offset: for b = 0 the
        // shift is 24, for b = 3 it is 0.
        for (int b = 0; b < 4; ++b) expect[off + b] = uint8_t(bits >> (24 - 8 * b));
      };
      auto put_s = [&](uint32_t off, const std::string& s) {
        for (size_t b = 0; b < s.size(); ++b) expect[off + b] = uint8_t(s[b]);
      };
      auto put_value = [&](uint32_t off, uint32_t addr) {
        put(off, f32_bits(constant_value(addr)));
      };
      if (w.shared >= 0) {
        // A shared value must lie below the pool position, or it would be one that no caption has
        // used yet.
        EXPECT_LT(w.shared_from, pool) << "shared with an earlier caption";
      }
      // The order of the calls to take is the order of the constants in memory: the start, then
      // the placement values, then the lines' y. Swapping any of them shifts the expected address
      // of all that follow.
      put_value(0, take());
      expect[4] = w.flag;
      uint32_t place[6];
      for (int k = 0; k < 6; ++k) place[k] = k == w.shared ? w.shared_from : take();
      for (int k = 0; k < 6; ++k) put_value(8 + 4 * k, place[k]);
      const uint32_t lines = w.line2 != 0 ? 2 : 1;
      for (uint32_t j = 1; j <= lines; ++j) {
        put_value(24 + 8 * j, place[4]);
        put_value(28 + 8 * j, take());
      }
      put_s(56, string_value(w.heading));
      put_s(88, string_value(alt ? w.line1_alt : w.line1));
      if (w.line2 != 0) put_s(120, string_value(w.line2));
      EXPECT_EQ(get_bytes(cap, 184), expect);
    }
    EXPECT_EQ(pool, kDemoCaption5Line1Y + 4) << "every value of the pool is taken";
  }
  // The second create replaced the first script.
  ASSERT_EQ(heap_.frees.size(), 2u);
  // The array goes before the record that holds its address. Index 1 is the first script's array
  // and index 0 its record.
  EXPECT_EQ(heap_.frees[0].addr, heap_.allocs[1].addr);
  EXPECT_EQ(heap_.frees[1].addr, heap_.allocs[0].addr);
  EXPECT_EQ(release_.call(0).arg(0), 0x7Eu);
}

// Each case starts from a valid script, so a refused row and column must still free it and clear
// the pointer. In the last case the low bytes of 0x101 and 0x302 are 1 and 2, which is the
// accepted pair.
TEST_F(DemoCaptionsTest, OnlyRowOneColumnTwoHasAScriptAndEveryCreateDropsTheOldOne) {
  struct Case {
    uint32_t row, column, result;
  } cases[] = {{1, 2, 1}, {0, 0, 0}, {2, 1, 0}, {1, 1, 0}, {3, 2, 0}, {0x101, 0x302, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.row << "," << k.column);
    create(1, 2);
    uint32_t old = R32(kDemoCaptions);
    // Counted after the preparing create, because that call may itself free the script left by the
    // case before.
    size_t frees = heap_.frees.size();
    EXPECT_EQ(create(k.row, k.column), k.result);
    ASSERT_EQ(heap_.frees.size(), frees + 2);
    EXPECT_EQ(heap_.frees[frees + 1].addr, old);
    EXPECT_EQ(R32(kDemoCaptions) != 0, k.result == 1);
  }
  // Without a script there is nothing to drop.
  demo_captions_release(&c);
  size_t frees = heap_.frees.size(), releases = release_.count();
  EXPECT_EQ(create(0, 2), 0u);
  EXPECT_EQ(heap_.frees.size(), frees);
  EXPECT_EQ(release_.count(), releases);
}

TEST_F(DemoCaptionsTest, FailedAllocationsLeaveNoScript) {
  // All allocations fail from the first on. The texture must not be loaded then, as there would be
  // no record to hold its handle.
  heap_.fail_from = 0;
  EXPECT_EQ(create(1, 2), 0u);
  EXPECT_EQ(R32(kDemoCaptions), 0u);
  EXPECT_EQ(load_.count(), 0u);

  // The failed attempt above is in the log too, as entry 0. The limit becomes 2, so the record
  // gets entry 1 and succeeds, and the array, entry 2, fails.
  heap_.fail_from = int(heap_.allocs.size()) + 1;  // the caption array fails
  EXPECT_EQ(create(1, 2), 0u);
  EXPECT_EQ(R32(kDemoCaptions), 0u);
  // By the time the array fails the texture is loaded, so create has to give it back along with
  // the record.
  ASSERT_EQ(release_.count(), 1u);
  EXPECT_EQ(release_.call(0).arg(0), 0x7Eu);
  ASSERT_EQ(heap_.frees.size(), 1u) << "only the record: the array was never allocated";
  EXPECT_EQ(heap_.frees[0].addr, heap_.allocs[1].addr);
  EXPECT_TRUE(heap_.live().empty());
}

TEST_F(DemoCaptionsTest, StepHoldsEachCaptionWhileConsumingTheFrameTime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The step reads the frame time from guest memory and writes back what is left for the demo.
  // While held, 3.0 - 0.25 leaves 2.75 and the frame time becomes 0. With 0.2 left and a frame of
  // 0.5 the countdown goes to 0, the index moves from 1 to 2 and the whole 0.5 is handed back.
  struct Case {
    const char* what;
    uint8_t index;
    float countdown, dt, clock;
    float countdown_after, dt_after;
    uint8_t index_after;
  } cases[] = {
      {"waiting for the start time", 1, 0.0f, 0.25f, 9.5f, 0.0f, 0.25f, 1},
      {"start time reached: the frame is consumed", 1, 0.0f, 0.25f, 10.0f, 3.0f, 0.0f, 1},
      {"start time passed", 1, 0.0f, 0.25f, 11.0f, 3.0f, 0.0f, 1},
      {"held", 1, 3.0f, 0.25f, 11.0f, 2.75f, 0.0f, 1},
      {"held, single precision", 1, 0.3f, 0.1f, 11.0f, 0.3f - 0.1f, 0.0f, 1},
      {"frame time equal to the rest ends the hold", 1, 0.5f, 0.5f, 11.0f, 0.0f, 0.5f, 2},
      {"frame time beyond the rest ends the hold", 1, 0.2f, 0.5f, 11.0f, 0.0f, 0.5f, 2},
      {"NaN countdown waits for the start", 1, nan, 0.25f, 9.0f, nan, 0.25f, 1},
      {"NaN countdown at the start time arms the hold", 1, nan, 0.25f, 10.0f, 3.0f, 0.0f, 1},
      {"last caption", 5, 0.0f, 0.25f, 30.0f, 3.0f, 0.0f, 5},
      {"all captions done", 6, 0.0f, 0.25f, 99.0f, 0.0f, 0.25f, 6},
  };
  put_f32(kRest, 0.0f);
  put_f32(kHold, 3.0f);
  constexpr uint32_t dt_addr = 0x80470000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The script is laid anew for each case, so a countdown or index changed by one cannot reach
    // the next. Index 1 has start time 10, the value the clock readings are chosen around.
    uint32_t rec = lay_script(k.index, k.countdown, {1.0f, 10.0f, 20.0f, 22.0f, 25.0f, 30.0f});
    put_f32(kSession + kPlayClock, k.clock);
    put_f32(dt_addr, k.dt);
    demo_captions_step(&c, dt_addr);
    float cd = RF32(rec + message_sequence::kCountdown);
    // NaN compares unequal even to itself, so the expected NaN needs its own check.
    if (std::isnan(k.countdown_after)) {
      EXPECT_TRUE(std::isnan(cd));
    } else {
      EXPECT_EQ(cd, k.countdown_after);
    }
    EXPECT_EQ(RF32(dt_addr), k.dt_after);
    EXPECT_EQ(R8(rec + message_sequence::kStep), k.index_after);
  }
}

TEST_F(DemoCaptionsTest, StepWithoutScriptOrFrameTimeDoesNothing) {
  put_f32(kRest, 0.0f);
  put_f32(kHold, 3.0f);
  // The clock is past the start times in use, so a step that went on without a script or a frame
  // time would change one of the words checked.
  put_f32(kSession + kPlayClock, 50.0f);
  put_f32(0x80470000, 0.25f);
  demo_captions_step(&c, 0x80470000u);  // no script
  EXPECT_EQ(RF32(0x80470000), 0.25f);
  uint32_t rec = lay_script(0, 0.0f, {1.0f});
  demo_captions_step(&c, 0u);  // no frame time
  EXPECT_EQ(RF32(rec + message_sequence::kCountdown), 0.0f);
}

TEST_F(DemoCaptionsTest, ScriptRunsItsCaptionsInTurn) {
  put_f32(kRest, 0.0f);
  put_f32(kHold, 1.0f);
  // Caption 0 starts at 0.5. That frame loads the countdown with 1, the next three bring it down
  // to 0.25, and the fifth ends the hold and passes its 0.25 on, which makes four held frames.
  uint32_t rec = lay_script(0, 0.0f, {0.5f, 1.0f, 4.0f, 4.5f, 6.0f, 7.0f});
  // The demo clock advances only by the frame time the script hands back.
  float clock = 0.0f;
  int held_frames = 0;
  // The bound just stops a script that hangs; a correct run needs 24 held frames and 29 that
  // advance the clock, 53 in all.
  for (int frame = 0; frame < 200 && R8(rec) < 6; ++frame) {
    put_f32(kSession + kPlayClock, clock);
    put_f32(0x80470000, 0.25f);
    demo_captions_step(&c, 0x80470000u);
    float dt = RF32(0x80470000);
    if (dt == 0.0f) ++held_frames;
    clock += dt;
  }
  EXPECT_EQ(R8(rec), 6u);
  EXPECT_EQ(held_frames, 6 * 4) << "each hold of 1 s swallows four frames of 0.25 s";
  // The last caption starts at 7.0, and the frame that ends its hold adds 0.25.
  EXPECT_EQ(clock, 7.25f) << "the frame that ends the last hold runs";
}

TEST_F(DemoCaptionsTest, ReleaseFreesWhatTheScriptHolds) {
  // Covers the four combinations of texture and array being present. The record itself is freed in
  // all of them, and a zero texture or array must not be passed on.
  struct Case {
    uint32_t texture, array;
    size_t releases, frees;
  } cases[] = {{0x7E, 0x80461000, 1, 2}, {0, 0x80461000, 0, 2}, {0x7E, 0, 1, 1}, {0, 0, 0, 1}};
  for (const Case& k : cases) {
    size_t releases = release_.count(), frees = heap_.frees.size();
    put_u32(kDemoCaptions, 0x80460000);
    put_u32(0x80460000 + message_sequence::kTexture, k.texture);
    put_u32(0x80460000 + message_sequence::kSteps, k.array);
    demo_captions_release(&c);
    EXPECT_EQ(release_.count() - releases, k.releases);
    ASSERT_EQ(heap_.frees.size() - frees, k.frees);
    EXPECT_EQ(heap_.frees.back().addr, 0x80460000u);
    EXPECT_EQ(heap_.frees.back().category, 4u);
    // The array, if there is one, is the first of the two frees, before the record.
    if (k.array != 0) {
      EXPECT_EQ(heap_.frees[frees].addr, k.array);
    }
    EXPECT_EQ(R32(kDemoCaptions), 0u);
  }
  size_t frees = heap_.frees.size();
  // The pointer was cleared by the release before, so a repeated release must do nothing.
  demo_captions_release(&c);
  EXPECT_EQ(heap_.frees.size(), frees);
}

// ---- Drawing the held caption ----

class MessageTest : public GuestTest {
 protected:
  // The record and its steps lie at fixed addresses, so a test can alter one field and draw again.
  static constexpr uint32_t kBlock = 0x80510000, kSteps = 0x80510100;
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kDemoCaptionRest, 0.0f);      // origin
    put_f32(kMessageZoomEnd, 4.0f);       // end of the opening zoom
    put_f32(kMessageZoom, 0.5f);          // zoom factor
    put_f32(kMessageFadeOut, 1.0f);       // fade-out start
    put_f32(kMessageAlphaScale, 200.0f);  // alpha scale
    put_f32(kMessageFadeInRef, 4.0f);     // fade-in reference
    put_f32(kMessageFadeInEnd, 3.0f);     // fade-in end
    put_f32(kMessageDimNumerator, 3.0f);
    put_f32(kMessageDimDivisor, 4.0f);
    put_f32(kMessageExtent, 1.0f);
    // The view extents (flow::kViewWidth, kViewHeight) by the names screen_lists.h still gives
    // them: view_setup.h cannot be included beside it until it drops them.
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_u32(kDemoCaptions, kBlock);
    // The step index is 1 and the count 2. Using step 1 rather than 0 shows that the drawing
    // multiplies the index by the step size.
    put_bytes(kBlock, {1, 2});
    put_u32(kBlock + message_sequence::kSteps, kSteps);
    put_u32(kBlock + message_sequence::kTexture, 77);
    uint32_t s = kSteps + message_step::kSize;  // step 1
    put_u8(s + message_step::kKind, 0);
    // Left, top, right and bottom: a panel 200 wide and 100 high, the sizes used in the worked
    // numbers of the tests.
    put_floats(s + message_step::kLeft, {100, 50, 300, 150});
    for (uint32_t i = 0; i < 4; ++i) {
      put_floats(s + message_step::kLineX + message_step::kLineStride * i,
                 {float(110 + i), float(60 + 10 * i)});
      put_str(s + message_step::kLineText + message_step::kLineTextSize * i,
              "line" + std::to_string(i));
    }
  }
  Fake flush{draw2d::draw2d_flush}, overlay{draw2d::overlay2d_draw_b}, printf_{text::screen_printf};
};

class MessageSequenceTest : public MessageTest {
 protected:
  // The panel routine is faked here so that its arguments can be read; the panel test further down
  // uses the base fixture and runs it for real.
  Fake panel{message_panel_draw};
};

TEST_F(MessageSequenceTest, PhasesByCountdown) {
  // The countdown falls, so the phases run from high to low: zoom above 4, text fading in from 4
  // to 3, everything full from 3 to 1, then fading out. The panel keeps alpha 255 until the
  // fade-out, whereas the lines are absent during the zoom and have their own fade-in.
  struct Case {
    float countdown;
    // A colour such as 100 * 0x01000100 is 0x64006400: the alpha value in both the top byte and
    // the green byte.
    uint32_t panel_alpha, text_colour;  // colour 0: no lines
    float left, top, right, bottom;
    float zoom = 0.5f, fade_in_ref = 4.0f;
  };
  const Case cases[] = {
      // Opening: f = 0.5 * (6 - 4) = 1; dx = 1 * (0.5 * 200) = 100, dy = 50.
      {6.0f, 255, 0, 0, 0, 400, 200},
      // Opening at zoom 1.3f: f = 1.3f * (4.7f - 4), dx = f * (1.3f * 200), dy = f * (1.3f *
      // 100), each step rounded to single.
      {4.7f, 255, 0, -0x1.11332ap+7f, -0x1.11332ap+6f, 0x1.0c4ccap+9f, 0x1.0c4ccap+8f, 1.3f},
      // At the zoom's end the fade-in has begun: (4.5 - 4) * 200.
      {4.0f, 255, 100 * 0x01000100u, 100, 50, 300, 150, 0.5f, 4.5f},
      {3.0f, 255, 255 * 0x01000100u, 100, 50, 300, 150},  // the fade-in's end: full
      {1.0f, 255, 255 * 0x01000100u, 100, 50, 300, 150},  // the fade-out's start: still full
      {3.5f, 255, 100 * 0x01000100u, 100, 50, 300, 150},  // fade-in: (4 - 3.5) * 200
      {2.0f, 255, 255 * 0x01000100u, 100, 50, 300, 150},
      {0.75f, 150, 150 * 0x01000100u, 100, 50, 300, 150},  // fade-out
      {0.001f, 0, 0, 100, 50, 300, 150},                   // alpha rounds to 0
  };
  for (const Case& k : cases) {
    // The log is emptied so that entries 0 and 1 below belong to this case: the flush and the
    // overlay setup must come before the panel and text.
    fake_call_order().clear();
    put_f32(kBlock + message_sequence::kCountdown, k.countdown);
    put_f32(kMessageZoom, k.zoom);
    put_f32(kMessageFadeInRef, k.fade_in_ref);
    size_t p0 = panel.count(), t0 = printf_.count();
    message_sequence_draw(&c);
    ASSERT_EQ(panel.count() - p0, 1u) << k.countdown;
    const FakeCall& p = panel.call(p0);
    EXPECT_EQ(p.arg(0), 0u);
    EXPECT_EQ(p.arg(1), k.panel_alpha) << k.countdown;
    EXPECT_EQ(p.farg(0), k.left) << k.countdown;
    EXPECT_EQ(p.farg(1), k.top) << k.countdown;
    EXPECT_EQ(p.farg(2), k.right) << k.countdown;
    EXPECT_EQ(p.farg(3), k.bottom) << k.countdown;
    size_t lines = printf_.count() - t0;
    // With a countdown of 0.001 the alpha is 0.2, cut to 0. The lines are then skipped, but the
    // panel call is still expected.
    EXPECT_EQ(lines, k.text_colour ? 4u : 0u) << k.countdown;
    for (size_t i = 0; i < lines; ++i) {
      const FakeCall& l = printf_.call(t0 + i);
      EXPECT_EQ(l.arg(1), k.text_colour);
      EXPECT_EQ(get_str(l.arg(3)), "line" + std::to_string(i));
      EXPECT_EQ(l.farg(0), 110.0 + double(i));
      EXPECT_EQ(l.farg(1), 60.0 + 10.0 * double(i));
    }
    EXPECT_EQ(fake_call_order()[0], draw2d::draw2d_flush.addr);
    EXPECT_EQ(fake_call_order()[1], draw2d::overlay2d_draw_b.addr);
  }
  EXPECT_EQ(flush.call(0).arg(0), 0u);
}

TEST_F(MessageSequenceTest, KindOtherThanZeroColoursRedGreen) {
  // The kind is a signed byte: 0xFE has to reach the panel as -2, sign-extended to a full word. A
  // countdown of 2 lies in the full phase, so the text alpha is 255.
  put_u8(kSteps + message_step::kSize + message_step::kKind, 0xFE);  // -2
  put_f32(kBlock + message_sequence::kCountdown, 2.0f);
  message_sequence_draw(&c);
  EXPECT_EQ(panel.call(0).arg(0), uint32_t(-2));
  EXPECT_EQ(printf_.call(0).arg(1), 0xFFFF0000u);
}

TEST_F(MessageSequenceTest, NothingDrawnWithoutAStep) {
  struct Case {
    const char* what;
    uint32_t block;
    uint8_t step;
    float countdown;
  };
  // Each row meets one stop condition and leaves the others satisfied. Even the flush must not
  // happen, since the whole call log has to stay empty.
  const Case cases[] = {{"no block", 0, 1, 2.0f},
                        {"step at count", kBlock, 2, 2.0f},
                        {"countdown at origin", kBlock, 1, 0.0f}};
  for (const Case& k : cases) {
    put_u32(kDemoCaptions, k.block);
    put_u8(kBlock + message_sequence::kStep, k.step);
    put_f32(kBlock + message_sequence::kCountdown, k.countdown);
    message_sequence_draw(&c);
    EXPECT_TRUE(fake_call_order().empty()) << k.what;
  }
}

using MessagePanelTest = MessageTest;

TEST_F(MessagePanelTest, PanelQuadAndDimmingBands) {
  std::vector<float> angles;  // quad2d_add_b's stack angle (caller's r1 + 8)
  // The angle is read during the call, because the stack word may be overwritten once the routine
  // returns.
  Fake quad(draw2d::quad2d_add_b, [&](Ctx* c) { angles.push_back(RF32(c->r[1] + 8)); });
  Fake band(draw2d::screen_quad_add);
  put_f32(c.r[1] + 8, 1.5f);  // whatever the caller's frame holds there must not reach the quad
  struct Case {
    // For 0x1A5 the low byte is 0xA5, or 165. The colour carries it in the alpha and red bytes for
    // kind 1, and 165 * 3 / 4 = 123.75 is cut to 123 for the dimming.
    uint32_t kind, alpha, colour, dim;
  };
  // Dimming alpha: alpha * 3 / 4, truncated; only the low byte of r4 counts.
  const Case cases[] = {{0, 255, 0xFF00FF00u, 191u << 24}, {1, 0x1A5, 0xA5A50000u, 123u << 24}};
  for (const Case& k : cases) {
    size_t q0 = quad.count(), b0 = band.count();
    c.r[3] = k.kind;
    c.r[4] = k.alpha;
    c.f[1][0] = 100;
    c.f[2][0] = 50;
    c.f[3][0] = 300;
    c.f[4][0] = 150;
    message_panel_draw.tail(&c);
    ASSERT_EQ(quad.count() - q0, 1u);
    const FakeCall& q = quad.call(q0);
    EXPECT_EQ(q.arg(0), 77u);
    EXPECT_EQ(q.arg(1), k.colour);
    EXPECT_EQ(q.arg(2), 0u);
    // The corners 100, 50, 300, 150 become a position and a size of 200 by 100, followed by the
    // full texture range from 0 to 1.
    EXPECT_EQ(std::vector<double>(q.f + 1, q.f + 9),
              (std::vector<double>{100, 50, 200, 100, 0, 0, 1, 1}));
    EXPECT_EQ(angles.at(q0), 0.0f) << "the panel is not rotated";
    ASSERT_EQ(band.count() - b0, 4u);
    const std::vector<std::vector<double>> rects = {
        {0, 0, 100, 480}, {300, 0, 340, 480}, {100, 0, 200, 50}, {100, 150, 200, 330}};
    // The bands cover the 640 by 480 screen around the panel without overlapping, so no area is
    // dimmed twice: 300 + 340 reaches the right edge and 150 + 330 the bottom.
    for (size_t i = 0; i < 4; ++i) {
      const FakeCall& b = band.call(b0 + i);
      EXPECT_EQ(b.arg(0), k.dim);
      EXPECT_EQ(b.arg(1), k.dim);
      EXPECT_EQ(std::vector<double>(b.f + 1, b.f + 5), rects[i]) << i;
    }
  }
  // A zero texture must suppress the dimming as well as the panel, so the totals stay at those of
  // the two cases: 2 quads and 8 bands.
  put_u32(kBlock + message_sequence::kTexture, 0);
  message_panel_draw.tail(&c);
  EXPECT_EQ(quad.count(), 2u) << "no texture: nothing drawn";
  EXPECT_EQ(band.count(), 8u);
}

}  // namespace

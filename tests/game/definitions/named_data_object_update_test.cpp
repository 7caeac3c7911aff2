// The named-data object's per-frame update: timers, the ten states, the tally and the drawing.
#include <cmath>
#include <vector>

#include "game/definitions/named_data_objects.h"
#include "game/definitions/results_captions.h"
#include "game/definitions/results_grades.h"
#include "game/definitions/results_table.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/math/vector_ops.h"
#include "game/play/player_actions.h"
#include "game/pools/named_resources.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "tests/game/definitions/named_data_object_fixture.h"

namespace {
using namespace defs;
namespace ndo = defs::named_data_object;
namespace media = sys::media_record;
namespace res = play::player_result;

// A power of two, so timers such as 0.25f - kDt plus kDt come back to 0.25f without rounding. The
// tests rely on this when they land exactly on a limit and compare floats with EXPECT_EQ.
constexpr float kDt = 1.0f / 64;   // one movie frame at 64 frames per unit
constexpr float kMax = 4.0f / 64;  // the largest step
// Scratch address for the progress block, clear of the object at kObj. It counts as present when
// the pointer at pools::kNamedSlotsBlock is set to it.
constexpr uint32_t kProgress = 0x80530000u;

// One quad2d_add: registers and the stack words (source height, colour, blend).
struct Quad {
  // Signed, because player 1's movie quad is mirrored by a negative height: the 64 x 48 movie
  // arrives as h = -48.
  int32_t x, y, w, h;
  uint32_t tex, sw, sh, colour;
};

// Runs the real named_data_object_update against guest memory, with its drawing, sound, text and
// movie neighbours replaced by fakes that log their calls. The table, grade and caption routines
// are faked here too, so a test sees the arguments they get and not their output;
// NamedDataObjectFlowTest lets those run.
class NamedDataObjectUpdateTest : public NamedDataObjectFixture {
 protected:
  // The update reads its tuning values from guest memory, so they are written here. All are exact
  // binary fractions or whole numbers, which keeps the expected products exact; cases about
  // rounding overwrite them with values such as 0.7f.
  void SetUp() override {
    NamedDataObjectFixture::SetUp();
    put_f32(kNdoZero, 0.0f);
    put_f32(kNdoMaxStep, kMax);
    put_f32(kNdoFadeRate, 4.0f);
    put_f32(kNdoOne, 1.0f);
    put_f32(kNdoTick, 0.25f);
    put_f32(kNdoCountRate, 32.0f);
    put_f32(kNdoHoldTime, 1.5f);
    put_f32(kNdoTextHalf, 0.5f);  // the fade time
    put_f32(kNdoTallyWaitA, 0.75f);
    put_f32(kNdoFadeScale, 510.0f);
    put_f32(kNdoTextX, 0.125f);
    put_f32(kNdoTextY, 0.25f);
    put_f32(kNdoTextYAlt, 0.75f);
    put_f32(kNdoColumnOffset, 0.5f);
    // Must precede the writes below: o is 0 until live_object returns the address. The object
    // starts in state 0 with lists for both players.
    o = live_object(0);
    put_u32(o + ndo::kMovie + media::kFrameCount, 30);
    put_f32(o + ndo::kMovie + media::kFrameRate, 64.0f);
    put_u16(o + ndo::kMovie + media::kHeight, 64);  // the movie's width
    put_u16(o + ndo::kMovie + media::kWidth, 48);   // and height
    // The second movie gets its own rate and size (128, 32 x 16), so a mix-up of the two movie
    // records shows in the frame numbers and quad sizes.
    put_f32(o + ndo::kMovieB + media::kFrameRate, 128.0f);
    put_u16(o + ndo::kMovieB + media::kHeight, 32);
    put_u16(o + ndo::kMovieB + media::kWidth, 16);
    put_u32(o + ndo::kMovieTexture, 0x31);
    put_u32(o + ndo::kTexture, 0x41);
    // -1 matches no frame number, so the first update attaches its frame even when that is frame
    // 0.
    put_u32(o + ndo::kShownFrame, uint32_t(-1));
    // Arguments one to eight come in r3 to r10 and the rest from sp + 8 on, hence the mix of
    // registers and stack reads. The three arguments that are expected to be zero are checked on
    // each call instead of being stored.
    quad_.body([this](Ctx* t) {
      uint32_t sp = t->r[1];
      quads.push_back({int32_t(t->r[3]), int32_t(t->r[4]), int32_t(t->r[5]), int32_t(t->r[6]),
                       t->r[7], t->r[10], R32(sp + 8), R32(sp + 12)});
      EXPECT_EQ(t->r[8], 0u);
      EXPECT_EQ(t->r[9], 0u);
      EXPECT_EQ(R32(sp + 16), 0u);
    });
  }
  // Runs one frame and returns the update's result. quads holds this frame alone, so its indices
  // start at 0; the logs of the fakes keep growing, which is why tests take a count before the
  // call and compare the difference.
  int8_t run(float dt) {
    quads.clear();
    return named_data_object_update(&c, dt);
  }
  // Sets the state and its timer and nothing else. The tally timer, tally bytes, shown frame and
  // mode carry over from the case before, so a test that depends on them has to set them itself.
  void state(uint32_t s, float timer) {
    put_u32(o + ndo::kState, s);
    put_f32(o + ndo::kTimer, timer);
  }
  uint32_t st() const { return R32(o + ndo::kState); }
  float timer() const { return RF32(o + ndo::kTimer); }
  // The cues played since `from`, by name.
  std::vector<uint32_t> cues(size_t from = 0) const {
    // Also checks that each cue came from the one bank, so callers need to compare cue numbers
    // alone.
    std::vector<uint32_t> out;
    for (size_t i = from; i < cue_.count(); ++i) {
      EXPECT_EQ(cue_.call(i).arg(0), kNdoCueBank);
      out.push_back(cue_.call(i).arg(1));
    }
    return out;
  }
  // Needs at least one table call before it: back() on an empty log is undefined. The tests call
  // it after run(), which draws the table in each state they use.
  const FakeCall& last_table() const { return table_.calls().back(); }

  uint32_t o = 0;
  std::vector<Quad> quads;
  Fake table_{named_data_object_results_draw};
  Fake list_{named_data_object_grade_list_draw};
  Fake grade_{named_data_object_grade_draw};
  // Returns 1 unless a case changes it. In state 3 outside mode B this value becomes the result of
  // the update.
  Fake caption_{named_data_object_caption_step, [](Ctx* t) { t->r[3] = 1; }};
  Fake cue_{sound::sound_play_cue};
  Fake attach_{sys::texture_attach_movie_checked};
  Fake quad_{draw2d::quad2d_add};
  // Width and height differ (100 and 60), so swapped dimensions would show in the quads.
  Fake tw_{draw2d::texture_width, [](Ctx* t) { t->r[3] = 100; }};
  Fake th_{draw2d::texture_height, [](Ctx* t) { t->r[3] = 60; }};
  Fake flush_{draw2d::draw2d_flush};
  Fake overlay_{draw2d::overlay2d_draw};
  Fake print_{text::screen_printf_b};
};

TEST_F(NamedDataObjectUpdateTest, WithoutAnObjectTheResultIsOneAndNothingRuns) {
  // Takes away the object that SetUp installed. The flag is cleared first, so the last check shows
  // that the update leaves it alone on this path.
  put_u32(kNamedDataObjectPtr, 0);
  put_u8(kNamedDataObjectMore, 0);
  EXPECT_EQ(run(kDt), 1);
  EXPECT_EQ(fake_call_order().size(), 0u);
  EXPECT_EQ(R8(kNamedDataObjectMore), 0u);
}

// Steps up to kMax pass unchanged and longer ones are cut to it: a dt of 100 advances the timers
// by 4/64. Zero is allowed and advances nothing.
TEST_F(NamedDataObjectUpdateTest, TheFrameTimeIsClampedAndAdvancesBothTimers) {
  struct Case {
    float dt, step;
  } cases[] = {{kDt, kDt}, {kMax, kMax}, {kMax * 2, kMax}, {100.0f, kMax}, {0.0f, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dt);
    state(20, 1.0f);  // no step for a state above 9
    put_f32(o + ndo::kTotalTimer, 2.0f);
    run(k.dt);
    EXPECT_EQ(timer(), 1.0f + k.step);
    EXPECT_EQ(RF32(o + ndo::kTotalTimer), 2.0f + k.step);
    EXPECT_EQ(st(), 20u);
  }
}

// The flag stays 0 only if both selectors are 0, the progress block exists and index + 1 equals
// count, as with 4 of 5. The comparison is not made in a byte: for index 255 and count 0, a
// wrapped 255 + 1 would match, yet 1 is wanted.
TEST_F(NamedDataObjectUpdateTest, TheMoreFlagStaysClearOnlyAtTheLastStage) {
  struct Case {
    int32_t s1, s2;
    bool progress;
    uint8_t index, count;
    uint8_t want;
  } cases[] = {{0, 0, true, 4, 5, 0},  {0, 0, true, 3, 5, 1}, {1, 0, true, 4, 5, 1},
               {0, 2, true, 4, 5, 1},  {0, 0, true, 0, 0, 1}, {0, 0, false, 0, 1, 1},
               {0, 0, true, 255, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.s1 << k.s2 << k.progress << int(k.index) << "/" << int(k.count));
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(k.s1));
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, uint32_t(k.s2));
    // With progress false only the pointer is zero; the index and count bytes are still written
    // below. Index 0 of 1 would pass as the last stage, so the 1 wanted there comes from the null
    // pointer.
    put_u32(pools::kNamedSlotsBlock, k.progress ? kProgress : 0);
    put_u8(kProgress + pools::named_slots_block::kProgressIndex, k.index);
    put_u8(kProgress + pools::named_slots_block::kProgressCount, k.count);
    // Cleared before each run, so a 1 afterwards was set by this update and not left by the case
    // before.
    put_u8(kNamedDataObjectMore, 0);
    state(20, 0.0f);
    run(kDt);
    EXPECT_EQ(R8(kNamedDataObjectMore), k.want);
  }
}

TEST_F(NamedDataObjectUpdateTest, TheFirstMovieRunsAndAttachesEachNewFrameOnce) {
  put_u32(o + ndo::kMovie + media::kFrameCount, 3);
  state(0, 0.0f);
  // At 64 frames per unit each kDt moves one frame on. The steps give frame 1 with the cue, frame
  // 2, frame 2 again with no time passed and so no attach, then 3/64, where frame 3 meets the
  // count of 3: the state becomes 1 and frame 2 stays shown.
  struct Step {
    float dt;
    uint32_t state;
    int32_t frame;
    bool attach, cue;
  } steps[] = {{kDt, 0, 1, true, true},
               {kDt, 0, 2, true, false},
               {0.0f, 0, 2, false, false},
               {kDt, 1, 2, false, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    // Both logs run across all the steps, so the counts before the call isolate what this step
    // added.
    size_t attaches = attach_.count(), cues_before = cue_.count();
    run(s.dt);
    EXPECT_EQ(st(), s.state);
    ASSERT_EQ(attach_.count() - attaches, s.attach ? 1u : 0u);
    if (s.attach) {
      EXPECT_EQ(attach_.calls().back().arg(0), 0x31u);
      EXPECT_EQ(attach_.calls().back().arg(1), o + ndo::kMovie);
      EXPECT_EQ(attach_.calls().back().arg(2), uint32_t(s.frame));
      EXPECT_EQ(attach_.calls().back().arg(3), 0u);
    }
    EXPECT_EQ(int32_t(R32(o + ndo::kShownFrame)), s.frame);
    EXPECT_EQ(cues(cues_before),
              s.cue ? std::vector<uint32_t>{kNdoCueMovie} : std::vector<uint32_t>{});
    // The movie quads: one per listed player, player 1 mirrored at the column offset.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ((std::vector<int32_t>{quads[0].x, quads[0].y, quads[0].w, quads[0].h}),
              (std::vector<int32_t>{0, 0, 64, 48}));
    EXPECT_EQ((std::vector<int32_t>{quads[1].x, quads[1].y, quads[1].w, quads[1].h}),
              (std::vector<int32_t>{320, 0, 64, -48}));
    for (const Quad& q : quads) {
      EXPECT_EQ(q.tex, 0x31u);
      EXPECT_EQ(q.colour, 0xFFFFFFFFu);
      EXPECT_EQ(q.sw, 64u);
      EXPECT_EQ(q.sh, 48u);
    }
  }
  EXPECT_EQ(timer(), 0.0f);  // reset at the change to state 1
}

// The shown frame of -1 differs from frame 0, so an attach happens without any time passing. The
// movie cue needs the timer to move off zero, which a dt of 0 does not do.
TEST_F(NamedDataObjectUpdateTest, TheFirstUpdateAttachesEvenFrameZeroAndZeroTimeGivesNoCue) {
  state(0, 0.0f);
  run(0.0f);
  ASSERT_EQ(attach_.count(), 1u);
  EXPECT_EQ(attach_.call(0).arg(2), 0u);
  EXPECT_EQ(cue_.count(), 0u);
}

TEST_F(NamedDataObjectUpdateTest, MovieFramesAndTheColumnAreSingleProductsTruncated) {
  // Time 0.7f at 10 frames a unit is 6.9999999 exactly, 7 once rounded to single; player 1's
  // column at 0.7f of the width is 447.99999 exactly, 448 in single.
  struct Case {
    uint32_t state;
    float rate, offset;
    int32_t frame, column;
  } cases[] = {{0, 10.0f, 0.7f, 7, 448}, {6, 10.0f, 0.5f, 7, 320}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " " << k.offset);
    put_f32(o + ndo::kMovie + media::kFrameRate, k.rate);
    put_f32(o + ndo::kMovieB + media::kFrameRate, k.rate);
    put_f32(kNdoColumnOffset, k.offset);
    // Adding kDt back gives exactly 0.7f, since both values lie in the same binary range; a
    // rounding error here would defeat the test.
    state(k.state, 0.7f - kDt);
    put_u32(o + ndo::kShownFrame, uint32_t(-1));
    run(kDt);
    EXPECT_EQ(st(), k.state);
    // The log spans both cases, hence "at least one" and a look at the last entry. Resetting the
    // shown frame above ensures the second case attaches again although its frame is also 7.
    ASSERT_GE(attach_.count(), 1u);
    EXPECT_EQ(attach_.calls().back().arg(2), uint32_t(k.frame));
    ASSERT_GE(quads.size(), 2u);
    EXPECT_EQ(quads[1].x, k.column);
  }
}

// The level is the timer after the step times the fade rate of 4, capped at 1, and the scaled
// sizes are truncated. From 0.125 the timer reaches 0.140625, level 0.5625, so 100 x 60 becomes
// 56.25 x 33.75 and is drawn 56 x 33. At level 1 the state moves to 2 and the timer restarts.
TEST_F(NamedDataObjectUpdateTest, TheFadeInRaisesTheLevelAndScalesTheTextureQuads) {
  struct Case {
    float timer;
    uint32_t state;
    int32_t w, h;  // of the 100 x 60 texture at the step's level
  } cases[] = {
      {0.0f, 1, 6, 3},              // level 4/64
      {0.125f, 1, 56, 33},          // 0.5625
      {0.7f / 4 - kDt, 1, 70, 42},  // 0.7f: 100 x 0.7f and 60 x 0.7f round up to whole numbers
      {0.25f - kDt, 2, 100, 60},
      {0.5f, 2, 100, 60}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    state(1, k.timer);
    run(kDt);
    EXPECT_EQ(st(), k.state);
    if (k.state == 2) {
      EXPECT_EQ(timer(), 0.0f);
    }
    // Quads 0 and 1 are the movie for the two players; 2 and 3 are the texture quads under test.
    ASSERT_EQ(quads.size(), 4u);
    const int32_t w = k.w, h = k.h;
    EXPECT_EQ((std::vector<int32_t>{quads[2].x, quads[2].w, quads[2].h}),
              (std::vector<int32_t>{0, w, h}));
    EXPECT_EQ((std::vector<int32_t>{quads[3].x, quads[3].w, quads[3].h}),
              (std::vector<int32_t>{320, w, h}));
    EXPECT_EQ(quads[2].colour, 0xFFFF0000u);
    EXPECT_EQ(quads[3].colour, 0xFF0000FFu);
    EXPECT_EQ(quads[2].tex, 0x41u);
    // The source size stays the full 100 x 60 whatever the level: the picture is scaled, not
    // cropped.
    EXPECT_EQ(quads[2].sw, 100u);
    EXPECT_EQ(quads[2].sh, 60u);
    // The table routine is called in this state too, but with both colours zero.
    EXPECT_EQ(last_table().arg(0), 0u);
    EXPECT_EQ(last_table().arg(1), 0u);
  }
}

// The count is the timer times the rate, truncated, and goes to the table as tens and units: 3.0 x
// 32 = 96 gives 9 and 6. At 100 the pair becomes 11 and 0 and the state moves to 3. A tick cue
// falls when the timer reaches a new multiple of the tick; 3.125 is twelve and a half ticks, so
// that frame has the counted cue alone.
TEST_F(NamedDataObjectUpdateTest, TheCountUpShowsTensAndUnitsThenElevenAndZero) {
  struct Case {
    float timer;  // before the step
    uint32_t state;
    uint32_t hi, lo;
    std::vector<uint32_t> cues;
    float tick = 0.25f, rate = 32.0f;
  } cases[] = {
      {0.0f, 2, 0, 0, {}},                         // n = 0.5 -> 0
      {0.25f - kDt, 2, 0, 8, {kNdoCueTick}},       // 0.25: one tick crossed, n = 8
      {1.0f, 2, 3, 2, {}},                         // n = 32.5
      {3.0f - kDt, 2, 9, 6, {kNdoCueTick}},        // 3.0: n = 96
      {3.125f - kDt, 3, 11, 0, {kNdoCueCounted}},  // n = 100
      // 0.7f / 0.1f and 0.7f x 10 are 6.9999998 exactly, 7 in single: a tick is crossed as the
      // time reaches 0.7f, none as it leaves it.
      {0.7f - kDt, 2, 0, 7, {kNdoCueTick}, 0.1f, 10.0f},
      {0.7f, 2, 0, 7, {}, 0.1f, 10.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    put_f32(kNdoTick, k.tick);
    put_f32(kNdoCountRate, k.rate);
    state(2, k.timer);
    size_t from = cue_.count();
    run(kDt);
    EXPECT_EQ(st(), k.state);
    EXPECT_EQ(last_table().arg(0), 0xFF808080u);
    EXPECT_EQ(last_table().arg(1), 0xFF808080u);
    EXPECT_EQ(last_table().arg(2), k.hi);
    EXPECT_EQ(last_table().arg(3), k.lo);
    EXPECT_EQ(cues(from), k.cues);
  }
  // Only the low byte of the count counts: 8.0 x 32 = 256 (+0.5) reads as 0.
  put_f32(kNdoTick, 0.25f);
  put_f32(kNdoCountRate, 32.0f);
  // A full 256 would be past 100 and end the count, but its low byte is 0, so the state stays 2
  // and the table shows 0 and 0.
  state(2, 8.0f - kDt);
  run(kDt);
  EXPECT_EQ(st(), 2u);
  EXPECT_EQ(last_table().arg(2), 0u);
  EXPECT_EQ(last_table().arg(3), 0u);
}

// Outside mode B time plays no part: the caption step's answer is returned and the state stays 3,
// even at 5.0. In mode B the result is 0 and the state moves on once the timer is past 1.5. A
// timer of 1.5 - kDt lands on exactly 1.5 and still waits; the next step leaves for state 4.
TEST_F(NamedDataObjectUpdateTest, TheHoldWaitsForAdvanceOrItsTimeByMode) {
  struct Case {
    uint8_t mode_b;
    float timer;
    uint32_t caption;
    uint32_t state;
    int8_t result;
  } cases[] = {{0, 5.0f, 1, 3, 1},
               {0, 5.0f, 0, 3, 0},
               {1, 1.0f, 1, 3, 0},
               {1, 1.5f, 1, 4, 0},
               {1, 1.5f - kDt, 1, 3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.mode_b) << " " << k.timer << " " << k.caption);
    put_u8(o + ndo::kModeB, k.mode_b);
    caption_.returns(k.caption);
    state(3, k.timer);
    EXPECT_EQ(run(kDt), k.result);
    EXPECT_EQ(st(), k.state);
    EXPECT_EQ(last_table().arg(0), 0xFF808080u);
    EXPECT_EQ(last_table().arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(last_table().arg(2), 11u);
    EXPECT_EQ(last_table().arg(3), 0u);
  }
}

// The fade value is 510 x (0.5 - t), truncated, starting from 255. It fills all four bytes of one
// table colour, and half of it fills the other: 247 gives 0xF7F7F7F7 and 123 gives 0x7B7B7B7B.
// Past the end, as at 2.0, the colours are 0 and do not go negative. State 5 follows outside mode
// B, state 7 in it.
TEST_F(NamedDataObjectUpdateTest, TheTableFadesOutAndTheModeChoosesTheNextState) {
  struct Case {
    uint8_t mode_b;
    float timer;
    uint32_t state;
    uint32_t colour_a, colour_b;
    size_t prints;
  } cases[] = {
      {0, 0.0f, 4, 0xF7F7F7F7u, 0x7B7B7B7Bu, 0},  // v = 510 x (0.5 - 1/64) = 247.03
      {1, 0.0f, 4, 0xF7F7F7F7u, 0x7B7B7B7Bu, 2},
      {0, 0.25f, 4, 0x77777777u, 0x3B3B3B3Bu, 0},  // v = 119.5
      {0, 0.5f - kDt, 5, 0, 0, 0},
      {1, 0.5f - kDt, 7, 0, 0, 2},
      {1, 2.0f, 7, 0, 0, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.mode_b) << " " << k.timer);
    put_u8(o + ndo::kModeB, k.mode_b);
    size_t prints = print_.count();
    state(4, k.timer);
    run(kDt);
    EXPECT_EQ(st(), k.state);
    EXPECT_EQ(last_table().arg(1), k.colour_a);
    EXPECT_EQ(last_table().arg(0), k.colour_b);
    EXPECT_EQ(last_table().arg(2), 11u);
    // Two prints are the player lines, one per listed player, and they appear in mode B alone.
    // They are still printed in the frame that leaves state 4.
    EXPECT_EQ(print_.count() - prints, k.prints);
    if (k.state != 4) {
      EXPECT_EQ(timer(), 0.0f);
    }
  }
}

// The lines sit at 0.75 of the height in state 4 and at 0.25 in states 8 and 9, but language 12
// keeps them at 0.75 in state 8. Player 0's x is 0.125 x 640 = 80, and player 1's adds the column
// offset times the width.
TEST_F(NamedDataObjectUpdateTest, ThePlayerLinesUseFontThreeAndTheirPlacement) {
  struct Case {
    uint32_t state;
    uint8_t language;
    float y;
    float offset = 0.5f;
    uint32_t x1 = 0x43C80000u;  // player 1's x: 80 + 320
  } cases[] = {{4, 0, 0.75f * kHeight},
               {8, 0, 0.25f * kHeight},
               {8, 12, 0.75f * kHeight},
               {9, 11, 0.25f * kHeight},
               // 80 + single(0.29f x 640): 265.59998, where the exact product gives 265.6.
               {8, 0, 0.25f * kHeight, 0.29f, 0x4384CCCCu}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " " << int(k.language) << " " << k.offset);
    put_f32(kNdoColumnOffset, k.offset);
    put_u8(kDisplayLanguage, k.language);
    put_u8(o + ndo::kModeB, 1);
    state(k.state, 0.0f);
    size_t from = print_.count();
    run(kDt);
    ASSERT_EQ(print_.count() - from, 2u);
    for (uint32_t p = 0; p < 2; ++p) {
      const FakeCall& call = print_.call(from + p);
      EXPECT_EQ(call.arg(0), 3u);
      EXPECT_EQ(call.arg(1), 0x66666666u);
      EXPECT_EQ(call.arg(2), 16u);
      EXPECT_EQ(call.arg(3), p == 0 ? kNdoFmtPlayer0 : kNdoFmtPlayer1);
      // Compared as bits because the two candidates for the 0.29f case are neighbouring floats:
      // the offset must be rounded to single before 80 is added.
      EXPECT_EQ(f32_bits(float(call.farg(0))), p == 0 ? 0x42A00000u : k.x1);  // 80
      EXPECT_EQ(call.farg(1), k.y);
      EXPECT_EQ(call.farg(3), 0.75f);
      EXPECT_EQ(call.farg(4), 0.75f);
    }
  }
  // A player without a list gets no line.
  put_f32(kNdoColumnOffset, 0.5f);
  // Rewrites the state and list pointers and leaves mode B on from the loop; without that mode no
  // line would be printed at all.
  live_object(8, false, true);
  size_t from = print_.count();
  run(kDt);
  ASSERT_EQ(print_.count() - from, 1u);
  EXPECT_EQ(print_.call(from).arg(3), kNdoFmtPlayer1);
}

// The level falls as 1 - 4t. At 0.25 - kDt it is still 0.0625, so the state stays 5; at 0.25 it is
// 0, which starts the second movie and its cue in the same frame.
TEST_F(NamedDataObjectUpdateTest, TheFadeToTheSecondMovie) {
  struct Case {
    float timer;
    uint32_t state;
    bool cue;
    float rate = 4.0f;
  } cases[] = {{0.0f, 5, false},
               {0.25f - 2 * kDt, 5, false},
               {0.25f - kDt, 6, true},
               // 0.65f x 1.5384616f is 0.99999998 exactly, 1 in single: the level is 0.
               {0.65f - kDt, 6, true, 1.5384616f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    put_f32(kNdoFadeRate, k.rate);
    state(5, k.timer);
    size_t from = cue_.count();
    run(kDt);
    EXPECT_EQ(st(), k.state);
    EXPECT_EQ(cues(from), k.cue ? std::vector<uint32_t>{kNdoCueMovieB} : std::vector<uint32_t>{});
    // Level 1 - 4 t: texture quads only while it is above zero.
    EXPECT_EQ(quads.size(), k.state == 5 ? 4u : 2u);
  }
}

// At 128 frames per unit one step gives frame 2, and 0.25 gives frame 32. A time of 0.28125 would
// be frame 36, but the frame is held at 35 and the result turns to 1. The state stays 6 however
// long it runs, so the result alone tells the caller that the movie is over.
TEST_F(NamedDataObjectUpdateTest, TheSecondMovieStopsOnFrame35) {
  struct Case {
    float timer;
    int32_t frame;
    int8_t result;
  } cases[] = {{0.0f, 2, 0}, {0.25f - kDt, 32, 0}, {0.28125f - kDt, 35, 1}, {40.0f, 35, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    state(6, k.timer);
    // Forces an attach in each case; otherwise the last case would find frame 35 already shown.
    put_u32(o + ndo::kShownFrame, uint32_t(-1));
    EXPECT_EQ(run(kDt), k.result);
    EXPECT_EQ(st(), 6u);
    ASSERT_GE(attach_.count(), 1u);
    EXPECT_EQ(attach_.calls().back().arg(1), o + ndo::kMovieB);
    EXPECT_EQ(attach_.calls().back().arg(2), uint32_t(k.frame));
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].w, 32);
    EXPECT_EQ(quads[1].h, -16);
  }
}

TEST_F(NamedDataObjectUpdateTest, TheTallySeeksShowsAndPausesPerPlayer) {
  // Player 0 has grades at 2 and 16, player 1 only at 1; entry 0 is never looked at.
  put_u8(list(0) + res::kGrades + 0, 1);
  put_u8(list(0) + res::kGrades + 2, 3);
  put_u8(list(0) + res::kGrades + 16, 1);
  put_u8(list(1) + res::kGrades + 1, 2);
  state(7, 0.0f);
  put_f32(o + ndo::kTallyTimer, 0.0f);

  size_t from = cue_.count();
  run(kDt);  // both seek: one item cue for the frame
  // The eight bytes are four pairs, one byte per player in each: current index, last graded entry
  // found, state, and number found. The states are 0 seeking, 1 shown, 2 paused and 3 finished.
  // Seeking starts one past the index, so player 0's grade at entry 0 is skipped and entry 2 is
  // found.
  EXPECT_EQ(get_bytes(o + ndo::kTallyIndex, 8), (std::vector<uint8_t>{2, 1, 2, 1, 1, 1, 1, 1}));
  EXPECT_EQ(cues(from), std::vector<uint32_t>{kNdoCueTallyItem});
  EXPECT_EQ(RF32(o + ndo::kTallyTimer), kDt);
  EXPECT_EQ(st(), 7u);

  // One timer serves both players, and a wait ends only when the timer is strictly past the limit.
  // The pairs of steps here test the limit itself and then one kDt beyond it, first for 0.75 and
  // then for 0.5.
  put_f32(o + ndo::kTallyTimer, 0.75f - kDt);
  run(kDt);  // shown for exactly the wait: not yet past it
  EXPECT_EQ(get_bytes(o + ndo::kTallyState, 2), (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(RF32(o + ndo::kTallyTimer), 0.75f);

  put_f32(o + ndo::kTallyTimer, 0.75f);
  from = cue_.count();
  run(kDt);  // both shown long enough: to pause, one grade cue, the timer restarts
  EXPECT_EQ(get_bytes(o + ndo::kTallyState, 2), (std::vector<uint8_t>{2, 2}));
  EXPECT_EQ(cues(from), std::vector<uint32_t>{kNdoCueTallyGrade});
  EXPECT_EQ(RF32(o + ndo::kTallyTimer), 0.0f);

  put_f32(o + ndo::kTallyTimer, 0.5f - kDt);
  run(kDt);  // paused for exactly the wait: not yet past it
  EXPECT_EQ(get_bytes(o + ndo::kTallyState, 2), (std::vector<uint8_t>{2, 2}));

  put_f32(o + ndo::kTallyTimer, 0.5f);
  run(kDt);  // paused long enough: seek again next frame
  EXPECT_EQ(get_bytes(o + ndo::kTallyState, 2), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(RF32(o + ndo::kTallyTimer), 0.0f);

  run(kDt);  // player 0 to 16, player 1 finds nothing more
  // Player 1 runs to 17, one past the last entry, and is finished (3), but keeps 1 as the last
  // entry found and a count of 1. Player 0 is now showing entry 16, so the tally goes on.
  EXPECT_EQ(get_bytes(o + ndo::kTallyIndex, 8), (std::vector<uint8_t>{16, 17, 16, 1, 1, 3, 2, 1}));
  EXPECT_EQ(st(), 7u);

  // Puts player 0 straight back to seeking, skipping the show and pause waits. With the index at
  // 16 there is nothing left to look at.
  put_u8(o + ndo::kTallyState, 0);
  run(kDt);  // player 0 runs off the end: both finished, state 8
  EXPECT_EQ(R8(o + ndo::kTallyIndex), 17u);
  EXPECT_EQ(R8(o + ndo::kTallyState), 3u);
  EXPECT_EQ(st(), 8u);
  EXPECT_EQ(RF32(o + ndo::kTallyTimer), 0.0f);
}

// The tally ends when the number of indices at 17 reaches the number of listed players. With no
// lists 0 meets 0 and it ends at once. With player 0 alone listed at index 5, an index of 17 for
// the unlisted player 1 still makes one of one, so the state becomes 8.
TEST_F(NamedDataObjectUpdateTest, TheTallyEndsWhenEveryListedPlayerIsFinished) {
  struct Case {
    bool list0, list1;
    uint8_t index0, index1;
    uint32_t state;
  } cases[] = {
      {true, false, 17, 0, 8}, {false, true, 0, 17, 8}, {false, false, 0, 0, 8},
      {true, true, 17, 5, 7},  {true, false, 5, 17, 8},  // the counts are compared, not who
      {true, false, 5, 0, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.list0 << k.list1 << int(k.index0) << int(k.index1));
    live_object(7, k.list0, k.list1);
    put_u8(o + ndo::kTallyIndex, k.index0);
    put_u8(o + ndo::kTallyIndex + 1, k.index1);
    // Both are marked finished so that neither seeks, and the indices set above are what the end
    // check sees.
    put_u8(o + ndo::kTallyState, kTallyDone);
    put_u8(o + ndo::kTallyState + 1, kTallyDone);
    run(kDt);
    EXPECT_EQ(st(), k.state);
  }
}

TEST_F(NamedDataObjectUpdateTest, TheGradePanelsAreDrawnInTheTallyStatesPerListedPlayer) {
  put_u8(o + ndo::kTallyState, 2);
  put_u8(o + ndo::kTallyState + 1, 3);
  for (uint32_t s : {0u, 3u, 6u, 7u, 8u, 9u, 10u}) {
    SCOPED_TRACE(s);
    fake_call_order().clear();
    // State 9 runs without player 0's list, to show that an unlisted player is skipped and the
    // other is still drawn.
    live_object(s, s != 9, true);
    put_u8(o + ndo::kTallyState, 2);
    put_u8(o + ndo::kTallyState + 1, 3);
    put_u8(o + ndo::kTallyIndex, s == 7 ? 5 : 17);  // in state 7 the tally is not over
    put_u8(o + ndo::kTallyIndex + 1, 17);
    put_f32(o + ndo::kTallyTimer, 0.0f);
    size_t lists = list_.count(), grades = grade_.count();
    // A step of zero keeps all timers where they are, so none of the states moves on and the
    // drawing can be tied to the state that was set.
    run(0.0f);
    EXPECT_EQ(st(), s);
    bool drawn = s >= 7 && s <= 9;
    std::vector<uint32_t> want_players;
    if (drawn && s != 9) want_players.push_back(0);
    if (drawn) want_players.push_back(1);
    ASSERT_EQ(list_.count() - lists, want_players.size());
    ASSERT_EQ(grade_.count() - grades, want_players.size());
    for (size_t i = 0; i < want_players.size(); ++i) {
      uint32_t p = want_players[i];
      EXPECT_EQ(list_.call(lists + i).arg(0), p);
      // The list routine gets the player and that player's tally state, 2 and 3 as set above.
      EXPECT_EQ(list_.call(lists + i).arg(1), p == 0 ? 2u : 3u);
      EXPECT_EQ(grade_.call(grades + i).arg(0), p);
    }
    // Order of a frame: the table, then list and panel per player, the caption last.
    std::vector<uint32_t> order;
    // The log holds calls of all the fakes, quads and attaches included, so it is cut down to the
    // four routines whose order matters here.
    for (uint32_t a : fake_call_order())
      if (a == named_data_object_results_draw || a == named_data_object_grade_list_draw ||
          a == named_data_object_grade_draw || a == named_data_object_caption_step)
        order.push_back(a);
    std::vector<uint32_t> want{named_data_object_results_draw};
    for (size_t i = 0; i < want_players.size(); ++i) {
      want.push_back(named_data_object_grade_list_draw);
      want.push_back(named_data_object_grade_draw);
    }
    want.push_back(named_data_object_caption_step);
    EXPECT_EQ(order, want);
  }
}

// The result is 1 once the tally timer has run a full unit, and the timer restarts. The restart
// comes before this frame's step is added, so it ends at kDt and not at 0. The state stays 8:
// leaving it takes a call of named_data_object_advance, as the mode B flow test does.
TEST_F(NamedDataObjectUpdateTest, TheLastHoldIsDoneOnceATallyUnitHasPassed) {
  struct Case {
    float tally;
    int8_t result;
    float after;
  } cases[] = {{0.5f, 0, 0.5f + kDt}, {1.0f, 1, kDt}, {3.0f, 1, kDt}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tally);
    state(8, 0.0f);
    put_f32(o + ndo::kTallyTimer, k.tally);
    EXPECT_EQ(run(kDt), k.result);
    EXPECT_EQ(RF32(o + ndo::kTallyTimer), k.after);
    EXPECT_EQ(st(), 8u);
    // The flush belongs to the closing fade of state 9, so none may happen during the hold.
    EXPECT_EQ(flush_.count(), 0u);
  }
}

// The fade value is 510 t, truncated and capped at 255: one step gives 7.97, so 7, and 0.25 gives
// 127.5, so 127. At 0.5 it is full and the state goes to 5.
TEST_F(NamedDataObjectUpdateTest, TheClosingFadeOverlaysBothColumnsThenGoesToTheSecondMovie) {
  struct Case {
    float timer;
    uint32_t state;
    uint8_t alpha;
    float scale = 510.0f;
  } cases[] = {{0.0f, 9, 7},
               {0.25f - kDt, 9, 127},
               {0.5f - kDt, 5, 255},
               {0.75f, 5, 255},
               {0.35f - kDt, 9, 7, 20.0f}};  // 0.35f x 20: 6.9999998 exactly, 7 in single
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    put_f32(kNdoFadeScale, k.scale);
    state(9, k.timer);
    size_t flushes = flush_.count(), overlays = overlay_.count();
    run(kDt);
    EXPECT_EQ(st(), k.state);
    ASSERT_EQ(flush_.count() - flushes, 1u);
    EXPECT_EQ(flush_.calls().back().arg(0), 0u);
    EXPECT_EQ(overlay_.count() - overlays, 1u);
    ASSERT_EQ(quads.size(), 6u);  // movie, level, fade quads of both players
    // The multiplication puts the fade value into the top byte and one colour byte: 7 gives
    // 0x07070000 for player 0 and 0x07000007 for player 1. At 255 these equal the full texture
    // colours 0xFFFF0000 and 0xFF0000FF.
    EXPECT_EQ(quads[4].colour, uint32_t(k.alpha) * 0x01010000u);
    EXPECT_EQ(quads[5].colour, uint32_t(k.alpha) * 0x01000001u);
    EXPECT_EQ(quads[4].tex, 0x41u);
    EXPECT_EQ((std::vector<int32_t>{quads[5].x, quads[5].w, quads[5].h}),
              (std::vector<int32_t>{320, 100, 60}));
  }
  // Without the texture the fade draws nothing.
  put_u32(o + ndo::kTexture, 0);
  state(9, 0.0f);
  size_t flushes = flush_.count();
  run(kDt);
  EXPECT_EQ(flush_.count(), flushes);
  // The two movie quads are left; the level quads need the same texture and vanish with the fade
  // quads.
  EXPECT_EQ(quads.size(), 2u);
}

// A missing movie texture drops the attach and the movie quads alone. The table and the caption
// step still run once, so the rest of the display does not depend on it.
TEST_F(NamedDataObjectUpdateTest, WithoutTheMovieTextureNoFrameIsAttachedOrDrawn) {
  put_u32(o + ndo::kMovieTexture, 0);
  state(0, 0.0f);
  run(kDt);
  EXPECT_EQ(attach_.count(), 0u);
  EXPECT_EQ(quads.size(), 0u);
  EXPECT_EQ(table_.count(), 1u);
  EXPECT_EQ(caption_.count(), 1u);
}

// The timer of 0.5 would be frame 32 at this rate, yet frame 0 is attached: with no state step the
// frame, level and count keep their zero start values. The tally timer stands still as well.
TEST_F(NamedDataObjectUpdateTest, AStateAboveNineRunsNoStepButStillDraws) {
  for (uint32_t s : {10u, 12u}) {
    SCOPED_TRACE(s);
    state(s, 0.5f);
    put_f32(o + ndo::kTallyTimer, 0.25f);
    put_u32(o + ndo::kShownFrame, uint32_t(-1));
    const size_t attaches = attach_.count(), prints = print_.count();
    run(kDt);
    EXPECT_EQ(st(), s);
    ASSERT_EQ(attach_.count(), attaches + 1);
    EXPECT_EQ(attach_.calls().back().arg(2), 0u);  // frame 0
    EXPECT_EQ(quads.size(), 2u);                   // level 0: no texture quads
    EXPECT_EQ(last_table().arg(2), 0u);
    EXPECT_EQ(print_.count(), prints);
    EXPECT_EQ(RF32(o + ndo::kTallyTimer), 0.25f);
  }
  EXPECT_EQ(cue_.count(), 0u);
}
}  // namespace

namespace {
// The whole display in mode B, frame by frame, with the table, caption and grade routines of the
// display itself running; only the neighbours outside it are faked.
class NamedDataObjectFlowTest : public NamedDataObjectFixture {
 protected:
  void SetUp() override {
    NamedDataObjectFixture::SetUp();
    // The waits are short to keep the run well within the frame limit. The fade scale must fit the
    // fade time so that the fade covers 255: 1020 x 0.25 here, as 510 x 0.5 in the other fixture.
    const std::pair<uint32_t, float> floats[] = {
        {kNdoZero, 0.0f},          {kNdoMaxStep, 0.0625f},    {kNdoFadeRate, 4.0f},
        {kNdoOne, 1.0f},           {kNdoTick, 0.25f},         {kNdoCountRate, 64.0f},
        {kNdoHoldTime, 0.5f},      {kNdoTextHalf, 0.25f},     {kNdoTallyWaitA, 0.25f},
        {kNdoFadeScale, 1020.0f},  {kNdoTextScale, 1.0f},     {kCaptionTypeEnd, 0.25f},
        {kCaptionTypeRate, 64.0f}, {kCaptionFadeEnd, 0.75f},  {kCaptionSubEnd, 1.0f},
        {kCaptionDone, 1.25f},     {kCaptionCloseEnd, 0.25f}, {kCaptionCloseFade, 1020.0f}};
    for (const auto& [a, v] : floats) put_f32(a, v);
    o = live_object(0);
    put_u8(o + ndo::kModeB, 1);
    put_str(o + ndo::kTitle, "TITLE");
    put_str(o + ndo::kSubtitle, "SUB");
    put_u32(o + ndo::kMovie + media::kFrameCount, 8);
    put_f32(o + ndo::kMovie + media::kFrameRate, 64.0f);
    put_f32(o + ndo::kMovieB + media::kFrameRate, 64.0f);
    put_u32(o + ndo::kMovieTexture, 0x31);
    put_u32(o + ndo::kTexture, 0x41);
    // Two more textures follow the first in consecutive words.
    put_u32(o + ndo::kTexture + 4, 0x42);
    put_u32(o + ndo::kTexture + 8, 0x43);
    put_u32(o + ndo::kShownFrame, uint32_t(-1));
    // One grade per player, at different entries (3 and 9), so the final tally bytes show whose
    // list was read.
    put_u8(list(0) + res::kGrades + 3, 1);
    put_u8(list(1) + res::kGrades + 9, 2);
  }
  uint32_t o = 0;
  Fake cue_{sound::sound_play_cue};
  Fake job_{play::player_worker_job_start};
  Fake attach_{sys::texture_attach_movie_checked};
  Fake quad_{draw2d::quad2d_add};
  Fake tw_{draw2d::texture_width, [](Ctx* t) { t->r[3] = 16; }};
  Fake th_{draw2d::texture_height, [](Ctx* t) { t->r[3] = 16; }};
  Fake flush_{draw2d::draw2d_flush};
  Fake overlay_{draw2d::overlay2d_draw};
  Fake print_{text::screen_printf_b};
  Fake caption_print_{text::screen_printf};
  Fake width_{text::screen_text_width, [](Ctx* t) { t->r[3] = 8; }};
  Fake clock_{sys::clock_now};
  // Sets both halves of the f1 register pair to 1/64, the same step the tests pass to the update,
  // so a routine that takes its time from here keeps pace with the display.
  Fake step_{sys::frame_timer_step, [](Ctx* t) { t->f[1][0] = t->f[1][1] = 1.0 / 64; }};
  Fake rgb_{math::colour_from_rgb_bytes, [](Ctx* t) { t->r[3] = 0xFFFFFFFFu; }};
  Fake premultiply_{math::colour_premultiply, [](Ctx* t) { t->r[3] = 0xFFFFFFFFu; }};
};

TEST_F(NamedDataObjectFlowTest, ModeBRunsThroughTheTallyToTheSecondMovie) {
  std::vector<uint32_t> visited{0};
  int8_t result = 0;
  int frames = 0;
  // The limit makes a state that gets stuck fail the checks below and not hang the run.
  for (; frames < 2000; ++frames) {
    result = named_data_object_update(&c, 1.0f / 64);
    uint32_t s = R32(o + ndo::kState);
    // Records changes of state alone, so visited is the path taken, whatever number of frames a
    // state lasts.
    if (s != visited.back()) visited.push_back(s);
    // Tried on every seventh frame while state 8 lasts, so a confirmation that had no effect would
    // be followed by another.
    if (s == 8 && frames % 7 == 0) named_data_object_advance(&c);  // the player confirms
    if (s == 6 && result == 1) break;
  }
  EXPECT_EQ(visited, (std::vector<uint32_t>{0, 1, 2, 3, 4, 7, 8, 9, 5, 6}));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(int32_t(R32(o + ndo::kShownFrame)), 35);
  // Both players tallied their one graded criterion and finished.
  EXPECT_EQ(get_bytes(o + ndo::kTallyIndex, 8), (std::vector<uint8_t>{17, 17, 3, 9, 3, 3, 1, 1}));
  EXPECT_EQ(R8(defs::kGradeShownCount), 1u);
  EXPECT_EQ(R8(defs::kGradeShownCount + 1), 1u);
  EXPECT_GT(flush_.count(), 0u);  // the closing fade of state 9
}

TEST_F(NamedDataObjectFlowTest, ModeAWaitsForAdvanceAfterTheCountAndEndsOnTheSecondMovie) {
  put_u8(o + ndo::kModeB, 0);
  std::vector<uint32_t> visited{0};
  int8_t result = 0;
  int held = 0;
  for (int frames = 0; frames < 2000; ++frames) {
    result = named_data_object_update(&c, 1.0f / 64);
    uint32_t s = R32(o + ndo::kState);
    if (s != visited.back()) visited.push_back(s);
    // Advance is called once, on the fifth frame spent in state 3. The check that held is still 5
    // at the end shows that the next update left the state at once and did not come back.
    if (s == 3 && ++held == 5) named_data_object_advance(&c);  // the caller goes on
    if (s == 6 && result == 1) break;
  }
  EXPECT_EQ(visited, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(held, 5);
  EXPECT_EQ(result, 1);
  // No per-player lines and no tally outside mode B.
  for (const FakeCall& call : print_.calls()) {
    EXPECT_NE(call.arg(3), kNdoFmtPlayer0);
    EXPECT_NE(call.arg(3), kNdoFmtPlayer1);
  }
  // All zero because state 7 is not entered in this mode, so no seeking touched the bytes even
  // though both lists hold grades.
  EXPECT_EQ(get_bytes(o + ndo::kTallyIndex, 8), std::vector<uint8_t>(8, 0));
}
}  // namespace

#include "game/sound/sound_operations.h"

#include <cmath>
#include <limits>

#include "game/sound/sound_def_keywords.h"
#include "sdk/crt/crt.h"
#include "tests/game/sound/sound_op_fixture.h"

namespace {
using namespace sound;
namespace sp = sound::sound_player;
namespace sv = sound::sound_voice;
namespace sd = sound::sound_file_descriptor;
namespace sl = sound::sound_choice_list;
namespace sh = sound::sound_choice;
namespace lr = sound::sound_loop_record;
using sound_test::kOpChoose;
using sound_test::kOpLabel;
using sound_test::kOpLoop;
using sound_test::kOpNext;
using sound_test::kOpPlay;

constexpr uint32_t kDesc = 0x80520000u, kDescB = 0x80520100u;
constexpr uint32_t kList = 0x80530000u, kChoices = 0x80530100u;

// ---- Waiting for the end -------------------------------------------------------------------

TEST_F(SoundOpTest, WaitEndStaysWhileAVoicePlays) {
  put_cmd(4, 1, 0.0f, {});
  set_slot(0, -1);
  set_slot(1, 3);
  set_slot(2, 5);
  set_slot(3, 6);
  playing = {5, 6};
  EXPECT_EQ(run(sound_op_wait_end, 4), 0);
  EXPECT_EQ(step(), 3u);  // the stepper's advance brings it back to this command
  EXPECT_EQ(R32(kPlayer + sp::kEntry), kEntry);
  // Slots are looked at in order up to the first playing voice.
  ASSERT_EQ(is_playing.count(), 2u);
  EXPECT_EQ(is_playing.call(0).arg(0), 3u);
  EXPECT_EQ(is_playing.call(1).arg(0), 5u);
  EXPECT_EQ(stop.count(), 0u);
}

TEST_F(SoundOpTest, WaitEndReleasesThePlayerWhenNothingPlays) {
  put_cmd(2, 1, 0.0f, {});
  set_slot(0, 7);
  set_slot(4, 2);
  set_slot(9, 15);
  W32(voice(7) + sv::kOwner, kPlayer);
  W32(voice(2) + sv::kOwner, 0x81000000u);  // taken by another player since: freed all the same
  W32(voice(15) + sv::kOwner, kPlayer);
  W32(voice(1) + sv::kOwner, kPlayer);  // not in a slot: kept
  EXPECT_EQ(run(sound_op_wait_end, 2), 0);
  EXPECT_EQ(R32(kPlayer + sp::kEntry), 0u);
  EXPECT_EQ(step(), 0u);
  ASSERT_EQ(stop.count(), 3u);
  EXPECT_EQ(stop.call(0).arg(0), 7u);
  EXPECT_EQ(stop.call(1).arg(0), 2u);
  EXPECT_EQ(stop.call(2).arg(0), 15u);
  for (uint32_t v : {7u, 2u, 15u}) EXPECT_EQ(R32(voice(v) + sv::kOwner), 0u) << v;
  EXPECT_EQ(R32(voice(1) + sv::kOwner), kPlayer);
  // The slots keep their values.
  EXPECT_EQ(RS32(kPlayer + sp::kSlots), 7);
}

TEST_F(SoundOpTest, WaitEndWithoutVoicesReleasesAtOnce) {
  put_cmd(0, 1, 0.0f, {});
  EXPECT_EQ(run(sound_op_wait_end, 0), 0);
  EXPECT_EQ(R32(kPlayer + sp::kEntry), 0u);
  EXPECT_EQ(is_playing.count(), 0u);
  EXPECT_EQ(stop.count(), 0u);
}

// Both walks over the sixteen slots reach the last one, and voice 0 is a voice like any other:
// each holds the wait while it plays, and is stopped and freed at the release.
TEST_F(SoundOpTest, WaitEndLooksAtTheLastSlotAndTakesVoiceZero) {
  struct Case {
    uint32_t slot, voice;
  };
  for (const Case& k : {Case{kSoundSlots - 1, 9}, Case{2, 0}}) {
    SCOPED_TRACE(testing::Message() << "slot " << k.slot << " voice " << k.voice);
    const size_t stops = stop.count();
    for (uint32_t s = 0; s < kSoundSlots; ++s) set_slot(s, -1);
    W32(kPlayer + sp::kEntry, kEntry);  // the last case's release cleared it
    put_cmd(4, 1, 0.0f, {});
    set_slot(k.slot, k.voice);
    W32(voice(k.voice) + sv::kOwner, kPlayer);
    playing = {k.voice};
    EXPECT_EQ(run(sound_op_wait_end, 4), 0);
    EXPECT_EQ(step(), 3u) << "the voice still plays";
    playing.clear();
    EXPECT_EQ(run(sound_op_wait_end, 4), 0);
    EXPECT_EQ(R32(kPlayer + sp::kEntry), 0u);
    ASSERT_EQ(stop.count(), stops + 1);
    EXPECT_EQ(stop.call(stops).arg(0), k.voice);
    EXPECT_EQ(R32(voice(k.voice) + sv::kOwner), 0u);
  }
}

// ---- Playing files -------------------------------------------------------------------------

TEST_F(SoundOpTest, PlayFileSetsTheLoopWordAndStartsOnTheSlotsVoice) {
  struct Case {
    uint32_t selector, loop;
  } cases[] = {{1, 0}, {0, 1}, {2, 1}, {0xFFFFFFFFu, 1}};
  set_slot(4, 9);
  for (const Case& k : cases) {
    W32(kDesc + sd::kLoop, 0x55);
    put_cmd(0, kOpPlay, 0.0f, {0, kDesc, 4, k.selector});
    EXPECT_EQ(run(sound_op_play_file, 0), 0);
    EXPECT_EQ(R32(kDesc + sd::kLoop), k.loop) << k.selector;
  }
  ASSERT_EQ(start.count(), 4u);
  EXPECT_EQ(start.call(0).arg(0), kDesc);
  EXPECT_EQ(start.call(0).arg(1), 9u);
  EXPECT_EQ(stop.count(), 0u);  // what plays is not stopped first
  EXPECT_EQ(is_playing.count(), 0u);
  // Voice 0 starts too.
  set_slot(4, 0);
  EXPECT_EQ(run(sound_op_play_file, 0), 0);
  ASSERT_EQ(start.count(), 5u);
  EXPECT_EQ(start.call(4).arg(1), 0u);
}

TEST_F(SoundOpTest, PlayFileWithoutADescriptorOrAVoice) {
  put_cmd(0, kOpPlay, 0.0f, {0, 0, 4, 1});
  EXPECT_EQ(run(sound_op_play_file, 0), -1);
  // An empty slot: the loop word is set, nothing starts.
  W32(kDesc + sd::kLoop, 0x55);
  put_cmd(1, kOpPlay, 0.0f, {0, kDesc, 4, 0});
  EXPECT_EQ(run(sound_op_play_file, 1), 0);
  EXPECT_EQ(R32(kDesc + sd::kLoop), 1u);
  // A slot operand of 16 or more names no slot (the word there belongs to the player's
  // priority, 3).
  W32(kPlayer + sp::kPriority, 3);
  put_cmd(2, kOpPlay, 0.0f, {0, kDesc, 16, 1});
  EXPECT_EQ(run(sound_op_play_file, 2), 0);
  // A slot holding a value outside 0-15 holds no voice.
  set_slot(5, 16);
  put_cmd(3, kOpPlay, 0.0f, {0, kDesc, 5, 1});
  EXPECT_EQ(run(sound_op_play_file, 3), 0);
  EXPECT_EQ(start.count(), 0u);
}

TEST_F(SoundOpTest, PlayFileChoiceStopsWhatPlaysFirst) {
  set_slot(1, 6);
  playing = {6};
  put_cmd(0, kOpPlay, 0.0f, {0, kDesc, 1, 1});
  EXPECT_EQ(run(sound_op_play_file_choice, 0), 0);
  EXPECT_EQ(R32(kDesc + sd::kLoop), 0u);
  std::vector<uint32_t> order = fake_call_order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], uint32_t(sound_sample_is_playing));
  EXPECT_EQ(order[1], uint32_t(sound_sample_stop));
  EXPECT_EQ(order[2], uint32_t(sound_descriptor_start));
  EXPECT_EQ(stop.call(0).arg(0), 6u);
  EXPECT_EQ(start.call(0).arg(0), kDesc);
  EXPECT_EQ(start.call(0).arg(1), 6u);
  // Nothing playing: no stop.
  playing.clear();
  EXPECT_EQ(run(sound_op_play_file_choice, 0), 0);
  EXPECT_EQ(stop.count(), 1u);
  EXPECT_EQ(start.count(), 2u);
  // No descriptor, and an empty slot.
  put_cmd(1, kOpPlay, 0.0f, {0, 0, 1, 1});
  EXPECT_EQ(run(sound_op_play_file_choice, 1), -1);
  put_cmd(2, kOpPlay, 0.0f, {0, kDesc, 2, 1});
  EXPECT_EQ(run(sound_op_play_file_choice, 2), 0);
  EXPECT_EQ(start.count(), 2u);
  // Voice 0, playing: stopped, then started.
  set_slot(3, 0);
  playing = {0};
  put_cmd(3, kOpPlay, 0.0f, {0, kDesc, 3, 1});
  EXPECT_EQ(run(sound_op_play_file_choice, 3), 0);
  ASSERT_EQ(stop.count(), 2u);
  EXPECT_EQ(stop.call(1).arg(0), 0u);
  ASSERT_EQ(start.count(), 3u);
  EXPECT_EQ(start.call(2).arg(1), 0u);
}

TEST_F(SoundOpTest, PlayFileChoiceOfOpcode17PicksFromItsList) {
  W32(kList + sl::kChoices, kChoices);
  W32(kList + sl::kCount, 1);
  W32(kList + sl::kDepth, 0);
  W32(kChoices + sh::kDescriptor, kDescB);
  WF32(kChoices + sh::kWeight, 1.0f);
  set_slot(0, 2);
  Fake rand(crt::rand);
  rand.returns(100);
  put_cmd(0, kOpChoose, 0.0f, {kList, kDesc, 0, 2});
  EXPECT_EQ(run(sound_op_play_file_choice, 0), 0);
  ASSERT_EQ(start.count(), 1u);
  EXPECT_EQ(start.call(0).arg(0), kDescB);  // the list's, not the +16 word
  EXPECT_EQ(R32(kDescB + sd::kLoop), 1u);
  // An empty pick: -1, nothing started.
  W32(kList + sl::kCount, 0);
  EXPECT_EQ(run(sound_op_play_file_choice, 0), -1);
  EXPECT_EQ(start.count(), 1u);
}

// ---- The weighted pick ---------------------------------------------------------------------

class SoundPickTest : public SoundOpTest {
 protected:
  void list_of(std::initializer_list<float> weights, uint32_t depth,
               std::initializer_list<uint32_t> history) {
    W32(kList + sl::kChoices, kChoices);
    W32(kList + sl::kCount, uint32_t(weights.size()));
    W32(kList + sl::kDepth, depth);
    uint32_t i = 0;
    for (float w : weights) {
      W32(kChoices + sh::kSize * i + sh::kDescriptor, 0x80540000u + 0x100 * i);
      WF32(kChoices + sh::kSize * i + sh::kWeight, w);
      ++i;
    }
    for (uint32_t j = 0; j < 10; ++j) W32(kList + sl::kHistory + 4 * j, 0xEEu + j);
    i = 0;
    for (uint32_t h : history) W32(kList + sl::kHistory + 4 * i++, h);
  }
  // The pick's choice index, or -1 for none.
  int32_t pick(int32_t draw) {
    Fake rand(crt::rand);
    rand.returns(uint32_t(draw));
    uint32_t d = sound::sound_choice_pick(&c, kList);
    EXPECT_EQ(rand.count(), 1u);
    return d ? int32_t((d - 0x80540000u) / 0x100) : -1;
  }
  uint32_t history(uint32_t j) { return R32(kList + sl::kHistory + 4 * j); }
};

TEST_F(SoundPickTest, TheDrawLandsWhereTheRunningSumReachesIt) {
  list_of({0.25f, 0.25f, 0.5f}, 0, {});
  struct Case {
    int32_t draw;  // over 32768
    int32_t choice;
  } cases[] = {{0, 0}, {8191, 0}, {8192, 0}, {8193, 1}, {16384, 1}, {16385, 2}, {32767, 2}};
  for (const Case& k : cases) EXPECT_EQ(pick(k.draw), k.choice) << k.draw;
  // Weights that do not reach the draw: nothing.
  list_of({0.1f, 0.1f}, 0, {});
  EXPECT_EQ(pick(16384), -1);
  // A NaN weight makes every later sum NaN, which never stops the walk.
  list_of({std::numeric_limits<float>::quiet_NaN(), 1.0f}, 0, {});
  EXPECT_EQ(pick(0), -1);
  // The draw is signed: a negative one lands on the first choice.
  list_of({0.5f, 0.5f}, 0, {});
  EXPECT_EQ(pick(-5), 0);
}

TEST_F(SoundPickTest, RecentPicksAreAvoidedAndTheHistoryShifts) {
  // Two choices, depth 1, newest pick 1: a draw on 1 gives 0.
  list_of({0.5f, 0.5f}, 1, {1});
  EXPECT_EQ(pick(30000), 0);
  EXPECT_EQ(history(0), 0u);
  EXPECT_EQ(history(1), 1u);
  for (uint32_t j = 2; j < 10; ++j) EXPECT_EQ(history(j), 0xEEu + j - 1) << j;  // shifted
  // Candidates go round from the draw's choice.
  list_of({0.25f, 0.25f, 0.25f, 0.25f}, 2, {3, 0});
  EXPECT_EQ(pick(30000), 1);  // lands on 3: 3 and 0 are recent
  // Every candidate recent: nothing, history unchanged.
  list_of({0.5f, 0.5f}, 2, {0, 1});
  EXPECT_EQ(pick(0), -1);
  EXPECT_EQ(history(0), 0u);
  EXPECT_EQ(history(1), 1u);
  EXPECT_EQ(history(2), 0xF0u);
  // Depth 0 avoids nothing.
  list_of({0.5f, 0.5f}, 0, {0});
  EXPECT_EQ(pick(0), 0);
}

TEST_F(SoundPickTest, AHistoryDepthBeyondTheTenEntriesLooksAtTheTenOnly) {
  // The word after the history is the next record's; it must not count as a recent pick.
  list_of({0.5f, 0.5f}, 0xFFFFFFFFu, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  W32(kList + sl::kSize, 0);
  W32(kList + sl::kSize + 4, 1);
  EXPECT_EQ(pick(0), 0);
}

TEST_F(SoundPickTest, RandIsDrawnAlsoWithoutAList) {
  Fake rand(crt::rand);
  rand.returns(5);
  EXPECT_EQ(sound::sound_choice_pick(&c, 0u), 0u);
  EXPECT_EQ(rand.count(), 1u);
}

// ---- Events and marks ----------------------------------------------------------------------

TEST_F(SoundOpTest, EventsMarksAndNops) {
  put_cmd(0, 12, 0.0f, {0xCAFEu});
  EXPECT_EQ(run(sound_op_post_event, 0), 0);
  ASSERT_EQ(event_push.count(), 1u);
  EXPECT_EQ(event_push.call(0).arg(0), 0xCAFEu);
  put_cmd(1, 13, 0.0f, {77});
  EXPECT_EQ(run(sound_op_set_mark, 1), 0);
  ASSERT_EQ(mark_set.count(), 1u);
  EXPECT_EQ(mark_set.call(0).arg(0), 77u);
  std::vector<uint8_t> before = get_bytes(kPlayer, sp::kSize);
  EXPECT_EQ(run(sound_op_nop_a, 1), 0);
  EXPECT_EQ(run(sound_op_nop_b, 1), 0);
  EXPECT_EQ(get_bytes(kPlayer, sp::kSize), before);
}

// ---- Jumps ---------------------------------------------------------------------------------

TEST_F(SoundOpTest, GotoJumpsToTheFirstLabelWithTheTimeShift) {
  const std::vector<uint8_t> top = {1, 2, 3, 4, 5, 6, 7, 8}, other = {9, 9, 9, 9, 9, 9, 9, 9};
  put_cmd(0, kOpLabel, 1.0f, {});
  put_bytes(cmd(0) + sound_command::kOperands, other);
  put_cmd(1, 99, 2.0f, {});  // same key, not a label
  put_bytes(cmd(1) + sound_command::kOperands, top);
  put_cmd(2, kOpLabel, 4.0f, {});
  put_bytes(cmd(2) + sound_command::kOperands, top);
  put_cmd(3, kOpLabel, 5.0f, {});
  put_bytes(cmd(3) + sound_command::kOperands, top);
  put_cmd(4, 16, 10.0f, {});
  put_bytes(cmd(4) + sound_command::kOperands, top);
  WF32(kPlayer + sp::kStartTime, 100.0f);
  WF32(kTime, 10.5f);
  EXPECT_EQ(run(sound_op_goto, 4), 0);
  EXPECT_EQ(step(), 2u);
  EXPECT_EQ(RF32(kPlayer + sp::kStartTime), 106.0f);
  EXPECT_EQ(RF32(kTime), 4.5f);
  // No label of that key in the program: nothing changes (a stale label past its end is none).
  put_bytes(cmd(4) + sound_command::kOperands, {4, 4, 4, 4, 4, 4, 4, 4});
  put_cmd(5, kOpLabel, 7.0f, {});
  put_bytes(cmd(5) + sound_command::kOperands, {4, 4, 4, 4, 4, 4, 4, 4});
  W32(kEntry + sound_entry::kCount, 5);
  EXPECT_EQ(run(sound_op_goto, 4), 0);
  EXPECT_EQ(step(), 4u);
  EXPECT_EQ(RF32(kPlayer + sp::kStartTime), 106.0f);
  EXPECT_EQ(RF32(kTime), 4.5f);
  // Once in the program, the same label as its last command is jumped to.
  W32(kEntry + sound_entry::kCount, 6);
  EXPECT_EQ(run(sound_op_goto, 4), 0);
  EXPECT_EQ(step(), 5u);
}

TEST_F(SoundOpTest, LoopBeginTakesTheFirstFreeRecord) {
  put_cmd(3, kOpLoop, 0.0f, {2});
  W32(kPlayer + sp::kLoops + lr::kRepeats, 1);  // record 0 in use
  EXPECT_EQ(run(sound_op_loop_begin, 3), 0);
  uint32_t rec1 = kPlayer + sp::kLoops + lr::kSize;
  EXPECT_EQ(R32(rec1 + lr::kStep), 3u);
  EXPECT_EQ(R32(rec1 + lr::kRepeats), 2u);
  // A count of 0 leaves the record free.
  put_cmd(4, kOpLoop, 0.0f, {0});
  EXPECT_EQ(run(sound_op_loop_begin, 4), 0);
  EXPECT_EQ(R32(rec1 + lr::kSize + lr::kRepeats), 0u);
  // Only the last of the sixteen free: it is taken.
  for (uint32_t i = 0; i < 15; ++i) W32(kPlayer + sp::kLoops + lr::kSize * i + lr::kRepeats, 1);
  EXPECT_EQ(run(sound_op_loop_begin, 3), 0);
  const uint32_t last = kPlayer + sp::kLoops + lr::kSize * (sp::kLoopCount - 1);
  EXPECT_EQ(R32(last + lr::kStep), 3u);
  EXPECT_EQ(R32(last + lr::kRepeats), 2u);
  EXPECT_EQ(debug_print_.count(), 0u);
  // All sixteen in use.
  for (uint32_t i = 0; i < 16; ++i) W32(kPlayer + sp::kLoops + lr::kSize * i + lr::kRepeats, 1);
  W32(kPlayer + sp::kLevelScale, 0);  // the word past the records reads as a free one
  EXPECT_EQ(run(sound_op_loop_begin, 3), -1);
  EXPECT_EQ(R32(kPlayer + sp::kLevelScale), 0u);
  ASSERT_EQ(debug_print_.count(), 1u);
  EXPECT_EQ(debug_print_.call(0).arg(0), kImgOpNoLoopRecord);
}

// A few commands run as the stepper runs them: each operation at its step, then the step
// advances; returns how often the body command (opcode 50) ran.
class SoundLoopTest : public SoundOpTest {
 protected:
  int run_program(uint32_t n) {
    int body = 0;
    for (uint32_t guard = 0; step() < n && guard < 100; ++guard) {
      uint32_t i = step();
      switch (R32(cmd(i))) {
        case kOpLoop:
          run_here(sound_op_loop_begin, i);
          break;
        case kOpNext:
          run_here(sound_op_loop_end, i);
          break;
        case 50:
          ++body;
          break;
      }
      set_step(step() + 1);
    }
    return body;
  }
};

TEST_F(SoundLoopTest, ARepeatCountOfTwoRunsTheBodyThreeTimes) {
  put_cmd(0, kOpLoop, 0.0f, {2});
  put_cmd(1, 50, 0.0f, {});
  put_cmd(2, kOpNext, 0.0f, {});
  set_step(0);
  EXPECT_EQ(run_program(3), 3);
  EXPECT_EQ(debug_print_.count(), 1u);  // the last loop end finds no active record
  EXPECT_EQ(debug_print_.call(0).arg(0), kImgOpLoopNotActive);
}

TEST_F(SoundLoopTest, NestedLoopsMatchTheirOwnBegin) {
  put_cmd(0, kOpLoop, 0.0f, {1});  // outer: twice
  put_cmd(1, kOpLoop, 0.0f, {2});  // inner: three times
  put_cmd(2, 50, 0.0f, {});
  put_cmd(3, kOpNext, 0.0f, {});
  put_cmd(4, kOpNext, 0.0f, {});
  set_step(0);
  EXPECT_EQ(run_program(5), 6);
}

TEST_F(SoundOpTest, LoopEndJumpsBackWithTheTimeShift) {
  put_cmd(0, kOpLoop, 1.0f, {});
  put_cmd(1, kOpLoop, 2.0f, {});
  put_cmd(2, kOpNext, 3.0f, {});
  put_cmd(3, 7, 3.5f, {});
  put_cmd(4, kOpNext, 4.0f, {});
  uint32_t rec = kPlayer + sp::kLoops + lr::kSize * 5;
  W32(rec + lr::kStep, 0);
  W32(rec + lr::kRepeats, 3);
  W32(kPlayer + sp::kLoops + lr::kRepeats, 0);  // a free record with step 0 is passed over
  WF32(kPlayer + sp::kStartTime, 10.0f);
  WF32(kTime, 4.25f);
  EXPECT_EQ(run(sound_op_loop_end, 4), 0);  // skips the inner pair 1..2
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(R32(rec + lr::kRepeats), 2u);
  EXPECT_EQ(RF32(kPlayer + sp::kStartTime), 13.0f);
  EXPECT_EQ(RF32(kTime), 1.25f);
  // The active record found in the last of the sixteen.
  const uint32_t last = kPlayer + sp::kLoops + lr::kSize * (sp::kLoopCount - 1);
  put_words(rec, {0, 0});
  W32(last + lr::kStep, 0);
  W32(last + lr::kRepeats, 1);
  EXPECT_EQ(run(sound_op_loop_end, 4), 0);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(R32(last + lr::kRepeats), 0u);
  // The inner end's begin (1) has no active record.
  EXPECT_EQ(run(sound_op_loop_end, 2), -1);
  EXPECT_EQ(debug_print_.calls().back().arg(0), kImgOpLoopNotActive);
  // No begin before it.
  put_cmd(0, 9, 1.0f, {});
  put_cmd(1, 9, 2.0f, {});
  EXPECT_EQ(run(sound_op_loop_end, 2), -1);
  EXPECT_EQ(debug_print_.calls().back().arg(0), kImgOpNoLoopBegin);
  EXPECT_EQ(run(sound_op_loop_end, 0), -1);
  EXPECT_EQ(step(), 0u);
}
}  // namespace

// The level, rate, priority, duck and stop operations.
#include <cmath>
#include <limits>

#include "game/sound/sound_operations.h"
#include "tests/game/sound/sound_op_fixture.h"

namespace {
using namespace sound;
namespace sp = sound::sound_player;
namespace sv = sound::sound_voice;
using sound_test::kOpDuck;
using sound_test::kOpLevel;
using sound_test::kOpRate;
using sound_test::kOpStop;
using sound_test::kOpUnduck;

TEST_F(SoundOpTest, SetLevelScalesAndRampsOrSetsAtOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  set_slot(2, 11);
  struct Case {
    uint32_t scale, level;
    float duration;
    int32_t ramp;       // sound_ramp_add's answer
    int32_t ramped;     // the ramp's end value, or -1 for no ramp asked
    int32_t immediate;  // the level set at once, or 999 for none
  } cases[] = {
      {255, 200, 0.0f, 0, -1, 200},                               // no duration: the operand itself
      {128, 200, 0.0f, 0, -1, -27},                               // 128 x 200 / 255 - 127
      {128, 200, 0.5f, 0, 100, 999},                              // a ramp aims at the scaled level
      {128, 200, 0.5f, -1, 100, -27},                             // no free ramp: set at once
      {255, 255, -1.0f, 0, -1, 255},  {255, 10, nan, 0, -1, 10},  // NaN is no positive duration
      {0, 255, 0.0f, 0, -1, -255},
  };
  for (const Case& k : cases) {
    W32(kPlayer + sp::kLevelScale, k.scale);
    ramp_result = k.ramp;
    put_cmd(0, kOpLevel, 1.5f, {2, k.level, f32_bits(k.duration)});
    size_t ramps = ramp_add.count(), sets = set_level.count();
    EXPECT_EQ(run(sound_op_set_level, 0), 0) << k.scale << " " << k.level;
    if (k.ramped >= 0) {
      ASSERT_EQ(ramp_add.count(), ramps + 1);
      const FakeCall& r = ramp_add.calls().back();
      EXPECT_EQ(r.arg(0), cmd(0));
      EXPECT_EQ(r.arg(1), kPlayer);
      EXPECT_EQ(int32_t(r.arg(2)), k.ramped);
      EXPECT_EQ(r.arg(3), 11u);
      EXPECT_EQ(r.farg(0), double(k.duration));
    } else {
      EXPECT_EQ(ramp_add.count(), ramps);
    }
    if (k.immediate != 999) {
      ASSERT_EQ(set_level.count(), sets + 1);
      EXPECT_EQ(set_level.calls().back().arg(0), 11u);
      EXPECT_EQ(int32_t(set_level.calls().back().arg(1)), k.immediate);
    } else {
      EXPECT_EQ(set_level.count(), sets);
    }
  }
  // An empty slot: -1, nothing set.
  put_cmd(1, kOpLevel, 0.0f, {3, 100, 0});
  size_t sets = set_level.count();
  EXPECT_EQ(run(sound_op_set_level, 1), -1);
  put_cmd(2, kOpLevel, 0.0f, {40, 100, 0});  // no such slot
  EXPECT_EQ(run(sound_op_set_level, 2), -1);
  EXPECT_EQ(set_level.count(), sets);
  // Voice 0 is a voice.
  set_slot(4, 0);
  put_cmd(3, kOpLevel, 0.0f, {4, 100, 0});
  EXPECT_EQ(run(sound_op_set_level, 3), 0);
  ASSERT_EQ(set_level.count(), sets + 1);
  EXPECT_EQ(set_level.calls().back().arg(0), 0u);
}

TEST_F(SoundOpTest, PriorityAndRate) {
  set_slot(5, 4);
  put_cmd(0, 10, 0.0f, {5, 77});
  EXPECT_EQ(run(sound_op_set_voice_priority, 0), 0);
  EXPECT_EQ(R32(voice(4) + sv::kPriority), 77u);
  put_cmd(1, 10, 0.0f, {6, 77});
  EXPECT_EQ(run(sound_op_set_voice_priority, 1), -1);
  put_cmd(2, 10, 0.0f, {100, 77});  // a slot operand past the slots writes no voice
  EXPECT_EQ(run(sound_op_set_voice_priority, 2), -1);
  for (uint32_t v = 0; v < 16; ++v)
    if (v != 4) {
      EXPECT_EQ(R32(voice(v) + sv::kPriority), 0u) << v;
    }
  // The rate is set at once, with or without a duration (a ramp would set the level).
  for (float d : {0.0f, 2.0f}) {
    put_cmd(3, kOpRate, 0.0f, {5, 48000, f32_bits(d)});
    EXPECT_EQ(run(sound_op_set_rate, 3), 0);
  }
  ASSERT_EQ(set_rate.count(), 2u);
  for (const FakeCall& k : set_rate.calls()) {
    EXPECT_EQ(k.arg(0), 4u);
    EXPECT_EQ(k.arg(1), 48000u);
  }
  EXPECT_EQ(ramp_add.count(), 0u);
  EXPECT_EQ(set_level.count(), 0u);
  put_cmd(4, kOpRate, 0.0f, {6, 1, 0});
  EXPECT_EQ(run(sound_op_set_rate, 4), -1);
  EXPECT_EQ(set_rate.count(), 2u);
  // Voice 0 is a voice to both.
  set_slot(7, 0);
  put_cmd(5, 10, 0.0f, {7, 55});
  EXPECT_EQ(run(sound_op_set_voice_priority, 5), 0);
  EXPECT_EQ(R32(voice(0) + sv::kPriority), 55u);
  put_cmd(6, kOpRate, 0.0f, {7, 22050, 0});
  EXPECT_EQ(run(sound_op_set_rate, 6), 0);
  ASSERT_EQ(set_rate.count(), 3u);
  EXPECT_EQ(set_rate.calls().back().arg(0), 0u);
}

TEST_F(SoundOpTest, DuckRampsAnOwnedVoiceDown) {
  W32(voice(3) + sv::kOwner, 0x81000000u);  // any owner: not only this player
  W32(voice(3) + sv::kBaseLevel, 100);
  W32(voice(16) + sv::kOwner, 0x81000000u);  // the word past the table looks owned
  W32(voice(16) + sv::kBaseLevel, 100);
  struct Case {
    uint32_t voice, amount;
    float duration;
    int32_t end;  // -1: no ramp
  } cases[] = {
      {3, 30, 0.5f, 70},  {3, 150, 0.5f, 0},   // not below 0
      {3, 30, 0.0f, -1},  {3, 30, -1.0f, -1},  // no positive duration
      {4, 30, 0.5f, -1},                       // unowned
      {16, 30, 0.5f, -1},                      // no such voice
  };
  for (const Case& k : cases) {
    size_t before = ramp_add.count();
    put_cmd(0, kOpDuck, 2.0f, {k.voice, k.amount, f32_bits(k.duration)});
    EXPECT_EQ(run(sound_op_duck_voice, 0), 0) << k.voice << " " << k.amount;
    if (k.end < 0) {
      EXPECT_EQ(ramp_add.count(), before) << k.voice << " " << k.amount;
      continue;
    }
    ASSERT_EQ(ramp_add.count(), before + 1);
    const FakeCall& r = ramp_add.calls().back();
    EXPECT_EQ(r.arg(0), cmd(0));
    EXPECT_EQ(r.arg(1), kPlayer);
    EXPECT_EQ(int32_t(r.arg(2)), k.end);
    EXPECT_EQ(r.arg(3), k.voice);
    EXPECT_EQ(r.farg(0), double(k.duration));
  }
  // A full ramp table goes unnoticed.
  ramp_result = -1;
  put_cmd(0, kOpDuck, 2.0f, {3, 30, f32_bits(0.5f)});
  EXPECT_EQ(run(sound_op_duck_voice, 0), 0);
}

TEST_F(SoundOpTest, UnduckUndoesTheLastEarlierDuckOfTheVoice) {
  W32(voice(3) + sv::kBaseLevel, 20);
  put_cmd(0, kOpDuck, 0.0f, {3, 300, 0});  // an earlier duck of voice 3
  put_cmd(1, kOpDuck, 0.0f, {3, 50, 0});   // the last one
  put_cmd(2, kOpDuck, 0.0f, {4, 90, 0});   // another voice
  put_cmd(3, kOpUnduck, 1.0f, {3, f32_bits(0.0f)});
  EXPECT_EQ(run(sound_op_unduck_voice, 3), 0);  // no duration or owner test
  ASSERT_EQ(ramp_add.count(), 1u);
  EXPECT_EQ(int32_t(ramp_add.call(0).arg(2)), 70);
  EXPECT_EQ(ramp_add.call(0).arg(3), 3u);
  EXPECT_EQ(ramp_add.call(0).farg(0), 0.0);
  // The duck by 300 aims at 255 at most.
  put_cmd(1, 99, 0.0f, {3, 50, 0});
  put_cmd(3, kOpUnduck, 1.0f, {3, f32_bits(0.25f)});
  EXPECT_EQ(run(sound_op_unduck_voice, 3), 0);
  EXPECT_EQ(int32_t(ramp_add.call(1).arg(2)), 255);
  EXPECT_EQ(ramp_add.call(1).farg(0), 0.25);
  // Only commands before the step count.
  put_cmd(5, kOpDuck, 0.0f, {5, 10, 0});
  put_cmd(4, kOpUnduck, 1.0f, {5, 0});
  EXPECT_EQ(run(sound_op_unduck_voice, 4), -1);
  ASSERT_EQ(debug_print_.count(), 1u);
  EXPECT_EQ(debug_print_.call(0).arg(0), kImgOpNoEarlierDuck);
  // A duck of a voice number past the table is found but ramps nothing.
  put_cmd(0, kOpDuck, 0.0f, {20, 10, 0});
  put_cmd(3, kOpUnduck, 1.0f, {20, 0});
  EXPECT_EQ(run(sound_op_unduck_voice, 3), -1);
  put_cmd(0, kOpDuck, 0.0f, {16, 10, 0});  // the first number past the table
  put_cmd(3, kOpUnduck, 1.0f, {16, 0});
  EXPECT_EQ(run(sound_op_unduck_voice, 3), -1);
  EXPECT_EQ(ramp_add.count(), 2u);
}

TEST_F(SoundOpTest, StopVoiceStopsTheSlotsVoice) {
  set_slot(0, 9);
  put_cmd(0, kOpStop, 0.0f, {0});
  EXPECT_EQ(run(sound_op_stop_voice, 0), 0);
  ASSERT_EQ(stop.count(), 1u);
  EXPECT_EQ(stop.call(0).arg(0), 9u);
  for (uint32_t slot : {1u, 16u, 0xFFFFFFFFu}) {
    put_cmd(1, kOpStop, 0.0f, {slot});
    EXPECT_EQ(run(sound_op_stop_voice, 1), 0) << slot;
  }
  EXPECT_EQ(stop.count(), 1u);
  set_slot(2, 0);  // voice 0 is a voice
  put_cmd(2, kOpStop, 0.0f, {2});
  EXPECT_EQ(run(sound_op_stop_voice, 2), 0);
  ASSERT_EQ(stop.count(), 2u);
  EXPECT_EQ(stop.call(1).arg(0), 0u);
}
}  // namespace

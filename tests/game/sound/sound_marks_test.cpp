/*
 * Tests the sound marks and the event ring against a clock the test sets. A mark is a flag with
 * the time it was raised; a take answers 1 if the flag is up and its age is within the window, and
 * lowers the flag either way. The ring is a queue of 1024 words run by a read and a write index,
 * where equal indices mean empty. The fixture supplies the time scale, the window and the no-time
 * value, so the expected times follow from its constants.
 */
#include "game/sound/sound_marks.h"

#include <vector>

#include "sdk/crt/crt.h"
#include "tests/game/sound/sound_fixture.h"

namespace {
using namespace sound_test;
namespace sm = sound::sound_mark;

uint32_t mark_at(uint32_t m) { return sound::kSoundMarkTable + sm::kSize * m; }

using SoundMarksTest = SoundPlayersFixture;

TEST_F(SoundMarksTest, SetStoresTheFlagAndTheSoundTime) {
  set_time(3.25f);
  sound::sound_mark_set(&c, 7u);
  EXPECT_EQ(R32(mark_at(7) + sm::kSet), 1u);
  EXPECT_EQ(RF32(mark_at(7) + sm::kTime), 3.25f);
  sound::sound_mark_set(&c, 2047u);  // the last mark of the table
  EXPECT_EQ(R32(mark_at(2047) + sm::kSet), 1u);
}

TEST_F(SoundMarksTest, TheSoundTimeIsRoundedToSingleBeforeTheScale) {
  // 2^24 + 3 counts: rounded to single it is 2^24 + 4, which the scale 3/4 then makes exact.
  // A product taken before the rounding would be 12582914.25, which rounds to 12582914.
  put_f32(sound::kImgMarkSecondsPerCount, 0.75f);
  // Set directly, since set_time goes through a float, which cannot hold this odd count. Singles
  // are 2 apart here, so 16777219 lies halfway between 16777218 and 16777220, and the tie goes to
  // the even significand, 16777220.
  count_ = (1u << 24) + 3;
  sound::sound_mark_set(&c, 1u);
  EXPECT_EQ(RF32(mark_at(1) + sm::kTime), 12582915.0f);
}

TEST_F(SoundMarksTest, TakeAnswersOnceWithinTheWindow) {
  struct Case {
    const char* what;
    bool set;
    float set_at, take_at;
    int32_t first, second;
  };
  // The window is 0.5 s with its end included: an age of 1.5 - 1.0 still counts, and one clock
  // count more, 1/1024 s, does not.
  const Case cases[] = {
      {"never set", false, 0, 1.0f, 0, 0},
      {"taken at once", true, 1.0f, 1.0f, 1, 0},
      {"taken at the window's end", true, 1.0f, 1.5f, 1, 0},
      {"taken past the window", true, 1.0f, 1.5009765625f, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    crt::memset(&c, sound::kSoundMarkTable, 0, 16 * sm::kSize);
    if (k.set) {
      set_time(k.set_at);
      sound::sound_mark_set(&c, 5u);
    }
    set_time(k.take_at);
    EXPECT_EQ(sound::sound_mark_take(&c, 5u), k.first);
    EXPECT_EQ(sound::sound_mark_take(&c, 5u), k.second);
    EXPECT_EQ(R32(mark_at(5) + sm::kSet), 0u);
  }
}

TEST_F(SoundMarksTest, ATakeLeavesTheNoTimeValueAndSkipsTheClock) {
  set_time(1.0f);
  sound::sound_mark_set(&c, 3u);
  EXPECT_EQ(sound::sound_mark_take(&c, 3u), 1);
  EXPECT_EQ(RF32(mark_at(3) + sm::kTime), -1.0f);
  size_t reads = clock_.count();
  // Set again by hand with the no-time value: the clock is not read and the flag counts.
  put_u32(mark_at(3) + sm::kSet, 1);
  set_time(100.0f);
  // Against a time of -1 the age would be 101 s, far past the window, so the answer 1 shows that
  // the no-time value bypasses the age test.
  EXPECT_EQ(sound::sound_mark_take(&c, 3u), 1);
  EXPECT_EQ(clock_.count(), reads);
}

TEST_F(SoundMarksTest, AStaleMarkKeepsItsTimeAndStaysStale) {
  set_time(1.0f);
  sound::sound_mark_set(&c, 9u);
  set_time(2.0f);
  EXPECT_EQ(sound::sound_mark_take(&c, 9u), 0);
  EXPECT_EQ(RF32(mark_at(9) + sm::kTime), 1.0f);
  // Even with the flag raised again it has run out.
  put_u32(mark_at(9) + sm::kSet, 1);
  // The time is still 1.0, so the age is 1.0 s, over the window; a failed take does not store the
  // no-time value as a successful one does.
  EXPECT_EQ(sound::sound_mark_take(&c, 9u), 0);
  // Set again: it counts.
  sound::sound_mark_set(&c, 9u);
  EXPECT_EQ(sound::sound_mark_take(&c, 9u), 1);
}

TEST_F(SoundMarksTest, ANaNAgeCountsAsWithinTheWindow) {
  put_u32(mark_at(4) + sm::kSet, 1);
  // Ordered comparisons with NaN are false, so refusing on age > window lets this mark through,
  // while accepting on age <= window would not.
  put_u32(mark_at(4) + sm::kTime, 0x7FC00000u);  // NaN
  set_time(50.0f);
  EXPECT_EQ(sound::sound_mark_take(&c, 4u), 1);
  EXPECT_EQ(RF32(mark_at(4) + sm::kTime), -1.0f);
}

TEST_F(SoundMarksTest, MarksPastTheTableAreNeitherSetNorTaken) {
  put_u32(sound::kSoundEventRing, 0xA5A5A5A5u);  // the word just past the mark table
  put_u32(sound::kSoundEventRing + 4, 0x5A5A5A5Au);
  set_time(1.0f);
  sound::sound_mark_set(&c, 2048u);
  sound::sound_mark_set(&c, 0xFFFFu);
  EXPECT_EQ(R32(sound::kSoundEventRing), 0xA5A5A5A5u);
  EXPECT_EQ(R32(sound::kSoundEventRing + 4), 0x5A5A5A5Au);
  EXPECT_EQ(sound::sound_mark_take(&c, 2048u), 0);
  EXPECT_EQ(R32(sound::kSoundEventRing), 0xA5A5A5A5u);
}

TEST_F(SoundMarksTest, ClearEmptiesTheMarksAndTheRing) {
  set_time(1.0f);
  sound::sound_mark_set(&c, 0u);
  sound::sound_mark_set(&c, 2047u);
  for (uint32_t w = 1; w <= 5; ++w) sound::sound_event_push(&c, w);
  // Five pushes do not reach the last ring word, so it is filled by hand to show that the clear
  // covers it.
  put_u32(sound::kSoundEventRing + 4 * 1023, 77);
  put_u32(sound::kSoundEventRing + 4 * 1024, 0xC0FFEEu);  // beyond the ring: kept
  sound::sound_marks_clear(&c);
  EXPECT_EQ(R32(mark_at(0) + sm::kSet), 0u);
  EXPECT_EQ(R32(mark_at(0) + sm::kTime), 0u);
  EXPECT_EQ(R32(mark_at(2047) + sm::kSet), 0u);
  EXPECT_EQ(R32(sound::kSoundEventRing), 0u);
  EXPECT_EQ(R32(sound::kSoundEventRing + 4 * 1023), 0u);
  EXPECT_EQ(R32(sound::kSoundEventRing + 4 * 1024), 0xC0FFEEu);
  EXPECT_EQ(R32(sound::kSoundEventRead), 0u);
  EXPECT_EQ(R32(sound::kSoundEventWrite), 0u);
  uint32_t out = 0x80700000;
  EXPECT_EQ(sound::sound_event_pop(&c, out), -1);
}

TEST_F(SoundMarksTest, TheRingKeepsOrderAndHolds1023Words) {
  const uint32_t out = 0x80700000;
  // One of the 1024 places stays free, since a completely full ring would have equal indices and
  // look empty.
  for (uint32_t w = 1; w <= 1023; ++w) sound::sound_event_push(&c, w * 3);
  for (uint32_t w = 1; w <= 1023; ++w) {
    ASSERT_EQ(sound::sound_event_pop(&c, out), 0) << w;
    ASSERT_EQ(R32(out), w * 3);
  }
  put_u32(out, 0xDEADBEEFu);
  EXPECT_EQ(sound::sound_event_pop(&c, out), -1);
  EXPECT_EQ(R32(out), 0xDEADBEEFu) << "an empty ring leaves the word alone";
}

TEST_F(SoundMarksTest, AFullRingDropsItsOldestWord) {
  const uint32_t out = 0x80700000;
  for (uint32_t w = 1; w <= 1024; ++w) sound::sound_event_push(&c, w);
  // Word 1024 goes in place 1023 and the write index wraps to 0, where it meets the read index;
  // that one moves on to 1, giving up word 1.
  EXPECT_EQ(R32(sound::kSoundEventWrite), 0u);
  EXPECT_EQ(R32(sound::kSoundEventRead), 1u);
  std::vector<uint32_t> got;
  while (sound::sound_event_pop(&c, out) == 0) got.push_back(R32(out));
  ASSERT_EQ(got.size(), 1023u);
  EXPECT_EQ(got.front(), 2u);
  EXPECT_EQ(got.back(), 1024u);
}

TEST_F(SoundMarksTest, TheIndicesWrapAroundTheRing) {
  const uint32_t out = 0x80700000;
  // Equal indices away from 0 are an empty ring too. The three words land in places 1022, 1023 and
  // 0.
  put_u32(sound::kSoundEventRead, 1022);
  put_u32(sound::kSoundEventWrite, 1022);
  for (uint32_t w : {10u, 11u, 12u}) sound::sound_event_push(&c, w);
  EXPECT_EQ(R32(sound::kSoundEventWrite), 1u);
  EXPECT_EQ(R32(sound::kSoundEventRing + 4 * 1023), 11u);
  EXPECT_EQ(R32(sound::kSoundEventRing), 12u);
  for (uint32_t w : {10u, 11u, 12u}) {
    ASSERT_EQ(sound::sound_event_pop(&c, out), 0);
    EXPECT_EQ(R32(out), w);
  }
  EXPECT_EQ(R32(sound::kSoundEventRead), 1u);
}
}  // namespace

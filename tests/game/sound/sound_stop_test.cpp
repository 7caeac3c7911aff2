/*
 * Checks how playing cues are ended and how the driver is paused, on player and voice records
 * written straight into memory. A player names its voices in slots and a voice names its player in
 * an owner word; a stop by mask goes from voice to owner to slots, so the set-up has to fill in
 * both sides. The `stopped` list collects voice numbers in the order their samples stop, which
 * lets a test check order and repeats as well as the set. It grows within a test, so the
 * table-driven tests clear it for each case.
 */
#include "game/sound/sound_stop.h"

#include <algorithm>
#include <vector>

#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "tests/game/sound/sound_fixture.h"

namespace {
using namespace sound_test;

class SoundStopTest : public SoundPlayersFixture {
 protected:
  void SetUp() override {
    SoundPlayersFixture::SetUp();
    // Entry 0 asks for one voice and entry 1 for three, so entry_of(b, 1) is the cue with several
    // voices below.
    b = bank(-1, "bank", {{"one", 1, 1}, {"three", 2, 3}});
  }
  uint32_t b = 0;
};

// The stop goes through bits 0 to 15 in rising order and releases the whole player that owns the
// voice. For 0b111 << 4, bit 4 releases player 1 and frees voices 4, 5 and 6, so bits 5 and 6 find
// owner 0 and nothing stops twice.
TEST_F(SoundStopTest, AMaskStopsTheCurrentHoldersOfItsVoices) {
  struct Case {
    const char* what;
    uint32_t mask;
    std::vector<uint32_t> released;  // player indices
    std::vector<int32_t> stopped;
  };
  const Case cases[] = {
      {"one bit of a three-voice cue stops the whole cue", 1u << 5, {1}, {4, 5, 6}},
      {"all bits of the cue: later bits find the voices free", 0b111u << 4, {1}, {4, 5, 6}},
      {"two cues", (1u << 9) | (1u << 6), {1, 2}, {4, 5, 6, 9}},
      {"a free voice is ignored", 1u << 0, {}, {}},
      {"bits 16 to 31 are not looked at", 0xFFFF0000u, {}, {}},
      {"nothing", 0, {}, {}},
      {"the last voice", 1u << 15, {3}, {15}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    stopped.clear();
    // Each case starts from sixteen free voices. The players set up next take 4, 5, 6, 9 and 15,
    // which leaves voice 0 free for the case that needs a free one.
    for (uint32_t v = 0; v < 16; ++v) put_u32(voice_at(v) + sv::kOwner, 0);
    use_player(player_at(1), entry_of(b, 1), {4, 5, 6});
    use_player(player_at(2), entry_of(b, 0), {9});
    use_player(player_at(3), entry_of(b, 0), {15});
    // The owner word past the voice table names a live player: bit 16 is no voice.
    use_player(player_at(4), entry_of(b, 0));
    put_u32(voice_at(16) + sv::kOwner, player_at(4));
    sound::sound_manager_stop(&c, k.mask);
    for (uint32_t i : {1u, 2u, 3u, 4u}) {
      bool released = std::find(k.released.begin(), k.released.end(), i) != k.released.end();
      EXPECT_EQ(R32(player_at(i) + sp::kEntry) == 0, released) << i;
    }
    EXPECT_EQ(stopped, k.stopped);
    // The owner word must return to 0, or a later stop with the same bit would reach a player that
    // has already ended.
    for (int32_t v : k.stopped) EXPECT_EQ(R32(voice_at(uint32_t(v)) + sv::kOwner), 0u);
  }
}

TEST_F(SoundStopTest, AMaskIsResolvedThroughTheVoicesCurrentOwner) {
  // The first cue's voice 3 was taken by a second cue since: its old mask stops the second cue.
  use_player(player_at(0), entry_of(b, 1), {2, -1, 4});
  // Player 0 has -1 in its middle slot, the sign of a voice it gave up, so bit 3 leads to player 7
  // alone and voices 2 and 4 play on.
  use_player(player_at(7), entry_of(b, 0), {3});
  sound::sound_manager_stop(&c, 1u << 3);
  EXPECT_EQ(R32(player_at(7) + sp::kEntry), 0u);
  EXPECT_EQ(R32(player_at(0) + sp::kEntry), entry_of(b, 1));
  EXPECT_EQ(stopped, (std::vector<int32_t>{3}));
}

// An entry word of 0 is what makes a player free; its slots keep the old voice numbers. The empty
// slot is skipped, and the other two voices stop in slot order, 8 before 2.
TEST_F(SoundStopTest, TheReleaseKeepsTheSlotsAndClearsTheStep) {
  uint32_t p = player_at(4);
  use_player(p, entry_of(b, 1), {-1, 8, 2});
  put_u32(p + sp::kStep, 5);
  put_u32(p + sp::kPending, 0x80540000);
  sound::sound_manager_stop(&c, 1u << 8);
  EXPECT_EQ(R32(p + sp::kEntry), 0u);
  EXPECT_EQ(R32(p + sp::kStep), 0u);
  EXPECT_EQ(slots(p, 3), (std::vector<int32_t>{-1, 8, 2}));
  EXPECT_EQ(stopped, (std::vector<int32_t>{8, 2}));
  EXPECT_EQ(R32(p + sp::kPending), 0x80540000u) << "the rest waits for the next start";
}

// The outcome depends on how many slots are not -1. With {4, 5, 6} two others remain, so the slot
// naming 5 becomes -1 and no sample stops. With {-1, 7} none would remain, so the player is
// released: voice 7 stops and its slot still names it.
TEST_F(SoundStopTest, DropVoiceGivesUpOneVoiceOrEndsAPlayerWithNoOther) {
  struct Case {
    const char* what;
    std::vector<int32_t> held;
    uint32_t voice;
    std::vector<int32_t> slots_after;
    bool released;
    std::vector<int32_t> stopped;
  };
  const Case cases[] = {
      {"one of three", {4, 5, 6}, 5, {4, -1, 6}, false, {}},
      {"the first slot naming it", {4, 5, 5}, 5, {4, -1, 5}, false, {}},
      {"the only voice", {-1, 7}, 7, {-1, 7}, true, {7}},
      {"a voice it does not hold", {4, 5}, 9, {4, 5}, false, {}},
      // The last of the sixteen slots is counted and searched.
      {"the voice in the last slot",
       {4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9},
       9,
       {4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
       false,
       {}},
      {"one more voice in the last slot",
       {4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9},
       4,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9},
       false,
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    stopped.clear();
    uint32_t p = player_at(6);
    use_player(p, entry_of(b, 1), k.held);
    // A count or search that ran one word too far would take this word for a slot. For {4, 5}
    // asked to drop 9, it would find a match here and overwrite it with -1.
    put_u32(p + sp::kPriority, k.voice);  // the word past the slots names the voice
    sound::sound_player_drop_voice(&c, p, k.voice);
    EXPECT_EQ(R32(p + sp::kPriority), k.voice);
    EXPECT_EQ(slots(p, uint32_t(k.slots_after.size())), k.slots_after);
    EXPECT_EQ(R32(p + sp::kEntry) == 0, k.released);
    EXPECT_EQ(stopped, k.stopped);
  }
}

TEST_F(SoundStopTest, DropVoiceOfNoPlayerDoesNothing) {
  sound::sound_player_drop_voice(&c, 0u, 3u);
  EXPECT_TRUE(stopped.empty());
}

TEST_F(SoundStopTest, StopAllReleasesEveryPlayerAndClearsTheMarks) {
  use_player(player_at(0), entry_of(b, 1), {1, 2, 3});
  use_player(player_at(31), entry_of(b, 0), {15});
  // A free player with stale slots from an earlier cue; player 5 keeps the cleared record's
  // zero slots, which name voice 0.
  set_slots(player_at(3), {9});
  // These players get empty slots so that they add nothing to the list. Players 0, 3, 5 and 31 are
  // left out because they supply the expected stops.
  for (uint32_t i : {1u,  2u,  4u,  6u,  7u,  8u,  9u,  10u, 11u, 12u, 13u, 14u, 15u, 16u,
                     17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u, 29u, 30u})
    set_slots(player_at(i), {});
  set_time(1.0f);
  sound::sound_mark_set(&c, 3u);
  sound::sound_event_push(&c, 42u);
  sound::sound_manager_stop_all(&c);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(R32(player_at(i) + sp::kEntry), 0u) << i;
  // The stops follow the player table and do not depend on a player being in use: 1, 2, 3 from
  // player 0, the stale 9 from player 3, sixteen zeros from player 5, then 15 from player 31.
  std::vector<int32_t> want = {1, 2, 3, 9};
  want.insert(want.end(), 16, 0);
  want.push_back(15);
  EXPECT_EQ(stopped, want);
  for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(R32(voice_at(v) + sv::kOwner), 0u);
  EXPECT_EQ(R32(sound::kSoundMarkTable + 3 * 8), 0u);
  // The event 42 pushed before the stop is gone as well, so the pop finds nothing and answers -1.
  EXPECT_EQ(sound::sound_event_pop(&c, 0x80700000u), -1);
}

TEST_F(SoundStopTest, PauseAndResumeAnswerTheDriver) {
  for (int32_t answer : {0, -1}) {
    // The fakes are built anew for each answer, so their counts start at 0. The answer -1 travels
    // as 0xFFFFFFFF and has to come back from the manager as -1.
    Fake pause(sound::sound_driver_pause_all), resume(sound::sound_driver_resume_all);
    pause.returns(uint32_t(answer));
    resume.returns(uint32_t(answer));
    EXPECT_EQ(sound::sound_manager_pause_all(&c), answer);
    EXPECT_EQ(pause.count(), 1u);
    EXPECT_EQ(resume.count(), 0u);
    EXPECT_EQ(sound::sound_manager_resume_all(&c), answer);
    EXPECT_EQ(resume.count(), 1u);
  }
}
}  // namespace

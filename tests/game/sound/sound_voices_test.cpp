/*
 * Checks how starting a cue claims a player and voices, and how the allocator picks those voices.
 * A start finds the bank entry by id, counts the play, fills the first free player, has the
 * allocator take the voices and then makes the first step; it answers a mask of the voices taken.
 * The allocator gets the voice count through the player's entry, so the entry must be set before
 * the call. The start tests put a fake in place of the step, while the allocation tests call the
 * allocator directly on voice tables written by hand.
 */
#include "game/sound/sound_voices.h"

#include <vector>

#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "tests/game/sound/sound_fixture.h"

namespace {
using namespace sound_test;

// Address where the tests put the three floats, 12 bytes, that a positional start copies into its
// voices.
constexpr uint32_t kPosition = 0x80700000;

// Voices held by stand-in players: voice v by `owner_of[v]` (0 = free) at priority prio[v]; the
// stand-in players' start times order them.
struct Holder {
  uint32_t owner_index;  // player table index, or -1u for a free voice
  // Compared unsigned with the priority of the request; a voice with a lower number than the
  // request can be taken from its holder.
  uint32_t priority;
};

// ---- The start --------------------------------------------------------------------------------
class SoundStartTest : public SoundPlayersFixture {
 protected:
  void SetUp() override {
    SoundPlayersFixture::SetUp();
    // The step receives the player in r3 and the step time in f1. The slots are read during the
    // call, because reading them after the start would not show whether the voices were taken
    // before or after the step.
    step_.body([this](Ctx* t) {
      step_player = t->r[3];
      step_time = float(t->f[1][0]);
      step_slots = slots(t->r[3]);
    });
    put_f32(sound::kImgFirstStepTime, 0.125f);  // not zero, so the test sees where it comes from
  }
  // Replaces the step for the whole test, so the player fields checked afterwards are the ones the
  // start itself wrote.
  Fake step_{sound::sound_player_step};
  uint32_t step_player = 0;
  float step_time = 0;
  std::vector<int32_t> step_slots;
};

// Player 0 is in use but holds no voice, so the start takes player 1 and the free run of voices 0
// and 1. The answer 0b11 names those two voices by bit, and the play count rises for the started
// entry alone.
TEST_F(SoundStartTest, FillsTheFirstFreePlayerTakesTheVoicesAndMakesTheFirstStep) {
  uint32_t b = bank(-1, "bank", {{"a", 10, 1}, {"b", 11, 2, 0xFF, 77, {{2, 0.0f}}}});
  use_player(player_at(0), entry_of(b, 0));  // in use
  // Leftovers of an earlier use of the record.
  for (uint32_t o = 0; o < sp::kSize; o += 4) put_u32(player_at(1) + o, 0xABABABABu);
  // The zero entry word marks the record as free. The other words keep the filler, so a field that
  // the start fails to write shows up in the checks below.
  put_u32(player_at(1) + sp::kEntry, 0);
  set_time(2.5f);
  uint32_t mask = sound::sound_player_start(&c, b, 11u, 200u);
  EXPECT_EQ(mask, 0b11u);
  uint32_t p = player_at(1);
  EXPECT_EQ(R32(p + sp::kEntry), entry_of(b, 1));
  EXPECT_EQ(R32(p + sp::kPending), 0u);
  EXPECT_EQ(RF32(p + sp::kStartTime), 2.5f);
  EXPECT_EQ(R32(p + sp::kStep), 0u);
  EXPECT_EQ(slots(p),
            (std::vector<int32_t>{0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(R32(p + sp::kPriority), 77u);
  EXPECT_EQ(R32(p + sp::kLevelScale), 200u);
  for (uint32_t o = sp::kRamps; o < sp::kLevelScale; o += 4) ASSERT_EQ(R32(p + o), 0u) << o;
  EXPECT_EQ(R32(entry_of(b, 1) + se::kPlays), 1u);
  EXPECT_EQ(R32(entry_of(b, 0) + se::kPlays), 0u);
  EXPECT_EQ(R32(voice_at(0) + sv::kOwner), p);
  EXPECT_EQ(R32(voice_at(1) + sv::kPriority), 77u);
  EXPECT_EQ(step_player, p);
  EXPECT_EQ(step_time, 0.125f);
  EXPECT_EQ(step_slots, slots(p)) << "the voices are taken before the first step";
}

TEST_F(SoundStartTest, TheStartTimeIsTheSoundTimeInSingle) {
  put_f32(sound::kImgSecondsPerCount, 0.75f);
  // From 2^24 to 2^25 a float holds even integers only, so 16777219 is a tie and rounds to
  // 16777220; times 0.75 that is 12582915. A product formed in double would be 12582914.25 and end
  // up as 12582914.
  count_ = (1u << 24) + 3;  // rounds to 2^24 + 4 before the scale
  uint32_t b = bank(-1, "bank", {{"a", 1, 0}});
  sound::sound_player_start(&c, b, 1u, 255u);
  EXPECT_EQ(RF32(player_at(0) + sp::kStartTime), 12582915.0f);
}

// Ids may repeat in a bank. The search takes the first match in entry order, so entry 1 plays and
// entry 2, with the same id 5, keeps a count of 0.
TEST_F(SoundStartTest, TheFirstEntryWithTheIdIsStarted) {
  uint32_t b = bank(-1, "bank", {{"a", 4, 0}, {"b", 5, 0}, {"c", 5, 0}});
  sound::sound_player_start(&c, b, 5u, 255u);
  EXPECT_EQ(R32(player_at(0) + sp::kEntry), entry_of(b, 1));
  EXPECT_EQ(R32(entry_of(b, 2) + se::kPlays), 0u);
}

TEST_F(SoundStartTest, NothingStartsWithoutAnEntryOrAFreePlayer) {
  uint32_t b = bank(-1, "bank", {{"a", 4, 1}, {"b", 5, 1}});
  // The used count bounds the search, so id 5 is not found although its record is there.
  put_u32(b + sb::kEntriesUsed, 1);  // the second entry is not in use
  EXPECT_EQ(sound::sound_player_start(&c, b, 5u, 255u), 0u);
  EXPECT_EQ(sound::sound_player_start(&c, b, 99u, 255u), 0u);
  EXPECT_EQ(R32(player_at(0) + sp::kEntry), 0u);
  EXPECT_EQ(R32(entry_of(b, 1) + se::kPlays), 0u);

  // A non-zero entry word in all 32 players leaves none free. The play is counted once the entry
  // is found, before a player is needed, so the count becomes 1 while no step is made and no voice
  // is taken.
  for (uint32_t i = 0; i < 32; ++i) put_u32(player_at(i) + sp::kEntry, entry_of(b, 1));
  EXPECT_EQ(sound::sound_player_start(&c, b, 4u, 255u), 0u);
  EXPECT_EQ(R32(entry_of(b, 0) + se::kPlays), 1u) << "counted though no player was free";
  EXPECT_EQ(step_.count(), 0u);
  for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(R32(voice_at(v) + sv::kOwner), 0u);
}

TEST_F(SoundStartTest, TheLastOfTheThirtyTwoPlayersIsTakenWhenOnlyItIsFree) {
  uint32_t b = bank(-1, "bank", {{"a", 4, 1}, {"b", 5, 1}});
  // Index 31 stays the one free player; a search that ended a record early would answer 0 here.
  const uint32_t last = player_at(sound::kSoundPlayerCount - 1);
  for (uint32_t i = 0; i + 1 < sound::kSoundPlayerCount; ++i)
    put_u32(player_at(i) + sp::kEntry, entry_of(b, 1));
  EXPECT_NE(sound::sound_player_start(&c, b, 4u, 255u), 0u);
  EXPECT_EQ(R32(last + sp::kEntry), entry_of(b, 0));
  EXPECT_EQ(step_player, last);
}

// The player is filled before the allocation, so a failure has to clear its entry word again, or
// player 0 would stay in use without voices. Priority 10 meets sixteen voices at 200 here, so no
// run can be taken.
TEST_F(SoundStartTest, AFailedAllocationGivesThePlayerBack) {
  uint32_t b = bank(-1, "bank", {{"low", 1, 1, 0xFF, 10}, {"high", 2, 1, 0xFF, 200}});
  for (uint32_t v = 0; v < 16; ++v) {
    put_u32(voice_at(v) + sv::kOwner, player_at(20));
    put_u32(voice_at(v) + sv::kPriority, 200);
  }
  put_u32(player_at(20) + sp::kEntry, entry_of(b, 1));
  EXPECT_EQ(sound::sound_player_start(&c, b, 1u, 255u), 0u);
  EXPECT_EQ(R32(player_at(0) + sp::kEntry), 0u);
  EXPECT_EQ(R32(player_at(0) + sp::kStep), 0u);
  EXPECT_EQ(step_.count(), 0u);
  EXPECT_TRUE(stopped.empty()) << "voices already playing are not disturbed";
  for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(R32(voice_at(v) + sv::kOwner), player_at(20));
  EXPECT_EQ(R32(entry_of(b, 0) + se::kPlays), 1u);
}

// The answer 0 does not always mean that nothing started: with no voices to name, the mask is 0
// while the player runs and steps. The start mask of 0 does no harm because the entry asks for no
// voice.
TEST_F(SoundStartTest, AnEntryWithoutVoicesRunsVoicelessAndAnswersZero) {
  uint32_t b = bank(-1, "bank", {{"quiet", 3, 0, 0}});
  EXPECT_EQ(sound::sound_player_start(&c, b, 3u, 255u), 0u);
  EXPECT_EQ(R32(player_at(0) + sp::kEntry), entry_of(b, 0));
  EXPECT_EQ(step_.count(), 1u);
}

TEST_F(SoundStartTest, ThePositionalStartMarksItsVoicesAndCopiesThePosition) {
  put_floats(kPosition, {1.5f, -2.0f, 300.0f});
  // The start mask limits the first voice of a run, not the ones after it. Bit 6 alone is allowed,
  // yet the run of two covers voices 6 and 7, which gives 0b11 << 6.
  uint32_t b = bank(-1, "bank", {{"a", 1, 2, 1u << 6}});
  EXPECT_EQ(sound::sound_player_start_at(&c, b, 1u, 128u, kPosition), 0b11u << 6);
  EXPECT_EQ(R32(player_at(0) + sp::kLevelScale), 128u);
  for (uint32_t v : {6u, 7u}) {
    EXPECT_EQ(R32(voice_at(v) + sv::kPositional), 1u);
    EXPECT_EQ(get_bytes(voice_at(v) + sv::kPosition, 12), get_bytes(kPosition, 12));
  }
  EXPECT_EQ(R32(voice_at(8) + sv::kPositional), 0u);
  EXPECT_EQ(step_.count(), 1u);
}

TEST_F(SoundStartTest, ThePositionalStartFailsLikeThePlainOne) {
  uint32_t b = bank(-1, "bank", {{"a", 1, 1, 0}});  // start mask 0: no candidate
  EXPECT_EQ(sound::sound_player_start_at(&c, b, 1u, 255u, kPosition), 0u);
  EXPECT_EQ(R32(player_at(0) + sp::kEntry), 0u);
  EXPECT_EQ(R32(entry_of(b, 0) + se::kPlays), 1u);
  // No entry has id 2, so this call fails at the entry search. The call above failed later, at the
  // allocation, when the play was already counted.
  EXPECT_EQ(sound::sound_player_start_at(&c, b, 2u, 255u, kPosition), 0u);
}

// ---- The allocation ---------------------------------------------------------------------------
class SoundAllocateTest : public SoundPlayersFixture {
 protected:
  // Voice v held by player index holders[v].owner_index (-1u: free); the holders started at
  // the times given by their index order unless `start_times` says otherwise.
  void hold(const std::vector<Holder>& holders, const std::vector<float>& start_times = {}) {
    // All sixteen voices are written, so no holder carries over from an earlier case; voices past
    // the end of the list become free.
    for (uint32_t v = 0; v < 16; ++v) {
      Holder h = v < holders.size() ? holders[v] : Holder{~0u, 0};
      put_u32(voice_at(v) + sv::kOwner, h.owner_index == ~0u ? 0 : player_at(h.owner_index));
      put_u32(voice_at(v) + sv::kPriority, h.priority);
    }
    // A smaller start time means an older holder. By default the time is the player index, which
    // makes player 0 the oldest.
    for (uint32_t i = 0; i < 32; ++i)
      put_f32(player_at(i) + sp::kStartTime, i < start_times.size() ? start_times[i] : float(i));
  }
  // The allocating player: index 31 with an entry of n voices.
  uint32_t allocating(uint32_t n) {
    // The voice count reaches the allocator through this entry, not as an argument. Index 31 lies
    // outside the holders 0 to 15 that busy() names, so the asking player holds none of the busy
    // voices.
    uint32_t b = bank(-1, "bank", {{"x", 1, n}});
    uint32_t p = player_at(31);
    put_u32(p + sp::kEntry, entry_of(b, 0));
    set_slots(p, {});
    return p;
  }
};

// All 16 voices busy, one holder per voice (player v holds voice v) at the priorities given.
std::vector<Holder> busy(std::vector<uint32_t> prios) {
  // Priorities not listed become 128, equal to the requests in the table below, so busy({}) gives
  // sixteen voices of equal priority.
  std::vector<Holder> out;
  for (uint32_t v = 0; v < 16; ++v) out.push_back({v, v < prios.size() ? prios[v] : 128});
  return out;
}

std::vector<Holder> with_free(std::vector<Holder> h, uint32_t v) {
  h[v] = {~0u, 0};
  return h;
}

// A candidate is a start voice whose mask bit is set and whose run fits, so starts go from 0 to 16
// - n. The first pass wants a run of free voices, the second a run of free or strictly lower ones,
// and the last accepts equal priority. A pass tries all its starts before the next begins, so a
// free voice 15 beats a lower voice 14. In the last pass a single voice comes from the oldest
// holder, a longer run from the first start that fits.
TEST_F(SoundAllocateTest, ThePassesChooseTheRun) {
  struct Case {
    const char* what;
    std::vector<Holder> holders;
    std::vector<float> start_times;
    // n is the voice count of the asking entry; mask has a bit for each voice where a run may
    // start.
    uint32_t n, priority, mask;
    // One bit for each voice taken, or 0 when no run can be had.
    uint32_t expected;
  };
  // Worked case: priorities 128, 100, 128, 100, 10 with n = 2. Nothing is free, and starts 0, 1
  // and 2 each include a 128, so the second pass goes on to start 3, which covers 100 and 10: 0b11
  // << 3. With 0xFFFFFFFF on voice 0, a signed compare would read -1 and take that voice; unsigned
  // it is above 128, so voice 1 is taken.
  const Case cases[] = {
      {"the first free voice", {{0, 128}, {1, 128}}, {}, 1, 128, 0xFFFF, 1u << 2},
      {"a free run of two", {{0, 128}, {~0u, 0}, {2, 128}}, {}, 2, 128, 0xFFFF, 0b11u << 3},
      {"only masked starts", {}, {}, 1, 128, 1u << 5, 1u << 5},
      {"the later voices of a run are not tested against the mask",
       {},
       {},
       3,
       128,
       1u << 2,
       0b111u << 2},
      {"starts at or above 17 - n are never used", {}, {}, 2, 128, 1u << 15, 0},
      {"the last start for one voice", {}, {}, 1, 128, 1u << 15, 1u << 15},
      {"a start mask of 0", {}, {}, 1, 128, 0, 0},
      // The last start, 16 - n, in each pass: an earlier candidate would do in a later pass.
      {"a free voice at the last start before a lower one",
       with_free(busy({128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 10}),
                 15),
       {},
       1,
       128,
       0b11u << 14,
       1u << 15},
      {"a lower voice at the last start before an equal one",
       busy({128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 10}),
       {},
       1,
       128,
       0b11u << 14,
       1u << 15},
      {"equal priority: the oldest holder at the last start",
       busy({}),
       {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 2, 1},
       1,
       128,
       0b11u << 14,
       1u << 15},
      {"two voices at equal priority: the run at the last start",
       busy({128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 200}),
       {},
       2,
       128,
       0b11u << 13,
       0b11u << 14},
      {"equal priority: voice 0 the oldest", busy({}), {}, 1, 128, 0xFFFF, 1u << 0},
      {"a free voice before lower priorities",
       with_free(busy({5, 5, 5, 5}), 9),
       {},
       1,
       128,
       0xFFFF,
       1u << 9},
      {"lower priorities before the oldest",
       busy({128, 128, 128, 90}),
       {0, 0, 0, 7},
       1,
       128,
       0xFFFF,
       1u << 3},
      {"strictly lower priority", busy({128, 128, 127}), {}, 1, 128, 0xFFFF, 1u << 2},
      {"a run of free or lower voices",
       busy({128, 100, 128, 100, 10}),
       {},
       2,
       128,
       0xFFFF,
       0b11u << 3},
      {"equal priority: the oldest holder",
       busy({}),
       {5, 4, 3, 1, 2, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
       1,
       128,
       0xFFFF,
       1u << 3},
      {"equal priority: the oldest among the mask",
       busy({}),
       {5, 4, 3, 1, 2, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
       1,
       128,
       0b110111u,
       1u << 5},
      {"higher priorities are passed over",
       busy({200, 200, 200, 200, 200}),
       {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       1,
       128,
       0xFFFF,
       1u << 5},
      {"priority is compared unsigned",
       busy({0xFFFFFFFFu}),
       {0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
       1,
       128,
       0xFFFF,
       1u << 1},
      {"two voices at equal priority: the first allowed run",
       busy({200, 128, 128, 200, 128}),
       {},
       2,
       128,
       0xFFFF,
       0b11u << 1},
      {"all higher", busy(std::vector<uint32_t>(16, 129)), {}, 1, 128, 0xFFFF, 0},
      {"sixteen voices, all free", {}, {}, 16, 128, 1, 0xFFFF},
      {"sixteen voices need start 0", {}, {}, 16, 128, 0xFFFE, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    hold(k.holders, k.start_times);
    uint32_t p = allocating(k.n);
    EXPECT_EQ(sound::sound_voices_allocate(&c, p, k.priority, k.mask), k.expected);
    // The slots have to name the taken voices in rising order with -1 after them: 0b11 << 3 gives
    // 3, 4 and fourteen times -1. A failure gives -1 in all sixteen.
    std::vector<int32_t> want;
    for (uint32_t v = 0; v < 16; ++v)
      if (k.expected & (1u << v)) want.push_back(int32_t(v));
    want.resize(16, -1);
    EXPECT_EQ(slots(p), want);
    for (uint32_t v = 0; v < 16; ++v) {
      if ((k.expected & (1u << v)) == 0) continue;
      EXPECT_EQ(R32(voice_at(v) + sv::kOwner), p);
      // A taken voice carries the priority of the request, not that of its former holder, because
      // later allocations compare against this word.
      EXPECT_EQ(R32(voice_at(v) + sv::kPriority), k.priority);
    }
  }
}

TEST_F(SoundAllocateTest, TheWordsPastTheVoiceTableAreNoVoice) {
  // A live-looking record past the last voice, older and lower than any: a mask with bits past
  // the sixteenth must not make it a candidate.
  hold(busy({}), {});
  // Priority 0 would win the pass for lower voices, and start time -100 the one for the oldest
  // holder. The expected voice 0 belongs to player 0, whose start time 0 is the oldest in the real
  // table.
  const uint32_t past = voice_at(16);
  put_u32(past + sv::kOwner, player_at(20));
  put_u32(past + sv::kPriority, 0);
  put_f32(player_at(20) + sp::kStartTime, -100.0f);
  uint32_t p = allocating(1);
  EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 0xFFFFFFFFu), 1u << 0);
  EXPECT_EQ(R32(past + sv::kOwner), player_at(20));
  EXPECT_EQ(R32(past + sv::kPriority), 0u);
}

// Voices 2 and 3 are allowed and both holders started at 3.0. A later candidate has to be strictly
// older to win, so the tie stays with voice 2.
TEST_F(SoundAllocateTest, EqualStartTimesKeepTheLowerVoice) {
  hold(busy({}), std::vector<float>(16, 3.0f));
  uint32_t p = allocating(1);
  EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 0b1100u), 1u << 2);
}

TEST_F(SoundAllocateTest, AFailureMarksTheFirstSlotsEmpty) {
  hold(busy(std::vector<uint32_t>(16, 255)));
  uint32_t p = allocating(3);
  set_slots(p, {4, 5, 6, 7});
  EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 0xFFFF), 0u);
  // The entry asks for three voices, so the failure writes -1 to slots 0 to 2. Slot 3 is past that
  // count and keeps its 7; the -1 in slot 4 comes from set_slots.
  EXPECT_EQ(slots(p, 5), (std::vector<int32_t>{-1, -1, -1, 7, -1}));
}

TEST_F(SoundAllocateTest, MoreVoicesThanThereAreFail) {
  hold({});
  // The last start is 16 - n, which for 17 wraps to 0xFFFFFFFF in unsigned arithmetic. With a full
  // start mask, an unchecked bound would let a run reach past the voice table.
  for (uint32_t n : {17u, 18u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(n);
    uint32_t p = allocating(n);
    // This word directly follows the sixteen slots, so emptying 17 slots without a cap would turn
    // the 128 into -1.
    put_u32(p + sp::kPriority, 128);
    EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(slots(p), std::vector<int32_t>(16, -1));
    EXPECT_EQ(R32(p + sp::kPriority), 128u) << "nothing past the slots is written";
    for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(R32(voice_at(v) + sv::kOwner), 0u);
  }
}

// A count of zero answers 0 with or without start bits. A failed allocation answers the same, so
// the entry's voice count is what tells the two apart.
TEST_F(SoundAllocateTest, NoVoicesTakeNothing) {
  hold({});
  uint32_t p = allocating(0);
  EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 0xFFFF), 0u);
  EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 0), 0u);
  for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(R32(voice_at(v) + sv::kOwner), 0u);
}

// Voices 1 and 2 belong to players 4 and 5 at priority 10, below the request's 128, and voice 3 is
// free, so the run starting at 1 is taken in the second pass. The drop is called once for each
// voice in rising order, even for the free one, which relies on the drop doing nothing for player
// 0.
TEST_F(SoundAllocateTest, ThePreviousHolderGivesEachVoiceUp) {
  Fake drop(sound::sound_player_drop_voice);
  hold({{~0u, 0}, {4, 10}, {5, 10}, {~0u, 0}}, {});
  uint32_t p = allocating(3);
  put_u32(voice_at(3) + sv::kOwner, 0);
  EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 1u << 1), 0b111u << 1);
  ASSERT_EQ(drop.count(), 3u);
  EXPECT_EQ(drop.call(0).arg(0), player_at(4));
  EXPECT_EQ(drop.call(0).arg(1), 1u);
  EXPECT_EQ(drop.call(1).arg(0), player_at(5));
  EXPECT_EQ(drop.call(1).arg(1), 2u);
  EXPECT_EQ(drop.call(2).arg(0), 0u) << "a free voice passes an owner of 0";
  EXPECT_EQ(drop.call(2).arg(1), 3u);
}

TEST_F(SoundAllocateTest, TakingAVoiceFromAPlayerWithOthersLeavesItRunning) {
  uint32_t b = bank(-1, "bank", {{"old", 1, 2}});
  hold({});
  uint32_t old = player_at(2);
  use_player(old, entry_of(b, 0), {0, 1});
  // Priority 1 is below the request's 128, so both voices can be taken; the start mask then
  // decides which of them goes first.
  put_u32(voice_at(0) + sv::kPriority, 1);
  put_u32(voice_at(1) + sv::kPriority, 1);
  uint32_t p = allocating(1);
  EXPECT_EQ(sound::sound_voices_allocate(&c, p, 128u, 1u << 1), 1u << 1);
  EXPECT_EQ(R32(old + sp::kEntry), entry_of(b, 0));
  EXPECT_EQ(slots(old, 2), (std::vector<int32_t>{0, -1}));
  EXPECT_TRUE(stopped.empty());
  // Its last voice too: it ends at once, and its voice's sample stops.
  uint32_t q = player_at(30);
  // Sharing the entry of p gives q a count of one voice as well.
  put_u32(q + sp::kEntry, R32(p + sp::kEntry));
  set_slots(q, {});
  EXPECT_EQ(sound::sound_voices_allocate(&c, q, 128u, 1u << 0), 1u << 0);
  EXPECT_EQ(R32(old + sp::kEntry), 0u);
  EXPECT_EQ(stopped, (std::vector<int32_t>{0}));
  // Ending the old player clears the owner word of its voice, so the new owner has to be written
  // after the drop. In the other order voice 0 would look free while a slot of q names it.
  EXPECT_EQ(R32(voice_at(0) + sv::kOwner), q) << "owned by the new player after the release";
}

TEST_F(SoundAllocateTest, APlainAllocationLeavesAPositionalVoicePositional) {
  hold({});
  put_floats(kPosition, {7.0f, 8.0f, 9.0f});
  uint32_t p = allocating(1);
  EXPECT_EQ(sound::sound_voices_allocate_at(&c, p, 128u, 1u << 4, kPosition), 1u << 4);
  // Clearing the owner word frees the voice without running a release. The plain allocation then
  // takes it but leaves the positional flag and the position alone, so both outlive the player
  // that set them.
  put_u32(voice_at(4) + sv::kOwner, 0);
  uint32_t q = player_at(30);
  put_u32(q + sp::kEntry, R32(p + sp::kEntry));
  EXPECT_EQ(sound::sound_voices_allocate(&c, q, 128u, 1u << 4), 1u << 4);
  EXPECT_EQ(R32(voice_at(4) + sv::kPositional), 1u);
  EXPECT_EQ(RF32(voice_at(4) + sv::kPosition + 8), 9.0f);
}

// Voice 2 at priority 20 is the one voice below 128 among sixteen, as no voice is free after voice
// 3 only if the rest are busy, which busy() ensures. The flag is set on the taken voice, and its
// neighbour 3 keeps 0.
TEST_F(SoundAllocateTest, ThePositionalAllocationChoosesAsThePlainOne) {
  hold(busy({128, 128, 20, 128}), {});
  put_floats(kPosition, {1.0f, 2.0f, 3.0f});
  uint32_t p = allocating(1);
  EXPECT_EQ(sound::sound_voices_allocate_at(&c, p, 128u, 0xFFFF, kPosition), 1u << 2);
  EXPECT_EQ(slot(p, 0), 2);
  EXPECT_EQ(R32(voice_at(2) + sv::kOwner), p);
  EXPECT_EQ(R32(voice_at(2) + sv::kPositional), 1u);
  EXPECT_EQ(R32(voice_at(3) + sv::kPositional), 0u);
  EXPECT_EQ(RF32(voice_at(2) + sv::kPosition), 1.0f);
}
}  // namespace

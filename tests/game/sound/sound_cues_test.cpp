/*
 * Tests the routines that turn a bank name and a cue, given by name or by id, into one start call.
 * Banks are laid out in numbered slots, and the two start routines are faked, so no voice is
 * needed: a fake records the bank, id, scale and position it was handed and answers from a table
 * the test can set. A test then compares the recorded list with the exact starts it expects, which
 * catches extra starts as well as missing ones. Debug prints are counted too, because only the
 * routines that take an id report a missing bank.
 */
#include "game/sound/sound_cues.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "game/sound/sound_definitions.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "tests/game/sound/sound_fixture.h"

namespace {
using namespace sound_test;

// Compared only as a number here: the faked start stores the register and reads nothing at this
// address.
constexpr uint32_t kPosition = 0x80700000;

// The starts faked: each records (bank, cue id, scale, position) and answers `mask_for(id)`.
class SoundCuesTest : public SoundPlayersFixture {
 protected:
  // A plain start is stored with position 0 and `positional` false, so it stays distinct from a
  // positional start that was handed a position of 0.
  struct Start {
    uint32_t bank, id, scale, position;
    bool positional;
    bool operator==(const Start&) const = default;
  };
  // The arguments arrive in r3 to r6 and the result leaves in r3, so a start has to be recorded
  // before the answer overwrites the bank.
  void SetUp() override {
    SoundPlayersFixture::SetUp();
    start_.body([this](Ctx* t) {
      starts.push_back({t->r[3], t->r[4], t->r[5], 0, false});
      t->r[3] = answer(t->r[3], t->r[4]);
    });
    start_at_.body([this](Ctx* t) {
      starts.push_back({t->r[3], t->r[4], t->r[5], t->r[6], true});
      t->r[3] = answer(t->r[3], t->r[4]);
    });
  }
  // The first matching row of `masks` wins. Without one the answer is 0x10, which is not 0, so a
  // test that sets no masks sees its starts succeed.
  uint32_t answer(uint32_t b, uint32_t id) const {
    for (const auto& [bank, cue, mask] : masks)
      if (bank == b && cue == id) return mask;
    return 0x10;
  }
  std::vector<Start> starts;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> masks;  // (bank, id, answer)
  Fake start_{sound::sound_player_start};
  Fake start_at_{sound::sound_player_start_at};
  Fake report_{sys::debug_print};
};

// Both banks have a "shot", with ids 1 and 9. Starting 9 shows that the cue was looked up in the
// named bank, and that the id was passed rather than the entry's index, 1.
TEST_F(SoundCuesTest, ByNameFindsTheBankAndTheCueAndStartsItsId) {
  bank(0, "other", {{"shot", 1}});
  uint32_t b = bank(2, "weapons", {{"reload", 7}, {"shot", 9}});
  EXPECT_EQ(sound::sound_manager_find_cue(&c, name("weapons"), name("shot"), 200u), 0x10u);
  EXPECT_EQ(starts, (std::vector<Start>{{b, 9, 200, 0, false}}));
  EXPECT_EQ(report_.count(), 0u);
}

TEST_F(SoundCuesTest, TheKeysAreBuiltWithTagZeroInTheCallersFrame) {
  bank(0, "weapons", {{"shot", 9}});
  uint32_t sp_before = c.r[1];
  sound::sound_manager_find_cue(&c, name("weapons"), name("shot"), 255u);
  ASSERT_EQ(name_key_.count(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Argument 0 is where the key is written, 1 the tag and 2 the text. The key must lie below the
    // r1 seen on entry, by 64 bytes at most, and r1 must be restored afterwards.
    EXPECT_EQ(name_key_.call(i).arg(1), 0u);
    EXPECT_LT(name_key_.call(i).arg(0), sp_before);
    EXPECT_GE(name_key_.call(i).arg(0), sp_before - 64);
  }
  EXPECT_EQ(get_str(name_key_.call(0).arg(2)), "weapons");
  EXPECT_EQ(get_str(name_key_.call(1).arg(2)), "shot");
  EXPECT_EQ(c.r[1], sp_before);
}

TEST_F(SoundCuesTest, LookupEdges) {
  struct Case {
    const char* what;
    const char* bank_name;
    const char* cue_name;
    size_t expected_start;  // index into the banks below, or -1 for no start
    uint32_t expected_id;
  };
  // Slot 1: "alpha" (cues dup twice, "same" twice with ids 5 and 5), slot 3: "alpha" again (a
  // later slot, same key), slot 4: "alphabet" and "alphabetical" share the 8-byte key, slot 6:
  // an empty bank.
  uint32_t a = bank(1, "alpha", {{"dup", 3}, {"dup", 4}, {"same", 5}, {"other", 6}, {"same2", 5}});
  bank(3, "alpha", {{"late", 8}});
  uint32_t ab = bank(4, "alphabet", {{"x", 11}});
  uint32_t empty = bank(6, "empty", {{"ghost", 12}});
  // The "ghost" record stays in memory and only the count drops to 0, so a search that ignored the
  // count would still find it.
  put_u32(empty + sb::kEntriesUsed, 0);
  const uint32_t banks[] = {a, ab};
  // "late" exists only in slot 3, whose bank has the same key as slot 1. The search settles on
  // slot 1 and does not try the later bank when the cue is missing there.
  const Case cases[] = {
      {"the first of two equal names", "alpha", "dup", 0, 3},
      {"the lower of two banks with one key", "alpha", "late", ~size_t(0), 0},
      {"names with one key are one bank", "alphabetical", "x", 1, 11},
      {"a bank that is not loaded", "beta", "dup", ~size_t(0), 0},
      {"a cue the bank does not have", "alpha", "missing", ~size_t(0), 0},
      {"an entry count of 0 yields no cue", "empty", "ghost", ~size_t(0), 0},
      {"a duplicate id is started by id", "alpha", "same2", 0, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    starts.clear();
    uint32_t got = sound::sound_manager_play_cue(&c, name(k.bank_name), name(k.cue_name));
    if (k.expected_start == ~size_t(0)) {
      EXPECT_EQ(got, 0u);
      EXPECT_TRUE(starts.empty());
    } else {
      EXPECT_EQ(got, 0x10u);
      EXPECT_EQ(starts,
                (std::vector<Start>{{banks[k.expected_start], k.expected_id, 255, 0, false}}));
    }
  }
  EXPECT_EQ(report_.count(), 0u) << "the name-based routines print nothing";
}

TEST_F(SoundCuesTest, EmptySlotsArePassedOver) {
  uint32_t b = bank(31, "last", {{"cue", 2}});
  EXPECT_EQ(sound::sound_manager_play_cue(&c, name("last"), name("cue")), 0x10u);
  EXPECT_EQ(starts, (std::vector<Start>{{b, 2, 255, 0, false}}));
}

TEST_F(SoundCuesTest, TheStartsResultIsReturnedUnchanged) {
  uint32_t b = bank(0, "bank", {{"cue", 2}});
  // A mask of 0 comes back although the cue was found, so a caller cannot tell a start that gave
  // nothing from a failed lookup.
  for (uint32_t mask : {0u, 1u, 0xFFFFu, 0x8000u}) {
    masks = {{b, 2, mask}};
    EXPECT_EQ(sound::sound_manager_play_cue(&c, name("bank"), name("cue")), mask);
    EXPECT_EQ(sound::sound_manager_play_cue_id(&c, name("bank"), 2u), mask);
    EXPECT_EQ(sound::sound_manager_play_cue_at(&c, name("bank"), name("cue"), kPosition), mask);
    EXPECT_EQ(sound::sound_manager_play_cue_id_at(&c, name("bank"), 2u, kPosition), mask);
  }
}

TEST_F(SoundCuesTest, ByIdPassesTheIdOnAndReportsAMissingBank) {
  uint32_t b = bank(5, "bank", {{"cue", 2}});
  // The bank holds only id 2, yet 77 and 78 reach the start: these routines do not check the id
  // against the bank's entries.
  EXPECT_EQ(sound::sound_manager_play_cue_id_scaled(&c, name("bank"), 77u, 40u), 0x10u);
  EXPECT_EQ(sound::sound_manager_play_cue_id_at_scaled(&c, name("bank"), 78u, 41u, kPosition),
            0x10u);
  EXPECT_EQ(starts, (std::vector<Start>{{b, 77, 40, 0, false}, {b, 78, 41, kPosition, true}}));
  EXPECT_EQ(report_.count(), 0u);
  EXPECT_EQ(name_key_.count(), 2u) << "no cue key for the id routines";

  starts.clear();
  uint32_t missing = name("nowhere");
  EXPECT_EQ(sound::sound_manager_play_cue_id_scaled(&c, missing, 2u, 255u), 0u);
  EXPECT_EQ(sound::sound_manager_play_cue_id_at_scaled(&c, missing, 2u, 255u, kPosition), 0u);
  EXPECT_TRUE(starts.empty());
  ASSERT_EQ(report_.count(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(report_.call(i).arg(0), sound::kFmtBankMissing);
    // The report is handed the caller's own name address, not the address of a copy.
    EXPECT_EQ(report_.call(i).arg(1), missing);
  }
}

TEST_F(SoundCuesTest, PositionalByNameStartsAtThePosition) {
  uint32_t b = bank(0, "bank", {{"cue", 2}});
  EXPECT_EQ(sound::sound_manager_play_cue_at_scaled(&c, name("bank"), name("cue"), 90u, kPosition),
            0x10u);
  EXPECT_EQ(sound::sound_manager_play_cue_at_scaled(&c, name("bank"), name("no"), 90u, kPosition),
            0u);
  EXPECT_EQ(sound::sound_manager_play_cue_at_scaled(&c, name("none"), name("cue"), 90u, kPosition),
            0u);
  // Only the first of the three calls may start anything. A missing cue and a missing bank both
  // give 0 without a print.
  EXPECT_EQ(starts, (std::vector<Start>{{b, 2, 90, kPosition, true}}));
  EXPECT_EQ(report_.count(), 0u);
}

// The added scale of 255 goes before the position, so in the positional variants the position
// moves up one register, for example from r5 to r6 in play_cue_at.
TEST_F(SoundCuesTest, ThePlainEntriesAddTheFullLevelScale) {
  struct Case {
    const char* what;
    std::function<uint32_t()> call;
    uint32_t callee;
    std::vector<uint32_t> args;  // r3.. of the callee
  };
  uint32_t bn = name("bank"), cn = name("cue");
  const Case cases[] = {
      {"play_cue",
       [&] { return sound::sound_manager_play_cue(&c, bn, cn); },
       sound::sound_manager_find_cue,
       {bn, cn, 255}},
      {"play_cue_id",
       [&] { return sound::sound_manager_play_cue_id(&c, bn, 9u); },
       sound::sound_manager_play_cue_id_scaled,
       {bn, 9, 255}},
      {"play_cue_at",
       [&] { return sound::sound_manager_play_cue_at(&c, bn, cn, kPosition); },
       sound::sound_manager_play_cue_at_scaled,
       {bn, cn, 255, kPosition}},
      {"play_cue_id_at",
       [&] { return sound::sound_manager_play_cue_id_at(&c, bn, 9u, kPosition); },
       sound::sound_manager_play_cue_id_at_scaled,
       {bn, 9, 255, kPosition}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fake callee(k.callee);
    // No faked start answers 0xBEEF here, so getting it back shows that the callee's result is
    // passed on unchanged.
    callee.returns(0xBEEF);
    EXPECT_EQ(k.call(), 0xBEEFu);
    ASSERT_EQ(callee.count(), 1u);
    for (size_t i = 0; i < k.args.size(); ++i) EXPECT_EQ(callee.call(0).arg(int(i)), k.args[i]);
  }
}

// Slot 2 lacks "boom" and is passed over, and slot 9 is not reached once slot 5 answers 0x40.
TEST_F(SoundCuesTest, AnyBankStartsTheCueInTheFirstBankWhereItStarts) {
  uint32_t b0 = bank(0, "first", {{"boom", 1}});
  uint32_t b2 = bank(2, "second", {{"other", 2}});
  uint32_t b5 = bank(5, "third", {{"boom", 3}, {"boom", 4}});
  uint32_t b9 = bank(9, "fourth", {{"boom", 5}});
  // The first bank's start answers 0 (no voice free, or a voiceless cue): the search goes on.
  masks = {{b0, 1, 0}, {b5, 3, 0x40}};
  EXPECT_EQ(sound::sound_manager_play_cue_any_bank(&c, name("boom")), 0x40u);
  EXPECT_EQ(starts, (std::vector<Start>{{b0, 1, 255, 0, false}, {b5, 3, 255, 0, false}}));
  EXPECT_EQ(name_key_.count(), 1u) << "the cue's key is built once";
  (void)b2;

  starts.clear();
  // With every start answering 0 the search runs through slots 0, 5 and 9 and returns 0. Slot 5's
  // second "boom", id 4, is not tried even then: a bank gets one attempt, with its first match.
  masks = {{b0, 1, 0}, {b5, 3, 0}, {b9, 5, 0}};
  EXPECT_EQ(sound::sound_manager_play_cue_any_bank(&c, name("boom")), 0u);
  EXPECT_EQ(starts, (std::vector<Start>{
                        {b0, 1, 255, 0, false}, {b5, 3, 255, 0, false}, {b9, 5, 255, 0, false}}));
  // A cue only in the bank of the last of the 32 slots.
  uint32_t last = bank(int32_t(sound::kSoundBankSlots - 1), "last", {{"echo", 6}});
  starts.clear();
  masks = {{last, 6, 0x80}};
  EXPECT_EQ(sound::sound_manager_play_cue_any_bank(&c, name("echo")), 0x80u);
  EXPECT_EQ(starts, (std::vector<Start>{{last, 6, 255, 0, false}}));
  starts.clear();
  // A cue that no bank has gives the same 0 as one whose starts all failed; only the empty start
  // list tells them apart.
  EXPECT_EQ(sound::sound_manager_play_cue_any_bank(&c, name("silence")), 0u);
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(report_.count(), 0u);
}
}  // namespace

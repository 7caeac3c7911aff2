#include "game/frontend/save_block.h"

#include <vector>

#include "game/effects/particle_system.h"
#include "game/effects/status_display.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/stage_table.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace frontend;
namespace sb = frontend::save_block;
namespace gs = flow::game_settings;
namespace gr = flow::game_record;

constexpr uint32_t kLive = flow::kGameSettings;

uint32_t status(uint32_t e) { return kSaveBlock + sb::kEntryStatus + 4 * e; }
uint32_t flag(uint32_t f) { return kSaveBlock + sb::kUnlockFlags + 4 * f; }
// The statistics block of entry e under the test's pairs (e -> group e / 3, sub-group e % 3).
uint32_t stats(uint32_t e) {
  return scenes::kGameStats + scenes::game_stats::kBlocks + scenes::game_stats::kBlockSize * e;
}
uint32_t completion(uint32_t e, uint32_t k) {
  return stats(e) + scenes::stats_block::kActiveFrames + 4 * k;
}
uint32_t kind_count(uint32_t e, uint32_t m, uint32_t k) {
  return stats(e) + scenes::stats_block::kEventCounts + 12 * m + 4 * k;
}
std::vector<int32_t> statuses() {
  std::vector<int32_t> v;
  for (uint32_t e = 0; e < sb::kEntryCount; ++e) v.push_back(RS32(status(e)));
  return v;
}
std::vector<uint32_t> flags() {
  std::vector<uint32_t> v;
  for (uint32_t f = 0; f < sb::kFlagCount; ++f) v.push_back(R32(flag(f)));
  return v;
}

class SaveBlockTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Every copy of the entry pairs: entry e is group e / 3, sub-group e % 3 (statistics block e).
    for (uint32_t table : {kEntryPairsCollect, kEntryPairsCheck, kEntryPairsRestore})
      for (uint32_t e = 0; e < sb::kEntryCount; ++e) put_words(table + 8 * e, {e / 3, e % 3});
    for (uint32_t e = 0; e < 12; ++e) set_unlock(e, {0, 0, 0});
    for (uint32_t e = 0; e < sb::kEntryCount; ++e) set_prerequisites(e, {-1, -1, -1});
  }
  // The flag index of each kind of entry e's block.
  static void set_unlock(uint32_t e, std::vector<uint32_t> by_kind) {
    for (uint32_t k = 0; k < 3; ++k)
      put_u32(scenes::kStageListGrid + 36 * (e / 3) + 12 * (e % 3) + 4 * k, by_kind[k]);
  }
  static void set_prerequisites(uint32_t e, std::vector<int32_t> r) {
    for (uint32_t i = 0; i < 3; ++i) put_u32(kEntryPrerequisites + 12 * e + 4 * i, uint32_t(r[i]));
  }
};

// ---- Defaults and settings ----

TEST_F(SaveBlockTest, DefaultsResetTheBlockAndTheLiveRecordsInOrder) {
  for (uint32_t i = 0; i < sb::kSize; i += 4) put_u32(kSaveBlock + i, 0xA5A5A5A5u);
  for (uint32_t off : {gs::kProgress, gs::kLevelA, gs::kLevelB}) put_u32(kLive + off, 77);
  put_u32(flow::kPartnerSetting, 9);
  put_u8(flow::kGameRecord + gr::kPartnerStarted, 9);
  put_u16(flow::kGameRecord + gr::kCounter, 999);
  // The followers of setting A find the live word already written, the block already cleared.
  std::vector<uint32_t> seen;
  Fake names(pools::name_records_reset, [&](Ctx*) { seen.push_back(R32(kSaveBlock)); });
  Fake clear(scenes::game_records_clear);
  Fake kinds(effects::particle_kinds_apply_setting,
             [&](Ctx*) { seen.push_back(R32(kLive + gs::kProgress)); });
  Fake names_b(effects::status_display_select_names,
               [&](Ctx*) { seen.push_back(R32(kSaveBlock + sb::kSettingA)); });

  save_reset_defaults(&c);

  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{pools::name_records_reset, scenes::game_records_clear,
                                   effects::particle_kinds_apply_setting,
                                   effects::status_display_select_names}));
  EXPECT_EQ(seen, (std::vector<uint32_t>{0xA5A5A5A5u, 5, 2}));
  // The header word by word, then the rest of the block.
  std::vector<uint32_t> header;
  for (uint32_t off = 0; off < sb::kHeaderSize; off += 4) header.push_back(R32(kSaveBlock + off));
  std::vector<uint32_t> expected(sb::kHeaderSize / 4, 0);
  expected[sb::kVersion / 4] = 11;
  expected[sb::kStartCount / 4] = 30;
  expected[sb::kStoredCount / 4] = 30;
  expected[sb::kSettingA / 4] = 2;
  expected[sb::kSettingB / 4] = 1;
  EXPECT_EQ(header, expected);
  EXPECT_EQ(get_bytes(kSaveBlock + sb::kNameRecordsCopy, sb::kSize - sb::kHeaderSize),
            std::vector<uint8_t>(sb::kSize - sb::kHeaderSize, 0));
  EXPECT_EQ(R32(kSaveBlock + sb::kSize), 0u) << "nothing past the block";
  EXPECT_EQ(R32(kLive + gs::kProgress), 5u);
  EXPECT_EQ(R32(kLive + gs::kLevelA), 4u);
  EXPECT_EQ(R32(kLive + gs::kLevelB), 4u);
  EXPECT_EQ(R32(flow::kPartnerSetting), 0u);
  EXPECT_EQ(R8(flow::kGameRecord + gr::kPartnerStarted), 0u);
  EXPECT_EQ(R16(flow::kGameRecord + gr::kCounter), 30u);
}

TEST_F(SaveBlockTest, SettingsStoreTheirValueAndSetTheLiveWords) {
  Fake kinds(effects::particle_kinds_apply_setting), names(effects::status_display_select_names);
  struct Case {
    int32_t value;
    uint32_t a_live, b_live;  // 77: left as it was
  };
  for (const Case& k : {Case{0, 0, 2}, Case{1, 3, 4}, Case{2, 5, 6}, Case{3, 77, 8},
                        Case{4, 77, 77}, Case{7, 77, 77}, Case{-1, 77, 77}}) {
    SCOPED_TRACE(k.value);
    for (uint32_t off : {gs::kProgress, gs::kLevelA, gs::kLevelB}) put_u32(kLive + off, 77);
    const size_t followed = kinds.count();
    save_setting_a_apply(&c, k.value);
    save_setting_apply(&c, k.value);
    EXPECT_EQ(RS32(kSaveBlock + sb::kSettingA), k.value);
    EXPECT_EQ(RS32(kSaveBlock + sb::kSettingB), k.value);
    EXPECT_EQ(R32(kLive + gs::kProgress), k.a_live);
    EXPECT_EQ(R32(kLive + gs::kLevelA), k.b_live);
    EXPECT_EQ(R32(kLive + gs::kLevelB), k.b_live);
    EXPECT_EQ(kinds.count(), followed + 1) << "the particle kinds follow setting A";
    EXPECT_EQ(names.count(), kinds.count()) << "and so does the status display";
  }
}

TEST_F(SaveBlockTest, SettingCGoesToTheLiveWordAndTheGameRecordOnly) {
  put_u32(kSaveBlock + sb::kSettingC, 5);
  setting_c_apply(&c, 0x12340101);
  EXPECT_EQ(R32(flow::kPartnerSetting), 0x12340101u);
  EXPECT_EQ(R8(flow::kGameRecord + gr::kPartnerStarted), 0x01u);
  EXPECT_EQ(R32(kSaveBlock + sb::kSettingC), 5u);
}

// ---- Progress from and to the statistics ----

TEST_F(SaveBlockTest, CollectSetsTheFlagsOfNonZeroKindCountersAndNeverClearsOne) {
  set_unlock(2, {3, 5, 7});
  set_unlock(6, {1, 1, 9});
  put_u32(kind_count(2, 0, 1), 4);  // entry 2, slot 0, kind 1 -> flag 5
  put_u32(kind_count(2, 2, 2), 1);  // slot 2, kind 2 -> flag 7
  put_u32(kind_count(6, 1, 0), 1);  // entry 6 kind 0 -> flag 1
  put_u32(kind_count(9, 0, 0), 1);  // entry 9 kind 0 -> flag 0
  put_u32(flag(10), 1);             // set before: stays
  // The word after entry 2's slot 2 (the next block's first) is no slot 3.
  put_u32(kind_count(2, 3, 0), 1);
  save_block_collect_records(&c);
  EXPECT_EQ(flags(), (std::vector<uint32_t>{1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1}));
  // Counters of blocks that no entry names are not looked at, nor the pair after the ten (the
  // first of the next table) that names one.
  put_u32(stats(11) + scenes::stats_block::kEventCounts, 1);
  set_unlock(11, {8, 8, 8});
  put_words(kEntryPairsCollect + 8 * sb::kEntryCount, {11 / 3, 11 % 3});
  save_block_collect_records(&c);
  EXPECT_EQ(R32(flag(8)), 0u);
}

TEST_F(SaveBlockTest, CollectWithEverythingUnlockedSetsAllElevenFlags) {
  put_u8(flow::kAllUnlockedFlag, 1);
  save_block_collect_records(&c);
  EXPECT_EQ(flags(), std::vector<uint32_t>(11, 1));
  EXPECT_EQ(R32(flag(11)), 0u) << "nothing past the flags";
}

TEST_F(SaveBlockTest, CheckCompletesLocksAndPassesLocksUpward) {
  struct Case {
    const char* what;
    std::vector<uint32_t> done;  // entries with a completion counter set
    uint8_t all_unlocked;
    std::vector<int32_t> expected;
    uint32_t all_completed;
  };
  // Prerequisites: 1 <- 0; 2 <- 1; 3 <- 5 (higher index); 5 <- 4; 8 <- 0, 7; the last entry,
  // 9 <- 8.
  const std::vector<Case> cases = {
      {"nothing done", {}, 0, {0, -1, -1, -1, 0, -1, 0, 0, -1, -1}, 0},
      // 5 is done but locked in the same call; 3 judged 5 by its completion before that.
      {"a chain", {0, 1, 3, 5}, 0, {1, 1, 0, 1, 0, -1, 0, 0, -1, -1}, 0},
      {"all done", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1},
      {"all unlocked", {2}, 1, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  set_prerequisites(1, {0, -1, -1});
  set_prerequisites(2, {-1, 1, -1});
  set_prerequisites(3, {5, -1, -1});
  set_prerequisites(5, {-1, -1, 4});
  set_prerequisites(8, {0, 7, -1});
  set_prerequisites(9, {-1, -1, 8});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The word after the three completion counters is not a fourth.
    for (uint32_t e = 0; e < 10; ++e)
      for (uint32_t i = 0; i < 4; ++i) put_u32(completion(e, i), i == 3 ? 1 : 0);
    for (uint32_t e : k.done) put_u32(completion(e, e % 3), 1);
    put_u8(flow::kAllUnlockedFlag, k.all_unlocked);
    put_u32(kSaveBlock + sb::kAllCompleted, 7);
    save_block_records_check(&c);
    EXPECT_EQ(statuses(), k.expected);
    EXPECT_EQ(R32(kSaveBlock + sb::kAllCompleted), k.all_completed);
  }
}

TEST_F(SaveBlockTest, RestoreSetsTheKindCountersOfFlagsOneToNineButFour) {
  set_unlock(0, {1, 4, 0});
  set_unlock(4, {9, 10, 2});
  set_unlock(7, {2, 2, 6});
  set_unlock(9, {3, 0, 0});  // the last entry
  for (uint32_t f : {0u, 1u, 2u, 3u, 4u, 10u}) put_u32(flag(f), 1);
  unlock_flags_restore(&c);
  std::vector<uint32_t> set;  // entry * 10 + kind of every kind whose three slots are 1
  for (uint32_t e = 0; e < 10; ++e)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t n =
          R32(kind_count(e, 0, k)) + R32(kind_count(e, 1, k)) + R32(kind_count(e, 2, k));
      if (n == 3) {
        set.push_back(10 * e + k);
      } else {
        EXPECT_EQ(n, 0u) << "entry " << e << " kind " << k;
      }
    }
  // Flag 1 -> entry 0 kind 0; flag 2 -> entry 4 kind 2, entry 7 kinds 0 and 1; flag 3 -> entry 9
  // kind 0; flags 0, 4, 10 are never restored; flag 9 is not set.
  EXPECT_EQ(set, (std::vector<uint32_t>{0, 42, 70, 71, 90}));
}

// The restored counters give the same flags back through the collect.
TEST_F(SaveBlockTest, RestoreThenCollectGivesTheStoredFlagsBack) {
  for (uint32_t e = 0; e < 10; ++e) set_unlock(e, {1 + e % 9, 1 + (e + 3) % 9, 1 + (e + 6) % 9});
  const std::vector<uint32_t> stored = {0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0};
  for (uint32_t f = 0; f < 11; ++f) put_u32(flag(f), stored[f]);
  unlock_flags_restore(&c);
  for (uint32_t f = 0; f < 11; ++f) put_u32(flag(f), 0);
  save_block_collect_records(&c);
  EXPECT_EQ(flags(), stored);
}
}  // namespace

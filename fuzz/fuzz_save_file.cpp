// Save files on the console's internal storage, read by the save module through the NAND stand-in:
// whatever the file holds, a short file is refused with the block untouched, a full one of
// another format number leaves its bytes in the block and changes no live record, and an
// accepted one is applied; nothing outside the save block, the name records, the statistics'
// counters of the ten entries, the live setting words and the game record's byte is written.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/ranking_board.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/stage_table.h"
#include "runtime/guest.h"
#include "sdk/nand/nand.h"

namespace {
using namespace fuzz_game;
namespace sb = frontend::save_block;

constexpr uint32_t kStatus = kScratch;
constexpr uint32_t kMaxInput = 1u << 16;
// The guest range compared before and after the read: from the statistics to past the block.
constexpr uint32_t kWatchLo = 0x801E0000u, kWatchHi = 0x80240000u;

int g_followers = 0;
void follower(Ctx*) { ++g_followers; }

std::vector<uint8_t> bytes(uint32_t a, uint32_t n) {
  std::vector<uint8_t> v(n);
  mem_read_block(a, v.data(), n);
  return v;
}
}  // namespace

DM_FUZZ_TARGET(save_file) {
  if (input.size() > kMaxInput) return;
  Ctx c;
  reset(&c);
  nand_set_root(fuzz_scratch_dir() + "/nand");
  W32(boot::kGameCode, 0x46555A5A);
  write_scratch_file("nand/title/00010000/46555a5a/data/save.dat", input);
  put_str(frontend::kSaveFileName, "save.dat");
  for (uint32_t table : {frontend::kEntryPairsRead, frontend::kEntryPairsRestore})
    for (uint32_t e = 0; e < sb::kEntryCount; ++e) {
      W32(table + 8 * e, e / 3);
      W32(table + 8 * e + 4, e % 3);
    }
  for (uint32_t i = 0; i < 36; ++i) W32(scenes::kStageListGrid + 4 * i, i % 11);
  StandIns stand_ins;
  stand_ins.put(effects::particle_kinds_apply_setting, &follower);
  stand_ins.put(effects::status_display_select_names, &follower);
  g_followers = 0;
  // A recognisable block and live records before the read.
  for (uint32_t i = 0; i < sb::kSize; i += 4) W32(frontend::kSaveBlock + i, 0xB10CB10Cu);
  const std::vector<uint8_t> before = bytes(kWatchLo, kWatchHi - kWatchLo);

  const int32_t r = frontend::save_file_read(&c, kStatus);
  const int32_t status = RS32(kStatus);
  const std::vector<uint8_t> after = bytes(kWatchLo, kWatchHi - kWatchLo);
  const auto unchanged_outside = [&](const std::vector<Canary>& allowed, const char* what) {
    for (uint32_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      const uint32_t a = kWatchLo + i;
      bool ok = false;
      for (const Canary& k : allowed) ok = ok || a - k.addr < k.size;
      FUZZ_CHECK(ok, std::string(what) + ": a write at " + std::to_string(a));
    }
  };
  const Canary block{frontend::kSaveBlock, sb::kSize};
  const Canary io{frontend::kSaveIoBuffer, frontend::kSaveFileSize};

  if (input.size() < frontend::kSaveFileSize) {
    FUZZ_CHECK(r == -1 && status == frontend::kSaveFailed, "a short file was not refused");
    unchanged_outside({io}, "a short file");
    FUZZ_CHECK(R32(frontend::kSaveBlock) == 0xB10CB10Cu, "a short file reached the block");
    return;
  }
  FUZZ_CHECK(
      std::equal(after.begin() + (frontend::kSaveBlock - kWatchLo),
                 after.begin() + (frontend::kSaveBlock - kWatchLo) + sb::kSize, input.begin()),
      "the block does not hold the file's bytes");
  const uint32_t version = R32(frontend::kSaveBlock + sb::kVersion);
  if (version != sb::kVersionNumber) {
    FUZZ_CHECK(r == -1 && status == frontend::kSaveWrongVersion, "another format was accepted");
    unchanged_outside({io, block}, "a file of another format");
    FUZZ_CHECK(g_followers == 0, "a refused file was applied");
    return;
  }
  FUZZ_CHECK(r == 1 && status == frontend::kSaveOk, "a full file of the format was refused");
  FUZZ_CHECK(g_followers == 2, "the setting's followers did not run once each");
  FUZZ_CHECK(R32(flow::kPartnerSetting) == 0xB10CB10Cu,
             "setting C's live copy is not the block's word from before the read");
  const uint32_t stats_end = scenes::kGameStats + scenes::game_stats::kBlocks +
                             scenes::game_stats::kBlockSize * sb::kEntryCount;
  unchanged_outside({io,
                     block,
                     {draw2d::kNameRecordBlock, sb::kSize - sb::kHeaderSize},
                     {scenes::kGameStats, stats_end - scenes::kGameStats},
                     {flow::kGameSettings + flow::game_settings::kProgress, 12},
                     {flow::kGameRecord + flow::game_record::kPartnerStarted, 1}},
                    "an accepted file");
}

DM_FUZZ_SEEDS(save_file) {
  std::vector<uint8_t> good(frontend::kSaveFileSize, 0);
  good[3] = 11;
  good[sb::kSettingB + 3] = 2;
  for (uint32_t e = 0; e < 10; e += 3) good[sb::kEntryStatus + 4 * e + 3] = 1;
  for (uint32_t f = 0; f < 11; f += 2) good[sb::kUnlockFlags + 4 * f + 3] = 1;
  std::vector<uint8_t> old = good;
  old[3] = 10;
  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 40, 0xAA);
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
  return {good, old, longer, shorter, {}};
}

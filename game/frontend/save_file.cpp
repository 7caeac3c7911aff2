// The save file's module: the save file on the console's internal storage (read, write, space
// check, deletion, the save test mode), the defaults of the save block, the appliers of its
// three settings to the live records, and the restore of the statistics' kind counters from the
// unlock flags.
#include "game/frontend/save_file.h"

#include <iterator>

#include "game/draw2d/ranking_board.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_statistics.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "sdk/nand/nand.h"

using namespace frontend;

namespace {
namespace sb = save_block;
namespace gs = flow::game_settings;
constexpr uint32_t kLive = flow::kGameSettings;

// The live words of each setting value; a value outside the table leaves them as they are (only
// an altered save file gives one).
constexpr uint32_t kSettingALive[] = {0, 3, 5};
constexpr uint32_t kSettingBLive[] = {2, 4, 6, 8};

// Setting A's live word (a value outside the table leaves it as it is) and the modules that
// read it themselves.
void setting_a_live(Ctx* c, uint32_t value) {
  if (value < std::size(kSettingALive)) W32(kLive + gs::kProgress, kSettingALive[value]);
  effects::particle_kinds_apply_setting(c);
  effects::status_display_select_names(c);
}

// The defaults, as the reset and the save test mode both set them.
void reset_defaults(Ctx* c) {
  pools::name_records_reset(c);
  scenes::game_records_clear(c);
  crt::memset(c, kSaveBlock, 0, sb::kSize);
  W32(kSaveBlock + sb::kVersion, sb::kVersionNumber);
  save_setting_apply(c, 1);
  W32(kSaveBlock + sb::kSettingA, 2);
  setting_a_live(c, 2);
  W32(kSaveBlock + sb::kStartCount, uint32_t(sb::kDefaultCount));
  W32(kSaveBlock + sb::kStoredCount, uint32_t(sb::kDefaultCount));
  W8(flow::kGameRecord + flow::game_record::kPartnerStarted, 0);
  W32(flow::kPartnerSetting, 0);
  W16(flow::kGameRecord + flow::game_record::kCounter, uint16_t(sb::kDefaultCount));
}

// The write's status for the last library result of a failed step.
int32_t write_status(int32_t result) {
  switch (result) {
    case nand::kMaxBlocks:
      return kSaveNoBlocks;
    case nand::kMaxFiles:
      return kSaveNoEntries;
    case nand::kCorrupt:
      return kSaveCorrupt;
    default:
      return kSaveFailed;
  }
}

// Makes the title's home directory the library's current one.
bool enter_home(Ctx* c) {
  GuestFrame fr(c, nand::kHomeDirBuffer);
  return nand::nand_get_home_dir(c, fr.at(0)) == 0 && nand::nand_change_dir(c, fr.at(0)) == 0;
}

// Creates (or keeps) a file and writes `n` bytes from `data` to it; 0, or the last result.
int32_t write_whole(Ctx* c, uint32_t name, uint32_t info, uint32_t data, uint32_t n) {
  int32_t r = nand::nand_create(c, name, kSaveFilePermission, kSaveFileAttributes);
  if (r != nand::kOk && r != nand::kExists) return r;
  r = nand::NANDOpen(c, name, info, nand::kModeWrite);
  if (r != nand::kOk) return r;
  r = nand::nand_write(c, info, data, n);
  nand::NANDClose(c, info);
  return r == int32_t(n) ? 0 : (r == 0 ? nand::kUnknown : r);
}
}  // namespace

// An open result that the library does not list for a missing or unreadable file fails the
// read too (the read went on through a file-info record the open had not filled). A file that is
// too short or of another version is logged with its host path (the library logs its own
// failures).
GUEST_FN(800528C0, 796, frontend::save_file_read) {
  const uint32_t status = c->r[3];
  GuestFrame fr(c, nand::file_info::kSize);
  const uint32_t info = fr.at(0);
  const int32_t opened = nand::NANDOpen(c, kSaveFileName, info, nand::kModeRead);
  if (opened == nand::kNoExists) {
    W32(status, uint32_t(kSaveNoFile));
    c->r[3] = 1;
    return;
  }
  if (opened != nand::kOk) {
    const bool listed = opened == -1 || opened == -2 || opened == -3 || opened == -8 ||
                        opened == -10 || opened == -64 || opened == -128;
    W32(status, uint32_t(listed ? kSaveOpenFailed : kSaveFailed));
    c->r[3] = uint32_t(-1);
    return;
  }
  const int32_t got = nand::nand_read(c, info, kSaveIoBuffer, kSaveFileSize);
  W32(status, uint32_t(got == int32_t(kSaveFileSize) ? kSaveOk : kSaveFailed));
  nand::NANDClose(c, info);
  if (RS32(status) != kSaveOk) {
    if (got >= 0)
      log_line("save", "the save file %s is damaged: it holds %d of %u bytes",
               nand_host_path(kSaveFileName).c_str(), got, kSaveFileSize);
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t kept_c = R32(kSaveBlock + sb::kSettingC);
  crt::memcpy(c, kSaveBlock, kSaveIoBuffer, sb::kSize);
  cache::DCFlushRange(c, kSaveBlock, sb::kSize);
  if (R32(kSaveBlock + sb::kVersion) != sb::kVersionNumber) {
    log_line("save", "the save file %s is damaged: its version is %u, not %u",
             nand_host_path(kSaveFileName).c_str(), R32(kSaveBlock + sb::kVersion),
             sb::kVersionNumber);
    W32(status, uint32_t(kSaveWrongVersion));
    c->r[3] = uint32_t(-1);
    return;
  }
  crt::memcpy(c, draw2d::kNameRecordBlock, kSaveBlock + sb::kNameRecordsCopy,
              sb::kSize - sb::kHeaderSize);
  save_setting_apply(c, RS32(kSaveBlock + sb::kSettingB));
  setting_a_live(c, R32(kSaveBlock + sb::kSettingA));
  W32(flow::kPartnerSetting, kept_c);
  W8(flow::kGameRecord + flow::game_record::kPartnerStarted, uint8_t(kept_c));
  for (uint32_t e = 0; e < sb::kEntryCount; ++e) {
    if (RS32(kSaveBlock + sb::kEntryStatus + 4 * e) != 1) continue;
    const EntryPair pair = entry_pair(kEntryPairsRead, e);
    for (uint32_t k = 0; k < kStatsKinds; ++k) W32(completion_counter(pair, k), 1);
  }
  unlock_flags_restore(c);
  c->r[3] = 1;
}

GUEST_FN(80052BDC, 208, frontend::save_space_check) {
  GuestFrame fr(c, 4);
  const uint32_t answer = fr.at(0);
  W32(answer, 0);
  if (nand::nand_check_free_space(c, kSaveBlocksWanted, kSaveEntriesWanted, answer) != 0) {
    c->r[3] = uint32_t(kSpaceFailed);
    return;
  }
  const uint32_t a = R32(answer);
  int32_t result = kSpaceOk;
  if (a != 0) {
    if (a & nand::kTitleBlocks)
      result = kSpaceNoBlocks;
    else if (a & nand::kTitleEntries)
      result = kSpaceNoEntries;
    else if (a & nand::kSystemBlocks)
      result = kSpaceNoBlocks;
    else if (a & nand::kSystemEntries)
      result = kSpaceNoEntries;
    else
      video::assert_fail(c, 0, 0, 0, 0), result = kSpaceFailed;
  }
  c->r[3] = uint32_t(result);
}

// A failure before anything is written reports status 1 (the callers do not set the word
// first), and so does a disc file that did not load; the disc copy is written at the size that
// loaded.
GUEST_FN(80052CAC, 1384, frontend::save_file_write) {
  const uint32_t status = c->r[3];
  const uint32_t handle =
      sys::file_load_mode(c, kDiscCopyName, kDiscCopyLoadText, kDiscCopyCategory);
  uint32_t data = 0, size = 0, buffer = 0;
  if (handle != 0) {
    data = sys::file_get_data(c, handle);
    size = sys::file_get_size(c, handle);
    buffer = sys::file_scan(c, handle);
  }
  const auto fail = [&](int32_t code) {
    W32(status, uint32_t(code));
    if (buffer != 0) sys::mem_free(c, buffer, kDiscCopyCategory);
    c->r[3] = uint32_t(-1);
  };
  if (data == 0 || !enter_home(c)) return fail(kSaveFailed);
  W32(kSaveBlock + sb::kVersion, sb::kVersionNumber);
  crt::memcpy(c, kSaveBlock + sb::kNameRecordsCopy, draw2d::kNameRecordBlock,
              sb::kSize - sb::kHeaderSize);
  crt::memcpy(c, kSaveIoBuffer, kSaveBlock, sb::kSize);
  GuestFrame fr(c, nand::file_info::kSize);
  const uint32_t info = fr.at(0);
  if (int32_t r = write_whole(c, kSaveFileName, info, kSaveIoBuffer, kSaveFileSize); r != 0)
    return fail(write_status(r));
  video::assert_fail(c, size == kDiscCopySize ? 1 : 0, 0, 0, 0);
  if (int32_t r = write_whole(c, kDiscCopyName, info, data, size); r != 0)
    return fail(write_status(r));
  sys::mem_free(c, buffer, kDiscCopyCategory);
  c->r[3] = 1;
}

GUEST_FN(80053214, 252, frontend::save_files_delete) {
  int32_t result = -1;
  if (enter_home(c)) {
    const int32_t a = nand::nand_delete(c, kDiscCopyName);
    if (a == nand::kOk || a == nand::kNoExists) {
      const int32_t b = nand::nand_delete(c, kSaveFileName);
      if (b == nand::kOk || b == nand::kNoExists) result = 1;
    }
  }
  c->r[3] = uint32_t(result);
}

GUEST_FN(80053310, 200, frontend::save_reset_defaults) { reset_defaults(c); }

GUEST_FN(800533D8, 124, frontend::save_setting_apply) {
  const uint32_t value = c->r[3];
  W32(kSaveBlock + sb::kSettingB, value);
  if (value >= std::size(kSettingBLive)) return;
  W32(kLive + gs::kLevelA, kSettingBLive[value]);
  W32(kLive + gs::kLevelB, kSettingBLive[value]);
}

GUEST_FN(80053454, 116, frontend::save_setting_a_apply) {
  W32(kSaveBlock + sb::kSettingA, c->r[3]);
  setting_a_live(c, c->r[3]);
}

GUEST_FN(800534C8, 24, frontend::setting_c_apply) {
  W32(flow::kPartnerSetting, c->r[3]);
  W8(flow::kGameRecord + flow::game_record::kPartnerStarted, uint8_t(c->r[3]));
}

// One pass: defaults, a read, and a first save when there was no save file and room for one.
GUEST_FN(800534E0, 536, frontend::save_test_mode_step) {
  reset_defaults(c);
  GuestFrame fr(c, 8);
  const uint32_t status = fr.at(0), write_status_word = fr.at(4);
  if (save_file_read(c, status) != -1 && RS32(status) == kSaveNoFile &&
      save_space_check(c) == kSpaceOk)
    save_file_write(c, write_status_word);
  c->r[3] = 0;
}

// Flags 0, 4 and 10 are never restored: no kind counter stands for them alone.
GUEST_FN(800536F8, 296, frontend::unlock_flags_restore) {
  for (uint32_t d = 1; d <= 9; ++d) {
    if (d == 4 || R32(unlock_flag_word(d)) == 0) continue;
    for (uint32_t e = 0; e < sb::kEntryCount; ++e) {
      const EntryPair pair = entry_pair(kEntryPairsRestore, e);
      for (uint32_t k = 0; k < kStatsKinds; ++k) {
        if (unlock_index(pair, k) != d) continue;
        for (uint32_t m = 0; m < kStatsSlots; ++m) W32(kind_counter(pair, m, k), 1);
      }
      irq_check(c);
    }
  }
}

// The save file's module: the defaults of the save block, the appliers of its three settings to
// the live records, and the restore of the statistics' kind counters from the unlock flags.
#include <iterator>

#include "game/effects/particle_kinds.h"
#include "game/effects/status_display.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_table.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_statistics.h"
#include "game/scenes/game_stats.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace frontend;

namespace {
namespace sb = save_block;
namespace gs = flow::game_settings;
constexpr uint32_t kLive = flow::kGameSettings;

// The live words of each setting value; a value outside the table leaves them as they are (only
// an altered save file gives one).
constexpr uint32_t kSettingALive[] = {0, 3, 5};
constexpr uint32_t kSettingBLive[] = {2, 4, 6, 8};

// The particle kinds and the status display read the live setting word themselves.
void follow_setting_a(Ctx* c) {
  effects::particle_kinds_apply_setting(c);
  effects::status_display_select_names(c);
}
}  // namespace

GUEST_FN(80053310, 200, frontend::save_reset_defaults) {
  flow::name_records_reset(c);
  scenes::game_records_clear(c);
  crt::memset(c, kSaveBlock, 0, sb::kSize);
  W32(kSaveBlock + sb::kVersion, sb::kVersionNumber);
  save_setting_apply(c, 1);
  W32(kSaveBlock + sb::kSettingA, 2);
  W32(kLive + gs::kProgress, kSettingALive[2]);
  follow_setting_a(c);
  W32(kSaveBlock + sb::kStartCount, uint32_t(sb::kDefaultCount));
  W32(kSaveBlock + sb::kStoredCount, uint32_t(sb::kDefaultCount));
  W8(flow::kGameRecord + flow::game_record::kPartnerStarted, 0);
  W32(flow::kPartnerSetting, 0);
  W16(flow::kGameRecord + flow::game_record::kCounter, uint16_t(sb::kDefaultCount));
}

GUEST_FN(800533D8, 124, frontend::save_setting_apply) {
  const uint32_t value = c->r[3];
  W32(kSaveBlock + sb::kSettingB, value);
  if (value >= std::size(kSettingBLive)) return;
  W32(kLive + gs::kLevelA, kSettingBLive[value]);
  W32(kLive + gs::kLevelB, kSettingBLive[value]);
}

GUEST_FN(80053454, 116, frontend::save_setting_a_apply) {
  const uint32_t value = c->r[3];
  W32(kSaveBlock + sb::kSettingA, value);
  if (value < std::size(kSettingALive)) W32(kLive + gs::kProgress, kSettingALive[value]);
  follow_setting_a(c);
}

GUEST_FN(800534C8, 24, frontend::setting_c_apply) {
  W32(flow::kPartnerSetting, c->r[3]);
  W8(flow::kGameRecord + flow::game_record::kPartnerStarted, uint8_t(c->r[3]));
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

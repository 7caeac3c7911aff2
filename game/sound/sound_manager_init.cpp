// The sound manager's start-up. The update job starts before the driver exists; it finds no
// active player until a cue is started, so it makes no audio kit call before then.
#include "game/sound/sound_manager_init.h"

#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "game/system/jobs.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace sound;

GUEST_FN(80039344, 184, sound::sound_manager_init) {
  crt::memset(c, kSoundFileTotals, 0, sound_file_totals::kSize);
  crt::memset(c, kSoundPlayerTable, 0, kSoundPlayerCount * sound_player::kSize);
  crt::memset(c, kSoundVoiceTable, 0, kSoundVoiceCount * sound_voice::kSize);
  crt::memset(c, kSoundBankTable, 0, kSoundBankSlots * 4);
  for (uint32_t v = 0; v < kSoundVoiceCount; ++v) {
    W32(kSoundVoiceTable + sound_voice::kSize * v + sound_voice::kPaused, 0);
    irq_check(c);
  }
  W32(kSoundJobHandle, sys::job_start(c, kSoundJobTag, sound_update_job.addr));
  sound_marks_clear(c);
  sound_driver_init(c);
  c->r[3] = 0;
}

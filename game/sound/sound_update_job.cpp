// The sound update job: a job thread of its own that ticks the sound players for the whole run.
#include "game/sound/sound_players.h"
#include "game/system/jobs.h"
#include "runtime/guest.h"

// Ticks the players, then waits one idle frame: the job's 30 ms period (longer while the
// loader is busy). Never returns.
GUEST_FN(800392F8, 36, sound::sound_update_job) {
  for (;;) {
    sound::sound_players_tick(c, sound::kSoundPlayerTable);
    sys::wait_idle_frames(c, 1);
    irq_check(c);
  }
}

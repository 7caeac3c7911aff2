// Stopping, pausing and resuming: cues by voice mask, all players at once, a voice given up by
// its holder, and the driver's pause-all and resume-all.
#include "game/sound/sound_stop.h"

#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "runtime/guest.h"

namespace {
namespace sp = sound::sound_player;
}  // namespace

// r3 = voice mask: for each voice named (bits 0-15), releases its current holder, so every
// voice of that cue stops; a later bit naming the same cue then finds its voice free.
GUEST_FN(8003D1C0, 220, sound::sound_manager_stop) {
  uint32_t mask = c->r[3];
  for (uint32_t v = 0; v < sound::kSoundVoiceCount; ++v) {
    if ((mask & (1u << v)) != 0) {
      uint32_t owner =
          R32(sound::kSoundVoiceTable + sound::sound_voice::kSize * v + sound::sound_voice::kOwner);
      if (owner != 0) sound_player_release(c, owner);
    }
    irq_check(c);
  }
}

// r3 = player (0: nothing), r4 = voice: the player's first slot naming the voice becomes -1,
// or, when that was its only voice, the player is released (which stops the voice's sample).
// A player that does not hold the voice is left alone.
GUEST_FN(8003D29C, 276, sound::sound_player_drop_voice) {
  uint32_t player = c->r[3], voice = c->r[4];
  if (player == 0) return;
  uint32_t held = 0;
  for (uint32_t i = 0; i < sp::kSlotCount; ++i)
    if (RS32(player + sp::kSlots + 4 * i) != -1) ++held;
  for (uint32_t i = 0; i < sp::kSlotCount; ++i) {
    uint32_t slot = player + sp::kSlots + 4 * i;
    if (R32(slot) != voice) continue;
    if (held == 1)
      sound_player_release(c, player);
    else
      W32(slot, uint32_t(-1));
    return;
  }
}

// Releases all 32 players, free ones too (their stale slots stop those voices again), then
// clears the marks and the event ring.
GUEST_FN(8003D3B0, 184, sound::sound_manager_stop_all) {
  for (uint32_t i = 0; i < sound::kSoundPlayerCount; ++i) {
    sound_player_release(c, sound::kSoundPlayerTable + sp::kSize * i);
    irq_check(c);
  }
  sound::sound_marks_clear(c);
}

GUEST_FN(8003D468, 32, sound::sound_manager_pause_all) { sound::sound_driver_pause_all.tail(c); }

GUEST_FN(8003D488, 32, sound::sound_manager_resume_all) { sound::sound_driver_resume_all.tail(c); }

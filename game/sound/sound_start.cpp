// Cue starts: a bank's entry put on the first free player, its voices taken, its first step
// made at once.
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace sp = sound::sound_player;
namespace se = sound::sound_entry;

// The first entry of the bank with the cue id, 0 when there is none.
uint32_t find_entry(Ctx* c, uint32_t bank, uint32_t cue_id) {
  uint32_t entries = R32(bank + sound::sound_bank::kEntries);
  uint32_t count = R32(bank + sound::sound_bank::kEntriesUsed);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = entries + se::kSize * i;
    if (R32(entry + se::kId) == cue_id) return entry;
    irq_check(c);
  }
  return 0;
}

uint32_t free_player(Ctx* c) {
  for (uint32_t i = 0; i < sound::kSoundPlayerCount; ++i) {
    uint32_t player = sound::kSoundPlayerTable + sp::kSize * i;
    if (R32(player + sp::kEntry) == 0) return player;
    irq_check(c);
  }
  return 0;
}

// The start shared by both forms; `position` 0 for the plain one. Counts the play even when
// no player is free; a failed allocation gives the player back, while an entry without voices
// runs voiceless and answers 0.
uint32_t start(Ctx* c, uint32_t bank, uint32_t cue_id, uint32_t scale, uint32_t position,
               bool positional) {
  uint32_t entry = find_entry(c, bank, cue_id);
  if (entry == 0) return 0;
  W32(entry + se::kPlays, R32(entry + se::kPlays) + 1);
  uint32_t player = free_player(c);
  if (player == 0) return 0;
  crt::memset(c, player, 0, sp::kSize);
  for (uint32_t i = 0; i < sp::kSlotCount; ++i) W32(player + sp::kSlots + 4 * i, uint32_t(-1));
  W32(player + sp::kEntry, entry);
  W32(player + sp::kLevelScale, scale);
  W32(player + sp::kStep, 0);
  W32(player + sp::kPriority, R32(entry + se::kPriority));
  WF32(player + sp::kStartTime, sound_player_time_now(c));
  uint32_t mask = positional
                      ? sound::sound_voices_allocate_at(c, player, R32(player + sp::kPriority),
                                                        R32(entry + se::kStartMask), position)
                      : sound::sound_voices_allocate(c, player, R32(player + sp::kPriority),
                                                     R32(entry + se::kStartMask));
  if (mask == 0 && R32(entry + se::kVoices) != 0) {
    sound_player_release(c, player);
    return 0;
  }
  sound::sound_player_step(c, player, K(sound::kImgFirstStepTime));
  return mask;
}
}  // namespace

// r3 = bank, r4 = cue id, r5 = level scale, r6 = position: r3 = the voice mask, or 0.
GUEST_FN(8003D4A8, 496, sound::sound_player_start_at) {
  c->r[3] = start(c, c->r[3], c->r[4], c->r[5], c->r[6], true);
}

// r3 = bank, r4 = cue id, r5 = level scale: r3 = the voice mask, or 0.
GUEST_FN(8003D698, 504, sound::sound_player_start) {
  c->r[3] = start(c, c->r[3], c->r[4], c->r[5], 0, false);
}

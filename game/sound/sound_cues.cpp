// Cue lookup: banks found by the key of their name among the 32 bank slots, cues by the key of
// their name among a bank's entries, then started through the voice starts.
#include "game/sound/sound_cues.h"

#include "game/sound/sound_definitions.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace sb = sound::sound_bank;
namespace se = sound::sound_entry;
constexpr uint32_t kKeySize = 8;

// The first loaded bank, in slot order, whose key equals the key at `key`; 0 when none does.
uint32_t bank_with_key(Ctx* c, uint32_t key) {
  for (uint32_t s = 0; s < sound::kSoundBankSlots; ++s) {
    uint32_t bank = R32(sound::kSoundBankTable + 4 * s);
    if (bank != 0 && crt::memory_compare(c, key, bank + sb::kKey, kKeySize) == 0) return bank;
    irq_check(c);
  }
  return 0;
}

uint32_t find_bank(Ctx* c, uint32_t key, uint32_t name) {
  sound::sound_name_key(c, key, 0u, name);
  return bank_with_key(c, key);
}

// The first of the bank's entries in use whose key equals the key at `key`; 0 when none does.
uint32_t entry_with_key(Ctx* c, uint32_t bank, uint32_t key) {
  uint32_t entries = R32(bank + sb::kEntries), count = R32(bank + sb::kEntriesUsed);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = entries + se::kSize * i;
    if (crt::memory_compare(c, entry + se::kKey, key, kKeySize) == 0) return entry;
    irq_check(c);
  }
  return 0;
}

// Bank and cue by name, then the start (positional when `position` is given).
uint32_t play_by_name(Ctx* c, uint32_t bank_name, uint32_t cue_name, uint32_t scale,
                      uint32_t position, bool positional) {
  GuestFrame frame(c, 2 * kKeySize);
  uint32_t bank = find_bank(c, frame.at(0), bank_name);
  if (bank == 0) return 0;
  sound::sound_name_key(c, frame.at(kKeySize), 0u, cue_name);
  uint32_t entry = entry_with_key(c, bank, frame.at(kKeySize));
  if (entry == 0) return 0;
  uint32_t id = R32(entry + se::kId);
  return positional ? sound::sound_player_start_at(c, bank, id, scale, position)
                    : sound::sound_player_start(c, bank, id, scale);
}

// Bank by name (reported when missing), then the start with the caller's cue id.
uint32_t play_by_id(Ctx* c, uint32_t bank_name, uint32_t cue_id, uint32_t scale, uint32_t position,
                    bool positional) {
  GuestFrame frame(c, kKeySize);
  uint32_t bank = find_bank(c, frame.at(0), bank_name);
  if (bank == 0) {
    sys::debug_print(c, sound::kFmtBankMissing, bank_name);
    return 0;
  }
  return positional ? sound::sound_player_start_at(c, bank, cue_id, scale, position)
                    : sound::sound_player_start(c, bank, cue_id, scale);
}
}  // namespace

// r3 = bank name, r4 = cue id, r5 = level scale, r6 = position: r3 = the voice mask, or 0.
GUEST_FN(8003D890, 224, sound::sound_manager_play_cue_id_at_scaled) {
  c->r[3] = play_by_id(c, c->r[3], c->r[4], c->r[5], c->r[6], true);
}

// r3 = bank name, r4 = cue id, r5 = position.
GUEST_FN(8003D970, 40, sound::sound_manager_play_cue_id_at) {
  c->r[3] = sound::sound_manager_play_cue_id_at_scaled(c, c->r[3], c->r[4], sound::kFullLevelScale,
                                                       c->r[5]);
}

// r3 = bank name, r4 = cue id, r5 = level scale.
GUEST_FN(8003D998, 216, sound::sound_manager_play_cue_id_scaled) {
  c->r[3] = play_by_id(c, c->r[3], c->r[4], c->r[5], 0, false);
}

// r3 = bank name, r4 = cue id.
GUEST_FN(8003DA70, 36, sound::sound_manager_play_cue_id) {
  c->r[3] = sound::sound_manager_play_cue_id_scaled(c, c->r[3], c->r[4], sound::kFullLevelScale);
}

// r3 = bank name, r4 = cue name, r5 = level scale.
GUEST_FN(8003DA94, 296, sound::sound_manager_find_cue) {
  c->r[3] = play_by_name(c, c->r[3], c->r[4], c->r[5], 0, false);
}

// r3 = bank name, r4 = cue name.
GUEST_FN(8003DBBC, 36, sound::sound_manager_play_cue) {
  c->r[3] = sound::sound_manager_find_cue(c, c->r[3], c->r[4], sound::kFullLevelScale);
}

// r3 = bank name, r4 = cue name, r5 = level scale, r6 = position.
GUEST_FN(8003DBE0, 300, sound::sound_manager_play_cue_at_scaled) {
  c->r[3] = play_by_name(c, c->r[3], c->r[4], c->r[5], c->r[6], true);
}

// r3 = bank name, r4 = cue name, r5 = position.
GUEST_FN(8003DD0C, 40, sound::sound_manager_play_cue_at) {
  c->r[3] =
      sound::sound_manager_play_cue_at_scaled(c, c->r[3], c->r[4], sound::kFullLevelScale, c->r[5]);
}

// r3 = cue name: every loaded bank in slot order that has the cue starts it at level scale 255
// until a start answers a non-zero mask, which is the result; 0 when none does. A start that
// fails, or a cue that takes no voices (its start answers 0), moves the search on.
GUEST_FN(8003DD34, 228, sound::sound_manager_play_cue_any_bank) {
  uint32_t cue_name = c->r[3];
  GuestFrame frame(c, kKeySize);
  sound::sound_name_key(c, frame.at(0), 0u, cue_name);
  for (uint32_t s = 0; s < sound::kSoundBankSlots; ++s) {
    uint32_t bank = R32(sound::kSoundBankTable + 4 * s);
    if (bank != 0) {
      uint32_t entry = entry_with_key(c, bank, frame.at(0));
      if (entry != 0) {
        uint32_t mask =
            sound::sound_player_start(c, bank, R32(entry + se::kId), sound::kFullLevelScale);
        if (mask != 0) {
          c->r[3] = mask;
          return;
        }
      }
    }
    irq_check(c);
  }
  c->r[3] = 0;
}

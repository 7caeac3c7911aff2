// Cue lookup: a loaded bank found by its name, a cue found in it by name (or given by id), and
// the start with a level scale, optionally at a position. Every routine returns the start's
// voice mask, or 0 when nothing started.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// r3 bank name, r4 cue id, r5 level scale, r6 position: reports a missing bank.
GUEST_DECL(sound_manager_play_cue_id_at_scaled, 8003D890,
           uint32_t(uint32_t bank_name, uint32_t cue_id, uint32_t scale, uint32_t position));
// r3 bank name, r4 cue id, r5 position: level scale 255.
GUEST_DECL(sound_manager_play_cue_id_at, 8003D970,
           uint32_t(uint32_t bank_name, uint32_t cue_id, uint32_t position));
// r3 bank name, r4 cue id, r5 level scale: reports a missing bank.
GUEST_DECL(sound_manager_play_cue_id_scaled, 8003D998,
           uint32_t(uint32_t bank_name, uint32_t cue_id, uint32_t scale));
// r3 bank name, r4 cue id: level scale 255.
GUEST_DECL(sound_manager_play_cue_id, 8003DA70, uint32_t(uint32_t bank_name, uint32_t cue_id));
// r3 bank name, r4 cue name, r5 level scale.
GUEST_DECL(sound_manager_find_cue, 8003DA94,
           uint32_t(uint32_t bank_name, uint32_t cue_name, uint32_t scale));
// r3 bank name, r4 cue name: level scale 255.
GUEST_DECL(sound_manager_play_cue, 8003DBBC, uint32_t(uint32_t bank_name, uint32_t cue_name));
// r3 bank name, r4 cue name, r5 level scale, r6 position.
GUEST_DECL(sound_manager_play_cue_at_scaled, 8003DBE0,
           uint32_t(uint32_t bank_name, uint32_t cue_name, uint32_t scale, uint32_t position));
// r3 bank name, r4 cue name, r5 position: level scale 255.
GUEST_DECL(sound_manager_play_cue_at, 8003DD0C,
           uint32_t(uint32_t bank_name, uint32_t cue_name, uint32_t position));
// r3 cue name: started from the first loaded bank (in slot order) where it starts anything.
GUEST_DECL(sound_manager_play_cue_any_bank, 8003DD34, uint32_t(uint32_t cue_name));

// The level scale of every plain play entry.
inline constexpr uint32_t kFullLevelScale = 255;
// Report format for a bank that is not loaded (one string: the bank name).
inline constexpr uint32_t kFmtBankMissing = 0x80192394u;
}  // namespace sound

// The sound manager's start-up: its tables cleared, the sound update job started and the audio
// driver layer brought up, once per run.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// Clears the players, voices, banks and file totals, starts the update job, empties the marks
// and events and starts the driver layer; 0.
GUEST_DECL(sound_manager_init, 80039344, int32_t());

// sound_job_handle: what job_start returned for the update job (kept, never read).
inline constexpr uint32_t kSoundJobHandle = 0x80388A50u;
// The first word job_start is given (it does not use it).
inline constexpr uint32_t kSoundJobTag = 167;
}  // namespace sound

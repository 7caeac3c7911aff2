// The sound call facade: the sixteen small entry points through which the rest of the game
// reaches the sound manager (start-up, banks, cues, stop, pause and resume, events, sound
// files). Each passes its argument registers on unchanged (the master volume keeps the low
// byte of its level) and returns with its callee's integer and float results untouched.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// Starts the sound manager; returns 0.
GUEST_DECL(sound_init, 800A6F3C, int32_t());
// r3 definition file name: loads a sound bank; the new bank, 0 when it failed.
GUEST_DECL(sound_bank_load, 800A6F5C, uint32_t(uint32_t name));
// r3 bank name, r4 cue id, r5 position (three floats): the voice mask, 0 when nothing started.
GUEST_DECL(sound_play_cue_alt_b, 800A6F7C,
           uint32_t(uint32_t bank, uint32_t cue_id, uint32_t position));
// r3 bank name, r4 cue name, r5 position: the voice mask or 0.
GUEST_DECL(sound_play_cue_alt, 800A6F9C, uint32_t(uint32_t bank, uint32_t cue, uint32_t position));
// r3 bank name, r4 cue id: the voice mask or 0.
GUEST_DECL(sound_play_cue_b, 800A6FBC, uint32_t(uint32_t bank, uint32_t cue_id));
// r3 bank name, r4 cue name: plays the cue; the voice mask, 0 when nothing started.
GUEST_DECL(sound_play_cue, 800A6FDC, uint32_t(uint32_t bank, uint32_t cue));
// r3 master volume level 0-255 (masked to its low byte); the driver's answer.
GUEST_DECL(sound_set_master_volume, 800A6FFC, int32_t(uint32_t level));
// r3 cue name, looked up in every bank; the voice mask or 0.
GUEST_DECL(sound_play_cue_c, 800A7020, uint32_t(uint32_t cue));
// r3 guest pointer to a word: takes the oldest sound event into it; 0, or -1 when none.
GUEST_DECL(sound_table_op_c, 800A7040, int32_t(uint32_t word));
// r3 voice mask a play entry returned: stops the cues holding those voices.
GUEST_DECL(sound_stop, 800A7060, void(uint32_t mask));
// Pauses every voice; 0, or -1 without an output driver.
GUEST_DECL(sound_pause_all, 800A7080, int32_t());
// Resumes the paused voices; 0, or -1 without an output driver.
GUEST_DECL(sound_resume_all, 800A70A0, int32_t());
// Stops every sound player.
GUEST_DECL(sound_table_op_b, 800A70C0, void());
// r3 sound list file name, r4 release tag: loads the listed sound files.
GUEST_DECL(sound_file_load, 800A70E0, void(uint32_t name, uint32_t tag));
// r3 release tag: frees the sound files loaded with that tag or a higher one.
GUEST_DECL(sound_file_unload, 800A7100, void(uint32_t tag));
// r3 sound file name: plays the loaded file once on a whole-file sample (nothing for a name not
// loaded).
GUEST_DECL(sound_file_play, 800A7120, void(uint32_t name));
}  // namespace sound

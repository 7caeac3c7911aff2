// The sound call facade: each entry calls one routine of the sound manager with its argument
// registers as they came and leaves that routine's results where they are.
#include "game/sound/sound_facade.h"

#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_manager_init.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "runtime/guest.h"

// Hands each call on through `tail` with only the register context `c`, so arguments and results
// travel in guest registers and no entry keeps state. Whole files need an order: sound_file_load
// fills the table that sound_file_play searches and sound_file_unload frees by tag.
GUEST_FN(800A6F3C, 32, sound::sound_init) { sound::sound_manager_init.tail(c); }
GUEST_FN(800A6F5C, 32, sound::sound_bank_load) { sound::sound_manager_load_bank.tail(c); }
GUEST_FN(800A6F7C, 32, sound::sound_play_cue_alt_b) { sound::sound_manager_play_cue_id_at.tail(c); }
GUEST_FN(800A6F9C, 32, sound::sound_play_cue_alt) { sound::sound_manager_play_cue_at.tail(c); }
GUEST_FN(800A6FBC, 32, sound::sound_play_cue_b) { sound::sound_manager_play_cue_id.tail(c); }
GUEST_FN(800A6FDC, 32, sound::sound_play_cue) { sound::sound_manager_play_cue.tail(c); }

// The level keeps its low 8 bits.
GUEST_FN(800A6FFC, 36, sound::sound_set_master_volume) {
  // Level 300 (0x12C) becomes 44 and 256 becomes 0; unmasked, the driver would divide the whole
  // unsigned word.
  c->r[3] &= 0xFFu;
  sound::sound_driver_set_master_volume.tail(c);
}

GUEST_FN(800A7020, 32, sound::sound_play_cue_c) { sound::sound_manager_play_cue_any_bank.tail(c); }
GUEST_FN(800A7040, 32, sound::sound_table_op_c) { sound::sound_event_pop.tail(c); }
GUEST_FN(800A7060, 32, sound::sound_stop) { sound::sound_manager_stop.tail(c); }
GUEST_FN(800A7080, 32, sound::sound_pause_all) { sound::sound_manager_pause_all.tail(c); }
GUEST_FN(800A70A0, 32, sound::sound_resume_all) { sound::sound_manager_resume_all.tail(c); }
GUEST_FN(800A70C0, 32, sound::sound_table_op_b) { sound::sound_manager_stop_all.tail(c); }
// A name already in the table keeps its first tag: loaded with 1 and listed again with 3, it
// survives an unload of 3.
GUEST_FN(800A70E0, 32, sound::sound_file_load) { sound::sound_file_list_load.tail(c); }
// The tag compares as signed, and 2 or lower also frees files that sound_descriptor_start loaded
// itself.
GUEST_FN(800A7100, 32, sound::sound_file_unload) { sound::sound_files_release.tail(c); }
// Starts nothing when all sixteen whole-file samples are playing.
GUEST_FN(800A7120, 32, sound::sound_file_play) { sound::sound_file_start.tail(c); }

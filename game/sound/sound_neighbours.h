// What the start-up, the facade and the driver layer reach of the sound manager's other modules
// (banks and definitions, cue play and voices, players, marks and events): their routines and
// the tables and record fields used here, declared in `sound::neighbour` until those modules'
// own headers declare them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound::neighbour {
// The sound update job's entry: steps the players every 30 ms for the rest of the run.
GUEST_DECL(sound_update_job, 800392F8, void());
// Empties the mark table and the event ring.
GUEST_DECL(sound_marks_clear, 800393FC, void());
// r3 guest pointer to a word: takes the oldest event into it; 0, or -1 when the ring is empty.
GUEST_DECL(sound_event_pop, 800395C4, int32_t(uint32_t word));
// r3 definition file name: loads a bank; the bank, 0 when it failed.
GUEST_DECL(sound_manager_load_bank, 8003A9F4, uint32_t(uint32_t name));
// r3 voice mask: stops every cue that holds one of its voices.
GUEST_DECL(sound_manager_stop, 8003D1C0, void(uint32_t mask));
// Stops every player and clears the marks and events.
GUEST_DECL(sound_manager_stop_all, 8003D3B0, void());
// The driver's pause-all: 0, or -1 without an output driver.
GUEST_DECL(sound_manager_pause_all, 8003D468, int32_t());
// The driver's resume-all: 0, or -1 without an output driver.
GUEST_DECL(sound_manager_resume_all, 8003D488, int32_t());
// r3 bank name, r4 cue id, r5 position (three floats): the voice mask, 0 when nothing started.
GUEST_DECL(sound_manager_play_cue_id_at, 8003D970,
           uint32_t(uint32_t bank, uint32_t cue_id, uint32_t position));
// r3 bank name, r4 cue id: the voice mask or 0.
GUEST_DECL(sound_manager_play_cue_id, 8003DA70, uint32_t(uint32_t bank, uint32_t cue_id));
// r3 bank name, r4 cue name: the voice mask or 0.
GUEST_DECL(sound_manager_play_cue, 8003DBBC, uint32_t(uint32_t bank, uint32_t cue));
// r3 bank name, r4 cue name, r5 position: the voice mask or 0.
GUEST_DECL(sound_manager_play_cue_at, 8003DD0C,
           uint32_t(uint32_t bank, uint32_t cue, uint32_t position));
// r3 cue name, looked up in every loaded bank in slot order: the voice mask or 0.
GUEST_DECL(sound_manager_play_cue_any_bank, 8003DD34, uint32_t(uint32_t cue));

// sound_player_table: 32 players, back to back.
inline constexpr uint32_t kSoundPlayerTable = 0x801F6FC8u;
inline constexpr uint32_t kSoundPlayerCount = 32;
namespace sound_player {
inline constexpr uint32_t kSize = 1620;
}
// sound_bank_table: 32 words, a bank each (0: empty slot).
inline constexpr uint32_t kSoundBankTable = 0x80203A48u;
inline constexpr uint32_t kSoundBankSlots = 32;
// sound_file_totals: 16 bytes (+0 sizes of the descriptors made, +8 their number).
inline constexpr uint32_t kSoundFileTotals = 0x80203AC8u;
inline constexpr uint32_t kSoundFileTotalsSize = 16;
// sound_voice_table: 16 voices; voice v plays on sample handle v.
inline constexpr uint32_t kSoundVoiceTable = 0x80203AD8u;
inline constexpr uint32_t kSoundVoiceCount = 16;
namespace sound_voice {
inline constexpr uint32_t kSize = 56;
inline constexpr uint32_t kOwner = 16;       // u32 the holding player, 0 = free
inline constexpr uint32_t kPaused = 36;      // u32 1 while halted by the driver's pause-all
inline constexpr uint32_t kPositional = 40;  // u32 1 once a positional start took the voice
}  // namespace sound_voice
// A sound file of a bank, as the cue commands start it.
namespace sound_file_descriptor {
inline constexpr uint32_t kSize = 212;
inline constexpr uint32_t kPath = 8;  // text: the file's path (127 characters at most)
inline constexpr uint32_t kPathSize = 128;
inline constexpr uint32_t kFileSize = 136;  // u32 the file's size
inline constexpr uint32_t kLoop = 144;      // u32 0 = play once, 1 = loop without end
}  // namespace sound_file_descriptor
}  // namespace sound::neighbour

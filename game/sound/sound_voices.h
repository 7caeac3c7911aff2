// Voices and cue starts: the 16 voice records (voice v always sounds on sample handle v), the
// starts that put a sound entry on a free player and take its voices, and the allocation that
// chooses those voices by priority and start mask.
//
// A voice mask has bit v set for each voice v a start took; 0 means nothing started. The game
// keeps it as the cue's handle for sound_manager_stop.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// As sound_player_start, r6 a position (three f32) copied into every voice taken.
GUEST_DECL(sound_player_start_at, 8003D4A8,
           uint32_t(uint32_t bank, uint32_t cue_id, uint32_t scale, uint32_t position));
// r3 bank, r4 cue id, r5 level scale 0-255: starts the bank's first entry with that id on a
// free player and makes its first step; the voice mask, or 0.
GUEST_DECL(sound_player_start, 8003D698, uint32_t(uint32_t bank, uint32_t cue_id, uint32_t scale));
// r3 the starting player, r4 its priority, r5 the entry's start mask: takes the entry's voices
// (free ones first, then lower priorities, then the oldest of equal or lower priority) into the
// player's slots; the voice mask, or 0 when no run of voices could be taken.
GUEST_DECL(sound_voices_allocate, 8003E94C,
           uint32_t(uint32_t player, uint32_t priority, uint32_t start_mask));
// As sound_voices_allocate, r6 a position: each voice taken is marked positional and gets it.
GUEST_DECL(sound_voices_allocate_at, 8003ECC0,
           uint32_t(uint32_t player, uint32_t priority, uint32_t start_mask, uint32_t position));

// `sound_voice_table`: 16 voices.
inline constexpr uint32_t kSoundVoiceTable = 0x80203AD8u;
inline constexpr uint32_t kSoundVoiceCount = 16;
// `sound_voice`: 56 bytes.
namespace sound_voice {
inline constexpr uint32_t kSize = 56;
inline constexpr uint32_t kOwner = 16;       // u32: the sound_player holding it, 0 = free
inline constexpr uint32_t kBaseLevel = 20;   // s32: start value of ramps, base of ducking
inline constexpr uint32_t kPriority = 28;    // u32: the holder's priority
inline constexpr uint32_t kPaused = 36;      // u32: 1 while pause-all holds the voice
inline constexpr uint32_t kPositional = 40;  // u32: 1 once a positional start took the voice
inline constexpr uint32_t kPosition = 44;    // 12 bytes: three f32
}  // namespace sound_voice
}  // namespace sound

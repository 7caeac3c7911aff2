// The sound operations: what a sound program's commands do when the player's stepper runs them
// through the operation table. They start sound files (or a weighted random pick of a choice
// list) on the player's voices, set and ramp levels, set rates and priorities, duck and stop
// voices, jump and loop within the program, post events, set marks and wait for the player's
// sounds to end.
//
// Every operation takes r3 the sound_command, r4 the sound_player, r5 the stepper's current
// player time (an f32 it may change), r6 0; it returns 0 when done and -1 when the command
// found nothing to act on.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
using SoundOperation = int32_t(uint32_t command, uint32_t player, uint32_t time, uint32_t zero);
// Stays on its command while a voice of the player plays; then releases the player.
GUEST_DECL(sound_op_wait_end, 8003DE18, SoundOperation);
// Starts the command's descriptor on the slot's voice (-1 without a descriptor).
GUEST_DECL(sound_op_play_file, 8003DEF4, SoundOperation);
// r3 sound_choice_list (or 0): a descriptor picked by weight, avoiding the recent picks; 0 when
// nothing may be picked.
GUEST_DECL(sound_choice_pick, 8003DFC4, uint32_t(uint32_t list));
// As sound_op_play_file, with a descriptor picked from the command's choice list (opcode 17),
// stopping what plays on the voice first.
GUEST_DECL(sound_op_play_file_choice, 8003E118, SoundOperation);
GUEST_DECL(sound_op_nop_a, 8003E1EC, SoundOperation);
GUEST_DECL(sound_op_nop_b, 8003E1F4, SoundOperation);
// Pushes the event word (+12) to the sound event ring.
GUEST_DECL(sound_op_post_event, 8003E1FC, SoundOperation);
// Sets the mark (+12).
GUEST_DECL(sound_op_set_mark, 8003E224, SoundOperation);
// Jumps to the first label command (opcode 15) of the same key (+12..+19).
GUEST_DECL(sound_op_goto, 8003E24C, SoundOperation);
// Takes a loop record {this step, the repeat count (+12)}; -1 when all 16 are in use.
GUEST_DECL(sound_op_loop_begin, 8003E328, SoundOperation);
// Jumps back to the matching loop begin while repeats remain; -1 when it does not jump.
GUEST_DECL(sound_op_loop_end, 8003E3AC, SoundOperation);
// Sets or ramps the slot's (+12) level (+16) over a duration (+20), scaled by the player's
// level scale; -1 for an empty slot.
GUEST_DECL(sound_op_set_level, 8003E5BC, SoundOperation);
// The slot's (+12) voice gets the priority (+16); -1 for an empty slot.
GUEST_DECL(sound_op_set_voice_priority, 8003E68C, SoundOperation);
// Sets the slot's (+12) rate (+16); -1 for an empty slot.
GUEST_DECL(sound_op_set_rate, 8003E6D4, SoundOperation);
// Ramps voice (+12) down by an amount (+16) over a duration (+20).
GUEST_DECL(sound_op_duck_voice, 8003E784, SoundOperation);
// Ramps voice (+12) back up by the amount of its last earlier duck over a duration (+16); -1
// without such a duck.
GUEST_DECL(sound_op_unduck_voice, 8003E80C, SoundOperation);
// Stops the slot's (+12) voice.
GUEST_DECL(sound_op_stop_voice, 8003E8D8, SoundOperation);

// Opcodes the operations look for themselves.
inline constexpr uint32_t kSoundOpLoopBegin = 5, kSoundOpLoopEnd = 6, kSoundOpLabel = 15,
                          kSoundOpPlayChoice = 17;  // kSoundOpDuck: sound_def_keywords.h
inline constexpr uint32_t kSoundVoices = 16;
inline constexpr uint32_t kSoundMaxLevel = 255;

// The voice in slot `slot` of a player, or -1 when the slot holds none: a slot operand of 16 or
// more names no slot and a value outside 0-15 no voice (host helper of the operations).
int32_t sound_slot_voice(uint32_t player, uint32_t slot);

// Image constants of the operations.
inline constexpr uint32_t kImgOpZero = 0x8038A3C8u;          // f32: durations above it count
inline constexpr uint32_t kImgOpRandScale = 0x8038A3CCu;     // f32 divisor of rand()
inline constexpr uint32_t kImgOpSignedBias = 0x8038A3C0u;    // f64 signed conversion constant
inline constexpr uint32_t kImgOpNoLoopRecord = 0x801923C2u;  // debug print formats
inline constexpr uint32_t kImgOpNoLoopBegin = 0x80192460u;
inline constexpr uint32_t kImgOpLoopNotActive = 0x801923F5u;
inline constexpr uint32_t kImgOpNoEarlierDuck = 0x801924B2u;

// ---- Neighbours of the other sound modules (players, voices, marks, driver layer, sound
// ---- files): declared here until their owners' headers land, then moved there. -----------
// Players (sound_player records and their ramps).
// r3 command, r4 player, r5 end value, r6 voice, f1 duration: 0 when a ramp was taken, -1 when
// all ten run.
GUEST_DECL(sound_ramp_add, 8003E528,
           int32_t(uint32_t command, uint32_t player, int32_t end_value, uint32_t voice,
                   float duration));
inline constexpr uint32_t kSoundPlayerTable = 0x801F6FC8u;
inline constexpr uint32_t kSoundPlayerCount = 32;
namespace sound_player {
inline constexpr uint32_t kSize = 1620;
inline constexpr uint32_t kPending = 0;        // the command waiting for its mark
inline constexpr uint32_t kEntry = 4;          // the sound_entry played; 0 = free
inline constexpr uint32_t kStartTime = 8;      // f32
inline constexpr uint32_t kStep = 12;          // u32 index of the next command
inline constexpr uint32_t kSlots = 16;         // 16 x s32 voice, -1 = none
inline constexpr uint32_t kPriority = 80;      // u32
inline constexpr uint32_t kRamps = 84;         // 10 x 140 bytes
inline constexpr uint32_t kLoops = 1484;       // 16 sound_loop_record
inline constexpr uint32_t kLevelScale = 1616;  // u32 0-255
inline constexpr uint32_t kLoopCount = 16;
}  // namespace sound_player
namespace sound_loop_record {
inline constexpr uint32_t kSize = 8, kStep = 0, kRepeats = 4;  // free when kRepeats is 0
}
// Voices.
inline constexpr uint32_t kSoundVoiceTable = 0x80203AD8u;
namespace sound_voice {
inline constexpr uint32_t kSize = 56;
inline constexpr uint32_t kOwner = 16;      // the holding sound_player, 0 = free
inline constexpr uint32_t kBaseLevel = 20;  // s32
inline constexpr uint32_t kPriority = 28;   // u32
}  // namespace sound_voice
// Marks and the event ring.
// r3 mark number: set with the current sound time.
GUEST_DECL(sound_mark_set, 8003944C, void(uint32_t mark));
// r3 the word: appended to the ring (the oldest dropped when full).
GUEST_DECL(sound_event_push, 80039584, void(uint32_t word));
// Driver layer (r3 voice index first).
// r3 voice, r4 level (signed): both levels of its sample := level / divisor; 0.
GUEST_DECL(sound_sample_set_level, 8003F77C, int32_t(uint32_t voice, int32_t level));
// r3 voice: 1 while its sample plays, else 0.
GUEST_DECL(sound_sample_is_playing, 8003F7D8, int32_t(uint32_t voice));
// r3 voice, r4 rate.
GUEST_DECL(sound_sample_set_rate, 8003F818, int32_t(uint32_t voice, int32_t rate));
// r3 voice: stops its sample.
GUEST_DECL(sound_sample_stop, 8003F848, int32_t(uint32_t voice));
// Sound files. r3 sound_file_descriptor, r4 voice: starts the descriptor's file on the voice's
// sample (loading it on demand) unless that sample plays.
GUEST_DECL(sound_descriptor_start, 8003F408, void(uint32_t descriptor, int32_t voice));
}  // namespace sound

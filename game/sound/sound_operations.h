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

// Image constants of the operations (besides the players' kImgFirstStepTime, the zero that
// durations are compared with, and kImgSignedBias).
inline constexpr uint32_t kImgOpRandScale = 0x8038A3CCu;     // f32 divisor of rand()
inline constexpr uint32_t kImgOpNoLoopRecord = 0x801923C2u;  // debug print formats
inline constexpr uint32_t kImgOpNoLoopBegin = 0x80192460u;
inline constexpr uint32_t kImgOpLoopNotActive = 0x801923F5u;
inline constexpr uint32_t kImgOpNoEarlierDuck = 0x801924B2u;

}  // namespace sound

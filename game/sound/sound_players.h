// Sound players: the 32 player records that run the sound entries' command programs, the sound
// update job that steps them every 30 ms, the stepper with its due-command loop and pending
// command, and the players' level ramps.
//
// Sound time is in seconds, single precision: the unsigned count of clock_elapsed_since
// converted through kImgSoundTimeBias and scaled by kImgSecondsPerCount. A player's time is the
// sound time minus its start time; command due times, ramp times and durations are player times.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace sound {
// The sound update job's entry: ticks the players, then waits one idle frame (30 ms); forever.
GUEST_DECL(sound_update_job, 800392F8, void());
// r3 the player table (not used): one pass over the 32 players, stepping each active one whose
// voices are not paused.
GUEST_DECL(sound_players_tick, 8003CAAC, void(uint32_t table));
// r3 player, f1 its time: advances its ramps at that time (the stepper's first act).
GUEST_DECL(sound_player_ramps_update, 8003CB9C, void(uint32_t player, float time));
// r3 player, f1 its time: runs the pending command and every command that has come due.
GUEST_DECL(sound_player_step, 8003CCF8, void(uint32_t player, float time));
// r3 the command asking for the ramp, r4 player, r5 end value, r6 voice index, f1 duration in
// seconds: starts a level ramp from the voice's base level at the command's due time; 0, or -1
// when all ten ramps of the player are running.
GUEST_DECL(sound_ramp_add, 8003E528,
           int32_t(uint32_t command, uint32_t player, int32_t end_value, int32_t voice,
                   float duration));

// `sound_player_table`: 32 players, visited in table order.
inline constexpr uint32_t kSoundPlayerTable = 0x801F6FC8u;
inline constexpr uint32_t kSoundPlayerCount = 32;
// `sound_player`: 1,620 bytes.
namespace sound_player {
inline constexpr uint32_t kSize = 1620;
inline constexpr uint32_t kPending = 0;    // u32: command waiting for its mark, 0 = none
inline constexpr uint32_t kEntry = 4;      // u32: the sound_entry played, 0 = free player
inline constexpr uint32_t kStartTime = 8;  // f32: sound time of the start (jumps move it)
inline constexpr uint32_t kStep = 12;      // u32: index of the next command of the entry
inline constexpr uint32_t kSlots = 16;     // kSlotCount x s32: voice index, or -1
inline constexpr uint32_t kSlotCount = 16;
inline constexpr uint32_t kPriority = 80;  // u32: handed to the voice allocator
inline constexpr uint32_t kRamps = 84;     // kRampCount x sound_ramp
inline constexpr uint32_t kRampCount = 10;
inline constexpr uint32_t kLoops = 1484;  // kLoopCount x sound_loop_record
inline constexpr uint32_t kLoopCount = 16;
inline constexpr uint32_t kLevelScale = 1616;  // u32: 0-255
}  // namespace sound_player
// A level ramp of a player (140 bytes; only the first 32 are used).
namespace sound_ramp {
inline constexpr uint32_t kSize = 140;
inline constexpr uint32_t kState = 0;        // s32: 0 free, 1 running
inline constexpr uint32_t kKind = 4;         // s32: 0 = applied as the voice's level
inline constexpr uint32_t kStartTime = 12;   // f32, player time
inline constexpr uint32_t kEndTime = 16;     // f32, player time
inline constexpr uint32_t kStartValue = 20;  // s32
inline constexpr uint32_t kEndValue = 24;    // s32
inline constexpr uint32_t kVoice = 28;       // s32: voice index the value goes to
}  // namespace sound_ramp
// A loop of a player's program: the step of its loop-begin command and the repeats still to run
// (0 = free record).
// `sound_loop_record`: 8 bytes.
namespace sound_loop_record {
inline constexpr uint32_t kSize = 8, kStep = 0, kRepeats = 4;  // u32
}  // namespace sound_loop_record

// `sound_op_table` (game data): {u32 opcode, u32 routine} pairs, ended by a routine word of 0.
// A routine takes r3 the command, r4 the player, r5 the address of the stepper's current time
// (f32, which it may change), r6 0; it returns 1 for "not done yet", anything else for done.
inline constexpr uint32_t kSoundOpTable = 0x801B75D0u;
namespace sound_op_entry {
inline constexpr uint32_t kSize = 8, kOpcode = 0, kRoutine = 4;  // u32
}  // namespace sound_op_entry
// The one opcode the stepper knows: a command with it runs only first in a step call.
inline constexpr uint32_t kOpcodeStepBoundary = 1;
// At most this many due commands are looked at per step call.
inline constexpr uint32_t kStepCommandBudget = 100;

// Image constants: the unsigned-integer bias (f64) and seconds per clock count (f32) of the
// sound time, full ramp progress, the signed-integer bias (f64), and the time of a player's
// first step (f32; also the zero of durations and weights).
inline constexpr uint32_t kImgSecondsPerCount = 0x8038A3A8u;
inline constexpr uint32_t kImgSoundTimeBias = 0x8038A3B0u;
inline constexpr uint32_t kImgFullProgress = 0x8038A3B8u;
inline constexpr uint32_t kImgSignedBias = 0x8038A3C0u;
inline constexpr uint32_t kImgFirstStepTime = 0x8038A3C8u;
// Report format for an opcode missing from the operation table (one integer: the opcode).
inline constexpr uint32_t kFmtUnknownOpcode = 0x80192328u;

}  // namespace sound

// The sound time now: clock_elapsed_since's count, converted and scaled as the players do.
float sound_player_time_now(Ctx* c);
// Releases a player: frees the record (entry word and step 0), and for each slot that names a
// voice stops the voice's sample and clears its owner, even when another player has taken the
// voice since. The slots keep their values.
void sound_player_release(Ctx* c, uint32_t player);

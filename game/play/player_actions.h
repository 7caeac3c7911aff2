// Per-frame player actions: turns a player's input of the frame into shots, behaviours and held
// sounds, and keeps the shot statistics.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player: stops the player's sounds.
GUEST_DECL(player_sounds_stop, 8008A524, void(uint32_t player));
// r3 player, r4 announce byte (non-zero: a combo of 10 or more is called out): ends the
// player's combo.
GUEST_DECL(player_combo_end, 8008A35C, void(uint32_t player, uint8_t announce));
// r3 player, r4 flag byte, r5 hit point (or 0): pays out the pending bonus count as points.
GUEST_DECL(player_bonus_pay, 8008A454, void(uint32_t player, uint8_t flag, uint32_t point));
// r3 player, r4 show byte (non-zero: the chain's floating text and, above ten hits, its call-out):
// closes the player's chain of hits on held_object, counting a chain of three hits or more.
GUEST_DECL(player_hold_release, 8008B718, void(uint32_t player, int8_t show));
// Job routine of the number announcer: calls out announce_value, then the cue announce_cue.
GUEST_DECL(player_job_worker, 8008B90C, void(uint32_t arg));

// The announcer's words: the number to call out (or first cue), the closing cue (or second cue)
// and the running announcer job (0 = idle).
inline constexpr uint32_t kAnnounceValue = 0x80388D10u;
inline constexpr uint32_t kAnnounceCue = 0x80388D14u;
inline constexpr uint32_t kAnnounceJob = 0x80388D18u;
// debug_print format of a start refused while an announcer runs.
inline constexpr uint32_t kAnnounceBusyFormat = 0x80199B5Cu;
// job_start tag of the number announcer.
inline constexpr uint32_t kAnnouncerTag = 0xC78;
// r3 player, r4 input byte, r5 address of the aiming cursor (two f32, screen x and y).
// r3, r4 two sound numbers kept for the worker, r5 worker kind (0 number call-out, 1 the second
// announcer): starts the announcer job unless one is running.
GUEST_DECL(player_worker_job_start, 8008B87C, void(uint32_t first, uint32_t second, int32_t kind));
GUEST_DECL(player_actions_update, 8008A584, void(uint32_t player, uint8_t input, uint32_t cursor));

// timed_event_record: the timed player event whose box a cursor may catch.
inline constexpr uint32_t kTimedEventRecord = 0x8025B0D8u;
namespace timed_event_record {
inline constexpr uint32_t kSize = 28;
inline constexpr uint32_t kPhase = 0x00;      // s32 (kPhase*)
inline constexpr uint32_t kTimer = 0x04;      // f32
inline constexpr uint32_t kCount = 0x0C;      // s32, drawn at the start
inline constexpr uint32_t kDrawnSide = 0x10;  // u8, 0 or 1 drawn at the start
inline constexpr uint32_t kSide = 0x11;       // u8: 1 caught by player 0, else 0
inline constexpr uint32_t kBoxX = 0x14;       // s32 screen x of the box
inline constexpr uint32_t kBoxY = 0x18;       // s32
inline constexpr int32_t kBoxSize = 85;
inline constexpr int32_t kPhaseIdle = 0, kPhaseStarted = 1, kPhaseWaiting = 2, kPhaseCaught = 3;
}  // namespace timed_event_record
}  // namespace play

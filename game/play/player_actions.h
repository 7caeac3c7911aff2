// Per-frame player actions: turns a player's input of the frame into shots, behaviours and held
// sounds, and keeps the shot statistics. Also the end of a player's running tallies (combo,
// pending bonus, hit chain) and the announcer, which calls out counts and cues on a job thread.
#pragma once
#include <cstdint>

#include "game/math/random.h"
#include "game/play/player_start.h"
#include "game/play/projectiles.h"
#include "game/video/aim_input.h"
#include "runtime/decl.h"

namespace play {
// r3 player, r4 announce byte (non-zero: a combo of 10 or more is called out): ends the
// player's combo, keeping the best one.
GUEST_DECL(player_combo_end, 8008A35C, void(uint32_t player, int8_t announce));
// r3 player (r4, r5 are passed by callers and not read): pays out the pending bonus count as
// points.
GUEST_DECL(player_bonus_pay, 8008A454, void(uint32_t player, uint8_t flag, uint32_t point));
// r3 player: stops the player's held sound.
GUEST_DECL(player_sounds_stop, 8008A524, void(uint32_t player));
// r3 player, r4 input byte, r5 address of the aiming cursor (two f32, screen x and y).
GUEST_DECL(player_actions_update, 8008A584, void(uint32_t player, uint8_t input, uint32_t cursor));
// r3 player, r4 cursor, r5 action bits (16 bits): the multi-candidate shot; the event hub's
// result, 0 for a player above 1.
GUEST_DECL(player_shot_multi, 8008AA84, int32_t(uint32_t player, uint32_t cursor, uint16_t bits));
// r3 player, r4 cursor, r5 mark byte (screen mark), r6 apply byte (call the event hub), r7 action
// bits (16 bits): picks the candidates under the cursor; the event hub's result when applied,
// else 0.
GUEST_DECL(player_shot_resolve, 8008AC90,
           int32_t(uint32_t player, uint32_t cursor, uint8_t mark, uint8_t apply, uint16_t bits));
// r3 player, r4 cursor: seven picks around the cursor handed to the event hub as one shot; its
// result, 0 for a player above 1.
GUEST_DECL(player_shot_spread, 8008AF28, int32_t(uint32_t player, uint32_t cursor));
// r3 player, r4 show byte (non-zero: floating text and announcer): closes the player's chain of
// hits on one pooled object.
GUEST_DECL(player_hold_release, 8008B718, void(uint32_t player, int8_t show));
// r3, r4 two values kept for the worker, r5 worker kind (0 number call-out, 1 the cue pair):
// starts the announcer job unless one is running.
GUEST_DECL(player_worker_job_start, 8008B87C, void(uint32_t first, uint32_t second, int32_t kind));
// Job routines of the announcer (r3 the job's parameter words, not read): call out the number
// announce_value and its closing cue, or play the cue pair and the closing cue; each clears
// announce_job when it ends.
GUEST_DECL(player_job_worker, 8008B90C, void(uint32_t params));
GUEST_DECL(player_job_worker_b, 8008BD08, void(uint32_t params));

// ---- Announcer (small data) -------------------------------------------------------------------
// s32 announce_value: the number to call out, or the first cue of the pair.
inline constexpr uint32_t kAnnounceValue = 0x80388D10u;
// s32 announce_cue: the closing cue after a number, or the second cue of the pair.
inline constexpr uint32_t kAnnounceCue = 0x80388D14u;
// u32 announce_job: the running announcer's job slot, 0 = none.
inline constexpr uint32_t kAnnounceJob = 0x80388D18u;
// Job tags of the two workers.
inline constexpr uint32_t kAnnouncerTag = 0xC78u, kAnnounceTagPair = 0xC7Bu;
// Cue numbers of the player module's bank: 729 + n for n = 1..19, 749 + k for the tens 20..90,
// the hundreds word, the pair's closing cue, the closing cues of a combo and a chain count.
inline constexpr uint32_t kCueNumberBase = 729, kCueTensBase = 749, kCueHundreds = 757;
inline constexpr uint32_t kCuePairClosing = 767, kCueComboClosing = 728, kCueChainClosing = 727;
// Completion words of the sound completion ring the workers wait for.
inline constexpr uint32_t kCompletionNumber = 10, kCompletionFirst = 9;
// A second cue of the pair above this ends the pair without the closing cue.
inline constexpr int32_t kPairLastClosed = 780;
// Strings of the game image: the refused-start diagnostic (printed by the silent debug print)
// and the chain count popup format (one argument: the count).
inline constexpr uint32_t kAnnounceBusyFormat = 0x80199B5Cu;
inline constexpr uint32_t kChainPopupFormat = 0x80199CDAu;

// ---- Per-frame actions ------------------------------------------------------------------------
// u8[2] player_cue_voice: the voice byte of each player's held sound, 0 = none playing.
inline constexpr uint32_t kPlayerCueVoice = 0x80388D0Cu;
// timed_event_record: the timed player event whose box a cursor may catch.
inline constexpr uint32_t kTimedEventRecord = 0x8025B0D8u;
// `timed_event_record`: 28 bytes.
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
// f32[2]: the one shot offset of player_shot_resolve (+0 added to y, +4 to x, times timer_8C).
inline constexpr uint32_t kShotOffsetTable = video::kDirectionTable;
// f32[3]: the reference direction of the spread shot's turn matrix.
inline constexpr uint32_t kSpreadReference = math::kImgUnitY;
// Cue names (player cue bank): timed event caught, first empty shot, held sound.
inline constexpr uint32_t kCueTimedEventCaught = 0x80199BB8u;
inline constexpr uint32_t kCueFirstEmptyShot = 0x80199BC4u;
inline constexpr uint32_t kCueHeldSound = 0x80199BABu;
// Action bits of hud_player_update.
inline constexpr uint32_t kActionAny = 0xFF0u, kActionResolve = 0x10u, kActionSpread = 0x20u;
inline constexpr uint32_t kActionBehaviourA = 0x40u, kActionBehaviourB = 0x80u;
inline constexpr uint32_t kActionHeldSound = 0x100u, kActionMultiB = 0x200u, kActionMultiA = 0x400u;
inline constexpr uint32_t kActionEmptyCounted = 0x2000u;
// The mesh objects of the behaviour block that the two shot behaviours are spawned with.
inline constexpr uint32_t kBehaviourMeshA = 1, kBehaviourMeshB = 4;
// The behaviour kinds they are spawned as.
inline constexpr int32_t kBehaviourKindA = 8, kBehaviourKindB = 10;
// The routine that spawned behaviours run (routine B of behaviour_spawn).
inline constexpr uint32_t kShotBehaviourRoutine = projectile_blast_finish.addr;

// Image constants (f32).
inline constexpr uint32_t kImgSideLeft = 0x8038B3F0u;          // player 0's side limit x / width
inline constexpr uint32_t kImgSideRight = 0x8038B420u;         // player 1's side limit x / width
inline constexpr uint32_t kImgTimedEventCaught = 0x8038B424u;  // timer of a caught event
inline constexpr uint32_t kImgCursorDepth = kImgRamp6;         // depth of the unprojected cursor
inline constexpr uint32_t kImgSpreadCone = 0x8038B428u;
inline constexpr uint32_t kImgSpreadDistance = 0x8038B42Cu;
}  // namespace play

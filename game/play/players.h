// Player records: the two player_record entries of player_table (state, lives, timers, HUD
// element, results and statistics) with their initialisation for boot, game and session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Boot-time set-up of the player module (records and textures).
GUEST_DECL(players_boot_init, 800863C0, void());
// r3 flag byte choosing the source of the guard timer: re-initialises both records for a game.
GUEST_DECL(players_reset_for_game, 8008C00C, void(uint8_t guard_flag));
// Takes both players out of play.
GUEST_DECL(players_deactivate, 8008C180, void());
// r3 player index, r4 and r5 two flags: re-initialises the player record.
GUEST_DECL(player_record_init, 80086458, void(uint32_t player, uint32_t flag_a, uint32_t flag_b));
// r3 player index, r4 and r5 two flags (the scenes pass 1, 1): moves the player's state on.
GUEST_DECL(player_state_advance, 8008683C, void(uint32_t player, uint32_t flag_a, uint32_t flag_b));
// Per-frame handling of the players.
GUEST_DECL(player_update, 80087C5C, void());

// player_table: two player_records, player i at kPlayerTable + player_record::kSize * i.
inline constexpr uint32_t kPlayerTable = 0x8025A520u;

// ---- Image constants (f32) --------------------------------------------------------------------
inline constexpr uint32_t kImgTimerFloor = 0x8038B350u;    // the floor of every player timer
inline constexpr uint32_t kImgCommitTime = 0x8038B354u;    // commit_timer's start
inline constexpr uint32_t kImgHitTimeStart = 0x8038B358u;  // hit_timer's start
inline constexpr uint32_t kImgContinueTime = 0x8038B370u;  // continue_timer's start

namespace player_record {
inline constexpr uint32_t kSize = 1376;
inline constexpr uint32_t kPlayTimer = 0x00;     // f32
inline constexpr uint32_t kInSession = 0x04;     // u8
inline constexpr uint32_t kCompleted = 0x05;     // u8[4][3], by play-mode selectors
inline constexpr uint32_t kSessionTimer = 0x14;  // f32
inline constexpr uint32_t kState = 0x18;         // s32, the play state (below)
inline constexpr uint32_t kGameOver = 0x1C;      // u8
inline constexpr uint32_t kKeepName = 0x1D;      // u8
inline constexpr uint32_t kRampBaseA = 0x20, kRampBaseB = 0x24, kRampValue = 0x28;  // f32
inline constexpr uint32_t kEntryFlag = 0x25;      // u8: takes part in the ranking (mode selector 0)
inline constexpr uint32_t kRampTimer = 0x2C;      // f32
inline constexpr uint32_t kLives = 0x30;          // u8
inline constexpr uint32_t kFlag31 = 0x31;         // u8: 1 = player 1 takes part in the totals
inline constexpr uint32_t kPartnerMode = 0x32;    // u8: both players play on player 0's record
inline constexpr uint32_t kHud = 0x34;            // the 36-byte HUD element
inline constexpr uint32_t kHudAnchor = 0x58;      // f32[3]
inline constexpr uint32_t kSpecialStock = 0x64;   // u8
inline constexpr uint32_t kHitTimer = 0x68;       // f32
inline constexpr uint32_t kHitKind = 0x6C;        // s32
inline constexpr uint32_t kCommitTimer = 0x74;    // f32
inline constexpr uint32_t kEventTimer = 0x7C;     // f32
inline constexpr uint32_t kDownTimer = 0x4D8;     // f32: set when all players are out
inline constexpr uint32_t kGuardTimer = 0x84;     // f32
inline constexpr uint32_t kContinueTimer = 0x88;  // f32
inline constexpr uint32_t kCombo = 0x90;          // u16
inline constexpr uint32_t kResult = 0x94;         // player_result of the current play
inline constexpr uint32_t kResultGame = 0xDC;     // player_result: totals of the game
inline constexpr uint32_t kResultKept = 0x124;    // player_result: totals kept across games
// name_record of each mode: selectors (a, b) at kModeResults + kModeStrideA a + kModeStrideB b.
inline constexpr uint32_t kModeResults = 0x178, kModeStrideA = 216, kModeStrideB = 72;
inline constexpr uint32_t kStats = 0x4DC;           // 130 bytes of per-game statistics
inline constexpr uint32_t kTimer70 = 0x70;          // f32
inline constexpr uint32_t kCommitCuePlayed = 0x78;  // u8
inline constexpr uint32_t kCount80 = 0x80;          // u8
inline constexpr uint32_t kTimer8C = 0x8C;          // f32
inline constexpr uint32_t kStatCommits = 0x4EA;     // u16 in stats: HUD commits
inline constexpr uint32_t kStatCommitSum = 0x4EE;   // u16 in stats: sum of the committed values
// Play states.
inline constexpr int32_t kStateIdle = 0, kStateInPlay = 1, kStateDown = 2, kStateReady = 3;
}  // namespace player_record
namespace player_result {
inline constexpr uint32_t kSize = 72;
inline constexpr uint32_t kName = 0x00;       // text, at most 7 characters
inline constexpr uint32_t kScore = 0x0C;      // s32
inline constexpr uint32_t kWord10 = 0x10;     // u32
inline constexpr uint32_t kWord14 = 0x14;     // u32
inline constexpr uint32_t kWord18 = 0x18;     // u32
inline constexpr uint32_t kCount20 = 0x20;    // u16
inline constexpr uint32_t kContinues = 0x2A;  // u16 continues taken
inline constexpr uint32_t kBestCombo = 0x26;  // u16
inline constexpr uint32_t kEndSum = 0x2E;     // u16 sum of the session's end-of-play byte
inline constexpr uint32_t kCount32 = 0x32;    // u16
inline constexpr uint32_t kGrades = 0x34;     // u8[17]: grade of each bonus criterion, 0 none
inline constexpr uint32_t kGradeCount = 17;
}  // namespace player_result
}  // namespace play

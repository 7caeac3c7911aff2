// Player records: the two player_record entries of player_table (state, lives, timers, HUD
// element, results and statistics). The routines that set them up and update them are in
// player_routines.h.
#pragma once
#include <cstdint>

namespace play {
// player_table: two player_records, player i at kPlayerTable + player_record::kSize * i.
inline constexpr uint32_t kPlayerTable = 0x8025A520u;
// `player_record`: 1,376 bytes.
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
inline constexpr uint32_t kEntryFlag = 0x25;        // u8 in kRampBaseB: in the ranking (selector 0)
inline constexpr uint32_t kRampTimer = 0x2C;        // f32
inline constexpr uint32_t kLives = 0x30;            // u8
inline constexpr uint32_t kFlag31 = 0x31;           // u8: 1 = player 1 takes part in the totals
inline constexpr uint32_t kPartnerMode = 0x32;      // u8: both players play on player 0's record
inline constexpr uint32_t kHud = 0x34;              // 36-byte HUD element
inline constexpr uint32_t kHudAnchor = 0x58;        // f32[3]
inline constexpr uint32_t kSpecialStock = 0x64;     // u8
inline constexpr uint32_t kHitTimer = 0x68;         // f32
inline constexpr uint32_t kHitKind = 0x6C;          // s32
inline constexpr uint32_t kTimer70 = 0x70;          // f32
inline constexpr uint32_t kCommitTimer = 0x74;      // f32
inline constexpr uint32_t kCommitCuePlayed = 0x78;  // u8
inline constexpr uint32_t kEventTimer = 0x7C;       // f32
inline constexpr uint32_t kCount80 = 0x80;          // u8
inline constexpr uint32_t kDownTimer = 0x4D8;       // f32: set when all players are out
inline constexpr uint32_t kIdleGauge = kDownTimer;  // the same field, by its own name
inline constexpr uint32_t kGuardTimer = 0x84;       // f32
inline constexpr uint32_t kContinueTimer = 0x88;    // f32
inline constexpr uint32_t kTimer8C = 0x8C;          // f32
inline constexpr uint32_t kCombo = 0x90;            // u16
inline constexpr uint32_t kComboAux = 0x92;         // u8: pending bonus count
inline constexpr uint32_t kResult = 0x94;           // player_result of the current play
inline constexpr uint32_t kResultGame = 0xDC;       // player_result: totals of the game
inline constexpr uint32_t kResultKept = 0x124;      // player_result: totals kept across games
inline constexpr uint32_t kHeldObject = 0x16C;      // s32: pool-B object of the hit chain, -1 none
inline constexpr uint32_t kHeldCount = 0x170;       // u16: hits in a row on it
inline constexpr uint32_t kHeldTimer = 0x174;       // f32: the chain window
// kModeRows x kModeColumns x player_result: the name_record of each mode, selectors (a, b) at
// kModeResults + kModeStrideA a + kModeStrideB b.
inline constexpr uint32_t kModeResults = 0x178;
inline constexpr uint32_t kModeStrideA = 216, kModeStrideB = 72;
inline constexpr uint32_t kModeRows = 4, kModeColumns = 3;
inline constexpr uint32_t kCompletedSize = kModeRows * kModeColumns;
inline constexpr uint32_t kStats = 0x4DC;  // 130 bytes of per-game statistics
inline constexpr uint32_t kStatsSize = 130;
inline constexpr uint32_t kStatCommits = 0x4EA;         // u16 in kStats: HUD commits
inline constexpr uint32_t kStatCommitTimeouts = 0x4EC;  // u16 in kStats: commits by time-out
inline constexpr uint32_t kStatCommitSum = 0x4EE;       // u16 in kStats: sum of committed values

// u16 in kStats, shot statistics: objects swept by bonus events, empty shots with bit 0x2000.
inline constexpr uint32_t kStatSwept = 0x4E6, kStatEmptyCounted = 0x4E8;
// kStatShotKinds x u16 in kStats: shots per HUD kind.
inline constexpr uint32_t kStatShotsByKind = 0x54A, kStatShotKinds = 9;
inline constexpr uint32_t kStatOtherSide = 0x55C;  // u16 in kStats: frames on the other's side

// Play states.
inline constexpr int32_t kStateIdle = 0, kStateInPlay = 1, kStateDown = 2, kStateReady = 3;
inline constexpr uint32_t kPlayerCount = 2;
}  // namespace player_record
// Player p's record in the player table.
constexpr uint32_t player(uint32_t p) { return kPlayerTable + player_record::kSize * p; }
// `player_result`: 72 bytes.
namespace player_result {
inline constexpr uint32_t kSize = 72;
inline constexpr uint32_t kName = 0x00;  // char[8], at most 7 characters
inline constexpr uint32_t kNameMax = 7;
inline constexpr uint32_t kPartnerMode = 0x08;   // u8: copy of the record's partner_mode
inline constexpr uint32_t kScore = 0x0C;         // s32
inline constexpr uint32_t kShots = 0x10;         // s32: shots that carried an action
inline constexpr uint32_t kCleanShots = 0x14;    // s32: shots whose every action succeeded
inline constexpr uint32_t kGroupHits = 0x18;     // s32 sum_18: hits on group objects
inline constexpr uint32_t kChainHits = 0x1C;     // s32: total length of the closed hit chains
inline constexpr uint32_t kCount20 = 0x20;       // u16
inline constexpr uint32_t kCount22 = 0x22;       // u16
inline constexpr uint32_t kCount24 = 0x24;       // u16
inline constexpr uint32_t kBestCombo = 0x26;     // u16
inline constexpr uint32_t kChains = 0x28;        // u16: closed hit chains of 3 hits or more
inline constexpr uint32_t kContinues = 0x2A;     // u16
inline constexpr uint32_t kCount2C = 0x2C;       // u16
inline constexpr uint32_t kEndSum = 0x2E;        // u16 sum of the session's end-of-play byte
inline constexpr uint32_t kBestComboAux = 0x30;  // u16: largest combo_aux
inline constexpr uint32_t kCount32 = 0x32;       // u16
inline constexpr uint32_t kGrades = 0x34;        // u8[17]: grade of each bonus criterion, 0 none
inline constexpr uint32_t kGradeCount = 17;
}  // namespace player_result
// The three result blocks of a player record follow each other, and the statistics end inside it.
static_assert(player_result::kScore + 4 <= player_result::kSize);
static_assert(player_record::kResultGame - player_record::kResult == player_result::kSize);
static_assert(player_record::kResultKept - player_record::kResultGame == player_result::kSize);
static_assert(player_record::kResultKept + player_result::kSize <= player_record::kStats);
static_assert(player_record::kStats + 130 <= player_record::kSize);
}  // namespace play

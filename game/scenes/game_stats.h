// Game record and play statistics: the fields of the shared game record that the scene hooks
// use, and the play-statistics record `game_stats` with the routines that clear it, count into
// it by the current selectors and player mode, and carry whole units out of its time sums.
#pragma once
#include <cstdint>

#include "game/flow/game_settings.h"
#include "runtime/decl.h"

namespace scenes {
// Clears the 5,820 bytes of game_stats.
GUEST_DECL(game_records_clear, 80012A80, void());
// game_stats_summary_compute, then the front end's statistics hook while the summary gate word
// (flow::kTextsToSetUp) is set.
GUEST_DECL(game_stats_summarise, 80012AB0, void());
// Carries whole units (the divisor kStatsUnitDivisor) out of every time pair into its count.
GUEST_DECL(game_stats_summary_compute, 80012AE0, void());
// f1 frame time: adds it to the current block's scene time of the player mode, or to the idle
// time while no valid game is in play.
GUEST_DECL(game_stats_add_time, 80012D50, void(float dt));
// f1 time: adds it to the current block's player time (the two-player share in mode 2).
GUEST_DECL(game_stats_accumulate, 80012E30, void(float dt));
// r3 player, f1 its play time (both unread): returns at once.
GUEST_DECL(game_stats_noop, 80012F34, void(uint32_t player, float play_timer));
// r3 start flag, r4 variant flag, r5 continue flag (bytes): the start bookkeeping of a player.
GUEST_DECL(game_stats_play_begin, 80012F38, void(uint8_t start, uint8_t variant, uint8_t resumed));
// r3 kind 0-10: counts_b[mode][kind] += 1 while the play scene runs a valid game.
GUEST_DECL(game_stats_count_b, 800131FC, void(int32_t kind));
// r3 kind 0-2 (low byte): event_counts[mode][kind] += 1 while the play scene runs a valid game.
GUEST_DECL(game_stats_count_event, 800132D8, void(uint8_t kind));
// Session start: counts the session and the players and moves the pending counts in; with no
// valid game, shows the selector message and waits.
GUEST_DECL(game_stats_session_begin, 800133BC, void());
// The per-frame counts of both players (frames, flagged frames and their sums).
GUEST_DECL(game_stats_frame_update, 80013568, void());
// open_count += 1 once per open (game_stats_open_flag 0 -> 1).
GUEST_DECL(game_stats_mark_open, 80013720, void());
// open_count -= 1 once per close (game_stats_open_flag 1 -> 0).
GUEST_DECL(game_stats_mark_closed, 80013750, void());
// r3 kind 0-7: counts_c[mode][kind] += 1 while the play scene runs a valid game.
GUEST_DECL(game_stats_count_c, 80013780, void(int32_t kind));
// Empty; nothing calls it.
GUEST_DECL(stats_empty_stub, 80013854, void());

// A per-selector record: the word +0x194 is the cue name of the play scene's opening cue.
namespace selector_record {
inline constexpr uint32_t kOpeningCue = 0x194;  // u32
}  // namespace selector_record

// game_stats: a 24-byte header, twelve 480-byte blocks (selector_a x 1,440 + selector_b x 480)
// and a 36-byte trailer.
inline constexpr uint32_t kGameStats = 0x801E9A20u;
// `game_stats`: 5,820 bytes.
namespace game_stats {
inline constexpr uint32_t kSize = 5820;
inline constexpr uint32_t kOpenCount = 0x00;     // u32
inline constexpr uint32_t kResetCounter = 0x08;  // u16: starts since the last name reset
inline constexpr uint32_t kBlocks = 0x18;        // 12 x kBlockSize bytes: the stats_blocks
inline constexpr uint32_t kBlockSize = 480;
inline constexpr uint32_t kSelectorARow = 3 * kBlockSize;
inline constexpr int32_t kSelectorACount = 4, kSelectorBCount = 3;
inline constexpr uint32_t kIdleTime = 0x1698;            // f64: time while no valid game runs
inline constexpr uint32_t kIdleTimeUnits = 0x16A0;       // u32
inline constexpr uint32_t kPendingKindCounts = 0x16A4;   // u32[3]
inline constexpr uint32_t kPendingStartCounts = 0x16B0;  // u32[3], by player mode
}  // namespace game_stats
// One block of game_stats; arrays by player mode p (0, 1, 2) unless stated.
namespace stats_block {
inline constexpr uint32_t kSceneTimePairs = 0x000;    // 3 x time_pair
inline constexpr uint32_t kPlayerTimePairs = 0x024;   // 3 x time_pair
inline constexpr uint32_t kPlayerValuePairs = 0x048;  // 3 x time_pair
inline constexpr uint32_t kSessionCounts = 0x06C;     // u32[3]
inline constexpr uint32_t kKindCounts = 0x078;        // u32[3] by kind
inline constexpr uint32_t kStartCounts = 0x084;       // u32[3]
inline constexpr uint32_t kPlayerCounts = 0x090;      // u32[3]
inline constexpr uint32_t kActiveFrames = 0x09C;      // u32[3]
inline constexpr uint32_t kFlaggedFrames = 0x0A8;     // u32[3]
inline constexpr uint32_t kPlayerU16Sums = 0x0B4;     // u32[3]
inline constexpr uint32_t kPlayerU32Sums = 0x0C0;     // u64[3], high word first
inline constexpr uint32_t kCountsB = 0x0D8;           // u32[3][11]
inline constexpr uint32_t kCountsBStride = 44, kCountsBKinds = 11;
inline constexpr uint32_t kCountsC = 0x15C;  // u32[3][8]
inline constexpr uint32_t kCountsCStride = 32, kCountsCKinds = 8;
inline constexpr uint32_t kEventCounts = 0x1BC;  // u32[3][3]
inline constexpr uint32_t kEventCountsStride = 12, kEventKinds = 3;
}  // namespace stats_block
// A time pair: an f64 accumulator and the whole units carried out of it.
namespace time_pair {
inline constexpr uint32_t kAccumulator = 0, kUnits = 8, kSize = 12;  // f64, u32
}  // namespace time_pair

// Small data.
inline constexpr uint32_t kGameStatsOpenFlag = 0x803887A8u;  // u8: pairs mark_open/mark_closed
// Image data.
inline constexpr uint32_t kStatsUnitDivisor = 0x80389970u;  // f64 D: one whole unit of time
inline constexpr uint32_t kStatsShareFactor = 0x80389980u;  // f32: the two-player time share
inline constexpr uint32_t kFmtStatsNoGame = 0x80186D6Bu;    // message: selector_b, selector_a
inline constexpr uint32_t kTextStatsNoSession = 0x80186D9Eu;
inline constexpr uint32_t kTextStatsNoFrame = 0x80186DC6u;
// The name-reset limit: the u16 of the game settings at +0x2E (0 = never).
inline constexpr uint32_t kStatsResetLimit = flow::kGameSettings + flow::game_settings::kStatsLimit;

// The scene whose games are counted: scene 5, the play scene.
inline constexpr uint32_t kPlaySceneIndex = 5;
}  // namespace scenes

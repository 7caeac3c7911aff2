// The player records' routines (players.h): their initialisation for boot, game and session, the
// reset of both records for a new game, the retirement of ready players, the settling of a play's
// results and the per-frame update; the texture they load and their image constants.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Boot-time set-up: both records idle and fully initialised, the status display's resources and
// the player module's texture (handle in kPlayersTexture).
GUEST_DECL(players_boot_init, 800863C0, void());
// r3 player index (above 1: nothing), r4 full byte (non-zero: also the kept totals, the
// per-mode results, the completion bytes and some timers), r5 game byte (non-zero: also the
// game totals, the statistics and the combo). The current result is always cleared; the state,
// lives, partner mode and HUD element are never touched.
GUEST_DECL(player_record_init, 80086458, void(uint32_t player, uint8_t full, uint8_t game));
// Marks both players as belonging to the starting session and clears their session timers.
GUEST_DECL(players_session_begin, 80086674, void());
// r3 flag byte (0: the guard time of the flow set-up record, else kImgCommitTime): while both
// players are idle, re-initialises both records and makes them ready (state 3) for a new game.
GUEST_DECL(players_reset_for_game, 8008C00C, void(uint8_t guard_flag));
// Turns ready players (state 3) idle; players in any other state are left alone.
GUEST_DECL(players_deactivate, 8008C180, void());
// r3 player index (above 1: nothing), r4 settle byte (non-zero: the play is added into the game
// totals), r5 final byte (non-zero: the end of play: tallies closed and paid, the end-of-play
// points, the completion byte, the kept totals and the per-mode entry). Closes the player's play
// into the result blocks; in partner mode player 1 only stamps its partner bytes.
GUEST_DECL(player_results_settle, 8008683C, void(uint32_t player, int8_t settle, int8_t final));
// f1 frame time: advances both players by one frame (timers, guard, hold, HUD commit timing,
// timed event, continue countdown and game over).
GUEST_DECL(player_update, 80087C5C, void(float dt));

// u32: handle of the texture that players_boot_init loads.
inline constexpr uint32_t kPlayersTexture = 0x80388D04u;

// ---- Game data --------------------------------------------------------------------------------
inline constexpr uint32_t kPlayersTextureName = 0x80199910u;  // the texture's name
// sprintf format of the default name of the per-mode results, one argument: player number.
inline constexpr uint32_t kPlayerDefaultNameFormat = 0x80199923u;

// ---- Image constants (f32) --------------------------------------------------------------------
inline constexpr uint32_t kImgTimerFloor = 0x8038B350u;    // the floor of every player timer
inline constexpr uint32_t kImgCommitTime = 0x8038B354u;    // commit_timer's start
inline constexpr uint32_t kImgHitTimeStart = 0x8038B358u;  // hit_timer's start
inline constexpr uint32_t kImgContinueTime = 0x8038B370u;  // continue_timer's start
}  // namespace play

// Play-scene helpers called by the play scene's update hook each frame: the player step (starts
// and aims the two players) and the screen overlay (join handling, timers, cues, boxes, texts,
// counts and the pending panel), with the count formatter and the title panel of the draw hook.
#pragma once
#include <cstdint>

#include "game/flow/game_settings.h"
#include "game/frontend/save_states.h"
#include "runtime/decl.h"

namespace scenes {
// r3 the two aim records (video::kPlayerAimRecords): starts the players that ask for it and
// hands the aim of each player in play to the player module.
GUEST_DECL(play_players_step, 8002E2C4, void(uint32_t aim_records));
// r3 text buffer, r4 count (low byte): the count as whole units of the settings divisor and
// a remainder.
GUEST_DECL(count_text_format, 8002E40C, void(uint32_t buffer, uint32_t count));
// r3 selector byte (0: the timed join block runs), f1 frame time: one frame of the overlay.
GUEST_DECL(play_overlay_step, 8002E54C, void(uint8_t timed, float frame_time));
// r3 alpha byte, f1 position (clamped to Cl..Cc): the title panel's six quads.
GUEST_DECL(play_panel_draw, 8002F66C, void(uint8_t alpha, float position));

// play_player_event_flag (u8[2]) and play_player_event_word (u32[2]), the one-shot event of the
// player step. They share their words with the overlay's two timers (below): the event writes
// the first bytes of play_overlay_timer and the bits of play_overlay_cue_timer.
inline constexpr uint32_t kPlayPlayerEventFlag = 0x80388964u;
inline constexpr uint32_t kPlayPlayerEventWord = 0x80388968u;

// The overlay's small data.
inline constexpr uint32_t kPlayOverlayTimer = kPlayPlayerEventFlag;     // f32
inline constexpr uint32_t kPlayOverlayCueTimer = kPlayPlayerEventWord;  // f32
inline constexpr uint32_t kPlayOverlayFlags = 0x8038896Cu;      // u8: bit 0 = a player at limit
inline constexpr uint32_t kPlayOverlayFlashFlag = 0x8038896Du;  // u8: 1 while the flash runs
inline constexpr uint32_t kPlayOverlayPending = 0x8038894Cu;    // u32: the panel's digit strip
// f32: when the blink begins; the word is the save phase's state, read as a float.
inline constexpr uint32_t kPlayOverlayBlinkStart = frontend::kSaveState;

// The game settings bytes the overlay reads: the count divisor (units per whole) and each
// player's limit byte (player i at + i), compared with the player's byte +0x30.
inline constexpr uint32_t kCountDivisor = flow::kGameSettings + flow::game_settings::kPriceUnit;
inline constexpr uint32_t kPlayerLimits = flow::kGameSettings + flow::game_settings::kLives;

// Image texts: the count formats, the overlay's cue names and its line texts.
inline constexpr uint32_t kFmtCountNone = 0x80190DF3u;       // no argument
inline constexpr uint32_t kFmtCountPart = 0x80190E01u;       // remainder, divisor
inline constexpr uint32_t kFmtCountWhole = 0x80190E15u;      // whole units
inline constexpr uint32_t kTextCountPlural = 0x80190E23u;    // after more than one whole unit
inline constexpr uint32_t kTextCountSuffix = 0x80190E25u;    // after the whole units
inline constexpr uint32_t kFmtCountMixed = 0x80190E29u;      // whole, remainder, divisor
inline constexpr uint32_t kCueOverlayJoined = 0x80190E41u;   // a player has joined
inline constexpr uint32_t kCueOverlayRefused = 0x80190E4Eu;  // refused join, request, panel
inline constexpr uint32_t kCueOverlayBlink = 0x80190E58u;
inline constexpr uint32_t kTextOverlayLine0 = 0x80190E64u;
inline constexpr uint32_t kTextOverlayLine1 = 0x80190E71u;
inline constexpr uint32_t kTextOverlayLine2 = 0x80190E86u;
inline constexpr uint32_t kTextOverlayLine3 = 0x80190E96u;

// f32 constants of the overlay (by guest address; the draw hook's kImgPlayC* as well).
inline constexpr uint32_t kImgOverlayCueReset = 0x80389F88u;    // cue timer floor at scene start
inline constexpr uint32_t kImgOverlayJoinTime = 0x80389F8Cu;    // joins are taken after this
inline constexpr uint32_t kImgOverlayRefuseCost = 0x80389EC0u;  // cue timer cost of a refusal
inline constexpr uint32_t kImgOverlayFadeEnd = 0x8038A054u;     // flash alpha: end time
inline constexpr uint32_t kImgOverlayPulse = 0x8038A058u;       // text level per second
inline constexpr uint32_t kImgOverlayBlinkRate = 0x8038A094u;   // blink toggles per second
}  // namespace scenes

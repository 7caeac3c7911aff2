// The status display record, its loading and its per-frame updates: the per-player screen layer
// (textures, light sweeps over the life icons, timers) that follows the player records, and the
// shootable bonus sprite shared by both players.
#pragma once
#include <cstdint>

#include "game/play/player_actions.h"
#include "game/play/player_events.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "runtime/decl.h"

namespace effects {
// Reloads the damage splashes (texture 1 and 2 of both players) named for the live setting word.
GUEST_DECL(status_display_select_names, 8008C250, void());
// Boot-time load: the icon texture, the name set, both players' textures and counters and the
// bonus sprite's movie.
GUEST_DECL(status_display_load, 8008C4D0, void());
// f1 frame time: steps both players' sweeps and timers, the HUD items and the bonus sprite.
GUEST_DECL(status_display_player_update, 8008C7EC, void(float dt));
// f1 frame time: steps the bonus sprite's state machine and draws it while it is on screen.
GUEST_DECL(status_display_bonus_step, 8008E448, void(float dt));

// status_display_record: 280 bytes, directly after the two player records.
inline constexpr uint32_t kStatusDisplayRecord = 0x8025AFE0u;
inline constexpr uint32_t kStatusDisplayRecordSize = 280;
// The record (280 bytes).
namespace status_display_record {
inline constexpr uint32_t kSize = 280;
inline constexpr uint32_t kPlayers = 0x000;  // 2 x status_display_player blocks
inline constexpr uint32_t kMedia = 0x070;    // media_record of the bonus sprite's movie
inline constexpr uint32_t kBonus = 0x0F8;    // 32 bytes: status_bonus
}  // namespace status_display_record

// status_player: one block per player, player i at kStatusDisplayRecord + kSize * i.
namespace status_display_player {
inline constexpr uint32_t kSize = 56;
inline constexpr uint32_t kTex = 0x00;  // u32[5] texture handles
inline constexpr uint32_t kTexCount = 5;
inline constexpr uint32_t kSweep = 0x14;  // u8[10]: 0 dark, 1..15 lit and counting
inline constexpr uint32_t kSweepCount = 10;
inline constexpr uint32_t kSweepTimer = 0x1E;   // u16 frames since the last sweep start
inline constexpr uint32_t kFlashEnable = 0x20;  // u8: the damage flash is drawn while it is 1
inline constexpr uint32_t kRunTime = 0x2C;      // f32 seconds
inline constexpr uint32_t kCycleTime = 0x30;    // f32 seconds, brought back by one period
inline constexpr uint32_t kPopupTime = 0x34;    // f32 seconds since the popup started
// The same field by the name its other writers know it.
inline constexpr uint32_t kHitFeedback = kFlashEnable;
// Texture roles.
inline constexpr uint32_t kTexStatus = 0, kTexSplashA = 1, kTexSplashB = 2, kTexSide = 3;
inline constexpr uint32_t kTexPopup = 4;
}  // namespace status_display_player
namespace status_player = status_display_player;

// status_bonus: the bonus sprite (at kStatusDisplayRecord + status_display_record::kBonus).
namespace status_bonus {
inline constexpr uint32_t kState = 0x00;        // s32 (kState*)
inline constexpr uint32_t kTimer = 0x04;        // f32 seconds left in the state
inline constexpr uint32_t kCentreX = 0x08;      // s32 screen pixels
inline constexpr uint32_t kCentreY = 0x0C;      // s32
inline constexpr uint32_t kReverse = 0x10;      // s8: non-zero crosses from left to right
inline constexpr uint32_t kShotByFirst = 0x11;  // s8: 1 when player 0 shot it
inline constexpr uint32_t kLeft = 0x14;         // s32 kCentreX - kHalf
inline constexpr uint32_t kTop = 0x18;          // s32 kCentreY - kHalf
inline constexpr uint32_t kShownFrame = 0x1C;   // u32 movie frame last attached
inline constexpr int32_t kStateIdle = 0, kStateWaiting = 1, kStateCrossing = 2, kStateFlying = 3;
inline constexpr int32_t kHalf = 42, kSide = 85;
}  // namespace status_bonus

// Texture handle of the life icons, loaded once at boot (0 until then).
inline constexpr uint32_t kStatusDisplayTexture = 0x80388CFCu;
// Handle of the bonus sprite's movie texture, 0 when the movie could not be opened.
inline constexpr uint32_t kStatusMovieTexture = 0x80388D00u;
// Ten 32-byte texture names: player p's name k at kStatusNames + p * 160 + k * 32.
inline constexpr uint32_t kStatusNames = 0x801C43C8u;
inline constexpr uint32_t kStatusNameSize = 32, kStatusNamesStride = 160;
// The live damage-display setting word.
inline constexpr uint32_t kStatusSetting = play::kConditionWord;

// ---- Game data: strings ----
inline constexpr uint32_t kSplashNameNone = 0x80199CFEu;  // both splashes, setting 0 or less
inline constexpr uint32_t kSplashNameMidA = 0x80199D12u;  // setting 1 to 3
inline constexpr uint32_t kSplashNameMidB = 0x80199D27u;
inline constexpr uint32_t kSplashNameFullA = 0x80199D3Eu;  // setting 4 or more
inline constexpr uint32_t kSplashNameFullB = 0x80199D4Du;
inline constexpr uint32_t kIconTextureName = 0x80199D5Eu;
inline constexpr uint32_t kBonusMovieName = 0x80199D75u;
inline constexpr uint32_t kBonusTextureName = 0x80199D84u;
inline constexpr uint32_t kBonusCueBank = play::kPlayerCueBank;
inline constexpr uint32_t kBonusCueCrossing = 0x80199DD7u;

// ---- Image constants (f32 unless marked; several serve many roles, listed beside them) ----
// Zero: coordinate 0 and the rotation of every quad.
inline constexpr uint32_t kImgStatusZero = play::kImgTimerFloor;
// The sign of player 1's icon step.
inline constexpr uint32_t kImgIconStepSign = play::kImgCommitTime;
// One half: the half-screen factor, the fades' midpoint.
inline constexpr uint32_t kImgStatusHalf = 0x8038B35Cu;
inline constexpr uint32_t kImgPopupLength = 0x8038B364u;  // the popup's length
// The period of the blink and the pulse; the end of the continue element's move.
inline constexpr uint32_t kImgStatusPeriod = play::kImgRamp7;
inline constexpr uint32_t kImgStatusOne = play::kImgRamp6;  // one
// The centre factor of the continue element.
inline constexpr uint32_t kImgCentreFactor = play::kImgAnchorSide1;
// The panel's middle width and the odd seconds' icon width; also the count's last scale.
inline constexpr uint32_t kImgPanelMiddleWidth = play::kImgHitEffectSize;
inline constexpr uint32_t kImgCountScale = play::kImgItemConeA;  // the count text's scale
// The popup's main quad height (a fraction of the view height).
inline constexpr uint32_t kImgPopupQuadH = 0x8038B3F8u;
// The panel's shrink rate while the continue element moves.
inline constexpr uint32_t kImgPanelShrink = 0x8038B3FCu;
// The panel's width (a fraction of the view width).
inline constexpr uint32_t kImgPanelWidth = play::kImgSideRight;
inline constexpr uint32_t kImgPopupStart = 0x8038B430u;  // popup_time at load
inline constexpr uint32_t kImgFadeScale = 0x8038B448u;  // the grey level of a whole fade (255-like)
// The splash strength; also the rate of the prompt's blink.
inline constexpr uint32_t kImgSplashStrength = 0x8038B454u;
// Player 0's horizontal fraction; also the panel's height (a fraction of the view height).
inline constexpr uint32_t kImgLeftSide = 0x8038B45Cu;
// The panel's end pieces' width; also the count's downward speed.
inline constexpr uint32_t kImgPanelEdgeWidth = 0x8038B460u;
// The even seconds' icon width; also the prompt's and the panel's last scale.
inline constexpr uint32_t kImgIconWidth = 0x8038B470u;
inline constexpr uint32_t kImgRightSide = 0x8038B490u;       // player 1's horizontal fraction
inline constexpr uint32_t kImgBonusCrossTime = 0x8038B4D8u;  // the crossing time T
}  // namespace effects

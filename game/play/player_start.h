// Putting a player into play: the start button of a player (new start, continue, special
// action), the refill in the play scene and the start of partner mode.
#pragma once
#include <cstdint>

#include "game/flow/flow_setup.h"
#include "runtime/decl.h"

namespace play {
// r3 player: 1 when a start or continue was paid, else 0 (also after a special action).
GUEST_DECL(player_start, 80086A30, int32_t(uint32_t player));
// r3 player in play or down: buys a refill of lives in the play scene's state 4; 1 when paid.
GUEST_DECL(player_start_scene, 800873E4, int32_t(uint32_t player));
// Starts partner mode (both players on player 0's record): 1 when it was started, else 0.
GUEST_DECL(player_start_alt, 800878B0, int32_t());

// u8: the lives that a start, a continue or a refill gives.
inline constexpr uint32_t kStartLives = 0x801EE209u;
// u8: the lives of player 0's record in partner mode; also the bound of the refill.
inline constexpr uint32_t kPartnerLives = 0x801EE20Au;
// u32 0-9: the setting that selects the three ramp values of a new start.
inline constexpr uint32_t kStartRampSetting = 0x801EE214u;
// f32: guard_timer at every start and continue (a field of the flow set-up record).
inline constexpr uint32_t kStartGuardTime =
    flow::kFlowSetupRecord + flow::flow_setup_record::kResetGuard;
// The ramp switch of a new start: ten code words of the image, indexed by kStartRampSetting.
inline constexpr uint32_t kRampSwitchTable = 0x801C4374u;
inline constexpr uint32_t kRampSwitchCount = 10;

// Image constants (f32): the random interval of event_timer (base + x / divisor * range).
inline constexpr uint32_t kImgEventBase = 0x8038B390u;
inline constexpr uint32_t kImgEventRange = 0x8038B394u;
inline constexpr uint32_t kImgEventDivisor = 0x8038B398u;
// The ramp values a new start may take (by the entry of kRampSwitchTable that picks them).
inline constexpr uint32_t kImgRamp0 = 0x8038B374u, kImgRamp1 = 0x8038B378u;
inline constexpr uint32_t kImgRamp2 = 0x8038B37Cu, kImgRamp3 = 0x8038B380u;
inline constexpr uint32_t kImgRamp4 = 0x8038B384u, kImgRamp6 = 0x8038B36Cu;
inline constexpr uint32_t kImgRamp7 = 0x8038B368u, kImgRamp8 = 0x8038B388u;
inline constexpr uint32_t kImgRamp9 = 0x8038B38Cu;  // entry 5 takes the timer floor

// Texts of the image: the player module's cue bank and the start cues, the format of an
// invalid state word (debug_print).
inline constexpr uint32_t kPlayerCueBank = 0x8019992Au;
inline constexpr uint32_t kCueNewStart = 0x8019993Du;
inline constexpr uint32_t kCuePlayer0 = 0x8019994Au;
inline constexpr uint32_t kCuePlayer1 = 0x80199954u;
inline constexpr uint32_t kCueSpecial = 0x80199960u;
inline constexpr uint32_t kCuePartnerStart = 0x8019998Du;
inline constexpr uint32_t kFmtBadState = 0x8019996Au;
}  // namespace play

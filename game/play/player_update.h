// Player per-frame update: both players' timers, the state machine of each record (in play, down
// with its continue countdown, idle), the timed player event, the commit timing of the HUD
// value, the hold of a pooled object, the gauge of a down player and the play-time statistics.
// player_update itself is declared with the player records' routines (player_routines.h).
#pragma once
#include <cstdint>

#include "game/flow/flow_setup.h"
#include "game/play/player_start.h"
#include "game/play/session_timeline.h"
#include "runtime/decl.h"

namespace play {
// f1 frame time: the gauge of every down player rises while someone is in play (or in scene 9)
// and falls otherwise, within its bounds.
GUEST_DECL(player_idle_gauge_step, 80087B74, void(float dt));

// blink_phase: f32 advanced by the frame time and wrapped at kImgBlinkPeriod (the status display
// reads it).
inline constexpr uint32_t kBlinkPhase = 0x80388CF8u;
// s32 setting: the timed player event runs only while it is 1 or more.
inline constexpr uint32_t kTimedEventSetting = kConditionWord;
// f32: added to ramp_value at every ramp interval (a field of the flow set-up record).
inline constexpr uint32_t kRampStep = flow::kFlowSetupRecord + flow::flow_setup_record::kDerived;

// Image constants (f32), by role. Some share their word with a ramp value of the start.
inline constexpr uint32_t kImgGaugeMax = kImgRamp7;          // upper bound of idle_gauge
inline constexpr uint32_t kImgBlinkPeriod = kImgRamp6;       // also the fast-countdown step
inline constexpr uint32_t kImgCommitReminder = kImgRamp9;    // commit_timer of the reminder cue
inline constexpr uint32_t kImgTimedEventTime = 0x8038B3A8u;  // the event's timer at its start
// The event's count: base + x / kImgEventDivisor * range.
inline constexpr uint32_t kImgTimedCountBase = 0x8038B3ACu;
inline constexpr uint32_t kImgTimedCountRange = 0x8038B3B0u;
// The other player's event_timer, when below the first, is pushed back by the second.
inline constexpr uint32_t kImgEventSpacing = 0x8038B3B4u;
inline constexpr uint32_t kImgEventPushBack = 0x8038B3B8u;
inline constexpr uint32_t kImgContinueAccept = 0x8038B3BCu;  // countdown below it: continue
inline constexpr uint32_t kImgRampInterval = 0x8038B3C0u;
inline constexpr uint32_t kImgCommitInterval = 0x8038B3C4u;

// Texts of the image: the cues of the timed event, of the HUD reminder and of a countdown tick,
// and the format printed for a state word out of range.
inline constexpr uint32_t kCueTimedEvent = 0x8019999Au;
inline constexpr uint32_t kCueCommitReminder = 0x801999B0u;
inline constexpr uint32_t kCueCountdownTick = 0x801999A6u;
inline constexpr uint32_t kFmtBadUpdateState = 0x801999BDu;
}  // namespace play

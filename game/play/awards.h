// Awards and bonus events: awards of numbered kinds (HUD element, extra life, special stock,
// points), each with its cue and a floating label, and the bonus event that sweeps the pooled
// objects around a point into one multi-hit.
#pragma once
#include <cstdint>

#include "game/play/player_start.h"
#include "game/play/session_timeline.h"
#include "runtime/decl.h"

namespace play {
// r3 player, r4 award kind (0-10), r5 address of the 3-float point of the label.
GUEST_DECL(player_award_bonus, 8008B254, void(uint32_t player, uint32_t kind, uint32_t point));
// r3 player, r4 address of the 3-float centre of the sweep.
GUEST_DECL(player_bonus_event, 8008BE00, void(uint32_t player, uint32_t centre));

// ---- Game data ---------------------------------------------------------------------------------
// The award case table: 11 code words, the case body of each kind.
inline constexpr uint32_t kAwardCaseTable = 0x801C439Cu;
inline constexpr uint32_t kAwardKindMax = 10;
// s32: the cases of the HUD kinds 6, 7 and 8 and of the special stock act only while it is above
// 0.
inline constexpr uint32_t kAwardSetting = kConditionWord;
// u8: the highest life count without and with partner mode.
inline constexpr uint32_t kLifeLimit = 0x801EE20Bu;
inline constexpr uint32_t kLifeLimitPartner = 0x801EE20Cu;
// s32[9]: points of a bonus event by the counted objects 0 to 8.
inline constexpr uint32_t kBonusEventScores = 0x801C4350u;
inline constexpr uint32_t kBonusEventScoreLast = 8;
// Strings (cue names of the player cue bank and labels).
inline constexpr uint32_t kAwardCue = 0x80199BD2u;  // every award
inline constexpr uint32_t kAwardCueHud4 = 0x80199BDEu, kAwardLabelHud4 = 0x80199BF4u;
inline constexpr uint32_t kAwardCueHud5 = 0x80199C05u, kAwardLabelHud5 = 0x80199C0Fu;
inline constexpr uint32_t kAwardCueHud2 = 0x80199C13u, kAwardLabelHud2 = 0x80199C24u;
inline constexpr uint32_t kAwardCueHud3 = 0x80199C30u, kAwardLabelHud3 = 0x80199C3Eu;
inline constexpr uint32_t kAwardCueHud6 = 0x80199C46u, kAwardLabelHud6 = 0x80199C59u;
inline constexpr uint32_t kAwardCueHud7 = 0x80199C8Eu, kAwardLabelHud7 = 0x80199C9Cu;
inline constexpr uint32_t kAwardCueHud8 = 0x80199CA4u, kAwardLabelHud8 = 0x80199CB4u;
inline constexpr uint32_t kAwardCueExtraLife = 0x80199C66u, kAwardLabelExtraLife = 0x80199C83u;
inline constexpr uint32_t kAwardLabelPoints = 0x80199C76u;  // an award turned into points
inline constexpr uint32_t kAwardCueSpecialStock = 0x80199CCAu;
inline constexpr uint32_t kAwardLabelSpecialStock = 0x80199CBFu;
// sprintf format of the bonus event's popup (one argument: the count).
inline constexpr uint32_t kBonusEventPopupFormat = 0x80199CE8u;
// Points that an award beyond its limit turns into.
inline constexpr int32_t kAwardPoints = 10000;

// Image constants (f32): the sweep radius and the popup's distance in front of the camera.
inline constexpr uint32_t kImgBonusSweepRadius = kImgRamp7;
inline constexpr uint32_t kImgBonusPopupDistance = 0x8038B41Cu;
}  // namespace play

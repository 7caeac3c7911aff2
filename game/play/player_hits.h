// Player hits: the guard time, the lives, the move into the continue countdown and the hit
// feedback.
#pragma once
#include <cstdint>

#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "runtime/decl.h"

namespace play {
// r3 player index, r4 feedback byte (non-zero: hit cues and status flash), r5 hit kind: one hit;
// 1 when it was taken, 0 when refused.
GUEST_DECL(player_take_hit, 80088480, int32_t(uint32_t player, int8_t feedback, int32_t kind));
// r3 feedback byte: an ordinary enemy attack on the player whose turn it is, passing the turn
// on; the player hit, or -1.
GUEST_DECL(player_hit_in_turn, 80088A18, int32_t(int8_t feedback));
// no_damage_mode: s32, 1 while no player takes hits.
inline constexpr uint32_t kNoDamageMode = flow::kSequenceFlagB;

// hit_turn: s8, the player (0 or 1) whose turn it is to take the next ordinary enemy attack.
inline constexpr uint32_t kHitTurn = 0x80388D08u;
// f32: the guard time a hit gives (a field of the flow set-up record).
inline constexpr uint32_t kHitGuardTime =
    flow::kFlowSetupRecord + flow::flow_setup_record::kHitGuard;

// Image constants (f32): the shortest spacing of kind-4 hits and the start of the continue
// countdown of a player who goes down.
inline constexpr uint32_t kImgKind4Spacing = 0x8038B3D4u;
inline constexpr uint32_t kImgDownCountdown = 0x8038B3D8u;
// Texts of the image: the hit cues (kinds 5 and 6; every other kind but 0 plays the pair).
inline constexpr uint32_t kCueHitSpark = 0x801999FAu;
inline constexpr uint32_t kCueHitFirst = 0x801999E4u;
inline constexpr uint32_t kCueHitSecond = 0x801999EFu;
// Hit kinds with rules of their own.
inline constexpr int32_t kHitKindSilent = 0, kHitKindAttack = 1, kHitKindSpaced = 4;
inline constexpr int32_t kHitKindSparkA = 5, kHitKindSparkB = 6;
}  // namespace play

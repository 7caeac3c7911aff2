// Player hits: the guard time, the lives, the move into the continue countdown and the hit
// feedback.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
#include "runtime/decl.h"

namespace play {
// no_damage_mode: s32, 1 while no player takes hits.
inline constexpr uint32_t kNoDamageMode = flow::kSequenceFlagB;
}  // namespace play

// The session script's event handler table as the game image holds it (play::kEventHandlers):
// the case of session_state_step's dispatch for each event kind, in kind order.
#pragma once
#include <cstdint>

#include "game/play/session_state.h"

namespace event_handlers {

enum Kind : uint32_t {
  kPath,
  kSpawn,
  kProp,
  kReport,
  kLoopStart,
  kLoopEnd,
  kLoopCancel,
  kFlagSet,
  kFlagClear,
  kAdvance,
  kFreeId,
  kFreeAll,
  kFloor,
  kReport2,
  kCleared,
  kCue,
  kBehaviour,
  kCountdown,
  kRumble,
  kEnd,
  kNothing
};

inline constexpr uint32_t kHandlers[play::kEventKindCount] = {
    0x800ADD7C, 0x800ADE08, 0x800ADFD0, 0x800AE0D8, 0x800AE118, 0x800AE150, 0x800AE210,
    0x800AE230, 0x800AE270, 0x800AE2B0, 0x800AE324, 0x800AE368, 0x800AE398, 0x800AE3AC,
    0x800AE3C4, 0x800AE48C, 0x800AE4A4, 0x800AE5E4, 0x800AE614, 0x800AE628, 0x800AE714};
static_assert(kNothing + 1 == play::kEventKindCount);

}  // namespace event_handlers

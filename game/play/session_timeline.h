// Timeline seek and event conditions: the conditions and comparisons of the session's timed
// events, the timeline jump, and an empty query of the game-loop task.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 flag byte (0 from every caller), f1 the time to seek to: moves the timeline so that the
// next event to run is the first whose time is not below the seek time.
GUEST_DECL(session_timeline_seek, 800AE7A4, void(uint8_t flag, float time));
// Returns 0; no effect.
GUEST_DECL(session_return_zero, 800AEA04, int32_t());
// r3 event: 1 when the event's condition holds, else 0.
GUEST_DECL(session_event_condition, 800AEA0C, int32_t(uint32_t event));
// r3 value, r4 operator (0 !=, 1 ==, 2 <, 3 <=, 4 >=, 5 >), r5 operand: signed comparison, 1 or
// 0 (0 for any other operator).
GUEST_DECL(session_compare, 800AEDF0, int32_t(int32_t value, int32_t op, int32_t operand));

// Condition handler table of the game image: 16 code words indexed by the condition type.
inline constexpr uint32_t kConditionHandlers = 0x801C5150u;
// Message printed (debug_print_alt) for an unknown condition type.
inline constexpr uint32_t kMsgBadCondition = 0x8019B50Cu;
// s32 compared by one condition type.
inline constexpr uint32_t kConditionWord = 0x801EE210u;

}  // namespace play

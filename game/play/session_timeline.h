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

// The timeline: the definition-file buffer record that session_state +0x04 points to.
namespace timeline {
inline constexpr uint32_t kEvents = 0, kCount = 4;  // event array, event count
}
// A timed event of the timeline.
namespace session_event {
inline constexpr uint32_t kSize = 68;
inline constexpr uint32_t kTime = 0x00;       // f32
inline constexpr uint32_t kAction = 0x04;     // s32
inline constexpr uint32_t kCondition = 0x08;  // s32 condition type 0..15
inline constexpr uint32_t kOperator = 0x0C;   // s32 comparison operator, or a sense (6, 7)
inline constexpr uint32_t kOperand = 0x10;    // s32
inline constexpr uint32_t kJumpIndex = 0x14;  // s32
inline constexpr uint32_t kSeekTime = 0x1C;   // f32
}  // namespace session_event
// Fields of session_state used by the timeline and the enemy-shot step.
namespace session_state {
inline constexpr uint32_t kTimeline = 0x04;      // u32 pointer to the timeline record
inline constexpr uint32_t kTimelineTime = 0x0C;  // f32
inline constexpr uint32_t kNextEvent = 0x10;     // s32, -1 = timeline stopped
inline constexpr uint32_t kJumpWord = 0x14;      // s32
inline constexpr uint32_t kShotsOther = 0x18;    // s32 active enemy shots not in state 3
inline constexpr uint32_t kShotsState3 = 0x1C;   // s32 active enemy shots in state 3
inline constexpr uint32_t kCounter20 = 0x20;     // s32
inline constexpr uint32_t kShotEvents = 0x38;    // 16 x s32, -1 = empty
inline constexpr uint32_t kShotEventCount = 16;
inline constexpr uint32_t kConditionFlags = 0xC6;  // 8 bytes
inline constexpr uint32_t kLastCondition = 0xCF;   // u8
}  // namespace session_state
}  // namespace play

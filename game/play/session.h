// Play-session hubs and session state: brings every gameplay module up, resets and releases the
// play session, and owns the session_state record.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Brings every module up the first time and allocates session_state (later calls re-arm it);
// 1, or 0 when the allocation failed.
GUEST_DECL(session_init, 800AA9EC, int32_t());
// r3 wait flag (low byte), r4 stopwatch (may be 0 when the flag is 0): stops and resets every
// module, frees the session data, then releases and initialises again.
GUEST_DECL(session_reset, 800ABC5C, void(int8_t wait, uint32_t stopwatch));
// r3 the job's argument: the background session reset of a job thread.
GUEST_DECL(session_reset_job, 800AF5C8, void(uint32_t arg));

// Pointer to the session_state record, 0 before session_init.
inline constexpr uint32_t kSessionState = 0x80388DB8u;
// session_reset_idle: u8, 1 while no session reset is under way.
inline constexpr uint32_t kSessionResetIdle = 0x8038823Du;
// Fields of session_state read by the results display.
namespace session_state {
inline constexpr uint32_t kShotCountOther = 0x18;            // u32
inline constexpr uint32_t kWord20 = 0x20;                    // s32
inline constexpr uint32_t kSpecialTimer = 0xE0;              // f32
inline constexpr uint32_t kSpecialOwner = 0xE4;              // s8, -1 = none
inline constexpr uint32_t kCountA0 = 0xA0, kCountA2 = 0xA2;  // u16
inline constexpr uint32_t kCountA4 = 0xA4, kCountA6 = 0xA6;  // u16
inline constexpr uint32_t kGroupLast = 0xD3;                 // u8 last group bit of the stage
inline constexpr uint32_t kGroupFirst = 0xD5;                // u8 first group bit, then the last
inline constexpr uint32_t kCountD8 = 0xD8;                   // u8
}  // namespace session_state
}  // namespace play

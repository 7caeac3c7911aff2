// Two run modes of the main module and its pointer-table accessor: the idle test (run mode 5),
// the session test (run mode 8, one session's play scene by itself) and table_entry_get.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// r3 entry number n (signed); entry n of the pointer table held in defs::kSubdefList, or 0 when
// there is no table or n is out of range.
GUEST_DECL(table_entry_get, 8005C3B8, uint32_t(int32_t n));
// Run-mode steps: f1 frame time; 0 in r3 ends the mode.
GUEST_DECL(idle_test_mode_step, 8005C3F0, uint32_t(float dt));
GUEST_DECL(session_test_mode_step, 8005C468, uint32_t(float dt));

// Small data.
inline constexpr uint32_t kIdleTotal = 0x80388C48;         // f32: run mode 5's frame-time sum
inline constexpr uint32_t kIdleMark = 0x80388C4C;          // f32: the sum at the last printed line
inline constexpr uint32_t kSessionModeReady = 0x80388C50;  // u8: run mode 8 set up

// Run mode 5's line format and run mode 8's end messages (debug_print prints nothing).
inline constexpr uint32_t kIdleFormat = 0x80197868;
inline constexpr uint32_t kSessionEndMiss = 0x801978A7;   // bits 0x2 or 0x4
inline constexpr uint32_t kSessionEndQuit = 0x801978C7;   // bit 0x8
inline constexpr uint32_t kSessionEndClear = 0x801978D4;  // bit 0x1

// Image constants (f32).
inline constexpr uint32_t kIdlePeriod = 0x8038A830;  // run mode 5's print period
inline constexpr uint32_t kIdleEnd = 0x8038A834;     // run mode 5's end time
}  // namespace flow

// The game clock and its stopwatches.
//
// Game time counts clock units: time-base ticks since the clock's start, divided by the
// clock's divisor. A stopwatch is a 12-byte record holding a signed time in sign and magnitude
// form: +0 u8 sign (non-zero: negative), +4 u64 magnitude (high word at +4, low word at +8).
// Times in seconds travel as doubles.
#pragma once
#include <cstdint>

#include "runtime/clock.h"
#include "runtime/decl.h"
#include "sdk/os/os.h"

namespace sys {
// r3 stopwatch: starts it at the current game time.
GUEST_DECL(clock_now, 800A8CEC, void(uint32_t stopwatch));
// The game time since the clock's start, in seconds.
GUEST_DECL(clock_ticks_to_time, 800A8D54, double());
// r3 stopwatch: the time since it was last started or stepped, in seconds; restarts it from
// now. No bound is applied: the callers clamp the result themselves.
GUEST_DECL(frame_timer_step, 800A8DB4, double(uint32_t stopwatch));
// r3 stopwatch: its time in seconds.
GUEST_DECL(stopwatch_read, 800A8EE4, double(uint32_t stopwatch));
// r3 destination, r4 source, f1 seconds: destination = source + seconds.
GUEST_DECL(clock_record_op, 800A8F40, void(uint32_t dst, uint32_t src, double seconds));
// r3 source, r4 destination, f1 seconds: destination = source - seconds.
GUEST_DECL(stopwatch_subtract, 800A9074, void(uint32_t src, uint32_t dst, double seconds));
// r3, r4 stopwatches: (r3 - r4) in seconds.
GUEST_DECL(stopwatch_time, 800A91B4, double(uint32_t a, uint32_t b));
// r3 stopwatch: the time from it to now, in seconds.
GUEST_DECL(stopwatch_elapsed, 800A92AC, double(uint32_t stopwatch));
// r3 stopwatch: 0 when it lies before the current game time, 1 when equal, 2 when later. It
// does not wait.
GUEST_DECL(clock_wait_until, 800A9464, uint32_t(uint32_t stopwatch));
// The low 32 bits of the game time in clock units.
GUEST_DECL(clock_elapsed_since, 800A94DC, uint32_t());

// `clock_block` (filled by the game's clock set-up).
inline constexpr uint32_t kClockBlock = 0x802EBA98u;
namespace clock_block {
inline constexpr uint32_t kStart = 0x00;    // u64 start time in time-base ticks
inline constexpr uint32_t kDivisor = 0x08;  // u64 time-base ticks per clock unit (0: readings 0)
inline constexpr uint32_t kScale = 0x10;    // f64 seconds per clock unit
inline constexpr uint32_t kRate = 0x18;     // f64 clock units per second
}  // namespace clock_block

// The stopwatch record.
namespace stopwatch {
inline constexpr uint32_t kSign = 0, kTime = 4, kSize = 12;  // u8 sign, u64 time
}  // namespace stopwatch

// Image constant: the factor that negates a reading whose sign byte is set.
inline constexpr uint32_t kStopwatchNegate = 0x8038BA38u;
}  // namespace sys

struct Ctx;
// Starts the game clock (the game's own set-up routine has no known address): start time now,
// one clock unit per millisecond of the time base.
void game_clock_init(Ctx* c);

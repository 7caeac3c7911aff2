// The game clock and its stopwatches.
//
// Game time counts clock units: time-base ticks since the clock's start, divided by the
// clock's divisor. A stopwatch is a 12-byte record holding a signed time in sign and magnitude
// form: +0 u8 sign (non-zero: negative), +4 u64 magnitude (high word at +4, low word at +8).
#pragma once
#include <cstdint>

#include "runtime/clock.h"

// The clock block (filled by the game's clock set-up):
//   +0x00 u64 start time in time-base ticks
//   +0x08 u64 divisor: time-base ticks per clock unit (0 makes every reading 0)
//   +0x10 f64 seconds per clock unit (readings in seconds are units times this)
//   +0x18 f64 clock units per second (seconds are turned into units with this)
inline constexpr uint32_t kClockBlock = 0x802EBA98u;
inline constexpr uint32_t kClockStart = kClockBlock + 0x00;
inline constexpr uint32_t kClockDivisor = kClockBlock + 0x08;
inline constexpr uint32_t kClockScale = kClockBlock + 0x10;
inline constexpr uint32_t kClockRate = kClockBlock + 0x18;

// Stopwatch record fields.
inline constexpr uint32_t kStopwatchSign = 0;
inline constexpr uint32_t kStopwatchTime = 4;
inline constexpr uint32_t kStopwatchSize = 12;

// Image constant: the factor that negates a reading whose sign byte is set.
inline constexpr uint32_t kStopwatchNegate = 0x8038BA38u;

// The console's 64-bit time base read (result in r3:r4).
inline constexpr uint32_t kOSGetTime = 0x800C04A0u;

struct Ctx;
// Starts the game clock (the game's own set-up routine has no known address): start time now,
// one clock unit per millisecond of the time base.
void game_clock_init(Ctx* c);

// Millisecond timing the way the game's modules work it out from the bus clock word: ticks
// per millisecond, a time-base difference in milliseconds, and sleeping through OSSleepTicks.
#pragma once
#include <cstdint>

#include "runtime/clock.h"
#include "runtime/guest.h"

inline uint32_t ticks_per_ms() { return R32(kBusClockWord) / 4 / 1000; }

// A time-base difference in whole milliseconds; 0 when the clock word gives no ticks per ms.
inline uint32_t ticks_to_ms(uint32_t ticks) {
  uint32_t per_ms = ticks_per_ms();
  return per_ms == 0 ? 0 : ticks / per_ms;
}

// OSSleepTicks (0x800C03EC) for `ms` milliseconds: the 64-bit tick count in r3:r4.
inline void sleep_ms(Ctx* c, uint32_t ms) { call(c, 0x800C03ECu, 0u, ms * ticks_per_ms()); }

// Millisecond timing the way the game's modules work it out from the bus clock word: ticks
// per millisecond, a time-base difference in milliseconds, and sleeping through OSSleepTicks.
#pragma once
#include <cstdint>

#include "runtime/clock.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

inline uint32_t ticks_per_ms() { return R32(boot::kBusClockWord) / 4 / 1000; }

// A time-base difference in whole milliseconds; 0 when the clock word gives no ticks per ms.
inline uint32_t ticks_to_ms(uint32_t ticks) {
  uint32_t per_ms = ticks_per_ms();
  return per_ms == 0 ? 0 : ticks / per_ms;
}

// OSSleepTicks for `ms` milliseconds (the tick count fits the low word, as the game works it).
inline void sleep_ms(Ctx* c, uint32_t ms) { os::OSSleepTicks(c, int64_t(ms * ticks_per_ms())); }

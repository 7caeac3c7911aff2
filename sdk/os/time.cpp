// The OS's time: the 64-bit time base and its low word.
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

// OSTime is a signed 64-bit tick count: high word in r3, low word in r4.
uint64_t hle_OSGetTime() { return clock_now(); }
HLE_FN(800C04A0, 4, os::OSGetTime, hle_OSGetTime);

uint32_t hle_OSGetTick() { return uint32_t(clock_now()); }

// Bringing the runtime up: guest memory, the function table, the clock, the fault handlers.
#pragma once
#include "runtime/clock.h"

void runtime_init(ClockMode mode);
// Puts the runtime back as after runtime_init (memory zeroed, queue, clock, registers of the
// hardware window, exit hook): the tests' clean slate. The function table is kept.
void runtime_reset();

// A stand-in's own state that runtime_reset puts back too (register once, as a static object).
struct ResetHook {
  explicit ResetHook(void (*fn)());
};

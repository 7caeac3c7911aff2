// OS start-up and the interrupt enable.
#include "sdk/os/os.h"

#include "runtime/guest.h"

void hle_OSInit() {
  os_arena_init();
  os_threads_init();
}

uint32_t hle_OSDisableInterrupts(Ctx* c) {
  uint32_t prev = (c->msr & kMsrEE) ? 1 : 0;
  c->msr &= ~kMsrEE;
  return prev;
}

uint32_t hle_OSEnableInterrupts(Ctx* c) {
  uint32_t prev = (c->msr & kMsrEE) ? 1 : 0;
  c->msr |= kMsrEE;
  irq_check(c);
  return prev;
}

uint32_t hle_OSRestoreInterrupts(Ctx* c, uint32_t level) {
  // If interrupts start on, an outer disable returns 1 and a nested one 0, so the inner restore
  // keeps them off until the outer restores 1.
  if (level) return hle_OSEnableInterrupts(c);
  return hle_OSDisableInterrupts(c);
}

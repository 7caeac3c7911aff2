/*
 * Keeps one guest callback address per button; a press queues a call to it with post_irq instead
 * of calling it directly.
 */
#include "sdk/os/buttons.h"

#include <atomic>

#include "runtime/guest.h"
#include "runtime/runtime.h"

namespace {
std::atomic<uint32_t> g_reset_cb{0}, g_power_cb{0};

void deliver(uint32_t callback) {
  // 0 means none installed, so the press is dropped.
  if (!callback) return;
  post_irq([callback](Ctx* c) { call(c, callback); });
}
}  // namespace

// One atomic swap both installs and fetches the old address.
uint32_t hle_OSSetResetCallback(uint32_t callback) { return g_reset_cb.exchange(callback); }
uint32_t hle_OSSetPowerCallback(uint32_t callback) { return g_power_cb.exchange(callback); }
void os_press_reset_button() { deliver(g_reset_cb.load()); }
void os_press_power_button() { deliver(g_power_cb.load()); }
void os_buttons_reset() {
  g_reset_cb = 0;
  g_power_cb = 0;
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_os_buttons_reset{&os_buttons_reset};

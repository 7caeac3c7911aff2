/*
 * Brings the runtime's parts up in a fixed order, and for a reset puts their state back before
 * running the hooks that ResetHook objects registered.
 */
#include "runtime/runtime.h"

#include <vector>

#include "runtime/frames.h"
#include "runtime/irq.h"
#include "runtime/memory.h"
#include "runtime/mmio.h"
#include "runtime/status.h"
#include "runtime/table.h"
#include "runtime/thread.h"

namespace {
// A function-local static is built on first use, so hooks can register during static
// initialisation in whatever order files are initialised.
std::vector<void (*)()>& reset_hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
}  // namespace

ResetHook::ResetHook(void (*fn)()) { reset_hooks().push_back(fn); }

void runtime_init(ClockMode mode) {
  mem_init();
  fn_table_init();
  clock_set_mode(mode);
  status_install_handlers();
}

void runtime_reset() {
  mem_reset();
  mmio_reset();
  irq_reset();
  clock_reset();
  frames_reset();
  set_thread_exit_hook(nullptr);
  for (auto fn : reset_hooks()) fn();
}

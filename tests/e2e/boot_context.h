// The boot thread as the program leaves it before its entry point runs: a fresh context in the
// boot machine state with external interrupts enabled, and the game's main as the entry's main.
#pragma once
#include "game/flow/main_module.h"
#include "runtime/ctx.h"
#include "runtime/entry.h"
#include "runtime/thread.h"

inline Ctx& boot_context() {
  HThread* boot = hthread_self() ? hthread_self() : hthread_boot();
  entry_set_game(flow::kGameEntry);
  boot->ctx = Ctx{};
  boot->ctx.msr = kBootMsr | kMsrEE;
  return boot->ctx;
}

// exit: the end of the process asked by the game.
#include <cstdlib>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"

namespace {
CrtExitHook g_exit_hook = nullptr;
}  // namespace

void crt_set_exit_hook(CrtExitHook hook) { g_exit_hook = hook; }

// r3 = status. Destroys the registered global objects (most recent first), logs the status,
// flushes the log and ends the process with it.
GUEST_FN(800C201C, 4, crt::exit) {
  int status = int32_t(c->r[3]);
  log_line("status", "exit(%d)", status);
  crt_destroy_global_objects(c);
  log_flush();
  if (g_exit_hook) {  // tests: the hook sees the status and exit returns to its caller
    g_exit_hook(status);
    return;
  }
  std::_Exit(status);
}

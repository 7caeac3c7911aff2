#include "runtime/entry.h"

#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"

namespace {
uint32_t g_main = 0;
const ResetHook kMainReset([] { g_main = 0; });
}  // namespace

void entry_set_main(uint32_t main) { g_main = main; }
uint32_t entry_main() { return g_main; }

void entry_start(Ctx* c) {
  c->r[1] = boot::kStackTop;
  W32(boot::kStackTop, 0);  // the end of the back chain
  c->r[2] = kSda2Base;
  c->r[13] = kSdaBase;
  call(c, g_main, 0u, 0u);  // argc, argv
}

void entry_install(uint32_t entry) { fn_override(entry, entry_start); }

#include "runtime/entry.h"

#include "runtime/boot_globals.h"
#include "runtime/guest.h"

void entry_start(Ctx* c) {
  c->r[1] = kBootStackTop;
  W32(kBootStackTop, 0);  // the end of the back chain
  c->r[2] = kSda2Base;
  c->r[13] = kSdaBase;
  call(c, kGuestMain, 0u, 0u);  // argc, argv
}

void entry_install(uint32_t entry) { fn_override(entry, entry_start); }

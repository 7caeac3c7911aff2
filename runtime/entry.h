// The DOL's entry point: the console SDK's start-up code is not translated; this stand-in takes
// its place at the entry address read from main.dol's header.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

inline constexpr uint32_t kGuestMain = 0x8005D70C;  // the game's main

// Sets up the registers the start-up code leaves for main (r1 = the boot stack, r2 and r13
// the small-data bases, argc = argv = 0) and calls main through the runtime; returns when it does.
void entry_start(Ctx* c);
// Puts entry_start at `entry` (whatever was registered there is replaced).
void entry_install(uint32_t entry);

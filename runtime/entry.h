// The DOL's entry point: the console SDK's start-up code is not translated; this stand-in takes
// its place at the entry address read from main.dol's header.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// The guest main that the stand-in calls. The runtime knows no address of the game:
// program_main sets the one the program's entry hands it (and a test that enters the game sets
// its own) before entering; runtime_reset clears it, and a call made while it is 0 misses.
void entry_set_main(uint32_t main);
uint32_t entry_main();

// Sets up the registers the start-up code leaves for main (r1 = the boot stack, r2 and r13
// the small-data bases, argc = argv = 0) and calls main through the runtime; returns when it does.
void entry_start(Ctx* c);
// Puts entry_start at `entry` (whatever was registered there is replaced).
void entry_install(uint32_t entry);

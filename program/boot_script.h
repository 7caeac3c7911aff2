// The boot file's run-mode script as the program sees it: a clear message where the game itself
// says nothing. The game reads the boot file (sys::boot_file_read) and main runs its lines as
// run modes; the checks only watch, and change nothing the game does with a script that names
// its modes.
//
// - A script with no line (an empty boot file, or one that cannot be read): main returns at
//   once; the user is told so, and the run ends with status 0 as main's return does.
// - A first line that names no run mode: main would call its mode step while none is chosen, a
//   call to address 0 that ends the run as a dispatch miss (status 2, "no function at
//   00000000"). The user is told the line and the run modes instead, and the run ends with
//   status 1, as a set-up failure does.
#pragma once

#include "runtime/ctx.h"

// Wraps boot_file_read (to note the script's first line) and puts boot_script_no_mode_step at
// guest address 0.
void boot_script_checks_install();

// At guest address 0: main's call of its mode step while no line has chosen one ends the run
// (status 1) with the message above; a call from anywhere else is the usual dispatch miss.
void boot_script_no_mode_step(Ctx* c);

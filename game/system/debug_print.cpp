// The debug prints: their bodies only saved the argument registers, so nothing is printed and
// no register changes.
#include "game/system/debug_print.h"

#include "runtime/guest.h"

// Variadic debug print, disabled in this build: prints nothing, changes no register.
GUEST_FN(8007FF2C, 80, sys::debug_print) {}

// The second debug print entry: forwards every argument register to debug_print.
GUEST_FN(8007FF7C, 80, sys::debug_print_alt) { sys::debug_print.tail(c); }

// Empty hook: ignores its arguments.
GUEST_FN(8007FFCC, 4, sys::empty_function_a) {}

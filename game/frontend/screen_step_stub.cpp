// The empty routine of the widget tables placed before the screen reset.
#include "game/frontend/language_texts.h"
#include "runtime/guest.h"

GUEST_FN(8004DDF4, 4, frontend::frontend_nop_d) {}

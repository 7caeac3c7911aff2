// The menu screen step: draws one front-end screen for one frame.
#include "game/frontend/menu_screen_step.h"

#include "game/frontend/language_texts.h"
#include "runtime/guest.h"

GUEST_FN(8004CE60, 4, frontend::frontend_nop_c) {}

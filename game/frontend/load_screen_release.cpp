// The release of the load-phase message screen's textures and font when the phase ends.
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/save_messages.h"
#include "runtime/guest.h"

using namespace frontend;

GUEST_FN(800487CC, 68, frontend::load_screen_release) {
  message_screen_release(c, kLoadMessageScreen);
}

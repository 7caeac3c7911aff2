// The release of the load-phase message screen's textures and font when the phase ends.
#include "game/draw2d/texture_manager.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/save_messages.h"
#include "game/text/bitmap_text.h"
#include "runtime/guest.h"

using namespace frontend;

GUEST_FN(800487CC, 68, frontend::load_screen_release) {
  draw2d::texture_release(c, RS32(kLoadScreenTextures));
  draw2d::texture_release(c, RS32(kLoadScreenTextures + 4));
  text::text_free(c, R32(kLoadScreenFont), 1);
  W32(kLoadScreenFont, 0);
}

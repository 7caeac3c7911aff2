// The release of the save-phase message screen's textures and font when the phase ends.
#include "game/draw2d/texture_manager.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/save_messages.h"
#include "game/text/bitmap_text.h"
#include "runtime/guest.h"

using namespace frontend;

GUEST_FN(80051DF0, 68, frontend::save_screen_release) {
  draw2d::texture_release(c, RS32(kSaveScreenTextures));
  draw2d::texture_release(c, RS32(kSaveScreenTextures + 4));
  text::text_free(c, R32(kSaveScreenFont), 1);
  W32(kSaveScreenFont, 0);
}

// The release of the phases' message screens: textures and font freed when the phase ends.
#include "game/draw2d/texture_manager.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/save_messages.h"
#include "game/text/bitmap_text.h"
#include "runtime/guest.h"

using namespace frontend;

void frontend::message_screen_release(Ctx* c, const MessageScreen& s) {
  draw2d::texture_release(c, RS32(s.icons));
  draw2d::texture_release(c, RS32(s.icons + 4));
  text::text_free(c, R32(s.font), 1);
  W32(s.font, 0);
}

GUEST_FN(80051DF0, 68, frontend::save_screen_release) {
  message_screen_release(c, kSaveMessageScreen);
}

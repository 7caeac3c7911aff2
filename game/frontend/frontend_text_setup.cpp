// The textures and the font of the save-phase messages, made when a save phase starts, and the
// statistics summary's gate routine before them.
#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "game/text/bitmap_text.h"
#include "runtime/guest.h"

using namespace frontend;

GUEST_FN(80051D44, 8, frontend::frontend_stub_true) { c->r[3] = 1; }

// The font is made once: only while save_screen_font is 0.
GUEST_FN(80051D5C, 148, frontend::frontend_text_setup) {
  widget_texture_load(c, kSaveScreenTextures, kSaveScreenNames);
  widget_texture_load(c, kSaveScreenTextures + 4, kSaveScreenNames + kScreenNameStride);
  if (R32(kSaveScreenFont) == 0) {
    uint32_t font = text::text_alloc(c, kScreenFontSize);
    if (font != 0)
      font = text::font_select(c, font, kSaveScreenNames + 2 * kScreenNameStride,
                               language_index_get(c));
    W32(kSaveScreenFont, font);
  }
  W32(kSaveState, 0);
}

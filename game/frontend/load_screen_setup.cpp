// The textures and the font of the load-phase messages, made when the load phase starts.
#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "game/text/bitmap_text.h"
#include "runtime/guest.h"

using namespace frontend;

// A new font on every call: the release at the end of the phase gives it back.
GUEST_FN(80048740, 140, frontend::load_screen_setup) {
  widget_texture_load(c, kLoadScreenTextures, kLoadScreenNames);
  widget_texture_load(c, kLoadScreenTextures + 4, kLoadScreenNames + kScreenNameStride);
  uint32_t font = text::text_alloc(c, kScreenFontSize);
  if (font != 0)
    font =
        text::font_select(c, font, kLoadScreenNames + 2 * kScreenNameStride, language_index_get(c));
  W32(kLoadScreenFont, font);
  W32(kLoadState, 0);
}

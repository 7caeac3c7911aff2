// The HUD slot drawing dispatcher: the element number the slot shows selects its drawer; a
// slot that shows no element gets a text read-out of its label, number and countdown.
#include "game/play/hud_draw.h"

#include "game/flow/view_setup.h"
#include "game/play/hud_drawers.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"

using namespace play;

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;

// Three lines at the player's side: the element's label, the number and the countdown. A
// number beyond the nine records has no label to show, so that line is left out.
void read_out(Ctx* c, uint32_t slot, uint32_t player) {
  text::screen_text_set_font(c, 0);
  const float x = player == 0 ? K(kImgHudTextLeft) : RF32(flow::kViewWidth) - K(kImgHudTextMargin);
  const float y0 = RF32(flow::kViewHeight) * K(kImgHudTextRow);
  const float d = K(kImgHudLineStep);
  const uint32_t number = R32(slot + hs::kNumber);
  if (number < he::kCount)
    text::screen_printf_c(c, kHudFmtWord, x, y0 - d,
                          R32(kHudElements) + he::kSize * number + he::kLabel);
  text::screen_printf_c(c, kHudFmtNumberLine, x, y0, number);
  text::screen_printf_c(c, kHudFmtCountdownLine, x, y0 + d, R32(slot + hs::kCountdown));
}
}  // namespace

GUEST_FN(800B34E0, 560, play::hud_element_draw) {
  const uint32_t slot = c->r[3], player = c->r[4];
  // The drawers read the element block: without a layout nothing is drawn.
  if (slot == 0 || R32(kHudElements) == 0) return;
  const uint32_t number = R32(slot + hs::kNumber);
  if (number > 8) {
    read_out(c, slot, player);
    return;
  }
  const uint8_t count = uint8_t(R32(slot + hs::kCountdown));
  const float time = RF32(slot + hs::kFireTime);
  switch (R32(kHudDrawTable + 4 * number)) {
    case 0x800B3520:
      hud_draw_element_1(c, count, player, time);
      break;
    case 0x800B3534:
      hud_draw_element_2(c, count, player, time);
      break;
    case 0x800B3548:
      hud_draw_element_3(c, count, player, time);
      break;
    case 0x800B355C:
      hud_draw_element_4(c, slot, player);
      break;
    case 0x800B3568:
      hud_draw_element_5(c, slot, player);
      break;
    case 0x800B3574:
      hud_draw_element_7(c, slot, player);
      break;
    case 0x800B3580:
      hud_draw_element_8(c, slot, player);
      break;
    case 0x800B358C:
      hud_draw_element_6(c, slot, player);
      break;
    case 0x800B3598:
      read_out(c, slot, player);
      break;
    default:
      tail_call(c, R32(kHudDrawTable + 4 * number));
  }
}

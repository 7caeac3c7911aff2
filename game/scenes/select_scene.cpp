// The selection scene's state setters and text panel: the play-mode choice stored in the game
// record, the completion routines that its screen transitions run at their switch point, and
// the panel of text lines drawn over the selection screen.
#include "game/scenes/select_scene.h"

#include "game/draw2d/draw2d_list.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/system/clock.h"
#include "game/text/screen_text.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace gr = flow::game_record;
constexpr uint32_t kPanelFont = 4, kWhite = 0xFFFFFFFFu, kCentred = 1;
constexpr uint32_t kLineBuffer = 64;
}  // namespace

// The selectors are stored as given: the statistics accessors check them.
GUEST_FN(8003091C, 44, scenes::game_record_set_mode) {
  W32(flow::kGameRecord + gr::kSelectorA, c->r[3]);
  W32(kScene4State, 2);
  W8(kScene4ModeChosen, 1);
  W32(flow::kGameRecord + gr::kSelectorB, c->r[4]);
}

GUEST_FN(80030948, 20, scenes::scene4_enter_state4) {
  W32(kScene4Timer, R32(kScene4TimerReset));
  W32(kScene4State, 4);
}

GUEST_FN(8003095C, 20, scenes::scene4_enter_state5) {
  W32(kScene4Timer, R32(kScene4TimerReset));
  W32(kScene4State, 5);
}

GUEST_FN(80030970, 48, scenes::scene4_enter_state6) {
  sys::clock_now(c, kScene4Stopwatch);
  W32(kScene4State, 6);
}

GUEST_FN(800314D4, 640, scenes::scene4_text_panel_draw) {
  const float scale = RF32(flow::kViewWidth);
  const uint32_t handle = R32(kScene4Panel + scene4_panel::kHandle);
  if (handle != 0) {
    // The panel quad over the view, its colour level from the scene's fade value.
    const int32_t w = RS32(flow::kViewWidthPx), h = RS32(flow::kViewHeightPx);
    GuestFrame fr(c, 16);
    W32(fr.at(0), uint32_t(h));
    W32(fr.at(4), uint32_t(fctiw(c, RF32(flow::kViewHeight), true)));
    W32(fr.at(8), 0);
    draw2d::quad2d_add_colour(c, 0, 0, w, h, int32_t(handle), 0, 0, w, 0.0f);
  }
  {
    GuestFrame fr(c, kLineBuffer);
    const uint32_t line = fr.at(0);
    const uint32_t texts[3] = {kScene4PanelText0, kScene4PanelText1, kScene4PanelText2};
    float y = RF32(kScene4PanelLineY);
    for (uint32_t i = 0; i < 3; ++i) {
      crt::strcpy(c, line, texts[i]);
      const float x = RF32(kScene4PanelLineX + 4 * i);
      text::screen_printf_b(c, kPanelFont, kWhite, kCentred, line, x, sgl_mul(y, scale), 0.0f,
                            scale, scale, 0.0f);
      y = sgl_add(y, RF32(kScene4PanelLineStep));
    }
  }
  text::screen_printf(c, kPanelFont, kWhite, kCentred, kScene4PanelTextLast,
                      RF32(kScene4PanelLastX), RF32(kScene4PanelLastY), RF32(kScene4PanelLastScale),
                      0.0f);
  if (R32(kScene4State) == 2) {
    // Shown steadily up to the blink start, then for the on-time of each period.
    const double t = sys::stopwatch_elapsed(c, kScene4Stopwatch);
    const double start = RF32(kScene4BlinkStart), period = RF32(kScene4BlinkPeriod);
    bool shown = t < start;
    if (!shown && period > 0.0) shown = crt::fmod(c, t - start, period) < RF32(kScene4BlinkOn);
    if (shown)
      draw2d::quad2d_add_composite(c, int32_t(R32(kScene4Panel + scene4_panel::kValue)),
                                   int32_t(handle), 2u, 0u, kWhite, 0u, 0u, RF32(kScene4PanelLastX),
                                   RF32(kScene4PanelLastY), RF32(kScene4PanelLineStep),
                                   RF32(kScene4PanelLineStep));
  }
}

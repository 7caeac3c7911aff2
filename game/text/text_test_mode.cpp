// The text test mode: a run mode of the boot file that scrolls one text up the screen in a
// bitmap font over the save screen's background until a controller presses a button or the
// text has left the screen.
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
#include "game/text/bitmap_text.h"
#include "game/text/loading_screen.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace {
namespace cr = video::controller_record;

// Once per process: the font, the start of the scroll and the time the text takes to leave.
void set_up(Ctx* c) {
  W8(text::kTextTestFirst, 0);
  uint32_t font = text::text_alloc(c, text::bitmap_font::kSize);
  if (font != 0)
    font = text::font_select(c, font, text::kTextTestFontName, frontend::language_index_get(c));
  W32(text::kTextTestFont, font);
  // Without a font the text has no height (and is not drawn).
  const float height = font != 0 ? text::text_char_metrics(c, font, R32(text::kTextTestText),
                                                           RF32(text::kTextTestScale))
                                 : 0.0f;
  W32(text::kTextTestTime, R32(text::kTtOrigin));
  W32(text::kTextTestY, R32(text::kTtStartY));
  WF32(text::kTextTestDuration, (RF32(text::kTtStartY) + height) / RF32(text::kTextTestSpeed));
}
}  // namespace

// A button press or the end of the scroll ends the mode (0) without ending the frame begun
// here; the guest main then leaves the mode.
GUEST_FN(800456B0, 532, text::text_test_mode_step) {
  const float dt = float(c->f[1][0]);
  if (R8(text::kTextTestFirst) != 0) set_up(c);
  video::frame_begin(c);
  if (R8(flow::kResetRequest) != 0) {
    video::frame_end(c);
    c->r[3] = 1;
    return;
  }
  // The frame: text_draw's ninth argument (the parameter area at 8(r1)), the local word it
  // points at, and the projection.
  GuestFrame frame(c, 80);
  const uint32_t local = frame.at(4), proj = frame.at(16);
  gx::GXSetZMode(c, 0u, 7u, 0u);
  const float o = RF32(text::kTtOrigin);
  mtx::C_MTXOrtho(c, proj, o, RF32(flow::kViewHeight), o, RF32(flow::kViewWidth),
                  RF32(text::kTtNear), RF32(text::kTtFar));
  gx::GXSetProjection(c, proj, 1u);
  const float time = RF32(text::kTextTestTime) + dt;
  WF32(text::kTextTestTime, time);
  WF32(text::kTextTestY, RF32(text::kTtStartY) - time * RF32(text::kTextTestSpeed));
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t rec = video::kControllerRecords + cr::kSize * i;
    if (R32(rec + cr::kConnected) != 0 && R32(rec + cr::kPressed) != 0) {
      W32(rec + cr::kPressed, 0);
      c->r[3] = 0;
      return;
    }
  }
  if (time > RF32(text::kTextTestDuration)) {
    c->r[3] = 0;
    return;
  }
  frontend::save_screen_draw_default(c);
  const uint32_t font = R32(text::kTextTestFont);
  if (font != 0) {
    W32(frame.at(0), local);
    const float scale = RF32(text::kTextTestScale);
    text::text_draw(c, font, R32(text::kTextTestText), 1u, 0u, 200u, 255u, 0u, 255u,
                    RF32(text::kTtX), RF32(text::kTextTestY), o, scale, scale, o);
  }
  video::frame_end(c);
  c->r[3] = 1;
}

// The load phase's message screen, the black backdrop quad both message screens draw, and the
// test mode that shows the load messages one after another.
#include "game/draw2d/screen_setup.h"
#include "game/flow/view_setup.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "game/text/bitmap_text.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/gather_port.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
using namespace frontend;

namespace {
namespace ftr = frontend_text_record;

// Writes one vertex in the order position, four colour bytes, texture coordinates. The hardware
// reads the port as a plain stream, so the order and sizes must match the format
// colour_quad_format sets. The colour is opaque black.
void black_vertex(float x, float y, float z, float s, float t) {
  WF32(kGatherPort, x);
  WF32(kGatherPort, y);
  WF32(kGatherPort, z);
  for (int i = 0; i < 3; ++i) W8(kGatherPort, 0);
  W8(kGatherPort, 255);
  WF32(kGatherPort, s);
  WF32(kGatherPort, t);
}

uint32_t message_text(uint32_t offset) { return R32(kFrontendTextRecord + offset); }
}  // namespace

GUEST_FN(80048D38, 1512, frontend::load_screen_draw) {
  wait_seconds(c, K(kImgLoadWait));
  // The count message is formatted into this frame and t keeps its address, so the frame has to
  // last until message_screen_draw has run.
  GuestFrame frame(c, 512);
  const uint32_t state = R32(kLoadState);
  MessageTexts t = {0, 0, 0};
  // A state past the table leaves all three texts 0, and the backdrop and message screen are still
  // drawn.
  if (state < kLoadMessageCount) {
    // The table word is a block address used as a label: known ones pick the texts here, and any
    // other is handed to tail_call with nothing drawn by this routine.
    const uint32_t word = R32(kLoadMessageBlocks + 4 * state);
    switch (word) {
      case 0x80048DAC:
      case 0x80048F34:
        break;
      case 0x80048DBC:
        t = {message_text(ftr::kUnusableFileText), message_text(ftr::kDeleteOption),
             message_text(ftr::kSkipSavingOption)};
        break;
      case 0x80048DF4:
        t = {message_text(ftr::kDeletedText), message_text(ftr::kContinueOption), 0};
        break;
      case 0x80048E20:
        t = {message_count_text(c, frame.at(0), kLoadCountNumber),
             message_text(ftr::kPlayWithoutSavingOption), message_text(ftr::kRestartOption)};
        break;
      case 0x80048E6C:
        t = {message_text(ftr::kNoEntriesText), message_text(ftr::kPlayWithoutSavingOption),
             message_text(ftr::kRestartOption)};
        break;
      case 0x80048EA4:
        t = {message_text(ftr::kCreatePromptText), message_text(ftr::kYesOption),
             message_text(ftr::kNoOption)};
        break;
      case 0x80048EDC:
        t = {message_text(ftr::kConfirmNoSaveText), message_text(ftr::kYesOption),
             message_text(ftr::kNoOption)};
        break;
      case 0x80048F14:
        t = {message_text(ftr::kCreatingText), 0, 0};
        break;
      default:
        tail_call(c, word);
        return;
    }
  }
  const float z = K(kImgLoadZ);
  // The backdrop goes first so that the message lands on top of it. The same z serves as left and
  // top edge.
  black_quad_draw(c, z, z, K(kImgBackdropRight), K(kImgBackdropBottom));
  message_screen_draw(c, kLoadMessageScreen, t);
}

GUEST_FN(80049320, 744, frontend::black_quad_draw) {
  const float x0 = float(c->f[1][0]), y0 = float(c->f[2][0]);
  const float x1 = float(c->f[3][0]), y1 = float(c->f[4][0]);
  draw2d::colour_quad_format(c);
  // Announces four vertices, so exactly four must follow. They run round the outline: (x0,y0),
  // (x1,y0), (x1,y1), (x0,y1).
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, 4u);
  const float z = K(kImgLoadZ), a = K(kImgLoadZ), b = K(kImgLoadIconOpacity);
  black_vertex(x0, y0, z, a, a);
  black_vertex(x1, y0, z, b, a);
  black_vertex(x1, y1, z, b, b);
  black_vertex(x0, y1, z, a, b);
}

GUEST_FN(80049608, 48, frontend::save_screen_draw_default) {
  const float z = K(kImgLoadZ);
  black_quad_draw(c, z, z, K(kImgBackdropRight), K(kImgBackdropBottom));
}

GUEST_FN(80049638, 480, frontend::load_screen_test_step) {
  // The set-up runs on the first step only. It starts at state 1, and a failed text_alloc stores 0
  // as the font.
  if (R8(kLoadScreenTestFirst) != 0) {
    W8(kLoadScreenTestFirst, 0);
    widget_texture_load(c, kLoadScreenTextures, kLoadTestIcon1Name);
    widget_texture_load(c, kLoadScreenTextures + 4, kLoadTestIcon2Name);
    uint32_t m = text::text_alloc(c, kMessageFontSize);
    if (m != 0) m = text::font_select(c, m, kLoadTestFontName, language_index_get(c));
    W32(kLoadScreenFont, m);
    W32(kLoadState, 1);
  }
  video::frame_begin(c);
  // Depth compare and depth writes are both off, so what is drawn later covers what was drawn
  // earlier.
  gx::GXSetZMode(c, 0u, 7u, 0u);
  {
    GuestFrame frame(c, 64);
    const uint32_t m44 = frame.at(0);
    const float z = K(kImgLoadZ);
    mtx::C_MTXOrtho(c, m44, z, RF32(flow::kViewHeight), z, RF32(flow::kViewWidth),
                    K(kImgLoadIconOpacity), K(kImgLoadTestFar));
    gx::GXSetProjection(c, m44, 1u);
  }
  load_screen_draw(c);
  if (any_remote_pressed(video::kGameButtonA)) {
    // Steps through states 1 to 9: a press in state 9 gives 10, which wraps to 1. The current
    // message is already drawn, so the new one appears on the next step.
    const uint32_t next = R32(kLoadState) + 1;
    W32(kLoadState, next == 10 ? 1 : next);
  }
  if (any_remote_pressed(video::kGameButtonB)) {
    // The restart; os_hot_restart does not come back.
    vi::vi_set_black_screen(c, 1u);
    // The black setting takes effect only after a flush and the next retrace, hence the wait
    // before the restart.
    vi::VIFlush(c);
    vi::VIWaitForRetrace(c);
    os::os_hot_restart(c);
  }
  video::frame_end(c);
  c->r[3] = 1;
}

// The save phase's message screen, the drawing both message screens share, the busy wait of the
// load screen, and the test mode that shows the save messages one after another.
#include "game/frontend/save_messages.h"

#include "game/flow/view_setup.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "game/text/bitmap_text.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"

using namespace frontend;

namespace {
namespace ftr = frontend_text_record;

// On the virtual clock time stands still while the guest spins; each pass of the wait loop
// then costs this many ticks (about a microsecond).
constexpr uint64_t kSpinPassTicks = ticks_from_ns(1000);

// `offset` counts bytes into the record. A result of 0 means no text, and the drawing code then
// skips that line.
uint32_t message_text(uint32_t offset) { return R32(kFrontendTextRecord + offset); }

// text_draw's ninth argument, in the caller's parameter area, is the address of a local word.
void text_draw_white(Ctx* c, uint32_t arg9, uint32_t word, uint32_t font, uint32_t string,
                     uint32_t centre_y, float x, float y, float z, float scale) {
  W32(arg9, word);
  // `z` goes in twice, as the depth and as the letter spacing.
  text::text_draw(c, font, string, 1u, centre_y, 255, 255, 255, 255, x, y, z, scale, scale, z);
}
}  // namespace

namespace frontend {
// The result is either 0 or `buffer` itself, so the caller's buffer has to stay alive until the
// message has been drawn.
uint32_t message_count_text(Ctx* c, uint32_t buffer, int32_t number) {
  const uint32_t format = message_text(ftr::kCountFormat);
  if (format == 0) return 0;  // no format: no message
  crt::format_into_buffer(c, buffer, format, number);
  return buffer;
}

void message_screen_draw(Ctx* c, const MessageScreen& s, const MessageTexts& t) {
  // Two words, then 512 bytes for the wrapped message. The first word is the outgoing argument
  // slot that `text_draw_white` fills, so it must stay at offset 0.
  GuestFrame frame(c, 8 + 512);
  const uint32_t arg9 = frame.at(0), word = frame.at(4), layout = frame.at(8);
  // The word text_draw receives by address is cleared on both screens.
  W32(word, 0);
  const uint32_t font = R32(s.font);
  const float z = RF32(s.z), x = RF32(s.centre_x);

  if (t.message != 0) {
    const float scale = RF32(s.message_scale);
    text::text_layout(c, font, layout, t.message, -1, kMessageLineWidth, scale, z);
    text_draw_white(c, arg9, word, font, layout, 0u, x, RF32(s.message_y), z, scale);
  }

  const float scale = RF32(s.option_scale);
  const uint32_t lines[2] = {t.option1, t.option2};
  const uint32_t ys[2] = {s.option1_y, s.option2_y};
  for (int i = 0; i < 2; ++i) {
    if (lines[i] == 0) continue;
    // The option text is shifted right by `h`, which leaves room for its icon on the left.
    const float h = text::text_char_metrics(c, font, lines[i], scale);
    text_draw_white(c, arg9, word, font, lines[i], 1u, sgl_add(x, h), RF32(ys[i]), z, scale);
  }

  // Icons get a second pass because their position depends on the widths of both options. For
  // illustration, with a = 0.5, b = 1, x = 300, h = 20, n = 100 and a line at y = 200: g = 20,
  // right = 300 + 10 - 50 - 10 = 240, left = 220, top = 190, bottom = 210.
  const float a = RF32(s.icon_centring), b = RF32(s.icon_size);
  const float opacity = RF32(s.icon_opacity);
  for (int i = 0; i < 2; ++i) {
    if (lines[i] == 0) continue;
    const float h = text::text_char_metrics(c, font, lines[i], scale);
    const float n1 = t.option1 != 0 ? text::text_measure(c, font, t.option1, -1, scale, z) : z;
    const float n2 = t.option2 != 0 ? text::text_measure(c, font, t.option2, -1, scale, z) : z;
    // The wider option sets the position for both icons, so they line up in one column even when
    // the texts differ in length.
    const float n = n1 < n2 ? n2 : n1;
    const float g = sgl_mul(b, h);
    const float right = sgl_sub(sgl_sub(sgl_add(x, sgl_mul(h, a)), sgl_mul(n, a)), sgl_mul(g, a));
    const float left = sgl_sub(right, g);
    const float top = sgl_sub(RF32(ys[i]), sgl_mul(g, a));
    const float bottom = sgl_add(top, g);
    // The icon goes with the line's index: a second option shown alone still gets the second icon.
    widget_quad_draw(c, R32(s.icons + 4 * uint32_t(i)), fctiw(c, left, false), fctiw(c, top, false),
                     fctiw(c, right, false), fctiw(c, bottom, false), opacity);
  }
}
}  // namespace frontend

GUEST_FN(80052100, 160, frontend::wait_seconds) {
  const float seconds = float(c->f[1][0]);
  // Only the low 32 bits are kept. The unsigned subtraction below survives one wrap, but the wait
  // must be shorter than a full wrap: about 70 seconds at a 243 MHz bus clock, which gives 60,750
  // ticks per millisecond.
  const uint32_t start = uint32_t(uint64_t(os::OSGetTime(c)));
  for (;;) {
    const uint32_t now = uint32_t(uint64_t(os::OSGetTime(c)));
    const uint32_t ticks_per_ms = R32(boot::kBusClockWord) / 4 / 1000;
    // A zero divisor counts as no time passed instead of dividing by zero.
    const uint32_t ms = ticks_per_ms == 0 ? 0 : (now - start) / ticks_per_ms;
    // Whole milliseconds are compared and the test is strict: a wait of 0.5 ends at 501 ms, not at
    // 500.
    if (u32_to_float(ms) / K(kImgMsPerSecond) > seconds) return;
    irq_check(c);
    // Without this step `now` would never move on the virtual clock and the loop would not end.
    if (clock_mode() == ClockMode::Virtual) clock_advance(kSpinPassTicks);
  }
}

GUEST_FN(800521A0, 1528, frontend::save_screen_draw) {
  // Holds the formatted count text, which `message_screen_draw` still reads at the end of the
  // function.
  GuestFrame frame(c, 512);
  const uint32_t state = R32(kSaveState);
  MessageTexts t = {0, 0, 0};
  // The state is unsigned, so a negative value also fails this test. The background is then drawn
  // without text.
  if (state < kSaveMessageCount) {
    const uint32_t word = R32(kSaveMessageBlocks + 4 * state);
    // The address in the table picks the message, not the state number, so a changed table entry
    // changes what is shown.
    switch (word) {
      case 0x80052208:
      case 0x80052390:
        break;
      case 0x80052218:
        t = {message_text(ftr::kUnusableFileText), message_text(ftr::kDeleteOption),
             message_text(ftr::kSkipSavingOption)};
        break;
      case 0x80052250:
        t = {message_text(ftr::kDeletedText), message_text(ftr::kContinueOption), 0};
        break;
      case 0x8005227C:
        t = {message_count_text(c, frame.at(0), kSaveCountNumber),
             message_text(ftr::kPlayWithoutSavingOption), message_text(ftr::kRestartOption)};
        break;
      case 0x800522C8:
        t = {message_text(ftr::kNoEntriesText), message_text(ftr::kPlayWithoutSavingOption),
             message_text(ftr::kRestartOption)};
        break;
      case 0x80052300:
        t = {message_text(ftr::kCreatePromptText), message_text(ftr::kYesOption),
             message_text(ftr::kNoOption)};
        break;
      case 0x80052338:
        t = {message_text(ftr::kConfirmNoSaveText), message_text(ftr::kYesOption),
             message_text(ftr::kNoOption)};
        break;
      case 0x80052370:
        t = {message_text(ftr::kCreatingText), 0, 0};
        break;
      case 0x800523A0:
        t = {message_text(ftr::kWriteFaultText), message_text(ftr::kPlayWithoutSavingOption),
             message_text(ftr::kRestartOption)};
        break;
      default:
        // The block called here takes over the rest of the drawing, so the shared drawing below
        // must not run as well.
        tail_call(c, word);
        return;
    }
  }
  // The background has to come first, or it would cover the text.
  save_screen_draw_default(c);
  message_screen_draw(c, kSaveMessageScreen, t);
}

GUEST_FN(80052798, 296, frontend::save_screen_test_step) {
  if (R8(kSaveScreenTestFirst) != 0) {
    W8(kSaveScreenTestFirst, 0);
    widget_texture_load(c, kSaveScreenTextures, kSaveTestIcon1Name);
    widget_texture_load(c, kSaveScreenTextures + 4, kSaveTestIcon2Name);
    // A font already present is kept. The stored word is what `font_select` returns, or 0 when the
    // allocation fails.
    if (R32(kSaveScreenFont) == 0) {
      uint32_t m = text::text_alloc(c, kMessageFontSize);
      if (m != 0) m = text::font_select(c, m, kSaveTestFontName, language_index_get(c));
      W32(kSaveScreenFont, m);
    }
    W32(kSaveState, 1);
  }
  video::frame_begin(c);
  // Depth testing and depth writes are off, so later drawing covers earlier drawing.
  gx::GXSetZMode(c, 0u, 7u, 0u);
  {
    GuestFrame frame(c, 64);
    const uint32_t m44 = frame.at(0);
    const float z = K(kImgSaveZ);
    // Top and left share `z`, and the bottom is the view height, so y grows downwards as the
    // screen coordinates expect. The icon opacity constant doubles as the near plane.
    mtx::C_MTXOrtho(c, m44, z, RF32(flow::kViewHeight), z, RF32(flow::kViewWidth),
                    K(kImgSaveIconOpacity), K(kImgSaveTestFar));
    gx::GXSetProjection(c, m44, 1u);
  }
  save_screen_draw(c);
  // The button is read after drawing, so a press shows the next message one frame later.
  if (video::controller_scan_a(c) != 0) {
    const uint32_t next = R32(kSaveState) + 1;
    // Cycles through states 1 to 9: from 9, next is 10 and becomes 1. State 0 is never entered
    // from here.
    W32(kSaveState, next == 10 ? 1 : next);
  }
  video::frame_end(c);
  c->r[3] = 1;
}

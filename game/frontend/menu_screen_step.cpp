// The menu screen step: draws one front-end screen for one frame: the message screen of a
// running save-data phase, or the screen's own content and its visible widgets, each at the
// opacity of the screen's fade.
#include "game/frontend/menu_screen_step.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/flow/game_record.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/system/ticks.h"
#include "game/text/bitmap_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"

using namespace frontend;

namespace {
namespace msr = menu_screen_record;
namespace gr = flow::game_record;

constexpr uint32_t kCounterBufferSize = 16, kLayoutBufferSize = 512;

// A text centred on (x, y) in the menu font.
void centred_text(Ctx* c, uint32_t text, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float x,
                  float y, float scale) {
  const float zero = RF32(flow::kFrontendZero);
  text::text_draw(c, R32(kMenuFont), text, 1, 1, r, g, b, a, x, y, zero, scale, scale, zero);
}

// The text named by a word of frontend_text_record, broken into lines and drawn below the items.
void text_below_items(Ctx* c, uint32_t buffer, uint32_t word, float offset) {
  const float zero = RF32(flow::kFrontendZero), one = RF32(flow::kFrontendOne);
  // The broken text is written to the caller's buffer and drawn from there, so each caller
  // supplies its own layout area. The offset moves the text sideways only.
  text::text_layout(c, R32(kMenuFont), buffer, R32(kFrontendTextRecord + word), -1,
                    kBelowItemsWidth, one, zero);
  centred_text(c, buffer, 200, 128, 0, 255, K(kImgBelowItemsX) + offset, K(kImgBelowItemsY), one);
}

// The texture panel of the value grid screen, fading in after each period's first second.
void texture_panel(Ctx* c, float t) {
  const float zero = RF32(flow::kFrontendZero), one = RF32(flow::kFrontendOne);
  const float u = float(crt::fmod(c, double(t), RF64(kImgPanelPeriod)));
  float a = zero;
  if (!(u < one)) {
    // The ramp starts at 0 when u reaches one and is capped at one, so the panel settles at
    // kImgPanelOpacity until the period starts again.
    float r = K(kImgPanelRate) * (u - one);
    if (r > one) r = one;
    a = float(RF64(kImgPanelOpacity) * double(r));
  }
  // Swaps the two ends of the row range: kValueRows becomes 0 and 0 becomes kValueRows, while the
  // rows between stay as they are.
  int32_t row = int32_t(R32(kSelectValueRow));
  if (row == kValueRows)
    row = 0;
  else if (row == 0)
    row = kValueRows;
  draw2d::texture_panel_draw(c, uint32_t(row) & 0xFFu, int32_t(R32(kSelectValueColumn)), 0, 0, 1,
                             a);
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
}

// The counter text with its four grey shadows.
void counter_text(Ctx* c, uint32_t buffer, float offset) {
  const float x = K(kImgCounterX) + offset, y = K(kImgCounterY), s = K(kImgCounterScale);
  // The counter is a signed 16-bit value, so 0xFFFF reads as -1. Zero and negative values fall
  // back to the count in the save block.
  int32_t n = int16_t(R16(flow::kGameRecord + gr::kCounter));
  if (n <= 0) n = int32_t(R32(kSaveBlock + save_block::kStoredCount));
  crt::format_into_buffer(c, buffer, kCounterFormat, n);
  float pairs[2 * kCounterShadowCount];
  // The offsets are x, y pairs: shadow k uses words 2k and 2k + 1.
  for (uint32_t k = 0; k < 2 * kCounterShadowCount; ++k)
    pairs[k] = RF32(kCounterShadowOffsets + 4 * k);
  for (uint32_t k = 0; k < kCounterShadowCount; ++k)
    centred_text(c, buffer, 128, 128, 128, 128, x + pairs[2 * k], y + pairs[2 * k + 1], s);
  // The black text comes last so that it lies over its shadows.
  centred_text(c, buffer, 0, 0, 0, 255, x, y, s);
}
}  // namespace

GUEST_FN(8004CE60, 4, frontend::frontend_nop_c) {}

// The opacity carries from one item to the next and changes only from the second item on; it
// is not limited to 0..1.
GUEST_FN(8004CE64, 1912, frontend::menu_screen_step) {
  // A running phase replaces the whole screen. The load phase comes before the save phase and that
  // before the intro, and none of these paths touches the screen record.
  if (R8(kLoadPhaseActive) != 0) return load_screen_draw(c);
  if (R8(flow::kSavePhaseActive) != 0) return save_screen_draw(c);
  if (R8(kIntroPhaseActive) != 0) return text::screen_text_draw(c);

  const uint32_t screen = c->r[3];
  float offset = float(c->f[1][0]);
  const float zero = RF32(flow::kFrontendZero), one = RF32(flow::kFrontendOne);
  const float t = RF32(screen + msr::kScreenClock), fade = RF32(screen + msr::kFadeTime);
  const float show = RF32(screen + msr::kShowTime);
  const int32_t kind = int32_t(R32(screen + msr::kScreenKind));
  GuestFrame frame(c, kCounterBufferSize + 2 * kLayoutBufferSize);
  const uint32_t counter_buffer = frame.at(0);

  if (kind == kPanelScreenKind) {
    texture_panel(c, t);
    // The offset is cleared for everything that follows, so this screen's widgets are drawn
    // unshifted.
    offset = zero;
  }

  float opacity = one;
  const int32_t n = int32_t(R32(screen + msr::kItemCount));
  for (int32_t i = 0; i < n; ++i) {
    // Item 0 is drawn at full opacity throughout. A fade time of zero turns fading off, which also
    // keeps the divisions below away from zero.
    if (fade > zero && i > 0) {
      const bool latched = R8(screen + msr::kPressLatched) != 0;
      // The moment the fade-out starts: the press if one is latched, otherwise one fade time
      // before the end. With show 10 and fade 2 it starts at 8, so t = 9 gives 1 - (9 - 8) / 2 =
      // 0.5.
      const float d = latched ? RF32(screen + msr::kPressTime) : show - fade;
      const int32_t timeouts = int32_t(R32(kTimeoutCounter));
      if (t < fade) {
        // Kind 1 never fades in, and kind 0 does so only while the timeout counter is 0.
        if (kind == 1 || (kind == 0 && timeouts != 0))
          opacity = one;
        else
          opacity = t / fade;
      } else if (!latched && !(t > show - fade)) {
        // Between the two fades the opacity keeps its value; for the loader screen, reaching this
        // stretch ends the waiting below.
        if (kind == kLoaderWaitScreenKind) W8(kLoaderWaitDone, 1);
      } else if (kind == 0 || (kind == 1 && timeouts != 3)) {
        // Kind 0 never fades out, and kind 1 does so only when the timeout counter is 3.
        opacity = one;
      } else {
        opacity = one - (t - d) / fade;
      }
    }
    if (kind == kLoaderWaitScreenKind && R8(kLoaderWaitDone) == 0) {
      W32(kLoaderWaitActive, 1);
      // Holds up the drawing until the loader has finished; if it already has, the loop is passed
      // at once. The sleep gives other threads time to run.
      while (R32(flow::kLoaderFinished) == 0) {
        os::OSSleepTicks(c, int64_t(uint64_t(ticks_per_ms() * kLoaderWaitMs)));
        irq_check(c);
      }
      W32(kLoaderWaitActive, 0);
    }
    // The second item pulses instead of fading, and this value overrides the fade worked out
    // above.
    if (kind == kLoaderWaitScreenKind && i == 1) {
      const float u = float(crt::fmod(c, double(t), RF64(kImgPulsePeriod)));
      opacity = K(kImgPulseScale) * u / K(kImgPulseDivisor);
      // Folds the rising ramp back down past one: with a scale of 2, 1.5 would become 0.5.
      if (opacity > one) opacity = K(kImgPulseScale) - opacity;
    }
    // Drawn once per item, ahead of that item's widget, so a screen without items shows no
    // counter.
    if (kind == kCounterScreenKind) counter_text(c, counter_buffer, offset);
    const uint32_t w = R32(screen + msr::kItemSlots + 4 * uint32_t(i));
    if (R8(w + frontend_widget::kVisible) != 0)
      call(c, widget_method(w, widget_vtable::kDraw), w, offset, opacity);
    irq_check(c);
  }

  // The frame holds the 16-byte counter text, then two layout buffers of 512 bytes at offsets 16
  // and 528.
  const uint32_t layout_buffer = frame.at(kCounterBufferSize);
  if (kind == kModeTextScreenKind) {
    W32(kLoaderWaitActive, 0);
    // The mode text appears only while both selectors are 0.
    if (R32(flow::kGameRecord + gr::kSelectorB) == 0 &&
        R32(flow::kGameRecord + gr::kSelectorA) == 0)
      text_below_items(c, layout_buffer, frontend_text_record::kModeTextBelowItems, offset);
  } else if (kind == kTextScreenKind) {
    text_below_items(c, layout_buffer + kLayoutBufferSize, frontend_text_record::kTextBelowItems,
                     offset);
    W32(kLoaderWaitActive, 0);
  }
}

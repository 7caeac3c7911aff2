// The selection step of a front-end screen: the pointer's hover, selection and rumble pulse,
// and the handling of each newly pressed button.
#include "game/frontend/selection_step.h"

#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/widgets.h"
#include "game/math/text_roll.h"
#include "game/sound/sound_facade.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"

using namespace frontend;

namespace {
namespace fw = frontend_widget;
namespace msr = menu_screen_record;

// The index is not checked against the item count, so a caller must pass a slot below it; -1
// (nothing selected) has to be caught first.
uint32_t item(uint32_t screen, int32_t i) {
  return R32(screen + msr::kItemSlots + 4 * uint32_t(i));
}
uint32_t record_of(int32_t index) { return kMenuScreenTable + msr::kSize * uint32_t(index); }

// The index of the first screen of the wanted kind, or -1 (after the empty assertion) when
// there is none.
int32_t find_screen(Ctx* c, int32_t kind) {
  for (uint32_t n = 0; n < kMenuScreenCount; ++n)
    if (int32_t(R32(record_of(int32_t(n)) + msr::kScreenKind)) == kind) return int32_t(n);
  video::assert_fail(c, 0, kNoScreenText, kMenuSourceFile, kNoScreenLine);
  return -1;
}

// Makes the screen of the wanted kind current after resetting it. Without such a screen
// nothing changes (the record before the table is never touched).
void switch_to(Ctx* c, int32_t kind) {
  const int32_t index = find_screen(c, kind);
  // The search comes before any write, so a missing kind leaves both the current index and every
  // screen record as they were.
  if (index < 0) return;
  menu_screen_reset(c, record_of(index));
  flow::frontend_screen_log(index);
  W32(kCurrentScreenIndex, uint32_t(index));
}

// The direction codes of the value grid screen.
void step_value_grid(uint32_t screen, uint32_t code) {
  int32_t row = int32_t(R32(kSelectValueRow)), column = int32_t(R32(kSelectValueColumn));
  switch (code) {
    case 0x10:  // Left
      if (--column < 0) column = kValueColumns - 1;
      break;
    case 0x4:  // Right
      if (++column >= kValueColumns) column = 0;
      break;
    case 0x8:  // Up
      // Rows run from 1 to 10 but the modulus is 11, so 0 turns up as the wrap value: row 5 gives
      // 15 % 11 = 4, while row 1 gives 11 % 11 = 0, which the next line turns into 10.
      row = (row + kValueRows) % (kValueRows + 1);
      if (row == 0) row = kValueRows;
      column = 0;
      break;
    case 0x20:  // Down
      // Row 10 gives 11 % 11 = 0, which becomes row 1.
      row = (row + 1) % (kValueRows + 1);
      if (row == 0) row = 1;
      column = 0;
      break;
    default:
      return;
  }
  W32(kSelectValueRow, uint32_t(row));
  W32(kSelectValueColumn, uint32_t(column));
  // Restarting the clock keeps the screen open: menu_select_step compares it with the time limit
  // right after this call, so a direction press does not fall back to the parent screen.
  WF32(screen + msr::kScreenClock, RF32(flow::kFrontendZero));
}
}  // namespace

GUEST_FN(8004C7AC, 524, frontend::menu_pointer_step) {
  const uint32_t screen = c->r[3], channel = c->r[4];
  const int32_t x = int32_t(c->r[5]), y = int32_t(c->r[6]);
  const int32_t n = int32_t(R32(screen + msr::kItemCount));
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t w = item(screen, i);
    call(c, widget_method(w, widget_vtable::kPointerNotify), w, channel, x, y);
    irq_check(c);
  }

  const int32_t old = int32_t(R32(screen + msr::kSelectedItem));
  int32_t s = -1;
  // Box edges count as inside, and where boxes overlap the lowest slot wins. The widget's own
  // selectable method is asked only for visible items under the pointer.
  for (int32_t i = 0; i < n && s < 0; ++i) {
    const uint32_t w = item(screen, i);
    const bool hit = int32_t(R32(w + fw::kLeft)) <= x && x <= int32_t(R32(w + fw::kRight)) &&
                     int32_t(R32(w + fw::kTop)) <= y && y <= int32_t(R32(w + fw::kBottom)) &&
                     R8(w + fw::kVisible) != 0;
    if (hit && call<uint32_t>(c, widget_method(w, widget_vtable::kIsSelectable), w, 1u) != 0) s = i;
    irq_check(c);
  }
  // Off every item, the earlier selection and its highlight stay, so a later press still reaches
  // that widget.
  if (s < 0) return;

  for (int32_t i = 0; i < n; ++i) {
    if (i == s) continue;
    const uint32_t w = item(screen, i);
    call(c, widget_method(w, widget_vtable::kSetHighlight), w, 0u);
    irq_check(c);
  }
  const uint32_t chosen = item(screen, s);
  const bool enabled = R8(chosen + fw::kEnabled) != 0;
  // Hovering over a disabled item drops the selection to -1, and menu_select_step then has nothing
  // to activate.
  W32(screen + msr::kSelectedItem, uint32_t(enabled ? s : -1));
  call(c, widget_method(chosen, widget_vtable::kSetHighlight), chosen, enabled ? 1u : 0u);

  if (int32_t(R32(screen + msr::kSelectedItem)) != old) {
    W8(screen + msr::kRumbleActive, 1);
    const float clock = RF32(screen + msr::kScreenClock);
    const float pulse = K(kImgRumblePulse);
    // A new pulse must wait until the last one's end plus the pause plus one more pulse length.
    // With a pulse of 0.1, a pause of 0.2 and an end at 5.0, it starts only after 5.3.
    if (clock > pulse + (K(kImgRumblePause) + RF32(screen + msr::kRumbleUntil))) {
      video::remote_rumble_set_b(c, channel, 1);
      WF32(screen + msr::kRumbleUntil, clock + pulse);
    }
  }
}

// One-line routines of the widget tables, between the pointer step and the button step.
GUEST_FN(8004C9B8, 4, frontend::frontend_nop_a) {}
GUEST_FN(8004C9BC, 8, frontend::frontend_return_false) { c->r[3] = 0; }
GUEST_FN(8004C9C4, 4, frontend::frontend_nop_b) {}

GUEST_FN(8004C9C8, 1176, frontend::menu_select_step) {
  const uint32_t screen = c->r[3], pass = c->r[4], code = c->r[5];
  if (R8(screen + msr::kAcceptsInput) == 0) return;

  // During the intro phase a press with any code ends the phase and is used up here, so it cannot
  // also act on the screen that follows.
  if (R8(kIntroPhaseActive) != 0) {
    W8(kIntroPhaseActive, 0);
    math::text_roll_stop(c);
    switch_to(c, kIntroNextScreenKind);
    sound::sound_table_op_b(c);
    sound::sound_play_cue_c(c, kScreenChangeCue);
    return;
  }

  const int32_t kind = int32_t(R32(screen + msr::kScreenKind));
  if (kind == kStartScreenKind && code != 0x1) return;
  // There is no return after the move: the same code goes on to the time limit check and the
  // selected widget.
  if (kind == kValueGridScreenKind) step_value_grid(screen, code);

  const float zero = RF32(flow::kFrontendZero);
  if (kind >= 0 && kind <= 2) {
    if (R8(screen + msr::kPressLatched) == 0 && RF32(screen + msr::kPressTime) <= zero) {
      const float clock = RF32(screen + msr::kScreenClock);
      // An early press is dropped before any flag is set: on kind 2 in every case, on kind 0 only
      // while the timeout counter is 0, on kind 1 not at all.
      if (clock < K(kImgPressIgnoreTime)) {
        if (kind == 2) return;
        if (kind == 0 && R32(kTimeoutCounter) == 0) return;
      }
      WF32(screen + msr::kPressTime, clock);
      W8(screen + msr::kPressLatched, 1);
    }
    W8(kAnyPressFlag, 1);
    return;
  }

  // Only positive times add up: a window of 5 and a fade of 2 give 7, a window of -1 and the same
  // fade give 2.
  float limit = zero;
  const float window = RF32(screen + msr::kInputWindow), fade = RF32(screen + msr::kFadeTime);
  if (window > zero) limit = limit + window;
  if (fade > zero) limit = limit + fade;

  const int32_t parent = int32_t(R32(screen + msr::kParentKind));
  if (kind == kStartScreenKind) {
    const int32_t index = find_screen(c, parent);
    if (index < 0) return;  // no screen to fade to: the press is dropped
    // The target is reset now, but the current index stays unchanged here; the target's index is
    // handed to the cross-fade instead.
    menu_screen_reset(c, record_of(index));
    sound::sound_play_cue_c(c, kStartPressCue);
    W8(kCrossfadeActive, 1);
    WF32(kCrossfadeTimer, zero);
    W32(kCrossfadeScreen, uint32_t(index));
    sound::sound_play_cue_c(c, kScreenChangeCue);
    if (R8(kLoadPhaseDone) == 0) {
      load_screen_setup(c);
      W8(kLoadPhaseActive, 1);
    }
    return;
  }

  // Once the limit has passed, a press leads to the parent screen and the selected widget is not
  // activated.
  if (limit >= zero && RF32(screen + msr::kScreenClock) > limit && parent != -1) {
    switch_to(c, parent);
    return;
  }
  const int32_t selected = int32_t(R32(screen + msr::kSelectedItem));
  if (selected != -1) {
    const uint32_t w = item(screen, selected);
    // The widget judges the code itself: buttons ignore anything outside kPressCodes, while an
    // option selector steps on whatever arrives.
    call(c, widget_method(w, widget_vtable::kActivate), w, pass, code);
  }
}

// The front-end screen step: runs the load and save phases while they are active, waits for the
// intro to finish, and otherwise drives the screen's time-outs, transitions and widgets.
#include "game/frontend/frontend_screen_step.h"

#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_states.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/math/text_roll.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"

using namespace frontend;

namespace {
namespace msr = menu_screen_record;

uint32_t record_of(int32_t index) { return kMenuScreenTable + msr::kSize * uint32_t(index); }

// The index of the first screen of the wanted kind, or -1 (after the empty assertion) when
// there is none.
int32_t find_screen(Ctx* c, int32_t kind) {
  for (uint32_t n = 0; n < kMenuScreenCount; ++n) {
    if (RS32(record_of(int32_t(n)) + msr::kScreenKind) == kind) return int32_t(n);
    irq_check(c);
  }
  video::assert_fail(c, 0, kNoScreenText, kMenuSourceFile, kNoScreenLine);
  return -1;
}

// Resets the screen of the wanted kind and makes it current; false (nothing changed) when
// there is none, so the record before the table is never entered.
bool switch_to(Ctx* c, int32_t kind) {
  const int32_t index = find_screen(c, kind);
  if (index < 0) return false;
  menu_screen_reset(c, record_of(index));
  flow::frontend_screen_log(index);
  W32(kCurrentScreenIndex, uint32_t(index));
  return true;
}

// A machine result other than 0 and 1 meets an assertion without effect.
void unexpected_result(Ctx* c, int32_t result) {
  video::assert_fail(c, result == 0 || result == 1 ? 1u : 0u, 0u, kMenuSourceFile, 0);
}

// The end of the load phase: the loaded settings into the settings screen's selectors, the entry
// states and unlock flags into the two screens that show them, and the save phase when saving
// is on.
void load_phase_end(Ctx* c) {
  W8(kLoadPhaseActive, 0);
  W8(kLoadPhaseDone, 1);
  load_screen_release(c);
  W32(kScreenParamB, uint32_t(-1));
  W32(kScreenParamA, uint32_t(-1));
  const int32_t index = find_screen(c, kSettingsScreenKind);
  if (index >= 0) {
    const uint32_t slots = record_of(index) + msr::kItemSlots;
    const uint32_t values[3][2] = {
        {kSettingASlot, R32(kSaveBlock + save_block::kSettingA)},
        {kSettingBSlot, R32(kSaveBlock + save_block::kSettingB)},
        {kSettingCSlot, R32(kSettingCLive)},
    };
    // An empty slot has no selector to set.
    for (const auto& v : values)
      if (const uint32_t w = R32(slots + 4 * v[0]); w != 0)
        W32(w + option_widget::kValueIndex, v[1]);
  }
  save_block_records_check(c);
  menu_items_layout(c, kSaveBlock + save_block::kEntryStatus);
  save_block_collect_records(c);
  menu_items_refresh(c, kSaveBlock + save_block::kUnlockFlags);
  if (R32(kSavingEnabled) != 0) {
    frontend_text_setup(c);
    W8(kSavePhaseActive, 1);
  }
}

// The automatic change of screen once a press (or the show time) has latched and the fade time
// has passed: the two press-any-button screens take turns a few times before the parent screen
// follows.
void timeout_navigation(Ctx* c, uint32_t screen) {
  const int32_t kind = RS32(screen + msr::kScreenKind);
  const bool pressed = R8(kAnyPressFlag) != 0;
  const uint32_t n = R32(kTimeoutCounter);
  int32_t cycle_to = -1;
  if (!pressed && kind == kIdleScreenKindA && (n == 0 || n == 2)) cycle_to = kIdleScreenKindB;
  if (!pressed && kind == kIdleScreenKindB && n == 1) cycle_to = kIdleScreenKindA;
  if (cycle_to < 0) {
    switch_to(c, RS32(screen + msr::kParentKind));
    return;
  }
  if (!switch_to(c, cycle_to)) return;
  const float c0 = RF32(flow::kFrontendZero);
  W8(screen + msr::kPressLatched, 0);
  WF32(screen + msr::kPressTime, c0);
  WF32(screen + msr::kScreenClock, c0);
  W32(kTimeoutCounter, n + 1);
}

// The change to the requested screen, or a cross-fade to it when the value grid screen is
// involved on either side.
void transition(Ctx* c, uint32_t screen) {
  const int32_t kind = RS32(screen + msr::kScreenKind);
  if (kind == kPlayChoiceScreenKind && RS32(kScreenParamA) >= 0 && RS32(kScreenParamB) >= 0) {
    W8(kPendingStart, 1);
    return;
  }
  W8(screen + msr::kTransitionPending, 0);
  const int32_t requested = RS32(screen + msr::kRequestedScreen);
  const bool crossfade = kind == kValueGridScreenKind || requested == kValueGridScreenKind;
  const int32_t index = find_screen(c, requested);
  if (index < 0) return;
  menu_screen_reset(c, record_of(index));
  if (crossfade) {
    sound::sound_play_cue_c(c, kStartPressCue);
    W8(kCrossfadeActive, 1);
    WF32(kCrossfadeTimer, RF32(flow::kFrontendZero));
    W32(kCrossfadeScreen, uint32_t(index));
  } else {
    flow::frontend_screen_log(index);
    W32(kCurrentScreenIndex, uint32_t(index));
  }
}

void screen_logic(Ctx* c, uint32_t screen, float frame_time) {
  if (RS32(screen + msr::kScreenKind) == kPlayChoiceScreenKind && R32(kLoaderWaitActive) == 1)
    W32(kLoaderWaitActive, 0);
  const float c0 = RF32(flow::kFrontendZero);
  const float clock = RF32(screen + msr::kScreenClock);
  const float fade = RF32(screen + msr::kFadeTime);
  if (fade > c0 && R8(screen + msr::kPressLatched) != 0 &&
      clock - RF32(screen + msr::kPressTime) > fade) {
    timeout_navigation(c, screen);
    return;
  }
  const float show = RF32(screen + msr::kShowTime);
  if (show > c0 && clock > show) {
    W8(screen + msr::kPressLatched, 1);
    return;
  }
  if (R8(screen + msr::kTransitionPending) != 0 && clock > RF32(screen + msr::kTransitionTime)) {
    transition(c, screen);
    return;
  }
  const int32_t n = RS32(screen + msr::kItemCount);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t w = R32(screen + msr::kItemSlots + 4 * uint32_t(i));
    call(c, widget_method(w, widget_vtable::kUpdate), w, frame_time);
    irq_check(c);
  }
}
}  // namespace

GUEST_FN(8004D5DC, 2072, frontend::frontend_save_screen_step) {
  const uint32_t screen = c->r[3];
  const float frame_time = float(c->f[1][0]);
  const float clock = RF32(screen + msr::kScreenClock) + frame_time;
  WF32(screen + msr::kScreenClock, clock);
  if (R8(screen + msr::kRumbleActive) == 0 || clock > RF32(screen + msr::kRumbleUntil))
    video::remote_rumble_stop(c);

  if (R8(kLoadPhaseActive) != 0) {
    video::remote_rumble_stop(c);
    const int32_t result = load_state_machine(c);
    if (result == 1) return;
    if (result == 0)
      load_phase_end(c);
    else
      unexpected_result(c, result);
  }
  if (R8(kSavePhaseActive) != 0) {
    video::remote_rumble_stop(c);
    const int32_t result = save_state_machine(c);
    if (result == 1) return;
    if (result == 0) {
      W8(kSavePhaseActive, 0);
      save_screen_release(c);
    } else {
      unexpected_result(c, result);
    }
  }
  if (R8(kIntroPhaseActive) != 0) {
    text::screen_text_clear(c, frame_time);
    if ((math::text_roll_step(c, frame_time) & 0xFF) == 0) return;
    W8(kIntroPhaseActive, 0);
    math::text_roll_stop(c);
    if (switch_to(c, kIntroNextScreenKind)) sound::sound_play_cue_c(c, kScreenChangeCue);
    return;
  }
  screen_logic(c, screen, frame_time);
}

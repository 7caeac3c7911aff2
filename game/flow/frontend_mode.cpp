// The front end's run-mode step. Called once per frame by main until it returns 0: measures the
// frame, starts the loader thread on its first call (and waits for it), builds and steps the
// menu screens with their transitions over the looping background movie, draws the first
// player's cursor, and ends by pushing the chosen mode's line onto the boot-file store.
//
// Records (see frontend_mode.h and loader_thread.h): menu_screen_table, the menu definitions,
// the hidden sequence's handler table and the front end's small-data words.
#include "game/flow/frontend_mode.h"

#include "game/flow/loader_thread.h"
#include "game/system/ticks.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

namespace {
constexpr uint32_t kOSGetTime = 0x800C04A0;
constexpr uint32_t kAssertFail = 0x80044168;
constexpr uint32_t kMenuRumbleStop = 0x8004DDF8, kMenuBuildFromDefinition = 0x8004DEC4;
constexpr uint32_t kSaveBlockRecordsCheck = 0x80050C74, kMenuItemsLayout = 0x8004F640;
constexpr uint32_t kSaveBlockCollectRecords = 0x80050B44, kMenuItemsRefresh = 0x8004F808;
constexpr uint32_t kFrontendTextSetup = 0x80051D5C, kGameRecordsClear = 0x80012A80;
constexpr uint32_t kMenuLanguageTexts = 0x8004F950;
constexpr uint32_t kTextAlloc = 0x80045A30, kFontSelect = 0x800458C4, kTextFree = 0x800459CC;
constexpr uint32_t kSoundResumeAll = 0x800A70A0, kInputUpdate = 0x80044DA0;
constexpr uint32_t kSoundPlayCueC = 0x800A7020, kTimedOverlayUpdate = 0x80033BE8;
constexpr uint32_t kFrameBegin = 0x80043560, kFrameEnd = 0x800436C4;
constexpr uint32_t kGXSetZMode = 0x800DA848, kCMTXOrtho = 0x800C2764;
constexpr uint32_t kGXSetProjection = 0x800DAEE8, kGXSetBlendMode = 0x800DA7A0;
constexpr uint32_t kMovieAccessorC = 0x80056134, kMovieFrameCount = 0x80056128;
constexpr uint32_t kMovieObjectSetFrame = 0x800560F0, kMovieQuad3dDrawB = 0x800561E8;
constexpr uint32_t kMenuScreenStep = 0x8004CE64, kPlayerCursorDraw = 0x80056F1C;
constexpr uint32_t kFrontendSaveScreenStep = 0x8004D5DC, kMenuRumbleUpdate = 0x8004C7AC;
constexpr uint32_t kMenuSelectStep = 0x8004C9C8, kTexturePanelDestroy = 0x800360A0;
constexpr uint32_t kDebugPrint = 0x8007FF2C, kRemoteRumbleStop = 0x8004555C;
constexpr uint32_t kGameRecordSetMode = 0x8003091C, kFormatIntoBuffer = 0x800E2384;
constexpr uint32_t kBootFilePushLine = 0x80046E70;

// This function's own extent: table words inside it are its step handlers.
constexpr uint32_t kSelf = 0x8004FADC, kSelfSize = 4200;

constexpr uint32_t kControllerRecords = 0x80221828, kPlayerAimRecords = 0x801EE8A0;
constexpr uint32_t kScreenWidthF = 0x803888C4, kScreenHeightF = 0x803888C0;
constexpr uint32_t kDrawingSkipped = 0x80388A9C;

// Image constants.
constexpr uint32_t kFrameDivisor = 0x8038A650, kZero = 0x8038A5D8, kOne = 0x8038A5F4;
constexpr uint32_t kFar = 0x8038A654, kHomeDelay = 0x8038A614, kTransitionDuration = 0x8038A620;
constexpr uint32_t kOldScreenScale = 0x8038A658;
// Game strings.
constexpr uint32_t kFontName = 0x8019494E, kPlayDebugText = 0x80194981, kAltDebugText = 0x8019499A;
constexpr uint32_t kPlayLineFormat = 0x80194992, kAltLineFormat = 0x801949B0;
constexpr uint32_t kCueNames = 0x80194480;

uint32_t screen(int32_t index) { return kMenuScreenTable + uint32_t(index) * kMenuScreenSize; }

int32_t find_screen(Ctx* c, int32_t id) {
  for (uint32_t i = 0; i < kMenuScreenCount; ++i)
    if (RS32(screen(int32_t(i)) + kMenuScreenId) == id) return int32_t(i);
  call(c, kAssertFail, 0u, 0u, 0u, 0u);
  return -1;
}

void switch_to(Ctx* c, int32_t id) {
  int32_t index = find_screen(c, id);
  call(c, kMenuRumbleStop, screen(index));
  W32(kMenuCurrentScreen, uint32_t(index));
}

void build_once(Ctx* c) {
  for (uint32_t i = 0; i < kMenuScreenCount; ++i) {
    uint32_t rec = screen(int32_t(i));
    if (R8(rec + kMenuBuilt) == 0)
      call(c, kMenuBuildFromDefinition, rec, kMenuDefinitions + kMenuDefinitionSize * i, i);
  }
}

// Builds every unbuilt screen, again until the current one is built.
void build_pass(Ctx* c) {
  do {
    build_once(c);
    irq_check(c);
  } while (R8(screen(RS32(kMenuCurrentScreen)) + kMenuBuilt) == 0);
}

// Settings widgets from the save block; skipped when there is no settings screen or widget.
void settings_from_save(Ctx* c) {
  int32_t index = find_screen(c, 10);
  if (index < 0) return;
  const uint32_t rec = screen(index);
  const uint32_t values[3][2] = {
      {12, R32(kSaveBlock + 0x64)}, {16, R32(kSaveBlock + 0x68)}, {28, R32(kSettingsExtraValue)}};
  for (const auto& v : values)
    if (uint32_t widget = R32(rec + v[0])) W32(widget + kWidgetValue, v[1]);
}

void save_screens(Ctx* c) {
  call(c, kSaveBlockRecordsCheck);
  call(c, kMenuItemsLayout, kSaveBlock + 4);
  call(c, kSaveBlockCollectRecords);
  call(c, kMenuItemsRefresh, kSaveBlock + 0x2C);
}

void texts(Ctx* c) {
  if (R32(kTextsToSetUp) != 0) {
    call(c, kFrontendTextSetup);
    W8(kCursorHidden[1], 1);
  }
}

bool cursor_hidden() {
  return R8(kCursorHidden[0]) || R8(kCursorHidden[1]) || R8(kCursorHidden[2]);
}

void initialise(Ctx* c) {
  W32(kTextureRequestsPosted, 0);
  W32(kTextureRequestsDone, 0);
  W32(kTextureRequestsDeferred, 1);
  W32(kLoaderFinished, 0);
  W32(kFrontendInitWord, 1);
  int32_t priority = hle_os_thread_get_word_724(hle_OSGetCurrentThread());
  hle_OSCreateThread(c, kLoaderThreadRecord, kLoaderThreadEntry, 0, kLoaderStackTop,
                     kLoaderStackSize, priority, 0);
  hle_OSResumeThread(c, kLoaderThreadRecord);

  if (R8(kFrontendResumeFlag) == 0) {
    switch_to(c, R8(kFrontendAltChosen) ? 7 : 12);
    build_once(c);
    W8(kFrontendMovieStarted, 0);
    W32(kLoadingInProgress, 1);
    while (R32(kLoaderFinished) == 0) {
      sleep_ms(c, 30);
      irq_check(c);
    }
    W32(kLoadingInProgress, 0);
    W32(kFrontendModeB, 0);
    W32(kFrontendModeA, uint32_t(-1));
    settings_from_save(c);
    save_screens(c);
    texts(c);
    if (R32(kSaveBlock + 0x5C) == 0) {
      W32(kSaveBlock + 0x58, R32(kSaveBlock + 0x58) + 10);
      W32(kSaveBlock + 0x5C, R32(kSaveBlock + 0x58));
      switch_to(c, 15);
      call(c, kGameRecordsClear);
      W32(kFrontendModeB, uint32_t(-1));
      W32(kFrontendModeA, uint32_t(-1));
      settings_from_save(c);
      save_screens(c);
      texts(c);
    }
    texts(c);
  } else {
    W32(kMenuCurrentScreen, 0);
    call(c, kMenuLanguageTexts);
  }
  W8(kFrontendResumeFlag, 0);
  W8(kFrontendStarted, 1);
  W8(kFrontendPlayChosen, 0);
  W8(kFrontendAltChosen, 0);
  W8(kFrontendByte6C, 0);
  uint32_t text = call<uint32_t>(c, kTextAlloc, 8u);
  W32(kFrontendText, text);
  if (text) call(c, kFontSelect, text, kFontName);
  build_pass(c);
  call(c, kSoundResumeAll);
}

void disarm() {
  W32(kSequenceState, 0);
  W32(kSequenceArmed, 0);
}

// One step of the hidden button sequence. Returns false when a handler outside this function
// was called and the frame step ends there.
bool hidden_sequence(Ctx* c, uint32_t ctl) {
  const uint32_t pressed_addr = ctl + 20;
  const uint32_t pressed = R32(pressed_addr);
  if (R32(kSequenceArmed) == 1) {
    const uint32_t state = R32(kSequenceState);
    if (state > 9) {
      disarm();
      return true;
    }
    const uint32_t handler = R32(kSequenceHandlers + 4 * state);
    const uint32_t bit = kSequenceSteps[state];
    switch (handler) {
      case kSequenceStepClearing:
        if (pressed & bit) {
          W32(pressed_addr, pressed & ~bit);
          W32(kSequenceState, state + 1);
        } else {
          disarm();
        }
        return true;
      case kSequenceFinal:
        if (pressed & kSequenceFinalFirst) {
          W8(kSequenceFlagA, 1);
          call(c, kSoundPlayCueC, kCueNames + 1255, 1u, 1u);
          W32(pressed_addr, R32(pressed_addr) & ~kSequenceFinalFirst);
        } else if (pressed & kSequenceFinalSecond) {
          W32(kSequenceFlagB, 1);
          call(c, kSoundPlayCueC, kCueNames + 1265, 1u, 1u);
          W32(pressed_addr, R32(pressed_addr) & ~kSequenceFinalSecond);
        }
        disarm();
        return true;
      case kSequenceDisarm:
        disarm();
        return true;
      default:
        if (handler - kSelf < kSelfSize) {  // one of this function's plain step handlers
          if (pressed & bit)
            W32(kSequenceState, state + 1);
          else
            disarm();
          return true;
        }
        c->lr = c->pc;
        dispatch(c, handler);
        return false;
    }
  }
  if ((pressed & kSequenceArm) && R32(kSequenceArmed) == 0) {
    W32(kSequenceArmed, 1);
    W32(kSequenceState, R32(kSequenceState) + 1);
  }
  return true;
}

// Ends the front end: frees every screen's widgets and the texts, pushes the chosen line.
void finish(Ctx* c) {
  for (uint32_t i = 0; i < kMenuScreenCount; ++i) {
    const uint32_t rec = screen(int32_t(i));
    for (uint32_t j = 0; j < R32(rec + kMenuWidgetCount); ++j) {
      const uint32_t slot = rec + kMenuWidgets + 4 * j;
      if (uint32_t widget = R32(slot)) {
        call(c, R32(R32(widget) + 8), widget, 1u);
        W32(slot, 0);
      }
    }
    W32(rec + kMenuWidgetCount, 0);
    W8(rec + kMenuBuilt, 0);
  }
  call(c, kTexturePanelDestroy);
  call(c, kTextFree, R32(kFrontendText), 1u);
  W32(kFrontendText, 0);
  W8(kFrontendStarted, 0);
  W8(kFrontendMovieStarted, 0);

  GuestFrame fr(c, 128);
  const uint32_t line = fr.at(0);
  if (R8(kFrontendPlayChosen)) {
    call_variadic(c, kDebugPrint, kPlayDebugText, R32(kFrontendModeA), R32(kFrontendModeB));
    call(c, kRemoteRumbleStop);
    call(c, kGameRecordSetMode, R32(kFrontendModeA), R32(kFrontendModeB) - 1);
    call_variadic(c, kFormatIntoBuffer, line, kPlayLineFormat);
  } else {
    call_variadic(c, kDebugPrint, kAltDebugText, R32(kFrontendAltValue));
    call(c, kRemoteRumbleStop);
    call_variadic(c, kFormatIntoBuffer, line, kAltLineFormat, R32(kFrontendAltValue));
  }
  call(c, kBootFilePushLine, line);
  W32(kTextureRequestsPosted, 0);
  W32(kTextureRequestsDone, 0);
  W32(kTextureRequestsDeferred, 0);
}
}  // namespace

// Run-mode step: r3 = 1 to be called again next frame, 0 once the front end has ended.
GUEST_FN(8004FADC, 4200, flow::frontend_mode_step) {
  call(c, kOSGetTime);
  const uint32_t high = c->r[3], low = c->r[4];
  W32(kFrontendTimeHigh, high);
  const uint32_t elapsed = low - R32(kFrontendTimeLow);
  W32(kFrontendTimeLow, low);
  const uint32_t elapsed_ms = ticks_to_ms(elapsed);
  float frame = float(elapsed_ms) / RF32(kFrameDivisor);
  const uint32_t limit_ms = ticks_to_ms(R32(kFrameTickLimit));
  if (elapsed_ms > limit_ms) frame = RF32(kZero);

  if (R8(kFrontendStarted) == 0) initialise(c);

  if (R32(kHomeMenuEnabled) == 0 && RF32(kHomeDelayTime) < RF32(kHomeDelay)) {
    float t = RF32(kHomeDelayTime) + frame;
    WF32(kHomeDelayTime, t);
    if (t >= RF32(kHomeDelay)) W32(kHomeMenuEnabled, 1);
  }
  call(c, kInputUpdate);

  const uint32_t ctl = kControllerRecords;
  if (RS32(kMenuCurrentScreen) == 6 && R32(ctl) != 0 && R32(ctl + 20) != 0) {
    if (!hidden_sequence(c, ctl)) return;
  }
  call(c, kTimedOverlayUpdate, 0u);
  build_pass(c);

  const int32_t current = RS32(kMenuCurrentScreen);
  int32_t x = -200, y = -200;
  if (RS32(ctl + 4) > 1 && RS32(kFrontendModeA) == -1 && R8(screen(current) + kMenuShowsCursor)) {
    x = RS32(kPlayerAimRecords);
    y = RS32(kPlayerAimRecords + 4);
  }

  if (R32(kDrawSuspendA) == 0 && R32(kDrawSuspendB) == 0) {
    call(c, kFrameBegin);
    if (R8(kDrawingSkipped) == 0) {
      call(c, kGXSetZMode, 0u, 7u, 0u);
      {
        GuestFrame fr(c, 64);
        const uint32_t mtx = fr.at(0);
        call(c, kCMTXOrtho, mtx, RF32(kZero), RF32(kScreenHeightF), RF32(kZero),
             RF32(kScreenWidthF), RF32(kOne), RF32(kFar));
        call(c, kGXSetProjection, mtx, 1u);
      }
      // The movie object may be missing when its allocation failed: nothing to draw then.
      const uint32_t movie = R32(kFrontendMovie);
      if (R8(kFrontendMovieStarted) && movie) {
        if (RS32(kMoviePollCounter) == 0) call(c, kMovieAccessorC, movie);
        W32(kMoviePollCounter, uint32_t((RS32(kMoviePollCounter) + 1) % 4));
        if (RS32(movie + 52) >= int32_t(call<uint32_t>(c, kMovieFrameCount, movie)) - 1)
          call(c, kMovieObjectSetFrame, movie, 0u);
        call(c, kMovieQuad3dDrawB, movie, uint32_t(R8(kMovieColour)),
             uint32_t(R8(kMovieColour + 1)), uint32_t(R8(kMovieColour + 2)), 255u, RF32(kZero),
             RF32(kZero));
      }
      if (R8(kMenuTransitionActive) == 0) {
        call(c, kMenuScreenStep, screen(current), RF32(kZero));
      } else {
        float t = RF32(kMenuTransitionTime) + frame;
        WF32(kMenuTransitionTime, t);
        float p = t / RF32(kTransitionDuration);
        if (t >= RF32(kTransitionDuration)) {
          W8(kMenuTransitionActive, 0);
          WF32(kMenuTransitionTime, RF32(kZero));
          p = RF32(kOne);
          W32(kMenuCurrentScreen, R32(kMenuNextScreen));
        }
        const int32_t next = RS32(kMenuNextScreen);
        call(c, kMenuScreenStep, screen(current), RF32(kOldScreenScale) * p);
        call(c, kMenuScreenStep, screen(next), RF32(kFrameDivisor) * (RF32(kOne) - p));
      }
      if (!cursor_hidden()) call(c, kPlayerCursorDraw, 0u, float(x), float(y));
      call(c, kGXSetZMode, 1u, 3u, 1u);
      call(c, kGXSetBlendMode, 1u, 1u, 0u, 0u);
    }
    call(c, kFrameEnd);
  }

  const uint32_t now = screen(RS32(kMenuCurrentScreen));
  call(c, kFrontendSaveScreenStep, now, frame);
  if (R8(kFrontendPlayChosen) == 0 && R8(kFrontendAltChosen) == 0) {
    if (!cursor_hidden()) call(c, kMenuRumbleUpdate, now, 0u, uint32_t(x), uint32_t(y));
    if (R8(kMenuTransitionActive) == 0 && R32(ctl + 20) != 0) {
      for (uint32_t bit = 1; bit <= 4096; bit <<= 1)
        if (R32(ctl + 20) & bit) call(c, kMenuSelectStep, now, 0u, bit);
    }
    c->r[3] = 1;
    return;
  }
  finish(c);
  c->r[3] = 0;
}

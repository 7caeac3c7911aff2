// The front end's run-mode step: title, menu, settings and save screens over a looping movie.
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace flow {
// Run-mode step of the front end (the frame time in f1 is not read: the step measures its own);
// 0 in r3 once the front end has ended and pushed the next boot-file line.
GUEST_DECL(frontend_mode_step, 8004FADC, uint32_t(float dt));

// menu_definition_table (game data): 17 definitions of 28 bytes, screen n built from + 28n.
inline constexpr uint32_t kMenuDefinitionTable = 0x801C1038u;
inline constexpr uint32_t kMenuDefinitionSize = 28;
// The hidden button sequence's jump table (game data): ten handler addresses, state n at + 4n.
inline constexpr uint32_t kMenuSequenceHandlers = 0x801C2410u;

// ---- Small data -------------------------------------------------------------------------------
inline constexpr uint32_t kFrontendStarted = 0x80388B62u;    // u8: set once initialised
inline constexpr uint32_t kFrontendAltChosen = 0x80388B64u;  // u8: end by the second exit
inline constexpr uint32_t kFrontendAltValue = 0x80388B68u;   // s32: the second exit's value
// u8: when set at initialisation the front end starts on screen 0 without waiting for the loader.
inline constexpr uint32_t kFrontendResumeFlag = 0x803881ECu;
inline constexpr uint32_t kMenuCurrentScreen = 0x80388B94u;     // s32: index of the screen
inline constexpr uint32_t kMenuNextScreen = 0x803881E0u;        // s32: a transition's target
inline constexpr uint32_t kMenuTransitionActive = 0x80388B44u;  // u8: a transition runs
inline constexpr uint32_t kMenuTransitionTime = 0x80388B48u;    // f32: time in the transition
inline constexpr uint32_t kFrontendText = 0x80388B84u;          // u32: the 8-byte text object, or 0
// frontend_time_prev: high and low word of the previous time-base reading.
inline constexpr uint32_t kFrontendTimeHigh = 0x80388B50u, kFrontendTimeLow = 0x80388B54u;
inline constexpr uint32_t kFrameTickLimit = 0x80388BA4u;     // u32: frame-time limit in ticks
inline constexpr uint32_t kHomeDelayTime = 0x80388BA0u;      // f32: time towards the Home menu
inline constexpr uint32_t kFrontendInitWord = 0x80388B9Cu;   // u32: 1 at initialisation
inline constexpr uint32_t kMoviePollCounter = 0x80388B88u;   // s32: 0..3
inline constexpr uint32_t kMenuSequenceState = 0x80388B7Cu;  // u32: hidden sequence step
inline constexpr uint32_t kMenuSequenceArmed = 0x80388B80u;  // u32
inline constexpr uint32_t kAllUnlockedFlag = 0x80388B60u;  // u8: set by the sequence's first button
inline constexpr uint32_t kFrontendByte6C = 0x80388B6Cu;   // u8: cleared at initialisation
// Three bytes; while any is set the cursor is neither drawn nor fed to the menu rumble. The
// second (save_phase_active) is set after the front end's texts are set up.
inline constexpr uint32_t kCursorHiddenA = 0x80388B6Du;
inline constexpr uint32_t kSavePhaseActive = 0x80388B6Eu;
inline constexpr uint32_t kCursorHiddenC = 0x80388B6Fu;
inline constexpr uint32_t kMovieColour = 0x803881E4u;  // u8 x 3: red, green, blue

// ---- Strings and image constants --------------------------------------------------------------
inline constexpr uint32_t kFrontendFontName = 0x8019494Eu;
inline constexpr uint32_t kFrontendPlayDebugText = 0x80194981u;  // debug prints (print nothing)
inline constexpr uint32_t kFrontendAltDebugText = 0x8019499Au;
inline constexpr uint32_t kFrontendPlayLineFormat = 0x80194992u;  // the exits' boot lines
inline constexpr uint32_t kFrontendAltLineFormat = 0x801949B0u;
// f32 constants of the front end (the menus of the front end share them).
inline constexpr uint32_t kFrontendZero = 0x8038A5D8u;
inline constexpr uint32_t kFrontendOne = 0x8038A5F4u;  // near plane, transition end
inline constexpr uint32_t kFrontendHomeDelay = 0x8038A614u;
inline constexpr uint32_t kFrontendTransitionTime = 0x8038A620u;  // transition duration
inline constexpr uint32_t kFrontendFrameDivisor = 0x8038A650u;    // also the new screen's scale
inline constexpr uint32_t kFrontendFar = 0x8038A654u;
inline constexpr uint32_t kFrontendOldScreenScale = 0x8038A658u;
// u32: set by the second final button.
inline constexpr uint32_t kSequenceFlagB = 0x80388CF0u;
}  // namespace flow

// menu_screen_table: 17 menu_screen records of 188 bytes.
inline constexpr uint32_t kMenuScreenTable = 0x8022B2C4u;
inline constexpr uint32_t kMenuScreenSize = 188;
inline constexpr uint32_t kMenuScreenCount = 17;
inline constexpr uint32_t kMenuWidgetCount = 0;    // u32
inline constexpr uint32_t kMenuWidgets = 4;        // u32[]: widget objects (vtable at +0)
inline constexpr uint32_t kMenuScreenId = 152;     // s32
inline constexpr uint32_t kMenuShowsCursor = 156;  // u8
inline constexpr uint32_t kMenuBuilt = 180;        // u8
inline constexpr uint32_t kWidgetValue = 0x4C;     // u32 value word of a settings widget

// menu_definition_table: 17 definitions of 28 bytes (game data).
inline constexpr uint32_t kMenuDefinitions = flow::kMenuDefinitionTable;
using flow::kMenuDefinitionSize;

// The hidden button sequence's handler table (ten words of game data) and the named handlers.
inline constexpr uint32_t kSequenceHandlers = flow::kMenuSequenceHandlers;
inline constexpr uint32_t kSequenceStepClearing = 0x80050354u;
inline constexpr uint32_t kSequenceFinal = 0x800503A4u;
inline constexpr uint32_t kSequenceDisarm = 0x80050444u;
// Buttons of the sequence (pressed-buttons word, most significant byte): the arming button, the
// button each armed state 1..9 expects (state 9 is the final handler's), and its two buttons.
inline constexpr uint32_t kSequenceArm = 0x08000000u;
inline constexpr uint32_t kSequenceSteps[10] = {
    0,           0x08000000u, 0x04000000u, 0x04000000u, 0x02000000u,
    0x01000000u, 0x02000000u, 0x01000000u, 0x10000000u, 0};
inline constexpr uint32_t kSequenceFinalFirst = 0x20000000u, kSequenceFinalSecond = 0x40000000u;

// Small-data words of the front end (loader_thread.h has the loader hand-shake).
using flow::kFrontendStarted;
inline constexpr uint32_t kFrontendPlayChosen = 0x80388B61u;  // u8
using flow::kFrontendAltChosen;
using flow::kFrontendResumeFlag;
using flow::kMenuNextScreen;
using flow::kMenuTransitionActive;
using flow::kMenuTransitionTime;
inline constexpr uint32_t kFrontendModeA = 0x80388B58u;  // s32, -1 while none
inline constexpr uint32_t kFrontendModeB = 0x80388B5Cu;  // s32
using flow::kFrameTickLimit;
using flow::kFrontendAltValue;
using flow::kFrontendText;
using flow::kFrontendTimeHigh, flow::kFrontendTimeLow;
using flow::kHomeDelayTime;
inline constexpr uint32_t kHomeMenuEnabled = 0x80388AB4u;  // u32
using flow::kFrontendInitWord;
using flow::kLoadingInProgress;
using flow::kMoviePollCounter;
inline constexpr uint32_t kSequenceState = flow::kMenuSequenceState;
inline constexpr uint32_t kSequenceArmed = flow::kMenuSequenceArmed;
inline constexpr uint32_t kSequenceFlagA = flow::kAllUnlockedFlag;  // first final button
using flow::kSequenceFlagB;
using flow::kFrontendByte6C;
inline constexpr uint32_t kCursorHidden[3] = {flow::kCursorHiddenA, flow::kSavePhaseActive,
                                              flow::kCursorHiddenC};  // u8
using flow::kMovieColour;                                             // u8 x 3: red, green, blue
inline constexpr uint32_t kTextsToSetUp = 0x803881F0u;                // u32
inline constexpr uint32_t kSettingsExtraValue = 0x80388C40u;          // u32
inline constexpr uint32_t kDrawSuspendA = flow::kControllerNotice,
                          kDrawSuspendB = flow::kSecondNotice;
inline constexpr uint32_t kSaveBlock = 0x80233B80u;

void f_8004FADC(Ctx* c);  // frontend_mode_step

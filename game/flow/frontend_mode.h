// The front end's run-mode step: title, menu, settings and save screens over a looping movie.
#pragma once
#include <cstdint>

#include "game/frontend/save_block.h"
#include "game/frontend/save_states.h"
#include "runtime/decl.h"

namespace flow {
// Run-mode step of the front end (the frame time in f1 is not read: the step measures its own);
// 0 in r3 once the front end has ended and pushed the next boot-file line.
GUEST_DECL(frontend_mode_step, 8004FADC, uint32_t(float dt));
inline constexpr uint32_t kFrontendModeStepSize = 4200;  // the routine's extent in the image
// Host side: logs "[frontend] frame N: screen I (kind K)" (N the frames handed over so far)
// when `index` is not the current screen, or is the `first` screen of a run of the front end.
// Every write of kMenuCurrentScreen calls it first; it changes nothing in guest memory.
void frontend_screen_log(int32_t index, bool first = false);

// menu_definition_table (game data): 17 definitions of 28 bytes, screen n built from + 28n.
inline constexpr uint32_t kMenuDefinitionTable = 0x801C1038u;
inline constexpr uint32_t kMenuDefinitionSize = 28;
// The hidden button sequence's jump table (game data): ten block addresses of
// frontend_mode_step, state n at + 4n. Three of its blocks are known by address: the step that
// clears its button, the final step and the one that disarms; the others are plain steps.
inline constexpr uint32_t kMenuSequenceHandlers = 0x801C2410u;
inline constexpr uint32_t kMenuSequenceStates = 10;
inline constexpr uint32_t kMenuSequenceStepClearing = 0x80050354u;  // clears its button
inline constexpr uint32_t kMenuSequenceFinal = 0x800503A4u;         // either of two buttons
inline constexpr uint32_t kMenuSequenceDisarm = 0x80050444u;
// Buttons of the sequence (pressed-buttons word, most significant byte): the arming button, the
// button each armed state 1..8 expects, and the final state's two buttons.
inline constexpr uint32_t kMenuSequenceArm = 0x08000000u;
inline constexpr uint32_t kMenuSequenceSteps[kMenuSequenceStates] = {
    0,           0x08000000u, 0x04000000u, 0x04000000u, 0x02000000u,
    0x01000000u, 0x02000000u, 0x01000000u, 0x10000000u, 0};
inline constexpr uint32_t kMenuSequenceFinalFirst = 0x20000000u;
inline constexpr uint32_t kMenuSequenceFinalSecond = 0x40000000u;
// Offsets of the two final buttons' cue names from kLoaderFirstSoundFile (the cue-name base).
inline constexpr uint32_t kMenuSequenceCueFirst = 1255, kMenuSequenceCueSecond = 1265;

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
// u32: set by the second final button.
inline constexpr uint32_t kSequenceFlagB = 0x80388CF0u;
// saving_enabled, u32: the front end's texts are set up while it is non-zero.
inline constexpr uint32_t kTextsToSetUp = frontend::kSavingEnabled;

// The save block's record (the front end's save data).
using frontend::kSaveBlock;
namespace save_block = frontend::save_block;

// Fields of a menu screen record used here beside the menu module's: the settings screen's
// widgets in slots 2, 3 and 6 have a value word.
inline constexpr uint32_t kMenuSettingsScreenId = 10;
inline constexpr uint32_t kMenuWidgetValue = 0x4C;  // u32 value word of a settings widget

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
}  // namespace flow

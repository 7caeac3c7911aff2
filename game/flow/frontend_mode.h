// The front end's run-mode step: title, menu, settings and save screens over a looping movie.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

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
inline constexpr uint32_t kMenuDefinitions = 0x801C1038u;
inline constexpr uint32_t kMenuDefinitionSize = 28;

// The hidden button sequence's handler table (ten words of game data) and the named handlers.
inline constexpr uint32_t kSequenceHandlers = 0x801C2410u;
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
inline constexpr uint32_t kFrontendStarted = 0x80388B62u;       // u8
inline constexpr uint32_t kFrontendPlayChosen = 0x80388B61u;    // u8
inline constexpr uint32_t kFrontendAltChosen = 0x80388B64u;     // u8
inline constexpr uint32_t kFrontendResumeFlag = 0x803881ECu;    // u8
inline constexpr uint32_t kMenuNextScreen = 0x803881E0u;        // s32
inline constexpr uint32_t kMenuTransitionActive = 0x80388B44u;  // u8
inline constexpr uint32_t kMenuTransitionTime = 0x80388B48u;    // f32
inline constexpr uint32_t kFrontendModeA = 0x80388B58u;         // s32, -1 while none
inline constexpr uint32_t kFrontendModeB = 0x80388B5Cu;         // s32
inline constexpr uint32_t kFrontendAltValue = 0x80388B68u;      // s32
inline constexpr uint32_t kFrontendText = 0x80388B84u;          // u32
inline constexpr uint32_t kFrontendTimeHigh = 0x80388B50u, kFrontendTimeLow = 0x80388B54u;
inline constexpr uint32_t kFrameTickLimit = 0x80388BA4u;     // u32 time-base ticks
inline constexpr uint32_t kHomeDelayTime = 0x80388BA0u;      // f32
inline constexpr uint32_t kHomeMenuEnabled = 0x80388AB4u;    // u32
inline constexpr uint32_t kLoadingInProgress = 0x80388C3Cu;  // u32
inline constexpr uint32_t kFrontendInitWord = 0x80388B9Cu;   // u32
inline constexpr uint32_t kMoviePollCounter = 0x80388B88u;   // s32, 0..3
inline constexpr uint32_t kSequenceState = 0x80388B7Cu;      // u32
inline constexpr uint32_t kSequenceArmed = 0x80388B80u;      // u32
inline constexpr uint32_t kSequenceFlagA = 0x80388B60u;      // u8 (first final button)
inline constexpr uint32_t kSequenceFlagB = 0x80388CF0u;      // u32 (second final button)
inline constexpr uint32_t kFrontendByte6C = 0x80388B6Cu;     // u8
inline constexpr uint32_t kCursorHidden[3] = {0x80388B6Du, 0x80388B6Eu, 0x80388B6Fu};  // u8
inline constexpr uint32_t kMovieColour = 0x803881E4u;         // u8 x 3: red, green, blue
inline constexpr uint32_t kTextsToSetUp = 0x803881F0u;        // u32
inline constexpr uint32_t kSettingsExtraValue = 0x80388C40u;  // u32
inline constexpr uint32_t kDrawSuspendA = 0x80388C34u, kDrawSuspendB = 0x80388C38u;
inline constexpr uint32_t kSaveBlock = 0x80233B80u;

void f_8004FADC(Ctx* c);  // frontend_mode_step

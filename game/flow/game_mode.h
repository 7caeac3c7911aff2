// The normal game mode and its scene manager: the step main calls each frame, the one-time
// set-up, and the scene manager that changes scenes and runs their hooks from scene_table; the
// words they keep and the ones they read.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Run-mode step of the normal game, f1 frame time; 0 once the quit scene was entered.
GUEST_DECL(game_mode_step, 8005E180, uint32_t(float dt));
// r3 address of the requested-scene word: the one-time set-up of a run of the game mode (the
// parameter line's second number is left as main scanned it).
GUEST_DECL(game_mode_setup, 8005E444, void(uint32_t requested));
// r3 address of the requested-scene word, f1 frame time: changes scene on request and runs the
// current scene's hooks and the frame's shared work; 0 when the quit scene was entered.
GUEST_DECL(phase_manager_step, 8005E5A4, uint32_t(uint32_t requested, float dt));

// ---- Small data -------------------------------------------------------------------------------
// current_scene, s32: index of the running scene in scene_table (11 = quit).
inline constexpr uint32_t kCurrentScene = 0x8038885C;
inline constexpr uint32_t kRequestedScene = 0x80388214;    // s32: 0 = no request
inline constexpr uint32_t kScenePaused = 0x80388C28;       // u8: no update hook while set
inline constexpr uint32_t kGameModeReady = 0x80388C60;     // u8: 0 = set-up runs next call
inline constexpr uint32_t kGameStarted = 0x80388C44;       // u8: set by the game-mode set-ups
inline constexpr uint32_t kSecondPlayerSeen = 0x80388C45;  // u8: second controller was usable
// Words the game mode reads whose writers are not translated yet.
inline constexpr uint32_t kFadeRequest = 0x80388870;   // u8: a black quad while loop frames stop
inline constexpr uint32_t kBonusAtStart = 0x80388CF4;  // u32: both players get a bonus of 10
inline constexpr uint32_t kEffectsOff = 0x80388D3D;    // u8: empty_function_b is skipped
// u32: 0 = the second player starts on player 0's record (partner play); also the front end's
// settings widget 6.
inline constexpr uint32_t kPartnerSetting = 0x80388C40;

// phase_timing: two records of five millisecond counts, record = + 20 x frame parity.
inline constexpr uint32_t kPhaseTiming = 0x8025B400;
// One record (20 bytes).
namespace phase_timing {
inline constexpr uint32_t kTotal = 0;      // u32 whole scene-manager call
inline constexpr uint32_t kPreUpdate = 4;  // u32 scene change and pre-update work
inline constexpr uint32_t kUpdate = 8;     // u32
inline constexpr uint32_t kDraw = 12;      // u32
inline constexpr uint32_t kPostDraw = 16;  // u32
inline constexpr uint32_t kSize = 20, kCount = 2;
}  // namespace phase_timing

// ---- Strings and image constants --------------------------------------------------------------
// Scene 4's sound file and the stage sound file's format (the two selectors).
inline constexpr uint32_t kMenuSoundFile = 0x80198059;
inline constexpr uint32_t kStageSoundFormat = 0x8019806F;
// f32: players' start values when play begins; the first is also the fade quad's origin.
inline constexpr uint32_t kPlayStartA = 0x8038A848;
inline constexpr uint32_t kPlayStartB = 0x8038A84C;
inline constexpr uint32_t kPlayStartC = 0x8038A850;
inline constexpr uint32_t kPlayStartD = 0x8038A854;
inline constexpr uint32_t kFadeQuadWidth = 0x8038A858;
inline constexpr uint32_t kFadeQuadHeight = 0x8038A85C;
}  // namespace flow

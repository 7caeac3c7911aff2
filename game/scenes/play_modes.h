// Play scene exit, preload and play-mode steps: the play scene's exit hook, its preload, the
// direct stage start, and the two boot-file modes that run the play scene directly.
#pragma once
#include <cstdint>

#include "game/scenes/boot_options.h"
#include "game/scenes/play_helpers.h"
#include "game/scenes/play_scene_hooks.h"
#include "runtime/decl.h"

namespace scenes {
// Clears the overlay texture and loads the play scene's two fixed textures when missing.
GUEST_DECL(play_scene_preload, 8002BD78, void());
// The preload's steps, which the direct stage start runs as well.
void play_textures_preload(Ctx* c);
// Releases the play scene's three textures (and reports a pending selection message).
GUEST_DECL(play_scene_exit, 8002E188, void());
// Mode steps: f1 frame time; 1 to keep running, 0 when the mode has ended.
GUEST_DECL(play_mode_step, 8002FCCC, int32_t(float frame_time));
// r3 stage number 1-10: starts that stage at once (its end asks for scene 8).
GUEST_DECL(play_stage_start_direct, 8002FD68, void(int32_t stage));
GUEST_DECL(stage_test_mode_step, 8002FFA4, int32_t(float frame_time));

// play_texture_b and play_texture_c: the play scene's fixed textures (0 = none); the overlay's
// digit strip and the title panel's record share their words.
inline constexpr uint32_t kPlayTextureB = kPlayOverlayPending;
inline constexpr uint32_t kPlayTextureC = kPlayPanelRecord;
// stage_test_started: u8, 0 until the stage-test mode has set itself up.
inline constexpr uint32_t kStageTestStarted = 0x8038896Eu;
// stage_test_stage: s32, the stage the stage-test mode runs.
inline constexpr uint32_t kStageTestStage = kBootOptionValue;  // the boot option's word
// play_mode_reset: u32, non-zero asks the play mode to set the play scene up again.
inline constexpr uint32_t kPlayModeReset = 0x80388178u;

// Image texts.
// The first texture's name, also the exit message's string.
inline constexpr uint32_t kNamePlayTextureB = 0x80190C60u;
inline constexpr uint32_t kNamePlayTextureC = 0x80190C76u;
inline constexpr uint32_t kFmtPlayExitMessage = 0x80190DE3u;  // selectors A, B and a string
inline constexpr uint32_t kTextStageDirectBad = 0x80190ECDu;
inline constexpr uint32_t kTextStageTestMiss = 0x80190F94u;
inline constexpr uint32_t kTextStageTestQuit = 0x80190FB4u;
inline constexpr uint32_t kTextStageTestClear = 0x80190FC1u;
inline constexpr uint32_t kTextStageTestOther = 0x80190FCDu;
inline constexpr uint32_t kTextStageTestOtherB = 0x80190FDAu;
inline constexpr uint32_t kFmtStageTestBootLine = 0x80190FFDu;
inline constexpr uint32_t kCueStageTestEnd = 0x8019100Au;
// Texture groups of the two fixed textures.
inline constexpr int32_t kPlayTextureBGroup = 0, kPlayTextureCGroup = 3;
}  // namespace scenes

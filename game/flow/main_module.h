// The game's main module: the guest main with its run-mode script and frame loop, game start-up,
// the allocator shims, the reset and power callbacks, frame-end reset handling and the
// background thread with its text screens; their globals and image data. The run modes main
// selects that live beside it have their own headers (the test modes and the normal game mode),
// included here.
#pragma once
#include <cstdint>

#include "runtime/decl.h"
#include "runtime/entry.h"

namespace flow {
// ---- Allocator shims handed to the kits (kit_alloc_shim): r3 size or block, forwarded with a
// fixed heap category ----------------------------------------------------------------------------
GUEST_DECL(kit_alloc_shim_alloc_4, 8005C794, uint32_t(uint32_t size));
GUEST_DECL(kit_alloc_shim_free_4, 8005C7B8, void(uint32_t block));
GUEST_DECL(kit_alloc_shim_alloc_8, 8005C7DC, uint32_t(uint32_t size));
GUEST_DECL(kit_alloc_shim_free_8, 8005C800, void(uint32_t block));
GUEST_DECL(kit_alloc_shim_alloc_11, 8005C824, uint32_t(uint32_t size));
GUEST_DECL(kit_alloc_shim_free_11, 8005C848, void(uint32_t block));
GUEST_DECL(kit_alloc_shim_alloc32_12, 8005C86C, uint32_t(uint32_t size));  // 32-byte aligned
GUEST_DECL(kit_alloc_shim_free_alt_12, 8005C890, void(uint32_t block));

// ---- Reset and power, frame end, start-up text screens ----------------------------------------
// Button callbacks: set the reset or the power request byte.
GUEST_DECL(reset_callback, 8005C8B4, void());
GUEST_DECL(power_callback, 8005C8C0, void());
// Serves a pending reset or power request (final frames, then restart, reset or standby).
GUEST_DECL(frame_end_reset_check, 8005C8CC, void());
// Polls the controllers, serves Home requests and animates the loading text while one is up.
GUEST_DECL(text_overlay_step, 8005C9AC, void());
// Thread entry of the background thread (its argument is not read); never returns.
GUEST_DECL(background_thread, 8005CB80, void(uint32_t param));
// Starts the game's services, the background thread and the long-lived objects.
GUEST_DECL(game_startup, 8005D3B4, void());
// r3 message string: shows it on the background thread's message screen with the sounds paused
// and returns once the player has confirmed it.
GUEST_DECL(message_wait_paused, 8005D66C, void(uint32_t message));
// The game's main: runs the run-mode script of the boot file; 0 when it ends.
GUEST_DECL(main, 8005D70C, int32_t());
// The small-data bases the game's image is linked with: the start-up code loads them into r13
// and r2 before main, and every guest thread runs with them.
inline constexpr uint32_t kSdaBase = 0x80390120u;
inline constexpr uint32_t kSda2Base = 0x80391600u;
// What the program hands the runtime's start-up stand-in.
inline constexpr GameEntry kGameEntry{main.addr, kSdaBase, kSda2Base};

// ---- The frame loop and the run-mode script (small data unless stated) ------------------------
inline constexpr uint32_t kModeNumberA = 0x80388210;  // s32: first number of a run-mode-8 line
inline constexpr uint32_t kModeNumberB = 0x80388C20;  // s32: second number
inline constexpr uint32_t kModeSwitchA = 0x80388224;  // u8: first word does not begin as expected
// boot_word2_flag, u8: 1 when the second word of a run-mode-8 line begins with kBootWord2Prefix.
inline constexpr uint32_t kBootWord2Flag = 0x80388223;
inline constexpr uint32_t kPointerLevels = 0x80388AB8;      // 2 x s32: players' pointer levels 0..4
inline constexpr uint32_t kHomeMenuObject = 0x80388AA0;     // u32: the 244-byte Home-menu object
inline constexpr uint32_t kPauseOverlayBlock = 0x80388AA4;  // u32: the pause_texture_set (56 bytes)
// home_menu_active, s32: non-zero while the Home Button Menu runs; main's loading wait holds
// while it is positive.
inline constexpr uint32_t kHomeMenuActive = 0x80388AA8;
inline constexpr uint32_t kHomeRequest = 0x80388AB0;  // u32: Home raised outside the loop
inline constexpr uint32_t kMessageWait = 0x80388C30;  // u32: 1 while a message waits
// Loading gates (both 0 before a step runs): the controller notice (0, or the number 1 or 2 of
// the player it concerns, written by input_update) and the second notice (non-zero while shown).
inline constexpr uint32_t kControllerNotice = 0x80388C34;
inline constexpr uint32_t kSecondNotice = 0x80388C38;
inline constexpr uint32_t kFrameParity = 0x80388D40;     // u32: 0 or 1, toggled after each frame
inline constexpr uint32_t kFrameTimeLimit = 0x8038A840;  // f64 image constant: largest frame time

// ---- Start-up, reset handling and the background thread ---------------------------------------
inline constexpr uint32_t kResetRequest = 0x80388A9C;  // u8: set by reset_callback
inline constexpr uint32_t kPowerRequest = 0x80388A9D;  // u8: set by power_callback
// u32: while 0 a reset request restarts the console, otherwise it only stops the Home menu.
inline constexpr uint32_t kResetOnlyStopsMenu = 0x80388C24;
// loading_in_progress, u32: non-zero while a loading screen is up (the game mode does no frame
// work then).
inline constexpr uint32_t kLoadingInProgress = 0x80388C3C;
inline constexpr uint32_t kFontObject = 0x80388C54;    // u32: the 2,640-byte font object, or 0
inline constexpr uint32_t kPhaseCounter = 0x80388218;  // s32: loading-text phase counter
// Time base (upper, lower word) at the last step of the phase counter.
inline constexpr uint32_t kPhaseStampHi = 0x80388C58;
inline constexpr uint32_t kPhaseStampLo = 0x80388C5C;
// kit_alloc_shim hook words: allocate and free for categories 4, 8 and 11 (six words).
inline constexpr uint32_t kKitAllocHooks = 0x803881A4;
// The background thread's block: four words (cleared at start-up), the thread record, the
// 8,196-byte stack ending at kBackgroundStackTop, and the start-up text buffer.
inline constexpr uint32_t kBackgroundBlock = 0x8023FA20;
inline constexpr uint32_t kBackgroundBlockWords = 4;
inline constexpr uint32_t kBackgroundThreadRecord = 0x8023FA40;
inline constexpr uint32_t kBackgroundStackTop = 0x80241D64;
inline constexpr uint32_t kBackgroundStackSize = 8196;
inline constexpr uint32_t kStartupText = 0x80241D68;
inline constexpr uint32_t kMessageText = 0x801E9700;  // message_wait_paused's text buffer

// ---- Strings of the game image ----------------------------------------------------------------
inline constexpr uint32_t kBootFileName = 0x80197E8F;       // the boot text file
inline constexpr uint32_t kFormatCopy = 0x80197949;         // format that copies one string
inline constexpr uint32_t kStartupTextSource = 0x80197E57;  // the first text screen's text
// Run-mode names, in the order main compares them, with the step each selects.
inline constexpr uint32_t kRunModeName1 = 0x80197EE7;   // run_mode_step_1
inline constexpr uint32_t kRunModeName2 = 0x80197F00;   // run_mode_step_2
inline constexpr uint32_t kRunModeName3 = 0x80197F0E;   // texture_test_mode_step
inline constexpr uint32_t kRunModeName4 = 0x80197F1C;   // mem_test_mode
inline constexpr uint32_t kRunModeName5 = 0x80197F30;   // idle_test_mode_step
inline constexpr uint32_t kRunModeName6 = 0x80197F4A;   // input_test_step
inline constexpr uint32_t kRunModeName7 = 0x80197F62;   // play_mode_step
inline constexpr uint32_t kRunModeName8 = 0x80197F77;   // session_test_mode_step
inline constexpr uint32_t kRunModeName9 = 0x80197F8A;   // stage_test_mode_step (boot options)
inline constexpr uint32_t kRunModeName10 = 0x80197F9E;  // test_view_3d
inline constexpr uint32_t kRunModeName11 = 0x80197FB7;  // language_test_mode_step
inline constexpr uint32_t kRunModeName12 = 0x80197FC5;  // save_test_mode_step
inline constexpr uint32_t kRunModeName13 = 0x80197FD9;  // load_screen_test_step
inline constexpr uint32_t kRunModeName14 = 0x80197FEF;  // save_screen_test_step
inline constexpr uint32_t kRunModeName15 = 0x80198005;  // text_test_mode_step
// The front end's run-mode name (name 16); also the line the modes push to chain to it.
inline constexpr uint32_t kFrontEndModeName = 0x80197910;
inline constexpr uint32_t kGameModeName = 0x80198012;      // name 17: game_mode_step
inline constexpr uint32_t kLineFormat = 0x80197E9B;        // debug print of each line
inline constexpr uint32_t kNoModeFormat = 0x8019801A;      // debug print of an unknown line
inline constexpr uint32_t kNoModeAssertText = 0x80198034;  // assert_fail texts (it does nothing)
inline constexpr uint32_t kNoModeAssertSource = 0x80197E2D;
inline constexpr uint32_t kModeParamsFormat = 0x8019787D;  // scan: two numbers, two words
inline constexpr uint32_t kModeWord1Prefix = 0x8019789C;   // two characters
inline constexpr uint32_t kBootWord2Prefix = 0x801978A2;   // two characters
// Loading-text phases 0..3 (each its own format), phase n at + kLoadingTextStride x n.
inline constexpr uint32_t kLoadingText0 = 0x8019791D;
inline constexpr uint32_t kLoadingTextStride = 11;
// Background-thread screens in languages 0, 1 and 4, and the notices.
inline constexpr uint32_t kDiscText0 = 0x8019794C;
inline constexpr uint32_t kDiscText1 = 0x80197977;
inline constexpr uint32_t kDiscText4 = 0x801979A1;
inline constexpr uint32_t kRetryText0 = 0x801979C4;
inline constexpr uint32_t kRetryText1 = 0x80197A15;
inline constexpr uint32_t kRetryText4 = 0x80197A74;
inline constexpr uint32_t kFatalText0 = 0x80197AE3;
inline constexpr uint32_t kFatalText1 = 0x80197B7C;
inline constexpr uint32_t kFatalText4 = 0x80197C1E;
inline constexpr uint32_t kNoticeText1 = 0x80197CC7;  // controller notice for player 1
inline constexpr uint32_t kNoticeText2 = 0x80197D4B;  // controller notice for player 2
inline constexpr uint32_t kSecondNoticeText = 0x80197DCF;

// ---- Run-mode steps of modules that are not translated yet -----------------------------------
// (Their modules will own these declarations.) f1 frame time; 0 in r3 ends the mode.
GUEST_DECL(mem_test_mode, 8004A178, int32_t(float frame_time));
GUEST_DECL(run_mode_step_1, 80053F78, int32_t(float frame_time));
GUEST_DECL(run_mode_step_2, 80054168, int32_t(float frame_time));

}  // namespace flow

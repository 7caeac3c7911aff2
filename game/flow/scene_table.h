// The scene table and the boot-time settings: the installation of every scene's hooks, the
// graphics start-up values and the screen modules' set-up, with the records of the game's top
// level they fill. Big-endian guest memory; the constants are byte offsets.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Writes game_settings' defaults, then the graphics start-up values; returns 1.
GUEST_DECL(boot_settings_init, 80023074, uint32_t());
// Installs every scene's hooks and resets the shared records (scene 1 becomes current); 1.
GUEST_DECL(scene_table_install, 800230FC, uint32_t());
// Boot-time set-up of the screen-side modules; the result of the last one (impact marks).
GUEST_DECL(screen_modules_init, 800234D4, uint32_t());

// scene_table: 13 scene_hooks records indexed by scene number; scene 11 is the quit scene.
inline constexpr uint32_t kSceneTable = 0x801EC768u;
inline constexpr uint32_t kSceneCount = 13, kSceneQuit = 11;
// Four hook addresses of one scene (16 bytes); a zero word means the scene has no such hook.
namespace scene_hooks {
inline constexpr uint32_t kEnter = 0;   // u32: r3 = the scene's scene_hooks record
inline constexpr uint32_t kUpdate = 4;  // u32: f1 = frame time; r3 = requested scene
inline constexpr uint32_t kDraw = 8;    // u32
inline constexpr uint32_t kExit = 12;   // u32: r3 = the scene being changed to
inline constexpr uint32_t kSize = 16;
}  // namespace scene_hooks

// graphics_config (initialised data of the game image): the graphics start-up values.
inline constexpr uint32_t kGraphicsConfig = 0x801B6A20u;
namespace graphics_config {
inline constexpr uint32_t kWidth = 0x04;       // s32
inline constexpr uint32_t kHeight = 0x08;      // s32
inline constexpr uint32_t kFlags = 0x0C;       // u32
inline constexpr uint32_t kTextureArg = 0x14;  // u32
inline constexpr uint32_t kSizeA = 0x18;       // u32
inline constexpr uint32_t kSizeB = 0x1C;       // u32
inline constexpr uint32_t kSizeC = 0x28;       // u32
}  // namespace graphics_config

// Small data written by the installation.
inline constexpr uint32_t kTimedOverlayReady = 0x80388848u;  // u8: timed_overlay_init's result
// The four instance tables made by the installation (flags 1, 1, 0, 1): four words.
inline constexpr uint32_t kInstanceTables = 0x8038884Cu;
inline constexpr uint32_t kBootSettingsCopy = 0x803889C8u;  // u8: game_settings +0x50 at boot

// Strings and image constants.
inline constexpr uint32_t kMainSoundBank = 0x80190538u;  // the main sound definition file
inline constexpr uint32_t kHudLayoutFile = 0x8019054Bu;
// f32: game_record floor_height at start.
inline constexpr uint32_t kFloorHeightStart = 0x80389D80u;
}  // namespace flow

// Records of the game's top level shared by the scene manager, the scene hooks and the
// settings code: the scene table, the settings record, the graphics start-up values and the
// game record. Big-endian guest memory; the constants are byte offsets.
#pragma once
#include <cstdint>

#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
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
// Four hook addresses of one scene; a zero word means the scene has no such hook.
namespace scene_hooks {
inline constexpr uint32_t kEnter = 0;
inline constexpr uint32_t kUpdate = 4;  // f1 = frame time; r3 = requested scene
inline constexpr uint32_t kDraw = 8;
inline constexpr uint32_t kExit = 12;  // r3 = the scene being changed to
inline constexpr uint32_t kSize = 16;
}  // namespace scene_hooks

// Small data written by the installation.
inline constexpr uint32_t kTimedOverlayReady = 0x80388848u;  // u8: timed_overlay_init's result
// The four instance tables made by the installation (flags 1, 1, 0, 1): four words.
inline constexpr uint32_t kInstanceTables = 0x8038884Cu;
inline constexpr uint32_t kBootSettingsCopy = 0x803889C8u;  // u8: game_settings +0x50 at boot

// Strings and image constants.
inline constexpr uint32_t kMainSoundBank = 0x80190538u;  // the main sound definition file
inline constexpr uint32_t kHudLayoutFile = 0x8019054Bu;
inline constexpr uint32_t kRecordFloat24Start = 0x80389D80u;  // f32: game_record +0x24 at start
}  // namespace flow

// Four hook addresses of one scene; a zero word means the scene has no such hook.
struct scene_hooks {
  static constexpr uint32_t enter = 0;
  static constexpr uint32_t update = 4;  // f1 = frame time; r3 = requested scene
  static constexpr uint32_t draw = 8;
  static constexpr uint32_t exit = 12;  // r3 = the scene being changed to
  static constexpr uint32_t size = 16;
};

// 13 scene_hooks records indexed by scene number; scene 11 is the quit scene.
struct scene_table {
  static constexpr uint32_t addr = flow::kSceneTable;
  static constexpr uint32_t count = 13;
  static constexpr uint32_t quit = 11;
  static constexpr uint32_t size = count * scene_hooks::size;
  static constexpr uint32_t entry(uint32_t i) { return addr + i * scene_hooks::size; }
};

// Current scene index (small data).
using flow::kCurrentScene;

// Graphics start-up values (initialised data of the game image).
struct graphics_config {
  static constexpr uint32_t addr = 0x801B6A20;
  static constexpr uint32_t width = 0x04;        // s32
  static constexpr uint32_t height = 0x08;       // s32
  static constexpr uint32_t flags = 0x0C;        // u32
  static constexpr uint32_t texture_arg = 0x14;  // u32
  static constexpr uint32_t size_a = 0x18;       // u32
  static constexpr uint32_t size_b = 0x1C;       // u32
  static constexpr uint32_t size_c = 0x28;       // u32
};

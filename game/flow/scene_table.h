// Records of the game's top level shared by the scene manager, the scene hooks and the
// settings code: the scene table, the settings record, the graphics start-up values and the
// game record. Big-endian guest memory; the constants are byte offsets.
#pragma once
#include <cstdint>

#include "game/flow/game_record.h"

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
  static constexpr uint32_t addr = 0x801EC768;
  static constexpr uint32_t count = 13;
  static constexpr uint32_t quit = 11;
  static constexpr uint32_t size = count * scene_hooks::size;
  static constexpr uint32_t entry(uint32_t i) { return addr + i * scene_hooks::size; }
};

// Current scene index (small data).
inline constexpr uint32_t kCurrentScene = 0x8038885C;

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


// Records of the game's top level shared by the scene manager, the scene hooks and the
// settings code: the scene table, the settings record, the graphics start-up values and the
// game record. Big-endian guest memory; the constants are byte offsets.
#pragma once
#include <cstdint>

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

// The game's settings record (84 bytes).
struct game_settings {
  static constexpr uint32_t addr = 0x801EE1F0;
  static constexpr uint32_t size = 84;
  static constexpr uint32_t first = 0x00;           // u8
  static constexpr uint32_t free_play = 0x01;       // u8: 1 = the counter is never charged
  static constexpr uint32_t float_04 = 0x04;        // f32
  static constexpr uint32_t word_08 = 0x08;         // u32
  static constexpr uint32_t price_unit = 0x0E;      // u8: price of a start, the counter's divisor
  static constexpr uint32_t price_continue = 0x0F;  // u8
  static constexpr uint32_t price_partner = 0x10;   // u8
  static constexpr uint32_t price_partner_continue = 0x11;  // u8
  static constexpr uint32_t word_16 = 0x16;                 // u16
  static constexpr uint32_t lives = 0x19;                   // u8
  static constexpr uint32_t display_limit = 0x20;           // u32
  static constexpr uint32_t level_a = 0x24;                 // u32: flow set-up level
  static constexpr uint32_t level_b = 0x28;                 // u32: flow set-up level (partner play)
  static constexpr uint32_t volume_exit = 0x2C;             // u8
  static constexpr uint32_t volume_enter = 0x2D;            // u8
  static constexpr uint32_t stats_limit = 0x2E;             // u16
  static constexpr uint32_t floats_30 = 0x30;               // 8 x f32
  static constexpr uint32_t byte_50 = 0x50;                 // u8, copied to small data at boot
  static constexpr uint32_t game_tasks = 0x51;              // u8
  static constexpr uint32_t test_screen = 0x52;             // u8
  static constexpr uint32_t byte_53 = 0x53;                 // u8
};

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

// The game record: running time, frame stopwatch, selectors and the shared counter.
struct game_record {
  static constexpr uint32_t addr = 0x801EC838;
  static constexpr uint32_t time = 0x00;             // f64, advanced by the frame time
  static constexpr uint32_t stopwatch = 0x08;        // stopwatch record
  static constexpr uint32_t texture_a = 0x14;        // u32 texture handle, freed after drawing
  static constexpr uint32_t texture_b = 0x18;        // u32 texture handle, freed after drawing
  static constexpr uint32_t selector_a = 0x1C;       // s32, -1 = none
  static constexpr uint32_t selector_b = 0x20;       // s32, -1 = none
  static constexpr uint32_t float_24 = 0x24;         // f32
  static constexpr uint32_t byte_28 = 0x28;          // u8
  static constexpr uint32_t status_hold = 0x2A;      // u8: 1 = skip the counter texts once
  static constexpr uint32_t byte_2b = 0x2B;          // u8
  static constexpr uint32_t scene_time = 0x2C;       // f32, advanced by the frame time
  static constexpr uint32_t byte_31 = 0x31;          // u8
  static constexpr uint32_t partner_started = 0x32;  // u8
  static constexpr uint32_t area_a = 0x33;           // 12 bytes
  static constexpr uint32_t area_b = 0x3F;           // 12 bytes
  static constexpr uint32_t counter = 0x4C;          // s16 shared counter
  static constexpr uint32_t counter_flag = 0x50;     // u8
  static constexpr uint32_t pause_block = 0x54;      // u32
  static constexpr uint32_t cleared = 100;           // bytes cleared at installation
};

// The flow set-up record (tuning values of the current level) and the timed flow script that
// drives the players' aim records during a self-running round.
#pragma once
#include <cstdint>

struct flow_setup_record {
  static constexpr uint32_t addr = 0x801EC640;
  static constexpr uint32_t level_offset = 0x00;  // s8
  static constexpr uint32_t derived = 0x04;       // f32: C1 / (C2 x value_18)
  static constexpr uint32_t value_08 = 0x08;      // f32
  static constexpr uint32_t value_0c = 0x0C;      // f32
  static constexpr uint32_t hit_guard = 0x10;     // f32
  static constexpr uint32_t reset_guard = 0x14;   // f32
  static constexpr uint32_t value_18 = 0x18;      // f32
  static constexpr uint32_t value_1c = 0x1C;      // f32
  static constexpr uint32_t group = 0x20;         // u8, 1..4
  static constexpr uint32_t size = 33;
};

// The loaded script (44 bytes, heap category 4); its address is in kFlowScript.
struct flow_script {
  static constexpr uint32_t state = 0;     // u32: 2 entries, 3 random mode, 1 held
  static constexpr uint32_t entries = 4;   // u32 address of the entry array
  static constexpr uint32_t next = 8;      // u32 index of the next entry to fire
  static constexpr uint32_t count = 12;    // u32
  static constexpr uint32_t slots = 16;    // 2 x {s32 x, s32 y}
  static constexpr uint32_t active = 32;   // 2 x u8
  static constexpr uint32_t timer_a = 36;  // f32 session time of the first timer's last firing
  static constexpr uint32_t timer_b = 40;  // f32 the same for the second timer
  static constexpr uint32_t size = 44;
  static constexpr uint32_t kHeld = 1, kEntries = 2, kRandom = 3;
};
inline constexpr uint32_t kFlowScript = 0x80388830;

// One timed entry (20 bytes).
struct flow_script_entry {
  static constexpr uint32_t time = 0;  // f32 session time at which it fires
  static constexpr uint32_t slot = 4;  // s32, 0 or 1
  static constexpr uint32_t kind = 8;  // s32 keyword index 0..4
  static constexpr uint32_t x = 12;    // s32
  static constexpr uint32_t y = 16;    // s32
  static constexpr uint32_t size = 20;
};

// The players' aim records, as far as the script step writes them (32 bytes each).
struct player_aim_record {
  static constexpr uint32_t addr = 0x801EE8A0;
  static constexpr uint32_t x = 0x00;        // s32
  static constexpr uint32_t y = 0x04;        // s32
  static constexpr uint32_t byte_08 = 0x08;  // u8
  static constexpr uint32_t state = 0x0C;    // u32: 0 stopped, 1 started, 2 running
  static constexpr uint32_t trigger = 0x10;  // u32
  static constexpr uint32_t word_14 = 0x14;  // u32
  static constexpr uint32_t size = 32;
};

// Texture panel and ranking board: the eleven textures of the ranking screens and the
// ranking and statistics records they show.
#pragma once
#include <cstdint>

// texture_panel (44 bytes, heap category 10): eleven texture handles, slot i at 4 * i.
struct texture_panel {
  static constexpr uint32_t slots = 11;
  static constexpr uint32_t label_cat2 = 0, label_cat0 = 1, label_cat3 = 2, label_cat1 = 3;
  static constexpr uint32_t emblem = 4, plate = 5, plate_marked = 6, background = 7, title = 8,
                            digits = 9, mark = 10;
  static constexpr uint32_t size = 44;
  static constexpr uint32_t heap_category = 10;
};
inline constexpr uint32_t texture_panel_instance = 0x80388A38;  // word: the panel, or 0
inline constexpr uint32_t texture_panel_pulse = 0x80388A3C;     // byte: highlight pulse phase

// name_record (72 bytes): one ranking row, also the per-player statistics record.
struct name_record {
  static constexpr uint32_t name = 0;    // 8 characters, zero-terminated when shorter
  static constexpr uint32_t marker = 8;  // byte
  static constexpr uint32_t score = 12, counter_a = 16, counter_b = 20, value1 = 24,
                            accumulated = 28;                                 // u32
  static constexpr uint32_t hits0 = 32, hits1 = 34, hits2 = 36, value3 = 38;  // u16
  static constexpr uint32_t c40 = 40, c42 = 42, c44 = 44, c46 = 46, best48 = 48, c50 = 50;
  static constexpr uint32_t marks = 52;  // 17 bytes; +53..+68 are the 16 drawn marks
  static constexpr uint32_t mark_bytes = 17;
  static constexpr uint32_t size = 72;
};
// 11 tables x 4 categories x 10 rows.
struct name_record_block {
  static constexpr uint32_t addr = 0x801EF2F0;
  static constexpr uint32_t table_stride = 2880, category_stride = 720;
  static constexpr uint32_t size = 31680;
};

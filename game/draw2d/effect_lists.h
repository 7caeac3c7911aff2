// Effect lists: batches of textured screen-space quads sharing one texture cut into 32-pixel
// cells, in up to ten slots; and the sprite records the particle code turns into their quads.
#pragma once
#include <cstdint>

// effect_list_table: ten words, 0 (free) or the address of an effect_list header.
struct effect_list_table {
  static constexpr uint32_t addr = 0x8025A4A0;
  static constexpr uint32_t slots = 10;
};

// effect_list header (56 bytes, heap category 9).
struct effect_list {
  static constexpr uint32_t texture = 0;        // s32 texture handle
  static constexpr uint32_t cell_w = 4;         // f32 cell width in texture coordinates
  static constexpr uint32_t cell_h = 8;         // f32 cell height
  static constexpr uint32_t inset_s = 12;       // f32 right-edge inset
  static constexpr uint32_t inset_t = 16;       // f32 bottom-edge inset
  static constexpr uint32_t cells_across = 20;  // byte
  static constexpr uint32_t sort_mode = 24;     // s32: 0 none, 1 ascending z, other descending
  static constexpr uint32_t growable = 28;      // byte
  static constexpr uint32_t array_a = 32;       // alpha-blended: address, capacity, count
  static constexpr uint32_t array_b = 44;       // additive: address, capacity, count
  static constexpr uint32_t arr_addr = 0, arr_capacity = 4, arr_count = 8;  // within an array
  static constexpr uint32_t size = 56;
};
inline constexpr uint32_t kEffectHeapCategory = 9;

// effect_vertex (24 bytes; four make one quad).
struct effect_vertex {
  static constexpr uint32_t s = 0, t = 4;
  static constexpr uint32_t colour = 8;  // bytes alpha, blue, green, red (word 0xAABBGGRR)
  static constexpr uint32_t x = 12, y = 16, z = 20;
  static constexpr uint32_t size = 24;
};

// effect_projection (84 bytes), written once at boot.
struct effect_projection {
  static constexpr uint32_t addr = 0x8025A4C8;
  static constexpr uint32_t f300 = 0, scaled_angle = 4, aspect_scaled = 8, f304 = 12, f30c = 16;
  static constexpr uint32_t matrix = 20;  // mtx44: projection then viewport mapping
  static constexpr uint32_t size = 84;
};

// effect_sprite: fields read when a sprite becomes a quad.
struct effect_sprite {
  static constexpr uint32_t x = 0, y = 4, z = 8;
  static constexpr uint32_t size_x = 12, size_y = 16, angle = 20;
  static constexpr uint32_t colour = 24;                 // u32 0xAARRGGBB
  static constexpr uint32_t additive = 28;               // byte: 0 array A, else array B
  static constexpr uint32_t cell = 29;                   // byte
  static constexpr uint32_t cells_w = 30, cells_h = 31;  // bytes
};

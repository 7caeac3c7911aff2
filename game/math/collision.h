// Collision shapes, triangle hulls and contact records (big-endian guest records).
#pragma once
#include <cstdint>

// Kind-tagged shape; the u16 kind at +0 selects the layout.
struct collision_shape {
  static constexpr uint32_t kind = 0;  // u16
  // Sphere (1): +4 address of the centre vec3, +8 radius.
  static constexpr uint32_t centre_ptr = 4, radius = 8;
  // Hull (3, 4): +4 address of the collision_hull.
  static constexpr uint32_t hull_ptr = 4;
  // Capsule (5, 6) and segment (8): two vec3 ends and a float (radius / length factor).
  static constexpr uint32_t end_a = 4, end_b = 16, extent = 28;
  // Point (7): +4 address of a vec3.
  static constexpr uint32_t point_ptr = 4;

  static constexpr uint16_t sphere = 1, hull_b = 3, hull = 4, capsule = 5, capsule_local = 6,
                            point = 7, segment = 8;
  static constexpr uint32_t small_size = 32;  // every kind but the hulls
};

struct collision_hull {
  static constexpr uint32_t vertex_count = 0, edge_count = 2, normal_count = 4,
                            face_count = 6;                                      // u16 each
  static constexpr uint32_t vertices = 8, edges = 12, normals = 16, faces = 20;  // addresses
  static constexpr uint32_t plane_points = 24;                                   // 6 x vec3
  static constexpr uint32_t plane_normals = 96;                                  // 6 x vec3
  static constexpr uint32_t size = 168;
  // A hull shape block: shape header, then the hull at +32, then the arrays at +200.
  static constexpr uint32_t block_hull = 32, block_arrays = 200;
};

struct hull_face {
  static constexpr uint32_t vertex = 0;   // 3 x u16
  static constexpr uint32_t edge = 6;     // 3 x u16
  static constexpr uint32_t normal = 12;  // u16
  static constexpr uint32_t size = 14;
};

struct contact_record {
  static constexpr uint32_t point = 0;   // vec3
  static constexpr uint32_t depth = 12;  // f32
  static constexpr uint32_t size = 16;
};

// The camera record: the game's one 3D viewpoint, its matrices and derived directions.
// Drawing and gameplay code all over the game read these fields directly, so the layout is a
// shared format (big-endian guest memory, byte offsets).
#pragma once
#include <cstdint>

struct camera_record {
  static constexpr uint32_t mode = 0;                  // u32: 1 = view supplied at +64
  static constexpr uint32_t flags = 4;                 // u32: bit 0 = build the view anyway
  static constexpr uint32_t position = 8;              // vec3
  static constexpr uint32_t neg_position = 20;         // vec3, -position
  static constexpr uint32_t angles = 32;               // vec3, radians
  static constexpr uint32_t neg_angles = 44;           // vec3, -angles
  static constexpr uint32_t view_serial = 56;          // s32
  static constexpr uint32_t view_serial_applied = 60;  // s32
  static constexpr uint32_t view = 64;                 // mtx44, world to camera
  static constexpr uint32_t camera_turn = 128;         // mtx44, inverse view without translation
  static constexpr uint32_t fov = 192;                 // f32
  static constexpr uint32_t fov_tan = 196;             // f32
  static constexpr uint32_t fov_cross = 200;           // f32
  static constexpr uint32_t fov_cross_tan = 204;       // f32
  static constexpr uint32_t near = 208;                // f32
  static constexpr uint32_t far = 212;                 // f32
  static constexpr uint32_t init_216 = 216;            // f32
  static constexpr uint32_t projection = 220;          // mtx44
  static constexpr uint32_t axis_z = 284;              // vec3
  static constexpr uint32_t axis_up = 296;             // vec3
  static constexpr uint32_t axis_side = 308;           // vec3
  static constexpr uint32_t aim = 320;                 // mtx44
  static constexpr uint32_t aim_angles = 384;          // vec3
  static constexpr uint32_t facing = 396;              // mtx44
  static constexpr uint32_t ref_point_a = 460;         // vec3
  static constexpr uint32_t ref_point_b = 472;         // vec3
  static constexpr uint32_t view_builder = 484;        // u32 guest function address
  static constexpr uint32_t view_inverse = 488;        // mtx44
  static constexpr uint32_t projection_inverse = 552;  // mtx44
  static constexpr uint32_t world_to_screen = 616;     // mtx44
  static constexpr uint32_t screen_to_world = 680;     // mtx44
  static constexpr uint32_t size = 744;
};

// The game's main camera.
inline constexpr uint32_t main_camera = 0x801EE248;

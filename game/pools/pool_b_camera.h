// The camera fields that pool B and the behaviours it drives read, under the pool's names.
#pragma once
#include <cstdint>

#include "game/math/camera.h"

namespace pools {
// Camera fields the pool reads: its position, its up vector, the turn matrix of path keys, the
// aim matrix every instance starts from, and its forward axis.
inline constexpr uint32_t kCameraPosition = math::kMainCamera + math::camera_record::kPosition;
inline constexpr uint32_t kCameraUp = math::kMainCamera + math::camera_record::kAxisUp;
inline constexpr uint32_t kCameraTurn = math::kMainCamera + math::camera_record::kCameraTurn;
inline constexpr uint32_t kCameraAim = math::kMainCamera + math::camera_record::kAim;
inline constexpr uint32_t kCameraAxisZ = math::kMainCamera + math::camera_record::kAxisZ;
}  // namespace pools

// The camera fields that the spawner (spawner.h) reads, under the spawner's names.
#pragma once
#include <cstdint>

#include "game/math/camera.h"

namespace defs {
// Main camera fields: the point instances without a direction are pushed away from, the matrix
// they take, and the horizontal slope of the view test.
inline constexpr uint32_t kSpawnFacePoint = math::kMainCamera + math::camera_record::kPosition;
inline constexpr uint32_t kSpawnFaceMatrix = math::kMainCamera + math::camera_record::kAim;
inline constexpr uint32_t kSpawnViewSlopeX = math::kMainCamera + math::camera_record::kProjection;
}  // namespace defs

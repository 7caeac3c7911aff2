// The camera's axes that the projectiles (projectiles.h) fly along, under the projectiles' names.
#pragma once
#include <cstdint>

#include "game/math/camera.h"

namespace play {
// The particle cone's axis: the main camera's forward axis.
inline constexpr uint32_t kBlastConeAxis = math::kMainCamera + math::camera_record::kAxisZ;
// The reference axis the homing flight turns onto its direction.
inline constexpr uint32_t kHomingAxis = math::kImgCameraAimUp;
}  // namespace play

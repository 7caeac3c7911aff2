// The play scene's names for globals of other modules that its hooks and helpers read: the scene
// table's instance tables and the view set-up's extents.
#pragma once
#include <cstdint>

#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"

namespace scenes {
// play_instance_table_a..d: four words from the scene table's instance tables.
inline constexpr uint32_t kPlayInstanceTables = flow::kInstanceTables;
// play_scale_x (W) and play_scale_y (H): the view extents of the view set-up.
inline constexpr uint32_t kPlayScaleX = flow::kViewHeight;
inline constexpr uint32_t kPlayScaleY = flow::kViewWidth;
}  // namespace scenes

// A tree for tools/check_decls.py: records described again. The check must report plate opened
// in a second header, a widget of the same last name sharing a field, a record pulling plate
// in, and widget_view and widget_plus repeating four fields of widget.
#pragma once
#include <cstdint>

#include "game/parts/widget.h"

namespace parts {
namespace plate {
inline constexpr uint32_t kC = 8;
}  // namespace plate
namespace plate_more {
using namespace parts::plate;
inline constexpr uint32_t kD = 12;
}  // namespace plate_more
}  // namespace parts

namespace views {
namespace widget {
inline constexpr uint32_t kX = 0;
}  // namespace widget
namespace widget_view {
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8, kW = 12;
}  // namespace widget_view
// Four of its five fields are widget's: reported too.
namespace widget_plus {
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8, kV = 16, kT = 28;
}  // namespace widget_plus
// Not reported: a plate of another module with fields of its own, a record whose offsets
// match widget's under other field names, and one whose fields are defined from widget's.
namespace plate {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kE = 20, kF = 24;
}  // namespace plate
namespace panel {
inline constexpr uint32_t kLeft = 0, kTop = 4, kRight = 8, kBottom = 12;
}  // namespace panel
namespace widget_copy {
inline constexpr uint32_t kX = parts::widget::kX, kY = parts::widget::kY;
inline constexpr uint32_t kZ = parts::widget::kZ, kW = parts::widget::kW;
}  // namespace widget_copy
}  // namespace views

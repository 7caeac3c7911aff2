// A tree for tools/check_decls.py: the owner of two records and of a block in the image.
#pragma once
#include <cstdint>

namespace parts {
inline constexpr uint32_t kFixtureBlock = 0x817FFF40u;
namespace widget {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8, kW = 12, kV = 16, kU = 20;
}  // namespace widget
namespace plate {
inline constexpr uint32_t kA = 0, kB = 4;
}  // namespace plate
}  // namespace parts

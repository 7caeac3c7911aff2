// Grade panels of the results display: the per-criterion grades of each player shown after a play,
// with their texts, numbers and colours.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// grade_colour_table: four colour bytes per criterion (game image).
inline constexpr uint32_t kGradeColourTable = 0x801B5CD8u;
inline constexpr uint32_t kGradeColourSize = 4;
}  // namespace defs

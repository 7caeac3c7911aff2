// Small shared utilities of the pools module: the ranking-table index split into its group and
// stage cell.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 code (a ranking-table index; its low byte), r4-r6 addresses of the flag, row and column
// bytes (each 0: not written): code 10 is the flag (row and column 255), code 0 row 0 with
// column 255, any other code row (code - 1) / 3 + 1 and column (code - 1) mod 3.
GUEST_DECL(grid_cell_from_code, 80035A98,
           void(uint8_t code, uint32_t flag_out, uint32_t row_out, uint32_t column_out));
}  // namespace pools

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
// r3 list kind (0 regular, 1 total), r4 selector_a, r5 selector_b (255 for none): the index of
// the ranking block (0-10) of the name-record block, 255 when there is none.
GUEST_DECL(ranking_block_index, 80035A28,
           uint32_t(uint32_t kind, uint8_t selector_a, uint8_t selector_b));
// r3 72-byte result record, r4 1 for a candidate or 0 for a list entry: f1 = its hit ratio.
GUEST_DECL(candidate_record_total, 80035DAC, float(uint32_t record, uint32_t candidate));
}  // namespace pools

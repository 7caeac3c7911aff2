// Small shared utilities of the pools module: the ranking-table index split into its group and
// stage cell.
#pragma once
#include <cstdint>

#include "game/pools/candidates.h"
#include "runtime/decl.h"

namespace pools {
// r3 text, r4 keyword: 1 when the keyword is a prefix of the text (letters equal when they
// differ only in case), else 0; with r4 = 0, 1 exactly when r3 is 0.
GUEST_DECL(str_prefix_nocase, 80035824, int32_t(uint32_t text, uint32_t keyword));
// r3, r4 names: 1 when they agree, letters in either case, up to the first digit or end of
// either; 1 for a null r3; else 0.
GUEST_DECL(names_equal_before_digits, 800358EC, int32_t(uint32_t a, uint32_t b));
// r3 list kind (0 regular, 1 total), r4 selector_a, r5 selector_b (255 for none): the index of
// the ranking block (0-10) of the name-record block, 255 when there is none.
GUEST_DECL(ranking_block_index, 80035A28,
           uint32_t(uint32_t kind, uint8_t selector_a, uint8_t selector_b));
// r3 code (a ranking-table index; its low byte), r4-r6 addresses of the flag, row and column
// bytes (each 0: not written): code 10 is the flag (row and column 255), code 0 row 0 with
// column 255, any other code row (code - 1) / 3 + 1 and column (code - 1) mod 3.
GUEST_DECL(grid_cell_from_code, 80035A98,
           void(uint8_t code, uint32_t flag_out, uint32_t row_out, uint32_t column_out));
// r3 72-byte play::player_result (or 0), r4 1 for a ranking candidate, 0 for a list entry:
// the ratio of its three counters to its time span, the image's base value for a null record.
GUEST_DECL(candidate_record_total, 80035DAC, float(uint32_t record, uint32_t candidate));

}  // namespace pools

// Small shared utilities of the candidate module: name comparisons, the paced loading wait, the
// 3-by-3 grid code of the ranking tables, the reset of the name-record block and a counter
// ratio of a name record.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 text, r4 keyword: 1 when the keyword is a prefix of the text (letters equal when they
// differ only in case, a keyword character that is not a letter matches any character), else
// 0; with r4 = 0, 1 exactly when r3 is 0.
GUEST_DECL(str_equal_nocase, 80035824, int32_t(uint32_t text, uint32_t keyword));
inline constexpr const auto& str_prefix_nocase = str_equal_nocase;
// r3, r4 names (r3 = 0 matches anything): 1 when they agree, letters without case, up to the
// first digit or end of either, else 0.
GUEST_DECL(names_equal_before_digits, 800358EC, int32_t(uint32_t a, uint32_t b));
// r3 a clock record, the pacing deadline (the value the caller of defs::deffile_load passes
// through): once it has passed, waits one idle frame and sets the deadline one loading pace on.
GUEST_DECL(loading_wait_timed, 800359CC, void(uint32_t arg));
// r3 flag byte, r4 row byte, r5 column byte: the grid code (10 for the flag, 0 for row 0, 1-9
// for rows 1-3 and columns 0-2, 255 for anything else).
GUEST_DECL(grid_code_from_cell, 80035A28, uint32_t(uint8_t flag, uint8_t row, uint8_t column));
inline constexpr const auto& ranking_block_index = grid_code_from_cell;
// r3 code (its low byte), r4-r6 addresses of the flag, row and column bytes (each 0: not
// written): code 10 is the flag (row and column 255), code 0 row 0 with column 255, any other
// code row (code - 1) / 3 + 1 and column (code - 1) mod 3.
GUEST_DECL(grid_cell_from_code, 80035A98,
           void(uint8_t code, uint32_t flag_out, uint32_t row_out, uint32_t column_out));
// Clears the ranking's draw2d::kNameRecordBlock and fills its default rows.
GUEST_DECL(name_records_reset, 80035B44, void());
// r3 72-byte name record (or 0), r4 flag byte (non-zero: fewer than 30 counted hits give the
// base value): scale x hits / (counter A - counter B), the base value when there is no span.
GUEST_DECL(record_count_ratio, 80035DAC, float(uint32_t record, uint8_t flag));
inline constexpr const auto& candidate_record_total = record_count_ratio;

// The default names of the name-record reset, chosen by (row + table + category) mod 4; the
// fourth has two forms by the game-data byte at scenes::kSelectFullPictureChoice.
inline constexpr uint32_t kImgDefaultName0 = 0x80191716u;
inline constexpr uint32_t kImgDefaultName1 = 0x8019171Au;
inline constexpr uint32_t kImgDefaultName2 = 0x80191721u;
inline constexpr uint32_t kImgDefaultName3 = 0x80191728u;
inline constexpr uint32_t kImgDefaultName3Alt = 0x8019172Fu;
// double: seconds between two paced loading waits.
inline constexpr uint32_t kImgLoadingPace = 0x8038A278u;
}  // namespace pools

// The results table of the named-data object: per player that takes part, a column of ten rows
// (heading, seven statistics with label and value, a closing label and the large total), revealed
// row by row with a typewriter effect, queued as screen texts.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// r3 normal colour, r4 highlight colour (0xAARRGGBB), r5 row being revealed, r6 characters of
// its label shown (low bytes; above 10 count as 10).
GUEST_DECL(named_data_object_results_draw, 80096660,
           void(uint32_t colour, uint32_t highlight, uint8_t row, uint8_t shown));

// results_row_table: the routine's jump table of ten row fillers (game image).
inline constexpr uint32_t kResultsRowTable = 0x801C4858u;
inline constexpr uint32_t kResultsRows = 10;
inline constexpr uint8_t kResultsRevealMax = 10;

// ---- Image strings ----
inline constexpr uint32_t kResultsFmtHeading = 0x8019A3B5u;  // row 0: the player number
inline constexpr uint32_t kResultsLabel1 = 0x8019A3BFu;      // row 1, setting level 3 or more
inline constexpr uint32_t kResultsLabel1Low = 0x8019A3C5u;   // row 1, setting level below 3
inline constexpr uint32_t kResultsFmtNumber = 0x8019A3CDu;   // one number
inline constexpr uint32_t kResultsFmtOfTotal = 0x8019A3D0u;  // a number and its total
inline constexpr uint32_t kResultsLabel2 = 0x8019A3D6u;
inline constexpr uint32_t kResultsLabel3 = 0x8019A3DCu;
inline constexpr uint32_t kResultsLabel4 = 0x8019A3E3u;
inline constexpr uint32_t kResultsLabel5 = 0x8019A3EAu;
inline constexpr uint32_t kResultsLabel6 = 0x8019A3F2u;
inline constexpr uint32_t kResultsFmtRatio = 0x8019A3FBu;  // row 6: the total (a double)
inline constexpr uint32_t kResultsLabel7 = 0x8019A404u;
inline constexpr uint32_t kResultsLabel8 = 0x8019A40Eu;

// ---- Image constants (f32): x and y factors (times text_layout_width / _height), scales ----
inline constexpr uint32_t kResultsScaleY = 0x8038B67Cu;     // preset vertical scale
inline constexpr uint32_t kResultsScaleWide = 0x8038B680u;  // horizontal, totals of 1000 and up
inline constexpr uint32_t kResultsRowX = 0x8038B684u;       // x of rows 1-7
inline constexpr uint32_t kResultsRow1Y = 0x8038B688u;
inline constexpr uint32_t kResultsRow2Y = 0x8038B68Cu;
inline constexpr uint32_t kResultsRow3Y = 0x8038B690u;
inline constexpr uint32_t kResultsRow4Y = 0x8038B694u;
inline constexpr uint32_t kResultsRow5Y = 0x8038B698u;
inline constexpr uint32_t kResultsRow6Y = 0x8038B678u;
inline constexpr uint32_t kResultsRow7Y = 0x8038B69Cu;
inline constexpr uint32_t kResultsRow8X = 0x8038B6A0u;
inline constexpr uint32_t kResultsRow8Y = 0x8038B6A4u;
inline constexpr uint32_t kResultsTotalScale = 0x8038B6A8u;  // row 9's scales
inline constexpr uint32_t kResultsTotalX = 0x8038B6ACu;      // row 9's centre
inline constexpr uint32_t kResultsRow9Y = 0x8038B6B0u;
inline constexpr uint32_t kResultsValueX = 0x8038B6B8u;  // right edge of the values from x

// Text flags of the rows: shadowed labels, shadowed right-aligned values.
inline constexpr uint32_t kResultsLabelFlags = 16, kResultsValueFlags = 18;
}  // namespace defs

// Small shared utilities of the pools module: the ranking-table index split into its group and
// stage cell.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 from point, r4 to point, r5 kind mask, r6 tag (16 bits): fills the candidate list with the
// candidates of the masked kinds along the line; the number filled (0 = none).
GUEST_DECL(candidate_position_pick, 8003462C,
           int32_t(uint32_t from, uint32_t to, uint32_t kind_mask, uint16_t tag));
// r3 point, r4 kind mask, r5 flag mask, f1 radius: fills the candidate list with the objects
// within the radius, nearest first; the number filled.
GUEST_DECL(candidate_positions_collect, 8003517C,
           int32_t(uint32_t point, uint32_t kind_mask, uint32_t flag_mask, float radius));
// r3 text, r4 keyword: 1 when the keyword is a prefix of the text (letters equal when they
// differ only in case), else 0; with r4 = 0, 1 exactly when r3 is 0.
GUEST_DECL(str_prefix_nocase, 80035824, int32_t(uint32_t text, uint32_t keyword));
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

// candidate_list: the entries candidate_positions_collect and candidate_position_pick write (40
// bytes each, kCandidateCount of them).
inline constexpr uint32_t kCandidateList = 0x801EE8F0u;
inline constexpr uint32_t kCandidateCount = 32;
namespace candidate_entry {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kSourceKind = 0;  // u32 (kSource*)
inline constexpr uint32_t kIndex = 4;       // s32 the source's object number
inline constexpr uint32_t kTag = 12;        // u16 hit flags of the shot
inline constexpr uint32_t kPoint = 16;      // vec3 the candidate point
// vec3 the second point; for a pooled object its x and y are the hit point in the object's
// frame pixels.
inline constexpr uint32_t kSecond = 28;
inline constexpr uint32_t kHitX = 28;  // f32
inline constexpr uint32_t kHitY = 32;  // f32
// Source kinds.
inline constexpr int32_t kSourceNone = 0, kSourcePooled = 1, kSourceBehaviour = 2;
inline constexpr int32_t kSourcePooledHurting = 3, kSourceProp = 4, kSourceItem = 5;
inline constexpr int32_t kSourceGroup = 6;
}  // namespace candidate_entry
}  // namespace pools

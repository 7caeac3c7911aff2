// Grade panels of the results display: the per-criterion grades of each player shown after a play,
// with their texts, numbers and colours.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// r3 player, r4 the player's tally state (passed by the update, not read): the panel of the
// criterion being tallied, with its grade text, number and two quads.
GUEST_DECL(named_data_object_grade_draw, 80097340, void(uint32_t player, uint32_t tally_state));
// r3 player, r4 the player's tally state (not read): the marks of the criteria tallied so far.
GUEST_DECL(named_data_object_grade_list_draw, 80097B38,
           void(uint32_t player, uint32_t tally_state));

// grade_colour_table: four colour bytes per criterion (game image).
inline constexpr uint32_t kGradeColourTable = 0x801B5CD8u;
inline constexpr uint32_t kGradeColourSize = 4;

// ---- Small-data globals ----
inline constexpr uint32_t kGradeBlinkRunning = 0x80388D56u;  // u8
inline constexpr uint32_t kGradeBlinkTimer = 0x80388D58u;    // f32
inline constexpr uint32_t kGradeShownCount = 0x803887E4u;    // u8 per player
// The timer record that paces the blink.
inline constexpr uint32_t kGradeBlinkClock = 0x8025B4B0u;

// ---- Image constants (f32) ----
inline constexpr uint32_t kGradeRightX = 0x8038B6E4u;     // right x factor of the panel
inline constexpr uint32_t kGradeTextWidth = 0x8038B6E8u;  // text width factor
inline constexpr uint32_t kGradeScaleMax = 0x8038B6ECu;   // largest horizontal text scale
// ---- Image strings ----
inline constexpr uint32_t kGradeFmtText = 0x8019A452u;    // the grade text
inline constexpr uint32_t kGradeFmtNumber = 0x8019A455u;  // the number, for its width
}  // namespace defs

// The timed text page of the second display task: a backdrop whose opacity follows the page's
// time and three centred lines typed out character by character; its image data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// r3 page variant 0..3, f1 time since the page began (double); draws one frame of the page and
// returns 1 in r3 when the page is over.
GUEST_DECL(timed_text_page_draw, 80010470, uint32_t(uint8_t variant, double time));

// Line texts (strings of the game image): variant v, line k (1..3). Variants 0 and 3 share
// their second line; variant 3's third line has an alternative for the alternative texts.
inline constexpr uint32_t kTextPage0Line1 = 0x80186A2Du;
inline constexpr uint32_t kTextPage0Line2 = 0x80186A36u;
inline constexpr uint32_t kTextPage0Line3 = 0x80186A3Bu;
inline constexpr uint32_t kTextPage1Line1 = 0x80186A45u;
inline constexpr uint32_t kTextPage1Line2 = 0x80186A52u;
inline constexpr uint32_t kTextPage1Line3 = 0x80186A58u;
inline constexpr uint32_t kTextPage2Line1 = 0x80186A5Eu;
inline constexpr uint32_t kTextPage2Line2 = 0x80186A6Bu;
inline constexpr uint32_t kTextPage2Line3 = 0x80186A73u;
inline constexpr uint32_t kTextPage3Line1 = 0x80186A7Eu;
inline constexpr uint32_t kTextPage3Line3 = 0x80186A96u;
inline constexpr uint32_t kTextPage3Line3Alt = 0x80186A8Bu;

// Image constants: doubles.
inline constexpr uint32_t kImgIntBias = 0x80389770u;  // 2^52 + 2^31, signed int to double
inline constexpr uint32_t kTextPageCharsPerSecond = 0x80389780u;
// Time of the full reveal; the reference of the second display task's closing fade.
inline constexpr uint32_t kTextPageRevealEnd = 0x80389788u;
inline constexpr uint32_t kTextPageFadeInEnd = 0x80389790u;     // end of the backdrop fade-in
inline constexpr uint32_t kTextPageBackdropRate = 0x80389798u;  // backdrop fade rate
inline constexpr uint32_t kTextPageHoldEnd = 0x803897A0u;       // text fully opaque before it
inline constexpr uint32_t kTextPageEnd = 0x803897A8u;
inline constexpr uint32_t kTextPageCloseOffset = 0x803897B0u;  // closing ramp of variants 2, 3
inline constexpr uint32_t kTextPageCloseSlope = 0x803897B8u;
inline constexpr uint32_t kTextPageTextFadeRate = 0x803897D0u;
// Image constants: floats.
inline constexpr uint32_t kTextPageQuadX = 0x803897C0u;  // backdrop quad geometry
inline constexpr uint32_t kTextPageQuadY = 0x803897C4u;
inline constexpr uint32_t kTextPageQuadWidth = 0x803897C8u;
inline constexpr uint32_t kTextPageQuadHeight = 0x803897CCu;
inline constexpr uint32_t kTextPageFirstY = 0x803897D8u;  // first line's y, fraction of the height
// Third float argument of every line; the hold end of the second display task's badge movie.
inline constexpr uint32_t kTextPageTextSize = 0x803897DCu;
inline constexpr uint32_t kTextPageLineStep = 0x803897E0u;  // y step after the second line
}  // namespace flow

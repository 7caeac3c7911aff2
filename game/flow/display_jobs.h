// Scene 2's display jobs: two job functions that show a movie-backed texture with pictures and
// texts on a job thread of their own (the hand-over of the game-loop task), and the timed text
// page that the second one shows while its movie is paused; their strings and image data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Job functions (display_task_a, display_task_b): r3 = guest address of the parameter word (0 or
// 1); they run on the job thread until they finish and leave the attract task state at 0.
GUEST_DECL(movie_display_task, 8001000C, void(uint32_t param));
// r3 page variant 0..3, f1 time since the page began (double); draws one frame of the page and
// returns 1 in r3 when the page is over.
GUEST_DECL(timed_text_page_draw, 80010470, uint32_t(uint8_t variant, double time));
GUEST_DECL(movie_display_task_b, 80010858, void(uint32_t param));

// The job's movie_source (a sys::media_record on its stack): +16, f32 seconds per movie frame,
// is set by the job (from kLoopMaxDt) beside the frame rate at +12.
inline constexpr uint32_t kMovieSourceSecond = 16;

// ---- Strings of the game image (diagnostics go to debug_print_alt, which prints nothing; the
// wrong-state message is kLoopStateMessage) -------------------------------------------------------
// movie_display_task: movie names (parameter 0; parameter 1 with and without the alternative
// texts), picture names, the movie texture's name and the diagnostics.
inline constexpr uint32_t kDisplayAMovie0 = 0x8018694Au;
inline constexpr uint32_t kDisplayAMovie1Alt = 0x8018695Fu;
inline constexpr uint32_t kDisplayAMovie1 = 0x8018698Du;
inline constexpr uint32_t kDisplayAPictureAlt = 0x80186978u;
inline constexpr uint32_t kDisplayAPicture = 0x801869A2u;
inline constexpr uint32_t kDisplayATextureName = 0x801869FCu;
inline constexpr uint32_t kDisplayATimeout = 0x801869B8u;
inline constexpr uint32_t kDisplayALoadFail = 0x801869E2u;
inline constexpr uint32_t kDisplayANoTexture = 0x80186A0Bu;
// movie_display_task_b: movie names (parameter 0, 1), the movie texture's name, picture names,
// the number badge's format (one integer) and the diagnostics.
inline constexpr uint32_t kDisplayBMovie0 = 0x80186AA0u;
inline constexpr uint32_t kDisplayBMovie1 = 0x80186ABDu;
inline constexpr uint32_t kDisplayBTextureName = 0x80186B2Cu;
inline constexpr uint32_t kDisplayBPicture0 = 0x80186B5Bu;
inline constexpr uint32_t kDisplayBPicture1 = 0x80186B77u;
inline constexpr uint32_t kDisplayBNumberFormat = 0x80186B95u;
inline constexpr uint32_t kDisplayBTimeout = 0x80186ADCu;
inline constexpr uint32_t kDisplayBLoadFail = 0x80186B0Cu;
inline constexpr uint32_t kDisplayBNoTexture = 0x80186B33u;

// ---- Image constants --------------------------------------------------------------------------
// f32 stored as the job's movie_source +12 (frames per second); +16 is kLoopMaxDt.
inline constexpr uint32_t kDisplayMovieFps = 0x80389778u;
inline constexpr uint32_t kDisplayTimeStart = 0x803897E8u;  // f64: start of both time sums
inline constexpr uint32_t kDisplayFadeEnd = 0x803897F0u;    // f32: end of the badge movie's fade
inline constexpr uint32_t kDisplayFadeScale = 0x803897F8u;  // f64: its fade factor
inline constexpr uint32_t kDisplayNumberX = 0x80389800u;    // f32: the badge number's place
inline constexpr uint32_t kDisplayNumberY = 0x80389804u;
inline constexpr uint32_t kDisplayNumberScale = 0x80389808u;

// ---- The timed text page ---------------------------------------------------------------------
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

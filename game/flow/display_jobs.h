// Scene 2's display side: the two display jobs that show a movie-backed texture with pictures
// and texts on a job thread, the timed picture and text screens reached through the game's
// data tables, the three forwarders to the text roll, and their image data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Job functions (display_task_a, display_task_b): r3 = guest address of the parameter word (0 or
// 1); they run on the job thread until they finish and leave the attract task state at 0.
GUEST_DECL(movie_display_task, 8001000C, void(uint32_t param));
GUEST_DECL(movie_display_task_b, 80010858, void(uint32_t param));
// Screen updates, f1 = frame time; 1 in r3 when the screen is finished, 0 while it continues.
GUEST_DECL(timed_picture_step_a, 80011FAC, uint32_t(float dt));
GUEST_DECL(timed_picture_step_b, 800120A8, uint32_t(float dt));
GUEST_DECL(timed_picture_step_c, 80012210, uint32_t(float dt));
GUEST_DECL(timed_text_screen_step, 800124E4, uint32_t(float dt));
// Forwarders to the text roll: each passes its argument registers on unchanged and returns the
// callee's result (the step: f1 = frame step, 1 in r3 when the roll has finished).
GUEST_DECL(text_roll_start_forward, 80012A20, void());
GUEST_DECL(text_roll_step_forward, 80012A40, uint32_t(float step));
GUEST_DECL(text_roll_stop_forward, 80012A60, void());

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
// timed_text_screen_step: the first text and the labels (preview 7, the others).
inline constexpr uint32_t kTextScreenFirst = 0x80186D04u;
inline constexpr uint32_t kTextScreenLabel7 = 0x80186D16u;
inline constexpr uint32_t kTextScreenLabel = 0x80186D21u;

// ---- Image constants --------------------------------------------------------------------------
// f32 stored as the job's movie_source +12 (frames per second); +16 is kLoopMaxDt.
inline constexpr uint32_t kDisplayMovieFps = 0x80389778u;
inline constexpr uint32_t kDisplayTimeStart = 0x803897E8u;  // f64: start of both time sums
inline constexpr uint32_t kDisplayFadeEnd = 0x803897F0u;    // f32: end of the badge movie's fade
inline constexpr uint32_t kDisplayFadeScale = 0x803897F8u;  // f64: its fade factor
inline constexpr uint32_t kDisplayNumberX = 0x80389800u;    // f32: the badge number's place
inline constexpr uint32_t kDisplayNumberY = 0x80389804u;
inline constexpr uint32_t kDisplayNumberScale = 0x80389808u;
// f32 of timed_text_screen_step: typing speed, first text, title, lines and label.
inline constexpr uint32_t kTextScreenTypeChars = 0x80389944u;
inline constexpr uint32_t kTextScreenTypeTime = 0x80389948u;
inline constexpr uint32_t kTextScreenFirstX = 0x80389938u;
inline constexpr uint32_t kTextScreenFirstY = 0x8038993Cu;
inline constexpr uint32_t kTextScreenFirstScale = 0x80389940u;
inline constexpr uint32_t kTextScreenTitleX = 0x8038994Cu;
inline constexpr uint32_t kTextScreenTitleY = 0x80389950u;
inline constexpr uint32_t kTextScreenTitleF4 = 0x80389954u;
inline constexpr uint32_t kTextScreenTitleF5 = 0x80389958u;  // also the label's scale
inline constexpr uint32_t kTextScreenLineY = 0x8038995Cu;
inline constexpr uint32_t kTextScreenLineF4 = 0x80389960u;
inline constexpr uint32_t kTextScreenLineF5 = 0x80389964u;
inline constexpr uint32_t kTextScreenLineStep = 0x80389968u;
inline constexpr uint32_t kTextScreenLabelY = 0x8038996Cu;
}  // namespace flow

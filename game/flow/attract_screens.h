// The attract screens that the attract scene steps through its screen table: enter routines that
// load an image, a stage preview or a statistics page and arm the screen's countdown, the update
// routines that count it down and draw (the statistics page, the timed pictures, the preview's
// text screen), the exits that give the textures back, and three forwarders to the text roll;
// their globals and image data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Every enter and exit routine takes no argument and returns nothing; every update routine takes
// f1 = frame time and returns 1 in r3 when the screen has finished, 0 while it continues.
GUEST_DECL(attract_textures_release, 80011C5C, void());
GUEST_DECL(attract_stats_enter, 80011CC0, void());
GUEST_DECL(attract_stats_update, 80011D30, uint32_t(float dt));
GUEST_DECL(attract_image_enter, 80011E70, void());
// Re-arms attract_screen_timer with the image screen's start value.
GUEST_DECL(attract_timer_reset, 80011F08, void());
GUEST_DECL(attract_image_b_enter, 80011F14, void());
GUEST_DECL(timed_picture_step_a, 80011FAC, uint32_t(float dt));
GUEST_DECL(timed_picture_step_b, 800120A8, uint32_t(float dt));
GUEST_DECL(attract_image_c_enter, 80012188, void());
GUEST_DECL(timed_picture_step_c, 80012210, uint32_t(float dt));
GUEST_DECL(attract_preview_enter, 800122C4, void());
GUEST_DECL(timed_text_screen_step, 800124E4, uint32_t(float dt));
GUEST_DECL(attract_preview_exit, 8001294C, void());
// Forwarders to the text roll: each passes its argument registers on unchanged and returns the
// callee's result (the step: f1 = frame step, 1 in r3 when the roll has finished).
GUEST_DECL(text_roll_start_forward, 80012A20, void());
GUEST_DECL(text_roll_step_forward, 80012A40, uint32_t(float step));
GUEST_DECL(text_roll_stop_forward, 80012A60, void());

// ---- Globals ----------------------------------------------------------------------------------
// attract_screen_timer: f32 countdown of the current screen in seconds (the display screens'
// picture_countdown; the text screen counts it up).
inline constexpr uint32_t kAttractScreenTimer = 0x803887A0u;
// attract_textures: 8 texture handles (0 = empty), slot i at + 4i.
inline constexpr uint32_t kAttractTextures = 0x801E9978u;
inline constexpr uint32_t kAttractTextureSlots = 8;
inline constexpr uint32_t kAttractSlotImage = 0;  // the full-screen image
// The preview's second image (the text screen's background).
inline constexpr uint32_t kAttractSlotPreviewImage = 1;
// The preview's name texture, movie-backed over the preview's name record (the text screen's
// main movie).
inline constexpr uint32_t kAttractSlotPreviewName = 7;
// attract_preview_movie: the media record (sys::media_record) opened for the stage preview; the
// text screen shows it in its second window.
inline constexpr uint32_t kAttractPreviewMovie = 0x801E9998u;
inline constexpr uint32_t kAttractPreviewTexture = 0x8038879Cu;  // u32: handle from the movie, or 0
inline constexpr uint32_t kAttractPreviewIndex = 0x80388798u;    // u8: preview shown next, 0..7
// s32: the name record file_name_resolve gave for the preview (the movie_source record that
// the text screen plays), -1 when none has the name.
inline constexpr uint32_t kAttractPreviewRecord = 0x80388130u;
inline constexpr uint32_t kAttractStatsCounter = 0x80388794u;  // s32: section counter, 0..4
inline constexpr uint32_t kAttractStatsPage = 0x80388790u;     // u8: page, 0..10
inline constexpr uint32_t kAttractStatsSecond = 0x80388791u;   // u8: 1 in the second half

// attract_preview_table (game image): 8 records of 560 bytes, record e at + 560e.
inline constexpr uint32_t kAttractPreviewTable = 0x801A99C8u;
namespace attract_preview {
inline constexpr uint32_t kSize = 560, kCount = 8;
inline constexpr uint32_t kName = 0;    // char[32] name handed to file_name_resolve
inline constexpr uint32_t kFile = 32;   // char[32] movie file name
inline constexpr uint32_t kTitle = 64;  // char[28] title of the text screen
inline constexpr uint32_t kLines = 92;  // kLineCount x kLineSize bytes: the text lines
inline constexpr uint32_t kLineSize = 36, kLineCount = 13;
}  // namespace attract_preview

// ---- Texture and file names (strings of the game image) ---------------------------------------
inline constexpr uint32_t kAttractImageName = 0x80186C6Au;
inline constexpr uint32_t kAttractImageNameAlt = 0x80186C58u;  // with the alternative texts
inline constexpr uint32_t kAttractImageBName = 0x80186C7Cu;
inline constexpr uint32_t kAttractImageBNameLater = 0x80186C93u;  // once the progress word is > 0
inline constexpr uint32_t kAttractImageCName = 0x80186CC2u;
inline constexpr uint32_t kAttractImageCNameAlt = 0x80186CA7u;
inline constexpr uint32_t kAttractPreviewNameTexture = 0x80186CDEu;
inline constexpr uint32_t kAttractPreviewImage = 0x80186CE8u;
inline constexpr uint32_t kAttractPreviewMovieTexture = 0x80186CFCu;
// timed_text_screen_step: the first text and the labels (preview 7, the others).
inline constexpr uint32_t kTextScreenFirst = 0x80186D04u;
inline constexpr uint32_t kTextScreenLabel7 = 0x80186D16u;
inline constexpr uint32_t kTextScreenLabel = 0x80186D21u;

// ---- Image constants (f32) --------------------------------------------------------------------
// Timer start of the image screen; also the value attract_timer_reset stores.
inline constexpr uint32_t kAttractImageTime = 0x80389930u;
// Timer start of the second image screen; the statistics countdown rate.
inline constexpr uint32_t kAttractImageBTime = 0x80389918u;
inline constexpr uint32_t kAttractImageCTime = 0x80389934u;
// Timer start of the preview; end threshold and first fade value of the statistics; the
// rotation angle, fourth text float and time-up threshold of the display screens.
inline constexpr uint32_t kAttractPreviewTime = 0x80389920u;
// Timer start of a statistics half; the text screen's duration.
inline constexpr uint32_t kAttractStatsTime = 0x80389910u;
inline constexpr uint32_t kAttractStatsMaxDt = 0x80389914u;       // largest frame time used
inline constexpr uint32_t kAttractStatsRampTop = 0x8038991Cu;     // upper edge of the fade ramp
inline constexpr uint32_t kAttractStatsRampBottom = 0x8038992Cu;  // lower edge of the fade ramp
inline constexpr uint32_t kAttractStatsFadeLow = 0x80389928u;  // fade below the ramp; first factor
// Second factor of the ramp; the x factor of the text screen's label.
inline constexpr uint32_t kAttractStatsRampScale = 0x80389924u;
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

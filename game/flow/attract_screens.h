// The attract screens that the attract scene steps through its screen table: enter routines that
// load an image, a stage preview or a statistics page and arm the screen's countdown, the
// statistics update and the exits that give the textures back; their globals and image data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Every enter and exit routine takes no argument and returns nothing; the statistics update
// takes f1 = frame time and returns 1 in r3 when the screen has finished.
GUEST_DECL(attract_textures_release, 80011C5C, void());
GUEST_DECL(attract_stats_enter, 80011CC0, void());
GUEST_DECL(attract_stats_update, 80011D30, uint32_t(float dt));
GUEST_DECL(attract_image_enter, 80011E70, void());
// Re-arms attract_screen_timer with the image screen's start value.
GUEST_DECL(attract_timer_reset, 80011F08, void());
GUEST_DECL(attract_image_b_enter, 80011F14, void());
GUEST_DECL(attract_image_c_enter, 80012188, void());
GUEST_DECL(attract_preview_enter, 800122C4, void());
GUEST_DECL(attract_preview_exit, 8001294C, void());

// ---- Globals ----------------------------------------------------------------------------------
// attract_screen_timer: f32 countdown of the current screen in seconds (the display screens'
// picture_countdown; the text screen counts it up).
inline constexpr uint32_t kAttractScreenTimer = 0x803887A0u;
// attract_textures: 8 texture handles (0 = empty), slot i at + 4i.
inline constexpr uint32_t kAttractTextures = 0x801E9978u;
inline constexpr uint32_t kAttractTextureSlots = 8;
inline constexpr uint32_t kAttractSlotImage = 0;         // the full-screen image
inline constexpr uint32_t kAttractSlotPreviewImage = 1;  // the preview's second image
inline constexpr uint32_t kAttractSlotPreviewName = 7;   // the preview's name texture
// attract_preview_movie: the movie_source record opened for the stage preview.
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
inline constexpr uint32_t kName = 0;    // name handed to file_name_resolve
inline constexpr uint32_t kFile = 32;   // movie file name
inline constexpr uint32_t kTitle = 64;  // title of the text screen
inline constexpr uint32_t kLines = 92;  // 13 text lines of 36 bytes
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
}  // namespace flow

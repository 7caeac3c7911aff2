// The page set: the presentation pages a page-set load registers in the loadable slot table
// (backdrop, roll, ticker, panel, picture show and the two movie pages), the loading of texture
// palette files kept in memory, and the allocator callbacks beside them.
//
// Page routines take r3 the slot entry (the page state starts at entry +0x0C); per-frame
// routines also r4 the command (16 bits, 0: none this frame) and f1 the frame step.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// ---- Pages ----
GUEST_DECL(page_roll_load, 800407F0, void(uint32_t entry));
GUEST_DECL(page_roll_frame, 80040860, void(uint32_t entry, uint32_t command, float step));
// Releases the texture words +8 .. +28 of the page state that are not 0.
GUEST_DECL(page_release_textures, 800409AC, void(uint32_t entry));
GUEST_DECL(page_backdrop_load, 80040A14, void(uint32_t entry));
GUEST_DECL(page_backdrop_frame, 80040AC4, void(uint32_t entry, uint32_t command, float step));
GUEST_DECL(page_pictures_load, 80040C60, void(uint32_t entry));
// The picture show in five steps (the extra entry) and in three (a grid entry).
GUEST_DECL(page_pictures_frame_extra, 80040E60, void(uint32_t entry, uint32_t command, float step));
GUEST_DECL(page_pictures_frame, 80041994, void(uint32_t entry, uint32_t command, float step));
GUEST_DECL(page_panel_load, 80042114, void(uint32_t entry));
GUEST_DECL(page_panel_frame, 80042208, void(uint32_t entry, uint32_t command, float step));
GUEST_DECL(page_ticker_load, 8004246C, void(uint32_t entry));
GUEST_DECL(page_ticker_frame, 800425AC, void(uint32_t entry, uint32_t command, float step));
GUEST_DECL(page_movies_load, 800427E0, void(uint32_t entry));
GUEST_DECL(page_movies_frame, 800428B8, void(uint32_t entry, uint32_t command, float step));
GUEST_DECL(page_movies_release, 80042C90, void(uint32_t entry));
GUEST_DECL(page_fullmovie_load, 80042CCC, void(uint32_t entry));
GUEST_DECL(page_fullmovie_frame, 80042D58, void(uint32_t entry, uint32_t command, float step));
GUEST_DECL(page_fullmovie_release, 80042EAC, void(uint32_t entry));

// ---- Allocator callbacks (reached through the game's data) ----
// r3 size: a block from allocator_a / allocator_b, or 0.
GUEST_DECL(allocator_a_alloc, 80042EDC, uint32_t(uint32_t size));
GUEST_DECL(allocator_a_free, 80042F08, void(uint32_t block));
GUEST_DECL(allocator_b_alloc, 80042F34, uint32_t(uint32_t size));
GUEST_DECL(allocator_b_free, 80042F60, void(uint32_t block));

// ---- Texture palette files ----
// r3 two-word record, r4 file name, r5 address of a size word or 0: loads and binds the texture
// palette file (data at record +4, the buffer's owner at +0); 1 when loaded, 0 when it could not
// be loaded or is damaged (record and size word untouched then).
GUEST_DECL(tpl_file_load, 80042F8C, int32_t(uint32_t record, uint32_t name, uint32_t size_out));

// ---- Records ----
// page_state: the 52-byte slot_state of a page (offsets from entry +0x0C).
namespace page_state {
inline constexpr uint32_t kTimer = 0;      // f32 timer, scroll offset or stopwatch reading
inline constexpr uint32_t kCommand = 4;    // u16 stored command / step, or the movie frame
inline constexpr uint32_t kTexture0 = 8;   // u32, six words +8 .. +28: texture handles, 0: none
inline constexpr uint32_t kTexture1 = 12;  // u32
inline constexpr uint32_t kTexture2 = 16;  // u32
inline constexpr uint32_t kTexture3 = 20;  // u32
inline constexpr uint32_t kTexture4 = 24;  // u32
inline constexpr uint32_t kTexture5 = 28;  // u32 page 3: the ticker text; slot 2: the movie
inline constexpr uint32_t kTextureWords = 6;
inline constexpr uint32_t kStopwatch = 32;  // 12-byte stopwatch record (movie pages)
inline constexpr uint32_t kSize = 52;
}  // namespace page_state
// The palette-file record: the buffer's owner word and the bound file.
namespace palette_record {
inline constexpr uint32_t kBuffer = 0, kPalette = 4, kSize = 8;  // u32
}  // namespace palette_record

// ---- Globals ----
inline constexpr uint32_t kAllocatorA = 0x80221550u;  // allocator_a: 16-byte allocator record
inline constexpr uint32_t kAllocatorB = 0x80221560u;  // allocator_b

// ---- Image constants and strings ----
// Floats of the pages (one pool: a constant is named by its value where the code shows it, else
// by its first role).
inline constexpr uint32_t kImgPageC0 = 0x8038A3F8u;
// The roll's scroll speed; also the page clock's end.
inline constexpr uint32_t kImgPageRollSpeed = 0x8038A3FCu;
// The roll's left edge (a fraction of the view width).
inline constexpr uint32_t kImgPageRollLeft = 0x8038A400u;
// The roll's width (a fraction of the view width).
inline constexpr uint32_t kImgPageRollWidth = 0x8038A404u;
// The backdrop overlay's scroll speed.
inline constexpr uint32_t kImgPageOverlaySpeed = 0x8038A410u;
inline constexpr uint32_t kImgPageSlideTime = 0x8038A414u;  // the end of the picture frame's slide
// The picture frame's height while it slides in.
inline constexpr uint32_t kImgPageFrameHeight = 0x8038A418u;
// One half: the end of the frame's settling, of the fades and of the zoom, the ticker's pulse and
// speed.
inline constexpr uint32_t kImgPageHalf = 0x8038A41Cu;
inline constexpr uint32_t kImgPageSlideRate = 0x8038A420u;  // the picture frame's slide rate
// The picture frame's slide distance (less its height).
inline constexpr uint32_t kImgPageSlideFrom = 0x8038A424u;
// The frame's settling scale; also the panel's start beyond the view's right edge.
inline constexpr uint32_t kImgPageSettleScale = 0x8038A428u;
// The frame's settling rate; also the ticker's height (a fraction of the view height).
inline constexpr uint32_t kImgPageSettleRate = 0x8038A42Cu;
inline constexpr uint32_t kImgPageSettleTop = 0x8038A430u;  // the frame's top while it settles
// One: the ends of the picture fade-in and the panel's slide, the ticker's entry and scale.
inline constexpr uint32_t kImgPageOne = 0x8038A434u;
inline constexpr uint32_t kImgPageFadeRate = 0x8038A438u;  // the grey level per second of the fades
// The picture box's left edge, where the zoom starts.
inline constexpr uint32_t kImgPageBoxLeft = 0x8038A43Cu;
// The zoom's rate; also the ticker's pulse rate.
inline constexpr uint32_t kImgPageZoomRate = 0x8038A440u;
inline constexpr uint32_t kImgPageBoxTop = 0x8038A444u;          // the picture box's top edge
inline constexpr uint32_t kImgPageBoxWidth = 0x8038A448u;        // the picture box's width
inline constexpr uint32_t kImgPageBoxHeight = 0x8038A44Cu;       // the picture box's height
inline constexpr uint32_t kImgPagePanelRest = 0x8038A450u;       // the panel's rest x
inline constexpr uint32_t kImgPageCaptionFadeEnd = 0x8038A454u;  // the end of the caption's fade-in
// The ticker strip's left edge (a fraction of the view width).
inline constexpr uint32_t kImgPageStripLeft = 0x8038A458u;
// The ticker strip's width (a fraction of the view width).
inline constexpr uint32_t kImgPageStripWidth = 0x8038A45Cu;
inline constexpr uint32_t kImgPagePulseBase = 0x8038A460u;   // the ticker text's lowest grey level
inline constexpr uint32_t kImgPagePulseRange = 0x8038A464u;  // the ticker text's grey range
// Picture name suffixes and formats.
inline constexpr uint32_t kImgSuffixBackdrop = 0x80192853u, kImgSuffixOverlay = 0x80192863u;
inline constexpr uint32_t kImgSuffixRoll = 0x80192843u;
inline constexpr uint32_t kImgSuffixLogo = 0x8019291Du, kImgSuffixStrip = 0x8019292Eu;
inline constexpr uint32_t kImgSuffixPanel = 0x801928F1u;
inline constexpr uint32_t kImgFmtCaption = 0x8019290Fu;       // (prefix): row 0
inline constexpr uint32_t kImgFmtCaptionRow = 0x801928FFu;    // (prefix, row)
inline constexpr uint32_t kImgFmtPictureFrame = 0x80192871u;  // (prefix, the string below)
inline constexpr uint32_t kImgPictureFrameArg = 0x801925C0u;
inline constexpr uint32_t kImgFmtPictureExtra1 = 0x80192881u;  // (prefix), extra entry
inline constexpr uint32_t kImgFmtPictureExtra2 = 0x8019288Fu;
inline constexpr uint32_t kImgFmtPictureExtra3 = 0x8019289Du;
inline constexpr uint32_t kImgFmtPicture1 = 0x801928ABu;          // (prefix, row + 1)
inline constexpr uint32_t kImgFmtPictureLastExtra = 0x801928BAu;  // (prefix)
inline constexpr uint32_t kImgFmtPictureLast = 0x801928C5u;       // (prefix, row)
inline constexpr uint32_t kImgPictureCue = 0x801928E4u;
// The sound bank of every cue of the pages.
inline constexpr uint32_t kImgPageBank = 0x801928D1u;
// The ticker's texts: 64 bytes each by 3 x column + row (texts 1 and 2 also the occasional ones).
inline constexpr uint32_t kImgTickerTexts = 0x801B7658u;
inline constexpr uint32_t kTickerTextSize = 64;
// Movie pages: the movie texture names, cue names and the pieces of the built cue name.
inline constexpr uint32_t kImgMoviesTextureName = 0x80192941u;
inline constexpr uint32_t kImgMoviesCueNoMovie = 0x80192946u;  // also the extra entry's voice
inline constexpr uint32_t kImgMoviesCueMusic = 0x8019295Cu;
inline constexpr uint32_t kImgMoviesCueColumn1 = 0x8019296Cu;
inline constexpr uint32_t kImgMoviesCueColumn2 = 0x80192983u;
inline constexpr uint32_t kImgMoviesCueColumnOther = 0x80192996u;
inline constexpr uint32_t kImgMoviesCueRow0 = 0x801929AAu, kImgMoviesCueRow1 = 0x801929ACu;
inline constexpr uint32_t kImgMoviesCueRowOther = 0x801929AEu;
inline constexpr uint32_t kImgFullMovieTextureName = 0x801929B0u;
inline constexpr uint32_t kImgFullMovieCue = 0x801929B6u;
inline constexpr uint32_t kImgPaletteLoadText = 0x801929E0u;  // passed on to the file open
}  // namespace scenes

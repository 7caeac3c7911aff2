// The selection scene (scene 4): the play-mode choice of the front end, the selection screen and
// its zoom, and the loading of the page set before play.
#pragma once
#include <cstdint>

#include "game/system/resource_records.h"
#include "runtime/decl.h"

namespace scenes {
// r3 selector_a, r4 selector_b: stores the chosen play mode in the game record.
GUEST_DECL(game_record_set_mode, 8003091C, void(int32_t selector_a, int32_t selector_b));
GUEST_DECL(select_scene_enter, 800309A0, void());
GUEST_DECL(select_scene_exit, 80030D7C, void());
// f1 frame time in seconds; 5 (the play scene) once loading is complete, else 0.
GUEST_DECL(select_scene_update, 80030EC8, int32_t(float frame_time));
// Completion routines of scene 4's screen transitions (kinds 5, 6 and 3): each enters a state.
GUEST_DECL(scene4_enter_state4, 80030948, void());
GUEST_DECL(scene4_enter_state5, 8003095C, void());
GUEST_DECL(scene4_enter_state6, 80030970, void());
// Draws the scene's text panel: the panel quad, three text lines, a closing line and, while a
// mode is being confirmed, the blinking element.
GUEST_DECL(scene4_text_panel_draw, 800314D4, void());
// r3 colour word of the tiles that are not the choice, r4 input flag (0 = no shot taken): draws
// the selection screen; 1 when a choice was made during the call.
GUEST_DECL(select_screen_draw, 80031754, int32_t(uint32_t colour, uint8_t input));
// The zoom phase: the screen dimmed without input and the pulse on the chosen tile.
GUEST_DECL(select_zoom_draw, 8003247C, void());

// scene4_mode_chosen: u8, 1 once a play mode has been chosen.
inline constexpr uint32_t kScene4ModeChosen = 0x80388994u;
// scene4_state: u32, the scene's state word (2 mode chosen, 4-6 entered by the transitions).
inline constexpr uint32_t kScene4State = 0x80388998u;
// scene4_timer: f32, time in the state entered.
inline constexpr uint32_t kScene4Timer = 0x8038899Cu;
// scene4_stopwatch: the stopwatch record started on entering state 6.
inline constexpr uint32_t kScene4Stopwatch = 0x801EE890u;
// scene4_panel: the panel description (word +0 the quad's texture, 0 = no quad; +4 the value
// the blinking element shows).
inline constexpr uint32_t kScene4Panel = 0x801EE830u;
namespace scene4_panel {
inline constexpr uint32_t kHandle = 0, kValue = 4;  // u32 texture, s32 value
}
// select_partner_joined: u8, 1 after a partner start through the start panel.
inline constexpr uint32_t kSelectPartnerJoined = 0x8038898Cu;
// select_movie_block: u32 guest pointer to the nine tiles' movie records (heap category 8), 0 =
// none; record k = 3 x (column - 1) + row at k x the record size.
inline constexpr uint32_t kSelectMovieBlock = 0x80388988u;
// Each record is a sys::media_record.
inline constexpr uint32_t kSelectMovieRecordSize = sys::media_record::kSize, kSelectMovieCount = 9;
// The scene's picture words: twelve handles from kSelectPictures (0 = not loaded), released as
// one array; the named ones are loaded by the enter hook.
inline constexpr uint32_t kSelectPictures = kScene4Panel, kSelectPictureCount = 12;
inline constexpr uint32_t kSelectBackground = kScene4Panel;
inline constexpr uint32_t kSelectFrame = 0x801EE834u;
inline constexpr uint32_t kSelectFullPicture = 0x801EE838u;
inline constexpr uint32_t kSelectStartPanel = 0x801EE83Cu;
inline constexpr uint32_t kSelectZoomPicture = 0x801EE840u;
inline constexpr uint32_t kSelectSpare = 0x801EE844u;
inline constexpr uint32_t kSelectExtraPanel = 0x801EE848u;
inline constexpr uint32_t kSelectMark = 0x801EE85Cu;
// The nine tile pictures (movie-backed): column c, row r at kSelectTiles + 12 (c - 1) + 4 r.
inline constexpr uint32_t kSelectTiles = 0x801EE86Cu;
// u8 of the game's data choosing the full-screen picture's name (0: the first).
inline constexpr uint32_t kSelectFullPictureChoice = 0x801EE243u;
// Image texts: the pictures' names, the movie name formats of columns 1-3 (argument row + 1)
// and the tile picture name format (column, row).
inline constexpr uint32_t kSelectBackgroundName = 0x80191028u;
inline constexpr uint32_t kSelectFrameName = 0x8019103Fu;
inline constexpr uint32_t kSelectFullNameA = 0x80191068u;
inline constexpr uint32_t kSelectFullNameB = 0x80191056u;
inline constexpr uint32_t kSelectZoomName = 0x8019107Au;
inline constexpr uint32_t kSelectStartPanelName = 0x80191092u;
inline constexpr uint32_t kSelectSpareName = 0x801910A8u;
inline constexpr uint32_t kSelectExtraPanelName = 0x801910BEu;
inline constexpr uint32_t kSelectMarkName = 0x8019112Bu;
inline constexpr uint32_t kSelectMovieName1 = 0x801910D8u;
inline constexpr uint32_t kSelectMovieName2 = 0x801910EFu;
inline constexpr uint32_t kSelectMovieName3 = 0x80191102u;
inline constexpr uint32_t kSelectTileName = 0x80191116u;
// select_wait: f32 of the game's data, the minimum time of phases 3 and 4.
inline constexpr uint32_t kSelectWait = 0x80388990u;
// Job words of the page-set loader and of the play-load job's three starts (phases 2, 3, 4).
inline constexpr uint32_t kSelectPageSetJob = 0x10210184u, kSelectLoadJob2 = 0x1021017Du,
                          kSelectLoadJob3 = 0x1021019Eu, kSelectLoadJob4 = 0x102101AFu;
// Image constants and texts of the loading phase: the report formats (slow, normal) and the
// threshold between them (f64), the blinking text's wave and its two lines.
inline constexpr uint32_t kSelectLoadSlowFormat = 0x8019113Cu;
inline constexpr uint32_t kSelectLoadFormat = 0x80191171u;
inline constexpr uint32_t kSelectLoadSlow = 0x8038A138u;
inline constexpr uint32_t kSelectWaveRate = 0x8038A140u;
inline constexpr uint32_t kSelectWaveBase = 0x8038A144u;
inline constexpr uint32_t kSelectWaveAmp = 0x8038A148u;
inline constexpr uint32_t kSelectWaveOne = 0x8038A14Cu;
inline constexpr uint32_t kSelectLoadingText1 = 0x801911A3u;
inline constexpr uint32_t kSelectLoadingText2 = 0x801911AEu;
inline constexpr uint32_t kSelectLoadingY2 = 0x8038A154u;
// Image constants of the zoom: the dimming fade (base, slope), the grid's first column x, first
// row y, row step, tile width and height (fractions of the view) and the pulse level.
inline constexpr uint32_t kSelectDimBase = 0x8038A1D8u;
inline constexpr uint32_t kSelectDimSlope = 0x8038A1DCu;
inline constexpr uint32_t kSelectZoomX0 = 0x8038A1E0u;
inline constexpr uint32_t kSelectGridY0 = 0x8038A19Cu;
inline constexpr uint32_t kSelectGridDy = 0x8038A1A0u;
inline constexpr uint32_t kSelectTileW = 0x8038A1A4u;
inline constexpr uint32_t kSelectTileH = 0x8038A1A8u;
inline constexpr uint32_t kSelectZoomLevel = 0x8038A1E4u;
// Image constants of the selection screen: the grid's first column x (the column step is
// kScene4PanelLineStep), the panels' wave levels and text positions.
inline constexpr uint32_t kSelectGridX0 = 0x8038A198u;
inline constexpr uint32_t kSelectStartWaveA = 0x8038A1ACu;
inline constexpr uint32_t kSelectStartWaveB = 0x8038A1B0u;
inline constexpr uint32_t kSelectPanelTextX = 0x8038A1B4u;
inline constexpr uint32_t kSelectPanelTextY1 = 0x8038A1B8u;
inline constexpr uint32_t kSelectPanelTextScale = 0x8038A1BCu;
inline constexpr uint32_t kSelectPanelTextY2 = 0x8038A1C0u;
inline constexpr uint32_t kSelectJoinedWaveA = 0x8038A1C4u;
inline constexpr uint32_t kSelectExtraTextX = 0x8038A1C8u;
inline constexpr uint32_t kSelectExtraTextY1 = 0x8038A1CCu;
inline constexpr uint32_t kSelectExtraTextY2 = 0x8038A1D0u;
inline constexpr uint32_t kSelectExtraTextSy = 0x8038A1D4u;
inline constexpr uint32_t kSelectExtraTextSx2 = 0x8038A174u;
// Image texts of the panels: the partner price (with the amount), the partner start when
// paid, the start line, the joined lines, the extra entry's grey and open lines.
inline constexpr uint32_t kSelectPriceFormat = 0x80191203u;
inline constexpr uint32_t kSelectPaidText = 0x801911F4u;
inline constexpr uint32_t kSelectStartText = 0x8019121Bu;
inline constexpr uint32_t kSelectJoinedText1 = 0x80191228u;
inline constexpr uint32_t kSelectJoinedText2 = 0x8019123Du;
inline constexpr uint32_t kSelectExtraGrey1 = 0x8019127Du;
inline constexpr uint32_t kSelectExtraGrey2 = 0x80191295u;
inline constexpr uint32_t kSelectExtraOpen1 = 0x8019124Cu;
inline constexpr uint32_t kSelectExtraOpen2 = 0x80191263u;
// The bottom panel's rectangle, screen pixels.
inline constexpr int32_t kSelectPanelX = 140, kSelectPanelY = 393, kSelectPanelW = 483,
                         kSelectPanelH = 80;
// Image constants: the timer's reset value, and the panel's layout.
inline constexpr uint32_t kScene4TimerReset = 0x8038A130u;
inline constexpr uint32_t kScene4PanelLastX = 0x8038A150u;
inline constexpr uint32_t kScene4PanelLineY = 0x8038A160u;     // first line's running value
inline constexpr uint32_t kScene4PanelLineX = 0x8038A164u;     // f32[3], one per line
inline constexpr uint32_t kScene4PanelLineStep = 0x8038A178u;  // added after each line
inline constexpr uint32_t kScene4PanelLastY = 0x8038A17Cu;
inline constexpr uint32_t kScene4PanelLastScale = 0x8038A180u;
inline constexpr uint32_t kScene4BlinkStart = 0x8038A184u;  // shown without blinking before
inline constexpr uint32_t kScene4BlinkPeriod = 0x8038A188u;
inline constexpr uint32_t kScene4BlinkOn = 0x8038A18Cu;  // shown this long each period
// Image texts: the panel's three lines and its closing line.
inline constexpr uint32_t kScene4PanelText0 = 0x801911C6u;
inline constexpr uint32_t kScene4PanelText1 = 0x801911CEu;
inline constexpr uint32_t kScene4PanelText2 = 0x801911DAu;
inline constexpr uint32_t kScene4PanelTextLast = 0x801911E5u;
}  // namespace scenes

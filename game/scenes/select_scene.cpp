// The selection scene's enter and exit hooks (the pictures, the nine tiles' movies and their
// release), its state setters and text panel: the play-mode choice stored in the game
// record, the completion routines that its screen transitions run at their switch point, and
// the panel of text lines drawn over the selection screen.
#include "game/scenes/select_scene.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_frame.h"
#include "game/flow/view_setup.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/scenes/page_set_loader.h"
#include "game/scenes/ranking_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace gr = flow::game_record;
constexpr uint32_t kPanelFont = 4, kWhite = 0xFFFFFFFFu, kCentred = 1;
// The panel texts are copied into this buffer with an unbounded strcpy, so each one must fit in 64
// bytes including its terminator.
constexpr uint32_t kLineBuffer = 64;
// The partner value is compared after a signed byte read (RS8). The offer is stored as 0xFF, and
// an unsigned read would give 255 and not match -1.
constexpr int32_t kMovieHeap = 8, kPartnerOffered = -1;
constexpr uint32_t kNameBuffer = 32, kMovieMode = 2;

// Columns count from 1 and rows from 0, as in the game record's selectors. A column is three
// 4-byte handles, so column 2, row 1 lies at offset 12 + 4 = 16.
uint32_t tile_slot(uint32_t column, uint32_t row) {
  return kSelectTiles + 12 * (column - 1) + 4 * row;
}
// Uses the same 1-based column and 0-based row, giving record indices 0 (column 1, row 0) to 8
// (column 3, row 2). The block must be non-zero for the result to be usable.
uint32_t movie_record(uint32_t block, uint32_t column, uint32_t row) {
  return block + kSelectMovieRecordSize * (3 * (column - 1) + row);
}

// Overwrites the word without releasing what it held, so the word must already be empty;
// select_scene_exit sees to that. The drawing code takes a stored 0 to mean there is no picture.
void load_picture(Ctx* c, uint32_t name, uint32_t word) {
  W32(word, uint32_t(draw2d::texture_load(c, name, 0, 0, 0)));
}

// Releases the picture a word holds, if any, and clears the word.
void release_word(Ctx* c, uint32_t word) {
  // Clearing the word afterwards makes a second call on it do nothing.
  if (const uint32_t h = R32(word); h != 0) draw2d::texture_release(c, int32_t(h));
  W32(word, 0);
}

// Opens the movie of tile (column, row) into its record and, when it opened, the tile picture
// that shows it.
void load_tile(Ctx* c, uint32_t block, uint32_t column, uint32_t row) {
  // The old picture goes first, so the slot already reads 0 if the movie fails to open and the
  // early return below is taken. The tile is then drawn without a movie picture.
  const uint32_t slot = tile_slot(column, row), record = movie_record(block, column, row);
  release_word(c, slot);
  static constexpr uint32_t kMovieNames[3] = {kSelectMovieName1, kSelectMovieName2,
                                              kSelectMovieName3};
  GuestFrame fr(c, 2 * kNameBuffer);
  const uint32_t movie = fr.at(0), picture = fr.at(kNameBuffer);
  // The movie name is selected by column and numbered from row 1, while the picture name below
  // takes the row from 0. Tile (2, 0) formats the second movie name with 1, but the tile name with
  // 2 and 0.
  crt::format_into_buffer(c, movie, kMovieNames[column - 1], row + 1);
  if (sys::build_resource_path(c, movie, record, kMovieMode) != 1) return;
  crt::format_into_buffer(c, picture, kSelectTileName, column, row);
  const uint32_t handle = uint32_t(draw2d::texture_load_alt(c, picture, record));
  // A zero handle is stored as well, and only a real one gets the movie's frame 0 attached.
  W32(slot, handle);
  if (handle != 0) sys::texture_attach_movie_checked(c, handle, record, 0, 0);
}
namespace pr = play::player_record;
namespace ar = video::aim_record;
constexpr int32_t kPlayScene = 5;
constexpr int32_t kToZoomEnd = 5, kToPageSet = 6, kToLoading = 3;  // transition kinds
constexpr uint32_t kLoadingFlags = 17, kGrey = 255;

uint32_t player_state(uint32_t p) { return R32(play::player(p) + pr::kState); }
bool no_transition(Ctx* c) { return play::screen_transition_running(c) == 0; }
// Play can begin only when both hold: the session load has reported done and the attract task is
// back at state 0.
bool play_loaded() { return R8(play::kSessionLoadDone) == 1 && R32(flow::kAttractTaskState) == 0; }
// The selectors are read at the moment of the call, so the choice must already be in the game
// record when the job is started.
void start_play_load(Ctx* c, uint32_t job) {
  sys::job_start_flags_b(c, job, play::play_load_job.addr, R32(flow::kGameRecord + gr::kSelectorA),
                         R32(flow::kGameRecord + gr::kSelectorB));
}

// The loading text's two lines, their grey level following the timer's sawtooth wave.
void loading_text_draw(Ctx* c) {
  // The fraction of rate * timer is folded at the half point into a wave that rises and falls.
  // With a half of 0.5 and a one of 1, fractions 0.25 and 0.75 both give 0.25.
  const float t = sgl_mul(RF32(kSelectWaveRate), RF32(kScene4Timer));
  const float frac = sgl_sub(t, float(int32_t(fctiwz(c, t))));
  // The x position of the panel's last line also serves as the half point of the waves in this
  // scene, so changing that constant for layout would change the pulses too.
  const float half = RF32(kScene4PanelLastX), one = RF32(kSelectWaveOne);
  const float wave = frac < half ? frac : sgl_sub(one, frac);
  const float level = sgl_add(RF32(kSelectWaveBase), sgl_mul(RF32(kSelectWaveAmp), wave));
  const uint32_t g = crt::__cvt_fp2unsigned(c, double(level));
  // The level must stay within 0 to 255, or its upper bits spill into the neighbouring bytes.
  // Level 0x80 gives 0xFF808080.
  const uint32_t colour = g | g << 8 | g << 16 | 0xFF000000u;
  const float x = sgl_mul(RF32(flow::kViewWidth), half), zero = RF32(kScene4TimerReset);
  text::screen_printf(c, kPanelFont, colour, kLoadingFlags, kSelectLoadingText1, x, zero, one,
                      zero);
  text::screen_printf(c, kPanelFont, colour, kLoadingFlags, kSelectLoadingText2, x,
                      sgl_mul(RF32(kSelectLoadingY2), RF32(flow::kViewHeight)), one, zero);
}
}  // namespace

// The selectors are stored as given: the statistics accessors check them.
GUEST_FN(8003091C, 44, scenes::game_record_set_mode) {
  W32(flow::kGameRecord + gr::kSelectorA, c->r[3]);
  W32(kScene4State, 2);
  // With this flag at 1, state 2 of select_scene_update skips the selection screen. The non-zero
  // state set above also makes select_scene_enter return before it loads the pictures.
  W8(kScene4ModeChosen, 1);
  W32(flow::kGameRecord + gr::kSelectorB, c->r[4]);
}

// Handed to the transition that state 3 starts, so the state changes at the switch point and not
// when the transition begins. The timer restarts so that state 4's wait is measured from here.
GUEST_FN(80030948, 20, scenes::scene4_enter_state4) {
  W32(kScene4Timer, R32(kScene4TimerReset));
  W32(kScene4State, 4);
}

// The counterpart for the transition started in state 4; from here on state 5 steps the page set.
GUEST_FN(8003095C, 20, scenes::scene4_enter_state5) {
  W32(kScene4Timer, R32(kScene4TimerReset));
  W32(kScene4State, 5);
}

// Run by the transition that skips the pages. It stamps the stopwatch from which state 6 measures
// the load time, and leaves the scene timer running.
GUEST_FN(80030970, 48, scenes::scene4_enter_state6) {
  sys::clock_now(c, kScene4Stopwatch);
  W32(kScene4State, 6);
}

// A preset choice (the phase already set) enters without loading anything.
GUEST_FN(800309A0, 988, scenes::select_scene_enter) {
  if (R32(kScene4State) != 0) return;
  // Raised around the picture and movie loads and lowered again once the nine tiles are done.
  W32(flow::kLoadingInProgress, 1);
  load_picture(c, kSelectBackgroundName, kSelectBackground);
  load_picture(c, kSelectFrameName, kSelectFrame);
  load_picture(c, R8(kSelectFullPictureChoice) == 0 ? kSelectFullNameA : kSelectFullNameB,
               kSelectFullPicture);
  load_picture(c, kSelectZoomName, kSelectZoomPicture);
  // Loaded only while a partner is on offer. Otherwise its word stays 0, and select_screen_draw
  // uses that to fall through to the extra panel.
  if (RS8(flow::kGameRecord + gr::kPartnerStarted) == kPartnerOffered)
    load_picture(c, kSelectStartPanelName, kSelectStartPanel);
  load_picture(c, kSelectSpareName, kSelectSpare);
  load_picture(c, kSelectExtraPanelName, kSelectExtraPanel);
  if (const uint32_t old = R32(kSelectMovieBlock); old != 0) sys::mem_free(c, old, kMovieHeap);
  // The count must cover the nine records that movie_record can address.
  const uint32_t bytes = kSelectMovieRecordSize * kSelectMovieCount;
  const uint32_t block = sys::mem_alloc(c, bytes, kMovieHeap);
  W32(kSelectMovieBlock, block);
  // If the allocation fails the scene still runs: the block word is 0, and the draw and exit code
  // test it before touching a record.
  if (block != 0) {
    // Zeroed records read as not open, so the draw and exit code can test kOpen on a tile whose
    // movie was not opened.
    crt::memset(c, block, 0, bytes);
    for (uint32_t col = 1; col <= 3; ++col)
      for (uint32_t row = 0; row < 3; ++row) load_tile(c, block, col, row);
  }
  W32(flow::kLoadingInProgress, 0);
  load_picture(c, kSelectMarkName, kSelectMark);
  W32(kScene4State, 2);
  W32(kScene4Timer, R32(kScene4TimerReset));
  W8(kSelectPartnerJoined, 0);
}

// Undoes select_scene_enter in dependency order: pictures first, then the movies still open, then
// the block that holds their records. Each word is cleared, so the routine also copes with a scene
// that was entered with a preset choice and loaded nothing.
GUEST_FN(80030D7C, 332, scenes::select_scene_exit) {
  scenes::page_set_release(c);
  for (uint32_t i = 0; i < kSelectPictureCount; ++i) release_word(c, kSelectPictures + 4 * i);
  for (uint32_t col = 1; col <= 3; ++col)
    for (uint32_t row = 0; row < 3; ++row) {
      // The tile picture shows frames of the movie record, so it is released before the record's
      // release hook runs.
      release_word(c, tile_slot(col, row));
      const uint32_t block = R32(kSelectMovieBlock);
      if (block != 0 && R32(movie_record(block, col, row) + sys::media_record::kOpen) != 0)
        sys::object_call_hook(c, movie_record(block, col, row));
    }
  // The hooks above work on records inside this block, so it can be freed only after the loop.
  if (const uint32_t block = R32(kSelectMovieBlock); block != 0)
    sys::mem_free(c, block, kMovieHeap);
  W32(kSelectMovieBlock, 0);
  // An offer nobody took up ends with the scene; a partner value other than -1 is kept.
  if (RS8(flow::kGameRecord + gr::kPartnerStarted) == kPartnerOffered)
    W8(flow::kGameRecord + gr::kPartnerStarted, 0);
  // State 0 is what lets the next select_scene_enter load the pictures again.
  W32(kScene4State, 0);
}

// Takes the frame time in f1 and returns 0 to stay or 5, the play scene, once play is loaded. A
// choice on the screen goes through states 2, 3, 4, 5 and 6; a preset one goes from 2 straight to
// 4. States 3 and 4 wait for a transition's completion routine to move them on.
GUEST_FN(80030EC8, 1548, scenes::select_scene_update) {
  const float dt = float(c->f[1][0]);
  for (uint32_t p = 0; p < 2; ++p)
    if (R32(video::aim(p) + ar::kRequestB) != 0) play::player_start(c, p);
  const auto playing = [](uint32_t p) { return player_state(p) == 1 || player_state(p) == 2; };
  // Once both players are in state 1 or 2 there is nobody left to invite, so the offer is
  // withdrawn and its panel is no longer drawn.
  if (RS8(flow::kGameRecord + gr::kPartnerStarted) == kPartnerOffered && playing(0) && playing(1))
    W8(flow::kGameRecord + gr::kPartnerStarted, 0);
  // The timer advances in every state, so a step that measures its own time relies on a reset when
  // it is entered.
  WF32(kScene4Timer, sgl_add(RF32(kScene4Timer), dt));
  int32_t result = 0;
  switch (R32(kScene4State)) {
    case 1:
      W32(kScene4State, 2);
      break;
    case 2: {
      // A preset choice skips the screen; otherwise the screen's shot or time-out goes on.
      const uint8_t chosen_before = R8(kScene4ModeChosen);
      // The flag is read before the screen is drawn. When it is 1 the next line's short circuit
      // skips select_screen_draw altogether, so no shot or time-out can replace the preset
      // selectors.
      const bool preset = chosen_before == 1;
      const bool chosen = chosen_before == 0 && select_screen_draw(c, 0xFFFFFFFFu, 1) == 1;
      if (!chosen && !preset) break;
      // A non-zero flag leaves out the page set and its movie: the play load starts at once and
      // state 6 waits for it.
      if (R8(kRankingSkipFlag) == 0) {
        play::session_movie_start(c);
        sys::job_start_flags_b(c, kSelectPageSetJob, scenes::page_set_load_job.addr,
                               R32(flow::kGameRecord + gr::kSelectorA),
                               R32(flow::kGameRecord + gr::kSelectorB));
        // A choice made on the screen gets the zoom of state 3; a preset one has no tile on view
        // to zoom and goes to the full picture in state 4.
        W32(kScene4State, preset ? 4 : 3);
        sound::sound_table_op_b(c);
        // The time-out in select_screen_draw is tested even when input is off, and state 3 still
        // calls it. A timer left at its time-out value would let the zoom state choose a new
        // entry.
        W32(kScene4Timer, R32(kScene4TimerReset));
      } else {
        start_play_load(c, kSelectLoadJob2);
        W32(kScene4State, 6);
      }
      break;
    }
    case 3:
      W8(flow::kLoopFrameFlag, 1);
      // Needs the minimum wait, a loaded page set and no running transition. The last test keeps
      // the load job and the transition from being started again in the frames before
      // scene4_enter_state4 changes the state.
      if (RF32(kScene4Timer) > RF32(kSelectWait) && R8(kPageSetState) == 1 && no_transition(c)) {
        start_play_load(c, kSelectLoadJob3);
        play::screen_transition_start(c, kToZoomEnd, scene4_enter_state4.addr);
      }
      // Drawn after the test as well, so the zoom stays on screen while the transition runs.
      select_zoom_draw(c);
      break;
    case 4: {
      W8(flow::kLoopFrameFlag, 1);
      if (const uint32_t h = R32(kSelectFullPicture); h != 0) {
        const int32_t w = RS32(flow::kViewWidthPx), vh = RS32(flow::kViewHeightPx);
        draw2d::quad2d_add_grey(c, 0, 0, w, vh, h, 0, 0, w, vh, RF32(kScene4TimerReset), kGrey);
      }
      if (RF32(kScene4Timer) > RF32(kSelectWait) && no_transition(c)) {
        // Only the preset path starts the play load here, because state 3 has already started it
        // for a choice made on the screen.
        if (R8(kScene4ModeChosen) == 1) start_play_load(c, kSelectLoadJob4);
        play::screen_transition_start(c, kToPageSet, scene4_enter_state5.addr);
      }
      break;
    }
    case 5: {
      // Only the low byte of the result counts. The step is not called while a transition runs;
      // when it answers non-zero, the scene goes to state 6 without a transition.
      if (no_transition(c) && (scenes::page_set_step(c, dt) & 0xFF) != 0) {
        sys::clock_now(c, kScene4Stopwatch);
        W32(kScene4State, 6);
      }
      bool skip = false;
      for (uint32_t p = 0; p < 2 && !skip; ++p)
        skip = player_state(p) == 1 &&
               (R32(video::aim(p) + ar::kRequestB) != 0 || RS32(video::aim(p) + ar::kTrigger) == 1);
      // Skipping the pages needs a tile choice (column 1 to 3) or, for the extra entry with column
      // 0, the unlock flag. It also waits until play is loaded, so a skip does not lead to the
      // loading text.
      if (skip &&
          (RS32(flow::kGameRecord + gr::kSelectorA) != 0 ||
           R8(flow::kGameRecord + gr::kSkipUnlocked)) &&
          no_transition(c) && play_loaded())
        play::screen_transition_start(c, kToLoading, scene4_enter_state6.addr);
      break;
    }
    case 6:
      sound::sound_table_op_b(c);
      W8(flow::kLoopFrameFlag, 1);
      // The page set keeps being stepped while the load finishes, but its answer no longer
      // matters.
      scenes::page_set_step(c, dt);
      if (play_loaded()) {
        // The measured time only selects which debug message is printed; it does not affect when
        // the scene leaves.
        const double t = sys::frame_timer_step(c, kScene4Stopwatch);
        sys::debug_print(c, t > RF64(kSelectLoadSlow) ? kSelectLoadSlowFormat : kSelectLoadFormat);
        result = kPlayScene;
      } else {
        loading_text_draw(c);
      }
      break;
    default:
      break;
  }
  c->r[3] = uint32_t(result);
}

// Draws the panel's background quad if it has a picture, three lines in a column and a last line
// at a fixed place. In state 2 it adds a picture that blinks as the time-out approaches.
// select_screen_draw calls it first, so it is also drawn during the zoom.
GUEST_FN(800314D4, 640, scenes::scene4_text_panel_draw) {
  const float scale = RF32(flow::kViewWidth);
  const uint32_t handle = R32(kScene4Panel + scene4_panel::kHandle);
  if (handle != 0) {
    // The panel quad over the view, its colour level from the scene's fade value.
    const int32_t w = RS32(flow::kViewWidthPx), h = RS32(flow::kViewHeightPx);
    GuestFrame fr(c, 16);
    W32(fr.at(0), uint32_t(h));
    W32(fr.at(4), uint32_t(fctiwz(c, RF32(flow::kViewHeight))));
    W32(fr.at(8), 0);
    draw2d::quad2d_add_colour(c, 0, 0, w, h, int32_t(handle), 0, 0, w, 0.0f);
  }
  {
    GuestFrame fr(c, kLineBuffer);
    const uint32_t line = fr.at(0);
    const uint32_t texts[3] = {kScene4PanelText0, kScene4PanelText1, kScene4PanelText2};
    // y is kept as an unscaled fraction and multiplied only when drawn, so line i sits at (start +
    // i * step) * view width. The width is used here for the vertical position as well.
    float y = RF32(kScene4PanelLineY);
    for (uint32_t i = 0; i < 3; ++i) {
      crt::strcpy(c, line, texts[i]);
      // The x positions are three consecutive floats, one for each line.
      const float x = RF32(kScene4PanelLineX + 4 * i);
      text::screen_printf_b(c, kPanelFont, kWhite, kCentred, line, x, sgl_mul(y, scale), 0.0f,
                            scale, scale, 0.0f);
      y = sgl_add(y, RF32(kScene4PanelLineStep));
    }
  }
  text::screen_printf(c, kPanelFont, kWhite, kCentred, kScene4PanelTextLast,
                      RF32(kScene4PanelLastX), RF32(kScene4PanelLastY), RF32(kScene4PanelLastScale),
                      0.0f);
  if (R32(kScene4State) == 2) {
    // Shown steadily up to the blink start, then for the on-time of each period.
    const double t = sys::stopwatch_elapsed(c, kScene4Stopwatch);
    // The period test guards the division inside fmod; with a period of 0 the picture stays hidden
    // after the start. For example, with start 10, period 1 and on-time 0.5, it shows at 12.3
    // (remainder 0.3) and is hidden at 12.7.
    const double start = RF32(kScene4BlinkStart), period = RF32(kScene4BlinkPeriod);
    bool shown = t < start;
    if (!shown && period > 0.0) shown = crt::fmod(c, t - start, period) < RF32(kScene4BlinkOn);
    if (shown)
      draw2d::quad2d_add_composite(c, int32_t(R32(kScene4Panel + scene4_panel::kValue)),
                                   int32_t(handle), 2u, 0u, kWhite, 0u, 0u, RF32(kScene4PanelLastX),
                                   RF32(kScene4PanelLastY), RF32(kScene4PanelLineStep),
                                   RF32(kScene4PanelLineStep));
  }
}

namespace {
// Returns a + b * w, where w rises to the half point and falls back. With a half of 0.5 and a one
// of 1, a = 100, b = 200 and a fraction of 0.75 give w = 0.25 and a level of 150; the peak is 200.
float sawtooth_level(Ctx* c, float a, float b) {
  const float t = sgl_mul(RF32(kSelectWaveRate), RF32(kScene4Timer));
  const float frac = sgl_sub(t, float(fctiwz(c, t)));
  const float w = frac < RF32(kScene4PanelLastX) ? frac : sgl_sub(RF32(kSelectWaveOne), frac);
  return sgl_add(a, sgl_mul(b, w));
}
// Callers shift the result into colour bytes, so a and b must keep the level within 0 to 255.
uint32_t wave_grey(Ctx* c, float a, float b) {
  return crt::__cvt_fp2unsigned(c, double(sawtooth_level(c, a, b)));
}
// A quad of a whole picture with its colour word, flag 0 (blended), through `add`.
void picture_quad(Ctx* c, bool colour_level, int32_t x, int32_t y, int32_t w, int32_t h,
                  uint32_t pic, uint32_t colour) {
  // The routine declared texture_height answers the texel width, texture_width the height.
  const int32_t tw = int32_t(draw2d::texture_height(c, int32_t(pic)));
  const int32_t th = int32_t(draw2d::texture_width(c, int32_t(pic)));
  // The quad routines take their last arguments from the guest stack: texel height, colour and
  // blend flag. The frame must therefore stay alive until the call below has returned.
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(th));
  W32(fr.at(4), colour);
  W32(fr.at(8), 0);
  // The same stack slot means different things to the two routines: a level such as 255 for the
  // first, a packed colour word for the second.
  if (colour_level)
    draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(pic), 0, 0, tw, RF32(kScene4TimerReset));
  else
    draw2d::quad2d_add(c, x, y, w, h, int32_t(pic), 0, 0, tw, RF32(kScene4TimerReset));
}
// Uses the same rectangle as panel_shot, so the area that can be shot matches the picture drawn.
void panel_quad(Ctx* c, bool colour_level, uint32_t pic, uint32_t colour) {
  picture_quad(c, colour_level, kSelectPanelX, kSelectPanelY, kSelectPanelW, kSelectPanelH, pic,
               colour);
}
// A player in play pulling the trigger inside the rectangle (both ends included).
bool shot_inside(uint32_t p, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (player_state(p) != 1 || RS32(video::aim(p) + ar::kTrigger) != 1) return false;
  const int32_t ax = RS32(video::aim(p) + ar::kX), ay = RS32(video::aim(p) + ar::kY);
  // With x = 100 and w = 50, an aim of 150 still counts. Where two rectangles share an edge, the
  // caller's test order decides which one is hit.
  return x <= ax && ax <= x + w && y <= ay && ay <= y + h;
}
bool panel_shot(uint32_t p) {
  return shot_inside(p, kSelectPanelX, kSelectPanelY, kSelectPanelW, kSelectPanelH);
}
void panel_text(Ctx* c, uint32_t colour, uint32_t format, float x, float y, float s) {
  text::screen_printf(c, kPanelFont, colour, kLoadingFlags, format, x, y, s,
                      RF32(kScene4TimerReset));
}
// Column 0 stands for the extra panel and 1 to 3 for the tiles. The update passes these selectors
// to its load jobs after the draw returns.
void choose(int32_t col, int32_t row) {
  W32(flow::kGameRecord + gr::kSelectorA, uint32_t(col));
  W32(flow::kGameRecord + gr::kSelectorB, uint32_t(row));
}
// The table is indexed by the 1-based column, so tile (1, 0) reads byte 3 of the area and not byte
// 0. A value of 1 means the tile is marked.
uint8_t status(uint32_t col, uint32_t row) {
  return R8(flow::kGameRecord + gr::kAreaA + 3 * col + row);
}
}  // namespace

// Takes the colour for the unselected parts in r3 and, in the low byte of r4, whether shots count;
// returns 1 when an entry was chosen in this call. State 2 calls it in white with input,
// select_zoom_draw with a dimmed colour and no input. Positions and sizes are fractions of the
// view, truncated to whole pixels.
GUEST_FN(80031754, 3368, scenes::select_screen_draw) {
  const uint32_t colour = c->r[3];
  const bool input = (c->r[4] & 0xFF) != 0;
  bool chosen = false;
  scene4_text_panel_draw(c);
  const float vw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);
  const int32_t x0 = fctiwz(c, sgl_mul(RF32(kSelectGridX0), vw));
  const int32_t dx = fctiwz(c, sgl_mul(RF32(kScene4PanelLineStep), vw));
  const int32_t y0 = fctiwz(c, sgl_mul(RF32(kSelectGridY0), vh));
  const int32_t dy = fctiwz(c, sgl_mul(RF32(kSelectGridDy), vh));
  const int32_t w = fctiwz(c, sgl_mul(RF32(kSelectTileW), vw));
  const int32_t h = fctiwz(c, sgl_mul(RF32(kSelectTileH), vh));
  bool all_marked = true;
  // Read before the shots are tested, so a choice made in this call does not alter the highlight
  // until the next one.
  const int32_t cur_col = RS32(flow::kGameRecord + gr::kSelectorA);
  const int32_t cur_row = RS32(flow::kGameRecord + gr::kSelectorB);
  for (uint32_t col = 1; col <= 3; ++col)
    for (uint32_t row = 0; row < 3; ++row) {
      const uint32_t k = 3 * (col - 1) + row;
      const int32_t x = x0 + int32_t(col - 1) * dx, y = y0 + int32_t(row) * dy;
      const uint32_t block = R32(kSelectMovieBlock);
      // With no block this address is meaningless. It is used only when handle is non-zero, which
      // requires a block.
      const uint32_t rec = block + kSelectMovieRecordSize * k;
      uint32_t handle = 0;
      if (block != 0 && R32(rec + sys::media_record::kOpen) != 0 && R32(tile_slot(col, row)) != 0) {
        handle = R32(tile_slot(col, row));
        // Each tile runs 7 frames ahead of the one before it, so they do not play in step. At rate
        // 30, timer 2.5 and k = 4 the frame is 75 + 28 = 103, which a 60-frame movie wraps to 43.
        int32_t frame =
            fctiwz(c, sgl_mul(RF32(rec + sys::media_record::kFrameRate), RF32(kScene4Timer))) +
            int32_t(7 * k);
        const int32_t count = RS32(rec + sys::media_record::kFrameCount);
        // Avoids a division by zero for a movie without frames, and the one signed remainder that
        // overflows, INT32_MIN % -1.
        if (count != 0 && !(frame == INT32_MIN && count == -1)) frame %= count;
        sys::texture_attach_movie_checked(c, handle, rec, uint32_t(frame), 0);
      }
      uint32_t mark = 0;
      if (status(col, row) == 1)
        mark = R32(kSelectMark);
      else
        all_marked = false;
      // The current selection stays white whatever colour was passed, so it stands out when the
      // zoom dims the rest.
      const uint32_t tile_colour =
          cur_col == int32_t(col) && cur_row == int32_t(row) ? 0xFFFFFFFFu : colour;
      // A tile without a movie loses only this quad; its mark and its shot test below still work.
      if (handle != 0) {
        GuestFrame fr(c, 16);
        W32(fr.at(0), R16(rec + sys::media_record::kHeight));
        W32(fr.at(4), tile_colour);
        W32(fr.at(8), 0);
        draw2d::quad2d_add(c, x, y, w, h, int32_t(handle), 0, 0,
                           R16(rec + sys::media_record::kWidth), RF32(kScene4TimerReset));
      }
      if (mark != 0) picture_quad(c, false, x, y, w, h, mark, tile_colour);
      // Entries are indexed like the status bytes, by the 1-based column, so tile (1, 0) is entry
      // 3.
      const uint32_t entry = flow::kGameRecord + gr::kEntries + gr::kEntrySize * (3 * col + row);
      // Player 0 is tested first and the first hit wins. A shot at an entry that is not choosable
      // is ignored.
      for (uint32_t p = 0; p < 2; ++p)
        if (input && !chosen && shot_inside(p, x, y, w, h) &&
            R32(entry + gr::kEntryChoosable) != 0) {
          choose(int32_t(col), int32_t(row));
          chosen = true;
        }
    }
  const uint32_t start_pic = R32(kSelectStartPanel);
  const float zero = RF32(kScene4TimerReset), one = RF32(kSelectWaveOne);
  const float tx = RF32(kSelectPanelTextX);
  if (R32(kScene4State) == 2 && RS8(flow::kGameRecord + gr::kPartnerStarted) == kPartnerOffered &&
      start_pic != 0) {
    panel_quad(c, true, start_pic, kGrey);
    const uint32_t g = wave_grey(c, RF32(kSelectStartWaveA), RF32(kSelectStartWaveB));
    const uint32_t text_colour = g | g << 8 | g << 16 | 0xFF000000u;
    if (flow::game_counter_consume(c, 0, 1, 0, 0) == 0) {
      // What is still owed: the partner price less one unit and both counters. With a price of 4,
      // a unit of 1 and counters of 0 and 1, the text shows 2.
      const uint32_t amount =
          (R8(flow::kGameSettings + flow::game_settings::kPricePartner) -
           R8(flow::kGameSettings + flow::game_settings::kPriceUnit) -
           R16(flow::kGameRecord + gr::kCounterB) - R16(flow::kGameRecord + gr::kCounter)) &
          0xFFFF;
      // Holds the formatted amount, which the price format prints, so it must outlive the
      // screen_printf call.
      GuestFrame fr(c, 16);
      flow::counter_text_format(c, fr.at(0), uint16_t(amount), 0);
      text::screen_printf(c, kPanelFont, text_colour, kLoadingFlags, kSelectPriceFormat, tx,
                          RF32(kSelectPanelTextY1), RF32(kSelectPanelTextScale), zero, fr.at(0));
    } else {
      panel_text(c, text_colour, kSelectPaidText, tx, RF32(kSelectPanelTextY1), one);
    }
    panel_text(c, text_colour, kSelectStartText, tx, RF32(kSelectPanelTextY2), one);
    // A shot here brings in a partner but does not set chosen, so the screen stays up for a tile
    // to be picked. The start routine is called only after a hit, and the offer stands if it
    // answers 0.
    for (uint32_t p = 0; p < 2; ++p)
      if (input && !chosen && panel_shot(p) && play::player_start_alt(c) != 0) {
        W8(flow::kGameRecord + gr::kPartnerStarted, 1);
        W8(kSelectPartnerJoined, 1);
      }
  } else if (start_pic != 0 && R8(kSelectPartnerJoined) == 1) {
    panel_quad(c, false, start_pic, colour);
    const uint32_t g = wave_grey(c, RF32(kSelectJoinedWaveA), RF32(kSelectWaveAmp));
    // Only the third byte pulses: level 0x80 gives 0xFFFF8000.
    const uint32_t text_colour = 0xFFFF0000u | g << 8;
    panel_text(c, text_colour, kSelectJoinedText1, tx, RF32(kSelectPanelTextY1), one);
    panel_text(c, text_colour, kSelectJoinedText2, tx, RF32(kSelectPanelTextY2), one);
  } else {
    const uint32_t pic = R32(kSelectExtraPanel);
    const float ex = RF32(kSelectExtraTextX);
    // Until all nine tiles are marked the extra panel is drawn grey and has no shot test, so it
    // cannot be chosen.
    if (!all_marked) {
      if (pic != 0) panel_quad(c, false, pic, 0xFF646464u);
      text::screen_printf_b(c, kPanelFont, 0xFFC0C0C0u, kLoadingFlags, kSelectExtraGrey1, ex,
                            RF32(kSelectExtraTextY1), zero, RF32(kScene4PanelLineX),
                            RF32(kSelectExtraTextSy), zero);
      text::screen_printf_b(c, kPanelFont, 0xFFC0C0C0u, kLoadingFlags, kSelectExtraGrey2, ex,
                            RF32(kSelectExtraTextY2), zero, RF32(kSelectExtraTextSx2),
                            RF32(kSelectPanelTextScale), zero);
    } else {
      // Column 0 is the panel's own selection, so it stays white in the zoom just as a selected
      // tile does.
      if (pic != 0) panel_quad(c, false, pic, cur_col == 0 ? 0xFFFFFFFFu : colour);
      for (uint32_t p = 0; p < 2; ++p)
        if (input && !chosen && panel_shot(p)) {
          choose(0, 0);
          chosen = true;
        }
      const uint32_t g = wave_grey(c, RF32(kSelectJoinedWaveA), RF32(kSelectWaveAmp));
      const uint32_t text_colour = 0xFFFF0000u | g << 8;
      text::screen_printf(c, kPanelFont, text_colour, kLoadingFlags, kSelectExtraOpen1, ex,
                          RF32(kSelectExtraTextY1), RF32(kSelectPanelTextScale), zero);
      text::screen_printf(c, kPanelFont, text_colour, kLoadingFlags, kSelectExtraOpen2, ex,
                          RF32(kSelectExtraTextY2), RF32(kScene4PanelLineX), zero);
    }
  }
  // Time-out: the first unmarked entry, or a random one when all are marked.
  if (!chosen && RF32(kScene4Timer) >= RF32(kScene4BlinkStart)) {
    bool found = false;
    // Searches column by column, from the top row down, so with only (1, 0) marked the time-out
    // picks (1, 1).
    for (uint32_t col = 1; col <= 3 && !found; ++col)
      for (uint32_t row = 0; row < 3 && !found; ++row)
        if (status(col, row) != 1) {
          choose(int32_t(col), int32_t(row));
          found = true;
        }
    if (!found) {
      // The mask keeps the value non-negative, so the remainder is 0 to 2 and the column 1 to 3. A
      // value of 32767 leaves 1 and gives column 2. The extra entry is not among the random picks.
      const int32_t col = (crt::rand(c) & 0x7FFF) % 3 + 1;
      const int32_t row = (crt::rand(c) & 0x7FFF) % 3;
      choose(col, row);
    }
    chosen = true;
  }
  if (const uint32_t frame = R32(kSelectFrame); frame != 0) {
    const int32_t vwp = RS32(flow::kViewWidthPx), vhp = fctiwz(c, vh);
    draw2d::quad2d_add_grey(c, 0, 0, vwp, vhp, frame, 0, 0, vwp, vhp, zero, kGrey);
  }
  c->r[3] = chosen ? 1u : 0u;
}

namespace {
// A quad of the whole picture, additive (flag 1), at grey level g in the colour's top bytes.
void zoom_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pic, uint32_t g) {
  // The routine declared texture_height answers the texel width, texture_width the height.
  const int32_t tw = int32_t(draw2d::texture_height(c, int32_t(pic)));
  const int32_t th = int32_t(draw2d::texture_width(c, int32_t(pic)));
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(th));
  // Multiplying copies the level into the top three bytes and leaves the lowest at 0: 0x40 gives
  // 0x40404000. A level above 255 would carry into the next byte.
  W32(fr.at(4), g * 0x01010100u);
  W32(fr.at(8), 1);
  draw2d::quad2d_add(c, x, y, w, h, int32_t(pic), 0, 0, tw, RF32(kScene4TimerReset));
}
}  // namespace

// Draws the selection screen dimmed and without input, then two additive copies of the zoom
// picture over the chosen tile or panel. It reads the selectors, so the choice must be stored
// before state 3 begins.
GUEST_FN(8003247C, 972, scenes::select_zoom_draw) {
  const float timer = RF32(kScene4Timer), one = RF32(kSelectWaveOne);
  const float half = RF32(kScene4PanelLastX);
  uint32_t colour = 0xFF646464u;
  if (timer < one) {
    // Fades from base + slope at timer 0 down to base at the end of the fade. With base 100, slope
    // 155 and a one of 1, timer 0.4 gives 193, or 0xFFC1C1C1. Only the low byte is kept, so the
    // sum must not exceed 255.
    const float v =
        sgl_add(RF32(kSelectDimBase), sgl_mul(RF32(kSelectDimSlope), sgl_sub(one, timer)));
    colour = 0xFF000000u | (uint32_t(fctiwz(c, v)) & 0xFF) * 0x010101u;
  }
  select_screen_draw(c, colour, 0);
  const uint32_t pic = R32(kSelectZoomPicture);
  if (pic == 0) return;
  const float vw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);
  // These defaults serve the extra panel, whose column is 0; a tile replaces all four.
  int32_t x = kSelectPanelX, y = kSelectPanelY, w = kSelectPanelW, h = kSelectPanelH;
  if (const int32_t col = RS32(flow::kGameRecord + gr::kSelectorA); col != 0) {
    const int32_t row = RS32(flow::kGameRecord + gr::kSelectorB);
    // The column offset is multiplied before it is truncated, while select_screen_draw truncates
    // the step first. With a step of 100.6 pixels, column 3 is offset by 201 here and by 200
    // there.
    x = fctiwz(c, sgl_mul(vw, RF32(kSelectZoomX0))) +
        fctiwz(c, sgl_mul(sgl_mul(RF32(kScene4PanelLineStep), vw), float(col - 1)));
    y = fctiwz(c, sgl_mul(vh, RF32(kSelectGridY0))) +
        fctiwz(c, sgl_mul(sgl_mul(RF32(kSelectGridDy), vh), float(row)));
    w = fctiwz(c, sgl_mul(RF32(kSelectTileW), vw));
    h = fctiwz(c, sgl_mul(RF32(kSelectTileH), vh));
  }
  // A steady glow following the timer's sawtooth, then a growing pulse that fades out.
  const float frac = sgl_sub(timer, float(fctiwz(c, timer)));
  const float tri = frac < half ? frac : sgl_sub(one, frac);
  zoom_quad(c, x, y, w, h, pic,
            crt::__cvt_fp2unsigned(c, double(sgl_mul(RF32(kSelectZoomLevel), tri))));
  const float t = sgl_mul(RF32(kSelectWaveRate), timer);
  const float u = sgl_sub(t, float(fctiwz(c, t)));
  // As u runs from 0 to one the copy grows from its own size to one and a half times it (with a
  // half of 0.5), while the level below falls to 0. The jump back to the small size therefore
  // happens when the copy is invisible.
  const float scale = sgl_add(one, sgl_mul(half, u));
  const uint32_t g2 =
      crt::__cvt_fp2unsigned(c, double(sgl_mul(sgl_sub(one, u), RF32(kSelectWaveAmp))));
  const int32_t nw = fctiwz(c, sgl_mul(float(w), scale));
  const int32_t nh = fctiwz(c, sgl_mul(float(h), scale));
  // Keeps the grown copy centred on the tile: x = 200, w = 100 and nw = 150 give 200 + 50 - 75 =
  // 175.
  zoom_quad(c, x + (w >> 1) - (nw >> 1), y + (h >> 1) - (nh >> 1), nw, nh, pic, g2);
}

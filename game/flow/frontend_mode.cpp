// The front end's run-mode step. Called once per frame by main until it returns 0: measures the
// frame, starts the loader thread on its first call (and waits for it), builds and steps the
// menu screens with their transitions over the looping background movie, draws the first
// player's cursor, and ends by pushing the chosen mode's line onto the boot-file store.
#include "game/flow/frontend_mode.h"

#include "game/draw2d/ranking_board.h"
#include "game/flow/game_mode.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/save_block.h"
#include "game/frontend/selection_step.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/select_scene.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/debug_print.h"
#include "game/system/ticks.h"
#include "game/text/bitmap_text.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_names.h"
#include "game/video/movie_quad_draw.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/frames.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"

using namespace flow;

namespace {
namespace msr = frontend::menu_screen_record;
namespace ctl = video::controller_record;

// The index is not range-checked: -1 wraps to the address of the record before the table, so
// callers reject a negative result of find_screen before they come here.
uint32_t screen(int32_t index) { return frontend::kMenuScreenTable + uint32_t(index) * msr::kSize; }
}  // namespace

// The index is compared with kMenuCurrentScreen as it stands in memory, so a caller must log
// before it writes the new index; afterwards the two would match and nothing would be logged. The
// first flag forces the line even when memory already holds that index from an earlier run.
void flow::frontend_screen_log(int32_t index, bool first) {
  if (!first && index == RS32(kMenuCurrentScreen)) return;
  const auto frame = static_cast<unsigned long long>(frames_produced());
  // The kind is read only for an index inside the table, so an odd index is still logged without
  // reading a foreign record.
  if (index >= 0 && uint32_t(index) < frontend::kMenuScreenCount)
    log_line("frontend", "frame %llu: screen %d (kind %d)", frame, index,
             RS32(screen(index) + msr::kScreenKind));
  else
    log_line("frontend", "frame %llu: screen %d (outside the screen table)", frame, index);
}

namespace {

// Searches by screen kind, not by table index, and the first match wins. The result is the index
// that screen() takes, or -1 after the assert call, which every caller has to test.
int32_t find_screen(Ctx* c, int32_t id) {
  for (uint32_t i = 0; i < frontend::kMenuScreenCount; ++i)
    if (RS32(screen(int32_t(i)) + msr::kScreenKind) == id) return int32_t(i);
  video::assert_fail(c, 0u, 0u, 0u, 0);
  return -1;
}

// Without a screen of that kind the current screen stays (index -1 named the record before the
// table, which the reset wrote into).
void switch_to(Ctx* c, int32_t id, bool first = false) {
  int32_t index = find_screen(c, id);
  if (index < 0) return;
  // The record is reset before it becomes current, and the log call stands before the write
  // because it compares with the old index.
  frontend::menu_screen_reset(c, screen(index));
  frontend_screen_log(index, first);
  W32(kMenuCurrentScreen, uint32_t(index));
}

// Goes through the whole table and builds only records whose built byte is 0, so repeated calls
// leave finished screens alone. Record i pairs with definition i: screen 3 is built from the table
// start + 84.
void build_once(Ctx* c) {
  for (uint32_t i = 0; i < frontend::kMenuScreenCount; ++i) {
    uint32_t rec = screen(int32_t(i));
    if (R8(rec + msr::kBuilt) == 0)
      frontend::menu_build_from_definition(c, rec, kMenuDefinitionTable + kMenuDefinitionSize * i,
                                           i);
  }
}

// Builds every unbuilt screen, again until the current one is built.
void build_pass(Ctx* c) {
  // At least one pass always runs. The only way out is the built byte of the current screen, so
  // kMenuCurrentScreen must already name a valid record when this is called.
  do {
    build_once(c);
    irq_check(c);
  } while (R8(screen(RS32(kMenuCurrentScreen)) + msr::kBuilt) == 0);
}

// Settings widgets from the save block; skipped when there is no settings screen or widget.
void settings_from_save(Ctx* c) {
  int32_t index = find_screen(c, kMenuSettingsScreenId);
  if (index < 0) return;
  const uint32_t slots = screen(index) + msr::kItemSlots;
  // Each pair is a widget slot and the value for it. Slot 6, for example, is the pointer at slots
  // + 24, and its value goes to that widget + 0x4C. An empty slot holds 0 and is passed over.
  const uint32_t values[3][2] = {{2, R32(kSaveBlock + save_block::kSettingA)},
                                 {3, R32(kSaveBlock + save_block::kSettingB)},
                                 {6, R32(kPartnerSetting)}};
  for (const auto& v : values)
    if (uint32_t widget = R32(slots + 4 * v[0])) W32(widget + kMenuWidgetValue, v[1]);
}

// initialise runs this a second time after it has cleared the game records, so that the menu items
// are laid out and refreshed again from the new state.
void save_screens(Ctx* c) {
  frontend::save_block_records_check(c);
  frontend::menu_items_layout(c, kSaveBlock + save_block::kEntryStatus);
  frontend::save_block_collect_records(c);
  frontend::menu_items_refresh(c, kSaveBlock + save_block::kUnlockFlags);
}

// The byte set here also counts in cursor_hidden, so the cursor stays away from the screen and the
// menu pointer while it is set.
void texts(Ctx* c) {
  if (R32(kTextsToSetUp) != 0) {
    frontend::frontend_text_setup(c);
    W8(kSavePhaseActive, 1);
  }
}

// Gates both the drawing of the cursor and menu_pointer_step; button presses still reach
// menu_select_step while the cursor is hidden.
bool cursor_hidden() { return R8(kCursorHiddenA) || R8(kSavePhaseActive) || R8(kCursorHiddenC); }

// Clears the loader's counters and its finished word before the thread exists. A finished word
// left at 1 from an earlier run would end the wait below at once, and clearing it later could wipe
// out the thread's own signal.
void initialise(Ctx* c) {
  W32(kTextureRequestsPosted, 0);
  W32(kTextureRequestsDone, 0);
  W32(kTextureRequestsDeferred, 1);
  W32(kLoaderFinished, 0);
  W32(kFrontendInitWord, 1);
  int32_t priority = hle_os_thread_get_base_priority(hle_OSGetCurrentThread());
  // The stack argument of OSCreateThread is the high end, as stacks grow downwards, so the
  // loader's stack occupies the kLoaderStackSize bytes just below the menu screen table. The
  // thread is created suspended and runs only after the resume call.
  hle_OSCreateThread(c, kLoaderThreadRecord, loader_thread, 0, frontend::kMenuScreenTable,
                     kLoaderStackSize, priority, 0);
  hle_OSResumeThread(c, kLoaderThreadRecord);

  if (R8(kFrontendResumeFlag) == 0) {
    // kFrontendAltChosen still holds the way the previous run ended; it has to be read here,
    // before it is cleared further down.
    switch_to(c, R8(kFrontendAltChosen) ? 7 : 12, true);
    build_once(c);
    W8(kFrontendMovieStarted, 0);
    W32(kLoadingInProgress, 1);
    // Polls with 30 ms sleeps, which give the loader, created at this thread's own base priority,
    // time to run. The current screen is chosen and one build pass made before the wait.
    while (R32(kLoaderFinished) == 0) {
      sleep_ms(c, 30);
      irq_check(c);
    }
    W32(kLoadingInProgress, 0);
    W32(frontend::kScreenParamB, 0);
    // -1 stands for no choice made: the frame step takes the pointer position only while this word
    // is -1.
    W32(frontend::kScreenParamA, uint32_t(-1));
    settings_from_save(c);
    save_screens(c);
    texts(c);
    // A stored count of 0 selects the first-start path. The start count goes up by 10 and is
    // copied: from 0 both become 10, so the branch is not taken again while the stored count is
    // kept. The records are then cleared and the screens filled once more.
    if (R32(kSaveBlock + save_block::kStoredCount) == 0) {
      const uint32_t start = kSaveBlock + save_block::kStartCount;
      W32(start, R32(start) + 10);
      W32(kSaveBlock + save_block::kStoredCount, R32(start));
      switch_to(c, 15);
      scenes::game_records_clear(c);
      W32(frontend::kScreenParamB, uint32_t(-1));
      W32(frontend::kScreenParamA, uint32_t(-1));
      settings_from_save(c);
      save_screens(c);
      texts(c);
    }
    texts(c);
  } else {
    // The resume path goes straight to screen 0 with only its language texts; it neither waits for
    // the loader nor touches the save screens.
    frontend_screen_log(0, true);
    W32(kMenuCurrentScreen, 0);
    frontend::menu_language_texts(c);
  }
  // The flags that chose the path are cleared only now that they have been used. kFrontendStarted
  // keeps later frames from initialising again until finish clears it.
  W8(kFrontendResumeFlag, 0);
  W8(kFrontendStarted, 1);
  W8(frontend::kPendingStart, 0);
  W8(kFrontendAltChosen, 0);
  W8(kFrontendByte6C, 0);
  uint32_t text = text::text_alloc(c, 8u);
  W32(kFrontendText, text);
  if (text) {
    // The font's name; r5 (the language index) is passed on as the registers hold it.
    c->r[3] = text;
    c->r[4] = kFrontendFontName;
    text::font_select.tail(c);
  }
  // Runs after either path has set the current screen, since the loop waits for exactly that
  // screen.
  build_pass(c);
  sound::sound_resume_all(c);
}

void disarm() {
  W32(kMenuSequenceState, 0);
  W32(kMenuSequenceArmed, 0);
}

// One step of the hidden button sequence. Returns false when a handler outside this function
// was called and the frame step ends there.
bool hidden_sequence(Ctx* c, uint32_t ctl) {
  // The caller comes here only in frames with a press, so idle frames between two buttons neither
  // advance nor disarm the sequence.
  const uint32_t pressed_addr = ctl + ctl::kPressed;
  const uint32_t pressed = R32(pressed_addr);
  if (R32(kMenuSequenceArmed) == 1) {
    const uint32_t state = R32(kMenuSequenceState);
    // Both the button list and the handler table have ten entries, so a state of 10 or more must
    // not be used as an index.
    if (state >= kMenuSequenceStates) {
      disarm();
      return true;
    }
    const uint32_t bit = kMenuSequenceSteps[state];
    const uint32_t word = R32(kMenuSequenceHandlers + 4 * state);
    switch (word) {
      case 0x80050354:  // the step that clears its button
        if (pressed & bit) {
          // Takes the button out of the shared controller record, so that whatever reads the word
          // later in this frame no longer sees it. The plain steps leave it in place.
          W32(pressed_addr, pressed & ~bit);
          W32(kMenuSequenceState, state + 1);
        } else {
          disarm();
        }
        return true;
      case 0x800503A4:  // the final step: either of two buttons
        // If both final buttons are down the first one wins. Any other button does nothing but
        // disarm.
        if (pressed & kMenuSequenceFinalFirst) {
          W8(kAllUnlockedFlag, 1);
          sound::sound_play_cue_c(c, kLoaderFirstSoundFile + kMenuSequenceCueFirst);
          // The word is read again because the local copy dates from before the sound call.
          W32(pressed_addr, R32(pressed_addr) & ~kMenuSequenceFinalFirst);
        } else if (pressed & kMenuSequenceFinalSecond) {
          W32(kSequenceFlagB, 1);
          sound::sound_play_cue_c(c, kLoaderFirstSoundFile + kMenuSequenceCueSecond);
          W32(pressed_addr, R32(pressed_addr) & ~kMenuSequenceFinalSecond);
        }
        disarm();
        return true;
      case 0x80050444:  // disarms
        disarm();
        return true;
      default:
        // The plain steps are further blocks of this routine, whose addresses the game data
        // gives: each tests the state's button.
        if (word - uint32_t(frontend_mode_step) < kFrontendModeStepSize) {
          if (pressed & bit)
            W32(kMenuSequenceState, state + 1);
          else
            disarm();
          return true;
        }
        tail_call(c, word);
        return false;
    }
  }
  // The arming press moves the state from 0 to 1. State 1 lists the same button, so the next press
  // of it is matched against the first real step.
  if ((pressed & kMenuSequenceArm) && R32(kMenuSequenceArmed) == 0) {
    W32(kMenuSequenceArmed, 1);
    W32(kMenuSequenceState, R32(kMenuSequenceState) + 1);
  }
  return true;
}

// Ends the front end: frees every screen's widgets and the texts, pushes the chosen line.
void finish(Ctx* c) {
  // Zeroing the slots, the item count and the built byte leaves each record ready for build_once
  // on the next run, with no pointer to a destroyed widget.
  for (uint32_t i = 0; i < frontend::kMenuScreenCount; ++i) {
    const uint32_t rec = screen(int32_t(i));
    for (uint32_t j = 0; j < R32(rec + msr::kItemCount); ++j) {
      const uint32_t slot = rec + msr::kItemSlots + 4 * j;
      if (uint32_t widget = R32(slot)) {
        // The widget's deleting destructor: the third word of its virtual table.
        call(c, R32(R32(widget) + 8), widget, 1u);
        W32(slot, 0);
      }
    }
    W32(rec + msr::kItemCount, 0);
    W8(rec + msr::kBuilt, 0);
  }
  draw2d::texture_panel_destroy(c);
  text::text_free(c, R32(kFrontendText), 1);
  W32(kFrontendText, 0);
  W8(kFrontendStarted, 0);
  W8(kFrontendMovieStarted, 0);

  GuestFrame fr(c, 128);
  const uint32_t line = fr.at(0);
  const int32_t mode_a = RS32(frontend::kScreenParamA), mode_b = RS32(frontend::kScreenParamB);
  if (R8(frontend::kPendingStart)) {
    sys::debug_print(c, kFrontendPlayDebugText, uint32_t(mode_a), uint32_t(mode_b));
    video::remote_rumble_stop(c);
    // The second value is passed on less one, so a choice of 3 is recorded as 2. The play line
    // takes no arguments; the mode travels through the game record.
    scenes::game_record_set_mode(c, mode_a, mode_b - 1);
    crt::format_into_buffer(c, line, kFrontendPlayLineFormat);
  } else {
    sys::debug_print(c, kFrontendAltDebugText, R32(kFrontendAltValue));
    video::remote_rumble_stop(c);
    crt::format_into_buffer(c, line, kFrontendAltLineFormat, R32(kFrontendAltValue));
  }
  sys::boot_file_push_line(c, line);
  W32(kTextureRequestsPosted, 0);
  W32(kTextureRequestsDone, 0);
  W32(kTextureRequestsDeferred, 0);
}
}  // namespace

// Run-mode step: r3 = 1 to be called again next frame, 0 once the front end has ended.
GUEST_FN(8004FADC, 4200, flow::frontend_mode_step) {
  const uint64_t now_ticks = uint64_t(os::OSGetTime(c));
  const uint32_t high = uint32_t(now_ticks >> 32), low = uint32_t(now_ticks);
  W32(kFrontendTimeHigh, high);
  // Only the low words are subtracted. Unsigned arithmetic keeps this right across a wrap:
  // 0x00000010 less 0xFFFFFFF0 gives 0x20 ticks.
  const uint32_t elapsed = low - R32(kFrontendTimeLow);
  W32(kFrontendTimeLow, low);
  const uint32_t elapsed_ms = ticks_to_ms(elapsed);
  float frame = float(elapsed_ms) / RF32(kFrontendFrameDivisor);
  const uint32_t limit_ms = ticks_to_ms(R32(kFrameTickLimit));
  // A frame longer than the limit counts as no time at all, so a long stall does not push a
  // transition or the Home delay forward in one jump.
  if (elapsed_ms > limit_ms) frame = RF32(kFrontendZero);

  if (R8(kFrontendStarted) == 0) initialise(c);

  if (R32(video::kHomeMenuAllowed) == 0 && RF32(kHomeDelayTime) < RF32(kFrontendHomeDelay)) {
    float t = RF32(kHomeDelayTime) + frame;
    WF32(kHomeDelayTime, t);
    if (t >= RF32(kFrontendHomeDelay)) W32(video::kHomeMenuAllowed, 1);
  }
  video::input_update(c);

  const uint32_t ctl = video::kControllerRecords;
  if (RS32(kMenuCurrentScreen) == 6 && R32(ctl + ctl::kConnected) != 0 &&
      R32(ctl + ctl::kPressed) != 0) {
    // When a handler outside this routine ran, r3 stays as that handler left it and nothing more
    // of this frame is done.
    if (!hidden_sequence(c, ctl)) return;
  }
  c->r[3] = 0;  // timed_overlay_update's argument (the aim input does not read it)
  video::aim_input_update.tail(c);
  build_pass(c);

  // Keeps the index for the drawing below, even when a transition ends in this frame and replaces
  // kMenuCurrentScreen.
  const int32_t current = RS32(kMenuCurrentScreen);
  int32_t x = -200, y = -200;
  if (RS32(ctl + ctl::kPointerValid) > 1 && RS32(frontend::kScreenParamA) == -1 &&
      R8(screen(current) + msr::kPointerEnabled)) {
    x = RS32(video::aim(0) + video::aim_record::kX);
    y = RS32(video::aim(0) + video::aim_record::kY);
  }

  // A notice suppresses only the drawing; the save step and the menu input further down still run.
  if (R32(kControllerNotice) == 0 && R32(kSecondNotice) == 0) {
    video::frame_begin(c);
    if (R8(kResetRequest) == 0) {  // no 2D drawing while a reset is pending
      // Depth test and depth writes are off, so the drawing order decides what lies on top: movie,
      // screens, then cursor. The depth test is switched on again before the frame ends.
      gx::GXSetZMode(c, 0u, 7u, 0u);
      {
        GuestFrame fr(c, 64);
        const uint32_t mtx = fr.at(0);
        mtx::C_MTXOrtho(c, mtx, RF32(kFrontendZero), RF32(kViewHeight), RF32(kFrontendZero),
                        RF32(kViewWidth), RF32(kFrontendOne), RF32(kFrontendFar));
        gx::GXSetProjection(c, mtx, 1u);
      }
      // The movie object may be missing when its allocation failed: nothing to draw then.
      const uint32_t movie = R32(kFrontendMovie);
      if (R8(kFrontendMovieStarted) && movie) {
        if (RS32(kMoviePollCounter) == 0) video::movie_accessor_c(c, movie);
        // Counts 0, 1, 2, 3 and back to 0, so the movie accessor is called on every fourth drawn
        // movie frame.
        W32(kMoviePollCounter, uint32_t((RS32(kMoviePollCounter) + 1) % 4));
        // Rewinds before drawing: with 300 frames, reaching frame 299 sets the movie back to 0.
        if (RS32(movie + video::movie_quad::kFrame) >= video::movie_frame_count(c, movie) - 1)
          video::movie_object_set_frame(c, movie, 0);
        video::movie_quad3d_draw_b(c, movie, uint32_t(R8(kMovieColour)),
                                   uint32_t(R8(kMovieColour + 1)), uint32_t(R8(kMovieColour + 2)),
                                   255u, RF32(kFrontendZero), RF32(kFrontendZero));
      }
      if (R8(kMenuTransitionActive) == 0) {
        frontend::menu_screen_step(c, screen(current), RF32(kFrontendZero));
      } else {
        float t = RF32(kMenuTransitionTime) + frame;
        WF32(kMenuTransitionTime, t);
        float p = t / RF32(kFrontendTransitionTime);
        if (t >= RF32(kFrontendTransitionTime)) {
          W8(kMenuTransitionActive, 0);
          WF32(kMenuTransitionTime, RF32(kFrontendZero));
          // Held at exactly the end value, so the new screen gets a factor of 0, the same as a
          // resting screen, and does not overshoot.
          p = RF32(kFrontendOne);
          frontend_screen_log(RS32(kMenuNextScreen));
          W32(kMenuCurrentScreen, R32(kMenuNextScreen));
        }
        const int32_t next = RS32(kMenuNextScreen);
        // The old screen's value grows with p while the new one's shrinks: at p = 0.25 they get
        // 0.25 and 0.75 of their scales. In the last frame both are still stepped, as current is
        // the old index.
        frontend::menu_screen_step(c, screen(current), RF32(kFrontendOldScreenScale) * p);
        frontend::menu_screen_step(c, screen(next),
                                   RF32(kFrontendFrameDivisor) * (RF32(kFrontendOne) - p));
      }
      if (!cursor_hidden()) video::player_cursor_draw(c, 0u, float(x), float(y));
      gx::GXSetZMode(c, 1u, 3u, 1u);
      gx::GXSetBlendMode(c, 1u, 1u, 0u, 0u);
    }
    video::frame_end(c);
  }

  // Read afresh, so that after a finished transition the save step and the input go to the new
  // screen.
  const uint32_t now = screen(RS32(kMenuCurrentScreen));
  frontend::frontend_save_screen_step(c, now, frame);
  if (R8(frontend::kPendingStart) == 0 && R8(kFrontendAltChosen) == 0) {
    if (!cursor_hidden()) frontend::menu_pointer_step(c, now, 0u, x, y);
    if (R8(kMenuTransitionActive) == 0 && R32(ctl + ctl::kPressed) != 0) {
      // One call for each pressed bit from 1 to 4096, lowest first, with the word read again each
      // time so a bit cleared by an earlier call is skipped. The hidden sequence's buttons lie
      // above this range.
      for (uint32_t bit = 1; bit <= 4096; bit <<= 1)
        if (R32(ctl + ctl::kPressed) & bit) frontend::menu_select_step(c, now, 0u, bit);
    }
    // A choice made in the input calls above is acted on in the next frame, because the exit flags
    // were tested before them.
    c->r[3] = 1;
    return;
  }
  finish(c);
  c->r[3] = 0;
}

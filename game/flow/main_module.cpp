// The game's main module: the allocator shims handed to the kits, the reset and power
// callbacks, frame-end reset handling, the loading text, the background thread with its text
// screens, the message wait, game start-up and the guest `main` with its run-mode script.
#include "game/flow/main_module.h"

#include <string>
#include <utility>

#include "game/draw2d/overlay2d.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module_modes.h"
#include "game/flow/scene_table.h"
#include "game/flow/test_modes.h"
#include "game/flow/test_view/test_view.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/pause_overlay.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_messages.h"
#include "game/math/trig.h"
#include "game/play/players.h"
#include "game/scenes/boot_options.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/ticks.h"
#include "game/text/loading_screen.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "game/video/video_setup.h"
#include "runtime/guest.h"
#include "sdk/audio_hw/audio_hw.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/dvd/dvd.h"
#include "sdk/home_menu/home_menu.h"
#include "sdk/os/buttons.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/video_kit/video_kit.h"

using namespace flow;

namespace {
namespace ctl = video::controller_record;

uint32_t controller(uint32_t i) { return video::kControllerRecords + ctl::kSize * i; }

void sleep_us(Ctx* c, uint32_t us) {
  os::OSSleepTicks(c, int64_t(us * (R32(boot::kBusClockWord) / 4 / 125000) / 8));
}

uint32_t font() { return R32(kFontObject); }
void format_copy(Ctx* c, uint32_t dst, uint32_t text) {
  crt::format_into_buffer(c, dst, kFormatCopy, text);
}
// Allocator shim: forwards r3 with a fixed heap category in r4.
template <class H>
void forward_with_category(Ctx* c, const H& target, uint32_t category) {
  c->r[4] = category;
  target.tail(c);
}

// Two last frames, then a black display (before a restart, reset or standby).
void final_frames(Ctx* c) {
  for (int i = 0; i < 2; ++i) {
    video::frame_begin(c);
    c->r[3] = font();  // the quads do not read it
    text::loading_screen_draw_quads.tail(c);
    video::frame_end(c);
  }
  vi::vi_set_black_screen(c, 1u);
  vi::VIFlush(c);
  vi::VIWaitForRetrace(c);
}

// Home scan of the disc and retry screens: hands a Home request to `main`.
void home_scan(Ctx*) {
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t rec = controller(i);
    if (R32(rec + ctl::kConnected) == 1 && R32(rec + ctl::kHome) != 0) {
      W32(flow::kHomeRequest, 1);
      return;
    }
  }
}

enum class Notice { Controller, Second };
void notice_scan(Notice kind) {
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t rec = controller(i);
    if (R32(rec + ctl::kConnected) != 1) continue;
    if (R32(rec + ctl::kHome) != 0) {
      W32(flow::kHomeRequest, 1);
      return;
    }
    uint32_t pressed = R32(rec + ctl::kPressed);
    if (kind == Notice::Controller && (pressed & 0x400)) {
      uint32_t n = R32(kControllerNotice);
      W32(kControllerNotice, 0);
      W32(controller(n - 1) + ctl::kConnected, 0);
      return;
    }
    if (kind == Notice::Second && pressed != 0) {
      W32(kSecondNotice, 0);
      return;
    }
  }
}

// Lays out the screen text and draws it once; every screen starts this way.
void show_screen(Ctx* c, uint32_t text) {
  text::text_layout_string(c, font(), text, 320, 100, 0u, 1u);
  text::loading_screen_draw(c, font());
}
void begin_screen(Ctx* c) {
  video::remote_rumble_stop(c);
  sound::sound_pause_all(c);
}

// Text of a language-dependent screen: languages 0, 1 and 4 have one; others keep the buffer.
void format_for_language(Ctx* c, int32_t language, uint32_t lang0, uint32_t lang1, uint32_t lang4) {
  uint32_t s = language == 0 ? lang0 : language == 1 ? lang1 : language == 4 ? lang4 : 0;
  if (s) format_copy(c, kStartupText, s);
}

bool drive_is(std::initializer_list<int32_t> states) {
  int32_t d = RS32(sys::kDvdDriveStateLast);
  for (int32_t s : states)
    if (d == s) return true;
  return false;
}

// Disc and retry screens: poll while the drive state holds.
void drive_screen_poll(Ctx* c, std::initializer_list<int32_t> states) {
  while (drive_is(states)) {
    if (R32(kHomeMenuActive) == 0) {
      text::loading_screen_draw(c, font());
      video::input_update(c);
      home_scan(c);
    }
    sleep_ms(c, 10);
    irq_check(c);
  }
}
}  // namespace

// ---- Allocator shims handed to the sound and video kits ------------------------------------
GUEST_FN(8005C794, 36, flow::kit_alloc_shim_alloc_4) {
  forward_with_category(c, sys::mem_alloc, 4);
}
GUEST_FN(8005C7B8, 36, flow::kit_alloc_shim_free_4) { forward_with_category(c, sys::mem_free, 4); }
GUEST_FN(8005C7DC, 36, flow::kit_alloc_shim_alloc_8) {
  forward_with_category(c, sys::mem_alloc, 8);
}
GUEST_FN(8005C800, 36, flow::kit_alloc_shim_free_8) { forward_with_category(c, sys::mem_free, 8); }
GUEST_FN(8005C824, 36, flow::kit_alloc_shim_alloc_11) {
  forward_with_category(c, sys::mem_alloc, 11);
}
GUEST_FN(8005C848, 36, flow::kit_alloc_shim_free_11) {
  forward_with_category(c, sys::mem_free, 11);
}
GUEST_FN(8005C86C, 36, flow::kit_alloc_shim_alloc32_12) {
  forward_with_category(c, sys::mem_alloc_align32, 12);
}
GUEST_FN(8005C890, 36, flow::kit_alloc_shim_free_alt_12) {
  forward_with_category(c, sys::mem_free_alt, 12);
}

// ---- Reset and power buttons ----------------------------------------------------------------
GUEST_FN(8005C8B4, 12, flow::reset_callback) { W8(kResetRequest, 1); }
GUEST_FN(8005C8C0, 12, flow::power_callback) { W8(kPowerRequest, 1); }

GUEST_FN(8005C8CC, 224, flow::frame_end_reset_check) {
  if (R8(kResetRequest) != 0) {
    sound::sound_table_op_b(c);
    if (R32(kResetOnlyStopsMenu) != 0) {
      hle_home_menu_stop();
    } else {
      final_frames(c);
      if (drive_is({4, 6, 11}))
        os::os_hot_restart(c);
      else
        os::os_reset_to_system(c, 0u);
      return;  // neither returns on the console
    }
  }
  if (R8(kPowerRequest) != 0) {
    sound::sound_table_op_b(c);
    final_frames(c);
    os::os_shutdown_to_standby(c);
  }
}

GUEST_FN(8005C9AC, 468, flow::text_overlay_step) {
  const uint64_t t = uint64_t(os::OSGetTime(c));
  const uint32_t t_hi = uint32_t(t >> 32), t_lo = uint32_t(t);
  const uint32_t per_ms = ticks_per_ms();
  const uint32_t elapsed = per_ms ? (t_lo - R32(kPhaseStampLo)) / per_ms : 0;
  video::input_update(c);
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t rec = controller(i);
    if (R32(rec + ctl::kConnected) == 1 && R32(rec + ctl::kHome) != 0) {
      video::player_activity_stamp(c);
      W32(rec + ctl::kHome, 0);
      break;
    }
  }
  if (elapsed > 500) {
    W32(kPhaseStampLo, t_lo);
    W32(kPhaseCounter, R32(kPhaseCounter) + 1);
    W32(kPhaseStampHi, t_hi);
  }
  if (R32(kLoadingInProgress) != 0) {
    const int32_t phase = RS32(kPhaseCounter) % 4;  // keeps the counter's sign, as the guest's
    if (phase >= 0)
      crt::format_into_buffer(c, kStartupText,
                              kLoadingText0 + kLoadingTextStride * uint32_t(phase));
    text::text_layout_string(c, font(), kStartupText, 290, 220, 0u, 0u);
    text::loading_screen_draw(c, font());
  }
}

GUEST_FN(8005CB80, 2100, flow::background_thread) {
  const int32_t language = frontend::language_index_get(c);
  for (;;) {
    // Drive screens.
    if (drive_is({4, 6})) {
      begin_screen(c);
      format_for_language(c, language, kDiscText0, kDiscText1, kDiscText4);
      show_screen(c, kStartupText);
      drive_screen_poll(c, {4, 6});
      if (R32(kControllerNotice) == 0 || R32(kSecondNotice) == 0) {
        sleep_ms(c, 100);
        for (uint32_t i = 0; i < 4; ++i) W32(controller(i) + ctl::kHome, 0);
        sound::sound_resume_all(c);
      }
    } else if (drive_is({11})) {
      begin_screen(c);
      format_for_language(c, language, kRetryText0, kRetryText1, kRetryText4);
      show_screen(c, kStartupText);
      drive_screen_poll(c, {11});
      if (R32(kControllerNotice) == 0 || R32(kSecondNotice) == 0) sound::sound_resume_all(c);
    } else if (drive_is({-1})) {
      begin_screen(c);
      format_for_language(c, language, kFatalText0, kFatalText1, kFatalText4);
      show_screen(c, kStartupText);
      // The fatal screen stays for good: the thread does no further work. It idles in guest
      // sleeps so the other threads keep running.
      for (;;) {
        sleep_ms(c, 300);
        irq_check(c);
      }
    }

    // Wait words: message, then controller notice, then second notice.
    if (R32(kMessageWait) != 0) {
      begin_screen(c);
      show_screen(c, kMessageText);
      const uint32_t first = controller(0);
      for (;;) {
        text::loading_screen_draw(c, font());
        video::input_update(c);
        if (R32(first + ctl::kConnected) == 1 && (R32(first + ctl::kPressed) & 0x1)) {
          W32(kMessageWait, 0);
          break;
        }
        irq_check(c);
      }
    }
    if (R32(kControllerNotice) != 0) {
      begin_screen(c);
      uint32_t n = R32(kControllerNotice);
      if (n == 1)
        format_copy(c, kStartupText, kNoticeText1);
      else if (n == 2)
        format_copy(c, kStartupText, kNoticeText2);
      show_screen(c, kStartupText);
      while (R32(kControllerNotice) != 0) {
        if (R32(kHomeMenuActive) == 0) {
          text::loading_screen_draw(c, font());
          video::input_update(c);
          notice_scan(Notice::Controller);
        }
        sleep_ms(c, 10);
        irq_check(c);
      }
      sound::sound_resume_all(c);
    }
    if (RS32(kSecondNotice) != 0) {
      begin_screen(c);
      format_copy(c, kStartupText, kSecondNoticeText);
      show_screen(c, kStartupText);
      while (RS32(kSecondNotice) > 0) {
        if (R32(kHomeMenuActive) == 0) {
          video::input_update(c);
          text::loading_screen_draw(c, font());
          notice_scan(Notice::Second);
        }
        sleep_us(c, 10);
        irq_check(c);
      }
      sound::sound_resume_all(c);
    }
    frame_end_reset_check(c);
    sleep_ms(c, 300);
    irq_check(c);
  }
}

GUEST_FN(8005D3B4, 696, flow::game_startup) {
  hle_VIInit();
  hle_DVDInit();
  hle_AIInit(0);
  hle_AXInit();
  hle_axfx_startup_init();
  hle_ax_store_setting_d(0);
  video::video_render_mode_select(c, 0u);
  video::video_framebuffers_alloc(c, 0u);
  // The file-system and heap set-up routines have no known guest address: the heaps are set
  // up by the memory module's host routine, the file table on the first open.
  mem_heaps_init(c);
  W8(sys::kMemFlagByte, 1);
  if (video::input_init(c) == 0) video::assert_fail(c, 0u, 0u, 0u, 0);
  static constexpr uint32_t kHookShims[6] = {kit_alloc_shim_alloc_4,  kit_alloc_shim_free_4,
                                             kit_alloc_shim_alloc_8,  kit_alloc_shim_free_8,
                                             kit_alloc_shim_alloc_11, kit_alloc_shim_free_11};
  for (uint32_t i = 0; i < 6; ++i) W32(kKitAllocHooks + 4 * i, kHookShims[i]);
  hle_video_kit_set_memory_callbacks(kit_alloc_shim_alloc32_12, kit_alloc_shim_free_alt_12);
  video::video_gx_init(c);
  video::video_vi_init(c);

  uint32_t fonts = sys::mem_new(c, text::kLoadingScreenRecordSize);
  if (fonts) fonts = text::fonts_init(c, fonts);
  W32(kFontObject, fonts);
  format_copy(c, kStartupText, kStartupTextSource);
  text::text_layout_string(c, font(), kStartupText, 320, 100, 0u, 1u);
  text::loading_screen_set_value(c, font(), 0u);

  W32(flow::kHomeRequest, 0);
  W32(kLoadingInProgress, 2);
  W32(kPointerLevels, 2);
  W32(kPointerLevels + 4, 2);
  W32(sys::kDvdDriveStateLast, 0);
  W32(kMessageWait, 0);
  W32(kControllerNotice, 0);
  W32(kSecondNotice, 0);
  for (uint32_t i = 0; i < kBackgroundBlockWords; ++i) W32(kBackgroundBlock + 4 * i, 0);

  const uint32_t self = hle_OSGetCurrentThread();
  hle_OSCreateThread(c, kBackgroundThreadRecord, background_thread, 0, kBackgroundStackTop,
                     kBackgroundStackSize, hle_os_thread_get_base_priority(self), 0);
  hle_OSResumeThread(c, kBackgroundThreadRecord);
  W8(sys::kMemFlagByte, 0);

  hle_OSSetResetCallback(reset_callback);
  hle_OSSetPowerCallback(power_callback);
  W8(kResetRequest, 0);
  W8(kPowerRequest, 0);

  boot_settings_init(c);
  // The clock set-up has no known guest address either: the clock module's host routine starts
  // it. The job slots' clear (also without an address) is left to their first use.
  game_clock_init(c);
  math::trig_tables_init(c);

  uint32_t home = sys::mem_new(c, 244u);
  if (home) home = video::home_menu_setup(c, home, R32(video::kRenderModePtr));
  W32(flow::kHomeMenuObject, home);
  W32(kPauseOverlayBlock, sys::mem_new(c, frontend::pause_texture_set::kSize));
  video::aim_input_init(c);
  draw2d::draw2d_system_init(c);
}

GUEST_FN(8005D66C, 160, flow::message_wait_paused) {
  const uint32_t message = c->r[3];
  W32(kMessageWait, 1);
  sound::sound_pause_all(c);
  format_copy(c, kMessageText, message);
  while (R32(kMessageWait) != 0) {
    sleep_ms(c, 100);
    irq_check(c);
  }
  sound::sound_resume_all(c);
}

// ---- The guest main -------------------------------------------------------------------------
namespace {
struct RunMode {
  uint32_t name;  // string in the game's data
  uint32_t step;  // called once per frame with the frame time in f1
};
// Compared in this order; the first name that matches over the shorter length wins.
constexpr RunMode kRunModes[17] = {
    {kRunModeName1, run_mode_step_1},
    {kRunModeName2, run_mode_step_2},
    {kRunModeName3, texture_test_mode_step},
    {kRunModeName4, mem_test_mode},
    {kRunModeName5, idle_test_mode_step},
    {kRunModeName6, video::input_test_step},
    {kRunModeName7, scenes::play_mode_step},
    {kRunModeName8, session_test_mode_step},
    {kRunModeName9, scenes::stage_test_mode_step},
    {kRunModeName10, test_view_3d},
    {kRunModeName11, frontend::language_test_mode_step},
    {kRunModeName12, frontend::save_test_mode_step},
    {kRunModeName13, frontend::load_screen_test_step},
    {kRunModeName14, frontend::save_screen_test_step},
    {kRunModeName15, text::text_test_mode_step},
    {kFrontEndModeName, frontend_mode_step},
    {kGameModeName, game_mode_step},
};
constexpr int kModeParams = 7;   // its line carries two numbers and two words
constexpr int kModeOptions = 8;  // its line goes to boot_options_parse
// main's two word buffers for a parameter line's words.
constexpr uint32_t kModeWordSize = 32, kModeWordMax = kModeWordSize - 1;

void serve_home_request(Ctx* c) {
  if (R32(flow::kHomeRequest) == 1) {
    video::home_menu_run(c, R32(flow::kHomeMenuObject));
    W32(flow::kHomeRequest, 0);
  }
}

// The two words of a parameter line go to main's 32-byte word buffers, each keeping its first
// kModeWordMax characters: they are scanned whole into scratch buffers as long as the line (no
// conversion of the line gives more characters than it has), then cut to fit.
void read_mode_params(Ctx* c, uint32_t line, uint32_t word_a, uint32_t word_b) {
  W8(word_a, 0);
  W8(word_b, 0);
  const uint32_t room = (crt_strnlen(line, 0xFFFFu) + 1 + 15) & ~15u;
  GuestFrame scratch(c, 2 * room);
  const uint32_t whole_a = scratch.at(0), whole_b = scratch.at(room);
  W8(whole_a, 0);
  W8(whole_b, 0);
  c->r[3] = line;
  c->r[4] = kModeParamsFormat;
  c->r[5] = kModeNumberA;
  c->r[6] = kModeNumberB;
  c->r[7] = whole_a;
  c->r[8] = whole_b;
  set_cr_bit(c, 6, false);
  hle_scan_string_formatted(c);
  for (auto [dst, src] : {std::pair{word_a, whole_a}, std::pair{word_b, whole_b}}) {
    const std::string kept = crt_read_str(src, kModeWordMax);
    mem_write_block(dst, kept.data(), uint32_t(kept.size()));
    W8(dst + uint32_t(kept.size()), 0);
  }
  hle_string_map_case_in_place_b(word_a);
  hle_string_map_case_in_place_b(word_b);
  W8(kModeSwitchA, hle_strncmp(word_a, kModeWord1Prefix, 2) != 0 ? 1 : 0);
  W8(kBootWord2Flag, hle_strncmp(word_b, kBootWord2Prefix, 2) == 0 ? 1 : 0);
}

// Per-player Home, pause and pointer-level handling of one frame.
void serve_players(Ctx* c) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t rec = controller(i);
    const uint32_t player = play::player(i);
    const uint32_t level = kPointerLevels + 4 * i;
    if (R32(rec + ctl::kConnected) != 1) continue;
    const uint32_t scene = R32(flow::kCurrentScene);
    const uint32_t play_state = R32(scenes::kPlayState);
    const uint32_t pressed = R32(rec + ctl::kPressed);
    const uint32_t in_play = R32(player + play::player_record::kState);
    if (R32(rec + ctl::kHome) != 0) {
      bool stamp_only = scene == 4 || scene == 6 || scene == 7 || scene == 8 || play_state == 5 ||
                        play_state == 6;
      if (stamp_only)
        video::player_activity_stamp(c);
      else
        video::home_menu_run(c, R32(flow::kHomeMenuObject));
      W32(rec + ctl::kHome, 0);
      return;
    }
    if ((pressed & 0x200) && in_play == 1 && scene == 5 && R32(kPauseRefused) == 0 &&
        play_state == 0) {
      frontend::pause_overlay_run(c, R32(kPauseOverlayBlock));
      return;
    }
    if ((pressed & 0x40) && in_play != 0) {
      if (RS32(level) < 4) W32(level, R32(level) + 1);
      video::remote_pointer_update(c, i);
    } else if ((pressed & 0x80) && in_play != 0) {
      if (RS32(level) > 0) W32(level, R32(level) - 1);
      video::remote_pointer_update(c, i);
    }
  }
}
}  // namespace

GUEST_FN(8005D70C, 2676, flow::main) {
  GuestFrame frame(c, sys::kBootLineSize + 2 * kModeWordSize);
  const uint32_t line = frame.at(0);
  const uint32_t word_a = frame.at(sys::kBootLineSize);
  const uint32_t word_b = word_a + kModeWordSize;

  hle_OSInit();
  game_startup(c);
  crt::memset(c, kPhaseTiming, 0, phase_timing::kSize * phase_timing::kCount);
  sys::boot_file_read(c, kBootFileName);
  uint32_t step = 0;

  for (;;) {
    sys::boot_file_next_line(c, line);
    const uint32_t len = crt::strlen(c, line);
    if (len == 0) break;  // the script is over
    sys::debug_print(c, kLineFormat, line);
    int chosen = -1;
    for (int m = 0; m < 17 && chosen < 0; ++m) {
      const uint32_t name_len = crt::strlen(c, kRunModes[m].name);
      if (hle_strncmp(line, kRunModes[m].name, len < name_len ? len : name_len) == 0) chosen = m;
    }
    if (chosen < 0) {
      sys::debug_print(c, kNoModeFormat, line);
      video::assert_fail(c, 0u, kNoModeAssertText, kNoModeAssertSource, 942);
    } else {
      step = kRunModes[chosen].step;
      if (chosen == kModeParams)
        read_mode_params(c, line, word_a, word_b);
      else if (chosen == kModeOptions)
        scenes::boot_options_parse(c, line);
    }

    for (;;) {  // the frame loop of the chosen mode
      double ft = sys::frame_timer_step(c, kFrameTimer);
      const double limit = RF64(kFrameTimeLimit);
      if (ft > limit) ft = limit;
      const float frame_time = float(ft);
      video::input_update(c);
      video::remote_rumble_update(c, float(RF64(kRumbleTime)));
      serve_players(c);

      while (R32(kMessageWait) != 0) {
        sleep_ms(c, 100);
        irq_check(c);
      }
      while (R32(sys::kDvdDriveStateLast) > 2) {
        sleep_us(c, 50);
        frame_end_reset_check(c);
        W32(sys::kDvdDriveStateLast, hle_dvd_drive_state_query());
        serve_home_request(c);
        irq_check(c);
      }
      while (R32(kControllerNotice) != 0 || RS32(kHomeMenuActive) > 0 || R32(kSecondNotice) != 0) {
        sleep_us(c, 50);
        frame_end_reset_check(c);
        serve_home_request(c);
        irq_check(c);
      }

      // The step is the address the script chose: called with this frame's time in f1.
      if (call<uint32_t>(c, step, frame_time) == 0) break;  // the mode is over: next line
      video::video_frame_count_next(c);
      W32(kFrameParity, R32(kFrameParity) == 0 ? 1 : 0);
      irq_check(c);
    }
    irq_check(c);  // back to the next line: modes may end on their first frame, line after line
  }
  c->r[3] = 0;
}

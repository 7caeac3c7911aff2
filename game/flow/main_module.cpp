// The game's main module: the allocator shims handed to the kits, the reset and power
// callbacks, frame-end reset handling, the loading text, the background thread with its text
// screens, the message wait, game start-up and the guest `main` with its run-mode script.
//
// Shared small-data words (r13-relative globals of the game):
//   0x80388A9C / 0x80388A9D  reset / power request bytes (set by the button callbacks)
//   0x80388AA0  Home-menu object         0x80388AA4  pause-overlay block (56 bytes)
//   0x80388AA8  home_menu_active         0x80388AB0  Home request raised outside the frame loop
//   0x80388AB8  pointer levels (2 words) 0x80388B19  start-up byte
//   0x80388C24  reset restarts the console while 0 (game data; never written)
//   0x80388C2C  drive state (signed)     0x80388C30  message wait
//   0x80388C34  controller notice (player number) 0x80388C38  second notice
//   0x80388C3C  loading_in_progress      0x80388C54  font object
//   0x80388218  loading-text phase counter; 0x80388C58/5C time base at its last step
// Background-thread block at 0x8023FA20: four words, the thread record at +32, its stack
// ending at 0x80241D64 (8,196 bytes) and the start-up text buffer at 0x80241D68.
#include "game/flow/main_module.h"

#include "game/system/clock.h"
#include "game/system/memory.h"
#include "game/system/ticks.h"
#include "runtime/guest.h"
#include "sdk/audio_hw/audio_hw.h"
#include "sdk/crt/crt.h"
#include "sdk/dvd/dvd.h"
#include "sdk/home_menu/home_menu.h"
#include "sdk/os/buttons.h"
#include "sdk/os/os.h"
#include "sdk/video_kit/video_kit.h"
#include "sdk/vi/vi.h"

namespace {
using namespace flow;

// Functions of other modules.
constexpr uint32_t kMemAlloc = 0x80049AD0, kMemFree = 0x80049B68;
constexpr uint32_t kMemAllocAlign32 = 0x80049B44, kMemFreeAlt = 0x80049F78;
constexpr uint32_t kMemNew = 0x8004A378;
constexpr uint32_t kMemset = 0x8000443C;
constexpr uint32_t kStrlen = 0x800DC0AC;
constexpr uint32_t kFormatIntoBuffer = 0x800E2384;
constexpr uint32_t kOSSleepTicks = 0x800C03EC;
constexpr uint32_t kVIFlush = 0x800CBA04;
constexpr uint32_t kVIWaitForRetrace = 0x800CAA80;
constexpr uint32_t kViSetBlackScreen = 0x800CBB84;
constexpr uint32_t kOsShutdownToStandby = 0x800BE098;
constexpr uint32_t kOsResetToSystem = 0x800BE25C;
constexpr uint32_t kOsHotRestart = 0x800BE2E8;
constexpr uint32_t kAssertFail = 0x80044168;
constexpr uint32_t kBootSettingsInit = 0x80023074;
constexpr uint32_t kDraw2dSystemInit = 0x80021A10;
constexpr uint32_t kTimedOverlayInit = 0x80033700;
constexpr uint32_t kVideoRenderModeSelect = 0x80043038;
constexpr uint32_t kVideoFramebuffersAlloc = 0x800432D8;
constexpr uint32_t kVideoGxInit = 0x800433A8;
constexpr uint32_t kVideoViInit = 0x8004350C;
constexpr uint32_t kFrameBegin = 0x80043560;
constexpr uint32_t kFrameEnd = 0x800436C4;
constexpr uint32_t kVideoFrameCountNext = 0x80043E48;
constexpr uint32_t kRemotePointerUpdate = 0x800449F4;
constexpr uint32_t kInputInit = 0x80044C4C;
constexpr uint32_t kInputUpdate = 0x80044DA0;
constexpr uint32_t kRemoteRumbleUpdate = 0x800454C8;
constexpr uint32_t kRemoteRumbleStop = 0x8004555C;
constexpr uint32_t kFontsInit = 0x8004670C;
constexpr uint32_t kTextLayoutString = 0x800468A0;
constexpr uint32_t kLoadingScreenSetValue = 0x80046964;
constexpr uint32_t kLoadingScreenDraw = 0x8004696C;
constexpr uint32_t kLoadingScreenDrawQuads = 0x80046BC8;
constexpr uint32_t kBootFileNextLine = 0x80046F30;
constexpr uint32_t kBootFileRead = 0x80046FFC;
constexpr uint32_t kHomeMenuSetup = 0x800475C0;
constexpr uint32_t kHomeMenuRun = 0x800477D8;
constexpr uint32_t kTextForLanguage = 0x80050E98;
constexpr uint32_t kPauseOverlayRun = 0x8005128C;
constexpr uint32_t kPlayerActivityStamp = 0x80056CF4;
constexpr uint32_t kBootOptionsParse = 0x8002FEB8;
constexpr uint32_t kDebugPrint = 0x8007FF2C;
constexpr uint32_t kTrigTablesInit = 0x80098D88;
constexpr uint32_t kFrameTimerStep = 0x800A8DB4;
constexpr uint32_t kSoundPauseAll = 0x800A7080;
constexpr uint32_t kSoundResumeAll = 0x800A70A0;
constexpr uint32_t kSoundTableOpB = 0x800A70C0;

void sleep_us(Ctx* c, uint32_t us) {
  call(c, kOSSleepTicks, 0u, us * (R32(kBusClockWord) / 4 / 125000) / 8);
}

uint32_t font() { return R32(kFontObject); }
void format_text(Ctx* c, uint32_t dst, uint32_t fmt, uint32_t arg) {
  call_variadic(c, kFormatIntoBuffer, dst, fmt, arg);
}
void format_plain(Ctx* c, uint32_t dst, uint32_t fmt) {
  call_variadic(c, kFormatIntoBuffer, dst, fmt);
}
// Allocator shim: forwards r3 with a fixed heap category in r4.
void forward_with_category(Ctx* c, uint32_t target, uint32_t category) {
  c->r[4] = category;
  c->lr = c->pc;
  dispatch(c, target);
}

// Two last frames, then a black display (before a restart, reset or standby).
void final_frames(Ctx* c) {
  for (int i = 0; i < 2; ++i) {
    call(c, kFrameBegin);
    call(c, kLoadingScreenDrawQuads, font());
    call(c, kFrameEnd);
  }
  call(c, kViSetBlackScreen, 1u);
  call(c, kVIFlush);
  call(c, kVIWaitForRetrace);
}

// Home scan of the disc and retry screens: hands a Home request to `main`.
void home_scan(Ctx*) {
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t rec = kControllerRecords + 32 * i;
    if (R32(rec) == 1 && R32(rec + 24) != 0) {
      W32(kHomeRequest, 1);
      return;
    }
  }
}

enum class Notice { Controller, Second };
void notice_scan(Notice kind) {
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t rec = kControllerRecords + 32 * i;
    if (R32(rec) != 1) continue;
    if (R32(rec + 24) != 0) {
      W32(kHomeRequest, 1);
      return;
    }
    uint32_t trigger = R32(rec + 20);
    if (kind == Notice::Controller && (trigger & 0x400)) {
      uint32_t n = R32(kControllerNotice);
      W32(kControllerNotice, 0);
      W32(kControllerRecords + 32 * (n - 1), 0);
      return;
    }
    if (kind == Notice::Second && trigger != 0) {
      W32(kSecondNotice, 0);
      return;
    }
  }
}

// Lays out the screen text and draws it once; every screen starts this way.
void show_screen(Ctx* c, uint32_t text) {
  call(c, kTextLayoutString, font(), text, 320u, 100u, 0u, 1u);
  call(c, kLoadingScreenDraw, font());
}
void begin_screen(Ctx* c) {
  call(c, kRemoteRumbleStop);
  call(c, kSoundPauseAll);
}

// Text of a language-dependent screen: languages 0, 1 and 4 have one; others keep the buffer.
void format_for_language(Ctx* c, uint32_t language, uint32_t lang0, uint32_t lang1,
                         uint32_t lang4) {
  uint32_t s = language == 0 ? lang0 : language == 1 ? lang1 : language == 4 ? lang4 : 0;
  if (s) format_text(c, kStartupText, kFormatCopy, s);
}

bool drive_is(std::initializer_list<int32_t> states) {
  int32_t d = RS32(kDriveState);
  for (int32_t s : states)
    if (d == s) return true;
  return false;
}

// Disc and retry screens: poll while the drive state holds.
void drive_screen_poll(Ctx* c, std::initializer_list<int32_t> states) {
  while (drive_is(states)) {
    if (R32(kHomeMenuActive) == 0) {
      call(c, kLoadingScreenDraw, font());
      call(c, kInputUpdate);
      home_scan(c);
    }
    sleep_ms(c, 10);
    irq_check(c);
  }
}
}  // namespace

// ---- Allocator shims handed to the sound and video kits ------------------------------------
GUEST_FN(8005C794, 36, flow::kit_alloc_shim_alloc_4) { forward_with_category(c, kMemAlloc, 4); }
GUEST_FN(8005C7B8, 36, flow::kit_alloc_shim_free_4) { forward_with_category(c, kMemFree, 4); }
GUEST_FN(8005C7DC, 36, flow::kit_alloc_shim_alloc_8) { forward_with_category(c, kMemAlloc, 8); }
GUEST_FN(8005C800, 36, flow::kit_alloc_shim_free_8) { forward_with_category(c, kMemFree, 8); }
GUEST_FN(8005C824, 36, flow::kit_alloc_shim_alloc_11) { forward_with_category(c, kMemAlloc, 11); }
GUEST_FN(8005C848, 36, flow::kit_alloc_shim_free_11) { forward_with_category(c, kMemFree, 11); }
GUEST_FN(8005C86C, 36, flow::kit_alloc_shim_alloc32_12) {
  forward_with_category(c, kMemAllocAlign32, 12);
}
GUEST_FN(8005C890, 36, flow::kit_alloc_shim_free_alt_12) { forward_with_category(c, kMemFreeAlt, 12); }

// ---- Reset and power buttons ----------------------------------------------------------------
GUEST_FN(8005C8B4, 12, flow::reset_callback) { W8(kResetRequest, 1); }
GUEST_FN(8005C8C0, 12, flow::power_callback) { W8(kPowerRequest, 1); }

GUEST_FN(8005C8CC, 224, flow::frame_end_reset_check) {
  if (R8(kResetRequest) != 0) {
    call(c, kSoundTableOpB);
    if (R32(kResetOnlyStopsMenu) != 0) {
      hle_home_menu_stop();
    } else {
      final_frames(c);
      if (drive_is({4, 6, 11})) call(c, kOsHotRestart);
      else call(c, kOsResetToSystem, 0u);
      return;  // neither returns on the console
    }
  }
  if (R8(kPowerRequest) != 0) {
    call(c, kSoundTableOpB);
    final_frames(c);
    call(c, kOsShutdownToStandby);
  }
}

GUEST_FN(8005C9AC, 468, flow::text_overlay_step) {
  call(c, kOSGetTime);
  const uint32_t t_hi = c->r[3], t_lo = c->r[4];
  const uint32_t per_ms = ticks_per_ms();
  const uint32_t elapsed = per_ms ? (t_lo - R32(kPhaseStampLo)) / per_ms : 0;
  call(c, kInputUpdate);
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t rec = kControllerRecords + 32 * i;
    if (R32(rec) == 1 && R32(rec + 24) != 0) {
      call(c, kPlayerActivityStamp);
      W32(rec + 24, 0);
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
    static constexpr uint32_t kPhaseText[4] = {0x8019791D, 0x80197928, 0x80197933, 0x8019793E};
    if (phase >= 0) format_plain(c, kStartupText, kPhaseText[phase]);
    call(c, kTextLayoutString, font(), kStartupText, 290u, 220u, 0u, 0u);
    call(c, kLoadingScreenDraw, font());
  }
}

GUEST_FN(8005CB80, 2100, flow::background_thread) {
  const uint32_t language = call<uint32_t>(c, kTextForLanguage);
  for (;;) {
    // Drive screens.
    if (drive_is({4, 6})) {
      begin_screen(c);
      format_for_language(c, language, 0x8019794C, 0x80197977, 0x801979A1);
      show_screen(c, kStartupText);
      drive_screen_poll(c, {4, 6});
      if (R32(kControllerNotice) == 0 || R32(kSecondNotice) == 0) {
        sleep_ms(c, 100);
        for (uint32_t i = 0; i < 4; ++i) W32(kControllerRecords + 32 * i + 24, 0);
        call(c, kSoundResumeAll);
      }
    } else if (drive_is({11})) {
      begin_screen(c);
      format_for_language(c, language, 0x801979C4, 0x80197A15, 0x80197A74);
      show_screen(c, kStartupText);
      drive_screen_poll(c, {11});
      if (R32(kControllerNotice) == 0 || R32(kSecondNotice) == 0) call(c, kSoundResumeAll);
    } else if (drive_is({-1})) {
      begin_screen(c);
      format_for_language(c, language, 0x80197AE3, 0x80197B7C, 0x80197C1E);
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
      for (;;) {
        call(c, kLoadingScreenDraw, font());
        call(c, kInputUpdate);
        if (R32(kControllerRecords) == 1 && (R32(kControllerRecords + 20) & 0x1)) {
          W32(kMessageWait, 0);
          break;
        }
        irq_check(c);
      }
    }
    if (R32(kControllerNotice) != 0) {
      begin_screen(c);
      uint32_t n = R32(kControllerNotice);
      if (n == 1) format_text(c, kStartupText, kFormatCopy, 0x80197CC7);
      else if (n == 2) format_text(c, kStartupText, kFormatCopy, 0x80197D4B);
      show_screen(c, kStartupText);
      while (R32(kControllerNotice) != 0) {
        if (R32(kHomeMenuActive) == 0) {
          call(c, kLoadingScreenDraw, font());
          call(c, kInputUpdate);
          notice_scan(Notice::Controller);
        }
        sleep_ms(c, 10);
        irq_check(c);
      }
      call(c, kSoundResumeAll);
    }
    if (RS32(kSecondNotice) != 0) {
      begin_screen(c);
      format_text(c, kStartupText, kFormatCopy, 0x80197DCF);
      show_screen(c, kStartupText);
      while (RS32(kSecondNotice) > 0) {
        if (R32(kHomeMenuActive) == 0) {
          call(c, kInputUpdate);
          call(c, kLoadingScreenDraw, font());
          notice_scan(Notice::Second);
        }
        sleep_us(c, 10);
        irq_check(c);
      }
      call(c, kSoundResumeAll);
    }
    call(c, kFrameEndResetCheck);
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
  call(c, kVideoRenderModeSelect, 0u);
  call(c, kVideoFramebuffersAlloc, 0u);
  // The file-system and heap set-up routines have no known guest address: the heaps are set
  // up by the memory module's host routine, the file table on the first open.
  mem_heaps_init(c);
  W8(kStartupByte, 1);
  if (call<uint32_t>(c, kInputInit) == 0) call(c, kAssertFail, 0u);
  static constexpr uint32_t kHookWords[6][2] = {
      {0x803881A4, 0x8005C794}, {0x803881A8, 0x8005C7B8}, {0x803881AC, 0x8005C7DC},
      {0x803881B0, 0x8005C800}, {0x803881B4, 0x8005C824}, {0x803881B8, 0x8005C848}};
  for (const auto& [word, shim] : kHookWords) W32(word, shim);
  hle_video_kit_set_memory_callbacks(0x8005C86C, 0x8005C890);
  call(c, kVideoGxInit);
  call(c, kVideoViInit);

  uint32_t fonts = call<uint32_t>(c, kMemNew, 2640u);
  if (fonts) fonts = call<uint32_t>(c, kFontsInit, fonts);
  W32(kFontObject, fonts);
  format_text(c, kStartupText, kFormatCopy, 0x80197E57);
  call(c, kTextLayoutString, font(), kStartupText, 320u, 100u, 0u, 1u);
  call(c, kLoadingScreenSetValue, font(), 0u);

  W32(kHomeRequest, 0);
  W32(kLoadingInProgress, 2);
  W32(kPointerLevels, 2);
  W32(kPointerLevels + 4, 2);
  W32(kDriveState, 0);
  W32(kMessageWait, 0);
  W32(kControllerNotice, 0);
  W32(kSecondNotice, 0);
  for (uint32_t i = 0; i < 4; ++i) W32(kBackgroundBlock + 4 * i, 0);

  const uint32_t self = hle_OSGetCurrentThread();
  hle_OSCreateThread(c, kBackgroundThreadRecord, 0x8005CB80, 0, kBackgroundStackTop, 8196,
                     RS32(self + 724), 0);
  hle_OSResumeThread(c, kBackgroundThreadRecord);
  W8(kStartupByte, 0);

  hle_OSSetResetCallback(0x8005C8B4);
  hle_OSSetPowerCallback(0x8005C8C0);
  W8(kResetRequest, 0);
  W8(kPowerRequest, 0);

  call(c, kBootSettingsInit);
  // The clock set-up has no known guest address either: the clock module's host routine starts
  // it. The job slots' clear (also without an address) is left to their first use.
  game_clock_init(c);
  call(c, kTrigTablesInit);

  uint32_t home = call<uint32_t>(c, kMemNew, 244u);
  if (home) home = call<uint32_t>(c, kHomeMenuSetup, home, R32(0x80388A88));
  W32(kHomeMenuObject, home);
  W32(kPauseOverlayBlock, call<uint32_t>(c, kMemNew, 56u));
  call(c, kTimedOverlayInit);
  call(c, kDraw2dSystemInit);
}

GUEST_FN(8005D66C, 160, flow::message_wait_paused) {
  const uint32_t message = c->r[3];
  W32(kMessageWait, 1);
  call(c, kSoundPauseAll);
  format_text(c, kMessageText, kFormatCopy, message);
  while (R32(kMessageWait) != 0) {
    sleep_ms(c, 100);
    irq_check(c);
  }
  call(c, kSoundResumeAll);
}

// ---- The guest main -------------------------------------------------------------------------
namespace {
struct RunMode {
  uint32_t name;  // string in the game's data
  uint32_t step;  // called once per frame with the frame time in f1
};
// Compared in this order; the first name that matches over the shorter length wins.
constexpr RunMode kRunModes[17] = {
    {0x80197EE7, 0x80053F78}, {0x80197F00, 0x80054168}, {0x80197F0E, 0x80038DF4},
    {0x80197F1C, 0x8004A178}, {0x80197F30, 0x8005C3F0}, {0x80197F4A, 0x800455C4},
    {0x80197F62, 0x8002FCCC}, {0x80197F77, 0x8005C468}, {0x80197F8A, 0x8002FFA4},
    {0x80197F9E, 0x80013B04}, {0x80197FB7, 0x80050F50}, {0x80197FC5, 0x800534E0},
    {0x80197FD9, 0x80049638}, {0x80197FEF, 0x80052798}, {0x80198005, 0x800456B0},
    {0x80197910, 0x8004FADC}, {0x80198012, 0x8005E180},
};
constexpr int kModeParams = 7;   // its line carries two numbers and two words
constexpr int kModeOptions = 8;  // its line goes to boot_options_parse

void serve_home_request(Ctx* c) {
  if (R32(kHomeRequest) == 1) {
    call(c, kHomeMenuRun, R32(kHomeMenuObject));
    W32(kHomeRequest, 0);
  }
}

void read_mode_params(Ctx* c, uint32_t line, uint32_t word_a, uint32_t word_b) {
  W8(word_a, 0);
  W8(word_b, 0);
  c->r[3] = line;
  c->r[4] = 0x8019787D;
  c->r[5] = kModeNumberA;
  c->r[6] = kModeNumberB;
  c->r[7] = word_a;
  c->r[8] = word_b;
  set_cr_bit(c, 6, false);
  hle_scan_string_formatted(c);
  hle_string_map_case_in_place_b(word_a);
  hle_string_map_case_in_place_b(word_b);
  W8(kModeSwitchA, hle_strncmp(word_a, 0x8019789C, 2) != 0 ? 1 : 0);
  W8(kModeSwitchB, hle_strncmp(word_b, 0x801978A2, 2) == 0 ? 1 : 0);
}

// Per-player Home, pause and pointer-level handling of one frame.
void serve_players(Ctx* c) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t ctrl = kControllerRecords + 32 * i;
    const uint32_t player = kPlayerTable + 1376 * i;
    const uint32_t level = kPointerLevels + 4 * i;
    if (R32(ctrl) != 1) continue;
    const uint32_t scene = R32(kSceneIndex);
    const uint32_t play_state = R32(kPlaySceneState);
    const uint32_t trigger = R32(ctrl + 20);
    if (R32(ctrl + 24) != 0) {
      bool stamp_only = scene == 4 || scene == 6 || scene == 7 || scene == 8 ||
                        play_state == 5 || play_state == 6;
      if (stamp_only) call(c, kPlayerActivityStamp);
      else call(c, kHomeMenuRun, R32(kHomeMenuObject));
      W32(ctrl + 24, 0);
      return;
    }
    if ((trigger & 0x200) && R32(player + 0x18) == 1 && scene == 5 && R32(kPauseRefused) == 0 &&
        play_state == 0) {
      call(c, kPauseOverlayRun, R32(kPauseOverlayBlock));
      return;
    }
    if ((trigger & 0x40) && R32(player + 0x18) != 0) {
      if (RS32(level) < 4) W32(level, R32(level) + 1);
      call(c, kRemotePointerUpdate, i);
    } else if ((trigger & 0x80) && R32(player + 0x18) != 0) {
      if (RS32(level) > 0) W32(level, R32(level) - 1);
      call(c, kRemotePointerUpdate, i);
    }
  }
}
}  // namespace

GUEST_FN(8005D70C, 2676, flow::main) {
  GuestFrame frame(c, 128 + 32 + 32);
  const uint32_t line = frame.at(0);
  const uint32_t word_a = frame.at(128), word_b = frame.at(160);

  hle_OSInit();
  call(c, kGameStartup);
  call(c, kMemset, kPhaseTiming, 0u, 40u);
  call(c, kBootFileRead, kBootFileName);
  uint32_t step = 0;

  for (;;) {
    call(c, kBootFileNextLine, line);
    const uint32_t len = call<uint32_t>(c, kStrlen, line);
    if (len == 0) break;  // the script is over
    call_variadic(c, kDebugPrint, 0x80197E9Bu, line);
    int chosen = -1;
    for (int m = 0; m < 17 && chosen < 0; ++m) {
      const uint32_t name_len = call<uint32_t>(c, kStrlen, kRunModes[m].name);
      if (hle_strncmp(line, kRunModes[m].name, len < name_len ? len : name_len) == 0) chosen = m;
    }
    if (chosen < 0) {
      call_variadic(c, kDebugPrint, 0x8019801Au, line);
      call(c, kAssertFail, 0u, 0x80198034u, 0x80197E2Du, 942u);
    } else {
      step = kRunModes[chosen].step;
      if (chosen == kModeParams) read_mode_params(c, line, word_a, word_b);
      else if (chosen == kModeOptions) call(c, kBootOptionsParse, line);
    }

    for (;;) {  // the frame loop of the chosen mode
      double ft = call<double>(c, kFrameTimerStep, kFrameTimer);
      const double limit = RF64(kFrameTimeLimit);
      if (ft > limit) ft = limit;
      const float frame_time = float(ft);
      call(c, kInputUpdate);
      call(c, kRemoteRumbleUpdate, float(RF64(kRumbleTime)));
      serve_players(c);

      while (R32(kMessageWait) != 0) {
        sleep_ms(c, 100);
        irq_check(c);
      }
      while (R32(kDriveState) > 2) {
        sleep_us(c, 50);
        call(c, kFrameEndResetCheck);
        W32(kDriveState, hle_dvd_drive_state_query());
        serve_home_request(c);
        irq_check(c);
      }
      while (R32(kControllerNotice) != 0 || RS32(kHomeMenuActive) > 0 || R32(kSecondNotice) != 0) {
        sleep_us(c, 50);
        call(c, kFrameEndResetCheck);
        serve_home_request(c);
        irq_check(c);
      }

      c->f[1][0] = c->f[1][1] = frame_time;
      c->lr = c->pc;
      dispatch(c, step);
      if (c->r[3] == 0) break;  // the mode is over: read the next line
      call(c, kVideoFrameCountNext);
      W32(kFrameParity, R32(kFrameParity) == 0 ? 1 : 0);
      irq_check(c);
    }
    irq_check(c);  // back to the next line: modes may end on their first frame, line after line
  }
  c->r[3] = 0;
}

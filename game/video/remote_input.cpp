// Remote input: the remote libraries' start-up, the once-per-frame read of both players' remotes
// into the controller records, the pointer tuning and the low-battery report.
#include "game/video/remote_input.h"

#include <cmath>

#include "game/flow/frontend_mode.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/pause_overlay.h"
#include "game/play/players.h"
#include "game/system/memory.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/kpad/kpad.h"
#include "sdk/os/os.h"
#include "sdk/wpad/wpad.h"

using namespace video;

namespace {
namespace ctl = controller_record;
namespace st = kpad::status;

constexpr int32_t kRemoteHeap = 15;
constexpr uint32_t kInfoPeriodSeconds = 5, kLostSleepMs = 5;

// The state word of the front end's current screen: the lost-remote hold and the low-battery
// report wait while it is 0 or 2.
bool screen_allows_notices() {
  namespace ms = frontend::menu_screen_record;
  const uint32_t screen =
      frontend::kMenuScreenTable + ms::kSize * uint32_t(RS32(flow::kMenuCurrentScreen));
  const int32_t state = RS32(screen + ms::kScreenKind);
  return state != 0 && state != 2;
}

uint32_t ticks_per_second() { return R32(boot::kBusClockWord) / 4; }

int64_t info_time() {
  return int64_t(uint64_t(R32(kRemoteInfoTime)) << 32 | R32(kRemoteInfoTime + 4));
}
void set_info_time(int64_t t) {
  W32(kRemoteInfoTime, uint32_t(uint64_t(t) >> 32));
  W32(kRemoteInfoTime + 4, uint32_t(t));
}
// More than five seconds since the last information round (signed 64-bit comparison).
bool info_due(Ctx* c) {
  return os::OSGetTime(c) - info_time() > int64_t(kInfoPeriodSeconds * ticks_per_second());
}

// The remote's bits in the order the game tests them, with the game bit each gives.
constexpr uint32_t kButtonMap[][2] = {
    {kRemoteA, kGameButtonA},         {kRemoteB, kGameButtonB},
    {kRemoteRight, kGameButtonRight}, {kRemoteUp, kGameButtonUp},
    {kRemoteLeft, kGameButtonLeft},   {kRemoteDown, kGameButtonDown},
    {kRemotePlus, kGameButtonPlus},   {kRemoteMinus, kGameButtonMinus},
    {kRemoteOne, kGameButtonOne},     {kRemoteTwo, kGameButtonTwo},
    {kRemoteC, kGameButtonC},         {kRemoteZ, kGameButtonZ},
};
uint32_t game_bits(uint32_t remote) {
  uint32_t bits = 0;
  for (const auto& m : kButtonMap)
    if (remote & m[0]) bits |= m[1];
  return bits;
}

// The sensor-bar geometry and the five pointer parameter calls of a channel; `level_value` is
// the first pair's second value.
void apply_tuning(uint32_t chan, uint32_t level_value) {
  hle_kpad_update_sensor_bar_geometry(chan);
  hle_kpad_set_param_pair_a(chan, RF32(kPointerPairAFirst), RF32(level_value));
  hle_kpad_set_param_pair_b(chan, RF32(kPointerPairFirst), RF32(kPointerLevel4));
  hle_kpad_set_param_pair_c(chan, RF32(kPointerPairFirst), RF32(kPointerLevel2));
  hle_kpad_set_param_pair_d(chan, RF32(kPointerPairFirst), RF32(kPointerLevel2));
  hle_kpad_set_scaled_params(chan, RF32(kPointerScaledFirst), RF32(kPointerScaledSecond));
}
constexpr uint32_t kLevelValues[5] = {kPointerLevel0, kPointerLevel1, kPointerLevel2,
                                      kPointerLevel3, kPointerLevel4};

// Copies a good read into the controller record.
void fill_record(Ctx* c, uint32_t rec, uint32_t status, uint32_t chan) {
  W32(rec + ctl::kConnected, 1);
  W32(rec + ctl::kPointerX, R32(status + st::kPointerX));
  W32(rec + ctl::kPointerY, R32(status + st::kPointerY));
  W32(rec + ctl::kPointerValid, uint32_t(int32_t(RS8(status + st::kPointerValid))));
  if (info_due(c))
    hle_WPADGetInfoAsync(chan, kRemoteInfoRecords + wpad::info::kSize * chan, remote_info_callback);
  W32(rec + ctl::kHeld, game_bits(R32(status + st::kHeld)));
  W32(rec + ctl::kPressed, game_bits(R32(status + st::kPressed)));
  W32(rec + ctl::kHome, R32(status + st::kPressed) & kRemoteHomeBit);
  const float accel_y = RF32(status + st::kAccel + 4);
  W32(rec + ctl::kShaken, std::fabs(accel_y) >= RF32(kShakeThreshold) ? 1 : 0);
}

// format_to_stream with one integer argument.
void print_int(Ctx* c, uint32_t format, int32_t v) {
  c->r[3] = format;
  c->r[4] = uint32_t(v);
  set_cr_bit(c, 6, false);
  hle_format_to_stream(c);
}
}  // namespace

GUEST_FN(8004491C, 36, video::remote_alloc) { c->r[3] = sys::mem_alloc(c, c->r[3], kRemoteHeap); }

GUEST_FN(80044940, 40, video::remote_free) {
  sys::mem_free(c, c->r[3], kRemoteHeap);
  c->r[3] = 1;
}

GUEST_FN(80044968, 140, video::remote_info_callback) {
  const uint32_t chan = c->r[3];
  // The library answers for channels 0-3 only; anything else would index past the flags.
  if (chan >= kControllerCount) return;
  const uint32_t info = kRemoteInfoRecords + wpad::info::kSize * chan;
  const uint32_t flag = kRemoteLowBatteryFlags + 4 * chan;
  if (R32(info + wpad::info::kLowBattery) == 1 && R32(flag) != 1 && screen_allows_notices()) {
    W32(flag, 1);
    W32(kLowBatteryPending, 1);
  }
}

GUEST_FN(800449F4, 600, video::remote_pointer_update) {
  const uint32_t player = c->r[3];
  const int32_t level = RS32(kPointerLevels + 4 * player);
  if (level < 0 || level > 4) return;
  apply_tuning(player, kLevelValues[level]);
}

GUEST_FN(80044C4C, 340, video::input_init) {
  hle_wpad_register_allocator(remote_alloc, remote_free);
  hle_WPADInit();
  hle_KPADInit();
  kpad::kpad_control_rumble(c);
  for (uint32_t n = 0; n < 2; ++n) {
    W8(kRemoteMotorState + n, 0);
    apply_tuning(n, kPointerLevel2);
  }
  set_info_time(os::OSGetTime(c));
  GuestFrame fr(c, 8);
  // A remote on the second channel while the first is empty is dropped so that pairing
  // starts again.
  if (hle_WPADProbe(0, fr.at()) == kRemoteNone && hle_WPADProbe(1, fr.at()) != kRemoteNone) {
    hle_WPADDisconnect(0);
    hle_WPADDisconnect(1);
    hle_wpad_start_simple_sync();
  }
  c->r[3] = 1;
}

GUEST_FN(80044DA0, 1680, video::input_update) {
  // The channel table is copied on every call; the probe's device type goes after it.
  GuestFrame fr(c, 24);
  const uint32_t channels = fr.at(0), type = fr.at(16);
  for (uint32_t n = 0; n < 4; ++n) W32(channels + 4 * n, R32(kRemoteChannelTable + 4 * n));

  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t chan = R32(channels + 4 * i);
    const uint32_t rec = kControllerRecords + ctl::kSize * i;
    const uint32_t status = kRemoteStatusRecords + st::kSize * i;
    const int32_t g = hle_WPADProbe(chan, type);

    // A remote that vanished while its player plays: hold the record (still connected, no
    // buttons) and name the player for the background thread.
    const int32_t player_state = RS32(play::player(i) + play::player_record::kState);
    if (g == kRemoteNone && RS32(rec + ctl::kConnected) == 1 && screen_allows_notices() &&
        (player_state == 1 || player_state == 2) && RS32(frontend::kPauseBlocked) == 0) {
      os::OSSleepTicks(c, int64_t(ticks_per_second() / 1000 * kLostSleepMs));
      W32(rec + ctl::kHome, 0);
      W32(rec + ctl::kHeld, 0);
      W32(rec + ctl::kPressed, 0);
      W32(rec + ctl::kShaken, 0);
      W32(kRemoteLostPlayer, i + 1);
      continue;
    }
    if (RS32(kRemoteLostPlayer) == int32_t(i + 1)) {
      if (g == kRemoteNone) {
        W32(rec + ctl::kConnected, 0);
        continue;
      }
      W32(kRemoteLostPlayer, 0);
    }
    if (g != kRemoteReady) {
      if (g == kRemoteNone) W32(rec + ctl::kConnected, 0);
      continue;  // busy: the record keeps its last values
    }
    if (R32(type) == kRemoteDevNone) {
      W32(rec + ctl::kConnected, 0);
      continue;
    }
    hle_KPADRead(chan, status, 1);
    if (R8(status + st::kDeviceType) == kRemoteDevNone) {
      W32(rec + ctl::kConnected, 0);
      continue;
    }
    const int32_t error = RS8(status + st::kError);
    switch (error) {
      case 0:
        fill_record(c, rec, status, chan);
        break;
      case -1:
        W32(rec + ctl::kConnected, 0);
        break;
      case -2:
      case -3:
      case -4:
      case -7:
        break;  // a busy or late read: the record keeps its last values
      default:
        print_int(c, kReadErrorFormat, error);
        break;
    }
  }

  // Extra remotes on slots 2 and 3 are dropped, and no Home request counts this frame.
  for (uint32_t n = 2; n < 4; ++n) {
    if (hle_WPADProbe(R32(channels + 4 * n), type) == kRemoteNone) continue;
    hle_WPADDisconnect(n);
    for (uint32_t k = 0; k < kControllerCount; ++k)
      W32(kControllerRecords + ctl::kSize * k + ctl::kHome, 0);
  }
  if (info_due(c)) set_info_time(os::OSGetTime(c));
}

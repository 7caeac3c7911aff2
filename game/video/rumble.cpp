// The remote motor wrappers: one motor or all of them switched through the remote library,
// and a stop time per player so that a pulse started here ends by itself when
// remote_rumble_update (once per frame, with the game clock) reaches it.
#include "game/video/rumble.h"

#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/wpad/wpad.h"

namespace {
namespace rr = video::remote_rumble_record;
constexpr uint32_t kMotorOff = 0, kMotorOn = 1;
constexpr uint32_t kChannels = 4;

uint32_t rumble_record(uint32_t player) { return video::kRemoteRumbleRecords + rr::kSize * player; }
}  // namespace

// The menus switch motors themselves: no stop time is kept.
GUEST_FN(80045430, 76, video::remote_rumble_set_b) {
  const uint32_t player = c->r[3];
  hle_WPADControlMotor(player, c->r[4] != 0 ? kMotorOn : kMotorOff);
  c->r[3] = R8(video::kRemoteMotorState + player);
}

GUEST_FN(8004547C, 76, video::remote_rumble_set) {
  const uint32_t player = c->r[3];
  const float end = float(c->f[1][0]) + float(c->f[2][0]);
  WF32(rumble_record(player) + rr::kEndTime, end);
  W8(rumble_record(player) + rr::kRunning, 1);
  hle_WPADControlMotor(player, kMotorOn);
}

GUEST_FN(800454C8, 148, video::remote_rumble_update) {
  const float now = float(c->f[1][0]);
  for (uint32_t player = 0; player < 2; ++player) {
    const uint32_t rec = rumble_record(player);
    // A pulse whose end lies ahead, or an unordered comparison, keeps running.
    if (R8(rec + rr::kRunning) == 1 && now >= RF32(rec + rr::kEndTime)) {
      W8(rec + rr::kRunning, 0);
      hle_WPADControlMotor(player, kMotorOff);
    }
  }
}

GUEST_FN(8004555C, 68, video::remote_rumble_stop) {
  for (uint32_t channel = 0; channel < kChannels; ++channel)
    hle_WPADControlMotor(channel, kMotorOff);
}

GUEST_FN(800455A0, 36, video::remote_rumble_stop_b) { hle_WPADControlMotor(c->r[3], kMotorOff); }

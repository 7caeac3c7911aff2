// The aim input module: once per frame each player's aim record (player_aim_records) follows
// the source chosen for that player: the remote (through its controller record), the pointer
// block with the extra keys, or the arrow-style keys; or, in the automatic mode, record 0 is
// moved and fired on a timer.
//
// Trigger states are edge-coded through the record's byte +8: the first update with the
// trigger down reports 1 (pulled), later ones 2 (held), the first one with it up 0.
#include "game/video/aim_input.h"

#include "game/flow/game_mode.h"
#include "game/flow/view_setup.h"
#include "game/play/player_start.h"
#include "game/scenes/play_scene_update.h"
#include "game/system/clock.h"
#include "game/text/screen_text.h"
#include "game/video/aim_auto.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace ar = video::aim_record;
namespace cr = video::controller_record;

// The automatic aiming pulls the trigger every kAutoPullInterval seconds of game time and
// holds it kAutoPullHold seconds.
constexpr double kAutoPullInterval = 1.0, kAutoPullHold = 0.2;

// The scene in which the start combination starts a player, and the play state it needs.
constexpr int32_t kStartScene = 5, kStartPlayState = 0;

// The float's truncation toward zero, saturating, as the guest converts.

// v limited to 0 .. the view extent's truncation.
int32_t clamp_to_view(const Ctx* c, int32_t v, uint32_t extent) {
  if (v < 0) return 0;
  int32_t hi = fctiwz(c, RF32(extent));
  return v > hi ? hi : v;
}

// The edge-coded trigger: pulled, then held (or pulled again with rapid fire) while down.
void trigger_down(uint32_t rec, bool rapid_fire) {
  bool was_down = R8(rec + ar::kTriggerWasDown) == 1;
  W32(rec + ar::kTrigger,
      uint32_t(was_down && !rapid_fire ? video::kTriggerHeld : video::kTriggerPulled));
  W8(rec + ar::kTriggerWasDown, 1);
}
void trigger_up(uint32_t rec) {
  W8(rec + ar::kTriggerWasDown, 0);
  W32(rec + ar::kTrigger, uint32_t(video::kTriggerUp));
}
void trigger_from(uint32_t rec, bool down) {
  if (down)
    trigger_down(rec, false);
  else
    trigger_up(rec);
}

// The coordinate in pixels of a pointer coordinate: limited to the pointer range, moved and
// scaled onto the view extent (in double, as the image's constants are), truncated.
int32_t pointer_pixel(const Ctx* c, float v, uint32_t extent) {
  float lo = K(video::kImgPointerLow), hi = K(video::kImgPointerHigh);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  double scaled = (double(v) + RF64(video::kImgPointerOffset)) * RF64(video::kImgPointerScale) *
                  double(RF32(extent));
  return fctiwz(c, scaled);
}

// A random coordinate inside an extent of `size` pixels (0 when the extent is empty).
int32_t random_within(Ctx* c, uint32_t size_word) {
  int32_t r = crt::rand(c) & 0x7FFF;
  int32_t size = RS32(size_word);
  return size != 0 ? r % size : 0;
}
}  // namespace

GUEST_FN(80033700, 100, video::aim_input_init) {
  for (uint32_t i = 0; i < 2; ++i) {
    W8(video::aim(i) + ar::kTriggerWasDown, 0);
    W32(video::aim(i) + ar::kTrigger, 0);
  }
  W32(video::kAimInputSource, uint32_t(video::kSourceRemote0));
  W32(video::kAimInputSource + 4, uint32_t(video::kSourceRemote1));
  W32(video::kAimInputEnabled, 1);
  c->r[3] = 1;
}

// Record 0 is aimed at a random point of the view and pulled for a moment once per interval,
// while a notice says so on screen.
GUEST_FN(80033764, 1156, video::aim_input_auto_step) {
  text::screen_printf(c, 0u, 0xFFFFFFFFu, 1u, video::kAimAutoFormat,
                      K(video::kImgAutoTextX) * RF32(flow::kViewWidth), K(video::kImgAutoTextY),
                      K(video::kImgPointerHigh), K(video::kImgAutoTextTime));
  const double now = sys::clock_ticks_to_time(c);
  const uint32_t rec = video::aim(0);
  if (R8(video::kAimAutoPulling) != 0 && now >= RF64(video::kAimAutoPullEnd)) {
    W32(rec + ar::kTrigger, 0);
    W32(rec + ar::kRequest, 0);
    W32(rec + ar::kRequestB, 0);
    W8(video::kAimAutoPulling, 0);
  }
  if (now >= RF64(video::kAimAutoNextPull)) {
    W32(rec + ar::kX, uint32_t(random_within(c, flow::kViewWidthPx)));
    W32(rec + ar::kY, uint32_t(random_within(c, flow::kViewHeightPx)));
    W32(rec + ar::kTrigger, uint32_t(video::kTriggerPulled));
    W8(video::kAimAutoPulling, 1);
    WF64(video::kAimAutoPullEnd, now + kAutoPullHold);
    WF64(video::kAimAutoNextPull, now + kAutoPullInterval);
  }
}

GUEST_FN(80033BE8, 284, video::aim_input_update) {
  if (R8(video::kAimTimerMode) != 1) sys::clock_now(c, video::kAimInputTimer);
  if (R8(video::kAimAutoMode) != 0) {
    video::aim_input_auto_step(c);
    return;
  }
  if (R32(video::kAimInputEnabled) == 0) return;
  const float dt = float(sys::frame_timer_step(c, video::kAimInputTimer));
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t rec = video::aim(i);
    const int32_t source = RS32(video::kAimInputSource + 4 * i);
    switch (source) {
      case video::kSourceRemote0:
      case video::kSourceRemote1:
        video::aim_input_from_remote(c, rec, uint32_t(source - video::kSourceRemote0), dt);
        break;
      case video::kSourcePointerKeys:
      case video::kSourcePointerKeysB:
        video::aim_input_from_pointer_keys(c, rec, dt);
        break;
      case video::kSourceKeys:
        video::aim_input_from_keys(c, rec, dt);
        break;
      default:
        break;
    }
  }
}

GUEST_FN(80033D04, 488, video::aim_input_from_pointer_keys) {
  const uint32_t rec = c->r[3];
  int32_t x, y;
  if (R8(video::kAimPointerAbsolute) == 0) {
    x = int32_t(R32(rec + ar::kX) + uint32_t(fctiwz(c, RF32(video::kPointerInputMotion))));
    y = int32_t(R32(rec + ar::kY) + uint32_t(fctiwz(c, RF32(video::kPointerInputMotion + 4))));
  } else {
    x = fctiwz(c, RF32(video::kPointerInputPosition));
    y = fctiwz(c, RF32(video::kPointerInputPosition + 4));
  }
  W32(rec + ar::kX, uint32_t(clamp_to_view(c, x, flow::kViewWidth)));
  W32(rec + ar::kY, uint32_t(clamp_to_view(c, y, flow::kViewHeight)));
  trigger_from(rec, video::key_is_held(c, video::kKeyPointerTrigger) != 0);
  video::key_was_pressed(c, video::kKeyPointerOther);  // only its pressed bit is cleared
  const uint32_t request = video::key_was_pressed(c, video::kKeyPointerRequest) != 0 ? 1 : 0;
  W32(rec + ar::kRequestB, request);
  W32(rec + ar::kRequest, request);
}

GUEST_FN(80033EEC, 468, video::aim_input_from_keys) {
  const uint32_t rec = c->r[3];
  uint32_t x = R32(rec + ar::kX), y = R32(rec + ar::kY);
  if (video::key_is_held(c, video::kKeyUp)) y -= 20;
  if (video::key_is_held(c, video::kKeyDown)) y += 20;
  if (video::key_is_held(c, video::kKeyLeft)) x -= 20;
  if (video::key_is_held(c, video::kKeyRight)) x += 20;
  W32(rec + ar::kX, uint32_t(clamp_to_view(c, int32_t(x), flow::kViewWidth)));
  W32(rec + ar::kY, uint32_t(clamp_to_view(c, int32_t(y), flow::kViewHeight)));
  W32(rec + ar::kRequest, video::key_is_held(c, video::kKeyRequest) != 0 ? 1 : 0);
  trigger_from(rec, video::key_is_held(c, video::kKeyTrigger) != 0);
  W32(rec + ar::kRequestB, video::key_was_pressed(c, video::kKeyRequestB) != 0 ? 1 : 0);
}

GUEST_FN(800340C0, 984, video::aim_input_from_remote) {
  const uint32_t rec = c->r[3], remote = c->r[4];
  const uint32_t ctl = video::kControllerRecords + cr::kSize * remote;
  if (R32(ctl + cr::kConnected) == 0) return;
  W32(rec + ar::kX,
      uint32_t(clamp_to_view(c, pointer_pixel(c, RF32(ctl + cr::kPointerX), flow::kViewWidth),
                             flow::kViewWidth)));
  W32(rec + ar::kY,
      uint32_t(clamp_to_view(c, pointer_pixel(c, RF32(ctl + cr::kPointerY), flow::kViewHeight),
                             flow::kViewHeight)));
  const bool off_screen = RS32(ctl + cr::kPointerValid) <= 0;  // 0, or the top bit set
  const uint32_t held = R32(ctl + cr::kHeld);
  const bool rapid_fire = R32(video::kAimRapidFire) != 0;
  const uint32_t latch = video::kAimStartLatch + 4 * remote;

  // The start combination (A and B, or C and Z) fires no shot; it starts the player once per
  // press while the current scene is 5 and the play state 0.
  if ((held & 0x3) == 0x3 || (held & 0x1800) == 0x1800) {
    if (R8(rec + ar::kTriggerWasDown) == 1 && !rapid_fire)
      W32(rec + ar::kTrigger, uint32_t(video::kTriggerHeld));
    if (R32(latch) == 0 && RS32(flow::kCurrentScene) == kStartScene &&
        RS32(scenes::kPlayState) == kStartPlayState) {
      W32(latch, 1);
      play::player_start(c, remote);
    }
    return;
  }
  W32(latch, 0);

  switch (R32(video::kAimButtonLayout)) {
    case 0:
      if ((held & R32(video::kAimTriggerMask)) != 0) {
        if (off_screen) {  // a pull with the pointer off the screen is a request, not a shot
          W32(rec + ar::kRequest, 1);
          W32(rec + ar::kTrigger, 0);
        } else {
          W32(rec + ar::kRequest, 0);
          trigger_down(rec, rapid_fire);
        }
      } else {
        W32(rec + ar::kRequest, 0);
        trigger_up(rec);
      }
      if (R32(ctl + cr::kShaken) != 0) {
        W32(rec + ar::kRequest, 1);
        W32(rec + ar::kTrigger, 0);
      }
      break;
    case 1:
      trigger_from(rec, (held & 0x7FF) != 0);
      W32(rec + ar::kRequest, (held & 0x1800) != 0 ? 1 : 0);
      break;
    case 2:
      trigger_from(rec, (held & 0x2) != 0);
      W32(rec + ar::kRequest, (held & 0x1) != 0 ? 1 : 0);
      break;
    default:
      break;
  }
}

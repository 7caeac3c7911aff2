// The per-player HUD update: the end cues of a spent element, the firing of the shown element
// with its handler, and the return to element 1 when the countdown is used up.
#include "game/play/hud_update.h"

#include "game/flow/game_mode.h"
#include "game/play/hud_items.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/sound/sound_facade.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace play;

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;

void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, kHudCueBank, name); }

// A rand draw scaled to a unit.
float unit_draw(Ctx* c) { return float(crt::rand(c) & 0x7FFF) * K(kImgHudDrawScale); }

// Throws one item from the left- or right-hand start column (moved on by dx): sideways at the
// first draw's speed (toward the middle when mirrored), upward at the lift plus the second
// draw's speed, spinning by the difference of the draws.
void throw_item(Ctx* c, uint32_t kind, bool mirrored, bool right, float u1, float u2, float dx) {
  const float speed = K(kImgHudThrowSpeed);
  const float x = (right ? K(kImgHudThrowRight) : K(kImgHudThrowLeft)) + dx;
  const float vx = mirrored ? -(u1 * speed) : u1 * speed;
  const float vy = -(K(kImgHudThrowLift) + u2 * speed);
  hud_item_add(c, kind, uint8_t(mirrored ? 1 : 0), x, K(kImgHudThrowRow), vx, vy, K(kImgHudRest),
               (u1 - u2) * speed);
}

// The tally of the second and eighth handlers, kept only for the two pointer sources; a spent
// tally in scene 5 restarts from element 2's value (less `less`) and raises the scene's flag.
void tally_step(uint32_t slot, uint32_t player, int32_t less) {
  const int32_t source = int32_t(R32(video::kAimInputSource + 4 * player));
  if ((source != 64 && source != 65) || R32(kHudElements) == 0) return;
  const int32_t value = int32_t(R32(R32(kHudElements) + 2 * he::kSize + he::kValueI));
  const uint16_t tally = R16(slot + hs::kTally);
  if (tally != 0 && int32_t(tally) <= value) {
    W16(slot + hs::kTally, uint16_t(tally - 1));
  } else if (int32_t(R32(flow::kCurrentScene)) == 5) {
    W16(slot + hs::kTally, uint16_t(value - less));
    W8(flow::kFadeRequest, 1);
  } else {
    W16(slot + hs::kTally, uint16_t(tally - 1));
  }
}
}  // namespace

GUEST_FN(800B29EC, 2192, play::hud_player_update) {
  const uint32_t slot = c->r[3];
  const uint8_t state = uint8_t(c->r[4]);
  const uint32_t player = c->r[5];
  c->r[3] = 0;
  if (slot == 0 || state == 0) return;
  const int32_t number = int32_t(R32(slot + hs::kNumber));
  if (number < 1 || number > 8) return;
  const float rest = K(kImgHudRest);
  const uint32_t flags = R32(slot + hs::kFlags);
  const float timer = RF32(slot + hs::kTimer);
  if (R32(slot + hs::kCountdown) == 0) {
    if ((number == 1 || number == 3) && state == 1) {
      cue(c, number == 1 ? kHudCueEnd : kHudCueEnd3);
      c->r[3] = kHudResultEndCue;
    } else if (number == 2 && (state == 1 || timer == rest)) {
      cue(c, kHudCueEnd);
      W32(slot + hs::kTimer, R32(slot + hs::kTimerReload));
      c->r[3] = kHudResultEndCue;
    }
    return;
  }
  const bool repeat = (flags & he::kFlagRepeat) != 0;
  const bool fires = state == 2 ? repeat && timer <= rest : !repeat || timer <= rest;
  if (!fires) return;
  const uint32_t result = flags & kHudResultFlagsMask;
  W32(slot + hs::kCountdown, R32(slot + hs::kCountdown) - 1);
  if (repeat) W32(slot + hs::kTimer, R32(slot + hs::kTimerReload));
  const int32_t countdown = int32_t(R32(slot + hs::kCountdown));
  const uint32_t handler = R32(kHudHandlerTable + 4 * uint32_t(number));
  switch (handler) {
    case 0x800B2BF8: {
      cue(c, kHudCueThrow0);
      const float u1 = unit_draw(c), u2 = unit_draw(c);
      throw_item(c, 0, u1 > u2, player != 0, u1, u2, 0.0f);
      break;
    }
    case 0x800B2D08: {
      tally_step(slot, player, 1);
      cue(c, kHudCueThrow1);
      const float u1 = unit_draw(c), u2 = unit_draw(c);
      const float dx = float(countdown % 3) * K(kImgHudThrowSpeed);
      throw_item(c, 1, player != 0, player != 0, u1, u2, player != 0 ? -dx : dx);
      break;
    }
    case 0x800B2F04:
      W8(slot + hs::kLatched, 1);
      cue(c, kHudCueLatch);
      break;
    case 0x800B2F2C: {
      cue(c, kHudCueThrow2);
      const float u1 = unit_draw(c), u2 = unit_draw(c);
      const bool odd = (countdown & 1) != 0;
      throw_item(c, 2, odd, odd, u1, u2, 0.0f);
      break;
    }
    case 0x800B307C:
      cue(c, kHudCueThrow3);
      W8(slot + hs::kLatched, 1);
      throw_item(c, 3, player != 0, player != 0, 0.0f, 0.0f, 0.0f);
      break;
    case 0x800B3100:
      cue(c, kHudCuePlain);
      break;
    case 0x800B3120:
      W8(slot + hs::kLatched, 1);
      cue(c, kHudCueLatch2);
      break;
    case 0x800B3148:
      tally_step(slot, player, 0);
      if (state != 2) W32(slot + hs::kCountdown, uint32_t(countdown > 7 ? countdown - 7 : 0));
      W8(slot + hs::kLatched, 1);
      break;
    case 0x800B31F8:
      break;
    default:
      call<void>(c, handler, slot, uint32_t(state), player);
  }
  if (R32(slot + hs::kCountdown) == 0 && (R32(slot + hs::kFlags) & he::kFlagKeep) == 0)
    hud_trigger(c, slot, 1, 1, player);
  else
    W32(slot + hs::kFireTime, R32(kImgHudRest));
  c->r[3] = result;
}

// The HUD slot triggers: the re-trigger cue of an element that keeps its slot, and the switch
// of a slot to an element (with the element's movies attached to the player's movie textures).
#include "game/play/hud_slots.h"

#include "game/play/hud_layout.h"
#include "game/play/session_timeline.h"
#include "game/sound/sound_facade.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"

using namespace play;

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;

uint32_t media(uint32_t index) {
  return sys::kFrameAnimationTable + index * sys::media_record::kSize;
}
}  // namespace

GUEST_FN(800B327C, 160, play::hud_trigger_cue) {
  const uint32_t slot = c->r[3];
  if (slot == 0 || (R32(slot + hs::kFlags) & he::kFlagKeep) == 0) return;
  const bool third = R32(slot + hs::kNumber) == 3;
  sound::sound_play_cue(c, kHudCueBank, third ? kHudCueRetrigger3 : kHudCueRetrigger);
  W32(slot + hs::kCountdown, R32(slot + hs::kDuration));
  W32(slot + hs::kFireTime, R32(kImgHudFireStart));
  W8(slot + hs::kLatched, 0);
}

GUEST_FN(800B331C, 452, play::hud_trigger) {
  const uint32_t slot = c->r[3];
  const int32_t number = int32_t(c->r[4]);
  const uint8_t restart = uint8_t(c->r[5]);
  const uint32_t player = c->r[6];
  c->r[3] = 0;
  // Without a layout (its file missing or refused) there is no element to show.
  if (slot == 0 || number < 1 || number > 8 || R32(kHudElements) == 0) return;
  if (int32_t(R32(kConditionWord)) <= 0 && number >= 6) return;
  const uint32_t rec = R32(kHudElements) + uint32_t(number) * he::kSize;
  if (int32_t(R32(slot + hs::kNumber)) == number) {
    if (restart != 0) W32(slot + hs::kCountdown, R32(slot + hs::kDuration));
  } else {
    W32(slot + hs::kCountdown, R32(rec + he::kDuration));
    W32(slot + hs::kDuration, R32(rec + he::kDuration));
  }
  W32(slot + hs::kNumber, uint32_t(number));
  W32(slot + hs::kTimer, R32(kImgHudRest));
  W32(slot + hs::kTimerReload, R32(rec + he::kValueF));
  W32(slot + hs::kFlags, R32(rec + he::kFlags));
  W32(slot + hs::kFireTime, R32(kImgHudFireStart));
  W8(slot + hs::kLatched, 0);
  W32(slot + hs::kAge, R32(kImgHudRest));
  if ((R32(slot + hs::kFlags) & he::kFlagMovie) != 0) {
    const uint32_t pair = kHudMovieTextures + (player == 0 ? 0u : 8u);
    // Each movie goes to its own texture of the pair; either may be absent.
    const uint32_t movies[2] = {R32(rec + he::kMovieA), R32(rec + he::kMovieB)};
    for (uint32_t k = 0; k < 2; ++k) {
      if (int32_t(movies[k]) == -1) continue;
      sys::texture_attach_movie_checked(c, R32(pair + 4 * k), media(movies[k]), 0, 0);
    }
  }
  c->r[3] = 1;
}

// The rumble requests that gameplay makes when something hits: every player in play gets a
// fixed-length rumble pulse, and a request may start a view shake, which the per-frame step
// turns into random offsets of the viewport that shrink over the shake's duration.
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace sr = video::shake_request;

// One offset of the shake at scale x: (r Q - R) C x, r a random 15-bit number.
int32_t shake_offset(Ctx* c, float x) {
  const float r = float(crt::rand(c) & 0x7FFF);
  const float v = (r * K(video::kImgShakeRandomScale) - K(video::kImgRumblePulseLength)) *
                  K(video::kImgShakeOffsetScale) * x;
  return fctiwz(c, v);
}
}  // namespace

GUEST_FN(800A6054, 220, video::rumble_pulse) {
  const int32_t shake = int32_t(c->r[3]);
  const float amplitude = float(c->f[1][0]), duration = float(c->f[2][0]);
  for (uint32_t player = 0; player < 2; ++player) {
    const uint32_t rec = play::player(player);
    if (RS32(rec + play::player_record::kState) == play::player_record::kStateInPlay)
      video::remote_rumble_set(c, player,
                               float(RF64(flow::kGameRecord + flow::game_record::kRunTime)),
                               K(video::kImgRumblePulseLength));
  }
  W32(video::kShakeRequest + sr::kActive, uint32_t(shake));
  WF32(video::kShakeRequest + sr::kDuration, duration);
  W32(video::kShakeRequest + sr::kElapsed, R32(video::kImgShakeElapsedStart));
  WF32(video::kShakeRequest + sr::kAmplitude, amplitude);
}

GUEST_FN(800A6130, 384, video::rumble_pattern_step) {
  const uint32_t req = video::kShakeRequest;
  const float elapsed = RF32(req + sr::kElapsed) + float(c->f[1][0]);
  WF32(req + sr::kElapsed, elapsed);
  if (RS32(req + sr::kActive) != 1) return;
  const float duration = RF32(req + sr::kDuration);
  if (elapsed < duration && K(video::kImgShakeElapsedStart) < duration) {
    const float scale =
        (K(video::kImgShakeDecayBase) - elapsed / duration) * RF32(req + sr::kAmplitude);
    W32(flow::kViewOffsetX, uint32_t(shake_offset(c, scale)));
    W32(flow::kViewOffsetY, uint32_t(shake_offset(c, scale)));
    return;
  }
  W32(req + sr::kActive, 0);
  W32(flow::kViewOffsetX, 0);
  W32(flow::kViewOffsetY, 0);
}

GUEST_FN(800A62B0, 16, video::rumble_reset) { W32(video::kShakeRequest + sr::kActive, 0); }

// The procedural-effect reaction (0x800A30AC-0x800A32BB): its hit routine and the per-frame
// routine of its two chance bursts.
#include "game/behaviours/procedural_effect_hit.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/mesh/panel_shatter.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace pe = procedural_effect_object;

void put3(uint32_t a, float x, float y, float z) {
  WF32(a, x);
  WF32(a + 4, y);
  WF32(a + 8, z);
}
// One chance draw: a value in [0, 32767] times the pool's scale.
float chance(Ctx* c) { return float(crt::rand(c) & 0x7FFF) * K(kImgReactionRandomScale); }

// A burst of kind 8 beside the node (z moved by dz) along an unnormalised axis.
void burst(Ctx* c, uint32_t node, float dz, float axis_z, uint32_t count, float speed) {
  // Two packed vectors of 12 bytes fill the frame. The position is copied into it, so the offset
  // in z never moves the node itself.
  GuestFrame fr(c, 24);
  const uint32_t at = fr.at(0), axis = fr.at(12);
  const uint32_t pos = node + sn::kPosition;
  put3(at, RF32(pos), RF32(pos + 4), RF32(pos + 8) + dz);
  put3(axis, K(kImgReactionZero), K(kImgEffectAxisY), axis_z);
  effects::particle_spawn_cone_default(c, 8, 0, at, axis, count, speed, K(kImgBossBarLeft));
}
}  // namespace

// The incoming registers must reach procedural_effect_create untouched, so only the object is
// saved before that call. The clock and phase are written after it, so the values set here are the
// ones the first step finds. Clearing the hit routine keeps a second hit from restarting the
// sequence.
GUEST_FN(800A30AC, 88, behaviours::procedural_effect_hit) {
  const uint32_t object = c->r[6];
  mesh::procedural_effect_create.tail(c);
  W32(object + group_object::kStepRoutine, procedural_effect_step.addr);
  W32(object + group_object::kHitRoutine, 0);
  WF32(object + pe::kClock, K(kImgReactionZero));
  W8(object + pe::kPhase, kEffectFirstPending);
  c->r[3] = 0;
}

// Phase and clock together gate each burst. The second test reads the phase again, so one long
// frame that passes both times runs 0 to 1 to 2 in a single call, and the second burst can never
// come before the first has been decided.
GUEST_FN(800A3104, 440, behaviours::procedural_effect_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float t = RF32(object + pe::kClock) + float(c->f[1][0]);
  WF32(object + pe::kClock, t);
  if (t > K(kImgTumbleSpinBase) && R8(object + pe::kPhase) == kEffectFirstPending) {
    if (chance(c) < K(kImgReactionHalf))
      burst(c, node, -K(kImgSwingAmplitude), K(kImgRockAmplitude), 60u, K(kImgSecondSpinRate));
    // The phase advances whether or not the draw succeeded, so each burst gets a single draw
    // rather than one per frame.
    W8(object + pe::kPhase, kEffectSecondPending);
  }
  if (t > K(kImgFlightSpread) && R8(object + pe::kPhase) == kEffectSecondPending) {
    // This burst is offset in z by the same distance as the first, to the opposite side of the
    // node, with 20 particles instead of 60.
    if (chance(c) < K(kImgSecondBurstChance))
      burst(c, node, K(kImgSwingAmplitude), K(kImgTumbleLooseTipB), 20u, K(kImgReactionSparkSpeed));
    // The sequence is over: with the hit routine already cleared by the hit, the object has
    // neither routine left.
    W32(object + group_object::kStepRoutine, 0);
    W8(object + pe::kPhase, kEffectDone);
  }
}

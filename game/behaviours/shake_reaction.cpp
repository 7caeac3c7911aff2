// The shake (0x800A4314-0x800A4667).
#include "game/behaviours/shake_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector_ops.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace sk = shake_object;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
// The translation argument of the shake's turn: a vector of the game data.
constexpr uint32_t kShakeTurnOrigin = defs::kSubdefRangeValues;

// Unscaled, from 0 to 32767; the caller applies the random scale.
float urand(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }
}  // namespace

// Sets up the rest pose that shake_step starts from on each frame. The order matters: the mesh is
// swapped, the node is aimed with its position preserved, and only then is the matrix saved in the
// object.
GUEST_FN(800A4314, 380, behaviours::shake_hit) {
  const uint32_t node = c->r[3], a = c->r[4], b = c->r[5], object = c->r[6];
  GuestFrame fr(c, 32);
  const uint32_t kept = fr.at(16);
  W32(fr.at(0), kReactionSpawnPriority);
  defs::spawner_spawn(c, 1, kShakeSpawnName, node + sn::kWorldPosition, 0u, 0u, 0u, 255, 0u,
                      K(kImgFlightTime), K(kImgReactionOne), K(kImgReactionZero));
  effects::particle_spawn_cone_default(c, kShakeParticle, 0, a, b, 15, K(kImgReactionBurstSpeed),
                                       K(kImgBurstAngle));
  sound::sound_play_cue(c, kReactionCueBank, kShakeCue);
  W32(node + sn::kMesh, R32(object + group_object::kPartnerMesh));
  // The world position is kept across the aim and put back before the matrix is saved below, so
  // the node turns without changing place.
  sys::memcpy_flush(c, kept, node + sn::kWorldPosition, 12);
  math::mtx44_aim(c, node + sn::kMatrix, math::kImgUnitY, math::kImgTurnFixedAxis, math::kImgUnitY,
                  kViewAxis, 1);
  sys::memcpy_flush(c, node + sn::kWorldPosition, kept, 12);
  W32(object + group_object::kStepRoutine, shake_step.addr);
  W32(object + group_object::kHitRoutine, 0);
  WF32(object + sk::kClock, K(kImgReactionZero));
  // The 4-byte clock and this 64-byte matrix use up the 68 private bytes of the group object, so
  // more state would run into its hit routine word.
  sys::memcpy_flush(c, object + sk::kMatrix, node + sn::kMatrix, 64);
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
    sys::mem_free(c, shape, 4);
    // The word is cleared with the free so that the group's release, which also frees node shapes,
    // does not meet a stale pointer.
    W32(node + sn::kBlock, 0);
  }
  c->r[3] = 0;
}

GUEST_FN(800A4490, 472, behaviours::shake_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + sk::kClock) + dt;
  WF32(object + sk::kClock, t);
  // Each frame starts again from the saved pose, so the random turns and the rise below do not add
  // up over time.
  sys::memcpy_flush(c, node + sn::kMatrix, object + sk::kMatrix, 64);
  const float one = K(kImgReactionOne);
  if (t >= K(kImgFlightTime)) {
    // There is no early return: the turn below is still applied in this last call, and the node
    // keeps the resulting pose.
    W32(object + group_object::kStepRoutine, 0);
  } else if (t < one) {
    // The sine's argument grows with the square of t, so the bounces quicken, and the absolute
    // value keeps them on one side of the rest height. The factor one - t shrinks them: at t =
    // 0.25 a peak reaches 0.75 of the full rise, and at t = 1 nothing is left, so skipping this
    // branch from then on causes no jump.
    const float s =
        math::float_abs(c, math::trig_sin(c, (K(kImgShakeRate) * t + K(kImgBlastAngle)) * t));
    const uint32_t y = node + sn::kWorldPosition + 4;
    WF32(y, RF32(y) + s * (one - t) * K(kImgBossBarWidth));
  }
  // Strength of the random turn: 1 at t = 0, falling at first, and equal to kImgFlightSpread at t
  // = 1, where the other two terms cancel.
  const float g = one + (K(kImgFlightSpread) * t * t - t);
  GuestFrame fr(c, 80);
  const uint32_t turn = fr.at(0), angles = fr.at(64);
  // Each axis gets its own draw. The draws start at zero and are not centred on it, so within a
  // frame all three angles share the same sign.
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(angles + k, K(kImgWobbleStep) * (urand(c) * K(kImgReactionRandomScale) * g));
  math::mtx44_rotation_xyz(c, turn, kShakeTurnOrigin, angles);
  // The product is written over the node matrix that is also its last operand.
  math::mtx44_multiply(c, node + sn::kMatrix, turn, node + sn::kMatrix);
}

// Break-and-bob (0x800A32BC-0x800A3A17).
#include "game/behaviours/break_bob_reaction.h"

#include <cmath>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/play/session_timeline.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_states.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace bb = break_bob_object;
namespace ce = pools::candidate_entry;
// The hit measures its push direction from this point, so the break effect depends on where the
// main camera stands and not on who made the hit.
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;

// spawner_spawn of a definition as the reactions spawn: full brightness, priority 127 in the
// caller's stack word.
void spawn(Ctx* c, uint32_t name, uint32_t at, float size, float life) {
  GuestFrame fr(c, 8);
  W32(fr.at(0), kReactionSpawnPriority);
  defs::spawner_spawn(c, 1, name, at, 0u, 0u, 0u, 255, 0u, size, K(kImgReactionZero), life);
}
// These three states mean the break has happened. Zero and other values count as intact, so a new
// state for a broken object has to be added here too.
bool broken(int8_t s) {
  return s == kBreakBobBroken || s == kBreakBobSecondSpawn || s == kBreakBobDone;
}
// Follows the node's current mesh, so the result can change once break_bob_hit has put the partner
// in place.
float radius_of(uint32_t node) { return RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius); }
}  // namespace

// Marks the object broken, swaps in the partner mesh if it is not showing yet, then replaces the
// hit routine with break_bob_step, which plays the motion. A node that already shows its partner
// still gets the effects and the bobbing, but the result stays 0.
GUEST_FN(800A32BC, 1192, behaviours::break_bob_hit) {
  const uint32_t node = c->r[3], a = c->r[4], object = c->r[6], player = c->r[7];
  GuestFrame fr(c, 48);
  const uint32_t d = fr.at(0), p1 = fr.at(16), p2 = fr.at(32);
  math::vec3_sub(c, d, a, kViewPoint);
  math::vec3_normalize(c, d);
  math::vec3_scale(c, d, d, K(kImgReactionHalf));
  uint8_t result = 0;
  // Nothing in the object has been written yet, so a repeated hit neither restarts the clock nor
  // spawns again.
  if (broken(RS8(object + bb::kState))) {
    c->r[3] = 0;
    return;
  }
  const float zero = K(kImgReactionZero);
  WF32(object + bb::kClock, zero);
  WF32(object + bb::kPhase, zero);
  WF32(object + bb::kSwing, zero);
  W8(object + bb::kState, uint8_t(kBreakBobBroken));
  const uint32_t partner = R32(object + group_object::kPartnerMesh);
  if (R32(node + sn::kMesh) != partner) {
    const uint32_t own = R32(object + group_object::kOwnMesh);
    const uint32_t y = node + sn::kPosition + 4;
    // The empty branch keeps the height and stops the later names from being tried. A name that
    // matches none of the three keeps its height as well.
    if (pools::str_equal_nocase(c, own, kBreakBobMeshKeep) != 0) {
    } else if (pools::str_equal_nocase(c, own, kBreakBobMeshLowA) != 0) {
      WF32(y, RF32(y) - K(kImgWobbleAngle));
    } else if (pools::str_equal_nocase(c, own, kBreakBobMeshLowB) != 0) {
      WF32(y, RF32(y) - K(kImgWobbleStep));
    }
    W32(node + sn::kMesh, partner);
    const uint32_t at = node + sn::kWorldPosition;
    // The count is held in a local, so a pick made inside the loop cannot change how many records
    // are visited. This loop must finish before the closer query below, which fills the same
    // results.
    const int32_t near = pools::candidate_positions_collect(c, at, 0x02, 64, K(kImgBossBlastSize));
    // An aim may run a pick of its own: record k is read when the loop reaches it.
    for (int32_t k = 0; k < near; ++k) {
      const uint32_t rec = pools::kCandidateResults + ce::kSize * uint32_t(k);
      if (RS32(rec + ce::kSourceKind) == ce::kSourcePooled)
        pools::object_pool_b_aim(c, R32(pools::kPoolBObjects + 4 * R32(rec + ce::kIndex)), at);
      irq_check(c);
    }
    // The player is compared unsigned: -1 reads as 4294967295 and fails the test, so only players
    // 0 and 1 are reported.
    if (player <= 1) play::player_event_hub(c, player, near, 0);
    const int32_t close =
        pools::candidate_positions_collect(c, at, 0x01, 64, K(kImgBreakCloseRadius));
    if (player <= 1) play::player_event_hub(c, player, close, 0);
    result = 1;
  }
  W32(object + group_object::kHitRoutine, 0);
  W32(object + group_object::kStepRoutine, break_bob_step.addr);
  // Read after the swap, so the partner's radius sets the effect size and the height of the second
  // spawn point.
  const float radius = radius_of(node);
  const uint32_t pos = node + sn::kPosition;
  WF32(p1, RF32(pos));
  WF32(p1 + 4, RF32(pos + 4) + K(kImgWobbleStep));
  WF32(p1 + 8, RF32(pos + 8));
  // The vector d points from the camera to the hit point, so subtracting it brings the first spawn
  // point towards the viewer, in front of the object.
  for (uint32_t k = 0; k < 12; k += 4) WF32(p1 + k, RF32(p1 + k) - RF32(d + k));
  WF32(p2, RF32(pos));
  WF32(p2 + 4, RF32(pos + 4) + radius * K(kImgBreakSpawnHeight));
  WF32(p2 + 8, RF32(pos + 8));
  const float size = K(kImgFlightTime) * radius;
  if (RS32(play::kConditionWord) > 0) {
    spawn(c, kBreakBobSpawnRich, p1, size, K(kImgReactionZero));
    spawn(c, kReactionSpawnName, p2, size, K(kImgSpawnLife));
  } else {
    spawn(c, kBreakBobSpawnPlain, pos, size, K(kImgReactionZero));
  }
  effects::particle_spawn_cone_default(c, 7, 0, pos, kViewAxis, 10, K(kImgReactionBurstSpeed),
                                       K(kImgBlastAngle));
  effects::particle_spawn_cone_default(c, 7, 0, pos, math::kImgUnitY, 10, K(kImgWindowCloseA),
                                       K(kImgHopBurstAngle));
  sound::sound_play_cue(c, kReactionCueBank, kBreakBobCue);
  c->r[3] = result;
}

// Advances the clock and the state, then rebuilds the node's matrix from the clock and the two
// angles. The state runs from 2 to 3 at the second spawn and to 4 at the end.
GUEST_FN(800A3764, 692, behaviours::break_bob_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + bb::kClock) + dt;
  WF32(object + bb::kClock, t);
  const uint32_t pos = node + sn::kPosition;
  // This test comes before the end test so that one long frame passing both times still spawns:
  // the state goes 2, 3, 4 within a single call. Moving to state 3 keeps the spawn from repeating.
  if (t >= K(kImgBreakSecondSpawnTime) && RS8(object + bb::kState) == kBreakBobBroken) {
    const uint32_t name = RS32(play::kConditionWord) > 0 ? kBreakBobSpawnRich : kBreakBobSpawnPlain;
    spawn(c, name, pos, K(kImgFlightTime) * radius_of(node), K(kImgReactionZero));
    W8(object + bb::kState, uint8_t(kBreakBobSecondSpawn));
  }
  // Only the routine is removed here. The rest of the function still runs, so the object is left
  // in the pose computed for this last frame.
  if (t >= K(kImgFlightTime)) {
    W32(object + group_object::kStepRoutine, 0);
    const int8_t s = RS8(object + bb::kState);
    const bool ran = s == kBreakBobBroken || s == kBreakBobSecondSpawn;
    W8(object + bb::kState, ran ? uint8_t(kBreakBobDone) : 0);
  }
  // A factor that falls in a straight line with time and scales both the swing and the turn rate,
  // so the motion dies down.
  const float e = K(kImgReactionOne) - K(kImgReactionHalf) * t;
  WF32(object + bb::kSwing, e * K(kImgRockAmplitude) * math::trig_sin(c, t * K(kImgRockRate)));
  // The absolute value lifts the object on both sides of the swing, so it bobs twice for each full
  // rocking cycle.
  WF32(object + bb::kBob,
       K(kImgBobHeight) * std::fabs(math::trig_sin(c, RF32(object + bb::kSwing))));
  float phase = RF32(object + bb::kPhase) + e * K(kImgHopTurnRate);
  // A single subtraction is enough as long as one call adds less than a full turn. The increment
  // is per call; frame time enters only through e.
  if (phase >= K(kImgReactionFullTurn)) phase = phase - K(kImgReactionFullTurn);
  WF32(object + bb::kPhase, phase);
  const uint32_t mtx = node + sn::kMatrix;
  math::mtx44_identity(c, mtx);
  // The base height goes in before the rotation and is taken off the y again at the end, so both
  // places must use the same constant.
  WF32(mtx + 52, RF32(object + bb::kBob) + K(kImgBobBase));
  {
    GuestFrame fr(c, 96);
    const uint32_t r = fr.at(0), origin = fr.at(64), angles = fr.at(80);
    for (uint32_t k = 0; k < 12; k += 4) WF32(origin + k, 0.0f);
    WF32(angles, K(kImgReactionZero));
    WF32(angles + 4, phase);
    WF32(angles + 8, RF32(object + bb::kSwing));
    math::mtx44_rotation_xyz_ordered(c, r, origin, angles);
    math::mtx44_multiply(c, mtx, mtx, r);
  }
  const uint32_t row = node + sn::kWorldPosition;
  WF32(row, RF32(row) + RF32(pos));
  WF32(row + 4, RF32(row + 4) + (RF32(pos + 4) - K(kImgBobBase)));
  WF32(row + 8, RF32(row + 8) + RF32(pos + 8));
}

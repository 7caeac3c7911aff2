// The launch reaction (0x800A0C14-0x800A1667): the relaying and the bursting launch hits and the
// flight they install.
#include "game/behaviours/launch_reaction.h"

#include "game/behaviours/flight_motion.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/scoring.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace lo = launch_object;
namespace cr = pools::candidate_record;

// The mask keeps the low 15 bits, so the result runs from 0 to 32767. Each call moves the shared
// random sequence on, and one launch makes nine of them: three for each spin axis, then one each
// for x, y and z of the velocity.
float r15(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }

// The node i of the group's resource set.
uint32_t group_node(uint32_t set, uint32_t i) {
  // Does no range check; i must be below the set's node count.
  return R32(set + sys::resource_set::kElements) + sn::kSize * i;
}

// What both launch hits do after their cues: count, score from the fourth hit while the partner
// mesh shows, swap to the partner mesh and draw the spin and the velocity of a new launch.
void launch_count_and_aim(Ctx* c, uint32_t node, uint32_t object, int32_t player) {
  const uint32_t hits = R32(object + lo::kHits) + 1;
  W32(object + lo::kHits, hits);
  // The count already includes this hit: the third pays nothing, the fourth 4 * 1000 = 4000 and
  // the fifth 5000. The mesh test has to come before the swap below, or it would pass on every
  // hit.
  if (R32(node + sn::kMesh) == R32(object + group_object::kPartnerMesh) && hits > kLaunchFreeHits) {
    play::player_add_score(c, uint32_t(player), int32_t(hits) * kLaunchPointsPerHit, 0);
    text::popup_add(c, node + sn::kWorldPosition, kLaunchPopupText, player, 0, 0u, 0);
  }
  // An object without a partner holds its own mesh in this field, set by object_group_build, so
  // the store then changes nothing.
  W32(node + sn::kMesh, R32(object + group_object::kPartnerMesh));
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(object + lo::kAxis1 + k, K(kImgReactionRandomScale) * r15(c));
  math::vec3_normalize(c, object + lo::kAxis1);
  WF32(object + lo::kRate1, K(kImgFirstSpinRate));
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(object + lo::kAxis2 + k, K(kImgReactionRandomScale) * r15(c));
  math::vec3_normalize(c, object + lo::kAxis2);
  WF32(object + lo::kRate2, K(kImgSecondSpinRate));
  const uint32_t v = object + lo::kVelocity;
  // Direction from the viewpoint to the node, brought to the length kImgFlightTime. The same
  // constant ends the flight in launch_flight_step, so changing it alters both the speed and the
  // duration.
  math::vec3_sub(c, v, node + sn::kPosition, pools::kCameraPosition);
  math::vec3_normalize(c, v);
  math::vec3_scale(c, v, v, K(kImgFlightTime));
  WF32(v, RF32(v) + ((K(kImgFlightSpread) * r15(c)) * K(kImgReactionRandomScale) -
                     K(kImgFlightSpreadCentre)));
  // The height part is replaced, not added to, so the direction from the viewpoint only steers x
  // and z.
  WF32(v + 4, K(kImgLaunchLift) + r15(c) * K(kImgReactionRandomScale));
  // Flips the sign of the rate stored above; the second spin keeps its own.
  WF32(object + lo::kRate1, RF32(object + lo::kRate1) * K(kImgReactionMinusOne));
  WF32(v + 8, RF32(v + 8) + (K(kImgReactionRandomScale) * (K(kImgFlightSpread) * r15(c)) -
                             K(kImgFlightSpreadCentre)));
}

// Time and burst flag start over, so a hit in mid-flight begins a whole new flight. kHits is left
// alone because the score builds up across launches. From then on object_group_update calls the
// installed routine.
void launch_start(uint32_t object) {
  W32(object + group_object::kStepRoutine, launch_flight_step.addr);
  WF32(object + lo::kTime, K(kImgReactionZero));
  W32(object + lo::kBurstDone, 0);
}
}  // namespace

GUEST_FN(800A0C14, 992, behaviours::launch_hit_relay) {
  const uint32_t node = c->r[3], a = c->r[4], b = c->r[5], object = c->r[6];
  const int32_t player = int32_t(c->r[7]);
  const uint32_t d = c->r[8];
  // Compares the mesh shown at this moment, so it has to run before launch_count_and_aim swaps it.
  if (crt::strcmp(c, R32(node + sn::kMesh) + ms::kName, kLaunchRelaySource) == 0) {
    const uint32_t set = R32(R32(kObjectGroupManager) + object_group_manager::kResourceSet);
    for (int32_t i = 0; i < int32_t(R32(set + object_group_manager::kHeaderCount)); ++i) {
      const uint32_t other = R32(group_node(set, uint32_t(i)) + sn::kMesh);
      if (crt::strcmp(c, other + ms::kName, kLaunchRelayReceiver) == 0) {
        // A receiver takes a full hit, with its group tally and its own hit routine, from the same
        // point, vector and player. The nested call leaves its result in r3, so the arguments must
        // already be in locals.
        object_group_service(c, i, a, b, player, d);
      }
      irq_check(c);
    }
  }
  sound::sound_play_cue(c, kReactionCueBank, kToppleCue);
  launch_count_and_aim(c, node, object, player);
  launch_start(object);
  // object_group_service reports a 0 from a hit routine as its result 2.
  c->r[3] = 0;
}

GUEST_FN(800A0FF4, 1044, behaviours::launch_hit_burst) {
  const uint32_t node = c->r[3], object = c->r[6];
  const int32_t player = int32_t(c->r[7]);
  sound::sound_play_cue(c, kReactionCueBank, kCueLaunchBurstA);
  sound::sound_play_cue(c, kReactionCueBank, kCueLaunchBurstB);
  launch_count_and_aim(c, node, object, player);
  GuestFrame fr(c, 4 + 24);
  const uint32_t param = fr.at(0), p = fr.at(4), d = fr.at(16);
  const uint32_t pos = node + sn::kPosition;
  WF32(p, RF32(pos));
  WF32(p + 4, RF32(pos + 4) + K(kImgRockAmplitude));
  WF32(p + 8, RF32(pos + 8));
  W32(param, kReactionSpawnPriority);
  // Read after the swap, so the radius below is that of the partner mesh.
  const uint32_t mesh = R32(node + sn::kMesh);
  defs::spawner_spawn(c, 1, kReactionSpawnName, p, 0u, 0u, 0u, 255, 0u,
                      K(kImgSpawnSize) * RF32(mesh + ms::kRadius), K(kImgReactionZero),
                      K(kImgSpawnLife));
  // No x part and equal y and z parts give a direction halfway between those two axes.
  WF32(d, K(kImgReactionZero));
  WF32(d + 4, K(kImgReactionHalf));
  WF32(d + 8, K(kImgReactionHalf));
  math::vec3_normalize(c, d);
  // Points the cones to the side the object flies to, which needs the velocity already drawn by
  // launch_count_and_aim.
  if (RF32(object + lo::kVelocity + 8) < K(kImgReactionZero))
    WF32(d + 8, RF32(d + 8) * K(kImgReactionMinusOne));
  effects::particle_spawn_cone_default(c, 9, 0, pos, d, 60u, K(kImgReactionSparkSpeed),
                                       K(kImgReactionSparkAngle));
  effects::particle_spawn_cone_default(c, 6, 0, pos, d, 20u, K(kImgToppleDuration),
                                       K(kImgBossLabelY));
  launch_start(object);
  c->r[3] = 0;
}

GUEST_FN(800A1408, 608, behaviours::launch_flight_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + lo::kTime) + dt;
  WF32(object + lo::kTime, t);
  // The angles come from the whole flight time and are not added up frame by frame: at rate 2 and
  // time 1.5 the angle is 3.
  const float angle1 = t * RF32(object + lo::kRate1), angle2 = t * RF32(object + lo::kRate2);
  const uint32_t pos = node + sn::kPosition;
  flight_move(node, object + lo::kVelocity, dt);
  flight_turn(c, node, object + lo::kAxis1, angle1, object + lo::kAxis2, angle2);
  // Has to follow the move and the turn, so that the world shape matches this frame's pose.
  W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
  // The flag lets the burst out once per launch; the time test alone would pass again on each
  // later frame.
  if (t > K(kImgLateBurstTime) && R32(object + lo::kBurstDone) == 0) {
    effects::particle_spawn_cone_default(c, 6, 0, pos, math::kImgUnitY, 10u, K(kImgToppleDuration),
                                         K(kImgBossLabelY));
    W32(object + lo::kBurstDone, 1);
  }
  const uint32_t mesh = R32(node + sn::kMesh);
  const int8_t n = int8_t(pools::candidate_positions_collect(
      c, node + sn::kWorldPosition, kLaunchKnockMask, 0u, RF32(mesh + ms::kRadius)));
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t e = pools::kCandidateResults + cr::kSize * uint32_t(k);
    const int32_t j = int32_t(R32(e + cr::kIndex));
    const uint32_t set = R32(R32(kObjectGroupManager) + object_group_manager::kResourceSet);
    const uint32_t other = R32(group_node(set, uint32_t(j)) + sn::kMesh);
    if (pools::str_equal_nocase(c, other + ms::kName, kLaunchKnockPrefix) != 0) {
      // The knock takes the normal hit path with player -1 and the camera's axis as the hit
      // vector.
      object_group_service(c, j, e + cr::kPoint, pools::kCameraAxisZ, -1, 0u);
    }
    irq_check(c);
  }
  if (t > K(kImgFlightTime)) {
    sys::instance_detach(c, node);
    // Zero makes object_group_update pass the object over. The default step in its place would
    // attach the node again at its next refresh.
    W32(object + group_object::kStepRoutine, 0);
  }
}

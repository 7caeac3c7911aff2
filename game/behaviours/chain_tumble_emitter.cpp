// The chain tumble with an emitter (0x800A4C7C-0x800A523F).
#include "game/behaviours/chain_tumble_emitter.h"

#include <algorithm>

#include "game/behaviours/flight_motion.h"
#include "game/behaviours/launch_reaction.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/scoring.h"
#include "game/pools/candidates.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ct = launch_object;
namespace ce = pools::candidate_entry;
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
// The emitter's first parameter block: a vector of the game data.
constexpr uint32_t kEmitterOrigin = defs::kSubdefRangeValues;

// Keeps the low 15 bits, giving a whole number from 0 to 32767 that a float holds exactly.
float urand(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }
void add_f32(uint32_t a, float v) { WF32(a, RF32(a) + v); }
// Takes three random numbers, none negative, so the components all share one sign before
// normalizing.
void random_axis(Ctx* c, uint32_t axis) {
  const float unit = K(kImgReactionRandomScale);
  for (uint32_t k = 0; k < 12; k += 4) WF32(axis + k, unit * urand(c));
  math::vec3_normalize(c, axis);
}
}  // namespace

// Starts or restarts the tumble. Unlike the break-and-bob hit it leaves the hit routine in place,
// so the object can be struck again in flight and the hit count grows. It draws nine random
// numbers, three per axis and one per velocity component; changing their order changes the outcome
// for a given seed.
GUEST_FN(800A4C7C, 908, behaviours::chain_tumble_emitter_hit) {
  const uint32_t node = c->r[3], b = c->r[5], object = c->r[6], player = c->r[7];
  const uint32_t n = R32(object + ct::kHits) + 1;
  W32(object + ct::kHits, n);
  const uint32_t partner = R32(object + group_object::kPartnerMesh);
  // The mesh is compared before it is switched below. Scoring starts with the fourth hit, which
  // gives 4 * 1000 = 4000 points, and the fifth gives 5000.
  if (R32(node + sn::kMesh) == partner && n > 3) {
    play::player_add_score(c, player, int32_t(n * 1000), 0);
    if (player <= 1)
      text::popup_add(c, node + sn::kWorldPosition, kLaunchPopupText, int32_t(player), 0, 0, 0);
  }
  W32(node + sn::kMesh, partner);
  random_axis(c, object + ct::kAxis1);
  WF32(object + ct::kRate1, K(kImgFirstSpinRate));
  random_axis(c, object + ct::kAxis2);
  WF32(object + ct::kRate2, K(kImgSecondSpinRate));
  const uint32_t v = object + ct::kVelocity;
  math::vec3_sub(c, v, node + sn::kPosition, kViewPoint);
  math::vec3_normalize(c, v);
  // The same constant serves as launch speed here, as two emitter arguments and as the flight's
  // time limit in the step, so changing it affects all of them.
  math::vec3_scale(c, v, v, K(kImgFlightTime));
  const float unit = K(kImgReactionRandomScale), spread = K(kImgFlightSpread),
              centre = K(kImgFlightSpreadCentre);
  add_f32(v, spread * urand(c) * unit - centre);
  // The y is replaced, not added to, so the lift does not depend on the camera's height.
  WF32(v + 4, K(kImgLaunchLift) + urand(c) * unit);
  WF32(object + ct::kRate1, RF32(object + ct::kRate1) * K(kImgReactionMinusOne));
  add_f32(v + 8, unit * (spread * urand(c)) - centre);
  {
    // The axis is copied to the frame so that turning its z round does not alter the caller's
    // vector.
    GuestFrame fr(c, 32);
    const uint32_t origin = fr.at(0), axis = fr.at(16);
    for (uint32_t k = 0; k < 12; k += 4) {
      W32(origin + k, R32(kEmitterOrigin + k));
      W32(axis + k, R32(b + k));
    }
    if (K(kImgReactionZero) > RF32(v + 8)) WF32(axis + 8, RF32(axis + 8) * K(kImgReactionMinusOne));
    effects::particle_emitter_add(
        c, kChainTumbleParticle, origin, axis, node, K(kImgToppleDuration), K(kImgReactionZero),
        K(kImgChainEmitterAngle), K(kImgFlightTime), K(kImgFlightTime), K(kImgReactionZero));
  }
  W32(object + group_object::kStepRoutine, chain_tumble_plain_step.addr);
  // A hit in mid-flight begins a full new flight, with the late mark cleared as well.
  WF32(object + ct::kTime, K(kImgReactionZero));
  W32(object + ct::kLate, 0);
  sound::sound_play_cue(c, kReactionCueBank, kChainTumbleCue);
  c->r[3] = 0;
}

GUEST_FN(800A5008, 568, behaviours::chain_tumble_plain_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + ct::kTime) + dt;
  WF32(object + ct::kTime, t);
  // Both angles come from the whole time since launch, not from this frame's share.
  const float a1 = t * RF32(object + ct::kRate1), a2 = t * RF32(object + ct::kRate2);
  flight_move(node, object + ct::kVelocity, dt);
  flight_turn(c, node, object + ct::kAxis1, a1, object + ct::kAxis2, a2);
  // Done after the move and turn, so the shapes match the node's new place.
  W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
  if (t > K(kImgLateBurstTime) && R32(object + ct::kLate) == 0) W32(object + ct::kLate, 1);
  const uint32_t mesh = R32(node + sn::kMesh);
  const int32_t found = pools::candidate_positions_collect(c, node + sn::kWorldPosition, 0x20, 0,
                                                           RF32(mesh + mesh::mesh_object::kRadius));
  // The hit routines served below may run queries of their own: serve from a copy.
  const uint32_t n = uint32_t(std::clamp<int32_t>(found, 0, int32_t(pools::kCandidateCount)));
  {
    constexpr uint32_t kKept = 16;  // s32 index, then the vec3 position
    GuestFrame fr(c, pools::kCandidateCount * kKept);
    const uint32_t kept = fr.at(0);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t rec = pools::kCandidateResults + ce::kSize * k;
      W32(kept + kKept * k, R32(rec + ce::kIndex));
      math::vec3_copy(kept + kKept * k + 4, rec + ce::kPoint);
    }
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t i = RS32(kept + kKept * k);
      // Looked up again on each pass, so a change made by a routine just served is seen.
      const uint32_t set = R32(R32(kObjectGroupManager) + object_group_manager::kResourceSet);
      const uint32_t other = R32(set + sys::resource_set::kElements) + sn::kSize * uint32_t(i);
      // Only nodes with a matching mesh name are struck. They get the copied position as hit point
      // and -1 in place of a player, so a chained hit shows no popup.
      if (pools::str_equal_nocase(c, R32(other + sn::kMesh), kLaunchKnockPrefix) != 0)
        object_group_service(c, i, kept + kKept * k + 4, kViewAxis, -1, 0);
      irq_check(c);
    }
  }
  // Comes last, so the final frame still moves the object and strikes its neighbours before the
  // node is detached.
  if (t > K(kImgFlightTime)) {
    sys::instance_detach(c, node);
    W32(object + group_object::kStepRoutine, 0);
  }
}

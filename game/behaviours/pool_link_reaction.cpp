// The pool-link and mesh-swap hits (0x800A4668-0x800A49FF).
#include "game/behaviours/pool_link_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/play/session_timeline.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/sound/sound_facade.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ce = pools::candidate_entry;
// An address, not a value: the camera's vector is read when the spawner runs, so the effect
// follows the view of that moment.
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
constexpr uint32_t kViewUp = math::kMainCamera + math::camera_record::kAxisUp;

// spawner_spawn_alt of kind list 2 at the node pushed out along a vector.
void spawn_out(Ctx* c, uint32_t q, uint32_t pos, uint32_t along) {
  // q is both scratch and result, so along and pos stay unchanged. The vector is not normalised,
  // and one twice as long pushes the spawn point twice as far out.
  math::vec3_scale(c, q, along, K(kImgRockAmplitude));
  math::vec3_add(c, q, pos, q);
  defs::spawner_spawn_alt(c, 2, q, kViewAxis, 0u, 0u, 255, K(kImgBossBarWidth), K(kImgReactionZero),
                          K(kImgTumbleSpinBase));
}
}  // namespace

// The arguments are copied out of the registers first, because the calls below share the same
// register file and can overwrite it. The 64-byte frame keeps bytes 0-15 for outgoing parameters
// and gives each of the three vectors a 16-byte slot from 16 on.
GUEST_FN(800A4668, 700, behaviours::pool_link_hit) {
  const uint32_t node = c->r[3], b = c->r[5], object = c->r[6], player = c->r[7];
  sound::sound_play_cue(c, kReactionCueBank, kPoolLinkCue);
  GuestFrame fr(c, 64);
  const uint32_t p = fr.at(16), copy = fr.at(32), q = fr.at(48);
  const uint32_t pos = node + sn::kPosition;
  WF32(p, RF32(pos));
  WF32(p + 4, RF32(pos + 4) + K(kImgFlightSpread));
  WF32(p + 8, RF32(pos + 8));
  math::vec3_copy(copy, b);
  effects::particle_spawn_cone_default(c, kPoolLinkParticle, 0, pos, copy, 25,
                                       K(kImgReactionSparkSpeed), K(kImgReactionSparkAngle));
  const float radius = RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
  // The priority travels in the outgoing parameter word at the bottom of the frame, so it must be
  // written before the spawner call.
  W32(fr.at(0), kReactionSpawnPriority);
  defs::spawner_spawn(c, 1, kReactionSpawnName, p, 0u, 0u, 0u, 255, 0u, K(kImgSpawnSize) * radius,
                      K(kImgReactionZero), K(kImgSpawnLife));
  spawn_out(c, q, pos, copy);
  spawn_out(c, q, pos, b);
  // The node keeps its own mesh and only takes over the partner's texture, unlike the mesh swap
  // below, which replaces the mesh word.
  mesh::mesh_set_texture(c, R32(node + sn::kMesh),
                         mesh::mesh_get_texture(c, R32(object + group_object::kPartnerMesh)));
  int32_t n = 0;
  const uint32_t at = node + sn::kWorldPosition;
  // With a condition word of zero or less no search is made, n stays 0, and both the links and the
  // player notification are skipped.
  if (RS32(play::kConditionWord) >= 1)
    n = pools::candidate_positions_collect(c, at, 0x02, 0x400, K(kImgFlightTime));
  if (n > 0) {
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t rec = pools::kCandidateResults + ce::kSize * uint32_t(k);
      // The candidate record holds an index, not an address: index 3 reads the object word at
      // kPoolBObjects + 12.
      const uint32_t o = R32(pools::kPoolBObjects + 4 * R32(rec + ce::kIndex));
      pools::object_pool_b_position(c, o, q);
      effects::mesh_effect_spawn_scattered(c, 2, at, q, 16, 3);
      effects::mesh_effect_spawn(c, 1, at, q, 16, 37);
      irq_check(c);
    }
    // The comparison is unsigned, so player -1 becomes 0xFFFFFFFF and fails it; only players 0 and
    // 1 are reported, with n as the number of linked objects.
    if (player <= 1) play::player_event_hub(c, player, n, 0);
  }
  W32(object + group_object::kStepRoutine, 0);
  c->r[3] = 1;
}

// Neither the step nor the hit routine word of the object is written here. The first burst follows
// the hit vector with 20 particles, the second the camera's up vector with 10.
GUEST_FN(800A4924, 220, behaviours::mesh_swap_hit) {
  const uint32_t node = c->r[3], a = c->r[4], b = c->r[5], object = c->r[6];
  sound::sound_play_cue(c, kReactionCueBank, kCueBlast);
  W32(node + sn::kMesh, R32(object + group_object::kPartnerMesh));
  effects::particle_spawn_cone_default(c, kMeshSwapParticle, 0, a, b, 20, K(kImgReactionBurstSpeed),
                                       K(kImgTumbleAxisCone));
  effects::particle_spawn_cone(c, kMeshSwapParticle, 0, a, kViewUp, 10, K(kImgLiftSpeed),
                               K(kImgTumbleAxisCone), K(kImgShatterSparkAngle));
  c->r[3] = 1;
}

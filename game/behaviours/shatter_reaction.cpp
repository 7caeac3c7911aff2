// The shatter hits (0x800A3A18-0x800A3DFF).
#include "game/behaviours/shatter_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/play/session_timeline.h"
#include "game/pools/candidates.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace so = shatter_object;
// This is an address inside the camera record, not a copy of its axis, so the three bursts of a
// hit are handed the camera's current field.
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;

// What both hits do; `inert` for shatter_hit.
void shatter(Ctx* c, uint32_t at, uint32_t name, float k1, float k2, bool inert) {
  // The arguments are taken out of the registers first, because r3 is also where the result goes
  // at the end.
  const uint32_t node = c->r[3], object = c->r[6], player = c->r[7];
  sound::sound_play_cue(c, kReactionCueBank, kCueTextureSwap);
  sound::sound_play_cue(c, kReactionCueBank, kCueBlast);
  W32(object + so::kHits, R32(object + so::kHits) + 1);
  const uint32_t mesh = R32(node + sn::kMesh);
  // The node keeps its own mesh and takes just the partner's texture, so a repeated hit sets the
  // same texture again.
  mesh::mesh_set_texture(c, mesh,
                         mesh::mesh_get_texture(c, R32(object + group_object::kPartnerMesh)));
  const uint32_t pos = node + sn::kPosition;
  effects::particle_spawn_cone_default(c, 8, 0, pos, kViewAxis, 15, K(kImgRockRate),
                                       K(kImgReactionSparkAngle));
  effects::particle_spawn_cone_default(c, 6, 0, pos, kViewAxis, 15, K(kImgReactionBurstSpeed),
                                       K(kImgShatterAngle));
  effects::particle_spawn_cone_default(c, 7, 0, pos, kViewAxis, 10, K(kImgRockRate),
                                       K(kImgShatterSparkAngle));
  // The spawner effect is sized to the object: a k1 of 2 on a mesh of radius 3 asks for 6.
  const float radius = RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
  {
    // The priority is passed in the guest stack frame, so it has to be stored before the call and
    // the frame has to outlive it.
    GuestFrame fr(c, 8);
    W32(fr.at(0), kReactionSpawnPriority);
    defs::spawner_spawn(c, 1, name, at, 0u, 0u, 0u, 255, 0u, k1 * radius, k2, K(kImgSpawnLife));
  }
  if (RS32(play::kConditionWord) >= 1) {
    const int32_t n = pools::candidate_positions_collect(c, node + sn::kWorldPosition, 0x02, 0x100,
                                                         K(kImgSpawnSize));
    // The player is held unsigned, so -1 becomes 0xFFFFFFFF and fails the test along with every
    // number above 1. No event is sent when no candidate was collected.
    if (n > 0 && player <= 1) play::player_event_hub(c, player, n, 0);
  }
  if (inert) {
    // The pointer is cleared with the free, so code that tests the block for 0 will not use or
    // free it again. Clearing the hit routine then takes the object out of play for further hits.
    if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
      sys::mem_free(c, shape, 4);
      W32(node + sn::kBlock, 0);
    }
    W32(object + group_object::kHitRoutine, 0);
  }
  WF32(object + so::kClock, K(kImgReactionZero));
  W32(object + so::kHitWord, 0);
  c->r[3] = 1;
}
}  // namespace

// Spawns at the node's own world position and passes k2 as the one constant; the hit point in r4
// is ignored.
GUEST_FN(800A3A18, 512, behaviours::shatter_hit) {
  shatter(c, c->r[3] + sn::kWorldPosition, kShatterSpawnName, K(kImgBossBlastSize),
          K(kImgReactionOne), true);
}

// Spawns at the address in r4. The shape and the hit routine stay, so kHits can go on counting
// over several hits.
GUEST_FN(800A3C18, 488, behaviours::shatter_hit_at_point) {
  shatter(c, c->r[4], kReactionSpawnName, K(kImgSpawnSize), K(kImgReactionZero), false);
}

// The texture-swap reaction (0x800A0984-0x800A0C13): its hit routine.
#include "game/behaviours/texture_swap.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/sound/sound_facade.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace ts = texture_swap_object;

void put3(uint32_t a, float x, float y, float z) {
  WF32(a, x);
  WF32(a + 4, y);
  WF32(a + 8, z);
}
// The second-style spawner effect at a point, along the view direction.
void spawn_alt(Ctx* c, uint32_t at) {
  // Both callers pass a point in guest memory; everything else about the effect is the same for
  // the two.
  defs::spawner_spawn_alt(c, 2, at, pools::kCameraAxisZ, 0u, 0u, 255, K(kImgBossBarWidth),
                          K(kImgReactionZero), K(kImgTumbleSpinBase));
}
}  // namespace

// Plays the cue, throws two bursts and three spawner effects, and then swaps the texture. The
// scratch vectors p and d are reused along the way, so the order of the steps matters.
GUEST_FN(800A0984, 656, behaviours::texture_swap_hit) {
  const uint32_t node = c->r[3], vector = c->r[5], object = c->r[6];
  sound::sound_play_cue(c, kReactionCueBank, kCueTextureSwap);
  // The frame holds the spawner's stacked argument in its first 4 bytes, then the point p at 4 and
  // the direction d at 16, each 12 bytes long.
  GuestFrame fr(c, 4 + 24);
  const uint32_t param = fr.at(0), p = fr.at(4), d = fr.at(16);
  const uint32_t pos = node + sn::kPosition;
  const uint32_t mesh = R32(node + sn::kMesh);
  const float x = RF32(pos), y = RF32(pos + 4), z = RF32(pos + 8);
  // strcmp gives 0 for equal names, so this branch is for the one named mesh. It moves the spawn
  // point along x as well as up, where other meshes just raise it.
  if (crt::strcmp(c, mesh + ms::kName, kTextureSwapSideMesh) == 0) {
    put3(p, x - K(kImgReactionOne), y + K(kImgReactionHalf), z + K(kImgReactionHalf));
    put3(d, K(kImgReactionZero), K(kImgReactionZero), K(kImgReactionHalf));
  } else {
    put3(p, x, y + K(kImgFlightSpread), z);
    put3(d, K(kImgReactionZero), K(kImgReactionZero), K(kImgTumbleSpinDamp));
  }
  // Both branches set z alone, so normalizing leaves a unit vector along z and just the sign of
  // the constant matters.
  math::vec3_normalize(c, d);
  // The bursts start from the node's position; the offset point p serves the first spawner effect
  // alone.
  effects::particle_spawn_cone_default(c, 9, 0, pos, d, 5u, K(kImgReactionSparkSpeed),
                                       K(kImgReactionSparkAngle));
  effects::particle_spawn_cone_default(c, 7, 0, pos, d, 5u, K(kImgReactionBurstSpeed),
                                       K(kImgBossLabelY));
  // This must be stored before the spawner call, which takes the priority from the guest frame.
  W32(param, kReactionSpawnPriority);
  defs::spawner_spawn(c, 1, kReactionSpawnName, p, 0u, 0u, 0u, 255, 0u,
                      K(kImgSpawnSize) * RF32(mesh + ms::kRadius), K(kImgReactionZero),
                      K(kImgSpawnLife));
  // From here p is rebuilt from the node's position, dropping the earlier offset. The first extra
  // effect lies along d.
  math::vec3_copy(p, pos);
  math::vec3_scale(c, d, d, K(kImgRockAmplitude));
  math::vec3_add(c, p, p, d);
  spawn_alt(c, p);
  // d is overwritten with the scaled hit vector, so the second effect lies along the shot, at a
  // distance that grows with the vector's length.
  math::vec3_scale(c, d, vector, K(kImgRockAmplitude));
  math::vec3_add(c, p, pos, d);
  spawn_alt(c, p);
  mesh::mesh_set_texture(c, mesh,
                         mesh::mesh_get_texture(c, R32(object + group_object::kPartnerMesh)));
  // Whatever per-frame routine the object was running is stopped. The hit routine is left in
  // place, so the next hit repeats all of this.
  W32(object + group_object::kStepRoutine, 0);
  WF32(object + ts::kClock, K(kImgReactionZero));
  W32(object + ts::kHitWord, 0);
  c->r[3] = 0;
}

// The burst-and-disable reaction (0x800A2F64-0x800A30AB): its hit routine and its one-frame
// per-frame routine.
#include "game/behaviours/burst_disable.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace bd = burst_disable_object;

// Frees the category-4 block a word holds, if any, and clears the word.
void free_word(Ctx* c, uint32_t word) {
  const uint32_t block = R32(word);
  if (block == 0) return;
  sys::mem_free(c, block, group_object::kHeap);
  // Clearing the word makes a second call do nothing and keeps the freed block from being reached
  // through it.
  W32(word, 0);
}
}  // namespace

// Records the height and direction, frees both shape blocks and swaps the hit routine for a step
// that runs once. The result is always 0.
GUEST_FN(800A2F64, 304, behaviours::burst_disable_hit) {
  const uint32_t node = c->r[3], object = c->r[6];
  const uint32_t pos = node + sn::kPosition;
  WF32(object + bd::kHeight, RF32(pos + 4));
  WF32(object + bd::kHitValue, K(kImgReactionHalf));
  // This word lies in the mesh record, not in the node, so another node pointing at the same
  // record would see it cleared too.
  free_word(c, R32(node + sn::kMesh) + ms::kShape);
  free_word(c, node + sn::kBlock);
  W32(object + group_object::kStepRoutine, burst_disable_step.addr);
  W32(object + group_object::kHitRoutine, 0);
  const uint32_t dir = object + bd::kDirection;
  math::vec3_sub(c, dir, pos, pools::kCameraPosition);
  // The height is dropped before normalizing so that the result has unit length: (3, 4, 0) becomes
  // (1, 0, 0), where dropping it afterwards would leave (0.6, 0, 0).
  WF32(dir + 4, K(kImgReactionZero));
  math::vec3_normalize(c, dir);
  effects::particle_spawn_cone_default(c, 8, 0, pos, kImgReactionAxis, 60u, K(kImgLiftSpeed),
                                       K(kImgReactionOne));
  effects::particle_spawn_cone_default(c, 6, 0, pos, kImgReactionAxis, 40u, K(kImgBlastSpeed),
                                       K(kImgSwingDuration));
  sound::sound_play_cue(c, kReactionCueBank, kCueBlast);
  c->r[3] = 0;
}

GUEST_FN(800A3094, 24, behaviours::burst_disable_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  // The flag is merged in, leaving the node's other flags as they were.
  W32(node + sn::kFlags, R32(node + sn::kFlags) | sn::kFlagSkipped);
  W32(object + group_object::kStepRoutine, 0);
}

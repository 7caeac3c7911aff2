// The boss object's init, release and hit routines (0x8009DA0C-0x8009DEB7).
#include "game/behaviours/group_boss_routines.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/game_record.h"
#include "game/math/matrix.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace bo = boss_object;
namespace ms = mesh::mesh_object;

// The generated mesh: a 256 x 1 pixel quad with its map, mode 1, centred; drawn with these flags.
inline constexpr int32_t kCanvasWidth = 256, kCanvasHeight = 1;
inline constexpr uint32_t kBossMeshFlags = 323;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

// Leaves kMaxHitPoints at 0, which tells the step routine to fix the hit points on the first
// active frame; until then a hit finds 0 points and does no damage. A set canvas is the sign that
// the whole setup succeeded, since the hit, step and release routines all test it.
GUEST_FN(8009DA0C, 392, behaviours::group_boss_init) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float zero = K(kImgReactionZero);
  WF32(object + bo::kStateTime, zero);
  WF32(object + bo::kFlashTime, zero);
  WF32(object + bo::kDoneTime, zero);
  W8(object + bo::kFlashOn, 0);
  W8(object + bo::kState, 0);
  W8(object + bo::kHitPoints, 0);
  W8(object + bo::kMaxHitPoints, 0);
  W16(object + bo::kParticleCooldown, 0);
  // The step routine throws a shot only when this is exactly -1, so 0 would not count as ready.
  W32(object + bo::kShotCooldown, uint32_t(-1));
  W32(object + bo::kLastFrame, 0);
  // States 1 and 2 share one animation.
  const uint32_t names[4] = {kBossAnimationA, kBossAnimationB, kBossAnimationB, kBossAnimationD};
  bool all = true;
  for (uint32_t s = 0; s < 4; ++s) {
    // A name that doesn't resolve gives -1. The loop still fills the other slots, and the step
    // routine does nothing while any slot holds -1.
    const int32_t index = sys::file_name_resolve(c, names[s]);
    W32(object + bo::kAnimations + 4 * s, uint32_t(index));
    if (index == -1) all = false;
  }
  if (!all) return;
  // The chosen value is compared with the session's path position in the step routine, so it is a
  // place on the path's time line, not a delay from this call.
  const bool first = RS32(flow::kGameRecord + flow::game_record::kSelectorA) == 1;
  WF32(object + bo::kStartTime, RF32(first ? kImgBossStartFirstMode : kImgBossStartTime));
  const uint32_t canvas = sys::mem_alloc(c, mesh::quad_pixel_map::kSize, bo::kCanvasHeap);
  W32(object + bo::kCanvas, canvas);
  // Without its map the boss can never be hit or stepped: keep the node's own mesh rather than
  // give it a generated one that release would never destroy.
  if (canvas == 0) return;
  const uint32_t mesh = mesh::mesh_generate(c, kBossMeshName, kCanvasWidth, kCanvasHeight, 1,
                                            canvas, 0, K(kImgReactionBurstSpeed));
  if (mesh == 0) {
    // No mesh to draw the frames on: leave the boss inert with its own mesh.
    sys::mem_free(c, canvas, bo::kCanvasHeap);
    W32(object + bo::kCanvas, 0);
    return;
  }
  // The node's mesh is replaced only once both the canvas and the mesh exist. Release relies on
  // this: a nonzero canvas means the node's mesh is the generated one and may be destroyed.
  W32(node + sn::kMesh, mesh);
  mesh::mesh_set_rgba(c, mesh, kWhite);
  W32(mesh + ms::kFlags, kBossMeshFlags);
}

// The canvas pointer decides how much is undone. Without it only the detach is done, so the node's
// own mesh and shape block stay, and a second call after a full release stops at the same test
// because the pointer is cleared at the end.
GUEST_FN(8009DB94, 160, behaviours::group_boss_release) {
  const uint32_t node = c->r[3], object = c->r[4];
  if (R32(node + sn::kInstanceTable) != 0) sys::instance_detach(c, node);
  const uint32_t canvas = R32(object + bo::kCanvas);
  if (canvas == 0) return;
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
    sys::mem_free(c, shape, 4);
    W32(node + sn::kBlock, 0);
  }
  if (R32(node + sn::kMesh) != 0) {
    mesh::mesh_destroy(c, node + sn::kMesh);
    W32(node + sn::kMesh, 0);
  }
  sys::mem_free(c, canvas, bo::kCanvasHeap);
  W32(object + bo::kCanvas, 0);
}

// Works in two stages: the hit point is turned into a pixel of the current frame, then a solid
// pixel costs hit points. Reaching 0 changes no state here; the step routine sees it on its next
// fight step and starts the dying animation.
GUEST_FN(8009DC34, 644, behaviours::group_boss_hit) {
  const uint32_t node = c->r[3], point = c->r[4], vector = c->r[5], object = c->r[6];
  const int32_t player = int32_t(c->r[7]);
  const uint32_t flags = c->r[8];
  // Set before the first test so that each early return already gives 0.
  c->r[3] = 0;
  if (node == 0) return;
  const uint32_t canvas = R32(object + bo::kCanvas);
  if (canvas == 0) return;
  uint8_t damage;
  // The tests run from strongest to weakest, so a shot with several flags takes the first match.
  // Flag 0x800 costs half the full points whatever is left: 50 gives 25 and 35 gives 17, so a boss
  // at full strength survives two such hits and falls to the third.
  if (flags & 0x800)
    damage = uint8_t(RS8(object + bo::kMaxHitPoints) >> 1);
  else if (flags & (0x40 | 0x80))
    damage = 7;
  else if (flags & 0x620)
    damage = 2;
  else
    damage = 1;
  GuestFrame fr(c, 96);
  const uint32_t local = fr.at(0), inverse = fr.at(16), px = fr.at(80), py = fr.at(84);
  math::vec3_copy(local, point);
  // The mesh is flat in its own space, so the world point goes through the inverse of the node's
  // matrix and only its x and y are needed to find the pixel.
  math::mtx44_invert(c, inverse, 0, node + sn::kMatrix);
  math::mtx44_transform_point(c, local, local, inverse);
  mesh::quad_point_to_pixels(c, canvas, px, py, RF32(local), RF32(local + 4));
  const int32_t state = RS8(object + bo::kState);
  const int32_t index = RS32(object + bo::kAnimations + 4 * state);
  const uint32_t record = sys::kFrameAnimationTable + uint32_t(index) * sys::media_record::kSize;
  const uint32_t frame = R32(object + bo::kFrame);
  sys::resource_forward_op(c, record, frame, RS32(px), RS32(py));
  const uint32_t solid =
      sys::resource_callback_run(c, R32(node + sn::kMesh), frame, RS32(px), RS32(py));
  // A shot through an empty pixel of the frame ends here, with no cue and no damage.
  if ((solid & 0xFF) == 0) return;
  sound::sound_play_cue(c, kReactionCueBank, kBossHitCue);
  const int8_t hp = RS8(object + bo::kHitPoints);
  // A boss with no points left still sounds when struck, but the last-hit reward below can't be
  // paid twice.
  if (hp == 0) return;
  // The comparison is strict: 8 points against a damage of 7 leaves 1, while 7 against 7 goes to
  // the last-hit branch, so the subtraction never passes below 1.
  if (hp > int32_t(damage)) {
    WF32(object + bo::kFlashTime, K(kImgWobbleStep));
    W8(object + bo::kHitPoints, uint8_t(hp - damage));
    effects::particle_spawn_cone_default(c, 1, 0, point, vector, 30, K(kImgToppleDuration),
                                         K(kImgBossHitAngle));
    if ((crt::rand(c) & 0x7FFF) % 6 == 0)
      effects::particle_emitter_add(c, 31, local, math::kImgUnitY, node, K(kImgBossBlastSize),
                                    K(kImgReactionZero), K(kImgBossEmitterAngle),
                                    K(kImgSwingDuration), K(kImgToppleDuration),
                                    K(kImgReactionZero));
  } else {
    // The cast turns -1 into a huge value, so one comparison admits players 0 and 1 only.
    if (uint32_t(player) <= 1) {
      play::player_add_score(c, uint32_t(player), kBossPoints, 1);
      const uint32_t rec = play::player(uint32_t(player));
      W16(rec + boss_player::kBossWins, uint16_t(R16(rec + boss_player::kBossWins) + 1));
      WF32(rec + play::player_record::kTimer70, K(kImgReactionZero));
    }
    W8(object + bo::kHitPoints, 0);
  }
  // The calls above may have left their own results in r3, so the return value is set again.
  c->r[3] = 0;
}

// A player's special action.
#include "game/behaviours/object_groups.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/play/enemy_shots.h"
#include "game/play/player_events.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
namespace ss = play::session_state;
namespace bs = pools::behaviour_slot;
namespace cr = pools::candidate_record;
namespace gm = behaviours::object_group_manager;
namespace po = pools::pooled_object;
// The camera's x and z, which the beam's start steps toward.
constexpr uint32_t kCameraX = play::kShotCameraPosition;
constexpr uint32_t kCameraZ = play::kShotCameraPosition + 8;
}  // namespace

// Arms the special by writing the state special_update works from: the owner, the timer's restart
// value and a cleared group flag, so the boss node can be aimed at once more. Arming while a
// special is running replaces its owner and restarts its timer.
GUEST_FN(800AEEC0, 204, play::special_start) {
  const uint32_t s = R32(play::kSessionState);
  W8(s + ss::kSpecialOwner, uint8_t(c->r[3]));
  WF32(s + ss::kSpecialTimer, K(play::kImgSpecialRestart));
  W8(s + ss::kSpecialGroupUsed, 0);
  // Without a loaded session resource the texture word becomes zero, so it does not keep the
  // handle of an earlier special.
  if (R32(play::kSessionResource + play::kSessionResourceLoaded) == 0)
    W32(s + ss::kSpecialTexture, 0);
  else
    W32(s + ss::kSpecialTexture,
        uint32_t(draw2d::texture_load_alt(c, play::kSpecialTextureName, play::kSessionResource)));
}

// Adds the frame time to the timer and does nothing more until it reaches kImgShotRaiseB. Each
// beam puts the timer back to kImgSpecialRestart, so the gap between beams is the difference of
// the two. When no aim is found the timer runs on and the search repeats on each call, until
// kImgSpecialEnd is reached and the owner becomes 0xFF.
GUEST_FN(800AEF8C, 1236, play::special_update) {
  const float step = float(c->f[1][0]);
  const uint32_t s = R32(play::kSessionState);
  WF32(s + ss::kSpecialTimer, RF32(s + ss::kSpecialTimer) + step);
  if (RF32(s + ss::kSpecialTimer) < K(play::kImgShotRaiseB)) return;

  GuestFrame f(c, 48);
  const uint32_t p = f.at(0), q = f.at(16), r = f.at(32);
  // The aim: a behaviour spawned for the special, else a pooled object that is not leaving,
  // else (once per special) the group manager's boss node.
  uint32_t source = 0, kind = 0;
  if (const uint32_t block = R32(pools::kBehaviourBlock); block != 0) {
    for (uint32_t k = 0; k < pools::behaviour_block::kSlotCount; ++k) {
      const uint32_t slot = block + pools::behaviour_block::kSlots + bs::kSize * k;
      // Slot order decides, not distance. Glides qualify because behaviour_spawn writes -1 into
      // their spawner word.
      if (R32(slot + bs::kKind) != 0 && int32_t(R32(slot + bs::kSpawnerWord)) == -1) {
        sys::memcpy_flush(c, p, R32(slot + bs::kNode) + behaviours::scene_node::kWorldPosition,
                          12u);
        source = k;
        kind = cr::kSourceBehaviour;
        break;
      }
      irq_check(c);
    }
  }
  if (kind == 0) {
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i) {
      const uint32_t obj = R32(pools::kPoolBObjects + 4 * i);
      // An empty pool entry counts as flags 0 and fails the active test, so its kind word is not
      // read.
      const uint16_t flags = obj == 0 ? 0 : R16(obj + po::kFlags);
      if ((flags & po::kFlagActive) && R32(obj + po::kKind) != 3 && !(flags & po::kFlagLeaving)) {
        pools::object_pool_b_position(c, obj, p);
        source = i;
        kind = cr::kSourcePoolB;
        break;
      }
      irq_check(c);
    }
  }
  if (kind == 0 && R8(s + ss::kSpecialGroupUsed) == 0) {
    const uint32_t manager = R32(behaviours::kObjectGroupManager);
    if (manager != 0 && R32(manager + gm::kBossNode) != 0) {
      W8(s + ss::kSpecialGroupUsed, 1);
      const uint32_t node = R32(manager + gm::kBossNode);
      math::vec3_copy(p, node + behaviours::scene_node::kWorldPosition);
      source = R32(manager + gm::kBossIndex);
      kind = cr::kSourceGroup;
    }
  }
  if (kind == 0) {
    if (RF32(s + ss::kSpecialTimer) >= K(play::kImgSpecialEnd)) {
      W8(s + ss::kSpecialOwner, 0xFF);
      WF32(s + ss::kSpecialTimer, K(play::kImgSpecialTimerInit));
    }
    return;
  }

  // The beam runs from above the aim, a step toward the camera, through the aim and beyond.
  const float step_in = K(play::kImgSparkSpeed);
  // An aim x of 10 with the camera at 4 starts the beam at 10 - step_in; with the camera at 10 or
  // more it starts at 10 + step_in. z follows the same rule.
  const float px = RF32(p), py = RF32(p + 4), pz = RF32(p + 8);
  WF32(q + 0, px > RF32(kCameraX) ? px - step_in : px + step_in);
  WF32(q + 4, py + K(play::kImgBeamRaise));
  WF32(q + 8, pz > RF32(kCameraZ) ? pz - step_in : pz + step_in);
  // r is first the unit direction from q to p, then that direction times the beam length, then p
  // plus the result: the length is measured from the aim, not from the beam's start.
  math::vec3_sub(c, r, p, q);
  math::vec3_normalize(c, r);
  math::vec3_scale(c, r, r, K(play::kImgBeamLength));
  math::vec3_add(c, r, p, r);

  const int32_t n = pools::candidate_position_pick(c, q, r, 0x26u, 0x800u);
  bool found = false;
  for (int32_t k = 0; k < n && !found; ++k) {
    const uint32_t rec = pools::kCandidateResults + cr::kSize * uint32_t(k);
    found = R32(rec + cr::kIndex) == source && R32(rec + cr::kSource) == kind;
  }
  const uint32_t player = uint32_t(int32_t(int8_t(R8(s + ss::kSpecialOwner))));
  // The picked records are reported before the fallback below overwrites record 0 of the same
  // result array.
  play::player_event_hub(c, player, n, 0);
  effects::mesh_effect_spawn_scattered(c, 5, q, r, 20, 195u);
  effects::mesh_effect_spawn(c, 1, q, r, 20, 165u);
  sound::sound_play_cue(c, play::kSessionCueBank, play::kCueSpecialBeam);
  if (!found) {
    // The beam missed its aim: hand the aim to the player as a candidate of its own.
    const uint32_t rec = pools::kCandidateResults;
    for (uint32_t k = 0; k < 3; ++k) {
      W32(rec + cr::kVector + 4 * k, R32(play::kShotUp + 4 * k));
      W32(rec + cr::kPosition + 4 * k, R32(p + 4 * k));
    }
    WF32(rec + cr::kDistance, K(play::kImgBeamDistance));
    // Index and source are the pair compared in the search above, so this record names the aim
    // just as a picked one would.
    W32(rec + cr::kIndex, source);
    W16(rec + cr::kTag, 0x800);
    W32(rec + cr::kSource, kind);
    play::player_event_hub(c, player, 1, 0);
  }
  WF32(s + ss::kSpecialTimer, K(play::kImgSpecialRestart));
  effects::impact_mark_spawn(c, p);
}

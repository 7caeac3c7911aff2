// The enemy shots' frame step.
#include "game/play/enemy_shots.h"

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/play/player_hits.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_states.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/resource_sets.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace ss = play::session_state;
namespace po = pools::pooled_object;
namespace cr = pools::candidate_record;
using play::kShotCameraPosition;
using play::kShotForward;
using play::kShotUp;

// The image's 0 of the session floats, and the value it scales the up axis by for the sparks.
constexpr uint32_t kZero = play::kImgSessionFloatInit;
constexpr uint32_t kSparkUp = play::kImgSpecialTimerInit;

uint32_t session() { return R32(play::kSessionState); }

// The resource word at `offset` of the behaviour block (0 without a block, which
// behaviour_spawn refuses).
uint32_t behaviour_mesh(uint32_t offset) {
  const uint32_t block = R32(pools::kBehaviourBlock);
  return block == 0 ? 0u : R32(block + offset);
}
constexpr uint32_t kMeshKind5 = pools::behaviour_block::kMeshes + 0;   // +1408
constexpr uint32_t kMeshKind4 = pools::behaviour_block::kMeshes + 8;   // +1416
constexpr uint32_t kMeshKind2 = pools::behaviour_block::kMeshes + 16;  // +1424
constexpr uint32_t kMeshKind1 = pools::behaviour_block::kMeshes + 24;  // +1432

float object_size(uint32_t obj) { return RF32(R32(obj + po::kMesh) + po::kMeshSize); }

// The object's position with its y raised by its size times the constant at `raise`.
void launch_point(Ctx* c, uint32_t obj, uint32_t out, uint32_t raise) {
  pools::object_pool_b_position(c, obj, out);
  WF32(out + 4, RF32(out + 4) + object_size(obj) * K(raise));
}

// The screen centre at depth 0, taken back into the world.
void screen_centre_aim(Ctx* c, uint32_t out) {
  WF32(out + 0, float(int32_t(R32(flow::kViewWidthPx)) >> 1));
  WF32(out + 4, float(int32_t(R32(flow::kViewHeightPx)) >> 1));
  WF32(out + 8, K(kZero));
  math::mtx44_project_point(c, out, out, play::kShotScreenToWorld);
}

// A point ahead of the camera, turned about the up axis by a random angle.
void random_aim(Ctx* c, uint32_t out) {
  GuestFrame f(c, 64);
  const uint32_t m = f.at(0);
  const float r = float(crt::rand(c) & 0x7FFF);
  const float angle = ((K(play::kImgShotAngleScale) * (K(play::kImgShotRandScale) * r)) -
                       K(play::kImgShotBurstRaise)) *
                      K(play::kImgShotAngleFactor);
  math::vec3_scale(c, out, play::kShotDirection, K(play::kImgShotAimReach));
  math::mtx44_rotation_axis(c, m, kShotUp, -angle);
  math::mtx44_transform_point(c, out, out, m);
  math::vec3_add(c, out, out, kShotCameraPosition);
}

// s = unit(up x forward).
void side_vector(Ctx* c, uint32_t s) {
  math::vec3_cross(c, s, kShotUp, kShotForward);
  math::vec3_normalize(c, s);
}

// out = s x scale + up x side-up + forward x side-forward + camera, with s scaled in place; a
// scale address of 0 adds s as it stands.
void side_aim(Ctx* c, uint32_t out, uint32_t s, uint32_t scale) {
  GuestFrame f(c, 16);
  const uint32_t t = f.at(0);
  if (scale != 0) math::vec3_scale(c, s, s, K(scale));
  math::vec3_scale(c, t, kShotUp, K(play::kImgShotSideUp));
  math::vec3_add(c, out, s, t);
  math::vec3_scale(c, t, kShotForward, K(play::kImgShotSideForward));
  math::vec3_add(c, out, out, t);
  math::vec3_add(c, out, out, kShotCameraPosition);
}

// Which halves of the screen the object's point lands on: bit 0 player 0, bit 1 player 1.
uint32_t landing_sides(Ctx* c, uint32_t obj) {
  GuestFrame f(c, 16);
  const uint32_t p = f.at(0);
  math::mtx44_project_point(c, p, obj + po::kLocalPosition, play::kShotWorldToScreen);
  const float x = RF32(p);
  const float width = RF32(flow::kViewWidth);
  uint32_t sides = 0;
  if (x < K(play::kImgShotLeftBound) * width) sides |= 1;
  if (x > K(play::kImgShotRightBound) * width) sides |= 2;
  return sides;
}

// The hit test: each player on whose half the object lands takes a hit of `kind`.
void hit_test(Ctx* c, uint32_t obj, int32_t kind) {
  const uint32_t sides = landing_sides(c, obj);
  if (sides & 1) play::player_take_hit(c, 0u, 1, kind);
  if (sides & 2) play::player_take_hit(c, 1u, 1, kind);
}

// A burst near a group object of the burst name services that object.
void burst(Ctx* c, uint32_t obj) {
  GuestFrame f(c, 16);
  const uint32_t point = f.at(0);
  pools::object_pool_b_position(c, obj, point);
  const float offset = object_size(obj) * K(play::kImgShotBurstRaise);
  const uint32_t def = R32(obj + po::kDefinition);
  const bool down = def != 0 && (R8(def + pools::pool_b_definition::kFlags) &
                                 pools::pool_b_definition::kFlagFlip) != 0;
  WF32(point + 4, down ? RF32(point + 4) - offset : RF32(point + 4) + offset);
  if (pools::candidate_position_pick(c, point, kShotCameraPosition, 32u, 16u) == 0) return;
  const uint32_t index = R32(pools::kCandidateResults + cr::kIndex);
  const uint32_t manager = R32(behaviours::kObjectGroupManager);
  if (manager == 0) return;
  const uint32_t set = R32(manager + behaviours::object_group_manager::kHeader);
  if (set == 0) return;
  const uint32_t entry = R32(set + sys::resource_set::kElements) + sys::scene_node::kSize * index;
  // The entry's definition begins with its name.
  if (pools::str_prefix_nocase(c, R32(entry + sys::scene_node::kMesh), play::kShotBurstGroupName) !=
      0)
    behaviours::object_group_service(c, index, pools::kCandidateResults + cr::kPosition,
                                     pools::kCandidateResults + cr::kVector, -1, 16);
}

// 70 % the screen centre with the player-hit end, else a random aim with the impact end; the
// end routine chosen.
uint32_t centre_or_random_aim(Ctx* c, uint32_t aim) {
  if ((crt::rand(c) & 0x7FFF) % 100 < 70) {
    screen_centre_aim(c, aim);
    return uint32_t(pools::behaviour_end_player_hit);
  }
  random_aim(c, aim);
  return uint32_t(pools::behaviour_end_impact);
}

// Kind-12 cue sets by sub-kind, each played once until the other is.
void kind12_cues(Ctx* c, uint32_t obj) {
  const uint8_t sub = R8(obj + po::kScriptIndex);
  const int32_t last = int32_t(R32(obj + po::kCue));
  if (sub == 0 && last != play::kCueSetKind12A) {
    sound::sound_play_cue(c, play::kSessionCueBank, play::kCueKind12A);
    sound::sound_play_cue(c, play::kSessionCueBank, play::kCueKind12B);
    W32(obj + po::kCue, uint32_t(play::kCueSetKind12A));
  } else if (sub == 1 && last != play::kCueSetKind12B) {
    sound::sound_play_cue(c, play::kSessionCueBank, play::kCueKind12C);
    sound::sound_play_cue(c, play::kSessionCueBank, play::kCueKind12D);
    W32(obj + po::kCue, uint32_t(play::kCueSetKind12B));
  }
}

// Kind-14 impact: the hits of kind 6, then sparks in front of each player hit.
void impact_sparks(Ctx* c, uint32_t obj) {
  const uint32_t sides = landing_sides(c, obj);
  const bool hit0 = (sides & 1) && play::player_take_hit(c, 0u, 1, 6) != 0;
  const bool hit1 = (sides & 2) && play::player_take_hit(c, 1u, 1, 6) != 0;
  if (!hit0 && !hit1) return;
  GuestFrame f(c, 160);
  const uint32_t s = f.at(0), p0 = f.at(16), u = f.at(32), axis = f.at(48), d = f.at(64);
  const uint32_t p1 = f.at(80), m = f.at(96);
  side_vector(c, s);
  side_aim(c, p0, s, play::kImgShotSide0);
  math::vec3_scale(c, u, kShotUp, K(kSparkUp));
  math::vec3_cross(c, axis, u, kShotForward);
  math::vec3_normalize(c, axis);
  math::mtx44_rotation_axis(c, m, axis, K(play::kImgSparkAngle));
  math::mtx44_transform_point(c, d, u, m);
  math::vec3_normalize(c, d);
  math::vec3_scale(c, s, s, K(play::kImgShotTwinSpread));
  math::vec3_add(c, p1, p0, s);
  if (hit0)
    effects::particle_spawn_cone_default(c, 3, 0, p0, d, 20u, K(play::kImgSparkSpeed),
                                         K(play::kImgSparkSpread));
  if (hit1)
    effects::particle_spawn_cone_default(c, 3, 0, p1, d, 20u, K(play::kImgSparkSpeed),
                                         K(play::kImgSparkSpread));
}

bool in_play(uint32_t player) {
  return R32(play::player(player) + play::player_record::kState) != 0;
}

// The follow-up of an arrived object of `kind` (0..12); false when the table word names no
// block of the step (it was handed on as the guest's tail call).
bool arrival(Ctx* c, uint32_t obj, uint32_t kind) {
  // The first word of the frame is the stack argument of spawner_spawn.
  GuestFrame f(c, 64);
  const uint32_t start = f.at(16), aim = f.at(32), s = f.at(48);
  const uint32_t word = R32(play::kShotArrivalHandlers + 4 * kind);
  switch (word) {
    case 0x800AC518:  // an ordinary attack on the player whose turn it is
      if (RF32(session() + ss::kCountdown) <= K(kZero) &&
          pools::object_pool_b_anchor_on_screen(c, obj) != 0)
        play::player_hit_in_turn(c, 1);
      break;
    case 0x800AC554:  // straight at the camera
      launch_point(c, obj, start, play::kImgShotRaiseA);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind5), 5, start, kShotCameraPosition,
                             uint32_t(pools::behaviour_hit_bonus),
                             uint32_t(pools::behaviour_end_player_hit), -1);
      break;
    case 0x800AC5B4: {
      const uint32_t end = centre_or_random_aim(c, aim);
      launch_point(c, obj, start, play::kImgShotRaiseA);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind4), 4, start, aim,
                             uint32_t(pools::behaviour_hit_bonus), end, -1);
      break;
    }
    case 0x800AC74C: {
      const uint32_t end = centre_or_random_aim(c, aim);
      launch_point(c, obj, start, play::kImgShotRaiseB);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind2), 2, start, aim,
                             uint32_t(pools::behaviour_hit_bonus), end, -1);
      break;
    }
    case 0x800AC914:
      launch_point(c, obj, start, play::kImgShotRaiseB);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind2), 6, start, kShotCameraPosition,
                             uint32_t(pools::behaviour_hit_bonus),
                             uint32_t(pools::behaviour_end_player_hit), -1);
      break;
    case 0x800AC974: {
      uint32_t end = uint32_t(pools::behaviour_end_player_hit);
      if ((crt::rand(c) & 0x7FFF) % 100 < 70) {
        math::vec3_scale(c, aim, kShotUp, K(play::kImgShotAimUp));
        math::vec3_add(c, aim, kShotCameraPosition, aim);
      } else {
        random_aim(c, aim);
        end = uint32_t(pools::behaviour_end_impact);
      }
      launch_point(c, obj, start, play::kImgShotRaiseB);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind2), 3, start, aim,
                             uint32_t(pools::behaviour_hit_bonus), end, -1);
      break;
    }
    case 0x800ACADC: {  // thrown at one player's side
      const bool p0 = in_play(0), p1 = in_play(1);
      int32_t side = -1;
      if (p0 && p1)
        side = crt::rand(c) & 1;
      else if (p0)
        side = 0;
      else if (p1)
        side = 1;
      side_vector(c, s);
      side_aim(c, aim, s, side < 0 ? 0u : (side == 0 ? play::kImgShotSide0 : play::kImgShotSide1));
      launch_point(c, obj, start, play::kImgShotRaiseA);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind1), 1, start, aim,
                             uint32_t(pools::behaviour_hit_knock_away),
                             uint32_t(pools::behaviour_end_splat), side);
      break;
    }
    case 0x800ACCA0: {  // thrown at both sides
      side_vector(c, s);
      side_aim(c, aim, s, play::kImgShotSide0);
      launch_point(c, obj, start, play::kImgShotRaiseA);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind1), 1, start, aim,
                             uint32_t(pools::behaviour_hit_knock_away),
                             uint32_t(pools::behaviour_end_splat), 0);
      sound::sound_play_cue(c, play::kSessionCueBank, play::kCueTwinLaunch);
      math::vec3_scale(c, s, s, K(play::kImgShotTwinSpread));
      math::vec3_add(c, aim, aim, s);
      pools::behaviour_spawn(c, behaviour_mesh(kMeshKind1), 1, start, aim,
                             uint32_t(pools::behaviour_hit_knock_away),
                             uint32_t(pools::behaviour_end_splat), 1);
      break;
    }
    case 0x800ACE04: {  // two emitters on the object
      const uint32_t a = start, b = aim;
      WF32(a + 0, K(play::kImgEmitterAX));
      WF32(a + 4, K(play::kImgShotRaiseB));
      WF32(a + 8, K(play::kImgEmitterAZ));
      for (uint32_t k = 0; k < 3; ++k) WF32(b + 4 * k, K(play::kImgEmitterB + 4 * k));
      const uint32_t owner = R32(obj + po::kResource);
      effects::particle_emitter_add(c, 4, a, b, owner, K(play::kImgEmitterSpeed), K(kZero),
                                    K(play::kImgEmitterAngleMax), K(play::kImgEmitterRate4),
                                    K(play::kImgEmitterLife), K(kZero));
      effects::particle_emitter_add(c, 3, a, b, owner, K(play::kImgEmitterSpeed), K(kZero),
                                    K(play::kImgEmitterAngleMax), K(play::kImgEmitterRate3),
                                    K(play::kImgEmitterLife), K(kZero));
      hit_test(c, obj, 3);
      break;
    }
    case 0x800ACF18: {  // an impact with a spawned effect and a rumble
      pools::object_pool_b_position(c, obj, start);
      W32(obj + po::kState, 1);
      WF32(obj + po::kStateTimer, K(kZero));
      W32(c->r[1] + 8, 127);  // the spawn's priority, its stack argument
      defs::spawner_spawn(c, 1, play::kShotSpawnName, start, 0u, 0u, 0u, 255, 0u,
                          object_size(obj) * K(play::kImgEmitterRate4), K(play::kImgShotSpawnScale),
                          K(kZero));
      hit_test(c, obj, 7);
      video::rumble_pulse(c, 1, K(play::kImgShotRumbleAmplitude), K(play::kImgShotRumbleDuration));
      break;
    }
    case 0x800AD010: {  // by the shot kind of the definition
      const uint32_t def = R32(obj + po::kDefinition);
      const uint32_t shot = def == 0 ? 0u : R32(def + pools::pool_b_definition::kShotKind);
      if (shot == 14) {
        impact_sparks(c, obj);
      } else {
        if (shot == 12) kind12_cues(c, obj);
        hit_test(c, obj, 3);
      }
      break;
    }
    case 0x800AD4A4:
      if (R16(obj + po::kFlags) & po::kFlagAreaEffect) pools::object_pool_b_area_effect(c, obj);
      break;
    case 0x800AD4BC:
      break;
    default:
      tail_call(c, word);
      return false;
  }
  return true;
}

// Records an event number in the first free slot of the session's event list.
void record_event(Ctx* c, uint32_t result) {
  const uint32_t s = session();
  for (uint32_t k = 0; k < ss::kEventSlotCount; ++k) {
    const uint32_t slot = s + ss::kEventSlots + 4 * k;
    if (int32_t(R32(slot)) == -1) {
      W32(slot, result & 0xFFF);
      return;
    }
  }
  sys::debug_print_alt(c, play::kMsgShotEventsFull);
}
}  // namespace

GUEST_FN(800AC258, 4792, play::session_shots_update) {
  const uint32_t count_state3 = c->r[3], count_other = c->r[4];
  const float step = float(c->f[1][0]);
  W32(count_state3, 0);
  W32(count_other, 0);
  const float scaled = step * RF32(session() + ss::kStepScale);
  for (uint32_t i = 0; i < pools::kPoolBCount; ++i, irq_check(c)) {
    const uint32_t obj = R32(pools::kPoolBObjects + 4 * i);
    if (obj == 0 || !(R16(obj + po::kFlags) & po::kFlagActive)) continue;
    const uint32_t setup = R32(pools::kObjectPoolSetup);
    const bool suspended = i == pools::kPoolBCount - 1 && setup != 0 &&
                           int8_t(R8(setup + pools::object_pool_setup::kResetHook)) != 0;
    const uint32_t result = suspended ? pools::object_pool_b_query_zero(c)
                                      : pools::object_pool_b_update(c, obj, step, scaled);
    const uint16_t flags = R16(obj + po::kFlags);
    if ((flags & po::kFlagActive) && !(flags & po::kFlagChecked)) {
      const uint32_t counter = R32(obj + po::kKind) == 3 ? count_state3 : count_other;
      W32(counter, R32(counter) + 1);
    }
    if (result & pools::kPoolBEventMask) record_event(c, result);
    if (result & pools::kPoolBFinished) continue;
    if ((result & pools::kPoolBBurst) && R32(obj + po::kKind) != 12) burst(c, obj);
    if (result & pools::kPoolBArrived) {
      const uint32_t kind = R32(obj + po::kKind);
      if (kind < play::kShotArrivalCount && !arrival(c, obj, kind)) return;
    }
  }
}

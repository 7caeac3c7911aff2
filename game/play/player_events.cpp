// The player event hub: resolves the candidate records of one player action into hits on the
// objects' modules, the player's combo, counters and score, and the multi-hit bonus.
#include "game/play/player_events.h"

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/pickups.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/panel_shatter.h"
#include "game/play/awards.h"
#include "game/play/player_actions.h"
#include "game/play/player_hits.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace play;

namespace {
namespace pr = player_record;
namespace res = player_result;
namespace ce = pools::candidate_entry;

constexpr uint32_t kCameraPosition = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kCameraForward = math::kMainCamera + math::camera_record::kAxisZ;

// Scratch of one hub call: the outgoing parameter word, a point and a text.
constexpr uint32_t kFrameParam = 0, kFramePoint = 16, kFrameVector = 32, kFrameText = 48;
constexpr uint32_t kFrameTextSize = 64, kFrameSize = kFrameText + kFrameTextSize;

void add_u16(uint32_t at) { W16(at, uint16_t(R16(at) + 1)); }

// The state of one hub call.
struct Hub {
  Ctx* c;
  uint32_t player;  // after the partner redirection
  uint32_t r;       // the record that receives
  bool flag;
  int32_t result = 1;
  int32_t destroyed = 0;
  uint32_t frame;  // guest scratch (GuestFrame::at(0))

  uint32_t point_buf() const { return frame + kFramePoint; }
  uint32_t vector_buf() const { return frame + kFrameVector; }
  uint32_t text_buf() const { return frame + kFrameText; }

  // spawner_spawn of a definition at a point, the way the hub spawns every effect: a texture
  // definition, full brightness, priority 127 in the outgoing parameter word.
  void spawn(uint32_t name, uint32_t at) {
    W32(frame + kFrameParam, 127);
    defs::spawner_spawn(c, 1, name, at, 0u, 0u, 0u, 255, 0u, K(kImgHitEffectSize),
                        K(kImgHitEffectScale), K(kImgHitEffectLife));
  }
  void hit_effect(uint16_t flags, uint32_t point) {
    if (flags & kHitEffectFlag) spawn(kHitEffectName, point);
  }
  // The combo ends with its announcement and the pending bonus count is paid.
  void close_tallies(uint32_t point) {
    player_combo_end(c, player, 1);
    player_bonus_pay(c, player, 1, point);
  }

  void nothing_hit(uint32_t cand) {
    result = 0;
    if (flag) close_tallies(cand + ce::kPoint);
  }

  void big_kill(uint32_t point);
  void pooled(uint32_t cand, uint16_t flags);
  void behaviour(uint32_t cand, uint16_t flags);
  void pooled_hurting(uint32_t cand, uint16_t flags);
  void prop(uint32_t cand, uint16_t flags);
  void item(uint32_t cand, uint16_t flags);
  void group(uint32_t cand, uint16_t flags);
  void multi_hit();
};

// The kill of a big pooled object: two emitters at the hit point and a behaviour that rises
// from it, which a shot or its arrival ends with a burst.
void Hub::big_kill(uint32_t point) {
  const float speed = K(kImgBigKillSpeed), least = K(kImgBigKillAngleMin);
  const float most = K(kImgBigKillAngleMax), life = K(kImgBigKillLife);
  const float delay = K(kImgBigKillDelay);
  effects::particle_emitter_add(c, kBigKillEmitterKindA, point, math::kImgUnitY, 0u, speed, least,
                                most, K(kImgBigKillRateA), life, delay);
  effects::particle_emitter_add(c, kBigKillEmitterKindB, point, math::kImgUnitY, 0u, speed, least,
                                most, K(kImgBigKillRateB), life, delay);
  const uint32_t goal = point_buf();
  math::vec3_scale(c, goal, math::kImgUnitY, K(kImgBigKillRise));
  math::vec3_add(c, goal, goal, point);
  const uint32_t block = R32(pools::kBehaviourBlock);
  const uint32_t mesh = block != 0 ? R32(block + kBigKillMesh) : 0;
  pools::behaviour_spawn(c, mesh, kBigKillBehaviourKind, point, goal,
                         pools::behaviour_end_spawn.addr, pools::behaviour_end_spawn.addr, -1);
}

// A pool-B object: the hit reaction at the candidate's frame pixel, its counters, the kill and
// the player's hold on the object.
void Hub::pooled(uint32_t cand, uint16_t flags) {
  const int32_t index = RS32(cand + ce::kIndex);
  const uint32_t point = cand + ce::kPoint;
  if (uint32_t(index) >= pools::kPoolBCount) return;
  const uint32_t object = R32(pools::kPoolBObjects + 4 * uint32_t(index));
  if (object == 0) return;
  if (crt::string_compare_nocase(c, r + pr::kResult + res::kName, kFragmentsName) == 0)
    pools::spawn_pool_i_place_random(c, point, K(kImgFragmentsSpeed));

  if (flags & kPooledHitFlags) {
    const int32_t x = fctiwz(c, RF32(cand + ce::kHitX));
    const int32_t y = fctiwz(c, RF32(cand + ce::kHitY));
    const uint32_t hit =
        pools::object_pool_b_hit_reaction(c, object, uint8_t(player), x, y, 0, flags, 0u);
    const uint32_t kind = R32(object + pools::pooled_object::kKind);
    if (kind < kPooledKindCount) add_u16(r + kPooledKindHits + 2 * kind);
    const uint32_t def = R32(object + pools::pooled_object::kDefinition);
    if (def != 0 &&
        (R8(def + pools::pool_b_definition::kFlags) & pools::pool_b_definition::kFlagCueAlt)) {
      sound::sound_play_cue(c, kPlayerCueBank, kPooledCueA);
      sound::sound_play_cue(c, kPlayerCueBank, kPooledCueB);
    }
    hit_effect(flags, point);
    if (flags & kBurstFlag) {
      math::vec3_sub(c, vector_buf(), point, kCameraPosition);
      math::vec3_normalize(c, vector_buf());
      effects::particle_spawn_burst(c, point, 0, vector_buf(), 0);
    }
    if (hit & pools::kHitCounted) add_u16(r + kPooledCounted);
    if (hit & pools::kHitState9) add_u16(r + kPooledState9);
    if (!(hit & pools::kHitRandomState4)) add_u16(r + kPooledPlain);

    if (hit & pools::kHitLeft) {
      ++destroyed;
      W32(r + pr::kTimer70, R32(kImgTimerFloor));
      result = 0;
      W16(r + pr::kCombo, uint16_t(R16(r + pr::kCombo) + 1));
      // An object taken on its special route adds to the pending bonus count; any other kill
      // pays out what is pending.
      if (hit & pools::kHitSpecialRoute)
        W8(r + pr::kComboAux, uint8_t(R8(r + pr::kComboAux) + 1));
      else if (R8(r + pr::kComboAux) != 0)
        player_bonus_pay(c, player, 1, point);
      add_u16(r + pr::kResult + res::kCount32);
      player_add_score(c, player, kPointsPooled, 1);
      if (kind == kBigPooledKind) {
        add_u16(r + pr::kResult + res::kCount2C);
        player_add_score(c, player, kPointsPooledBig, 1);
        sound::sound_play_cue(c, kPlayerCueBank, kBigPooledCue);
        big_kill(point);
      }
    }
  }

  if (RS32(r + pr::kHeldObject) != index) player_hold_release(c, player, 1);
  W32(r + pr::kHeldObject, uint32_t(index));
  const uint16_t held = uint16_t(R16(r + pr::kHeldCount) + 1);
  W16(r + pr::kHeldCount, held);
  if (held >= 2) player_add_score(c, player, kPointsHeld, 1);
}

// A behaviour slot: the first-hit quota of the play mode, the slot's hit routine, the count.
void Hub::behaviour(uint32_t cand, uint16_t flags) {
  const uint32_t point = cand + ce::kPoint;
  result = 0;
  hit_effect(flags, point);
  const uint32_t index = R32(cand + ce::kIndex);
  const uint32_t block = R32(pools::kBehaviourBlock);
  if (block != 0 && index < pools::behaviour_block::kSlotCount) {
    namespace bs = pools::behaviour_slot;
    const uint32_t slot = block + pools::behaviour_block::kSlots + bs::kSize * index;
    if (RS32(slot + bs::kSpawnerWord) == -1) {
      const uint32_t routine = R32(slot + bs::kHitRoutine);
      const uint32_t quota = block + pools::behaviour_block::kQuotaHits;
      if (routine != 0 && RS32(flow::kCurrentScene) == kQuotaScene &&
          R32(slot + bs::kKind) == kQuotaBehaviourKind && R8(quota) != kQuotaDone) {
        const uint8_t hits = uint8_t(R8(quota) + 1);
        W8(quota, hits);
        const int32_t a = RS32(flow::kGameRecord + flow::game_record::kSelectorA);
        const int32_t b = RS32(flow::kGameRecord + flow::game_record::kSelectorB);
        if (a >= 0 && a < int32_t(pr::kModeRows) && b >= 0 && b < int32_t(pr::kModeColumns)) {
          // The quota and completion tables hold three entries per play mode; the behaviour
          // quota is entry kQuotaEvent (the panel breaks use entry 2).
          namespace bt = mesh::break_thresholds;
          namespace ba = mesh::break_awards;
          const uint8_t limit = R8(mesh::kBreakThresholds + bt::kStrideA * uint32_t(a) +
                                   bt::kStrideB * uint32_t(b) + kQuotaEvent);
          if (hits == limit) {
            W8(quota, kQuotaDone);
            namespace gr = flow::game_record;
            W32(flow::kGameRecord + gr::kAward,
                R32(mesh::kBreakAwards + ba::kStrideA * uint32_t(a) + ba::kStrideB * uint32_t(b) +
                    4 * kQuotaEvent));
            W8(flow::kGameRecord + gr::kAwardKind, kQuotaEvent);
            scenes::game_stats_count_event(c, kQuotaEvent);
          }
        }
      }
      if (routine != 0) call<void>(c, routine, point, slot, player);
    }
  }
  add_u16(r + pr::kResult + res::kCount22);
  player_add_score(c, player, kPointsBehaviour, 1);
}

// A pooled object that hurts its shooter: it is made to leave at once; when it does, the player's
// tallies close and the player takes a quiet hit, with an effect and a popup where the object
// stood.
void Hub::pooled_hurting(uint32_t cand, uint16_t flags) {
  const int32_t index = RS32(cand + ce::kIndex);
  const uint32_t point = cand + ce::kPoint;
  hit_effect(flags, point);
  if (uint32_t(index) >= pools::kPoolBCount) return;
  const uint32_t object = R32(pools::kPoolBObjects + 4 * uint32_t(index));
  if (object == 0) return;
  const uint32_t hit =
      pools::object_pool_b_hit_reaction(c, object, uint8_t(player), 0, 0, 1, flags, 0u);
  W8(r + kHurtByPooled, 1);
  if (!(hit & pools::kHitLeft)) return;
  close_tallies(point);
  player_take_hit(c, player, 0, 4);
  pools::object_pool_b_position(c, object, point_buf());
  spawn(kHurtEffectName, point_buf());
  text::popup_add(c, point_buf(), kHurtPopupText, int32_t(player), 0, 0u, 1);
}

// A prop or scenery instance: the prop's event, the tallies on a flagged action, the prop effect.
void Hub::prop(uint32_t cand, uint16_t flags) {
  const int32_t index = RS32(cand + ce::kIndex);
  const uint32_t point = cand + ce::kPoint, second = cand + ce::kSecond;
  effects::mesh_props_trigger(c, 0, index);
  result = 0;
  if (flag) close_tallies(point);
  hit_effect(flags, point);
  if (!(flags & kPropEffectFlags)) return;
  if (!(R32(r + pr::kHud + 4) & kHudQuietCue) || (crt::rand(c) & 1))
    sound::sound_play_cue(c, kPlayerCueBank, kPropCue);
  // The spread: the arc of the angle between the shot's direction within the surface (camera to
  // hit point, its part along the surface normal removed) and the normal.
  math::vec3_plane_direction(c, vector_buf(), kCameraPosition, point, second);
  const float spread = math::trig_arc_lookup(c, math::vec3_dot(c, vector_buf(), second));
  const float speed = K(kImgPropConeSpeed);
  const uint32_t session = R32(kSessionState);
  const uint32_t set = session != 0 ? R32(session + session_state::kResourceSet) : 0;
  uint32_t entry = 0;
  if (set != 0 && index >= 0 && index < RS32(set + sys::resource_set::kElementCount))
    entry = R32(set + sys::resource_set::kElements) + sys::scene_node::kSize * uint32_t(index);
  const uint32_t mesh = entry != 0 ? R32(entry + sys::scene_node::kMesh) : 0;
  if (mesh != 0 && (pools::str_prefix_nocase(c, mesh, kPropSparkName) & 0xFF) != 0) {
    effects::particle_spawn_cone_default(c, kPropConeKindA, 0, point, second, kPropConeCountA,
                                         speed, spread);
    effects::particle_spawn_cone_default(c, kPropConeKindB, 0, point, second, kPropConeCountB,
                                         speed, spread);
  } else {
    effects::particle_spawn_cone_default(c, kPropConeKindPlain, 0, point, second,
                                         kPropConeCountPlain, speed, spread);
  }
  if (entry != 0)
    defs::spawner_spawn_alt(c, 0, entry + sys::scene_node::kWorldPosition, second, 0u, 0u, 255,
                            K(kImgHitEffectSize), K(kImgHitEffectScale), K(kImgHitEffectLife));
}

// An item: collected, counted, cleared, paid and awarded.
void Hub::item(uint32_t cand, uint16_t flags) {
  const int32_t index = RS32(cand + ce::kIndex);
  const uint32_t point = cand + ce::kPoint;
  result = 0;
  add_u16(r + pr::kResult + res::kCount24);
  hit_effect(flags, point);
  effects::mesh_props_clear_slot(c, index);
  if (R8(effects::kMeshProps + effects::mesh_prop::kSize * uint32_t(index) +
         effects::mesh_prop::kMarked) == 1)
    add_u16(r + pr::kResult + res::kEndSum);
  effects::particle_spawn_cone_default(c, kItemConeKind, 0, point, cand + ce::kSecond,
                                       kItemConeCount, K(kImgItemConeA), K(kImgItemConeB));
  player_add_score(c, player, kPointsItem, 1);
  player_award_bonus(c, player, uint32_t(index), point);
}

// A group object: the object's own hit, its counters, and either its kind's name as a popup
// (2,000 points) or a spawned name (100 points).
void Hub::group(uint32_t cand, uint16_t flags) {
  const int32_t index = RS32(cand + ce::kIndex);
  const uint32_t point = cand + ce::kPoint;
  hit_effect(flags, point);
  effects::mesh_props_trigger(c, 1, index);
  behaviours::object_group_service(c, index, point, cand + ce::kSecond, int32_t(player), flags);
  result = 0;
  W32(r + pr::kResult + res::kGroupHits, R32(r + pr::kResult + res::kGroupHits) + 1);
  const uint32_t manager = R32(behaviours::kObjectGroupManager);
  const uint32_t objects =
      manager != 0 ? R32(manager + behaviours::object_group_manager::kGroups) : 0;
  const uint32_t object = objects != 0 && index >= 0 ? R32(objects + 4 * uint32_t(index)) : 0;
  if (object == 0) return;
  namespace go = behaviours::group_object;
  const int32_t category = RS32(object + go::kCategory);
  if (category >= 0 && category < go::kCategoryCount)
    add_u16(r + kGroupCategoryHits + 2 * uint32_t(category));
  const uint32_t kind = behaviours::kObjectKindTable +
                        behaviours::object_kind_record::kSize * R8(object + go::kKindByte);
  if (R8(kind + behaviours::object_kind_record::kPopupByte) != 0) {
    crt::strcpy(c, text_buf(), kGroupPopupHead);
    crt::string_append(c, text_buf(), kind + behaviours::object_kind_record::kName);
    crt::string_append(c, text_buf(), kGroupPopupTail);
    text::popup_add(c, point, text_buf(), int32_t(player), 0, 0u, 1);
    player_add_score(c, player, kPointsGroupNamed, 1);
  } else {
    crt::strcpy(c, text_buf(), RS32(kGroupNameSetting) != 0 ? kGroupNameB : kGroupNameA);
    spawn(text_buf(), point);
    player_add_score(c, player, kPointsGroup, 1);
  }
}

// Two or more objects destroyed by one action: the call-out, the points and the popup.
void Hub::multi_hit() {
  W32(kAnnounceValue, uint32_t(destroyed));
  W32(kAnnounceCue, uint32_t(kMultiHitCue));
  if (R32(kAnnounceJob) == 0)
    W32(kAnnounceJob, sys::job_start(c, kAnnouncerTag, player_job_worker.addr));
  else
    sys::debug_print(c, kAnnounceBusyFormat);
  if (destroyed <= kMultiHitMax)
    player_add_score(c, player, RS32(kMultiHitPoints + 4 * uint32_t(destroyed)), 1);
  else
    player_add_score(
        c, player, (destroyed - kMultiHitMax) * RS32(kMultiHitPoints + 4 * uint32_t(kMultiHitMax)),
        1);
  math::vec3_scale(c, point_buf(), kCameraForward, K(kImgMultiHitPopupDistance));
  math::vec3_add(c, point_buf(), point_buf(), kCameraPosition);
  crt::format_into_buffer(c, text_buf(), kMultiHitFormat, destroyed);
  text::popup_add(c, point_buf(), text_buf(), int32_t(player), 0, 0u, 1);
}
}  // namespace

GUEST_FN(80088B40, 6172, play::player_event_hub) {
  uint32_t player = c->r[3];
  const int32_t count = int32_t(c->r[4]);
  const bool flag = int8_t(c->r[5]) != 0;
  if (player > 1 || count <= 0) {
    c->r[3] = 0;
    return;
  }
  if (player == 1 && R8(play::player(1) + pr::kPartnerMode) != 0) player = 0;
  const uint32_t r = play::player(player);
  const int32_t state = RS32(r + pr::kState);
  if (state != pr::kStateInPlay && state != pr::kStateReady) {
    c->r[3] = 0;
    return;
  }
  GuestFrame fr(c, kFrameSize);
  Hub hub{c, player, r, flag, 1, 0, fr.at(0)};
  const uint32_t n =
      uint32_t(count) < pools::kCandidateCount ? uint32_t(count) : pools::kCandidateCount;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t cand = pools::kCandidateList + ce::kSize * i;
    const uint16_t flags = R16(cand + ce::kTag);
    switch (RS32(cand + ce::kSourceKind)) {
      case ce::kSourceNone:
        hub.nothing_hit(cand);
        break;
      case ce::kSourcePooled:
        hub.pooled(cand, flags);
        break;
      case ce::kSourceBehaviour:
        hub.behaviour(cand, flags);
        break;
      case ce::kSourcePooledHurting:
        hub.pooled_hurting(cand, flags);
        break;
      case ce::kSourceProp:
        hub.prop(cand, flags);
        break;
      case ce::kSourceItem:
        hub.item(cand, flags);
        break;
      case ce::kSourceGroup:
        hub.group(cand, flags);
        break;
      default:
        break;
    }
    irq_check(c);
  }
  if (hub.destroyed >= 2 && !(R16(pools::kCandidateList + ce::kTag) & kNoMultiHitFlag))
    hub.multi_hit();
  c->r[3] = uint32_t(hub.result);
}

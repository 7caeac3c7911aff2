// Behaviour slots: the block of sixteen slots and their nodes, the spawn with its per-kind
// set-up, the per-frame walk, and the flight routines that carry a node from its start to its
// goal point.
#include "game/pools/behaviour_slots.h"

#include <cmath>
#include <utility>

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/play/awards.h"
#include "game/play/player_hits.h"
#include "game/play/projectiles.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots_data.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "game/video/rumble.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace bb = pools::behaviour_block;
namespace bs = pools::behaviour_slot;
namespace sn = sys::scene_node;

// The index is not checked; the callers keep it below kSlotCount.
uint32_t slot_at(uint32_t block, uint32_t i) { return block + bb::kSlots + bs::kSize * i; }

// A fresh random draw in 0 .. 32767, as a float.
float draw(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }
// A coin: the first value when the draw's lowest bit is set.
float coin(Ctx* c, float odd, float even) { return (crt::rand(c) & 1) != 0 ? odd : even; }

// Writes the y angle alone. The linear flight later reads that angle as its roll about the flight
// direction, so the random value gives each flight its own starting roll.
void random_heading(Ctx* c, uint32_t node) {
  WF32(node + sn::kAngles + 4,
       (K(pools::kImgBehaviourRandomScale) * draw(c)) * K(pools::kImgHeadingRange));
}

// The emitters of a spawn follow the node from a point in front of it, along the view axis.
struct Emitters {
  // The vectors are passed on by guest address, so they live in a guest frame that lasts as long
  // as this object. The frame member has to stay declared ahead of axis and origin, whose
  // initialisers take their addresses from it. Both set_axis and set_origin must run before the
  // first emit, which passes whatever the two vectors hold.
  Ctx* c;
  uint32_t node;
  GuestFrame frame;
  uint32_t axis, origin;
  Emitters(Ctx* ctx, uint32_t n)
      : c(ctx), node(n), frame(ctx, 32), axis(frame.at(0)), origin(frame.at(16)) {}
  void set_axis() {
    math::vec3_scale(c, axis, pools::kBehaviourViewAxis, double(K(pools::kImgBehaviourMinusOne)));
  }
  void set_origin() {
    crt::memset(c, origin, 0, 12);
    WF32(origin + 8, K(pools::kImgEmitterDepth));
  }
  void emit(int32_t kind, float speed, float lo, float hi, float rate, float life, float delay) {
    effects::particle_emitter_add(c, kind, origin, axis, node, speed, lo, hi, rate, life, delay);
  }
  // The pair of trails most kinds leave: kinds 25 and 26 with the given lifetime.
  void trails(float life) {
    // The image constants are shared between unrelated uses, whatever their names say:
    // kImgHeadingRange is an angle bound here and the range of the random heading above, and
    // kImgGlideDuration is a speed two lines down. Changing one image value therefore changes
    // every use of it.
    const float lo = K(pools::kImgHeadingRange), hi = K(pools::kImgTrailAngle),
                rate = K(pools::kImgBehaviourOne);
    emit(25, K(pools::kImgFirstTrailSpeed), lo, hi, rate, life, K(pools::kImgBehaviourZero));
    emit(26, K(pools::kImgGlideDuration), lo, hi, rate, life, K(pools::kImgBehaviourZero));
  }
};

// After an angle grows past a full turn it is brought back by one turn (once only).
void wrap(uint32_t angle) {
  // With a full turn as the unit, 1.25 becomes 0.25, but 2.25 becomes 1.25 and exactly 1 stays as
  // it is. Negative angles are not touched, so the callers have to grow the angle by less than a
  // turn per frame to keep it in range.
  const float turn = K(pools::kImgBehaviourFullTurn);
  if (RF32(angle) > turn) WF32(angle, RF32(angle) - turn);
}

// Adds dt to the elapsed time; the new elapsed time.
float clock_step(uint32_t slot, float dt) {
  // A step routine calls this once per frame; a second call would count dt twice and shorten the
  // flight.
  const float e = RF32(slot + bs::kElapsed) + dt;
  WF32(slot + bs::kElapsed, e);
  return e;
}

// The end routine, when there is one, with (point, slot).
void end(Ctx* c, uint32_t slot, uint32_t point) {
  // Freeing the slot is the work of the end routine. A slot without one keeps its kind and so
  // stays taken after its flight is over.
  if (const uint32_t routine = R32(slot + bs::kEndRoutine); routine != 0)
    call<void>(c, routine, point, slot);
}

// End test of the proportional flights: the progress e / duration beyond one calls the end
// routine with the goal point; true when the flight is over for this frame.
bool ended(Ctx* c, uint32_t slot, float progress) {
  // The test is strict, so a progress of exactly one is still flown and puts the node on the goal.
  // With a duration of 2, an elapsed time of 2 gives progress 1 and one more placement; the next
  // frame calls the end routine.
  if (!(progress > K(pools::kImgBehaviourOne))) return false;
  end(c, slot, slot + bs::kGoal);
  return true;
}

// Strikes the group objects within the radius of the node's mesh whose mesh bears the strike
// name.
void strike(Ctx* c, uint32_t node, float radius) {
  namespace ce = pools::candidate_entry;
  // The centre is the translation row of the node's matrix, not kPosition, because several flights
  // write their position into the matrix alone. The matrix must therefore be final for the frame
  // before a strike.
  const int32_t n = pools::candidate_positions_collect(c, node + sn::kMatrix + 48, 32u, 0u, radius);
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t cand = pools::kCandidateResults + ce::kSize * uint32_t(k);
    const uint32_t set =
        R32(R32(behaviours::kObjectGroupManager) + behaviours::object_group_manager::kHeader);
    const uint32_t index = R32(cand + ce::kIndex);
    const uint32_t obj = R32(set + sys::resource_set::kElements) + sn::kSize * index;
    // A mesh address also serves as the address of its name, which is why the mesh word can be
    // compared as a string here and in behaviour_system_init. Only the low byte of the result
    // counts as the answer.
    if ((pools::str_prefix_nocase(c, R32(obj + sn::kMesh), pools::kBehaviourStrikeName) & 0xFF) !=
        0)
      behaviours::object_group_service(c, int32_t(index), cand + ce::kPoint,
                                       pools::kBehaviourViewAxis, -1, 0u);
    irq_check(c);
  }
}

// The node must have a mesh. behaviour_spawn turns away a mesh of 0, so a node in flight has one.
float mesh_radius(uint32_t node) {
  return RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
}
void strike(Ctx* c, uint32_t node) { strike(c, node, mesh_radius(node)); }

// The shape is made from the node's current transform and stored in the node, so this call belongs
// after the last change to the matrix in a frame.
void world_shape(Ctx* c, uint32_t node) {
  W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
}

// The position at progress t on the straight line, x and z then y as the guest stores them.
void place_proportional(uint32_t slot, uint32_t node, float t) {
  // Only x and z are written; the caller adds y, since the arc and the glide differ there. A start
  // of 10, a goal of 30 and t = 0.25 give 10 + 0.25 * 20 = 15.
  for (uint32_t k : {0u, 8u}) {
    const float s = RF32(slot + bs::kStart + k), g = RF32(slot + bs::kGoal + k);
    WF32(node + sn::kPosition + k, s + t * (g - s));
  }
}
}  // namespace

// Builds the system in the order its parts need: the file set is checked, the block allocated and
// cleared, the meshes found by name, then one idle node made per slot. The result is 1 when the
// block is ready, 0 when the set or the memory is lacking, and -1 when a block already exists,
// which is then left as it is.
GUEST_FN(80091208, 516, pools::behaviour_system_init) {
  if (R32(pools::kBehaviourBlock) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t set = R32(pools::kPickupFileSet);
  if (set == 0) {
    sys::debug_print(c, pools::kFmtBehaviourNoMeshSet);
    c->r[3] = 0;
    return;
  }
  const uint32_t block = sys::mem_alloc(c, bb::kSize, bb::kHeapCategory);
  W32(pools::kBehaviourBlock, block);
  if (block == 0) {
    sys::debug_print(c, pools::kFmtBehaviourNoBlock);
    c->r[3] = 0;
    return;
  }
  // Clearing matters beyond tidiness: kind 0 is what marks a slot as free, and a mesh entry of 0
  // is what the search below reports as not found.
  crt::memset(c, block, 0, bb::kSize);
  for (uint32_t k = 0; k < bb::kMeshCount; ++k) {
    const uint32_t name = pools::kBehaviourMeshNames + pools::kBehaviourMeshNameSize * k;
    const uint32_t entry = block + bb::kMeshes + 4 * k;
    for (uint32_t j = 0; j < R32(set + sys::resource_set::kElementCount); ++j) {
      const uint32_t node = R32(set + sys::resource_set::kElements) + sn::kSize * j;
      const uint32_t mesh = R32(node + sn::kMesh);
      // The comparison ignores case and the first match ends the search, so of two elements with
      // the same name the earlier one is used.
      if (crt::string_compare_nocase(c, mesh, name) == 0) {
        W32(entry, mesh);
        const uint32_t shape = R32(mesh + mesh::mesh_object::kShape);
        // The first halfword of a shape is its kind. The mesh gets a polyhedron when it has no
        // shape or one of another kind; the test for 0 has to come first because the other reads
        // through the address.
        if (shape == 0 || R16(shape) != uint16_t(mesh::kShapePolyhedron))
          W32(mesh + mesh::mesh_object::kShape,
              mesh::object_shape_build(c, mesh, mesh::kShapePolyhedron, 1));
        break;
      }
      irq_check(c);
    }
    // A mesh that is not found is reported but does not fail the init. Its entry stays 0, and
    // behaviour_spawn refuses a mesh of 0.
    if (R32(entry) == 0) sys::debug_print(c, pools::kFmtBehaviourNoMesh, name);
  }
  for (uint32_t i = 0; i < bb::kSlotCount; ++i) {
    const uint32_t slot = slot_at(block, i);
    const uint32_t node = sys::resource_alloc_init(c);
    W32(slot + bs::kNode, node);
    // A node that could not be made leaves the slot without one; spawning skips such a slot.
    if (node == 0) continue;
    sys::instance_attach(c, R32(pools::kBehaviourInstanceTable), node);
    // The idle flag stays on until a spawn clears it, so a node without a behaviour is marked as
    // out of use from the start.
    W32(node + sn::kFlags, R32(node + sn::kFlags) | bs::kNodeIdle);
  }
  c->r[3] = 1;
}

// Returns all slots to the free state without running their end routines, so no burst, sound or
// hit comes from a reset. The block, the meshes and the nodes are kept for the next spawns. The
// result is 0 without a block, else 1.
GUEST_FN(8009140C, 112, pools::behaviour_system_reset) {
  const uint32_t block = R32(pools::kBehaviourBlock);
  if (block == 0) {
    c->r[3] = 0;
    return;
  }
  W8(block + bb::kQuotaHits, 0);
  for (uint32_t i = 0; i < bb::kSlotCount; ++i) {
    const uint32_t slot = slot_at(block, i);
    if (const uint32_t node = R32(slot + bs::kNode); node != 0)
      W32(node + sn::kFlags, R32(node + sn::kFlags) | bs::kNodeIdle);
    W32(slot + bs::kKind, 0);
    W32(slot + bs::kElapsed, R32(pools::kImgBehaviourZero));
  }
  c->r[3] = 1;
}

// Takes the system down in the reverse order of init: each node leaves its instance table before
// it is released, and the block goes last because the slots in it hold the node addresses.
GUEST_FN(8009147C, 164, pools::behaviour_system_release) {
  const uint32_t block = R32(pools::kBehaviourBlock);
  if (block == 0) return;
  for (uint32_t i = 0; i < bb::kSlotCount; ++i) {
    const uint32_t node = R32(slot_at(block, i) + bs::kNode);
    if (node == 0) continue;
    if (R32(node + sn::kInstanceTable) != 0) sys::instance_detach(c, node);
    sys::resource_release(c, node, 0);
  }
  sys::mem_free(c, block, -1);
  // The zero tells spawn, update and reset that there is no system, and lets behaviour_system_init
  // build a new one.
  W32(pools::kBehaviourBlock, 0);
}

// Runs the step routine of each busy slot and returns how many slots were busy, or 0 without a
// block.
GUEST_FN(80091520, 168, pools::behaviour_system_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t block = R32(pools::kBehaviourBlock);
  uint32_t count = 0;
  if (block != 0) {
    for (uint32_t i = 0; i < bb::kSlotCount; ++i) {
      const uint32_t slot = slot_at(block, i);
      if (R32(slot + bs::kKind) != 0) {
        // Counted before the step runs, because the step may end the behaviour and clear the kind.
        // A slot that finishes in this frame is thus still part of the result. A behaviour spawned
        // by a step into a later slot gets its first step in the same walk.
        ++count;
        if (const uint32_t step = R32(slot + bs::kStep); step != 0) call<void>(c, step, slot, dt);
      }
      irq_check(c);
    }
  }
  c->r[3] = count;
}

// Takes the first free slot, fills in the common fields, lets the kind choose the step routine and
// its parameters, and builds the first transform. Mesh, kind, start point, goal point, hit
// routine, end routine and spawner word arrive in r3 to r9. The result is the slot's address, or 0
// when the block, mesh or kind is 0, when all slots are busy or when the free slot has no node.
GUEST_FN(800915C8, 2296, pools::behaviour_spawn) {
  const uint32_t mesh = c->r[3], kind = c->r[4], start = c->r[5], goal = c->r[6];
  const uint32_t hit = c->r[7], end_routine = c->r[8], spawner = c->r[9];
  const uint32_t block = R32(pools::kBehaviourBlock);
  // r3 is both the first argument and the result, so it may be set to 0 only after the mesh has
  // been read. The early returns below rely on this 0.
  c->r[3] = 0;
  if (block == 0 || kind == 0 || mesh == 0) return;
  uint32_t slot = 0;
  for (uint32_t i = 0; i < bb::kSlotCount && slot == 0; ++i)
    if (R32(slot_at(block, i) + bs::kKind) == 0) slot = slot_at(block, i);
  if (slot == 0) return;
  const uint32_t node = R32(slot + bs::kNode);
  // A slot whose node could not be made at init has nothing to show.
  if (node == 0) return;
  W32(slot + bs::kEndRoutine, end_routine);
  W32(slot + bs::kHitRoutine, hit);
  W32(node + sn::kMesh, mesh);
  W32(node + sn::kFlags, R32(node + sn::kFlags) & ~bs::kNodeIdle);
  math::vec3_copy(node + sn::kPosition, start);
  math::vec3_copy(slot + bs::kStart, node + sn::kPosition);
  math::vec3_copy(node + sn::kAngles, pools::kBehaviourStartAngles);
  math::vec3_copy(slot + bs::kGoal, goal);
  // From here on the slot is busy. The set-up below may still change the spawner word and the end
  // routine stored just before, so those stores have to come first.
  W32(slot + bs::kKind, kind);
  W32(slot + bs::kSpawnerWord, spawner);

  const uint32_t s = slot + bs::kStart, g = slot + bs::kGoal;
  auto S = [&](uint32_t k) { return RF32(s + k); };
  auto G = [&](uint32_t k) { return RF32(g + k); };
  auto set = [&](uint32_t field, float v) { WF32(slot + field, v); };
  // The straight flights: a random heading, the pair of trails and the flight's duration; the
  // blasting one ends in a blast and sounds its cue as it sets off.
  auto straight = [&](bool blast) {
    // The heading is drawn before the flight starts because the step only adds to it. For a blast
    // the end routine given by the caller is replaced by behaviour_end_blast.
    W32(slot + bs::kStep, pools::behaviour_linear_flight_step);
    random_heading(c, node);
    if (blast) W32(slot + bs::kEndRoutine, pools::behaviour_end_blast);
    Emitters em(c, node);
    em.set_axis();
    em.set_origin();
    em.trails(K(pools::kImgFlightDuration));
    set(bs::kDuration, K(pools::kImgFlightDuration));
    if (blast)
      sound::sound_play_cue(c, pools::kBehaviourSoundBank, pools::kBehaviourCueBlastFlight);
  };
  // The thrown flights: the rising speed, the x and z speeds that cover the way in `span`, and
  // the duration.
  auto thrown = [&](uint32_t step, float rise, float span) {
    // Parameters A, B and C are the x, y and z speeds of one velocity vector, which throw_move
    // reads in a row. A way of 12 in x and a span of 3 give an x speed of 4. The duration does not
    // depend on the span, so a flight may end before or after it has covered the way.
    W32(slot + bs::kStep, step);
    set(bs::kParamB, rise);
    set(bs::kParamA, (G(0) - S(0)) / span);
    set(bs::kParamC, (G(8) - S(8)) / span);
    set(bs::kDuration, K(pools::kImgLobDuration));
  };
  // The table holds one code address per kind, and the cases are named by these addresses, so
  // several kinds can share one set-up. A word that matches no case is called as a routine and
  // takes over the rest of the spawn. A kind above the maximum skips the table and gets the first
  // transform alone.
  if (kind <= pools::kBehaviourKindMax) {
    switch (const uint32_t word = R32(pools::kBehaviourKindTable + 4 * kind)) {
      case 0x80091718:
        W32(slot + bs::kStep, pools::behaviour_glide_step);
        set(bs::kSpinRate, K(pools::kImgGlideSpinRate));
        sound::sound_play_cue(c, pools::kBehaviourSoundBank, pools::kBehaviourCueGlide);
        set(bs::kDuration, K(pools::kImgGlideDuration));
        // For a glide the spawner argument is the index of the player it is aimed at, which
        // behaviour_end_splat compares with 0 and 1. It moves to its own field, and the -1 left in
        // the spawner word is what special_update looks for when it picks an aim.
        W32(slot + bs::kAimedPlayer, spawner);
        W32(slot + bs::kSpawnerWord, uint32_t(-1));
        break;
      case 0x80091760: {
        // Parameter A is the angle the rocking motion starts from and C its direction; the step
        // looks only at the sign of C. B has no part in this flight.
        W32(slot + bs::kStep, pools::behaviour_eased_flight_step);
        random_heading(c, node);
        Emitters em(c, node);
        em.set_axis();
        em.set_origin();
        em.trails(K(pools::kImgFlightDuration));
        set(bs::kParamA, K(pools::kImgTrailAngle) * (draw(c) * K(pools::kImgBehaviourRandomScale)));
        set(bs::kParamC, coin(c, K(pools::kImgBehaviourOne), K(pools::kImgBehaviourMinusOne)));
        set(bs::kDuration, K(pools::kImgFlightDuration));
        break;
      }
      case 0x80091888:
        straight(false);
        break;
      case 0x8009195C:
        straight(true);
        break;
      case 0x80091A58: {
        // B sets the pace of the sideways sway. Dividing by the duration ties it to the whole
        // flight: when the elapsed time reaches dur, elapsed * B is (1 + the random part) *
        // kImgHeadingRange, however long the flight lasts.
        W32(slot + bs::kStep, pools::behaviour_approach_step);
        const float dur = K(pools::kImgLobDuration);
        set(bs::kDuration, dur);
        set(bs::kParamB,
            ((K(pools::kImgBehaviourOne) + K(pools::kImgBehaviourRandomScale) * draw(c)) *
             K(pools::kImgHeadingRange)) /
                dur);
        Emitters em(c, node);
        em.set_axis();
        em.set_origin();
        // Kind 7 shares the approach flight but has trails of its own. The step tells it apart
        // once more, when it touches the boss node.
        if (kind == 7) {
          const float lo = K(pools::kImgHeadingRange), hi = K(pools::kImgApproachTrailAngle),
                      rate = K(pools::kImgBehaviourOne);
          em.emit(25, K(pools::kImgLobRise), lo, hi, rate, dur, K(pools::kImgBehaviourZero));
          em.emit(26, K(pools::kImgApproachTrailSpeed), lo, hi, rate, dur,
                  K(pools::kImgBehaviourZero));
        } else {
          em.trails(dur);
        }
        break;
      }
      case 0x80091B9C:
        W32(slot + bs::kStep, pools::behaviour_arc_step);
        set(bs::kDuration, K(pools::kImgFlightDuration));
        break;
      case 0x80091BB4:
        thrown(pools::behaviour_lob_step.addr, K(pools::kImgLobRise), K(pools::kImgLobDuration));
        break;
      case 0x80091C04:
        thrown(pools::behaviour_bounce_step.addr, K(pools::kImgBounceRise),
               K(pools::kImgBounceSpan));
        break;
      case 0x80091C54:
        // The duration grows with the distance, so near and far goals are approached at the same
        // average speed: twice the way takes twice the time.
        W32(slot + bs::kStep, play::projectile_flight_arc);
        set(bs::kDuration, K(pools::kImgProjectileTimeScale) * math::vec3_distance(c, s, g));
        break;
      case 0x80091C7C: {
        W32(slot + bs::kStep, play::projectile_flight_homing);
        // As for the arc projectile, the time follows from the distance. The same value becomes
        // the lifetime of both emitters, so the trail and the flight last equally long.
        const float dur = K(pools::kImgProjectileTimeScale) * math::vec3_distance(c, s, g);
        set(bs::kDuration, dur);
        Emitters em(c, node);
        em.set_axis();
        em.set_axis();
        em.set_origin();
        const float zero = K(pools::kImgBehaviourZero), rate = K(pools::kImgHomingTrailRate);
        em.emit(26, K(pools::kImgHomingTrailSpeed), zero, K(pools::kImgHomingTrailAngle), rate, dur,
                zero);
        em.emit(20, zero, zero, zero, rate, dur, K(pools::kImgArcSpinStep));
        set(bs::kParamA, K(pools::kImgTrailAngle) * (draw(c) * K(pools::kImgBehaviourRandomScale)));
        set(bs::kParamB,
            ((draw(c) * K(pools::kImgBehaviourRandomScale)) * K(pools::kImgHeadingRange) +
             K(pools::kImgHomingTrailAngle)) *
                K(pools::kImgLobDuration));
        set(bs::kParamC, coin(c, K(pools::kImgBehaviourOne), K(pools::kImgBehaviourMinusOne)));
        break;
      }
      case 0x80091DE4:
        W32(slot + bs::kStep, play::projectile_flight_ballistic);
        if (G(4) > S(4)) set(bs::kParamB, K(pools::kImgBallisticRise) * (G(4) - S(4)));
        set(bs::kParamA, (((G(0) - S(0)) + G(4)) - S(4)) * K(pools::kImgBallisticReach));
        set(bs::kParamC, (((G(8) - S(8)) + G(4)) - S(4)) * K(pools::kImgBallisticReach));
        set(bs::kDuration, K(pools::kImgBehaviourOne));
        break;
      case 0x80091E70:
        break;
      default:
        tail_call(c, word);
        return;
    }
  }
  // The node gets its matrix and world shape now, so both are valid before the first step routine
  // runs. The matrix must come first, as the shape is made from it.
  math::mtx44_rotation_xyz(c, node + sn::kMatrix, node + sn::kPosition, node + sn::kAngles);
  world_shape(c, node);
  c->r[3] = slot;
}

// Moves x and z evenly and adds a curve to y. The pose is written to kPosition and kAngles first,
// and the matrix is then rebuilt from both.
GUEST_FN(80091EC0, 440, pools::behaviour_arc_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  const float t = clock_step(slot, dt) / RF32(slot + bs::kDuration);
  if (ended(c, slot, t)) return;
  place_proportional(slot, node, t);
  const float sy = RF32(slot + bs::kStart + 4), gy = RF32(slot + bs::kGoal + 4);
  // kImgFlightDuration serves as a height here, not as a time. At t = 0 the sum is sy; at t = 1 it
  // is gy plus the two curve constants, so the arc meets the goal exactly when these two cancel
  // out.
  WF32(node + sn::kPosition + 4, sy + ((K(pools::kImgArcLiftCurve) * t) * t +
                                       t * (K(pools::kImgFlightDuration) + (gy - sy))));
  for (uint32_t k : {4u, 8u}) {
    const uint32_t angle = node + sn::kAngles + k;
    // The spin is a fixed step per call and does not depend on dt, unlike the motion along the
    // path.
    WF32(angle, RF32(angle) + K(pools::kImgArcSpinStep));
    wrap(angle);
  }
  math::mtx44_rotation_xyz(c, node + sn::kMatrix, node + sn::kPosition, node + sn::kAngles);
  world_shape(c, node);
}

// Flies straight to the goal while rolling about the line of flight. The position goes into the
// matrix alone and kPosition stays at the start point, so code that needs the place of this node
// has to read the matrix.
GUEST_FN(80092078, 632, pools::behaviour_linear_flight_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  const float t = clock_step(slot, dt) / RF32(slot + bs::kDuration);
  if (ended(c, slot, t)) return;
  GuestFrame fr(c, 128);
  const uint32_t s = fr.at(0), g = fr.at(12), dir = fr.at(24), p = fr.at(36), x = fr.at(48);
  math::vec3_copy(s, slot + bs::kStart);
  math::vec3_copy(g, slot + bs::kGoal);
  math::vec3_sub(c, dir, g, s);
  const float len = math::vec3_normalize_length(c, dir);
  math::mtx44_turn_toward(c, node + sn::kMatrix, 0u, math::kImgCameraAimUp, dir, 1);
  const uint32_t heading = node + sn::kAngles + 4;
  WF32(heading, RF32(heading) + K(pools::kImgRollStep));
  wrap(heading);
  // The matrix is first turned toward the goal and then multiplied by a roll about that same
  // direction, so the roll does not change where the mesh points. The y angle field is just the
  // store for the roll here.
  math::mtx44_rotation_axis(c, x, dir, double(RF32(heading)));
  math::mtx44_multiply(c, node + sn::kMatrix, node + sn::kMatrix, x);
  // dir has unit length, so len * t is the distance flown: 5 for a way of 20 at t = 0.25.
  math::vec3_scale(c, p, dir, double(len * t));
  math::vec3_add(c, p, p, s);
  // The translation is written after the turn and the roll, so neither of them can disturb it.
  sys::memcpy_flush(c, node + sn::kMatrix + 48, p, 12);
  strike(c, node);
  world_shape(c, node);
}

// Flies toward the goal along a curve of elapsed time while the node rocks and lifts off the line.
// It works with the elapsed time itself, not with a share of the duration, so its constants fit
// one particular flight time. As in the linear flight, the position is kept in the matrix only.
GUEST_FN(800922F0, 756, pools::behaviour_eased_flight_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  GuestFrame fr(c, 112);
  const uint32_t dir = fr.at(0), p = fr.at(16), w = fr.at(32);
  math::vec3_sub(c, dir, slot + bs::kGoal, slot + bs::kStart);
  const float len = math::vec3_normalize_length(c, dir);
  const float e = clock_step(slot, dt);
  // This test includes equality and comes before the new pose, so the end routine sees the matrix
  // of the frame before.
  if (e >= RF32(slot + bs::kDuration)) {
    if (R32(slot + bs::kEndRoutine) != 0) {
      {
        const float zero = K(pools::kImgBehaviourZero);
        WF32(p, zero);
        WF32(p + 4, zero);
        WF32(p + 8, K(pools::kImgEmitterDepth));
      }
      // The end point is not the goal but a point at the emitters' depth in the node's own space,
      // the same offset the trails were given at the spawn.
      math::mtx44_transform_point(c, p, p, node + sn::kMatrix);
      end(c, slot, p);
    }
    return;
  }
  // The way grows with a square and a linear term: an elapsed time of 0.5 gives a quarter of the
  // first constant plus half of the second, times the length of the path.
  const float dist = (K(pools::kImgEaseCurve) * (e * e) + K(pools::kImgBallisticReach) * e) * len;
  math::mtx44_turn_toward(c, node + sn::kMatrix, 0u, math::kImgCameraAimUp, dir, 1);
  math::vec3_scale(c, p, dir, double(dist));
  math::vec3_add(c, p, p, slot + bs::kStart);
  sys::memcpy_flush(c, node + sn::kMatrix + 48, p, 12);
  // The angle grows steadily from its random start; the sign of C mirrors it, so two flights with
  // the same start angle can rock in opposite directions.
  const float a = K(pools::kImgEaseRockRate) * e + RF32(slot + bs::kParamA);
  math::mtx44_rotation_z(c, w,
                         double(RF32(slot + bs::kParamC) > K(pools::kImgBehaviourZero) ? a : -a));
  // The lift has two parts. Up to kImgBehaviourOne it rises as a cubic from 0; after that it falls
  // in a straight line and reaches 0 at an elapsed time of kImgFlightDuration. The spawn sets that
  // same value as the duration, so the node is back on the line when the flight ends.
  float h = e < K(pools::kImgBehaviourOne)
                ? ((K(pools::kImgLobDuration) + K(pools::kImgArcLiftCurve) * e) * e) * e
                : K(pools::kImgFlightDuration) - e;
  h = h * K(pools::kImgEaseLiftScale);
  // The offset runs along the y row of the rocking matrix, so the lift swings round with the
  // rocking instead of pointing straight up.
  for (uint32_t k = 0; k < 12; k += 4) WF32(w + 48 + k, RF32(w + 16 + k) * h);
  math::mtx44_multiply(c, node + sn::kMatrix, w, node + sn::kMatrix);
  strike(c, node);
  world_shape(c, node);
}

// Moves evenly on all three axes while the node spins at its own rate and faces along the level
// part of its path. Unlike the arc and the thrown flights, the spin is scaled by dt.
GUEST_FN(800925E4, 768, pools::behaviour_glide_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  const float t = clock_step(slot, dt) / RF32(slot + bs::kDuration);
  if (ended(c, slot, t)) return;
  place_proportional(slot, node, t);
  const float sy = RF32(slot + bs::kStart + 4), gy = RF32(slot + bs::kGoal + 4);
  WF32(node + sn::kPosition + 4, sy + t * (gy - sy));
  GuestFrame fr(c, 112);
  const uint32_t m = fr.at(0), dir = fr.at(64), w = fr.at(80);
  math::mtx44_identity(c, m);
  const uint32_t heading = node + sn::kAngles + 4;
  WF32(heading, RF32(heading) + RF32(slot + bs::kSpinRate) * dt);
  wrap(heading);
  math::vec3_sub(c, dir, slot + bs::kGoal, slot + bs::kStart);
  math::vec3_normalize(c, dir);
  // Removes the part of the direction that lies along the up vector, so the node stays level on a
  // rising or falling path. With up as (0, 1, 0), a direction of (0.6, -0.8, 0) leaves (0.6, 0,
  // 0), which is normalized to (1, 0, 0).
  const float d = math::vec3_dot(c, dir, pools::kBehaviourViewUp);
  math::vec3_scale(c, w, pools::kBehaviourViewUp, double(d));
  math::vec3_sub(c, w, dir, w);
  math::vec3_normalize(c, w);
  math::mtx44_aim(c, node + sn::kMatrix, math::kImgCameraHeadingRef, math::kImgUnitY, w,
                  pools::kBehaviourViewUp, 1);
  // The y angle field again stores the spin, which is applied as a turn about x and combined with
  // the aimed matrix.
  math::mtx44_rotation_x(c, m, double(RF32(heading)));
  math::mtx44_multiply(c, node + sn::kMatrix, m, node + sn::kMatrix);
  strike(c, node);
  world_shape(c, node);
}

namespace {
// The move of the thrown flights: x, z, then y, and gravity after the y step.
void throw_move(uint32_t slot, uint32_t node, float dt) {
  // y moves with the speed from before this frame's gravity. With a y speed of 4 and a dt of 0.1
  // the node rises by 0.4, and the speed then changes by a tenth of kImgThrowGravity.
  for (const uint32_t k : {0u, 8u, 4u}) {
    const uint32_t at = node + sn::kPosition + k;
    WF32(at, RF32(at) + RF32(slot + bs::kParamA + k) * dt);
  }
  const uint32_t vy = slot + bs::kParamB;
  WF32(vy, RF32(vy) + K(pools::kImgThrowGravity) * dt);
}

// Tests the node against the visible, shown nodes of the stage set with a temporary shape of
// the mesh; true on the first contact, with its point and normal. The mesh's own shape and the
// node's world shape are put back before it returns.
bool throw_collide(Ctx* c, uint32_t node, uint32_t point, uint32_t normal, uint32_t extra) {
  // The shape field belongs to the mesh, which other nodes may share, so it is borrowed only for
  // the length of this call. Both old addresses are kept before the first one is overwritten.
  const uint32_t mesh = R32(node + sn::kMesh);
  const uint32_t kept_world = R32(node + sn::kBlock);
  const uint32_t kept_shape = R32(mesh + mesh::mesh_object::kShape);
  W32(mesh + mesh::mesh_object::kShape, mesh::object_shape_build(c, mesh, 1, 0));
  W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 0));
  bool hit = false;
  // The stage set is reached through the session state, so a session with a resource set must
  // exist while thrown behaviours fly.
  const uint32_t set = R32(R32(play::kSessionState) + play::session_state::kResourceSet);
  for (uint32_t i = 0; i < R32(set + sys::resource_set::kElementCount); ++i) {
    const uint32_t other = R32(set + sys::resource_set::kElements) + sn::kSize * i;
    // The tests run from cheap to costly: the hidden flag, the view test on the other node's
    // bounding radius, then the shape test. The first contact in element order wins, even if a
    // later element is closer.
    if ((R32(other + sn::kFlags) & behaviours::scene_node::kFlagHidden) == 0 &&
        flow::view_depth_test(c, other + sn::kMatrix + 48, 0u, mesh_radius(other)) != 1 &&
        (math::shape_intersect(c, R32(node + sn::kBlock), R32(other + sn::kBlock), point, normal,
                               extra) &
         0xFF) != 0) {
      hit = true;
      break;
    }
    irq_check(c);
  }
  // Hits and misses both arrive here, because the loop leaves by break. A return from inside the
  // loop would leak the two temporary shapes and leave the mesh pointing at one of them.
  sys::mem_free(c, R32(node + sn::kBlock), 4);
  sys::mem_free(c, R32(mesh + mesh::mesh_object::kShape), 4);
  W32(mesh + mesh::mesh_object::kShape, kept_shape);
  W32(node + sn::kBlock, kept_world);
  return hit;
}

// Puts one axis of the position on the contact plus the radius, as old + (r - (old - contact)).
void rest_on(uint32_t at, float contact, float r) {
  // With an old value of 5, a contact at 3 and a radius of 1 this is 5 + (1 - 2) = 4, the contact
  // plus the radius. In float arithmetic this order of operations can round differently from the
  // plain sum.
  const float old = RF32(at);
  WF32(at, old + (r - (old - contact)));
}

// The per-frame spin of the thrown flights (y and z angles) and the node's transform.
void throw_spin(Ctx* c, uint32_t node) {
  // Runs after a bounce has corrected kPosition, because the matrix is rebuilt from it here; the
  // other order would show the node inside the surface for a frame.
  for (const uint32_t k : {4u, 8u}) {
    const uint32_t angle = node + sn::kAngles + k;
    WF32(angle, RF32(angle) + K(pools::kImgArcSpinStep));
    wrap(angle);
  }
  math::mtx44_rotation_xyz(c, node + sn::kMatrix, node + sn::kPosition, node + sn::kAngles);
}

// A float's bound truncated to an integer and back, as the lob's arrival area uses it.
float truncated(Ctx* c, float v) { return float(fctiwz(c, double(v))); }
}  // namespace

// Throws the node in a curve toward the camera, with bounces on the stage. Late in the flight it
// tests for arrival: close to the camera and inside the middle area of the screen. Arrival goes to
// the slot's end routine if it has one, else to behaviour_end_impact; running out of time goes to
// behaviour_end_impact in either case.
GUEST_FN(800928E4, 1384, pools::behaviour_lob_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  // This is the translation of the matrix as the last frame left it; kPosition moves on further
  // down, and the matrix follows in throw_spin.
  const uint32_t at = node + sn::kMatrix + 48;
  const float r = mesh_radius(node);
  const float p = clock_step(slot, dt) / RF32(slot + bs::kDuration);
  if (p > K(pools::kImgBehaviourOne)) {
    pools::behaviour_end_impact(c, at, slot);
  } else if (p > K(pools::kImgHomingTrailRate) &&
             math::vec3_distance_sq(c, math::kMainCamera + math::camera_record::kPosition, at) <
                 K(pools::kImgImpactReachSq)) {
    GuestFrame fr(c, 16);
    const uint32_t screen = fr.at(0);
    math::mtx44_project_point(c, screen, at,
                              math::kMainCamera + math::camera_record::kWorldToScreen);
    const float x = RF32(screen), y = RF32(screen + 4), z = RF32(screen + 8);
    const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
    // The bounds are shares of the view size cut to whole pixels: a width of 641 and a near share
    // of 0.25 give 160.25, which becomes 160.
    const float xl = truncated(c, w * K(pools::kImgArrivalNear)),
                xh = truncated(c, w * K(pools::kImgArrivalFar));
    const float yl = truncated(c, h * K(pools::kImgArrivalNear)),
                yh = truncated(c, h * K(pools::kImgArrivalFar));
    if (xl <= x && x <= xh && yl <= y && y <= yh && z > K(pools::kImgBehaviourZero)) {
      if (const uint32_t routine = R32(slot + bs::kEndRoutine); routine != 0)
        call<void>(c, routine, at, slot);
      else
        pools::behaviour_end_impact(c, at, slot);
      return;
    }
  }
  throw_move(slot, node, dt);
  GuestFrame fr(c, 48);
  const uint32_t contact = fr.at(0), normal = fr.at(16), extra = fr.at(32);
  if (throw_collide(c, node, contact, normal, extra)) {
    // One contact scales all three speeds, whichever way the surface faces, and only y is
    // corrected. The bounce flight below looks at each axis separately instead.
    const uint32_t v = slot + bs::kParamA;
    WF32(v + 4, RF32(v + 4) * K(pools::kImgLobBounceUp));
    WF32(v, RF32(v) * K(pools::kImgLobBounceSide));
    WF32(v + 8, RF32(v + 8) * K(pools::kImgLobBounceSide));
    rest_on(node + sn::kPosition + 4, RF32(contact + 4), r);
    sound::sound_play_cue(c, pools::kBehaviourSoundBank, pools::kBehaviourCueBounce);
  }
  throw_spin(c, node);
  // kImgFlightDuration is a plain factor here: the strike reaches that many mesh radii.
  strike(c, node, K(pools::kImgFlightDuration) * r);
  world_shape(c, node);
}

// Runs on the same move, contact test and spin as the lob, but has no arrival test and strikes
// nothing. It ends when its time is up, with kPosition as the end point.
GUEST_FN(80092E4C, 1080, pools::behaviour_bounce_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  const float r = mesh_radius(node);
  const float p = clock_step(slot, dt) / RF32(slot + bs::kDuration);
  if (p > K(pools::kImgBehaviourOne)) {
    end(c, slot, node + sn::kPosition);
    return;
  }
  throw_move(slot, node, dt);
  GuestFrame fr(c, 48);
  const uint32_t contact = fr.at(0), normal = fr.at(16), extra = fr.at(32);
  if (throw_collide(c, node, contact, normal, extra)) {
    const uint32_t v = slot + bs::kParamA;
    // The speed is the sum of the three absolute values, not the length of the vector: (3, -4, 0)
    // counts as 7. kImgRestSpeed is held as a double, hence the wider comparison.
    const float speed = (std::fabs(RF32(v)) + std::fabs(RF32(v + 4))) + std::fabs(RF32(v + 8));
    const float zero = K(pools::kImgBehaviourZero);
    if (double(speed) < RF64(pools::kImgRestSpeed)) {
      // Below the rest speed the velocity is replaced by the vector that also serves as the
      // starting angles of a spawn. Gravity still acts on it in the frames that follow.
      math::vec3_copy(v, pools::kBehaviourStartAngles);
    } else if (speed > zero) {
      // y, then x, then z: an axis bounces when the contact normal opposes its velocity.
      for (const auto& [k, factor] :
           {std::pair{4u, pools::kImgBounceUp}, std::pair{0u, pools::kImgBounceSide},
            std::pair{8u, pools::kImgBounceSide}}) {
        const float n = RF32(normal + k);
        // A normal of 1 and a speed of -4 have a negative product, so the node is moving into the
        // surface and that axis bounces. With a speed of 2 it is already leaving; bouncing it
        // again would hold it on the surface.
        if (n != zero && n * RF32(v + k) < zero) {
          WF32(v + k, RF32(v + k) * K(factor));
          rest_on(node + sn::kPosition + k, RF32(contact + k), r);
        }
      }
    }
  }
  throw_spin(c, node);
  world_shape(c, node);
}

namespace {
// The closing step of the end and hit routines: the node switched off without its world shape,
// the slot free and without routines.
void finish(Ctx* c, uint32_t slot) {
  // Frees the slot for the next spawn but leaves the node's matrix and mesh, the goal point and
  // the spawner word in place. The blast and the bonus routine read some of these after calling
  // finish. That works as long as no new behaviour has taken the slot in between.
  const uint32_t node = R32(slot + bs::kNode);
  W32(node + sn::kFlags, R32(node + sn::kFlags) | bs::kNodeIdle);
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) sys::mem_free(c, shape, -1);
  // The address is cleared along with the memory, since the slot's next user would otherwise find
  // a freed shape in the node.
  W32(node + sn::kBlock, 0);
  W32(slot + bs::kElapsed, R32(pools::kImgBehaviourZero));
  W32(slot + bs::kStep, 0);
  W32(slot + bs::kHitRoutine, 0);
  W32(slot + bs::kEndRoutine, 0);
  W32(slot + bs::kKind, 0);
}

// Kind-7 sparks at the node's world position along the view axis.
void impact_burst(Ctx* c, uint32_t node, int32_t count) {
  effects::particle_spawn_cone(c, 7, 0, node + sn::kMatrix + 48, pools::kBehaviourViewAxis, count,
                               K(pools::kImgImpactBurstSpeed), K(pools::kImgHomingTrailAngle),
                               K(pools::kImgHeadingRange));
}

void impact_cue(Ctx* c) {
  sound::sound_play_cue(c, pools::kBehaviourSoundBank, pools::kBehaviourCueImpact);
}
}  // namespace

// Turns the arriving behaviour into an object spawned by name at the end point, with a particle
// burst and the impact cue, then frees the slot. The end point is copied first, and the frame's
// first word is left for the stack argument of the spawn.
GUEST_FN(80093284, 340, pools::behaviour_end_spawn) {
  const uint32_t point = c->r[3], slot = c->r[4];
  GuestFrame fr(c, 48);
  const uint32_t p = fr.at(16), a = fr.at(32);
  math::vec3_copy(p, point);
  math::vec3_copy(a, math::kImgUnitY);
  W32(fr.at(0), 127);  // the spawn's priority, its stack argument
  defs::spawner_spawn(c, 1, pools::kBehaviourSpawnName, p, 0u, 0u, 0u, 255, 0u,
                      K(pools::kImgGlideDuration), K(pools::kImgRollStep),
                      K(pools::kImgBehaviourZero));
  effects::particle_spawn_cone_default(c, 3, 0, p, a, 40u, K(pools::kImgEndSpawnSpeed),
                                       K(pools::kImgHomingTrailAngle));
  impact_cue(c);
  finish(c, slot);
}

// Shows the impact, frees the slot and then decides whether the players are hurt. The hit test
// uses the point after finish has run, which works because finish clears neither the goal nor the
// node's matrix.
GUEST_FN(800933D8, 520, pools::behaviour_end_player_hit) {
  const uint32_t point = c->r[3], slot = c->r[4];
  const uint32_t node = R32(slot + bs::kNode);
  GuestFrame fr(c, 32);
  const uint32_t q = fr.at(0), screen = fr.at(16);
  math::vec3_scale(c, q, pools::kBehaviourViewAxis, double(K(pools::kImgImpactPullBack)));
  math::vec3_add(c, q, q, point);
  effects::particle_spawn_toward(c, q, 0u, 0);
  impact_burst(c, node, 5);
  impact_cue(c);
  finish(c, slot);
  const uint32_t viewer = math::kMainCamera + math::camera_record::kPosition;
  if (!(math::vec3_distance_sq(c, viewer, point) < K(pools::kImgImpactReachSq))) return;
  math::mtx44_project_point(c, screen, point,
                            math::kMainCamera + math::camera_record::kWorldToScreen);
  const float x = RF32(screen), y = RF32(screen + 4), z = RF32(screen + 8);
  uint32_t hit = 0;
  // The point must lie strictly inside the view and between the near depth and one; a point
  // exactly on a border does not hurt.
  if (z > K(pools::kImgHurtNearDepth) && z < K(pools::kImgBehaviourOne) &&
      x > K(pools::kImgBehaviourZero) && x < RF32(flow::kViewWidth) &&
      y > K(pools::kImgBehaviourZero) && y < RF32(flow::kViewHeight)) {
    // Both players are tried, and the results are joined with a bitwise or, so a hit on the first
    // does not keep the second from being tested. One rumble covers both.
    for (uint32_t player = 0; player < 2; ++player)
      hit |= uint32_t(play::player_take_hit(c, player, 1, 2));
  }
  if ((hit & 0xFF) != 0)
    video::rumble_pulse(c, 1, K(pools::kImgImpactRumble), K(pools::kImgHomingTrailRate));
}

// Ends a flight with sparks and the cue when the node's projected depth lies from zero to one,
// both included. Outside that range it ends silently, but the slot is freed in both cases. A null
// point or slot returns at once, with nothing freed.
GUEST_FN(800935E0, 364, pools::behaviour_end_impact) {
  const uint32_t point = c->r[3], slot = c->r[4];
  if (point == 0 || slot == 0) return;
  const uint32_t node = R32(slot + bs::kNode);
  GuestFrame fr(c, 32);
  const uint32_t q = fr.at(0), screen = fr.at(16);
  math::mtx44_project_point(c, screen, node + sn::kMatrix + 48,
                            math::kMainCamera + math::camera_record::kWorldToScreen);
  const float z = RF32(screen + 8);
  if (z >= K(pools::kImgBehaviourZero) && z <= K(pools::kImgBehaviourOne)) {
    math::vec3_sub(c, q, point, pools::kBehaviourViewAxis);
    effects::particle_spawn_toward(c, q, 0u, 0);
    impact_burst(c, node, 5);
    impact_cue(c);
  }
  finish(c, slot);
}

// Shows the blast, frees the slot, then applies the damage in two passes: first the group objects
// within the radius, then the objects of pool B. The radius is a multiple of the mesh's own.
GUEST_FN(8009374C, 584, pools::behaviour_end_blast) {
  const uint32_t point = c->r[3], slot = c->r[4];
  const uint32_t node = R32(slot + bs::kNode);
  GuestFrame fr(c, 16);
  const uint32_t q = fr.at(0);
  math::vec3_sub(c, q, point, pools::kBehaviourViewAxis);
  effects::particle_spawn_toward(c, q, 0u, 0);
  impact_burst(c, node, 15);
  sound::sound_play_cue(c, pools::kBehaviourSoundBank, pools::kBehaviourCueBlast);
  finish(c, slot);
  namespace ce = pools::candidate_entry;
  // Read after finish, which leaves the node's matrix and mesh untouched.
  const uint32_t at = node + sn::kMatrix + 48;
  const float radius =
      K(pools::kImgLobRise) * RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
  auto record = [](int32_t k) { return pools::kCandidateResults + ce::kSize * uint32_t(k); };
  int32_t n = pools::candidate_positions_collect(c, at, 32u, 0u, radius);
  for (int32_t k = 0; n != 0 && k < n; ++k) {
    const uint32_t r = record(k);
    behaviours::object_group_service(c, RS32(r + ce::kIndex), r + ce::kPoint, r + ce::kSecond, -1,
                                     0u);
    effects::mesh_props_trigger(c, 1, RS32(r + ce::kIndex));
    irq_check(c);
  }
  // This collection overwrites the records of the one before, so the group objects must all have
  // been served by now.
  n = pools::candidate_positions_collect(c, at, 2u, 64u, radius);
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t r = record(k);
    const uint32_t object = R32(pools::kPoolBObjects + 4 * R32(r + ce::kIndex));
    // The spawner word is passed on as a byte, so -1 arrives as 255. The hit position is cut to
    // whole numbers toward zero.
    pools::object_pool_b_hit_reaction(c, object, uint8_t(R32(slot + bs::kSpawnerWord)),
                                      fctiwz(c, double(RF32(r + ce::kHitX))),
                                      fctiwz(c, double(RF32(r + ce::kHitY))), 1, 64u, 0u);
    irq_check(c);
  }
}

// Hit routine for a behaviour that pays out when it is shot: it receives the point, the slot and
// the player. The bonus is placed at the node's last matrix position, which outlives the freeing
// of the slot.
GUEST_FN(80093994, 272, pools::behaviour_hit_bonus) {
  const uint32_t point = c->r[3], slot = c->r[4], player = c->r[5];
  const uint32_t node = R32(slot + bs::kNode);
  effects::particle_spawn_toward(c, point, 0u, 0);
  impact_cue(c);
  effects::particle_spawn_cone_default(c, 7, 0, point, pools::kBehaviourViewAxis, 10u,
                                       K(pools::kImgImpactBurstSpeed), K(pools::kImgHeadingRange));
  finish(c, slot);
  play::player_bonus_event(c, player, node + sn::kMatrix + 48);
}

// Flies from the start point toward the camera, not toward the goal. The direction and the length
// are worked out afresh each frame, so the path follows a moving camera. The flight ends when its
// time is up or when it touches a group object.
GUEST_FN(80093AA4, 808, pools::behaviour_approach_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  const float e = clock_step(slot, dt);
  if (e >= RF32(slot + bs::kDuration)) {
    end(c, slot, node + sn::kMatrix + 48);
    return;
  }
  GuestFrame fr(c, 160);
  const uint32_t d = fr.at(0), p = fr.at(16), w1 = fr.at(32), w2 = fr.at(96);
  const uint32_t start = slot + bs::kStart;
  math::vec3_sub(c, d, math::kMainCamera + math::camera_record::kPosition, start);
  const float len = math::vec3_normalize_length(c, d);
  // The share of the way covered is the constant times (e * e + e): twice the constant at e = 1
  // and six times at e = 2, so the node speeds up as it comes nearer.
  const float dist =
      (K(pools::kImgApproachCurve) * (e * e) + e * K(pools::kImgApproachCurve)) * len;
  math::mtx44_turn_toward(c, node + sn::kMatrix, 0u, math::kImgCameraAimUp, d, 1);
  math::vec3_scale(c, p, d, double(dist));
  math::vec3_add(c, p, p, start);
  sys::memcpy_flush(c, node + sn::kMatrix + 48, p, 12);
  // The swing widens with time because its amplitude grows along with the elapsed time, while B
  // sets how quickly the sine runs.
  const float sway =
      (K(pools::kImgBehaviourOne) + K(pools::kImgSwayGrowth) * e) *
      math::trig_sin(c, double(K(pools::kImgLobDuration) * (e * RF32(slot + bs::kParamB))));
  const uint32_t rate = slot + bs::kParamA, angle = slot + bs::kParamC;
  // The angle uses the rate from before this frame's change. The rate then takes a random step,
  // with half subtracted so that it can fall as well as rise, and is clamped at both ends so that
  // the wobble stays bounded.
  WF32(angle, RF32(angle) + RF32(rate) * dt);
  WF32(rate,
       (K(pools::kImgBehaviourRandomScale) * draw(c) - K(pools::kImgBehaviourHalf)) + RF32(rate));
  if (RF32(rate) < K(pools::kImgWobbleRateMin)) WF32(rate, K(pools::kImgWobbleRateMin));
  if (RF32(rate) > K(pools::kImgHeadingRange)) WF32(rate, K(pools::kImgHeadingRange));
  math::mtx44_rotation_z(c, w1, double(RF32(angle)));
  // As in the eased flight, the offset follows the y row of the turning matrix, so the sway
  // changes its direction with the wobble angle.
  for (uint32_t k = 0; k < 12; k += 4) WF32(w1 + 48 + k, RF32(w1 + 16 + k) * sway);
  const float turn = RF32(angle) > K(pools::kImgBehaviourZero) ? K(pools::kImgTurnPositive)
                                                               : K(pools::kImgTurnNegative);
  math::mtx44_rotation_z(c, w2, double(e * turn));
  math::mtx44_multiply(c, w1, w2, w1);
  math::mtx44_multiply(c, node + sn::kMatrix, w1, node + sn::kMatrix);
  world_shape(c, node);
  const int32_t n = pools::candidate_positions_collect(
      c, node + sn::kMatrix + 48, 32u, 0u, K(pools::kImgBehaviourHalf) * mesh_radius(node));
  if (n < 1) return;
  namespace ce = pools::candidate_entry;
  // Only the first collected record is used, so one approach affects one group object at most.
  const uint32_t nearest = pools::kCandidateResults;
  // Kind 7 spares the boss node: touching it still ends the flight, but the group object service
  // is skipped.
  const bool boss =
      R32(slot + bs::kKind) == 7 &&
      RS32(nearest + ce::kIndex) ==
          RS32(R32(behaviours::kObjectGroupManager) + behaviours::object_group_manager::kBossIndex);
  if (!boss)
    behaviours::object_group_service(c, RS32(nearest + ce::kIndex), nearest + ce::kPoint,
                                     nearest + ce::kSecond, -1, 0u);
  end(c, slot, node + sn::kMatrix + 48);
}

namespace {
// Switches the node off and frees the slot, keeping its end and hit routines as they are.
void release_slot(uint32_t slot, uint32_t node) {
  // Unlike finish, this leaves the world shape alone, so each caller has to see that the shape is
  // dropped before or after.
  W32(node + sn::kFlags, R32(node + sn::kFlags) | bs::kNodeIdle);
  W32(slot + bs::kStep, 0);
  W32(slot + bs::kKind, 0);
}

void drop_world_shape(Ctx* c, uint32_t node) {
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
    sys::mem_free(c, shape, -1);
    W32(node + sn::kBlock, 0);
  }
}

// Hands the slot to a follow-up per-frame routine that can no longer be shot or arrive.
void hand_over(uint32_t slot, uint32_t step) {
  // The kind is left as it is, so the slot stays busy and behaviour_system_update runs the new
  // step. The clock restarts against the duration from the spawn, which gives the follow-up that
  // much time again.
  W32(slot + bs::kElapsed, R32(pools::kImgBehaviourZero));
  W32(slot + bs::kStep, step);
  W32(slot + bs::kHitRoutine, 0);
  W32(slot + bs::kEndRoutine, 0);
}
}  // namespace

// Hit routine that sends the node off sideways instead of ending it. It plays three cues and a
// burst, works out a velocity from the shooting player, and hands the slot to
// behaviour_knock_away_step.
GUEST_FN(80093DCC, 464, pools::behaviour_hit_knock_away) {
  const uint32_t point = c->r[3], slot = c->r[4], player = c->r[5];
  const uint32_t node = R32(slot + bs::kNode);
  for (const uint32_t cue :
       {pools::kBehaviourCueKnockA, pools::kBehaviourCueKnockB, pools::kBehaviourCueSplat})
    sound::sound_play_cue(c, pools::kBehaviourSoundBank, cue);
  effects::particle_spawn_cone_default(c, 1, 0, point, pools::kBehaviourViewAxis, 15u,
                                       K(pools::kImgImpactBurstSpeed),
                                       K(pools::kImgHomingTrailAngle));
  GuestFrame fr(c, 32);
  const uint32_t a = fr.at(0), v = fr.at(16);
  // The side depends on the player. The cross product of the view axis and up points sideways, and
  // reversing the axis for player 0 reverses the result, so the two players knock the node to
  // opposite sides.
  if (player == 0) {
    math::vec3_scale(c, a, pools::kBehaviourViewAxis, double(K(pools::kImgBehaviourMinusOne)));
    math::vec3_copy(slot + bs::kKnock, a);
    math::vec3_cross(c, v, a, pools::kBehaviourViewUp);
  } else {
    math::vec3_cross(c, v, pools::kBehaviourViewAxis, pools::kBehaviourViewUp);
    math::vec3_copy(slot + bs::kKnock, pools::kBehaviourViewAxis);
  }
  math::vec3_normalize(c, v);
  math::vec3_scale(c, v, v, double(K(pools::kImgKnockSpeed)));
  // The three speeds go into parameters A, B and C, replacing whatever the earlier flight kept
  // there; the next step reads them as one velocity.
  W32(slot + bs::kParamB, R32(v + 4));
  W32(slot + bs::kParamA, R32(v));
  W32(slot + bs::kParamC, R32(v + 8));
  drop_world_shape(c, node);
  W32(node + sn::kBlock, 0);
  hand_over(slot, pools::behaviour_knock_away_step);
}

// Lets the knocked node fall and tumble until it leaves the view or its time is up, then frees the
// slot. It builds no world shape and calls no end routine.
GUEST_FN(80093F9C, 400, pools::behaviour_knock_away_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t node = R32(slot + bs::kNode);
  const float e = clock_step(slot, dt);
  for (const uint32_t k : {4u, 0u, 8u}) {
    const uint32_t at = node + sn::kPosition + k;
    WF32(at, RF32(at) + RF32(slot + bs::kParamA + k) * dt);
  }
  // The rate comes from the glide's set-up and drives all three angles at once here; the glide
  // itself turns only one.
  const float spin = RF32(slot + bs::kSpinRate);
  for (uint32_t k = 0; k < 12; k += 4) {
    const uint32_t angle = node + sn::kAngles + k;
    WF32(angle, RF32(angle) + spin * dt);
  }
  math::mtx44_rotation_xyz(c, node + sn::kMatrix, node + sn::kPosition, node + sn::kAngles);
  const uint32_t vy = slot + bs::kParamB;
  // The constant is subtracted, whereas throw_move adds its own, so the two gravity constants do
  // not carry the same sign convention.
  WF32(vy, RF32(vy) - K(pools::kImgKnockGravity) * dt);
  // The slot is kept only while the time has not run out and the view test returns 0; any other
  // result of the test frees it.
  if (!(e > RF32(slot + bs::kDuration)) &&
      flow::view_depth_test(c, node + sn::kPosition, 0u, mesh_radius(node)) == 0)
    return;
  release_slot(slot, node);
  drop_world_shape(c, node);
  W32(slot + bs::kElapsed, R32(pools::kImgBehaviourZero));
}

// End routine of a splat. The step is switched to the hold before the hit test: a hit leaves the
// node in place for the hold time and adds a splash, while a miss frees the slot at once. The
// point handed over in r3 is not used.
GUEST_FN(8009412C, 720, pools::behaviour_end_splat) {
  const uint32_t slot = c->r[4];
  const uint32_t node = R32(slot + bs::kNode);
  sound::sound_play_cue(c, pools::kBehaviourSoundBank, pools::kBehaviourCueSplat);
  drop_world_shape(c, node);
  W32(node + sn::kBlock, 0);
  hand_over(slot, pools::behaviour_splat_hold_step);
  const uint32_t to_screen = math::kMainCamera + math::camera_record::kWorldToScreen;
  GuestFrame fr(c, 96);
  const uint32_t from = fr.at(0), at = fr.at(16), a = fr.at(32), u = fr.at(48), d = fr.at(64);
  // Two different points are tested: the start must project to a depth between zero and one, and
  // the goal must be close to the camera.
  math::mtx44_project_point(c, from, slot + bs::kStart, to_screen);
  const float sz = RF32(from + 8), zero = K(pools::kImgBehaviourZero);
  uint32_t hit = 0;
  if (math::vec3_distance_sq(c, math::kMainCamera + math::camera_record::kPosition,
                             slot + bs::kGoal) < K(pools::kImgSplatReachSq) &&
      sz > zero && sz < K(pools::kImgBehaviourOne)) {
    math::mtx44_project_point(c, at, node + sn::kPosition, to_screen);
    const float x = RF32(at), y = RF32(at + 4);
    const float width = RF32(flow::kViewWidth), half = K(pools::kImgBehaviourHalf) * width;
    const int32_t player = RS32(slot + bs::kAimedPlayer);
    // Each player owns one half of the screen. With a width of 640, an x of 400 can hit only
    // player 1, and the middle at 320 counts for whichever player is aimed at. An index other than
    // 0 or 1 hits no one.
    const bool in_zone =
        (player == 0 && zero <= x && x <= half) || (player == 1 && half <= x && x <= width);
    if (in_zone && zero <= y && y <= RF32(flow::kViewHeight))
      hit = uint32_t(play::player_take_hit(c, uint32_t(player), 1, 5));
  }
  if ((hit & 0xFF) == 0) {
    W32(slot + bs::kElapsed, R32(pools::kImgBehaviourZero));
    // The world shape has already been dropped above, so freeing the slot is all that is left. The
    // same holds when the hold step releases it later.
    release_slot(slot, node);
    return;
  }
  math::vec3_scale(c, a, pools::kBehaviourViewAxis, double(K(pools::kImgBehaviourMinusOne)));
  math::vec3_cross(c, u, a, pools::kBehaviourViewUp);
  math::vec3_normalize(c, u);
  GuestFrame rot(c, 64);
  // The splash direction is the scaled view axis tilted about the sideways vector u, so the
  // particles leave at an angle instead of straight along the axis.
  math::mtx44_rotation_axis(c, rot.at(0), u, double(K(pools::kImgSplashTilt)));
  math::mtx44_transform_point(c, d, a, rot.at(0));
  math::vec3_normalize(c, d);
  effects::particle_spawn_cone_default(c, 3, 0, node + sn::kPosition, d, 20u,
                                       K(pools::kImgTurnPositive), K(pools::kImgSplashCone));
}

// Keeps the node still until the hold time has passed. The clock is tested before dt is added, so
// the slot is freed one call after the limit is crossed: with a duration of 1 and a dt of 0.5 the
// clock reads 0.5, 1.0 and 1.5, and the fourth call releases it.
GUEST_FN(800943FC, 80, pools::behaviour_splat_hold_step) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t elapsed = slot + bs::kElapsed;
  if (RF32(elapsed) > RF32(slot + bs::kDuration)) {
    W32(elapsed, R32(pools::kImgBehaviourZero));
    release_slot(slot, R32(slot + bs::kNode));
  } else {
    WF32(elapsed, RF32(elapsed) + dt);
  }
}

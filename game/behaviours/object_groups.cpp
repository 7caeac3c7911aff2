// The object group manager: one group object per scene node of the session's resource set, with
// the routines of the kind whose name prefixes the node's mesh name.
#include "game/behaviours/object_groups.h"

#include "game/behaviours/group_boss_step.h"
#include "game/definitions/deffile.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/stage_tracks.h"
#include "game/flow/view_setup.h"
#include "game/math/node_tree.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/play/session_timeline.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/stage_table.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/boot_globals.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"

using namespace behaviours;

namespace {
namespace gm = object_group_manager;
namespace go = group_object;
namespace kr = object_kind_record;
namespace sn = sys::scene_node;
namespace ms = mesh::mesh_object;
namespace ss = play::session_state;
namespace grc = flow::game_record;

uint32_t manager() { return R32(kObjectGroupManager); }
// Does no range check: the set must be loaded and i below its kHeaderCount.
uint32_t node_at(uint32_t set, uint32_t i) {
  return R32(set + sys::resource_set::kElements) + sn::kSize * i;
}
uint32_t session_state() { return R32(play::kSessionState); }

// The loading pause between objects: 10 microseconds of bus-clock ticks.
void sleep_10us(Ctx* c) {
  // A quarter of the bus clock is the tick rate. At 162 MHz that is 40500000 ticks a second; /
  // 125000 = 324, * 10 = 3240, / 8 = 405 ticks, which is 10 microseconds. Dividing before
  // multiplying keeps the product within 32 bits.
  os::OSSleepTicks(c, int64_t((R32(boot::kBusClockWord) / 4 / 125000 * 10) / 8));
}

// Shortens a name in place by its first four characters (a shorter name becomes empty).
void drop_group_prefix(uint32_t name) {
  // Stops at the terminator, so a name of under four characters is never read past its end: "abc"
  // gives from = 3 and becomes empty, "xx07door" gives 4 and becomes "door".
  uint32_t from = 0;
  while (from < 4 && R8(name + from) != 0) ++from;
  uint32_t i = 0;
  // Source and target overlap; copying upwards reads each character before it is overwritten. The
  // terminator is copied too, then ends the loop.
  for (;; ++i) {
    const uint8_t ch = R8(name + from + i);
    W8(name + i, ch);
    if (ch == 0) break;
  }
}

// The group number of a mesh name: the two decimal digits after the group prefix.
void assign_group(Ctx* c, uint32_t m, uint32_t object, uint32_t name) {
  // The name is shortened inside the mesh itself, so the number can be read from it only once. A
  // name without the prefix, or with a number of kGroupCount or more, stays as it is and puts the
  // object in no group.
  if (pools::str_prefix_nocase(c, name, kGroupPrefix) == 0) {
    W8(object + go::kGroup, kNoGroup);
    return;
  }
  GuestFrame fr(c, 8);
  const uint32_t digits = fr.at(0);
  // Ends the number after two characters, whatever follows them in the name: "xx07door" gives "07"
  // and group 7.
  W8(digits + 2, 0);
  crt::string_copy_bounded(c, digits, name + 2, 2);
  const uint8_t n = uint8_t(crt::string_to_long(c, digits, 0, 10));
  W8(object + go::kGroup, n);
  if (n < kGroupCount) {
    // object_group_service compares the group's hits with this tally, so an object must be counted
    // here exactly when it gets a valid group number.
    W8(m + gm::kGroupObjects + n, uint8_t(R8(m + gm::kGroupObjects + n) + 1));
    drop_group_prefix(name);
  } else {
    W8(object + go::kGroup, kNoGroup);
  }
}

// The first kind whose name prefixes the mesh name, before the terminating record; 0 for none.
uint32_t find_kind(Ctx* c, uint32_t name) {
  // The first match wins, so a longer kind name has to stand before a shorter one that begins it:
  // with "box" ahead of "boxlid", a mesh "boxlid1" would get the kind "box". The loop has no other
  // bound than the terminating record.
  for (uint32_t k = kObjectKindTable;; k += kr::kSize) {
    if (crt::strcmp(c, k + kr::kName, kKindTableEnd) == 0) return 0;
    if (pools::str_prefix_nocase(c, name, k + kr::kName) == 1) return k;
    irq_check(c);
  }
}

// Copies the kind's routines and values into the object, runs its init routine and finds the
// partner node.
void apply_kind(Ctx* c, uint32_t m, uint32_t set, uint32_t i, uint32_t kind) {
  // Expects kOwnMesh and kPartnerMesh to be set already and objects to exist for the whole set.
  const uint32_t node = node_at(set, i);
  const uint32_t object = R32(R32(m + gm::kObjects) + 4 * i);
  const uint32_t mesh = R32(node + sn::kMesh);
  const uint32_t hit = R32(kind + kr::kHitRoutine);
  W32(object + go::kHitRoutine, hit);
  // Only ever raised here; an object without a hit routine keeps the 0 from the clearing after its
  // allocation.
  if (hit != 0) W8(object + go::kHittable, 1);
  // Both textures depend on this one test: the object's own mesh takes texture A here, and its
  // partner mesh takes texture B in the search below.
  const bool textured = RS32(play::kConditionWord) <= 0 && hit == kTexturedKindHit;
  if (textured) mesh::mesh_set_texture(c, mesh, int32_t(R32(m + gm::kTextureA)));
  W32(object + go::kStepRoutine, R32(kind + kr::kStepRoutine));
  W32(object + go::kReleaseRoutine, R32(kind + kr::kReleaseRoutine));
  W8(object + go::kKindByte, R8(kind + kr::kKindByte));
  const int32_t category = RS32(kind + kr::kCategory);
  W32(object + go::kCategory, uint32_t(category));
  // A negative category would count below the counters; only 0..32 count.
  if (category >= 0 && category < go::kCategoryCount) {
    const uint32_t at = m + gm::kCategoryCounts + uint32_t(category);
    W8(at, uint8_t(R8(at) + 1));
  }
  // Runs after the kind's values are copied, so an init routine may replace them, and before the
  // partner search, so it still finds the object's own mesh in kPartnerMesh. The world shape is
  // built later, in object_group_build.
  if (const uint32_t init = R32(kind + kr::kInitRoutine); init != 0) call(c, init, node, object);
  const uint32_t n = R32(set + gm::kHeaderCount);
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t other = R32(node_at(set, j) + sn::kMesh);
    // A partner's name is a four-character prefix followed by this mesh's name, compared up to the
    // digits: "crate1" pairs with the prefix plus "crate2". The first match ends the search;
    // without one the object's own mesh stays its partner.
    if (pools::str_prefix_nocase(c, other + ms::kName, kPartnerPrefix) != 0 &&
        pools::names_equal_before_digits(c, other + ms::kName + 4, mesh + ms::kName) != 0) {
      W32(object + go::kPartnerMesh, other);
      if (textured) mesh::mesh_set_texture(c, other, int32_t(R32(m + gm::kTextureB)));
      break;
    }
    irq_check(c);
  }
  // Tests the object's field and not the kind's, so a step routine installed by the init routine
  // counts as well.
  if (R32(object + go::kStepRoutine) == group_boss_step.addr) W32(m + gm::kBossIndex, i);
}

// Frees the objects 0..count-1 and the array, unloads the set: a build that ran out of memory.
uint32_t build_fail(Ctx* c, uint32_t m, uint32_t count, uint8_t flag, uint32_t context) {
  // count must be the number of slots already filled, because the array is not cleared when it is
  // allocated. If the object with index 3 fails, count is 3 and the slots 0 to 2 are freed; slot 3
  // holds no valid pointer.
  if (const uint32_t array = R32(m + gm::kObjects); array != 0) {
    for (uint32_t j = 0; j < count; ++j) sys::mem_free(c, R32(array + 4 * j), go::kHeap);
    sys::mem_free(c, array, go::kHeap);
    W32(m + gm::kObjects, 0);
  }
  flow::resource_set_unload_entry(c, R32(m + gm::kResourceSet), flag, context);
  W32(m + gm::kResourceSet, 0);
  return 0;
}
}  // namespace

GUEST_FN(8009C3AC, 316, behaviours::group_object_default_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  if (node == 0) return;
  const uint32_t mesh = R32(node + sn::kMesh);
  // object_group_update raises this flag; it is taken down here, so the block runs once per
  // request.
  if (R8(object + go::kRefresh) == 1) {
    W8(object + go::kRefresh, 0);
    // Both words at -1, the state object_group_build gives a new object, ask for the depth test;
    // any other mask skips it.
    if (RS32(object + go::kMaskHigh) == -1 && RS32(object + go::kMaskLow) == -1)
      flow::view_depth_test(c, node + scene_node::kWorldPosition, node + scene_node::kDepth,
                            RF32(mesh + ms::kRadius));
    W32(node + sn::kFlags,
        R32(node + sn::kFlags) & ~uint32_t(scene_node::kFlagHidden | scene_node::kFlagSkipped));
    // A node that is already in a table is left there, so a repeated refresh does not attach it
    // twice. The kind byte picks the table.
    if (R32(node + sn::kInstanceTable) == 0) {
      const uint32_t table =
          R32(R8(object + go::kKindByte) == 1 ? pools::kInstanceOwner : kInstanceTableMain);
      sys::instance_attach(c, table, node);
    }
  }
  // The pose depends on the session's path position and not on the frame time, so the node stands
  // still while that position does.
  if (const uint32_t anim = R32(node + sn::kAnimation); anim != 0)
    flow::camera_track_sample(c, anim, RF32(session_state() + ss::kPathPosition),
                              node + sn::kMatrix, node + sn::kPosition, 0u);
  // Comes after the track sample, so that the world shape is made from the new matrix and
  // position. A node without a world shape does not get one here.
  if (R32(node + sn::kBlock) != 0) {
    if (R32(mesh + ms::kShape) == 0)
      W32(node + sn::kBlock, 0);
    else
      W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
  }
}

GUEST_FN(8009C4E8, 276, behaviours::object_group_init) {
  const uint32_t definition = c->r[3];
  // A second call succeeds without building anything: the definition passed with it is ignored and
  // the present group stays.
  if (manager() != 0) {
    sys::debug_print(c, kMsgAlreadyInit);
    c->r[3] = 1;
    return;
  }
  const uint32_t m = sys::mem_alloc(c, gm::kSize, gm::kHeap);
  W32(kObjectGroupManager, m);
  if (m == 0) {
    sys::debug_print(c, kMsgNoMemory);
    c->r[3] = 0;
    return;
  }
  crt::memset(c, m, 0, gm::kSize);
  // The cleared value 0 would name the first node, so -1 stands for no boss.
  W32(m + gm::kBossIndex, uint32_t(-1));
  // Both textures have to be loaded before the build, because apply_kind hands them to the meshes.
  W32(m + gm::kTextureA, uint32_t(draw2d::texture_load(c, kGroupTextureA, 0, 0, 1)));
  W32(m + gm::kTextureB, uint32_t(draw2d::texture_load(c, kGroupTextureB, 0, 0, 1)));
  // Without a definition the manager stands ready with no group, which counts as success. If the
  // build fails the result is 0, but the manager remains and can take a later object_group_build.
  c->r[3] = definition == 0 ? 1u : uint32_t(object_group_build(c, definition, 0, 0u));
}

GUEST_FN(8009C5FC, 512, behaviours::object_group_release) {
  const uint32_t m = manager();
  if (m == 0) {
    sys::debug_print(c, kMsgReleaseNoManager);
    return;
  }
  const uint32_t set = R32(m + gm::kResourceSet);
  // Taken while the set is still loaded; both loops below need it, and the unload comes after
  // them.
  const uint32_t n = set != 0 ? R32(set + gm::kHeaderCount) : 0;
  if (const uint32_t array = R32(m + gm::kObjects); array != 0) {
    for (uint32_t i = 0; i < n; ++i) {
      if (const uint32_t object = R32(array + 4 * i); object != 0)
        sys::mem_free(c, object, go::kHeap);
      irq_check(c);
    }
    sys::mem_free(c, array, go::kHeap);
    W32(m + gm::kObjects, 0);
  }
  if (set != 0) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t node = node_at(set, i);
      const uint32_t mesh = R32(node + sn::kMesh);
      // The field is cleared after the free, so a mesh shared by several nodes loses its shape
      // once and is skipped the next time.
      if (mesh != 0 && R32(mesh + ms::kShape) != 0) {
        sys::mem_free(c, R32(mesh + ms::kShape), ms::kBufferCategory);
        W32(mesh + ms::kShape, 0);
      }
      if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
        sys::mem_free(c, shape, int32_t(sn::kHeapCategory));
        W32(node + sn::kBlock, 0);
      }
      irq_check(c);
    }
    // Must follow the walk over the nodes, because they are elements of the set.
    flow::resource_set_unload_entry(c, set, 0, 0u);
    W32(m + gm::kResourceSet, 0);
  }
  for (const uint32_t t : {gm::kTextureA, gm::kTextureB}) {
    if (R32(m + t) != 0) {
      draw2d::texture_release(c, int32_t(R32(m + t)));
      W32(m + t, 0);
    }
  }
  // Goes last, since everything above is reached through the manager. Clearing the global lets
  // object_group_init make a new one.
  sys::mem_free(c, m, gm::kHeap);
  W32(kObjectGroupManager, 0);
}

GUEST_FN(8009C7FC, 2184, behaviours::object_group_build) {
  const uint32_t definition = c->r[3], context = c->r[5];
  const uint8_t flag = uint8_t(c->r[4]);
  // The build relies on the word at offset 396 being 1; the set's name is then read through the
  // pointer at offset 392.
  video::assert_fail(c, R32(definition + 396) == 1 ? 1u : 0u, 0u, 0u, 0);
  const uint32_t m = manager();
  if (m == 0) {
    sys::debug_print(c, kMsgBuildNoManager);
    c->r[3] = 0;
    return;
  }
  W16(m + gm::kPanelBreaks, 0);
  // An earlier group is taken down first, with the same loading flag and context, so a build may
  // directly follow another.
  if (R32(m + gm::kResourceSet) != 0) {
    sys::debug_print(c, kMsgBuildAgain);
    object_group_reset(c, int8_t(flag), context);
  }
  // object_group_reset does not clear these counters, so without this loop a second build would
  // add to the first one's counts.
  for (int32_t k = 0; k < go::kCategoryCount; ++k) W8(m + gm::kCategoryCounts + uint32_t(k), 0);
  // The loader takes the loading flag and context in r6 and r7 after its own three arguments.
  c->r[6] = flag;
  c->r[7] = context;
  flow::resource_set_load_named(c, R32(R32(definition + 392)), m + gm::kResourceSet, 1);
  // While the gate is 0, object_group_update asks each object for a refresh on every frame.
  W8(m + gm::kRefreshGate, 0);
  const uint32_t set = R32(m + gm::kResourceSet);
  if (set == 0) {  // the set did not load: no group
    c->r[3] = 0;
    return;
  }
  const uint32_t n = R32(set + gm::kHeaderCount);
  const uint32_t array = sys::mem_alloc(c, 4 * n, go::kHeap);
  W32(m + gm::kObjects, array);
  if (array == 0) {
    c->r[3] = build_fail(c, m, 0, flag, context);
    return;
  }
  // The first pass only allocates. Failing here leaves just memory and the set to undo, since no
  // init routine has run yet, and the second pass can count on an object for every node.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t object = sys::mem_alloc(c, go::kSize, go::kHeap);
    if (object == 0) {
      sys::debug_print(c, kMsgObjectNoMemory);
      c->r[3] = build_fail(c, m, i, flag, context);
      return;
    }
    crt::memset(c, object, 0, go::kSize);
    W32(array + 4 * i, object);
    sleep_10us(c);
    W32(object + go::kMaskHigh, uint32_t(-1));
    W32(object + go::kMaskLow, uint32_t(-1));
    irq_check(c);
  }
  // With the loading flag set, the wait comes at every third object: index 0 waits and sets 2,
  // indices 1 and 2 count down to 0, and index 3 waits again.
  uint32_t countdown = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t node = node_at(set, i);
    const uint32_t object = R32(array + 4 * i);
    const uint32_t mesh = R32(node + sn::kMesh);
    sleep_10us(c);
    if (flag != 0) {
      if (countdown == 0) {
        pools::loading_wait_timed(c, context);
        countdown = 2;
      } else {
        --countdown;
      }
    }
    W32(object + go::kOwnMesh, mesh);
    // The default for an object whose partner search finds nothing; code that shows the partner
    // mesh therefore needs no null test.
    W32(object + go::kPartnerMesh, mesh);
    W8(object + go::kHitCounted, 0);
    // Has to come before find_kind, which must see the name without its group prefix to match a
    // kind.
    if (R8(session_state() + ss::kLock) == 0) assign_group(c, m, object, mesh + ms::kName);
    if (const uint32_t kind = find_kind(c, mesh + ms::kName); kind == 0) {
      W32(object + go::kHitRoutine, 0);
      // An object without a kind is still drawn and animated by the default step, but it cannot be
      // hit.
      W32(object + go::kStepRoutine, group_object_default_step.addr);
      W32(object + go::kReleaseRoutine, 0);
    } else {
      apply_kind(c, m, set, i, kind);
    }
    // A transform still waiting is carried out now, because the world shape below is made from the
    // node's pose.
    if ((R32(node + sn::kFlags) & sn::kFlagTransformPending) != 0) {
      W32(node + sn::kFlags, R32(node + sn::kFlags) & ~sn::kFlagTransformPending);
      math::node_tree_transform(c, node, node + sn::kPosition, node + sn::kAngles);
    }
    // The old world shape is freed and forgotten, so that the transform makes a fresh one.
    if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
      sys::mem_free(c, shape, int32_t(sn::kHeapCategory));
      W32(node + sn::kBlock, 0);
    }
    // The mesh's shape comes first, as the world shape in the next line is derived from it.
    W32(mesh + ms::kShape, mesh::object_shape_build(c, mesh, 4, 1));
    W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
    irq_check(c);
  }
  c->r[3] = 1;
}

GUEST_FN(8009D084, 680, behaviours::object_group_reset) {
  const uint8_t flag = uint8_t(c->r[3]);
  const uint32_t context = c->r[4];
  const uint32_t m = manager();
  if (m == 0) {
    sys::debug_print(c, kMsgResetNoManager);
    return;
  }
  const uint32_t set = R32(m + gm::kResourceSet);
  if (set == 0) {
    sys::debug_print(c, kMsgResetNoGroup);
    return;
  }
  // One wait comes before the loop; with the countdown starting at 10, the next ones fall at the
  // indices 10, 21 and 32.
  if (flag != 0) pools::loading_wait_timed(c, context);
  uint32_t countdown = 10;
  for (uint32_t i = 0; i < R32(set + gm::kHeaderCount); ++i) {
    if (flag != 0) {
      if (countdown == 0) {
        pools::loading_wait_timed(c, context);
        countdown = 10;
      } else {
        --countdown;
      }
    }
    const uint32_t node = node_at(set, i);
    const uint32_t array = R32(m + gm::kObjects);
    const uint32_t object = array != 0 ? R32(array + 4 * i) : 0;
    if (object != 0) {
      // The release routine gets the node and the object while both are whole, so it has to run
      // before the detach and the frees below.
      if (const uint32_t release = R32(object + go::kReleaseRoutine); release != 0)
        call(c, release, node, object);
    }
    if (R32(node + sn::kInstanceTable) != 0) sys::instance_detach(c, node);
    if (object != 0) {
      sys::mem_free(c, object, go::kHeap);
      W32(array + 4 * i, 0);
    }
    if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
      sys::mem_free(c, shape, int32_t(sn::kHeapCategory));
      W32(node + sn::kBlock, 0);
    }
    sleep_10us(c);
    irq_check(c);
  }
  sys::mem_free(c, R32(m + gm::kObjects), go::kHeap);
  W32(m + gm::kObjects, 0);
  flow::resource_set_unload_entry(c, set, flag, context);
  W32(m + gm::kResourceSet, 0);
  // Leaves the manager as if no group had been built, with the tallies at 0, so that the next
  // group's hits and objects are counted from the start.
  W32(m + gm::kBossNode, 0);
  W32(m + gm::kBossIndex, uint32_t(-1));
  for (uint32_t g = 0; g < kGroupCount; ++g) {
    W8(m + gm::kGroupHits + g, 0);
    W8(m + gm::kGroupObjects + g, 0);
  }
}

GUEST_FN(8009D32C, 328, behaviours::object_group_update) {
  const uint8_t flag = uint8_t(c->r[3]);
  const float dt = float(c->f[1][0]);
  // While this word is not 0 the whole group stands still: no step runs and no refresh is asked
  // for.
  if (R32(play::kObjectGroupWord) != 0) return;
  const uint32_t m = manager();
  if (m == 0) {
    sys::debug_print(c, kMsgUpdateNoManager);
    return;
  }
  W32(m + gm::kBossNode, 0);
  // The count is read anew each time: a routine may end the group (a reset) on the way.
  for (uint32_t i = 0;; ++i) {
    // A step may reset the group, which zeroes these fields and ends the loop. It must not release
    // the manager itself, because m is read again on each pass.
    const uint32_t set = R32(m + gm::kResourceSet), array = R32(m + gm::kObjects);
    if (set == 0 || array == 0 || i >= R32(set + gm::kHeaderCount)) break;
    const uint32_t object = R32(array + 4 * i);
    const uint32_t step = R32(object + go::kStepRoutine);
    // With the gate at 0 each object is marked. Otherwise only those on the default step are, and
    // only when the caller passes the flag.
    if ((flag != 0 && step == group_object_default_step.addr) || R8(m + gm::kRefreshGate) == 0)
      W8(object + go::kRefresh, 1);
    // Neither the object nor its node is touched after this call, since a reset inside it may have
    // freed them.
    if (step != 0) call(c, step, node_at(set, i), object, dt);
    irq_check(c);
  }
}

GUEST_FN(8009D474, 536, behaviours::object_group_service) {
  const int32_t index = int32_t(c->r[3]);
  const uint32_t a = c->r[4], b = c->r[5], player = c->r[6], flags = c->r[7];
  const uint32_t m = manager();
  // The result is 1 when nothing was hit, 4 when the hit routine returned 1, and 2 for any other
  // return.
  c->r[3] = 1;
  if (R32(play::kObjectGroupWord) != 0 || m == 0) return;
  // An index outside the group or a missing group hits nothing.
  const uint32_t set = R32(m + gm::kResourceSet), array = R32(m + gm::kObjects);
  if (set == 0 || array == 0 || index < 0 || uint32_t(index) >= R32(set + gm::kHeaderCount)) return;
  const uint32_t object = R32(array + 4 * uint32_t(index));
  if (object == 0) return;
  const uint8_t g = R8(object + go::kGroup);
  // The tally runs even for an object without a hit routine. An object with kHitCounted set, or
  // outside the groups, adds nothing.
  if (g < kGroupCount && R8(object + go::kHitCounted) == 0) {
    const uint8_t hits = uint8_t(R8(m + gm::kGroupHits + g) + 1);
    W8(m + gm::kGroupHits + g, hits);
    const int32_t sa = RS32(flow::kGameRecord + grc::kSelectorA);
    const int32_t sb = RS32(flow::kGameRecord + grc::kSelectorB);
    // Selectors outside the tables name no quota and no completion value: nothing to report.
    if (sa >= 0 && sa < 4 && sb >= 0 && sb < 3) {
      const uint8_t quota =
          R8(kGroupQuotaCounts + kQuotaRowA * uint32_t(sa) + kQuotaRowB * uint32_t(sb) + g);
      const uint8_t built = R8(m + gm::kGroupObjects + g);
      // A quota of 0 means the whole group; otherwise the smaller number counts, so a quota above
      // the group's size can still be met. With 5 objects built, quota 3 gives 3, quota 8 gives 5
      // and quota 0 gives 5.
      const uint8_t complete = quota == 0 ? built : (quota < built ? quota : built);
      // Equality, not "at least": the award is reported by the hit that completes the group, and
      // the next ones go past it.
      if (hits == complete) {
        W32(flow::kGameRecord + grc::kAward,
            R32(scenes::kStageListGrid + kValueRowA * uint32_t(sa) + kValueRowB * uint32_t(sb) +
                4u * g));
        W8(flow::kGameRecord + grc::kAwardKind, g);
        // The code is the category of the object that took the completing hit.
        W32(flow::kGameRecord + grc::kAwardCode, R32(object + go::kCategory));
        scenes::game_stats_count_event(c, g);
      }
    }
  }
  const uint32_t hit = R32(object + go::kHitRoutine);
  if (hit == 0) {  // nothing hit (the stats counter above may have used the result register)
    c->r[3] = 1;
    return;
  }
  const uint32_t node = node_at(set, uint32_t(index));
  const uint32_t r = call<uint32_t>(c, hit, node, a, b, object, player, flags);
  // Hit routines return a uint8_t, so only the low byte of the register counts.
  c->r[3] = (r & 0xFF) == 1 ? 4 : 2;
}

// Pickup items: the item slots set up from the item file set (or made from a loadable
// animation), the triggers that show an item on a player event, the per-frame update that turns,
// animates, places and ends the shown items, and the cube frames around them.
#include "game/effects/pickups.h"

#include <bit>
#include <utility>

#include "game/behaviours/object_groups.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/resource_sets_entry.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/fixed_generators.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "game/play/session_state.h"
#include "game/play/session_timeline.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/object_pool_b.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

namespace {
namespace pi = mesh_prop;
namespace pc = pickup_cube;
namespace pt = pickup_trigger;
namespace sn = sys::scene_node;
namespace rs = sys::resource_set;
namespace mo = mesh::mesh_object;
namespace mr = sys::media_record;

// Module-made items take the view's orientation every frame.
constexpr uint32_t kViewOrientation = math::kMainCamera + math::camera_record::kAim;
constexpr uint32_t kMtxSize = 64;
constexpr uint32_t kMtxRow3 = 48;  // translation row of a 4x4 matrix
constexpr uint32_t kMtxDiagonal[3] = {0, 20, 40};

inline uint32_t slot(uint32_t i) { return kMeshProps + pi::kSize * i; }
inline uint32_t cube(uint32_t f) { return kPickupCubeTable + pc::kSize * f; }
inline uint32_t face_a(uint32_t c, uint32_t n) { return c + pc::kFacesA + 4 * n; }
inline uint32_t face_b(uint32_t c, uint32_t n) { return c + pc::kFacesB + 4 * n; }
inline uint32_t trigger(uint32_t t) { return kPickupTriggerTable + pt::kSize * t; }
inline uint32_t animation(int32_t index) {
  return sys::kFrameAnimationTable + mr::kSize * uint32_t(index);
}

// Byte value to float the guest's way: a double over the exponent word 0x43300000 less the
// image's bias double, rounded to single.
inline float byte_to_float(uint32_t v) {
  const double biased = std::bit_cast<double>((uint64_t(0x43300000u) << 32) | v);
  return float(biased - RF64(kImgPickupBias));
}

// Element n of a resource set's node array.
inline uint32_t set_entry(uint32_t set, uint32_t n) {
  return R32(set + rs::kElements) + sn::kSize * n;
}

// One cube face: a node without the transform-pending bit, identity matrix, a double-sided quad
// in the given plane with the face texture. A node that could not be allocated leaves the word 0
// and the face is left out of the frame.
uint32_t make_face(Ctx* c, uint32_t name, uint32_t flags, int8_t plane_a, int8_t plane_b,
                   int32_t texture) {
  const uint32_t node = sys::resource_alloc_init(c);
  if (node == 0) return 0;
  W32(node + sn::kFlags, R32(node + sn::kFlags) & ~sn::kFlagTransformPending);
  math::mtx44_identity(c, node + sn::kMatrix);
  const uint32_t quad = mesh::mesh_generate_d(c, name, flags, plane_a, plane_b, K(kImgPickupSize));
  W32(node + sn::kMesh, quad);
  mesh::mesh_set_texture(c, quad, texture);
  return node;
}

// mesh_set_rgba on a face's quad; a face without a node or a quad is skipped.
void face_colour(Ctx* c, uint32_t node, uint32_t colour) {
  if (node == 0) return;
  const uint32_t quad = R32(node + sn::kMesh);
  if (quad != 0) mesh::mesh_set_rgba(c, quad, colour);
}
}  // namespace

GUEST_FN(8008E928, 652, effects::pickup_cubes_load) {
  if (R32(kPickupCubeTexture) != 0) return;
  const int32_t texture = draw2d::texture_load(c, kPickupCubeTextureName, 0, 0, 0);
  W32(kPickupCubeTexture, uint32_t(texture));
  if (texture == 0) return;
  crt::memset(c, kPickupCubeTable, 0, pc::kSize * kPickupCubeCount);
  // Faces 0 and 1 lie in the XZ plane, 2 and 3 in YZ, 4 and 5 in XY.
  static constexpr int8_t kPlaneA[kPickupCubeFaces] = {0, 0, 0, 0, 1, 1};
  static constexpr int8_t kPlaneB[kPickupCubeFaces] = {1, 1, 0, 0, 0, 0};
  for (uint32_t f = 0; f < kPickupCubeCount; ++f) {
    const uint32_t r = cube(f);
    for (uint32_t n = 0; n < kPickupCubeFaces; ++n) {
      W32(face_a(r, n),
          make_face(c, kPickupFaceNameA, pc::kFlagsA, kPlaneA[n], kPlaneB[n], texture));
      W32(face_b(r, n),
          make_face(c, kPickupFaceNameB, pc::kFlagsB, kPlaneA[n], kPlaneB[n], texture));
    }
  }
}

GUEST_FN(8008EBB4, 212, effects::pickup_cubes_release) {
  if (R32(kPickupCubeTexture) == 0) return;
  for (uint32_t f = 0; f < kPickupCubeCount; ++f)
    for (uint32_t n = 0; n < kPickupCubeFaces; ++n)
      for (uint32_t word : {face_a(cube(f), n), face_b(cube(f), n)}) {
        const uint32_t node = R32(word);
        if (node == 0) continue;
        sys::resource_release(c, node, 1);
        W32(word, 0);
      }
  draw2d::texture_release(c, RS32(kPickupCubeTexture));
  W32(kPickupCubeTexture, 0);
}

GUEST_FN(8008EC88, 280, effects::pickup_cube_start) {
  const uint32_t item = c->r[3];
  if (R32(kPickupCubeTexture) == 0 || item > kPickupItemCount - 1) return;
  const uint32_t colour = R32(kPickupColourTable + 4 * item);
  uint32_t f = 0;
  while (f < kPickupCubeCount && RS8(cube(f) + pc::kInUse) == 1) ++f;
  if (f == kPickupCubeCount) return;
  const uint32_t r = cube(f);
  W8(r + pc::kInUse, 1);
  W32(r + pc::kItem, item);
  W32(r + pc::kColour, colour);
  const uint32_t table = R32(pools::kInstanceOwner);
  for (uint32_t n = 0; n < kPickupCubeFaces; ++n) {
    // Layer A takes the item colour, layer B starts transparent black; both join the scene.
    const uint32_t nodes[2] = {R32(face_a(r, n)), R32(face_b(r, n))};
    const uint32_t colours[2] = {colour, 0};
    for (int k = 0; k < 2; ++k) {
      if (nodes[k] == 0) continue;
      face_colour(c, nodes[k], colours[k]);
      if (R32(nodes[k] + sn::kInstanceTable) == 0) sys::instance_attach(c, table, nodes[k]);
    }
  }
}

GUEST_FN(8008EDA0, 924, effects::pickup_cubes_animate) {
  if (R32(kPickupCubeTexture) == 0) return;
  GuestFrame fr(c, 2 * kMtxSize);
  const uint32_t m1 = fr.at(0), m2 = fr.at(kMtxSize);
  for (uint32_t f = 0; f < kPickupCubeCount; ++f) {
    const uint32_t r = cube(f);
    if (RS8(r + pc::kInUse) != 1) continue;
    const uint32_t item = R32(r + pc::kItem);
    if (item > kPickupItemCount - 1 || RS8(slot(item) + pi::kShown) != 1) {
      // The item is gone: the frame leaves the scene, but still takes this step.
      W8(r + pc::kInUse, 0);
      for (uint32_t n = 0; n < kPickupCubeFaces; ++n)
        for (uint32_t node : {R32(face_a(r, n)), R32(face_b(r, n))})
          if (node != 0 && R32(node + sn::kInstanceTable) != 0) sys::instance_detach(c, node);
    }
    uint32_t v = (R8(r + pc::kStep) + 1) & 0xFF;
    if (v >= pc::kCycle) v -= pc::kCycle;
    W8(r + pc::kStep, v);
    const float x = byte_to_float(v);
    const float a = K(kImgPickupRamp), b = K(kImgPickupCycle);
    const bool rising = v < pc::kHalfCycle;
    const float ramp = rising ? x / a : (b - x) / a;
    // Every byte of the colour, alpha included, scaled by the ramp and truncated.
    const uint32_t colour = R32(r + pc::kColour);
    uint32_t faded = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
      faded <<= 8;
      const float y = byte_to_float((colour >> shift) & 0xFF);
      faded |= crt::__cvt_fp2unsigned(c, double(y * ramp));
    }
    const float angle = (K(kImgPickupCubeTurn) * x) / b;
    math::mtx44_rotation_y(c, m1, double(angle));
    math::mtx44_identity(c, m2);
    const float scale = rising ? K(kImgPickupScaleBase) - ramp : K(kImgPickupScaleRest);
    // The item's position; an item without a node (its set-up failed) only ever gets a frame
    // that stops at once, and its faces are then left where the turn puts them.
    const uint32_t item_node = item < kPickupItemCount ? R32(slot(item) + pi::kNode) : 0;
    const uint32_t centre = item_node + sn::kMatrix + kMtxRow3;
    for (uint32_t n = 0; n < kPickupCubeFaces; ++n) {
      math::mtx44_identity(c, m2);
      // Faces 0/1 are offset along y, 2/3 along x, 4/5 along z, by P (even) or Q (odd).
      static constexpr uint32_t kAxis[kPickupCubeFaces] = {4, 4, 0, 0, 8, 8};
      const uint32_t offset_at = m2 + kMtxRow3 + kAxis[n];
      const float offset = RF32(n % 2 == 0 ? kImgPickupFaceNear : kImgPickupFaceFar);
      WF32(offset_at, offset);
      const uint32_t na = R32(face_a(r, n));
      if (na != 0) {
        math::mtx44_multiply(c, na + sn::kMatrix, m2, m1);
        if (item_node != 0)
          math::vec3_add(c, na + sn::kMatrix + kMtxRow3, na + sn::kMatrix + kMtxRow3, centre);
      }
      for (uint32_t d : kMtxDiagonal) WF32(m2 + d, scale);
      WF32(offset_at, offset * scale);
      const uint32_t nb = R32(face_b(r, n));
      if (nb != 0) {
        face_colour(c, nb, faded);
        math::mtx44_multiply(c, nb + sn::kMatrix, m2, m1);
        if (item_node != 0)
          math::vec3_add(c, nb + sn::kMatrix + kMtxRow3, nb + sn::kMatrix + kMtxRow3, centre);
      }
    }
  }
}

GUEST_FN(8008F13C, 656, effects::mesh_props_update) {
  const float dt = float(c->f[1][0]);
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    const uint32_t s = slot(i);
    const uint32_t node = R32(s + pi::kNode);
    if (node == 0 || R8(s + pi::kShown) == 0) continue;
    const float t = RF32(s + pi::kTime);
    if (t <= dt) {
      WF32(s + pi::kTime, K(kImgPickupIdle));
      W8(s + pi::kShown, 0);
      sys::instance_detach(c, node);
      continue;
    }
    WF32(s + pi::kTime, t - dt);
    const int32_t anim = RS32(s + pi::kAnim);
    if (anim == pi::kFromSet) {
      const uint32_t turn = node + sn::kAngles + 4;  // the angle about y
      float angle = RF32(turn) + K(kImgPickupTurn);
      const float full = K(kImgPickupFullTurn);
      if (angle >= full) angle -= full;
      WF32(turn, angle);
      math::mtx44_rotation_y(c, node + sn::kMatrix, double(angle));
    } else {
      sys::memcpy_flush(c, node + sn::kMatrix, kViewOrientation, kMtxSize);
    }
    const uint32_t parent = R32(s + pi::kParent);
    if (parent == 0)
      sys::memcpy_flush(c, node + sn::kMatrix + kMtxRow3, node + sn::kPosition, 12);
    else
      math::mtx44_transform_point(c, node + sn::kMatrix + kMtxRow3, node + sn::kPosition,
                                  parent + sn::kMatrix);
    W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
    if (anim != pi::kFromSet) {
      // Each frame of the animation stays for two updates; the animation loops.
      const uint32_t o = animation(anim);
      uint32_t step = R32(s + pi::kAnimStep) + 1;
      if (step >= 2 * R32(o + mr::kFrameCount)) step = 0;
      W32(s + pi::kAnimStep, step);
      if (step & 1) sys::movie_texture_release_if_set(c, R32(node + sn::kMesh), o, step >> 1, 0);
    }
  }
  for (uint32_t t = 0; t < kPickupTriggerCount; ++t) {
    const uint32_t tr = trigger(t);
    const float left = RF32(tr + pt::kTime);
    if (left >= K(kImgPickupK)) WF32(tr + pt::kTime, left - dt);
  }
  pickup_cubes_animate(c);
}

GUEST_FN(8008F3CC, 304, effects::mesh_props_step) {
  const uint8_t kind = uint8_t(c->r[3]);
  const int32_t id = int32_t(c->r[4]);
  const uint32_t item = c->r[5], position = c->r[6], selector = c->r[7];
  const float time = float(c->f[1][0]);
  c->r[3] = 0;
  if (!(time > K(kImgPickupK)) || id < 0 || position == 0) return;
  for (uint32_t t = 0; t < kPickupTriggerCount; ++t) {
    const uint32_t tr = trigger(t);
    if (!(RF32(tr + pt::kTime) <= K(kImgPickupK))) continue;  // armed (or not a number): not free
    W32(tr + pt::kSelector, selector);
    WF32(tr + pt::kTime, time);
    W32(tr + pt::kId, uint32_t(id));
    W8(tr + pt::kKind, kind);
    W32(tr + pt::kItem, item);
    sys::memcpy_flush(c, tr + pt::kPosition, position, 12);
    c->r[3] = 1;
    return;
  }
  sys::debug_print(c, kPickupTriggerFull);
  c->r[3] = 0;
}

GUEST_FN(8008F4FC, 448, effects::mesh_props_trigger) {
  const int8_t kind = int8_t(c->r[3]);
  const uint32_t id = c->r[4];
  uint32_t fired = 0;
  for (uint32_t t = 0; t < kPickupTriggerCount; ++t) {
    const uint32_t tr = trigger(t);
    if (!(RF32(tr + pt::kTime) > K(kImgPickupK))) continue;
    if (RS8(tr + pt::kKind) != kind || R32(tr + pt::kId) != id) continue;
    auto groups = [] {
      return R32(R32(behaviours::kObjectGroupManager) +
                 behaviours::object_group_manager::kResourceSet);
    };
    // Other kinds than 0 name a group object; one whose mesh name has the prefix never fires.
    if (kind != 0) {
      const uint32_t e = set_entry(groups(), R32(tr + pt::kId));
      if (crt::string_compare_nocase_bounded(c, R32(e + sn::kMesh), kPickupSkipPrefix,
                                             kPickupPrefixLength) == 0)
        continue;
    }
    const int32_t selector = RS32(tr + pt::kSelector);
    uint32_t parent = 0;
    if (selector >= 0)
      parent = set_entry(R32(R32(play::kSessionState) + play::session_state::kResourceSet),
                         uint32_t(selector));
    else if (selector != pt::kNoParent)
      parent = set_entry(groups(), uint32_t(selector) & ~pt::kGroupBit);
    mesh_props_spawn(c, RS32(tr + pt::kItem), tr + pt::kPosition, parent, 1, RF32(tr + pt::kTime));
    WF32(tr + pt::kTime, K(kImgPickupK));
    fired = 1;
  }
  c->r[3] = fired;
}

GUEST_FN(8008F6BC, 560, effects::mesh_props_init) {
  flow::resource_set_load_named(c, kPickupSetName, pools::kPickupFileSet, 1);
  const uint32_t set = R32(pools::kPickupFileSet);
  if (set == 0) {
    sys::debug_print(c, kPickupSetMissing, kPickupSetName);
    // The node words may still name entries of the set the last release unloaded: forget them
    // so that no later spawn or update touches freed nodes.
    for (uint32_t i = 0; i < kPickupItemCount; ++i) W32(slot(i) + pi::kNode, 0);
    return;
  }
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    const uint32_t s = slot(i);
    const uint32_t name = kPickupNameTable + kPickupNameSize * i;
    W8(s + pi::kShown, 0);
    WF32(s + pi::kTime, K(kImgPickupIdle));
    W32(s + pi::kAnim, uint32_t(pi::kFromSet));
    uint32_t found = 0;
    for (uint32_t k = 0; k < R32(set + rs::kElementCount); ++k, irq_check(c)) {
      const uint32_t e = set_entry(set, k);
      if (crt::string_compare_nocase(c, R32(e + sn::kMesh), name) == 0) {
        found = e;
        break;
      }
    }
    uint32_t mesh = 0;
    if (found != 0) {
      W32(s + pi::kNode, found);
      mesh = R32(found + sn::kMesh);
    } else {
      const int32_t r = sys::file_name_resolve(c, name);
      if (r == -1) {
        sys::debug_print(c, kPickupItemMissing, name);
        W32(s + pi::kNode, 0);
        continue;
      }
      W32(s + pi::kAnim, uint32_t(r));
      const uint32_t node = sys::resource_alloc_init(c);
      W32(s + pi::kNode, node);
      // Without a node the item is never shown; no mesh is made for it.
      if (node == 0) continue;
      const uint32_t o = animation(r);
      mesh = mesh::mesh_generate(c, kPickupMeshName, R16(o + mr::kWidth), R16(o + mr::kHeight), 1,
                                 0, 0, K(kImgPickupSize));
      W32(node + sn::kMesh, mesh);
    }
    if (mesh != 0) {
      const uint32_t d = R32(mesh + mo::kShape);
      if (d == 0 || R16(d) != uint16_t(mesh::kShapePolyhedron))
        W32(mesh + mo::kShape, mesh::object_shape_build(c, mesh, mesh::kShapePolyhedron, 1));
    }
  }
  pickup_cubes_load(c);
  crt::memset(c, kPickupTriggerTable, 0, pt::kSize * kPickupTriggerCount);
}

GUEST_FN(8008F8EC, 520, effects::mesh_props_spawn) {
  uint32_t item = c->r[3];
  const uint32_t position = c->r[4], parent = c->r[5];
  const uint8_t source = uint8_t(c->r[6]);
  const float time = float(c->f[1][0]);
  if (RS32(play::kConditionWord) <= 0) {
    switch (item) {
      case 4:
        item = 0;
        break;
      case 6:
        item = 3;
        break;
      case 7:
        item = 1;
        break;
      case 10:
        item = 3;
        break;
      default:
        break;
    }
  }
  if (item > kPickupItemCount - 1) {
    sys::debug_print(c, kPickupIndexTooLarge);
    return;
  }
  const uint32_t s = slot(item);
  if (RF32(s + pi::kTime) > K(kImgPickupK)) {
    sys::debug_print(c, kPickupAlreadyShown);
    return;
  }
  pickup_cube_start(c, int32_t(item));
  const uint32_t node = R32(s + pi::kNode);
  if (node == 0) return;
  W8(s + pi::kShown, 1);
  WF32(s + pi::kTime, time);
  W32(s + pi::kAnimStep, 0);
  W8(s + pi::kSource, source);
  if (parent == 0) {
    sys::memcpy_flush(c, node + sn::kPosition, position, 12);
    W32(s + pi::kParent, 0);
  } else {
    // The position is kept in the parent's space, so the item follows the parent.
    GuestFrame fr(c, kMtxSize);
    math::mtx44_invert(c, fr.at(), 0, parent + sn::kMatrix);
    math::mtx44_transform_point(c, node + sn::kPosition, position, fr.at());
    W32(s + pi::kParent, parent);
  }
  crt::memset(c, node + sn::kAngles, 0, 12);
  sys::instance_attach(c, R32(pools::kInstanceOwner), node);
}

GUEST_FN(8008FAF4, 160, effects::mesh_props_clear_slot) {
  const uint32_t item = c->r[3];
  c->r[3] = 0;
  if (item > kPickupItemCount - 1) return;
  const uint32_t s = slot(item);
  if (!(RF32(s + pi::kTime) >= K(kImgPickupK)) || R8(s + pi::kShown) == 0) return;
  WF32(s + pi::kTime, K(kImgPickupIdle));
  W8(s + pi::kShown, 0);
  sys::instance_detach(c, R32(s + pi::kNode));
  c->r[3] = 1;
}

GUEST_FN(8008FB94, 212, effects::mesh_props_release) {
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    const uint32_t s = slot(i);
    const uint32_t node = R32(s + pi::kNode);
    if (node == 0) continue;
    if (R32(node + sn::kInstanceTable) != 0) sys::instance_detach(c, node);
    const uint32_t shape = R32(node + sn::kBlock);
    if (shape != 0) {
      sys::mem_free(c, shape, sn::kHeapCategory);
      W32(node + sn::kBlock, 0);
    }
    if (RS32(s + pi::kAnim) != pi::kFromSet) {
      sys::resource_release(c, node, 1);
      W32(s + pi::kNode, 0);
    }
  }
  flow::resource_set_unload_entry(c, R32(pools::kPickupFileSet), 0, 0);
  W32(pools::kPickupFileSet, 0);
  pickup_cubes_release(c);
}

GUEST_FN(8008FC68, 176, effects::mesh_props_reset) {
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    const uint32_t s = slot(i);
    if (!(RF32(s + pi::kTime) >= K(kImgPickupK))) continue;
    sys::instance_detach(c, R32(s + pi::kNode));
    W8(s + pi::kShown, 0);
    WF32(s + pi::kTime, K(kImgPickupIdle));
  }
  crt::memset(c, kPickupTriggerTable, 0, pt::kSize * kPickupTriggerCount);
}

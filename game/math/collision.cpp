// Collision shape records: the two ensure routines that allocate or reuse a shape in a slot,
// and the placement of an object's definition shape in the world.
//
// Shapes live in the categorised heap, category 4. Both ensure routines reuse what the slot
// already holds when they can, because moving objects refresh their world shape every frame.
#include "game/math/collision.h"

#include "runtime/guest.h"

namespace {
constexpr uint32_t kHeapCategory = 4;
constexpr uint32_t kMemAlloc = 0x80049AD0;
constexpr uint32_t kMemFree = 0x80049B68;
constexpr uint32_t kMemset = 0x8000443C;
constexpr uint32_t kResourceSetStep = 0x800A9EA0;
constexpr uint32_t kDebugPrint = 0x8007FF2C;
constexpr uint32_t kTransformPoint = 0x8009945C;
constexpr uint32_t kVec3Add = 0x8009C184;
constexpr uint32_t kShapeHullEnsure = 0x8001CF34;
constexpr uint32_t kShapeSmallEnsure = 0x8001D95C;

constexpr uint32_t kTranslationZero = 0x8038B1D8;  // 0.0 written into the matrix's translation
constexpr uint32_t kUnknownKindText = 0x80199834;

// Game object and definition fields.
constexpr uint32_t kObjMatrix = 4, kObjTranslation = 52, kObjPosition = 68, kObjDefinition = 112,
                   kObjWorldShape = 120;
constexpr uint32_t kDefShape = 72;

bool is_hull_kind(uint16_t k) { return k == collision_shape::hull_b || k == collision_shape::hull; }

// Transforms `count` vec3 of a 12-byte array by the object's matrix; the count is re-read
// before each test, as the game does.
void transform_array(Ctx* c, uint32_t dst_field, uint32_t src_field, uint32_t count_field,
                     uint32_t d, uint32_t h, uint32_t matrix) {
  uint32_t dst = R32(d + dst_field), src = R32(h + src_field);
  for (uint32_t i = 0; i < R16(h + count_field); ++i, irq_check(c))
    call(c, kTransformPoint, dst + 12 * i, src + 12 * i, matrix);
}
}  // namespace

// r3 slot or 0, r4 faces, r5 vertices, r6 edges, r7 normals (u16 each).
GUEST_FN(8001CF34, 428, math::shape_hull_ensure) {
  uint32_t slot = c->r[3];
  uint32_t faces = c->r[4] & 0xFFFF, verts = c->r[5] & 0xFFFF, edges = c->r[6] & 0xFFFF,
           normals = c->r[7] & 0xFFFF;
  if (slot != 0) {
    uint32_t b = R32(slot);
    if (b != 0) {
      if (is_hull_kind(R16(b))) {
        uint32_t h = R32(b + collision_shape::hull_ptr);
        if (R16(h + collision_hull::vertex_count) == verts &&
            R16(h + collision_hull::edge_count) == edges &&
            R16(h + collision_hull::normal_count) == normals &&
            R16(h + collision_hull::face_count) == faces) {
          c->r[3] = b;
          return;
        }
      }
      call(c, kMemFree, b, kHeapCategory);
      W32(slot, 0);
    }
  }
  uint32_t size =
      collision_hull::block_arrays + 12 * (verts + edges + normals) + hull_face::size * faces;
  uint32_t b = call<uint32_t>(c, kMemAlloc, size, kHeapCategory);
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t h = b + collision_hull::block_hull;
  uint32_t va = b + collision_hull::block_arrays;
  uint32_t ea = va + 12 * verts, na = ea + 12 * edges, fa = na + 12 * normals;
  W32(h + collision_hull::vertices, va);
  W32(h + collision_hull::edges, ea);
  W32(h + collision_hull::normals, na);
  W32(h + collision_hull::faces, fa);
  W16(b + collision_shape::kind, collision_shape::hull);
  W32(b + collision_shape::hull_ptr, h);
  W16(h + collision_hull::vertex_count, verts);
  W16(h + collision_hull::edge_count, edges);
  W16(h + collision_hull::normal_count, normals);
  W16(h + collision_hull::face_count, faces);
  if (slot != 0) W32(slot, b);
  c->r[3] = b;
}

// r3 slot or 0.
GUEST_FN(8001D95C, 172, math::shape_small_ensure) {
  uint32_t slot = c->r[3];
  uint32_t b = 0;
  if (slot != 0) {
    b = R32(slot);
    if (b != 0) {
      if (is_hull_kind(R16(b))) {
        call(c, kMemFree, b, kHeapCategory);
        b = 0;
      } else {
        call(c, kMemset, b, 0, collision_shape::small_size);
      }
    }
  }
  if (b == 0) b = call<uint32_t>(c, kMemAlloc, collision_shape::small_size, kHeapCategory);
  if (slot != 0) W32(slot, b);
  c->r[3] = b;
}

// r3 game object, r4 keep flag (low byte: use the object's world-shape slot).
GUEST_FN(80080814, 1300, math::shape_transform_to_world) {
  uint32_t obj = c->r[3];
  uint32_t src = R32(R32(obj + kObjDefinition) + kDefShape);
  if (src == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t slot = (c->r[4] & 0xFF) != 0 ? obj + kObjWorldShape : 0;
  using S = collision_shape;
  uint16_t kind = R16(src + S::kind);

  if (kind == S::sphere) {
    uint32_t w = call<uint32_t>(c, kShapeSmallEnsure, slot);
    if (w != 0) {
      W16(w + S::kind, S::sphere);
      W32(w + S::centre_ptr, obj + kObjPosition);  // follows the object's live position
      W32(w + S::radius, R32(src + S::radius));
    }
    c->r[3] = w;
    return;
  }
  if (kind == S::capsule || kind == S::capsule_local) {
    uint32_t w = call<uint32_t>(c, kShapeSmallEnsure, slot);
    if (w != 0) {
      call(c, kResourceSetStep, w, src, S::small_size);
      W16(w + S::kind, S::capsule);
      // Ends are moved by the position only; the matrix is not applied.
      call(c, kVec3Add, w + S::end_a, w + S::end_a, obj + kObjPosition);
      call(c, kVec3Add, w + S::end_b, w + S::end_b, obj + kObjPosition);
    }
    c->r[3] = w;
    return;
  }
  if (is_hull_kind(kind)) {
    uint32_t h = R32(src + S::hull_ptr);
    uint32_t w =
        call<uint32_t>(c, kShapeHullEnsure, slot, R16(h + collision_hull::face_count),
                       R16(h + collision_hull::vertex_count), R16(h + collision_hull::edge_count),
                       R16(h + collision_hull::normal_count));
    if (w == 0) {
      c->r[3] = 0;
      return;
    }
    if (kind == S::hull_b) W16(w + S::kind, S::hull_b);
    uint32_t d = R32(w + S::hull_ptr);
    uint32_t m = obj + kObjMatrix;
    call(c, kResourceSetStep, R32(d + collision_hull::faces), R32(h + collision_hull::faces),
         hull_face::size * R16(d + collision_hull::face_count));
    transform_array(c, collision_hull::vertices, collision_hull::vertices,
                    collision_hull::vertex_count, d, h, m);
    for (uint32_t k = 0; k < 6; ++k, irq_check(c))
      call(c, kTransformPoint, d + collision_hull::plane_points + 12 * k,
           h + collision_hull::plane_points + 12 * k, m);

    // Directions turn without moving: clear the translation row for the rest.
    GuestFrame fr(c, 16);
    uint32_t saved = fr.at(0), t = obj + kObjTranslation;
    mem_copy(saved, t, 12);
    uint32_t zero = R32(kTranslationZero);
    W32(t, zero);
    W32(t + 4, zero);
    W32(t + 8, zero);
    transform_array(c, collision_hull::edges, collision_hull::edges, collision_hull::edge_count, d,
                    h, m);
    transform_array(c, collision_hull::normals, collision_hull::normals,
                    collision_hull::normal_count, d, h, m);
    for (uint32_t k = 0; k < 6; ++k, irq_check(c))
      call(c, kTransformPoint, d + collision_hull::plane_normals + 12 * k,
           h + collision_hull::plane_normals + 12 * k, m);
    mem_copy(t, saved, 12);
    c->r[3] = w;
    return;
  }
  call_variadic(c, kDebugPrint, kUnknownKindText);
  c->r[3] = 0;
}

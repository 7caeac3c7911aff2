// The panel shatter (0x800248B8-0x80025E6B): the corner ordering, the entry, the shatter build
// with its break propagation, the shard launch, the nearest shard kind and the panel's frames.
// The neighbour push of the propagation lies further on in the image (shard_neighbours.cpp),
// after the kind-mesh builders.
//
// Single precision throughout, each operation rounded on its own in the order the game takes
// it; float-to-integer conversions truncate (fctiw).
#include "game/mesh/panel_shatter.h"

#include "game/behaviours/object_groups.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/kind_mesh_builders.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/mesh_objects.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/lists.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace mesh;

namespace {
namespace node = sys::scene_node;
namespace kset = mesh::mesh_kind_set;

constexpr uint32_t kVec = math::vec3::kSize;
constexpr uint32_t kMtx = math::mtx44::kSize;

inline uint32_t corner(uint32_t corners, uint32_t i) { return corners + kVec * i; }
inline void copy_vec(Ctx* c, uint32_t dst, uint32_t src) { sys::memcpy_flush(c, dst, src, kVec); }

// The break threshold of the selectors: only three pairs have one in the table.
uint32_t break_threshold(int32_t a, int32_t b) {
  if (!((a == 1 && (b == 0 || b == 1)) || (a == 2 && b == 1))) return 0;
  namespace bt = break_thresholds;
  return R8(kBreakThresholds + bt::kStrideA * uint32_t(a) + bt::kStrideB * uint32_t(b) +
            bt::kThreshold);
}
}  // namespace

// Corner 0 stays; the outline test compares the unit normals of the fans (0, 1, 2) and
// (0, 2, 3): equal normals mean the corners already run round the outline.
GUEST_FN(800248B8, 376, mesh::quad_corners_order) {
  const uint32_t p = c->r[3];
  GuestFrame fr(c, 7 * kVec);
  const uint32_t e[3] = {fr.at(0), fr.at(12), fr.at(24)};
  const uint32_t n1 = fr.at(36), n2 = fr.at(48), diff = fr.at(60), tmp = fr.at(72);
  for (uint32_t i = 1; i <= 3; ++i) {
    math::vec3_sub(c, e[i - 1], corner(p, i), corner(p, 0));
    math::vec3_normalize(c, e[i - 1]);
  }
  const float tolerance = K(kImgKindUvBias);
  math::vec3_cross(c, n1, e[0], e[1]);
  math::vec3_normalize(c, n1);
  math::vec3_cross(c, n2, e[1], e[2]);
  math::vec3_normalize(c, n2);
  math::vec3_sub(c, diff, n1, n2);
  if (math::vec3_length_sq(c, diff) < tolerance) return;
  math::vec3_cross(c, n2, e[0], e[2]);  // n3
  math::vec3_normalize(c, n2);
  math::vec3_sub(c, diff, n1, n2);
  if (tolerance > math::vec3_length_sq(c, diff)) {
    // (p0, p1, p3, p2)
    copy_vec(c, tmp, corner(p, 2));
    copy_vec(c, corner(p, 2), corner(p, 3));
    copy_vec(c, corner(p, 3), tmp);
  } else {
    // (p0, p3, p1, p2)
    copy_vec(c, tmp, corner(p, 3));
    copy_vec(c, corner(p, 3), corner(p, 2));
    copy_vec(c, corner(p, 2), corner(p, 1));
    copy_vec(c, corner(p, 1), tmp);
  }
}

GUEST_FN(80024A30, 268, mesh::quad_corners_rotate_shortest) {
  const uint32_t p = c->r[3];
  float d[4];
  for (uint32_t i = 0; i < 4; ++i)
    d[i] = math::vec3_distance(c, corner(p, i), corner(p, (i + 1) & 3));
  uint32_t k = 0;
  float best = d[0];
  for (uint32_t i = 1; i < 4; ++i) {
    if (best > d[i]) {
      best = d[i];
      k = i;
    }
  }
  GuestFrame fr(c, 4 * kVec);
  const uint32_t tmp = fr.at(0);
  sys::memcpy_flush(c, tmp, p, 4 * kVec);
  for (uint32_t i = 0; i < 4; ++i) math::vec3_copy(corner(p, i), corner(tmp, (i + k) & 3));
}

GUEST_FN(80024B3C, 656, mesh::procedural_effect_create) {
  const uint32_t panel = c->r[3], hit = c->r[4], direction = c->r[5], behaviour = c->r[6];
  sound::sound_play_cue(c, kShatterCueBank, kShatterCueName);
  sys::instance_detach(c, panel);

  if (RS32(flow::kCurrentScene) == kShatterCountingScene) {
    namespace gr = flow::game_record;
    const uint32_t manager = R32(behaviours::kObjectGroupManager);
    const uint32_t counter_at = manager + behaviours::object_group_manager::kPanelBreaks;
    const uint16_t counter = uint16_t(R16(counter_at) + 1);
    W16(counter_at, counter);
    const int32_t a = RS32(flow::kGameRecord + gr::kSelectorA);
    const int32_t b = RS32(flow::kGameRecord + gr::kSelectorB);
    const uint32_t threshold = break_threshold(a, b);
    if (threshold != 0 && threshold == counter) {
      namespace ba = break_awards;
      W32(flow::kGameRecord + gr::kAward,
          R32(kBreakAwards + ba::kStrideA * uint32_t(a) + ba::kStrideB * uint32_t(b) + ba::kAward));
      W8(flow::kGameRecord + gr::kAwardKind, kBreakAwardKind);
      W32(flow::kGameRecord + gr::kAwardCode, uint32_t(kBreakAwardCode));
      // The game loads the kind into r4 as well; the counter reads only r3.
      c->r[4] = uint32_t(kBreakStatsEvent);
      scenes::game_stats_count_event(c, kBreakStatsEvent);
    }
  }

  uint32_t mesh = R32(panel + node::kMesh);
  if (uint32_t shape = R32(mesh + mesh_object::kShape)) {
    sys::mem_free(c, shape, mesh_object::kBufferCategory);
    W32(mesh + mesh_object::kShape, 0);
  }
  if (uint32_t block = R32(panel + node::kBlock)) {
    sys::mem_free(c, block, node::kHeapCategory);
    W32(panel + node::kBlock, 0);
  }
  W32(behaviour + behaviours::behaviour_record::kRoutineWord, 0);
  W32(behaviour + behaviours::behaviour_record::kRoutine, 0);

  mesh = R32(panel + node::kMesh);
  if (R16(mesh + mesh_object::kVertexCount) < kPanelCorners) {
    sys::debug_print_alt(c, kShatterMsgFewCorners);
    c->r[3] = 0;
    return;
  }
  GuestFrame fr(c, kPanelCorners * kVec);
  const uint32_t corners = fr.at(0);
  sys::memcpy_flush(c, corners, R32(mesh + mesh_object::kVertices), kPanelCorners * kVec);
  quad_corners_order(c, corners);
  quad_corners_rotate_shortest(c, corners);
  for (uint32_t i = 0; i < kPanelCorners; ++i)
    math::mtx44_transform_point(c, corner(corners, i), corner(corners, i), panel + node::kMatrix);
  effects::particle_spawn_cone_default(c, kShatterConeKind, 0, hit, direction, kShatterConeCount,
                                       K(kImgShatterConeA), K(kImgShatterConeB));
  shatter_build(c, corners, hit, 0);
  c->r[3] = 0;
}

// The grid, the hit shard and the propagation: Dijkstra's search over the shard adjacency with
// edge weight one step, from the start key at the hit shard up to the key limit. A shard may sit
// in the list several times; only its first pop (its smallest key) counts.
//
// Beyond the game's own steps the build keeps every shard code inside the grid: a grid has at
// least one column and one row (a panel long enough to reduce to no rows at all would send the
// propagation outside the key array), a hit cell outside the grid on either side (a degenerate
// panel projects the hit point to NaN) falls back to the middle cell, and a key array left empty
// by a failed enlargement is allocated again before it is filled.
GUEST_FN(80024DCC, 1124, mesh::shatter_build) {
  const uint32_t corners = c->r[3], hit = c->r[4];
  const uint8_t layout = uint8_t(c->r[5]);
  GuestFrame fr(c, 2 * kMtx + 2 * 4 + kVec + 2 * 4 + 2 * 4);
  const uint32_t w2u = fr.at(0), u2w = fr.at(kMtx), width_at = fr.at(2 * kMtx),
                 height_at = width_at + 4, projected = height_at + 4, code_at = projected + kVec,
                 key_at = code_at + 4, point = key_at + 4;

  quad_local_frame(c, w2u, u2w, width_at, height_at, corners);
  if (RF32(u2w + math::mtx44::at(1, 0)) < K(kImgShatterFrameLimit))
    WF32(u2w + math::mtx44::at(1, 0), K(kImgShatterNoKey));

  int32_t cols = kShatterFixedGrid, rows = kShatterFixedGrid;
  if (layout == 0) {
    const float cell = K(kImgShatterCellSize);
    // The guest's adds and products wrap.
    const int32_t c0 = int32_t(uint32_t(fctiwz(c, RF32(width_at) / cell)) + 1u);
    const int32_t r0 = int32_t(uint32_t(fctiwz(c, RF32(height_at) / cell)) + 1u);
    if (int32_t(uint32_t(c0) * uint32_t(r0)) < kShatterReduceFrom) {
      cols = c0;
      rows = r0;
    } else {
      const float ratio = float(c0) / float(r0);
      cols = fctiwz(c, crt::square_root(c, double(K(kImgShatterCellGoal) * ratio)));
      rows = fctiwz(c, float(cols) / ratio);
    }
    if (cols < 1) cols = 1;
    if (rows < 1) rows = 1;
  }
  const uint32_t count = uint32_t(cols) * uint32_t(rows), need = count * kShardKinds;

  const uint32_t set = R32(kMeshKindSetPtr);
  int32_t capacity = RS32(set + kset::kSlotCapacity);
  if (int32_t(need) > capacity || R32(set + kset::kSlotArray) == 0) {
    if (uint32_t old = R32(set + kset::kSlotArray)) sys::mem_free(c, old, kShatterKeyCategory);
    if (int32_t(need) > capacity) capacity = int32_t(need);
    W32(set + kset::kSlotCapacity, uint32_t(capacity));
    const uint32_t block = sys::mem_alloc(c, uint32_t(capacity) * 4, kShatterKeyCategory);
    W32(set + kset::kSlotArray, block);
    if (block == 0) {
      sys::debug_print_alt(c, kShatterMsgNoKeys);
      c->r[3] = uint32_t(-1);
      return;
    }
  }
  const uint32_t keys = R32(set + kset::kSlotArray);
  const uint32_t no_key = R32(kImgShatterNoKey);
  for (uint32_t i = 0; i < need; ++i, irq_check(c)) W32(keys + 4 * i, no_key);

  math::mtx44_project_point(c, projected, hit, w2u);
  const float half = K(kImgKindUvBias), low = K(kImgKindOutlineLow);
  const float zero = K(kImgKindOutlineZ);
  auto clamp = [&](float x) {
    if (x < low) x = zero;
    if (x > half) x = half;
    return x;
  };
  const float u = clamp(RF32(projected)), v = clamp(RF32(projected + 4));
  const float fu = (u + half) * float(cols), fv = (v + half) * float(rows);
  int32_t col = fctiwz(c, fu), row = fctiwz(c, fv);
  float px = fu - float(col), py = fv - float(row);
  if (col >= cols || row >= rows || col < 0 || row < 0) {
    col = cols / 2;
    row = rows / 2;
  }
  px = px - half;
  py = py - half;
  WF32(point, px);
  WF32(point + 4, py);
  const int32_t kind = shard_kind_nearest(c, point);

  const uint32_t list = R32(set + kset::kEntryList);
  sys::list_clear(c, list);
  sys::list_insert(c, list, uint32_t((row * cols + col) * int32_t(kShardKinds) + kind), zero);
  const float limit = K(kImgShatterCellGoal), step = K(kImgMeshKindScale);
  const float marker = K(kImgShatterNoKey);
  for (;; irq_check(c)) {
    if ((sys::list_walk(c, list, code_at, key_at) & 0xFF) == 0) break;
    const float key = RF32(key_at);
    if (!(key < limit)) break;
    const uint32_t slot = keys + 4 * R32(code_at);
    if (RF32(slot) == marker) {
      WF32(slot, key);
      shard_neighbours_push(c, list, RS32(code_at), cols, rows, key + step);
    }
  }
  c->r[3] = uint32_t(shard_spawn_all(c, u2w, cols, rows, int32_t(int8_t(layout))));
}

GUEST_FN(80025230, 1080, mesh::shard_spawn_all) {
  const uint32_t u2w = c->r[3], layout = c->r[6];
  const int32_t cols = int32_t(c->r[4]), rows = int32_t(c->r[5]);
  GuestFrame fr(c, 2 * kMtx + 3 * kVec + 4);
  const uint32_t t = fr.at(0), m = fr.at(kMtx), local = fr.at(2 * kMtx), position = local + kVec,
                 velocity = position + kVec, life = velocity + kVec;
  const uint32_t set = R32(kMeshKindSetPtr);
  const float unit = K(kImgMeshKindScale), half = K(kImgKindUvBias);
  const float weight = K(kImgShatterFar), zero = K(kImgKindOutlineZ);
  const float sx = unit / float(cols), sy = unit / float(rows);
  int32_t launched = 0;
  for (int32_t col = 0; col < cols; ++col, irq_check(c)) {
    for (int32_t row = 0; row < rows; ++row, irq_check(c)) {
      for (uint32_t kind = 0; kind < kShardKinds; ++kind, irq_check(c)) {
        const uint32_t code = uint32_t(row * cols + col) * kShardKinds + kind;
        const float key = RF32(R32(set + kset::kSlotArray) + 4 * code);
        if (shard_launch_params(c, life, velocity, uint8_t(layout), key) == 0) continue;

        // The kind's mesh scaled to one cell, at the shard's place in the unit square.
        math::mtx44_identity(c, t);
        WF32(t + math::mtx44::at(0, 0), sx);
        WF32(t + math::mtx44::at(1, 1), sy);
        const float ox = RF32(kMeshKindUvOffsets + 8 * kind);
        const float oy = RF32(kMeshKindUvOffsets + 8 * kind + 4);
        const float cx = ((unit + float(2 * col)) + weight * ox) / float(2 * cols) - half;
        const float cy = ((unit + float(2 * row)) + weight * oy) / float(2 * rows) - half;
        WF32(t + math::mtx44::at(3, 0), cx);
        WF32(t + math::mtx44::at(3, 1), cy);
        math::mtx44_multiply(c, t, t, u2w);
        math::mtx44_scale(c, t, double(unit / RF32(t + math::mtx44::at(3, 3))));

        // The world position goes with the particle; the matrix keeps the rest.
        math::vec3_write(local, {cx, cy, zero});
        math::mtx44_project_point(c, position, local, u2w);
        sys::memcpy_flush(c, m, t, kMtx);
        for (uint32_t i = 0; i < 4; ++i) {
          const float w = RF32(t + math::mtx44::at(i, 3));
          for (uint32_t j = 0; j < 3; ++j) {
            const uint32_t e = math::mtx44::at(i, j);
            WF32(m + e, RF32(t + e) - RF32(position + 4 * j) * w);
          }
        }

        const uint32_t shard_mesh = (layout & 0xFF) == 0
                                        ? R32(set + kset::kFlatMeshes + 4 * kind)
                                        : R32(set + kset::kPyramidMeshes + 4 * code);
        if (effects::particle_spawn_with_instance(c, shard_mesh, m, position, velocity,
                                                  int8_t(layout), RF32(life)) == 0) {
          c->r[3] = uint32_t(launched);
          return;
        }
        ++launched;
      }
    }
  }
  c->r[3] = uint32_t(launched);
}

// The life value comes from the kind-mesh set's float table by the truncated key (the last entry
// for a shard the propagation never reached). The index is held to the table: the keys come from
// the image's step and limit, and a limit above the table's length would read past it.
GUEST_FN(80025668, 384, mesh::shard_launch_params) {
  const uint32_t life = c->r[3], velocity = c->r[4];
  const bool fixed = (c->r[5] & 0xFF) != 0;
  const float key = float(c->f[1][0]);
  if (!fixed && K(kImgKindOutlineZ) <= key && key <= K(kImgMeshKindScale)) {
    c->r[3] = 0;
    return;
  }
  constexpr int32_t kLast = int32_t(mesh_kind_set::kFloatTableCount) - 1;
  int32_t index = key == K(kImgShatterNoKey) ? kLast : fctiwz(c, key);
  if (index < 0) index = 0;
  if (index > kLast) index = kLast;
  const uint32_t set = R32(kMeshKindSetPtr);
  WF32(life, RF32(set + kset::kFloatTable + 4 * uint32_t(index)));
  const float speed = K(kImgShatterSpeed);
  for (uint32_t k = 0; k < kVec; k += 4) WF32(velocity + k, float((crt::rand(c) & 15) - 8) * speed);
  if (fixed) {
    const float factor = K(kImgShatterConeA);
    for (uint32_t k = 0; k < kVec; k += 4) WF32(velocity + k, RF32(velocity + k) * factor);
  }
  c->r[3] = 1;
}

GUEST_FN(800257E8, 132, mesh::shard_kind_nearest) {
  const uint32_t p = c->r[3];
  const float x = RF32(p), y = RF32(p + 4);
  const float zero = K(kImgKindOutlineZ), flip = K(kImgShatterNoKey);
  float best = K(kImgShatterFar);
  int32_t result = 0;
  for (uint32_t k = 0; k < kShardKinds; ++k, irq_check(c)) {
    float dx = x - RF32(kMeshKindUvOffsets + 8 * k);
    if (zero > dx) dx = flip * dx;
    const float dy = y - RF32(kMeshKindUvOffsets + 8 * k + 4);
    const float d = zero > dy ? dx - dy : dy + dx;
    if (d < best) {
      best = d;
      result = int32_t(k);
    }
  }
  c->r[3] = uint32_t(result);
}

// A carries a unit-square point (s, t) to l0 + (s + half) e1 + (t + half) e2; Ainv is written out
// with the image's zero in the places the w column takes, so that with a zero there a point times
// Ainv over its w gives back (s, t).
GUEST_FN(8002586C, 756, mesh::quad_unit_frame) {
  const uint32_t a = c->r[3], inverse = c->r[4];
  const uint32_t l0 = c->r[5], l1 = c->r[6], l2 = c->r[7], l3 = c->r[8];
  if (!a || !l0 || !l1 || !l2 || !l3) {
    c->r[3] = uint32_t(-1);
    return;
  }
  math::mtx44_identity(c, a);
  const float x0 = RF32(l0), y0 = RF32(l0 + 4);
  const float e1x = RF32(l1) - x0, e1y = RF32(l1 + 4) - y0;
  const float e2x = RF32(l2) - RF32(l1), e2y = RF32(l2 + 4) - RF32(l1 + 4);
  const float half = K(kImgKindUvBias), zero = K(kImgKindOutlineZ);
  using math::mtx44::at;
  WF32(a + at(0, 0), e1x);
  WF32(a + at(0, 1), e1y);
  WF32(a + at(1, 0), e2x);
  WF32(a + at(1, 1), e2y);
  WF32(a + at(3, 0), x0 + ((e2x * half) + (e1x * half)));
  WF32(a + at(3, 1), y0 + ((e1y * half) + (e2y * half)));

  const float tolerance = K(kImgShatterAxisTolerance);
  int32_t turned = 0;
  if (math::float_abs(c, e1y) > tolerance)
    turned = 1;
  else if (math::float_abs(c, e2x) > tolerance)
    turned = 1;

  if (inverse) {
    crt::memset(c, inverse, 0, kMtx);
    const float d = e1x * e2y - e2x * e1y;
    const float wy = e1y * zero - zero * e2y, wx = e2x * zero - zero * e1x;
    WF32(inverse + at(0, 0), (e2y - zero * y0) - half * wy);
    WF32(inverse + at(0, 1), (zero * y0 - e1y) - half * wy);
    WF32(inverse + at(0, 3), wy);
    WF32(inverse + at(1, 0), (x0 * zero - e2x) - half * wx);
    WF32(inverse + at(1, 1), (e1x - x0 * zero) - half * wx);
    WF32(inverse + at(1, 3), wx);
    WF32(inverse + at(2, 2), K(kImgMeshKindScale));
    WF32(inverse + at(3, 0), (y0 * e2x - x0 * e2y) - half * d);
    WF32(inverse + at(3, 1), (x0 * e1y - y0 * e1x) - half * d);
    WF32(inverse + at(3, 3), d);
  }
  c->r[3] = uint32_t(turned);
}

// W2U turns the panel's normal onto the reference direction and moves corner 0 to the origin,
// then takes the quad in its plane onto the unit square; U2W is the way back.
GUEST_FN(80025B60, 780, mesh::quad_local_frame) {
  const uint32_t w2u = c->r[3], u2w = c->r[4], width = c->r[5], height = c->r[6];
  const uint32_t p = c->r[7];
  if (!w2u || !p) return;
  GuestFrame fr(c, 3 * kVec + 4 * kVec + 2 * kMtx);
  const uint32_t e1 = fr.at(0), e2 = fr.at(kVec), normal = fr.at(2 * kVec), local = fr.at(3 * kVec),
                 a = local + 4 * kVec, a_inverse = a + kMtx;
  math::vec3_sub(c, e1, corner(p, 1), corner(p, 0));
  math::vec3_sub(c, e2, corner(p, 2), corner(p, 0));
  math::vec3_cross(c, normal, e1, e2);
  math::vec3_normalize(c, normal);
  float min_x = K(kImgShatterMinStart), min_y = min_x;
  float max_x = K(kImgShatterMaxStart), max_y = max_x;

  // The reference direction is the one the camera's heading is measured from.
  math::mtx44_turn_toward(c, w2u, u2w, normal, math::kImgCameraHeadingRef, 1);
  using math::mtx44::at;
  if (u2w)
    for (uint32_t j = 0; j < 3; ++j) W32(u2w + at(3, j), R32(p + 4 * j));
  const float x = RF32(p), y = RF32(p + 4), z = RF32(p + 8);
  for (uint32_t j = 0; j < 3; ++j) {
    WF32(w2u + at(3, j),
         ((-x * RF32(w2u + at(0, j))) + (-y * RF32(w2u + at(1, j)))) + (-z * RF32(w2u + at(2, j))));
  }

  for (uint32_t i = 0; i < 4; ++i, irq_check(c)) {
    const uint32_t l = corner(local, i);
    math::mtx44_transform_point(c, l, corner(p, i), w2u);
    const float lx = RF32(l), ly = RF32(l + 4);
    if (min_x > lx) min_x = lx;
    if (min_y > ly) min_y = ly;
    if (max_x < lx) max_x = lx;
    if (max_y < ly) max_y = ly;
  }
  const int32_t turned = quad_unit_frame(c, a, a_inverse, corner(local, 0), corner(local, 1),
                                         corner(local, 2), corner(local, 3));
  math::mtx44_multiply(c, w2u, w2u, a_inverse);
  if (u2w) math::mtx44_multiply(c, u2w, a, u2w);
  const bool swapped = (turned & 0xFF) != 0;
  if (width) WF32(width, swapped ? max_y - min_y : max_x - min_x);
  if (height) WF32(height, swapped ? max_x - min_x : max_y - min_y);
}

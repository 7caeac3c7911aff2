// Candidate positions: the shared 32-entry ranking list, the radius query over everything that
// can be aimed at, and the small utilities that share the module (name comparisons, the paced
// loading wait, the grid codes of the ranking tables, the name-record reset and a counter
// ratio).
#include "game/pools/candidates.h"

#include <cmath>

#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/draw2d/name_records.h"
#include "game/draw2d/ranking_board.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/pickups.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_points.h"
#include "game/play/session_helpers.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/select_scene.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/lists.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"

namespace {
namespace ce = pools::candidate_entry;
namespace sn = sys::scene_node;
namespace po = pools::pooled_object;
namespace nr = draw2d::name_record;

constexpr uint32_t kNodePoint = sn::kMatrix + 48;  // the translation row: the world position
constexpr uint32_t kNodeFlagHidden = 0x10, kNodeFlagLocalPoint = 0x40;
constexpr uint32_t kPropLive = 4, kPropNode = 8;  // mesh-prop record: u8 live (1), u32 node
constexpr uint32_t kMeshPropCount = 11;
constexpr uint16_t kSegmentShape = 8;  // shape kind of a line segment (start +4, end +16)

// Staging records stay in the order found and the ranking list sorts their indices; the results
// receive them in ranked order.
uint32_t staging(uint32_t i) { return pools::kCandidateStaging + ce::kSize * i; }
uint32_t result(uint32_t i) { return pools::kCandidateResults + ce::kSize * i; }

void copy_bytes(uint32_t dst, uint32_t src, uint32_t n) {
  for (uint32_t k = 0; k < n; k += 4) W32(dst + k, R32(src + k));
}

float mesh_radius(uint32_t node) {
  return RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
}

// The point a node stands for: its local point when flag 0x40 is set, else its world position.
uint32_t node_point(uint32_t node) {
  return (R32(node + sn::kFlags) & kNodeFlagLocalPoint) ? node + sn::kPosition : node + kNodePoint;
}

// One query's gathering: fills staging records and the ranking list until 32 are found.
struct Gather {
  Ctx* c;
  uint32_t list;
  uint32_t count = 0;
  bool full() const { return count >= pools::kCandidateCount; }
  // The caller must have checked full(), as nothing here bounds the index. The list gets the
  // record's index with d as its key, and count rises last because both steps use the old value.
  // The queries pass a squared distance, which sorts as the distance itself would.
  void add(int32_t type, uint32_t index, float d, uint32_t point) {
    const uint32_t s = staging(count);
    W32(s + ce::kSourceKind, uint32_t(type));
    W32(s + ce::kIndex, index);
    WF32(s + ce::kDistance, d);
    math::vec3_copy(s + ce::kPosition, point);
    sys::list_insert(c, list, count, d);
    ++count;
  }
  // Moves the ranked records nearest first into the results; false when a removal failed.
  bool output(uint32_t tag, bool unit_vector) {
    GuestFrame f(c, 16);
    for (uint32_t k = 0; k < count; ++k) {
      // Each successful call puts the next staging index in the frame word. On failure the earlier
      // results stay written, but both queries then answer 0.
      if (sys::list_walk(c, list, f.at(0), 0u) == 0) {
        sys::debug_print_alt(c, pools::kImgCandidatePopFailed);
        return false;
      }
      const uint32_t r = result(k);
      copy_bytes(r, staging(R32(f.at(0))), ce::kSize);
      // The radius query has no struck surface to take a vector from, so it asks for unit Y; the
      // segment query keeps the vector that accept stored.
      if (unit_vector) math::vec3_copy(r + ce::kVector, math::kImgUnitY);
      W16(r + ce::kTag, uint16_t(tag));
      irq_check(c);
    }
    return true;
  }
};

// Visits the nodes of a resource set (none without a set) while the gathering has room: visit(node,
// index) is false for a node it passes over, which skips the interrupt check after it.
template <class Visit>
void each_set_node(Ctx* c, const Gather& g, uint32_t set, Visit visit) {
  const uint32_t n = set != 0 ? R32(set + sys::resource_set::kElementCount) : 0;
  const uint32_t nodes = set != 0 ? R32(set + sys::resource_set::kElements) : 0;
  // The room is tested again before each node because a visit may add a candidate. The index
  // passed on is the node's place in the set.
  for (uint32_t i = 0; i < n && nodes != 0 && !g.full(); ++i) {
    if (visit(nodes + sn::kSize * i, i)) irq_check(c);
  }
}

// Visits the nodes of the live behaviour slots while the gathering has room, with the interrupt
// check after each.
template <class Visit>
void each_behaviour_node(Ctx* c, const Gather& g, uint32_t block, Visit visit) {
  namespace bs = pools::behaviour_slot;
  for (uint32_t i = 0; i < pools::behaviour_block::kSlotCount && !g.full(); ++i) {
    const uint32_t s = block + pools::behaviour_block::kSlots + bs::kSize * i;
    if (R32(s + bs::kKind) == 0) continue;
    visit(R32(s + bs::kNode), i);
    irq_check(c);
  }
}

// The resource set of the group nodes when the mask asks for them and the gathering has room;
// they are candidates only while the groups run: the suspend word is clear and a manager exists.
uint32_t running_group_set(uint32_t mask, const Gather& g) {
  const uint32_t manager = R32(behaviours::kObjectGroupManager);
  if ((mask & pools::kMaskGroup) == 0 || g.full() || R32(play::kObjectGroupWord) != 0 ||
      manager == 0)
    return 0;
  return R32(manager + behaviours::object_group_manager::kHeader);
}

void clear_results() {
  // Only the source kind is cleared, so entries past the new count read as kind 0 and not as
  // leftovers of an earlier query.
  for (uint32_t k = 0; k < pools::kCandidateCount; ++k) W32(result(k) + ce::kSourceKind, 0);
}

// Words 10, 1-9 and 0 of the grid: (flag, row, column).
uint32_t grid_code(uint8_t flag, uint8_t row, uint8_t column) {
  // The flag overrides the cell, and a column above 2 is refused even in row 0, where columns 0 to
  // 2 all give 0.
  if (flag != 0) return 10;
  if (column > 2) return 255;
  if (row == 0) return 0;
  // Numbers the cells row by row: row 2, column 1 gives 1 x 3 + 1 + 1 = 5.
  if (row <= 3) return uint32_t(row - 1) * 3 + column + 1;
  return 255;
}

bool is_letter(int32_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool is_digit(int32_t ch) { return ch >= '0' && ch <= '9'; }
}  // namespace

GUEST_FN(80034588, 112, pools::candidate_list_init) {
  // A second call keeps the existing list and answers -1. Otherwise the answer is 1, or 0 when no
  // list could be created, which leaves the word 0 so that a later call can try again.
  if (R32(pools::kCandidateRanking) != 0) {
    sys::debug_print_alt(c, pools::kImgCandidateListTwice);
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t list = sys::list_create(c, pools::kCandidateCount, 1u, 0u);
  W32(pools::kCandidateRanking, list);
  c->r[3] = list != 0 ? 1u : 0u;
}

GUEST_FN(800345F8, 52, pools::candidate_list_release) {
  const uint32_t list = R32(pools::kCandidateRanking);
  if (list != 0) sys::list_destroy(c, list);
  W32(pools::kCandidateRanking, 0);
}

// Finds what the segment from a to b strikes and ranks it by squared distance from a. The sources
// are tried in a fixed order, so once 32 candidates are held the later ones are not looked at,
// even if nearer.
GUEST_FN(8003462C, 2896, pools::candidate_position_pick) {
  const uint32_t a = c->r[3], b = c->r[4], mask = c->r[5], tag = c->r[6];
  Gather g{c, R32(pools::kCandidateRanking)};
  if (g.list == 0) {
    sys::debug_print_alt(c, pools::kImgCandidateNoList);
    c->r[3] = 0;
    return;
  }
  // Indices left from an earlier query would point at staging records that this one overwrites.
  sys::list_clear(c, g.list);
  GuestFrame f(c, 176);
  const uint32_t shape = f.at(0), hit = f.at(32), vec = f.at(48), dir = f.at(64);
  // The inverse is a 4 x 4 matrix of floats and fills the 64 bytes from 80 to 143, so local can
  // start at 144.
  const uint32_t inverse = f.at(80), local = f.at(144), column = f.at(160), row = f.at(164);
  W16(shape, kSegmentShape);
  math::vec3_copy(shape + 4, a);
  math::vec3_copy(shape + 16, b);
  const float length = math::vec3_distance(c, a, b);
  clear_results();
  if ((mask & (pools::kMaskPooledHurting | pools::kMaskPooled)) != 0) {
    for (uint32_t i = 0; i < 20 && !g.full(); ++i) {
      const uint32_t o = R32(pools::kPoolBObjects + 4 * i);
      if (o == 0 || (R16(o + po::kFlags) & po::kFlagActive) == 0) continue;
      const bool hurting = R32(o + po::kKind) == pools::kPooledHurtingState;
      if (hurting ? (mask & pools::kMaskPooledHurting) == 0 : (mask & pools::kMaskPooled) == 0)
        continue;
      // The value is dropped, but the call still advances the generator, so removing it would
      // change the numbers drawn later.
      crt::rand(c);
      const uint32_t node = R32(o + po::kResource);
      if (math::shape_intersect(c, shape, R32(node + sn::kBlock), hit, 0u, vec) == 0) continue;
      // The hit in the object's own frame gives the pixel of its image that was hit.
      math::mtx44_invert(c, inverse, 0u, node + sn::kMatrix);
      math::mtx44_transform_point(c, local, hit, inverse);
      mesh::quad_point_to_pixels(c, R32(o + po::kMesh), column, row, RF32(local), RF32(local + 4));
      const int32_t x = int32_t(R32(column)), y = int32_t(R32(row));
      if (pools::object_pool_b_hit_test(c, o, x, y) != 1) continue;
      // Taken before add, which raises count; afterwards staging(g.count) would be the next record
      // and the pixel would land there.
      const uint32_t s = staging(g.count);
      g.add(hurting ? ce::kSourcePooledHurting : ce::kSourcePooled, i,
            math::vec3_distance_sq(c, a, hit), hit);
      WF32(s + ce::kHitX, float(x));
      WF32(s + ce::kHitY, float(y));
      irq_check(c);
    }
  }
  for (int k = 0; k < 3; ++k) WF32(dir + 4 * k, sgl_sub(RF32(b + 4 * k), RF32(a + 4 * k)));
  // With a unit direction the products with dir in struck are distances along the segment,
  // comparable with length.
  math::vec3_normalize(c, dir);
  // The three tests of a node: the view (when asked), its bounding sphere along the segment and
  // the exact shape; true with the hit point and vector in the frame.
  auto struck = [&](uint32_t node, bool view) {
    const float r = mesh_radius(node);
    if (view && flow::view_depth_test(c, node + kNodePoint, 0u, r) != 0) return false;
    const float r2 = r * r;
    float v[3], vd = 0.0f, vv = 0.0f;
    for (int k = 0; k < 3; ++k) v[k] = RF32(a + 4 * k) - RF32(node + kNodePoint + 4 * k);
    for (int k = 0; k < 3; ++k) {
      vv = vv + v[k] * v[k];
      vd = vd + v[k] * RF32(dir + 4 * k);
    }
    // A start point inside the sphere needs no entry distance and goes straight to the exact test.
    if (!(vv <= r2)) {
      const float k2 = K(pools::kImgRayZero);
      // Sets up the quadratic for the distance t at which the ray meets the sphere, with a leading
      // coefficient of 1 because dir has unit length. v runs from the node to a, so a positive vd
      // means the segment leads away from the node.
      const float bb = K(pools::kImgRayB) * vd;
      const float cc = vv - r2;
      const float disc = bb * bb - K(pools::kImgRayC) * cc;
      // Rejects a line that misses the sphere and a sphere that lies behind the start.
      if (disc < k2 || bb >= k2) return false;
      const float root = float(std::sqrt(double(disc)));
      // The smaller root is where the ray enters the sphere; if that lies beyond length, the
      // segment ends before reaching it.
      const float t = K(pools::kImgRayT) * (-bb - root);
      if (t > length) return false;
    }
    return math::shape_intersect(c, shape, R32(node + sn::kBlock), hit, 0u, vec) == 1;
  };
  // Uses the hit and vec that the last struck call left in the frame, so it must directly follow
  // one that returned true. The staging address is taken first because add raises count.
  auto accept = [&](int32_t type, uint32_t index) {
    const uint32_t s = staging(g.count);
    g.add(type, index, math::vec3_distance_sq(c, a, hit), hit);
    math::vec3_copy(s + ce::kVector, vec);
  };
  const uint32_t block = R32(pools::kBehaviourBlock);
  if ((mask & pools::kMaskBehaviour) != 0 && block != 0) {
    each_behaviour_node(c, g, block, [&](uint32_t node, uint32_t i) {
      if (struck(node, true)) accept(ce::kSourceBehaviour, i);
    });
  }
  if ((mask & pools::kMaskItem) != 0) {
    for (uint32_t i = 0; i < kMeshPropCount && !g.full(); ++i) {
      const uint32_t p = effects::kMeshProps + effects::mesh_prop::kSize * i;
      const uint32_t node = R32(p + kPropNode);
      if (R8(p + kPropLive) != 1 || node == 0) continue;
      if (struck(node, true)) accept(ce::kSourceItem, i);
      irq_check(c);
    }
  }
  if ((mask & pools::kMaskProp) != 0 && !g.full()) {
    // Asking for props requires a session record, since the set is read straight from it.
    const uint32_t set = R32(R32(play::kSessionState) + play::session_state::kResourceSet);
    each_set_node(c, g, set, [&](uint32_t node, uint32_t i) {
      if ((R32(node + sn::kFlags) & kNodeFlagHidden) != 0) return false;
      // Props skip the view test here and rely on the hidden flag. A node that was tested but
      // missed still returns true, so the interrupt check runs after it.
      if (struck(node, false)) accept(ce::kSourceProp, i);
      return true;
    });
  }
  each_set_node(c, g, running_group_set(mask, g), [&](uint32_t node, uint32_t i) {
    if ((R32(node + sn::kFlags) & kNodeFlagHidden) != 0 || R32(node + sn::kBlock) == 0)
      return false;
    if (struck(node, true)) accept(ce::kSourceGroup, i);
    return true;
  });
  if (g.full()) sys::debug_print_alt(c, pools::kImgCandidateFull);
  c->r[3] = g.output(tag, false) ? g.count : 0u;
}

// Gathers what lies within a radius, given in f1, of a point. Unlike candidate_position_pick it
// does not test for a missing list, so candidate_list_init must have succeeded first.
GUEST_FN(8003517C, 1704, pools::candidate_positions_collect) {
  const uint32_t point = c->r[3], mask = c->r[4], tag = c->r[5];
  const float radius = float(c->f[1][0]);
  // Distances are compared squared, which saves the roots: a radius of 5 accepts d up to and
  // including 25. The distance kept in the results is squared too.
  const float r2 = radius * radius;
  Gather g{c, R32(pools::kCandidateRanking)};
  sys::list_clear(c, g.list);
  clear_results();
  GuestFrame f(c, 16);
  auto within = [&](uint32_t at, float& d) {
    d = math::vec3_distance_sq(c, point, at);
    return d <= r2;
  };
  float d = 0.0f;
  if ((mask & (pools::kMaskPooledHurting | pools::kMaskPooled)) != 0) {
    for (uint32_t i = 0; i < 20 && !g.full(); ++i) {
      const uint32_t o = R32(pools::kPoolBObjects + 4 * i);
      if (o == 0 || (R16(o + po::kFlags) & po::kFlagActive) == 0) continue;
      // The distance is taken to the position this call gives, while the recorded point is the
      // world position of the object's node.
      pools::object_pool_b_position(c, o, f.at(0));
      d = math::vec3_distance_sq(c, point, f.at(0));
      if (d > r2) continue;
      const bool hurting = R32(o + po::kKind) == pools::kPooledHurtingState;
      if (hurting ? (mask & pools::kMaskPooledHurting) == 0 : (mask & pools::kMaskPooled) == 0)
        continue;
      g.add(hurting ? ce::kSourcePooledHurting : ce::kSourcePooled, i, d,
            R32(o + po::kResource) + kNodePoint);
      irq_check(c);
    }
  }
  const uint32_t block = R32(pools::kBehaviourBlock);
  if ((mask & pools::kMaskBehaviour) != 0 && block != 0) {
    each_behaviour_node(c, g, block, [&](uint32_t node, uint32_t i) {
      const uint32_t at = node + kNodePoint;
      if (within(at, d)) g.add(ce::kSourceBehaviour, i, d, at);
    });
  }
  if ((mask & pools::kMaskFixedPoint) != 0 && !g.full()) {
    const uint32_t at = math::kMainCamera + math::camera_record::kPosition;
    if (within(at, d)) g.add(ce::kSourceNone, 0, d, at);
  }
  if ((mask & pools::kMaskItem) != 0) {
    for (uint32_t i = 0; i < kMeshPropCount && !g.full(); ++i) {
      const uint32_t p = effects::kMeshProps + effects::mesh_prop::kSize * i;
      const uint32_t node = R32(p + kPropNode);
      if (R8(p + kPropLive) != 1 || node == 0) continue;
      if (within(node + kNodePoint, d)) g.add(ce::kSourceItem, i, d, node + kNodePoint);
      irq_check(c);
    }
  }
  if ((mask & pools::kMaskProp) != 0 && !g.full()) {
    const uint32_t state = R32(play::kSessionState);
    const uint32_t set = R32(state + play::session_state::kResourceSet);
    each_set_node(c, g, set, [&](uint32_t node, uint32_t i) {
      // The session word decides how props are ruled out: by the view test when it is 0, otherwise
      // by the hidden flag.
      if (R32(state + play::session_state::kProgressEnable) == 0) {
        if (flow::view_depth_test(c, node + kNodePoint, 0u, mesh_radius(node)) == 1) return false;
      } else if ((R32(node + sn::kFlags) & kNodeFlagHidden) != 0) {
        return false;
      }
      // The radius is tested against the world position, but the recorded point may be the node's
      // local one.
      if (within(node + kNodePoint, d)) g.add(ce::kSourceProp, i, d, node_point(node));
      return true;
    });
  }
  each_set_node(c, g, running_group_set(mask, g), [&](uint32_t node, uint32_t i) {
    if ((R32(node + sn::kFlags) & kNodeFlagHidden) != 0 || R32(node + sn::kBlock) == 0)
      return false;
    if (flow::view_depth_test(c, node + kNodePoint, 0u, mesh_radius(node)) != 0) return false;
    if (within(node + kNodePoint, d)) g.add(ce::kSourceGroup, i, d, node_point(node));
    return true;
  });
  // A full list goes to message_wait_paused here, where the segment query uses debug_print_alt. It
  // also happens when exactly 32 were found, as full() cannot tell whether more were waiting.
  if (g.full()) flow::message_wait_paused(c, pools::kImgCandidateFull);
  c->r[3] = g.output(tag, true) ? g.count : 0u;
}

GUEST_FN(80035824, 200, pools::str_equal_nocase) {
  uint32_t text = c->r[3], key = c->r[4];
  if (key == 0 || text == 0) {
    c->r[3] = (key == 0 && text == 0) ? 1u : 0u;
    return;
  }
  for (;; ++text, ++key) {
    const uint8_t a = R8(text), b = R8(key);
    // The end of the key settles the match, so a longer text still matches: key abc accepts
    // ABCdef, while text ab fails against it.
    if (b == 0) break;
    if (a == 0) {
      c->r[3] = 0;
      return;
    }
    const bool upper = b >= 'A' && b <= 'Z', lower = b >= 'a' && b <= 'z';
    if (a != b && ((upper && a != b + 32) || (lower && a != b - 32))) {
      c->r[3] = 0;
      return;
    }
    irq_check(c);
  }
  c->r[3] = 1;
}

GUEST_FN(800358EC, 224, pools::names_equal_before_digits) {
  uint32_t a = c->r[3], b = c->r[4];
  c->r[3] = 1;
  // A missing second name reads as an empty one: it matches, as an empty name does.
  if (a == 0 || b == 0) return;
  for (;; ++a, ++b) {
    // Read as signed, bytes from 128 up become negative and are neither digits nor letters, so
    // they match only themselves.
    const int32_t x = int8_t(R8(a));
    // The first digit or end in either name settles a match: Cat12 equals cat7, and ab equals abc.
    if (x == 0 || is_digit(x)) return;
    const int32_t y = int8_t(R8(b));
    if (y == 0 || is_digit(y)) return;
    // The letter test keeps pairs such as @ (64) and the grave accent (96), which are also 32
    // apart, from matching.
    if (x != y && !(is_letter(x) && is_letter(y) && (x - y == 32 || y - x == 32))) {
      c->r[3] = 0;
      return;
    }
    irq_check(c);
  }
}

GUEST_FN(800359CC, 92, pools::loading_wait_timed) {
  const uint32_t deadline = c->r[3];
  if (sys::clock_wait_until(c, deadline) == 0) return;
  sys::wait_idle_frames(c, 1);
  // The next deadline is built from the present time and not from the old deadline, so one late
  // call does not shorten the waits after it.
  sys::clock_now(c, deadline);
  sys::clock_record_op(c, deadline, deadline, RF64(pools::kImgLoadingPace));
}

GUEST_FN(80035A28, 112, pools::grid_code_from_cell) {
  c->r[3] = grid_code(uint8_t(c->r[3]), uint8_t(c->r[4]), uint8_t(c->r[5]));
}

GUEST_FN(80035A98, 172, pools::grid_cell_from_code) {
  const uint8_t code = uint8_t(c->r[3]);
  const uint32_t flag_out = c->r[4], row_out = c->r[5], column_out = c->r[6];
  uint8_t flag = 0, row = 0, column = 255;
  // Code 10 has no cell, so row and column both become 255; code 0 gives row 0 and column 255.
  if (code == 10) {
    flag = 1;
    row = 255;
  } else if (code != 0) {
    // Undoes the numbering of grid_code: code 5 gives row 4 / 3 + 1 = 2 and column 4 % 3 = 1.
    row = uint8_t((code - 1) / 3 + 1);
    column = uint8_t((code - 1) % 3);
  }
  if (flag_out != 0) W8(flag_out, flag);
  if (row_out != 0) W8(row_out, row);
  if (column_out != 0) W8(column_out, column);
}

GUEST_FN(80035B44, 616, pools::name_records_reset) {
  crt::memset(c, draw2d::kNameRecordBlock, 0,
              draw2d::kNameRecordTables * draw2d::kNameRecordTableStride);
  const uint32_t cut = R8(scenes::kRankingNameCut);
  for (uint32_t a = 0; a < draw2d::kNameRecordTables; ++a) {
    for (uint32_t b = 0; b < draw2d::kNameRecordCategories; ++b) {
      for (uint32_t k = 0; k < draw2d::kNameRecordRows; ++k) {
        const uint32_t r = draw2d::kNameRecordBlock + a * draw2d::kNameRecordTableStride +
                           b * draw2d::kNameRecordCategoryStride + k * nr::kSize;
        W8(r + nr::kMarker, 0);
        // The default scores fall by 1000 a row, 10000 and then 9000, so the rows start out in
        // falling order.
        W32(r + nr::kScore, (10 - k) * 1000);
        // This is the row's kHits0 times k + 2, so the share of hits falls from row to row: row 0
        // has 130 of 260, a half, and row 1 has 120 of 360, a third.
        W32(r + nr::kCounterA, (130 - 10 * k) * (k + 2));
        W32(r + nr::kCounterB, 0);
        W32(r + nr::kValue1, 50 - 5 * k);
        W16(r + nr::kHits0, uint16_t(130 - 10 * k));
        W16(r + nr::kHits1, 0);
        W16(r + nr::kHits2, 0);
        W16(r + nr::kValue3, uint16_t(10 - k));
        W16(r + nr::kChains, uint16_t(10 - k));
        W16(r + nr::kContinues, 0);
        W16(r + nr::kEndSum, 0);
        for (uint32_t m = 0; m < nr::kMarkBytes; ++m) W8(r + nr::kMarks + m, 0);
        uint32_t name = 0;
        // Adding a and b shifts the cycle of four names, so the same row of two neighbouring
        // tables or categories gets a different name.
        switch ((k + a + b) % 4) {
          case 0:
            name = pools::kImgDefaultName0;
            break;
          case 1:
            name = pools::kImgDefaultName1;
            break;
          case 2:
            name = pools::kImgDefaultName2;
            break;
          default:
            name = R8(scenes::kSelectFullPictureChoice) != 0 ? pools::kImgDefaultName3
                                                             : pools::kImgDefaultName3Alt;
        }
        crt::string_copy_bounded(c, r + nr::kName, name, cut);
        irq_check(c);
      }
    }
  }
}

GUEST_FN(80035DAC, 188, pools::record_count_ratio) {
  const uint32_t r = c->r[3];
  const bool flag = uint8_t(c->r[4]) != 0;
  const float zero = K(draw2d::kImgBoardZero);
  // Past this test kCounterA is above kCounterB, so the unsigned difference below is at least 1
  // and the division has no zero divisor.
  if (r == 0 || R32(r + nr::kCounterA) == 0 || R32(r + nr::kCounterB) >= R32(r + nr::kCounterA))
    return ret_f1(c, zero);
  const uint32_t s = uint32_t(R16(r + nr::kHits0)) + R16(r + nr::kHits1) + R16(r + nr::kHits2);
  // With the flag set, a record of fewer than 30 hits is too small a sample and gives zero.
  if (flag && s < 30) return ret_f1(c, zero);
  // For the default row 0, 130 hits over 260 - 0 give half the scale.
  const float num = sgl_mul(K(draw2d::kImgBoardRatioScale), double(s));
  const double span = double(R32(r + nr::kCounterA) - R32(r + nr::kCounterB));
  ret_f1(c, float(double(num) / span));
}

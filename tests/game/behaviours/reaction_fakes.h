// Fakes shared by the reaction routines' tests: the matrix builders and table trigonometry of the
// math library as plain host arithmetic, each leaving a matrix that can be told apart, and the
// cue player recording (bank, cue); and the fixtures the reaction tests stand on.
#pragma once
#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/trig.h"
#include "game/sound/sound_facade.h"
#include "game/system/resource_sets.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace reaction_test {
using vecmat::get_m44;
using vecmat::get_v3;
using vecmat::M44;
using vecmat::mul44;
using vecmat::put_m44;
using vecmat::put_v3;
using vecmat::V3;

// The matrix the rotation-about-an-axis fake leaves: it carries the angle and the axis.
inline M44 axis_rotation(V3 axis, float angle) {
  return {angle, axis.x, axis.y, 0, axis.z, angle, 1, 0, 2, 3, angle, 0, 0, 0, 0, 1};
}
// The matrix the single-axis (y) rotation fake leaves.
inline M44 y_rotation(float angle) {
  return {angle, 0, 7, 0, 0, 1, 0, 0, -7, 0, angle, 0, 0, 0, 0, 1};
}
// The matrix the three-angle fakes leave: the angles, the order tag and the position.
inline M44 angles_rotation(V3 pos, V3 a, float order) {
  return {a.x, a.y, a.z, 0, order, 1, a.x, 0, a.y, a.z, 1, 0, pos.x, pos.y, pos.z, 1};
}
inline M44 translation(float x, float y, float z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

struct ReactionMath {
  Fake rotation_axis{math::mtx44_rotation_axis, [](Ctx* c) {
                       vecmat::put_m44(c->r[3],
                                       axis_rotation(vecmat::get_v3(c->r[4]), float(c->f[1][0])));
                     }};
  Fake rotation_y{math::mtx44_rotation_y,
                  [](Ctx* c) { vecmat::put_m44(c->r[3], y_rotation(float(c->f[1][0]))); }};
  Fake rotation_xyz{math::mtx44_rotation_xyz, [](Ctx* c) {
                      vecmat::put_m44(c->r[3], angles_rotation(vecmat::get_v3(c->r[4]),
                                                               vecmat::get_v3(c->r[5]), 1));
                    }};
  Fake rotation_xyz_ordered{math::mtx44_rotation_xyz_ordered, [](Ctx* c) {
                              vecmat::put_m44(c->r[3], angles_rotation(vecmat::get_v3(c->r[4]),
                                                                       vecmat::get_v3(c->r[5]), 2));
                            }};
  Fake translation_m{math::mtx44_translation, [](Ctx* c) {
                       vecmat::put_m44(c->r[3], translation(float(c->f[1][0]), float(c->f[2][0]),
                                                            float(c->f[3][0])));
                     }};
  // The angles of a matrix: its first row's first three entries.
  Fake to_angles{math::mtx44_to_angles, [](Ctx* c) {
                   const M44 m = vecmat::get_m44(c->r[3]);
                   vecmat::put_v3(c->r[4], {m[0], m[1], m[2]});
                 }};
  Fake cos{math::trig_cos, [](Ctx* c) { vecmat::set_f1(c, std::cos(float(c->f[1][0]))); }};
  Fake sin{math::trig_sin, [](Ctx* c) { vecmat::set_f1(c, std::sin(float(c->f[1][0]))); }};
  Fake arc{math::trig_arc_lookup, [](Ctx* c) { vecmat::set_f1(c, std::acos(float(c->f[1][0]))); }};
};

struct Cues {
  Fake play{sound::sound_play_cue};
  std::vector<uint32_t> names() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : play.calls()) out.push_back(k.arg(1));
    return out;
  }
  bool all_in_bank() const {
    for (const FakeCall& k : play.calls()) {
      if (k.arg(0) != behaviours::kReactionCueBank) return false;
    }
    return true;
  }
};

// A reaction test: the vector and matrix fakes, the reaction math and the cue recorder.
class ReactionTest : public GuestTest {
 protected:
  vecmat::VectorFakes vec;
  vecmat::MatrixFakes mtx;
  ReactionMath math_fakes;
  Cues cues;
};

// A reaction test whose routine draws: rand answers the queued draws in order, then 0.
class DrawingReactionTest : public ReactionTest {
 protected:
  void draws(std::initializer_list<uint32_t> values) { pending.assign(values); }

  std::deque<uint32_t> pending;
  Fake rand{crt::rand, [this](Ctx* c) {
              c->r[3] = pending.empty() ? 0u : pending.front();
              if (!pending.empty()) pending.pop_front();
            }};
};

// A group manager holding the one object `object` of node `node`, with its resource set and
// object array, in scratch memory from 0x80520000; the refresh gate open and the object in no
// group. The object is then served and updated as group object 0.
inline void put_single_object_group(uint32_t node, uint32_t object) {
  namespace gm = behaviours::object_group_manager;
  constexpr uint32_t kManager = 0x80520000u, kSet = 0x80520100u, kArray = 0x80520200u;
  W32(behaviours::kObjectGroupManager, kManager);
  put_u32(kManager + gm::kResourceSet, kSet);
  put_u32(kManager + gm::kObjects, kArray);
  put_u8(kManager + gm::kRefreshGate, 1);
  put_u32(kSet + gm::kHeaderCount, 1);
  put_u32(kSet + sys::resource_set::kElements, node);
  put_u32(kArray, object);
  put_u8(object + behaviours::group_object::kGroup, behaviours::kNoGroup);
}
}  // namespace reaction_test

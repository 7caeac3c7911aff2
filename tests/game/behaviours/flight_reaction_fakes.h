// Fakes shared by the tests of the tumble, flight, texture, burst, effect and launch reactions
// beside reaction_fakes.h: rand from a queue, the pool constants and the matrix and vector
// routines the reactions call that vecmat does not fake; and the flight reaction tests' fixture.
#pragma once
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "sdk/crt/crt.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace flight_test {
using vecmat::get_m44;
using vecmat::get_v3;
using vecmat::M44;
using vecmat::put_m44;
using vecmat::put_v3;
using vecmat::V3;

// Every pool constant from 0x8038B7C0 to 0x8038B93C gets its own value; the one at kImgReactionZero
// is the reactions' zero.
inline void put_pool() {
  for (uint32_t a = behaviours::kImgReactionZero; a <= behaviours::kImgTumbleBurstAngle; a += 4) {
    put_f32(a, 0.5f + 0.125f * float((a - behaviours::kImgReactionZero) / 4));
  }
  put_f32(behaviours::kImgReactionZero, 0.0f);
}

// v brought to unit length as vecmat's vec3_normalize fake does it (by the reciprocal length).
inline V3 normalized(V3 v) {
  const float k = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x * k, v.y * k, v.z * k};
}
// The entries of a recording from index `from` on.
inline std::vector<uint32_t> tail(const std::vector<uint32_t>& all, size_t from) {
  return {all.begin() + long(from), all.end()};
}

// rand answers the queued values in order, then 0.
struct RandQueue {
  std::deque<int32_t> values;
  Fake fake{crt::rand, [this](Ctx* c) {
              int32_t v = 0;
              if (!values.empty()) {
                v = values.front();
                values.pop_front();
              }
              c->r[3] = uint32_t(v);
            }};
};

// The matrices the rotation fakes leave (the three-angle one with order tag 1).
using reaction_test::axis_rotation;
inline M44 angles_rotation(V3 pos, V3 a) { return reaction_test::angles_rotation(pos, a, 1); }
// The direction the cone fake leaves: the axis scaled by the angle plus a tag.
inline V3 cone_direction(V3 axis, float angle) {
  return {axis.x * angle + 1, axis.y * angle + 2, axis.z * angle + 3};
}

struct FlightMath {
  vecmat::VectorFakes vec;
  vecmat::MatrixFakes mtx;
  Fake rotation_axis{math::mtx44_rotation_axis, [](Ctx* c) {
                       vecmat::put_m44(c->r[3],
                                       axis_rotation(vecmat::get_v3(c->r[4]), float(c->f[1][0])));
                     }};
  Fake rotation_xyz{
      math::mtx44_rotation_xyz, [](Ctx* c) {
        vecmat::put_m44(c->r[3], angles_rotation(vecmat::get_v3(c->r[4]), vecmat::get_v3(c->r[5])));
      }};
  Fake cone{math::vec3_random_in_cone, [](Ctx* c) {
              vecmat::put_v3(c->r[3], cone_direction(vecmat::get_v3(c->r[4]), float(c->f[1][0])));
            }};
  // Unit length and the former length.
  Fake normalize_length{math::vec3_normalize_length, [](Ctx* c) {
                          V3 v = vecmat::get_v3(c->r[3]);
                          float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                          vecmat::put_v3(c->r[3], {v.x / l, v.y / l, v.z / l});
                          vecmat::set_f1(c, l);
                        }};
  // A recognisable unit vector standing for the direction off the surface.
  Fake plane_direction{math::vec3_plane_direction, [](Ctx* c) {
                         vecmat::put_v3(c->r[3], {0.0f, 0.6f, 0.8f});
                       }};
  Fake world_shape{math::shape_transform_to_world};
};

using reaction_test::Cues;

// particle_spawn_cone_default calls with the point and axis as they were at the call.
struct Cone {
  int32_t kind;
  uint32_t option;
  V3 point;
  V3 axis;
  uint32_t count;
  float speed, angle;
  bool operator==(const Cone&) const = default;
};
struct Cones {
  std::vector<Cone> seen;
  std::vector<uint32_t> points;  // the point arguments
  Fake fake{
      effects::particle_spawn_cone_default, [this](Ctx* c) {
        points.push_back(c->r[5]);
        seen.push_back({int32_t(c->r[3]), c->r[4] & 0xFF, vecmat::get_v3(c->r[5]),
                        vecmat::get_v3(c->r[6]), c->r[7], float(c->f[1][0]), float(c->f[2][0])});
      }};
};

// A flight reaction test: the flight math, the cue recorder and the cone recorder.
class FlightReactionTest : public GuestTest {
 protected:
  FlightMath m;
  Cues cues;
  Cones parts;
};
}  // namespace flight_test

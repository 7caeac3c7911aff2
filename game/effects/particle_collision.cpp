// Particle collisions (0x80084808-0x80084ABB): the bounce off a horizontal level and the test of
// a particle's recent path against the scene.
//
// Single precision throughout, each operation rounded on its own in the order the game takes it.
#include "game/effects/particle_system.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/pools/candidates.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

using namespace effects;

namespace {
namespace pt = particle;
constexpr uint32_t kVec = math::vec3::kSize;
}  // namespace

GUEST_FN(80084808, 260, effects::particle_ground_bounce) {
  const uint32_t p = c->r[3], old = c->r[4], hit_out = c->r[5], normal_out = c->r[6];
  const float h = float(c->f[1][0]);
  if (p == 0 || old == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t pos = p + pt::kPosition, vel = p + pt::kVelocity;
  const float old_y = RF32(old + 4);
  if (!(old_y > h && RF32(pos + 4) <= h)) {
    c->r[3] = 0;
    return;
  }
  // The hit point is where the step's path meets the level: old + t * velocity, whose y is h.
  // (Subtracting t * velocity, as the game's x and z did, put it on the far side of the old
  // position, against the motion.)
  const float t = (h - old_y) / RF32(vel + 4);
  if (hit_out != 0) {
    WF32(hit_out + 4, h);
    WF32(hit_out, RF32(old) + t * RF32(vel));
    WF32(hit_out + 8, RF32(old + 8) + t * RF32(vel + 8));
  }
  if (normal_out != 0) sys::memcpy_flush(c, normal_out, math::kImgUnitY, kVec);
  WF32(pos + 4, K(kImgTwo) * h - RF32(pos + 4));
  WF32(vel + 4, K(kImgMinusOne) * RF32(vel + 4));
  c->r[3] = 1;
}

GUEST_FN(8008490C, 432, effects::particle_scene_collide) {
  const uint32_t p = c->r[3], hit_out = c->r[4], normal_out = c->r[5], word_out = c->r[6];
  if (p == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint8_t count = uint8_t(R8(p + pt::kCollideCounter) + 1);
  W8(p + pt::kCollideCounter, count);
  if (count < 4) {
    c->r[3] = 0;
    return;
  }
  W8(p + pt::kCollideCounter, 0);
  GuestFrame fr(c, 3 * kVec);
  const uint32_t from = fr.at(0), hit = fr.at(kVec), dir = fr.at(2 * kVec);
  const uint32_t pos = p + pt::kPosition;
  mem_copy(from, p + pt::kLastTest, kVec);
  mem_copy(p + pt::kLastTest, pos, kVec);
  if (pools::candidate_position_pick(c, from, pos, 16, 0) == 0) {
    c->r[3] = 0;
    return;
  }
  namespace cr = pools::candidate_record;
  constexpr uint32_t kHit = pools::kCandidateResults + cr::kPosition;
  constexpr uint32_t kNormal = pools::kCandidateResults + cr::kVector;
  sys::memcpy_flush(c, hit, kHit, kVec);
  if (hit_out != 0) sys::memcpy_flush(c, hit_out, kHit, kVec);
  if (normal_out != 0) sys::memcpy_flush(c, normal_out, kNormal, kVec);
  if (word_out != 0) W32(word_out, R32(pools::kCandidateResults + cr::kIndex));
  math::vec3_plane_direction(c, dir, pos, hit, kNormal);
  const float push = K(kImgStep);
  for (uint32_t i = 0; i < 3; ++i) WF32(pos + 4 * i, RF32(hit + 4 * i) + push * RF32(dir + 4 * i));
  sys::memcpy_flush(c, p + pt::kVelocity, dir, kVec);
  c->r[3] = 1;
}

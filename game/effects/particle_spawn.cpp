// The particle spawn variants (0x80082D94-0x80083833): the mesh-carrying particle, the cones,
// the hit and impact bursts, the player's shot burst and the scatter.
//
// Single precision throughout, each operation rounded on its own in the order the game takes it;
// the number and order of rand calls is the game's, since every caller shares the generator.
#include "game/effects/particle_spawn.h"

#include <bit>

#include "game/effects/particle_system.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

namespace {
namespace blk = particle_system_block;
namespace pt = particle;
namespace pk = particle_kind;
namespace sn = sys::scene_node;

// Works out start points and velocities for groups of particles and hands them one by one to
// particle_spawn; the mesh-carrying spawn instead fills its pool slot itself. The cone routine is
// the core: it makes a random direction around +y, turns it onto the wanted axis, gives it a
// random speed and launches it. The hit and impact bursts are fixed series of cones, while the
// player burst and the scatter run loops of their own. Vectors are built in a scratch frame in
// guest memory, because the math routines take guest addresses.
constexpr uint32_t kVec = math::vec3::kSize;
constexpr uint32_t kMtx = math::mtx44::kSize;
constexpr uint32_t kSettingWord = flow::kGameSettings + flow::game_settings::kProgress;
constexpr uint32_t kEyePoint = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kScreenToWorld = math::kMainCamera + math::camera_record::kScreenToWorld;

inline float dead() { return K(kImgParticleDead); }
inline uint32_t kind_addr(uint32_t kind) { return kParticleKindTable + pk::kSize * kind; }

// A signed integer as the game turns it into a float: a double from the high word 0x43300000
// and the value with its sign bit flipped, less the bias double, rounded to single.
float int_float(int32_t v) {
  // Negative values work the same way: v = -1 flips to 0x7FFFFFFF, one less than the 0x80000000
  // that v = 0 gives.
  const double d =
      std::bit_cast<double>((uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ (1u << 31)));
  return float(d - RF64(kImgIntBias));
}
// One rand() draw masked, offset and turned into a float.
float draw(Ctx* c, uint32_t mask, int32_t offset) {
  // A mask of 0xFF with offset 128 gives 128 to 383, so callers that divide by a full byte of 255
  // get a factor from about 0.5 to 1.5.
  return int_float(int32_t(uint32_t(crt::rand(c)) & mask) + offset);
}

// The matrix that carries directions made around +y onto the unit axis at a.
void axis_frame(Ctx* c, uint32_t m, uint32_t a, uint32_t w) {
  const float ax = RF32(a), ay = RF32(a + 4), az = RF32(a + 8);
  const float near = K(kImgStep);
  // For an axis this close to vertical the rotation axis below would shrink to nearly nothing.
  // Identity serves for up; for down, the y scale alone is replaced, which is enough to send +y
  // the other way.
  if (math::float_abs(c, ax) < near && math::float_abs(c, az) < near) {
    math::mtx44_identity(c, m);
    if (ay < dead()) WF32(m + 4 * (4 * 1 + 1), K(kImgMinusOne));
    return;
  }
  // The cross product of +y and the axis, (az, 0, -ax), is at right angles to both. An axis of (1,
  // 0, 0) gives (0, 0, -1).
  WF32(w, az);
  WF32(w + 4, dead());
  WF32(w + 8, -ax);
  // The y component is the cosine of the angle to +y only when the axis has unit length, so
  // callers must pass a unit vector.
  const float angle = math::trig_arc_lookup(c, ay);
  math::mtx44_rotation_axis(c, m, w, angle);
}

// v = s * d, component by component.
void scaled(uint32_t v, uint32_t d, float s) {
  for (uint32_t i = 0; i < 3; ++i) WF32(v + 4 * i, s * RF32(d + 4 * i));
}
}  // namespace

GUEST_FN(80082D94, 428, effects::particle_spawn_with_instance) {
  const uint32_t mesh = c->r[3], matrix = c->r[4], position = c->r[5], velocity = c->r[6];
  const uint8_t byte = uint8_t(c->r[7]);
  const float life = float(c->f[1][0]);
  const uint32_t b = R32(kParticleSystemBlock);
  if (b == 0 || mesh == 0 || matrix == 0 || position == 0 || velocity == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  // Asked for only after the argument checks, because taking a slot moves the ring index and can
  // end a live particle.
  const uint32_t slot = uint32_t(particle_slot_next(c));
  const uint32_t p = b + blk::kPool + pt::kSize * slot;
  crt::memset(c, p, 0, pt::kSize);
  // The instance record and the kept matrix use the slot's own number, so two slots do not share
  // them, and the particle stores both addresses.
  const uint32_t inst = b + blk::kInstanceRecords + blk::kInstanceRecordSize * slot;
  W32(inst + sn::kFlags, R32(inst + sn::kFlags) & ~sn::kFlagTransformPending);
  W32(inst + sn::kMesh, mesh);
  W32(p + pt::kInstanceRecord, inst);
  const uint32_t m = b + blk::kInstanceMatrices + kMtx * slot;
  sys::memcpy_flush(c, m, matrix, kMtx);
  W32(p + pt::kInstanceMatrix, m);
  // The caller's matrix followed by the move to the position.
  math::mtx44_translation(c, inst + sn::kMatrix, RF32(position), RF32(position + 4),
                          RF32(position + 8));
  // The record's matrix is both an input and the output here, so the multiply has to allow that
  // overlap.
  math::mtx44_multiply(c, inst + sn::kMatrix, matrix, inst + sn::kMatrix);
  sys::instance_attach(c, R32(kParticleInstanceTable), inst);
  WF32(p + pt::kDrag, K(kImgOne));
  W32(p + pt::kColour, 0xFFFFFFFFu);
  WF32(p + pt::kBounce, K(kImgHalf));
  // The life argument is added to a base value: with a base of 2, an argument of 0.5 gives 2.5.
  const float total = K(kImgTwo) + life;
  WF32(p + pt::kLifeTotal, total);
  WF32(p + pt::kLifeLeft, total);
  math::vec3_copy(p + pt::kPosition, position);
  // particle_spawn refuses kind 0, so of the two launch routines this is the one that makes it.
  W32(p + pt::kKind, 0);
  math::vec3_copy(p + pt::kVelocity, velocity);
  W8(p + pt::kInstanceByte, byte);
  c->r[3] = 1;
}

GUEST_FN(80082F40, 44, effects::particle_spawn_cone_default) {
  const float speed = float(c->f[1][0]), angle_max = float(c->f[2][0]);
  c->r[3] = uint32_t(particle_spawn_cone(c, int32_t(c->r[3]), uint8_t(c->r[4]), c->r[5], c->r[6],
                                         int32_t(c->r[7]), speed, dead(), angle_max));
}

GUEST_FN(80082F6C, 612, effects::particle_spawn_cone) {
  const int32_t kind = int32_t(c->r[3]);
  const uint8_t mode = uint8_t(c->r[4]);
  const uint32_t position = c->r[5], axis = c->r[6];
  const int32_t count = int32_t(c->r[7]);
  const float speed = float(c->f[1][0]), angle_min = float(c->f[2][0]);
  const float angle_max = float(c->f[3][0]);
  // The range is tested before the kind table is indexed. Kinds with a behaviour routine are
  // turned away even when in range.
  if (kind < 1 || kind > 51 || R32(kind_addr(uint32_t(kind)) + pk::kBehaviour) != 0) {
    c->r[3] = 0;
    return;
  }
  GuestFrame fr(c, kMtx + 4 * kVec);
  const uint32_t m = fr.at(0), w = fr.at(kMtx), d = fr.at(kMtx + kVec);
  const uint32_t v = fr.at(kMtx + 2 * kVec), p = fr.at(kMtx + 3 * kVec);
  axis_frame(c, m, axis, w);
  const float k = K(kImgStep);
  const float unit = speed / K(kImgByteMax);
  int32_t i = 0;
  // The counter also rises for the call that fails. If the first of five launches returns -1, the
  // loop stops and the result is 1, not 0.
  for (int8_t last = 0; i < count && last >= 0; irq_check(c)) {
    math::vec3_random_spread(c, d, angle_min, angle_max);
    math::mtx44_transform_point(c, d, d, m);
    const float s = unit * draw(c, 0xFF, 128);
    scaled(v, d, s);
    // Each particle starts a small step along its own velocity, so one throw does not begin with
    // all its particles on a single point.
    for (uint32_t j = 0; j < kVec; j += 4) WF32(p + j, RF32(position + j) + k * RF32(v + j));
    // The dead value passed as the life makes particle_spawn take the kind's default life.
    last = int8_t(particle_spawn(c, kind, mode, p, v, 0, 0, dead()));
    ++i;
  }
  c->r[3] = uint32_t(i);
}

GUEST_FN(800831D0, 356, effects::particle_spawn_burst) {
  const uint32_t position = c->r[3], direction = c->r[5];
  const uint8_t mode = uint8_t(c->r[4]);
  uint8_t variant = uint8_t(c->r[6]);
  const int32_t setting = RS32(kSettingWord);
  int32_t a, b;
  // Settings of 3 and up use kinds 3 and 4, which particle_spawn drops for lower settings. Setting
  // 0 uses the tinted kinds 42 to 45, and the remaining settings throw nothing.
  if (setting >= 3) {
    a = 3;
    b = 4;
  } else if (setting == 0) {
    if (variant >= 2) variant = uint8_t(crt::rand(c) & 1);
    a = variant == 0 ? 42 : 44;
    b = variant == 0 ? 43 : 45;
  } else {
    return;
  }
  GuestFrame fr(c, kVec);
  const uint32_t d = fr.at(0);
  // Copied because the last cone needs the direction reversed, and the caller's vector must stay
  // as it was.
  sys::memcpy_flush(c, d, direction, kVec);
  const float none = dead();
  particle_spawn_cone(c, a, mode, position, d, 7, K(kImgBurstSpeedA), none, K(kImgSparkleSize));
  particle_spawn_cone(c, a, mode, position, d, 5, K(kImgBurstSpeedB), none, K(kImgHalf));
  particle_spawn_cone(c, b, mode, position, d, 8, K(kImgBurstSpeedC), none, K(kImgBurstAngleC));
  for (uint32_t j = 0; j < kVec; j += 4) WF32(d + j, -RF32(d + j));
  particle_spawn_cone(c, b, mode, position, d, 10, K(kImgBurstSpeedD), none, K(kImgBurstAngleD));
}

GUEST_FN(80083334, 684, effects::particle_spawn_player_burst) {
  const uint32_t cursor = c->r[3], side = c->r[4];
  if (!(RS32(kSettingWord) > 0)) return;
  // The start point, the aim point, the axis, the rotation axis, a direction, the velocity, the
  // start of one particle, the frame, and the byte of kind data.
  GuestFrame fr(c, 7 * kVec + kMtx + 4);
  const uint32_t start = fr.at(0), aim = fr.at(kVec), axis = fr.at(2 * kVec);
  const uint32_t w = fr.at(3 * kVec), d = fr.at(4 * kVec), v = fr.at(5 * kVec);
  const uint32_t p = fr.at(6 * kVec), m = fr.at(7 * kVec), flag = fr.at(7 * kVec + kMtx);
  const float x_fraction = side == 0 ? K(kImgPlayerBurstLeft) : K(kImgPlayerBurstRight);
  W8(flag, side == 0 ? 0 : 1);
  WF32(start, x_fraction * K(flow::kViewWidth));
  WF32(start + 4, K(kImgRampLow) * K(flow::kViewHeight));
  WF32(start + 8, dead());
  math::mtx44_project_point(c, start, start, kScreenToWorld);
  const float offset = K(kImgPlayerBurstAim);
  const float x = RF32(cursor), y = RF32(cursor + 4);
  WF32(aim, side == 0 ? x + offset : x - offset);
  WF32(aim + 4, y + offset);
  WF32(aim + 8, K(kImgOne));
  math::mtx44_project_point(c, aim, aim, kScreenToWorld);
  // The axis runs from the eye through the aim point, not from the start point, though the
  // particles begin at the start point.
  math::vec3_sub(c, axis, aim, kEyePoint);
  math::vec3_normalize(c, axis);
  axis_frame(c, m, axis, w);
  const float unit = K(kImgPlayerBurstSpeed);
  for (int32_t i = 0, last = 1; i < 7 && last == 1; ++i, irq_check(c)) {
    math::vec3_random_direction(c, d, K(kImgMeshKindBase));
    math::mtx44_transform_point(c, d, d, m);
    // The draw gives 224 to 287, so the fastest particle is only about 1.28 times as fast as the
    // slowest.
    const float s = unit * draw(c, 0x3F, 224);
    scaled(v, d, s);
    math::vec3_scale(c, p, v, K(kImgStep));
    math::vec3_add(c, p, start, p);
    // Launches 0 and 1 are kind 12, 2 to 4 are kind 10, and 5 and 6 are kind 11. Only the first
    // two carry the side byte.
    const int32_t kind = i < 2 ? 12 : i < 5 ? 10 : 11;
    last = int8_t(particle_spawn(c, kind, 0, p, v, i < 2 ? flag : 0, 1, dead()));
  }
}

GUEST_FN(800835E0, 300, effects::particle_spawn_scatter) {
  const uint32_t position = c->r[3];
  const uint8_t mode = uint8_t(c->r[4]);
  const int32_t count = int32_t(c->r[5]);
  const float unit = float(c->f[1][0]) / K(kImgByteMax);
  GuestFrame fr(c, 2 * kVec);
  const uint32_t d = fr.at(0), v = fr.at(kVec);
  for (int32_t i = 0, last = 0; i < count && last != -1; ++i, irq_check(c)) {
    math::vec3_random_direction(c, d, K(kImgScatterAngle));
    math::vec3_scale(c, v, d, draw(c, 0xFF, 128) * unit);
    const float m2 = draw(c, 0xFF, 128);
    // The speed draw comes before the life draw; swapping them would change both values for the
    // same generator state.
    const float life = (RF32(kind_addr(7) + pk::kLifeDefault) * m2) * K(kImgScatterLife);
    last = int8_t(particle_spawn(c, 7, mode, position, v, 0, 0, life));
  }
}

GUEST_FN(8008370C, 296, effects::particle_spawn_toward) {
  const uint32_t position = c->r[3], direction = c->r[4];
  const uint8_t mode = uint8_t(c->r[5]);
  if (position == 0) return;
  GuestFrame fr(c, kVec);
  const uint32_t d = fr.at(0);
  if (direction == 0) {
    // Only this computed direction is normalised here. A direction from the caller goes to the
    // cones as it is and must already be a unit vector.
    math::vec3_sub(c, d, kEyePoint, position);
    math::vec3_normalize(c, d);
  } else {
    sys::memcpy_flush(c, d, direction, kVec);
  }
  const float none = dead();
  particle_spawn_cone(c, 46, mode, position, d, 10, K(kImgTowardSpeedA), none, K(kImgTowardAngleA));
  particle_spawn_cone(c, 47, mode, position, d, 2, K(kImgTowardSpeedB), none, K(kImgReaimAngle));
  particle_spawn_cone(c, 49, mode, position, d, 7, K(kImgTowardSpeedC), none, K(kImgReaimAngle));
  particle_spawn_cone(c, 50, mode, position, d, 4, K(kImgTowardSpeedD), none, K(kImgSpinScale));
  // The single particle takes the direction itself as its velocity, with no random speed.
  particle_spawn(c, 51, mode, position, d, 0, 0, none);
}

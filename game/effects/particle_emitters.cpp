// The particle emitters (0x80084ABC-0x800850D7): the table's life cycle, registration and the
// per-frame update that throws the cones that are due.
#include "game/effects/particle_emitters.h"

#include <bit>

#include "game/effects/particle_spawn.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/scene_nodes.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

namespace {
namespace tb = particle_emitter_table;
namespace em = particle_emitter;
namespace sn = sys::scene_node;

// Keeps one table of emitter records in heap memory, reached through a single global word, and
// throws cones of particles from it on update. Adding an emitter fills a record; the update runs
// its life and delay down, gathers fractions of particles in the record and passes the whole ones
// to the cone spawners. A record is free when its life equals the free value, and there is no
// other in-use mark. Init has to come first: while the table word is 0, adding returns 0, and
// reset, release and update do nothing.
constexpr uint32_t kVec = math::vec3::kSize;
constexpr uint32_t kMtx = math::mtx44::kSize;

inline float free_value() { return K(kImgEmitterFree); }

// A signed integer as the game turns it into a float, through the emitters' bias double.
float int_float(int32_t v) {
  // The high word 0x43300000 makes a double of 2^52 plus the low word, and flipping the sign bit
  // adds 2^31 to v. For v = 3 the low word is 0x80000003, and a bias of 2^52 + 2^31 leaves 3.
  const double d =
      std::bit_cast<double>((uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ (1u << 31)));
  return float(d - RF64(kImgEmitterIntBias));
}

// Frees the array (when there is one) and the header, and forgets the table.
void free_table(Ctx* c, uint32_t t) {
  // The array goes first because its address is held in the header. It is 0 when init got the
  // header but not the array.
  if (const uint32_t array = R32(t + tb::kRecords); array != 0) {
    sys::mem_free(c, array, tb::kHeap);
    W32(t + tb::kRecords, 0);
  }
  sys::mem_free(c, t, tb::kHeap);
  W32(kParticleEmitterTable, 0);
}
}  // namespace

GUEST_FN(80084ABC, 264, effects::particle_emitters_init) {
  const int32_t count = int32_t(c->r[3]);
  if (R32(kParticleEmitterTable) != 0 || count <= 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t t = sys::mem_alloc(c, tb::kSize, tb::kHeap);
  // Stored before the test, since the failure path reads this word back to learn whether a header
  // needs freeing.
  W32(kParticleEmitterTable, t);
  if (t != 0) {
    W32(t + tb::kResetCleared, 0);
    W32(t + tb::kCapacity, uint32_t(count));
    const uint32_t bytes = uint32_t(count) * em::kSize;
    const uint32_t array = sys::mem_alloc(c, bytes, tb::kHeap);
    W32(t + tb::kRecords, array);
    if (array != 0) {
      crt::memset(c, array, 0, bytes);
      c->r[3] = 1;
      return;
    }
  }
  sys::debug_print(c, kMsgEmittersInitFailed);
  if (const uint32_t table = R32(kParticleEmitterTable); table != 0) free_table(c, table);
  c->r[3] = 0;
}

GUEST_FN(80084BC4, 76, effects::particle_emitters_reset) {
  const uint32_t t = R32(kParticleEmitterTable);
  if (t == 0) return;
  crt::memset(c, R32(t + tb::kRecords), 0, uint32_t(RS32(t + tb::kCapacity)) * em::kSize);
  W32(t + tb::kResetCleared, 0);
}

GUEST_FN(80084C10, 92, effects::particle_emitters_release) {
  if (const uint32_t t = R32(kParticleEmitterTable); t != 0) free_table(c, t);
}

GUEST_FN(80084C6C, 496, effects::particle_emitter_add) {
  const int32_t kind = int32_t(c->r[3]);
  const uint32_t origin = c->r[4], axis = c->r[5], owner = c->r[6];
  const float speed = float(c->f[1][0]), angle_min = float(c->f[2][0]);
  const float angle_max = float(c->f[3][0]), rate = float(c->f[4][0]);
  const float life = float(c->f[5][0]), delay = float(c->f[6][0]);
  const uint32_t t = R32(kParticleEmitterTable);
  const float free_at = free_value();
  // The negated comparison refuses a NaN life too. A life equal to the free value would make the
  // new record look free.
  if (t == 0 || origin == 0 || axis == 0 || !(life > free_at)) {
    c->r[3] = 0;
    return;
  }
  const uint32_t array = R32(t + tb::kRecords);
  const int32_t capacity = RS32(t + tb::kCapacity);
  // The first free record, else the live one with the least life left (the earliest of equals).
  int32_t pick = -1;
  float least = 0.0f;
  for (int32_t i = 0; i < capacity; ++i, irq_check(c)) {
    const float l = RF32(array + em::kSize * uint32_t(i) + em::kLife);
    if (l == free_at) {
      pick = i;
      break;
    }
    // The first live record is taken whatever its life, so least needs no meaningful start. Lives
    // 2.0, 0.5, 0.5 pick index 1.
    if (pick < 0 || l < least) {
      pick = i;
      least = l;
    }
  }
  // A table of no records has nowhere to store the emitter.
  if (pick < 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t e = array + em::kSize * uint32_t(pick);
  const bool full = !(double(math::float_abs(c, angle_min)) < RF64(kImgEmitterConeMin));
  W8(e + em::kFullCone, full ? 1 : 0);
  WF32(e + em::kAngleMin, angle_min);
  WF32(e + em::kAngleMax, angle_max);
  WF32(e + em::kLife, life);
  WF32(e + em::kDelay, delay);
  W32(e + em::kOwner, owner);
  sys::memcpy_flush(c, e + em::kOrigin, origin, kVec);
  WF32(e + em::kRate, rate);
  // The record is not cleared beforehand, so every field is written here; one taken over from a
  // live emitter would otherwise keep its unthrown fraction.
  WF32(e + em::kPending, free_at);
  W32(e + em::kKind, uint32_t(kind));
  sys::memcpy_flush(c, e + em::kAxis, axis, kVec);
  WF32(e + em::kSpeed, speed);
  c->r[3] = 1;
}

GUEST_FN(80084E5C, 636, effects::particle_emitters_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t t = R32(kParticleEmitterTable);
  if (t == 0) return;
  const uint32_t array = R32(t + tb::kRecords);
  const int32_t capacity = RS32(t + tb::kCapacity);
  const float free_at = free_value();
  // The carried point and axis, and the owner's matrix without its translation.
  GuestFrame fr(c, 2 * kVec + kMtx);
  const uint32_t point = fr.at(0), dir = fr.at(kVec), turn = fr.at(2 * kVec);
  for (int32_t i = 0; i < capacity; ++i, irq_check(c)) {
    const uint32_t e = array + em::kSize * uint32_t(i);
    const float life = RF32(e + em::kLife);
    if (!(life > dt)) {
      WF32(e + em::kLife, free_at);
      continue;
    }
    // Life runs during the start delay as well: life 1.0 with delay 0.4 leaves about 0.6 for
    // throwing.
    WF32(e + em::kLife, life - dt);
    const float delay = RF32(e + em::kDelay);
    if (dt < delay) {
      WF32(e + em::kDelay, delay - dt);
      continue;
    }
    WF32(e + em::kDelay, free_at);
    // The rate is added once per update, whatever dt is. With a rate of 0.4 and a threshold of 1,
    // the third update reaches 1.2, throws one particle and carries 0.2 over.
    float pending = RF32(e + em::kPending) + RF32(e + em::kRate);
    WF32(e + em::kPending, pending);
    if (pending < K(kImgEmitterThreshold)) continue;
    const int32_t n = fctiwz(c, pending);
    pending = pending - int_float(n);
    WF32(e + em::kPending, pending);
    uint32_t at = e + em::kOrigin, along = e + em::kAxis;
    if (const uint32_t owner = R32(e + em::kOwner); owner != 0) {
      // An owner with no instance table, or with either 0x30 flag bit set, ends the emitter and
      // frees its record instead of pausing it.
      if (R32(owner + sn::kInstanceTable) == 0 || (R32(owner + sn::kFlags) & 0x30) != 0) {
        WF32(e + em::kLife, free_at);
        continue;
      }
      math::mtx44_transform_point(c, point, e + em::kOrigin, owner + sn::kMatrix);
      // The copy loses its translation so that the axis is turned but not moved, while the owner's
      // own matrix stays whole.
      sys::memcpy_flush(c, turn, owner + sn::kMatrix, kMtx);
      crt::memset(c, turn + 48, 0, kVec);
      math::mtx44_transform_point(c, dir, e + em::kAxis, turn);
      at = point;
      along = dir;
    }
    const int32_t kind = int32_t(R32(e + em::kKind));
    if (R8(e + em::kFullCone) == 0) {
      particle_spawn_cone_default(c, kind, 0, at, along, n, RF32(e + em::kSpeed),
                                  RF32(e + em::kAngleMax));
    } else {
      particle_spawn_cone(c, kind, 0, at, along, n, RF32(e + em::kSpeed), RF32(e + em::kAngleMin),
                          RF32(e + em::kAngleMax));
    }
  }
}

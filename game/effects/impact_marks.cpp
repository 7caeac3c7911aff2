// Impact marks (0x800A62C0-0x800A6883): the pool's set-up at boot, the per-frame ageing, the
// reset and the placing of a mark.
#include "game/effects/impact_marks.h"

#include <bit>

#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/fixed_generators.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"

using namespace effects;

namespace {
namespace mp = impact_mark_pool;
namespace sn = sys::scene_node;

constexpr uint32_t kPool = kImpactMarkPool;
constexpr uint32_t kMarkMeshFlags = 530;

inline bool ready() { return R8(kPool + mp::kReady) == 1; }
inline uint32_t record(uint32_t i) { return R32(kPool + mp::kRecords + 4 * i); }
inline uint32_t active(uint32_t i) { return kPool + mp::kActive + i; }
inline uint32_t age(uint32_t i) { return kPool + mp::kAge + 4 * i; }

// The time-base ticks of 30 microseconds, as the game works them out from the bus clock.
int64_t pause_ticks() {
  const uint32_t n = uint32_t((uint64_t(R32(boot::kBusClockWord) / 4) * 0x431BDE83u) >> 47);
  return int64_t(uint64_t(30u * n) / 8);
}

// Takes a record off its instance table when it is registered.
void detach(Ctx* c, uint32_t r) {
  if (R32(r + sn::kInstanceTable) != 0) sys::instance_detach(c, r);
}
}  // namespace

GUEST_FN(800A62C0, 544, effects::impact_marks_init) {
  if (ready()) {
    c->r[3] = uint32_t(-1);
    return;
  }
  crt::memset(c, kPool, 0, mp::kSize);
  const uint32_t mesh =
      mesh::mesh_generate_d(c, kImpactMarkMeshName, kMarkMeshFlags, 1, 0, K(kImgMarkSize));
  W32(kPool + mp::kMesh, mesh);
  if (mesh == 0) {
    c->r[3] = 0;
    return;
  }
  bool made = mesh::mesh_load_texture(c, mesh, kImpactMarkTextureName, 0, 0, 0) != 0;
  for (uint32_t i = 0; made && i < mp::kMarks; ++i) {
    const uint32_t r = sys::resource_alloc_init(c);
    W32(kPool + mp::kRecords + 4 * i, r);
    if (r == 0) {
      made = false;
      break;
    }
    W32(r + sn::kFlags, R32(r + sn::kFlags) & ~sn::kFlagTransformPending);
    W32(r + sn::kMesh, mesh);
    WF32(age(i), K(kImgMarkAgeStart));
    os::OSSleepTicks(c, pause_ticks());
  }
  if (!made) {
    // The records made so far go; the mesh and its texture stay.
    for (uint32_t i = 0; i < mp::kMarks; ++i)
      if (const uint32_t r = record(i); r != 0) sys::resource_release(c, r, 0);
    W8(kPool + mp::kReady, 0);
    c->r[3] = 0;
    return;
  }
  W8(kPool + mp::kReady, 1);
  c->r[3] = 1;
}

GUEST_FN(800A64E0, 304, effects::impact_marks_update) {
  const float dt = float(c->f[1][0]);
  if (!ready()) return;
  for (uint32_t i = 0; i < mp::kMarks; ++i, irq_check(c)) {
    if (R8(active(i)) != 1) continue;
    const uint32_t r = record(i);
    const float a = RF32(age(i)) + dt;
    WF32(age(i), a);
    if (a > K(kImgMarkAgeLimit)) {
      detach(c, r);
      W8(active(i), 0);
      continue;
    }
    // The mark's local x and y axes shrink; its facing axis and position stay.
    const float s = K(kImgMarkShrink);
    math::vec3_scale(c, r + sn::kMatrix, r + sn::kMatrix, s);
    math::vec3_scale(c, r + sn::kMatrix + 16, r + sn::kMatrix + 16, s);
  }
}

GUEST_FN(800A6610, 152, effects::impact_marks_reset) {
  if (!ready()) return;
  for (uint32_t i = 0; i < mp::kMarks; ++i) detach(c, record(i));
  crt::memset(c, kPool + mp::kActive, 0, mp::kMarks);
}

GUEST_FN(800A66A8, 476, effects::impact_mark_spawn) {
  const uint32_t point = c->r[3];
  if (!ready()) {
    c->r[3] = 0;
    return;
  }
  const uint8_t m = R8(kPool + mp::kNextIndex);
  const uint8_t next = uint8_t(m + 1);
  W8(kPool + mp::kNextIndex, next < mp::kMarks ? next : 0);
  const uint32_t r = record(m);
  // The entry is reused whether or not its mark is still shown.
  detach(c, r);
  W8(active(m), 1);
  WF32(age(m), K(kImgMarkAgeStart));
  GuestFrame fr(c, math::vec3::kSize);
  const uint32_t d = fr.at(0);
  for (uint32_t k = 0; k < 3; ++k) {
    const float v = float(crt::rand(c) & 0x7FFF);
    WF32(d + 4 * k, v * K(kImgMarkFacingScale) - K(kImgMarkFacingOffset));
  }
  math::vec3_normalize(c, d);
  math::mtx44_turn_toward(c, r + sn::kMatrix, 0, kImpactMarkFacing, d, 1);
  sys::memcpy_flush(c, r + sn::kMatrix + 48, point, math::vec3::kSize);
  sys::instance_attach(c, R32(kImpactMarkInstanceTable), r);
  c->r[3] = 1;
}

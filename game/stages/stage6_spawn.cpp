// Stage 6's spawner.
#include "game/stages/stage6_spawn.h"

#include "game/flow/view_setup.h"
#include "game/stages/stage6.h"
#include "game/stages/stage6_field.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage6_object;

namespace {
int32_t rnd(Ctx* c) { return crt::rand(c) & 0x7FFF; }

void spawn(Ctx* c, uint32_t obj, int32_t centre, uint32_t layer, uint32_t kind) {
  if (stages::stage6_sprite_spawn(c, centre, layer, kind) != 0)
    W8(obj + so::kSpawnCount, uint8_t(R8(obj + so::kSpawnCount) + 1));
}
// One spawn in a random row at a random centre across the field.
void spawn_random(Ctx* c, uint32_t obj, uint32_t kind) {
  const uint32_t layer = uint32_t(rnd(c) % 3);
  const float r = float(rnd(c));
  const float at =
      sgl_add(K(kImgS6AimLow), sgl_mul(sgl_mul(r, K(kImgS6RandScale)), K(kImgS6SpawnWidth)));
  spawn(c, obj, fctiwz(c, double(sgl_mul(RF32(flow::kViewWidth), at))), layer, kind);
}
float random_reload(Ctx* c, float base, float spread) {
  return sgl_add(base, sgl_mul(sgl_mul(float(rnd(c)), spread), K(kImgS6RandScale)));
}
}  // namespace

// Four bands of the play time left: single spawns, single spawns with quick follow-ups, a
// sweep across the rows (mirrored for two players) and single spawns of kind 0 that aim
// anywhere. Spawning ends when the limit is reached or both players are out of shots.
GUEST_FN(8006FD50, 1548, stages::stage6_spawn_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage6Object);
  c->r[3] = 1;
  if (R8(obj + so::kSpawnCount) >= R8(obj + so::kSpawnLimit)) return;
  if (R8(obj + so::kShotsLeft) == 0 && R8(obj + so::kShotsLeft + 1) == 0) return;
  c->r[3] = 0;
  const uint32_t spawn_timer = obj + so::kSpawnTimer;
  if (dt < RF32(spawn_timer)) {
    WF32(spawn_timer, sgl_sub(RF32(spawn_timer), dt));
    return;
  }
  const float timer = RF32(obj + so::kTimer);
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  const bool both = flags == 3 || flags == 4;
  const float base = both ? K(kImgS6FarScale) : K(kImgS6Lead);
  float reload;
  if (timer > K(kImgS6Band1)) {
    spawn_random(c, obj, 1);
    reload = random_reload(c, base, K(kImgS6SpawnSpread));
  } else if (timer > K(kImgS6Band2)) {
    spawn_random(c, obj, 1);
    reload = (rnd(c) & 7) == 7 ? K(kImgS6Mid) : random_reload(c, base, K(kImgS6HeightSpread));
  } else if (timer > K(kImgS6Band3)) {
    // The sweep: counts 0-9 run from the left edge, 10-19 from the right, 72 pixels a step,
    // the row turning with the step;
    // the tenth step of each run stays at the far edge.
    const uint32_t n = R8(obj + so::kPatternCount);
    const uint32_t step = n < 10 ? n : n - 10, k = step > 8 ? 8 : step;
    const int32_t centre = n < 10 ? 32 + 72 * int32_t(k) : 608 - 72 * int32_t(k);
    const uint32_t layer = k % 3;
    spawn(c, obj, centre, layer, 1);
    if (both && (n & 1) == 0) spawn(c, obj, 640 - centre, 2 - layer, 1);
    W8(obj + so::kPatternCount, uint8_t(n + 1 >= 20 ? 0 : n + 1));
    reload = K(kImgS6Lead);
  } else {
    spawn_random(c, obj, 0);
    reload = (rnd(c) & 7) == 7 ? K(kImgS6Mid) : random_reload(c, base, K(kImgS6HeightSpread));
  }
  WF32(spawn_timer, reload);
  c->r[3] = 0;
}

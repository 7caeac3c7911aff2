// Stage 6: the create job, the result rows, the release and the destroy job.
#include "game/stages/stage6.h"

#include <algorithm>
#include <array>

#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage6_object;
namespace sp = stages::stage6_sprite;

namespace {
uint32_t sprite(uint32_t obj, uint32_t i) { return obj + so::kSprites + i * sp::kSize; }
uint32_t piece(uint32_t obj, uint32_t i) { return obj + so::kPieces + i * so::kPieceSize; }
uint32_t anim(uint32_t obj, uint32_t i) { return obj + so::kAnims + i * so::kAnimSize; }

// Builds the object; false on any failure, with what was built left for the release.
bool build(Ctx* c) {
  if (R32(kStage6Object) != 0) return false;
  const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage6Category);
  W32(kStage6Object, obj);
  if (obj == 0) return false;
  crt::memset(c, obj, 0, so::kSize);
  namespace pr = play::player_record;
  const uint32_t p0 = play::kPlayerTable, p1 = play::kPlayerTable + pr::kSize;
  if (R8(p0 + pr::kPartnerMode) != 0) {
    W8(obj + so::kPlayerFlags, 4);
    W8(obj + so::kShotsLeft, 100);
    W8(obj + so::kSpawnLimit, 60);
    W8(obj + so::kBonusThreshold, 45);
  } else {
    const bool in0 = RS32(p0 + pr::kState) == 1, in1 = RS32(p1 + pr::kState) == 1;
    if (in0 && in1) {
      W8(obj + so::kPlayerFlags, 3);
      W8(obj + so::kShotsLeft, 50);
      W8(obj + so::kShotsLeft + 1, 50);
      W8(obj + so::kSpawnLimit, 60);
      W8(obj + so::kBonusThreshold, 25);
    } else {
      W8(obj + so::kSpawnLimit, 40);
      W8(obj + so::kBonusThreshold, 30);
      if (in0) {
        W8(obj + so::kPlayerFlags, uint8_t(R8(obj + so::kPlayerFlags) | 1));
        W8(obj + so::kShotsLeft, 60);
      }
      if (in1) {
        W8(obj + so::kPlayerFlags, uint8_t(R8(obj + so::kPlayerFlags) | 2));
        W8(obj + so::kShotsLeft + 1, 60);
      }
    }
  }
  W32(obj + so::kBackdrop, uint32_t(draw2d::texture_load(c, kStage6NameBackdrop, 3, 0, -1)));
  sys::wait_idle_frames(c, 1);
  const std::array<uint32_t, kStage6Anims> names = {
      kStage6NameAnim0, kStage6NameAnim1, kStage6NameAnim2, kStage6NameAnim3, kStage6NameAnim4};
  int8_t loaded = 0;
  for (uint32_t i = 0; i < kStage6Anims; ++i) {
    loaded = int8_t(loaded | sys::build_resource_path(c, names[i], anim(obj, i), 3));
    sys::wait_idle_frames(c, 1);
  }
  if (loaded != 1) return false;
  GuestFrame fr(c, 64);
  for (uint32_t i = 0; i < kStage6Sprites; ++i) {
    crt::format_into_buffer(c, fr.at(), kStage6FmtSprite, i);
    const int32_t h = draw2d::texture_load_alt(c, fr.at(), anim(obj, 0));
    W32(sprite(obj, i) + sp::kTexture, uint32_t(h));
    if (h == 0) return false;
  }
  sys::wait_idle_frames(c, 1);
  for (uint32_t i = 0; i < kStage6Pieces; ++i) {
    crt::format_into_buffer(c, fr.at(), kStage6FmtPiece, i);
    const int32_t h = draw2d::texture_load_alt(c, fr.at(), anim(obj, 4));
    W32(piece(obj, i), uint32_t(h));
    if (h == 0) return false;
  }
  sys::wait_idle_frames(c, 1);
  effects::effect_lists_configure(c, 4);
  W32(obj + so::kState, 0);
  WF32(obj + so::kTimer, RF32(kImgS6StartTime));
  return true;
}
}  // namespace

GUEST_FN(8007035C, 1160, stages::stage6_create) {
  if (!build(c)) {
    stages::stage6_release(c);
    W8(scenes::kStageRunning, 1);
    return;
  }
  W8(scenes::kStageRunning, 1);
  sys::wait_idle_frames(c, 1);
  sound::sound_play_cue(c, kStage6Bank, kCueStage6Start);
}

namespace {
uint32_t line(uint32_t i) { return kStageSetupRecord + i * stage_setup_row::kSize; }
void pay(uint32_t obj, uint32_t p, int32_t points) {
  const uint32_t at = obj + so::kPoints + 4 * p;
  W32(at, uint32_t(RS32(at) + points));
}
// A counted line: label, unit points and both players' counts, each paid count x unit.
void counted(Ctx* c, uint32_t obj, uint32_t l, uint32_t label, int32_t unit, uint32_t counts) {
  namespace row = stages::stage_setup_row;
  crt::strcpy(c, l + row::kLabel, label);
  W32(l + row::kUnitPoints, uint32_t(unit));
  for (uint32_t p = 0; p < 2; ++p) {
    const int32_t n = R8(obj + counts + p);
    W32(l + (p == 0 ? row::kP0Count : row::kP1Count), uint32_t(n));
    W32(l + (p == 0 ? row::kP0Points : row::kP1Points), uint32_t(n * unit));
    pay(obj, p, n * unit);
  }
}
}  // namespace

// Rows: the play points, the hit bonus, the clean-stage bonus, shots left at 100, the best
// streak at 250 and the totals; no blank rows.
GUEST_FN(80070E88, 1120, stages::stage6_fill_results) {
  namespace row = stages::stage_setup_row;
  const uint32_t obj = R32(kStage6Object);
  for (uint32_t p = 0; p < 2; ++p)
    if (R8(obj + so::kStreak + p) > R8(obj + so::kBestStreak + p))
      W8(obj + so::kBestStreak + p, R8(obj + so::kStreak + p));
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  crt::strcpy(c, line(0) + row::kLabel, kStage6LabelPlay);
  W32(line(0) + row::kP0Points, R32(obj + so::kPoints));
  W32(line(0) + row::kP1Points, R32(obj + so::kPoints + 4));
  uint32_t n = 1;
  const uint32_t threshold = R8(obj + so::kBonusThreshold);
  const uint32_t flags = R8(obj + so::kPlayerFlags);
  if (R8(obj + so::kHits) >= threshold || R8(obj + so::kHits + 1) >= threshold) {
    crt::strcpy(c, line(n) + row::kLabel, kStage6LabelHits);
    const int32_t bonus = flags == 3 || flags == 4 ? 12500 : 10000;
    for (uint32_t p = 0; p < 2; ++p) {
      if (R8(obj + so::kHits + p) < threshold) continue;
      W32(line(n) + (p == 0 ? row::kP0Points : row::kP1Points), uint32_t(bonus));
      pay(obj, p, bonus);
    }
    ++n;
  }
  if (R8(obj + so::kFaults) == 0) {
    crt::strcpy(c, line(n) + row::kLabel, kStage6LabelClean);
    W32(line(n) + row::kP0Points, 15000);
    W32(line(n) + row::kP1Points, 15000);
    pay(obj, 0, 15000);
    pay(obj, 1, 15000);
    ++n;
  }
  counted(c, obj, line(n), kStage6LabelShots, 100, so::kShotsLeft);
  counted(c, obj, line(n + 1), kStage6LabelStreak, 250, so::kBestStreak);
  n = std::min(n + 2, 5u);
  crt::strcpy(c, line(n) + row::kLabel, kStage6LabelTotal);
  W32(line(n) + row::kP0Points, R32(obj + so::kPoints));
  W32(line(n) + row::kP1Points, R32(obj + so::kPoints + 4));
  W8(kResultRowCount, uint8_t(n + 1));
  stages::stage_setup_object_load(c, (flags & 5) != 0 ? 1 : 0, (flags & 2) != 0 ? 1 : 0, 0);
}

GUEST_FN(800712E8, 404, stages::stage6_release) {
  const uint32_t obj = R32(kStage6Object);
  if (obj == 0) return;
  const uint32_t flags = R8(obj + so::kPlayerFlags);
  if ((flags & 5) != 0) play::player_add_score(c, 0, RS32(obj + so::kPoints), 0);
  if ((flags & 2) != 0) play::player_add_score(c, 1, RS32(obj + so::kPoints + 4), 0);
  const auto release = [c](uint32_t at) {
    if (R32(at) != 0) draw2d::texture_release(c, RS32(at));
  };
  release(obj + so::kBackdrop);
  for (uint32_t i = 0; i < kStage6Sprites; ++i) release(sprite(obj, i) + sp::kTexture);
  for (uint32_t i = 0; i < kStage6Pieces; ++i) release(piece(obj, i));
  for (uint32_t i = 0; i < kStage6Anims; ++i)
    if (R32(anim(obj, i) + stage6_anim::kLoaded) != 0) sys::object_call_hook(c, anim(obj, i));
  sys::mem_free(c, obj, kStage6Category);
  W32(kStage6Object, 0);
}

GUEST_FN(8007147C, 52, stages::stage6_destroy) {
  stages::stage6_release(c);
  effects::effect_lists_configure(c, 0);
  W8(scenes::kStageRunning, 0);
}

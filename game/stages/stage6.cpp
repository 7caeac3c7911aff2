// Stage 6: the create job, the frame, the result rows, the release and the destroy job.
#include "game/stages/stage6.h"

#include <algorithm>
#include <array>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/flow/attract.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage6_field.h"
#include "game/stages/stage6_hud.h"
#include "game/stages/stage6_spawn.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage6_object;
namespace sp = stages::stage6_sprite;

namespace {
// The three helpers turn an index into the guest address of a record inside the object. None
// checks its range, so callers loop below kStage6Sprites, kStage6Pieces or kStage6Anims.
uint32_t sprite(uint32_t obj, uint32_t i) { return obj + so::kSprites + i * sp::kSize; }
uint32_t piece(uint32_t obj, uint32_t i) { return obj + so::kPieces + i * so::kPieceSize; }
uint32_t anim(uint32_t obj, uint32_t i) { return obj + so::kAnims + i * so::kAnimSize; }

// Builds the object; false on any failure, with what was built left for the release.
bool build(Ctx* c) {
  if (R32(kStage6Object) != 0) return false;
  const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage6Category);
  W32(kStage6Object, obj);
  if (obj == 0) return false;
  // The zero fill is what lets a build stop halfway: stage6_release skips handles and load marks
  // that are still zero. It also starts the points, streaks and player flags at zero.
  crt::memset(c, obj, 0, so::kSize);
  namespace pr = play::player_record;
  const uint32_t p0 = play::player(0), p1 = play::player(1);
  // Partner mode keeps both guns on one account: flag 4 and 100 shots in slot 0, with slot 1 left
  // at zero.
  if (R8(p0 + pr::kPartnerMode) != 0) {
    W8(obj + so::kPlayerFlags, 4);
    W8(obj + so::kShotsLeft, 100);
    W8(obj + so::kSpawnLimit, 60);
    W8(obj + so::kBonusThreshold, 45);
  } else {
    // A player takes part when the state word is 1. Two players get 50 shots each, a lone one 60.
    const bool in0 = RS32(p0 + pr::kState) == 1, in1 = RS32(p1 + pr::kState) == 1;
    if (in0 && in1) {
      W8(obj + so::kPlayerFlags, 3);
      W8(obj + so::kShotsLeft, 50);
      W8(obj + so::kShotsLeft + 1, 50);
      W8(obj + so::kSpawnLimit, 60);
      W8(obj + so::kBonusThreshold, 25);
    } else {
      // This branch also runs when neither player is in. The flags and shots then stay zero, so
      // player_shot turns both guns away.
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
    // Sprite textures are loaded through animation record 0 and piece textures through record 4,
    // so the records have to be built before these loops.
    const int32_t h = draw2d::texture_load_alt(c, fr.at(), anim(obj, 0));
    // The handle is stored before it is tested, so the textures loaded up to a failure are found
    // by the release.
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
  WF32(obj + so::kTimer, K(kImgS6StartTime));
  return true;
}
}  // namespace

GUEST_FN(8007035C, 1160, stages::stage6_create) {
  if (!build(c)) {
    // After a failed build the release leaves the object pointer at 0. The running flag is still
    // set, and stage6_update then returns 1 on its first call, which ends the stage.
    stages::stage6_release(c);
    W8(scenes::kStageRunning, 1);
    return;
  }
  W8(scenes::kStageRunning, 1);
  sys::wait_idle_frames(c, 1);
  sound::sound_play_cue(c, kStage6Bank, kCueStage6Start);
}

namespace {
// One quad of the backdrop sheet, opaque, unrotated.
void backdrop(Ctx* c, uint32_t obj, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
              int32_t sy, int32_t sw, int32_t sh) {
  // The source height, the opacity and a zero are passed in the guest frame; the remaining values
  // go in the call itself.
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(sh));
  W32(fr.at(4), 255);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, x, y, w, h, RS32(obj + so::kBackdrop), sx, sy, sw, K(kImgS6Zero));
}
// The dark green band over the strip at the given height fraction.
void band(Ctx* c, uint32_t y_factor) {
  // Both bands share the same height, the kImgS6Mid fraction of the view; the caller chooses just
  // the top edge.
  const float vh = RF32(flow::kViewHeight);
  draw2d::screen_quad_add(c, 0xFF003000u, 0xFF003000u, K(kImgS6Zero), sgl_mul(K(y_factor), vh),
                          RF32(flow::kViewWidth), sgl_mul(K(kImgS6Mid), vh));
  draw2d::overlay2d_draw(c);
}

// One player's shot: p's counters, or player 0's in single mode; the 17 samples against the
// pieces, then the sprites; a miss closes the streak.
void player_shot(Ctx* c, uint32_t obj, uint32_t p) {
  namespace ar = video::aim_record;
  const uint32_t aim = video::aim(p);
  if (RS32(aim + ar::kTrigger) != video::kTriggerPulled) return;
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  uint32_t credited = p;
  // In single mode either gun spends and scores on slot 0, while p still names the gun for the
  // overlay mark. Otherwise a gun whose player bit is clear is ignored.
  if ((flags & 4) != 0)
    credited = 0;
  else if ((flags & (1u << p)) == 0)
    return;
  const uint32_t shots = obj + so::kShotsLeft + credited;
  if (R8(shots) == 0) {
    sound::sound_play_cue(c, kStage6Bank, kCueStage6Empty);
    return;
  }
  // The shot is paid for before the hit test, so a miss costs as much as a hit.
  W8(shots, uint8_t(R8(shots) - 1));
  const int32_t ax = RS32(aim + ar::kX), ay = RS32(aim + ar::kY);
  const uint32_t streak = obj + so::kStreak + credited;
  GuestFrame fr(c, 8);
  const uint32_t ox = fr.at(0), oy = fr.at(4);
  // The first sample that meets a target ends the shot, so one shot raises the streak by one at
  // most. At a given sample a piece wins over a sprite, but a sprite met at sample 2 wins over a
  // piece that sample 3 would have met.
  for (uint32_t k = 0; k < 17; ++k) {
    video::point_offset_by_direction(c, ax, ay, k, ox, oy, K(kImgS6ShotRadius));
    const int32_t x = RS32(ox), y = RS32(oy);
    if (stages::stage6_piece_shot(c, credited, x, y) != 0 ||
        stages::stage6_sprite_shot(c, credited, x, y) != 0) {
      W8(streak, uint8_t(R8(streak) + 1));
      draw2d::overlay_list_add(c, x, y, p);
      return;
    }
    irq_check(c);
  }
  // The best streak is brought up to date here on a miss: with a streak of 7 and a best of 5, the
  // best becomes 7 and the streak 0. A streak still open at the end is picked up by
  // stage6_fill_results.
  const uint32_t best = obj + so::kBestStreak + credited;
  if (R8(streak) > R8(best)) W8(best, R8(streak));
  W8(streak, 0);
  draw2d::overlay_list_add(c, ax, ay, p);
  sound::sound_play_cue(c, kStage6Bank, kCueStage6Miss);
}
}  // namespace

// The frame: the particles and pieces step, the backdrop and the three rows are drawn back to
// front with their pieces and effects between them, the overlay on top; then the clock and, in
// play, the spawner and the shots. Once finished everything is stepped by zero.
GUEST_FN(800707E4, 1700, stages::stage6_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage6Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  const float zero = K(kImgS6Zero);
  // State 3 is the finished state. A zero step keeps the scene drawn but still, and the timer
  // below no longer moves.
  const float step = RS32(obj + so::kState) == 3 ? zero : dt;
  effects::particle_system_update(c, 0, step);
  const uint32_t moving = stages::stage6_pieces_update(c, step);
  const int32_t vw = RS32(flow::kViewWidthPx);
  // The upper backdrop's height follows the view height, with the fraction cut off.
  backdrop(c, obj, 0, 0, vw, fctiwz(c, double(sgl_mul(K(kImgS6UpperH), RF32(flow::kViewHeight)))),
           0, 0, 640, 207);
  uint32_t busy = stages::stage6_sprites_draw(c, 2, step);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 4);
  // This 640-wide strip lies in the sheet as two 320-wide halves stacked at x 640: the left half
  // at y 208, the right at 208 + 64 = 272. The nearer strip below is stored the same way, at y 0
  // and 104.
  backdrop(c, obj, 0, 210, 320, 64, 640, 208, 320, 64);
  backdrop(c, obj, 320, 210, 320, 64, 640, 272, 320, 64);
  // Pieces are drawn by scale: zero to far here, far to near after the middle row, near to front
  // at the end. A piece thus moves in front of the rows as its scale grows, and the three ranges
  // must stay joined end to end.
  stages::stage6_pieces_draw(c, zero, K(kImgS6FarScale));
  draw2d::draw2d_flush(c, 0);
  band(c, kImgS6UpperBandY);
  busy += stages::stage6_sprites_draw(c, 1, step);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 3);
  backdrop(c, obj, 0, 213, 320, 104, 640, 0, 320, 104);
  backdrop(c, obj, 320, 213, 320, 104, 640, 104, 320, 104);
  stages::stage6_pieces_draw(c, K(kImgS6FarScale), K(kImgS6NearScale));
  draw2d::draw2d_flush(c, 0);
  band(c, kImgS6LowerBandY);
  busy += stages::stage6_sprites_draw(c, 0, step);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 2);
  backdrop(c, obj, 0, 175, vw, 305, 0, 207, 640, 305);
  stages::stage6_pieces_draw(c, K(kImgS6NearScale), K(kImgS6FrontScale));
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 1);
  stages::stage6_hud_draw(c);
  const uint32_t timer = obj + so::kTimer, state = obj + so::kState;
  // The clock runs after the drawing, so a state change shows in the picture from the next frame
  // on.
  WF32(timer, sgl_sub(RF32(timer), step));
  if (RF32(timer) <= zero) {
    switch (RS32(state)) {
      case 0:
        W32(state, 1);
        WF32(timer, K(kImgS6PlayTime));
        break;
      case 1:
        W32(state, 2);
        WF32(timer, K(kImgS6Lead));
        break;
      case 2:
        W32(state, 3);
        // The rows are written once, on entering state 3; later frames find the timer still run
        // out but fall to the default case.
        stages::stage6_fill_results(c);
        break;
      default:
        break;
    }
  }
  // The state is read again after the switch, so shots count in the very frame play begins and no
  // longer in the frame it ends.
  if (RS32(state) == 1) {
    const uint32_t ended = stages::stage6_spawn_step(c, step);
    // Play ends early once the spawner is done and no piece or sprite is active. Zeroing the timer
    // lets the next frame's clock make the move to state 2, the same way as when time runs out.
    if (ended != 0 && (moving & 0xFF) == 0 && (busy & 0xFF) == 0) WF32(timer, zero);
    for (uint32_t p = 0; p < 2; ++p) player_shot(c, obj, p);
  } else {
    W8(flow::kLoopFrameFlag, 1);
  }
  draw2d::overlay_list_draw(c, step);
  // This becomes 1 in the same frame that wrote the result rows.
  c->r[3] = RS32(state) == 3 ? 1 : 0;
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
    // With 12 shots left at 100 a piece, the row shows 12 and 1200, and 1200 is added to the
    // player's points.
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
  // The pointer is not tested here, so the object must exist, as it does when stage6_update calls.
  const uint32_t obj = R32(kStage6Object);
  // A streak that no miss has closed is folded in first, because the streak row below reads the
  // best streak.
  for (uint32_t p = 0; p < 2; ++p)
    if (R8(obj + so::kStreak + p) > R8(obj + so::kBestStreak + p))
      W8(obj + so::kBestStreak + p, R8(obj + so::kStreak + p));
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  crt::strcpy(c, line(0) + row::kLabel, kStage6LabelPlay);
  // The play points must be copied before any bonus is paid, since the bonuses are added to the
  // same counters.
  W32(line(0) + row::kP0Points, R32(obj + so::kPoints));
  W32(line(0) + row::kP1Points, R32(obj + so::kPoints + 4));
  // n is the next free row. The hit and clean rows are optional, and later rows move up when one
  // is left out.
  uint32_t n = 1;
  const uint32_t threshold = R8(obj + so::kBonusThreshold);
  const uint32_t flags = R8(obj + so::kPlayerFlags);
  if (R8(obj + so::kHits) >= threshold || R8(obj + so::kHits + 1) >= threshold) {
    crt::strcpy(c, line(n) + row::kLabel, kStage6LabelHits);
    const int32_t bonus = flags == 3 || flags == 4 ? 12500 : 10000;
    for (uint32_t p = 0; p < 2; ++p) {
      // The row appears if either player reaches the threshold, but the bonus goes just to those
      // who did. With a threshold of 25, hits of 30 and 20 pay player 0 alone.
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
    // Both slots are credited even if one player is absent; the release later pays only the slots
    // its flags admit.
    pay(obj, 0, 15000);
    pay(obj, 1, 15000);
    ++n;
  }
  counted(c, obj, line(n), kStage6LabelShots, 100, so::kShotsLeft);
  counted(c, obj, line(n + 1), kStage6LabelStreak, 250, so::kBestStreak);
  // n is 1 to 3 before this, so the total lands in row 3, 4 or 5 and the row count below is 4 to
  // 6.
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
  // Points reach the real scores here, not when the rows are written. Flag 5 covers player 0 alone
  // or in single mode, flag 2 covers player 1.
  if ((flags & 5) != 0) play::player_add_score(c, 0, RS32(obj + so::kPoints), 0);
  if ((flags & 2) != 0) play::player_add_score(c, 1, RS32(obj + so::kPoints + 4), 0);
  const auto release = [c](uint32_t at) {
    if (R32(at) != 0) draw2d::texture_release(c, RS32(at));
  };
  release(obj + so::kBackdrop);
  // The textures go before the animation records they were loaded through.
  for (uint32_t i = 0; i < kStage6Sprites; ++i) release(sprite(obj, i) + sp::kTexture);
  for (uint32_t i = 0; i < kStage6Pieces; ++i) release(piece(obj, i));
  for (uint32_t i = 0; i < kStage6Anims; ++i)
    if (R32(anim(obj, i) + stage6_anim::kLoaded) != 0) sys::object_call_hook(c, anim(obj, i));
  sys::mem_free(c, obj, kStage6Category);
  // Clearing the pointer makes a second release return at once, so the points are not paid twice,
  // and it allows the next create to build.
  W32(kStage6Object, 0);
}

GUEST_FN(8007147C, 52, stages::stage6_destroy) {
  // This also works after a failed create, when the release finds no object and returns.
  stages::stage6_release(c);
  effects::effect_lists_configure(c, 0);
  W8(scenes::kStageRunning, 0);
}

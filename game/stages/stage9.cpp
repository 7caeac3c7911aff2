// Stage 9: the thrown objects and throw movies, the results filler, and the create, update and
// destroy jobs.
#include "game/stages/stage9.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/play/session_timeline.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage9_figures.h"
#include "game/stages/stage9_rows.h"
#include "game/stages/stage9_slots.h"
#include "game/stages/stage9_spawn.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage9_object;
namespace sr = stages::stage9_row;
namespace fg = stages::stage9_figure;
namespace pa = stages::stage9_params;
namespace th = stages::stage9_throw;
namespace mr = sys::media_record;

namespace {
uint32_t row_of(uint32_t obj, uint32_t i) { return obj + so::kRows + i * sr::kSize; }
uint32_t throw_of(uint32_t obj, uint32_t j) { return obj + so::kThrows + j * th::kSize; }
uint32_t params_entry(uint32_t i) { return kStage9RowParams + i * pa::kSize; }
uint32_t movie(uint32_t obj, uint32_t p) { return obj + so::kMovie + p * mr::kSize; }
// The sum is cut to 16 bits, so a count of 65535 plus 1 is stored as 0.
void add_u16(uint32_t a, uint32_t n) { W16(a, uint16_t(R16(a) + n)); }
void add_s32(uint32_t a, int32_t n) { W32(a, R32(a) + uint32_t(n)); }  // wraps like the guest

// Points multiplier of a hit by the figure's state; a state-6 figure low in its bonus band and
// not rising scores the most.
int32_t multiplier(uint32_t figure) {
  // The hit test skips state 0 before it asks for a multiplier, so the default is reached only by
  // a state outside 0..8.
  switch (R32(figure + fg::kState)) {
    case 1:
    case 3:
      return 2;
    case 2:
    case 4:
      return 1;
    case 5:
      return 3;
    case 6: {
      // The bonus band excludes its bottom and includes its top. A state-6 figure that is still
      // rising, or is outside the band, gets 5 instead of 8.
      const float h = RF32(figure + fg::kHeight);
      const bool low = K(kImgS9BonusBottom) < h && h <= K(kImgS9BonusTop);
      return low && RF32(figure + fg::kVSpeed) <= K(kImgS9Zero) ? 8 : 5;
    }
    case 7:
    case 8:
      return 8;
    default:
      return 2;
  }
}

// The row a shot at screen y aims into.
uint32_t aimed_row(int32_t y) {
  // Last screen y of rows 0 to 5, ends included: y 80 gives row 0, y 81 and y 102 give row 1, and
  // anything past 208 gives row 6. The values must stay in ascending order because the scan stops
  // at the first one that is not exceeded.
  static constexpr int32_t kLast[] = {80, 102, 117, 136, 162, 208};
  uint32_t n = 0;
  while (n < 6 && y > kLast[n]) ++n;
  return n;
}

// x^n for n = 4 or 8 by repeated squaring in single precision.
float power(float x, bool eighth) {
  // Both exponents are even, so the result is never negative although the caller passes s - 1,
  // which is below zero in flight.
  const float x2 = x * x, x4 = x2 * x2;
  return eighth ? x4 * x4 : x4;
}
}  // namespace

// Puts a throw in the first record whose owner is negative. r3 is the owner, r4/r5 the start,
// r6/r7 the landing point, f1 the duration and r9 the stage object. When every record is in use
// the throw is dropped without a sign to the caller. The duration must not be zero, as
// stage9_throws_update divides by it.
GUEST_FN(8007AFFC, 256, stages::stage9_item_add) {
  const int8_t owner = int8_t(c->r[3]);
  const uint32_t obj = c->r[9];
  if (owner < 0 || obj == 0) return;
  for (uint32_t j = 0; j < kStage9Throws; ++j) {
    const uint32_t t = throw_of(obj, j);
    // The owner byte doubles as the in-use mark: it is read signed, so 0xFF is -1 and means free.
    if (RS8(t + th::kOwner) >= 0) continue;
    W8(t + th::kOwner, uint8_t(owner));
    WF32(t + th::kElapsed, K(kImgS9Zero));
    const float x = float(int32_t(c->r[4])), y = float(int32_t(c->r[5]));
    WF32(t + th::kX, x);
    WF32(t + th::kStartX, x);
    WF32(t + th::kY, y);
    WF32(t + th::kStartY, y);
    WF32(t + th::kLandX, float(int32_t(c->r[6])));
    WF32(t + th::kLandY, float(int32_t(c->r[7])));
    WF32(t + th::kDuration, float(c->f[1][0]));
    return;
  }
}

// Tests one throw (r3) against the figures of one row (r4) and returns 1 in r3 when at least one
// was hit. The throw's screen position is converted once into the row's own unscaled coordinates,
// and the figures are then compared in those. The throw itself is left unchanged;
// stage9_throws_update frees its record.
GUEST_FN(8007B0FC, 832, stages::stage9_throw_hit_test) {
  const uint32_t t = c->r[3], row = c->r[4];
  const uint32_t obj = R32(kStage9Object);
  // Cleared before the checks so that each early return reports no hit.
  c->r[3] = 0;
  if (t == 0 || row == 0 || obj == 0) return;
  const uint32_t p = R32(row + sr::kParams);
  const float ground = RF32(t + th::kGroundY), x = RF32(t + th::kX);
  const float extent = RF32(flow::kViewWidth);
  // The row is matched by the throw's ground line, not by its drawn y, which the arc has shifted.
  // Both edges of the band belong to the row.
  if (ground > float(RS32(p + pa::kBandBottom)) || ground < float(RS32(p + pa::kBandTop)) ||
      x < K(kImgS9Zero) || x > extent)
    return;
  const float scale = RF32(p + pa::kScale), centre = K(kImgS9Centre);
  // Undoes the row's scale about the middle of the view, then moves the origin by the centre share
  // of the row's width.
  const float u = (x - centre * extent) / scale + RF32(p + pa::kWidth) * centre;
  // Screen y grows downward, so this is the height above the row's ground: with ground 200, y 150
  // and scale 2, v is 25.
  const float v = (float(RS32(p + pa::kGroundY)) - RF32(t + th::kY)) / scale;
  uint32_t result = 0;
  // The loop does not stop at a hit, so one throw can strike and score several figures of the row.
  for (uint32_t i = 0; i < sr::kFigureCount; ++i) {
    const uint32_t f = row + sr::kFigures + i * fg::kSize;
    const int32_t state = RS32(f + fg::kState);
    if (state == 0) continue;
    const float dv = v - RF32(f + fg::kHeight);
    if (!(K(kImgS9HitBottom) <= dv && dv <= K(kImgS9HitTop))) continue;
    const float d = math::float_abs(c, RF32(f + fg::kX) - u);
    // State 4 has a second reach, which can only add to the normal one and never narrows it.
    if (!(d < K(kImgS9HitReach) || (state == 4 && d < K(kImgS9HitReachStuck)))) continue;
    const uint32_t player =
        (R8(obj + so::kPlayerFlags) & 4) != 0 ? 0 : uint32_t(RS8(t + th::kOwner));
    // The points are worked out before stage9_figure_hit is handed the figure, so they follow the
    // state it was struck in. A row worth 10 points and a state-5 figure give 30. In shared play
    // the points and the hit go to player 0 whoever threw.
    add_s32(obj + so::kScore + 4 * player, multiplier(f) * int32_t(R16(p + pa::kPoints)));
    add_u16(obj + so::kHitCount + 2 * player, 1);
    stages::stage9_figure_hit(c, f, row, 1);
    result = 1;
    irq_check(c);
  }
  c->r[3] = result;
}

// Moves each throw in flight, ends those that hit or land, and returns 1 in r3 if any record was
// in use when the call began. A throw that ends in this call still counts as busy, so
// stage9_update holds the countdown for that frame too.
GUEST_FN(8007B43C, 1020, stages::stage9_throws_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage9Object);
  c->r[3] = 0;
  if (obj == 0) return;
  const float one = K(kImgS9One);
  uint32_t busy = 0;
  for (uint32_t j = 0; j < kStage9Throws; ++j) {
    const uint32_t t = throw_of(obj, j);
    const int8_t owner = RS8(t + th::kOwner);
    if (owner < 0) continue;
    busy = 1;
    const float elapsed = RF32(t + th::kElapsed) + K(kImgS9FlightRate) * dt;
    WF32(t + th::kElapsed, elapsed);
    const float duration = RF32(t + th::kDuration);
    const float s = elapsed / duration;
    // Flights over the limit use the eighth power and an extra arc factor, and land at their own
    // fraction of the duration instead of at 1.
    const bool long_flight = duration > K(kImgS9LongFlight);
    const bool down = s >= (long_flight ? K(kImgS9LongLand) : one);
    if (down) {
      // Landing replaces only X and Y. The ground line and the trail direction keep the values of
      // the last step in flight, and the row below is chosen from that ground line.
      WF32(t + th::kX, RF32(t + th::kLandX));
      WF32(t + th::kY, RF32(t + th::kLandY));
    } else {
      // The old position has to be read before the new one is stored, as the trail direction is
      // their difference.
      const float ox = RF32(t + th::kX), oy = RF32(t + th::kY);
      // Fast start, slow finish: at s = 0 e is 0, at s = 0.5 the fourth power gives 1 - 0.0625 =
      // 0.9375, and at s = 1 e is 1.
      const float e = one - power(s - one, long_flight);
      const float sx = RF32(t + th::kStartX), sy = RF32(t + th::kStartY);
      const float x = sx + e * (RF32(t + th::kLandX) - sx);
      const float ground = sy + e * (RF32(t + th::kLandY) - sy);
      // The factors s and 1 - s make the arc zero at the start and at s = 1, so the drawn point
      // meets the ground line there. Its size grows with the duration.
      float arc = K(kImgS9ArcA) * duration * s * (K(kImgS9ArcD) + K(kImgS9ArcB) * s) * (one - s);
      if (long_flight) arc = arc * (one - s);
      const float y = ground - arc;
      WF32(t + th::kX, x);
      WF32(t + th::kGroundY, ground);
      WF32(t + th::kY, y);
      // Old minus new position, so the direction points back along the flight.
      // stage9_throws_draw_band passes it to the sprite particles.
      WF32(t + th::kTrailDir, ox - x);
      WF32(t + th::kTrailDir + 4, oy - y);
      WF32(t + th::kTrailDir + 8, K(kImgS9Zero));
      math::vec3_normalize(c, t + th::kTrailDir);
    }
    const float ground = RF32(t + th::kGroundY);
    // Picks the first row whose band bottom is at or below the ground line. The search stops at 6,
    // so a throw past the other bands falls to the last row, and the hit test still checks that
    // row's band.
    uint32_t under = 0;
    while (under < 6 && !(float(RS32(params_entry(under) + pa::kBandBottom)) >= ground)) ++under;
    const uint32_t row = row_of(obj, under);
    const uint32_t hit = ground < K(kImgS9HitGround) ? stages::stage9_throw_hit_test(c, t, row) : 0;
    // A hit takes precedence over a landing: a throw that does both in one step gets no splash and
    // no landed count.
    if (hit == 0 && down) {
      // The splash routine takes its row in r11; the row is in r3 as well.
      c->r[3] = row;
      c->r[11] = row;
      stages::stage9_trail_add(c, RF32(t + th::kLandX));
      const bool first = owner == 0 || (R8(obj + so::kPlayerFlags) & 4) != 0;
      // Landed counts are two 16-bit values, hence the offset of 2 for the second player.
      // stage9_fill_results turns them into points.
      add_u16(obj + so::kLandedCount + (first ? 0 : 2), 1);
      sound::sound_play_cue(c, kStage9Bank, kCueStage9Land);
    }
    if (hit != 0 || down) {
      GuestFrame fr(c, 16);
      // The burst takes its position by guest address, so the point is built in a stack frame. Its
      // depth changes by one step per row.
      WF32(fr.at(0), RF32(t + th::kX));
      WF32(fr.at(4), RF32(t + th::kY));
      WF32(fr.at(8), K(kImgS9BurstZ) - K(kImgS9BurstZStep) * float(under));
      effects::particle_spawn_toward(c, fr.at(0), kStage9BurstDirection,
                                     R8(R32(row + sr::kParams) + pa::kLayer));
      // Frees the record. This comes last because the burst above still reads the throw's
      // position.
      W8(t + th::kOwner, 0xFF);
    }
    if (hit != 0) sound::sound_play_cue(c, kStage9Bank, kCueStage9Hit);
    irq_check(c);
  }
  c->r[3] = busy;
}

// Draws the throws whose ground line lies in r3 up to but not including r4, on the particle layer
// in r5. stage9_update calls it between rows, so that a throw appears in front of the rows behind
// it and behind the nearer ones.
GUEST_FN(8007B838, 420, stages::stage9_throws_draw_band) {
  const float from = float(int32_t(c->r[3])), to = float(int32_t(c->r[4]));
  const uint8_t layer = uint8_t(c->r[5]);
  const uint32_t obj = R32(kStage9Object);
  if (obj == 0) return;
  for (uint32_t j = 0; j < kStage9Throws; ++j) {
    const uint32_t t = throw_of(obj, j);
    const int8_t owner = RS8(t + th::kOwner);
    if (owner < 0) continue;
    const float ground = RF32(t + th::kGroundY);
    // The upper end is excluded, so a throw exactly on the line between two adjoining bands is
    // drawn in the second only.
    if (ground < from || !(ground < to)) continue;
    // Sprite depth: constant beyond either end of the ramp between the far and near lines.
    float z;
    if (ground > K(kImgS9DepthFar))
      z = K(kImgS9DepthFarZ);
    else if (ground < K(kImgS9DepthNear))
      z = K(kImgS9DepthNearZ);
    else
      z = K(kImgS9DepthFarZ) +
          K(kImgS9DepthSlope) * (K(kImgS9DepthFar) - ground) / K(kImgS9DepthDivisor);
    GuestFrame fr(c, 16);
    WF32(fr.at(0), RF32(t + th::kX));
    WF32(fr.at(4), RF32(t + th::kY));
    WF32(fr.at(8), z);
    // Two particle kinds are spawned per throw: 23 and 24 for player 0, 25 and 26 for the other.
    const int32_t kind = owner == 0 ? 23 : 25;
    for (int32_t k = kind; k <= kind + 1; ++k)
      effects::particle_spawn_cone_default(c, k, layer, fr.at(0), t + th::kTrailDir, 3,
                                           K(kImgS9ArcD), K(kImgS9SpriteAngle));
    irq_check(c);
  }
}

// Plays each player's throw movie and launches the object when the movie reaches frame 16. Frame 0
// means idle; stage9_update starts a throw by setting frame 1. The quad is drawn in either case,
// so an idle player shows the frame attached last.
GUEST_FN(8007B9DC, 560, stages::stage9_throw_anims_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage9Object);
  if (obj == 0) return;
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t tex = R32(obj + so::kMovieTexture + 4 * p);
    // No texture means that the player is not taking part or that the movie did not open.
    if (tex == 0) continue;
    // A lone player throws from the middle; two share the screen.
    int32_t left = p == 0 ? -40 : 430, launch = p == 0 ? 165 : 470;
    // Shared play has flag value 4, which matches neither lone case, so it keeps the two-player
    // positions; create opens both movies for it.
    if (flags == 1 && p == 0) {
      left = 165;
      launch = 370;
    } else if (flags == 2 && p == 1) {
      left = 220;
      launch = 260;
    }
    const uint32_t m = movie(obj, p);
    const uint32_t frame_at = obj + so::kThrowFrame + 4 * p;
    const int32_t frame = RS32(frame_at);
    if (frame != 0) {
      const uint32_t time_at = obj + so::kAnimTime + 4 * p;
      const float time = RF32(time_at) + dt;
      WF32(time_at, time);
      int32_t n = fctiwz(c, time * RF32(m + mr::kFrameRate));
      // Running past the last frame returns to 0, which ends the throw. The unsigned comparison
      // sends a negative frame number there too.
      if (uint32_t(n) >= R32(m + mr::kFrameCount)) n = 0;
      if (n != frame) {
        sys::texture_attach_movie_checked(c, tex, m, uint32_t(n), 0);
        // Tests for crossing frame 16, not for being on it, so a slow step from 15 to 18 still
        // launches, and launches once. The aim and duration used are those stored when the trigger
        // was accepted.
        if (n >= 16 && frame < 16) {
          c->r[9] = obj;  // the launch takes the stage object there
          stages::stage9_item_add(c, int32_t(p), launch, 425, RS32(obj + so::kAimX + 4 * p),
                                  RS32(obj + so::kAimY + 4 * p),
                                  RF32(obj + so::kThrowDuration + 4 * p));
        }
        // The cue belongs to frame 14, ahead of the launch; a step from 13 to 16 gives both at
        // once.
        if (n >= 14 && frame < 14) sound::sound_play_cue(c, kStage9Bank, kCueStage9Throw);
        W32(frame_at, uint32_t(n));
      }
    }
    GuestFrame fr(c, 16);
    W32(fr.at(0), R16(m + mr::kHeight));
    W32(fr.at(4), 255);
    W32(fr.at(8), 0);
    draw2d::quad2d_add_colour(c, left, 160, 240, 300, int32_t(tex), 0, 0, R16(m + mr::kWidth),
                              K(kImgS9Zero));
  }
}

// Writes the score, the landed bonus and the total into the shared results record, then loads the
// display. It also adds the bonus to the object's scores, so a second call would pay it twice.
GUEST_FN(8007BC0C, 372, stages::stage9_fill_results) {
  const uint32_t obj = R32(kStage9Object);
  namespace rw = stages::stage_setup_row;
  // Clears old results. Row 2 is never filled but is counted among the four rows, so it stays
  // blank between the bonus and the total.
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  const auto line = [](uint32_t n) { return kStageSetupRecord + n * rw::kSize; };
  crt::strcpy(c, line(0) + rw::kLabel, kStage9LabelPoints);
  // These are the points before the bonus. With a score of 300 and four throws landed, row 0 shows
  // 300, row 1 shows 200 and row 3 shows 500.
  W32(line(0) + rw::kP0Points, R32(obj + so::kScore));
  W32(line(0) + rw::kP1Points, R32(obj + so::kScore + 4));
  crt::strcpy(c, line(1) + rw::kLabel, kStage9LabelLanded);
  W32(line(1) + rw::kUnitPoints, 50);
  const uint32_t cols[] = {rw::kP0Count, rw::kP1Count}, pts[] = {rw::kP0Points, rw::kP1Points};
  for (uint32_t p = 0; p < 2; ++p) {
    const int32_t n = int32_t(R16(obj + so::kLandedCount + 2 * p));
    W32(line(1) + cols[p], uint32_t(n));
    W32(line(1) + pts[p], uint32_t(50 * n));
    add_s32(obj + so::kScore + 4 * p, 50 * n);
  }
  crt::strcpy(c, line(3) + rw::kLabel, kStage9LabelTotal);
  W32(line(3) + rw::kP0Points, R32(obj + so::kScore));
  W32(line(3) + rw::kP1Points, R32(obj + so::kScore + 4));
  W8(kResultRowCount, 4);
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  // Bits 1 and 4 both select the first player's column, as shared play keeps its score there; bit
  // 2 selects the second.
  c->r[3] = uint32_t(stages::stage_setup_object_load(c, flags & 5, flags & 2, 0));
}

GUEST_FN(8007BD80, 896, stages::stage9_create) {
  // An object that already exists is kept as it is, and only the running flag is set again.
  if (R32(kStage9Object) == 0) {
    // The pointer is stored before the object is filled; the update is not called until the
    // job has ended.
    const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage9Category);
    W32(kStage9Object, obj);
    // If the allocation fails the stage is still marked as running, and stage9_update then reports
    // it over at once because there is no object.
    if (obj != 0) {
      crt::memset(c, obj, 0, so::kSize);
      sys::wait_idle_frames(c, 1);
      effects::effect_lists_configure(c, 7);
      sys::wait_idle_frames(c, 1);
      namespace pr = play::player_record;
      const uint32_t p0 = play::player(0), p1 = play::player(1);
      uint8_t flags = 0;
      // Partner mode replaces the two player bits with 4. Otherwise bit 0 and bit 1 are set for
      // players in state 1, so two of them give 3.
      if (R8(p0 + pr::kPartnerMode) != 0)
        flags = 4;
      else
        flags =
            uint8_t((RS32(p0 + pr::kState) == 1 ? 1 : 0) | (RS32(p1 + pr::kState) == 1 ? 2 : 0));
      W8(obj + so::kPlayerFlags, flags);
      for (uint32_t i = 0; i < kStage9Rows; ++i) W32(row_of(obj, i) + sr::kParams, params_entry(i));
      // Needed after the memset: an owner of 0 would mean a throw of player 0 in flight, not a
      // free record.
      for (uint32_t j = 0; j < kStage9Throws; ++j) W8(throw_of(obj, j) + th::kOwner, 0xFF);
      sys::wait_idle_frames(c, 1);
      const uint32_t files[] = {kStage9NameMovie0, kStage9NameMovie1};
      const uint32_t names[] = {kStage9NameMovieTexture0, kStage9NameMovieTexture1};
      for (uint32_t p = 0; p < 2; ++p) {
        // Shared play loads both movies; otherwise only those of the players taking part.
        if ((flags & ((1u << p) | 4u)) == 0) continue;
        const int8_t opened = sys::build_resource_path(c, files[p], movie(obj, p), 3);
        sys::wait_idle_frames(c, 1);
        // A movie that did not open leaves its texture handle at 0, and stage9_update then ignores
        // that player's trigger.
        if (opened != 1) continue;
        c->r[5] = p;  // the movie texture is made for this player's stream
        const int32_t tex = draw2d::texture_load_alt(c, names[p], movie(obj, p));
        W32(obj + so::kMovieTexture + 4 * p, uint32_t(tex));
        if (tex != 0) sys::texture_attach_movie_checked(c, uint32_t(tex), movie(obj, p), 0, 0);
      }
      sys::wait_idle_frames(c, 1);
      const uint32_t name =
          RS32(play::kConditionWord) > 1 ? kStage9NameTextureB : kStage9NameTexture;
      W32(obj + so::kTexture, uint32_t(draw2d::texture_load(c, name, 3, 0, -1)));
      WF32(obj + so::kTimeLeft, K(kImgS9TimeStart));
      sound::sound_play_cue(c, kStage9Bank, kCueStage9Start);
      sys::wait_idle_frames(c, 1);
    }
  }
  // Set last, after the loading and its waits.
  W8(scenes::kStageRunning, 1);
}

// Runs one frame and returns 1 in r3 when the stage is over. The order matters: throws move first,
// rows and throws are drawn from back to front, the throw movies may launch new objects, and only
// then are the triggers read. An object launched in this frame therefore first moves in the next
// one.
GUEST_FN(8007C100, 1408, stages::stage9_update) {
  const float step_in = float(c->f[1][0]);
  const uint32_t obj = R32(kStage9Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  effects::particle_system_update(c, 0, step_in);
  // The cap applies to the stage's own movement and countdown; the particles above receive the
  // full step.
  const float step = step_in < K(kImgS9MaxStep) ? step_in : K(kImgS9MaxStep);
  const float zero = K(kImgS9Zero), period = K(kImgS9WavePeriod);
  const float old = RF32(obj + so::kTimeLeft);
  float left = old - step;
  WF32(obj + so::kTimeLeft, left);
  // A wave of new figures each time the countdown passes into its next whole unit.
  const int32_t old_units = fctiwz(c, old / period), new_units = fctiwz(c, left / period);
  if (old_units != new_units && left > zero)
    for (uint32_t i = 0; i < kStage9Rows; ++i)
      stages::stage9_marker_spawn(c, uint8_t(i), uint8_t(i & 1), new_units == 0 ? 1 : 0);
  // The countdown waits at the zero line while thrown objects are in the air.
  if ((stages::stage9_throws_update(c, step) & 0xFF) != 0 && RF32(obj + so::kTimeLeft) < zero)
    WF32(obj + so::kTimeLeft, zero);
  // Rows back to front, each after the thrown objects between it and the row behind it.
  const auto ground = [&](uint32_t i) {
    return RS32(R32(row_of(obj, i) + sr::kParams) + pa::kGroundY);
  };
  const auto layer = [](uint32_t i) { return R8(params_entry(i) + pa::kLayer); };
  stages::stage9_throws_draw_band(c, 0, RS32(params_entry(0) + pa::kBandTop), layer(0));
  for (uint32_t i = 0; i < kStage9Rows; ++i) {
    // Covers the ground between the previous row's line and this one's, using the previous row's
    // layer. It must come before this row's update for the throws to lie behind the row.
    stages::stage9_throws_draw_band(c, i == 0 ? 0 : ground(i - 1), ground(i),
                                    layer(i == 0 ? 0 : i - 1));
    draw2d::overlay2d_draw(c);
    stages::stage9_row_update(c, row_of(obj, i), step);
  }
  stages::stage9_throws_draw_band(c, RS32(params_entry(6) + pa::kGroundY),
                                  RS32(flow::kViewHeightPx), layer(6));
  stages::stage9_throw_anims_update(c, step);
  // Read again because the countdown may have been put back to zero after the first subtraction.
  left = RF32(obj + so::kTimeLeft);
  namespace ar = video::aim_record;
  for (uint32_t p = 0; p < 2; ++p) {
    const int32_t frame = RS32(obj + so::kThrowFrame + 4 * p);
    const uint32_t aim = video::aim(p);
    // A new throw is accepted when the movie is idle or has passed its launch at frame 16, so the
    // rest of the movie can be cut short, but a throw not yet launched cannot.
    if (R32(obj + so::kMovieTexture + 4 * p) == 0 || (frame != 0 && frame < 16) || !(left > zero) ||
        RS32(aim + ar::kTrigger) != 1)
      continue;
    const int32_t x = RS32(aim + ar::kX);
    const uint32_t n = aimed_row(RS32(aim + ar::kY));
    W32(obj + so::kThrowFrame + 4 * p, 1);
    // Starts the clock at one frame's time so that it agrees with the frame number 1 set above.
    WF32(obj + so::kAnimTime + 4 * p, RF32(movie(obj, p) + mr::kFrameTime));
    W32(obj + so::kAimX + 4 * p, uint32_t(x));
    // The target y is the aimed row's ground line, not the y that was aimed at; only x is taken as
    // it is.
    W32(obj + so::kAimY + 4 * p, R32(params_entry(n) + pa::kGroundY));
    WF32(obj + so::kThrowDuration + 4 * p, RF32(params_entry(n) + pa::kFlightTime));
    stages::stage9_ring_add(c, row_of(obj, n), x, p == 0 ? 0xFFFF0000u : 0xFF0000FFu);
  }
  const float width = RF32(flow::kViewWidth), height = RF32(flow::kViewHeight);
  draw2d::screen_quad_add(c, 0xFF000000u, 0xFF000000u, zero, K(kImgS9Quad0Top), width,
                          K(kImgS9Quad0Height));
  // The constant named for the splash life serves as this quad's height, so changing it also
  // changes the quad.
  draw2d::screen_quad_add(c, 0x00000000u, 0xFF000000u, zero, K(kImgS9Quad1Top), width,
                          K(kImgS9SplashLife));
  // The caller has to stop after a return of 1: the countdown stays below the limit, and another
  // call would fill the results and add the bonus again.
  if (left < K(kImgS9End)) {
    stages::stage9_fill_results(c);
    c->r[3] = 1;
    return;
  }
  const float y = K(kImgS9TextY) * height, one = K(kImgS9One);
  const auto number = [&](uint32_t colour, int32_t value, float x) {
    text::screen_printf(c, 4, colour, 1, kStage9FmtNumber, x, y, one, zero, uint32_t(value));
  };
  // The fraction is dropped, so 12.7 is shown as 12, and the number disappears once the countdown
  // reaches zero.
  if (left > zero) number(0xFFFFFFFFu, fctiwz(c, left), K(kImgS9Centre) * width);
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  if ((flags & 5) != 0) number(0xFFFF0000u, RS32(obj + so::kScore), K(kImgS9Score0X) * width);
  if ((flags & 2) != 0) number(0xFF0000FFu, RS32(obj + so::kScore + 4), K(kImgS9Score1X) * width);
  c->r[3] = 0;
}

// Releases the textures and movies, pays the scores out and frees the object. The scores are read
// from the object, so they must be paid before it is freed, and they include the landed bonus if
// stage9_fill_results has run.
GUEST_FN(8007C680, 284, stages::stage9_destroy) {
  const uint32_t obj = R32(kStage9Object);
  if (obj != 0) {
    const int32_t tex = RS32(obj + so::kTexture);
    if (tex != 0) draw2d::texture_release(c, tex);
    for (uint32_t p = 0; p < 2; ++p) {
      draw2d::texture_release(c, RS32(obj + so::kMovieTexture + 4 * p));
      // The movie record is closed only after the texture it was attached to has been released.
      if (R32(movie(obj, p) + mr::kOpen) != 0) sys::object_call_hook(c, movie(obj, p));
    }
    const uint8_t flags = R8(obj + so::kPlayerFlags);
    if ((flags & 5) != 0) play::player_add_score(c, 0, RS32(obj + so::kScore), 0);
    if ((flags & 2) != 0) play::player_add_score(c, 1, RS32(obj + so::kScore + 4), 0);
    effects::effect_lists_configure(c, 0);
    sys::mem_free(c, obj, kStage9Category);
    // With the pointer at 0, a later update reports the stage over and a later create builds a new
    // object.
    W32(kStage9Object, 0);
  }
  // Cleared even when there was no object, matching create, which sets it in either case.
  W8(scenes::kStageRunning, 0);
}

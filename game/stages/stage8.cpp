// Stage 8: the create and destroy jobs, the runner paths, the shot test, the hit marks, the
// screen layers, the background sequencer with its wave planner, the panel movie, the HUD, the
// update root and the results filler.
#include "game/stages/stage8.h"

#include <utility>

#include "game/behaviours/reaction_data.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/attract.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_list.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage8_object;
namespace ru = stages::stage8_runner;
namespace mk = stages::stage8_mark;
namespace pt = stages::stage8_point;
namespace md = sys::media_record;
namespace st = stages::stage8_state;

namespace {
// Runners and hit marks are fixed arrays inside the stage object. The index is not checked, so
// callers keep i below kStage8Runners and k below kStage8Marks.
uint32_t runner(uint32_t obj, uint32_t i) { return obj + so::kRunners + i * ru::kSize; }
uint32_t mark(uint32_t obj, uint32_t k) { return obj + so::kHitMarks + k * mk::kSize; }
// The path table sits at a fixed address outside the stage object, so the directions and lengths
// that prepare_paths writes into it outlast stage8_destroy.
uint32_t point(uint32_t path, uint32_t k) {
  return kStage8PathTable + path * kStage8PathSize + k * pt::kSize;
}
// A plan row holds one float per path: how long the runner on that path takes to cross it. Zero
// means that the wave sends no runner there.
uint32_t plan(uint32_t obj, uint32_t row, uint32_t path) {
  return obj + so::kWavePlan + row * so::kWaveRowSize + 4 * path;
}
// The returned voice is kept by callers that must stop the sound later, such as a runner's kVoice
// or kEscapeVoice; the others drop it.
uint32_t cue(Ctx* c, uint32_t name) { return sound::sound_play_cue(c, kStage8Bank, name); }
// Yields 0 to 32767. Callers either take a remainder for a whole number or multiply by
// kImgS8RandScale for a fraction.
uint32_t rnd(Ctx* c) { return uint32_t(crt::rand(c) & 0x7FFF); }
void add_s32(uint32_t at, int32_t v) { W32(at, uint32_t(RS32(at) + v)); }
void put3(uint32_t at, float x, float y, float z) {
  WF32(at, x);
  WF32(at + 4, y);
  WF32(at + 8, z);
}

// quad2d_add_colour with its source height, grey level and flag in the outgoing stack words.
void grey_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx,
               int32_t sy, int32_t sw, int32_t sh, uint32_t grey, uint32_t flag, float angle) {
  // The frame has to stay open across the call, because the callee reads these three words from
  // the guest stack.
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(sh));
  W32(fr.at(4), grey);
  W32(fr.at(8), flag);
  draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(tex), sx, sy, sw, angle);
}
// quad2d_add with a colour word.
void colour_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx,
                 int32_t sy, int32_t sw, int32_t sh, uint32_t colour, uint32_t flag) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(sh));
  W32(fr.at(4), colour);
  W32(fr.at(8), flag);
  draw2d::quad2d_add(c, x, y, w, h, int32_t(tex), sx, sy, sw, K(kImgS8Zero));
}

// The smallest power of two, from 1, not below the record's picture height.
uint32_t texture_rows(uint32_t record) {
  // A height of 200 doubles n up to 256, a height of 256 stays at 256, and a height of 0 gives 1.
  uint32_t n = 1;
  while (n < R16(record + md::kHeight)) n <<= 1;
  return n;
}
// texture_load_alt of a movie record; the guest hands the power of two in r5 as well.
uint32_t movie_texture(Ctx* c, uint32_t name, uint32_t record) {
  // The height comes out of the record, so the record has to be opened before this is called.
  c->r[5] = texture_rows(record);
  return uint32_t(draw2d::texture_load_alt(c, name, record));
}

// Directions, segment lengths and total length of each path; the point where a path ends gets
// the length 0.
void prepare_paths(Ctx* c) {
  const float zero = K(kImgS8Zero);
  for (uint32_t p = 0; p < kStage8Paths; ++p) {
    float total = zero;
    uint32_t i = 0;
    for (; i < kStage8PathPoints - 1; ++i) {
      const uint32_t a = point(p, i), b = point(p, i + 1);
      // A later point at exactly (0, 0) ends the path, so no path can pass through the screen
      // origin after its first point.
      if (RF32(b + pt::kX) == zero && RF32(b + pt::kY) == zero) break;
      const float dx = RF32(b + pt::kX) - RF32(a + pt::kX);
      const float dy = RF32(b + pt::kY) - RF32(a + pt::kY);
      const float s = dx * dx + dy * dy;
      // s divided by its own root is the root again. With dx 3 and dy 4, s is 25, len is 5 and the
      // direction becomes 0.6, 0.8.
      const float len = s / float(crt::square_root(c, double(s)));
      WF32(a + pt::kDirX, dx / len);
      WF32(a + pt::kDirY, dy / len);
      WF32(a + pt::kLength, len);
      total = total + len;
      irq_check(c);
    }
    WF32(kStage8PathLengths + 4 * p, total);
    // stage8_path_point stops its walk on this zero. If the loop ran through without a break, i is
    // the last point of the row, which gets the zero as well.
    WF32(point(p, i) + pt::kLength, zero);
  }
}

// Fills a freshly allocated stage object. The order matters: the memset wipes everything, so the
// non-zero defaults follow it, and the movie textures are sized from records that must have been
// opened first. The idle frames between the loads spread the work over several frames.
void build(Ctx* c, uint32_t obj) {
  const float zero = K(kImgS8Zero);
  crt::memset(c, obj, 0, so::kSize);
  W32(obj + so::kLayerTexture, uint32_t(draw2d::texture_load(c, kStage8NameLayer, 2, 0, 1)));
  sys::wait_idle_frames(c, 1);
  W32(obj + so::kSpriteTexture, uint32_t(draw2d::texture_load(c, kStage8NameSprite, 3, 0, -1)));
  sys::wait_idle_frames(c, 1);
  // No real frame has the number -1, so the first Panel::attach cannot be skipped as already
  // shown.
  W32(obj + so::kPanelFrame, uint32_t(-1));
  WF32(obj + so::kStageTimer, K(kImgS8StageTime));
  // Starts in phase 2, the one that sends out waves. The wave counter is 0 after the memset, so
  // the first pass over the release point makes a new plan.
  W8(obj + so::kSequencePhase, 2);
  // The table outlives the object, so the first segment's length tells whether an earlier stage
  // start has already prepared it.
  if (RF32(point(0, 0) + pt::kLength) == zero) prepare_paths(c);
  // The memset left every time at 0, which would count as a runner at the start of its path; a
  // negative time marks a free slot.
  for (uint32_t i = 0; i < kStage8Runners; ++i) WF32(runner(obj, i) + ru::kTime, K(kImgS8Free));
  sys::wait_idle_frames(c, 1);
  namespace pr = play::player_record;
  const uint32_t p0 = play::player(0), p1 = play::player(1);
  // Bit 0 means that player 0 takes part and bit 1 that player 1 does. The value 4 stands alone
  // for partner mode, where both players feed counter 0. Scoring, HUD, wave planning and the final
  // payout all read this byte.
  uint8_t flags = 4;
  if (R8(p0 + pr::kPartnerMode) == 0)
    flags = uint8_t((RS32(p0 + pr::kState) == 1 ? 1 : 0) | (RS32(p1 + pr::kState) == 1 ? 2 : 0));
  W8(obj + so::kPlayerFlags, flags);
  draw2d::overlay_list_clear(c);
  draw2d::overlay_list_set_float(c, zero, 20);
  const uint32_t name5 =
      RS32(scenes::kStageLevelLimit) < 4 ? kStage8NameRecord5 : kStage8NameRecord5Finale;
  // Record 1 sizes the movie texture and record 4 the panel texture below, so both have to be open
  // before movie_texture runs.
  const std::pair<uint32_t, uint32_t> opens[] = {{1, kStage8NameRecord1}, {0, kStage8NameRecord0},
                                                 {2, kStage8NameRecord2}, {3, kStage8NameRecord3},
                                                 {4, kStage8NameRecord4}, {5, name5}};
  for (auto [i, name] : opens) sys::build_resource_path(c, name, stage8_record(obj, i), 3);
  const uint32_t movie = movie_texture(c, kStage8NameMovie, stage8_record(obj, 1));
  W32(obj + so::kMovieTexture, movie);
  // Attaches frame 0 of record 2, which is the record of phase 2. That agrees with the zeroed
  // kShownFrame, so the sequencer need not attach frame 0 again.
  sys::texture_attach_movie_checked(c, movie, stage8_record(obj, 2), 0, 0);
  sys::wait_idle_frames(c, 1);
  W32(obj + so::kPanelTexture, movie_texture(c, kStage8NamePanel, stage8_record(obj, 4)));
  // panel_play and root_play treat an escape time below one as a fresh escape, so the clock is
  // seeded with an idle value instead of the memset's 0.
  WF32(obj + so::kEscapeTime, K(kImgS8EscapeIdle));
  sys::wait_idle_frames(c, 1);
  cue(c, kCueStage8Start);
}
}  // namespace

// Does nothing to an object that already exists. The running flag is set in every case, even when
// the allocation fails; the other jobs then see a null object and return early.
GUEST_FN(80075370, 1316, stages::stage8_create) {
  if (R32(kStage8Object) == 0) {
    const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage8Category);
    W32(kStage8Object, obj);
    if (obj != 0) build(c, obj);
  }
  W8(scenes::kStageRunning, 1);
}

// The walk stops at the path's last point (the first with no segment, or the twelfth): the
// next path's points follow it in the table. A position at or past the end gives that point
// with the direction of the last segment.
GUEST_FN(80075894, 324, stages::stage8_path_point) {
  const uint32_t path = c->r[3] & 0xFF;
  const uint32_t ox = c->r[4], oy = c->r[5], odx = c->r[6], ody = c->r[7];
  const float u = float(c->f[1][0]);
  const float zero = K(kImgS8Zero);
  // On a bad argument the outputs are left untouched, so a caller that reads them regardless must
  // set them first, as stage8_runners_update does with its direction pair.
  if (path >= kStage8Paths || ox == 0 || oy == 0 || u < zero || u > K(kImgS8One)) return;
  // Turns the fraction into a distance and walks it off segment by segment. With segments of 30
  // and 50, u = 0.5 gives d = 40; the first segment takes 30 and the point lies 10 into the
  // second.
  float d = u * RF32(kStage8PathLengths + 4 * path);
  uint32_t k = 0;
  // The index test comes first so that the length of the twelfth point is not what decides the end
  // of a full row.
  const auto at_end = [&] {
    return k == kStage8PathPoints - 1 || RF32(point(path, k) + pt::kLength) == zero;
  };
  while (!at_end() && !(d < RF32(point(path, k) + pt::kLength))) {
    d = d - RF32(point(path, k) + pt::kLength);
    ++k;
    irq_check(c);
  }
  const uint32_t p = point(path, k);
  if (at_end()) {
    // The end point has no direction of its own, so the one of the segment leading to it is used.
    // A path with a single point has no such segment and falls back to its own entry.
    const uint32_t dir = k > 0 ? point(path, k - 1) : p;
    WF32(ox, RF32(p + pt::kX));
    WF32(oy, RF32(p + pt::kY));
    if (odx != 0) WF32(odx, RF32(dir + pt::kDirX));
    if (ody != 0) WF32(ody, RF32(dir + pt::kDirY));
    return;
  }
  WF32(ox, RF32(p + pt::kX) + d * RF32(p + pt::kDirX));
  WF32(oy, RF32(p + pt::kY) + d * RF32(p + pt::kDirY));
  if (odx != 0) WF32(odx, RF32(p + pt::kDirX));
  if (ody != 0) WF32(ody, RF32(p + pt::kDirY));
}

// Advances every live runner by dt, turns its elapsed share of the duration into a place on its
// path and leaves a particle trail there. A runner that reaches its duration has escaped: its slot
// is freed, and during play the escape is counted and announced to the panel and the sequencer.
GUEST_FN(800759D8, 644, stages::stage8_runners_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) return;
  const float zero = K(kImgS8Zero);
  // The count is rebuilt on every call. The sequencer runs earlier in the frame, so it works with
  // the count from the previous one.
  W8(obj + so::kLiveRunners, 0);
  GuestFrame fr(c, 32);
  const uint32_t pos = fr.at(0), dir = fr.at(12), dxy = fr.at(24);
  for (uint32_t i = 0; i < kStage8Runners; ++i) {
    const uint32_t r = runner(obj, i);
    if (RF32(r + ru::kTime) < zero) continue;
    const float t = RF32(r + ru::kTime) + dt;
    WF32(r + ru::kTime, t);
    const float duration = RF32(r + ru::kDuration);
    if (!(t < duration)) {
      // Outside play a runner that arrives is only removed, so the result cannot change once the
      // round has been decided.
      if (R8(obj + so::kState) == st::kPlay) {
        const uint8_t n = uint8_t(R8(obj + so::kEscapedCount) + 1);
        W8(obj + so::kEscapedCount, n);
        // Only one escape voice is tracked, so the old one is stopped before its handle is
        // overwritten.
        sound::sound_stop(c, R32(obj + so::kEscapeVoice));
        W32(obj + so::kEscapeVoice, cue(c, kCueStage8Escape));
        // Restarting this clock at zero is what sets off the disturbed panel in panel_play and the
        // flickering layers in root_play.
        WF32(obj + so::kEscapeTime, zero);
        // Once enough runners have escaped the round is lost, so a longer remaining time is cut to
        // the clamp. A timer already below it is not raised.
        if (n >= kStage8EscapesToFail && RF32(obj + so::kStageTimer) > K(kImgS8TimerClamp))
          WF32(obj + so::kStageTimer, K(kImgS8TimerClamp));
        // The sequencer picks this flag up at the end of its current animation and switches to
        // phase 0.
        W8(obj + so::kEscapeFlag, 1);
      }
      sound::sound_stop(c, R32(r + ru::kVoice));
      cue(c, kCueStage8RunnerEnd);
      WF32(r + ru::kTime, K(kImgS8Free));
      continue;
    }
    // Only runners that stay on their path are counted; one that has just escaped left through the
    // continue above.
    W8(obj + so::kLiveRunners, uint8_t(R8(obj + so::kLiveRunners) + 1));
    const bool reverse = int8_t(R8(r + ru::kReverse)) != 0;
    float u = t / duration;
    // A reversed runner walks the same path from its end: at a quarter of its duration u is 0.75.
    // The direction is flipped further down to match.
    if (reverse) u = K(kImgS8One) - u;
    WF32(dxy, zero);
    WF32(dxy + 4, zero);
    stages::stage8_path_point(c, R8(r + ru::kPath), r + ru::kX, r + ru::kY, dxy, dxy + 4, u);
    float dx = RF32(dxy), dy = RF32(dxy + 4);
    if (reverse) {
      // The free marker doubles as the factor that turns the direction round, so changing that
      // constant would also alter reversed trails.
      dx = dx * K(kImgS8Free);
      dy = dy * K(kImgS8Free);
    }
    put3(pos, RF32(r + ru::kX), RF32(r + ru::kY), K(kImgS8RunnerZ));
    put3(dir, dx, dy, zero);
    for (int32_t kind : {26, 25})
      effects::particle_spawn_cone_default(c, kind, 1, pos, dir, 1, K(kImgS8TrailSpeed),
                                           K(kImgS8TrailAngle));
    // Only the depth changes for the last effect; x and y in the scratch position are still the
    // runner's.
    WF32(pos + 8, K(kImgS8Mid));
    effects::particle_spawn_cone_default(c, 2, 1, pos, dir, 1, K(kImgS8One), K(kImgS8GlowAngle));
  }
}

namespace {
// Everything a hit on runner record `r` causes; the scoring for a player up to 2.
void runner_hit(Ctx* c, uint32_t obj, uint32_t r, int32_t rx, int32_t ry, uint32_t player) {
  GuestFrame fr(c, 16);
  const uint32_t p = fr.at(0);
  put3(p, RF32(r + ru::kX), RF32(r + ru::kY), K(kImgS8HitZ));
  effects::particle_spawn_cone(c, 2, 1, p, math::kImgCameraAimUp, 15, K(kImgS8ProbeRadius),
                               K(kImgS8ConeMin), K(kImgS8ConeMax));
  effects::particle_spawn_cone_default(c, 20, 1, p, behaviours::kImgReactionAxis, 15, K(kImgS8One),
                                       K(kImgS8TrailAngle));
  sound::sound_stop(c, R32(r + ru::kVoice));
  for (uint32_t k = 0; k < kStage8Marks; ++k) {
    const uint32_t m = mark(obj, k);
    // A mark is free once its timer is no longer above zero. If all marks are busy, neither a mark
    // nor the hit cue appears, but the runner is still removed and scored.
    if (RF32(m + mk::kTimer) > K(kImgS8Zero)) continue;
    W32(m + mk::kX, uint32_t(rx));
    W32(m + mk::kY, uint32_t(ry));
    WF32(m + mk::kTimer, K(kImgS8Mid));
    cue(c, kCueStage8Hit);
    break;
  }
  WF32(r + ru::kTime, K(kImgS8Free));
  if (player > 2) return;
  // Counter 1 is used only by player 1 outside partner mode. With flags 4 the hits of both players
  // land in counter 0; with flags 3 each player has their own.
  const uint32_t who = (R8(obj + so::kPlayerFlags) & 4) == 0 && player == 1 ? 1 : 0;
  // These 250 points per hit must agree with the 250 that stage8_fill_results shows on the hits
  // row.
  add_s32(obj + so::kPoints + 4 * who, 250);
  add_s32(obj + so::kHits + 4 * who, 1);
}
}  // namespace

// Tests the aimed point and then offsets from it, up to 17 probes, and stops after the first probe
// that touches a runner. Returns 1 in r3 for a hit and 0 otherwise. A player number above 2
// removes runners without scoring or adding an overlay entry.
GUEST_FN(80075C5C, 792, stages::stage8_shot_test) {
  const uint32_t player = c->r[3] & 0xFF;
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) {
    c->r[3] = 0;
    return;
  }
  GuestFrame fr(c, 8);
  const uint32_t psx = fr.at(0), psy = fr.at(4);
  bool hit = false;
  int32_t sx = x, sy = y;
  for (uint32_t i = 0; i <= 16 && !hit; ++i) {
    video::point_offset_by_direction(c, x, y, i, psx, psy, K(kImgS8ProbeRadius));
    sx = RS32(psx);
    sy = RS32(psy);
    // This loop does not stop at a hit, so one probe can take several overlapping runners. That is
    // why hits can outnumber shots in the accuracy bonus.
    for (uint32_t j = 0; j < kStage8Runners; ++j) {
      const uint32_t r = runner(obj, j);
      if (RF32(r + ru::kTime) < K(kImgS8Zero)) continue;
      const int32_t rx = fctiwz(c, RF32(r + ru::kX)), ry = fctiwz(c, RF32(r + ru::kY));
      // The box reaches 15 pixels to each side, edges included. For a runner at x = 100, probes
      // from 85 to 115 count.
      if (sx < rx - 15 || sx > rx + 15 || sy < ry - 15 || sy > ry + 15) continue;
      hit = true;
      runner_hit(c, obj, r, rx, ry, player);
    }
    irq_check(c);
  }
  if (player <= 2) {
    // On a hit the overlay goes to the probe that touched the runner, on a miss to the point aimed
    // at.
    if (hit)
      draw2d::overlay_list_add(c, sx, sy, player);
    else
      draw2d::overlay_list_add(c, x, y, player);
  }
  c->r[3] = hit ? 1 : 0;
}

// Takes the first free slot. When all runners are in use, or the stage has left play, the request
// is dropped without a sign to the caller.
GUEST_FN(80075F74, 236, stages::stage8_spawn_runner) {
  const uint32_t path = c->r[3] & 0xFF, reverse = c->r[4] & 0xFF;
  const float duration = float(c->f[1][0]);
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0 || R8(obj + so::kState) != st::kPlay) return;
  for (uint32_t i = 0; i < kStage8Runners; ++i) {
    const uint32_t r = runner(obj, i);
    if (!(RF32(r + ru::kTime) < K(kImgS8Zero))) continue;
    // Zero is no longer negative, so this write is what makes the slot live. Position is filled in
    // by the next stage8_runners_update.
    WF32(r + ru::kTime, K(kImgS8Zero));
    WF32(r + ru::kDuration, duration);
    W8(r + ru::kPath, uint8_t(path));
    W8(r + ru::kReverse, uint8_t(reverse));
    // The handle is kept because this voice is stopped when the runner is hit or escapes.
    W32(r + ru::kVoice, cue(c, kCueStage8Spawn));
    return;
  }
}

GUEST_FN(80076060, 484, stages::stage8_hit_marks_draw) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) return;
  const float zero = K(kImgS8Zero);
  for (uint32_t k = 0; k < kStage8Marks; ++k) {
    const uint32_t m = mark(obj, k);
    float t = RF32(m + mk::kTimer);
    if (!(t > zero)) continue;
    // A mark whose time runs out in this frame is set to exactly zero and not drawn, which frees
    // it for runner_hit.
    if (!(dt < t)) {
      WF32(m + mk::kTimer, zero);
      continue;
    }
    t = t - dt;
    WF32(m + mk::kTimer, t);
    // A new random angle is drawn each frame, so the mark jitters instead of turning steadily.
    const float angle = float(rnd(c)) * K(kImgS8RandScale) * K(kImgS8MarkSpin);
    int32_t b = 255, s = 50;
    // Above the fade limit the mark keeps brightness 255 and half size 50, a quad of 100 by 100.
    // Below it both shrink in proportion to the time left.
    if (!(t > K(kImgS8MarkFade))) {
      const float v = t * K(kImgS8MarkScale);
      b = fctiwz(c, v * K(kImgS8Level));
      s = fctiwz(c, v * K(kImgS8MarkSize));
    }
    const int32_t x = RS32(m + mk::kX), y = RS32(m + mk::kY);
    for (int n = 0; n < 2; ++n)
      grey_quad(c, x - s, y - s, 2 * s, 2 * s, R32(obj + so::kSpriteTexture), 0, 128, 64, 64,
                uint32_t(b), 1, angle);
  }
}

// Draws the full-screen layer at grey level b and the panel area at level pb, each with an
// optional flickering copy on top. The four inputs are cut to bytes.
GUEST_FN(80076244, 796, stages::stage8_layers_draw) {
  const uint32_t b = c->r[3] & 0xFF, flicker = c->r[4] & 0xFF;
  const uint32_t pb = c->r[5] & 0xFF, panel_flicker = c->r[6] & 0xFF;
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) return;
  // Set by finale, which runs after the layers in the frame, so the new picture shows from the
  // next frame on. The old texture is released before the new one is loaded.
  if (R8(obj + so::kReloadLayer) != 0) {
    draw2d::texture_release(c, int32_t(R32(obj + so::kLayerTexture)));
    W32(obj + so::kLayerTexture,
        uint32_t(draw2d::texture_load(c, kStage8NameLayerReload, 0, 0, 1)));
    W8(obj + so::kReloadLayer, 0);
  }
  const uint32_t tex = R32(obj + so::kLayerTexture);
  // The multiplication copies the level into the three low bytes: b = 192 gives 0xFFC0C0C0.
  colour_quad(c, 0, 0, 640, 480, tex, 0, 0, 640, 480, 0xFF000000u + b * 0x010101u, 0);
  if (flicker != 0) {
    const float r = float(rnd(c));
    // The random level fills the highest and lowest bytes and half of it the two in between. With
    // m = 200 the colour is 0xC86464C8.
    const uint32_t m = uint32_t(fctiwz(c, r * K(kImgS8RandScale) * K(kImgS8Level))) & 0xFF;
    colour_quad(c, 0, 0, RS32(flow::kViewWidthPx), RS32(flow::kViewHeightPx), tex, 0, 0, 640, 480,
                m * 0x01000001u + (m / 2) * 0x00010100u, 1);
  }
  colour_quad(c, 176, 26, 285, 131, tex, 640, 0, 285, 131, 0xFF000000u + pb * 0x010101u, 1);
  if (panel_flicker != 0) {
    const float r1 = float(rnd(c));
    const uint32_t m = uint32_t(fctiwz(c, K(kImgS8Level) * (r1 * K(kImgS8RandScale)))) & 0xFF;
    const float r2 = float(rnd(c));
    const float spread = K(kImgS8FlickerBase) + K(kImgS8MarkFade) * (r2 * K(kImgS8RandScale));
    const uint32_t n = uint32_t(fctiwz(c, float(m) * spread)) & 0xFF;
    colour_quad(c, 176, 28, 285, 131, tex, 640, 0, 285, 131, m * 0x01000001u + n * 0x00010100u, 1);
  }
}

namespace {
// The animation record of a sequence phase.
uint32_t phase_record(uint32_t obj, uint8_t phase) {
  // Phases and records are numbered differently: phase 0 plays record 1, phase 1 plays record 0,
  // and any other phase plays record 2.
  return stage8_record(obj, phase == 0 ? 1 : phase == 1 ? 0 : 2);
}
int32_t frame_at(Ctx* c, uint32_t record, float t) {
  // Rounds toward zero, so a frame lasts until its full time is over. At a rate of 30, t = 0.99
  // still gives frame 29.
  return fctiwz(c, t * RF32(record + md::kFrameRate));
}
void show_frame(Ctx* c, uint32_t obj, uint32_t record, int32_t frame) {
  // Only the frame number is compared, not the record. Code that starts a new animation therefore
  // sets kShownFrame to -1 to force the attach.
  if (frame == RS32(obj + so::kShownFrame)) return;
  sys::texture_attach_movie_checked(c, R32(obj + so::kMovieTexture), record, uint32_t(frame), 0);
  W32(obj + so::kShownFrame, uint32_t(frame));
}
void animation_quad(Ctx* c, uint32_t obj, uint32_t record) {
  const int32_t w = R16(record + md::kWidth), h = R16(record + md::kHeight);
  grey_quad(c, 250, 32, w, h, R32(obj + so::kMovieTexture), 0, 0, w, h, 255, 0, K(kImgS8Zero));
}
// Releases wave `row` of the plan: one runner on each path with a duration.
void release_row(Ctx* c, uint32_t obj, uint32_t row) {
  // The counter becomes the row just sent, which is also the number of rows still waiting, since
  // rows go out from the last to the first.
  W8(obj + so::kWaveCounter, uint8_t(row));
  cue(c, kCueStage8Wave);
  for (uint32_t k = 0; k < kStage8Paths; ++k) {
    const float d = RF32(plan(obj, row, k));
    if (d > K(kImgS8Zero)) stages::stage8_spawn_runner(c, k, 0, d);
  }
}

// Runs the animation during play and failure and lets it drive the game: passing the release point
// in phase 2 sends a wave, and the end of an animation chooses the next phase from the escape
// flag, the time left and the waves still waiting.
void sequence_play(Ctx* c, uint32_t obj, uint8_t state, float dt) {
  const float zero = K(kImgS8Zero), late = K(kImgS8Late);
  const uint8_t phase = R8(obj + so::kSequencePhase);
  const float timer = RF32(obj + so::kStageTimer);
  float s = dt;
  // With no runner on screen and enough time left, the step is scaled by a factor chosen by phase.
  // Phase 0 also gets the fast factor while an escape is still pending.
  if (R8(obj + so::kLiveRunners) == 0 && timer > late)
    s = dt * K(phase == 1 ? kImgS8SlowStep : kImgS8FastStep);
  else if (phase == 0 && R8(obj + so::kEscapeFlag) != 0)
    s = dt * K(kImgS8FastStep);
  const float t = RF32(obj + so::kSequenceTimer) + s;
  WF32(obj + so::kSequenceTimer, t);
  const float release = K(kImgS8ReleasePoint);
  // Tests that the release point was crossed in this very step, so a wave goes out once per run of
  // the animation, whatever the frame rate.
  if (phase == 2 && t >= release && t - s < release) {
    // A plan of three waves sends row 2 at once and leaves the counter at 2. The next two passes
    // send rows 1 and 0, and the counter is then 0. The pass after that makes a new plan.
    const int8_t n = int8_t(R8(obj + so::kWaveCounter));
    if (n == 0)
      stages::stage8_plan_waves(c);
    else if (n >= 1 && n <= 5)
      release_row(c, obj, uint32_t(n - 1));
  }
  uint32_t rec = phase_record(obj, phase);
  int32_t frame = frame_at(c, rec, t);
  if (frame >= RS32(rec + md::kFrameCount)) {
    WF32(obj + so::kSequenceTimer, zero);
    // Forces frame 0 of the next animation to be attached, even if the same number was shown last.
    W32(obj + so::kShownFrame, uint32_t(-1));
    frame = 0;
    uint8_t next;
    // Without an escape, phase 0 or 1 leads to phase 2 while enough time is left and to phase 1
    // otherwise. Phase 2 repeats as long as waves are waiting and time allows, then gives way to
    // phase 1.
    if (R8(obj + so::kEscapeFlag) == 0 && state == st::kPlay) {
      if (phase == 0 || phase == 1)
        next = timer > late ? 2 : 1;
      else
        next = R8(obj + so::kWaveCounter) == 0 || timer < late ? 1 : 2;
      // Clearing the handle lets the phase 0 cue sound again the next time that phase is entered.
      W32(obj + so::kSequenceVoice, 0);
    } else {
      W8(obj + so::kEscapeFlag, 0);
      // An escape during phase 0 would repeat the phase, but with no runner left in play the
      // sequencer goes straight on to sending waves.
      if (phase == 0 && R8(obj + so::kLiveRunners) == 0 && state == st::kPlay) {
        next = 2;
        W32(obj + so::kSequenceVoice, 0);
      } else {
        // An escape or a failure drops the waves not yet sent, so the next release makes a new
        // plan.
        W8(obj + so::kWaveCounter, 0);
        next = 0;
        // Phase 0 can follow itself; the kept handle stops the cue from starting again on each
        // repeat.
        if (R32(obj + so::kSequenceVoice) == 0)
          W32(obj + so::kSequenceVoice, cue(c, kCueStage8Phase0));
      }
    }
    W8(obj + so::kSequencePhase, next);
    rec = phase_record(obj, next);
  }
  show_frame(c, obj, rec, frame);
  animation_quad(c, obj, rec);
}

// sequence_ending measures from zero, so the sequence timer is reset together with the state. The
// stage timer runs on, which keeps the faded grey levels steady.
void begin_ending(uint32_t obj) {
  W8(obj + so::kState, st::kEnding);
  WF32(obj + so::kSequenceTimer, K(kImgS8Zero));
}

void sequence_success(Ctx* c, uint32_t obj, float dt) {
  const uint32_t rec = phase_record(obj, R8(obj + so::kSequencePhase));
  // In the success state the stage timer counts up from zero, so this is the shortest time before
  // the ending may begin.
  const bool over = RF32(obj + so::kStageTimer) >= K(kImgS8Mid);
  // An animation that has barely begun is frozen where it is. One that is further along plays on
  // to its last frame and holds there.
  if (RS32(obj + so::kShownFrame) < 3) {
    if (over) begin_ending(obj);
    animation_quad(c, obj, rec);
    return;
  }
  const float t = RF32(obj + so::kSequenceTimer) + dt * K(kImgS8FastStep);
  WF32(obj + so::kSequenceTimer, t);
  int32_t frame = frame_at(c, rec, t);
  const int32_t count = RS32(rec + md::kFrameCount);
  if (frame >= count) {
    frame = count - 1;
    if (over) begin_ending(obj);
  }
  show_frame(c, obj, rec, frame);
  animation_quad(c, obj, rec);
}

// Plays record 2 until the split time and record 3 after it. When record 3 runs out the stage is
// finished and the results are filled, so this is the successful way out of the stage.
void sequence_ending(Ctx* c, uint32_t obj, float dt) {
  const float t = RF32(obj + so::kSequenceTimer) + dt;
  WF32(obj + so::kSequenceTimer, t);
  const float split = K(kImgS8EndingSplit);
  uint32_t rec;
  int32_t frame;
  if (t < split) {
    rec = stage8_record(obj, 2);
    frame = frame_at(c, rec, t);
    const int32_t count = RS32(rec + md::kFrameCount);
    if (frame >= count) frame = count - 1;
  } else {
    // True only in the step that crosses the split, so the cue starts once.
    if (t - dt < split) {
      sound::sound_stop(c, R32(obj + so::kEscapeVoice));
      W32(obj + so::kEscapeVoice, cue(c, kCueStage8Escape));
    }
    rec = stage8_record(obj, 3);
    frame = frame_at(c, rec, t - split);
    const int32_t count = RS32(rec + md::kFrameCount);
    if (frame >= count) {
      // The state change keeps this function from running again, which matters because
      // stage8_fill_results adds the bonuses to the points each time it is called.
      W8(obj + so::kState, st::kFinished);
      frame = count - 1;
      stages::stage8_fill_results(c);
      WF32(obj + so::kStageTimer, K(kImgS8Zero));
    }
  }
  show_frame(c, obj, rec, frame);
  animation_quad(c, obj, rec);
}
}  // namespace

// Chooses the animation step by state. The state is read once, so a change made during the step
// takes effect on the next call.
GUEST_FN(80076560, 2196, stages::stage8_update_sequencer) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) return;
  const uint8_t state = R8(obj + so::kState);
  switch (state) {
    case st::kPlay:
    case st::kFailure:
      sequence_play(c, obj, state, dt);
      break;
    case st::kSuccess:
      sequence_success(c, obj, dt);
      break;
    case st::kEnding:
      sequence_ending(c, obj, dt);
      break;
    case st::kFinished:
      // After a failure the last frame attached to the movie texture stays visible. After a
      // success nothing is drawn but the quad below.
      if (R8(obj + so::kEscapedCount) >= kStage8EscapesToFail)
        animation_quad(c, obj, stage8_record(obj, 1));
      break;
    default:
      break;
  }
  // Drawn after the animation in every state, so it lies over it.
  grey_quad(c, 178, 29, 282, 127, R32(obj + so::kSpriteTexture), 0, 0, 256, 128, 255, 0,
            K(kImgS8Zero));
}

namespace {
// Panel movie helpers: record 4's picture size sizes every panel quad.
struct Panel {
  Ctx* c;
  uint32_t obj, tex;
  int32_t w, h;
  void attach(uint32_t record, int32_t frame) const {
    // A record that is not open is skipped without changing kPanelFrame, so the attach is tried
    // again on the next call.
    if (frame == RS32(obj + so::kPanelFrame) || R32(record + md::kOpen) == 0) return;
    sys::texture_attach_movie_checked(c, tex, record, uint32_t(frame), 0);
    W32(obj + so::kPanelFrame, uint32_t(frame));
  }
  void coloured(int32_t x, int32_t y, uint32_t colour, uint32_t flag) const {
    colour_quad(c, x, y, w, h, tex, 0, 0, w, h, colour, flag);
  }
  void grey(int32_t x, int32_t y) const {
    grey_quad(c, x, y, w, h, tex, 0, 0, w, h, 255, 0, K(kImgS8Zero));
  }
};
float movie_length(uint32_t record) {
  return float(RS32(record + md::kFrameCount)) * RF32(record + md::kFrameTime);
}
uint32_t to_unsigned(Ctx* c, float v) { return crt::__cvt_fp2unsigned(c, double(v)); }

// A spark at a random solid point of the panel picture.
void spark(Ctx* c, const Panel& p, uint32_t record) {
  struct Cell {
    int32_t u, v, w, h;
  };
  static constexpr Cell kCells[3] = {{0, 224, 32, 32}, {32, 192, 32, 64}, {96, 224, 64, 32}};
  const Cell& cell = kCells[rnd(c) % 3];
  // A picture of no size has no point to put a spark on.
  if (p.w <= 0 || p.h <= 0) return;
  int32_t px = 0, py = 0;
  // Up to ten random points are tried. If none of them passes the test, the last one is used
  // anyway.
  for (int n = 0; n < 10; ++n) {
    px = int32_t(rnd(c) % uint32_t(p.w));
    py = int32_t(rnd(c) % uint32_t(p.h));
    if ((sys::resource_forward_op(c, record, uint32_t(RS32(p.obj + so::kPanelFrame)), px, py) &
         0xFF) != 0)
      break;
    irq_check(c);
  }
  // The panel picture starts at (200, 141), and half the cell is taken off to centre the spark.
  // The 64 by 32 cell at px = 10 begins at x = 200 + 10 - 32 = 178.
  grey_quad(c, 200 + px - (cell.w >> 1), 141 + py - (cell.h >> 1), cell.w, cell.h,
            R32(p.obj + so::kSpriteTexture), cell.u, cell.v, cell.w, cell.h, 255, 1, K(kImgS8Zero));
}

// Loops the panel movie and disturbs it for a while after an escape. Until kImgS8Mid the tint, the
// jumps in movie time and the sparks are at their strongest; after that they fade as e falls to
// zero, so the picture settles without a jump.
void panel_play(Ctx* c, const Panel& p, float dt) {
  const uint32_t obj = p.obj, rec = stage8_record(obj, 4);
  const float zero = K(kImgS8Zero), mid = K(kImgS8Mid), one = K(kImgS8One);
  float t = RF32(obj + so::kPanelMovieTime) + dt;
  const float et = RF32(obj + so::kEscapeTime) + dt;
  WF32(obj + so::kEscapeTime, et);
  if (!(t < movie_length(rec))) t = zero;
  WF32(obj + so::kPanelMovieTime, t);
  p.attach(rec, frame_at(c, rec, t));
  const bool disturbed = et < one;
  const float e = one - et;
  const float scale = K(kImgS8RandScale);
  uint32_t colour = 0xFFFFFFFFu;
  // The offset 2, 2 is the resting place, 198 + 2 and 139 + 2, which is the (200, 141) used in the
  // other states.
  int32_t dx = 2, dy = 2;
  if (disturbed) {
    const float r = float(rnd(c));
    uint32_t b;
    if (et > mid) {
      // As e nears zero the amount taken off vanishes and b returns to 255, the untinted colour.
      b = 255 - to_unsigned(c, r * scale * K(kImgS8DimScale) * e);
      const float r2 = float(rnd(c));
      t = t + (r2 * scale * K(kImgS8JumpScale) + K(kImgS8JumpBase)) * K(kImgS8Late) * e;
    } else {
      b = to_unsigned(c, r * scale * K(kImgS8DimLevel));
      const float r2 = float(rnd(c));
      t = t + (r2 * scale * K(kImgS8JumpScale) + K(kImgS8JumpBase));
    }
    // A random jump can lead to before the start of the movie; whole lengths are added until the
    // time is valid again. A jump past the end is caught by the wrap at the top on the next call.
    while (t < zero) {
      t = t + movie_length(rec);
      irq_check(c);
    }
    WF32(obj + so::kPanelMovieTime, t);
    // Only the two middle bytes follow b. With b = 0 the colour is 0xFF0000FF, with b = 255 it is
    // plain white.
    colour = 0xFF0000FFu + b * 0x00010100u;
    // Values from 0 to 4 shake the panel by up to two pixels around its resting place.
    dx = int32_t(rnd(c) % 5);
    dy = int32_t(rnd(c) % 5);
  } else {
    // The escape sound ends with the disturbance. This also runs in every quiet frame, when there
    // is usually nothing left to stop.
    sound::sound_stop(c, R32(obj + so::kEscapeVoice));
  }
  p.coloured(198 + dx, 139 + dy, colour, 0);
  if (!disturbed) return;
  // The second copy wanders twice as far, up to four pixels to each side of (200, 141).
  const int32_t gx = int32_t(rnd(c) % 9), gy = int32_t(rnd(c) % 9);
  const float r3 = float(rnd(c));
  const uint32_t g = et > mid ? to_unsigned(c, r3 * scale * K(kImgS8DimScale) * e)
                              : to_unsigned(c, r3 * scale * K(kImgS8Level));
  p.coloured(196 + gx, 137 + gy, g * 0x01010101u, 1);
  const uint32_t s = uint32_t(crt::rand(c)) & 3;
  // s is 0 to 3, so a spark appears in about three of four frames in the first half and in one of
  // four afterwards.
  if ((et < mid && s < 3) || (!(et < mid) && s == 0)) spark(c, p, rec);
}

// The finale's bursts: x, y as screen fractions, z, and the two cones' counts and speeds.
struct Burst {
  uint32_t y, z;
  int32_t n40;
  uint32_t speed40;
  int32_t n4;
  uint32_t speed4;
};
constexpr Burst kBursts[3] = {
    {kImgS8Mid, kImgS8Burst1Z, 8, kImgS8ProbeRadius, 20, kImgS8MarkScale},
    {kImgS8Burst2Y, kImgS8Burst2Z, 12, kImgS8Burst2Speed, 15, kImgS8Burst2Speed4},
    {kImgS8Burst3Y, kImgS8Mid, 8, kImgS8Burst3Speed, 15, kImgS8Burst3Speed4}};

// Happens once at the end of the failure movie when the level limit is 4 or more. It stops the
// running voices, plays the three cues, starts the rumble, asks for the new layer picture and sets
// off the bursts.
void finale(Ctx* c, uint32_t obj) {
  sound::sound_stop(c, R32(obj + so::kEscapeVoice));
  sound::sound_stop(c, R32(obj + so::kFinaleVoice));
  for (uint32_t name : {kCueStage8Finale0, kCueStage8Finale1, kCueStage8Finale2}) cue(c, name);
  video::rumble_pulse(c, 1, K(kImgS8Rumble), K(kImgS8SlowStep));
  W8(obj + so::kReloadLayer, 1);
  const float ws = RF32(flow::kViewWidth), hs = RF32(flow::kViewHeight);
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  for (const Burst& b : kBursts) {
    put3(pos, K(kImgS8Mid) * ws, K(b.y) * hs, K(b.z));
    effects::particle_spawn_cone(c, 40, 1, pos, math::kImgCameraAimUp, b.n40, K(b.speed40),
                                 K(kImgS8ConeMin), K(kImgS8ConeMax));
    effects::particle_spawn_cone(c, 4, 1, pos, math::kImgCameraAimUp, b.n4, K(b.speed4),
                                 K(kImgS8ConeMin), K(kImgS8ConeMax));
    // The burst position is reused with another depth, so this write has to follow the two cones.
    WF32(pos + 8, K(kImgS8FlickerBase));
    effects::particle_spawn_toward(c, pos, math::kImgCameraAimUp, 1);
  }
}

void panel_failure(Ctx* c, const Panel& p, float dt) {
  const uint32_t obj = p.obj, rec = stage8_record(obj, 5);
  const float t = RF32(obj + so::kPanelMovieTime) + dt;
  WF32(obj + so::kPanelMovieTime, t);
  int32_t frame = frame_at(c, rec, t);
  const int32_t count = RS32(rec + md::kFrameCount);
  // Below a level limit of 4 the last frame is held for good and the finale does not take place.
  const bool holds = RS32(scenes::kStageLevelLimit) < 4;
  if (frame < count || holds) {
    if (frame >= count) frame = count - 1;
    p.attach(rec, frame);
    p.grey(200, 141);
  } else if (RS32(obj + so::kPanelFrame) < count) {
    finale(c, obj);
    p.grey(200, 141);
    // finale must not run again. The stored number is now at least count, so the test above fails
    // from here on and the panel is no longer drawn.
    W32(obj + so::kPanelFrame, uint32_t(frame));
  }
}
}  // namespace

// Chooses what the panel shows by state. Play and failure have movies of their own, success and
// ending loop record 4 while it dims, and the finished state redraws what the texture already
// holds.
GUEST_FN(80076DF4, 2908, stages::stage8_panel_movie_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) return;
  const uint32_t rec4 = stage8_record(obj, 4);
  const Panel p{c, obj, R32(obj + so::kPanelTexture), R16(rec4 + md::kWidth),
                R16(rec4 + md::kHeight)};
  const float mid = K(kImgS8Mid);
  switch (R8(obj + so::kState)) {
    case st::kSuccess:
    case st::kEnding: {
      const float timer = RF32(obj + so::kStageTimer);
      // 0x60 is 96, the level at which stage8_update also leaves the background, so panel and
      // layers dim together.
      uint32_t colour = 0xFF606060u;
      if (timer < mid) {
        const uint32_t level =
            uint32_t(fctiwz(c, K(kImgS8FadeBase) + K(kImgS8FadeSlope) * (mid - timer)));
        colour = 0xFF000000u + (level & 0xFF) * 0x010101u;
      }
      float t = RF32(obj + so::kPanelMovieTime) + dt;
      int32_t frame = frame_at(c, rec4, t);
      if (frame >= RS32(rec4 + md::kFrameCount)) {
        t = K(kImgS8Zero);
        frame = 0;
      }
      WF32(obj + so::kPanelMovieTime, t);
      p.attach(rec4, frame);
      p.coloured(200, 141, colour, 0);
      break;
    }
    case st::kPlay:
      panel_play(c, p, dt);
      break;
    case st::kFailure:
      panel_failure(c, p, dt);
      break;
    case st::kFinished: {
      const bool failed = R8(obj + so::kEscapedCount) >= kStage8EscapesToFail;
      // At this level limit finale has already removed the panel, so drawing it would bring it
      // back.
      if (failed && RS32(scenes::kStageLevelLimit) >= 4) break;
      p.coloured(200, 141, failed ? 0xFFFFFFFFu : 0xFF606060u, 0);
      break;
    }
    default:
      break;
  }
}

namespace {
void print_number(Ctx* c, uint32_t colour, float x, int32_t value) {
  const float y = K(kImgS8TextY) * RF32(flow::kViewHeight);
  text::screen_printf(c, 4, colour, 1, kStage8FmtNumber, x, y, K(kImgS8One), K(kImgS8Zero),
                      uint32_t(value));
}
}  // namespace

GUEST_FN(80077950, 540, stages::stage8_hud_draw) {
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) return;
  const float zero = K(kImgS8Zero);
  const float ws = RF32(flow::kViewWidth);
  draw2d::screen_quad_add(c, 0xFF000000u, 0xFF000000u, zero, K(kImgS8Bar1Y), ws, K(kImgS8Rumble));
  draw2d::screen_quad_add(c, 0, 0xFF000000u, zero, K(kImgS8Bar2Y), ws, K(kImgS8Burst3Speed4));
  draw2d::overlay2d_draw(c);
  grey_quad(c, 8, 404, 181, 69, R32(obj + so::kSpriteTexture), 75, 128, 181, 69, 255, 0, zero);
  // The cover over the gauge shrinks with each escape and is clamped at zero, since escapes can go
  // on after the limit is reached.
  float g = K(kImgS8One) - float(R8(obj + so::kEscapedCount)) / K(kImgS8Burst2Speed);
  if (g < zero) g = zero;
  const float w = K(kImgS8GaugeWidth) * g;
  // The left edge moves as the width shrinks, so the cover stays fixed to the right end and
  // uncovers the gauge from the left.
  draw2d::screen_quad_add(c, 0xD0000000u, 0xD0000000u, K(kImgS8GaugeRight) - w, K(kImgS8GaugeY), w,
                          K(kImgS8GaugeHeight));
  if (R8(obj + so::kState) != st::kPlay) return;
  // The time is cut to whole seconds: 12.9 is shown as 12.
  print_number(c, 0xFFFFFFFFu, K(kImgS8Burst3Y) * ws, fctiwz(c, RF32(obj + so::kStageTimer)));
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  // Bits 1 and 4 both put their points in counter 0, so in partner mode a single shared score is
  // shown.
  if ((flags & 5) != 0) print_number(c, 0xFFFF0000u, K(kImgS8TextX0) * ws, RS32(obj + so::kPoints));
  if ((flags & 2) != 0)
    print_number(c, 0xFF0000FFu, K(kImgS8TextX1) * ws, RS32(obj + so::kPoints + 4));
}

namespace {
void layers(Ctx* c, int32_t b, uint32_t flicker, uint32_t panel_flicker) {
  stages::stage8_layers_draw(c, uint32_t(b) & 0xFF, flicker, 255, panel_flicker);
}

// Counts the stage time down, decides success or failure when it runs out, then draws the layers
// and handles the triggers of both players.
void root_play(Ctx* c, uint32_t obj, float dt) {
  const float zero = K(kImgS8Zero);
  const float timer = RF32(obj + so::kStageTimer);
  if (!(timer > dt)) {
    if (R8(obj + so::kEscapedCount) < kStage8EscapesToFail) {
      W8(obj + so::kState, st::kSuccess);
      // The same timer counts up during success and down from kImgS8Countdown during failure, so
      // each branch sets the start value its state expects.
      WF32(obj + so::kStageTimer, zero);
    } else {
      W8(obj + so::kState, st::kFailure);
      WF32(obj + so::kStageTimer, K(kImgS8Countdown));
      // Failure plays another record from its beginning, so both the remembered frame and the
      // movie time have to be reset.
      W32(obj + so::kPanelFrame, uint32_t(-1));
      WF32(obj + so::kPanelMovieTime, zero);
    }
    // Every runner still on screen is taken off as if shot by no one.
    for (uint32_t i = 0; i < kStage8Runners; ++i) {
      const uint32_t r = runner(obj, i);
      if (RF32(r + ru::kTime) < zero) continue;
      stages::stage8_shot_test(c, kStage8NoPlayer, fctiwz(c, RF32(r + ru::kX)),
                               fctiwz(c, RF32(r + ru::kY)));
    }
  } else {
    WF32(obj + so::kStageTimer, timer - dt);
  }
  if (RF32(obj + so::kEscapeTime) < K(kImgS8One))
    layers(c, 192, 1, 0);
  else
    layers(c, 255, 0, 0);
  namespace ar = video::aim_record;
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t aim = video::aim(p);
    if (RS32(aim + ar::kTrigger) != 1) continue;
    const uint8_t flags = R8(obj + so::kPlayerFlags);
    // In partner mode both triggers are accepted; otherwise the player's own bit must be set. With
    // flags 1, player 1 is ignored.
    if (flags != 4 && (flags >> p & 1) == 0) continue;
    const uint32_t counter = p == 1 && flags != 4 ? 1 : 0;
    // The shot is counted before the test, so misses lower the accuracy bonus too.
    add_s32(obj + so::kShots + 4 * counter, 1);
    stages::stage8_shot_test(c, p, RS32(aim + ar::kX), RS32(aim + ar::kY));
  }
}
}  // namespace

// Runs one frame: the state logic with the layers first, then animation, runners, effects, marks,
// panel and HUD. Returns 1 in r3 when the stage is finished or no object exists, and 0 while it
// goes on.
GUEST_FN(80077B6C, 1236, stages::stage8_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  const float zero = K(kImgS8Zero);
  const uint32_t timer = obj + so::kStageTimer;
  switch (R8(obj + so::kState)) {
    case st::kPlay:
      root_play(c, obj, dt);
      break;
    case st::kFailure: {
      W8(flow::kLoopFrameFlag, 1);
      WF32(timer, RF32(timer) - dt);
      // When the countdown ends, the state is changed and the results are filled in the same step,
      // so the bonuses are added only once.
      if (RF32(timer) < zero) {
        WF32(timer, zero);
        W8(obj + so::kState, st::kFinished);
        stages::stage8_fill_results(c);
      }
      // Countdown minus timer is the time since the failure, so the layers flicker only at its
      // start.
      const bool early = K(kImgS8Countdown) - RF32(timer) < K(kImgS8Late);
      layers(c, 255, early ? 1 : 0, 0);
      break;
    }
    case st::kSuccess: {
      W8(flow::kLoopFrameFlag, 1);
      const float t = RF32(timer) + dt;
      WF32(timer, t);
      const float mid = K(kImgS8Mid);
      const int32_t a =
          t < mid ? fctiwz(c, K(kImgS8FadeBase) + K(kImgS8FadeSlope) * (mid - t)) : 96;
      layers(c, a, 0, 0);
      break;
    }
    case st::kEnding:
      W8(flow::kLoopFrameFlag, 1);
      WF32(timer, RF32(timer) + dt);
      layers(c, 96, 0, RF32(obj + so::kSequenceTimer) > K(kImgS8GlowAfter) ? 1 : 0);
      break;
    case st::kFinished:
      W8(flow::kLoopFrameFlag, 1);
      layers(c, R8(obj + so::kEscapedCount) < kStage8EscapesToFail ? 96 : 255, 0, 0);
      break;
    default:
      break;
  }
  stages::stage8_update_sequencer(c, dt);
  // Sends out the queued layers and animation before the particles are drawn; the flush below does
  // the same for marks and panel before the HUD.
  draw2d::draw2d_flush(c, 0);
  stages::stage8_runners_update(c, dt);
  effects::particle_system_update(c, 0, dt);
  effects::stage_effects_draw(c, 0);
  stages::stage8_hit_marks_draw(c, dt);
  stages::stage8_panel_movie_update(c, dt);
  draw2d::draw2d_flush(c, 0);
  stages::stage8_hud_draw(c);
  video::rumble_pattern_step(c, dt);
  draw2d::overlay_list_draw(c, dt);
  // Read again from the object, because the sequencer may have finished the stage during this
  // call.
  c->r[3] = R8(obj + so::kState) >= st::kFinished ? 1 : 0;
}

// Pays the collected points to the players, then gives back textures, open records and the object
// itself. Without an object only the running flag is cleared.
GUEST_FN(80078040, 424, stages::stage8_destroy) {
  const uint32_t obj = R32(kStage8Object);
  if (obj != 0) {
    const uint8_t flags = R8(obj + so::kPlayerFlags);
    // The payout has to come before mem_free. It includes the bonuses if stage8_fill_results has
    // run, and otherwise just the points for hits.
    if ((flags & 5) != 0) play::player_add_score(c, 0, RS32(obj + so::kPoints), 0);
    if ((flags & 2) != 0) play::player_add_score(c, 1, RS32(obj + so::kPoints + 4), 0);
    for (uint32_t at : {so::kLayerTexture, so::kSpriteTexture, so::kMovieTexture, so::kPanelTexture,
                        so::kExtraTexture})
      if (R32(obj + at) != 0) draw2d::texture_release(c, int32_t(R32(obj + at)));
    for (uint32_t i : {1u, 0u, 2u, 3u, 4u, 5u}) {
      const uint32_t rec = stage8_record(obj, i);
      if (R32(rec + md::kOpen) != 0) sys::object_call_hook(c, rec);
    }
    sys::mem_free(c, obj, kStage8Category);
    // Every job of the stage tests this pointer, so clearing it turns them off and lets
    // stage8_create build a new object.
    W32(kStage8Object, 0);
    draw2d::overlay_list_set_float(c, K(kImgS8Zero), 0);
    draw2d::overlay_list_clear(c);
  }
  W8(scenes::kStageRunning, 0);
}

// Shares a number of runners, growing with each plan, over several waves, stores a duration per
// path and sends the last wave at once. sequence_play releases the rest.
GUEST_FN(800781E8, 1104, stages::stage8_plan_waves) {
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0 || R8(obj + so::kState) != st::kPlay) return;
  const float zero = K(kImgS8Zero);
  crt::memset(c, obj + so::kWavePlan, 0, kStage8Waves * so::kWaveRowSize);
  const uint8_t level = R8(obj + so::kWaveLevel), flags = R8(obj + so::kPlayerFlags);
  const bool pairs = flags == 3 || flags == 4;
  // Level 3 gives 10 runners; with two players it is 6 + 4 + 4 + 2 = 16.
  uint8_t total = uint8_t(2 * level + 4);
  if (pairs) total = uint8_t(2 * level + 4 + ((3 * level) >> 1) + 2);
  float base[kStage8Paths];
  for (uint32_t k = 0; k < kStage8Paths; ++k) {
    float b =
        K(kImgS8WaveBase) + RF32(obj + so::kStageTimer) * K(kImgS8SlowStep) / K(kImgS8StageTime);
    b = b * (K(kImgS8TextX1) + K(kImgS8RandScale) * float(rnd(c)) * K(kImgS8Burst2Z));
    if (pairs) b = b * K(kImgS8WavePairs);
    base[k] = b;
  }
  uint32_t w = 0;
  while (total != 0 && w < kStage8Waves) {
    // A wave asks for 3 to 5 runners. At level 0 the total is 4: a first draw of 3 leaves a second
    // wave of one, while a draw of 4 or 5 puts all four in a single wave. The leftover wave has
    // the highest row, so it is sent first.
    uint8_t n = uint8_t(rnd(c) % 3 + 3);
    if (total < n) {
      n = total;
      total = 0;
    } else {
      total = uint8_t(total - n);
    }
    if (n < 3) {
      for (uint32_t j = 0; j < n; ++j) {
        uint32_t k;
        // Draws again until the path is still empty, so no path is counted twice in a wave. With
        // at most one path taken, a free one is soon found.
        do {
          k = rnd(c) % 6;
          irq_check(c);
        } while (RF32(plan(obj, w, k)) != zero);
        WF32(plan(obj, w, k), base[k]);
      }
    } else {
      for (uint32_t k = 0; k < kStage8Paths; ++k) WF32(plan(obj, w, k), base[k]);
      // Larger waves start with all six paths filled and lose 6 - n of them: n = 5 clears one
      // path, n = 3 clears three.
      for (uint32_t j = 0; j < 6u - n; ++j) {
        uint32_t k;
        do {
          k = rnd(c) % 6;
          irq_check(c);
        } while (RF32(plan(obj, w, k)) == zero);
        WF32(plan(obj, w, k), zero);
      }
    }
    ++w;
    irq_check(c);
  }
  W8(obj + so::kWaveCounter, uint8_t(w));
  if (w >= 1 && w <= kStage8Waves) release_row(c, obj, w - 1);
  W8(obj + so::kWaveLevel, uint8_t(level + 1));
}

namespace {
// The accuracy bonus of player p: the points times the hit ratio (capped), down to a multiple
// of 50; it is added to the points.
int32_t accuracy_bonus(Ctx* c, uint32_t obj, uint32_t p) {
  const int32_t shots = RS32(obj + so::kShots + 4 * p), hits = RS32(obj + so::kHits + 4 * p);
  float ratio = K(kImgS8Zero);
  // With no shots the ratio stays zero, which avoids the division and gives no bonus.
  if (shots != 0) ratio = float(hits) / float(shots);
  if (ratio > K(kImgS8One)) ratio = K(kImgS8One);
  const uint32_t at = obj + so::kPoints + 4 * p;
  // Ten hits with 16 shots and 2500 points give 0.625 and 1562.5; this is cut to 1562, then to 31
  // * 50 = 1550.
  const uint32_t bonus = to_unsigned(c, float(RS32(at)) * ratio) / 50 * 50;
  add_s32(at, int32_t(bonus));
  return int32_t(bonus);
}
}  // namespace

// Fills the result rows in display order while adding each bonus to the points, so the total row
// can read the finished sums. A second call would add everything again; both callers enter the
// finished state at the same time.
GUEST_FN(80078638, 1200, stages::stage8_fill_results) {
  const uint32_t obj = R32(kStage8Object);
  if (obj == 0) return;
  const uint32_t p0 = obj + so::kPoints, p1 = obj + so::kPoints + 4;
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  sound::sound_stop(c, R32(obj + so::kEscapeVoice));
  setup_row_fill(c, 0, kStage8LabelHits, 250, RS32(p0), RS32(obj + so::kHits), RS32(p1),
                 RS32(obj + so::kHits + 4));
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  int32_t bonus[2] = {0, 0};
  if ((flags & 5) != 0) bonus[0] = accuracy_bonus(c, obj, 0);
  if ((flags & 2) != 0) bonus[1] = accuracy_bonus(c, obj, 1);
  setup_row_fill(c, 1, kStage8LabelAccuracy, 0, bonus[0], 0, bonus[1], 0);
  // Both counters get the bonus even if one player is absent; stage8_destroy pays out only those
  // whose flag is set.
  const auto both = [&](int32_t v) {
    add_s32(p0, v);
    add_s32(p1, v);
  };
  const uint8_t escaped = R8(obj + so::kEscapedCount);
  uint32_t n = 2;
  if (escaped < kStage8EscapesToFail) {
    setup_row_fill(c, n++, kStage8LabelClear, 0, 10000, 0, 10000, 0);
    both(10000);
  }
  if (escaped == 0) {
    setup_row_fill(c, n++, kStage8LabelPerfect, 0, 25000, 0, 25000, 0);
    both(25000);
  } else if (escaped < kStage8EscapesToFail) {
    // One escape short of the limit leaves 1 and earns 1000, two short earns 2000.
    const int32_t left = kStage8EscapesToFail - escaped;
    setup_row_fill(c, n++, kStage8LabelRemaining, 1000, left * 1000, left, left * 1000, left);
    both(left * 1000);
  }
  // Leaves one zeroed row before the total. After a failure n is still 2, so the total goes to row
  // 3 and the count is 4; after a success it goes to row 5 and the count is 6.
  const uint32_t total = n + 1;
  setup_row_fill(c, total, kStage8LabelTotal, 0, RS32(p0), 0, RS32(p1), 0);
  W8(kResultRowCount, uint8_t(total + 1));
  stages::stage_setup_object_load(c, flags & 5, flags & 2, 0);
}

// Stage 9 figures: removal, the sprite, the contact query, the walking step and the state
// machine that the row update runs for every figure slot.
#include "game/stages/stage9_figures.h"

#include <cmath>

#include "game/draw2d/draw2d_list.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/trig.h"
#include "game/math/vector_ops.h"
#include "game/sound/sound_facade.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace fg = stages::stage9_figure;
namespace sp = stages::stage9_splash;
namespace rw = stages::stage9_row;
namespace rp = stages::stage9_params;

namespace {
// The index is not checked here. Figure 2 lies at row + 88, and an index of 16 would already be
// row + 0x2C0, the first splash, so callers keep it within 0-15.
uint32_t figure(uint32_t row, int32_t i) { return row + rw::kFigures + uint32_t(i) * fg::kSize; }
uint32_t splash(uint32_t row, int32_t i) { return row + rw::kSplashes + uint32_t(i) * sp::kSize; }
// Both links, kSplash and kClimbOver, are signed bytes. The 0xFF stored for "none" reads back as
// -1 and fails this test.
bool valid_index(int8_t i) { return i >= 0 && i < 16; }

// quad2d_add_colour with its source height, grey 255 and mode 0 in the outgoing stack words.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, float angle) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, angle);
}
}  // namespace

// Takes a figure off the row, whatever the cause, and frees its slot. A nonzero r5 adds the
// particle burst; the walking code passes 0 when a figure merely rolls off the end. A second call
// on the same slot finds state 0 and returns at once.
GUEST_FN(80078CE8, 392, stages::stage9_figure_hit) {
  const uint32_t f = c->r[3], row = c->r[4];
  const uint8_t burst = uint8_t(c->r[5]);
  if (f == 0 || row == 0 || RS32(f + fg::kState) == 0) return;
  const int32_t state = RS32(f + fg::kState);
  const int8_t k = RS8(f + fg::kSplash);
  if (valid_index(k)) {
    const uint32_t s = splash(row, k);
    // Sinking or stuck, the figure closes its splash; climbing out, it only frees it.
    if (state == 3 || state == 4) WF32(s + sp::kLife, K(kImgS9Zero));
    // kTaken and kSplash are two ends of one link and are cleared together. A taken flag left
    // behind would make later figures bump into an empty splash.
    W8(s + sp::kTaken, 0);
    W8(f + fg::kSplash, 0xFF);
  }
  if (burst != 0) {
    const uint32_t p = R32(row + rw::kParams);
    // Row units become screen x about the middle: a figure at half the row width lands at half the
    // view width whatever the row's scale. stage9_figure_step places the sprite by the same
    // formula, so the burst appears where the figure was drawn.
    const float half = K(kImgS9Half), scale = RF32(p + rp::kScale);
    const float x =
        (RF32(f + fg::kX) - half * RF32(p + rp::kWidth)) * scale + half * RF32(flow::kViewWidth);
    // The lift is a double: the sum stays double until the product rounds it to single.
    double h = RF32(f + fg::kHeight);
    if (state != 4) h = h + RF64(kImgS9BurstLift);
    // Screen y grows downward, so height above the ground line is subtracted.
    const float y = float(RS32(p + rp::kGroundY)) - sgl_mul(h, scale);
    const float z = K(kImgS9Unit) - K(kImgS9BurstDepthSlope) * scale;
    // The spawn call takes the guest address of three consecutive floats, so the position is built
    // on the guest stack.
    GuestFrame fr(c, 16);
    WF32(fr.at(0), x);
    WF32(fr.at(4), y);
    WF32(fr.at(8), z);
    effects::particle_spawn_toward(c, fr.at(0), kStage9BurstDirection, R8(p + rp::kLayer));
  }
  sound::sound_stop(c, R32(f + fg::kSound));
  W32(f + fg::kSound, 0);
  W8(f + fg::kRestCue, 0);
  // State 0 is what marks the slot as free: the contact query, the step and this function all skip
  // it from here on.
  W32(f + fg::kState, 0);
}

// Draws one figure as three quads, the body and then two wheels. Everything but the texture comes
// in the arguments, so the caller must already have turned row units into screen units. The point
// x0, y0 is on the ground line and the part offsets are multiplied by scale.
GUEST_FN(80078E70, 1640, stages::stage9_figure_draw) {
  const uint8_t kind = uint8_t(c->r[3]), dir = uint8_t(c->r[5]);
  const uint8_t reversed = uint8_t(c->r[6]), shake = uint8_t(c->r[7]);
  int32_t y0 = int32_t(c->r[4]);
  float x0 = float(c->f[1][0]);
  const float scale = float(c->f[2][0]), phase = float(c->f[3][0]);
  float angle = float(c->f[4][0]);
  // The jitter is -2 to 2 scaled units across and -1 to 1 whole units down. A draw of 9 gives 9 %
  // 5 - 2 = 2 for x. The two draws happen for a shaking figure alone, x first, and advance the
  // random sequence that other decisions share.
  if (shake != 0) {
    x0 = x0 + float((crt::rand(c) & 0x7FFF) % 5 - 2) * scale;
    y0 = y0 + (crt::rand(c) & 0x7FFF) % 3 - 1;
  }
  const int32_t n = fctiwz(c, scale * K(kImgS9BodySize));
  if (reversed != 0) angle = angle * K(kImgS9Reverse);
  float s, co;
  {
    GuestFrame fr(c, 8);
    math::trig_sin_cos(c, fr.at(0), fr.at(4), double(angle));
    s = RF32(fr.at(0));
    co = RF32(fr.at(4));
  }
  // The cells show a figure facing smaller x, so dir 0 is drawn as it is. For the other direction
  // this sign mirrors the source width, the horizontal offsets and the rotation together; changing
  // one alone would pull the parts apart.
  const int32_t gi = dir == 0 ? 1 : -1;
  const float g = float(gi), gs = g * scale, fy = float(y0);
  const uint32_t tex = R32(R32(kStage9Object) + stage9_object::kTexture);

  // Body: a cell of 128 texels for a large figure, else 64 from the second cell row.
  const bool large = scale > K(kImgS9BodyLarge);
  // Bit 0 of kind picks the column and bit 1 the row. Kind 3 gives u = 641 + 128 = 769, v = 128
  // when large, and u = 641 + 64 = 705, v = 256 + 64 = 320 when small. The 641, the v + 1 and the
  // a - 1 sizes leave out the cell's first column and row of texels.
  const int32_t a = large ? 128 : 64, vb = large ? 0 : 256;
  int32_t u = 641 + ((kind & 1) != 0 ? a : 0);
  const int32_t v = vb + ((kind & 2) != 0 ? a : 0);
  if (dir != 0) u += a - 1;  // a mirrored source starts at the cell's right edge
  const float unit = K(kImgS9Unit), bf = K(kImgS9BodyF), bd = K(kImgS9BodyD);
  const float be = K(kImgS9BodyE);
  float bx, by;
  // The tilt turns about one wheel: wheel 0 normally, wheel 1 when reversed. The body centre is
  // therefore rotated round a different point in each branch. At angle 0 the sine terms vanish and
  // both branches give the same place.
  if (reversed == 0) {
    bx = x0 + gs * (K(kImgS9BodyA) * (co - unit) + K(kImgS9BodyB) * s);
    by = fy + scale * (K(kImgS9BodyC) * co - bd * s - be);
  } else {
    bx = x0 + gs * (bf * (co - unit) + K(kImgS9BodyB) * s);
    by = fy + scale * (K(kImgS9BodyC) * co + bf * s - be);
  }
  const int32_t ix = fctiwz(c, bx), iy = fctiwz(c, by);
  quad(c, ix - (n >> 1), iy - (n >> 1), n, n, tex, u, v + 1, (a - 1) * gi, a - 1, g * angle);

  // Wheels: they turn with the walking phase, against the mirror sign.
  const bool big_wheel = scale > K(kImgS9Half);
  const int32_t w = big_wheel ? 64 : 32, wv = big_wheel ? 128 : 192;
  const int32_t wu = 896 + (dir != 0 ? w : 0);
  const int32_t m = fctiwz(c, scale * K(kImgS9WheelSize));
  const float wa = K(kImgS9WheelA), wb = K(kImgS9WheelB);
  float cx[2], cy[2];
  // The pivot wheel's position has no sine or cosine in it and stays put, while the other swings
  // round it by wb or wa. These pivots must agree with the ones used for the body above, or the
  // wheels leave the body as it tilts.
  if (reversed == 0) {
    cx[0] = x0 + gs * bd;
    cy[0] = fy - scale * be;
    cx[1] = x0 + gs * (bd + wb * co);
    cy[1] = fy + scale * (wb * s - be);
  } else {
    cx[0] = x0 + gs * (wa * co - bf);
    cy[0] = fy + scale * (wa * s - be);
    cx[1] = x0 - gs * bf;
    cy[1] = fy - scale * be;
  }
  for (int i = 0; i < 2; ++i) {
    const int32_t wx = fctiwz(c, cx[i]), wy = fctiwz(c, cy[i]);
    quad(c, wx - (m >> 1), wy - (m >> 1), m, m, tex, wu, wv, w * gi, w, -g * phase);
  }
}

// Answers 2 for another figure, 1 for a splash and 0 for nothing. The index byte at r5 is written
// for a nonzero answer alone, so a caller must look at the answer before using it. Whether a
// splash is already taken is left to the caller.
GUEST_FN(800794D8, 564, stages::stage9_figure_contact) {
  const uint32_t f = c->r[3], row = c->r[4], out = c->r[5];
  if (f == 0 || row == 0) {
    c->r[3] = 0;
    return;
  }
  const float z = K(kImgS9Zero), w = K(kImgS9HalfWidth);
  const float fx = RF32(f + fg::kX), fh = RF32(f + fg::kHeight);
  // The farthest candidate wins; ties keep the lower index.
  float best = K(kImgS9Reverse);
  uint32_t result = 0;
  int32_t index = 0;
  for (int32_t j = 0; j < 16; ++j) {
    const uint32_t g = figure(row, j);
    // Two figures touch when their heights are close and their spans of x plus or minus w overlap,
    // edges included. If w were 10, centres 20 apart would touch and 21 apart would not.
    if (RS32(g + fg::kState) != 0 && g != f) {
      const float gx = RF32(g + fg::kX);
      if (math::float_abs(c, fh - RF32(g + fg::kHeight)) <= K(kImgS9TouchHeight) &&
          (gx + w) - (fx - w) >= z && (fx + w) - (gx - w) >= z) {
        const float d = math::float_abs(c, fx - gx);
        if (d > best) {
          best = d;
          result = 2;
          index = j;
        }
      }
    }
    irq_check(c);
  }
  // Figures take precedence: splashes are searched when no figure was found, and then just for a
  // figure near the ground. best still has its starting value here, because raising it also sets
  // result.
  if (result == 0 && math::float_abs(c, fh) < K(kImgS9Ground)) {
    for (int32_t j = 0; j < 16; ++j) {
      const uint32_t k = splash(row, j);
      const float left = RF32(k + sp::kLeft);
      if (RF32(k + sp::kLife) > K(kImgS9SplashLive) && RF32(k + sp::kRight) - (fx - w) >= z &&
          (fx + w) - left >= z) {
        const float d = math::float_abs(c, fx - (left + K(kImgS9SplashCentre)));
        if (d > best) {
          best = d;
          result = 1;
          index = j;
        }
      }
      irq_check(c);
    }
  }
  if (result != 0 && out != 0) W8(out, uint32_t(index));
  c->r[3] = result;
}

// One step of movement for states 6 to 8. It answers 0 while the figure is on the row, 1 when it
// left and its slot was freed, and -1 for a zero argument. After any nonzero answer the caller
// must stop working on the figure.
GUEST_FN(8007970C, 328, stages::stage9_figure_walk) {
  const uint32_t f = c->r[3], row = c->r[4], end = c->r[5];
  const float dt = float(c->f[1][0]);
  if (f == 0 || row == 0 || end == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  float speed = RF32(f + fg::kSpeed);
  if (RF32(f + fg::kHeight) <= K(kImgS9Zero) && speed < K(kImgS9TopSpeed)) {
    speed = speed + K(kImgS9Accel);  // on the ground only, once per step
    WF32(f + fg::kSpeed, speed);
  }
  float x = RF32(f + fg::kX), phase = RF32(f + fg::kPhase);
  if (R8(f + fg::kDir) == 0) {
    x = x - speed * dt;
    // The wheels turn by a fixed amount per call in the direction of dir, unlike phase_advance,
    // which follows the speed and its sign.
    phase = phase - K(kImgS9WalkPhase);
  } else {
    x = x + speed * dt;
    phase = phase + K(kImgS9WalkPhase);
  }
  WF32(f + fg::kX, x);
  WF32(f + fg::kPhase, phase);
  // end is the address of a float, the row width. The handlers pass the parameter record itself,
  // which works because kWidth is at offset 0.
  if (x < K(kImgS9Zero) || x > RF32(end)) {
    stages::stage9_figure_hit(c, f, row, 0);
    c->r[3] = 1;
    return;
  }
  // One period at most is added or taken off, which is enough while a single step stays shorter
  // than a period.
  if (phase > K(kImgS9PhasePeriod))
    phase = phase - K(kImgS9PhasePeriod);
  else if (phase < K(kImgS9Zero))
    phase = phase + K(kImgS9PhasePeriod);
  WF32(f + fg::kPhase, phase);
  c->r[3] = 0;
}

namespace {
// What the step draws after the handler: the foot's screen y, the tilt and the two flags.
struct Pose {
  int32_t y;
  float angle;
  // reversed tilts the figure the other way about its other wheel, for one that rolls backward;
  // shake jitters it.
  uint8_t reversed, shake;
};

// Toward larger x: dir set and a speed at or above the zero line, or dir 0 and a negative one.
bool forward(uint32_t f) {
  const bool ahead = RF32(f + fg::kSpeed) >= K(kImgS9Zero);
  return R8(f + fg::kDir) != 0 ? ahead : !ahead;
}
// Moves without a range check. Walking tests the ends of the row itself, and blocked either
// restores x or returns to state 1, where the next step tests it.
void move(uint32_t f, float dt) {
  const float x = RF32(f + fg::kX), d = RF32(f + fg::kSpeed) * dt;
  WF32(f + fg::kX, R8(f + fg::kDir) == 0 ? x - d : x + d);
}
void phase_advance(uint32_t f) {
  // The change depends on speed but not on the frame step, so the wheels turn per call. dir is
  // left out because the draw function mirrors the rotation.
  float p = RF32(f + fg::kPhase) + K(kImgS9PhasePerSpeed) * RF32(f + fg::kSpeed);
  if (p > K(kImgS9PhasePeriod))
    p = p - K(kImgS9PhasePeriod);
  else if (p < K(kImgS9Zero))
    p = p + K(kImgS9PhasePeriod);
  WF32(f + fg::kPhase, p);
}
void wait_time(Ctx* c, uint32_t f) {
  // r runs from 0 to 32767, so the shortest wait is half of kImgS9WaitBase. That constant and
  // kImgS9WaitRandom also time the phases of resting; changing either alters both.
  const float r = float(crt::rand(c) & 0x7FFF);
  WF32(f + fg::kTimer,
       K(kImgS9Half) * (K(kImgS9WaitRandom) * r * K(kImgS9WaitRange) + K(kImgS9WaitBase)));
}
// Every cue of a figure first stops the figure's own sound.
void cue(Ctx* c, uint32_t f, uint32_t name) {
  sound::sound_stop(c, R32(f + fg::kSound));
  sound::sound_play_cue(c, kStage9Bank, name);
}
void lift(Ctx* c, uint32_t f, uint32_t p, Pose& pose) {
  pose.y -= fctiwz(c, RF32(p + rp::kScale) * RF32(f + fg::kHeight));
}
// A bump: one draw in eight makes the figure brake; it waits a new time.
void bump(Ctx* c, uint32_t f) {
  if ((crt::rand(c) & 7) == 0) W8(f + fg::kBrake, 1);
  W32(f + fg::kState, 2);
  wait_time(c, f);
}

// State 1: walks; runs into splashes and figures; may brake to a stop.
bool walking(Ctx* c, uint32_t f, uint32_t row, uint32_t p, float dt) {
  move(f, dt);
  const float x = RF32(f + fg::kX);
  if (x < K(kImgS9Zero) || x > RF32(p + rp::kWidth)) {
    stages::stage9_figure_hit(c, f, row, 0);
    return false;
  }
  phase_advance(f);
  uint32_t found;
  uint8_t j;
  {
    GuestFrame fr(c, 8);
    found = stages::stage9_figure_contact(c, f, row, fr.at(0));
    // With an answer of 0 the byte was not written; j is used below for answers 1 and 2 alone.
    j = R8(fr.at(0));
  }
  if (found == 1) {
    const uint32_t k = splash(row, j);
    // A free splash is claimed in the same step, so a figure handled later finds it taken. A taken
    // one acts as an obstacle, and the figure is put back beyond the edge it came from.
    if (R8(k + sp::kTaken) == 0) {
      W32(f + fg::kState, 3);
      W8(f + fg::kSplash, j);
      W8(k + sp::kTaken, 1);
      cue(c, f, kCueStage9Splash);
    } else {
      bump(c, f);
      WF32(f + fg::kX, forward(f) ? RF32(k + sp::kLeft) - K(kImgS9SplashGap)
                                  : RF32(k + sp::kRight) + K(kImgS9SplashGap));
    }
  } else if (found == 2) {
    bump(c, f);
    cue(c, f, kCueStage9Bump);
    const float gx = RF32(figure(row, j) + fg::kX);
    WF32(f + fg::kX, forward(f) ? gx - K(kImgS9FigureGap) : gx + K(kImgS9FigureGap));
  }
  // Comes after the contact so that a brake set by a bump acts in the same step. Stopping
  // overrides the state chosen above with 5. A figure rolling backward has a negative speed and
  // stops at once.
  if (R8(f + fg::kBrake) != 0) {
    const float speed = RF32(f + fg::kSpeed) - K(kImgS9Brake);
    if (speed < K(kImgS9Zero)) {
      WF32(f + fg::kSpeed, K(kImgS9Zero));
      W32(f + fg::kState, 5);
      WF32(f + fg::kTimer, K(kImgS9Zero));
    } else {
      WF32(f + fg::kSpeed, speed);
    }
  }
  return true;
}

// State 2: waits where it stands until its way is free or it gives up.
void blocked(Ctx* c, uint32_t f, uint32_t row, float dt) {
  const float timer = RF32(f + fg::kTimer) - dt;
  WF32(f + fg::kTimer, timer);
  // The move is a trial: contact is tested at the new place, and x goes back if the way is still
  // blocked. Without the restore the figure would creep into the obstacle while it waits.
  const float old_x = RF32(f + fg::kX);
  move(f, dt);
  uint32_t found;
  uint8_t j;
  {
    GuestFrame fr(c, 8);
    found = stages::stage9_figure_contact(c, f, row, fr.at(0));
    j = R8(fr.at(0));
  }
  // A free splash counts as a clear way, since the next walking step will find it and sink into
  // it.
  if (found == 0 || (found == 1 && R8(splash(row, j) + sp::kTaken) == 0)) {
    W32(f + fg::kState, 1);  // walks on from where the move took it
    return;
  }
  WF32(f + fg::kX, old_x);
  if (timer > K(kImgS9Zero)) return;
  wait_time(c, f);
  // Each time the wait runs out, one draw in four plays a cue and one in four turns the figure
  // back; otherwise it waits again. Turning negates the speed and leaves dir alone, so the figure
  // rolls backward without changing the way it faces.
  const int32_t q = crt::rand(c) & 3;
  if (q == 1) {
    cue(c, f, kCueStage9Wait);
  } else if (q == 0) {
    W32(f + fg::kState, 1);
    WF32(f + fg::kSpeed, RF32(f + fg::kSpeed) * K(kImgS9Reverse));
  }
}

// State 3: slides into its splash, tilting until it is fully in.
void sinking(uint32_t f, uint32_t row, float dt, Pose& pose) {
  move(f, dt);
  phase_advance(f);
  // Needs a valid index in kSplash: walking stores it together with state 3, and it is not tested
  // here.
  const uint32_t k = splash(row, RS8(f + fg::kSplash));
  const bool fwd = forward(f);
  const float x = RF32(f + fg::kX);
  const float d = fwd ? x - RF32(k + sp::kLeft) : RF32(k + sp::kRight) - x;
  if (RF32(f + fg::kSpeed) < K(kImgS9Zero)) pose.reversed = 1;
  // frac is the share of the sinking distance covered from the entry edge; at half the distance
  // the tilt is half of kImgS9SinkTilt. At the end x is set to exactly that distance, so the
  // resting place does not depend on the size of the frame step.
  const float frac = d / K(kImgS9Sink);
  if (frac < K(kImgS9Zero)) {
    pose.angle = K(kImgS9Zero);
  } else if (frac >= K(kImgS9Unit)) {
    pose.angle = K(kImgS9SinkTilt);
    WF32(f + fg::kX,
         fwd ? RF32(k + sp::kLeft) + K(kImgS9Sink) : RF32(k + sp::kRight) - K(kImgS9Sink));
    W32(f + fg::kState, 4);
  } else {
    pose.angle = K(kImgS9SinkTilt) * frac;
  }
}

// State 5: rests in three phases, one cue at the start of each, then hops on.
void resting(Ctx* c, uint32_t f, float dt, Pose& pose) {
  // The timer counts up here, while in state 2 it counts down; walking zeroes it on entry.
  const float t = RF32(f + fg::kTimer) + dt;
  WF32(f + fg::kTimer, t);
  // A figure that has been given a speed again leaves the rest early.
  if (RF32(f + fg::kSpeed) != K(kImgS9Zero)) {
    W32(f + fg::kState, 1);
    return;
  }
  // The phases run over many frames, so this counter keeps each cue from repeating: 0 allows the
  // first, 1 the second, 2 the last, which sets it back to 0 for the next rest.
  const uint8_t step = R8(f + fg::kRestCue);
  const float unit = K(kImgS9Unit);
  if (t < K(kImgS9WaitRandom)) {
    const float u = t / K(kImgS9WaitRandom);
    pose.angle = K(kImgS9Rest1A) * u + K(kImgS9Rest1B) * u * u;
    if (step == 0) {
      cue(c, f, kCueStage9Rest);
      W8(f + fg::kRestCue, 1);
    }
  } else if (t < unit) {
    const float u = (t - K(kImgS9WaitRandom)) / K(kImgS9Rest1A);
    pose.angle = K(kImgS9Rest2A) * u + K(kImgS9Rest2B) * u * u;
    if (step == 1) {
      cue(c, f, kCueStage9Rest);
      W8(f + fg::kRestCue, 2);
    }
  } else if (t < K(kImgS9RestEnd)) {
    const float u = (t - unit) / K(kImgS9WaitBase);
    pose.angle = K(kImgS9Rest3A) * u + K(kImgS9Rest3B) * u * u;
    if (step == 2) {
      cue(c, f, kCueStage9RestEnd);
      W8(f + fg::kRestCue, 0);
    }
    // The wheels spin up as u grows. The phase is not wrapped here; the next walk does that.
    WF32(f + fg::kPhase, RF32(f + fg::kPhase) + K(kImgS9WalkPhase) * u);
  } else {
    // The speed is still zero at this point. State 6 gets the figure moving through
    // stage9_figure_walk, which adds kImgS9Accel on every step on the ground below top speed.
    W32(f + fg::kState, 6);
    WF32(f + fg::kPhase, RF32(f + fg::kPhase) + K(kImgS9WalkPhase));
    WF32(f + fg::kTimer, K(kImgS9Zero));
    pose.angle = K(kImgS9HopAngle);
  }
}

// State 6: walks on; a figure in the air falls, bounces and lands.
bool hopping(Ctx* c, uint32_t f, uint32_t row, uint32_t p, float dt, Pose& pose) {
  pose.angle = K(kImgS9HopAngle);
  if (stages::stage9_figure_walk(c, f, row, p, dt) != 0) return false;
  const float z = K(kImgS9Zero);
  float vs = RF32(f + fg::kVSpeed);
  // A vertical speed of exactly zero means that the figure is rolling, not airborne.
  if (vs == z) return true;
  float h = RF32(f + fg::kHeight) + vs * dt;
  WF32(f + fg::kHeight, h);
  // Close to the ground and falling slowly, the hop ends. Setting both values to exactly zero
  // matters: the speed switches off the code below, and the height lets the walk accelerate again.
  if (std::fabs(h) < K(kImgS9Ground) && K(kImgS9LandSpeed) < vs && vs < z) {
    WF32(f + fg::kHeight, z);
    WF32(f + fg::kVSpeed, z);
    return true;
  }
  vs = vs - K(kImgS9Gravity) * dt;
  WF32(f + fg::kVSpeed, vs);
  // Below the ground and still falling, the figure has its height mirrored back above the line and
  // its speed scaled for the next bounce.
  if (h < z && vs < z) {
    WF32(f + fg::kHeight, h * K(kImgS9Reverse));
    WF32(f + fg::kVSpeed, vs * K(kImgS9Bounce));
  }
  return true;
}

// State 7: climbs out of its splash with a hop and frees it. Without a splash to climb out of
// (an index outside 0-15) the climb is over at once.
bool climbing_out(Ctx* c, uint32_t f, uint32_t row, uint32_t p, float dt, Pose& pose) {
  pose.angle = K(kImgS9HopAngle);
  if (stages::stage9_figure_walk(c, f, row, p, dt) != 0) return false;
  const int8_t i = RS8(f + fg::kSplash);
  // Starting at the finished value is what ends the climb when there is no splash to measure from.
  float u = K(kImgS9Unit);
  if (valid_index(i)) {
    const uint32_t k = splash(row, i);
    const float x = RF32(f + fg::kX);
    const float d = R8(f + fg::kDir) == 0 ? RF32(k + sp::kRight) - x : x - RF32(k + sp::kLeft);
    u = d / K(kImgS9ClimbOut);
  }
  if (u >= K(kImgS9Unit)) {
    if (valid_index(i)) W8(splash(row, i) + sp::kTaken, 0);
    W32(f + fg::kState, 6);
    WF32(f + fg::kTimer, K(kImgS9Zero));
    WF32(f + fg::kHeight, K(kImgS9Zero));
    // The upward speed hands the figure to state 6 as airborne, and the fall and bounces follow
    // there.
    WF32(f + fg::kVSpeed, K(kImgS9ClimbOutSpeed));
  } else if (u >= K(kImgS9HopStart)) {
    const float w = (u - K(kImgS9HopStart)) / K(kImgS9HopLength);
    const float hh = K(kImgS9HopHeight);
    // A parabola that is zero at w = 0 and w = 1. Halfway it gives 0.25 hh - 0.5 hh = -0.25 hh, so
    // the arch rises when hh is negative.
    WF32(f + fg::kHeight, hh * w * w - hh * w);
  }
  lift(c, f, p, pose);
  return true;
}

// State 8: climbs over figure climb_over, ramping its height up along the other's back.
// Without a figure to climb over (an index outside 0-15) the climb is over at once.
bool climbing_over(Ctx* c, uint32_t f, uint32_t row, uint32_t p, float dt, Pose& pose) {
  pose.angle = K(kImgS9HopAngle);
  const float z = K(kImgS9Zero);
  // The fall comes before the ramp below, which then acts as a floor under it: the ramp can raise
  // the height but does not lower it.
  if (RF32(f + fg::kVSpeed) < z) {
    WF32(f + fg::kHeight, RF32(f + fg::kHeight) + RF32(f + fg::kVSpeed) * dt);
    WF32(f + fg::kVSpeed, RF32(f + fg::kVSpeed) - K(kImgS9ClimbFall) * dt);
  }
  if (stages::stage9_figure_walk(c, f, row, p, dt) != 0) return false;
  const int8_t i = RS8(f + fg::kClimbOver);
  bool finish = true;
  if (valid_index(i)) {
    const uint32_t g = figure(row, i);
    const float gx = RF32(g + fg::kX), x = RF32(f + fg::kX), hw = K(kImgS9HalfWidth);
    const uint8_t dir = R8(f + fg::kDir);
    const float d = dir == 0 ? (gx + hw) - x : x - (gx - hw);
    const float u = d * K(kImgS9ClimbRate);
    // True when the other figure really moves against this one's dir: it faces the same way but
    // has a negative speed, or faces the other way with a speed of zero or more. The climb then
    // uses different limits, as the two pass each other.
    const bool other_way = (R8(g + fg::kDir) == dir) == (RF32(g + fg::kSpeed) < z);
    bool ramped = false;
    float ramp = 0;
    if (other_way) {
      finish = u >= K(kImgS9Rest1A);
      if (!finish && u > K(kImgS9Bounce)) {
        ramp = K(kImgS9FigureGap) * (K(kImgS9SplashLive) + u) / K(kImgS9ClimbDivisor);
        ramped = true;
      }
    } else {
      finish = u >= K(kImgS9Unit);
      if (!finish && u > K(kImgS9ClimbRamp)) {
        ramp = K(kImgS9FigureGap) * (u - K(kImgS9ClimbRamp)) / K(kImgS9WaitBase);
        ramped = true;
      }
    }
    if (ramped && RF32(f + fg::kHeight) < ramp) WF32(f + fg::kHeight, ramp);
  }
  // The figure leaves the other's back at a fixed height, with half its rolling speed turned
  // upward, and state 6 brings it down.
  if (finish) {
    W8(f + fg::kClimbOver, 0xFF);
    W32(f + fg::kState, 6);
    WF32(f + fg::kTimer, z);
    WF32(f + fg::kHeight, K(kImgS9FigureGap));
    WF32(f + fg::kVSpeed, RF32(f + fg::kSpeed) * K(kImgS9Half));
  }
  lift(c, f, p, pose);
  return true;
}
}  // namespace

// Runs one frame of a figure: the handler for its state updates the record and the pose, then the
// sprite is drawn. A change of state takes effect at the next step, so this frame still shows the
// pose of the handler that ran.
GUEST_FN(80079854, 3608, stages::stage9_figure_step) {
  const uint32_t f = c->r[3], row = c->r[4];
  const float dt = float(c->f[1][0]);
  if (f == 0 || RS32(f + fg::kState) == 0 || row == 0) return;
  const uint32_t p = R32(row + rw::kParams);
  Pose pose{RS32(p + rp::kGroundY), K(kImgS9Zero), 0, 0};
  const uint32_t state = R32(f + fg::kState);
  if (state <= 8) {
    // The handler is chosen by the address found in the game's table, not by the state number
    // itself. An address without a case here is called in place of the rest of this function, so
    // the drawing below is skipped.
    const uint32_t word = R32(kStage9FigureHandlers + 4 * state);
    switch (word) {
      case 0x800798E0:
        if (!walking(c, f, row, p, dt)) return;
        break;
      case 0x80079C74:
        blocked(c, f, row, dt);
        break;
      case 0x80079DCC:
        sinking(f, row, dt, pose);
        break;
      case 0x80079F90:  // stuck in the splash: tilted, shaking, the wheels still turning
        phase_advance(f);
        pose.angle = K(kImgS9SinkTilt);
        if (RF32(f + fg::kSpeed) < K(kImgS9Zero)) pose.reversed = 1;
        pose.shake = 1;
        break;
      case 0x8007A00C:
        resting(c, f, dt, pose);
        break;
      case 0x8007A1C4:
        if (!hopping(c, f, row, p, dt, pose)) return;
        break;
      case 0x8007A2AC:
        if (!climbing_out(c, f, row, p, dt, pose)) return;
        break;
      case 0x8007A3C0:
        if (!climbing_over(c, f, row, p, dt, pose)) return;
        break;
      default:
        tail_call(c, word);
        return;
    }
  }
  const float half = K(kImgS9Half), scale = RF32(p + rp::kScale);
  const float x =
      (RF32(f + fg::kX) - RF32(p + rp::kWidth) * half) * scale + half * RF32(flow::kViewWidth);
  // The record is read after the handler, so position and wheel phase are those of this frame.
  // Handlers that freed the slot have already returned above.
  stages::stage9_figure_draw(c, R8(f + fg::kKind), pose.y, R8(f + fg::kDir), pose.reversed,
                             pose.shake, x, scale, RF32(f + fg::kPhase), pose.angle);
}

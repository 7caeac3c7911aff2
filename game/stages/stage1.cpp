// Stage 1: the actors' frame, their two hit tests and item drops, the set-up filler, the
// create and destroy jobs and the per-frame root.
#include "game/stages/stage1.h"

#include <algorithm>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage1_object;
namespace ac = stages::stage1_actor;
namespace af = stages::stage1_anim_faller;
namespace sf = stages::stage1_sprite_faller;
namespace mr = sys::media_record;
namespace row = stages::stage_setup_row;

namespace {
// Actors live inside the stage object, so this is a guest address that goes stale once
// stage1_destroy frees the object. The index isn't checked; callers keep k below kActorCount.
uint32_t actor(uint32_t obj, uint32_t k) { return obj + so::kActors + k * ac::kSize; }
uint32_t stage_clip(uint32_t obj, uint32_t j) { return obj + so::kStageClips + j * mr::kSize; }
int32_t clip_w(uint32_t clip) { return int32_t(R16(clip + mr::kWidth)); }
int32_t clip_h(uint32_t clip) { return int32_t(R16(clip + mr::kHeight)); }
int32_t clip_count(uint32_t clip) { return RS32(clip + mr::kFrameCount); }
// The frame of a clip at a clip time: time times the rate factor, truncated.
int32_t clip_frame(Ctx* c, uint32_t clip, float time) {
  // Truncation means frame n shows until the product reaches n + 1: a product of 2.9 is frame 2.
  // The result isn't limited to the clip's length, so each caller decides what happens at or past
  // the frame count.
  return fctiwz(c, sgl_mul(time, RF32(clip + mr::kFrameRate)));
}
// True for status 3 and 4, the two values stage1_create stores when both players take part. It
// shortens the walk divisor, changes the entering speed and cuts the waits between entries.
bool fast(uint32_t obj) {
  const uint32_t s = R32(obj + so::kStatusBits);
  return s == 3 || s == 4;
}
uint32_t cue(Ctx* c, uint32_t name) { return sound::sound_play_cue(c, kStage1Bank, name); }

// quad2d_add_colour with its source height, grey level and flag in the outgoing stack words.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, float angle) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, angle);
}

// A body clip quad: mirrored actors read the source from its right edge.
void clip_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, uint32_t clip,
               bool mirrored, float angle) {
  // A negative source width flips the picture: a mirrored clip 128 wide is read from x 128 with
  // width -128. The destination rectangle stays the same.
  const int32_t cw = clip_w(clip);
  quad(c, x, y, w, h, tex, mirrored ? cw : 0, 0, mirrored ? -cw : cw, clip_h(clip), angle);
}

// A shot or bump test of player p (r3) at (x, y) (r4, r5) against each actor in turn: r3 is 1
// when any actor took it. test(obj, k, actor, p, x, y) is true for an actor that did.
template <class Test>
void actors_test(Ctx* c, Test test) {
  // The arguments must be read before r3 is cleared, because r3 carries both the player and the
  // result.
  const uint32_t p = c->r[3] & 0xFF;
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage1Object);
  c->r[3] = 0;
  if (obj == 0) return;
  uint32_t hit = 0;
  // The loop doesn't stop at the first hit, so one point over two overlapping actors affects both.
  // The answer is kept in a local because the guest calls made by a test may change r3.
  for (uint32_t k = 0; k < so::kActorCount; ++k) {
    if (test(obj, k, actor(obj, k), p, x, y)) hit = 1;
  }
  c->r[3] = hit;
}

// The pixel of actor a's clip at (fx, fy) in clip units, truncated, and the clip's width w as
// read for the test; false off the clip. A mirrored actor's column counts from the clip's right
// edge.
bool clip_pixel(Ctx* c, uint32_t a, uint32_t clip, float fx, float fy, int32_t& px, int32_t& py,
                int32_t& w) {
  // Only the column is mirrored, and only in px; the caller's fx stays in screen order, which is
  // why drop_speed still tells the left side from the right on a mirrored actor.
  px = fctiwz(c, fx);
  py = fctiwz(c, fy);
  w = clip_w(clip);
  if (px < 0 || px >= w || py < 0 || py >= clip_h(clip)) return false;
  if (R8(a + ac::kFacing) != 0) px = w - px;
  return true;
}

// The landing burst of a falling actor, then its landing cue.
void landing(Ctx* c, uint32_t a) {
  // The spawner takes the position as a guest address, so the three floats are built in a guest
  // stack frame. One position serves all three bursts.
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  WF32(pos, sgl_add(RF32(a + ac::kDrawX), K(kImgS1BurstDx)));
  WF32(pos + 4, sgl_mul(K(kImgS1Scale), RF32(flow::kViewHeight)));
  WF32(pos + 8, K(kImgS1BurstZ));
  effects::particle_spawn_cone_default(c, 33, 1, pos, kStage1ParticleAxis, 25, K(kImgS1BurstA1),
                                       K(kImgS1BurstA2));
  effects::particle_spawn_cone_default(c, 33, 1, pos, kStage1ParticleAxis, 15, K(kImgS1BurstB1),
                                       K(kImgS1BurstB2));
  // kImgS1WalkEnd is used here purely for its value. The same constant ends the walk in
  // stage1_actors_update and gates new entries in state_step, so changing it alters all three.
  effects::particle_spawn_cone_default(c, 32, 1, pos, kStage1ParticleAxis, 20, K(kImgS1WalkEnd),
                                       K(kImgS1BurstC2));
  // kVoiceC holds the handle of the second walk-end cue, started when the fall began. It has to be
  // stopped before the landing cue's handle overwrites it, or nothing would be left to stop it
  // with.
  sound::sound_stop(c, R32(a + ac::kVoiceC));
  W32(a + ac::kVoiceC, cue(c, kCueLanding));
}

// Body step of a walking actor: the walking body clip and its sprite along the walk.
void body_walk(Ctx* c, uint32_t a, float dt) {
  const float zero = K(kImgS1Zero);
  const uint32_t clip = a + ac::kClipA;
  // The walking clip loops: on reaching the frame count the time goes back to zero and the excess
  // is dropped. This clock runs apart from kStateTime, which drives the stage clips.
  float bt = sgl_add(RF32(a + ac::kBodyTime), dt);
  WF32(a + ac::kBodyTime, bt);
  int32_t f = clip_frame(c, clip, bt);
  if (f >= clip_count(clip)) {
    WF32(a + ac::kBodyTime, zero);
    f = 0;
  }
  // The texture is attached again only when the frame number changes. stage1_create sets
  // kBodyFrame to -1, which no real frame equals, so the first step attaches one.
  if (f != RS32(a + ac::kBodyFrame)) {
    W32(a + ac::kBodyFrame, uint32_t(f));
    sys::texture_attach_movie_checked(c, R32(a + ac::kBodyTexture), clip, uint32_t(f), 0);
  }
  const bool mirrored = R8(a + ac::kFacing) != 0;
  const float wp = RF32(a + ac::kWalkProgress), rate = sgl_mul(K(kImgS1WalkRate), wp);
  // Position comes straight from kWalkProgress and isn't integrated here: mirrored actors move
  // left from kImgS1WalkMirror as progress grows, the others move right from kImgS1WalkStart.
  // Progress itself changes only in the first pass of stage1_actors_update.
  const float along =
      mirrored ? sgl_sub(K(kImgS1WalkMirror), rate) : sgl_add(K(kImgS1WalkStart), rate);
  const int32_t x = fctiwz(c, sgl_add(float(RS32(a + ac::kBaseX)), sgl_mul(K(kImgS1Scale), along)));
  const int32_t y = fctiwz(c, sgl_sub(float(RS32(a + ac::kBaseY)), K(kImgS1BodyRaise)));
  // The truncated position is stored as well as drawn. stage1_actor_bump_test takes its box from
  // it, and body_fall starts from it when the actor passes the end of the walk.
  WF32(a + ac::kDrawX, float(x));
  WF32(a + ac::kDrawY, float(y));
  clip_quad(c, x, y, 69, 95, R32(a + ac::kBodyTexture), clip, mirrored, zero);
}

// Body step of a falling actor: drift, spin and gravity, the landing burst when it crosses the
// floor, the falling body clip while above it.
void body_fall(Ctx* c, uint32_t a, float dt) {
  const float zero = K(kImgS1Zero);
  const bool mirrored = R8(a + ac::kFacing) != 0;
  const float y0 = RF32(a + ac::kDrawY);
  // A body time of exactly zero skips the movement for this step; the clip time still advances
  // below, so the next step with a nonzero dt moves the actor.
  if (RF32(a + ac::kBodyTime) != zero) {
    // The spin step grows with the body time up to a cap and isn't multiplied by dt. The explicit
    // test for dt zero is therefore what keeps a halted actor from turning.
    const float ds = dt == zero ? 0.0f
                                : std::min(sgl_mul(K(kImgS1SpinRate), RF32(a + ac::kBodyTime)),
                                           K(kImgS1SpinMax));
    const float drift = sgl_mul(K(kImgS1FallDrift), dt);
    if (!mirrored) {
      WF32(a + ac::kDrawX, sgl_add(RF32(a + ac::kDrawX), drift));
      WF32(a + ac::kSpin, sgl_add(RF32(a + ac::kSpin), ds));
    } else {
      WF32(a + ac::kDrawX, sgl_sub(RF32(a + ac::kDrawX), drift));
      WF32(a + ac::kSpin, sgl_sub(RF32(a + ac::kSpin), ds));
    }
    // The height moves by the old speed before gravity raises that speed. Swapping the two lines
    // would change every fall.
    WF32(a + ac::kDrawY, sgl_add(RF32(a + ac::kDrawY), sgl_mul(RF32(a + ac::kFallVy), dt)));
    WF32(a + ac::kFallVy, sgl_add(RF32(a + ac::kFallVy), sgl_mul(K(kImgS1Gravity), dt)));
  }
  const float bt = sgl_add(RF32(a + ac::kBodyTime), dt);
  WF32(a + ac::kBodyTime, bt);
  const float floor = sgl_mul(K(kImgS1Floor), RF32(flow::kViewHeight));
  // y0 is the height before this step, so the burst fires only on the step that crosses the floor.
  // Later steps start below it and return without drawing. With dt zero the height doesn't change,
  // so no second burst can occur.
  if (RF32(a + ac::kDrawY) > floor) {
    if (!(y0 > floor)) landing(c, a);
    return;
  }
  const uint32_t clip = a + ac::kClipB;
  // Unlike the walking clip, the falling clip stops on its last frame: with 20 frames, any later
  // time shows frame 19.
  const int32_t f = std::min(clip_frame(c, clip, bt), clip_count(clip) - 1);
  if (f != RS32(a + ac::kBodyFrame)) {
    W32(a + ac::kBodyFrame, uint32_t(f));
    sys::texture_attach_movie_checked(c, R32(a + ac::kBodyTexture), clip, uint32_t(f), 0);
  }
  clip_quad(c, fctiwz(c, RF32(a + ac::kDrawX)), fctiwz(c, RF32(a + ac::kDrawY)), 69, 95,
            R32(a + ac::kBodyTexture), clip, mirrored, RF32(a + ac::kSpin));
}

// How a stage clip's end is handled.
enum class ClipEnd { Enter, Loop, ToState4, Rearm, Hold };

// Plays stage clip j on the actor's stage-clip texture; returns the frame shown.
int32_t play_clip(Ctx* c, uint32_t obj, uint32_t a, uint32_t j, float inc, ClipEnd end) {
  const float zero = K(kImgS1Zero);
  const uint32_t clip = stage_clip(obj, j);
  // In the states that play a clip, kStateTime is the clip time; in state 0 the same field is the
  // wait still to run. Code that changes the state must leave a value that suits the new meaning.
  const float st = sgl_add(RF32(a + ac::kStateTime), inc);
  WF32(a + ac::kStateTime, st);
  int32_t f = clip_frame(c, clip, st);
  const int32_t count = clip_count(clip);
  if (f >= count) {
    switch (end) {
      case ClipEnd::Enter:
        WF32(a + ac::kStateTime, zero);
        W32(a + ac::kState, 2);
        f = count;
        break;
      case ClipEnd::Loop:
        WF32(a + ac::kStateTime, zero);
        f = 0;
        break;
      // The state time isn't reset, so state 4 continues its own clip from the point state 3 had
      // reached.
      case ClipEnd::ToState4:
        W32(a + ac::kState, 4);
        f = count;
        break;
      case ClipEnd::Rearm: {
        f = count;
        // The wait's span is kImgS1DelayBase plus a share of kImgS1DelayTime equal to the part of
        // the stage time left: the whole of it at the start, half of it at half time, none at
        // zero.
        const float timer = RF32(obj + so::kStageTimer);
        const float span = sgl_add(K(kImgS1DelayBase),
                                   sgl_div(sgl_mul(K(kImgS1DelayTime), timer), K(kImgS1StageTime)));
        // The first draw, 0 to 32767, spreads the wait between kImgS1Half times the span and an
        // upper end set by kImgS1DelayRand. With both players in, the result is multiplied by
        // kImgS1Half again.
        const float r = float(crt::rand(c) & 0x7FFF);
        float d = sgl_mul(span, sgl_add(K(kImgS1Half), sgl_mul(K(kImgS1DelayRand), r)));
        if (fast(obj)) d = sgl_mul(d, K(kImgS1Half));
        // A second draw changes about one wait in ten by the factor kImgS1Slow. Both draws come
        // from the shared generator, so adding, dropping or swapping one alters the random results
        // that follow.
        if ((crt::rand(c) & 0x7FFF) % 10 == 0) d = sgl_mul(d, K(kImgS1Slow));
        WF32(a + ac::kStateTime, d);
        W32(a + ac::kState, 0);
        break;
      }
      // The frame stays on the last one while kStateTime goes on growing; the state itself doesn't
      // change.
      case ClipEnd::Hold:
        f = count - 1;
        break;
    }
  }
  // kStageClipFrame still holds the previous step's frame here, so the cue plays once, on the step
  // that crosses frame 45, even when frames are skipped: 44 to 47 plays it, 47 to 48 doesn't.
  if (end == ClipEnd::Enter && f >= 45 && RS32(a + ac::kStageClipFrame) < 45)
    W32(a + ac::kVoiceB, cue(c, kCueEntering));
  // The shot test reads this frame to decide which picture to probe, so it must match what is
  // attached next. The attach runs on every step because one texture serves several stage clips,
  // and an equal frame number need not mean an equal picture.
  W32(a + ac::kStageClipFrame, uint32_t(f));
  sys::texture_attach_movie_checked(c, R32(a + ac::kStageClipTexture), clip, uint32_t(f), 0);
  return f;
}

// The state handler of the actor's current state; the clip it worked on (0 when none), and
// whether it entered or walked.
uint32_t state_step(Ctx* c, uint32_t obj, uint32_t a, float dt, bool& moving) {
  const float zero = K(kImgS1Zero);
  switch (RS32(a + ac::kState)) {
    case 0:
      // The wait only runs down while the stage timer is above kImgS1WalkEnd. Past that point an
      // actor in state 0 stays there, so no new entry begins near the end.
      if (RF32(obj + so::kStageTimer) > K(kImgS1WalkEnd)) {
        const float st = sgl_sub(RF32(a + ac::kStateTime), dt);
        WF32(a + ac::kStateTime, st);
        if (st <= zero) {
          WF32(a + ac::kStateTime, zero);
          W32(a + ac::kState, 1);
        }
      }
      return 0;
    // State 1 plays clip 0 and starts feeding the walk late in the clip: frames below 45 add
    // nothing, 45 to 57 add 1 per step, later ones 2. State 2 then adds 3 per step.
    case 1: {
      moving = true;
      const float speed = fast(obj) ? K(kImgS1FastEnter) : K(kImgS1Slow);
      const int32_t f = play_clip(c, obj, a, 0, sgl_mul(dt, speed), ClipEnd::Enter);
      if (dt != zero) {
        const int32_t add = f > 57 ? 2 : f >= 45 ? 1 : 0;
        W32(a + ac::kWalkAccum, uint32_t(RS32(a + ac::kWalkAccum) + add));
      }
      return stage_clip(obj, 0);
    }
    case 2:
      moving = true;
      play_clip(c, obj, a, 1, dt, ClipEnd::Loop);
      // The amount is added per step, not per unit of time, and only when dt isn't zero.
      // stage1_actors_update spends it at the start of its next call.
      if (dt != zero) W32(a + ac::kWalkAccum, uint32_t(RS32(a + ac::kWalkAccum) + 3));
      return stage_clip(obj, 1);
    // State 3 runs its clip at kImgS1ReactRate. A second shot while it plays moves the actor to
    // state 4 early; otherwise the clip's end does.
    case 3:
      play_clip(c, obj, a, 3, sgl_mul(K(kImgS1ReactRate), dt), ClipEnd::ToState4);
      return stage_clip(obj, 3);
    case 4:
      play_clip(c, obj, a, 6, dt, ClipEnd::Rearm);
      return stage_clip(obj, 6);
    // States 5 and 7 share clip 2 and hold its end. In state 5 the actor's body is falling; in
    // state 7 it has been knocked out by a body hit and no body is drawn.
    case 5:
    case 7:
      play_clip(c, obj, a, 2, dt, ClipEnd::Hold);
      return stage_clip(obj, 2);
    case 6:
      play_clip(c, obj, a, 6, dt, ClipEnd::Hold);
      return stage_clip(obj, 6);
    // States 8 and 9 end up here: nothing advances, and the 0 returned leaves the choice of
    // picture to stage1_actors_update.
    default:
      return 0;
  }
}

// The scoring byte of an item dropped by actor k: only the first four actors' items count.
uint8_t drop_scoring(uint32_t k) { return k < 4 ? 0xFF : 0; }

// (fx / w - centre) x speed: the dropped item's x speed from where the actor was hit.
float drop_speed(float fx, int32_t w) {
  // A hit at the middle gives no sideways speed. With a width of 100, a hit at 25 gives -0.25
  // times kImgS1DropSpeed and one at 75 gives +0.25 times.
  return sgl_mul(sgl_sub(sgl_div(fx, float(w)), K(kImgS1Half)), K(kImgS1DropSpeed));
}
}  // namespace

// Steps and draws the actors in two passes: the first turns the walk amounts left by the previous
// call into progress and draws the walk strips, the second steps bodies and states and draws them.
// Returns 1 when an actor was entering or walking during this call, which stage1_update uses to
// hold the timer, and also 1 when there is no stage object.
GUEST_FN(8005EBC0, 3448, stages::stage1_actors_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage1Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  const float zero = K(kImgS1Zero);
  // The walk advances one step per 3 or 5 accumulated units. In state 2, at 3 units a call, that
  // is a step on every call with divisor 3, and three steps in five calls with divisor 5.
  const int32_t div = fast(obj) ? 3 : 5;
  const uint32_t overlay = R32(obj + so::kOverlayTextureA);
  for (uint32_t k = 0; k < so::kActorCount; ++k) {
    const uint32_t a = actor(obj, k);
    const int32_t acc = RS32(a + ac::kWalkAccum);
    if (acc >= div) {
      const int32_t q = acc / div;
      W32(a + ac::kWalkFrame, uint32_t(RS32(a + ac::kWalkFrame) + q));
      const float wp = sgl_add(RF32(a + ac::kWalkProgress), sgl_mul(K(kImgS1WalkStep), float(q)));
      WF32(a + ac::kWalkProgress, wp);
      // Passing the end turns the walk into a fall. kDone counts towards ending the stage and
      // against the bonus for actors that stayed. The fall speed must start at zero because
      // body_fall adds gravity to whatever it finds.
      if (wp > K(kImgS1WalkEnd)) {
        W8(a + ac::kDone, 1);
        W8(obj + so::kActorLeftFlag, 1);
        W32(a + ac::kState, 5);
        WF32(a + ac::kStateTime, zero);
        WF32(a + ac::kFallAux, zero);
        WF32(a + ac::kFallVy, zero);
        W32(a + ac::kVoiceA, cue(c, kCueWalkEndA));
        W32(a + ac::kVoiceC, cue(c, kCueWalkEndB));
      }
      // The remainder is kept so that no progress is lost: 7 units with divisor 5 give one step
      // and leave 2.
      W32(a + ac::kWalkAccum, uint32_t(acc % div));
      // The strip has eight pictures stacked 64 pixels apart, so the frame wraps from 8 to 0.
      if (RS32(a + ac::kWalkFrame) >= 8) W32(a + ac::kWalkFrame, R32(a + ac::kWalkFrame) & 7);
    }
    const bool mirrored = R8(a + ac::kFacing) != 0;
    quad(c, RS32(a + ac::kBaseX), RS32(a + ac::kBaseY), 208, 57, overlay, mirrored ? 872 : 640,
         RS32(a + ac::kWalkFrame) * 64, mirrored ? -232 : 232, 60, zero);
  }
  // The strips are flushed before any body is queued, which keeps one actor's strip from being
  // mixed with another's body in the same batch.
  draw2d::draw2d_flush(c, 0);

  bool moving = false;
  for (uint32_t k = 0; k < so::kActorCount; ++k) {
    const uint32_t a = actor(obj, k);
    // The state is sampled before state_step can change it. The drawing below follows this value,
    // so an actor that changes state in this step still gets the drawing branch of the state it
    // came from.
    const int32_t s0 = RS32(a + ac::kState);
    uint32_t clip = 0;
    if (s0 == 5 || s0 == 6) {
      body_fall(c, a, dt);
    } else if (s0 < 7 || s0 > 9) {
      body_walk(c, a, dt);
      clip = a + ac::kClipA;
    }
    // A stage clip named by the state takes over from the walking clip chosen above. The walking
    // clip stays only for a state above 9, which state_step doesn't handle.
    if (uint32_t h = state_step(c, obj, a, dt, moving)) clip = h;
    const bool mirrored = R8(a + ac::kFacing) != 0;
    const int32_t bx = RS32(a + ac::kBaseX);
    const int32_t x = mirrored ? fctiwz(c, sgl_add(float(bx), K(kImgS1SpriteMirrorX))) : bx;
    const int32_t y = fctiwz(c, sgl_sub(float(RS32(a + ac::kBaseY)), K(kImgS1SpriteRaise)));
    // In states 0 and 8 the still picture from the overlay sheet is drawn instead of a clip. This
    // is also the only place that writes the hit box. The box stays good for later states because
    // the base position isn't changed after creation, and an actor starts in state 0, so it is set
    // before a shot can count.
    if (s0 == 0 || s0 == 8) {
      quad(c, x, y, 115, 115, overlay, mirrored ? 1024 : 896, 0, mirrored ? -128 : 128, 128, zero);
      W32(a + ac::kHitX, uint32_t(x));
      W32(a + ac::kHitY, uint32_t(y));
      W32(a + ac::kHitW, 115);
      W32(a + ac::kHitH, 115);
      continue;
    }
    // An actor in a state that names no clip (9: knocked out after a body hit) holds the clip
    // of the body-hit reaction.
    if (clip == 0) clip = stage_clip(obj, 2);
    const float s = K(kImgS1Scale);
    clip_quad(c, x, y, fctiwz(c, sgl_mul(s, float(clip_w(clip)))),
              fctiwz(c, sgl_mul(s, float(clip_h(clip)))), R32(a + ac::kStageClipTexture), clip,
              mirrored, zero);
  }
  // Written last, because the guest calls above may overwrite r3.
  c->r[3] = moving ? 1 : 0;
}

// Tests a point against the stage clip each actor is showing: first the hit box, then the clip's
// own pixel. A first hit, in state 1 or 2, is a head hit worth 150 that puts the actor in state 3.
// A hit in state 3, 5 or 7 is worth 300 and makes the actor drop its item.
GUEST_FN(8005F938, 1052, stages::stage1_actor_shot_test) {
  actors_test(c, [&](uint32_t obj, uint32_t k, uint32_t a, uint32_t p, int32_t x, int32_t y) {
    // The state picks the clip, and this must agree with the clip state_step plays for it, or the
    // pixel test would read the wrong picture. State 3 can be hit only up to frame 50. States 0,
    // 4, 6, 8 and 9 can't be hit, so an item is dropped once for each hit reaction.
    const int32_t state = RS32(a + ac::kState);
    const int32_t shown = RS32(a + ac::kStageClipFrame);
    uint32_t j;
    if (state == 1)
      j = 0;
    else if (state == 2 || state > 9)
      j = 1;
    else if (state == 3 && shown <= 50)
      j = 3;
    else if (state == 5 || state == 7)
      j = 2;
    else
      return false;
    const uint32_t clip = stage_clip(obj, j);
    const int32_t hx = RS32(a + ac::kHitX), hy = RS32(a + ac::kHitY);
    // Both edges of the box count: for a box at 100 with width 115, x from 100 to 215 passes.
    // clip_pixel then rejects whatever lies outside the clip itself.
    if (x < hx || x > hx + RS32(a + ac::kHitW) || y < hy || y > hy + RS32(a + ac::kHitH))
      return false;
    const float sc = K(kImgS1Scale);
    const float fx = sgl_div(float(x - hx), sc), fy = sgl_div(float(y - hy), sc);
    int32_t px, py, w;
    if (!clip_pixel(c, a, clip, fx, fy, px, py, w)) return false;
    // A block in the lower middle of the clip never takes a shot: column 70 at row 120 misses,
    // while the same column at row 100 goes on to the pixel test. Columns are those after
    // mirroring.
    if (px >= 53 && px <= 92 && py > 100) return false;
    // Only the low byte of the answer counts, and zero means the shot passes through this pixel.
    if ((sys::resource_forward_op(c, clip, uint32_t(shown), px, py) & 0xFF) == 0) return false;
    if (state == 3 || state == 5 || state == 7) {
      const uint32_t sc_addr = obj + so::kPlayerScores + 4 * p;
      W32(sc_addr, uint32_t(RS32(sc_addr) + 300));
      // States 3, 5 and 7 become 4, 6 and 9, none of which can be shot again. The state time is
      // left as it is, so states 4 and 6 go on from the moment of the hit.
      W32(a + ac::kState, state == 3 ? 4u : state == 5 ? 6u : 9u);
      const bool mirrored = R8(a + ac::kFacing) != 0;
      const float dx = mirrored ? K(kImgS1DropMirrorX) : K(kImgS1WalkMirror);
      // The actor is passed as the item's owner, so that a catch can find and stop the cue stored
      // in kVoiceA just below.
      stages::stage1_anim_faller_add(c, drop_scoring(k), uint8_t(p), a,
                                     sgl_add(float(RS32(a + ac::kBaseX)), dx),
                                     sgl_sub(float(RS32(a + ac::kBaseY)), K(kImgS1DropRaise)),
                                     drop_speed(fx, w), K(kImgS1DropVy));
      W32(a + ac::kVoiceA, cue(c, kCueDrop));
    } else {
      // This count, not the 150 points added beside it, is what stage1_setup_fill uses for the
      // final score.
      const uint32_t n = obj + so::kHeadHitCounts + 4 * p;
      W32(n, R32(n) + 1);
      const uint32_t sc_addr = obj + so::kPlayerScores + 4 * p;
      W32(sc_addr, uint32_t(RS32(sc_addr) + 150));
      W32(a + ac::kState, 3);
      // Clip 3 must begin at its start; without the reset it would begin at the time reached in
      // the entering or walking clip.
      WF32(a + ac::kStateTime, K(kImgS1Zero));
      W32(a + ac::kVoiceA, cue(c, kCueHeadHit));
      sound::sound_stop(c, R32(a + ac::kVoiceB));
      cue(c, kCueHeadHitB);
    }
    return true;
  });
}

// Tests a point against each actor's walking body, and is used only after the point's player has
// missed all the stage clips. A hit knocks the actor out and drops its sprite but gives no points.
// States 5 to 8, falling or already knocked out, don't take one.
GUEST_FN(8005FD54, 712, stages::stage1_actor_bump_test) {
  actors_test(c, [&](uint32_t, uint32_t k, uint32_t a, uint32_t p, int32_t x, int32_t y) {
    const int32_t state = RS32(a + ac::kState);
    if (state >= 5 && state <= 8) return false;
    const float xf = float(x), yf = float(y);
    const float dx = RF32(a + ac::kDrawX), dy = RF32(a + ac::kDrawY);
    if (!(dx <= xf && xf <= sgl_add(dx, K(kImgS1BodyBoxW)) && dy <= yf &&
          yf <= sgl_add(dy, K(kImgS1BodyBoxH))))
      return false;
    // The walking clip and its current frame are probed, since that is the body drawn at kDrawX
    // and kDrawY. Fractions are kept until clip_pixel truncates.
    const uint32_t clip = a + ac::kClipA;
    const float sc = K(kImgS1Scale);
    const float fx = sgl_div(sgl_sub(xf, dx), sc), fy = sgl_div(sgl_sub(yf, dy), sc);
    int32_t px, py, w;
    if (!clip_pixel(c, a, clip, fx, fy, px, py, w)) return false;
    if ((sys::resource_forward_op(c, clip, R32(a + ac::kBodyFrame), px, py) & 0xFF) == 0)
      return false;
    // A knocked-out actor counts as done, just like one that walked off: it brings the end of the
    // stage nearer and lowers the bonus for actors that stayed.
    W8(a + ac::kDone, 1);
    const float vx = drop_speed(fx, w);
    // State 8 keeps showing the waiting picture, as an actor in state 0 has no stage clip running.
    // From other states the actor goes to 7 and shows clip 2.
    W32(a + ac::kState, state == 0 ? 8u : 7u);
    stages::stage1_sprite_faller_add(c, drop_scoring(k), uint8_t(p), a, dx,
                                     sgl_sub(float(RS32(a + ac::kBaseY)), K(kImgS1DropRaise)), vx,
                                     K(kImgS1DropVy));
    W32(a + ac::kVoiceA, cue(c, kCueBump));
    return true;
  });
}

// Puts an animated item in the first inactive record and returns 1. With no stage object or with
// all records active it returns 0 and the item is lost; the shot test doesn't look at the result
// and still awards its points.
GUEST_FN(8006001C, 184, stages::stage1_anim_faller_add) {
  const uint32_t obj = R32(kStage1Object);
  // The bytes and the owner are taken before r3 is reused for the result.
  const uint8_t scoring = uint8_t(c->r[3]), player = uint8_t(c->r[4]);
  const uint32_t owner = c->r[5];
  c->r[3] = 0;
  if (obj == 0) return;
  for (uint32_t i = 0; i < so::kFallerCount; ++i) {
    const uint32_t f = obj + so::kAnimFallers + i * af::kSize;
    if (R8(f + af::kActive) != 0) continue;
    W8(f + af::kActive, 1);
    W8(f + af::kClip, 0);
    WF32(f + af::kX, float(c->f[1][0]));
    WF32(f + af::kY, float(c->f[2][0]));
    WF32(f + af::kVx, float(c->f[3][0]));
    WF32(f + af::kVy, float(c->f[4][0]));
    WF32(f + af::kClipTime, K(kImgS1Zero));
    // No frame is shown yet; -1 makes the first update attach one, whatever its number.
    W32(f + af::kShownFrame, uint32_t(-1));
    W8(f + af::kScoring, scoring);
    W8(f + af::kPlayer, player);
    W32(f + af::kOwner, owner);
    c->r[3] = 1;
    return;
  }
}

// Puts a falling copy of the owner's body in the first inactive sprite record, with a marker where
// it was hit. Returns 1, or 0 when there is no stage object or no record is left.
GUEST_FN(800600D4, 448, stages::stage1_sprite_faller_add) {
  const uint32_t obj = R32(kStage1Object);
  const uint8_t scoring = uint8_t(c->r[3]), player = uint8_t(c->r[4]);
  const uint32_t owner = c->r[5];
  // The speeds and position are copied at once because the texture attach below runs before they
  // are used and may overwrite the floating-point registers.
  const float x = float(c->f[1][0]), y = float(c->f[2][0]);
  const float vx = float(c->f[3][0]), vy = float(c->f[4][0]);
  c->r[3] = 0;
  if (obj == 0) return;
  for (uint32_t i = 0; i < so::kFallerCount; ++i) {
    const uint32_t f = obj + so::kSpriteFallers + i * sf::kSize;
    if (R8(f + sf::kActive) != 0) continue;
    const bool mirrored = R8(owner + ac::kFacing) != 0;
    // The body frame is attached once, here, with its mirroring. stage1_sprite_fallers_update
    // never changes the picture, so the sprite keeps the pose it had at the hit.
    sys::texture_attach_movie_checked(c, R32(f + sf::kTexture), owner + ac::kClipA,
                                      R32(owner + ac::kBodyFrame), mirrored ? 1 : 0);
    // faller_quad centres the sprite on its position, so x is moved from the body's left edge by
    // this offset. The marker keeps the unshifted x and doesn't move afterwards.
    const float off = K(kImgS1SpriteOffset);
    WF32(f + sf::kX, sgl_add(off, x));
    // The sideways speed is reversed for a mirrored owner, which the animated items don't do.
    WF32(f + sf::kVx, mirrored ? -vx : vx);
    WF32(f + sf::kY, y);
    WF32(f + sf::kVy, vy);
    WF32(f + sf::kTimer, K(kImgS1Zero));
    W32(f + sf::kShownFrame, uint32_t(-1));
    WF32(f + sf::kMarkerX, x);
    WF32(f + sf::kMarkerY, sgl_sub(y, off));
    W8(f + sf::kMarkerCell, 0);
    W8(f + sf::kScoring, scoring);
    W8(f + sf::kPlayer, player);
    W32(f + sf::kOwner, owner);
    W8(f + sf::kActive, 1);
    c->r[3] = 1;
    return;
  }
}

namespace {
// The catch line and the two catch windows of the fallers, from the view's extents.
struct CatchArea {
  float line, a0, a1, b0, b1;
};
CatchArea catch_area() {
  // The view's extents are read again on each call, so the line and windows follow a change of
  // view size.
  const float h = RF32(flow::kViewHeight), w = RF32(flow::kViewWidth);
  return {sgl_mul(K(kImgS1CatchLine), h), sgl_mul(K(kImgS1WindowALeft), w),
          sgl_mul(K(kImgS1WindowARight), w), sgl_mul(K(kImgS1WindowBLeft), w),
          sgl_mul(K(kImgS1WindowBRight), w)};
}

// Moves one faller by its speed; true when it is still on screen afterwards and was not caught.
// A catch needs a scoring faller that crossed the catch line this frame inside a window.
bool faller_move(Ctx* c, uint32_t f, uint32_t active, bool scoring, uint32_t owner, float dt,
                 const CatchArea& ar, bool& caught) {
  caught = false;
  // The static_assert below lets one routine move both kinds of faller through the af offsets. It
  // covers only position and speed, so the active flag, scoring flag and owner are passed in by
  // the caller.
  const float y0 = RF32(f + af::kY);
  const float x = sgl_add(RF32(f + af::kX), sgl_mul(RF32(f + af::kVx), dt));
  const float y = sgl_add(y0, sgl_mul(RF32(f + af::kVy), dt));
  WF32(f + af::kX, x);
  WF32(f + af::kY, y);
  // Leaving the bottom is tested before the catch, so a step long enough to pass both the line and
  // the view's bottom edge is not a catch.
  if (y >= RF32(flow::kViewHeight)) {
    W8(active, 0);
    return false;
  }
  const bool in_window = (x >= ar.a0 && x <= ar.a1) || (x >= ar.b0 && x <= ar.b1);
  // The line must lie above the old height and at or below the new one in value: with the line at
  // 400, a step from 395 to 403 crosses it and one from 403 to 410 doesn't. A faller outside both
  // windows on that step can't be caught later, even if it drifts into one.
  if (scoring && ar.line > y0 && y >= ar.line && in_window) {
    caught = true;
    // The owner's kVoiceA holds the cue started when this faller was dropped, unless the actor has
    // started another one since. Owners are actors inside the stage object, so the address lasts
    // as long as the faller.
    sound::sound_stop(c, R32(owner + ac::kVoiceA));
    cue(c, kCueCatch);
    GuestFrame fr(c, 16);
    const uint32_t pos = fr.at(0);
    WF32(pos, x);
    WF32(pos + 4, ar.line);
    WF32(pos + 8, K(kImgS1CatchZ));
    effects::particle_spawn_cone_default(c, 33, 1, pos, kStage1ParticleAxis, 25, K(kImgS1CatchA1),
                                         K(kImgS1BurstA2));
    effects::particle_spawn_cone_default(c, 32, 1, pos, kStage1ParticleAxis, 20, K(kImgS1CatchB1),
                                         K(kImgS1BurstC2));
    W8(active, 0);
    return false;
  }
  // Gravity is added after the move, so the first step uses the launch speed unchanged.
  WF32(f + af::kVy, sgl_add(RF32(f + af::kVy), sgl_mul(K(kImgS1Gravity), dt)));
  return true;
}

// A faller's sprite centred on its position, sized by the clip's extents.
void faller_quad(Ctx* c, uint32_t f, uint32_t tex, uint32_t clip) {
  const int32_t cw = clip_w(clip), ch = clip_h(clip);
  const int32_t w = fctiwz(c, sgl_mul(K(kImgS1Scale), float(cw)));
  const int32_t h = fctiwz(c, sgl_mul(K(kImgS1Scale), float(ch)));
  quad(c, fctiwz(c, RF32(f + af::kX)) - (w >> 1), fctiwz(c, RF32(f + af::kY)) - (h >> 1), w, h, tex,
       0, 0, cw, ch, K(kImgS1Zero));
}
}  // namespace

// Both faller records begin with the same x, y and speeds.
static_assert(sf::kX == af::kX && sf::kY == af::kY && sf::kVx == af::kVx && sf::kVy == af::kVy);

// Moves and draws the animated items. A new item plays its first clip once, then repeats the loop
// clip until it is caught or leaves the view.
GUEST_FN(80060294, 1052, stages::stage1_anim_fallers_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage1Object);
  if (obj == 0) return;
  const CatchArea ar = catch_area();
  for (uint32_t i = 0; i < so::kFallerCount; ++i) {
    const uint32_t f = obj + so::kAnimFallers + i * af::kSize;
    if (R8(f + af::kActive) == 0) continue;
    bool caught = false;
    if (!faller_move(c, f, f + af::kActive, R8(f + af::kScoring) != 0, R32(f + af::kOwner), dt, ar,
                     caught)) {
      // A catch by player 0 or 1 is only tallied here; stage1_setup_fill turns the tally into 700
      // points each. The player is the one whose shot released the item.
      const uint8_t p = R8(f + af::kPlayer);
      if (caught && p < 2) {
        const uint32_t tally = obj + so::kCatchTally + 4 * p;
        W32(tally, R32(tally) + 1);
      }
      continue;
    }
    const float t = sgl_add(RF32(f + af::kClipTime), dt);
    WF32(f + af::kClipTime, t);
    uint32_t d = obj + (R8(f + af::kClip) == 1 ? so::kFallerLoopClip : so::kFallerFirstClip);
    int32_t frame = clip_frame(c, d, t);
    // The end of either clip leads to frame 0 of the loop clip. d must be switched too, because
    // the attach and the quad's size below use it in this same step.
    if (frame >= clip_count(d)) {
      WF32(f + af::kClipTime, K(kImgS1Zero));
      frame = 0;
      d = obj + so::kFallerLoopClip;
      W8(f + af::kClip, 1);
    }
    if (frame != RS32(f + af::kShownFrame)) {
      W32(f + af::kShownFrame, uint32_t(frame));
      sys::texture_attach_movie_checked(c, R32(f + af::kTexture), d, uint32_t(frame), 0);
    }
    faller_quad(c, f, R32(f + af::kTexture), d);
    irq_check(c);
  }
}

// Moves and draws the body sprites with their markers. faller_move still plays the catch cue and
// burst for a scoring sprite, but the result isn't tallied, so these catches bring no points.
GUEST_FN(800606B0, 972, stages::stage1_sprite_fallers_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage1Object);
  if (obj == 0) return;
  const CatchArea ar = catch_area();
  for (uint32_t i = 0; i < so::kFallerCount; ++i) {
    const uint32_t f = obj + so::kSpriteFallers + i * sf::kSize;
    if (R8(f + sf::kActive) == 0) continue;
    bool caught = false;
    if (!faller_move(c, f, f + sf::kActive, R8(f + sf::kScoring) != 0, R32(f + sf::kOwner), dt, ar,
                     caught))
      continue;
    // The picture is the body frame copied when the sprite was added; the clip passed here gives
    // only the source and screen size.
    faller_quad(c, f, R32(f + sf::kTexture), obj + so::kSpriteClip);
    // The marker's cell row is read from the record's last byte, which holds the player.
    quad(c, fctiwz(c, RF32(f + sf::kMarkerX)), fctiwz(c, RF32(f + sf::kMarkerY)), 64, 64,
         R32(obj + so::kOverlayTextureB), 0, int32_t(R8(f + sf::kPlayer)) * 128, 128, 128,
         K(kImgS1Zero));
    irq_check(c);
  }
}

namespace {
uint32_t setup_row(uint32_t r) { return kStageSetupRecord + r * row::kSize; }

// A row's count and points for one player.
void row_player(uint32_t r, uint32_t p, int32_t count, int32_t points) {
  W32(r + (p == 0 ? row::kP0Count : row::kP1Count), uint32_t(count));
  W32(r + (p == 0 ? row::kP0Points : row::kP1Points), uint32_t(points));
}

void score_add(uint32_t obj, uint32_t p, int32_t points) {
  const uint32_t s = obj + so::kPlayerScores + 4 * p;
  W32(s, uint32_t(RS32(s) + points));
}

// A decimal number on screen; its format written into the guest frame.
void print_number(Ctx* c, uint32_t colour, float x, float y, int32_t value) {
  // The format has to be a guest address, so the three bytes of "%d" and its end are written into
  // a guest frame. The frame must stay alive until the print call returns.
  GuestFrame fr(c, 8);
  W8(fr.at(0), '%');
  W8(fr.at(1), 'd');
  W8(fr.at(2), 0);
  text::screen_printf(c, 4, colour, 1, fr.at(0), x, y, 1.0f, 0.0f, uint32_t(value));
}

// Opens a clip into a media_record by its name and shows frame 0 of it on a new movie texture
// named by the texture format and number; the texture, 0 when either failed.
uint32_t movie_texture(Ctx* c, uint32_t record, uint32_t number) {
  GuestFrame fr(c, 64);
  // The number goes into the texture's name. Callers use 0 and 1 for the backdrops, then 2 + 2k
  // and 3 + 2k for actor k, so that no two share a name.
  crt::format_into_buffer(c, fr.at(0), kFmtBackdropTexture, number);
  const int32_t tex = draw2d::texture_load_alt(c, fr.at(0), record);
  if (tex != 0) sys::texture_attach_movie_checked(c, uint32_t(tex), record, 0, 0);
  return uint32_t(tex);
}
uint32_t open_clip(Ctx* c, uint32_t name, uint32_t record, uint32_t number) {
  // Only a result of 1 counts as opened; otherwise no texture is made and 0 is stored, which
  // release_texture later skips.
  if (sys::build_resource_path(c, name, record, 3) != 1) return 0;
  return movie_texture(c, record, number);
}

// A clip name: the stage clip base name and a number.
void clip_name(Ctx* c, uint32_t out, uint32_t number) {
  GuestFrame fr(c, 8);
  W8(fr.at(0), '%');
  W8(fr.at(1), 's');
  W8(fr.at(2), '%');
  W8(fr.at(3), 'd');
  W8(fr.at(4), 0);
  crt::format_into_buffer(c, out, fr.at(0), kNameStageClipBase, number);
}

uint32_t release_texture(Ctx* c, uint32_t at) {
  // The handle in the object isn't cleared, so calling this twice for the same field would release
  // the texture twice. stage1_destroy visits each field once and then frees the object.
  if (R32(at) != 0) draw2d::texture_release(c, int32_t(R32(at)));
  return 0;
}

void close_clip(Ctx* c, uint32_t record) {
  // The record's open word guards the call. stage1_create clears the whole object first, so a clip
  // that was never opened reads 0 here and is skipped.
  if (R32(record + mr::kOpen) != 0) sys::object_call_hook(c, record);
}

// Shot handling for one player: up to 17 probe points against the actors' clips, then (all
// missed) against their bodies; a miss ends the player's run of hits.
void player_shot(Ctx* c, uint32_t obj, uint32_t p) {
  const uint32_t aim = video::aim(p);
  const int32_t ax = RS32(aim + video::aim_record::kX), ay = RS32(aim + video::aim_record::kY);
  GuestFrame fr(c, 8);
  const uint32_t ox = fr.at(0), oy = fr.at(4);
  bool hit = false;
  for (uint32_t k = 0; k < 17 && !hit; ++k) {
    // The output words are set back to the aim point before each probe, so offsets don't build up
    // from one probe to the next. The first probe that hits ends the loop.
    W32(ox, uint32_t(ax));
    W32(oy, uint32_t(ay));
    video::point_offset_by_direction(c, ax, ay, k, ox, oy, 1.0f);
    hit = stages::stage1_actor_shot_test(c, uint8_t(p), RS32(ox), RS32(oy)) != 0;
    irq_check(c);
  }
  // A body hit leaves `hit` false on purpose of the code below: it still ends the run of hits and
  // plays the miss cue.
  if (!hit) {
    for (uint32_t k = 0; k < 17; ++k) {
      W32(ox, uint32_t(ax));
      W32(oy, uint32_t(ay));
      video::point_offset_by_direction(c, ax, ay, k, ox, oy, 1.0f);
      if (stages::stage1_actor_bump_test(c, uint8_t(p), RS32(ox), RS32(oy)) != 0) break;
      irq_check(c);
    }
  }
  const uint32_t run = obj + so::kAimHitCounts + 4 * p, best = obj + so::kAimBestCounts + 4 * p;
  if (hit) {
    W32(run, R32(run) + 1);
    draw2d::overlay_list_add(c, ax, ay, p);
    return;
  }
  // The best run is updated only when a run ends. After runs of 5 and then 7 with no later miss,
  // it still reads 5; stage1_setup_fill takes in the open run and makes it 7.
  if (RS32(run) > RS32(best)) W32(best, R32(run));
  W32(run, 0);
  draw2d::overlay_list_add(c, ax, ay, p);
  cue(c, kCueMiss);
}

// The time and score display of a running stage.
void stage_hud(Ctx* c, uint32_t obj) {
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  const float timer = RF32(obj + so::kStageTimer);
  draw2d::draw2d_flush(c, 0);
  draw2d::screen_quad_add(c, 0x00000080u, 0x00000080u, 0.0f, 0.0f, w, sgl_mul(0.1f, h));
  print_number(c, 0xFFFFFFFFu, sgl_mul(0.5f, w), sgl_mul(0.02f, h), fctiwz(c, timer));
  draw2d::overlay2d_draw(c);
  // The gauge: one 48-pixel cell per started third of the stage time.
  const float third = sgl_div(K(kImgS1StageTime), 3.0f);
  // With a stage time of 30 a third is 10: a timer of 12 shows two cells, exactly 10 shows one,
  // and 0 or less shows none. Cells are 52 pixels apart, leaving a gap of 4.
  for (int32_t i = 0; i < 3; ++i) {
    if (!(timer > sgl_mul(third, float(i)))) break;
    quad(c, 16 + 52 * i, 16, 48, 48, R32(obj + so::kOverlayTextureB), 0, 0, 128, 128,
         K(kImgS1Zero));
  }
  if (timer > 0.0f)
    print_number(c, 0xFFFF00FFu, sgl_mul(0.5f, w), sgl_mul(0.06f, h), fctiwz(c, timer));
  const uint32_t bits = R32(obj + so::kStatusBits);
  const uint32_t masks[2] = {kStage1P0Mask, kStage1P1Mask};
  for (uint32_t p = 0; p < 2; ++p)
    if (bits & masks[p])
      print_number(c, p == 0 ? 0xFF6060FFu : 0x6060FFFFu, sgl_mul(p == 0 ? 0.1f : 0.75f, w),
                   sgl_mul(0.02f, h), RS32(obj + so::kPlayerScores + 4 * p));
}
}  // namespace

// Builds the result rows and the final scores when stage1_update ends the stage. It must run
// before stage1_destroy, which adds kPlayerScores to the players' totals.
GUEST_FN(80060A7C, 1052, stages::stage1_setup_fill) {
  const uint32_t obj = R32(kStage1Object);
  if (obj == 0) return;
  const uint32_t bits = R32(obj + so::kStatusBits);
  const bool in[2] = {(bits & kStage1P0Mask) != 0, (bits & kStage1P1Mask) != 0};
  // Takes in a run of hits still open at the end, which player_shot would have recorded only on a
  // miss.
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t best = obj + so::kAimBestCounts + 4 * p, run = obj + so::kAimHitCounts + 4 * p;
    W32(best, uint32_t(std::max(RS32(best), RS32(run))));
  }
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  const uint32_t r0 = setup_row(0), r1 = setup_row(1), r2 = setup_row(2), r4 = setup_row(4);
  crt::strcpy(c, r0 + row::kLabel, kLabelHeads);
  W32(r0 + row::kUnitPoints, 150);
  crt::strcpy(c, r1 + row::kLabel, kLabelCatches);
  W32(r1 + row::kUnitPoints, 700);
  for (uint32_t p = 0; p < 2; ++p) {
    // The running score shown during play is thrown away and rebuilt from counts, so the 300
    // points for each item shot don't reach the final score. Four head hits and two catches give
    // 600 + 1400 = 2000.
    W32(obj + so::kPlayerScores + 4 * p, 0);
    if (!in[p]) continue;
    const int32_t heads = RS32(obj + so::kHeadHitCounts + 4 * p);
    const int32_t catches = RS32(obj + so::kCatchTally + 4 * p);
    row_player(r0, p, heads, heads * 150);
    row_player(r1, p, catches, catches * 700);
    score_add(obj, p, heads * 150 + catches * 700);
  }
  int32_t stayed = 0;
  for (uint32_t k = 0; k < so::kActorCount; ++k) {
    const uint32_t a = actor(obj, k);
    // An actor stayed when it neither walked off nor was knocked out. Actors still entering or
    // walking at the end count as well, and their entering cue is stopped here.
    if (R8(a + ac::kDone) == 0) ++stayed;
    sound::sound_stop(c, R32(a + ac::kVoiceB));
  }
  // Six actors that stayed give 20000, five give 10000, four give 5000; with fewer, row 2 stays
  // blank. The amount is written for both players whether or not they take part; stage1_destroy
  // passes on only the scores of those who do.
  if (stayed == 6) {
    crt::strcpy(c, r2 + row::kLabel, kLabelAllStayed);
    for (uint32_t p = 0; p < 2; ++p) {
      W32(r2 + (p == 0 ? row::kP0Points : row::kP1Points), 20000);
      score_add(obj, p, 20000);
    }
  } else if (stayed == 4 || stayed == 5) {
    crt::strcpy(c, r2 + row::kLabel, kLabelSomeStayed);
    W32(r2 + row::kUnitPoints, 5000);
    for (uint32_t p = 0; p < 2; ++p) {
      row_player(r2, p, stayed - 3, (stayed - 3) * 5000);
      score_add(obj, p, (stayed - 3) * 5000);
    }
  }
  crt::strcpy(c, r4 + row::kLabel, kLabelTotal);
  // The totals are copied last, after the head, catch and stay points have been added.
  W32(r4 + row::kP0Points, R32(obj + so::kPlayerScores));
  W32(r4 + row::kP1Points, R32(obj + so::kPlayerScores + 4));
  // The game's fill also stores 5 in kStage1SetupMode, the top byte of stage 5's object pointer:
  // no routine reads that byte, and a stage 5 played after stage 1 would take the changed
  // pointer for its object. The pointer is left alone.
  stages::stage_setup_object_load(c, in[0], in[1], 0);
}

// Allocates and loads the stage object. When one already exists, or the allocation fails, the
// loading is skipped and just the running flag is set; stage1_update answers 1 at once if there is
// no object.
GUEST_FN(80060E98, 2164, stages::stage1_create) {
  if (R32(kStage1Object) == 0) {
    const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage1Category);
    W32(kStage1Object, obj);
    if (obj != 0) {
      // Much of the stage relies on this zero fill: inactive fallers, kDone, scores, counts, walk
      // progress and the open words of clips.
      crt::memset(c, obj, 0, so::kSize);
      WF32(obj + so::kStageTimer, K(kImgS1StageTime));
      W32(obj + so::kOverlayTextureA, uint32_t(draw2d::texture_load(c, kNameOverlayA, 3, 0, -1)));
      W32(obj + so::kOverlayTextureB, uint32_t(draw2d::texture_load(c, kNameOverlayB, 3, 0, -1)));
      // The waits split the loading over several frames. kStage1Object is already set by now, so
      // code that reads it during a wait sees a partly filled object; the running flag is raised
      // only at the end.
      sys::wait_idle_frames(c, 1);
      cue(c, kCueStage1Start);
      GuestFrame fr(c, 64);
      const uint32_t name = fr.at(0);
      for (uint32_t i = 0; i < 2; ++i) {
        crt::strcpy(c, name, kNameBackdropBase);
        crt::string_append(c, name, i == 0 ? kNameBackdropSuffix0 : kNameBackdropSuffix1);
        W32(obj + so::kBackdropTextures + 4 * i,
            open_clip(c, name, obj + so::kBackdropClips + i * mr::kSize, i));
        W32(obj + so::kBackdropFrames + 4 * i, 0);
      }
      sys::wait_idle_frames(c, 1);
      // These clips take the numbers from 0 up. The actors' body clips use 10 + 2k and 11 + 2k, so
      // this range must stay below 10.
      for (uint32_t j = 0; j < so::kStageClipCount; ++j) {
        clip_name(c, name, j);
        sys::build_resource_path(c, name, stage_clip(obj, j), 3);
      }
      sys::wait_idle_frames(c, 1);
      // Each actor: its walking and falling body clips on one movie texture, its stage clips
      // on another; a track on one of three rows, facing chosen at random.
      const int32_t vw = RS32(flow::kViewWidthPx);
      for (uint32_t k = 0; k < so::kActorCount; ++k) {
        const uint32_t a = actor(obj, k);
        clip_name(c, name, 10 + 2 * k);
        W32(a + ac::kBodyTexture, open_clip(c, name, a + ac::kClipA, 2 + 2 * k));
        clip_name(c, name, 11 + 2 * k);
        sys::build_resource_path(c, name, a + ac::kClipB, 3);
        // The actors share the stage clip records, but each has its own texture, so they can show
        // different clips and frames at the same time.
        W32(a + ac::kStageClipTexture, movie_texture(c, stage_clip(obj, 0), 3 + 2 * k));
        W8(a + ac::kFacing, uint8_t(crt::rand(c) & 1));
        // Odd actors start at half the view's width, and each pair takes one row: actor 3 in a
        // view 640 wide gets x 320 and y 160 + 110 = 270.
        W32(a + ac::kBaseX, uint32_t((k & 1) * (vw / 2)));
        W32(a + ac::kBaseY, uint32_t(160 + 110 * int32_t(k / 2)));
        W32(a + ac::kBodyFrame, uint32_t(-1));
        W32(a + ac::kStageClipFrame, uint32_t(-1));
        W32(a + ac::kState, 0);
        // The first wait lies between zero and just under kImgS1DelayBase, since the draw is at
        // most 32767 of 32768. This spreads out the first entries.
        WF32(a + ac::kStateTime,
             sgl_mul(float(crt::rand(c) & 0x7FFF), sgl_div(K(kImgS1DelayBase), 32768.0f)));
      }
      sys::wait_idle_frames(c, 1);
      // This has to follow the clip loading above, because the textures are made from stage clip 4
      // and from actor 0's walking clip. Each faller gets its own texture, kept until the stage is
      // destroyed.
      for (uint32_t i = 0; i < so::kFallerCount; ++i) {
        const uint32_t f = obj + so::kAnimFallers + i * af::kSize;
        W32(f + af::kTexture,
            uint32_t(draw2d::texture_load_alt(c, kNameStageClipBase, stage_clip(obj, 4))));
        const uint32_t s = obj + so::kSpriteFallers + i * sf::kSize;
        W32(s + sf::kTexture,
            uint32_t(draw2d::texture_load_alt(c, kNameStageClipBase, actor(obj, 0) + ac::kClipA)));
      }
      // Participation: 1 player 0, 2 player 1, 3 both, 4 both on player 0's shared score.
      namespace pr = play::player_record;
      const uint32_t p0 = play::player(0), p1 = play::player(1);
      uint32_t bits =
          (RS32(p0 + pr::kState) == 1 ? 1u : 0u) | (RS32(p1 + pr::kState) == 1 ? 2u : 0u);
      // Partner mode replaces the value instead of adding a bit, so the field then reads 4
      // whatever the two player states are.
      if (R8(p0 + pr::kPartnerMode) != 0) bits = 4;
      W32(obj + so::kStatusBits, bits);
      effects::effect_lists_configure(c, 2);
      sys::wait_idle_frames(c, 1);
    }
  }
  W8(scenes::kStageRunning, 1);
}

// Runs one frame of the stage and returns 0 while it goes on, 1 when it is over or there is no
// object. Shots come after the actors' update, so they are tested against the boxes and frames
// just drawn, and an item released by a shot first moves on the next frame.
GUEST_FN(8006170C, 2148, stages::stage1_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage1Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  const float zero = K(kImgS1Zero);
  WF32(obj + so::kFrameValue, zero);
  quad(c, 0, 0, 640, 480, 0, 0, 0, 640, 480, zero);
  quad(c, 0, 0, 2046, 1022, 0, 0, 0, 2046, 1022, zero);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t clip = obj + so::kBackdropClips + i * mr::kSize;
    const uint32_t clock = obj + so::kBackdropClocks + 4 * i;
    const float t = sgl_add(RF32(clock), dt);
    WF32(clock, t);
    // Each backdrop plays once and then holds its last frame.
    const int32_t f = std::min(clip_frame(c, clip, t), clip_count(clip) - 1);
    const uint32_t tex = R32(obj + so::kBackdropTextures + 4 * i);
    // The stored frame starts at 0 and frame 0 was attached when the texture was made, so nothing
    // is attached until the picture changes.
    if (f != RS32(obj + so::kBackdropFrames + 4 * i)) {
      W32(obj + so::kBackdropFrames + 4 * i, uint32_t(f));
      sys::texture_attach_movie_checked(c, tex, clip, uint32_t(f), 0);
    }
    if (tex != 0) quad(c, 0, 0, 640, 480, tex, 0, 0, clip_w(clip), clip_h(clip), zero);
  }
  const uint32_t timer = obj + so::kStageTimer;
  WF32(timer, sgl_sub(RF32(timer), dt));
  draw2d::draw2d_flush(c, 0);
  effects::particle_system_update(c, dt == zero ? 1 : 0, dt);
  effects::stage_effects_draw(c, 1);
  stages::stage1_anim_fallers_update(c, dt);
  stages::stage1_sprite_fallers_update(c, dt);
  // While an actor is still entering or walking the timer holds at zero instead of running on
  // toward the end.
  if (stages::stage1_actors_update(c, dt) != 0) {
    // The minimum and maximum make the open range between zero and kImgS1TimeShown work whichever
    // is larger. With a bound of -2, a timer at -0.1 goes back to 0 on each frame while an actor
    // moves; once all are still it runs down past -2 and the stage ends.
    const float lo = std::min(zero, K(kImgS1TimeShown)), hi = std::max(zero, K(kImgS1TimeShown));
    if (RF32(timer) > lo && RF32(timer) < hi) WF32(timer, zero);
  }
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 2);

  const uint32_t bits = R32(obj + so::kStatusBits);
  const uint32_t masks[2] = {kStage1P0Mask, kStage1P1Mask};
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t aim = video::aim(p);
    if ((bits & masks[p]) != 0 && RS32(aim + video::aim_record::kTrigger) == 1)
      player_shot(c, obj, p);
  }
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  draw2d::screen_quad_add(c, 0x000000A0u, 0x00000000u, 0.0f, 0.0f, w, sgl_mul(K(kImgS1ShadeA), h));
  draw2d::screen_quad_add(c, 0x00000000u, 0x000000A0u, 0.0f,
                          sgl_sub(h, sgl_mul(K(kImgS1ShadeB), h)), w, sgl_mul(K(kImgS1ShadeB), h));

  uint32_t done = 0;
  for (uint32_t k = 0; k < so::kActorCount; ++k) done += R8(actor(obj, k) + ac::kDone) != 0;
  bool end = false;
  // Three done actors end the stage after a short delay of kImgS1Half, measured by adding dt. The
  // delay lives outside the stage object, so creation doesn't clear it; the frames with fewer than
  // three done actors do.
  if (done < 3) {
    WF32(kStage1ClearDelay, zero);
  } else if (RF32(kStage1ClearDelay) >= K(kImgS1Half)) {
    end = true;
  } else {
    WF32(kStage1ClearDelay, sgl_add(RF32(kStage1ClearDelay), dt));
  }
  if (!end && !(RF32(timer) < K(kImgS1TimeShown))) {
    stage_hud(c, obj);
    c->r[3] = 0;
    return;
  }
  // Filled on the ending frame, while the object and its counts still exist. The time and score
  // display isn't drawn on this frame.
  stages::stage1_setup_fill(c);
  c->r[3] = 1;
}

// Passes the final scores to the players, releases everything stage1_create loaded and frees the
// object. The running flag is cleared even when there is no object.
GUEST_FN(80061F70, 356, stages::stage1_destroy) {
  const uint32_t obj = R32(kStage1Object);
  if (obj != 0) {
    const uint32_t bits = R32(obj + so::kStatusBits);
    // The scores live in the object, so they must be handed over before it is freed, and only for
    // players whose mask is set in the status.
    if (bits & kStage1P0Mask) play::player_add_score(c, 0, RS32(obj + so::kPlayerScores), 0);
    if (bits & kStage1P1Mask) play::player_add_score(c, 1, RS32(obj + so::kPlayerScores + 4), 0);
    release_texture(c, obj + so::kOverlayTextureA);
    release_texture(c, obj + so::kOverlayTextureB);
    for (uint32_t i = 0; i < 2; ++i) release_texture(c, obj + so::kBackdropTextures + 4 * i);
    for (uint32_t i = 0; i < so::kFallerCount; ++i) {
      release_texture(c, obj + so::kAnimFallers + i * af::kSize + af::kTexture);
      release_texture(c, obj + so::kSpriteFallers + i * sf::kSize + sf::kTexture);
    }
    for (uint32_t k = 0; k < so::kActorCount; ++k) {
      const uint32_t a = actor(obj, k);
      release_texture(c, a + ac::kBodyTexture);
      release_texture(c, a + ac::kStageClipTexture);
    }
    // Clips are closed after the textures that show their frames have been released, and both
    // before the memory holding their handles is freed.
    for (uint32_t i = 0; i < 2; ++i) close_clip(c, obj + so::kBackdropClips + i * mr::kSize);
    for (uint32_t j = 0; j < so::kStageClipCount; ++j) close_clip(c, stage_clip(obj, j));
    for (uint32_t k = 0; k < so::kActorCount; ++k) {
      close_clip(c, actor(obj, k) + ac::kClipA);
      close_clip(c, actor(obj, k) + ac::kClipB);
    }
    effects::effect_lists_configure(c, 0);
    sys::mem_free(c, obj, kStage1Category);
    // The cleared pointer makes the update, hit test and faller routines return early, and lets
    // the next stage1_create build a new object.
    W32(kStage1Object, 0);
  }
  W8(scenes::kStageRunning, 0);
}

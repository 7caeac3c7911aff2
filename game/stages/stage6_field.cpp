// Stage 6's play field: sprite spawn, the sprite rows, the sprite shot test, the piece launch,
// flight and landing, the piece drawing and the piece shot test.
#include "game/stages/stage6_field.h"

#include <array>

#include "game/draw2d/draw2d_list.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage6.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage6_object;
namespace sp = stages::stage6_sprite;
namespace pc = stages::stage6_piece;
namespace rc = stages::stage6_rect;
namespace ly = stages::stage6_layer;
namespace mr = sys::media_record;

namespace {
// Runs stage 6's targets and thrown pieces as two fixed arrays of slots in the stage object. A
// spawned sprite rises, throws a piece near frame 24 and then cools; if the piece lands while it
// is still cooling, it may answer. A shot sends a sprite through hit and falling back to free, and
// a piece flies until a shot or the end of its life stops it. Drawing a sprite and updating a
// piece store the rectangle and frame that the shot tests read, so shots are judged against the
// last computed picture.
float rnd(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }
uint32_t sprite(uint32_t obj, uint32_t i) { return obj + so::kSprites + i * sp::kSize; }
uint32_t piece(uint32_t obj, uint32_t i) { return obj + so::kPieces + i * so::kPieceSize; }
// Records 0 to 3 are a sprite's falling, hit, answering and rising animations; record 4 is the one
// the pieces use.
uint32_t anim(uint32_t obj, uint32_t i) { return obj + so::kAnims + i * so::kAnimSize; }
int32_t frames_of(uint32_t rec) { return RS32(rec + mr::kFrameCount); }
int32_t width_of(uint32_t rec) { return R16(rec + mr::kWidth); }
int32_t height_of(uint32_t rec) { return R16(rec + mr::kHeight); }
// The remaining life doubles as the in-use mark of a piece slot: storing zero frees it, and
// stage6_piece_launch takes the first slot for which this is false.
bool live(uint32_t p) { return RF32(p + pc::kLife) > K(kImgS6Zero); }

// quad2d_add_colour of a whole animation frame at grey level `level`.
void frame_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t fw,
                int32_t fh, uint32_t level) {
  // The frame height, the grey level and a zero travel in guest stack words, so they must be
  // stored before the call, while this guest frame is open.
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(fh));
  W32(fr.at(4), level);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(tex), 0, 0, fw, K(kImgS6Zero));
}

// The shot test of one drawn rectangle: inside it (edges included), then a set pixel of the
// record's frame at the point scaled from the rectangle to the frame. A rectangle that was
// never drawn (no width or height) has no pixels to scale to and takes no shots.
bool rect_hit(Ctx* c, uint32_t rect, uint32_t rec, uint32_t frame, int32_t x, int32_t y) {
  const int32_t l = RS32(rect + rc::kLeft), t = RS32(rect + rc::kTop);
  const int32_t w = RS32(rect + rc::kWidth), h = RS32(rect + rc::kHeight);
  if (x < l || x > l + w || y < t || y > t + h) return false;
  if (w <= 0 || h <= 0) return false;
  // Scales the offset within the rectangle by frame size over drawn size, then truncates. With
  // left 100, width 50 and a frame 200 wide, x = 125 gives 25 * 200 / 50 = column 100. The
  // divisions are why empty sizes are turned away first.
  const int32_t col = fctiwz(c, float(x - l) * float(width_of(rec)) / float(w));
  const int32_t row = fctiwz(c, float(y - t) * float(height_of(rec)) / float(h));
  return sys::resource_forward_op(c, rec, frame, col, row) != 0;
}

// The point at the centre of a piece's last rectangle, at the burst depth.
void piece_centre(uint32_t p, uint32_t at) {
  const uint32_t r = p + pc::kRect;
  WF32(at, float(RS32(r + rc::kLeft) + (RS32(r + rc::kWidth) >> 1)));
  WF32(at + 4, float(RS32(r + rc::kTop) + (RS32(r + rc::kHeight) >> 1)));
  WF32(at + 8, K(kImgS6BurstZ));
}
// The impact particles at a piece: one toward the camera, two cones of sparks, one of dust.
void piece_burst(Ctx* c, uint32_t at, int32_t dust) {
  effects::particle_spawn_toward(c, at, math::kImgCameraAimUp, 1);
  const float spread = K(kImgS6BurstAngle);
  effects::particle_spawn_cone_default(c, 41, 1, at, math::kImgCameraAimUp, 12,
                                       K(kImgS6BurstSpeedA), spread);
  effects::particle_spawn_cone_default(c, 41, 1, at, math::kImgCameraAimUp, 12,
                                       K(kImgS6BurstSpeedB), spread);
  effects::particle_spawn_cone_default(c, 4, 1, at, math::kImgCameraAimUp, dust, K(kImgS6StartTime),
                                       spread);
}
}  // namespace

GUEST_FN(8006DB50, 228, stages::stage6_sprite_spawn) {
  const int32_t centre = int32_t(c->r[3]);
  const uint8_t layer = uint8_t(c->r[4]), kind = uint8_t(c->r[5]);
  const uint32_t obj = R32(kStage6Object);
  c->r[3] = 0;
  if (obj == 0) return;
  for (uint32_t i = 0; i < kStage6Sprites; ++i) {
    const uint32_t s = sprite(obj, i);
    if (RS32(s + sp::kState) != kS6Free) continue;
    W32(s + sp::kState, uint32_t(kS6Rising));
    W32(s + sp::kCentre, uint32_t(centre));
    // Must match the picture attached below: the draw function attaches a texture only when the
    // frame number changes, and it throws on the step from below 24 to 24 or more. A stale number
    // would upset both.
    W32(s + sp::kFrame, 0);
    W8(s + sp::kLayer, layer);
    W8(s + sp::kKind, kind);
    W8(s + sp::kThrown, 0);
    WF32(s + sp::kTimer, K(kImgS6Zero));
    // An empty rectangle makes rect_hit refuse the point, so a new sprite cannot be shot at its
    // predecessor's position before it is drawn.
    for (uint32_t k = 0; k < 16; k += 4) W32(s + sp::kRect + k, 0);
    sys::texture_attach_movie_checked(c, R32(s + sp::kTexture), anim(obj, 3), 0, 8);
    c->r[3] = 1;
    return;
  }
}

// Each busy sprite of the row steps its state (rising 1, cooling 2, answering 3, hit 4,
// falling 5), shows the frame of its animation for the new time and is drawn standing U out of
// its row. A rise passing frame 24 throws the sprite's piece.
GUEST_FN(8006DC34, 1772, stages::stage6_sprites_draw) {
  const uint32_t layer = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage6Object);
  c->r[3] = 0;
  if (obj == 0 || layer >= 3) return;
  const float zero = K(kImgS6Zero), lead = K(kImgS6Lead), one = K(kImgS6One);
  const float end = K(kImgS6StartTime);
  const uint32_t row = kStage6LayerTable + layer * ly::kSize;
  uint32_t busy = 0;
  for (uint32_t i = 0; i < kStage6Sprites; ++i) {
    const uint32_t s = sprite(obj, i);
    const int32_t state = RS32(s + sp::kState);
    if (state == kS6Free || R8(s + sp::kLayer) != layer) continue;
    ++busy;
    const uint32_t timer = s + sp::kTimer;
    // A cooling sprite is not drawn; it waits for its piece. A landing during this time lets
    // stage6_pieces_update turn it to answering; once the slot is freed here, that thrower no
    // longer answers.
    if (state == kS6Cooling) {
      WF32(timer, sgl_add(RF32(timer), dt));
      if (RF32(timer) >= K(kImgS6Cooldown)) {
        W32(s + sp::kState, uint32_t(kS6Free));
        WF32(timer, zero);
      }
      continue;
    }
    uint32_t rec;
    switch (state) {
      case kS6Rising:
        rec = anim(obj, 3);
        break;
      case kS6Answering:
        rec = anim(obj, 2);
        break;
      case kS6Hit:
        rec = anim(obj, 1);
        break;
      case kS6Falling:
        rec = anim(obj, 0);
        break;
      default:
        continue;
    }
    const float t = state == kS6Falling ? sgl_add(RF32(timer), sgl_mul(K(kImgS6FallRate), dt))
                                        : sgl_add(RF32(timer), dt);
    WF32(timer, t);
    int32_t frame = fctiwz(c, sgl_mul(t, RF32(rec + mr::kFrameRate)));
    float u;
    uint32_t alpha = 255;
    // The state's leave condition: the end of its animation, for a hit sprite frame 30.
    bool over = frame >= frames_of(rec);
    int32_t next = kS6Free;
    // Each case turns the time in the state into u, how far the sprite stands out of its row, and
    // where it fades also into the grey level. Times past the last phase give zero for both, which
    // covers a step that overshoots.
    switch (state) {
      case kS6Rising:
        if (t < lead) {
          u = sgl_mul(t, K(kImgS6LeadRate));
        } else if (t < one) {
          u = one;
        } else if (t < K(kImgS6RiseEnd)) {
          const float left = sgl_sub(K(kImgS6RiseEnd), t);
          alpha = uint32_t(fctiwz(c, sgl_mul(K(kImgS6FadeRate), left)));
          u = sgl_add(lead, sgl_mul(K(kImgS6SinkRate), left));
        } else {
          alpha = 0;
          u = zero;
        }
        next = kS6Cooling;
        break;
      case kS6Answering:
        if (t < lead) {
          u = sgl_add(t, lead);
        } else if (t < K(kImgS6AnswerHold)) {
          u = one;
        } else if (t < end) {
          u = sgl_add(sgl_sub(end, t), lead);
        } else {
          alpha = 0;
          u = zero;
        }
        break;
      case kS6Hit:
        if (t < K(kImgS6HitHold)) {
          u = one;
        } else if (t < K(kImgS6HitEnd)) {
          const float left = sgl_sub(K(kImgS6HitEnd), t);
          alpha = uint32_t(fctiwz(c, sgl_mul(K(kImgS6HitFade), left)));
          u = left;
        } else {
          alpha = 0;
          u = zero;
        }
        over = frame >= 30;
        next = kS6Falling;
        break;
      default:  // falling
        if (t < lead) {
          u = sgl_add(t, lead);
        } else if (t < K(kImgS6LeadRate)) {
          u = one;
        } else if (t < end) {
          u = sgl_sub(end, t);
        } else {
          alpha = 0;
          u = zero;
        }
        break;
    }
    // The next state starts with its timer at zero, but this call still draws the old state at the
    // height worked out above. `state` keeps the old value, so a long step that ends the rise can
    // still throw below. Stepping back to the last frame keeps the index inside the animation.
    if (over) {
      W32(s + sp::kState, uint32_t(next));
      WF32(timer, zero);
      frame = frames_of(rec) - 1;
    }
    const float scale = RF32(row + ly::kScale);
    const int32_t fw = width_of(rec), fh = height_of(rec);
    // A larger u moves the top edge up from the row's base line. With base 300, a scaled height of
    // 200 and u exceeding the rise base by 0.5, top is 300 - 100 = 200.
    const int32_t top =
        RS32(row + ly::kBase) -
        fctiwz(c, sgl_mul(sgl_mul(scale, sgl_sub(u, K(kImgS6RiseBase))), float(fh)));
    const int32_t shown = RS32(s + sp::kFrame);
    if (frame != shown) {
      // Comparing the new frame with the last one shown catches the crossing even when a slow call
      // jumps from frame 22 to 27. The store after this block makes `shown` 27 on the next call,
      // so one rise throws once.
      if (state == kS6Rising && frame >= 24 && shown < 24) {
        // Set whether or not the launch finds a free piece slot, as its result is not read. From
        // here on a hit on the sprite earns the lower score.
        W8(s + sp::kThrown, 1);
        stages::stage6_piece_launch(c, i, R8(s + sp::kKind), float(RS32(s + sp::kCentre)),
                                    sgl_add(float(top), sgl_mul(K(kImgS6ThrowLift), scale)),
                                    RF32(row + ly::kPieceLife), RF32(row + ly::kPieceScale));
      }
      W32(s + sp::kFrame, uint32_t(frame));
      sys::texture_attach_movie_checked(c, R32(s + sp::kTexture), rec, uint32_t(frame), 8);
    }
    const int32_t w = fctiwz(c, sgl_mul(float(fw), scale));
    const int32_t h = fctiwz(c, sgl_mul(float(fh), scale));
    const int32_t left = RS32(s + sp::kCentre) - (w >> 1);
    frame_quad(c, left, top, w, h, R32(s + sp::kTexture), fw, fh, alpha);
    W32(s + sp::kRect + rc::kLeft, uint32_t(left));
    W32(s + sp::kRect + rc::kTop, uint32_t(top));
    W32(s + sp::kRect + rc::kWidth, uint32_t(w));
    W32(s + sp::kRect + rc::kHeight, uint32_t(h));
    irq_check(c);
  }
  c->r[3] = busy;
}

// Of the rising and answering sprites under the point, the one in the nearest row (on equal
// rows the later slot) is hit: 200 points, 550 more and a counted hit before it has thrown.
GUEST_FN(8006E320, 632, stages::stage6_sprite_shot) {
  const uint32_t player = c->r[3];
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage6Object);
  c->r[3] = 0;
  if (obj == 0) return;
  int32_t best = -1;
  uint32_t best_layer = 0;
  for (uint32_t i = 0; i < kStage6Sprites; ++i) {
    const uint32_t s = sprite(obj, i);
    const int32_t state = RS32(s + sp::kState);
    if (state != kS6Rising && state != kS6Answering) continue;
    const uint32_t rec = anim(obj, state == kS6Rising ? 3 : 2);
    if (!rect_hit(c, s + sp::kRect, rec, R32(s + sp::kFrame), x, y)) continue;
    const uint32_t l = R8(s + sp::kLayer);
    // A lower layer number is nearer. If the sprites under the point have layers 2, 0 and 0 in
    // slot order, the third wins: 0 beats 2, then the equal 0 replaces it.
    if (best < 0 || l <= best_layer) {
      best = int32_t(i);
      best_layer = l;
    }
  }
  c->r[3] = 0;
  if (best < 0) return;
  const uint32_t s = sprite(obj, uint32_t(best));
  const uint32_t points = obj + so::kPoints + 4 * player;
  W8(obj + so::kSpriteHits + player, uint8_t(R8(obj + so::kSpriteHits + player) + 1));
  int32_t add = 200;
  // A sprite shot before its throw gives 200 + 550 = 750 points and moves the player's gauge
  // through kHits; after the throw it gives 200 and leaves the gauge alone.
  if (R8(s + sp::kThrown) != 1) {
    W8(obj + so::kHits + player, uint8_t(R8(obj + so::kHits + player) + 1));
    add += 550;
  }
  W32(points, uint32_t(RS32(points) + add));
  W32(s + sp::kState, uint32_t(kS6Hit));
  WF32(s + sp::kTimer, K(kImgS6Zero));
  W32(s + sp::kVoice, sound::sound_play_cue(c, kStage6Bank, kCueStage6SpriteHit));
  c->r[3] = 1;
}

// A piece flies from its start to its aim point on a parabola: its path coefficients come from
// two random heights and a random aim (for kind 0 anywhere, else near the thrower).
GUEST_FN(8006E598, 776, stages::stage6_piece_launch) {
  const uint32_t thrower = c->r[3];
  const uint8_t kind = uint8_t(c->r[4]);
  const float sx = float(c->f[1][0]), sy = float(c->f[2][0]);
  const float life = float(c->f[3][0]), scale = float(c->f[4][0]);
  const uint32_t obj = R32(kStage6Object);
  c->r[3] = 0;
  uint32_t j = 0;
  while (j < kStage6Pieces && live(piece(obj, j))) ++j;
  if (j == kStage6Pieces) return;
  const uint32_t p = piece(obj, j);
  const float hw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);
  const float rs = K(kImgS6RandScale), mid = K(kImgS6Mid);
  // Random numbers are drawn in a fixed order: first height, aim, second height. Both aim branches
  // use one, so a launch takes three whatever its kind, and none when no slot is free.
  const float a = sgl_mul(vh, sgl_add(sgl_mul(sgl_mul(rs, rnd(c)), mid), K(kImgS6AimLow)));
  WF32(p + pc::kHeightA, a);
  for (uint32_t k = 0; k < 16; k += 4) W32(p + pc::kRect + k, 0);
  float t;
  if (kind == 0) {
    t = sgl_mul(rs, rnd(c));
  } else {
    // The start as a fraction of the view width, plus a bias and a random part, ties the aim to
    // the thrower: 320 in a view 640 wide starts from 0.5. The clamp below applies to both kinds.
    const float r = rnd(c);
    t = sgl_add(sgl_add(sgl_div(sx, hw), K(kImgS6AimBias)), sgl_mul(sgl_mul(rs, r), mid));
  }
  if (t < K(kImgS6AimLow)) t = K(kImgS6AimLow);
  if (t > K(kImgS6AimHigh)) t = K(kImgS6AimHigh);
  const float aim = sgl_mul(hw, t);
  WF32(p + pc::kAimX, aim);
  const float b = sgl_mul(
      vh, sgl_add(K(kImgS6HeightBase), sgl_mul(sgl_mul(K(kImgS6HeightSpread), rs), rnd(c))));
  WF32(p + pc::kHeightB, b);
  // Differs from any frame the update can compute, so the first update attaches a texture, which
  // the launch does not do. Until then the cleared rectangle keeps the piece from being hit.
  W32(p + pc::kFrame, 0xFFFFFFFFu);
  WF32(p + pc::kAge, K(kImgS6Zero));
  WF32(p + pc::kScaleStart, scale);
  WF32(p + pc::kScale, scale);
  WF32(p + pc::kStartX, sx);
  WF32(p + pc::kStartY, sy);
  WF32(p + pc::kLifeStart, life);
  WF32(p + pc::kLife, life);
  const float half = K(kImgS6LeadRate), k2 = K(kImgS6Cooldown);
  // Sets up y = startY + linY * p + quadY * p * p, with p going from 0 to 1 over the flight. If
  // the multipliers are 2, 4 and -3, the curve passes height A at p = 0.5 and ends at height B:
  // start 100, A 50 and B 200 give quadY 400 and linY -300, so y is 50 halfway and 200 at the end.
  WF32(p + pc::kQuadY, sgl_add(sgl_sub(sgl_mul(half, sy), sgl_mul(k2, a)), sgl_mul(half, b)));
  WF32(p + pc::kLinY, sgl_sub(sgl_add(sgl_mul(k2, a), sgl_mul(K(kImgS6LinearCoef), sy)), b));
  // x has no linear term, so sideways movement starts slowly and quickens: from 100 to an aim of
  // 300 it is 150 at half flight.
  WF32(p + pc::kQuadX, sgl_sub(aim, sx));
  W8(p + pc::kThrower, uint8_t(thrower));
  W32(p + pc::kVoice, sound::sound_play_cue(c, kStage6Bank, kCueStage6Throw));
  c->r[3] = 1;
}

// Pieces in flight age, loop their animation and move along their path toward the front; a
// piece whose life runs out lands unshot: a fault, a burst, and its cooling thrower answers
// (at most four at once; beyond that it is freed).
GUEST_FN(8006E8A0, 1032, stages::stage6_pieces_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage6Object);
  const float zero = K(kImgS6Zero);
  const uint32_t rec = anim(obj, 4);
  // The cap covers the sprites of all rows: those already answering are counted first, and an
  // answer given below adds one. With three answering and two cooling throwers' pieces landing in
  // one call, the first thrower answers and the second is freed.
  uint32_t answering = 0;
  for (uint32_t i = 0; i < kStage6Sprites; ++i)
    if (RS32(sprite(obj, i) + sp::kState) == kS6Answering) ++answering;
  uint32_t flying = 0;
  for (uint32_t j = 0; j < kStage6Pieces; ++j) {
    const uint32_t p = piece(obj, j);
    if (!live(p)) continue;
    const float life = sgl_sub(RF32(p + pc::kLife), dt);
    WF32(p + pc::kLife, life);
    if (life > zero) {
      ++flying;
      float age = sgl_add(RF32(p + pc::kAge), dt);
      WF32(p + pc::kAge, age);
      int32_t frame = fctiwz(c, sgl_mul(age, RF32(rec + mr::kFrameRate)));
      if (frame >= frames_of(rec)) {
        // Looping sets the animation's age to zero and drops the remainder. The flight is not
        // affected, since it is measured by kLife.
        frame = 0;
        WF32(p + pc::kAge, zero);
      }
      if (frame != RS32(p + pc::kFrame)) {
        W32(p + pc::kFrame, uint32_t(frame));
        sys::texture_attach_movie_checked(c, R32(p + pc::kTexture), rec, uint32_t(frame), 8);
      }
      // Progress comes from the life left, because the age loops: a life of 2 with 0.5 left gives
      // 1 - 0.25 = 0.75. Both the scale and the path follow from it.
      const float prog = sgl_sub(K(kImgS6One), sgl_div(life, RF32(p + pc::kLifeStart)));
      const float s0 = RF32(p + pc::kScaleStart);
      const float scale = sgl_add(s0, sgl_mul(sgl_sub(K(kImgS6FrontScale), s0), prog));
      WF32(p + pc::kScale, scale);
      const float p2 = sgl_mul(prog, prog);
      const float x = sgl_add(RF32(p + pc::kStartX), sgl_mul(RF32(p + pc::kQuadX), p2));
      const float y = sgl_add(sgl_add(RF32(p + pc::kStartY), sgl_mul(RF32(p + pc::kLinY), prog)),
                              sgl_mul(RF32(p + pc::kQuadY), p2));
      const int32_t w = fctiwz(c, sgl_mul(scale, float(width_of(rec))));
      const int32_t h = fctiwz(c, sgl_mul(scale, float(height_of(rec))));
      W32(p + pc::kRect + rc::kLeft, uint32_t(fctiwz(c, x) - (w >> 1)));
      W32(p + pc::kRect + rc::kTop, uint32_t(fctiwz(c, y) - (h >> 1)));
      W32(p + pc::kRect + rc::kWidth, uint32_t(w));
      W32(p + pc::kRect + rc::kHeight, uint32_t(h));
    } else {
      // The rectangle is not recomputed on the landing step, so the burst below sits at the
      // piece's last position in flight.
      W32(p + pc::kVoice, sound::sound_play_cue(c, kStage6Bank, kCueStage6Land));
      W8(obj + so::kFaults, uint8_t(R8(obj + so::kFaults) + 1));
      {
        GuestFrame fr(c, 16);
        piece_centre(p, fr.at());
        piece_burst(c, fr.at(), 12);
      }
      WF32(p + pc::kLife, zero);
      const uint32_t s = sprite(obj, R8(p + pc::kThrower));
      // The piece knows its thrower by slot number alone, so the sprite's present state decides:
      // one that has been hit, is falling or is already free is left as it is.
      if (RS32(s + sp::kState) == kS6Cooling) {
        if (answering < 4) {
          W32(s + sp::kState, uint32_t(kS6Answering));
          W32(s + sp::kVoice, sound::sound_play_cue(c, kStage6Bank, kCueStage6Answer));
          ++answering;
        } else {
          W32(s + sp::kState, uint32_t(kS6Free));
        }
        WF32(s + sp::kTimer, zero);
      }
    }
    irq_check(c);
  }
  c->r[3] = flying;
}

GUEST_FN(8006ECA8, 456, stages::stage6_pieces_draw) {
  const float low = float(c->f[1][0]), high = float(c->f[2][0]);
  const uint32_t obj = R32(kStage6Object);
  std::array<uint32_t, kStage6Pieces> band{};
  uint32_t n = 0;
  for (uint32_t j = 0; j < kStage6Pieces; ++j) {
    const uint32_t p = piece(obj, j);
    const float s = RF32(p + pc::kScale);
    if (live(p) && low < s && s <= high) band[n++] = p;
  }
  const uint32_t rec = anim(obj, 4);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t r = band[k] + pc::kRect;
    frame_quad(c, RS32(r + rc::kLeft), RS32(r + rc::kTop), RS32(r + rc::kWidth),
               RS32(r + rc::kHeight), R32(band[k] + pc::kTexture), width_of(rec), height_of(rec),
               255);
    irq_check(c);
  }
}

// Of the live pieces under the point the later slot is shot down, as with the sprites of one
// row. It bursts and is freed; the farther it still was, the more it is worth:
// 100 x int((front scale - scale) / mid + 1).
GUEST_FN(8006EE70, 1080, stages::stage6_piece_shot) {
  const uint32_t player = c->r[3];
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage6Object);
  c->r[3] = 0;
  if (obj == 0) return;
  const uint32_t rec = anim(obj, 4);
  int32_t hit = -1;
  for (uint32_t j = 0; j < kStage6Pieces; ++j) {
    const uint32_t p = piece(obj, j);
    // The life test comes first because a freed slot keeps its old rectangle and frame, which
    // would otherwise go on taking shots.
    if (live(p) && rect_hit(c, p + pc::kRect, rec, R32(p + pc::kFrame), x, y)) hit = int32_t(j);
  }
  c->r[3] = 0;
  if (hit < 0) return;
  const uint32_t p = piece(obj, uint32_t(hit));
  {
    GuestFrame fr(c, 16);
    piece_centre(p, fr.at());
    piece_burst(c, fr.at(), 20);
  }
  W32(p + pc::kVoice, sound::sound_play_cue(c, kStage6Bank, kCueStage6Land));
  // With front scale 2, piece scale 0.75 and mid 0.5 this is 2.5 + 1 = 3.5, truncated to 3, for
  // 300 points. A piece at the front scale gives 1, for 100 points.
  const float worth = sgl_add(
      sgl_div(sgl_sub(K(kImgS6FrontScale), RF32(p + pc::kScale)), K(kImgS6Mid)), K(kImgS6One));
  const uint32_t points = obj + so::kPoints + 4 * player;
  W32(points, uint32_t(RS32(points) + 100 * fctiwz(c, worth)));
  W8(obj + so::kHits + player, uint8_t(R8(obj + so::kHits + player) + 1));
  // Frees the slot without passing through the landing branch of stage6_pieces_update, so no fault
  // is counted and the thrower is not made to answer.
  WF32(p + pc::kLife, K(kImgS6Zero));
  c->r[3] = 1;
}

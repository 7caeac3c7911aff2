// Stage 10: the pop-up figures, the shot test on the silhouette mask, the create, frame and
// destroy jobs, the start queue and its scheduler, the penalty marks and the result rows.
#include "game/stages/stage10.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/attract.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/random.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

using namespace stages;
namespace so = stages::stage10_object;
namespace fg = stages::stage10_figure;
namespace rq = stages::spawn_request;
namespace pm = stages::penalty_mark;
namespace mr = sys::media_record;

namespace {
// The sum goes through uint32_t because signed overflow is undefined in C++, while the unsigned
// sum wraps at 32 bits.
int32_t add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
uint32_t figure(uint32_t obj, uint32_t t) { return obj + so::kFigures + t * fg::kSize; }
uint32_t request(uint32_t obj, uint32_t i) { return obj + so::kQueue + i * rq::kSize; }
uint32_t mark(uint32_t obj, uint32_t i) { return obj + so::kMarks + i * pm::kSize; }
// The returned handle matters to callers that keep it in kVoice: sound_stop later needs it to cut
// the cue short.
uint32_t cue(Ctx* c, uint32_t name) { return sound::sound_play_cue(c, kStage10Bank, name); }
// rand & 0x7FFF as a fraction.
float fraction(Ctx* c) { return K(kImgS10RandScale) * float(crt::rand(c) & 0x7FFF); }
// The mask keeps the dividend non-negative, so the result lies in 0..n-1. n must be above zero.
int32_t rand_mod(Ctx* c, int32_t n) { return (crt::rand(c) & 0x7FFF) % n; }
void add16(uint32_t a, uint16_t n) { W16(a, uint16_t(R16(a) + n)); }

// quad2d_add_colour with its source height, grey level and blend byte in the stack words.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, uint32_t grey) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, K(kImgS10Zero), grey);
}

// The gate of a start: figures 1 and 6 are never up together.
bool may_start(uint32_t obj, uint32_t t) {
  // Both schedule_step and queue_step ask this, because a figure that was free when its request
  // was made can be busy once the delay has run out. Figures 1 and 6 stand at x 317 and 318,
  // practically the same column, so either one blocks the other in any state but idle, the hit
  // state included.
  if (RS32(figure(obj, t) + fg::kState) != fg::kIdle) return false;
  if (t == 1) return RS32(figure(obj, 6) + fg::kState) == fg::kIdle;
  if (t == 6) return RS32(figure(obj, 1) + fg::kState) == fg::kIdle;
  return true;
}

// Sparks from the rail under a figure that is up: one cone of three at a random x.
void rail_sparks(Ctx* c, uint32_t f, int32_t left, float depth) {
  const float k1 = float(crt::rand(c) & 0x7FFF);
  const float x = float(left) + float(RS32(f + fg::kWidth)) * (k1 * K(kImgS10RandScale));
  GuestFrame pt(c, 12);
  WF32(pt.at(0), x);
  WF32(pt.at(4), float(RS32(f + fg::kBaseY)));
  WF32(pt.at(8), depth);
  const int32_t k2 = rand_mod(c, 5);
  // k2 is 0..4, so kind 21 comes up for 0 and 1, kind 22 for 2 and 3, and kind 20 for 4: odds of
  // two, two and one in five. The speed below switches at the same limit, so only kind 20 gets the
  // other constant.
  const int32_t kind = k2 < 2 ? 21 : k2 < 4 ? 22 : 20;
  const float speed = K(k2 < 4 ? kImgS10Spark : kImgS10Unit);
  effects::particle_spawn_cone(c, kind, R8(f + fg::kRow), pt.at(0), math::kImgUnitY, 3, speed,
                               K(kImgS10ConeMin), K(kImgS10ConeMax));
}

// Sparks along the bottom edge of a closing figure that has cleared its rail.
void closing_sparks(Ctx* c, uint32_t f, int32_t top, float depth) {
  const int32_t width = RS32(f + fg::kWidth), bottom = add32(top, RS32(f + fg::kHeight));
  const uint8_t row = R8(f + fg::kRow);
  const float step = float(width) / K(kImgS10EndPhase);
  GuestFrame pt(c, 12);
  // kX is the figure's centre, so the row of sparks starts a quarter width left of it: for width
  // 63 that is 15 pixels.
  WF32(pt.at(0), float(add32(RS32(f + fg::kX), -(width >> 2))));
  WF32(pt.at(4), float(bottom));
  WF32(pt.at(8), K(kImgS10BobEnd) * depth);
  const auto cone = [&](int32_t kind, float speed) {
    effects::particle_spawn_cone(c, kind, row, pt.at(0), math::kImgUnitY, 1, speed, K(kImgS10Zero),
                                 K(kImgS10ConeMin));
  };
  for (int j = 0; j < 4; ++j) {
    cone(21, K(kImgS10Spark));
    cone(22, K(kImgS10Spark));
    if ((crt::rand(c) & 1) != 0) cone(20, K(kImgS10Unit));
    // The point is moved in guest memory, where the cone lambda passes it by address, so the next
    // round spawns one step further right.
    WF32(pt.at(0), RF32(pt.at(0)) + step);
  }
}

// The risen height of a figure in state `s` (1, 2, 3, 4 or 6) after `st` in it.
float rise(uint32_t f, int32_t s, float st) {
  // The result is a distance upwards from kBaseY; figure_update subtracts it to get the top edge,
  // since y grows downwards. The three timed moves scale by st / move: rising goes from 0 to full,
  // dropping from full to 0, and bobbing follows a piecewise line through its turning points.
  const float full = K(kImgS10RiseScale) * float(RS32(f + fg::kHeight));
  const float move = RF32(f + fg::kMoveTime);
  switch (s) {
    case fg::kRising:
      return full * (st / move);
    case fg::kUp:
      return full;
    case fg::kClosing: {
      const float p = st / K(kImgS10Unit);
      return full * (K(kImgS10TextZ) + K(kImgS10Spark) * p * p);
    }
    case fg::kBobbing: {
      const float p = st / move, slope = K(kImgS10BobSlope);
      float v;
      if (p < K(kImgS10BobTurn))
        v = slope * p;
      else if (p < K(kImgS10DepthFront))
        v = K(kImgS10Unit) - slope * (p - K(kImgS10BobTurn));
      else if (p < K(kImgS10BobEnd))
        v = K(kImgS10Zero);
      else
        v = (p - K(kImgS10BobEnd)) * slope;
      return full * v;
    }
    default:  // dropping
      return full * ((move - st) / move);
  }
}
}  // namespace

// Runs one figure for a frame: advance its clock, change state if the time is up, then work out
// its rectangle and draw it. The rectangle is stored for stage10_figure_hit_test, so figures must
// be updated before the frame's shots are tested. Idle and hit figures are not drawn.
GUEST_FN(8007C79C, 2376, stages::stage10_figure_update) {
  const uint32_t t = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage10Object);
  if (obj == 0 || t >= kStage10Figures) return;
  const uint32_t f = figure(obj, t);
  // The clock runs in every state, the idle one and any value out of range too; only then does
  // the state decide whether there is anything to do.
  WF32(f + fg::kStateTime, RF32(f + fg::kStateTime) + dt);
  const int32_t width = RS32(f + fg::kWidth), height = RS32(f + fg::kHeight);
  int32_t left = add32(RS32(f + fg::kX), -(width >> 1));
  // The limits 3 and 5 follow the order of kPlaces: figures 0-2 are row 1, 3-4 row 2 and 5-7 row
  // 3. The depth is used for the sparks, not for the quads.
  const float depth = K(t < 3 ? kImgS10Unit : t < 5 ? kImgS10DepthMid : kImgS10DepthFront);
  const bool plain = RS8(f + fg::kIsMovie) == 0;
  const float st = RF32(f + fg::kStateTime);
  int32_t state = RS32(f + fg::kState);
  // Updates the local copy along with the guest field, because the drawing below goes by the local
  // one and must see the new state in the same frame.
  const auto enter = [&](int32_t s) {
    state = s;
    W32(f + fg::kState, uint32_t(s));
    WF32(f + fg::kStateTime, K(kImgS10Zero));
  };
  switch (state) {
    case fg::kRising:
    case fg::kBobbing:
      if (st >= RF32(f + fg::kMoveTime)) {
        // This replaces the handle of the start cue that schedule_step may have left in kVoice.
        // Movie figures rise without this cue.
        if (plain) W32(f + fg::kVoice, cue(c, kCueStage10Up));
        enter(fg::kUp);
      }
      break;
    case fg::kUp:
      if (st >= RF32(f + fg::kHoldTime)) {
        // The two kinds leave differently: a plain figure closes and then counts as missed, while
        // a movie figure drops back and costs nothing when left alone.
        if (plain) {
          enter(fg::kClosing);
          sound::sound_stop(c, R32(f + fg::kVoice));
          W32(f + fg::kVoice, cue(c, kCueStage10Closing));
        } else {
          enter(fg::kDropping);
        }
      }
      break;
    case fg::kClosing:
      if (st >= K(kImgS10Unit)) {
        enter(fg::kIdle);
        // One counter serves both players. Any value but zero makes stage10_setup_fill withhold
        // the bonus from both.
        add16(obj + so::kMissed, 1);
      }
      break;
    case fg::kHit:
      // Returning here instead of breaking hides a hit figure while its time runs out. It stays
      // non-idle meanwhile, so no new start can take it.
      if (st >= K(kImgS10HitTime)) enter(fg::kIdle);
      return;
    case fg::kDropping:
      if (st >= RF32(f + fg::kMoveTime)) enter(fg::kIdle);
      break;
    default:
      return;
  }
  if (state == fg::kIdle) return;

  if (state == fg::kUp && plain) rail_sparks(c, f, left, depth);
  const int32_t base_y = RS32(f + fg::kBaseY);
  // The clock is read again because enter() may have reset it; st still holds the time spent in
  // the old state. fctiwz cuts the fraction off towards zero.
  const int32_t r = fctiwz(c, rise(f, state, RF32(f + fg::kStateTime)));
  int32_t top = int32_t(uint32_t(base_y) - uint32_t(r));
  if (state == fg::kUp && plain) {
    // The shake is centred: n = 3 gives -1..1 and n = 5 gives -2..2, so the front row shakes
    // harder. The rail sparks above were placed from the unshaken left edge.
    const int32_t n = t < 5 ? 3 : 5;
    left += rand_mod(c, n) - n / 2;
    top += rand_mod(c, n) - n / 2;
  }
  // True once the bottom edge has risen to the rail line or above it, as a smaller y is higher on
  // the screen.
  if (state == fg::kClosing && float(add32(top, height)) <= float(base_y))
    closing_sparks(c, f, top, depth);
  // Stored after the shake, so shots are tested against exactly the rectangle that is drawn.
  W32(f + fg::kLeft, uint32_t(left));
  W32(f + fg::kTop, uint32_t(top));
  // The board is cut from the same picture as the backdrop strips: they use columns 0-639, the
  // board 83 columns from 641. It is stretched to the figure's size.
  quad(c, left, top, width, height, R32(obj + so::kBackground), 641, 0, 83, 512, 0xFF);

  const uint32_t tex = R32(f + fg::kMovieTexture);
  // A movie figure whose texture could not be loaded still shows its board and can be hit.
  if (plain || tex == 0) return;
  const uint32_t movie = obj + so::kMovie;
  // The clip time belongs to the figure and is not reset by a new start, so a figure coming up
  // again carries on where its clip stopped. Past the last frame it restarts from zero, dropping
  // the remainder.
  float mt = RF32(f + fg::kMovieTime) + dt;
  int32_t frame = fctiwz(c, mt * RF32(movie + mr::kFrameRate));
  if (frame >= RS32(movie + mr::kFrameCount)) {
    mt = K(kImgS10Zero);
    frame = 0;
  }
  WF32(f + fg::kMovieTime, mt);
  // All figures share one movie record but have their own texture and frame number, so the frame
  // is attached again only when this figure's number changes.
  if (frame != RS32(f + fg::kMovieFrame)) {
    W32(f + fg::kMovieFrame, uint32_t(frame));
    sys::texture_attach_movie_checked(c, tex, movie, uint32_t(frame), 8);
  }
  quad(c, add32(left, RS32(f + fg::kInsetX)), add32(top, RS32(f + fg::kInsetY)),
       RS32(f + fg::kInsetW), RS32(f + fg::kInsetH), tex, 0, 0, R16(movie + mr::kWidth),
       R16(movie + mr::kHeight), 0xFF);
}

// Answers 1 for a plain figure, -1 for a movie figure and 0 for a miss. It takes care of the
// figure's state, sparks and cues, while shot() does the scoring. The slot passed in r3 is not
// read.
GUEST_FN(8007D0E4, 964, stages::stage10_figure_hit_test) {
  const uint32_t t = c->r[4];
  const int32_t x = int32_t(c->r[5]), y = int32_t(c->r[6]);
  c->r[3] = 0;
  const uint32_t obj = R32(kStage10Object);
  if (obj == 0 || t >= kStage10Figures) return;
  const uint32_t f = figure(obj, t);
  const int32_t state = RS32(f + fg::kState);
  if (state == fg::kIdle || state == fg::kHit) return;
  const int32_t base_y = RS32(f + fg::kBaseY), left = RS32(f + fg::kLeft);
  const int32_t top = RS32(f + fg::kTop), width = RS32(f + fg::kWidth);
  const int32_t height = RS32(f + fg::kHeight);
  // The edges count as inside. A point below kBaseY misses even where the board's rectangle
  // reaches that far down.
  if (y > base_y || y < top || y > add32(top, height) || x < left || x > add32(left, width)) return;
  // The point becomes a fraction of the figure's size and then a mask cell, so one mask fits all
  // three sizes. On a board 280 high, a point 140 below the top lies at 0.5 of the row scale.
  const int32_t row = fctiwz(
      c, float(int32_t(uint32_t(y) - uint32_t(top))) / float(height) * K(kImgS10MaskRowScale));
  const int32_t col = fctiwz(
      c, float(int32_t(uint32_t(x) - uint32_t(left))) / float(width) * K(kImgS10MaskColumnScale));
  // Scale constants that reach past the last row or column of the mask point outside it: a
  // miss, as everywhere off the silhouette.
  if (row < 0 || row >= int32_t(kStage10MaskRows) || col < 0 || col >= int32_t(kStage10MaskColumns))
    return;
  if (R8(obj + so::kHitMask + uint32_t(row) * kStage10MaskColumns + uint32_t(col)) == 0) return;

  const bool plain = RS8(f + fg::kIsMovie) == 0;
  // From 5 upwards a movie figure is taken down by a hit and bursts into sparks. Below 5 it keeps
  // its state and stays up, yet the hit still returns -1 and costs points.
  const int32_t strong = RS32(flow::kGameSettings + flow::game_settings::kProgress);
  const uint8_t layer = R8(f + fg::kRow);
  // Splits the height into five steps for up to six spark points, ending at the rail. With height
  // 280 the step is 56; from top 33 and base 233 the points are 33, 89, 145 and 201, then 257 is
  // pulled up to 233 and the loop ends.
  const int32_t step = height / 5;
  {
    GuestFrame pt(c, 12);
    WF32(pt.at(0), float(add32(left, width >> 1)));
    WF32(pt.at(8), K(t < 3 ? kImgS10DepthFront : t < 5 ? kImgS10HitTime : kImgS10DepthHitFront));
    for (int32_t j = 0; j < 6; ++j) {
      int32_t y0 = add32(top, j * step);
      const bool last = y0 > base_y;
      if (last) y0 = base_y;
      WF32(pt.at(4), float(y0));
      if (plain || strong >= 5) effects::particle_spawn_toward(c, pt.at(0), 0, layer);
      if (strong >= 5 && !plain) {
        effects::particle_spawn_cone_default(c, 4, layer, pt.at(0), math::kImgCameraAimUp, 8,
                                             K(kImgS10BurstSpeed), K(kImgS10BurstAngle));
        effects::particle_spawn_cone_default(c, 40, layer, pt.at(0), math::kImgCameraAimUp, 4,
                                             K(kImgS10BurstSpeed2), K(kImgS10BurstAngle));
      }
      if (last) break;
    }
  }
  if (plain || strong >= 5) {
    // The hit state guards against a second hit on the same figure, and since the figure no longer
    // passes through closing it is not counted as missed.
    W32(f + fg::kState, uint32_t(fg::kHit));
    WF32(f + fg::kStateTime, K(kImgS10Zero));
  }
  if (plain) {
    sound::sound_stop(c, R32(f + fg::kVoice));
    cue(c, kCueStage10HitA);
    cue(c, kCueStage10HitB);
    c->r[3] = 1;
  } else {
    cue(c, strong < 5 ? kCueStage10MovieHit : kCueStage10MovieHitStrong);
    // shot() takes the result back as a signed value, so this reads as -1 there.
    c->r[3] = uint32_t(-1);
  }
}

namespace {
// x is the board's centre and base_y the line it rises from. The inset is the movie's rectangle,
// measured from the board's top left corner. Figure 0, unshaken, has its left edge at 177 - 31 =
// 146, and its movie spans x 156 to 204.
struct FigurePlace {
  uint8_t row;
  int32_t x, base_y, width, height, inset_x, inset_y, inset_w, inset_h;
};
// The order is relied on elsewhere: the t < 3 and t < 5 tests and the drawing lists in
// stage10_update all assume rows of three, two and three figures, back row first. Moving an entry
// to another index means changing those as well.
constexpr FigurePlace kPlaces[kStage10Figures] = {
    {1, 177, 233, 63, 280, 10, 30, 48, 192}, {1, 317, 233, 63, 280, 10, 30, 48, 192},
    {1, 457, 233, 63, 280, 10, 30, 48, 192}, {2, 231, 305, 77, 342, 15, 40, 58, 234},
    {2, 402, 305, 77, 342, 15, 40, 58, 234}, {3, 101, 418, 95, 422, 17, 50, 72, 289},
    {3, 318, 418, 95, 422, 17, 50, 72, 289}, {3, 532, 418, 95, 422, 17, 50, 72, 289},
};

constexpr uint32_t kNameShown = 128;  // characters of a file name the log shows

// The mask file must hold the whole mask; a missing or short one leaves the mask clear, so no
// shot counts on a figure, rather than reading past the loaded bytes.
void read_hit_mask(Ctx* c, uint32_t obj) {
  const std::string name = crt_read_str(kStage10NameMask, kNameShown);
  const uint32_t file = sys::file_load(c, kStage10NameMask, kStage10MaskTag);
  if (file == 0) {
    log_line("stage10", "hit mask %s not loaded: no shot counts on the figures", name.c_str());
    return;
  }
  const uint32_t data = sys::file_get_data(c, file);
  const uint32_t size = sys::file_get_size(c, file);
  // A file longer than the mask is accepted and its first kStage10MaskSize bytes are used. The
  // refused case relies on stage10_create having cleared the object beforehand.
  if (data == 0 || size < kStage10MaskSize)
    log_line("stage10",
             "hit mask %s of %u bytes refused (%u wanted): no shot counts on the figures",
             name.c_str(), data == 0 ? 0u : size, kStage10MaskSize);
  else
    mem_copy(obj + so::kHitMask, data, kStage10MaskSize);
  sys::file_close(c, file);
}
}  // namespace

// Builds the object once; a second call while it exists changes nothing but the running flag. If
// the allocation gives 0 the flag is set all the same, and stage10_update then reports the stage
// as over in its first frame.
GUEST_FN(8007D4A8, 1640, stages::stage10_create) {
  uint32_t obj = R32(kStage10Object);
  if (obj == 0) {
    obj = sys::mem_alloc(c, so::kSize, kStage10Category);
    W32(kStage10Object, obj);
  } else {
    obj = 0;  // one is there already: it is kept as it is
  }
  if (obj != 0) {
    // Later code depends on this clearing: the mask, counters and points start at zero, movie
    // textures not loaded stay 0, and the zero schedule time lets the first start be drawn without
    // a wait.
    crt::memset(c, obj, 0, so::kSize);
    for (uint32_t t = 0; t < kStage10Figures; ++t) {
      const FigurePlace& k = kPlaces[t];
      const uint32_t f = figure(obj, t);
      W32(f + fg::kX, uint32_t(k.x));
      W32(f + fg::kBaseY, uint32_t(k.base_y));
      W32(f + fg::kWidth, uint32_t(k.width));
      W32(f + fg::kHeight, uint32_t(k.height));
      W32(f + fg::kInsetX, uint32_t(k.inset_x));
      W32(f + fg::kInsetY, uint32_t(k.inset_y));
      W32(f + fg::kInsetW, uint32_t(k.inset_w));
      W32(f + fg::kInsetH, uint32_t(k.inset_h));
      W8(f + fg::kRow, k.row);
    }
    sys::wait_idle_frames(c, 1);
    W32(obj + so::kBackground, uint32_t(draw2d::texture_load(c, kStage10NamePicture, 3, 0, -1)));
    sys::wait_idle_frames(c, 1);
    read_hit_mask(c, obj);
    sys::wait_idle_frames(c, 1);
    const uint32_t movie = obj + so::kMovie;
    // If the movie cannot be opened, kMovieTexture stays 0 in every figure and the boards are
    // drawn without it.
    if (sys::build_resource_path(c, kStage10NameMovie, movie, 3) != 0) {
      for (uint32_t i = 0; i < kStage10Figures; ++i) {
        GuestFrame name(c, 128);
        crt::format_into_buffer(c, name.at(0), kStage10FmtMovieTexture, i);
        const int32_t tex = draw2d::texture_load_alt(c, name.at(0), movie);
        W32(figure(obj, i) + fg::kMovieTexture, uint32_t(tex));
        // Attaching frame 0 here agrees with the cleared kMovieFrame, so figure_update has nothing
        // to attach until the frame number changes.
        if (tex != 0) sys::texture_attach_movie_checked(c, uint32_t(tex), movie, 0, 8);
      }
    }
    sys::wait_idle_frames(c, 1);
    effects::effect_lists_configure(c, 3);
    WF32(obj + so::kTimeLeft, K(kImgS10StageTime));
    // A request is free when its slot byte is negative. The zero left by memset would read as a
    // waiting start of figure 0.
    for (uint32_t i = 0; i < kStage10Requests; ++i) W8(request(obj, i) + rq::kSlot, 0xFF);
    namespace pr = play::player_record;
    const uint32_t p0 = play::player(0), p1 = play::player(1);
    // With a shared slot both aims score into slot 0. Slot 1 is then kept inactive even if player
    // 1 is in state 1, so its points are neither shown nor paid.
    const bool shared = R8(p0 + pr::kPartnerMode) != 0;
    W8(obj + so::kSharedSlot, shared ? 1 : 0);
    W8(obj + so::kActive, RS32(p0 + pr::kState) == 1 ? 1 : 0);
    W8(obj + so::kActive + 1, RS32(p1 + pr::kState) == 1 && !shared ? 1 : 0);
    draw2d::overlay_list_clear(c);
    draw2d::overlay_list_set_float(c, K(kImgS10OverlayValue), 20);
    sys::wait_idle_frames(c, 1);
    cue(c, kCueStage10Start);
  }
  W8(scenes::kStageRunning, 1);
}

namespace {
struct Strip {
  int32_t y, height, source_y;
};
constexpr Strip kStrips[4] = {{0, 233, 0}, {224, 83, 232}, {293, 129, 315}, {402, 68, 444}};

void strip(Ctx* c, uint32_t obj, int k) {
  const Strip& s = kStrips[k];
  quad(c, 0, s.y, RS32(flow::kViewWidthPx), s.height, R32(obj + so::kBackground), 0, s.source_y,
       640, s.height, 0xFF);
}

// One text of the clock and points row at x = factor x the view width.
void number_text(Ctx* c, uint32_t colour, float factor, int32_t value) {
  const float x = factor * RF32(flow::kViewWidth);
  const float y = K(kImgS10TextY) * RF32(flow::kViewHeight) - K(kImgS10Spread);
  text::screen_printf(c, 4, colour, 1, kStage10FmtNumber, x, y, K(kImgS10TextZ), K(kImgS10Zero),
                      value);
}

// A shot of player p: the nine sample points around the aim point against the figures.
void shot(Ctx* c, uint32_t obj, uint32_t p) {
  const bool shared = R8(obj + so::kSharedSlot) != 0;
  // In shared mode player 1 may shoot although kActive for that slot is 0; s below sends the score
  // to slot 0.
  if (R8(obj + so::kActive + p) == 0 && !shared) return;
  const uint32_t s = R8(obj + so::kSharedSlot) == 1 ? 0 : p;
  namespace ar = video::aim_record;
  const uint32_t aim = video::aim(p);
  if (RS32(aim + ar::kTrigger) != 1) return;
  const int32_t ax = RS32(aim + ar::kX), ay = RS32(aim + ar::kY);
  int32_t result = 0, sx = 0, sy = 0;
  {
    GuestFrame fr(c, 8);
    // The first non-zero result ends both loops, so one shot counts on one figure at most. Nearer
    // sample numbers go first, and within a sample the lower figure index wins. sx and sy keep the
    // point that hit.
    for (uint32_t k = 0; k <= 8 && result == 0; ++k) {
      video::point_offset_by_direction(c, ax, ay, k, fr.at(0), fr.at(4), K(kImgS10Spread));
      sx = RS32(fr.at(0));
      sy = RS32(fr.at(4));
      for (uint32_t t = 0; t < kStage10Figures && result == 0; ++t)
        result = stages::stage10_figure_hit_test(c, s, t, sx, sy);
    }
  }
  const uint32_t points = obj + so::kPoints + 4 * s;
  // Streak and best are 16-bit fields placed 4 bytes apart per slot, unlike the hit counters,
  // which are 2 bytes apart.
  const uint32_t streak = obj + so::kStreak + 4 * s, best = obj + so::kBestStreak + 4 * s;
  if (result == 1) {
    W32(points, uint32_t(RS32(points) + 300));
    add16(obj + so::kGoodHits + 2 * s, 1);
    add16(streak, 1);
    if (R16(best) < R16(streak)) W16(best, R16(streak));
    draw2d::overlay_list_add(c, sx, sy, p);
  } else if (result == -1) {
    // A penalty cannot take the points below zero: 800 becomes 300, while 500 or 300 becomes 0.
    W32(points, RS32(points) > 500 ? uint32_t(RS32(points) - 500) : 0);
    stages::stage10_mark_add(c, uint8_t(p == 0 ? 1 : 0), sx, sy);
    W16(streak, 0);
    draw2d::overlay_list_add(c, sx, sy, p);
    add16(obj + so::kPenaltyHits + 2 * s, 1);
  } else {
    // A miss breaks the run of the player's own slot, also when both share slot 0.
    W16(obj + so::kStreak + 4 * p, 0);
    draw2d::overlay_list_add(c, ax, ay, p);
  }
}
}  // namespace

// Returns 1 when the stage is over or there is no object, else 0. The order within the frame
// matters: due starts first, then figures from back to front, then shots against the rectangles
// just stored, and last the scheduler, whose requests are picked up in the next frame.
GUEST_FN(8007DB10, 1780, stages::stage10_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage10Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  WF32(obj + so::kTimeLeft, RF32(obj + so::kTimeLeft) - dt);
  effects::particle_system_update(c, 0, dt);
  stages::stage10_queue_step(c, dt);
  // Back to front: each row of figures after the strip behind it, before the rail in front.
  strip(c, obj, 0);
  for (uint32_t t : {0u, 1u, 2u}) stages::stage10_figure_update(c, t, dt);
  strip(c, obj, 1);
  // Flushing after each row puts that row's sparks over its figures and rail but under the next
  // row. The number passed to stage_effects_draw corresponds to kRow, which the spawns use as
  // their layer.
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 1);
  for (uint32_t t : {3u, 4u}) stages::stage10_figure_update(c, t, dt);
  strip(c, obj, 2);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 2);
  for (uint32_t t : {5u, 6u, 7u}) stages::stage10_figure_update(c, t, dt);
  strip(c, obj, 3);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 3);
  stages::stage10_marks_draw(c, dt);

  if (RF32(obj + so::kTimeLeft) >= K(kImgS10Zero)) {
    shot(c, obj, 0);
    shot(c, obj, 1);
    // The conversion truncates, so 12.9 seconds left is shown as 12.
    number_text(c, 0xFFFFFFFFu, K(kImgS10Unit), fctiwz(c, RF32(obj + so::kTimeLeft)));
  }
  stages::stage10_schedule_step(c, dt);
  draw2d::screen_quad_add(c, 0, 0xFF000000u, K(kImgS10Zero), K(kImgS10Quad0Top),
                          RF32(flow::kViewWidth), K(kImgS10Quad0Height));
  draw2d::screen_quad_add(c, 0xFF000000u, 0xFF000000u, K(kImgS10Zero), K(kImgS10Quad1Top),
                          RF32(flow::kViewWidth), K(kImgS10Quad1Height));
  if (RF32(obj + so::kTimeLeft) >= K(kImgS10Zero)) {
    const uint32_t colour[2] = {0xFFFF0000u, 0xFF0000FFu};
    const uint32_t factor[2] = {kImgS10Points0X, kImgS10Points1X};
    for (uint32_t p = 0; p < 2; ++p)
      if (R8(obj + so::kActive + p) == 1)
        number_text(c, colour[p], K(factor[p]), RS32(obj + so::kPoints + 4 * p));
    draw2d::overlay_list_draw(c, dt);
    c->r[3] = 0;
    return;
  }
  // Must run while the object still exists: it reads the counters and adds the streak and bonus
  // points that stage10_destroy then pays out.
  stages::stage10_setup_fill(c);
  W8(flow::kLoopFrameFlag, 1);
  draw2d::overlay_list_clear(c);
  draw2d::overlay_list_set_float(c, K(kImgS10Zero), 0);
  c->r[3] = 1;
}

GUEST_FN(8007E204, 288, stages::stage10_destroy) {
  const uint32_t obj = R32(kStage10Object);
  if (obj != 0) {
    for (uint32_t p = 0; p < 2; ++p)
      if (R8(obj + so::kActive + p) != 0)
        play::player_add_score(c, p, RS32(obj + so::kPoints + 4 * p), 0);
    if (R32(obj + so::kBackground) != 0) {
      for (uint32_t t = 0; t < kStage10Figures; ++t) {
        const uint32_t tex = R32(figure(obj, t) + fg::kMovieTexture);
        if (tex != 0) draw2d::texture_release(c, int32_t(tex));
      }
      draw2d::texture_release(c, int32_t(R32(obj + so::kBackground)));
      if (R32(obj + so::kMovie + mr::kOpen) != 0) sys::object_call_hook(c, obj + so::kMovie);
    }
    sys::mem_free(c, obj, kStage10Category);
    // Clearing the pointer lets stage10_create build a new object and makes the other jobs return
    // early instead of using freed memory.
    W32(kStage10Object, 0);
    effects::effect_lists_configure(c, 0);
  }
  W8(scenes::kStageRunning, 0);
}

// Needs a live object, as it does not test for one. n is the next row to write; optional rows
// advance it only when they are used, so the rows below move up.
GUEST_FN(8007E324, 1024, stages::stage10_setup_fill) {
  namespace row = stages::stage_setup_row;
  const uint32_t obj = R32(kStage10Object);
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  const auto at = [](uint32_t n) { return kStageSetupRecord + n * row::kSize; };
  const auto hits = [&](uint32_t field, uint32_t s) { return uint32_t(R16(obj + field + 2 * s)); };
  const auto best = [&](uint32_t s) { return uint32_t(R16(obj + so::kBestStreak + 4 * s)); };
  const auto add_points = [&](uint32_t s, uint32_t v) {
    const uint32_t a = obj + so::kPoints + 4 * s;
    W32(a, R32(a) + v);
  };
  // One counted row: unit points and, per slot, the count and count x unit.
  const auto counted = [&](uint32_t n, uint32_t label, int32_t unit, uint32_t n0, uint32_t n1) {
    setup_row_fill(c, n, label, unit, int32_t(n0 * uint32_t(unit)), int32_t(n0),
                   int32_t(n1 * uint32_t(unit)), int32_t(n1));
  };
  uint32_t n = 0;
  counted(n++, kStage10LabelHits, 300, hits(so::kGoodHits, 0), hits(so::kGoodHits, 1));
  if (hits(so::kPenaltyHits, 0) != 0 || hits(so::kPenaltyHits, 1) != 0)
    counted(n++, kStage10LabelPenalties, -500, hits(so::kPenaltyHits, 0),
            hits(so::kPenaltyHits, 1));
  counted(n, kStage10LabelStreaks, 400, best(0), best(1));
  // Hits were paid as they happened, but the best streak is paid only here: a run of 12 adds 4800.
  // This comes before the bonus, so the bonus counts these points too.
  add_points(0, best(0) * 400);
  add_points(1, best(1) * 400);
  ++n;
  bool bonus = false;
  if (R16(obj + so::kMissed) == 0) {
    // Besides no missed figure at all, a slot needs no penalty hits of its own and someone playing
    // in it. One player can therefore earn the bonus while the other does not.
    const bool earns[2] = {hits(so::kPenaltyHits, 0) == 0 &&
                               (R8(obj + so::kActive) != 0 || R8(obj + so::kSharedSlot) != 0),
                           hits(so::kPenaltyHits, 1) == 0 && R8(obj + so::kActive + 1) != 0};
    const uint32_t field[2] = {row::kP0Points, row::kP1Points};
    for (uint32_t s = 0; s < 2; ++s) {
      if (!earns[s]) continue;
      const uint32_t pts = R32(obj + so::kPoints + 4 * s);
      // The bonus doubles the points up to a cap: 18000 becomes 36000, while 40000 gains 25000 and
      // becomes 65000.
      const uint32_t b = pts < 25000 ? pts : 25000;
      add_points(s, b);
      W32(at(n) + field[s], b);
      bonus = true;
    }
    if (bonus) crt::strcpy(c, at(n++), kStage10LabelBonus);
  }
  ++n;  // an empty row between the bonuses and the total
  crt::strcpy(c, at(n), kStage10LabelTotal);
  W32(at(n) + row::kP0Points, R32(obj + so::kPoints));
  W32(at(n) + row::kP1Points, R32(obj + so::kPoints + 4));
  // n is the index of the total row, hence the plus one. With neither penalties nor bonus the rows
  // are hits, streaks, empty and total, so the count is 4; with both it is 6.
  W8(kResultRowCount, uint8_t(n + 1));
  stages::stage_setup_object_load(c, R8(obj + so::kActive), R8(obj + so::kActive + 1),
                                  bonus ? 1 : 0);
}

GUEST_FN(8007E724, 416, stages::stage10_queue_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage10Object);
  if (obj == 0) return;
  for (uint32_t i = 0; i < kStage10Requests; ++i) {
    const uint32_t q = request(obj, i);
    const int8_t slot = RS8(q + rq::kSlot);
    if (slot < 0) continue;
    // A request is due when its delay is no more than this frame's time, so one with delay 0
    // starts at the next queue step.
    if (RF32(q + rq::kDelay) > dt) {
      WF32(q + rq::kDelay, RF32(q + rq::kDelay) - dt);
      continue;
    }
    const uint32_t t = uint32_t(slot);
    if (t < kStage10Figures && may_start(obj, t)) {
      const uint32_t f = figure(obj, t);
      W32(f + fg::kState, R32(q + rq::kState));
      WF32(f + fg::kHoldTime, RF32(q + rq::kHoldTime));
      WF32(f + fg::kStateTime, K(kImgS10Zero));
      WF32(f + fg::kMoveTime, RF32(q + rq::kMoveTime));
      // One start in eight is a movie figure. Without an open movie the flag is left as it is, and
      // that is zero from the clearing in stage10_create.
      if (R32(obj + so::kMovie + mr::kOpen) != 0)
        W8(f + fg::kIsMovie, (crt::rand(c) & 7) == 0 ? 1 : 0);
    }
    W8(q + rq::kSlot, 0xFF);  // carried out or dropped: a busy figure is not waited for
  }
}

// Returns 1 when queued, 0 when all requests are in use, and -1 when there is no object, the index
// is out of range or too little time is left.
GUEST_FN(8007E8C4, 196, stages::stage10_queue_add) {
  const uint8_t t = uint8_t(c->r[3]);
  const int8_t bob = int8_t(c->r[4]);
  const float delay = float(c->f[1][0]), move = float(c->f[2][0]), hold = float(c->f[3][0]);
  const uint32_t obj = R32(kStage10Object);
  if (obj == 0 || t >= kStage10Figures) {
    c->r[3] = uint32_t(-1);
    return;
  }
  // Refuses a figure that could not rise and serve its hold time, plus a margin, before the clock
  // runs out.
  if (RF32(obj + so::kTimeLeft) < ((delay + move) + hold) + K(kImgS10Unit)) {
    c->r[3] = uint32_t(-1);
    return;
  }
  for (uint32_t i = 0; i < kStage10Requests; ++i) {
    const uint32_t q = request(obj, i);
    if (RS8(q + rq::kSlot) >= 0) continue;
    WF32(q + rq::kDelay, delay);
    WF32(q + rq::kHoldTime, hold);
    // The start state is fixed here: 1 for a straight rise, 4 for the bobbing one. queue_step
    // copies it to the figure unchanged.
    W32(q + rq::kState, bob == 0 ? 1u : 4u);
    W8(q + rq::kSlot, t);
    WF32(q + rq::kMoveTime, move);
    c->r[3] = 1;
    return;
  }
  c->r[3] = 0;
}

// Queues seven of the eight figures in a fixed order. Every pattern leaves out either 1 or 6,
// because those two cannot be up together and the later request would be dropped if the other was
// still up. An edited pattern should keep to that.
GUEST_FN(8007E988, 1096, stages::stage10_wave_queue) {
  const uint8_t pattern = uint8_t(c->r[3]);
  const float move = float(c->f[1][0]), hold = float(c->f[2][0]);
  const float step = float(c->f[3][0]), chance = float(c->f[4][0]);
  if (R32(kStage10Object) == 0 || pattern >= 8) return;
  static constexpr uint8_t kSlots[8][7] = {
      {0, 1, 2, 3, 4, 5, 7}, {7, 6, 5, 4, 3, 2, 0}, {0, 3, 5, 6, 7, 4, 2}, {2, 4, 7, 6, 5, 3, 0},
      {5, 3, 0, 1, 2, 4, 7}, {7, 4, 2, 1, 0, 3, 5}, {0, 1, 2, 3, 4, 5, 7}, {5, 6, 7, 3, 4, 0, 2},
  };
  float delays[7];
  const float zero = K(kImgS10Zero);
  if (pattern < 6) {
    delays[0] = zero;
    for (int k = 1; k < 7; ++k) delays[k] = delays[k - 1] + step;
  } else {  // grouped: three, two and two at once
    const float second = zero + step;
    const float third = second + step;
    // Pattern 6 brings up the rows from back to front (0, 1, 2, then 3, 4, then 5, 7) and pattern
    // 7 from front to back.
    const float g[7] = {zero, zero, zero, second, second, third, third};
    for (int k = 0; k < 7; ++k) delays[k] = g[k];
  }
  for (int k = 0; k < 7; ++k) {
    const float r = float(crt::rand(c) & 0x7FFF);
    // The random fraction is not negative and the test is strict, so a chance of 0 gives no
    // bobbing figures.
    const int8_t bob = K(kImgS10RandScale) * r < chance ? 1 : 0;
    stages::stage10_queue_add(c, kSlots[pattern][k], bob, delays[k], move, hold);
  }
}

GUEST_FN(8007EDD0, 1164, stages::stage10_schedule_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage10Object);
  const bool pair = R8(obj + so::kSharedSlot) != 0 ||
                    (R8(obj + so::kActive) != 0 && R8(obj + so::kActive + 1) != 0);
  const float left = RF32(obj + so::kTimeLeft);
  const uint32_t timer = obj + so::kScheduleTime;
  if (left < K(kImgS10EndPhase)) {
    // Refilling the timer in each frame of the end phase holds back the random starts as long as a
    // frame is shorter than this value; the closing wave takes their place.
    WF32(timer, K(kImgS10Spread));
    // stage10_update has already taken dt off the clock, so left + dt is the previous value. The
    // pair of tests is true just in the frame that crosses the mark, which queues the wave once.
    // The mark has to lie within the end phase for this to be reached.
    if (left < K(kImgS10WaveAt) && left + dt >= K(kImgS10WaveAt))
      stages::stage10_wave_queue(c, uint8_t(6 + (crt::rand(c) & 1)), K(kImgS10DepthFront),
                                 K(pair ? kImgS10WaveHoldPair : kImgS10WaveHoldSolo),
                                 K(kImgS10HitTime), K(kImgS10Zero));
  }
  if (dt < RF32(timer)) {
    WF32(timer, RF32(timer) - dt);
    return;
  }
  // left over the stage time runs from 1 down to 0, so base moves in a straight line from PaceBase
  // + PaceSlope to PaceBase as the stage goes on.
  const float base = K(kImgS10PaceBase) + (K(kImgS10PaceSlope) * left) / K(kImgS10StageTime);
  const float total = (K(kImgS10RiseScale) + fraction(c) * K(kImgS10HitTime)) * base;
  // Splits the total between moving and standing: a large share means a slow rise and a short
  // hold. Only figures with a large share may bob, and then in half the cases.
  const float share = K(kImgS10DepthHitFront) + fraction(c) * K(kImgS10Unit);
  const float move = total * share;
  const float hold = total - move;
  int8_t bob = 0;
  if (share >= K(kImgS10BobEnd)) bob = int8_t(crt::rand(c) & 1);
  // Four draws at most; a free figure from any of them is started.
  int32_t t = -1;
  // If all four draws land on busy figures nothing starts this time, but the timer below is still
  // set anew.
  for (int tries = 0; tries < 4 && t < 0; ++tries) {
    const uint32_t k = uint32_t(crt::rand(c) & 7);
    if (may_start(obj, k)) t = int32_t(k);
  }
  if (t >= 0) {
    stages::stage10_queue_add(c, uint8_t(t), bob, K(kImgS10Zero), move, hold);
    if (bob == 0) W32(figure(obj, uint32_t(t)) + fg::kVoice, cue(c, kCueStage10Spawn));
  }
  // One time in sixteen the wait is zero, so the next start is drawn in the following frame.
  if ((crt::rand(c) & 15) == 0) {
    WF32(timer, K(kImgS10Zero));
  } else {
    const float base2 = K(kImgS10Unit) + (K(kImgS10DepthFront) * left) / K(kImgS10StageTime);
    const float k = K(pair ? kImgS10PacePair : kImgS10PaceBase);
    WF32(timer, base2 * (k + fraction(c) * K(kImgS10DepthFront)));
  }
}

// Takes the first free mark, or else the one with the least life left among those below the
// replace limit. If all are in use and still above that limit, the new mark is dropped.
GUEST_FN(8007F25C, 252, stages::stage10_mark_add) {
  const uint8_t flag = uint8_t(c->r[3]);
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage10Object);
  if (obj == 0) return;
  int32_t use = -1, oldest = -1;
  float least = 0;
  for (uint32_t i = 0; i < kStage10Marks; ++i) {
    const float life = RF32(mark(obj, i) + pm::kLife);
    if (!(life > K(kImgS10Zero))) {  // a NaN counts as free
      use = int32_t(i);
      break;
    }
    if (life < K(kImgS10MarkReplace) && (oldest < 0 || life < least)) {
      oldest = int32_t(i);
      least = life;
    }
  }
  if (use < 0) use = oldest;
  if (use < 0) return;
  const uint32_t m = mark(obj, uint32_t(use));
  W32(m + pm::kHeight, 80);
  W8(m + pm::kFirstPlayer, flag);
  WF32(m + pm::kLife, K(kImgS10Spark));
  // Centres the 80 by 80 mark on the shot: x = 320 gives a left edge of 280.
  W32(m + pm::kLeft, uint32_t(x - 40));
  W32(m + pm::kTop, uint32_t(y - 40));
  W32(m + pm::kWidth, 80);
}

GUEST_FN(8007F358, 312, stages::stage10_marks_draw) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage10Object);
  if (obj == 0) return;
  for (uint32_t i = 0; i < kStage10Marks; ++i) {
    const uint32_t m = mark(obj, i);
    // A mark about to run out is set to zero, which frees it for stage10_mark_add. Marks are drawn
    // before the shots are handled, so a new one first appears in the next frame.
    if (RF32(m + pm::kLife) <= dt) {
      WF32(m + pm::kLife, K(kImgS10Zero));
      continue;
    }
    const float life = RF32(m + pm::kLife) - dt;
    WF32(m + pm::kLife, life);
    // Divides by the same constant that stage10_mark_add sets as the starting life, so r falls
    // from about 1 to 0. Changing one without the other would break the fade.
    const float r = life / K(kImgS10Spark);
    const uint32_t alpha = r >= K(kImgS10Unit) ? 255u : uint32_t(fctiwz(c, K(kImgS10MarkFade) * r));
    // The two mark pictures are 128 by 128 cells, one above the other at column 896; the flag
    // picks the upper one, which shot() sets for player 0.
    quad(c, RS32(m + pm::kLeft), RS32(m + pm::kTop), RS32(m + pm::kWidth), RS32(m + pm::kHeight),
         R32(obj + so::kBackground), 896, R8(m + pm::kFirstPlayer) != 0 ? 0 : 128, 128, 128, alpha);
  }
}

// Stage 7: the create and release jobs, shot registration and scoring, and the cylinder HUD.
#include "game/stages/stage7.h"

#include <string>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

using namespace stages;
namespace so = stages::stage7_object;
namespace md = stages::stage7_media;

namespace {
// Valid for k 4 to 8 only: records 0 to 3 sit in another block, with the current-record pointer
// between the two. For k = 5 the result is obj + 0x214 + 0x84 = obj + 0x298. With obj = 0 it
// yields the bare offset, which stage7_release relies on.
uint32_t media(uint32_t obj, uint32_t k) {  // media records 4..8
  return obj + so::kMedia4 + (k - 4) * so::kMediaSize;
}
// Each player owns 48 bytes, six pairs of 8. Player 1's shot 2 is at 0x4F0 + 48 + 16 = 0x530 from
// the object. Nothing here checks k, so callers keep it below the shot count.
uint32_t shot(uint32_t obj, uint32_t p, uint32_t k) { return obj + so::kShots + p * 48 + k * 8; }
// Player p takes part: the shared mode or its bit in the mask.
bool plays(uint32_t obj, uint32_t p) {
  // The shared value 4 has neither bit 0 nor bit 1 set, so it needs its own test; without it
  // nobody would take part in shared mode. A mask of 3 means both play separately, and 0 means
  // neither does.
  const uint8_t m = R8(obj + so::kPlayerMask);
  return m == 4 || (m >> p & 1) != 0;
}
int32_t load(Ctx* c, uint32_t name) { return draw2d::texture_load(c, name, 3, 0, -1); }
bool open_media(Ctx* c, uint32_t name, uint32_t record) {
  return sys::build_resource_path(c, name, record, 3) == 1;
}
// The score map file must hold the whole map the scoring reads; a missing or short one is
// refused and the stage runs without a map (no shot is snapped or scores), rather than reading
// past the loaded bytes.
void read_score_map(Ctx* c, uint32_t obj) {
  const uint32_t file = sys::file_load(c, kStage7NameMap, kStage7MapMode);
  // The width is stored before any early return, so the object has a valid row stride whether or
  // not a map follows. The map pointer keeps the zero from the object's clearing until the size
  // check passes.
  W32(obj + so::kScoreMapWidth, kStage7MapWidth);
  const std::string name = crt_read_str(kStage7NameMap, 128);
  if (file == 0) {
    log_line("stage7", "score map %s not loaded: no shot scores", name.c_str());
    return;
  }
  const uint32_t data = sys::file_get_data(c, file), size = sys::file_get_size(c, file);
  // The wanted size is 256 * 512 = 131072 bytes. Anything shorter is closed again here, and the
  // snapping and scoring then see a null map.
  if (data == 0 || size < kStage7MapSize) {
    log_line("stage7", "score map %s of %u bytes refused (%u wanted): no shot scores", name.c_str(),
             data == 0 ? 0u : size, kStage7MapSize);
    sys::file_close(c, file);
    return;
  }
  // From here the object owns the loaded bytes; stage7_release frees them under the map category,
  // not the object's own.
  W32(obj + so::kScoreMap, data);
  sys::file_scan(c, file);
}
}  // namespace

GUEST_FN(800714B0, 1076, stages::stage7_create) {
  // Allocation happens only when the slot is empty. If the slot is taken, obj stays 0, ok stays
  // false, and the failure path below does the releasing.
  const uint32_t obj = R32(kStage7Object) == 0 ? sys::mem_alloc(c, so::kSize, kStage7Category) : 0;
  // An object left from an earlier stage is released below, and no new one is made.
  if (R32(kStage7Object) == 0) W32(kStage7Object, obj);
  bool ok = false;
  if (obj != 0) {
    // The zero fill is what makes a partial failure recoverable: stage7_release skips textures,
    // media and the map whose field is still 0. It also sets the starting state, the shot counts,
    // the bonus steps and the totals.
    crt::memset(c, obj, 0, so::kSize);
    // Loading stops at the first checked failure. Each texture handle is stored before it is
    // tested, so whatever was loaded up to that point can be found and released through the
    // object.
    ok = [&] {
      const int32_t b = load(c, kStage7NameHudB);
      W32(obj + so::kHudTextureB, uint32_t(b));
      if (b == 0) return false;
      const int32_t a = load(c, kStage7NameHudA);
      W32(obj + so::kHudTextureA, uint32_t(a));
      if (a == 0) return false;
      const int32_t intro = load(c, kStage7NameIntro);
      W32(obj + so::kIntroTexture, uint32_t(intro));
      W16(obj + so::kMedia0 + md::kWidth, uint16_t(draw2d::texture_height(c, intro)));
      W16(obj + so::kMedia0 + md::kHeight, uint16_t(draw2d::texture_width(c, intro)));
      const uint32_t names[] = {kStage7NameMedia4, kStage7NameMedia5, kStage7NameMedia6,
                                kStage7NameMedia7, kStage7NameMedia8};
      // These records must be opened before the movie texture is made, because that texture is
      // built from record 4. Cut-scene records 2 and 3 are left for stage7_update, which opens
      // them as the round advances.
      for (uint32_t k = 4; k <= 8; ++k)
        if (!open_media(c, names[k - 4], media(obj, k))) return false;
      const int32_t movie = draw2d::texture_load_alt(c, kStage7NameMovieTexture, media(obj, 4));
      W32(obj + so::kMovieTexture, uint32_t(movie));
      if (movie == 0) return false;
      sys::texture_attach_movie_checked(c, uint32_t(movie), media(obj, 4), 0, 0);
      if (!open_media(c, kStage7NameMedia1, obj + so::kMedia1)) return false;
      // The current record starts at the first cut-scene, the one played after the first early
      // shot.
      W32(obj + so::kCurrentMedia, obj + so::kMedia1);
      W32(obj + so::kCutsceneTexture,
          uint32_t(draw2d::texture_load_alt(c, kStage7NameCutsceneTexture, obj + so::kMedia1)));
      // The opening picture is judged last: a zero handle still lets the other resources load,
      // then fails the whole creation.
      return intro != 0;
    }();
  }
  // The running flag is raised even on failure. The object slot is then 0, so the next
  // stage7_update returns 1 at once and the stage ends instead of waiting. An object left from
  // earlier has its totals paid out by this release; a half-built one has mask 0 and pays nothing.
  if (!ok) {
    stages::stage7_release(c);
    W8(scenes::kStageRunning, 1);
    return;
  }
  namespace pr = play::player_record;
  const uint32_t p0 = play::player(0), p1 = play::player(1);
  // A non-zero partner mode keeps the value 4. Otherwise each player whose state is 1 adds a bit:
  // both give 3, player 1 alone gives 2.
  uint8_t mask = 4;
  if (R8(p0 + pr::kPartnerMode) == 0)
    mask = uint8_t((RS32(p0 + pr::kState) == 1 ? 1 : 0) | (RS32(p1 + pr::kState) == 1 ? 2 : 0));
  W8(obj + so::kPlayerMask, mask);
  read_score_map(c, obj);
  W8(scenes::kStageRunning, 1);
  sound::sound_play_cue(c, kStage7Bank, kCueStage7Start);
}

GUEST_FN(800718E4, 192, stages::stage7_hit_region) {
  // 180 and 80 are the screen position at which main_movie draws the picture, so col and row are
  // picture coordinates. Changing one place means changing the other, and stage7_record_shot as
  // well.
  const int32_t col = int32_t(c->r[3]) - 180, row = int32_t(c->r[4]) - 80;
  const uint32_t rec = c->r[5], frame = c->r[6];
  int32_t code = -1;
  // The bounds tests come before the plane lookup, so the lookup is asked only about points inside
  // the picture. A zero answer from it counts as a miss.
  if (col >= 0 && col < int32_t(R16(rec + md::kWidth)) && row >= 0 &&
      row < int32_t(R16(rec + md::kHeight)) &&
      sys::resource_forward_op(c, rec, frame, col, row) != 0) {
    // The top band is tested first, then the small box, and the rest of the figure is region 1.
    // Screen point (310, 300) becomes (130, 220), inside the box, so the code is 2; (310, 150) has
    // row 70 and gives 0. The code later selects the result movie.
    if (row < 94)
      code = 0;
    else if (col >= 106 && col <= 153 && row >= 208 && row <= 252)
      code = 2;
    else
      code = 1;
  }
  c->r[3] = uint32_t(code);
}

GUEST_FN(800719A4, 604, stages::stage7_record_shot) {
  const uint32_t rec = c->r[3], frame = c->r[4];
  const uint32_t obj = R32(kStage7Object);
  // Player 1 is handled after player 0, so when both hit in one frame player 1's region is
  // returned. Both shots are recorded either way.
  int32_t result = -1;
  namespace ar = video::aim_record;
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t aim = video::aim(p);
    if (RS32(aim + ar::kTrigger) != 1 || !plays(obj, p)) continue;
    const uint8_t n = R8(obj + so::kShotCount + p);
    // A player with six shots used is ignored, which also keeps the writes below inside that
    // player's 48 bytes.
    if (n >= so::kShotsPerPlayer) continue;
    const int32_t ax = RS32(aim + ar::kX), ay = RS32(aim + ar::kY);
    // Two words of guest stack receive the probe position, since the helper writes its results
    // through guest addresses.
    GuestFrame fr(c, 8);
    const uint32_t px = fr.at(0), py = fr.at(4);
    int32_t code = -1;
    // Up to 17 probe points, numbered 0 to 16, are tried for one pull, and the first that touches
    // the picture wins. The loop stops there, so px and py still hold the point that hit.
    for (uint32_t i = 0; i <= 16 && code == -1; ++i) {
      video::point_offset_by_direction(c, ax, ay, i, px, py, K(kImgS7ProbeRadius));
      code = stages::stage7_hit_region(c, RS32(px), RS32(py), rec, frame);
    }
    const uint32_t s = shot(obj, p, n);
    // A miss uses up a shot too. It is stored as (-1, -1), which the snapping, the scoring and the
    // results panel recognise, and its mark goes where the player aimed.
    if (code == -1) {
      W32(s, uint32_t(-1));
      W32(s + 4, uint32_t(-1));
      draw2d::overlay_list_add(c, ax, ay, p);
      sound::sound_play_cue(c, kStage7Bank, kCueStage7Miss);
    } else {
      result = code;
      // A hit is stored in picture coordinates, the same ones used to index the score map: a probe
      // at (310, 300) is kept as (130, 220). The screen mark uses the probe's position, not the
      // raw aim.
      W32(s, uint32_t(RS32(px) - 180));
      W32(s + 4, uint32_t(RS32(py) - 80));
      draw2d::overlay_list_add(c, RS32(px), RS32(py), p);
      sound::sound_play_cue(c, kStage7Bank, kCueStage7Hit);
    }
    W8(obj + so::kShotCount + p, uint8_t(n + 1));
  }
  c->r[3] = uint32_t(result);
}

GUEST_FN(80071C00, 492, stages::stage7_snap_shots) {
  const uint32_t obj = R32(kStage7Object);
  const uint32_t map = R32(obj + so::kScoreMap);
  const int32_t width = RS32(obj + so::kScoreMapWidth);
  if (map == 0) return;  // no map: the shots stay where they landed
  // A point whose byte lies outside the map's bytes (a picture larger than the map, a candidate
  // past it) reads 0.
  const auto at = [&](int32_t x, int32_t y) {
    // The offset is formed in 64 bits so that a large y times the width cannot overflow before the
    // range test.
    const int64_t off = int64_t(y) * width + x;
    return off >= 0 && off < int64_t(kStage7MapSize) ? int8_t(R8(map + uint32_t(off))) : 0;
  };
  for (uint32_t p = 0; p < 2; ++p) {
    if (!plays(obj, p)) continue;
    for (uint32_t k = 0; k < R8(obj + so::kShotCount + p); ++k) {
      const uint32_t s = shot(obj, p, k);
      const int32_t x = RS32(s), y = RS32(s + 4);
      // Misses are left alone so their -1 marks survive for the results panel.
      if (x == -1 || y == -1 || at(x, y) > 50) continue;
      int32_t nx = x, ny = y;
      // The search walks toward the fixed map point (127, 134). Every step is measured from the
      // original landing point, not the previous step, so rounding does not build up. If none of
      // the 30 steps reaches a byte of 50, the position of the last step is stored.
      for (int32_t step = 1; step <= 30; ++step) {
        const float f = sgl_div(float(step), K(kImgS7SnapDivisor));
        nx = x + fctiwz(c, sgl_mul(float(127 - x), f));
        ny = y + fctiwz(c, sgl_mul(float(134 - y), f));
        if (at(nx, ny) >= 50) break;
      }
      W32(s, uint32_t(nx));
      W32(s + 4, uint32_t(ny));
    }
  }
}

GUEST_FN(80071DEC, 520, stages::stage7_score_shots) {
  const uint32_t obj = R32(kStage7Object);
  const uint32_t map = R32(obj + so::kScoreMap);
  const int32_t width = RS32(obj + so::kScoreMapWidth);
  for (uint32_t p = 0; p < 2; ++p) {
    if (!plays(obj, p)) continue;
    for (uint32_t k = 0; k < R8(obj + so::kShotCount + p); ++k) {
      const uint32_t s = shot(obj, p, k);
      const int32_t x = RS32(s), y = RS32(s + 4);
      int32_t pts = 0;
      // The x and y tests turn away the -1 marks of misses as well as points beyond the map. With
      // no map every shot is worth 0, but the bonus below is still paid.
      if (map != 0 && x >= 0 && y >= 0 && x < width && y < int32_t(kStage7MapRows)) {
        const uint8_t v = R8(map + uint32_t(y) * uint32_t(width) + uint32_t(x));
        // The map byte picks a band by its lower limit: 230 gives 4500, 180 gives 3000, 130 gives
        // 1500, 60 gives 500, and 49 or less gives nothing.
        pts = v >= 225 ? 4500 : v >= 175 ? 3000 : v >= 125 ? 1500 : v >= 50 ? 500 : 0;
      }
      W32(obj + so::kShotPoints + p * 24 + k * 4, uint32_t(pts));
      const uint32_t t = obj + so::kTotalPoints + 4 * p;
      // Totals are added to, not set, so this function may run once per round. State 7 calls it on
      // the same frame it moves on to state 8.
      W32(t, uint32_t(RS32(t) + pts));
    }
  }
  // Every early shot costs 5000: no steps lost pays 3 * 5000 = 15000, one pays 10000, two pay
  // 5000. At three the field keeps its cleared value of 0.
  const uint8_t steps = R8(obj + so::kBonusSteps);
  if (steps < 3) W32(obj + so::kBonusPoints, uint32_t((3 - steps) * 5000));
  const int32_t bonus = RS32(obj + so::kBonusPoints);
  const uint32_t t0 = obj + so::kTotalPoints, t1 = t0 + 4;
  // Separate players each receive the bonus. In shared mode it is paid once and everything is
  // pooled in player 0's total: 4500 and 3000 with a 15000 bonus make 22500. Player 1's own total
  // stays as it was, so the panel and stage7_release must not pay it as well.
  if ((R8(obj + so::kPlayerMask) & 4) == 0) {
    W32(t0, uint32_t(RS32(t0) + bonus));
    W32(t1, uint32_t(RS32(t1) + bonus));
  } else {
    W32(t0, uint32_t(RS32(t0) + RS32(t1) + bonus));
  }
}

namespace {
// quad2d_add_colour with its source height, grey level and flag in the outgoing stack words.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, uint32_t grey, uint32_t flag = 0) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, K(kImgS7Zero), grey, flag);
}

constexpr uint32_t kColour[2] = {0xFFFF0000u, 0xFF0000FFu};  // player 0's and 1's columns
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A results text at a position given in screen fractions.
void print(Ctx* c, uint32_t colour, uint32_t format, float fx, float fy, int32_t value) {
  // Positions are fractions of the view, so the text layout follows the view size, while the quads
  // of the same panel use fixed coordinates.
  const float x = sgl_mul(fx, RF32(flow::kViewWidth)), y = sgl_mul(fy, RF32(flow::kViewHeight));
  text::screen_printf(c, 1, colour, 17, format, x, y, 1.0f, K(kImgS7Zero), uint32_t(value));
}
float column_x(uint32_t p) { return K(p == 0 ? kImgS7TextX0 : kImgS7TextX1); }
}  // namespace

GUEST_FN(80071FF4, 2368, stages::stage7_draw_results) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage7Object);
  // The phase timer is advanced here, not by the caller. State 8 reads it after this call to
  // decide when the stage ends, so a second call in one frame would shorten the display.
  const float t = sgl_add(RF32(obj + so::kPhaseTimer), dt);
  WF32(obj + so::kPhaseTimer, t);
  // f is the panel's grey level: it climbs with time until the growth limit, then stays at 255.
  // The screen darkening below is scaled from the same value, so the two fade in together, and the
  // shift by 24 puts it in the colour's alpha byte.
  const int32_t f = t < K(kImgS7Grow) ? fctiwz(c, sgl_mul(K(kImgS7Fade), t)) : 255;
  const uint32_t dark = crt::__cvt_fp2unsigned(c, double(sgl_mul(float(f), K(kImgS7Darken)))) << 24;
  draw2d::screen_quad_add(c, dark, dark, 0.0f, 0.0f, RF32(flow::kViewWidth),
                          RF32(flow::kViewHeight));
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  quad(c, 211, 0, 217, 400, R32(obj + so::kHudTextureA), 640, 0, 217, 400, uint32_t(f));
  const uint8_t mask = R8(obj + so::kPlayerMask);
  // Bit 4 in both tests gives shared mode two columns of shots; otherwise each column depends on
  // its player's own bit.
  const bool column[2] = {(mask & 5) != 0, (mask & 6) != 0};
  int32_t a = -1, b = -1;
  if (t >= K(kImgS7Reveal)) {
    const float since = sgl_sub(t, K(kImgS7Reveal));
    // a counts the reveal periods elapsed now and b those elapsed one frame earlier. They differ
    // only on a frame that crosses a period boundary, which makes each cue sound once. Going from
    // 2 to 3 gives b = 2 and starts row 2.
    a = fctiwz(c, sgl_div(since, K(kImgS7Divisor)));
    b = fctiwz(c, sgl_div(sgl_sub(since, dt), K(kImgS7Divisor)));
    if (a != b) {
      // A step longer than the reveal period gives b = -1; there is no row -1 to start.
      if (b >= 0 && b <= 5) {
        WF32(obj + so::kRowTimers + 4 * uint32_t(b), K(kImgS7TimerStart));
        for (uint32_t p = 0; p < 2; ++p) {
          // A column with fewer shots than this row stays silent; the row timer is started
          // regardless, as it serves both players.
          if (!column[p] || b >= int32_t(R8(obj + so::kShotCount + p))) continue;
          // The sound depends on points, while the text below depends on coordinates. A shot that
          // landed but earned 0 therefore gets the miss cue and a printed score of 0.
          const bool missed = RS32(obj + so::kShotPoints + p * 24 + uint32_t(b) * 4) == 0;
          sound::sound_play_cue(c, kStage7Bank, missed ? kCueStage7Miss : kCueStage7Hit);
        }
      }
      if (b == 6 || b == 7) sound::sound_play_cue(c, kStage7Bank, kCueStage7Hit);
    }
  }
  for (uint32_t row = 0; row < 6; ++row) {
    const uint32_t at = obj + so::kRowTimers + 4 * row;
    // The idle value means the row has not been revealed yet. A started timer goes on counting, so
    // the row stays on screen.
    if (RF32(at) == K(kImgS7Zero)) continue;
    const float timer = sgl_add(RF32(at), dt);
    WF32(at, timer);
    // The mark's size follows a time ramp until the end time, then settles at 16.
    const int32_t s =
        timer < K(kImgS7MarkEnd)
            ? fctiwz(c, sgl_add(K(kImgS7MarkBase),
                                sgl_mul(K(kImgS7MarkSlope), sgl_sub(K(kImgS7MarkEnd), timer))))
            : 16;
    const float y = sgl_add(K(kImgS7RowY0), sgl_mul(float(row), K(kImgS7RowStep)));
    for (uint32_t p = 0; p < 2; ++p) {
      if (!column[p] || row >= R8(obj + so::kShotCount + p)) continue;
      const int32_t x = RS32(shot(obj, p, row)), yy = RS32(shot(obj, p, row) + 4);
      if (x >= 0 && yy >= 0) {
        // Map point (0, 0) lands at (221, 72) on the panel, and other points are scaled from
        // there. Subtracting half the size keeps the mark centred on the shot while its size
        // changes.
        const int32_t cx = 221 + fctiwz(c, sgl_mul(float(x), K(kImgS7PanelScale)));
        const int32_t cy = 72 + fctiwz(c, sgl_mul(float(yy), K(kImgS7PanelScale)));
        const int32_t h = s >> 1;
        quad(c, cx - h, cy - h, s, s, R32(obj + so::kHudTextureA), p == 0 ? 857 : 889, 0, 32, 32,
             255);
        print(c, kColour[p], kStage7FmtPoints, column_x(p), y,
              RS32(obj + so::kShotPoints + p * 24 + row * 4));
      } else {
        print(c, kColour[p], kStage7TextMiss, column_x(p), y, 0);
      }
    }
  }
  // Unlike the shot columns, player 1's column here needs bit 1 of the mask: in shared mode the
  // pooled total belongs to player 0, so one column of bonus and total is printed.
  const bool paid[2] = {(mask & 5) != 0, (mask & 2) != 0};
  // The bonus line appears on the frame a reaches 7, together with the cue for b = 6. The total
  // line tests b instead, so it follows one frame after its own cue.
  if (a >= 7) {
    print(c, kWhite, kStage7LabelBonus, K(kImgS7LabelX), K(kImgS7BonusY), 0);
    for (uint32_t p = 0; p < 2; ++p)
      if (paid[p])
        print(c, kColour[p], kStage7FmtPoints, column_x(p), K(kImgS7BonusY),
              RS32(obj + so::kBonusPoints));
  }
  if (b >= 8) {
    print(c, kWhite, kStage7LabelTotal, K(kImgS7LabelX), K(kImgS7TotalY), 0);
    for (uint32_t p = 0; p < 2; ++p)
      if (paid[p])
        print(c, kColour[p], kStage7FmtPoints, column_x(p), K(kImgS7TotalY),
              RS32(obj + so::kTotalPoints + 4 * p));
  }
}

GUEST_FN(80072934, 1036, stages::stage7_draw_hud) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage7Object);
  const uint32_t ta = R32(obj + so::kHudTextureA), tb = R32(obj + so::kHudTextureB);
  quad(c, 197, -5, 245, 80, ta, 779, 410, 245, 102, 255);
  for (uint32_t i = 0; i < 3; ++i) {
    const int32_t x0 = 228 + 65 * int32_t(i);
    const uint32_t at = obj + so::kIconTimers + 4 * i;
    float t = RF32(at);
    // The defaults describe an icon not yet lost: full grey, no overlay. Once its timer starts,
    // the overlay appears and changes size, then both fade by the same value, and after the fade
    // end neither is drawn. The timer is not reset, so a lost icon stays gone.
    int32_t g = 255, a = 0, s = 55;
    if (t != K(kImgS7Zero)) {
      t = sgl_add(t, dt);
      // Icon animation advances inside the drawing, so this function is meant to run once per
      // frame; stage7_update calls it once in each state that shows the panel.
      WF32(at, t);
      if (t < K(kImgS7Grow)) {
        a = 255;
        if (t < K(kImgS7SizeEnd))
          s = fctiwz(c, sgl_add(K(kImgS7SizeBase),
                                sgl_mul(K(kImgS7SizeSlope), sgl_sub(K(kImgS7SizeEnd), t))));
      } else if (t < K(kImgS7FadeEnd)) {
        g = a = fctiwz(
            c, sgl_div(sgl_mul(K(kImgS7Fade), sgl_sub(K(kImgS7FadeEnd), t)), K(kImgS7Divisor)));
      } else {
        g = a = 0;
      }
    }
    if (g != 0) quad(c, x0, 20, 53, 45, ta, 960, 0, 64, 64, uint32_t(g));
    if (a != 0) {
      const int32_t h = s >> 1;  // toward minus infinity
      // The overlay is centred on (x0 + 26, 44) whatever its size. For the first icon at size 55,
      // h is 27 and the corner is (227, 17).
      quad(c, x0 + 26 - h, 44 - h, s, s, ta, 960, 64, 64, 64, uint32_t(a));
    }
  }
  static constexpr int32_t kBullet[6][2] = {{28, 3},  {50, 15}, {50, 40},
                                            {28, 52}, {5, 40},  {5, 15}};
  for (uint32_t p = 0; p < 2; ++p) {
    if (!plays(obj, p)) continue;
    const int32_t px = p == 0 ? 0 : 560;
    quad(c, px, 400, 80, 80, tb, 960, 0, 64, 64, 255);
    // Only unspent shots are drawn, filling the positions from index 0. After two shots four
    // remain, at positions 0 to 3, so the rounds disappear from the end of the table. Misses count
    // as spent.
    const int32_t left = 6 - int32_t(R8(obj + so::kShotCount + p));
    for (int32_t j = 0; j < left && j < 6; ++j)
      quad(c, px + kBullet[j][0], 400 + kBullet[j][1], 24, 25, tb, 960, 64, 22, 23, 255);
  }
}

namespace {
// This must equal the size declared for stage7_update, because the state table check uses it as
// the end of that routine.
constexpr uint32_t kUpdateSize = 6852;
constexpr uint32_t kHalfShade = 0x80u << 24;  // black at alpha 0x80

void backdrop(Ctx* c, uint32_t tex) {
  quad(c, 0, 0, RS32(flow::kViewWidthPx), RS32(flow::kViewHeightPx), tex, 0, 0, 640, 480, 255);
}
void main_movie(Ctx* c, uint32_t obj, uint32_t rec) {
  const int32_t w = R16(rec + md::kWidth), h = R16(rec + md::kHeight);
  // The picture is drawn unscaled at (180, 80). Hit testing subtracts the same two numbers, so
  // moving or scaling the movie here alone would separate the shots from what is seen.
  quad(c, 180, 80, w, h, R32(obj + so::kMovieTexture), 0, 0, w, h, 255);
}
void spotlight(Ctx* c, uint32_t obj) {
  quad(c, -170, -375, 1200, 1200, R32(obj + so::kHudTextureB), 641, 177, 335, 335, 170, 1);
}
void intro_picture(Ctx* c, uint32_t obj) {
  const int32_t w = R16(obj + so::kMedia0 + md::kWidth), h = R16(obj + so::kMedia0 + md::kHeight);
  quad(c, 0, 0, RS32(flow::kViewWidthPx), RS32(flow::kViewHeightPx), R32(obj + so::kIntroTexture),
       0, 0, w, h, 255);
}
// The two prompts: a plain one that holds full grey until its fade starts, and an additive glow
// that pulses up over the growth time.
void prompts(Ctx* c, uint32_t obj, float t) {
  const uint32_t tb = R32(obj + so::kHudTextureB);
  int32_t g = 255;
  // The level falls steadily once the fade time is passed, and the clamp below holds it at 0
  // however long the state lasts.
  if (t >= K(kImgS7PromptFade))
    g = fctiwz(c, sgl_sub(255.0f, sgl_mul(K(kImgS7PromptRate), sgl_sub(t, K(kImgS7PromptFade)))));
  g = g < 0 ? 0 : g;
  float phase = sgl_div(sgl_sub(t, K(kImgS7PromptFrom)), K(kImgS7Grow));
  // Removing the whole part leaves the position within the current pulse: 2.25 becomes 0.25, so
  // the glow climbs and starts over.
  phase = sgl_sub(phase, float(fctiwz(c, phase)));
  int32_t glow = fctiwz(c, sgl_mul(K(kImgS7GlowRate), phase));
  // State 4 calls this from time 0, before the prompt start, where the phase is negative; the
  // lower clamp hides the glow then. The upper limit g keeps the glow from outlasting the fading
  // prompt.
  glow = glow < 0 ? 0 : glow > g ? g : glow;
  quad(c, 160, 0, 320, 150, tb, 640, 0, 320, 177, uint32_t(g), 0);
  quad(c, 160, 0, 320, 150, tb, 640, 0, 320, 177, uint32_t(glow), 1);
}
// Advances the state's movie on `tex`: the frame reached, held at the last one once the movie
// has ended; the frame field and the texture follow it.
bool movie_step(Ctx* c, uint32_t obj, uint32_t rec, uint32_t tex, uint32_t field, float dt) {
  const float t = sgl_add(RF32(obj + so::kMovieTimer), dt);
  // The timer runs on past the last frame, so the function keeps returning true after the end.
  // State 2 clears the timer to loop its movie, and state 4 uses the excess to measure a timeout.
  WF32(obj + so::kMovieTimer, t);
  int32_t k = fctiwz(c, sgl_mul(t, RF32(rec + md::kRate)));
  const int32_t count = RS32(rec + md::kCount);
  const bool ended = k >= count;
  if (ended) k = count - 1;
  // The frame is attached only when it changes, so the stored frame number has to match what the
  // texture holds. Code that attaches a frame itself must set the field too, as state 4 does.
  if (k != RS32(obj + field)) {
    W32(obj + field, uint32_t(k));
    sys::texture_attach_movie_checked(c, tex, rec, uint32_t(k), 0);
  }
  return ended;
}
void new_wait(Ctx* c, uint32_t obj) {
  uint32_t v;
  // A pick equal to either of the last two is drawn again. With four picks and two at most
  // excluded, at least two remain, so the loop can finish: after 2 and 0 the next is 1 or 3.
  do {
    v = uint32_t(crt::rand(c) & 0x7FFF) % 4;
    irq_check(c);
  } while (v == R8(kStage7WaitPickHistory) || v == R8(kStage7WaitPickHistory + 1));
  // The newer entry is moved to the older place before it is overwritten; in the other order both
  // places would hold the new pick. The history lies outside the stage object and is not cleared
  // with it.
  W8(kStage7WaitPickHistory + 1, R8(kStage7WaitPickHistory));
  W8(kStage7WaitPickHistory, uint8_t(v));
  W8(kStage7WaitPick, uint8_t(v));
  const uint32_t base[4] = {kImgS7Wait0, kImgS7Wait1, kImgS7Wait2, kImgS7Wait0};
  WF32(obj + so::kWaitDeadline, K(base[v]));
  // Clearing this lets state 2 play the cue of the new pick, once for this wait.
  W8(kStage7WaitCuePlayed, 0);
  const float jitter =
      sgl_mul(sgl_mul(float(crt::rand(c) & 0x7FFF), K(kImgS7JitterScale)), K(kImgS7Jitter));
  // The deadline is the pick's base time plus a random part, so hearing a cue again does not give
  // away the exact moment.
  WF32(obj + so::kWaitDeadline, sgl_add(RF32(obj + so::kWaitDeadline), jitter));
}
void timers_reset(uint32_t obj, float v) {
  WF32(obj + so::kPhaseTimer, v);
  WF32(obj + so::kMovieTimer, v);
}
void close_icons(uint32_t obj) {
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t at = obj + so::kIconTimers + 4 * i;
    // Only idle icons are started. One already lost to an early shot keeps its own timer and does
    // not play its animation twice.
    if (RF32(at) == K(kImgS7Zero)) WF32(at, K(kImgS7TimerStart));
  }
}
void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, kStage7Bank, name); }
float advance_phase(uint32_t obj, float dt) {
  const float t = sgl_add(RF32(obj + so::kPhaseTimer), dt);
  WF32(obj + so::kPhaseTimer, t);
  return t;
}
// The cut-scene in a box chosen by the bonus steps lost, once past its first frames.
void cutscene(Ctx* c, uint32_t obj) {
  // Frames 0 to 6 are not shown. The frame number goes back to 0 with each new cut-scene, so the
  // next one is held back in the same way.
  if (RS32(obj + so::kCutsceneFrame) <= 6) return;
  const uint32_t rec = R32(obj + so::kCurrentMedia);
  const int32_t w = R16(rec + md::kWidth), h = R16(rec + md::kHeight);
  const uint32_t tex = R32(obj + so::kCutsceneTexture);
  switch (R8(obj + so::kBonusSteps)) {
    case 1:
      quad(c, 250, 166, 143, 271, tex, 0, 0, w, h, 255);
      break;
    case 2:
      quad(c, 260, 185, 128, 256, tex, 0, 0, w, h, 255);
      break;
    default:
      quad(c, 240, 315, 189, 160, tex, 0, 0, w, h, 255);
  }
}
uint32_t result_record(uint32_t obj) {
  const uint8_t r = R8(obj + so::kResultIndex);
  // Region 0 plays record 6, region 2 plays record 8, and region 1 or any other value plays record
  // 7.
  return media(obj, r == 0 ? 6 : r == 2 ? 8 : 7);
}
}  // namespace

GUEST_FN(80072D40, 6852, stages::stage7_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage7Object);
  // Reporting the end when there is no object is how a failed stage7_create leaves the stage.
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  namespace pr = play::player_record;
  uint32_t any = 0;
  for (uint32_t p = 0; p < 2; ++p)
    if (RS32(play::player(p) + pr::kState) == 1) any |= uint32_t(video::controller_is_active(c, p));
  const uint8_t mask = R8(obj + so::kPlayerMask);
  const bool d = any == 1 && (mask == 4 || (mask & any) != 0);
  // The idle time restarts on a frame where d holds and grows on the others. States 0 and 4 wait
  // for it to reach the growth limit before they move on.
  WF32(obj + so::kIdleTimer, d ? K(kImgS7Zero) : sgl_add(RF32(obj + so::kIdleTimer), dt));
  namespace ar = video::aim_record;
  const auto pulled = [](uint32_t p) { return RS32(video::aim(p) + ar::kTrigger) == 1; };
  const uint32_t ta = R32(obj + so::kHudTextureA), tb = R32(obj + so::kHudTextureB);
  const uint32_t movie = R32(obj + so::kMovieTexture);
  uint32_t f = 0;
  const uint32_t state = R32(obj + so::kState);
  if (state <= 8) {
    // The subtraction is unsigned, so a word below the routine's start wraps to a huge number, and
    // one comparison covers both sides of the range. A state above 8 skips all of this and draws
    // just the overlay marks.
    const uint32_t word = R32(kStage7StateTable + 4 * state);
    // A word inside this routine is the block of its state; any other is a routine of its own.
    if (word - stages::stage7_update.addr >= kUpdateSize) {
      tail_call(c, word);
      return;
    }
    switch (state) {
      case 0: {
        W8(flow::kLoopFrameFlag, 1);
        const float t = advance_phase(obj, dt);
        intro_picture(c, obj);
        if (t > K(kImgS7PromptFrom)) prompts(c, obj, t);
        // The opening lasts at most the longer time. It can end from the shorter one onward,
        // provided the idle timer has also reached the growth limit.
        if (t >= K(kImgS7IntroMax) ||
            (t >= K(kImgS7IntroMin) && RF32(obj + so::kIdleTimer) >= K(kImgS7Grow))) {
          timers_reset(obj, K(kImgS7Zero));
          W32(obj + so::kState, 1);
        }
        break;
      }
      case 1: {
        W8(flow::kLoopFrameFlag, 1);
        const uint32_t rec = obj + so::kMedia0;
        const float t = sgl_add(RF32(obj + so::kMovieTimer), dt);
        WF32(obj + so::kMovieTimer, t);
        // Record 0 has only its width and height filled in, so its rate and frame count are the
        // zeros of the cleared object. k is then 0 and meets the count at once, which makes this
        // state last a single frame.
        const int32_t k = fctiwz(c, sgl_mul(t, RF32(rec + md::kRate)));
        if (k != RS32(obj + so::kIntroFrame)) W32(obj + so::kIntroFrame, uint32_t(k));
        backdrop(c, tb);
        main_movie(c, obj, media(obj, 4));
        stages::stage7_draw_hud(c, dt);
        spotlight(c, obj);
        intro_picture(c, obj);
        if (k >= RS32(rec + md::kCount)) {
          W32(obj + so::kIntroFrame, uint32_t(RS32(rec + md::kCount) - 1));
          timers_reset(obj, K(kImgS7Zero));
          new_wait(c, obj);
          W32(obj + so::kState, 2);
          sys::debug_print(c, kStage7FmtIntroDone);
          draw2d::texture_release(c, int32_t(R32(obj + so::kIntroTexture)));
          // The handle is cleared after the release so that stage7_release does not release the
          // texture a second time.
          W32(obj + so::kIntroTexture, 0);
        }
        break;
      }
      case 2: {
        backdrop(c, tb);
        const float t = advance_phase(obj, dt);
        // Putting the timer back at the end makes the waiting movie loop until a shot or the
        // deadline ends the state.
        if (movie_step(c, obj, media(obj, 4), movie, so::kMovieFrame, dt))
          WF32(obj + so::kMovieTimer, K(kImgS7Zero));
        if (t >= K(kImgS7LabelX) && R8(kStage7WaitCuePlayed) == 0) {
          sound::sound_play_cue_b(c, kStage7Bank, kStage7WaitCueBase + R8(kStage7WaitPick));
          W8(kStage7WaitCuePlayed, 1);
        }
        main_movie(c, obj, media(obj, 4));
        stages::stage7_draw_hud(c, dt);
        spotlight(c, obj);
        // A pull before the deadline is an early shot: it costs a bonus step and leads to the
        // cut-scene. It is not passed to stage7_record_shot, so the player's six shots are
        // untouched.
        if (d || (pulled(0) && (mask & 5) != 0) || (pulled(1) && (mask & 6) != 0)) {
          W32(obj + so::kState, 4);
          cue(c, kCueStage7Early);
          // n is 0, 1 or 2 here, because state 4 sends the round to its loss at three steps and
          // does not come back to this state. That keeps the icon timer index inside its three
          // entries.
          const uint8_t n = R8(obj + so::kBonusSteps);
          W8(obj + so::kBonusSteps, uint8_t(n + 1));
          WF32(obj + so::kIconTimers + 4 * uint32_t(n), K(kImgS7TimerStart));
          cue(c, n + 1 == 1 ? kCueStage7Early1 : n + 1 == 2 ? kCueStage7Early2 : kCueStage7Early3);
          timers_reset(obj, K(kImgS7Zero));
        } else if (t >= RF32(obj + so::kWaitDeadline)) {
          timers_reset(obj, K(kImgS7Zero));
          W32(obj + so::kState, 3);
        }
        break;
      }
      case 3: {
        const uint32_t rec = media(obj, 5);
        const bool ended = movie_step(c, obj, rec, movie, so::kMovieFrame, dt);
        main_movie(c, obj, rec);
        stages::stage7_draw_hud(c, dt);
        spotlight(c, obj);
        int32_t r = -1;
        // Once the round is closed this movie still plays through, but no shots are taken, so r
        // stays -1 and the state can only end in state 6.
        if (R8(obj + so::kRoundClosed) == 0)
          r = stages::stage7_record_shot(c, rec, R32(obj + so::kMovieFrame));
        else
          W8(flow::kLoopFrameFlag, 1);
        if (r != -1) {
          // The first hit chooses the result movie. Misses leave the state unchanged, so a player
          // may keep shooting until the movie ends or the shots run out.
          W8(obj + so::kResultIndex, uint8_t(r));
          timers_reset(obj, K(kImgS7Zero));
          W32(obj + so::kState, 7);
          cue(c, kCueStage7Choice);
        } else if (ended && RS32(obj + so::kMovieFrame) >= RS32(rec + md::kCount) - 1) {
          // The movie ended with no hit. No score is computed on this path, so the totals remain 0
          // when the object is released.
          cue(c, kCueStage7Hit);
          cue(c, kCueStage7NoHit);
          close_icons(obj);
          WF32(obj + so::kPhaseTimer, K(kImgS7Zero));
          W32(obj + so::kState, 6);
        }
        break;
      }
      case 4: {
        W8(flow::kLoopFrameFlag, 1);
        backdrop(c, ta);
        stages::stage7_draw_hud(c, dt);
        const uint32_t rec = R32(obj + so::kCurrentMedia);
        // A closed record here ends the stage directly, skipping the overlay drawing and the setup
        // call at the bottom.
        if (R32(rec + md::kOpen) == 0) {
          c->r[3] = 1;
          return;
        }
        const float t = advance_phase(obj, dt);
        const bool ended =
            movie_step(c, obj, rec, R32(obj + so::kCutsceneTexture), so::kCutsceneFrame, dt);
        cutscene(c, obj);
        const uint8_t steps = R8(obj + so::kBonusSteps);
        const float idle = RF32(obj + so::kIdleTimer);
        // The prompts stay up until the idle time reaches the growth limit, the same limit that
        // opens the way back to waiting below.
        if (steps < 3 && idle < K(kImgS7Grow)) prompts(c, obj, t);
        // The third early shot loses the round. It is tested before the other exits, so it does
        // not wait for the cut-scene to end; state 5 goes on playing it.
        if (steps >= 3) {
          cue(c, kCueStage7Closed);
          W32(obj + so::kState, 5);
          close_icons(obj);
          WF32(obj + so::kPhaseTimer, K(kImgS7Zero));
        } else if (ended && idle > K(kImgS7Grow)) {
          uint32_t next = rec;
          // The cut-scene for the next early shot is prepared now, before the return to waiting:
          // record 2 after the first, record 3 after the second.
          if (steps == 1) {
            next = obj + so::kMedia2;
            open_media(c, kStage7NameMedia2, next);
          } else if (steps == 2) {
            next = obj + so::kMedia3;
            open_media(c, kStage7NameMedia3, next);
          } else {
            W32(rec + md::kOpen, 0);  // the next frame ends the stage
          }
          W32(obj + so::kCurrentMedia, next);
          if (R32(next + md::kOpen) != 0) {
            // The texture is tied to its record, so the old one is released and a new one built
            // from the next record. Frame 0 is attached by hand, and the frame field is set to 0
            // to agree with it.
            draw2d::texture_release(c, int32_t(R32(obj + so::kCutsceneTexture)));
            const int32_t tex = draw2d::texture_load_alt(c, kStage7NameCutsceneTexture, next);
            W32(obj + so::kCutsceneTexture, uint32_t(tex));
            sys::texture_attach_movie_checked(c, uint32_t(tex), next, 0, 0);
            W32(obj + so::kCutsceneFrame, 0);
          }
          W32(obj + so::kState, 2);
          timers_reset(obj, K(kImgS7Zero));
          // The new pick and deadline must be in place before state 2 runs again; otherwise it
          // would compare its cleared timer with the old deadline and skip the cue.
          new_wait(c, obj);
        } else if (RF32(obj + so::kMovieTimer) >
                   sgl_add(sgl_mul(float(R32(rec + md::kCount)), RF32(rec + md::kTail)),
                           K(kImgS7Wait1))) {
          // The cut-scene ended and the allowance after it ran out without the idle time being
          // long enough, so the round is lost just as with three early shots.
          W32(obj + so::kState, 5);
          close_icons(obj);
          WF32(obj + so::kPhaseTimer, K(kImgS7Zero));
          cue(c, kCueStage7Early);
        }
        break;
      }
      case 5: {
        W8(flow::kLoopFrameFlag, 1);
        backdrop(c, ta);
        const float t = advance_phase(obj, dt);
        movie_step(c, obj, R32(obj + so::kCurrentMedia), R32(obj + so::kCutsceneTexture),
                   so::kCutsceneFrame, dt);
        stages::stage7_draw_hud(c, dt);
        cutscene(c, obj);
        if (t >= K(kImgS7Wait2)) {
          timers_reset(obj, K(kImgS7Divisor));
          // The closed flag makes state 3 play the shooting movie without accepting shots, which
          // then leads through state 6 to the end.
          W8(obj + so::kRoundClosed, 1);
          W32(obj + so::kState, 3);
        }
        break;
      }
      case 6: {
        W8(flow::kLoopFrameFlag, 1);
        backdrop(c, tb);
        // The movie is not advanced here, so the shooting movie's last attached frame stays
        // visible under the half-dark layer.
        main_movie(c, obj, media(obj, 5));
        stages::stage7_draw_hud(c, dt);
        draw2d::screen_quad_add(c, kHalfShade, kHalfShade, 0.0f, 0.0f, RF32(flow::kViewWidth),
                                RF32(flow::kViewHeight));
        if (advance_phase(obj, dt) >= K(kImgS7Reveal)) f = 1;
        break;
      }
      case 7: {
        backdrop(c, tb);
        const uint32_t rec = result_record(obj);
        const float t = advance_phase(obj, dt);
        const bool ended = movie_step(c, obj, rec, movie, so::kMovieFrame, dt);
        main_movie(c, obj, rec);
        stages::stage7_draw_hud(c, dt);
        spotlight(c, obj);
        const int32_t r = stages::stage7_record_shot(c, rec, R32(obj + so::kMovieFrame));
        bool restarted = false;
        if (r != -1) {
          cue(c, kCueStage7Choice);
          // A further hit can still change the outcome for a short time: any result within the
          // first limit, and region 0 up to the reveal time. Later hits are recorded for scoring
          // but leave the movie alone.
          if (t < K(kImgS7LabelX) || (R8(obj + so::kResultIndex) == 0 && t < K(kImgS7Reveal))) {
            W8(obj + so::kResultIndex, uint8_t(r));
            timers_reset(obj, K(kImgS7Zero));
            restarted = true;
          }
        }
        // After a restart, ended still describes the movie just abandoned, so it must not trigger
        // the scoring.
        if (ended && !restarted) {
          // Snapping has to come before scoring, since it moves the stored points that the scoring
          // looks up. The change to state 8 keeps both from running again.
          stages::stage7_snap_shots(c);
          stages::stage7_score_shots(c);
          timers_reset(obj, K(kImgS7Zero));
          W32(obj + so::kState, 8);
        }
        break;
      }
      default: {
        backdrop(c, tb);
        main_movie(c, obj, result_record(obj));
        stages::stage7_draw_hud(c, dt);
        spotlight(c, obj);
        stages::stage7_draw_results(c, dt);
        // stage7_draw_results has just advanced the phase timer, so advancing it here as well
        // would count the frame twice.
        if (RF32(obj + so::kPhaseTimer) >= K(kImgS7Wait1)) f = 1;
        break;
      }
    }
  }
  // The shot marks are drawn after the state's own picture and panel, for every state handled in
  // this routine.
  draw2d::overlay_list_draw(c, dt);
  if (f != 0) stages::stage_setup_object_load(c, 0, 0, 1);
  c->r[3] = f;
}

GUEST_FN(80074804, 448, stages::stage7_release) {
  const uint32_t obj = R32(kStage7Object);
  if (obj == 0) return;
  const uint8_t mask = R8(obj + so::kPlayerMask);
  // The tests mirror the scoring: in shared mode player 0 receives the pooled total and player 1
  // gets nothing separately.
  if ((mask & 5) != 0) play::player_add_score(c, 0, RS32(obj + so::kTotalPoints), 0);
  if ((mask & 2) != 0) play::player_add_score(c, 1, RS32(obj + so::kTotalPoints + 4), 0);
  for (uint32_t f : {so::kHudTextureB, so::kIntroTexture, so::kHudTextureA, so::kMovieTexture,
                     so::kCutsceneTexture})
    if (R32(obj + f) != 0) draw2d::texture_release(c, int32_t(R32(obj + f)));
  // media(0, k) supplies bare offsets, to which obj is added in the loop. Records that were not
  // opened, such as the opening picture's or unused cut-scenes, have 0 in the open field and are
  // skipped.
  for (uint32_t m : {so::kMedia0, media(0, 4), media(0, 5), media(0, 6), media(0, 7), media(0, 8),
                     so::kMedia1, so::kMedia2, so::kMedia3})
    if (R32(obj + m + md::kOpen) != 0) sys::object_call_hook(c, obj + m);
  // The map pointer lives in the object, so the map has to be freed before the object is.
  if (R32(obj + so::kScoreMap) != 0) sys::mem_free(c, R32(obj + so::kScoreMap), kStage7MapCategory);
  sys::mem_free(c, obj, kStage7Category);
  // Clearing the slot makes a second release do nothing and lets the next stage7_create allocate
  // again.
  W32(kStage7Object, 0);
}

GUEST_FN(800749C4, 40, stages::stage7_destroy) {
  stages::stage7_release(c);
  W8(scenes::kStageRunning, 0);
}

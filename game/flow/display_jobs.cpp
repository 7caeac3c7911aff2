// Scene 2's display jobs: two job functions that show a movie-backed texture with pictures and
// texts on a job thread of their own (the same hand-over as the game-loop task), and the timed
// text page that the second job draws while its movie is paused.
//
// A job keeps a 132-byte movie_source (sys::media_record, filled by build_resource_path) on its
// stack; the hand-over word is attract_task_state (game_loop_state) and the job's frame loop ends
// when attract_sequence_active (game_loop_stop_request) reads 1 or scene 2 is left.
#include "game/flow/display_jobs.h"

#include <bit>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/scenes/stage_list.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
constexpr uint32_t kLoadAttempts = 600;

// quad2d_add_colour: r3-r10 in registers, source height, level and blend byte in the caller's
// outgoing parameter words at r1 + 8, + 12 and + 16.
void quad(Ctx* c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t tex, uint32_t sx,
          uint32_t sy, uint32_t sw, uint32_t sh, uint32_t level, float angle) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), level);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, x, y, w, h, tex, sx, sy, sw, angle);
}

// A quad showing the whole of a texture: source extents from the texture's own size.
void quad_texture(Ctx* c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t tex,
                  float angle) {
  uint32_t tw = draw2d::texture_height(c, int32_t(tex));
  uint32_t th = draw2d::texture_width(c, int32_t(tex));
  quad(c, x, y, w, h, tex, 0, 0, tw, th, 255, angle);
}

void wait_frame(Ctx* c) {
  sys::wait_idle_frames(c, 1);
  irq_check(c);
}

// Waits for the starter's go (state 4) while scene 2 is current, then marks the job as showing.
void wait_for_go(Ctx* c, uint32_t stopwatch) {
  while (R32(kAttractTaskState) != kTaskShowing && R32(flow::kCurrentScene) == 2) wait_frame(c);
  W32(kAttractTaskState, kTaskRunning);
  sys::clock_now(c, stopwatch);
}

bool running() { return R32(flow::kCurrentScene) == 2 && R8(kAttractSequenceActive) != 1; }

// A job starts only from state 0 or 1; otherwise it reports and ends.
bool may_start(Ctx* c) {
  uint32_t state = R32(kAttractTaskState);
  if (state != kTaskIdle && state != kTaskStarted) {
    sys::debug_print_alt(c, kLoopStateMessage);
    return false;
  }
  return true;
}

// The movie texture over the loaded source; 0 when none was made (reported, and the source
// handed back through its hook).
uint32_t load_movie_texture(Ctx* c, uint32_t texture_name, uint32_t src, uint32_t no_texture) {
  uint32_t movie = uint32_t(draw2d::texture_load_alt(c, texture_name, src));
  if (!movie) {
    sys::debug_print_alt(c, no_texture);
    sys::object_call_hook(c, src);
  }
  return movie;
}

// The frame rate and seconds per frame every job stores in its movie_source.
void set_movie_rates(uint32_t src) {
  WF32(src + sys::media_record::kFrameRate, K(kDisplayMovieFps));
  WF32(src + kMovieSourceSecond, K(kLoopMaxDt));
}

// A job's end: state 6, its textures released, the source handed back through its hook.
void finish(Ctx* c, uint32_t movie, uint32_t picture, uint32_t src) {
  W32(kAttractTaskState, kTaskEnding);
  draw2d::texture_release(c, int32_t(movie));
  if (picture) draw2d::texture_release(c, int32_t(picture));
  sys::object_call_hook(c, src);
}

uint32_t screen_width() { return R32(kViewWidthPx); }
uint32_t screen_height() { return R32(kViewHeightPx); }

// Stack layout of the jobs.
constexpr uint32_t kLocName = 0, kLocSource = 32, kLocWatch = 32 + sys::media_record::kSize;
constexpr uint32_t kLocSize = kLocWatch + 16;

// ---- The timed text page ----
constexpr uint32_t kPageFont = 4, kPageStyle = 16;
constexpr uint32_t kLineBuffer = 20, kLineChars = 19;
constexpr uint32_t kFullReveal = 59;

// Line strings per variant; variant 3's last line depends on the settings.
constexpr uint32_t kPageLines[4][3] = {
    {kTextPage0Line1, kTextPage0Line2, kTextPage0Line3},
    {kTextPage1Line1, kTextPage1Line2, kTextPage1Line3},
    {kTextPage2Line1, kTextPage2Line2, kTextPage2Line3},
    {kTextPage3Line1, kTextPage0Line2, kTextPage3Line3},
};

// Signed integer to double the guest's way: exponent word 0x43300000 over the biased value,
// less the image's 2^52 + 2^31.
double int_to_double(int32_t v) {
  uint64_t bits = (uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ (1u << 31));
  return std::bit_cast<double>(bits) - RF64(kImgIntBias);
}

uint32_t to_unsigned(Ctx* c, double x) { return crt::__cvt_fp2unsigned(c, x); }

uint32_t backdrop_alpha(Ctx* c, uint32_t variant, double t) {
  if (t < RF64(kTextPageFadeInEnd)) return to_unsigned(c, t * RF64(kTextPageBackdropRate)) & 0xFF;
  if (t < RF64(kTextPageHoldEnd)) return 0x64;
  double end = RF64(kTextPageEnd);
  if ((variant == 2 || variant == 3) && RS32(kGameSettings + flow::game_settings::kProgress) <= 3) {
    if (t >= end) return 0xFF;
    double ramp = (t - RF64(kTextPageHoldEnd)) * RF64(kTextPageCloseSlope);
    return to_unsigned(c, ramp + RF64(kTextPageCloseOffset)) & 0xFF;
  }
  if (t < end) return to_unsigned(c, (end - t) * RF64(kTextPageBackdropRate)) & 0xFF;
  return 0;
}
}  // namespace

// r3 = the parameter word (0: the movie alone, then 30 more movie frames held; 1: the movie and
// a picture strip until frame 161).
GUEST_FN(8001000C, 1124, flow::movie_display_task) {
  GuestFrame fr(c, kLocSize);
  const uint32_t name = fr.at(kLocName), src = fr.at(kLocSource), watch = fr.at(kLocWatch);
  const uint32_t param = c->r[3];
  [&] {
    if (!may_start(c)) return;
    uint32_t limit, picture = 0;
    if (R32(param) == 0) {
      crt::strcpy(c, name, kDisplayAMovie0);
      limit = 181;
    } else {
      limit = 161;
      bool alt = R8(kGameSettings + flow::game_settings::kAltText) != 0;
      crt::strcpy(c, name, alt ? kDisplayAMovie1Alt : kDisplayAMovie1);
      picture =
          uint32_t(draw2d::texture_load(c, alt ? kDisplayAPictureAlt : kDisplayAPicture, 0, 0, 0));
    }
    W32(kAttractTaskState, kTaskLoading);
    int8_t res = -1;
    uint32_t attempts = 0;
    do {
      res = sys::build_resource_path(c, name, src, 4u);
      set_movie_rates(src);
      wait_frame(c);
      ++attempts;
    } while (res == -1 && attempts < kLoadAttempts);
    if (res != 1) {
      sys::debug_print_alt(c, attempts < kLoadAttempts ? kDisplayALoadFail : kDisplayATimeout);
      return;
    }
    uint32_t movie = load_movie_texture(c, kDisplayATextureName, src, kDisplayANoTexture);
    if (!movie) return;
    wait_frame(c);
    sys::texture_attach_movie_checked(c, movie, src, 0u, 0u);
    W32(kAttractTaskState, kTaskReady);
    uint32_t last = 0;
    wait_for_go(c, watch);

    bool end = false;
    while (!end && running()) {
      W8(kLoopFrameFlag, 1);
      if (R32(param) == 0) W8(kGameRecord + flow::game_record::kStatusHold, 1);
      quad(c, 0, 0, screen_width(), screen_height(), movie, 0, 0,
           R16(src + sys::media_record::kWidth), R16(src + sys::media_record::kHeight), 255,
           K(kImgZero));
      if (picture) quad_texture(c, 120, 383, 400, 23, picture, K(kImgZero));
      double elapsed = sys::stopwatch_elapsed(c, watch);
      uint32_t n = to_unsigned(c, elapsed * double(RF32(src + sys::media_record::kFrameRate)));
      if (n < limit && n != last) {
        last = n;
        sys::texture_attach_movie_checked(c, movie, src, n, 0u);
      }
      wait_frame(c);
      end = n >= (R32(param) != 0 ? limit : limit + 30);
    }
    finish(c, movie, picture, src);
  }();
  W32(kAttractTaskState, kTaskIdle);
}

// r3 = variant 0..3, f1 = page time: draws one frame of the page. r3 = 1 when the page is over
// (only the backdrop was drawn), else 0.
GUEST_FN(80010470, 1000, flow::timed_text_page_draw) {
  uint32_t variant = uint8_t(c->r[3]);
  double t = c->f[1][0];
  GuestFrame fr(c, 3 * kLineBuffer);
  uint32_t n = t > RF64(kTextPageRevealEnd)
                   ? kFullReveal
                   : uint32_t(fctiwz(c, t * RF64(kTextPageCharsPerSecond))) & 0xFF;

  uint32_t alpha = backdrop_alpha(c, variant, t);
  uint32_t backdrop = alpha << 24;
  draw2d::screen_quad_add(c, backdrop, backdrop, RF32(kTextPageQuadX), RF32(kTextPageQuadY),
                          RF32(kTextPageQuadWidth), RF32(kTextPageQuadHeight));

  uint32_t colour;
  if (t < RF64(kTextPageHoldEnd)) {
    colour = 0xFFFFFFFFu;
  } else if (t < RF64(kTextPageEnd)) {
    uint32_t v = to_unsigned(c, (RF64(kTextPageEnd) - t) * RF64(kTextPageTextFadeRate));
    uint32_t lo = v | (v << 8);
    colour = lo | (lo << 16);
  } else {
    c->r[3] = 1;
    return;
  }

  // Lines of a variant the callers never pass stay empty.
  uint32_t line[3];
  for (uint32_t k = 0; k < 3; ++k) {
    line[k] = fr.at(kLineBuffer * k);
    W8(line[k], 0);
  }
  if (variant < 4) {
    for (uint32_t k = 0; k < 3; ++k) {
      uint32_t src = kPageLines[variant][k];
      if (variant == 3 && k == 2 && R8(kGameSettings + flow::game_settings::kAltText) != 0)
        src = kTextPage3Line3Alt;
      crt::strcpy(c, line[k], src);
    }
  }

  float y = RF32(kTextPageFirstY);
  for (uint32_t k = 0; k < 3 && n != 0; ++k) {
    int32_t w = text::screen_text_width(c, line[k], kPageFont);
    float wf = float(int_to_double(w));
    float x = (RF32(kViewWidth) - wf) * RF32(kLoopTextX);
    if (n > kLineChars) {
      n -= kLineBuffer;
    } else {
      W8(line[k] + n, 0);
      n = 0;
    }
    float sy = RF32(kViewHeight) * y;
    text::screen_printf(c, kPageFont, colour, kPageStyle, line[k], x, sy, RF32(kTextPageTextSize),
                        K(kImgZero));
    y = y + RF32(k == 0 ? kLoopCaption1Y : kTextPageLineStep);
    irq_check(c);
  }
  c->r[3] = 0;
}

// r3 = the parameter word (0: a full-screen picture with the movie in a window, paused for up
// to four caption phases; 1: the same with a number badge, the movie held at frame 151 and then
// faded out).
GUEST_FN(80010858, 1832, flow::movie_display_task_b) {
  GuestFrame fr(c, kLocSize);
  const uint32_t src = fr.at(kLocSource), watch = fr.at(kLocWatch);
  const uint32_t param = c->r[3];
  [&] {
    if (!may_start(c)) return;
    W32(kAttractTaskState, kTaskLoading);
    const uint32_t movie_name = R32(param) == 0 ? kDisplayBMovie0 : kDisplayBMovie1;
    int8_t res = -1;
    uint32_t attempts = 0;
    do {
      res = sys::build_resource_path(c, movie_name, src, 4u);
      wait_frame(c);
      ++attempts;
    } while (res == -1 && attempts < kLoadAttempts);
    set_movie_rates(src);
    const uint32_t limit = R32(param) == 0 ? 312 : 152;
    if (res != 1) {
      sys::debug_print_alt(c, attempts < kLoadAttempts ? kDisplayBLoadFail : kDisplayBTimeout);
      return;
    }
    uint32_t movie = load_movie_texture(c, kDisplayBTextureName, src, kDisplayBNoTexture);
    if (!movie) return;
    uint32_t picture, number = 0;
    if (R32(param) == 0) {
      picture = uint32_t(draw2d::texture_load(c, kDisplayBPicture0, 0, 0, 0));
    } else {
      picture = uint32_t(draw2d::texture_load(c, kDisplayBPicture1, 0, 0, 0));
      number = scenes::stage_count_available(c) & 0xFF;
      if (number == 0 || number > 11) number = 11;
    }
    wait_frame(c);
    sys::texture_attach_movie_checked(c, movie, src, 0u, 0u);
    W32(kAttractTaskState, kTaskReady);
    double t = RF64(kDisplayTimeStart), s = RF64(kDisplayTimeStart);
    uint32_t last = 0, phase = 0;
    bool paused = false;
    wait_for_go(c, watch);

    static constexpr uint32_t kPausePoints[4] = {56, 156, 233, 289};
    uint32_t level = 255;
    bool end = false;
    while (!end && running()) {
      W8(kLoopFrameFlag, 1);
      W8(kGameRecord + flow::game_record::kStatusHold, 1);
      const float dt = float(sys::frame_timer_step(c, watch));
      const uint32_t p = R32(param);
      const float fps = RF32(src + sys::media_record::kFrameRate);
      if (p == 0) {
        if (!paused) {
          t = t + double(dt);
          uint32_t n = to_unsigned(c, t * double(fps));
          if (n < 312 && n != last) {
            last = n;
            sys::texture_attach_movie_checked(c, movie, src, n, 0u);
          }
          if (phase < 4 && last >= kPausePoints[phase]) {
            paused = true;
            s = RF64(kDisplayTimeStart);
          }
          if (n >= 312) end = true;
        } else {
          s = s + double(dt);
          if ((timed_text_page_draw(c, phase, s) & 0xFF) == 1) {
            ++phase;
            paused = false;
          }
          if (last >= 312) end = true;
        }
        level = 255;
      } else {
        t = t + double(dt);
        uint32_t n = to_unsigned(c, t * double(fps));
        if (n >= limit) n = limit - 1;
        if (n != last) {
          last = n;
          sys::texture_attach_movie_checked(c, movie, src, n, 0u);
        }
        const float length = float(limit) * RF32(src + kMovieSourceSecond);
        const float hold_end = length + K(kTextPageTextSize);
        const float fade_end = length + K(kDisplayFadeEnd);
        if (t < double(hold_end)) {
          level = 255;
        } else if (t < double(fade_end)) {
          const double ref = RF64(kTextPageRevealEnd);
          level = uint32_t(
              fctiw(c, RF64(kDisplayFadeScale) * (ref - ((t - double(length)) - ref)), false));
        } else {
          end = true;
        }
      }
      if (picture) {
        uint32_t w = uint32_t(fctiw(c, RF32(kViewWidth), false));
        uint32_t h = uint32_t(fctiw(c, RF32(kViewHeight), false));
        quad_texture(c, 0, 0, w, h, picture, K(kImgZero));
      }
      if (p == 1 && number != 10) {
        quad(c, 406, 26, 46, 32, picture, 52, 14, 37, 17, 255, K(kImgZero));
        text::screen_printf(
            c, 4u, 0xFF00D800u, 17u, kDisplayBNumberFormat, K(kDisplayNumberX) * RF32(kViewWidth),
            K(kDisplayNumberY) * RF32(kViewHeight), K(kDisplayNumberScale), K(kImgZero), number);
      }
      if (p == 0 && RS32(kGameSettings + flow::game_settings::kProgress) <= 3 && phase >= 3 &&
          !paused)
        break;
      quad(c, 158, 186, 320, 240, movie, 0, 0, R16(src + sys::media_record::kWidth),
           R16(src + sys::media_record::kHeight), level, K(kImgZero));
      wait_frame(c);
    }
    finish(c, movie, picture, src);
  }();
  W32(kAttractTaskState, kTaskIdle);
}

// Screen-element transitions: the state block with its wipe picture and four movie records, the
// start and per-frame step of a transition, and the two element routines (wipe and movie).
#include "game/play/screen_elements.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/trig.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "runtime/boot_globals.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"

namespace {
namespace ses = play::screen_element_state;
namespace mr = sys::media_record;
constexpr int32_t kCategory = int32_t(ses::kHeapCategory);
constexpr uint32_t kMovieNames[ses::kMovieCount] = {play::kSeMovieName0, play::kSeMovieName1,
                                                    play::kSeMovieName2, play::kSeMovieName3};
constexpr uint32_t kFirstMovieKind = 4;
constexpr uint32_t kMovieCueKind = 6, kMovieCueFrame = 4, kMovieCue = 410;
constexpr uint32_t kTextureInfoSize = 24, kInfoWidth = 4, kInfoHeight = 8;

uint32_t movie(uint32_t state, uint32_t i) { return state + ses::kMovies + mr::kSize * i; }

// A textured quad with the grey level and blend flag in the stack words after the source height.
void grey_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t picture, int32_t sw,
               uint32_t sh, uint32_t grey, uint32_t flag) {
  // The frame holds guest stack for the three arguments that do not fit in the call below, so it
  // must stay open until that call returns.
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), grey);
  W32(fr.at(8), flag);
  draw2d::quad2d_add_colour(c, x, y, w, h, picture, 0, 0, sw, K(play::kImgSeZero));
}

// Calls the pending callback once elapsed has passed `when`.
void callback_due(Ctx* c, uint32_t state, float elapsed, float when) {
  const uint32_t callback = R32(state + ses::kCallback);
  // The comparison is strict: a step that lands exactly on `when` does not fire, the next one
  // does.
  if (callback == 0 || !(elapsed > when)) return;
  // The callback receives the address of its own slot word. It must leave the state block
  // allocated, because this function and screen_element_callback_run still use the block
  // afterwards. It also cannot start another transition, since kRoutine is still set and
  // screen_transition_start answers -1.
  call<void>(c, callback, state + ses::kCallback);
  // Clearing the word makes the callback run once per transition, although the element routine
  // comes through here on every step. Anything the callback stored in the slot is overwritten.
  W32(state + ses::kCallback, 0);
}
}  // namespace

GUEST_FN(800A952C, 708, play::screen_elements_init) {
  if (R32(play::kScreenElementState) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  // Nothing below writes kRoutine or kCallback, so the idle state relies on the block arriving
  // zeroed.
  const uint32_t state = sys::mem_calloc(c, ses::kSize, 1u, kCategory);
  W32(play::kScreenElementState, state);
  if (state == 0) {
    // The global already holds 0 here, so this call returns at once.
    play::screen_elements_release(c);
    c->r[3] = 0;
    return;
  }
  W32(state + ses::kWipePicture,
      uint32_t(draw2d::texture_load(c, play::kSeWipePictureName, 0, 0, 0)));
  for (uint32_t i = 0; i < ses::kMovieCount; ++i) {
    // The result is not checked. A movie that failed to open is recognised later by a zero kOpen
    // in its record.
    sys::build_resource_path(c, kMovieNames[i], movie(state, i), 2u);
    const uint32_t timer_clock = R32(boot::kBusClockWord) / 4;
    // This converts 30 microseconds to timer ticks. A bus clock of 162,000,000 gives 40,500,000
    // ticks a second, which is 324 per 8 microseconds, and 30 * 324 / 8 = 1215 ticks.
    os::OSSleepTicks(c, int64_t(uint32_t(30 * (timer_clock / 125000) / 8)));
  }
  // One picture serves all four movies. It is created from the first record, and
  // screen_element_movie attaches the running kind's record to it before drawing.
  W32(state + ses::kMoviePicture,
      uint32_t(draw2d::texture_load_alt(c, play::kSeMoviePictureName, movie(state, 0))));
  const int32_t words[8] = {-1, -1, -1, 409, 409, 409, 410, 407};
  for (uint32_t k = 0; k < 8; ++k) W32(state + ses::kWords + 4 * k, uint32_t(words[k]));
  c->r[3] = 1;
}

GUEST_FN(800A97F0, 200, play::screen_transition_start) {
  const int32_t kind = int32_t(c->r[3]);
  const uint32_t callback = c->r[4];
  const uint32_t state = R32(play::kScreenElementState);
  // The unsigned subtraction checks both ends at once: kind 0 wraps to 0xFFFFFFFF and is refused,
  // while kind 7 gives 6 and passes.
  if (state == 0 || uint32_t(kind - 1) > 6) {
    c->r[3] = 0;
    return;
  }
  if (R32(state + ses::kRoutine) != 0) {
    sys::debug_print_alt(c, play::kSeMsgBusy);
    c->r[3] = uint32_t(-1);
    return;
  }
  WF32(state + ses::kElapsed, K(play::kImgSeZero));
  const uint32_t routine = R32(play::kScreenElementKinds + 4 * uint32_t(kind));
  // A zero routine is stored before it is tested, which is harmless because 0 is the idle value:
  // the module stays free for the next start.
  W32(state + ses::kRoutine, routine);
  if (routine == 0) {
    sys::debug_print_alt(c, play::kSeMsgNoRoutine, kind);
    c->r[3] = uint32_t(-1);
    return;
  }
  W32(state + ses::kCallback, callback);
  W32(state + ses::kKind, uint32_t(kind));
  c->r[3] = 1;
}

GUEST_FN(800A98B8, 128, play::screen_element_callback_run) {
  float dt = float(c->f[1][0]);
  const uint32_t state = R32(play::kScreenElementState);
  if (state == 0) return;
  const uint32_t routine = R32(state + ses::kRoutine);
  if (routine == 0) return;
  const float most = K(play::kImgSeMaxStep);
  // After a long frame the transition advances by the largest step only, so a stall does not jump
  // over the part where the callback and the drawing happen.
  if (dt > most) dt = most;
  const float elapsed = RF32(state + ses::kElapsed) + dt;
  WF32(state + ses::kElapsed, elapsed);
  // Only the low byte of the routine's answer counts. Clearing kRoutine is what ends the
  // transition and lets the next one start; kind and elapsed keep their last values.
  if ((call<uint32_t>(c, routine, state, elapsed) & 0xFF) == 1) W32(state + ses::kRoutine, 0);
}

GUEST_FN(800A9938, 216, play::screen_elements_release) {
  const uint32_t state = R32(play::kScreenElementState);
  if (state == 0) return;
  const uint32_t wipe = R32(state + ses::kWipePicture);
  if (wipe != 0) draw2d::texture_release(c, int32_t(wipe));
  for (uint32_t i = 0; i < ses::kMovieCount; ++i)
    if (R32(movie(state, i) + mr::kOpen) != 0) sys::object_call_hook(c, movie(state, i));
  const uint32_t picture = R32(state + ses::kMoviePicture);
  if (picture != 0) draw2d::texture_release(c, int32_t(picture));
  // The movie records lie inside this block, so it is freed only after their hooks have run.
  // Zeroing the global then turns the other entry points into no-ops and allows a new init.
  sys::mem_free(c, state, kCategory);
  W32(play::kScreenElementState, 0);
}

GUEST_FN(800A9A10, 28, play::screen_transition_running) {
  const uint32_t state = R32(play::kScreenElementState);
  c->r[3] = state != 0 && R32(state + ses::kRoutine) != 0 ? 1 : 0;
}

// Two bars of the wipe picture close in from the sides and open again, greyed up and down, under
// a white overlay that rises and fades; the callback runs while the screen is covered.
GUEST_FN(800A9A2C, 696, play::screen_element_wipe) {
  const uint32_t state = c->r[3];
  const float e = float(c->f[1][0]);
  sound::sound_play_cue(c, play::kSeSoundBank, play::kSeWipeCue);
  // The callback is handled before the end test, so a step that passes both times still delivers
  // it.
  callback_due(c, state, e, K(play::kImgWipeCallbackTime));
  const float end = K(play::kImgWipeEndTime);
  if (e > end) {
    c->r[3] = 1;
    return;
  }
  const float half = K(play::kImgSeHalf), pad = K(play::kImgWipeBarPad);
  const float view_w = RF32(flow::kViewWidth), view_h = RF32(flow::kViewHeight);
  const uint32_t picture = R32(state + ses::kWipePicture);
  if (picture != 0) {
    GuestFrame fr(c, kTextureInfoSize);
    const uint32_t info = fr.at(0);
    if (draw2d::texture_handle_clear(c, int32_t(picture), info) == 1) {
      const int32_t w = int32_t(R32(info + kInfoWidth));
      const uint32_t h = R32(info + kInfoHeight);
      const float angle = K(play::kImgWipeAngleScale) * e - K(play::kImgWipeAngleOffset);
      const float s = math::trig_sin(c, double(angle));
      // The sine's range of -1..1 becomes 0..2 * half, scaled by the view width plus the pad. With
      // half at 0.5, a sine of 0 puts p at the middle of that span.
      const float p = (half * s + half) * (view_w + pad);
      const int32_t left = fctiwz(c, p);
      const float grey_scale = K(play::kImgWipeGreyScale);
      // The level climbs from 0 until `half`, then falls back to 0 at `end`. It cannot go
      // negative, since times past `end` have already returned.
      const float level = e < half ? grey_scale * e : grey_scale * (end - e);
      const uint32_t g = uint32_t(fctiwz(c, level));
      // The bars start 32 above the view, and the extra 32 brings them down to its bottom edge: a
      // view 480 high gives -32 + 512 = 480.
      const int32_t bar_h = int32_t(R32(flow::kViewHeightPx)) + 32;
      grey_quad(c, left, -32, 128, bar_h, int32_t(picture), w, h, g, 1);
      // This mirrors the left bar. With a width of 640, a pad of 128 and p at 100, the bar starts
      // at 412 and its 128 pixels end at 540, which is 100 in from the right edge.
      const float right_f = float(int32_t(R32(flow::kViewWidthPx))) - p - pad;
      grey_quad(c, fctiwz(c, right_f), -32, 128, bar_h, int32_t(picture), w, h, g, 1);
    }
  }
  const float from = K(play::kImgWipeOverlayStart);
  if (e > from) {
    const float scale = K(play::kImgWipeOverlayScale), to = K(play::kImgWipeOverlayEnd);
    const float a = e < half ? scale * (e - from) : e < to ? scale * (to - e) : 0.0f;
    // The level goes into the top byte over white, so 128 gives 0x80FFFFFF. The mask wraps instead
    // of saturating (256 becomes 0), so the peak, scale * (half - from), has to stay below 256.
    const uint32_t colour = (uint32_t(fctiwz(c, a)) & 0xFF) << 24 | 0x00FFFFFFu;
    const float zero = K(play::kImgSeZero);
    draw2d::screen_quad_add(c, colour, colour, zero, zero, view_w, view_h);
  }
  c->r[3] = 0;
}

// Kinds 4-7: the kind's movie over the whole view until its last frame.
GUEST_FN(800A9CE4, 444, play::screen_element_movie) {
  const uint32_t state = c->r[3];
  const float e = float(c->f[1][0]);
  const uint32_t kind = R32(state + ses::kKind);
  // Kinds below 4 wrap to large values, so this one test lets only 4..7 through and keeps the
  // record index within 0..3.
  if (kind - kFirstMovieKind > 3) {
    c->r[3] = 1;
    return;
  }
  const float when = kind == 6   ? K(play::kImgMovie6CallbackTime)
                     : kind == 7 ? K(play::kImgMovie7CallbackTime)
                                 : K(play::kImgSeHalf);
  callback_due(c, state, e, when);
  const uint32_t record = movie(state, kind - kFirstMovieKind);
  const uint32_t picture = R32(state + ses::kMoviePicture);
  if (picture == 0 || R32(record + mr::kOpen) == 0) {
    c->r[3] = 1;
    return;
  }
  // The frame follows elapsed time, not the number of steps, so slow steps skip movie frames. The
  // product is truncated: 30 frames a second at 0.15 s is 4.5, which shows frame 4.
  const uint32_t frame = crt::__cvt_fp2unsigned(c, double(RF32(record + mr::kFrameRate) * e));
  if (frame == kMovieCueFrame && kind == kMovieCueKind)
    sound::sound_play_cue_b(c, play::kSeSoundBank, kMovieCue);
  // Valid frames are 0..count - 1, so reaching the count ends the transition before a frame past
  // the end is attached.
  if (frame >= R32(record + mr::kFrameCount)) {
    c->r[3] = 1;
    return;
  }
  // The frame must be attached before the quad is queued, because the quad names only the shared
  // picture.
  sys::texture_attach_movie_checked(c, picture, record, frame, 0u);
  grey_quad(c, 0, 0, int32_t(R32(flow::kViewWidthPx)), int32_t(R32(flow::kViewHeightPx)),
            int32_t(picture), R16(record + mr::kWidth), R16(record + mr::kHeight), 255, 0);
  c->r[3] = 0;
}

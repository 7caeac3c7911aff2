// Stage 4: the panel loader and step, the media set loader, the set-up filler, the create and
// destroy jobs and the per-frame root.
#include "game/stages/stage4.h"

#include "game/behaviours/reaction_data.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/trig.h"
#include "game/math/vector_ops.h"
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
namespace so = stages::stage4_object;
namespace pn = stages::stage4_panel;
namespace mr = sys::media_record;

namespace {
// Converts with fctiw, which follows the rounding mode in force, while the mover, projectile and
// actor code uses fctiwz, which cuts toward zero. With round to nearest, 2.6 becomes frame 3 here
// and 2 there, so the two are not interchangeable.
int32_t round_int(Ctx* c, float v) { return fctiw(c, double(v), false); }
// No bound is checked here: the callers compare the index with kPanelCount first or take it from a
// loop over that count.
uint32_t panel(uint32_t obj, uint32_t i) { return obj + so::kPanels + i * pn::kSize; }
// 4 is a mode of its own, not a third player bit, so whole values are compared. 1 or 2 means a
// single player and gives false.
bool two_players_mask(uint32_t m) { return m == 3 || m == 4; }
uint32_t open_mode(uint8_t flag) { return flag != 0 ? 3u : 2u; }
// The result is the raw 15-bit value, 0 to 32767, as a float. Callers multiply it by
// kImgS4RandUnit to bring it down to a fraction.
float rand_unit(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }

// The word itself is left as it was. The callers clear it with the surrounding record, or free the
// whole object afterwards.
void release_texture(Ctx* c, uint32_t at) {
  if (R32(at) != 0) draw2d::texture_release(c, int32_t(R32(at)));
}
// The kOpen test lets this be called on a zeroed record or on one whose opening failed, which the
// release paths after a partial load depend on.
void close_clip(Ctx* c, uint32_t record) {
  if (R32(record + mr::kOpen) != 0) sys::object_call_hook(c, record);
}

// Releases a panel's texture and clips and clears the record.
void panel_release(Ctx* c, uint32_t p) {
  release_texture(c, p + pn::kTexture);
  close_clip(c, p + pn::kRecordB);
  close_clip(c, p + pn::kRecordA);
  // A cleared panel has state 0 and no texture, so releasing it twice does nothing more, and the
  // next stage4_panel_step on it moves it straight to state 4.
  crt::memset(c, p, 0, pn::kSize);
}

// Releases the media set's texture and clips and clears its fields.
void set_release(Ctx* c, uint32_t obj) {
  release_texture(c, obj + so::kSetTexture);
  close_clip(c, obj + so::kSetFinish);
  close_clip(c, obj + so::kSetAppear);
  close_clip(c, obj + so::kSetReach);
  close_clip(c, obj + so::kSetIdle);
  crt::memset(c, obj + so::kSetRecords, 0, so::kSetSize);
}

// quad2d_add_colour from a source rectangle, full grey level, flag 0 and no rotation.
void sprite(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx,
            int32_t sy, int32_t sw, int32_t sh) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, K(kImgS4Zero));
}
// The same from the texture's origin.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sw,
          int32_t sh) {
  sprite(c, x, y, w, h, tex, 0, 0, sw, sh);
}
// A point of three floats in a guest frame word triple.
void put_point(uint32_t at, float x, float y, float z) {
  // Twelve bytes are written from the given address, so the caller's frame must hold three words
  // there.
  WF32(at, x);
  WF32(at + 4, y);
  WF32(at + 8, z);
}

// Draws a panel with the extents of the record it plays.
void panel_draw(Ctx* c, uint32_t p, uint32_t record) {
  // kSlide is the panel's horizontal centre. Despite their names, kY is a horizontal offset added
  // to it and kX is the vertical base line the panel stands on. Loaded with x 420 and y 16, a
  // panel has its lower edge at 420 and its centre 16 to the right of its slide.
  const int32_t sw = RS32(p + pn::kScaledW), sh = RS32(p + pn::kScaledH);
  const int32_t x = RS32(p + pn::kY) + round_int(c, RF32(p + pn::kSlide)) - (sw >> 1);
  const int32_t y = RS32(p + pn::kX) - sh;
  quad(c, x, y, sw, sh, R32(p + pn::kTexture), int32_t(R16(record + mr::kWidth)),
       int32_t(R16(record + mr::kHeight)));
}

// Shows a frame on the panel's texture when it differs from the one shown.
void panel_show(Ctx* c, uint32_t p, uint32_t record, int32_t frame) {
  if (frame == RS32(p + pn::kFrameShown)) return;
  // The texture holds one movie frame at a time, and this word records which, so steps that fall
  // within the same frame skip the attach.
  W32(p + pn::kFrameShown, uint32_t(frame));
  sys::texture_attach_movie_checked(c, R32(p + pn::kTexture), record, uint32_t(frame), 0);
}

// A sliding panel inside actor slot i's window re-arms that slot's countdown when the actor is
// neither appearing nor throwing and the countdown has run out: the root starts the actor when
// it runs out again.
void clip_timer_pass(Ctx* c, uint32_t obj, uint32_t p) {
  const float slide = RF32(p + pn::kSlide), vw = RF32(flow::kViewWidth);
  for (uint32_t i = 0; i < so::kClipSlotCount; ++i) {
    const uint32_t state = R32(obj + so::kActors + i * so::kActorSize + stage4_actor::kState);
    // The window tables hold shares of the view width, one float per slot, so the windows follow
    // the view's size.
    const float high = sgl_mul(RF32(kS4ClipWindowHigh + 4 * i), vw);
    const float low = sgl_mul(RF32(kS4ClipWindowLow + 4 * i), vw);
    // States 3 and 4 may be armed too. If such a countdown runs out before the actor is back in
    // state 0, stage4_actor_start refuses it and the slot waits for a panel to arm it again.
    if (state == 1 || state == 2 || RF32(obj + so::kClipTimers + 4 * i) > K(kImgS4Zero)) continue;
    if (slide < low || slide > high) continue;
    const float r = rand_unit(c);
    // The delay is a base plus a random fraction of kImgS4ClipDelayRand. That constant also serves
    // the set's wait after a hit and several particle calls, so changing it reaches beyond this
    // delay.
    WF32(obj + so::kClipTimers + 4 * i,
         sgl_add(K(kImgS4ClipDelayBase),
                 sgl_mul(sgl_mul(r, K(kImgS4ClipDelayRand)), K(kImgS4RandUnit))));
  }
}
}  // namespace

// Returns 1, or -1 on failure. The three nested steps open the movie, open its companion and make
// the texture. None reports its own failure: panel_release zeroed kTexture first, so a non-zero
// value there afterwards proves that all three worked.
GUEST_FN(800675D0, 872, stages::stage4_panel_load) {
  const uint32_t index = c->r[3] & 0xFF, name = c->r[4];
  const int32_t x = int32_t(c->r[5]), y = int32_t(c->r[6]);
  const uint32_t mode = open_mode(uint8_t(c->r[7]));
  const float speed = float(c->f[1][0]), wait = float(c->f[2][0]);
  const float scale = float(c->f[3][0]), movie_speed = float(c->f[4][0]);
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0 || index >= so::kPanelCount || name == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t p = panel(obj, index);
  // Frees whatever the slot held, so a panel can be loaded over an old one, and zeroes kTexture
  // for the check further down.
  panel_release(c, p);
  // The 8 spare bytes hold the terminator and room for the suffix. A name cut at 120 characters
  // drops to 116 without its extension, which leaves space for a suffix of 11 characters and its
  // terminator.
  GuestFrame fr(c, pn::kNameMax + 8);
  const uint32_t buf = fr.at(0);
  crt::string_copy_bounded(c, buf, name, pn::kNameMax);
  W8(buf + pn::kNameMax, 0);  // a name of 120 characters or more is cut there
  if (uint8_t(sys::build_resource_path(c, buf, p + pn::kRecordA, mode)) == 1) {
    // The companion clip: the name without its four-character extension, and the suffix. A
    // name shorter than an extension is cut to nothing rather than before the buffer.
    const uint32_t len = crt::strlen(c, buf);
    W8(buf + (len >= 4 ? len - 4 : 0), 0);
    crt::string_append(c, buf, kNameS4CompanionSuffix);
    if (uint8_t(sys::build_resource_path(c, buf, p + pn::kRecordB, mode)) == 1) {
      // Both clips are open by now, so the name buffer is reused. The index in the name keeps the
      // panels' textures apart.
      crt::format_into_buffer(c, buf, kFmtS4PanelTexture, index);
      W32(p + pn::kTexture, uint32_t(draw2d::texture_load_alt(c, buf, p + pn::kRecordA)));
    }
  }
  if (R32(p + pn::kTexture) == 0) {
    // Closes whichever clips did open before the failure is reported.
    panel_release(c, p);
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t a = p + pn::kRecordA;
  // Puts frame 0 on the texture, so that the kFrameShown of 0 stored next is true. Without it
  // panel_show would take frame 0 as already shown and skip it.
  sys::texture_attach_movie_checked(c, R32(p + pn::kTexture), a, 0, 0);
  W32(p + pn::kFrameShown, 0);
  W32(p + pn::kX, uint32_t(x));
  WF32(p + pn::kSlideSpeed, speed);
  W32(p + pn::kState, 0);
  // kTime has two uses: in state 0 it is the wait left, and in states 1 and 2 it is the movie
  // time. It must therefore be reset whenever the state changes between them.
  WF32(p + pn::kTime, wait);
  // The drawn size is rounded once here, and drawing, the exit test and the burst height all use
  // the stored values.
  const int32_t sw = round_int(c, sgl_mul(float(R16(a + mr::kWidth)), scale));
  W32(p + pn::kScaledW, uint32_t(sw));
  W32(p + pn::kScaledH, uint32_t(round_int(c, sgl_mul(float(R16(a + mr::kHeight)), scale))));
  // The start position is a multiple of the scaled width, so a wider panel starts proportionally
  // further along.
  WF32(p + pn::kSlide, sgl_mul(float(sw), K(kImgS4SlideScale)));
  WF32(p + pn::kScale, scale);
  WF32(p + pn::kMovieSpeed, movie_speed);
  W32(p + pn::kY, uint32_t(y));
  c->r[3] = 1;
}

// Runs one panel through its states: 0 waits, 1 slides with a looping movie, 2 stands and plays
// the companion movie, 3 is stopped and 4 has crossed the view. Others change the state too: a
// projectile can set 2, and a burst or the set's reach sets 3.
GUEST_FN(80067938, 992, stages::stage4_panel_step) {
  const uint32_t index = c->r[3] & 0xFF;
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0 || index >= so::kPanelCount) return;
  const uint32_t p = panel(obj, index);
  const uint32_t state = R32(p + pn::kState);
  // States 3 and 4 are final: the panel is neither moved nor drawn again.
  if (state >= 3) return;
  // A slot that failed to load counts as having run its course, so it cannot hold up the end of
  // the stage, which waits until no panel is in state 0 or 1.
  if (R32(p + pn::kTexture) == 0) {
    W32(p + pn::kState, 4);
    return;
  }
  const float zero = K(kImgS4Zero);
  if (state == 0) {
    const float t = sgl_sub(RF32(p + pn::kTime), dt);
    WF32(p + pn::kTime, t);
    // The comparison is strict, yet a wait of zero still starts on the first step with a positive
    // dt: 0 - 0.016 is below zero. Drawing begins on the step after.
    if (t < zero) {
      WF32(p + pn::kTime, zero);
      W32(p + pn::kState, 1);
    }
    return;
  }
  if (state == 1) {
    // The speed is multiplied by the panel's scale, so a panel drawn smaller also covers less
    // ground per second.
    const float slide =
        sgl_add(RF32(p + pn::kSlide),
                sgl_mul(sgl_mul(RF32(p + pn::kSlideSpeed), dt), RF32(p + pn::kScale)));
    WF32(p + pn::kSlide, slide);
    // The panel is gone once its centre is a quarter of its scaled width past the view: with a
    // view of 640 and a width of 100, at 665. Reaching this is the way a moving panel gets to
    // state 4, which stage4_setup_fill pays for.
    if (!(slide < sgl_add(RF32(flow::kViewWidth), float(RS32(p + pn::kScaledW) >> 2)))) {
      W32(p + pn::kState, 4);
      sound::sound_play_cue(c, kStage4Bank, kCueS4PanelGone);
    } else {
      const uint32_t a = p + pn::kRecordA;
      const float t = sgl_add(RF32(p + pn::kTime), sgl_mul(dt, RF32(p + pn::kMovieSpeed)));
      WF32(p + pn::kTime, t);
      // kMovieSpeed alters the playing rate without affecting the slide, which uses the unscaled
      // dt.
      int32_t frame = round_int(c, sgl_mul(t, RF32(a + mr::kFrameRate)));
      if (frame >= RS32(a + mr::kFrameCount)) {
        // The time past the end is dropped rather than carried over, so each loop starts exactly
        // at frame 0.
        WF32(p + pn::kTime, zero);
        frame = 0;
      }
      panel_show(c, p, a, frame);
      panel_draw(c, p, a);
    }
    // Runs in the frame the panel leaves as well, with the slide value just stored. Marked and
    // waiting panels do not get here, so they arm no actor.
    clip_timer_pass(c, obj, p);
    return;
  }
  // State 2: the companion movie once, holding its last frame.
  const uint32_t b = p + pn::kRecordB;
  const float t = sgl_add(RF32(p + pn::kTime), dt);
  WF32(p + pn::kTime, t);
  int32_t frame = round_int(c, sgl_mul(t, RF32(b + mr::kFrameRate)));
  const int32_t count = RS32(b + mr::kFrameCount);
  if (frame >= count) {
    // The clamp below gives this step a valid last frame to draw. From the next step state 3
    // returns early and the panel is off the screen.
    W32(p + pn::kState, 3);
    frame = count - 1;
  }
  panel_show(c, p, b, frame);
  panel_draw(c, p, b);
}

// Ends a panel on screen with particles and a cue. A call for a waiting or finished panel does
// nothing, so callers need not guard against a second burst.
GUEST_FN(80067D18, 348, stages::stage4_panel_burst) {
  const uint32_t index = c->r[3] & 0xFF;
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0 || index >= so::kPanelCount) return;
  const uint32_t p = panel(obj, index);
  const uint32_t state = R32(p + pn::kState);
  if (state != 1 && state != 2) return;
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  // Above the panel's base line by a share of its scaled extent.
  put_point(
      pos, RF32(p + pn::kSlide),
      sgl_sub(float(RS32(p + pn::kX)), sgl_mul(K(kImgS4BurstLift), float(RS32(p + pn::kScaledH)))),
      K(kImgS4BurstDepth));
  const uint32_t axis = math::kImgCameraAimUp;
  effects::particle_spawn_toward(c, pos, axis, 1);
  effects::particle_spawn_cone_default(c, 4, 1, pos, axis, 10, K(kImgS4BurstSpeed),
                                       K(kImgS4BurstAngle));
  // Only the depth word changes. The second, larger cone starts from the same x and y.
  WF32(pos + 8, K(kImgS4BurstDepth2));
  effects::particle_spawn_cone_default(c, 40, 1, pos, axis, 10, K(kImgS4BurstSpeed),
                                       K(kImgS4BurstAngle));
  // State 3 rather than 4: a burst panel counts as finished for the end of the stage but earns no
  // bonus.
  W32(p + pn::kState, 3);
  W32(p + pn::kVoice, sound::sound_play_cue(c, kStage4Bank, kCueS4PanelBurst));
}

// Returns 1 when the four clips and the texture are ready, 0 when one of them failed and -1 when
// there is no stage object.
GUEST_FN(80067E74, 684, stages::stage4_set_load) {
  const uint32_t mode = open_mode(uint8_t(c->r[3]));
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const std::pair<uint32_t, uint32_t> clips[] = {{kNameS4SetFinish, so::kSetFinish},
                                                 {kNameS4SetReach, so::kSetReach},
                                                 {kNameS4SetAppear, so::kSetAppear},
                                                 {kNameS4SetIdle, so::kSetIdle}};
  bool all = true;
  // A failed clip does not stop the loop. The result is judged once at the end, and set_release
  // then closes just the records that opened.
  for (auto [name, at] : clips)
    if (uint8_t(sys::build_resource_path(c, name, obj + at, mode)) != 1) all = false;
  // One texture serves all four clips. It is created from the reach record, and stage4_set_step
  // attaches frames of whichever clip is playing.
  W32(obj + so::kSetTexture,
      uint32_t(draw2d::texture_load_alt(c, kNameS4SetTexture, obj + so::kSetReach)));
  if (all && R32(obj + so::kSetTexture) != 0) {
    W32(obj + so::kSetState, 0);
    // -1 matches no real frame, so the first frame computed counts as new and is attached.
    W32(obj + so::kSetFrame, uint32_t(-1));
    // The first wait is the constant that is otherwise the random span of the timed item's
    // countdown, so changing one changes both.
    WF32(obj + so::kSetTime, K(kImgS4EventRand));
    W8(obj + so::kSetFlag, 0);
    c->r[3] = 1;
    return;
  }
  set_release(c, obj);
  c->r[3] = 0;
}

// Returns 1 for a panel, 2 for an item and 0 for nothing. Panels are searched first and win when
// both are in the window. Pass 0 as the address when the index is not needed.
GUEST_FN(80068120, 328, stages::stage4_reach_test) {
  const uint32_t out = c->r[3];
  const uint32_t obj = R32(kStage4Object);
  c->r[3] = 0;
  if (obj == 0) return;
  const float lo = K(kImgS4ReachLow), hi = K(kImgS4ReachHigh);
  // The index byte is written only on a find, so a caller that reads it regardless must preset it.
  auto found = [c, out](uint32_t result, uint32_t index) {
    if (out != 0) W8(out, uint8_t(index));
    c->r[3] = result;
  };
  // A sliding panel whose offset lies in the window.
  for (uint32_t i = 0; i < so::kPanelCount; ++i) {
    const uint32_t p = panel(obj, i);
    const float slide = RF32(p + pn::kSlide);
    // State 1 is required, so a panel that a projectile has marked can no longer be picked. Both
    // window ends count as inside.
    if (R32(p + pn::kState) == 1 && slide >= lo && slide <= hi) return found(1, i);
  }
  // An active item in the window and not too deep.
  for (uint32_t i = 0; i < so::kItemCount; ++i) {
    const uint32_t e = obj + so::kItems + i * so::kItemSize;
    if (R8(e + stage4_mover::kActive) == 0) continue;
    // Resting and flying items both qualify, since kInFlight is not looked at. The vertical
    // position must lie in its own band, with both ends included.
    const float pos = RF32(e + stage4_mover::kX), depth = RF32(e + stage4_mover::kY);
    if (pos >= lo && pos <= hi && depth >= K(kImgS4ReachDepth) && !(depth > K(kImgS4ReachDepthMax)))
      return found(2, i);
  }
}

namespace {
// Entry 0 of the table below is a filler, as state 0 draws nothing. States 4 and 5 reuse the reach
// and appear clips because they play them backward at the same place.
struct SetShot {
  uint32_t record;  // offset of the played media_record
  int32_t x, y;     // where it is drawn
};
// The set's states 1-6: the record each plays and where it is drawn.
constexpr SetShot kSetShots[7] = {{0, 0, 0},
                                  {so::kSetAppear, 438, 226},
                                  {so::kSetIdle, 438, 220},
                                  {so::kSetReach, 248, 143},
                                  {so::kSetReach, 248, 143},
                                  {so::kSetAppear, 438, 226},
                                  {so::kSetFinish, 438, 220}};

// The set keeps a single voice number. With stop_first the earlier cue is cut off, otherwise it
// plays on and can no longer be stopped through kSetVoice.
void set_cue(Ctx* c, uint32_t obj, uint32_t cue, bool stop_first) {
  if (stop_first) sound::sound_stop(c, R32(obj + so::kSetVoice));
  W32(obj + so::kSetVoice, sound::sound_play_cue(c, kStage4Bank, cue));
}

// The set has taken an item: its cue and the burst at the set.
void take_burst(Ctx* c, uint32_t obj) {
  set_cue(c, obj, kCueS4SetTake, false);
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  // The place is a share of the view's size, so the burst stays over the same part of the picture
  // when the view changes.
  WF32(pos, sgl_mul(RF32(flow::kViewWidth), K(kImgS4TakeX)));
  WF32(pos + 4, sgl_mul(RF32(flow::kViewHeight), K(kImgS4TakeY)));
  WF32(pos + 8, K(kImgS4TakeZ));
  effects::particle_spawn_toward(c, pos, math::kImgCameraAimUp, 1);
  // The cones take kImgS4TakeY and kImgS4TakeZ as speed and angle as well, so moving the burst
  // also changes its shape.
  for (int32_t kind : kS4TakeKinds)
    effects::particle_spawn_cone_default(c, kind, 1, pos, math::kImgCameraAimUp, 20, K(kImgS4TakeY),
                                         K(kImgS4TakeZ));
}

// State 3's events as its frame passes 11 (the reach) and 24 (an item taken); true when the
// state changed.
bool reach_events(Ctx* c, uint32_t obj, int32_t prev, int32_t frame) {
  const float zero = K(kImgS4Zero);
  // Tests for crossing frame 11, not for equality, so a long dt that jumps from 9 to 13 still
  // triggers it. The stored frame is past 11 afterwards, so it happens once per play.
  if (prev < 11 && frame >= 11) {
    GuestFrame fr(c, 8);
    const uint32_t k = fr.at(0);
    // Presets the index, because stage4_reach_test leaves the byte alone when it finds nothing.
    W8(k, 0);
    // The reach began because something was in the window, but that may have moved on in the
    // eleven frames since, so the window is tested again.
    const uint32_t what = stage4_reach_test(c, k);
    const uint32_t index = R8(k);
    if (what == 1 && index < so::kPanelCount) {
      set_cue(c, obj, kCueS4SetPanel, true);
      // The panel vanishes without a burst. kSetFlag stays clear, so the reach clip runs to its
      // end and the set goes back to waiting.
      W32(panel(obj, index) + pn::kState, 3);
    } else if (what == 2 && index < so::kItemCount) {
      const uint32_t e = obj + so::kItems + index * so::kItemSize;
      // The item goes without a burst and its last shooter is remembered for the bonus row.
      // kSetFlag carries the catch on to frame 24 and later to stage4_setup_fill.
      W8(e + stage4_mover::kActive, 0);
      W8(obj + so::kSetFlag, 1);
      W8(obj + so::kSetTaken, R8(e + stage4_mover::kLastPlayer));
    } else {
      // Nothing was caught: state 4 plays the same clip backward. kSetTime is left as it is, so
      // the movement turns round from where it stands.
      W32(obj + so::kSetState, 4);
      W32(obj + so::kSetFrame, 12);
      return true;
    }
  }
  // Comes after the test for frame 11 so that one long step across both frames still catches and
  // finishes in order.
  if (R8(obj + so::kSetFlag) != 0 && prev <= 24 && frame > 24) {
    take_burst(c, obj);
    W32(obj + so::kSetState, 6);
    WF32(obj + so::kSetTime, zero);
    return true;
  }
  return false;
}
}  // namespace

// State 0 waits, 1 appears, 2 idles and 3 reaches. A reach that takes a panel returns to 0, an
// empty one rewinds through 4 to 2, and a caught item leads through 6 to the final 7. A shot at
// the idle set sends it through 5 back to 0.
GUEST_FN(80068268, 1668, stages::stage4_set_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0 || R32(obj + so::kSetTexture) == 0) return;
  const uint32_t state = R32(obj + so::kSetState);
  // State 7 draws nothing more. Returning for anything above 6 also keeps the index into kSetShots
  // inside its seven entries.
  if (state > 7 || state == 7) return;
  const float zero = K(kImgS4Zero);
  const uint32_t time = obj + so::kSetTime;
  if (state == 0) {
    WF32(time, sgl_sub(RF32(time), dt));
    if (RF32(time) < zero) {
      set_cue(c, obj, kCueS4SetAppear, true);
      W32(obj + so::kSetState, 1);
      WF32(time, zero);
      // Forces the first frame of the appear clip to be attached on the next step.
      W32(obj + so::kSetFrame, uint32_t(-1));
    }
    return;
  }
  const SetShot& shot = kSetShots[state];
  const uint32_t rec = obj + shot.record;
  const bool backward = state == 4 || state == 5;
  // The backward states need a positive time to start from: stage4_set_hit stores the whole clip's
  // length, and an empty reach keeps the time it had reached.
  WF32(time, backward ? sgl_sub(RF32(time), dt) : sgl_add(RF32(time), dt));
  int32_t frame = round_int(c, sgl_mul(RF32(time), RF32(rec + mr::kFrameRate)));
  const int32_t count = RS32(rec + mr::kFrameCount);
  // Kept before anything below rewrites the field, because reach_events needs the frame of the
  // previous step to see which marks were passed.
  const int32_t prev = RS32(obj + so::kSetFrame);
  // Cleared when the clip ends or the state changes. The picture already on the texture is then
  // kept for this step.
  bool show = true;
  if (state == 2 && frame >= count) {
    // Idling loops, and this also restarts the time that the reach test at the bottom waits on.
    WF32(time, zero);
    frame = 0;
  } else if (!backward && frame >= count) {
    show = false;
    W32(obj + so::kSetFrame, uint32_t(-1));
    if (state == 1) {
      W32(obj + so::kSetState, 2);
      WF32(time, zero);
    } else if (state == 3) {
      // The random part is at most about 32767 times kImgS4RandUnit. With both players in the game
      // the whole wait is scaled, not just that part.
      float wait = sgl_add(K(kImgS4Wait1), sgl_mul(rand_unit(c), K(kImgS4RandUnit)));
      if (two_players_mask(R8(obj + so::kPlayersMask))) wait = sgl_mul(wait, K(kImgS4Fast));
      W32(obj + so::kSetState, 0);
      WF32(time, wait);
    } else {
      // Only state 6 is left here: 1 and 3 are handled above, 2 loops and the backward states are
      // excluded. The set is finished for good.
      W32(obj + so::kSetState, 7);
      WF32(time, zero);
    }
  } else if (backward && frame < 0) {
    show = false;
    if (state == 4) {
      // An empty reach leads straight back to idling, while a set that was shot has to wait out a
      // new countdown.
      W32(obj + so::kSetState, 2);
      WF32(time, zero);
      W32(obj + so::kSetFrame, uint32_t(-1));
    } else {
      W32(obj + so::kSetState, 0);
      W32(obj + so::kSetFrame, 0);
      WF32(time, sgl_add(K(kImgS4Wait1), sgl_mul(sgl_mul(rand_unit(c), K(kImgS4RandUnit)),
                                                 K(kImgS4ClipDelayRand))));
    }
  } else if (state == 3 && reach_events(c, obj, prev, frame)) {
    // reach_events runs only while the reach clip is still inside its length, and true means it
    // has already stored the new state, so the old clip's frame must not be recorded over it.
    show = false;
  }
  if (show && frame != RS32(obj + so::kSetFrame)) {
    W32(obj + so::kSetFrame, uint32_t(frame));
    sys::texture_attach_movie_checked(c, R32(obj + so::kSetTexture), rec, uint32_t(frame), 0);
  }
  // Uses the clip and place chosen on entry even when the state has just changed, so the last
  // attached picture is drawn once more where it belongs and there is no empty frame.
  quad(c, shot.x, shot.y, int32_t(R16(rec + mr::kWidth)), int32_t(R16(rec + mr::kHeight)),
       R32(obj + so::kSetTexture), int32_t(R16(rec + mr::kWidth)), int32_t(R16(rec + mr::kHeight)));
  // The set reaches only after idling for kImgS4Fast, and each loop of the idle clip starts that
  // delay anew. The same constant is the two-player factor for the waits.
  if (state == 2 && R32(obj + so::kSetState) == 2 && !(RF32(time) < K(kImgS4Fast)) &&
      stage4_reach_test(c, 0) != 0) {
    W32(obj + so::kSetFrame, uint32_t(-1));
    W32(obj + so::kSetState, 3);
    WF32(time, zero);
    sound::sound_play_cue(c, kStage4Bank, kCueS4SetHit);
  }
}

// Scores a shot on the set, which can be hit only while idling. The box test relies on unsigned
// wrap: x 480 gives -1, which becomes a huge number and fails the comparison with 84, so one test
// covers both sides.
GUEST_FN(800688EC, 276, stages::stage4_set_hit) {
  const uint32_t player = c->r[3] & 0xFF;
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage4Object);
  c->r[3] = 0;
  if (obj == 0 || R32(obj + so::kSetTexture) == 0 || R32(obj + so::kSetState) != 2) return;
  // The idle set's box, tested unsigned: x 481..565, y 245..302.
  if (uint32_t(x - 481) > 84 || uint32_t(y - 245) > 57) return;
  const uint32_t appear = obj + so::kSetAppear;
  // Leaving state 2 closes the gate above, so the remaining probe points of the same shot cannot
  // earn the 400 again.
  W32(obj + so::kSetState, 5);
  W32(obj + so::kSetFrame, uint32_t(-1));
  // The whole appear movie, played backward from its end.
  WF32(obj + so::kSetTime,
       sgl_mul(float(RS32(appear + mr::kFrameCount)), RF32(appear + kS4FrameTime)));
  sound::sound_play_cue(c, kStage4Bank, kCueS4SetHit);
  const uint32_t pts = obj + (player == 0 ? so::kPendingScoreP0 : so::kPendingScoreP1);
  W32(pts, R32(pts) + 400);
  c->r[3] = 0;
}

// Puts a new item on the floor. Returns 1 when it did, 0 when no clear place or no free slot was
// found and -1 without a stage object.
GUEST_FN(80068A00, 812, stages::stage4_item_spawn) {
  namespace mv = stages::stage4_mover;
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const float vw = RF32(flow::kViewWidth), zero = K(kImgS4Zero);
  // Up to ten random places across the view, each kept clear of the resting items and of the
  // panels on screen near it.
  float at = zero;
  bool clear = false;
  for (uint32_t attempt = 0; attempt < 10 && !clear; ++attempt) {
    const float r = rand_unit(c);
    // The random fraction is stretched over kImgS4SpawnSpan, moved by the base and then multiplied
    // by the view width, so both constants are shares of the view.
    at = sgl_mul(
        sgl_add(K(kImgS4SpawnBase), sgl_mul(sgl_mul(r, K(kImgS4RandUnit)), K(kImgS4SpawnSpan))),
        vw);
    // Panels slide toward greater x, so the margin behind covers panels still approaching the
    // place and the one ahead covers panels that have passed it.
    const float ahead = sgl_add(at, K(kImgS4SpawnAhead)),
                behind = sgl_sub(at, K(kImgS4SpawnBehind));
    clear = true;
    for (uint32_t i = 0; i < so::kItemCount && clear; ++i) {
      const uint32_t e = obj + so::kItems + i * so::kItemSize;
      // Flying items are ignored, since they will not stay where they are now.
      if (R8(e + mv::kActive) == 0 || R8(e + mv::kInFlight) != 0) continue;
      if (math::float_abs(c, sgl_sub(RF32(e + mv::kX), at)) < K(kImgS4SpawnGap)) clear = false;
    }
    for (uint32_t i = 0; i < so::kPanelCount && clear; ++i) {
      const uint32_t p = panel(obj, i);
      const uint32_t state = R32(p + pn::kState);
      const float x = RF32(p + pn::kSlide);
      if ((state == 1 || state == 2) && x >= behind && x <= ahead) clear = false;
    }
    irq_check(c);
  }
  uint32_t e = 0;
  for (uint32_t i = 0; i < so::kItemCount && e == 0; ++i) {
    const uint32_t at_i = obj + so::kItems + i * so::kItemSize;
    if (R8(at_i + mv::kActive) == 0) e = at_i;
  }
  // Both failures look alike to the caller. The root has already restarted its countdown, so the
  // next try comes when that runs out.
  if (!clear || e == 0) {
    c->r[3] = 0;
    return;
  }
  WF32(e + mv::kX, at);
  WF32(e + mv::kY, K(kImgS4Floor));
  // Clears each word from kVx up to and including kTimer, so this stretch of the record must hold
  // nothing but fields whose start value is zero.
  for (uint32_t off = mv::kVx; off <= mv::kTimer; off += 4) WF32(e + off, zero);
  W8(e + mv::kActive, 1);
  W8(e + mv::kInFlight, 0);
  W8(e + mv::kHits, 0);
  // Any value of 2 or more fails the owner test in stage4_projectiles_update and the taker test in
  // stage4_setup_fill, so nobody is paid for an item that was not shot.
  W8(e + mv::kLastPlayer, 2);  // nobody's yet
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  put_point(pos, sgl_sub(at, K(kImgS4SpawnShift)), zero, K(kImgS4PopZ));
  // The fifth kind gets a launch speed of its own, the first four share one.
  for (uint32_t k = 0; k < 5; ++k)
    effects::particle_spawn_cone_default(c, kS4SpawnKinds[k], 1, pos, behaviours::kImgReactionAxis,
                                         1, K(k < 4 ? kImgS4SpawnSpeed : kImgS4SpawnSpeedLast),
                                         K(kImgS4SpawnAngle));
  sound::sound_play_cue(c, kStage4Bank, kCueS4ItemSpawn);
  c->r[3] = 1;
}

namespace {
// A mover's end: cleared, the impact burst at it and the burst cue in place of its voice.
void mover_end(Ctx* c, uint32_t m) {
  namespace mv = stages::stage4_mover;
  // Only the active flag is cleared. The position stays readable for the burst below and for the
  // sprite that stage4_movers_update still draws in this frame.
  W8(m + mv::kActive, 0);
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  put_point(pos, RF32(m + mv::kX), RF32(m + mv::kY), K(kImgS4MoverBurstZ));
  effects::particle_spawn_toward(c, pos, math::kImgCameraAimUp, 1);
  sound::sound_stop(c, R32(m + mv::kVoice));
  W32(m + mv::kVoice, sound::sound_play_cue(c, kStage4Bank, kCueS4MoverBurst));
}
// One step of a thrown record's fall: x and y by their speeds over dt, then gravity into the y
// speed.
void fall_step(uint32_t x, uint32_t y, uint32_t vx, uint32_t vy, float dt) {
  // The old speed moves y and gravity is added afterwards. Positive y is down: with speed -100,
  // gravity 200 and dt 0.5, y rises by 50 and the speed becomes 0.
  const float v = RF32(vy);
  WF32(x, sgl_add(RF32(x), sgl_mul(RF32(vx), dt)));
  WF32(y, sgl_add(RF32(y), sgl_mul(v, dt)));
  WF32(vy, sgl_add(v, sgl_mul(K(kImgS4Gravity), dt)));
}
// A y below the floor is put on it; true when it was.
bool landed(uint32_t y) {
  // A y exactly on the floor has not landed. That is where resting items lie, so one knocked
  // upward is not ended by its own starting height.
  if (!(RF32(y) > K(kImgS4Floor))) return false;
  WF32(y, K(kImgS4Floor));
  return true;
}
// Whether y lies below the line under which the panels are tested.
bool below_line(float y) { return y > sgl_mul(RF32(flow::kViewHeight), K(kImgS4BottomShare)); }
// Live means sliding or playing the companion movie, the two states in which a panel is drawn and
// can be burst.
bool panel_live(uint32_t p) {
  const uint32_t state = R32(p + pn::kState);
  return state == 1 || state == 2;
}
}  // namespace

// Moves, ends and draws the items. Resting ones skip the fall but not the panel test, so a panel
// that slides up to an item lying below the line is burst by it, and the item ends too.
GUEST_FN(80068D2C, 860, stages::stage4_movers_update) {
  namespace mv = stages::stage4_mover;
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0) return;
  const float zero = K(kImgS4Zero);
  for (uint32_t i = 0; i < so::kItemCount; ++i) {
    // The stride is mv::kSize here and so::kItemSize in other functions. Both walk the same array,
    // so they must stay equal.
    const uint32_t m = obj + so::kItems + i * mv::kSize;
    if (R8(m + mv::kActive) == 0) continue;
    bool end = false;
    if (R8(m + mv::kInFlight) != 0) {
      fall_step(m + mv::kX, m + mv::kY, m + mv::kVx, m + mv::kVy, dt);
      WF32(m + mv::kZ, sgl_add(RF32(m + mv::kZ), sgl_mul(RF32(m + mv::kVz), dt)));
      const float x = RF32(m + mv::kX);
      if (landed(m + mv::kY)) {
        end = true;
      } else if (x < zero || !(x < RF32(flow::kViewWidth))) {
        W8(m + mv::kActive, 0);  // off the side: gone without a burst
      }
    }
    // Read again after the fall step, so the panel test and the sprite use the new position with
    // the floor applied.
    const float x = RF32(m + mv::kX), y = RF32(m + mv::kY);
    if (below_line(y)) {
      for (uint32_t k = 0; k < so::kPanelCount; ++k) {
        const uint32_t p = panel(obj, k);
        if (!panel_live(p)) continue;
        // The loop does not stop at the first panel, so one item can burst several that stand
        // close together.
        if (math::float_abs(c, sgl_sub(RF32(p + pn::kSlide), x)) < K(kImgS4BurstReach)) {
          stage4_panel_burst(c, uint8_t(k));
          end = true;
        }
      }
    }
    // The flag test keeps an item that has just left by the side from getting a burst, even if it
    // was near a panel.
    if (end && R8(m + mv::kActive) != 0) mover_end(c, m);
    // Two cells; the second starts with a cue and lasts to the end of the period.
    const float before = RF32(m + mv::kTimer), t = sgl_add(before, dt);
    WF32(m + mv::kTimer, t);
    int32_t row = 240;
    if (!(t < K(kImgS4CellSwitch))) {
      row = 276;
      // The time before this step tells the crossing apart from later steps, so the cue starts
      // once per period.
      if (before < K(kImgS4CellSwitch))
        W32(m + mv::kVoice, sound::sound_play_cue(c, kStage4Bank, kCueS4MoverTurn));
      // The second cell is still drawn in this step, and the first returns with the next.
      if (!(t < K(kImgS4CellPeriod))) WF32(m + mv::kTimer, zero);
    }
    // The cell is 60 by 34, so taking off 30 and 17 centres it on the item.
    sprite(c, fctiwz(c, x) - 30, fctiwz(c, y) - 17, 60, 34, R32(obj + so::kBackdropTexture), 644,
           row, 60, 34);
  }
}

// Tests one point against the active items and returns 1 if any was hit. Overlapping items are
// each hit and paid. Resting items use a box, flying ones a circle.
GUEST_FN(80069088, 928, stages::stage4_mover_shot_test) {
  namespace mv = stages::stage4_mover;
  const uint32_t player = c->r[3] & 0xFF;
  const float x = float(c->f[1][0]), y = float(c->f[2][0]);
  const uint32_t obj = R32(kStage4Object);
  uint32_t hit = 0;
  if (obj != 0) {
    // The address is computed, so the two pending scores must be neighbouring words and the player
    // number must be 0 or 1.
    const uint32_t pts = obj + so::kPendingScoreP0 + 4 * player;
    auto score = [pts](uint32_t n) { W32(pts, R32(pts) + n); };
    auto cue = [c](uint32_t m, uint32_t name) {
      sound::sound_stop(c, R32(m + mv::kVoice));
      W32(m + mv::kVoice, sound::sound_play_cue(c, kStage4Bank, name));
    };
    for (uint32_t i = 0; i < so::kItemCount; ++i) {
      const uint32_t m = obj + so::kItems + i * mv::kSize;
      if (R8(m + mv::kActive) == 0) continue;
      const float mx = RF32(m + mv::kX), my = RF32(m + mv::kY);
      float angle;
      if (R8(m + mv::kInFlight) == 0) {
        const float h = K(kImgS4MoverBoxH), v = K(kImgS4MoverBoxV);
        if (x < sgl_sub(mx, h) || x > sgl_add(mx, h) || y < sgl_sub(my, v) || y > sgl_add(my, v))
          continue;
        // Paid for a hit on either half. The lower half adds 100 further down, so a launch brings
        // 400 and a destroyed item 300.
        score(300);
        if (y < my) {
          // Hit above its middle while resting: destroyed with a burst.
          mover_end(c, m);
          hit = 1;
          continue;
        }
        cue(m, kCueS4MoverLaunch);
        // A launch counts as hit 1, which the score for later hits in the air builds on.
        W8(m + mv::kHits, uint8_t(R8(m + mv::kHits) + 1));
        W8(m + mv::kLastPlayer, uint8_t(player));
        score(100);
        W8(m + mv::kInFlight, 1);
        // The hit position across the box mapped onto the knock angle.
        const float across = sgl_div(sgl_add(sgl_sub(x, mx), h), K(kImgS4KnockSpan));
        angle = sgl_add(sgl_mul(sgl_sub(K(kImgS4KnockBase), across), K(kImgS4KnockScale)),
                        K(kImgS4KnockOffset));
      } else {
        const float dx = sgl_sub(x, mx), dy = sgl_sub(y, my);
        const float d2 = sgl_add(sgl_mul(dx, dx), sgl_mul(dy, dy));
        // Squares are compared, so the root below is taken only for a hit.
        if (d2 > K(kImgS4MoverRadius2)) continue;
        const uint8_t hits = uint8_t(R8(m + mv::kHits) + 1);
        W8(m + mv::kHits, hits);
        W8(m + mv::kLastPlayer, uint8_t(player));
        // The count was raised just before. The first hit in the air after a launch is hit 2 and
        // pays 500, the next 600.
        score(300 + 100 * uint32_t(hits));
        const float d = float(crt::square_root(c, double(d2)));
        // The lookup sees only dx / d, which is the same above and below the centre. The sign of
        // dy picks the half.
        angle = math::trig_arc_lookup(c, double(sgl_div(dx, d)));
        if (dy < 0.0f) angle = -angle;
      }
      // Knock-back along the angle.
      GuestFrame fr(c, 8);
      math::trig_sin_cos(c, fr.at(0), fr.at(4), double(angle));
      const float k = K(kImgS4KnockSpeed);
      const float kc = sgl_mul(k, RF32(fr.at(4)));
      // The sideways knock adds to the speed the item has, while the vertical one replaces it, so
      // a falling item is thrown by the same amount as one at rest.
      WF32(m + mv::kVx, sgl_add(RF32(m + mv::kVx), kc));
      WF32(m + mv::kVy, sgl_mul(k, RF32(fr.at(0))));
      WF32(m + mv::kVz, K(kc > 0.0f ? kImgS4KnockVzAway : kImgS4KnockVzBack));
      hit = 1;
    }
  }
  c->r[3] = hit;
}

namespace {
namespace ac = stages::stage4_actor;
uint32_t actor(uint32_t obj, uint32_t i) { return obj + so::kActors + i * so::kActorSize; }
uint32_t clip(uint32_t obj, uint32_t j) { return obj + so::kClipRecords + j * mr::kSize; }
}  // namespace

// Starts the actor of a slot and returns 1, or 0 when the request is refused.
GUEST_FN(80069428, 392, stages::stage4_actor_start) {
  const uint32_t i = c->r[3] & 0xFF;
  const uint8_t side = uint8_t(c->r[4]);
  const uint32_t obj = R32(kStage4Object);
  c->r[3] = 0;
  if (obj == 0 || i >= so::kActorCount) return;
  const uint32_t a = actor(obj, i);
  // Only an idle slot can start, so a running appearance is not restarted. Slot 2 exists only with
  // a side, and the root therefore passes 1 for it.
  if (R32(a + ac::kState) != 0 || (i == 2 && side == 0)) return;
  W32(a + ac::kState, 1);
  W32(a + ac::kFrame, 0);
  W8(a + ac::kSide, side);
  const uint8_t mirror = i == 2 ? 1 : 0;
  W8(a + ac::kMirror, mirror);
  // Frame 0 is attached here to agree with the kFrame of 0 stored above, as stage4_actors_update
  // attaches only when the number changes.
  sys::texture_attach_movie_checked(c, R32(a + ac::kTexture),
                                    clip(obj, side != 0 ? kS4ClipA : kS4ClipD), 0, mirror);
  WF32(a + ac::kTime, K(kImgS4Zero));
  W8(a + ac::kThrows, 3);
  static constexpr int32_t kPos[3][2] = {{153, 62}, {311, 92}, {544, 105}};
  int32_t x = kPos[i][0], y = kPos[i][1];
  // The clip used without a side is placed 8 further left and 15 higher: slot 0 goes from 153, 62
  // to 145, 47.
  if (side == 0) {
    x -= 8;
    y -= 15;
  }
  W32(a + ac::kX, uint32_t(x));
  W32(a + ac::kY, uint32_t(y));
  c->r[3] = 1;
}

// State 1 appears. With a side it goes on to 2, the throws, and 3, which leaves by playing the
// appear clip backward; without one it ends after 1. State 4 is a hit actor's last clip. The
// caller scales dt, so actors can run at a pace of their own.
GUEST_FN(800695B0, 1296, stages::stage4_actors_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0) return;
  const float zero = K(kImgS4Zero);
  for (uint32_t i = 0; i < so::kActorCount; ++i) {
    const uint32_t a = actor(obj, i);
    const bool side = R8(a + ac::kSide) != 0;
    const uint32_t mirror = R8(a + ac::kMirror);
    const float px = float(RS32(a + ac::kX)), py = float(RS32(a + ac::kY));
    // The frame of the step before, against which the marks at frames 68 and 9 are checked for
    // being passed.
    const int32_t last = RS32(a + ac::kFrame);
    uint32_t rec = 0, flags = mirror;
    int32_t frame = 0;
    // Forward play: the frame reached, held on the last one at the clip's end.
    auto forward = [&](uint32_t j) {
      // Sets rec and frame for the drawing below and returns true when the clip is over. The time
      // is left past the end, so a state that goes on must reset it.
      rec = clip(obj, j);
      const float t = sgl_add(RF32(a + ac::kTime), dt);
      WF32(a + ac::kTime, t);
      frame = fctiwz(c, sgl_mul(t, RF32(rec + mr::kFrameRate)));
      const int32_t count = RS32(rec + mr::kFrameCount);
      if (frame < count) return false;
      frame = count - 1;
      return true;
    };
    switch (R32(a + ac::kState)) {
      case 1:
        if (forward(side ? kS4ClipA : kS4ClipD)) {
          W32(a + ac::kState, side ? 2 : 0);
          if (side) WF32(a + ac::kTime, zero);
        }
        // Without a side the figure drops a projectile on its way, as it passes frame 68.
        if (frame != last && !side && last <= 68 && frame > 68)
          stage4_projectile_add(c, 1, sgl_add(px, K(kImgS4DropOffset)),
                                sgl_add(py, K(kImgS4DropOffset)), zero, zero);
        break;
      case 2: {
        const uint32_t left = R8(a + ac::kThrows);
        if (forward(kS4ClipB)) {
          // A throw is used up when the clip ends, not when the projectile leaves, so the count
          // still includes the current throw at frame 9.
          W8(a + ac::kThrows, uint8_t(left - 1));
          if (uint8_t(left - 1) == 0) {
            const uint32_t ca = clip(obj, kS4ClipA);
            W32(a + ac::kState, 3);
            // The time starts at the full length of the appear clip, because state 3 counts it
            // down: 60 frames of 1/30 second give 2.
            WF32(a + ac::kTime,
                 sgl_mul(float(RS32(ca + mr::kFrameCount)), RF32(ca + mr::kFrameTime)));
          } else {
            WF32(a + ac::kTime, zero);
          }
        }
        // One throw per pass, as the clip passes frame 9; faster with fewer throws left.
        if (frame != last && last <= 9 && frame > 9) {
          // Counts 3, 2, 1 over the three passes, so the throws take kImgS4ThrowVxMore,
          // kImgS4ThrowVx2 and kImgS4ThrowVx1 in that order.
          const uint32_t now = R8(a + ac::kThrows);
          const uint32_t vx = now == 1   ? kImgS4ThrowVx1
                              : now == 2 ? kImgS4ThrowVx2
                                         : kImgS4ThrowVxMore;
          stage4_projectile_add(c, 0, sgl_add(px, K(mirror ? kImgS4ThrowXMirror : kImgS4ThrowX)),
                                sgl_add(py, K(kImgS4ThrowY)), K(vx), K(kImgS4ThrowVy));
          sound::sound_play_cue(c, kStage4Bank, kCueS4Throw);
        }
        break;
      }
      case 3: {
        if (!side) {
          W32(a + ac::kState, 0);
          continue;
        }
        // The appear clip played backward.
        rec = clip(obj, kS4ClipA);
        const float t = sgl_sub(RF32(a + ac::kTime), dt);
        WF32(a + ac::kTime, t);
        frame = fctiwz(c, sgl_mul(t, RF32(rec + mr::kFrameRate)));
        // The conversion cuts toward zero, so -0.4 is still frame 0. The actor leaves once the
        // product reaches -1, and frame 0 is its last picture.
        if (frame < 0) {
          W32(a + ac::kState, 0);
          frame = 0;
        }
        flags = mirror | 8;
        break;
      }
      case 4:
        if (forward(side ? kS4ClipC : kS4ClipE)) W32(a + ac::kState, 0);
        break;
      // An idle slot skips the drawing below altogether.
      default:
        continue;
    }
    if (frame != last) {
      sys::texture_attach_movie_checked(c, R32(a + ac::kTexture), rec, uint32_t(frame), flags);
      W32(a + ac::kFrame, uint32_t(frame));
    }
    // The size comes from the clip being played, as the clips need not share one.
    const int32_t w = int32_t(R16(rec + mr::kWidth)), h = int32_t(R16(rec + mr::kHeight));
    sprite(c, RS32(a + ac::kX), RS32(a + ac::kY), w, h, R32(a + ac::kTexture), 0, 0, w, h);
  }
}

// Tests a point against the actors on screen and returns 1 on a hit.
GUEST_FN(80069AC0, 616, stages::stage4_actor_shot_test) {
  const uint32_t player = c->r[3] & 0xFF;
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage4Object);
  uint32_t hit = 0;
  if (obj != 0) {
    for (uint32_t i = 0; i < so::kActorCount; ++i) {
      const uint32_t a = actor(obj, i);
      const uint32_t state = R32(a + ac::kState);
      // Passing over state 4 keeps an actor that is already hit from paying again for a later
      // probe point or shot.
      if (state == 0 || state == 4) continue;
      const int32_t ax = RS32(a + ac::kX), ay = RS32(a + ac::kY);
      if (x < ax || y < ay) continue;
      const bool side = R8(a + ac::kSide) != 0;
      // This choice must match the clip that stage4_actors_update plays in each state, or the test
      // would look at a picture that is not on the screen.
      const uint32_t rec = clip(obj, !side ? kS4ClipD : state == 2 ? kS4ClipB : kS4ClipA);
      const int32_t w = int32_t(R16(rec + mr::kWidth)), h = int32_t(R16(rec + mr::kHeight));
      if (x > ax + w || y > ay + h) continue;
      // Slot 2 is drawn mirrored: its column counts from the right edge.
      const int32_t u = R8(a + ac::kMirror) != 0 ? ax + w - x : x - ax;
      // The box merely narrows the search. The clip, its current frame and the point within it
      // decide, and a zero result lets the shot pass.
      if (sys::resource_forward_op(c, rec, R32(a + ac::kFrame), u, y - ay) == 0) continue;
      sound::sound_stop(c, R32(a + ac::kVoice));
      sound::sound_play_cue(c, kStage4Bank, kCueS4ActorHit);
      W32(a + ac::kState, 4);
      // State 4 plays its clip from the beginning, whatever the actor was doing before.
      WF32(a + ac::kTime, K(kImgS4Zero));
      hit = 1;
      const uint32_t pts = obj + so::kPendingScoreP0 + 4 * player;
      W32(pts, R32(pts) + 400);
      // Actors with a side are done here. The others also burst at the point from which they would
      // drop their projectile.
      if (side) continue;
      GuestFrame fr(c, 16);
      const uint32_t pos = fr.at(0);
      put_point(pos, sgl_add(float(ax), K(kImgS4DropOffset)),
                sgl_add(float(ay), K(kImgS4DropOffset)), K(kImgS4BurstDepth));
      const uint32_t axis = behaviours::kImgReactionAxis;
      effects::particle_spawn_cone_default(c, 33, 1, pos, axis, 15, K(kImgS4ActorBurstSpeed),
                                           K(kImgS4KnockOffset));
      effects::particle_spawn_cone_default(c, 32, 1, pos, axis, 10, K(kImgS4ClipDelayRand),
                                           K(kImgS4KnockScale));
      sound::sound_stop(c, R32(a + ac::kVoice));
      W32(a + ac::kVoice, sound::sound_play_cue(c, kStage4Bank, kCueS4ActorBurst));
    }
  }
  c->r[3] = hit;
}

// Takes the first free slot and returns 1. When none is free the throw is lost and the result is
// 0.
GUEST_FN(80069D28, 228, stages::stage4_projectile_add) {
  namespace pj = stages::stage4_projectile;
  const uint8_t kind = uint8_t(c->r[3]);
  const float x = float(c->f[1][0]), y = float(c->f[2][0]);
  const float vx = float(c->f[3][0]), vy = float(c->f[4][0]);
  const uint32_t obj = R32(kStage4Object);
  c->r[3] = 0;
  if (obj == 0) return;
  for (uint32_t n = 0; n < so::kProjectileCount; ++n) {
    const uint32_t e = obj + so::kProjectiles + n * pj::kSize;
    if (R8(e + pj::kActive) != 0) continue;
    W8(e + pj::kKind, kind);
    W8(e + pj::kActive, 1);
    // Picks at random which way the spin cells are stepped. kSpinFrame is not reset, so a reused
    // slot goes on from its old cell.
    W8(e + pj::kSpinDir, uint8_t(crt::rand(c) & 1));
    WF32(e + pj::kX, x);
    WF32(e + pj::kVx, vx);
    WF32(e + pj::kY, y);
    WF32(e + pj::kVy, vy);
    c->r[3] = 1;
    return;
  }
}

// Ends a projectile with the burst and cue of its kind. It is called for shots as well as for
// landings and impacts, and a slot that is already free is ignored.
GUEST_FN(80069E0C, 340, stages::stage4_projectile_pop) {
  namespace pj = stages::stage4_projectile;
  const uint32_t n = c->r[3] & 0xFF;
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0 || n >= so::kProjectileCount) return;
  const uint32_t e = obj + so::kProjectiles + n * pj::kSize;
  if (R8(e + pj::kActive) == 0) return;
  W8(e + pj::kActive, 0);
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  WF32(pos, RF32(e + pj::kX));
  WF32(pos + 4, RF32(e + pj::kY));
  WF32(pos + 8, K(kImgS4PopZ));
  uint32_t cue = kCueS4PopSpin;
  if (R8(e + pj::kKind) == 0) {
    effects::particle_spawn_toward(c, pos, math::kImgCameraAimUp, 1);
  } else {
    const uint32_t axis = behaviours::kImgReactionAxis;
    effects::particle_spawn_cone_default(c, 33, 1, pos, axis, 15, K(kImgS4PopSpeed),
                                         K(kImgS4KnockOffset));
    effects::particle_spawn_cone_default(c, 32, 1, pos, axis, 10, K(kImgS4KnockBase),
                                         K(kImgS4KnockScale));
    cue = kCueS4PopOther;
  }
  W32(e + pj::kVoice, sound::sound_play_cue(c, kStage4Bank, cue));
}

// Moves the projectiles and settles what they touch. A mode other than 0 still moves them and
// tests for impacts, but holds the spin cell and leaves out the trail.
GUEST_FN(80069F60, 1536, stages::stage4_projectiles_update) {
  namespace pj = stages::stage4_projectile;
  namespace mv = stages::stage4_mover;
  const uint32_t mode = c->r[3] & 0xFF;
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0) return;
  const float zero = K(kImgS4Zero);
  for (uint32_t n = 0; n < so::kProjectileCount; ++n) {
    const uint32_t e = obj + so::kProjectiles + n * pj::kSize;
    if (R8(e + pj::kActive) == 0) continue;
    const bool spinning = R8(e + pj::kKind) == 0;
    fall_step(e + pj::kX, e + pj::kY, e + pj::kVx, e + pj::kVy, dt);
    bool end = landed(e + pj::kY);
    // Taken after the landing test, so a projectile that struck the floor is tested and drawn at
    // floor height.
    const float x = RF32(e + pj::kX), y = RF32(e + pj::kY);
    // Low enough, a spinning projectile bursts the panels under it; the other kind marks a
    // sliding panel (its companion movie starts) and flies on.
    if (below_line(y)) {
      // Each kind has its own reach, measured sideways from the panel's centre.
      const float reach = K(spinning ? kImgS4SpinReach : kImgS4MarkReach);
      for (uint32_t k = 0; k < so::kPanelCount; ++k) {
        const uint32_t p = panel(obj, k);
        if (!panel_live(p) || !(math::float_abs(c, sgl_sub(RF32(p + pn::kSlide), x)) < reach))
          continue;
        if (spinning) {
          stage4_panel_burst(c, uint8_t(k));
          // The search goes on, so one projectile can burst several panels. It is removed after
          // the item test below.
          end = true;
        } else if (R32(p + pn::kState) == 1) {
          // Only a sliding panel is marked, so a second projectile does not restart the companion
          // movie. The time was the sliding movie's and must go back to zero.
          W32(p + pn::kState, 2);
          WF32(p + pn::kTime, zero);
          W32(p + pn::kVoice, sound::sound_play_cue(c, kStage4Bank, kCueS4PanelMark));
        }
      }
    }
    // Movers it touches are knocked out, for their owner's points.
    for (uint32_t i = 0; i < so::kItemCount; ++i) {
      const uint32_t m = obj + so::kItems + i * mv::kSize;
      if (R8(m + mv::kActive) == 0) continue;
      const float dx = sgl_sub(RF32(m + mv::kX), x), dy = sgl_sub(RF32(m + mv::kY), y);
      if (!(sgl_add(sgl_mul(dx, dx), sgl_mul(dy, dy)) < K(kImgS4MoverReach2))) continue;
      // The owner is the last player to shoot the item. It is paid whichever kind of projectile
      // did the damage.
      const uint32_t owner = R8(m + mv::kLastPlayer);
      if (owner < 2) {
        const uint32_t pts = obj + so::kPendingScoreP0 + 4 * owner;
        W32(pts, R32(pts) + 1500);
      }
      mover_end(c, m);
      // The second kind destroys the item and flies on, so it can take several before it lands.
      if (spinning) end = true;
    }
    if (end) stage4_projectile_pop(c, uint8_t(n));
    // Drawn, or trailed, in the frame it ended too.
    if (spinning) {
      // Twenty cells of 32 stand side by side, stepped up or down with wrap: after 19 comes 0, and
      // before 0 comes 19. Cell 19 starts at column 608.
      int32_t f = RS32(e + pj::kSpinFrame);
      if (mode == 0) {
        if (R8(e + pj::kSpinDir) == 0)
          f = f + 1 >= 20 ? 0 : f + 1;
        else
          f = f - 1 < 0 ? 19 : f - 1;
        W32(e + pj::kSpinFrame, uint32_t(f));
      }
      sprite(c, fctiwz(c, x) - 16, fctiwz(c, y) - 16, 32, 32, R32(obj + so::kBackdropTexture),
             f * 32, 480, 32, 32);
    } else if (mode == 0) {
      GuestFrame fr(c, 32);
      // Position and velocity share the frame as two triples of 12 bytes.
      const uint32_t pos = fr.at(0), vel = fr.at(12);
      put_point(pos, x, y, K(kImgS4ClipDelayRand));
      effects::particle_spawn_cone_default(c, 32, 1, pos, behaviours::kImgReactionAxis, 1,
                                           K(kImgS4ClipDelayRand), K(kImgS4KnockScale));
      const float unit = K(kImgS4RandUnit), span = K(kImgS4TrailSpan);
      const float off = K(kImgS4TrailOffset);
      // Drawn into separate variables, which fixes the order of the rand calls. Written as
      // arguments of one call, their order would be left to the compiler.
      const float r1 = rand_unit(c), r2 = rand_unit(c), r3 = rand_unit(c);
      put_point(pos, sgl_add(sgl_sub(x, off), sgl_mul(sgl_mul(span, unit), r1)),
                sgl_add(sgl_sub(y, off), sgl_mul(sgl_mul(span, unit), r2)), K(kImgS4BurstDepth));
      // The speed is purely vertical, with a random fraction taken off kImgS4TrailRise.
      put_point(vel, zero, sgl_sub(K(kImgS4TrailRise), sgl_mul(unit, r3)), zero);
      effects::particle_spawn(c, 33, 1, pos, vel, 0, 0, zero);
    }
  }
}

// Projectiles of the second kind cannot be shot. Each one hit pays 500 and returns through the
// result that the point found a target.
GUEST_FN(8006A560, 340, stages::stage4_projectile_shot_test) {
  namespace pj = stages::stage4_projectile;
  const uint32_t player = c->r[3] & 0xFF;
  const float x = float(c->f[1][0]), y = float(c->f[2][0]);
  const uint32_t obj = R32(kStage4Object);
  uint32_t hit = 0;
  if (obj != 0) {
    const float h = K(kImgS4ProjectileHalf);
    // Every spinning projectile inside the square is hit, so one point can pop several.
    for (uint32_t n = 0; n < so::kProjectileCount; ++n) {
      const uint32_t e = obj + so::kProjectiles + n * pj::kSize;
      if (R8(e + pj::kActive) == 0 || R8(e + pj::kKind) != 0) continue;
      const float px = RF32(e + pj::kX), py = RF32(e + pj::kY);
      if (x < sgl_sub(px, h) || x > sgl_add(px, h) || y < sgl_sub(py, h) || y > sgl_add(py, h))
        continue;
      const uint32_t pts = obj + so::kPendingScoreP0 + 4 * player;
      W32(pts, R32(pts) + 500);
      // Popping frees the slot, so the next probe point cannot score the same projectile again.
      stage4_projectile_pop(c, uint8_t(n));
      hit = 1;
    }
  }
  c->r[3] = hit;
}

namespace row = stages::stage_setup_row;

// Writes the result rows and adds the bonuses to the pending scores, which stage4_destroy later
// hands to the players. Each call would add the bonuses again, so it must run once per stage; the
// root calls it as it reports the end.
GUEST_FN(8006A6B4, 776, stages::stage4_setup_fill) {
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0) return;
  sound::sound_stop(c, R32(obj + so::kSetVoice));
  // Rows and cells that are not filled below stay zero, which also makes the blank line before the
  // total.
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  const uint32_t pts0 = obj + so::kPendingScoreP0, pts1 = obj + so::kPendingScoreP1;
  auto line = [](uint32_t i) { return kStageSetupRecord + i * row::kSize; };
  auto label = [c](uint32_t l, uint32_t text) { crt::strcpy(c, l + row::kLabel, text); };
  label(line(0), kLabelS4Start);
  // Taken before any bonus is added, so the first row shows what was earned by shooting.
  W32(line(0) + row::kP0Points, R32(pts0));
  W32(line(0) + row::kP1Points, R32(pts1));
  // 5,000 to both players for every panel that ran its course, 15,000 more when all did.
  uint32_t count = 0;
  for (uint32_t i = 0; i < so::kPanelCount; ++i) count += R32(panel(obj, i) + pn::kState) == 4;
  const uint32_t bonus = count * 5000;
  // Both words are raised even with one player in the game. stage4_destroy looks at the mask and
  // pays out only for those who took part. Three panels through give 15,000.
  W32(pts0, R32(pts0) + bonus);
  W32(pts1, R32(pts1) + bonus);
  label(line(1), kLabelS4Panels);
  W32(line(1) + row::kUnitPoints, 5000);
  W32(line(1) + row::kP0Points, bonus);
  W32(line(1) + row::kP1Points, bonus);
  W32(line(1) + row::kP0Count, count);
  W32(line(1) + row::kP1Count, count);
  uint32_t next = 2;
  if (count == so::kPanelCount) {
    W32(pts0, R32(pts0) + 15000);
    W32(pts1, R32(pts1) + 15000);
    label(line(2), kLabelS4AllPanels);
    W32(line(2) + row::kP0Points, 15000);
    W32(line(2) + row::kP1Points, 15000);
    next = 3;
  }
  // An item that was never shot carries 2 here, so the set's catch then adds no row and no points.
  const uint32_t taker = R8(obj + so::kSetTaken);
  if (R8(obj + so::kSetFlag) != 0 && taker < 2) {
    label(line(next), kLabelS4Set);
    const uint32_t pts = taker == 0 ? pts0 : pts1;
    W32(pts, R32(pts) + 10000);
    W32(line(next) + (taker == 0 ? row::kP0Points : row::kP1Points), 10000);
    ++next;
  }
  // Without the optional rows the total lands in row 3 and the count is 4. With both of them it
  // lands in row 5 and the count is 6.
  ++next;  // a blank line before the total
  label(line(next), kLabelS4Total);
  W32(line(next) + row::kP0Points, R32(pts0));
  W32(line(next) + row::kP1Points, R32(pts1));
  W8(kResultRowCount, uint8_t(next + 1));
  const uint32_t mask = R8(obj + so::kPlayersMask);
  stage_setup_object_load(c, (mask & kStage4P0Mask) ? 1 : 0, (mask & kStage4P1Mask) ? 1 : 0, 0);
}

namespace {
// The create job's loading, after the object is cleared; returns early where a clip record or a
// clip texture failed, keeping what was loaded.
void stage4_load(Ctx* c, uint32_t obj) {
  effects::effect_lists_configure(c, 2);
  sys::wait_idle_frames(c, 1);
  W32(obj + so::kBackdropTexture, uint32_t(draw2d::texture_load(c, kNameS4Backdrop, 3, 0, -1)));
  sys::wait_idle_frames(c, 1);
  const uint32_t movie = obj + so::kMovieRecord;
  // The movie is optional. If it fails, kMovieTexture stays 0 and the root leaves out that sprite.
  if (uint8_t(sys::build_resource_path(c, kNameS4Movie, movie, 3)) == 1) {
    const int32_t tex = draw2d::texture_load_alt(c, kNameS4MovieTexture, movie);
    W32(obj + so::kMovieTexture, uint32_t(tex));
    if (tex != 0) sys::texture_attach_movie_checked(c, uint32_t(tex), movie, 0, 0);
    W32(obj + so::kMovieFrameShown, 0);
  }
  sys::wait_idle_frames(c, 1);
  // After an early return the stage object stays in place with the rest zeroed. The panels then
  // have no texture, go to state 4 on their first step and let the stage come to its end.
  for (uint32_t j = 0; j < so::kClipRecordCount; ++j)
    if (uint8_t(sys::build_resource_path(c, kNameS4Clips[j], obj + so::kClipRecords + j * mr::kSize,
                                         3)) == 0)
      return;
  sys::wait_idle_frames(c, 1);
  {
    GuestFrame fr(c, 64);
    for (uint32_t i = 0; i < so::kClipSlotCount; ++i) {
      crt::format_into_buffer(c, fr.at(0), kFmtS4ClipTexture, i);
      // Each slot gets a texture of its own, all made from clip record 2, with the slot number in
      // the name.
      const int32_t tex =
          draw2d::texture_load_alt(c, fr.at(0), obj + so::kClipRecords + 2 * mr::kSize);
      W32(obj + so::kClipTextures + i * so::kClipSlotSize, uint32_t(tex));
      if (tex == 0) return;
    }
  }
  // speed, wait and movie_speed hold constants' addresses, which K reads at the call. x is the
  // base line and y the sideways offset, as panel_draw uses them.
  struct PanelArgs {
    int32_t x, y;
    uint32_t speed, wait, movie_speed;
  };
  const PanelArgs panels[so::kPanelCount] = {
      {425, 0, kImgS4SlideFast, kImgS4Zero, kImgS4MovieSpeed},
      {420, 16, kImgS4SlideFast, kImgS4Wait1, kImgS4MovieSpeed1},
      {450, -2, kImgS4SlideSlow, kImgS4Wait1, kImgS4MovieSpeed},
      {450, -3, kImgS4SlideSlow, kImgS4Wait3, kImgS4MovieSpeed},
      {440, -14, kImgS4Slide4, kImgS4Wait4, kImgS4MovieSpeed}};
  for (uint32_t i = 0; i < so::kPanelCount; ++i) {
    const PanelArgs& k = panels[i];
    // The result is not needed: a panel that failed is cleared and finishes by itself on its first
    // step.
    stage4_panel_load(c, uint8_t(i), kNameS4Panels[i], k.x, k.y, 1, K(k.speed), K(k.wait),
                      K(kImgS4PanelScale), K(k.movie_speed));
  }
  sys::wait_idle_frames(c, 1);
  // The same formula as the root uses later, but without the two-player factor, because the mask
  // is not worked out until below.
  const float r = rand_unit(c);
  WF32(obj + so::kEventCountdown,
       sgl_add(K(kImgS4EventBase), sgl_mul(sgl_mul(r, K(kImgS4EventRand)), K(kImgS4RandUnit))));
  // Participation: 1 player 0, 2 player 1, 3 both, 4 both on player 0's shared score.
  namespace pr = play::player_record;
  const uint32_t p0 = play::player(0), p1 = play::player(1);
  uint8_t mask = 4;
  // With partner mode set the 4 stands and the players' states are not read. Otherwise a state of
  // 1 sets each player's bit, so 0 is possible as well.
  if (R8(p0 + pr::kPartnerMode) == 0)
    mask = uint8_t((RS32(p0 + pr::kState) == 1 ? 1 : 0) | (RS32(p1 + pr::kState) == 1 ? 2 : 0));
  W8(obj + so::kPlayersMask, mask);
  sys::wait_idle_frames(c, 1);
  stage4_set_load(c, 1);
  sys::wait_idle_frames(c, 1);
  sound::sound_play_cue(c, kStage4Bank, kCueS4Start);
  draw2d::overlay_list_set_float(c, K(kImgS4OverlayTime), 20);
}
}  // namespace

// Creates the stage once: a second call leaves an existing object alone and just sets the running
// flag. If the allocation fails the flag is set too, and the root then reports the end at once.
GUEST_FN(8006A9BC, 1368, stages::stage4_create) {
  if (R32(kStage4Object) == 0) {
    const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage4Category);
    // Stored before loading, because stage4_panel_load and stage4_set_load find the object through
    // this word and give up when it is 0.
    W32(kStage4Object, obj);
    if (obj != 0) {
      crt::memset(c, obj, 0, so::kSize);
      stage4_load(c, obj);
    }
  }
  W8(scenes::kStageRunning, 1);
}

namespace {
bool two_players(uint32_t obj) { return two_players_mask(R8(obj + so::kPlayersMask)); }

// One player's shot: up to 17 probe points against all four shot tests, the mark at the point
// that hit or, after a miss, at the aim with the miss cue.
void player_shot(Ctx* c, uint32_t p, uint8_t credited) {
  // The aim and the mark belong to player p, while the points go to the credited player. The two
  // differ with a shared score.
  const uint32_t aim = video::aim(p);
  const int32_t ax = RS32(aim + video::aim_record::kX), ay = RS32(aim + video::aim_record::kY);
  GuestFrame fr(c, 8);
  const uint32_t ox = fr.at(0), oy = fr.at(4);
  W32(ox, uint32_t(ax));
  W32(oy, uint32_t(ay));
  for (uint32_t k = 0; k < 17; ++k) {
    // Each probe is offset from the original aim, not from the probe before, so errors do not add
    // up.
    video::point_offset_by_direction(c, ax, ay, k, ox, oy, K(kImgS4ProbeSpread));
    const int32_t x = RS32(ox), y = RS32(oy);
    uint32_t hit = stage4_mover_shot_test(c, credited, float(x), float(y));
    // The results are combined with a bitwise or, so all four tests run at every point, and
    // targets that overlap are all hit by one shot.
    hit |= stage4_set_hit(c, credited, x, y);
    hit |= stage4_actor_shot_test(c, credited, x, y);
    hit |= stage4_projectile_shot_test(c, credited, float(x), float(y));
    if (hit != 0) {
      draw2d::overlay_list_add(c, x, y, p);
      // Stopping here keeps the wider probes from hitting further targets once something was
      // struck.
      return;
    }
    irq_check(c);
  }
  draw2d::overlay_list_add(c, ax, ay, p);
  sound::sound_play_cue(c, kStage4Bank, kCueS4Miss);
}
}  // namespace

// Draws the backdrop, runs the countdowns, steps actors, panels, projectiles, items and the set,
// and then tests the shots and draws the scores and icons. Returns 0 while the stage runs and 1
// when it has ended or there is no object.
GUEST_FN(8006AF14, 2044, stages::stage4_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage4Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  const float zero = K(kImgS4Zero);
  const uint32_t atlas = R32(obj + so::kBackdropTexture);
  sprite(c, 0, 0, RS32(flow::kViewWidthPx), RS32(flow::kViewHeightPx), atlas, 0, 0, 640, 480);
  const uint32_t movie_tex = R32(obj + so::kMovieTexture);
  if (movie_tex != 0) {
    const uint32_t movie = obj + so::kMovieRecord;
    float t = sgl_add(RF32(obj + so::kMovieTime), dt);
    WF32(obj + so::kMovieTime, t);
    int32_t frame = fctiwz(c, sgl_mul(t, RF32(movie + mr::kFrameRate)));
    if (frame >= RS32(movie + mr::kFrameCount)) {
      WF32(obj + so::kMovieTime, zero);
      frame = 0;
    }
    if (frame != RS32(obj + so::kMovieFrameShown)) {
      W32(obj + so::kMovieFrameShown, uint32_t(frame));
      sys::texture_attach_movie_checked(c, movie_tex, movie, uint32_t(frame), 0);
    }
    sprite(c, 0, 130, 150, 150, movie_tex, 0, 0, int32_t(R16(movie + mr::kWidth)),
           int32_t(R16(movie + mr::kHeight)));
  }
  sprite(c, 40, 215, 66, 104, atlas, 640, 131, 66, 104);
  sprite(c, -2, 202, 193, 131, atlas, 640, 0, 193, 131);
  // The timed item.
  const float ev = sgl_sub(RF32(obj + so::kEventCountdown), dt);
  WF32(obj + so::kEventCountdown, ev);
  if (ev <= zero) {
    const float r = rand_unit(c);
    float next =
        sgl_add(sgl_mul(sgl_mul(K(kImgS4EventRand), r), K(kImgS4RandUnit)), K(kImgS4EventBase));
    if (two_players(obj)) next = sgl_mul(next, K(kImgS4Fast));
    // The countdown is restarted before the spawn is tried, so a failed try costs a whole period
    // rather than repeating each frame.
    WF32(obj + so::kEventCountdown, next);
    stage4_item_spawn(c, obj);
  }
  // The actor slots: a running countdown that runs out starts the slot's actor.
  for (uint32_t i = 0; i < so::kClipSlotCount; ++i) {
    const uint32_t at = obj + so::kClipTimers + 4 * i;
    // A countdown at or below zero is at rest. It stays so until clip_timer_pass arms it, so the
    // actor is started once per arming.
    if (!(RF32(at) > zero)) continue;
    WF32(at, sgl_sub(RF32(at), dt));
    // Bit 1 of the random number gives 0 or 2, and any non-zero side counts as one. Slot 2 gets a
    // fixed 1, since a 0 would be refused.
    if (RF32(at) <= zero)
      stage4_actor_start(c, uint8_t(i), i == 2 ? 1u : uint32_t(crt::rand(c) & 2));
  }
  draw2d::draw2d_flush(c, 1);
  effects::particle_system_update(c, 0, dt);
  // Only the actors run on scaled time, with a different factor when both players take part.
  stage4_actors_update(c, sgl_mul(dt, K(two_players(obj) ? kImgS4ActorsFast : kImgS4ActorsStep)));
  for (uint32_t i = 0; i < so::kPanelCount; ++i) stage4_panel_step(c, uint8_t(i), dt);
  // Comes after the panel steps, so a panel marked or burst here shows the change from the next
  // frame. The items follow, and one knocked out by a projectile is no longer moved or drawn.
  stage4_projectiles_update(c, 0, dt);
  stage4_movers_update(c, dt);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 1);
  // The set is stepped after the panels and items have moved, so its reach test sees this frame's
  // positions.
  stage4_set_step(c, dt);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 2);
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  draw2d::overlay_list_draw(c, dt);
  // Shots: with the shared score every shot is player 0's.
  const uint32_t mask = R8(obj + so::kPlayersMask);
  // Shots are tested after everything has moved, against the positions just drawn.
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t aim = video::aim(p);
    if (RS32(aim + video::aim_record::kTrigger) != 1) continue;
    // Mask 4 has neither player's low bit set, so it has to be let through by name.
    if (mask != 4 && (mask & (1u << p)) == 0) continue;
    player_shot(c, p, uint8_t(mask == 4 ? 0 : p));
  }
  const float vw = RF32(flow::kViewWidth);
  draw2d::screen_quad_add(c, 0xE0000000u, 0xC0000000u, zero, zero, vw, K(kImgS4ShadeEdge));
  draw2d::screen_quad_add(c, 0xC0000000u, 0, zero, K(kImgS4ShadeEdge), vw, K(kImgS4ShadeEdge2));
  if (mask & kStage4P0Mask)
    text::screen_printf(c, 4, 0xFFFF0000u, 17, kFmtS4Score, sgl_mul(K(kImgS4ScoreX0), vw),
                        K(kImgS4ScoreY), K(kImgS4ScoreSize), zero, R32(obj + so::kPendingScoreP0));
  if (mask & kStage4P1Mask)
    text::screen_printf(c, 4, 0xFF0000FFu, 17, kFmtS4Score, sgl_mul(K(kImgS4ScoreX1), vw),
                        K(kImgS4ScoreY), K(kImgS4ScoreSize), zero, R32(obj + so::kPendingScoreP1));
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  // One icon per panel: ended and paid, ended, or still running.
  int32_t x = fctiwz(c, sgl_mul(K(kImgS4IconFactor), sgl_sub(vw, K(kImgS4IconWidth))));
  bool all_ended = true;
  for (uint32_t i = 0; i < so::kPanelCount; ++i) {
    const uint32_t state = R32(panel(obj, i) + pn::kState);
    int32_t u = 992;
    if (state == 4)
      u = 960;
    else if (state == 2 || state == 3)
      u = 928;
    else
      all_ended = false;
    sprite(c, x, 15, 25, 32, atlas, u, 450, 32, 62);
    x += 25;
  }
  if (all_ended) {
    // Finished states are not left again, so once it has started this timer runs through without a
    // reset.
    const float ft = sgl_add(RF32(obj + so::kFinishTimer), dt);
    WF32(obj + so::kFinishTimer, ft);
    if (ft >= K(kImgS4IconFactor)) {
      stage4_setup_fill(c);
      c->r[3] = 1;
      return;
    }
  }
  c->r[3] = 0;
}

// Pays the pending scores, frees the resources and clears the running flag. The scores must be
// read before the object is freed.
GUEST_FN(8006B710, 400, stages::stage4_destroy) {
  const uint32_t obj = R32(kStage4Object);
  if (obj != 0) {
    const uint32_t mask = R8(obj + so::kPlayersMask);
    if (mask & kStage4P0Mask) play::player_add_score(c, 0, RS32(obj + so::kPendingScoreP0), 0);
    if (mask & kStage4P1Mask) play::player_add_score(c, 1, RS32(obj + so::kPendingScoreP1), 0);
    // The effect lists were set up by stage4_load with 2 and are put back to 0 here, before the
    // textures go.
    effects::effect_lists_configure(c, 0);
    for (uint32_t i = 0; i < so::kClipSlotCount; ++i)
      release_texture(c, obj + so::kClipTextures + i * so::kClipSlotSize);
    release_texture(c, obj + so::kBackdropTexture);
    release_texture(c, obj + so::kMovieTexture);
    for (uint32_t i = 0; i < so::kPanelCount; ++i) panel_release(c, panel(obj, i));
    set_release(c, obj);
    close_clip(c, obj + so::kMovieRecord);
    for (uint32_t j : {2u, 0u, 1u, 3u, 4u}) close_clip(c, obj + so::kClipRecords + j * mr::kSize);
    sys::mem_free(c, obj, kStage4Category);
    // The zero makes the other stage functions return early, and a second destroy pays no score
    // twice.
    W32(kStage4Object, 0);
  }
  // Done even without an object, so a stage whose allocation failed is also shut down and its
  // running flag cleared.
  draw2d::overlay_list_set_float(c, K(kImgS4Zero), 0);
  W8(scenes::kStageRunning, 0);
}

// The per-frame session hub: plays the session's intro movie, or advances the session clocks and
// the camera path, runs the players, the event script and every gameplay module in a fixed
// order, and answers the session_result bits.
#include "game/play/session_update.h"

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/movie_scene.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_system.h"
#include "game/effects/texture_effect.h"
#include "game/flow/game_record.h"
#include "game/flow/stage_tracks.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/enemy_shots.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/pools/session_hooks.h"
#include "game/scenes/game_stats.h"
#include "game/system/resource_records.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
namespace ss = play::session_state;
namespace cp = play::camera_path;
namespace cam = math::camera_record;
namespace mr = sys::media_record;
namespace pr = play::player_record;

constexpr uint32_t kCamera = math::kMainCamera;

float zero_time() { return K(play::kImgSessionFloatInit); }

// The intro movie's frame: advances the movie time and draws the frame full screen, or ends the
// movie when its time has run out.
void movie_step(Ctx* c, uint32_t s, float dt) {
  const uint32_t rec = play::kSessionResourceRecord;
  const float cap = K(play::kImgMovieFrameCap);
  // The frame time is capped, so one long frame can't skip a large part of the movie.
  const float t = RF32(s + ss::kMovieTime) + (dt > cap ? cap : dt);
  WF32(s + ss::kMovieTime, t);
  // Length in time is frame count times frame time: 300 frames of 0.04 last 12. The end test comes
  // before the drawing, so no frame is attached once that time is reached.
  const float length = float(int32_t(R32(rec + mr::kFrameCount))) * RF32(rec + mr::kFrameTime);
  const uint32_t tex = R32(s + ss::kMovieTexture);
  if (t >= length) {
    WF32(s + ss::kMovieTime, zero_time());
    draw2d::texture_release(c, int32_t(tex));
    // The cleared handle is what ends the movie: session_update looks at it first and goes on to
    // the gameplay as soon as it is 0.
    W32(s + ss::kMovieTexture, 0);
    return;
  }
  // The frame number is truncated: at rate 25 and time 2.5 the product 62.5 gives frame 62.
  const int32_t frame = fctiwz(c, double(RF32(rec + mr::kFrameRate) * t));
  sys::texture_attach_movie_checked(c, tex, rec, uint32_t(frame), 0);
  draw2d::quad2d_add_grey(c, 0, 0, int32_t(R32(flow::kScreenWidth)),
                          int32_t(R32(flow::kScreenHeight)), tex, 0, 0,
                          int32_t(R16(rec + mr::kWidth)), int32_t(R16(rec + mr::kHeight)), 0.0f);
}

// The camera path: position advanced by the speed, clamped to the end, and the camera sampled.
void path_step(Ctx* c, uint32_t s, float dt) {
  // Start, end and speed are set by the script's path segment event. A step of 3 from 99 with the
  // end at 100 stays at 100. The position moves on even when there is no camera path, where just
  // the sampling is left out.
  float pos = RF32(s + ss::kPathPosition) + dt * RF32(s + ss::kPathSpeed);
  if (pos > RF32(s + ss::kPathEnd)) pos = RF32(s + ss::kPathEnd);
  WF32(s + ss::kPathPosition, pos);
  const uint32_t path = R32(s + ss::kCameraPath);
  if (path == 0) return;
  const uint32_t track = R32(path + cp::kPath);
  // The sampler is given the addresses of the camera's view, position and serial. progress_step
  // reads the serial, so it has to run after this.
  flow::camera_track_sample(c, track, pos, kCamera + cam::kView, kCamera + cam::kPosition,
                            kCamera + cam::kViewSerial);
  flow::event_track_step(c, R32(path + cp::kKeyTrack), kCamera, 0, 0, pos,
                         RF32(track + play::camera_path_track::kRate));
}

// The progress step from the path's frame; true when it changed. The 64-bit mask holds the
// step's bit (bit 63 alone for step 64, all bits past it).
bool progress_step(Ctx* c, uint32_t s) {
  // While progress is off the mask is empty and no change is reported; the step and the last step
  // keep their values.
  if (R32(s + ss::kProgressEnable) == 0) {
    W32(s + ss::kMaskA, 0);
    W32(s + ss::kMaskB, 0);
    return false;
  }
  const float frame = float(int32_t(R32(kCamera + cam::kViewSerial)));
  // The product is truncated and cut to 8 bits: scale 0.1 and frame 57 give step 5, while a
  // product of 260 would give step 4.
  const uint8_t step = uint8_t(fctiwz(c, double(RF32(s + ss::kProgressScale) * frame)) & 0xFF);
  W8(s + ss::kProgressStep, step);
  bool changed = false;
  // The last step is updated together with the report, so each change is signalled in one frame.
  if (step != R8(s + ss::kProgressLast)) {
    W8(s + ss::kProgressLast, step);
    changed = true;
  }
  uint64_t mask;
  // Step 40 gives kMaskA 0x100 and kMaskB 0. Step 64 needs its own branch, as shifting a 64-bit
  // value by 64 is undefined; it shares bit 63 with step 63.
  if (step < 64)
    mask = uint64_t(1) << step;
  else if (step == 64)
    mask = uint64_t(1) << 63;
  else {
    log_line("session", "progress step %u past the mask", step);
    mask = ~uint64_t(0);
  }
  W32(s + ss::kMaskA, uint32_t(mask >> 32));
  W32(s + ss::kMaskB, uint32_t(mask));
  return changed;
}
}  // namespace

// Returns 0x8000 when the session has no state, resource set or script, 4 when both players are in
// state 0, 8 or 16 when the closing movie scene answers, and otherwise the bits of
// session_state_step. The early returns leave out the updates below them, so a module's place in
// the order decides when it stands still.
GUEST_FN(800AD644, 1688, play::session_update) {
  float dt = float(c->f[1][0]);
  const uint32_t s = R32(play::kSessionState);
  if (s == 0 || R32(s + ss::kResourceSet) == 0 || R32(s + ss::kDeffile) == 0) {
    c->r[3] = 0x8000;
    return;
  }
  // During the intro movie neither the session clock nor the script time advances, so the script's
  // first events wait for the movie to end.
  if (R32(s + ss::kMovieTexture) != 0) {
    movie_step(c, s, dt);
    c->r[3] = 0;
    return;
  }
  const bool ended = R8(s + ss::kScriptEnded) != 0;
  // The cap applies to everything below, since dt itself is changed.
  if (ended && dt > K(play::kImgEndedFrameCap)) dt = K(play::kImgEndedFrameCap);
  WF32(s + ss::kSessionTime, RF32(s + ss::kSessionTime) + dt);
  if (RF32(s + ss::kCountdown) != zero_time()) {
    // The countdown stops at zero_time and is left alone from then on, until the script sets a new
    // one.
    const float left = RF32(s + ss::kCountdown) - dt;
    WF32(s + ss::kCountdown, left < zero_time() ? zero_time() : left);
  }
  play::player_update(c, dt);
  // session_level_update takes the frame time in f1, which is loaded again because the call before
  // it may have used that register.
  set_fpr_single(c, 1, dt);
  play::session_level_update(c);

  // Read after player_update, so a state changed in this frame already counts.
  const int32_t p0 = int32_t(R32(play::player(0) + pr::kState));
  const int32_t p1 = int32_t(R32(play::player(1) + pr::kState));
  if (p0 == 0 && p1 == 0) {
    c->r[3] = 4;
    return;
  }
  // Some player is still present but none is in state 1 or 3: the gameplay stands still, and the
  // particles are updated with zero_time instead of dt.
  if (p0 != 1 && p0 != 3 && p1 != 1 && p1 != 3) {
    effects::particle_system_update(c, 1, zero_time());
    c->r[3] = 0;
    return;
  }
  // Read once, so the path, the script and the visibility update agree for the whole frame even if
  // the word changes meanwhile.
  const bool held = R32(s + ss::kHold) != 0;
  if (!held) {
    // Script time stops once the script has ended, except in play mode 1. It moves before
    // session_state_step so that events falling due in this frame run in this frame.
    if (!(ended && R8(play::kPlayMode) != 1))
      WF32(s + ss::kTimelineTime, RF32(s + ss::kTimelineTime) + dt);
    path_step(c, s, dt);
  }
  const bool changed = progress_step(c, s);
  uint32_t result = 0;
  if (!held) result |= play::session_state_step(c, dt);
  const uint8_t projection = math::camera_projection_update(c, kCamera);
  // A changed progress step or a held session forces the visibility update with 1; otherwise the
  // camera's projection result decides.
  play::session_set_visibility_update(c, changed || held ? 1 : projection);
  play::players_anchor_update(c);
  effects::texture_effect_update(c, projection);
  play::session_shots_update(c, s + ss::kShotsState3, s + ss::kShotsOther, dt, dt);
  // The mode byte is a signed -1 when unused, which reads as 255 here.
  if (R8(s + ss::kMovieMode) != 255 && RF32(s + ss::kMovieTime) >= zero_time())
    play::special_update(c, dt);
  // The flag is read again instead of using ended, because the script step above may have set it
  // in this very frame.
  if (R8(s + ss::kScriptEnded) != 0 && R8(play::kPlayMode) != 0) {
    const int32_t g = effects::movie_scene_update(c, dt);
    if (g == 1) {
      W8(flow::kGameRecord + flow::game_record::kAreaA, 1);
      // The record's address goes in as the argument, then r3 is overwritten with the result. Both
      // returns of this block give their own code in place of the script's bits.
      c->r[3] = flow::kGameRecord;
      scenes::game_stats_frame_update(c);
      c->r[3] = 16;
      return;
    }
    if (g == 2) {
      W8(flow::kGameRecord + flow::game_record::kScene9FirstResource, 1);
      c->r[3] = 8;
      return;
    }
  }
  // Kept for the script conditions, which read it in the next script step.
  W32(s + ss::kBehaviourResult, pools::behaviour_system_update(c, dt));
  behaviours::object_group_update(c, changed ? 1 : 0, dt);
  // f1 is loaded again for spawner_update, which takes the frame time there.
  set_fpr_single(c, 1, dt);
  defs::spawner_update(c);
  effects::particle_emitters_update(c, dt);
  effects::particle_system_update(c, 0, dt);
  effects::mesh_props_update(c, dt);
  pools::spawn_pool_i_update(c, dt);
  effects::mesh_effect_update(c, projection, dt);
  effects::impact_marks_update(c, dt);
  c->r[3] = result;
}

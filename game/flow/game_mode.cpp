// The normal game mode: one step per frame around the scene manager, which changes scenes,
// runs the current scene's hooks from scene_table and times each part of the frame.
#include "game/flow/game_mode.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/overlay_pass.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_popup.h"
#include "game/flow/attract.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_frame.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/awards.h"
#include "game/play/hud_slots.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/jobs.h"
#include "game/system/ticks.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/frames.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"

using namespace flow;

namespace {
namespace pr = play::player_record;
uint32_t hook(uint32_t scene, uint32_t which) {
  return R32(kSceneTable + scene_hooks::kSize * scene + which);
}

// The log's names of the scenes, by index (none for the scenes whose screen has no name).
constexpr const char* kSceneNames[kSceneCount] = {
    nullptr,               // 0: never entered
    "boot",                // 1
    "attract",             // 2
    "end of play",         // 3
    "selection",           // 4
    "play",                // 5
    "intro",               // 6
    "ranking",             // 7
    "statistics summary",  // 8
    nullptr,               // 9
    nullptr,               // 10
    "quit",                // 11
    nullptr,               // 12
};

// Host side: one log line per scene change, "[scene] frame N: scene S (NAME)", N the frames
// handed over so far.
void log_scene_change(uint32_t scene) {
  const auto frame = static_cast<unsigned long long>(frames_produced());
  const char* name = scene < kSceneCount ? kSceneNames[scene] : nullptr;
  if (name)
    log_line("scene", "frame %llu: scene %u (%s)", frame, scene, name);
  else
    log_line("scene", "frame %llu: scene %u", frame, scene);
}

// Play begins in scene 5: the stage's sound file and both players' start values.
void enter_play(Ctx* c) {
  sound::sound_file_unload(c, 1u);
  {
    GuestFrame fr(c, 128);
    uint32_t name = fr.at(0);
    crt::format_into_buffer(c, name, kStageSoundFormat,
                            R32(kGameRecord + flow::game_record::kSelectorA),
                            R32(kGameRecord + flow::game_record::kSelectorB));
    sound::sound_file_load(c, name, 1u);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t p = play::player(i);
    W32(p + pr::kPlayTimer, R32(kPlayStartA));
    W32(p + pr::kRampTimer, R32(kPlayStartB));
    W32(p + pr::kHitTimer, R32(kPlayStartC));
    W32(p + pr::kTimer70, R32(kPlayStartD));
    W8(p + pr::kLives, R8(kGameSettings + flow::game_settings::kLives));
    play::hud_trigger(c, p + pr::kHud, 1, 1u, i);
    WF32(p + pr::kEventTimer, effects::status_display_randomize(c));
    irq_check(c);
  }
  const uint32_t p1 = play::player(1);
  W32(p1 + pr::kState, 0);
  if (R32(kBonusAtStart) != 0) {
    const uint32_t point = math::kMainCamera + math::camera_record::kPosition;
    play::player_award_bonus(c, 0u, 10u, point);
    play::player_award_bonus(c, 1u, 10u, point);
  }
  if (R32(kPartnerSetting) == 0) {
    W8(kGameRecord + flow::game_record::kPartnerStarted, 0);
    W8(play::player(0) + pr::kPartnerMode, 0);
    W8(p1 + pr::kPartnerMode, 0);
    W32(p1 + pr::kState, 0);
    play::player_start_alt(c);
    W8(kGameRecord + flow::game_record::kPartnerStarted, 1);
  }
}

// Releases a texture handle kept in the game record for one frame.
void free_frame_texture(Ctx* c, uint32_t field) {
  uint32_t h = R32(kGameRecord + field);
  if (h != 0) {
    draw2d::texture_free_pixels(c, int32_t(h));
    W32(kGameRecord + field, 0);
  }
}

// The aim input's update; the guest passes 0 in r3, which it does not read.
void aim_input_update(Ctx* c) {
  c->r[3] = 0;
  video::aim_input_update.tail(c);
}
}  // namespace

// f1 = frame time: one frame of the normal game; r3 = 0 once the quit scene was entered.
GUEST_FN(8005E180, 708, flow::game_mode_step) {
  float dt = float(c->f[1][0]);
  if (R8(kGameModeReady) == 0) {
    game_mode_setup(c, kRequestedScene);
    W8(kGameModeReady, 1);
  }
  uint32_t running = 1;
  if (R32(kLoadingInProgress) == 0) {
    video::frame_begin(c);
    if (R8(kResetRequest) == 0) running = phase_manager_step(c, kRequestedScene, dt);
    for (uint32_t i = 0; i < 2; ++i) {
      uint32_t aim = video::aim(i);
      if (video::controller_is_active(c, i) != 0 && R32(flow::kCurrentScene) != 4 &&
          R32(play::player(i) + pr::kState) != 0) {
        float x = float(double(RS32(aim + video::aim_record::kX)));
        float y = float(double(RS32(aim + video::aim_record::kY)));
        video::player_cursor_draw(c, i, x, y);
      }
      irq_check(c);
    }
    video::overlay_object_draw(c);
    video::frame_end(c);
    text_overlay_step(c);
  }
  if (running == 0) {
    GuestFrame fr(c, 128);
    uint32_t line = fr.at(0);
    crt::format_into_buffer(c, line, kFrontEndModeName);
    sound::sound_table_op_b(c);
    sys::boot_file_push_line(c, line);
    W8(kGameModeReady, 0);
    c->r[3] = 0;
    return;
  }
  c->r[3] = 1;
}

// r3 = requested scene word: the one-time set-up of a run of the game mode. The guest's set-up
// begins by storing word +32 of the record r4 addresses as the parameter line's second number;
// its only caller, game_mode_step, passes r3 alone, so r4 holds whatever the frame loop's last
// callee left there and the word would come from anywhere. Nothing in the game mode reads the
// second number, and the session test mode's set-up takes it from its own line: the store is
// left out and the number keeps what main scanned.
GUEST_FN(8005E444, 352, flow::game_mode_setup) {
  gx::GXSetCullMode(c, 0);
  flow_setup_table_fill(c, R32(kGameSettings + flow::game_settings::kLevelA));
  crt::memset(c, kGameRecord + flow::game_record::kAreaA, 0, 12);
  crt::memset(c, kGameRecord + flow::game_record::kAreaB, 0, 12);
  W8(kGameRecord + flow::game_record::kSkipUnlocked, 0);
  // Free play when the selected entry of the save block is completed.
  int32_t a = RS32(kGameRecord + flow::game_record::kSelectorA);
  int32_t b = RS32(kGameRecord + flow::game_record::kSelectorB);
  int32_t entry = a == 0 ? 9 : 3 * (a - 1) + b;
  uint32_t status = R32(kSaveBlock + save_block::kEntryStatus + 4 * uint32_t(entry));
  W8(kGameSettings + flow::game_settings::kFreePlay, status == 1 ? 1 : 0);
  play::player_start(c, 0u);
  W8(kSecondPlayerSeen, 0);
  W8(kGameStarted, 1);
}

// r3 = requested scene word, f1 = frame time: changes scene on request, then runs the
// current scene's update and draw hooks and the frame's shared work, timing each part.
// r3 = 0 when the quit scene was entered.
GUEST_FN(8005E5A4, 1564, flow::phase_manager_step) {
  uint32_t req_word = c->r[3];
  float dt = float(c->f[1][0]);
  uint32_t t0 = hle_OSGetTick();

  uint32_t req = R32(req_word);
  uint32_t cur = R32(flow::kCurrentScene);
  if (req != 0 && req != cur) {
    if (req == 4) sound::sound_file_load(c, kMenuSoundFile, 1u);
    if (req == 5) enter_play(c);
    draw2d::overlay_list_clear(c);
    uint32_t exit = hook(cur, scene_hooks::kExit);
    if (exit != 0 && cur != kSceneQuit) call(c, exit, req);
    log_scene_change(req);
    W32(flow::kCurrentScene, req);
    if (req == kSceneQuit) {
      W32(kLoadingInProgress, 1);
      c->r[3] = 0;
      return;
    }
    uint32_t enter = hook(req, scene_hooks::kEnter);
    if (enter != 0) call(c, enter, kSceneTable + scene_hooks::kSize * req);
  }

  // Pre-update work.
  empty_function_e(c);
  const uint32_t g = kGameRecord;
  WF64(g + flow::game_record::kRunTime, RF64(g + flow::game_record::kRunTime) + double(dt));
  WF32(g + flow::game_record::kSceneTime, RF32(g + flow::game_record::kSceneTime) + dt);
  scenes::game_stats_add_time(c, dt);
  draw2d::screen_quads_reset(c, dt);
  if (R8(kEffectsOff) == 0) sys::empty_function_b(c);
  const uint32_t second_controller = video::kControllerRecords + video::controller_record::kSize;
  if (R8(kSecondPlayerSeen) == 0 && R32(second_controller + video::controller_record::kConnected))
    W8(kSecondPlayerSeen, 1);
  aim_input_update(c);

  uint32_t timing = kPhaseTiming + phase_timing::kSize * R32(kFrameParity);
  uint32_t t1 = hle_OSGetTick();
  W32(timing + phase_timing::kPreUpdate, ticks_to_ms(t1 - t0));

  cur = R32(flow::kCurrentScene);
  uint32_t update = hook(cur, scene_hooks::kUpdate);
  if (update != 0 && R8(kScenePaused) == 0) W32(req_word, call<uint32_t>(c, update, dt));
  uint32_t t2 = hle_OSGetTick();
  W32(timing + phase_timing::kUpdate, ticks_to_ms(t2 - t1));

  cur = R32(flow::kCurrentScene);
  uint32_t draw = hook(cur, scene_hooks::kDraw);
  if (draw != 0) call(c, draw);
  uint32_t t3 = hle_OSGetTick();
  W32(timing + phase_timing::kDraw, ticks_to_ms(t3 - t2));

  // Post-draw work.
  draw2d::overlay_list_draw(c, dt);
  draw2d::draw2d_flush(c, 0);
  if (R32(flow::kCurrentScene) != 4) {
    player_change_texts(c);
    draw2d::overlay2d_draw(c);
    counter_status_texts(c);
    effects::status_display_draw_overlay(c, dt);
  }
  play::screen_element_callback_run(c, dt);
  if (R8(kFadeRequest) != 0 && R8(kLoopFrameFlag) == 0) {
    // A full-screen black quad while a fade is requested and no loop frame ran.
    const uint32_t black = 0xFF000000;
    draw2d::screen_quad_add(c, black, black, RF32(kPlayStartA), RF32(kPlayStartA),
                            RF32(kFadeQuadWidth), RF32(kFadeQuadHeight));
  }
  free_frame_texture(c, flow::game_record::kTextureA);
  draw2d::draw2d_flush(c, 1);
  draw2d::overlay2d_draw_b(c);
  video::rumble_pattern_step(c, dt);
  free_frame_texture(c, flow::game_record::kTextureB);
  frame_stats_update(c);

  uint32_t t4 = hle_OSGetTick();
  W32(timing + phase_timing::kPostDraw, ticks_to_ms(t4 - t3));
  W32(timing + phase_timing::kTotal, ticks_to_ms(t4 - t0));
  c->r[3] = 1;
}

// Scene 2's game-loop task: on a job thread of its own it loads a selection's flow script and
// play session, waits for the starter's go, then plays a whole round frame by frame with the
// script's input, drawing the selection's caption, a label and (for one selection) the demo
// captions, and tears everything down again. Also scene 2's exit hook.
//
// The selection is a file_set_table record (row first, column second); the hand-over word is
// attract_task_state (game_loop_state), and the frame loop ends when attract_sequence_active
// (game_loop_stop_request) reads 1, the scene manager leaves scene 2, or the play ends.
#include "game/flow/game_loop_task.h"

#include "game/draw2d/ranking_board.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display_draw.h"
#include "game/effects/status_prompts.h"
#include "game/flow/attract.h"
#include "game/flow/demo_captions.h"
#include "game/flow/flow_setup.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/math/node_tree.h"
#include "game/play/player_actions.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_timeline.h"
#include "game/play/session_update.h"
#include "game/pools/named_resources.h"
#include "game/scenes/shared_resources.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/file_sets.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
constexpr uint32_t kSharedAttempts = 600;
constexpr uint32_t kAimCopySize = 2 * video::aim_record::kSize;

void print_text(Ctx* c, uint32_t colour, uint32_t text, float x, float y, float scale, float f4) {
  text::screen_printf(c, 4u, colour, 21u, text, x, y, scale, f4);
}

void wait_frame(Ctx* c) {
  sys::wait_idle_frames(c, 1);
  irq_check(c);
}

// game_shared_resources_update reads no argument; the game still loads r3 with the refresh flag
// (1 after the load, 0 every frame).
void shared_update(Ctx* c, uint32_t flag) {
  c->r[3] = flag;
  scenes::game_shared_resources_update.tail(c);
}

// Frame-local stack layout of the task.
constexpr uint32_t kLocName = 0;      // 16-byte flow-script name
constexpr uint32_t kLocS40 = 16;      // stopwatch of the session calls
constexpr uint32_t kLocS52 = 32;      // frame stopwatch
constexpr uint32_t kLocDt = 48;       // f32 frame time (its address goes to the hold-time call)
constexpr uint32_t kLocAim = 52;      // two floats: a player's aim position
constexpr uint32_t kLocAimCopy = 64;  // 64-byte copy of player_aim_records
constexpr uint32_t kLocSize = kLocAimCopy + kAimCopySize;
}  // namespace

// Exit hook of scene 2: the current attract screen's own exit, then what the enter hook set up.
GUEST_FN(8000F87C, 120, flow::scene2_exit) {
  uint32_t i = R8(kAttractScreenIndex);
  uint32_t exit_fn = R32(kAttractScreenTable + attract_screen::kSize * i + attract_screen::kExit);
  if (exit_fn) call(c, exit_fn);
  draw2d::texture_panel_destroy(c);
  uint32_t level = R8(kGameSettings + flow::game_settings::kVolumeOutside);
  sound::sound_set_master_volume(c, ((level * 255) >> 5) & 0xFF);
  flow_script_release(c);
}

// Job function, r3 = the two selector words. Leaves game_loop_state 0 on every way out.
GUEST_FN(8000F8F4, 1816, flow::game_loop_task) {
  GuestFrame fr(c, kLocSize);
  const uint32_t name = fr.at(kLocName), s40 = fr.at(kLocS40), s52 = fr.at(kLocS52);
  const uint32_t dt_addr = fr.at(kLocDt), aim = fr.at(kLocAim), copy = fr.at(kLocAimCopy);
  const uint32_t params = c->r[3];
  const int32_t first = RS32(params);
  const uint32_t second = R32(params + 4);
  const uint32_t captions =
      R8(kGameSettings + flow::game_settings::kAltText) == 0 ? kCaptionTable : kCaptionTableAlt;
  const uint32_t selection =
      sys::kFileSetTable + (uint32_t(first) * 3 + second) * sys::file_set_record::kSize;

  [&] {
    uint32_t state = R32(kAttractTaskState);
    if (state != kTaskIdle && state != kTaskStarted) {
      sys::debug_print_alt(c, kLoopStateMessage);
      return;
    }
    // The name is reached through two pointers; a null one counts as an empty name.
    bool named = false;
    if (first != 0 && first < 4 && second <= 2) {
      uint32_t ref = R32(selection + sys::file_set_record::kNames);
      uint32_t str = ref ? R32(ref) : 0;
      named = str && crt::strlen(c, str) != 0;
    }
    if (!named) {
      sys::debug_print(c, kLoopSelectionMessage, uint32_t(first), second);
      return;
    }
    W32(kAttractTaskState, kTaskLoading);
    crt::format_into_buffer(c, name, kLoopScriptNameFormat, uint32_t(first), second);
    if (int8_t(flow_script_load(c, name)) != 1) return;

    const uint8_t m = uint8_t(demo_captions_create(c, uint32_t(first) & 0xFF, second & 0xFF));
    flow_setup_table_fill(c, R32(kGameSettings + flow::game_settings::kLevelA));
    play::players_reset_for_game(c, m);
    sys::clock_now(c, s40);
    sys::clock_record_op(c, s40, s40, RF64(kLoopClockOffset));
    play::session_start(c, first, int32_t(second), 1u, s40);
    // named_resource_load_wait reads no argument; the game loads r3-r5 with 1, the session
    // stopwatch and 0.
    c->r[3] = 1;
    c->r[4] = s40;
    c->r[5] = 0;
    pools::named_resource_load_wait.tail(c);

    if (R8(scenes::kSharedResourcesEnabled)) {
      scenes::game_shared_resources_release(c);
      int8_t res;
      uint32_t attempts = 0;
      do {
        res = int8_t(
            scenes::game_shared_resources_load(c, selection + sys::file_set_record::kShared));
        wait_frame(c);
        ++attempts;
      } while (res == -1 && attempts < kSharedAttempts);
      if (res == 1) {
        sys::wait_idle_frames(c, 1);
        shared_update(c, 1);
      } else if (attempts == kSharedAttempts) {
        sys::debug_print_alt(c, kLoopSharedTimeout);
      }
    }

    W32(kAttractTaskState, kTaskReady);
    while (R32(kAttractTaskState) != kTaskShowing && R32(flow::kCurrentScene) == 2) wait_frame(c);
    W32(kAttractTaskState, kTaskRunning);
    sys::clock_now(c, s52);
    float t = K(kImgZero);
    uint32_t e = 0;
    const bool no_caption = first == 1 && second == 2;

    while ((e & 0xFF) == 0 && R32(flow::kCurrentScene) == 2 && R8(kAttractSequenceActive) != 1) {
      W8(kLoopFrameFlag, 1);
      float dt = float(sys::frame_timer_step(c, s52));
      t = t + dt;
      if (dt > K(kLoopMaxDt)) dt = K(kLoopMaxDt);
      WF32(dt_addr, dt);
      if (m) {
        demo_captions_step(c, dt_addr);
        dt = RF32(dt_addr);
      }
      uint32_t r = play::session_update(c, dt);
      if (m == 0 || dt != K(kImgZero)) text::popup_step(c, dt);
      if (R8(scenes::kSharedResourcesEnabled) && R32(kSharedResourcesBusy) == 0)
        shared_update(c, 0);
      sys::memcpy_flush(c, copy, video::kPlayerAimRecords, kAimCopySize);
      e |= flow_script_step(c);
      for (uint32_t i = 0; i < 2; ++i) {
        uint32_t a = video::aim(i);
        if (R32(a + video::aim_record::kRequest) == 1) play::player_hud_commit(c, i);
        uint32_t trigger = R32(a + video::aim_record::kTrigger);
        if (trigger == 0) {
          play::player_sounds_stop(c, i);
        } else {
          WF32(aim, float(RS32(a + video::aim_record::kX)));
          WF32(aim + 4, float(RS32(a + video::aim_record::kY)));
          play::player_actions_update(c, i, trigger & 0xFF, aim);
        }
      }
      if (r) e = 1;
      if (R8(scenes::kSharedResourcesEnabled) && R32(scenes::kSharedResourceRecord) != 0)
        math::node_transform_apply(c, R32(scenes::kSharedResourceRecord));
      for (uint32_t pair = 0; pair < 2; ++pair) {
        for (uint32_t k = 0; k < 2; ++k) {
          uint32_t table = R32(kInstanceTables + 8 * pair + 4 * k);
          sys::instance_table_release(c, table);
          sys::instance_table_transform(c, table);
        }
        if (pair == 0)
          effects::particle_effects_draw_first(c);
        else
          effects::particle_effects_draw_second(c);
      }
      play::session_return_zero(c);
      text::popup_draw(c);

      const float width = RF32(flow::kViewWidth), height = RF32(flow::kViewHeight);
      if (t < K(kLoopCaptionEnd) && !no_caption) {
        uint32_t x = 255;
        if (!(t < K(kLoopCaptionFadeStart))) {
          float left = K(kLoopCaptionEnd) - t;
          float p = left * K(kLoopCaptionFadeScale);
          x = crt::__cvt_fp2unsigned(c, double(p));
        }
        uint32_t colour = x * 0x01010000u;
        uint32_t line1 = captions + (uint32_t(first) * 3 + second) * kCaptionRecordSize;
        print_text(c, colour, line1, K(kLoopTextX) * width, K(kLoopCaption1Y) * height,
                   K(kLoopCaption1Scale), K(kImgZero));
        print_text(c, colour, line1 + kCaptionLineSize, K(kLoopTextX) * width,
                   K(kLoopCaption2Y) * height, K(kLoopCaption2Scale), K(kImgZero));
      }
      if (m) {
        message_sequence_draw(c);
        print_text(c, 0xFFFFFF00u, kLoopLabelMessage, K(kLoopTextX) * width,
                   K(kLoopLabelYMessage) * height, K(kLoopLabelScale), K(kImgZero));
      } else {
        print_text(c, 0xFFFFFFFFu, kLoopLabel, K(kLoopTextX) * width, K(kLoopTextX) * height,
                   K(kLoopLabelScale), K(kImgZero));
      }
      effects::status_display_draw(c);
      effects::status_display_set_mode(c, 0u, 0, 0, 0, 0);
      effects::status_display_set_mode(c, 1u, 0, 0, 0, 0);
      sys::memcpy_flush(c, video::kPlayerAimRecords, copy, kAimCopySize);
      wait_frame(c);
    }

    sys::clock_now(c, s40);
    sys::clock_record_op(c, s40, s40, RF64(kLoopClockOffset));
    flow_script_release(c);
    play::players_deactivate(c);
    W32(kAttractTaskState, kTaskEnding);
    play::session_reset(c, 1, s40);
    if (m) demo_captions_release(c);
  }();
  W32(kAttractTaskState, kTaskIdle);
}

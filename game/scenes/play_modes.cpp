// Play-mode steps: the two modes of the boot file that run the play scene without the scene
// manager, the direct stage start the stage-test mode uses, and the boot option parser that
// lies between them.
#include "game/scenes/play_modes.h"

#include "game/definitions/spawner.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_system.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/pools/session_hooks.h"
#include "game/scenes/boot_options.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/cpu.h"
#include "runtime/frames.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/gx/gx.h"

namespace {
namespace gr = flow::game_record;
namespace pr = play::player_record;
using namespace scenes;

// The stage-test mode's end: the modules reset, the textures released, the boot file told to
// go on, the closing cue, both players out.
void stage_test_end(Ctx* c) {
  effects::particle_system_reset(c);
  defs::spawner_stop(c);
  effects::particle_emitters_reset(c);
  pools::behaviour_system_reset(c);
  effects::mesh_props_reset(c);
  pools::spawn_pool_i_stop(c);
  effects::mesh_effect_reset(c);
  effects::impact_marks_reset(c);
  scenes::play_scene_exit(c);
  {
    GuestFrame fr(c, 256);
    crt::format_into_buffer(c, fr.at(0), kFmtStageTestBootLine);
    sys::boot_file_push_line(c, fr.at(0));
  }
  sound::sound_play_cue_c(c, kCueStageTestEnd);
  for (uint32_t i = 0; i < 2; ++i) W32(play::player(i) + pr::kState, 0);
  W8(kPlayDirectStage, 0);
  W8(kStageTestStarted, 0);
}

// Host side: "[stagetest] frame N: stage S starts", and "... ends (play scene answer 0xR)" when
// the play scene asks for another scene, N the frames handed over so far.
void log_stage_test(const char* what, int32_t stage, uint32_t answer) {
  const auto frame = static_cast<unsigned long long>(frames_produced());
  if (answer == 0)
    log_line("stagetest", "frame %llu: stage %d %s", frame, stage, what);
  else
    log_line("stagetest", "frame %llu: stage %d %s (play scene answer 0x%X)", frame, stage, what,
             answer);
}

void stage_test_frame(Ctx* c) {
  video::frame_begin(c);
  if (R8(flow::kResetRequest) == 0) {
    flow::empty_function_e(c);
    scenes::play_scene_draw(c);
    flow::frame_stats_update(c);
    draw2d::draw2d_flush(c, 1);
    draw2d::overlay2d_draw_b(c);
    for (uint32_t i = 0; i < 2; ++i) {
      if (video::controller_is_active(c, i) == 0) continue;
      const uint32_t aim = video::aim(i);
      video::player_cursor_draw(c, i, float(double(RS32(aim + video::aim_record::kX))),
                                float(double(RS32(aim + video::aim_record::kY))));
    }
    video::overlay_object_draw(c);
  }
  video::frame_end(c);
}
}  // namespace

// Runs the play scene; a reset request sets it up again first.
GUEST_FN(8002FCCC, 156, scenes::play_mode_step) {
  const float f = float(c->f[1][0]);
  if (R32(kPlayModeReset) == 0) {
    scenes::play_scene_update(c, f);
  } else {
    scenes::play_scene_setup(c);
    W32(kPlayModeReset, 0);
  }
  c->r[3] = 1;
}

GUEST_FN(8002FD68, 336, scenes::play_stage_start_direct) {
  const int32_t n = int32_t(c->r[3]);
  if (n < 1 || n > 10) {
    sys::debug_print(c, kTextStageDirectBad);
    return;
  }
  W32(flow::kGameRecord + gr::kCurrentStage, uint32_t(n));
  WF32(kPlayTimer, K(kImgPlayCl));
  W8(kStageRunning, 0xFF);
  sound::sound_table_op_b(c);
  {
    GuestFrame fr(c, 64);
    crt::format_into_buffer(c, fr.at(0), kFmtStageSoundFile, uint32_t(n));
    sound::sound_file_load(c, fr.at(0), kStageSoundSlot);
  }
  scenes::play_textures_preload(c);
  sound::sound_play_cue(c, kPlaySoundBank, kCueStageStart);
  for (uint32_t i = 0; i < 2; ++i) WF32(play::player(i) + pr::kHitTimer, K(kImgPlayHitTimer));
  W32(flow::kGameRecord + gr::kTextureA, R32(kPlayOverlayTexture));
  W32(kPlayState, 5);
  W8(kPlayDirectStage, 1);
}

// ---- Boot option parser
// The option line comes from the boot file: a line that does not fit the
// parser's buffer, a missing or malformed number and a number outside the table are logged and
// select nothing; a keyword other than the expected one is logged.
namespace {
// strlen bounded by n: n when no terminator lies in the first n bytes.
uint32_t bounded_length(uint32_t s, uint32_t n) {
  uint32_t len = 0;
  while (len < n && R8(s + len) != 0) ++len;
  return len;
}

// The number token: decimal digits with an optional sign, nothing else.
bool is_number(uint32_t s) {
  uint32_t i = (R8(s) == '+' || R8(s) == '-') ? 1 : 0;
  if (R8(s + i) == 0) return false;
  for (; R8(s + i) != 0; ++i)
    if (R8(s + i) < '0' || R8(s + i) > '9') return false;
  return true;
}
}  // namespace

namespace {
// The parse proper: the selected value, 0 for none.
uint32_t parse_option(Ctx* c, uint32_t text, uint32_t buffer) {
  if (text == 0) {
    log_line("boot", "option line missing: ignored");
    return 0;
  }
  if (bounded_length(text, kBootOptionBufferSize) >= kBootOptionBufferSize) {
    log_line("boot", "option line longer than %u characters: ignored", kBootOptionBufferSize - 1);
    return 0;
  }
  crt::strcpy(c, buffer, text);
  const uint32_t name = hle_strtok(buffer, kBootOptionDelimiters);
  // The keyword only feeds a check: an unknown one is logged and the number still selects.
  if (name == 0 || crt::strcmp(c, name, kBootOptionKeyword) != 0)
    log_line("boot", "unknown option name '%s'", name != 0 ? crt_read_str(name, 64).c_str() : "");
  const uint32_t number = hle_strtok(0, kBootOptionDelimiters);
  if (number == 0 || !is_number(number)) {
    log_line("boot", "option without a valid number: ignored");
    return 0;
  }
  const int32_t n = crt::string_to_long(c, number, 0u, 10);
  if (uint32_t(n) - 1u > uint32_t(boot_option_record::kCount - 1)) {
    log_line("boot", "option number %d outside 1-%d: ignored", n, boot_option_record::kCount);
    return 0;
  }
  return R32(kBootOptionTable + (uint32_t(n) - 1u) * boot_option_record::kSize +
             boot_option_record::kValue);
}
}  // namespace

GUEST_FN(8002FEB8, 236, scenes::boot_options_parse) {
  const uint32_t text = c->r[3];
  GuestFrame frame(c, kBootOptionBufferSize);
  W32(kBootOptionValue, 0);
  const uint32_t value = parse_option(c, text, frame.at(0));
  W32(kBootOptionValue, value);
  c->r[3] = value != 0 ? 1 : 0;
}

// First call: sets the play scene up with the players in (free of charge) and starts the stage
// of the boot file. Later calls run and draw one frame, and end the mode on the first frame
// the play scene asks for another scene.
GUEST_FN(8002FFA4, 1080, scenes::stage_test_mode_step) {
  const float f = float(c->f[1][0]);
  if (R8(kStageTestStarted) == 0) {
    scenes::play_scene_setup(c);
    gx::GXSetCullMode(c, 0);
    const uint32_t free_play = flow::kGameSettings + flow::game_settings::kFreePlay;
    W8(free_play, 1);
    play::player_start(c, 0);
    if (R32(video::kControllerRecords + video::controller_record::kSize) != 0)
      play::player_start(c, 1);
    W8(free_play, 0);
    scenes::play_stage_start_direct(c, RS32(kStageTestStage));
    log_stage_test("starts", RS32(kStageTestStage), 0);
    W8(kStageTestStarted, 1);
    c->r[3] = 1;
    return;
  }
  WF64(flow::kGameRecord + gr::kRunTime, RF64(flow::kGameRecord + gr::kRunTime) + double(f));
  WF32(flow::kGameRecord + gr::kSceneTime, sgl_add(RF32(flow::kGameRecord + gr::kSceneTime), f));
  scenes::game_stats_add_time(c, f);
  draw2d::screen_quads_reset(c, f);
  video::input_update(c);
  video::aim_input_update(c);
  const uint32_t r = uint32_t(scenes::play_scene_update(c, f));
  if ((r & 0xF) == 0) {
    stage_test_frame(c);
    c->r[3] = 1;
    return;
  }
  if (r & 6)
    sys::debug_print(c, kTextStageTestMiss);
  else if (r & 8)
    sys::debug_print(c, kTextStageTestQuit);
  else if (r & 9)
    sys::debug_print(c, kTextStageTestClear);
  else if (r & 0xA)
    sys::debug_print(c, kTextStageTestOther);
  else if (r & 0xC)
    sys::debug_print(c, kTextStageTestOtherB);
  log_stage_test("ends", RS32(kStageTestStage), r);
  stage_test_end(c);
  c->r[3] = 0;
}

// The main module's pointer-table accessor and two run-mode steps: the idle test (run mode 5)
// and the session test (run mode 8), which plays one session's play scene by itself.
#include "game/flow/main_module_modes.h"

#include "game/definitions/subdefs.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay_pass.h"
#include "game/draw2d/screen_lists.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_frame.h"
#include "game/play/player_start.h"
#include "game/play/session_start.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/shared_resources.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/debug_print.h"
#include "game/system/file_sets.h"
#include "game/system/resource_sets.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"

using namespace flow;

// r3 = entry number: entry n of the pointer table, 0 without a table or out of range. The word
// at +4 of the table bounds n.
GUEST_FN(8005C3B8, 56, flow::table_entry_get) {
  int32_t n = int32_t(c->r[3]);
  uint32_t t = R32(defs::kSubdefList);
  if (t == 0 || n < 0 || n >= RS32(t + defs::subdef_list::kCapacity)) {
    c->r[3] = 0;
    return;
  }
  c->r[3] = R32(R32(t + defs::subdef_list::kRecords) + 4 * uint32_t(n));
}

// f1 = frame time: accumulates it; r3 = 0 once the total is past the end time.
GUEST_FN(8005C3F0, 120, flow::idle_test_mode_step) {
  float total = RF32(kIdleTotal) + float(c->f[1][0]);
  WF32(kIdleTotal, total);
  if (total - RF32(kIdleMark) > RF32(kIdlePeriod)) {
    sys::debug_print(c, kIdleFormat, double(total));
    WF32(kIdleMark, total);
  }
  c->r[3] = total > RF32(kIdleEnd) ? 0 : 1;
}

// f1 = frame time: the first call sets the session up; every later call updates and draws the
// play scene, and ends the mode (r3 = 0, front end pushed as the next line) once the play
// scene reports an end in its low four bits.
GUEST_FN(8005C468, 812, flow::session_test_mode_step) {
  float dt = float(c->f[1][0]);
  const uint32_t g = kGameRecord;
  if (R8(kSessionModeReady) == 0) {
    int32_t a = RS32(kModeNumberA);
    int32_t b = RS32(kModeNumberB);
    scenes::play_scene_preload(c);
    W32(g + flow::game_record::kSelectorA, uint32_t(a));
    W32(g + flow::game_record::kSelectorB, uint32_t(b));
    // The game record goes in r3; the session code takes the selectors from it itself.
    c->r[3] = g;
    play::session_movie_start.tail(c);
    play::session_start(c, a, b, 0, 0u);
    scenes::play_scene_enter(c);
    gx::GXSetCullMode(c, 0);
    play::player_start(c, 0u);
    W8(kGameStarted, 1);
    W8(kSecondPlayerSeen, 0);
    // The selection's file-set record: three per first number. Beside its shared-set name the
    // call carries the table, the first number's offset, the started byte and 0 (not read).
    const uint32_t first = uint32_t(RS32(kModeNumberA)), second = uint32_t(RS32(kModeNumberB));
    const uint32_t first_offset = sys::file_set_record::kSize * 3 * first;
    const uint32_t record =
        sys::kFileSetTable + first_offset + sys::file_set_record::kSize * second;
    c->r[4] = sys::kFileSetTable;
    c->r[5] = first_offset;
    c->r[6] = kGameStarted;
    c->r[7] = 0;
    c->r[3] = record + sys::file_set_record::kShared;
    scenes::game_shared_resources_load.tail(c);
    W8(kSessionModeReady, 1);
    c->r[3] = 1;
    return;
  }

  WF64(g + flow::game_record::kRunTime, RF64(g + flow::game_record::kRunTime) + double(dt));
  WF32(g + flow::game_record::kSceneTime, RF32(g + flow::game_record::kSceneTime) + dt);
  draw2d::screen_quads_reset(c, dt);
  video::input_update(c);
  const uint32_t second_controller = video::kControllerRecords + video::controller_record::kSize;
  if (R8(kSecondPlayerSeen) == 0 && R32(second_controller + video::controller_record::kConnected))
    W8(kSecondPlayerSeen, 1);
  c->r[3] = 0;  // timed_overlay_update's argument (the aim input does not read it)
  video::aim_input_update.tail(c);
  uint32_t v = uint32_t(scenes::play_scene_update(c, dt));
  bool ends = (v & 0xF) != 0;
  if (v & 0x6)
    sys::debug_print(c, kSessionEndMiss);
  else if (v & 0x8)
    sys::debug_print(c, kSessionEndQuit);
  else if (v & 0x1)
    sys::debug_print(c, kSessionEndClear);

  video::frame_begin(c);
  scenes::play_scene_draw(c);
  player_change_texts(c);
  for (uint32_t i = 0; i < 2; ++i) {
    if (video::controller_is_active(c, i) == 0) continue;
    uint32_t aim = video::aim(i);
    float x = float(double(RS32(aim + video::aim_record::kX)));
    float y = float(double(RS32(aim + video::aim_record::kY)));
    video::player_cursor_draw(c, i, x, y);
  }
  draw2d::draw2d_flush(c, 1);
  draw2d::overlay2d_draw_b(c);
  video::frame_end(c);

  if (!ends) {
    c->r[3] = 1;
    return;
  }
  sound::sound_file_unload(c, 1u);
  GuestFrame fr(c, 128);
  uint32_t line = fr.at(0);
  crt::format_into_buffer(c, line, kFrontEndModeName);
  sys::boot_file_push_line(c, line);
  W8(kSessionModeReady, 0);
  c->r[3] = 0;
}

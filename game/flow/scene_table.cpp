// Boot-time settings, the scene table's installation and the screen modules' set-up.
// The game module runs on through scene_frame.cpp and view_setup.cpp (the per-frame scene
// routines, the settings defaults and the view), in consecutive address ranges.
#include "game/flow/scene_table.h"

#include "game/draw2d/overlay2d.h"
#include "game/effects/impact_marks.h"
#include "game/flow/attract.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/scene_frame.h"
#include "game/play/hud_layout.h"
#include "game/play/loadable_slots.h"
#include "game/play/player_routines.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/intro_scene.h"
#include "game/scenes/page_set_loader.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/scene_hooks.h"
#include "game/scenes/select_scene.h"
#include "game/scenes/session_end_scene.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/files.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/text/popups.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
// The installed hooks {enter, update, draw, exit} per scene; zero rows stay zero.
struct SceneRow {
  uint32_t scene, enter, update, draw, exit;
};
constexpr SceneRow kScenes[] = {
    {1, 0, boot_scene_update, 0, 0},
    {2, attract_scene_enter, attract_scene_update, attract_scene_draw, scene2_exit},
    {3, 0, scenes::session_end_scene_update, 0, 0},
    {4, scenes::select_scene_enter, scenes::select_scene_update, 0, scenes::select_scene_exit},
    {5, scenes::play_scene_enter, scenes::play_scene_update, scenes::play_scene_draw,
     scenes::play_scene_exit},
    {6, scenes::intro_scene_enter, scenes::scene6_update, 0, scenes::intro_scene_exit},
    {7, scenes::ranking_scene_enter, scenes::ranking_scene_update, 0, scenes::ranking_scene_exit},
    {8, scenes::scene8_enter, scenes::scene8_update, 0, scenes::scene8_exit},
    {9, scenes::scene9_enter, scenes::scene9_update, 0, scenes::scene9_exit},
    {10, scenes::scene10_enter, scenes::scene10_update, 0, scenes::scene10_exit},
    {12, scenes::scene12_enter, scenes::scene12_update, 0, 0},
};
}  // namespace

// Start-up defaults: the settings and the graphics start-up sizes. r3 = 1.
GUEST_FN(80023074, 136, flow::boot_settings_init) {
  game_settings_defaults(c);
  const uint32_t g = flow::kGraphicsConfig;
  W32(g + graphics_config::kSizeA, 0x8000);
  W32(g + graphics_config::kSizeB, 0x2000);
  W32(g + graphics_config::kSizeC, 0x2000);
  W32(g + graphics_config::kWidth, 640);
  W32(g + graphics_config::kHeight, 480);
  W8(kBootSettingsCopy, R8(kGameSettings + flow::game_settings::kBootByte));
  c->r[3] = 1;
}

// Installs every scene's hooks and resets the shared records for a new run; scene 1 becomes
// current without an enter hook. r3 = 1.
GUEST_FN(800230FC, 984, flow::scene_table_install) {
  game_settings_defaults(c);
  pools::name_records_reset(c);
  scenes::game_records_clear(c);
  crt::memset(c, kSceneTable, 0, kSceneCount * scene_hooks::kSize);
  for (const SceneRow& s : kScenes) {
    uint32_t e = kSceneTable + scene_hooks::kSize * s.scene;
    W32(e + scene_hooks::kEnter, s.enter);
    W32(e + scene_hooks::kUpdate, s.update);
    W32(e + scene_hooks::kDraw, s.draw);
    W32(e + scene_hooks::kExit, s.exit);
  }
  W8(kTimedOverlayReady, uint8_t(video::aim_input_init(c)));
  W32(flow::kCurrentScene, 1);
  sys::utility_state_clear(c);
  text::popup_table_init(c);
  play::players_boot_init(c);
  sound::sound_bank_load(c, kMainSoundBank);
  const uint8_t flags[4] = {1, 1, 0, 1};
  for (uint32_t i = 0; i < 4; ++i)
    W32(kInstanceTables + 4 * i, sys::instance_table_create(c, flags[i]));
  const uint32_t r = kGameRecord;
  mem_fill(r, 0, flow::game_record::kCleared);
  W32(r + flow::game_record::kSelectorA, 0xFFFFFFFF);
  W32(r + flow::game_record::kSelectorB, 0xFFFFFFFF);
  W8(r + flow::game_record::kExitReport, 0);
  sys::clock_now(c, r + flow::game_record::kFrameStopwatch);
  W8(r + flow::game_record::kStatusHold, 0);
  W8(r + flow::game_record::kScene12Done, 0);
  W32(r + flow::game_record::kTextureA, 0);
  W32(r + flow::game_record::kTextureB, 0);
  W32(r + flow::game_record::kFloorHeight, R32(kFloorHeightStart));
  play::session_init(c);
  c->r[3] = 1;
}

// Boot-time set-up of the screen-side modules; r3 = the last set-up's result.
GUEST_FN(800234D4, 64, flow::screen_modules_init) {
  draw2d::overlay_list_init(c);
  play::hud_layout_load(c, kHudLayoutFile);
  scenes::screen_data_alloc(c);
  play::loadable_slots_init(c);
  play::screen_elements_init(c);
  c->r[3] = uint32_t(effects::impact_marks_init(c));
}

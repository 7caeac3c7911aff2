/*
 * Runs three start-up routines (scene table installation, boot settings, screen module set-up)
 * against guest memory and checks what they leave there. Tests seed memory with recognisable
 * values where a missed or stray write has to show, call the routine with the guest context, then
 * read words and bytes back. Callees are replaced by fakes that record calls and arguments, so the
 * order of calls can be compared with an expected list. The settings defaults stay real except
 * where one test replaces them halfway through.
 */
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
#include "tests/game/flow/flow_fakes.h"

namespace {
namespace gr = flow::game_record;
namespace gs = flow::game_settings;
namespace gc = flow::graphics_config;

// The second argument is a byte offset inside the scene's record, such as kEnter, and is added
// unscaled; only the scene number is multiplied by the record size.
uint32_t hook_word(uint32_t scene, uint32_t which) {
  return R32(flow::kSceneTable + flow::scene_hooks::kSize * scene + which);
}

class SceneTableTest : public GuestTest {
 protected:
  FakeSet n{pools::name_records_reset,
            scenes::game_records_clear,
            sys::utility_state_clear,
            play::players_boot_init,
            text::popup_table_init,
            sound::sound_bank_load,
            sys::clock_now,
            play::session_init};
  // Results travel in guest register r3. The installation test expects kTimedOverlayReady to read
  // 1 with this answer in place.
  Fake timed{video::aim_input_init, [](Ctx* t) { t->r[3] = 1; }};
  uint32_t next_table = 0x80500000;
  // Hands out a different address per call, 0x100 apart, so a table stored in the wrong slot is
  // noticed. The first call gets 0x80500000 and the fourth 0x80500300.
  Fake tables{sys::instance_table_create, [this](Ctx* t) {
                t->r[3] = next_table;
                next_table += 0x100;
              }};
};

// The scene table as the scene manager's documentation and each scene's own module give it:
// {enter, update, draw, exit} per scene, 0 where a scene has no such hook.
struct SceneHooks {
  // The rows below are filled by position, so reordering these fields would silently change what
  // each row means.
  uint32_t enter, update, draw, exit;
};
// The row index is the scene number. The check loop runs to kSceneCount, so a change in that count
// needs a matching change in the rows here.
const SceneHooks kWant[13] = {
    /* 0, never entered */ {0, 0, 0, 0},
    /* 1, boot */ {0, flow::boot_scene_update, 0, 0},
    /* 2, attract */
    {flow::attract_scene_enter, flow::attract_scene_update, flow::attract_scene_draw,
     flow::scene2_exit},
    /* 3, session end */ {0, scenes::session_end_scene_update, 0, 0},
    /* 4, selection */
    {scenes::select_scene_enter, scenes::select_scene_update, 0, scenes::select_scene_exit},
    /* 5, play */
    {scenes::play_scene_enter, scenes::play_scene_update, scenes::play_scene_draw,
     scenes::play_scene_exit},
    /* 6, intro */ {scenes::intro_scene_enter, scenes::scene6_update, 0, scenes::intro_scene_exit},
    /* 7, ranking */
    {scenes::ranking_scene_enter, scenes::ranking_scene_update, 0, scenes::ranking_scene_exit},
    /* 8 */ {scenes::scene8_enter, scenes::scene8_update, 0, scenes::scene8_exit},
    /* 9 */ {scenes::scene9_enter, scenes::scene9_update, 0, scenes::scene9_exit},
    /* 10 */ {scenes::scene10_enter, scenes::scene10_update, 0, scenes::scene10_exit},
    /* 11, quit */ {0, 0, 0, 0},
    /* 12 */ {scenes::scene12_enter, scenes::scene12_update, 0, 0},
};

TEST_F(SceneTableTest, InstallationFillsTheTableExactly) {
  // With every byte preset to 0xEE, a hook the installer skips reads 0xEEEEEEEE. The zeros
  // expected for absent hooks therefore have to be written, not just left over.
  put_bytes(flow::kSceneTable,
            std::vector<uint8_t>(flow::kSceneCount * flow::scene_hooks::kSize, 0xEE));
  EXPECT_EQ(flow::scene_table_install(&c), 1u);
  namespace sh = flow::scene_hooks;
  for (uint32_t s = 0; s < flow::kSceneCount; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(hook_word(s, sh::kEnter), kWant[s].enter);
    EXPECT_EQ(hook_word(s, sh::kUpdate), kWant[s].update);
    EXPECT_EQ(hook_word(s, sh::kDraw), kWant[s].draw);
    EXPECT_EQ(hook_word(s, sh::kExit), kWant[s].exit);
  }
  EXPECT_EQ(R32(flow::kCurrentScene), 1u);
  EXPECT_EQ(R8(flow::kTimedOverlayReady), 1u);
}

TEST_F(SceneTableTest, InstallationOrderAndSharedRecords) {
  // The nonzero fill makes the zero checks further down meaningful: a field that is not cleared
  // would read 0x5A5A5A5A.
  put_bytes(flow::kGameRecord, std::vector<uint8_t>(100, 0x5A));
  put_f32(flow::kFloorHeightStart, 0.125f);
  flow::scene_table_install(&c);
  // The settings defaults are in the filter but not in the expected list, because this fixture
  // does not fake them; their effect is checked through memory at the end.
  EXPECT_EQ(
      calls_among({flow::game_settings_defaults, pools::name_records_reset,
                   scenes::game_records_clear, video::aim_input_init, sys::utility_state_clear,
                   text::popup_table_init, play::players_boot_init, sound::sound_bank_load,
                   sys::instance_table_create, sys::clock_now, play::session_init}),
      (std::vector<uint32_t>{pools::name_records_reset, scenes::game_records_clear,
                             video::aim_input_init, sys::utility_state_clear,
                             text::popup_table_init, play::players_boot_init,
                             sound::sound_bank_load, sys::instance_table_create,
                             sys::instance_table_create, sys::instance_table_create,
                             sys::instance_table_create, sys::clock_now, play::session_init}));
  EXPECT_EQ(n[sound::sound_bank_load].call(0).arg(0), flow::kMainSoundBank);
  std::vector<uint32_t> flags;
  for (const FakeCall& k : tables.calls()) flags.push_back(k.arg(0));
  // The third table is created with 0 as its first argument, the other three with 1.
  EXPECT_EQ(flags, (std::vector<uint32_t>{1, 1, 0, 1}));
  // The slots are consecutive 4-byte words filled in call order; slot 2, for example, holds
  // 0x80500200.
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(R32(flow::kInstanceTables + 4 * i), 0x80500000 + 0x100 * i);
  // The clock gets the address of a field in the game record. Its fake writes nothing there, which
  // is why that field is still expected to be 0 below.
  EXPECT_EQ(n[sys::clock_now].call(0).arg(0), flow::kGameRecord + gr::kFrameStopwatch);
  const uint32_t g = flow::kGameRecord;
  EXPECT_EQ(int32_t(R32(g + gr::kSelectorA)), -1);
  EXPECT_EQ(int32_t(R32(g + gr::kSelectorB)), -1);
  EXPECT_EQ(RF32(g + gr::kFloorHeight), 0.125f);
  for (uint32_t off : {gr::kRunTime, gr::kFrameStopwatch, gr::kTextureA, gr::kTextureB,
                       gr::kSkipUnlocked, gr::kSceneTime, gr::kCounter, 0x60u})
    EXPECT_EQ(R32(g + off), 0u) << off;
  // The OR is 0 only if all three bytes are 0, though a failure does not tell which one was set.
  EXPECT_EQ(R8(g + gr::kStatusHold) | R8(g + gr::kScene12Done) | R8(g + gr::kExitReport), 0u);
  // The defaults ran (the real function): +0x24 and +0x28 hold 3 and 4.
  EXPECT_EQ(R32(flow::kGameSettings + gs::kLevelA), 3u);
  EXPECT_EQ(R32(flow::kGameSettings + gs::kLevelB), 4u);
}

using BootSettingsTest = GuestTest;

TEST_F(BootSettingsTest, GraphicsStartUpValuesAndTheBootByte) {
  const uint32_t g = flow::kGraphicsConfig;
  // These two values are presets that must survive the call, showing that the routine leaves both
  // fields alone.
  put_u32(g + gc::kFlags, 0x77);
  put_u32(g + gc::kTextureArg, 0x99);
  EXPECT_EQ(flow::boot_settings_init(&c), 1u);
  EXPECT_EQ(R32(g + gc::kSizeA), 0x8000u);
  EXPECT_EQ(R32(g + gc::kSizeB), 0x2000u);
  EXPECT_EQ(R32(g + gc::kSizeC), 0x2000u);
  EXPECT_EQ(R32(g + gc::kWidth), 640u);
  EXPECT_EQ(R32(g + gc::kHeight), 480u);
  EXPECT_EQ(R32(g + gc::kFlags), 0x77u);
  EXPECT_EQ(R32(g + gc::kTextureArg), 0x99u);
  EXPECT_EQ(R8(flow::kBootSettingsCopy), 0u);
  EXPECT_EQ(R8(flow::kGameSettings + gs::kFirst), 10u) << "the defaults were written first";

  // Created only now, so that the first call above ran the real defaults. The fake puts 7 in the
  // boot byte during the second call; finding 7 in the copy shows that the byte is read after the
  // defaults have run, not before.
  Fake defaults(flow::game_settings_defaults,
                [](Ctx*) { W8(flow::kGameSettings + gs::kBootByte, 7); });
  flow::boot_settings_init(&c);
  EXPECT_EQ(R8(flow::kBootSettingsCopy), 7u);
}

using ScreenModulesTest = GuestTest;

TEST_F(ScreenModulesTest, CallsTheSetUpsInOrderAndReturnsTheLastResult) {
  FakeSet n{draw2d::overlay_list_init, play::hud_layout_load, scenes::screen_data_alloc,
            play::loadable_slots_init, play::screen_elements_init};
  // Kept apart from the set because it needs a chosen result. 0x55 cannot be mistaken for a plain
  // success value of 1, so seeing it returned shows that the last set-up's result is passed
  // through.
  Fake marks(effects::impact_marks_init);
  marks.returns(0x55);
  EXPECT_EQ(flow::screen_modules_init(&c), 0x55u);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{draw2d::overlay_list_init, play::hud_layout_load,
                                   scenes::screen_data_alloc, play::loadable_slots_init,
                                   play::screen_elements_init, effects::impact_marks_init}));
  EXPECT_EQ(n[play::hud_layout_load].call(0).arg(0), flow::kHudLayoutFile);
}
}  // namespace

// The declarations of the modules whose bodies have not landed yet: every function lies in the
// game's own code, the functions of one module header ascend by address, no two declarations share
// an address, globals lie in the game's static data, and record fields lie inside their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "game/definitions/named_data_objects.h"
#include "game/definitions/results_grades.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/status_display.h"
#include "game/effects/status_display_draw.h"
#include "game/effects/status_popup.h"
#include "game/effects/status_prompts.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/pause_overlay.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/mesh/mesh_draw.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/play/awards.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/play/loadable_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_hits.h"
#include "game/play/player_hud.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_timeline.h"
#include "game/play/session_update.h"
#include "game/pools/bonus_graders.h"
#include "game/pools/named_resources.h"
#include "game/scenes/boot_options.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/intro_scene.h"
#include "game/scenes/page_set.h"
#include "game/scenes/page_set_loader.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/ranking_update.h"
#include "game/scenes/scene_hooks.h"
#include "game/scenes/select_scene.h"
#include "game/scenes/session_end_scene.h"
#include "game/scenes/shared_resources.h"
#include "game/scenes/stage_list.h"
#include "game/sound/sound_facade.h"
#include "game/text/bitmap_text.h"
#include "game/text/loading_screen.h"
#include "game/text/popups.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_names.h"
#include "game/video/movie_quad_draw.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "game/video/video_setup.h"
#include "runtime/boot_globals.h"

namespace {
// The game's own code lies between the low-memory globals and the console libraries, its static
// data above the code and below the arena that the heaps take.
constexpr uint32_t kGameCodeEnd = 0x800B8000u;
// Both ranges are half open: the begin address belongs to the range and the end address does not.
// The gap from 0x800B8000 to 0x80180000 belongs to neither, so an address there fails whichever
// list it stands in.
constexpr uint32_t kStaticDataBegin = 0x80180000u, kStaticDataEnd = 0x80400000u;

// One row of the function list: a header and the guest addresses it declares. The name serves the
// failure messages alone; nothing opens the header, so a row has to be kept in step with it by
// hand.
struct ModuleDecls {
  const char* header;
  // Neighbours in this vector are compared, so a function inserted at the wrong place fails even
  // when its address is right.
  std::vector<uint32_t> functions;  // in the header's order
};

// Builds the table on the first call and hands out a reference to the same object from then on. A
// function-local static lives until the program ends, so the loops below may keep references to
// its rows and need no copy.
const std::vector<ModuleDecls>& modules() {
  // A new declaration goes into its header's row at the place its address gives it, lowest first.
  // The checks see just the addresses written here: a function that is declared but not listed
  // passes unnoticed. The rows themselves may stand in any order, since order is compared within a
  // row and not across two.
  static const std::vector<ModuleDecls> all = {
      {"bitmap_text.h", {text::font_select.addr, text::text_free.addr, text::text_alloc.addr}},
      {"loading_screen.h",
       {text::text_test_mode_step.addr, text::fonts_init.addr, text::text_layout_string.addr,
        text::loading_screen_set_value.addr, text::loading_screen_draw.addr,
        text::loading_screen_draw_quads.addr}},
      {"popups.h", {text::popup_table_init.addr, text::popup_step.addr, text::popup_draw.addr}},
      {"screen_text.h",
       {text::screen_text_init.addr, text::screen_text_clear.addr, text::screen_printf_b.addr,
        text::screen_printf.addr, text::screen_font_get_a.addr, text::screen_font_get_b.addr,
        text::screen_font_get_c.addr, text::screen_text_width.addr}},
      {"screen_text_draw.h", {text::screen_text_draw.addr}},
      {"aim_input.h", {video::aim_input_init.addr, video::aim_input_update.addr}},
      {"cursors.h",
       {video::player_cursors_load_textures.addr, video::overlay_object_load_texture.addr,
        video::player_activity_stamp.addr, video::overlay_object_draw.addr,
        video::player_cursor_draw.addr}},
      {"frame.h",
       {video::frame_begin.addr, video::frame_end.addr, video::video_frame_count_next.addr,
        video::video_frame_count.addr}},
      {"home_menu.h", {video::home_menu_setup.addr, video::home_menu_run.addr}},
      {"movie_frame_textures.h", {video::assert_fail.addr}},
      {"movie_frames.h", {video::buffer_free_checked.addr, video::movie_prepare_draw.addr}},
      {"movie_manager.h",
       {video::movie_evict_idle.addr, video::movie_set_frame.addr, video::movie_stop.addr}},
      {"movie_names.h",
       {video::movie_accessor_a.addr, video::movie_accessor_b.addr,
        video::movie_object_set_frame.addr, video::movie_frame_count.addr,
        video::movie_accessor_c.addr, video::movie_layer_init.addr}},
      {"movie_quad_draw.h", {video::movie_quad3d_draw_b.addr}},
      {"remote_input.h",
       {video::controller_is_active.addr, video::gc_pad_read.addr,
        video::remote_pointer_update.addr, video::input_init.addr, video::input_update.addr,
        video::input_test_step.addr}},
      {"rumble.h",
       {video::remote_rumble_set.addr, video::remote_rumble_update.addr,
        video::remote_rumble_stop.addr, video::remote_rumble_stop_b.addr,
        video::rumble_pattern_step.addr}},
      {"video_setup.h",
       {video::video_render_mode_select.addr, video::video_framebuffers_alloc.addr,
        video::video_gx_init.addr, video::video_vi_init.addr}},
      {"sound_facade.h",
       {sound::sound_init.addr, sound::sound_bank_load.addr, sound::sound_play_cue.addr,
        sound::sound_set_master_volume.addr, sound::sound_play_cue_c.addr,
        sound::sound_pause_all.addr, sound::sound_resume_all.addr, sound::sound_table_op_b.addr,
        sound::sound_file_load.addr, sound::sound_file_unload.addr}},
      {"mesh_draw.h", {mesh::mesh_draw_with_matrix.addr}},
      {"mesh_objects.h", {mesh::mesh_destroy.addr, mesh::mesh_material_free.addr}},
      {"mesh_tables.h", {mesh::mesh_layer_init.addr}},
      {"boot_options.h", {scenes::boot_options_parse.addr}},
      {"game_stats.h", {scenes::game_records_clear.addr, scenes::game_stats_summarise.addr}},
      {"intro_scene.h",
       {scenes::intro_scene_enter.addr, scenes::scene6_update.addr, scenes::intro_scene_exit.addr}},
      {"page_set.h", {scenes::tpl_file_load.addr}},
      {"page_set_loader.h", {scenes::screen_data_alloc.addr}},
      {"play_modes.h",
       {scenes::play_scene_preload.addr, scenes::play_scene_exit.addr, scenes::play_mode_step.addr,
        scenes::stage_test_mode_step.addr}},
      {"play_scene_hooks.h", {scenes::play_scene_enter.addr, scenes::play_scene_draw.addr}},
      {"play_scene_update.h", {scenes::play_scene_update.addr}},
      {"ranking_scene.h",
       {scenes::ranking_scene_enter.addr, scenes::ranking_scene_exit.addr,
        scenes::ranking_scene_update.addr}},
      {"scene_hooks.h",
       {scenes::scene9_enter.addr, scenes::scene9_update.addr, scenes::scene9_exit.addr,
        scenes::scene12_enter.addr, scenes::scene12_update.addr, scenes::scene8_enter.addr,
        scenes::scene8_update.addr, scenes::scene8_exit.addr, scenes::scene10_enter.addr,
        scenes::scene10_update.addr, scenes::scene10_exit.addr}},
      {"select_scene.h",
       {scenes::game_record_set_mode.addr, scenes::select_scene_enter.addr,
        scenes::select_scene_exit.addr, scenes::select_scene_update.addr}},
      {"session_end_scene.h", {scenes::session_end_scene_update.addr}},
      {"shared_resources.h",
       {scenes::game_shared_resources_load.addr, scenes::game_shared_resources_update.addr,
        scenes::game_shared_resources_release.addr}},
      {"stage_list.h", {scenes::stage_count_available.addr}},
      {"awards.h", {play::player_award_bonus.addr}},
      {"hud_layout.h", {play::hud_layout_load.addr}},
      {"hud_slots.h", {play::hud_trigger.addr}},
      {"loadable_slots.h", {play::loadable_slots_init.addr}},
      {"player_actions.h", {play::player_sounds_stop.addr, play::player_actions_update.addr}},
      {"player_hud.h", {play::player_hud_commit.addr}},
      {"player_start.h", {play::player_start.addr, play::player_start_alt.addr}},
      {"players.h",
       {play::players_boot_init.addr, play::players_reset_for_game.addr,
        play::players_deactivate.addr}},
      {"screen_elements.h",
       {play::screen_elements_init.addr, play::screen_element_callback_run.addr}},
      {"session.h", {play::session_init.addr, play::session_reset.addr}},
      {"session_start.h", {play::session_movie_start.addr, play::session_start.addr}},
      {"session_timeline.h", {play::session_return_zero.addr}},
      {"session_update.h", {play::session_update.addr}},
      {"named_resources.h", {pools::named_resource_load_wait.addr}},
      {"effect_hooks.h",
       {effects::particle_effects_draw_first.addr, effects::particle_effects_draw_second.addr}},
      {"impact_marks.h", {effects::impact_marks_init.addr}},
      {"status_display_draw.h", {effects::status_display_draw.addr}},
      {"status_popup.h",
       {effects::status_display_draw_overlay.addr, effects::status_display_randomize.addr}},
      {"status_prompts.h", {effects::status_display_set_mode.addr}},
      {"frontend_screen_step.h", {frontend::frontend_save_screen_step.addr}},
      {"language_texts.h",
       {frontend::menu_items_layout.addr, frontend::menu_items_refresh.addr,
        frontend::menu_language_texts.addr, frontend::language_index_get.addr,
        frontend::language_test_mode_step.addr, frontend::frontend_texture_load.addr,
        frontend::frontend_text_setup.addr}},
      {"menu_build.h", {frontend::menu_build_from_definition.addr}},
      {"menu_screen_step.h", {frontend::menu_screen_step.addr}},
      {"pause_overlay.h",
       {frontend::pause_overlay_run.addr, frontend::pause_overlay_draw.addr,
        frontend::pause_choice_apply.addr, frontend::pause_overlay_loop.addr}},
      {"save_block.h",
       {frontend::save_block_collect_records.addr, frontend::save_block_records_check.addr}},
      {"save_messages.h",
       {frontend::load_screen_test_step.addr, frontend::save_screen_test_step.addr}},
      {"selection_step.h",
       {frontend::menu_pointer_step.addr, frontend::menu_select_step.addr,
        frontend::menu_screen_reset.addr}},
  };
  return all;
}

// The addresses of static data as one flat list, since no order is asked of them. An entry is a
// start address without a length, so a table that began just below the end of the static data and
// ran past it would still pass.
const std::vector<uint32_t>& globals() {
  static const std::vector<uint32_t> all = {
      text::kLoadingScreenPtr,
      video::kPlayerAimRecords,
      video::kViewOffsetY,
      video::kViewOffsetX,
      video::kViewHeight,
      video::kViewWidth,
      video::kVideoFrameCounter,
      video::kHomeMenuObjectPtr,
      video::kHomeMenuActive,
      video::kHomeMenuAllowed,
      video::kMovieSlots,
      video::kMovieEvictFrame,
      video::kGcPadRecords,
      video::kControllerRecords,
      video::kRemoteLowBatteryFlags,
      video::kPointerLevels,
      video::kRenderModeCopy,
      video::kRenderModePtr,
      defs::kNamedDataObjectMore,
      defs::kGradeColourTable,
      defs::kSubdefList,
      scenes::kPlayState,
      scenes::kRankingSkipFlag,
      scenes::kSharedResourcesEnabled,
      scenes::kSharedResourceRecord,
      play::kNoDamageMode,
      play::kStartLives,
      play::kStartRampSetting,
      play::kPlayerTable,
      play::kSessionState,
      pools::kBonusCriteriaTable,
      effects::kStatusDisplayRecord,
      effects::kStatusDisplayTexture,
      frontend::kPendingStart,
      frontend::kMenuScreenTable,
      frontend::kScreenParamA,
      frontend::kScreenParamB,
      frontend::kWidgetDeferredLoads,
  };
  return all;
}

// Checks the rows against the code range and against their own order. The range runs from
// boot::kLowMemEnd up to but not including 0x800B8000, and an address must be a multiple of four,
// so 0x800B7FFC is the highest one that passes. EXPECT lets the loop run on after a failure, and
// the header name with the index tells which entry it was.
TEST(FutureModuleDeclarations, FunctionsLieInTheGameCodeAndAscendWithinTheirHeader) {
  for (const ModuleDecls& m : modules()) {
    // An empty row would pass the loop below without a single check, so it is an error of its own.
    // ASSERT leaves the whole test here, and the headers after this one are not looked at in that
    // run.
    ASSERT_FALSE(m.functions.empty()) << m.header;
    for (size_t i = 0; i < m.functions.size(); ++i) {
      uint32_t a = m.functions[i];
      EXPECT_GE(a, boot::kLowMemEnd) << m.header << " #" << i;
      EXPECT_LT(a, kGameCodeEnd) << m.header << " #" << i;
      // PowerPC instructions are four bytes wide and lie on four-byte boundaries, so an address
      // such as 0x80012346 cannot be the start of a function.
      EXPECT_EQ(a % 4, 0u) << m.header << " #" << i << ": not an instruction address";
      // The first entry has no neighbour before it; without this test i - 1 would wrap round to
      // the largest size_t and index far outside the vector.
      if (i > 0) {
        EXPECT_LT(m.functions[i - 1], a) << m.header << " #" << i << ": out of order";
      }
    }
  }
}

// Counts how often an address turns up over both lists together. The range tests already keep code
// and data apart, so a clash that shows up only here is one between two headers or between two
// globals, where two names would stand for the same place.
TEST(FutureModuleDeclarations, NoTwoDeclarationsShareAnAddress) {
  // The map is ordered by address, so several clashes are reported from the lowest up. operator[]
  // starts a new key at zero, which makes the count 1 after the first sighting and 2 after a
  // repeat.
  std::map<uint32_t, int> seen;
  for (const ModuleDecls& m : modules())
    for (uint32_t a : m.functions) ++seen[a];
  for (uint32_t a : globals()) ++seen[a];
  // Anything but 1 is a shared address. std::hex acts on the message stream, so the address
  // appears in hexadecimal; the names behind it have to be looked up from there.
  for (const auto& [a, n] : seen) EXPECT_EQ(n, 1) << std::hex << a;
}

// A global has to start at 0x80180000 or above and below 0x80400000. Unlike the functions it may
// have any alignment, so a one-byte flag at an odd address is accepted.
TEST(FutureModuleDeclarations, GlobalsLieInTheStaticData) {
  for (uint32_t a : globals()) {
    EXPECT_GE(a, kStaticDataBegin) << std::hex << a;
    EXPECT_LT(a, kStaticDataEnd) << std::hex << a;
  }
}

// Guards the record layouts: the bytes of a field, from its offset over its width, must end within
// the record. A field that ends exactly at the record's end is allowed, so a four-byte field in a
// record of 56 bytes may start at 52 at the latest.
TEST(FutureModuleDeclarations, RecordFieldsLieInsideTheirRecords) {
  struct Field {
    const char* name;
    // All three are in bytes. record_size may be the record's kSize or a nearer limit: the item
    // slots are 30 words, 4 x 30 = 120 bytes, and have to end by the offset of kSelectedItem, so a
    // slot too many would show as an overlap with that field.
    uint32_t offset, width, record_size;
  } fields[] = {
      {"aim_record::kRequestB", video::aim_record::kRequestB, 4, video::aim_record::kSize},
      {"controller_record::kShaken", video::controller_record::kShaken, 4,
       video::controller_record::kSize},
      {"gc_pad_record::kReleased", video::gc_pad_record::kReleased, 2, video::gc_pad_record::kSize},
      {"movie_object::kWantedFrame", video::movie_object::kWantedFrame, 4,
       video::movie_object::kSize},
      {"movie_quad::kFrame", video::movie_quad::kFrame, 4, 56},
      {"player_record::kResultKept", play::player_record::kResultKept, play::player_result::kSize,
       play::player_record::kResultKept + play::player_result::kSize},
      {"player_record::kStats", play::player_record::kStats, 130, play::player_record::kSize},
      {"player_result::kScore", play::player_result::kScore, 4, play::player_result::kSize},
      {"menu_screen_record::kPressTime", frontend::menu_screen_record::kPressTime, 4,
       frontend::menu_screen_record::kSize},
      {"menu_screen_record::kItemSlots", frontend::menu_screen_record::kItemSlots, 4 * 30,
       frontend::menu_screen_record::kSelectedItem},
      {"bonus_criterion::kQuadColourB", pools::bonus_criterion::kQuadColourB, 4,
       pools::bonus_criterion::kSize},
      {"deferred_load::kName", frontend::deferred_load::kName, 64, frontend::deferred_load::kSize},
      {"subdef_list::kNames", defs::subdef_list::kNames, 4, 16},
  };
  for (const Field& f : fields) EXPECT_LE(f.offset + f.width, f.record_size) << f.name;
  // The three result blocks of a player record follow each other.
  EXPECT_EQ(play::player_record::kResultGame - play::player_record::kResult,
            play::player_result::kSize);
  // Together with the check above this puts the blocks at kResult, kResult + kSize and kResult + 2
  // x kSize, so code may step from one to the next by the size of a block. A field added to the
  // result record moves the second and third block and needs their offsets changed too.
  EXPECT_EQ(play::player_record::kResultKept - play::player_record::kResultGame,
            play::player_result::kSize);
  // Two player records end where the status display record begins.
  EXPECT_EQ(play::kPlayerTable + 2 * play::player_record::kSize, effects::kStatusDisplayRecord);
}

// The scene table and the boot-file mode table hold hooks of one shape each.
template <class H>
constexpr bool kUpdateHook = std::is_same_v<typename H::Result, int32_t>&&
    std::is_same_v<typename H::Params, std::tuple<float>>;
// A plain hook takes nothing and returns nothing: its Result is void and its Params the empty
// tuple. The counterpart above wants int32_t and a single float. std::is_same_v accepts exact
// types alone, so a hook that returned uint32_t or took a double would not count as either kind.
template <class H>
constexpr bool kPlainHook =
    std::is_void_v<typename H::Result>&& std::is_same_v<typename H::Params, std::tuple<>>;
// These are checked while compiling, so a hook whose signature drifts stops the build before a
// test can run. The hooks are objects, hence decltype to get at the type that carries Result and
// Params. The conditions form one conjunction: a single hook of another shape fails the whole
// assertion.
static_assert(kUpdateHook<decltype(scenes::scene9_update)> &&
              kUpdateHook<decltype(scenes::scene8_update)> &&
              kUpdateHook<decltype(scenes::scene10_update)> &&
              kUpdateHook<decltype(scenes::scene12_update)> &&
              kUpdateHook<decltype(scenes::ranking_scene_update)> &&
              kUpdateHook<decltype(scenes::session_end_scene_update)> &&
              kUpdateHook<decltype(scenes::play_scene_update)> &&
              kUpdateHook<decltype(scenes::scene6_update)> &&
              kUpdateHook<decltype(scenes::select_scene_update)>);
static_assert(kPlainHook<decltype(scenes::scene9_enter)> &&
              kPlainHook<decltype(scenes::scene9_exit)> &&
              kPlainHook<decltype(scenes::scene12_enter)> &&
              kPlainHook<decltype(scenes::play_scene_enter)> &&
              kPlainHook<decltype(scenes::play_scene_exit)> &&
              kPlainHook<decltype(scenes::intro_scene_enter)> &&
              kPlainHook<decltype(scenes::select_scene_exit)> &&
              kPlainHook<decltype(scenes::ranking_scene_exit)>);
// The steps of the test modes have the shape of a scene's update, one float in and an int32_t out,
// though they come from four namespaces: scenes, video, text and frontend. A new mode step belongs
// in this list, as the table that holds it has room for that shape alone.
static_assert(kUpdateHook<decltype(scenes::play_mode_step)> &&
              kUpdateHook<decltype(scenes::stage_test_mode_step)> &&
              kUpdateHook<decltype(video::input_test_step)> &&
              kUpdateHook<decltype(text::text_test_mode_step)> &&
              kUpdateHook<decltype(frontend::language_test_mode_step)> &&
              kUpdateHook<decltype(frontend::load_screen_test_step)> &&
              kUpdateHook<decltype(frontend::save_screen_test_step)>);
}  // namespace

// From the program's entry stand-in into the guest main: the boot file's run-mode script
// starts the front end and then the normal game mode, whose scene manager enters, updates,
// draws and leaves the scenes of the scene table, until the quit scene ends the mode and the
// script. Subsystems that are not translated yet are faked at their guest addresses; the
// scenes' hooks are fakes placed in the scene table. Without those fakes the real boot runs
// until the first of them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include "game/draw2d/ranking_board.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display_draw.h"
#include "game/effects/status_popup.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/selection_step.h"
#include "game/mesh/mesh_tables.h"
#include "game/play/awards.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/play/loadable_slots.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_timeline.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/page_set.h"
#include "game/scenes/page_set_loader.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/ranking_update.h"
#include "game/scenes/select_scene.h"
#include "game/scenes/session_end_scene.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_facade.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "game/system/boot_file.h"
#include "game/text/bitmap_text.h"
#include "game/text/loading_screen.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "game/video/video_setup.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "runtime/entry.h"
#include "runtime/frames.h"
#include "runtime/thread.h"
#include "sdk/dvd/dvd.h"
#include "sdk/kpad/kpad.h"
#include "sdk/vi/vi.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/boot_image.h"
#include "tests/support/guest_test.h"

namespace {
namespace fs = std::filesystem;

// A guest function by its declaration.
struct Neighbour {
  uint32_t addr;
  const char* name;
  template <GuestFnHandle H>
  constexpr Neighbour(const H& h) : addr(H::addr), name(h.name) {}
};

// Guest functions of subsystems without a translation yet (video, input, fonts, sound,
// players, HUD, particles, the Home Button Menu ...).
constexpr Neighbour kUntranslated[] = {
#include "tests/e2e/untranslated.inc"
};

const Neighbour* untranslated_at(uint32_t addr) {
  for (const Neighbour& n : kUntranslated)
    if (n.addr == addr) return &n;
  return nullptr;
}

// The entry stand-in goes where the image's start-up code would begin, right past low memory.
constexpr uint32_t kEntry = boot::kLowMemEnd;
constexpr uint32_t kHookBase = 0x817E2000;       // fake scene hooks: scene s at + 16 s
constexpr uint32_t kEmptyItemList = 0x817E3000;  // a kind word of 0

class BootToScenesTest : public GuestTest {
 public:
  void log(std::string what) { events_.push_back(std::move(what)); }

 protected:
  // What the console and the game's files give the boot: the boot globals it reads, the boot
  // file's script and the game data on its path.
  void SetUp() override {
    GuestTest::SetUp();
    root_ = fs::temp_directory_path() / ("dm_e2e_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "files");
    std::ofstream(root_ / "files" / "boot.txt") << "frontend\n";
    dvd_set_root(root_.string());
    put_boot_image_basics();
    // The front end's screens have no items: each item list is a lone end record.
    for (uint32_t n = 0; n < frontend::kMenuScreenCount; ++n)
      put_u32(frontend::kMenuItemDefLists + 4 * n, kEmptyItemList);
    // Every console language reads as language index 0 (the index table's words all name the
    // index-0 block), and the three language-dependent item definitions hold the names that the
    // front end checks before it builds its screens.
    for (uint32_t code = 0; code < frontend::kLanguageCodes; ++code)
      put_u32(frontend::kLanguageIndexCases + 4 * code, 0x80050ED4);
    for (uint32_t k = 0; k < frontend::kLanguageItemCount; ++k) {
      const uint32_t name = frontend::kLanguageItemNames + frontend::kLanguageItemNamesStride * k;
      put_str(name, "item" + std::to_string(k));
      put_u32(frontend::kLanguageItemDefs + frontend::kLanguageItemDefStride * k +
                  frontend::menu_item_def::kName,
              name);
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  // Every listed neighbour but `own` (the test fakes that one itself) answers 0.
  void fake_neighbours(uint32_t own = 0) {
    for (const Neighbour& n : kUntranslated) {
      if (n.addr == own) continue;
      stubs_.push_back(std::make_unique<Fake>(n.addr));
      stubs_.back()->returns(0);
    }
  }

  // Scene s's hooks: enter, update (answers the scripted next scene), draw and exit.
  void install_scene(uint32_t s, std::vector<uint32_t> updates) {
    const uint32_t hooks = kHookBase + 16 * s;
    const uint32_t entry = flow::kSceneTable + s * flow::scene_hooks::kSize;
    put_words(entry, {hooks, hooks + 4, hooks + 8, hooks + 12});
    auto log = [this, s](const char* what) { events_.push_back(what + std::to_string(s)); };
    scene_fakes_.push_back(std::make_unique<Fake>(hooks, [=, this](Ctx*) { log("enter"); }));
    auto left = std::make_shared<std::vector<uint32_t>>(std::move(updates));
    scene_fakes_.push_back(std::make_unique<Fake>(hooks + 4, [=, this](Ctx* k) {
      log("update");
      k->r[3] = 0;
      if (!left->empty()) {
        k->r[3] = left->front();
        left->erase(left->begin());
      }
    }));
    scene_fakes_.push_back(std::make_unique<Fake>(hooks + 8, [=, this](Ctx*) { log("draw"); }));
    scene_fakes_.push_back(std::make_unique<Fake>(hooks + 12, [=, this](Ctx* k) {
      events_.push_back("exit" + std::to_string(s) + "->" + std::to_string(k->r[3]));
    }));
  }

  // The front end (its screens are another subsystem's): the first time it finishes loading at
  // once, asks for `scene` and chains to the game mode, pushing the line through the boot-file
  // store as its loader does; the second time (after the game mode pushed it back) it ends the
  // script. `logged` logs each run as "frontend"; `on_load` runs in the first, before the push.
  Fake fake_frontend(uint32_t scene, bool logged = false, std::function<void(Ctx*)> on_load = {}) {
    auto runs = std::make_shared<int>(0);
    return Fake(flow::frontend_mode_step, [=, this](Ctx* k) {
      if (logged) events_.push_back("frontend");
      if (++*runs == 1) {
        W32(flow::kLoadingInProgress, 0);
        W32(flow::kRequestedScene, scene);
        if (on_load) on_load(k);
        GuestFrame fr(k, 16);
        put_str(fr.at(0), "game");
        sys::boot_file_push_line(k, fr.at(0));
      }
      k->r[3] = 0;
    });
  }

  // Enters the game through the entry stand-in on the boot thread, as the program does;
  // returns when main returns.
  void enter() {
    entry_install(kEntry);
    dispatch(&boot_context(), kEntry);
  }

  fs::path root_;
  std::vector<std::unique_ptr<Fake>> stubs_, scene_fakes_;
  std::vector<std::string> events_;
};

// What the play scene's enter and draw hooks call in other subsystems: the opening cue (logged
// as "cue" when it is the selected game's) and the world pass (logged as "world").
struct PlaySceneNeighbours {
  explicit PlaySceneNeighbours(BootToScenesTest* t)
      : cue(sound::sound_play_cue_b,
            [t](Ctx* k) { t->log(k->r[4] == kOpeningCue ? "cue" : "wrong cue"); }),
        first(effects::particle_effects_draw_first, [t](Ctx*) { t->log("world"); }) {}
  static constexpr uint32_t kOpeningCue = 0x80520000u;
  Fake cue, first;
  Fake second{effects::particle_effects_draw_second}, zero{play::session_return_zero};
  Fake status{effects::status_display_draw};
  // What the scene manager does on the way into and out of the play scene.
  Fake unload{sound::sound_file_unload}, load{sound::sound_file_load};
  Fake hud{play::hud_trigger}, randomize{effects::status_display_randomize};
  Fake bonus{play::player_award_bonus}, partner{play::player_start_alt};
};

// The list names functions without a body: one that gets registered leaves the list (so the
// list can only shrink), and no function is listed twice.
TEST_F(BootToScenesTest, NeighboursAreStillUntranslated) {
  std::map<uint32_t, const char*> seen;
  for (const Neighbour& n : kUntranslated) {
    EXPECT_EQ(lookup(n.addr), nullptr) << n.name << " has a body now: take it off the list";
    EXPECT_TRUE(seen.emplace(n.addr, n.name).second) << n.name << " is listed twice";
  }
}

TEST_F(BootToScenesTest, ScriptRunsTheFrontEndThenTheScenesUntilQuit) {
  fake_neighbours();
  install_scene(1, {0, 2});  // two frames, then scene 2
  install_scene(2, {11});    // one frame, then quit
  Fake frontend = fake_frontend(1, /*logged=*/true);

  enter();  // returns when main returns

  // clang-format off
  EXPECT_EQ(events_, (std::vector<std::string>{
                         "frontend",
                         "enter1", "update1", "draw1",              // frame 1
                         "update1", "draw1",                        // frame 2: asks for scene 2
                         "exit1->2", "enter2", "update2", "draw2",  // frame 3: asks to quit
                         "exit2->11",                               // frame 4: quit ends the mode
                         "frontend"}));
  // clang-format on
  EXPECT_EQ(R32(flow::kCurrentScene), 11u);
  EXPECT_EQ(R32(flow::kFrameParity), 1u) << "three frames of the game mode were counted";
}

// The play scene (scene 5) with its translated enter and draw hooks in the scene table: the
// enter sets the play state up and plays the selected game's opening cue, and each frame's draw
// (play state 0) runs the world pass and the popups; the update and exit hooks are fakes.
TEST_F(BootToScenesTest, PlaySceneEntersAndDrawsThroughItsOwnHooks) {
  fake_neighbours();
  const uint32_t hooks = kHookBase + 16 * 5;
  put_words(flow::kSceneTable + 5 * flow::scene_hooks::kSize,
            {scenes::play_scene_enter, hooks + 4, scenes::play_scene_draw, hooks + 12});
  put_u32(scenes::kPlaySceneState, 7);  // left over: the enter clears it
  put_u32(flow::kGameRecord + flow::game_record::kEntries + scenes::selector_record::kOpeningCue,
          PlaySceneNeighbours::kOpeningCue);
  PlaySceneNeighbours play_fakes(this);
  std::vector<uint32_t> updates{0, 11};
  Fake update(hooks + 4, [&](Ctx* k) {
    events_.push_back("update5");
    k->r[3] = updates.empty() ? 0 : updates.front();
    if (!updates.empty()) updates.erase(updates.begin());
  });
  Fake exit_hook(hooks + 12,
                 [this](Ctx* k) { events_.push_back("exit5->" + std::to_string(k->r[3])); });
  Fake frontend = fake_frontend(5, /*logged=*/true);

  enter();

  EXPECT_EQ(events_, (std::vector<std::string>{"frontend", "cue", "update5", "world", "update5",
                                               "world", "exit5->11", "frontend"}));
  EXPECT_EQ(R32(scenes::kPlaySceneState), 0u);
  EXPECT_EQ(play_fakes.second.count(), 2u) << "the world pass runs to its end";
  EXPECT_EQ(play_fakes.zero.count(), 2u) << "and the tail after it";
  // The frames of the play scene count as play time of the selected game (0, 0).
  double play_time = 0;
  for (uint32_t p = 0; p < 3; ++p)
    play_time += RF64(scenes::kGameStats + scenes::game_stats::kBlocks +
                      scenes::stats_block::kSceneTimePairs + p * scenes::time_pair::kSize);
  EXPECT_GT(play_time, 0.0);
}

// Input scripted for the whole run reaches the controller records through the real remote
// reads: player 0 (in play) holds plus from the first poll, which raises its pointer level once
// and retunes its remote; the second remote stays idle.
TEST_F(BootToScenesTest, ScriptedInputReachesTheGameThroughTheRemoteReads) {
  fake_neighbours();
  install_scene(1, {0, 11});
  put_u32(play::kPlayerTable + play::player_record::kState, 1);
  put_f32(video::kPointerLevel3, 0.375f);
  std::vector<InputFrame> frames(20);
  // The pointer stays off screen (validity 0), so no cursor is drawn.
  for (InputFrame& f : frames) f.remote[0].hold(kRemotePlus).pointer_x = 0.5f;
  host_input_script(frames);
  Fake frontend = fake_frontend(1);

  enter();

  namespace ctl = video::controller_record;
  const uint32_t first = video::kControllerRecords, second = first + ctl::kSize;
  EXPECT_EQ(R32(video::kPointerLevels), 3u) << "one press raised the level once";
  EXPECT_EQ(R32(video::kPointerLevels + 4), 2u);
  EXPECT_EQ(kpad_channel(0).pair_a.b, 0.375f) << "the remote was retuned for level 3";
  EXPECT_EQ(R32(first + ctl::kConnected), 1u);
  EXPECT_EQ(R32(first + ctl::kHeld), uint32_t(video::kGameButtonPlus));
  EXPECT_EQ(R32(first + ctl::kPressed), 0u) << "pressed in the first read only";
  EXPECT_EQ(R32(first + ctl::kPointerX), f32_bits(0.5f));
  EXPECT_EQ(R32(second + ctl::kConnected), 1u);
  EXPECT_EQ(R32(second + ctl::kHeld), 0u);
  EXPECT_EQ(R32(second + ctl::kPointerValid), 0u) << "the idle pointer is off screen";
  EXPECT_GE(host_input_remote_taken(0), 3u) << "one record per frame";
  EXPECT_EQ(host_input_remote_taken(0), host_input_remote_taken(1));
}

// The scene table's own hooks of the ranking scene and the session-end scene run in the scene
// manager: scene 1 (faked) asks for the ranking scene, which has no placements to show (the
// ranking is skipped) and, with a player still in play, asks to quit; a second run goes to the
// session-end scene, which closes the play and quits on its first frame.
TEST_F(BootToScenesTest, RankingAndSessionEndHooksRunInTheSceneManager) {
  fake_neighbours();
  Fake slot_clear(play::loadable_slot_clear), panel(draw2d::texture_panel_create);
  Fake panel_destroy(draw2d::texture_panel_destroy), cue(sound::sound_play_cue);
  Fake block_index(pools::ranking_block_index), mark_open(scenes::game_stats_mark_open);
  Fake summary(scenes::game_stats_summarise), init(play::player_record_init);
  for (uint32_t next : {7u, 3u}) {
    SCOPED_TRACE(next);
    events_.clear();
    const size_t clears = slot_clear.count(), inits = init.count(), cues = cue.count();
    install_scene(1, {next});
    const uint32_t entry = flow::kSceneTable + next * flow::scene_hooks::kSize;
    if (next == 7)
      put_words(entry, {scenes::ranking_scene_enter, scenes::ranking_scene_update, 0,
                        scenes::ranking_scene_exit});
    else
      put_words(entry, {0, scenes::session_end_scene_update, 0, 0});
    put_u8(scenes::kRankingSkipFlag, 1);
    put_u8(scenes::kRankingPlaceCount, 0);
    put_u8(scenes::kRankingPlaceCount + 1, 0);
    put_u32(play::kPlayerTable + play::player_record::kState, 1);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 1);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 2);
    Fake frontend = fake_frontend(1);

    enter();

    EXPECT_EQ(events_, (std::vector<std::string>{"enter1", "update1", "draw1",
                                                 "exit1->" + std::to_string(next)}));
    EXPECT_EQ(R32(flow::kCurrentScene), 11u);
    if (next == 7) {
      EXPECT_EQ(R32(scenes::kRankingState), 4u);
      EXPECT_EQ(slot_clear.count() - clears, 2u) << "enter and exit clear the slots";
      EXPECT_EQ(cue.count() - cues, 1u) << "only the exit cue";
      EXPECT_EQ(R32(play::kPlayerTable + play::player_record::kState), 1u);
    } else {
      EXPECT_EQ(init.count() - inits, 2u);
      EXPECT_EQ(RS32(flow::kGameRecord + flow::game_record::kSelectorA), -1);
      EXPECT_EQ(RS32(flow::kGameRecord + flow::game_record::kSelectorB), -1);
    }
  }
  EXPECT_EQ(block_index.count(), 0u) << "the ranking was skipped";
}

// The selection scene's own hooks run in the scene manager with scripted input: player 0 (in
// play) aims its remote at the first tile and pulls the trigger, which chooses that entry; the
// page set loads in its job (its timeline from the game folder), the zoom and the full-screen
// picture pass through their transitions, the page set is skipped with a later pull once the
// play session is loaded, and the scene asks for the play scene, whose own enter hook runs. The
// play-load job and the session movie belong to the play session (faked); everything else on the
// way is the game's.
TEST_F(BootToScenesTest, SelectionSceneChoosesByShotAndEntersThePlayScene) {
  fake_neighbours();
  namespace gr = flow::game_record;
  put_words(flow::kSceneTable + 4 * flow::scene_hooks::kSize,
            {scenes::select_scene_enter, kHookBase + 16 * 4 + 4, 0, scenes::select_scene_exit});
  const uint32_t hooks = kHookBase + 16 * 5;
  put_words(flow::kSceneTable + 5 * flow::scene_hooks::kSize,
            {scenes::play_scene_enter, hooks + 4, scenes::play_scene_draw, hooks + 12});
  // The grid: the first tile from 10% of the view, a quarter of it wide and high.
  put_f32(scenes::kSelectGridX0, 0.1f);
  put_f32(scenes::kSelectGridY0, 0.1f);
  put_f32(scenes::kScene4PanelLineStep, 0.3f);
  put_f32(scenes::kSelectGridDy, 0.3f);
  put_f32(scenes::kSelectTileW, 0.25f);
  put_f32(scenes::kSelectTileH, 0.25f);
  put_f32(scenes::kScene4BlinkStart, 1000.0f);  // no time-out choice
  put_f32(scenes::kSelectWait, 0.0f);
  // The page set of entry (1, 0): its timeline file in the game folder holds one event far in
  // the future, so the pages run until a player skips them.
  put_str(scenes::kImgPrefixMode1, "pages");
  put_str(scenes::kImgTimelineVariant0, ".txt");
  std::ofstream(root_ / "files" / "pages.txt") << "1000.0 9\n0\n";
  put_str(play::kSlotsFmtEvent, "%f %d");
  put_str(play::kSlotsFmtCommand, "%d");
  put_str(play::kSlotsTimelineMode, "r");
  put_f32(scenes::kImgPageRollSpeed, 1000.0f);
  // The transitions: the zoom's end and the page set's start are movies (without their files
  // they end in their first frame, past their switch point), the skip a wipe; a frame steps
  // them by at most 0.1 s.
  put_u32(play::kScreenElementKinds + 4 * 3, play::screen_element_wipe);
  put_u32(play::kScreenElementKinds + 4 * 5, play::screen_element_movie);
  put_u32(play::kScreenElementKinds + 4 * 6, play::screen_element_movie);
  put_f32(play::kImgSeMaxStep, 0.1f);
  put_f32(play::kImgSeHalf, 0.01f);
  put_f32(play::kImgMovie6CallbackTime, 0.01f);
  put_f32(play::kImgWipeCallbackTime, 0.15f);
  put_f32(play::kImgWipeEndTime, 0.35f);
  // Every entry may be chosen; entry (1, 0) is the one aimed at.
  for (uint32_t e = 3; e < 12; ++e)
    put_u32(flow::kGameRecord + gr::kEntries + gr::kEntrySize * e + gr::kEntryChoosable, 1);
  put_u32(flow::kGameRecord + gr::kSelectorA, uint32_t(-1));
  put_u32(flow::kGameRecord + gr::kSelectorB, uint32_t(-1));
  put_u32(play::kPlayerTable + play::player_record::kState, 1);
  put_u32(flow::kGameRecord + flow::game_record::kEntries + flow::game_record::kEntryRow +
              scenes::selector_record::kOpeningCue,
          PlaySceneNeighbours::kOpeningCue);  // entry (1, 0)'s
  // The pointer maps [-1, 1] onto the view.
  put_f32(video::kImgPointerLow, -1.0f);
  put_f32(video::kImgPointerHigh, 1.0f);
  put_f64(video::kImgPointerOffset, 1.0);
  put_f64(video::kImgPointerScale, 0.5);
  put_u32(video::kAimTriggerMask, video::kGameButtonB);
  put_f32(video::kShakeThreshold, 2.0f);  // a remote at rest is not shaken

  std::vector<InputFrame> frames(2000);
  for (size_t i = 0; i < frames.size(); ++i) {
    RemoteInput& r = frames[i].remote[0];
    r.aim(-0.6f, -0.6f);  // 20% of the view: inside tile (1, 0)
    if (i % 8 >= 6)
      r.hold(kRemoteB);  // a pull of the trigger every eighth record (two reads
                         // a frame)
  }
  host_input_script(frames);

  Fake movie(play::session_movie_start);
  Fake layout(play::hud_layout_load), marks(effects::impact_marks_init);
  Fake load(play::play_load_job, [](Ctx*) { W8(play::kSessionLoadDone, 1); });
  PlaySceneNeighbours play_fakes(this);
  // The phases the scene passes through, as each update finds and leaves them.
  std::vector<uint32_t> phases;
  const auto note_phase = [&phases] {
    const uint32_t phase = R32(scenes::kScene4State);
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
  };
  int frames_in_select = 0;
  Fake select_update(kHookBase + 16 * 4 + 4, [&](Ctx* k) {
    note_phase();
    scenes::select_scene_update(k, float(k->f[1][0]));
    note_phase();
    if (k->r[3] != 0) log("select->" + std::to_string(k->r[3]));
    if (++frames_in_select > 1500) k->r[3] = 11;  // a stuck scene ends the run
  });
  Fake update(hooks + 4, [&](Ctx* k) {
    events_.push_back("update5");
    k->r[3] = 11;
  });
  Fake exit_hook(hooks + 12,
                 [this](Ctx* k) { events_.push_back("exit5->" + std::to_string(k->r[3])); });
  // The screens' modules are set up as the front end's loader thread does.
  Fake frontend = fake_frontend(4, false, [](Ctx* k) { flow::screen_modules_init(k); });

  enter();

  EXPECT_EQ(phases, (std::vector<uint32_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(events_,
            (std::vector<std::string>{"select->5", "cue", "update5", "world", "exit5->11"}));
  EXPECT_EQ(R32(R32(play::kScreenElementState) + play::screen_element_state::kKind), 3u)
      << "a pull skipped the page set through the wipe";
  EXPECT_EQ(R32(scenes::kScene4State), 0u) << "the exit hook ran";
  EXPECT_EQ(R32(scenes::kSelectMovieBlock), 0u) << "and freed the tiles' movie records";
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), 1) << "column 1 was shot";
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), 0) << "row 0";
  EXPECT_EQ(load.count(), 1u) << "the play session is loaded once";
  EXPECT_EQ(movie.count(), 1u);
  EXPECT_LT(frames_in_select, 1500);
}

// The real front end, from its set-up (resuming on screen 0, with the language texts) through
// its frames, each drawn by the menu screen step: screen 0 is a texture panel screen. Its
// screen step is faked: on the third frame it starts the play choice (1, 1), so that the
// front end's own exit chooses the game mode and pushes its line; scene 1 quits at once, the
// game mode pushes the front end back, and there the second exit, whose line is empty in this
// game data, ends the script.
TEST_F(BootToScenesTest, RealFrontEndDrawsItsFramesAndStartsTheGame) {
  fake_neighbours(frontend::frontend_save_screen_step);
  put_u8(flow::kFrontendResumeFlag, 1);
  put_u32(frontend::kMenuScreenDefs + frontend::menu_screen_def::kScreenKind,
          uint32_t(frontend::kPanelScreenKind));
  put_str(flow::kFrontendPlayLineFormat, "game");
  put_str(flow::kFrontendAltLineFormat, "");
  namespace gr = flow::game_record;
  put_u32(flow::kGameRecord + gr::kSelectorA, uint32_t(-1));
  put_u32(flow::kGameRecord + gr::kSelectorB, uint32_t(-1));
  install_scene(1, {11});
  Fake panel(draw2d::texture_panel_draw, [this](Ctx*) { log("panel"); });
  int steps = 0;
  Fake screen_step(frontend::frontend_save_screen_step, [&](Ctx* k) {
    ++steps;
    log("step");
    EXPECT_EQ(k->r[3], frontend::kMenuScreenTable) << "the current screen is screen 0";
    if (steps == 3) {
      W32(frontend::kScreenParamA, 1);
      W32(frontend::kScreenParamB, 1);
      W8(frontend::kPendingStart, 1);
      W32(flow::kLoadingInProgress, 0);
      W32(flow::kRequestedScene, 1);
      W8(flow::kFrontendResumeFlag, 1);  // the next front end resumes on screen 0 too
    } else if (steps == 4) {
      W8(flow::kFrontendAltChosen, 1);
    }
  });

  enter();  // returns when the script is over

  // clang-format off
  EXPECT_EQ(events_, (std::vector<std::string>{
                         "panel", "step", "panel", "step", "panel", "step",  // three frames
                         "enter1", "update1", "draw1", "exit1->11",          // the game mode
                         "panel", "step"}));                                 // the front end again
  // clang-format on
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), 1) << "the play choice's mode";
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), 0);
  EXPECT_EQ(R8(flow::kFrontendStarted), 0u) << "the front end has ended";
  EXPECT_EQ(R32(flow::kFrontendText), 0u) << "and freed its font";
}

// The real boot, with nothing faked, for a bounded number of frames: it either runs them all
// (the retrace wait counts them and ends the run) or stops at a listed neighbour.
struct FrameLimit {};
TEST_F(BootToScenesTest, RealBootRunsOrStopsAtAListedNeighbour) {
  // The front end resumes on screen 0: its first set-up path would wait for the loader thread
  // while the other guest threads run into their own untranslated neighbours.
  put_u8(flow::kFrontendResumeFlag, 1);
  constexpr uint64_t kFrames = 3600;
  Fake retrace(vi::VIWaitForRetrace, [](Ctx* k) {
    hle_VIWaitForRetrace(k);
    if (frames_produced() >= kFrames) throw FrameLimit{};
  });
  std::string miss;
  try {
    enter();
    ADD_FAILURE() << "main returned without a quit";
  } catch (const FrameLimit&) {
    std::cout << "[   boot   ] the real boot ran " << frames_produced()
              << " frames without an untranslated call\n";
    return;
  } catch (const DispatchFailure& e) {
    miss = e.what();
  }
  unsigned addr = 0;
  ASSERT_EQ(std::sscanf(miss.c_str(), "[dispatch] no function at %8X", &addr), 1) << miss;
  const Neighbour* first = untranslated_at(addr);
  ASSERT_NE(first, nullptr) << "the real boot stops at a function that is not listed: " << miss;
  RecordProperty("first_untranslated", first->name);
  std::cout << "[   boot   ] the real boot stops at " << first->name << ": " << miss << "\n";
}
}  // namespace

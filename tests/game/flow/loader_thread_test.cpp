/*
 * Runs the loader routine directly on the test's own thread, with loads, set-up calls and sleeps
 * faked. The loader waits by sleeping, so the sleep fake stands in for the rest of the program: it
 * notes each length, may change guest words as another thread would, and throws once a wait goes
 * on too long. Tests queue texture requests, run the loader, then compare the names loaded, the
 * order of calls, the sleep lengths and the finished flag.
 */
#include "game/flow/loader_thread.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/language_texts.h"
#include "game/sound/sound_facade.h"
#include "game/system/file_sets.h"
#include "game/system/memory.h"
#include "game/system/resource_sets.h"
#include "game/video/cursors.h"
#include "game/video/movie_names.h"
#include "runtime/clock.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;
namespace tr = texture_request;
constexpr uint32_t kSleep = os::OSSleepTicks, kTexLoad = draw2d::texture_load,
                   kMemSetFlag = sys::mem_set_flag, kMemNew = sys::mem_new,
                   kSoundInit = sound::sound_init, kSoundFile = sound::sound_file_load,
                   kOverlayTex = video::overlay_object_load_texture,
                   kPanelCreate = draw2d::texture_panel_create, kMovieA = video::movie_accessor_a,
                   kMovieLayer = video::movie_layer_init, kMovieB = video::movie_accessor_b,
                   kRand = crt::rand, kFrontTex = frontend::frontend_texture_load,
                   kQuadsInit = draw2d::screen_quads_init, kSceneInstall = scene_table_install,
                   kSceneRoutine = screen_modules_init, kFlowFill = flow_setup_table_fill,
                   kFileSet = sys::file_set_load, kCursors = video::player_cursors_load_textures;
constexpr uint32_t kMemFlagByte = sys::kMemFlagByte;
constexpr uint32_t kTicksPerMs = 243'000'000 / 4 / 1000;
constexpr uint32_t kDest = 0x80530000;

struct SleepLimit {};  // thrown by the sleep fake to end a loop that would not end

class LoaderThreadTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(boot::kBusClockWord, 243'000'000);
    fakes.add({kMemSetFlag, kSoundInit, kSoundFile, kOverlayTex, kPanelCreate, kMovieA, kMovieLayer,
               kMovieB, kFrontTex, kQuadsInit, kSceneInstall, kSceneRoutine, kFlowFill, kFileSet,
               kCursors});
    // Copies the argument into the flag byte as 0 or 1, so that the load fake below can see how
    // the flag stood during a load.
    fakes[kMemSetFlag].body([](Ctx* t) { put_u8(kMemFlagByte, t->r[3] != 0); });
    fakes[kMemNew].returns(0x81100000);
    fakes[kRand].returns(13);  // 13 mod 9 = 4
    fakes[kTexLoad].body([this](Ctx* t) {
      loaded.push_back(get_str(t->r[3]));
      flag_at_load.push_back(R8(kMemFlagByte));
      // The size is taken after the push, so the handles count up from 101 in load order.
      t->r[3] = 100 + uint32_t(loaded.size());
    });
    // The tick count is a 64-bit argument split over r3 and r4. The high half must be 0, and the
    // low half divided by 60,750 gives milliseconds: 607,500 ticks are noted as 10.
    fakes[kSleep].body([this](Ctx* t) {
      EXPECT_EQ(t->r[3], 0u);
      sleeps.push_back(t->r[4] / kTicksPerMs);
      // Runs after the length is noted, so sleeps.back() and sleeps.size() already include the
      // current sleep.
      if (on_sleep) on_sleep();
      if (sleeps.size() > limit) throw SleepLimit{};
    });
    // Each entry gets its own value, base + index, so the pointer passed on shows which movie was
    // picked.
    for (uint32_t i = 0; i < kFrontendMovieCount; ++i)
      put_u32(kFrontendMovieNames + 4 * i, 0x80180000 + i);
    // A nonzero screen lets the loader past its wait; at 0 it keeps sleeping.
    put_u32(kMenuCurrentScreen, 1);
    put_u32(kPauseOverlayBlock, 0x80540000);
    put_u32(kGameSettings + game_settings::kLevelA, 0x22);
  }
  // Appends to the queue from the current posted count and raises the count last, once the entry
  // is filled in. After post(5), post(2) adds tex5 and tex6, with destinations kDest + 20 and
  // kDest + 24.
  void post(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t e = kTextureRequestQueue + tr::kSize * R32(kTextureRequestsPosted);
      put_u32(e + tr::kDestination, kDest + 4 * R32(kTextureRequestsPosted));
      put_str(e + tr::kName, "tex" + std::to_string(R32(kTextureRequestsPosted)));
      put_u32(kTextureRequestsPosted, R32(kTextureRequestsPosted) + 1);
    }
  }
  void run() { loader_thread(&c, 0u); }
  Fakes fakes;
  std::vector<std::string> loaded;
  std::vector<uint32_t> flag_at_load, sleeps;
  std::function<void()> on_sleep;
  size_t limit = 1000;
};

TEST_F(LoaderThreadTest, FirstRunServesRequestsAndSetsUpOnce) {
  put_u32(kTextureRequestsDeferred, 1);
  // Starts at 1 so that both changes show: the loads must see 0, and the old value must be back at
  // the end.
  put_u8(kMemFlagByte, 1);
  post(6);
  run();
  EXPECT_EQ(loaded, (std::vector<std::string>{"tex0", "tex1", "tex2", "tex3", "tex4", "tex5"}));
  // Each handle must land at the destination of its own request: tex0 stores 101, tex5 stores 106.
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(R32(kDest + 4 * i), 101 + i);
  EXPECT_EQ(flag_at_load, std::vector<uint32_t>(6, 0u));
  EXPECT_EQ(R8(kMemFlagByte), 1u) << "restored after each load";
  EXPECT_EQ(fakes[kMemSetFlag].call(0).arg(0), 1u);
  EXPECT_EQ(R32(kTextureRequestsDone), 6u);
  EXPECT_EQ(R32(kTextureRequestsDeferred), 0u);
  EXPECT_EQ(R32(kLoaderFinished), 1u);
  EXPECT_EQ(R8(kLoaderSoundStarted), 1u);
  EXPECT_EQ(R32(kLoaderSetupDone), 1u);
  EXPECT_EQ(R8(kFrontendMovieStarted), 1u);
  EXPECT_EQ(R32(kFrontendMovie), 0x81100000u);

  // Sleeps: five 10 ms while serving, 10 + 10 around the sound start, 10, one 30 ms with the
  // queue served, 10 after the panel, 10 after the movie, then seven 10 ms pauses.
  EXPECT_EQ(sleeps, (std::vector<uint32_t>{10, 10, 10, 10, 10, 10, 10, 10, 30, 10, 10, 10, 10, 10,
                                           10, 10, 10, 10}));
  // Sleeps, texture loads and flag calls are left out, which leaves the set-up steps in order.
  std::vector<uint32_t> order;
  for (uint32_t a : fake_call_order())
    if (a != kSleep && a != kTexLoad && a != kMemSetFlag) order.push_back(a);
  EXPECT_EQ(order, (std::vector<uint32_t>{kSoundInit, kSoundFile, kOverlayTex, kPanelCreate,
                                          kMemNew, kMovieA, kRand, kMovieLayer, kMovieB, kFrontTex,
                                          kQuadsInit, kSceneInstall, kSceneRoutine, kSoundFile,
                                          kFlowFill, kFileSet, kCursors}));
  EXPECT_EQ(fakes[kSoundFile].call(0).arg(0), kLoaderFirstSoundFile);
  EXPECT_EQ(fakes[kSoundFile].call(1).arg(0), kLoaderSecondSoundFile);
  EXPECT_EQ(fakes[kFrontTex].call(0).arg(0), 0x80540000u);
  EXPECT_EQ(fakes[kFlowFill].call(0).arg(0), 0x22u);
  EXPECT_EQ(fakes[kFileSet].call(0).arg(0), kLoaderFileSetName);
  EXPECT_EQ(fakes[kSceneInstall].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[kMemNew].call(0).arg(0), 64u);
  EXPECT_EQ(fakes[kMovieLayer].call(0).arg(0), 0x81100000u);
  // The random 13 picks entry 4 of the nine names, which holds 0x80180000 + 4.
  EXPECT_EQ(fakes[kMovieLayer].call(0).arg(1), 0x80180004u);
  EXPECT_EQ(fakes[kMovieLayer].call(0).arg(2), 1u);
}

TEST_F(LoaderThreadTest, LaterRunsSkipTheOneTimeStepsAndReuseTheMovie) {
  // The two marks and the movie pointer are what a first run leaves behind. Sound, textures, scene
  // table and file set are then skipped, and no new movie object is allocated.
  put_u8(kLoaderSoundStarted, 1);
  put_u32(kLoaderSetupDone, 1);
  put_u32(kFrontendMovie, 0x81200000);
  post(5);
  run();
  std::vector<uint32_t> order;
  for (uint32_t a : fake_call_order())
    if (a != kSleep && a != kTexLoad && a != kMemSetFlag) order.push_back(a);
  EXPECT_EQ(order, (std::vector<uint32_t>{kPanelCreate, kRand, kMovieLayer, kMovieB}));
  EXPECT_EQ(fakes[kMovieLayer].call(0).arg(0), 0x81200000u);
  EXPECT_EQ(R32(kLoaderFinished), 1u);

  // With the movie already running it is left alone.
  fake_call_order().clear();
  // Only the done count goes back to 0, so the five requests still in the queue are served again.
  // The movie-started mark from the run above stays set, which leaves the panel as the one set-up
  // call.
  put_u32(kTextureRequestsDone, 0);
  put_u32(kLoaderFinished, 0);
  run();
  order.clear();
  for (uint32_t a : fake_call_order())
    if (a != kSleep && a != kTexLoad && a != kMemSetFlag) order.push_back(a);
  EXPECT_EQ(order, std::vector<uint32_t>{kPanelCreate});
  EXPECT_EQ(R32(kLoaderFinished), 1u);
}

TEST_F(LoaderThreadTest, WaitsForFiveRequestsAndALaterScreen) {
  struct Case {
    const char* what;
    uint32_t posted, screen;
    uint32_t stuck_sleep;  // the sleep it repeats
  };
  const Case cases[] = {{"four requests", 4, 1, 10}, {"screen 0", 5, 0, 5}};
  for (const Case& k : cases) {
    // Both counts are reset so that each row posts from tex0 again.
    put_u32(kTextureRequestsPosted, 0);
    put_u32(kTextureRequestsDone, 0);
    post(k.posted);
    put_u32(kMenuCurrentScreen, k.screen);
    sleeps.clear();
    // The 51st sleep throws. By then the loader is repeating one wait, and the last length tells
    // which: 10 ms for too few requests, 5 ms for screen 0.
    limit = 50;
    EXPECT_THROW(run(), SleepLimit) << k.what;
    EXPECT_EQ(sleeps.back(), k.stuck_sleep) << k.what;
    EXPECT_EQ(R32(kTextureRequestsDone), k.posted) << k.what;
    EXPECT_EQ(R32(kLoaderFinished), 0u);
  }
}

TEST_F(LoaderThreadTest, RequestsPostedWhileWaitingAreServed) {
  post(5);
  // Two more come while the loader waits at screen 0; then the screen changes.
  put_u32(kMenuCurrentScreen, 0);
  on_sleep = [this] {
    // The requests and the screen change arrive in the same sleep, so the loader must still empty
    // the queue before it finishes.
    if (sleeps.size() == 9) {
      post(2);
      put_u32(kMenuCurrentScreen, 2);
    }
  };
  run();
  EXPECT_EQ(R32(kTextureRequestsDone), 7u);
  EXPECT_EQ(loaded.back(), "tex6");
  // tex6 is the seventh load, so its handle is 107, stored at kDest + 4 * 6.
  EXPECT_EQ(R32(kDest + 24), 107u);
}

TEST_F(LoaderThreadTest, PausesWaitForTheHomeMenu) {
  post(5);
  put_u32(kHomeMenuActive, 1);
  on_sleep = [this] {
    // The menu closes during the third 100 ms sleep, hence exactly three of them. If it stayed
    // open, the pause would repeat until the sleep limit.
    if (sleeps.back() == 100 && std::count(sleeps.begin(), sleeps.end(), 100u) == 3)
      put_u32(kHomeMenuActive, 0);
  };
  run();
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100u), 3);
  // The first pause follows screen_quads_init: the menu holds the scene set-up back.
  const auto& order = fake_call_order();
  // The call order holds addresses without lengths. The counter moves on at sleep calls only,
  // pairing the nth sleep in the order with the nth noted length.
  auto first100 = std::find_if(order.begin(), order.end(), [&, n = size_t(0)](uint32_t a) mutable {
    return a == kSleep && sleeps[n++] == 100;
  });
  auto install = std::find(order.begin(), order.end(), kSceneInstall);
  auto quads = std::find(order.begin(), order.end(), kQuadsInit);
  EXPECT_LT(quads, first100);
  EXPECT_LT(first100, install);
}

TEST_F(LoaderThreadTest, FailedMovieAllocationLeavesNoMovie) {
  // With no memory the call that takes the new object is skipped, but the later movie calls still
  // run with a null object and the loader still finishes.
  fakes[kMemNew].returns(0);
  post(5);
  run();
  EXPECT_EQ(R32(kFrontendMovie), 0u);
  EXPECT_EQ(fakes[kMovieA].count(), 0u);
  EXPECT_EQ(fakes[kMovieLayer].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[kMovieB].call(0).arg(0), 0u);
  EXPECT_EQ(R32(kLoaderFinished), 1u);
}

TEST_F(LoaderThreadTest, MoviePlacementFloats) {
  put_f32(kFrontendZero, 0.0f);
  const float place[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
  // Five floats in a row, starting at this address, become the arguments of the second movie call
  // in the same order. The first movie call gets the zero word for its five.
  put_floats(kFrontendMoviePlaceA, {place[0], place[1], place[2], place[3], place[4]});
  post(5);
  run();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(fakes[kMovieB].call(0).farg(i), place[i]);
    EXPECT_EQ(fakes[kMovieA].call(0).farg(i), 0.0);
  }
  EXPECT_EQ(fakes[kMovieA].call(0).arg(1), 0u);
}
}  // namespace

#include "game/stages/stage4.h"

#include <bit>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/behaviours/reaction_data.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/trig.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/video/aim_input.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage4_fixture.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
using namespace stage4_fixture;
namespace so = stages::stage4_object;
namespace pn = stages::stage4_panel;
namespace mr = sys::media_record;

// ---- Panel load ----

TEST_F(Stage4Test, PanelLoadOpensBothClipsAndLaysThePanelOut) {
  const uint32_t obj = new_object();
  const uint32_t p = panel(obj, 3);
  put_str(0x80500000, "movie.mvx");
  EXPECT_EQ(stages::stage4_panel_load(&c, 3, 0x80500000, 450, -3, 1, 20.0f, 2.5f, 0.5f, 1.25f), 1);
  ASSERT_EQ(opened_names.size(), 2u);
  EXPECT_EQ(opened_names[0], "movie.mvx");
  EXPECT_EQ(opened_names[1], "movie_b.mv") << "the extension swapped for the suffix";
  EXPECT_EQ(modes, (std::vector<uint32_t>{3, 3}));
  EXPECT_EQ(opened, (std::vector<uint32_t>{p + pn::kRecordA, p + pn::kRecordB}));
  ASSERT_EQ(texture_sources.size(), 1u);
  EXPECT_EQ(texture_sources[0], p + pn::kRecordA);
  EXPECT_EQ(R32(p + pn::kTexture), last_texture);
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), last_texture);
  EXPECT_EQ(attach.call(0).arg(1), p + pn::kRecordA);
  EXPECT_EQ(attach.call(0).arg(2), 0u);
  // Extents 200 (+10) and 100 (+8) at scale 0.5; the slide offset starts at minus the width.
  EXPECT_EQ(RS32(p + pn::kScaledW), 100);
  EXPECT_EQ(RS32(p + pn::kScaledH), 50);
  EXPECT_EQ(RF32(p + pn::kSlide), -100.0f);
  EXPECT_EQ(RS32(p + pn::kX), 450);
  EXPECT_EQ(RS32(p + pn::kY), -3);
  EXPECT_EQ(RF32(p + pn::kSlideSpeed), 20.0f);
  EXPECT_EQ(RF32(p + pn::kTime), 2.5f);
  EXPECT_EQ(RF32(p + pn::kScale), 0.5f);
  EXPECT_EQ(RF32(p + pn::kMovieSpeed), 1.25f);
  EXPECT_EQ(R32(p + pn::kState), 0u);
  EXPECT_EQ(R32(p + pn::kFrameShown), 0u);
  // Mode flag 0 opens in mode 2; a scale that gives .5 rounds to even.
  modes.clear();
  EXPECT_EQ(stages::stage4_panel_load(&c, 3, 0x80500000, 1, 2, 0, 1.0f, 1.0f, 0.625f, 1.0f), 1);
  EXPECT_EQ(modes, (std::vector<uint32_t>{2, 2}));
  EXPECT_EQ(RS32(p + pn::kScaledW), 125);
  EXPECT_EQ(RS32(p + pn::kScaledH), 62) << "62.5 rounds to the even neighbour";
  // The reload released the earlier texture and both clips first.
  EXPECT_EQ(released, (std::vector<uint32_t>{last_texture - 1}));
  EXPECT_EQ(closed, (std::vector<uint32_t>{p + pn::kRecordB, p + pn::kRecordA}));
}

TEST_F(Stage4Test, PanelLoadRejectsAndFailuresLeaveThePanelCleared) {
  const uint32_t obj = new_object();
  put_str(0x80500000, "movie.mvx");
  // Index 5, a null name or no object: -1 and nothing touched.
  mem_fill(panel(obj, 4), 0x5A, pn::kSize);
  EXPECT_EQ(stages::stage4_panel_load(&c, 5, 0x80500000, 0, 0, 1, 1.0f, 1.0f, 1.0f, 1.0f), -1);
  EXPECT_EQ(stages::stage4_panel_load(&c, 4, 0, 0, 0, 1, 1.0f, 1.0f, 1.0f, 1.0f), -1);
  put_u32(stages::kStage4Object, 0);
  EXPECT_EQ(stages::stage4_panel_load(&c, 4, 0x80500000, 0, 0, 1, 1.0f, 1.0f, 1.0f, 1.0f), -1);
  put_u32(stages::kStage4Object, obj);
  EXPECT_TRUE(opened_names.empty());
  EXPECT_EQ(R32(panel(obj, 4) + pn::kState), 0x5A5A5A5Au);
  mem_fill(panel(obj, 4), 0, pn::kSize);

  struct Case {
    const char* name;
    std::string failing_clip, failing_texture;
    size_t opens;
    std::vector<uint32_t> closed;  // offsets in the panel
  };
  const Case cases[] = {
      {"first clip", "movie.mvx", "", 1, {}},
      {"companion clip", "movie_b.mv", "", 2, {pn::kRecordA}},
      {"texture", "", "panel4", 2, {pn::kRecordB, pn::kRecordA}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    failing_clips = {k.failing_clip};
    failing_textures = {k.failing_texture};
    opened_names.clear();
    closed.clear();
    EXPECT_EQ(stages::stage4_panel_load(&c, 4, 0x80500000, 7, 8, 1, 1.0f, 1.0f, 1.0f, 1.0f), -1);
    EXPECT_EQ(opened_names.size(), k.opens);
    std::vector<uint32_t> want;
    for (uint32_t off : k.closed) want.push_back(panel(obj, 4) + off);
    EXPECT_EQ(closed, want);
    EXPECT_EQ(get_bytes(panel(obj, 4), pn::kSize), std::vector<uint8_t>(pn::kSize, 0));
  }
}

TEST_F(Stage4Test, PanelLoadKeepsLongAndShortNamesInsideTheBuffer) {
  const uint32_t obj = new_object();
  // A name longer than the buffer is cut at 120 characters; a name shorter than an extension
  // leaves only the suffix.
  put_str(0x80500000, std::string(200, 'x'));
  stages::stage4_panel_load(&c, 0, 0x80500000, 0, 0, 1, 1.0f, 1.0f, 1.0f, 1.0f);
  ASSERT_EQ(opened_names.size(), 2u);
  EXPECT_EQ(opened_names[0], std::string(120, 'x'));
  EXPECT_EQ(opened_names[1], std::string(116, 'x') + "_b.mv");
  opened_names.clear();
  put_str(0x80500000, "ab");
  stages::stage4_panel_load(&c, 1, 0x80500000, 0, 0, 1, 1.0f, 1.0f, 1.0f, 1.0f);
  ASSERT_EQ(opened_names.size(), 2u);
  EXPECT_EQ(opened_names[1], "_b.mv");
  EXPECT_NE(R32(panel(obj, 1) + pn::kTexture), 0u);
}

// ---- Set load ----

TEST_F(Stage4Test, SetLoadOpensFourClipsAndOneTexture) {
  const uint32_t obj = new_object();
  EXPECT_EQ(stages::stage4_set_load(&c, 0), 1);
  using namespace stages;
  EXPECT_EQ(opened_names,
            (std::vector<std::string>{names[kNameS4SetFinish], names[kNameS4SetReach],
                                      names[kNameS4SetAppear], names[kNameS4SetIdle]}));
  EXPECT_EQ(opened, (std::vector<uint32_t>{obj + so::kSetFinish, obj + so::kSetReach,
                                           obj + so::kSetAppear, obj + so::kSetIdle}));
  EXPECT_EQ(modes, (std::vector<uint32_t>{2, 2, 2, 2}));
  EXPECT_EQ(texture_sources, (std::vector<uint32_t>{obj + so::kSetReach}));
  EXPECT_EQ(R32(obj + so::kSetTexture), last_texture);
  EXPECT_EQ(R32(obj + so::kSetState), 0u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), -1);
  EXPECT_EQ(RF32(obj + so::kSetTime), 8.0f);
  EXPECT_EQ(R8(obj + so::kSetFlag), 0);

  put_u32(kStage4Object, 0);
  EXPECT_EQ(stages::stage4_set_load(&c, 1), -1);
}

TEST_F(Stage4Test, SetLoadFailureReleasesAndClearsTheSet) {
  using namespace stages;
  struct Case {
    const char* name;
    uint32_t failing;  // name address of a clip that fails, or 0
    bool texture_fails;
    std::vector<uint32_t> closed;
  };
  const Case cases[] = {
      {"reach clip", kNameS4SetReach, false, {so::kSetFinish, so::kSetAppear, so::kSetIdle}},
      {"texture", 0, true, {so::kSetFinish, so::kSetAppear, so::kSetReach, so::kSetIdle}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t obj = new_object();
    failing_clips.clear();
    if (k.failing) failing_clips.insert(names[k.failing]);
    failing_textures.clear();
    if (k.texture_fails) failing_textures.insert(names[kNameS4SetTexture]);
    opened_names.clear();
    closed.clear();
    released.clear();
    mem_fill(obj + so::kSetRecords + so::kSetSize, 0x77, 4);
    EXPECT_EQ(stage4_set_load(&c, 1), 0);
    EXPECT_EQ(opened_names.size(), 4u) << "every clip is tried";
    std::vector<uint32_t> want;
    for (uint32_t off : k.closed) want.push_back(obj + off);
    EXPECT_EQ(closed, want);
    EXPECT_EQ(released,
              k.texture_fails ? std::vector<uint32_t>{} : std::vector<uint32_t>{last_texture});
    EXPECT_EQ(get_bytes(obj + so::kSetRecords, so::kSetSize),
              std::vector<uint8_t>(so::kSetSize, 0));
    EXPECT_EQ(R32(obj + so::kSetRecords + so::kSetSize), 0x77777777u) << "only the set cleared";
  }
}

// ---- Create and destroy ----

TEST_F(Stage4Test, CreateLoadsEverythingInOrder) {
  using namespace stages;
  put_u32(kStage4Object, 0);
  put_u32(play::kPlayerTable + play::player_record::kState, 1);
  put_u8(scenes::kStageRunning, 0);
  Fake panels(stage4_panel_load);
  panels.returns(1);
  Fake set(stage4_set_load);
  set.returns(1);
  stage4_create(&c);
  const uint32_t obj = R32(kStage4Object);
  ASSERT_NE(obj, 0u);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, so::kSize);
  EXPECT_EQ(heap.allocs[0].category, 5u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
  // Backdrop, movie texture on the movie record showing frame 0, then three clip textures on
  // the third clip record.
  EXPECT_EQ(R32(obj + so::kBackdropTexture), 0x101u);
  EXPECT_EQ(R32(obj + so::kMovieTexture), 0x102u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(R32(obj + so::kClipTextures + 32 * i), 0x103u + i);
  EXPECT_EQ(
      texture_sources,
      (std::vector<uint32_t>{3, obj + so::kMovieRecord, obj + so::kClipRecords + 2 * 132,
                             obj + so::kClipRecords + 2 * 132, obj + so::kClipRecords + 2 * 132}));
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x102u);
  EXPECT_EQ(attach.call(0).arg(1), obj + so::kMovieRecord);
  EXPECT_EQ(R32(obj + so::kMovieFrameShown), 0u);
  std::vector<std::string> want_opens = {names[kNameS4Movie]};
  for (uint32_t j = 0; j < 5; ++j) want_opens.push_back(names[kNameS4Clips[j]]);
  EXPECT_EQ(opened_names, want_opens);
  EXPECT_EQ(opened[1], obj + so::kClipRecords);
  EXPECT_EQ(opened[5], obj + so::kClipRecords + 4 * 132);
  // The five panels with their table of arguments.
  struct P {
    int32_t x, y;
    float speed, wait, movie_speed;
  };
  const P want[] = {{425, 0, 40, 0, 1.25f},
                    {420, 16, 40, 1.5f, 0.75f},
                    {450, -2, 20, 1.5f, 1.25f},
                    {450, -3, 20, 2.5f, 1.25f},
                    {440, -14, 30, 3.5f, 1.25f}};
  ASSERT_EQ(panels.count(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const FakeCall& k = panels.call(i);
    EXPECT_EQ(k.arg(0), i);
    EXPECT_EQ(k.arg(1), kNameS4Panels[i]);
    EXPECT_EQ(int32_t(k.arg(2)), want[i].x);
    EXPECT_EQ(int32_t(k.arg(3)), want[i].y);
    EXPECT_EQ(k.arg(4), 1u);
    EXPECT_EQ(k.farg(0), want[i].speed);
    EXPECT_EQ(k.farg(1), want[i].wait);
    EXPECT_EQ(k.farg(2), 0.5);
    EXPECT_EQ(k.farg(3), want[i].movie_speed);
  }
  ASSERT_EQ(set.count(), 1u);
  EXPECT_EQ(set.call(0).arg(0), 1u);
  // Countdown 3 + 0x4000 * 8 / 32768 = 7.
  EXPECT_EQ(RF32(obj + so::kEventCountdown), 7.0f);
  EXPECT_EQ(R8(obj + so::kPlayersMask), 1);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4Start}));
  Fake& overlay = fakes[draw2d::overlay_list_set_float];
  ASSERT_EQ(overlay.count(), 1u);
  EXPECT_EQ(overlay.call(0).arg(0), 20u);
  EXPECT_EQ(overlay.call(0).farg(0), 0.25);
  Fake& lists = fakes[effects::effect_lists_configure];
  ASSERT_EQ(lists.count(), 1u);
  EXPECT_EQ(lists.call(0).arg(0), 2u);
  // Memory other than what was loaded is cleared.
  EXPECT_EQ(R32(obj + so::kPendingScoreP0), 0u);
  EXPECT_EQ(R32(obj + so::kItems + 28), 0u);
}

// The first countdown is base + (r x factor) x unit: 0.1 + (3784 x 1.3) / 32767 is
// 0x3E801099, where r x (factor x unit) gives ...9A.
TEST_F(Stage4Test, CreateRoundsTheFirstCountdownInItsOrder) {
  using namespace stages;
  put_f32(kImgS4EventBase, 0.1f);
  put_f32(kImgS4EventRand, 1.3f);
  put_f32(kImgS4RandUnit, 1.0f / 32767.0f);
  Fake panels(stage4_panel_load), set(stage4_set_load);
  panels.returns(1);
  set.returns(1);
  // r = 3784 tells the grouping; r = 66 the product r x factor left unrounded (...A5).
  for (auto [r, bits] : {std::pair{3784u, 0x3E801099u}, std::pair{66u, 0x3DD229A4u}}) {
    SCOPED_TRACE(r);
    fakes[crt::rand].returns(r);
    put_u32(kStage4Object, 0);
    stage4_create(&c);
    const uint32_t obj = R32(kStage4Object);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(R32(obj + so::kEventCountdown), bits);
  }
}

TEST_F(Stage4Test, CreatePlayersMaskFollowsThePlayerRecords) {
  namespace pr = play::player_record;
  struct Case {
    int32_t p0, p1;
    uint8_t partner, mask;
  };
  const Case cases[] = {{1, 1, 0, 3}, {1, 0, 0, 1}, {0, 1, 0, 2}, {2, 2, 0, 0}, {0, 0, 1, 4}};
  Fake panels(stages::stage4_panel_load);
  Fake set(stages::stage4_set_load);
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mask));
    put_u32(stages::kStage4Object, 0);
    put_u32(play::kPlayerTable + pr::kState, uint32_t(k.p0));
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, uint32_t(k.p1));
    put_u8(play::kPlayerTable + pr::kPartnerMode, k.partner);
    stages::stage4_create(&c);
    EXPECT_EQ(R8(R32(stages::kStage4Object) + so::kPlayersMask), k.mask);
  }
}

TEST_F(Stage4Test, CreateStopsAtAMissingClipAndGoesOnWithoutTheMovie) {
  using namespace stages;
  Fake panels(stage4_panel_load);
  Fake set(stage4_set_load);
  put_u32(play::kPlayerTable + play::player_record::kState, 1);
  // The movie missing: no movie texture, the rest loads.
  put_u32(kStage4Object, 0);
  failing_clips = {names[kNameS4Movie]};
  stage4_create(&c);
  uint32_t obj = R32(kStage4Object);
  EXPECT_EQ(R32(obj + so::kMovieTexture), 0u);
  EXPECT_EQ(panels.count(), 5u);
  EXPECT_EQ(set.count(), 1u);
  // The third clip missing: all five are still opened in turn up to it, then nothing more.
  put_u32(kStage4Object, 0);
  put_u8(scenes::kStageRunning, 0);
  failing_clips = {names[kNameS4Clips[2]]};
  opened_names.clear();
  cues.clear();
  stage4_create(&c);
  obj = R32(kStage4Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(opened_names.size(), 4u) << "the movie and the first three clips";
  EXPECT_EQ(R32(obj + so::kClipTextures), 0u);
  EXPECT_EQ(panels.count(), 5u);
  EXPECT_EQ(set.count(), 1u);
  EXPECT_TRUE(cues.empty());
  EXPECT_EQ(R8(obj + so::kPlayersMask), 0);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
  // A clip texture missing ends creation the same way.
  put_u32(kStage4Object, 0);
  failing_clips.clear();
  failing_textures = {"clip1"};
  stage4_create(&c);
  obj = R32(kStage4Object);
  EXPECT_NE(R32(obj + so::kClipTextures), 0u);
  EXPECT_EQ(R32(obj + so::kClipTextures + 32), 0u);
  EXPECT_EQ(panels.count(), 5u);
}

TEST_F(Stage4Test, CreateAndDestroyWithoutAnObject) {
  heap.fail = true;
  put_u32(stages::kStage4Object, 0);
  put_u8(scenes::kStageRunning, 0);
  stages::stage4_create(&c);
  EXPECT_EQ(R32(stages::kStage4Object), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
  EXPECT_EQ(fakes[draw2d::texture_load].count(), 0u);
  stages::stage4_destroy(&c);
  EXPECT_EQ(R8(scenes::kStageRunning), 0);
  EXPECT_TRUE(heap.frees.empty());
  EXPECT_EQ(fakes[play::player_add_score].count(), 0u);
  Fake& overlay = fakes[draw2d::overlay_list_set_float];
  ASSERT_EQ(overlay.count(), 1u);
  EXPECT_EQ(overlay.call(0).arg(0), 0u);
  EXPECT_EQ(overlay.call(0).farg(0), 0.0);
  // A second create with an object changes nothing but the flag.
  heap.fail = false;
  put_u32(stages::kStage4Object, 0x80600000);
  stages::stage4_create(&c);
  EXPECT_EQ(R32(stages::kStage4Object), 0x80600000u);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
}

TEST_F(Stage4Test, DestroyPaysAndReleasesEverything) {
  struct Case {
    uint8_t mask;
    std::vector<uint32_t> paid;
  };
  const Case cases[] = {{1, {0}}, {2, {1}}, {3, {0, 1}}, {4, {0}}, {5, {0}}, {0, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mask));
    const uint32_t obj = new_object();
    put_u8(obj + so::kPlayersMask, k.mask);
    put_words(obj + so::kPendingScoreP0, {1234, 567});
    Fake pay(play::player_add_score);
    stages::stage4_destroy(&c);
    std::vector<Payment> want;
    for (uint32_t p : k.paid) want.push_back({p, p == 0 ? 1234 : 567});
    EXPECT_EQ(payments(pay), want);
    EXPECT_FALSE(heap.live(obj));
    EXPECT_EQ(heap.frees.back().category, 5u);
    EXPECT_EQ(R32(stages::kStage4Object), 0u);
  }
  // Everything loaded is released in order; zero handles and closed records are skipped.
  const uint32_t obj = new_object();
  put_u32(obj + so::kClipTextures, 0x11);
  put_u32(obj + so::kClipTextures + 64, 0x13);
  put_u32(obj + so::kBackdropTexture, 0x14);
  put_u32(obj + so::kMovieTexture, 0x15);
  put_u32(panel(obj, 1) + pn::kTexture, 0x16);
  put_u32(obj + so::kSetTexture, 0x17);
  std::vector<uint32_t> records = {panel(obj, 1) + pn::kRecordB, panel(obj, 4) + pn::kRecordA,
                                   obj + so::kSetFinish,         obj + so::kSetAppear,
                                   obj + so::kSetReach,          obj + so::kSetIdle,
                                   obj + so::kMovieRecord};
  for (uint32_t j : {2u, 0u, 1u, 3u, 4u}) records.push_back(obj + so::kClipRecords + j * 132);
  for (uint32_t r : records) {
    media_open(r, kCloseHook);
    put_f32(r + mr::kFrameTime, 0.04f);  // an open clip's frame time is no texture handle
  }
  released.clear();
  closed.clear();
  const size_t lists_before = fakes[effects::effect_lists_configure].count();
  stages::stage4_destroy(&c);
  EXPECT_EQ(released, (std::vector<uint32_t>{0x11, 0x13, 0x14, 0x15, 0x16, 0x17}));
  EXPECT_EQ(closed, records);
  Fake& lists = fakes[effects::effect_lists_configure];
  ASSERT_EQ(lists.count(), lists_before + 1);
  EXPECT_EQ(lists.call(lists_before).arg(0), 0u);
}

// ---- Panel step ----

class Stage4PanelTest : public Stage4Test {
 protected:
  void SetUp() override {
    Stage4Test::SetUp();
    record_draws(fakes, quads, texts);
    obj = new_object();
    p = panel(obj, 2);
    put_u32(p + pn::kTexture, 0x55);
    put_u32(p + pn::kX, 450);
    put_u32(p + pn::kY, 10);
    put_u32(p + pn::kScaledW, 100);
    put_u32(p + pn::kScaledH, 50);
    put_f32(p + pn::kSlide, -100.0f);
    put_f32(p + pn::kSlideSpeed, 20.0f);
    put_f32(p + pn::kScale, 0.5f);
    put_f32(p + pn::kMovieSpeed, 2.0f);
    clip_set(p + pn::kRecordA, 10, 200, 100, 10.0f);
    clip_set(p + pn::kRecordB, 6, 180, 90, 5.0f);
    // Clip-timer windows beyond the screen unless a test sets them.
    for (uint32_t i = 0; i < 3; ++i) {
      put_f32(stages::kS4ClipWindowLow + 4 * i, 10.0f);
      put_f32(stages::kS4ClipWindowHigh + 4 * i, 11.0f);
    }
  }
  uint32_t obj = 0, p = 0;
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

TEST_F(Stage4PanelTest, WaitCountsDownThenSlides) {
  struct Case {
    float wait;
    uint32_t state;
    float time;
  };
  const Case cases[] = {{1.0f, 0, 0.75f}, {0.25f, 0, 0.0f}, {0.2f, 1, 0.0f}, {-1.0f, 1, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wait);
    put_u32(p + pn::kState, 0);
    put_f32(p + pn::kTime, k.wait);
    stages::stage4_panel_step(&c, 2, 0.25f);
    EXPECT_EQ(R32(p + pn::kState), k.state);
    EXPECT_EQ(RF32(p + pn::kTime), k.time);
  }
  EXPECT_TRUE(quads.empty());
}

TEST_F(Stage4PanelTest, SlidingLoopsTheMovieAndDraws) {
  put_u32(p + pn::kState, 1);
  put_f32(p + pn::kTime, 0.0f);
  put_u32(p + pn::kFrameShown, 0);
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  // dt 0.125: slide += 20 * 0.125 * 0.5; time += 0.25, frame round(2.5) = 2 (to even).
  stages::stage4_panel_step(&c, 2, 0.125f);
  EXPECT_EQ(RF32(p + pn::kSlide), -98.75f);
  EXPECT_EQ(RF32(p + pn::kTime), 0.25f);
  EXPECT_EQ(RS32(p + pn::kFrameShown), 2);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x55u);
  EXPECT_EQ(attach.call(0).arg(1), p + pn::kRecordA);
  EXPECT_EQ(attach.call(0).arg(2), 2u);
  ASSERT_EQ(quads.size(), 1u);
  // x = y 10 + round(-98.75) - 100/2; y = x 450 - 50; extents 100, 50; source 200 x 100.
  EXPECT_EQ(quads[0], (Quad{10 - 99 - 50, 400, 100, 50, 0x55, 0, 0, 200, 100, 255, 0, 0.0f}));
  // The same frame again: no attach.
  put_f32(p + pn::kTime, 0.2f);
  stages::stage4_panel_step(&c, 2, 0.0f);
  EXPECT_EQ(attach.count(), 1u);
  EXPECT_EQ(quads.size(), 2u);
  // Reaching the frame count wraps to frame 0 and time 0.
  put_f32(p + pn::kTime, 0.9f);
  stages::stage4_panel_step(&c, 2, 0.05f);  // 0.9 + 0.1 = 1.0: frame 10 = the count
  EXPECT_EQ(RF32(p + pn::kTime), 0.0f);
  EXPECT_EQ(RS32(p + pn::kFrameShown), 0);
  ASSERT_EQ(attach.count(), 2u);
  EXPECT_EQ(attach.call(1).arg(2), 0u);
  put_f32(p + pn::kTime, 0.8f);
  stages::stage4_panel_step(&c, 2, 0.05f);  // frame 9 stays
  EXPECT_EQ(RS32(p + pn::kFrameShown), 9);
}

TEST_F(Stage4PanelTest, SlidingOffTheScreenEndsWithACue) {
  put_u32(p + pn::kState, 1);
  // The edge: view width 640 plus a quarter of the width 100.
  put_f32(p + pn::kSlide, 664.0f);
  stages::stage4_panel_step(&c, 2, 0.1f);  // 664 + 1 = 665 = the edge
  EXPECT_EQ(R32(p + pn::kState), 4u);
  EXPECT_EQ(cues, (std::vector<uint32_t>{stages::kCueS4PanelGone}));
  EXPECT_TRUE(quads.empty());
  put_u32(p + pn::kState, 1);
  put_f32(p + pn::kSlide, 663.0f);
  stages::stage4_panel_step(&c, 2, 0.1f);
  EXPECT_EQ(R32(p + pn::kState), 1u);
  EXPECT_EQ(quads.size(), 1u);
  EXPECT_EQ(cues.size(), 1u);
}

TEST_F(Stage4PanelTest, SecondMovieStopsOnItsLastFrame) {
  put_u32(p + pn::kState, 2);
  put_f32(p + pn::kTime, 0.0f);
  put_u32(p + pn::kFrameShown, 0);
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  stages::stage4_panel_step(&c, 2, 0.6f);  // frame 3 of record B
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(1), p + pn::kRecordB);
  EXPECT_EQ(attach.call(0).arg(2), 3u);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].sw, 180);
  EXPECT_EQ(quads[0].sh, 90);
  stages::stage4_panel_step(&c, 2, 0.8f);  // frame 7 past the count 6: hold frame 5
  EXPECT_EQ(R32(p + pn::kState), 3u);
  EXPECT_EQ(attach.call(1).arg(2), 5u);
  EXPECT_EQ(quads.size(), 2u);
  stages::stage4_panel_step(&c, 2, 0.8f);
  EXPECT_EQ(quads.size(), 2u) << "a finished panel is not drawn";
  EXPECT_EQ(attach.count(), 2u);
  // Reaching the count exactly (1.2 x 5 = 6) ends it too.
  put_u32(p + pn::kState, 2);
  put_f32(p + pn::kTime, 0.6f);
  put_u32(p + pn::kFrameShown, 3);
  stages::stage4_panel_step(&c, 2, 0.6f);
  EXPECT_EQ(R32(p + pn::kState), 3u);
  ASSERT_EQ(attach.count(), 3u);
  EXPECT_EQ(attach.call(2).arg(2), 5u);
  // A panel index one past the last is refused like any other beyond it.
  const uint32_t past = panel(obj, so::kPanelCount);
  put_u32(past + pn::kState, 1);
  put_f32(past + pn::kSlide, 10.0f);
  put_f32(past + pn::kSlideSpeed, 20.0f);
  put_f32(past + pn::kScale, 0.5f);
  put_u32(past + pn::kTexture, 0x55);
  stages::stage4_panel_step(&c, so::kPanelCount, 0.5f);
  EXPECT_EQ(RF32(past + pn::kSlide), 10.0f);
  EXPECT_EQ(attach.count(), 3u);
}

// slide += (speed x dt) x scale: 20 x 0.7 x 0.7 from 0 is 0x411CCCCD, where speed x (dt x
// scale) gives an ulp less; from 0.1 it is 0x411E6667, where the product left unrounded before
// the sum gives ...66. The movie time 0.3 + single(0.7 x 0.7) is 0x3F4A3D70 (unrounded ...71).
TEST_F(Stage4PanelTest, TheSlideRoundsInItsOrder) {
  struct Case {
    float slide, time, movie_speed;
    uint32_t slide_after, time_after;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 2.0f, 0x411CCCCDu, 0u},  // frame 14 of 10: the movie starts over
      {0.1f, 0.3f, 0.7f, 0x411E6667u, 0x3F4A3D70u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slide);
    put_u32(p + pn::kState, 1);
    put_f32(p + pn::kTime, k.time);
    put_f32(p + pn::kSlide, k.slide);
    put_f32(p + pn::kScale, 0.7f);
    put_f32(p + pn::kMovieSpeed, k.movie_speed);
    stages::stage4_panel_step(&c, 2, 0.7f);
    EXPECT_EQ(R32(p + pn::kSlide), k.slide_after);
    EXPECT_EQ(R32(p + pn::kTime), k.time_after);
  }
}

TEST_F(Stage4PanelTest, PanelsWithoutTextureOrObjectDoNothing) {
  put_u32(p + pn::kState, 1);
  put_u32(p + pn::kTexture, 0);
  stages::stage4_panel_step(&c, 2, 0.1f);
  EXPECT_EQ(R32(p + pn::kState), 4u);
  put_u32(p + pn::kTexture, 0x55);
  for (uint32_t s : {3u, 4u, 5u}) {
    put_u32(p + pn::kState, s);
    stages::stage4_panel_step(&c, 2, 0.1f);
    EXPECT_EQ(R32(p + pn::kState), s);
  }
  put_u32(p + pn::kState, 1);
  stages::stage4_panel_step(&c, 5, 0.1f);
  put_u32(stages::kStage4Object, 0);
  stages::stage4_panel_step(&c, 2, 0.1f);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(RF32(p + pn::kSlide), -100.0f);
}

TEST_F(Stage4PanelTest, SlidingThroughAClipWindowRearmsThatSlotsTimer) {
  put_u32(p + pn::kState, 1);
  put_f32(p + pn::kSlide, 100.0f);
  // Every slot's window holds the offset (0.125..0.25 of 640 = 80..160); slot 0's actor is
  // appearing and slot 2's throwing, slot 1's is idle: only slot 1's run-out countdown is set.
  for (uint32_t i = 0; i < 3; ++i) {
    put_f32(stages::kS4ClipWindowLow + 4 * i, 0.125f);
    put_f32(stages::kS4ClipWindowHigh + 4 * i, 0.25f);
  }
  auto state = [this](uint32_t i) {
    return obj + so::kActors + 32 * i + stages::stage4_actor::kState;
  };
  const uint32_t slot1 = obj + so::kClipTimers + 4;
  put_u32(state(0), 1);
  put_u32(state(1), 0);
  put_u32(state(2), 2);
  put_floats(obj + so::kClipTimers, {-1.0f, -1.0f, -1.0f});
  stages::stage4_panel_step(&c, 2, 0.0f);
  // 2 + 0x4000 * 4 / 32768 = 4.
  EXPECT_EQ(RF32(obj + so::kClipTimers), -1.0f);
  EXPECT_EQ(RF32(slot1), 4.0f);
  EXPECT_EQ(RF32(obj + so::kClipTimers + 8), -1.0f);
  // A countdown still running is left to run; one at zero of a retreating actor is set.
  put_f32(slot1, 0.5f);
  stages::stage4_panel_step(&c, 2, 0.0f);
  EXPECT_EQ(RF32(slot1), 0.5f);
  put_f32(slot1, 0.0f);
  put_u32(state(1), 3);
  stages::stage4_panel_step(&c, 2, 0.0f);
  EXPECT_EQ(RF32(slot1), 4.0f);
  // Outside the window nothing changes.
  put_f32(slot1, -1.0f);
  put_f32(p + pn::kSlide, 170.0f);
  stages::stage4_panel_step(&c, 2, 0.0f);
  EXPECT_EQ(RF32(slot1), -1.0f);
}

// A re-armed clip timer is base + (r x factor) x unit: with base 0.1, factor 1.3, a unit of
// 1 / 32767 and r = 3784 it is 0x3E801099, where r x (factor x unit) gives ...9A.
TEST_F(Stage4PanelTest, AClipTimerRoundsInItsOrder) {
  put_f32(stages::kImgS4ClipDelayBase, 0.1f);
  put_f32(stages::kImgS4ClipDelayRand, 1.3f);
  put_f32(stages::kImgS4RandUnit, 1.0f / 32767.0f);
  for (uint32_t i = 0; i < 3; ++i) {
    put_f32(stages::kS4ClipWindowLow + 4 * i, 0.125f);
    put_f32(stages::kS4ClipWindowHigh + 4 * i, 0.25f);
    put_u32(obj + so::kActors + 32 * i + stages::stage4_actor::kState, 0);
  }
  // r = 66: the product r x factor left unrounded gives ...A5.
  for (auto [r, bits] : {std::pair{3784u, 0x3E801099u}, std::pair{66u, 0x3DD229A4u}}) {
    SCOPED_TRACE(r);
    fakes[crt::rand].returns(r);
    put_u32(p + pn::kState, 1);
    put_f32(p + pn::kSlide, 100.0f);
    put_floats(obj + so::kClipTimers, {-1.0f, -1.0f, -1.0f});
    stages::stage4_panel_step(&c, 2, 0.0f);
    EXPECT_EQ(R32(obj + so::kClipTimers + 4), bits);
  }
}

// A window holds its ends: slot 0's window is 64..64 and the slide 64 re-arms it. The words
// after the three slots (their windows' next words, the clip timer after the last) are no slot.
TEST_F(Stage4PanelTest, AClipWindowHoldsItsEndsAndOnlyThreeSlotsAreLookedAt) {
  put_floats(stages::kS4ClipWindowLow, {0.1f, 0.1f, 0.1f});
  put_floats(stages::kS4ClipWindowHigh, {0.1f, 0.05f, 0.05f, 0.9f});
  for (uint32_t i = 0; i < 4; ++i)
    put_u32(obj + so::kActors + 32 * i + stages::stage4_actor::kState, 0);
  put_floats(obj + so::kClipTimers, {-1.0f, -1.0f, -1.0f, -1.0f});
  put_u32(p + pn::kState, 1);
  put_f32(p + pn::kSlide, 64.0f);
  stages::stage4_panel_step(&c, 2, 0.0f);
  EXPECT_EQ(RF32(obj + so::kClipTimers), 4.0f) << "2 + 0x4000 x 4 / 32768";
  EXPECT_EQ(RF32(obj + so::kClipTimers + 4), -1.0f);
  EXPECT_EQ(RF32(obj + so::kClipTimers + 12), -1.0f) << "no fourth slot";
}

// ---- Update root and set-up filler ----

namespace row = stages::stage_setup_row;

class Stage4RootTest : public Stage4Test {
 protected:
  void SetUp() override {
    Stage4Test::SetUp();
    using namespace stages;
    record_draws(fakes, quads, texts);
    fakes.add({draw2d::draw2d_flush, draw2d::screen_quad_add, draw2d::overlay2d_draw,
               draw2d::overlay_list_draw, effects::particle_system_update,
               effects::stage_effects_draw, stage4_item_spawn, stage4_actor_start,
               stage4_actors_update, stage4_panel_step, stage4_projectiles_update,
               stage4_movers_update, stage4_set_step, stage4_set_hit, stage4_actor_shot_test,
               stage4_mover_shot_test, stage4_projectile_shot_test, sound::sound_stop,
               stage_setup_object_load});
    fakes[draw2d::overlay_list_add].body([this](Ctx* t) {
      marks.push_back({int32_t(t->r[3]), int32_t(t->r[4]), int32_t(t->r[5])});
    });
    // Probe k moves the aim 10 k to the right.
    fakes[video::point_offset_by_direction].body([this](Ctx* t) {
      EXPECT_EQ(t->f[1][0], 3.0);
      put_u32(t->r[6], t->r[3] + 10 * t->r[5]);
      put_u32(t->r[7], t->r[4]);
    });
    put_f32(kImgS4Fast, 0.5f);
    put_f32(kImgS4ActorsStep, 0.5f);
    put_f32(kImgS4ProbeSpread, 3.0f);
    put_f32(kImgS4ShadeEdge2, 60.0f);
    put_f32(kImgS4ScoreX0, 0.125f);
    put_f32(kImgS4ScoreX1, 0.5f);
    put_f32(kImgS4ScoreY, 16.0f);
    put_f32(kImgS4IconWidth, 40.0f);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    obj = new_object();
    put_u8(obj + so::kPlayersMask, 1);
    put_u32(obj + so::kBackdropTexture, kAtlas);
    put_f32(obj + so::kEventCountdown, 100.0f);
    for (uint32_t i = 0; i < 5; ++i) put_u32(panel(obj, i) + pn::kState, 1);
  }
  uint32_t run(float dt) { return stages::stage4_update(&c, 0, dt); }
  void shoot(uint32_t p, int32_t x, int32_t y) {
    const uint32_t aim = video::kPlayerAimRecords + p * video::aim_record::kSize;
    put_words(aim, {uint32_t(x), uint32_t(y)});
    put_u32(aim + video::aim_record::kTrigger, 1);
  }
  struct Mark {
    int32_t x, y, player;
    bool operator==(const Mark&) const = default;
  };
  static constexpr uint32_t kAtlas = 0x44;
  uint32_t obj = 0;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<Mark> marks;
};

TEST_F(Stage4RootTest, WithoutObjectTheStageIsOver) {
  put_u32(stages::kStage4Object, 0);
  EXPECT_EQ(run(0.1f), 1u);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(fakes[stages::stage4_panel_step].count(), 0u);
}

TEST_F(Stage4RootTest, FrameRunsTheBehavioursInOrderAndDraws) {
  using namespace stages;
  fake_call_order().clear();
  EXPECT_EQ(run(0.25f), 0u);
  std::vector<uint32_t> order;
  const std::set<uint32_t> watched = {draw2d::draw2d_flush,      effects::particle_system_update,
                                      stage4_actors_update,      stage4_panel_step,
                                      stage4_projectiles_update, stage4_movers_update,
                                      stage4_set_step,           effects::stage_effects_draw,
                                      draw2d::overlay2d_draw,    draw2d::overlay_list_draw};
  for (uint32_t a : fake_call_order())
    if (watched.count(a)) order.push_back(a);
  std::vector<uint32_t> want = {draw2d::draw2d_flush, effects::particle_system_update,
                                stage4_actors_update};
  for (int i = 0; i < 5; ++i) want.push_back(stage4_panel_step);
  want.insert(want.end(),
              {stage4_projectiles_update, stage4_movers_update, draw2d::draw2d_flush,
               effects::stage_effects_draw, stage4_set_step, draw2d::draw2d_flush,
               effects::stage_effects_draw, draw2d::draw2d_flush, draw2d::overlay2d_draw,
               draw2d::overlay_list_draw, draw2d::draw2d_flush, draw2d::overlay2d_draw});
  EXPECT_EQ(order, want);
  EXPECT_EQ(fakes[draw2d::draw2d_flush].call(0).arg(0), 1u);
  EXPECT_EQ(fakes[effects::particle_system_update].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[effects::particle_system_update].call(0).farg(0), 0.25);
  // One player: the actors step at the single-player factor.
  EXPECT_EQ(fakes[stage4_actors_update].call(0).farg(0), 0.125);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(fakes[stage4_panel_step].call(i).arg(0), i);
    EXPECT_EQ(fakes[stage4_panel_step].call(i).farg(0), 0.25);
  }
  EXPECT_EQ(fakes[stage4_projectiles_update].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[effects::stage_effects_draw].call(1).arg(0), 2u);
  // Backdrop, the two atlas sprites (no movie), then five running-panel icons from x
  // trunc(4 * (640 - 40)) = 2400.
  ASSERT_EQ(quads.size(), 8u);
  EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, kAtlas, 0, 0, 640, 480, 255, 0, 0.0f}));
  EXPECT_EQ(quads[1], (Quad{40, 215, 66, 104, kAtlas, 640, 131, 66, 104, 255, 0, 0.0f}));
  EXPECT_EQ(quads[2], (Quad{-2, 202, 193, 131, kAtlas, 640, 0, 193, 131, 255, 0, 0.0f}));
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(quads[3 + i],
              (Quad{int32_t(2400 + 25 * i), 15, 25, 32, kAtlas, 992, 450, 32, 62, 255, 0, 0.0f}));
  // The shade bands and player 0's score only.
  Fake& shade = fakes[draw2d::screen_quad_add];
  ASSERT_EQ(shade.count(), 2u);
  EXPECT_EQ(shade.call(0).arg(0), 0xE0000000u);
  EXPECT_EQ(shade.call(0).arg(1), 0xC0000000u);
  EXPECT_EQ(shade.call(0).farg(2), 640.0);
  EXPECT_EQ(shade.call(0).farg(3), 30.0);
  EXPECT_EQ(shade.call(1).arg(0), 0xC0000000u);
  EXPECT_EQ(shade.call(1).arg(1), 0u);
  EXPECT_EQ(shade.call(1).farg(1), 30.0);
  EXPECT_EQ(shade.call(1).farg(3), 60.0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].colour, 0xFFFF0000u);
  EXPECT_EQ(texts[0].x, 80.0f);
  EXPECT_EQ(texts[0].y, 16.0f);
}

TEST_F(Stage4RootTest, MovieLoopsAndAttachesOnlyChangedFrames) {
  const uint32_t movie = obj + so::kMovieRecord;
  put_u32(obj + so::kMovieTexture, 0x66);
  clip_set(movie, 10, 320, 240, 5.0f);
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  run(0.1f);  // frame 0: shown already
  EXPECT_EQ(attach.count(), 0u);
  ASSERT_GE(quads.size(), 2u);
  EXPECT_EQ(quads[1], (Quad{0, 130, 150, 150, 0x66, 0, 0, 320, 240, 255, 0, 0.0f}));
  run(0.15f);  // 0.25: frame 1
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(1), movie);
  EXPECT_EQ(attach.call(0).arg(2), 1u);
  put_f32(obj + so::kMovieTime, 1.75f);
  run(0.25f);  // 2.0: frame 10 wraps
  EXPECT_EQ(RF32(obj + so::kMovieTime), 0.0f);
  EXPECT_EQ(RS32(obj + so::kMovieFrameShown), 0);
  ASSERT_EQ(attach.count(), 2u);
  EXPECT_EQ(attach.call(1).arg(2), 0u);
}

// Both truncate a single product that rounds up to a whole number: the movie frame
// 3 x single(10 / 3) = 10 and the first icon at 0.01 x (640 - 40) = 6 (unrounded just below).
TEST_F(Stage4RootTest, TheMovieFrameAndTheIconsTruncateSingleProducts) {
  const uint32_t movie = obj + so::kMovieRecord;
  put_u32(obj + so::kMovieTexture, 0x66);
  clip_set(movie, 20, 320, 240, 3.0f);
  put_f32(obj + so::kMovieTime, 10.0f / 3.0f);
  put_f32(stages::kImgS4IconFactor, 0.01f);
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  run(0.0f);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(2), 10u);
  std::vector<int32_t> icons;
  for (const Quad& q : quads)
    if (q.sy == 450) icons.push_back(q.x);
  EXPECT_EQ(icons, (std::vector<int32_t>{6, 31, 56, 81, 106}));
}

TEST_F(Stage4RootTest, CountdownsSpawnItemsAndStartActors) {
  using namespace stages;
  struct Case {
    uint8_t mask;
    float countdown;
    bool spawn;
    float next;
  };
  // Reload 8 * 0x4000 / 32768 + 3 = 7, halved with two players.
  const Case cases[] = {
      {1, 0.5f, false, 0.25f}, {1, 0.25f, true, 7.0f}, {3, 0.1f, true, 3.5f}, {4, 0, true, 3.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.countdown);
    put_u8(obj + so::kPlayersMask, k.mask);
    put_f32(obj + so::kEventCountdown, k.countdown);
    Fake spawn(stage4_item_spawn);
    run(0.25f);
    EXPECT_EQ(RF32(obj + so::kEventCountdown), k.next);
    ASSERT_EQ(spawn.count(), k.spawn ? 1u : 0u);
    if (k.spawn) {
      EXPECT_EQ(spawn.call(0).arg(0), obj);
    }
  }
  // Actor slots: 0 runs out, 1 keeps running, 2 runs out (side 1), a stopped timer stays.
  put_floats(obj + so::kClipTimers, {0.25f, 1.0f, 0.1f});
  fakes[crt::rand].returns(0x7FFF);
  Fake start(stage4_actor_start);
  run(0.25f);
  ASSERT_EQ(start.count(), 2u);
  EXPECT_EQ(start.call(0).arg(0), 0u);
  EXPECT_EQ(start.call(0).arg(1), 2u) << "rand & 2";
  EXPECT_EQ(start.call(1).arg(0), 2u);
  EXPECT_EQ(start.call(1).arg(1), 1u);
  EXPECT_EQ(RF32(obj + so::kClipTimers + 4), 0.75f);
  run(0.25f);
  EXPECT_EQ(start.count(), 2u) << "timers at or below zero wait for a reload";
  EXPECT_EQ(RF32(obj + so::kClipTimers), 0.0f);
  // Two players: the actors step at their factor.
  put_u8(obj + so::kPlayersMask, 3);
  Fake actors(stage4_actors_update);
  run(0.25f);
  EXPECT_EQ(actors.call(0).farg(0), 0.375);
}

// The item countdown reloads to base + (factor x r) x unit: 0.1 + (1.3 x 3784) / 32767 is
// 0x3E801099, where factor x (r x unit) or r x (factor x unit) gives ...9A.
TEST_F(Stage4RootTest, TheItemCountdownReloadRoundsInItsOrder) {
  using namespace stages;
  put_f32(kImgS4EventBase, 0.1f);
  put_f32(kImgS4EventRand, 1.3f);
  put_f32(kImgS4RandUnit, 1.0f / 32767.0f);
  Fake spawn(stage4_item_spawn);
  // r = 66: the product (factor x r) x unit left unrounded before the sum gives ...A5.
  for (auto [r, bits] : {std::pair{3784u, 0x3E801099u}, std::pair{66u, 0x3DD229A4u}}) {
    SCOPED_TRACE(r);
    fakes[crt::rand].returns(r);
    put_f32(obj + so::kEventCountdown, 0.1f);
    const size_t spawns = spawn.count();
    run(0.25f);
    ASSERT_EQ(spawn.count(), spawns + 1);
    EXPECT_EQ(R32(obj + so::kEventCountdown), bits);
  }
}

TEST_F(Stage4RootTest, ShotsProbeUntilAHitAndMarkThePoint) {
  using namespace stages;
  // The actor test hits at the sixth probe (x + 50); every test still runs there.
  fakes[stage4_actor_shot_test].body([](Ctx* t) { t->r[3] = int32_t(t->r[4]) == 150 ? 1 : 0; });
  shoot(0, 100, 200);
  run(0.1f);
  EXPECT_EQ(marks, (std::vector<Mark>{{150, 200, 0}}));
  EXPECT_EQ(fakes[stage4_actor_shot_test].count(), 6u);
  EXPECT_EQ(fakes[stage4_projectile_shot_test].count(), 6u);
  const FakeCall& mover = fakes[stage4_mover_shot_test].call(5);
  EXPECT_EQ(mover.farg(0), 150.0);
  EXPECT_EQ(mover.farg(1), 200.0);
  EXPECT_EQ(fakes[stage4_set_hit].call(5).arg(1), 150u);
  EXPECT_TRUE(cues.empty());
  // A miss: 17 probes, the mark at the aim, the miss cue.
  marks.clear();
  shoot(0, 1000, 20);
  run(0.1f);
  EXPECT_EQ(fakes[stage4_actor_shot_test].count(), 6u + 17u);
  EXPECT_EQ(marks, (std::vector<Mark>{{1000, 20, 0}}));
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4Miss}));
}

TEST_F(Stage4RootTest, ShotsCountOnlyForPlayersInPlay) {
  using namespace stages;
  struct Case {
    uint8_t mask;
    std::vector<uint32_t> credited;  // players handed to the tests, per shooting player
    std::vector<int32_t> marks;      // the mark's player number
  };
  const Case cases[] = {{1, {0}, {0}}, {2, {1}, {1}}, {3, {0, 1}, {0, 1}}, {4, {0, 0}, {0, 1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mask));
    put_u8(obj + so::kPlayersMask, k.mask);
    marks.clear();
    shoot(0, 0, 0);
    shoot(1, 0, 0);
    shoot(2, 0, 0);  // the aim record past the players' is no player's
    Fake mover(stage4_mover_shot_test);
    mover.returns(1);
    run(0.1f);
    ASSERT_EQ(mover.count(), k.credited.size());
    for (size_t i = 0; i < k.credited.size(); ++i) EXPECT_EQ(mover.call(i).arg(0), k.credited[i]);
    ASSERT_EQ(marks.size(), k.marks.size());
    for (size_t i = 0; i < k.marks.size(); ++i) EXPECT_EQ(marks[i].player, k.marks[i]);
  }
  // A held trigger is no shot.
  put_u32(video::kPlayerAimRecords + video::aim_record::kTrigger, 2);
  put_u32(video::kPlayerAimRecords + 32 + video::aim_record::kTrigger, 0);
  marks.clear();
  run(0.1f);
  EXPECT_TRUE(marks.empty());
}

TEST_F(Stage4RootTest, EndsWhenEveryPanelEndedLongEnough) {
  using namespace stages;
  Fake fill(stage4_setup_fill);
  // Icons: state 4 paid, 2 and 3 ended, others running.
  const uint32_t states[5] = {4, 2, 3, 4, 5};
  for (uint32_t i = 0; i < 5; ++i) put_u32(panel(obj, i) + pn::kState, states[i]);
  EXPECT_EQ(run(1.0f), 0u);
  std::vector<int32_t> columns;
  for (size_t i = quads.size() - 5; i < quads.size(); ++i) columns.push_back(quads[i].sx);
  EXPECT_EQ(columns, (std::vector<int32_t>{960, 928, 928, 960, 992}));
  EXPECT_EQ(RF32(obj + so::kFinishTimer), 0.0f) << "a running panel holds the timer";
  // All ended: the timer runs up to the delay (4), then the filler runs and the stage ends.
  put_u32(panel(obj, 4) + pn::kState, 2);
  EXPECT_EQ(run(2.5f), 0u);
  EXPECT_EQ(RF32(obj + so::kFinishTimer), 2.5f);
  put_u32(panel(obj, 4) + pn::kState, 1);
  EXPECT_EQ(run(2.5f), 0u);
  EXPECT_EQ(RF32(obj + so::kFinishTimer), 2.5f) << "kept, not reset";
  put_u32(panel(obj, 4) + pn::kState, 3);
  EXPECT_EQ(fill.count(), 0u);
  EXPECT_EQ(run(1.5f), 1u);
  EXPECT_EQ(fill.count(), 1u);
}

TEST_F(Stage4RootTest, SetupFillWritesTheResultLines) {
  using namespace stages;
  struct Line {
    std::string label;
    int32_t unit, p0, n0, p1, n1;
  };
  struct Case {
    const char* name;
    uint32_t paid;  // panels in state 4
    uint8_t flag, taker, mask;
    std::vector<Line> lines;
    uint32_t shows0, shows1;
  };
  const Case cases[] = {
      {"all panels, set taken by player 1",
       5,
       1,
       1,
       3,
       {{"start", 0, 100, 0, 200, 0},
        {"panels", 5000, 25000, 5, 25000, 5},
        {"all", 0, 15000, 0, 15000, 0},
        {"set", 0, 0, 0, 10000, 0},
        {"", 0, 0, 0, 0, 0},
        {"total", 0, 40100, 0, 50200, 0}},
       1,
       1},
      {"none, no set",
       0,
       0,
       0,
       2,
       {{"start", 0, 100, 0, 200, 0},
        {"panels", 5000, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
        {"total", 0, 100, 0, 200, 0}},
       0,
       1},
      {"two panels, set flag with a bad player (the first past the two)",
       2,
       1,
       2,
       4,
       {{"start", 0, 100, 0, 200, 0},
        {"panels", 5000, 10000, 2, 10000, 2},
        {"", 0, 0, 0, 0, 0},
        {"total", 0, 10100, 0, 10200, 0}},
       1,
       0},
  };
  put_str(kLabelS4Start, "start");
  put_str(kLabelS4Panels, "panels");
  put_str(kLabelS4AllPanels, "all");
  put_str(kLabelS4Set, "set");
  put_str(kLabelS4Total, "total");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    mem_fill(kStageSetupRecord, 0x5A, kStageSetupRecordSize);
    put_words(obj + so::kPendingScoreP0, {100, 200});
    for (uint32_t i = 0; i < 5; ++i) put_u32(panel(obj, i) + pn::kState, i < k.paid ? 4 : 2);
    put_u32(panel(obj, so::kPanelCount) + pn::kState, 4);  // past the last: not counted
    put_u8(obj + so::kSetFlag, k.flag);
    put_u8(obj + so::kSetTaken, k.taker);
    put_u8(obj + so::kPlayersMask, k.mask);
    put_u32(obj + so::kSetVoice, 0x777);
    Fake stop(sound::sound_stop);
    Fake load(stage_setup_object_load);
    stage4_setup_fill(&c);
    ASSERT_EQ(R8(kResultRowCount), k.lines.size());
    for (uint32_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const uint32_t l = kStageSetupRecord + i * row::kSize;
      const Line want = i < k.lines.size() ? k.lines[i] : Line{"", 0, 0, 0, 0, 0};
      EXPECT_EQ(get_str(l), want.label);
      EXPECT_EQ(RS32(l + row::kUnitPoints), want.unit);
      EXPECT_EQ(RS32(l + row::kP0Points), want.p0);
      EXPECT_EQ(RS32(l + row::kP0Count), want.n0);
      EXPECT_EQ(RS32(l + row::kP1Points), want.p1);
      EXPECT_EQ(RS32(l + row::kP1Count), want.n1);
    }
    EXPECT_EQ(RS32(obj + so::kPendingScoreP0), k.lines.back().p0);
    EXPECT_EQ(RS32(obj + so::kPendingScoreP1), k.lines.back().p1);
    ASSERT_EQ(stop.count(), 1u);
    EXPECT_EQ(stop.call(0).arg(0), 0x777u);
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(load.call(0).arg(0), k.shows0);
    EXPECT_EQ(load.call(0).arg(1), k.shows1);
    EXPECT_EQ(load.call(0).arg(2), 0u);
  }
  // Without an object nothing is written.
  put_u32(kStage4Object, 0);
  mem_fill(kStageSetupRecord, 0x5A, 4);
  stage4_setup_fill(&c);
  EXPECT_EQ(R32(kStageSetupRecord), 0x5A5A5A5Au);
}
}  // namespace

namespace {
// ---- Media set ----

TEST_F(Stage4Test, SetHitSendsTheIdleSetBackForPendingPoints) {
  using namespace stages;
  const uint32_t obj = new_object();
  clip_set(obj + so::kSetAppear, 30, 64, 64, 10.0f);
  put_f32(obj + so::kSetAppear + kS4FrameTime, 0.1f);
  struct Case {
    uint32_t state, texture;
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {{2, 9, 481, 245, true},  {2, 9, 565, 302, true},  {2, 9, 480, 300, false},
                        {2, 9, 566, 300, false}, {2, 9, 500, 244, false}, {2, 9, 500, 303, false},
                        {1, 9, 500, 250, false}, {5, 9, 500, 250, false}, {2, 0, 500, 250, false}};
  for (uint8_t player = 0; player < 2; ++player) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message()
                   << int(player) << " " << k.x << "," << k.y << " state " << k.state);
      put_u32(obj + so::kSetState, k.state);
      put_u32(obj + so::kSetTexture, k.texture);
      put_u32(obj + so::kSetFrame, 7);
      put_f32(obj + so::kSetTime, 0.5f);
      put_words(obj + so::kPendingScoreP0, {1000, 2000});
      cues.clear();
      EXPECT_EQ(stage4_set_hit(&c, player, k.x, k.y), 0u);
      EXPECT_EQ(R32(obj + so::kSetState), k.hit ? 5u : k.state);
      EXPECT_EQ(RS32(obj + so::kSetFrame), k.hit ? -1 : 7);
      EXPECT_EQ(RF32(obj + so::kSetTime), k.hit ? 3.0f : 0.5f);
      EXPECT_EQ(RS32(obj + so::kPendingScoreP0), 1000 + (k.hit && player == 0 ? 400 : 0));
      EXPECT_EQ(RS32(obj + so::kPendingScoreP1), 2000 + (k.hit && player == 1 ? 400 : 0));
      EXPECT_EQ(cues, k.hit ? std::vector<uint32_t>{kCueS4SetHit} : std::vector<uint32_t>{});
    }
  }
  put_u32(kStage4Object, 0);
  EXPECT_EQ(stage4_set_hit(&c, 0, 500, 250), 0u);
}
}  // namespace

namespace {
class Stage4SetTest : public Stage4Test {
 protected:
  void SetUp() override {
    Stage4Test::SetUp();
    using namespace stages;
    record_draws(fakes, quads, texts);
    fakes.add(
        {sound::sound_stop, effects::particle_spawn_toward, effects::particle_spawn_cone_default});
    put_f32(kImgS4Fast, 0.5f);
    put_f32(kImgS4ReachLow, 100.0f);
    put_f32(kImgS4ReachHigh, 200.0f);
    put_f32(kImgS4ReachDepth, 1.0f);
    put_f32(kImgS4ReachDepthMax, 2.0f);
    put_f32(kImgS4TakeZ, -5.0f);
    obj = new_object();
    put_u32(obj + so::kSetTexture, 0x77);
    put_u32(obj + so::kSetVoice, 0x600);
    clip_set(obj + so::kSetAppear, 20, 80, 60, 10.0f);
    clip_set(obj + so::kSetIdle, 10, 81, 61, 10.0f);
    clip_set(obj + so::kSetReach, 40, 82, 62, 10.0f);
    clip_set(obj + so::kSetFinish, 15, 83, 63, 10.0f);
    put_f32(obj + so::kSetAppear + stages::kS4FrameTime, 0.1f);
  }
  void set(uint32_t state, float time, int32_t frame) {
    put_u32(obj + so::kSetState, state);
    put_f32(obj + so::kSetTime, time);
    put_u32(obj + so::kSetFrame, uint32_t(frame));
  }
  uint32_t state() const { return R32(obj + so::kSetState); }
  uint32_t item(uint32_t i) const { return obj + so::kItems + i * so::kItemSize; }
  uint32_t obj = 0;
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

TEST_F(Stage4SetTest, ReachTestFindsSlidingPanelsThenActiveItems) {
  using namespace stages;
  const uint32_t out = 0x80500000;
  auto reach = [&](uint32_t o) {
    put_u8(out, 0xEE);
    return stage4_reach_test(&c, o);
  };
  EXPECT_EQ(reach(out), 0u);
  EXPECT_EQ(R8(out), 0xEE) << "nothing found, nothing stored";
  // Panel 3 slides inside the window; panel 1 is inside but waiting; panel 2 is outside.
  put_u32(panel(obj, 1) + pn::kState, 0);
  put_f32(panel(obj, 1) + pn::kSlide, 150.0f);
  put_u32(panel(obj, 2) + pn::kState, 1);
  put_f32(panel(obj, 2) + pn::kSlide, 201.0f);
  EXPECT_EQ(reach(out), 0u);
  put_u32(panel(obj, 3) + pn::kState, 1);
  put_f32(panel(obj, 3) + pn::kSlide, 200.0f);
  EXPECT_EQ(reach(out), 1u);
  EXPECT_EQ(R8(out), 3);
  put_u32(panel(obj, 3) + pn::kState, 2);
  // Items: position in 100..200 and depth in 1..2, active only.
  struct Case {
    uint8_t active;
    float pos, depth;
    bool found;
  };
  const Case cases[] = {{1, 100, 1, true},    {1, 200, 2, true},     {0, 150, 1.5f, false},
                        {1, 99, 1.5f, false}, {1, 201, 1.5f, false}, {1, 150, 0.5f, false},
                        {1, 150, 2.5f, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pos << " " << k.depth);
    put_u8(item(5) + stage4_mover::kActive, k.active);
    put_floats(item(5), {k.pos, k.depth});
    EXPECT_EQ(reach(out), k.found ? 2u : 0u);
    EXPECT_EQ(R8(out), k.found ? 5 : 0xEE);
  }
  put_floats(item(5), {150, 1.5f});
  EXPECT_EQ(reach(0), 2u) << "without an out byte";
  EXPECT_EQ(R8(out), 0xEE);
  // The last panel and the last item are looked at.
  put_u8(item(5) + stage4_mover::kActive, 0);
  const uint32_t last_item = so::kItemCount - 1, last_panel = so::kPanelCount - 1;
  put_u8(item(last_item) + stage4_mover::kActive, 1);
  put_floats(item(last_item), {150, 1.5f});
  EXPECT_EQ(reach(out), 2u);
  EXPECT_EQ(R8(out), last_item);
  put_u32(panel(obj, last_panel) + pn::kState, 1);
  put_f32(panel(obj, last_panel) + pn::kSlide, 150.0f);
  EXPECT_EQ(reach(out), 1u);
  EXPECT_EQ(R8(out), last_panel);
  put_f32(panel(obj, last_panel) + pn::kSlide, 100.0f);
  EXPECT_EQ(reach(out), 1u) << "the window's low end";
  // Nothing past the last panel or the last item is looked at.
  put_u32(panel(obj, last_panel) + pn::kState, 0);
  put_u8(item(last_item) + stage4_mover::kActive, 0);
  put_u32(panel(obj, so::kPanelCount) + pn::kState, 1);
  put_f32(panel(obj, so::kPanelCount) + pn::kSlide, 150.0f);
  put_u8(item(so::kItemCount) + stage4_mover::kActive, 1);
  put_floats(item(so::kItemCount), {150, 1.5f});
  EXPECT_EQ(reach(out), 0u);
}

TEST_F(Stage4SetTest, AppearsIdlesAndReaches) {
  using namespace stages;
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  // Waiting: nothing drawn; below zero the appear cue (the old voice stopped) and state 1.
  set(0, 0.1f, 5);
  stage4_set_step(&c, 0.1f);
  EXPECT_EQ(RF32(obj + so::kSetTime), 0.0f);
  EXPECT_EQ(state(), 0u) << "at zero it still waits";
  set(0, 0.1f, 5);
  stage4_set_step(&c, 0.05f);
  EXPECT_EQ(state(), 0u);
  stage4_set_step(&c, 0.1f);
  EXPECT_EQ(state(), 1u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), -1);
  EXPECT_EQ(RF32(obj + so::kSetTime), 0.0f);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4SetAppear}));
  EXPECT_EQ(fakes[sound::sound_stop].call(0).arg(0), 0x600u);
  EXPECT_EQ(R32(obj + so::kSetVoice), 0x701u);
  EXPECT_TRUE(quads.empty());
  // Appearing: record 0 forward at 438, 226.
  stage4_set_step(&c, 0.3f);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(1), obj + so::kSetAppear);
  EXPECT_EQ(attach.call(0).arg(2), 3u);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0], (Quad{438, 226, 80, 60, 0x77, 0, 0, 80, 60, 255, 0, 0.0f}));
  stage4_set_step(&c, 1.7f);  // frame 20: the end
  EXPECT_EQ(state(), 2u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), -1);
  EXPECT_EQ(attach.count(), 1u);
  // Idling loops record 1 at 438, 220; nothing in reach keeps it idling.
  stage4_set_step(&c, 0.75f);
  EXPECT_EQ(quads.back().x, 438);
  EXPECT_EQ(quads.back().y, 220);
  EXPECT_EQ(attach.call(1).arg(2), 8u);
  stage4_set_step(&c, 0.25f);  // 1.0: frame 10 wraps
  EXPECT_EQ(RF32(obj + so::kSetTime), 0.0f);
  EXPECT_EQ(RS32(obj + so::kSetFrame), 0);
  EXPECT_EQ(state(), 2u);
  // Something in reach once the idle time reaches the threshold (0.5).
  put_u8(item(0) + stage4_mover::kActive, 1);
  put_floats(item(0), {150, 1.5f});
  stage4_set_step(&c, 0.25f);
  EXPECT_EQ(state(), 2u) << "too early";
  stage4_set_step(&c, 0.25f);
  EXPECT_EQ(state(), 3u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), -1);
  EXPECT_EQ(RF32(obj + so::kSetTime), 0.0f);
  EXPECT_EQ(cues.back(), kCueS4SetHit);
}

TEST_F(Stage4SetTest, ReachTakesAPanelOrAnItemOrWithdraws) {
  using namespace stages;
  Fake reach(stage4_reach_test);
  // A panel: its state becomes 3, the cue replaces the old voice; the set plays on.
  reach.body([](Ctx* t) {
    put_u8(t->r[3], 2);
    t->r[3] = 1;
  });
  put_u32(panel(obj, 2) + pn::kState, 1);
  set(3, 0.9f, 9);
  stage4_set_step(&c, 0.5f);  // frame 14: skips 11, the test runs once
  EXPECT_EQ(reach.count(), 1u);
  EXPECT_EQ(R32(panel(obj, 2) + pn::kState), 3u);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4SetPanel}));
  EXPECT_EQ(state(), 3u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), 14);
  stage4_set_step(&c, 0.1f);
  EXPECT_EQ(reach.count(), 1u);
  EXPECT_EQ(quads.back().x, 248);
  EXPECT_EQ(quads.back().y, 143);
  // Its end: back to waiting, (1.5 + 0x4000 / 32768) halved with two players.
  put_u8(obj + so::kPlayersMask, 3);
  stage4_set_step(&c, 2.6f);  // 4.0: frame 40
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(RF32(obj + so::kSetTime), 1.0f);

  // An item: taken at 11, the burst and the finish movie after 24.
  reach.body([](Ctx* t) {
    put_u8(t->r[3], 4);
    t->r[3] = 2;
  });
  put_u8(item(4) + stage4_mover::kActive, 1);
  put_u8(item(4) + stage4_mover::kLastPlayer, 2);
  set(3, 1.0f, 10);
  cues.clear();
  stage4_set_step(&c, 0.1f);
  EXPECT_EQ(R8(item(4) + stage4_mover::kActive), 0);
  EXPECT_EQ(R8(obj + so::kSetFlag), 1);
  EXPECT_EQ(R8(obj + so::kSetTaken), 2);
  EXPECT_TRUE(cues.empty());
  stage4_set_step(&c, 1.3f);  // frame 24: not past it
  EXPECT_EQ(state(), 3u);
  EXPECT_EQ(fakes[effects::particle_spawn_toward].count(), 0u);
  stage4_set_step(&c, 0.1f);  // frame 25
  EXPECT_EQ(state(), 6u);
  EXPECT_EQ(RF32(obj + so::kSetTime), 0.0f);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4SetTake}));
  ASSERT_EQ(fakes[effects::particle_spawn_toward].count(), 1u);
  Fake& cone = fakes[effects::particle_spawn_cone_default];
  ASSERT_EQ(cone.count(), 2u);
  EXPECT_EQ(cone.call(0).arg(0), 46u);
  EXPECT_EQ(cone.call(1).arg(0), 47u);
  const FakeCall& toward = fakes[effects::particle_spawn_toward].call(0);
  EXPECT_EQ(toward.arg(1), math::kImgCameraAimUp);
  EXPECT_EQ(cone.call(0).arg(2), toward.arg(0));
  EXPECT_EQ(cone.call(1).arg(3), math::kImgCameraAimUp);
  // The finish movie once at 438, 220, then the set is over.
  stage4_set_step(&c, 0.5f);
  EXPECT_EQ(quads.back().sw, 83);
  stage4_set_step(&c, 1.0f);  // frame 15
  EXPECT_EQ(state(), 7u);
  const size_t drawn = quads.size();
  stage4_set_step(&c, 1.0f);
  EXPECT_EQ(quads.size(), drawn);

  // Nothing in reach: withdraw backward from frame 12 to idling.
  reach.returns(0);
  put_u8(obj + so::kSetFlag, 0);
  set(3, 1.05f, 10);
  stage4_set_step(&c, 0.1f);
  EXPECT_EQ(state(), 4u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), 12);
  stage4_set_step(&c, 0.5f);  // 0.65: frame 6 (to even)
  EXPECT_EQ(RS32(obj + so::kSetFrame), 6);
  stage4_set_step(&c, 0.7f);  // below 0
  EXPECT_EQ(state(), 2u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), -1);
  EXPECT_EQ(RF32(obj + so::kSetTime), 0.0f);

  // A frame that starts on 11 passed it the frame before: no second test.
  const size_t tests = reach.count();
  set(3, 1.1f, 11);
  stage4_set_step(&c, 0.1f);
  EXPECT_EQ(reach.count(), tests);
  EXPECT_EQ(state(), 3u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), 12);

  // A found index one past the last panel or item takes nothing: the set withdraws.
  const uint32_t past_panel = panel(obj, so::kPanelCount) + pn::kState;
  for (auto [what, index] : {std::pair{1u, so::kPanelCount}, std::pair{2u, so::kItemCount}}) {
    SCOPED_TRACE(what);
    reach.body([what, index](Ctx* t) {
      put_u8(t->r[3], uint8_t(index));
      t->r[3] = what;
    });
    put_u8(obj + so::kSetFlag, 0);
    put_u32(past_panel, 1);
    set(3, 1.05f, 10);
    stage4_set_step(&c, 0.1f);
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(R8(obj + so::kSetFlag), 0u);
    EXPECT_EQ(R32(past_panel), 1u);
  }
  // Withdrawing backward, frame 0 (0.04 x 10) is still shown.
  set(4, 0.06f, 1);
  stage4_set_step(&c, 0.02f);
  EXPECT_EQ(state(), 4u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), 0);
}

TEST_F(Stage4SetTest, ShotSetPlaysBackAndWaitsAgain) {
  using namespace stages;
  set(2, 0.1f, 1);
  EXPECT_EQ(stage4_set_hit(&c, 0, 500, 250), 0u);
  EXPECT_EQ(RF32(obj + so::kSetTime), 2.0f);
  stage4_set_step(&c, 0.5f);  // frame 15 backward
  EXPECT_EQ(RS32(obj + so::kSetFrame), 15);
  EXPECT_EQ(quads.back().y, 226);
  stage4_set_step(&c, 1.6f);  // below 0: wait 1.5 + 0.5 * 4
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(RS32(obj + so::kSetFrame), 0);
  EXPECT_EQ(RF32(obj + so::kSetTime), 3.5f);
  // No texture or a state past 7: nothing at all.
  for (auto [tex, st] : {std::pair<uint32_t, uint32_t>{0, 1}, {0x77, 8}}) {
    put_u32(obj + so::kSetTexture, tex);
    set(st, 0.5f, 3);
    const size_t drawn = quads.size();
    stage4_set_step(&c, 0.1f);
    EXPECT_EQ(RF32(obj + so::kSetTime), 0.5f);
    EXPECT_EQ(quads.size(), drawn);
  }
}
// Played back below zero, the set waits wait + (r x unit) x factor: 0.1 + (2038 / 32767) x 1.3
// is 0x3E393240, where r x (unit x factor) gives ...3F.
// At the end of the reach the set waits wait + single(r x unit): 0.1 + single(515 / 32767) is
// 0x3DECFD0E, where the product left unrounded before the sum gives ...0D.
TEST_F(Stage4SetTest, TheWaitAfterTheReachRoundsTheProductToSingle) {
  using namespace stages;
  put_f32(kImgS4Wait1, 0.1f);
  put_f32(kImgS4RandUnit, 1.0f / 32767.0f);
  fakes[crt::rand].returns(515);
  set(3, 3.95f, 39);
  stage4_set_step(&c, 0.1f);
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(R32(obj + so::kSetTime), 0x3DECFD0Eu);
}

TEST_F(Stage4SetTest, TheWaitAfterAShotRoundsInItsOrder) {
  using namespace stages;
  put_f32(kImgS4Wait1, 0.1f);
  put_f32(kImgS4ClipDelayRand, 1.3f);
  put_f32(kImgS4RandUnit, 1.0f / 32767.0f);
  fakes[crt::rand].returns(2038);
  set(5, 0.1f, 1);
  stage4_set_step(&c, 0.5f);
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(R32(obj + so::kSetTime), 0x3E393240u);
}
}  // namespace

namespace {
// ---- Projectile shot test ----

TEST_F(Stage4Test, ProjectileShotPopsEverySpinningProjectileInTheSquare) {
  using namespace stages;
  namespace pj = stages::stage4_projectile;
  const uint32_t obj = new_object();
  put_f32(kImgS4ProjectileHalf, 8.0f);
  auto proj = [obj](uint32_t n) { return obj + so::kProjectiles + n * pj::kSize; };
  auto place = [&](uint32_t n, uint8_t active, uint8_t kind, float x, float y) {
    put_u8(proj(n) + pj::kActive, active);
    put_u8(proj(n) + pj::kKind, kind);
    put_f32(proj(n) + pj::kX, x);
    put_f32(proj(n) + pj::kY, y);
  };
  place(0, 1, 0, 100, 100);     // the point (108, 92) is on its corner
  place(3, 1, 1, 100, 100);     // another kind: never hit
  place(7, 0, 0, 100, 100);     // inactive
  place(9, 1, 0, 108, 92);      // centred on the point
  place(15, 1, 0, 100, 83.5f);  // just outside along y
  place(12, 1, 0, 116.5f, 92);  // just outside along x
  Fake pop(stage4_projectile_pop);
  put_words(obj + so::kPendingScoreP0, {10, 20});
  EXPECT_EQ(stage4_projectile_shot_test(&c, 1, 108.0f, 92.0f), 1u);
  ASSERT_EQ(pop.count(), 2u);
  EXPECT_EQ(pop.call(0).arg(0), 0u);
  EXPECT_EQ(pop.call(1).arg(0), 9u);
  EXPECT_EQ(RS32(obj + so::kPendingScoreP0), 10);
  EXPECT_EQ(RS32(obj + so::kPendingScoreP1), 1020);
  // A miss and no object: 0.
  EXPECT_EQ(stage4_projectile_shot_test(&c, 0, 300.0f, 300.0f), 0u);
  EXPECT_EQ(pop.count(), 2u);
  EXPECT_EQ(RS32(obj + so::kPendingScoreP0), 10);
  // The last of the sixteen is tested too.
  place(0, 0, 0, 100, 100);
  place(9, 0, 0, 108, 92);
  place(15, 1, 0, 300, 300);
  EXPECT_EQ(stage4_projectile_shot_test(&c, 0, 300.0f, 300.0f), 1u);
  ASSERT_EQ(pop.count(), 3u);
  EXPECT_EQ(pop.call(2).arg(0), 15u);
  // An entry past the sixteenth is no projectile.
  place(so::kProjectileCount, 1, 0, 500, 500);
  EXPECT_EQ(stage4_projectile_shot_test(&c, 0, 500.0f, 500.0f), 0u);
  // The opposite corner (left, bottom) is inside too.
  EXPECT_EQ(stage4_projectile_shot_test(&c, 0, 292.0f, 308.0f), 1u);
  EXPECT_EQ(pop.count(), 4u);
  put_u32(kStage4Object, 0);
  EXPECT_EQ(stage4_projectile_shot_test(&c, 0, 108.0f, 92.0f), 0u);
  EXPECT_EQ(pop.count(), 4u);
}
}  // namespace

namespace {
// ---- Mover shot test ----

class Stage4MoverTest : public Stage4Test {
 protected:
  void SetUp() override {
    Stage4Test::SetUp();
    using namespace stages;
    fakes.add({sound::sound_stop, effects::particle_spawn_toward});
    const std::pair<uint32_t, float> values[] = {
        {kImgS4MoverBoxH, 10.0f},   {kImgS4MoverBoxV, 20.0f},   {kImgS4MoverRadius2, 100.0f},
        {kImgS4MoverBurstZ, -3.0f}, {kImgS4KnockBase, 1.0f},    {kImgS4KnockSpan, 20.0f},
        {kImgS4KnockScale, 2.0f},   {kImgS4KnockOffset, 0.25f}, {kImgS4KnockSpeed, 10.0f},
        {kImgS4KnockVzAway, 7.0f},  {kImgS4KnockVzBack, -7.0f}};
    for (auto [a, v] : values) put_f32(a, v);
    // sin and cos of the knock angle: recorded, answered as (0.5, 0.25) or (0.5, -0.25).
    fakes[math::trig_sin_cos].body([this](Ctx* t) {
      angles.push_back(float(t->f[1][0]));
      put_f32(t->r[3], 0.5f);
      put_f32(t->r[4], cos_answer);
    });
    fakes[math::trig_arc_lookup].body([this](Ctx* t) {
      arcs.push_back(t->f[1][0]);  // the argument register as it came
      ret_f1(t, 1.5f);
    });
    obj = new_object();
    put_words(obj + so::kPendingScoreP0, {0, 0});
  }
  uint32_t mover(uint32_t i) const { return obj + so::kItems + i * stages::stage4_mover::kSize; }
  void place(uint32_t i, float x, float y, uint8_t flying, uint8_t hits) {
    namespace mv = stages::stage4_mover;
    put_u8(mover(i) + mv::kActive, 1);
    put_floats(mover(i), {x, y, 1.0f, 0.0f});
    put_u8(mover(i) + mv::kInFlight, flying);
    put_u8(mover(i) + mv::kHits, hits);
    put_u32(mover(i) + mv::kVoice, 0x500 + i);
  }
  int32_t points(uint32_t p) const { return RS32(obj + so::kPendingScoreP0 + 4 * p); }
  uint32_t obj = 0;
  float cos_answer = 0.25f;
  std::vector<float> angles;
  std::vector<double> arcs;
};

TEST_F(Stage4MoverTest, RestingMoversAreLaunchedFromBelowAndBurstFromAbove) {
  using namespace stages;
  namespace mv = stages::stage4_mover;
  // Box 10 x 20 around (100, 200): the corner (110, 220) is on the edge, below the middle.
  place(2, 100, 200, 0, 0);
  EXPECT_EQ(stage4_mover_shot_test(&c, 1, 110.0f, 220.0f), 1u);
  EXPECT_EQ(points(1), 400);
  EXPECT_EQ(points(0), 0);
  EXPECT_EQ(R8(mover(2) + mv::kInFlight), 1);
  EXPECT_EQ(R8(mover(2) + mv::kHits), 1);
  EXPECT_EQ(R8(mover(2) + mv::kLastPlayer), 1);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4MoverLaunch}));
  EXPECT_EQ(fakes[sound::sound_stop].call(0).arg(0), 0x502u);
  EXPECT_EQ(R32(mover(2) + mv::kVoice), 0x701u);
  // Angle (1 - (110 - 100 + 10) / 20) * 2 + 0.25; knock 10 along it.
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_EQ(angles[0], 0.25f);
  EXPECT_EQ(RF32(mover(2) + mv::kVx), 3.5f);
  EXPECT_EQ(RF32(mover(2) + mv::kVy), 5.0f);
  EXPECT_EQ(RF32(mover(2) + mv::kVz), 7.0f);
  // Outside the box (just past an edge) nothing happens.
  place(4, 300, 200, 0, 0);
  for (auto [x, y] :
       {std::pair<float, float>{310.5f, 200}, {289.5f, 200}, {300, 179.5f}, {300, 220.5f}})
    EXPECT_EQ(stage4_mover_shot_test(&c, 0, x, y), 0u);
  EXPECT_EQ(points(0), 0);
  // Hit above its middle: burst and cue, 300 points, no knock.
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 300.0f, 185.0f), 1u);
  EXPECT_EQ(points(0), 300);
  EXPECT_EQ(R8(mover(4) + mv::kActive), 0);
  EXPECT_EQ(cues.back(), kCueS4MoverBurst);
  ASSERT_EQ(fakes[effects::particle_spawn_toward].count(), 1u);
  const FakeCall& burst = fakes[effects::particle_spawn_toward].call(0);
  EXPECT_EQ(burst.arg(1), math::kImgCameraAimUp);
  EXPECT_EQ(burst.arg(2), 1u);
  EXPECT_EQ(angles.size(), 1u);
  // Inactive movers are skipped.
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 300.0f, 185.0f), 0u);
  // An entry past the last is no mover.
  place(so::kItemCount, 500, 300, 0, 0);
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 500.0f, 300.0f), 0u);
  // The left edge at the middle height launches (not above the middle); the top edge bursts.
  place(5, 100, 200, 0, 0);
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 90.0f, 200.0f), 1u);
  EXPECT_EQ(R8(mover(5) + mv::kInFlight), 1);
  EXPECT_EQ(R8(mover(5) + mv::kActive), 1);
  place(6, 400, 200, 0, 0);
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 400.0f, 180.0f), 1u);
  EXPECT_EQ(R8(mover(6) + mv::kActive), 0);
}

TEST_F(Stage4MoverTest, FlyingMoversScoreMoreWithEveryHit) {
  using namespace stages;
  namespace mv = stages::stage4_mover;
  place(0, 100, 100, 1, 1);
  place(7, 100, 100, 1, 3);
  cos_answer = -0.25f;
  // Distance (6, -8): 10, on the circle's edge; both are hit by one point.
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 106.0f, 92.0f), 1u);
  EXPECT_EQ(points(0), (300 + 200) + (300 + 400));
  EXPECT_EQ(R8(mover(0) + mv::kHits), 2);
  EXPECT_EQ(R8(mover(7) + mv::kHits), 4);
  EXPECT_TRUE(cues.empty()) << "no cue for a hit in flight";
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0], double(0.6f)) << "the quotient rounded to single";
  EXPECT_EQ(angles, (std::vector<float>{-1.5f, -1.5f})) << "below: the angle negated";
  EXPECT_EQ(RF32(mover(0) + mv::kVx), 1.0f - 2.5f);
  EXPECT_EQ(RF32(mover(0) + mv::kVz), -7.0f);
  // Level with the mover the angle keeps its sign; a knock of no x speed falls back.
  cos_answer = 0.0f;
  place(3, 100, 100, 1, 1);
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 106.0f, 100.0f), 1u);
  EXPECT_EQ(angles.back(), 1.5f);
  EXPECT_EQ(RF32(mover(3) + mv::kVz), -7.0f);
  // Just outside the circle, and no object: 0.
  EXPECT_EQ(stage4_mover_shot_test(&c, 1, 106.0f, 91.9f), 0u);
  put_u32(kStage4Object, 0);
  EXPECT_EQ(stage4_mover_shot_test(&c, 1, 100.0f, 100.0f), 0u);
  EXPECT_EQ(points(1), 0);
}

// The knock angle is ((1 - ((x - mx) + h) / span) x scale) + offset in single: with a box 10.1
// wide, a scale of 1.3 and the shot 105.35 on a mover at 100.3 it is 0x3F10B436, where x - (mx -
// h) gives ...38 and the product left unrounded before the sum ...35.
TEST_F(Stage4MoverTest, TheKnockAngleRoundsInItsOrder) {
  using namespace stages;
  put_f32(kImgS4MoverBoxH, 10.1f);
  put_f32(kImgS4KnockScale, 1.3f);
  place(0, 100.3f, 200, 0, 0);
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, std::bit_cast<float>(0x42D2B334u), 210.0f), 1u);
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_EQ(f32_bits(angles[0]), 0x3F10B436u);
}

// The circle test sums the squares each rounded to single: (91.709, 105.591) is within 10 of
// the mover and (99.226, 109.97) past it, where an unrounded square would tell the other way.
TEST_F(Stage4MoverTest, TheCircleSumsTheRoundedSquares) {
  using namespace stages;
  place(0, 100, 100, 1, 1);
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 91.709f, 105.591f), 1u);
  place(0, 100, 100, 1, 1);
  EXPECT_EQ(stage4_mover_shot_test(&c, 0, 99.226f, 109.97f), 0u);
}
}  // namespace

namespace {
TEST_F(Stage4Test, ProjectilePopEndsItWithItsKindsEffect) {
  using namespace stages;
  namespace pj = stages::stage4_projectile;
  const uint32_t obj = new_object();
  put_f32(kImgS4PopZ, -2.0f);
  const uint32_t e0 = obj + so::kProjectiles, e5 = obj + so::kProjectiles + 5 * pj::kSize;
  for (uint32_t e : {e0, e5}) {
    put_u8(e + pj::kActive, 1);
    put_f32(e + pj::kX, 12.0f);
    put_f32(e + pj::kY, 34.0f);
  }
  put_u8(e5 + pj::kKind, 1);
  Fake toward(effects::particle_spawn_toward);
  toward.body([](Ctx* t) {
    EXPECT_EQ(RF32(t->r[3]), 12.0f);
    EXPECT_EQ(RF32(t->r[3] + 4), 34.0f);
    EXPECT_EQ(RF32(t->r[3] + 8), -2.0f);
  });
  Fake cone(effects::particle_spawn_cone_default);
  stage4_projectile_pop(&c, 0);
  EXPECT_EQ(R8(e0 + pj::kActive), 0);
  ASSERT_EQ(toward.count(), 1u);
  EXPECT_EQ(toward.call(0).arg(1), math::kImgCameraAimUp);
  EXPECT_EQ(toward.call(0).arg(2), 1u);
  EXPECT_EQ(cone.count(), 0u);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4PopSpin}));
  EXPECT_EQ(R32(e0 + pj::kVoice), 0x701u);
  stage4_projectile_pop(&c, 5);
  ASSERT_EQ(cone.count(), 2u);
  EXPECT_EQ(cone.call(0).arg(0), 33u);
  EXPECT_EQ(cone.call(0).arg(4), 15u);
  EXPECT_EQ(cone.call(1).arg(0), 32u);
  EXPECT_EQ(cone.call(1).arg(4), 10u);
  EXPECT_EQ(cone.call(0).arg(3), behaviours::kImgReactionAxis);
  EXPECT_EQ(toward.count(), 1u);
  EXPECT_EQ(cues.back(), kCueS4PopOther);
  EXPECT_EQ(R32(e5 + pj::kVoice), 0x702u);
  // Inactive, out of range (the words past the last look active) or without an object: nothing.
  const uint32_t past = obj + so::kProjectiles + so::kProjectileCount * pj::kSize;
  put_u8(past + pj::kActive, 1);
  stage4_projectile_pop(&c, 5);
  stage4_projectile_pop(&c, so::kProjectileCount);
  EXPECT_EQ(R8(past + pj::kActive), 1u);
  stage4_projectile_pop(&c, 16);
  put_u32(kStage4Object, 0);
  stage4_projectile_pop(&c, 0);
  EXPECT_EQ(cues.size(), 2u);
}
}  // namespace

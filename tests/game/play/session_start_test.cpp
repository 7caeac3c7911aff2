// Play-session start, restart, the movie scene's definition load and the background load job.
#include "game/play/session_start.h"

#include <gtest/gtest.h>

#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/definitions/subdefs.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/stage_tracks.h"
#include "game/math/camera.h"
#include "game/math/node_tree.h"
#include "game/mesh/object_shapes.h"
#include "game/play/player_routines.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/pools/named_resources.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/ranking_update.h"
#include "game/scenes/shared_resources.h"
#include "game/system/clock.h"
#include "game/system/jobs.h"
#include "game/system/resource_sets.h"
#include "game/video/movie_manager.h"
#include "sdk/os/os.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
namespace ss = play::session_state;
namespace rs = sys::resource_set;
namespace el = sys::scene_node;
namespace se = play::session_entry;
namespace cp = play::camera_path;
namespace cam = math::camera_record;
namespace gr = flow::game_record;
namespace gm = behaviours::object_group_manager;

// The tests build every record by hand at these guest addresses. Neighbouring blocks start at
// least 0x1000 apart, and the elements get 0x2000 before the shapes begin, so a test that adds
// more paths, elements or shapes has to stay inside those gaps.
constexpr uint32_t kSession = 0x80500000u, kNames = 0x80501000u, kSet = 0x80502000u;
constexpr uint32_t kPaths = 0x80503000u, kElements = 0x80504000u, kShapes = 0x80506000u;
constexpr uint32_t kTracks = 0x80507000u, kScript = 0x80508000u, kManager = 0x80509000u;
constexpr uint32_t kSetup = 0x8050A000u, kClock = 0x8050B000u, kArgs = 0x8050C000u;
constexpr uint32_t kCam = math::kMainCamera;

// Address of the start entry for a selector pair: a steps by kPerSelectorA and b by kSize inside
// it. Nothing is range checked here, and a negative selector wraps as an unsigned number, so b = 3
// still yields an address; SelectorsOutsideTheTableAreRefused uses that to plant loadable data
// outside the valid range.
uint32_t entry_of(int32_t a, int32_t b) {
  return flow::kGameRecord + gr::kEntries + uint32_t(a) * se::kPerSelectorA +
         uint32_t(b) * se::kSize;
}

// Fixture for starting, restarting and the movie start. It points the session state at a zeroed
// record instead of running the session's own set-up, so a test sets just the fields that matter
// to it and reads the results back from guest memory.
class StartTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kSessionState, kSession);
    mem_fill(kSession, 0, ss::kSize);
    // The code under test reads these values from the loaded image, so they are planted here. The
    // full start then sees 1.25 as the start rate, 30 as the path speed, and 0.3 and 0.7 in the
    // field of view sum.
    put_f32(play::kImgSessionFloatInit, 0.0f);
    put_f32(play::kImgStartRate, 1.25f);
    put_f32(play::kImgPathSpeed, 30.0f);
    put_f32(play::kImgFovScale, 0.3f);
    put_f32(play::kImgFovDivisor, 0.7f);
    put_u32(behaviours::kObjectGroupManager, kManager);
    // Stands in for the named load: r3 holds the name's address and r4 the word that receives the
    // set. Names lie 16 bytes apart, so the address gives the index. With two names, index 0 gets
    // 0x80600000 and index 1, the last, gets set_; finding kSet in the session afterwards proves
    // that the last loaded set is the one kept.
    load_named.body([this](Ctx* t) {
      const uint32_t i = (t->r[3] - kNames) / 16;
      put_u32(t->r[4], i + 1 == names_ ? set_ : 0x80600000u + i);
      t->r[3] = 1;
    });
    // By default the definition load succeeds and hands back kScript. Tests of a failed definition
    // replace this with 0.
    deffile.returns(kScript);
  }
  // An entry for (a, b) with `names` resource-set names and floats +400 and +536.
  void entry(int32_t a, int32_t b, uint32_t names) {
    // The strings take 0x60 bytes from kNames and the table of pointers to them starts at kNames +
    // 0x100, so the two never overlap. All six names are written whatever the count is, which
    // leaves the entry's count field to decide how many are loaded.
    const uint32_t e = entry_of(a, b);
    put_str(e + se::kPath, "stage.def");
    put_str(e + se::kSharedName, "shared");
    put_u32(e + se::kNames, kNames + 0x100);
    for (uint32_t i = 0; i < 6; ++i) {
      put_u32(kNames + 0x100 + 4 * i, kNames + 16 * i);
      put_str(kNames + 16 * i, "set" + std::to_string(i));
    }
    put_u32(e + se::kNameCount, names);
    put_f32(e + se::kFloor, -4.5f);
    put_f32(e + se::kStepScale, 0.125f);
    // Clamped to the same limit as the load, because the load_named body compares against it to
    // spot the last name. With six names it becomes five, so the fifth load returns set_;
    // unclamped, no load would return it.
    names_ = names > se::kMaxNames ? se::kMaxNames : names;
  }
  // A resource set with the usable flags of its paths and `elements` shape elements (element
  // i's track word given by tracked[i]).
  void set(const std::vector<bool>& usable, const std::vector<bool>& tracked) {
    put_u32(kSet + rs::kPathCount, uint32_t(usable.size()));
    put_u32(kSet + rs::kPaths, kPaths);
    for (size_t i = 0; i < usable.size(); ++i) {
      const uint32_t p = kPaths + cp::kSize * uint32_t(i);
      // A zero track word is what makes a path unusable. The fields below are filled in for
      // unusable paths too, so a wrong choice of path shows up as wrong numbers rather than zeros.
      put_u32(p + cp::kPath, usable[i] ? kTracks + 0x40 * uint32_t(i) : 0);
      put_u32(p + cp::kKeyTrack, 0x80610000u + uint32_t(i));
      // The factor and the rate differ per path so that a result names its source: path 1 has
      // factor 9 and rate 1.5, and FullStartLoadsEverythingInOrderAndRecordsTheSession expects
      // numbers worked out from exactly those.
      put_f32(p + cp::kFovFactor, 8.0f + float(i));
      put_f32(kTracks + 0x40 * uint32_t(i) + play::camera_path_track::kRate, 0.5f + float(i));
    }
    put_u32(kSet + rs::kElementCount, uint32_t(tracked.size()));
    put_u32(kSet + rs::kElements, kElements);
    for (size_t i = 0; i < tracked.size(); ++i) {
      const uint32_t e = element(uint32_t(i));
      // Even elements start with a pending transform and bit 1 set, odd ones with just 0x100, so
      // one set covers both branches and also shows that unrelated flag bits survive.
      put_u32(e + el::kFlags, i % 2 == 0 ? el::kFlagTransformPending | 1u : 0x100u);
      put_u32(e + el::kMesh, kShapes + 0x80 * uint32_t(i));
      put_u32(e + el::kAnimation, tracked[i] ? 0x80620000u + uint32_t(i) : 0);
    }
  }
  static uint32_t element(uint32_t i) { return kElements + el::kSize * i; }
  static uint32_t path(uint32_t i) { return kPaths + cp::kSize * i; }

  // Read by the load_named body when a load happens, not when the fixture is set up, so a test may
  // change them at any point before the call.
  uint32_t names_ = 1, set_ = kSet;
  Fake load_named{flow::resource_set_load_named};
  Fake deffile{defs::deffile_load};
  // These callees are recorded instead of run. That includes session_reset, so a reset requested
  // by session_start leaves the session record exactly as the test filled it.
  Fakes n = [] {
    Fakes f;
    f.add({play::session_reset,
           draw2d::texture_release,
           flow::event_track_step,
           play::players_session_begin,
           scenes::game_stats_session_begin,
           pools::loading_wait_timed,
           os::OSSleepTicks,
           math::node_tree_transform,
           mesh::object_shape_build,
           math::shape_transform_to_world,
           math::node_tree_transform_points,
           flow::camera_track_sample,
           behaviours::object_group_build,
           play::deffile_buffer_free,
           flow::resource_set_unload_entry,
           pools::named_slots_load,
           pools::named_slots_unload,
           video::movie_close_all,
           defs::subdef_list_free,
           defs::subdef_list_build,
           defs::subdef_list_ready,
           pools::object_pool_b_stop,
           pools::object_pool_b_hook_reset,
           math::camera_projection_update,
           scenes::game_shared_resources_update,
           flow::camera_track_frame_get});
    return f;
  }();
};

// ---- session_start ----

TEST_F(StartTest, LockedSessionIsRefused) {
  // The entry is loadable, so the lock alone explains the refusal. The result is -1, distinct from
  // the 0 of an empty entry or a failed load, and the empty call list shows that the lock is
  // tested before anything is released or cleared.
  entry(1, 0, 1);
  put_u8(kSession + ss::kLock, 1);
  EXPECT_EQ(play::session_start(&c, 1, 0, 0, 0), -1);
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(StartTest, EmptyEntryResetsALoadedSessionOnly) {
  struct Case {
    uint32_t set, script;
    size_t resets;
  };
  for (const Case& k : {Case{0, 0, 0}, Case{kSet, 0, 1}, Case{0, kScript, 1}}) {
    // A new fake in each round starts its count at zero, so k.resets is the number for that case
    // alone.
    Fake reset(play::session_reset);
    entry(2, 1, 0);
    put_u32(kSession + ss::kResourceSet, k.set);
    put_u32(kSession + ss::kDeffile, k.script);
    EXPECT_EQ(play::session_start(&c, 2, 1, 1, kClock), 0);
    ASSERT_EQ(reset.count(), k.resets);
    if (k.resets) {
      // The start was called with wait flag 1, yet the reset for an empty entry gets 0: this path
      // does not pass the caller's flag on.
      EXPECT_EQ(reset.call(0).arg(0) & 0xFF, 0u);
    }
    EXPECT_EQ(load_named.count(), 0u);
  }
}

TEST_F(StartTest, SelectorsOutsideTheTableAreRefused) {
  set({true}, {false});
  // Valid selectors are 0 to 3 for a and 0 to 2 for b; each pair here breaks one bound by one
  // step.
  for (auto [a, b] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {1, -1}}) {
    // A loadable entry where the selectors would put it, past the table or in another row.
    if (a >= 0 && b >= 0) entry(a, b, 2);
    EXPECT_EQ(play::session_start(&c, a, b, 0, 0), 0);
    EXPECT_EQ(load_named.count(), 0u);
  }
}

TEST_F(StartTest, FullStartLoadsEverythingInOrderAndRecordsTheSession) {
  entry(1, 2, 2);
  set({false, true, true}, {false, true});
  // The fields are filled with stale values first, since the fixture's zeroed record would
  // otherwise hide a missing clear.
  put_u32(kSession + ss::kMovieTexture, 0x77);
  put_u32(kSession + ss::kNextEvent, 9);
  put_u32(kSession + ss::kHold, 5);
  put_u8(kSession + ss::kProgressLast, 3);
  put_u8(kSession + ss::kBonusCount, 40);
  mem_fill(kSession + ss::kSpawnResults, 0xEE, 26);
  put_u32(kSession + ss::kProgressEnable, 1);
  // Any stats call expected below depends on the scene: with scene 2 the start leaves it out, as
  // the wait flag test shows.
  put_u32(flow::kCurrentScene, 5);
  // Results are derived from the argument, so each stored word proves which object it was made
  // for. The sum wraps at 32 bits: shape 0x80506000 gives 0x30506000, and the expectations wrap in
  // the same way.
  n[mesh::object_shape_build].body([](Ctx* t) { t->r[3] = 0xB0000000u + t->r[3]; });
  n[math::shape_transform_to_world].body([](Ctx* t) { t->r[3] = 0xC0000000u + t->r[3]; });

  ASSERT_EQ(play::session_start(&c, 1, 2, 0, kClock), 1);

  EXPECT_EQ(
      calls_among({draw2d::texture_release, flow::event_track_step, play::players_session_begin,
                   scenes::game_stats_session_begin, flow::resource_set_load_named,
                   mesh::object_shape_build, flow::camera_track_sample,
                   behaviours::object_group_build, defs::deffile_load, pools::named_slots_load}),
      (std::vector<uint32_t>{
          draw2d::texture_release, flow::event_track_step, play::players_session_begin,
          scenes::game_stats_session_begin, flow::resource_set_load_named,
          flow::resource_set_load_named, mesh::object_shape_build, mesh::object_shape_build,
          flow::camera_track_sample, flow::event_track_step, behaviours::object_group_build,
          defs::deffile_load, pools::named_slots_load}));
  // The clears and the session's record.
  EXPECT_EQ(R32(kSession + ss::kMovieTexture), 0u);
  // The release received the old handle although the field is zero by now, so the handle has to be
  // read before the field is cleared.
  EXPECT_EQ(n[draw2d::texture_release].call(0).arg(0), 0x77u);
  EXPECT_EQ(R32(kSession + ss::kNextEvent), 0u);
  EXPECT_EQ(int32_t(R32(kSession + ss::kLoopCounter)), -1);
  EXPECT_EQ(R32(kSession + ss::kHold), 0u);
  EXPECT_EQ(R8(kSession + ss::kProgressLast), 255u);
  EXPECT_EQ(get_bytes(kSession + ss::kSpawnResults, 26), std::vector<uint8_t>(26, 0));
  EXPECT_EQ(R32(kSession + ss::kProgressEnable), 0u);
  // Two names were loaded and this is the set of the second; the first load returned 0x80600000.
  EXPECT_EQ(R32(kSession + ss::kResourceSet), kSet);
  EXPECT_EQ(R32(kSession + ss::kDeffile), kScript);
  EXPECT_EQ(R32(kSession + ss::kSelectorA), 1u);
  EXPECT_EQ(R32(kSession + ss::kSelectorB), 2u);
  EXPECT_EQ(RF32(kSession + ss::kStepScale), 0.125f);
  EXPECT_EQ(RF32(flow::kGameRecord + gr::kFloorHeight), -4.5f);
  EXPECT_EQ(RF32(play::kSessionStartRate), 1.25f);
  EXPECT_EQ(R32(kCam + cam::kMode), 1u);
  EXPECT_EQ(int32_t(R32(kCam + cam::kViewSerialApplied)), -1);
  // The loads: flag 1, the names in order, each into its own local word.
  ASSERT_EQ(load_named.count(), 2u);
  // The flag is 1 because the shared resources byte is off here;
  // LoadModeByteMarksShapesAndLoadsWithThePlainFlag covers the other value. The output words are
  // consecutive, 4 bytes apart.
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(load_named.call(i).arg(0), kNames + 16 * i);
    EXPECT_EQ(load_named.call(i).arg(1), load_named.call(0).arg(1) + 4 * i);
    EXPECT_EQ(load_named.call(i).arg(2) & 0xFF, 1u);
  }
  // The elements: started, a pending transform done and cleared, shapes built and stored.
  EXPECT_EQ(R32(element(0) + el::kFlags), 0x11u);
  // Starting an element sets 0x10 and drops the pending bit. Element 0 goes from pending plus 1 to
  // 0x11, and element 1, which had nothing pending, from 0x100 to 0x110.
  EXPECT_EQ(R32(element(1) + el::kFlags), 0x110u);
  // One call for two elements: element 1 has no pending transform and must be skipped.
  ASSERT_EQ(n[math::node_tree_transform].count(), 1u);
  const FakeCall& tr = n[math::node_tree_transform].call(0);
  EXPECT_EQ((std::vector<uint32_t>{tr.arg(0), tr.arg(1), tr.arg(2)}),
            (std::vector<uint32_t>{element(0), element(0) + 68, element(0) + 96}));
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t shape = kShapes + 0x80 * i;
    EXPECT_EQ(R32(shape + play::element_shape::kBuilt), 0xB0000000u + shape);
    // The world transform is called with the element, and its result is stored in that element,
    // whereas the builder's result above goes into the shape.
    EXPECT_EQ(R32(element(i) + el::kBlock), 0xC0000000u + element(i));
    EXPECT_EQ(n[mesh::object_shape_build].call(i).arg(1), 4u);
    EXPECT_EQ(n[mesh::object_shape_build].call(i).arg(2), 1u);
    EXPECT_EQ(n[math::shape_transform_to_world].call(i).arg(1) & 0xFF, 1u);
    EXPECT_EQ(R32(shape + play::element_shape::kLoadMode), 0u);
  }
  ASSERT_EQ(n[math::node_tree_transform_points].count(), 1u);  // only the untracked element
  EXPECT_EQ(n[math::node_tree_transform_points].call(0).arg(0), element(0));
  // The first usable path, its timing and the camera's field of view.
  EXPECT_EQ(R32(kSession + ss::kCameraPath), path(1));
  EXPECT_EQ(RF32(kSession + ss::kPathSpeed), 30.0f);
  EXPECT_EQ(RF32(kSession + ss::kPathPosition), 0.0f);
  // single(0.3f x 9) / 0.7f: grouped the other way or in double it is an ulp more.
  EXPECT_EQ(R32(kCam + cam::kFov), 0x4076DB6Eu);
  // The sample reads path 1's track and gets three addresses inside the main camera record, so it
  // writes the view, the position and the serial straight into the camera.
  const FakeCall& smp = n[flow::camera_track_sample].call(0);
  EXPECT_EQ((std::vector<uint32_t>{smp.arg(0), smp.arg(1), smp.arg(2), smp.arg(3)}),
            (std::vector<uint32_t>{kTracks + 0x40, kCam + cam::kView, kCam + cam::kPosition,
                                   kCam + cam::kViewSerial}));
  // Call 1 is the step on the chosen path's key track, taken after the camera sample, and its 1.5
  // is that path's rate. Call 0, checked below, came before any load, with a null track and its
  // last flag set.
  const FakeCall& keys = n[flow::event_track_step].call(1);
  EXPECT_EQ((std::vector<uint32_t>{keys.arg(0), keys.arg(1), keys.arg(2), keys.arg(3) & 0xFF}),
            (std::vector<uint32_t>{0x80610001u, kCam, 0, 0}));
  EXPECT_EQ(keys.farg(1), 1.5);
  const FakeCall& reset = n[flow::event_track_step].call(0);
  EXPECT_EQ((std::vector<uint32_t>{reset.arg(0), reset.arg(1), reset.arg(3) & 0xFF}),
            (std::vector<uint32_t>{0, 0, 1}));
  // Groups, definition file and named slots.
  const FakeCall& grp = n[behaviours::object_group_build].call(0);
  EXPECT_EQ((std::vector<uint32_t>{grp.arg(0), grp.arg(1) & 0xFF, grp.arg(2)}),
            (std::vector<uint32_t>{entry_of(1, 2), 0, kClock}));
  EXPECT_EQ(deffile.call(0).arg(0), entry_of(1, 2) + se::kPath);
  EXPECT_EQ(deffile.call(0).arg(1) & 0xFF, 0u);
  EXPECT_EQ(deffile.call(0).arg(3), kClock);
  // The named slots are loaded from the buffer that the definition load returned, which is why
  // that load has to come first.
  EXPECT_EQ(n[pools::named_slots_load].call(0).arg(0), kScript);
  EXPECT_EQ(R8(kSession + ss::kLastCondition), 255u);
  EXPECT_EQ(n[pools::loading_wait_timed].count(), 0u);
}

TEST_F(StartTest, WaitFlagWaitsBetweenStepsAndTheMovieSceneSkipsTheStats) {
  entry(0, 0, 1);
  set({true}, {true, true, true});
  put_u32(flow::kCurrentScene, 2);
  // With three elements the wait count is 1 + 2 x 3 + 1 = 8 and the sleep count 1 + 3 + 1 = 5, so
  // a step added to the element loop changes both totals.
  ASSERT_EQ(play::session_start(&c, 0, 0, 1, kClock), 1);
  // Once before the loads, twice per element, once after them.
  EXPECT_EQ(n[pools::loading_wait_timed].count(), 1u + 2 * 3 + 1);
  for (const FakeCall& k : n[pools::loading_wait_timed].calls()) EXPECT_EQ(k.arg(0), kClock);
  EXPECT_EQ(n[scenes::game_stats_session_begin].count(), 0u);
  EXPECT_EQ(n[os::OSSleepTicks].count(), 1u + 3 + 1);
}

TEST_F(StartTest, LoadModeByteMarksShapesAndLoadsWithThePlainFlag) {
  entry(0, 1, 1);
  set({true}, {false, true});
  put_u8(scenes::kSharedResourcesEnabled, 1);
  ASSERT_EQ(play::session_start(&c, 0, 1, 0, 0), 1);
  // Turning the shared resources byte on flips the load flag from 1 to 0, and the 128 expected in
  // each shape was 0 in the full start.
  EXPECT_EQ(load_named.call(0).arg(2) & 0xFF, 0u);
  for (uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(R32(kShapes + 0x80 * i + play::element_shape::kLoadMode), 128u);
}

TEST_F(StartTest, AnElementWithoutShapeObjectWritesNoLowMemory) {
  entry(0, 1, 1);
  set({true}, {false, true});
  put_u32(element(1) + el::kMesh, 0);
  put_u8(scenes::kSharedResourcesEnabled, 1);
  // A nonzero result is needed here: storing it through the zero shape pointer would change the
  // low memory compared below, while storing a zero could go unnoticed.
  n[mesh::object_shape_build].returns(0x1234);
  const std::vector<uint8_t> low = get_bytes(kMem1Base + 0x20, 0x30);
  ASSERT_EQ(play::session_start(&c, 0, 1, 0, 0), 1);
  EXPECT_EQ(get_bytes(kMem1Base + 0x20, 0x30), low);
  EXPECT_EQ(R32(kShapes + play::element_shape::kBuilt), 0x1234u);
  // The builder still runs for the element without a shape; it is the writes into the shape that
  // are skipped.
  EXPECT_EQ(n[mesh::object_shape_build].count(), 2u);
}

TEST_F(StartTest, BonusCounterCountsGroupFlagsAndSelectors) {
  struct Case {
    int32_t a, b;
    std::vector<uint8_t> flags;
    uint32_t count;
  };
  // Each nonzero group flag adds one whatever its value, so flags 1, 0, 7 give 2. Selectors add
  // their own share: (1,1) adds 3, while (1,0), (2,1) and (3,0) add 1. Both parts sum up, as (1,1)
  // with three flags gives 3 + 3 = 6.
  const Case cases[] = {
      {1, 1, {0, 0, 0}, 3}, {3, 0, {0, 0, 0}, 1}, {2, 1, {0, 0, 0}, 1}, {1, 0, {0, 0, 0}, 1},
      {0, 0, {0, 0, 0}, 0}, {0, 2, {1, 0, 7}, 2}, {1, 1, {1, 1, 1}, 6}, {2, 2, {0, 0, 0}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a * 10 + k.b);
    // Without this clear the set loaded by the previous case would still be there, and the next
    // start would go through the restart or reset branch instead of a first start.
    mem_fill(kSession, 0, ss::kSize);
    entry(k.a, k.b, 1);
    set({true}, {});
    for (uint32_t i = 0; i < 3; ++i) put_u8(kManager + gm::kGroupFlags + i, k.flags[i]);
    // The byte after the three flags is set in every case, so a loop that ran one too far would
    // raise all the counts by one.
    put_u8(kManager + gm::kGroupFlags + 3, 1);  // not a group flag
    ASSERT_EQ(play::session_start(&c, k.a, k.b, 0, 0), 1);
    EXPECT_EQ(R8(kSession + ss::kBonusCount), k.count);
  }
}

TEST_F(StartTest, SameSelectorsRestartAndOthersResetFirst) {
  entry(1, 1, 1);
  set({true}, {});
  put_u32(kSession + ss::kResourceSet, kSet);
  put_u32(kSession + ss::kSelectorA, 1);
  put_u32(kSession + ss::kSelectorB, 1);
  {
    // The block limits this fake's lifetime. Its unusual result 0x5A shows that session_start
    // returns whatever session_restart returned, not a fixed 1.
    Fake restart(play::session_restart);
    restart.returns(0x5A);
    EXPECT_EQ(play::session_start(&c, 1, 1, 1, kClock), 0x5A);
    ASSERT_EQ(restart.count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{restart.call(0).arg(0), restart.call(0).arg(1) & 0xFF,
                                     restart.call(0).arg(2)}),
              (std::vector<uint32_t>{entry_of(1, 1), 1, kClock}));
    EXPECT_EQ(n[play::session_reset].count(), 0u);
    EXPECT_EQ(load_named.count(), 0u);
  }
  // Selector a stays 1 and just b changes, so both must match for a restart. Here the wait flag
  // and the clock do reach the reset, unlike in the empty entry case.
  entry(1, 0, 1);
  Fake restart(play::session_restart);
  EXPECT_EQ(play::session_start(&c, 1, 0, 1, kClock), 1);
  EXPECT_EQ(restart.count(), 0u);
  ASSERT_EQ(n[play::session_reset].count(), 1u);
  EXPECT_EQ(n[play::session_reset].call(0).arg(0) & 0xFF, 1u);
  EXPECT_EQ(n[play::session_reset].call(0).arg(1), kClock);
  EXPECT_EQ(load_named.count(), 1u);
}

TEST_F(StartTest, MissingSetsAndDefinitionFailuresStopTheStart) {
  struct Case {
    const char* name;
    uint32_t set, paths;
    uint32_t script;
    uint32_t stored_set;
    size_t unloads;
  };
  // The three failures leave different states. With no set nothing is stored; a set without paths
  // stays stored and is not unloaded; a missing definition unloads the set and clears the field.
  const Case cases[] = {
      {"no set", 0, 1, kScript, 0, 0},
      {"set without paths", kSet, 0, kScript, kSet, 0},
      {"definition missing", kSet, 1, 0, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    mem_fill(kSession, 0, ss::kSize);
    Fake unload(flow::resource_set_unload_entry);
    Fake def(defs::deffile_load);
    def.returns(k.script);
    entry(3, 0, 1);
    set_ = k.set;
    set(std::vector<bool>(k.paths, true), {});
    EXPECT_EQ(play::session_start(&c, 3, 0, 0, 0), 0);
    EXPECT_EQ(R32(kSession + ss::kResourceSet), k.stored_set);
    EXPECT_EQ(R32(kSession + ss::kDeffile), 0u);
    EXPECT_EQ(unload.count(), k.unloads);
    if (k.unloads) {
      EXPECT_EQ(unload.call(0).arg(0), kSet);
    }
    // Still 0 although the start asked for 3: selectors are recorded only once the start has got
    // past these failures, so a failed start never passes for the loaded session.
    EXPECT_EQ(int32_t(R32(kSession + ss::kSelectorA)), 0);
  }
}

TEST_F(StartTest, OldScriptIsFreedAndAMissingPathLeavesNoCameraPath) {
  entry(0, 0, 1);
  set({false, false}, {});
  put_u32(kSession + ss::kDeffile, 0);
  // A set whose paths are all unusable still starts successfully; the session just has no camera
  // path and the camera is not sampled.
  ASSERT_EQ(play::session_start(&c, 0, 0, 0, 0), 1);
  EXPECT_EQ(R32(kSession + ss::kCameraPath), 0u);
  EXPECT_EQ(n[flow::camera_track_sample].count(), 0u);
  // A second start of other selectors: the loaded script is freed before the new one.
  entry(0, 1, 1);
  set({true}, {});
  // The selectors differ from the loaded ones, so a reset is requested, but the fake one leaves
  // this script in place. The free counted below is therefore made by session_start itself, and a
  // count of 1 also shows that the first start, with no script, freed nothing.
  put_u32(kSession + ss::kDeffile, 0x80700000u);
  ASSERT_EQ(play::session_start(&c, 0, 1, 0, 0), 1);
  ASSERT_EQ(n[play::deffile_buffer_free].count(), 1u);
  EXPECT_EQ(n[play::deffile_buffer_free].call(0).arg(0), 0x80700000u);
}

TEST_F(StartTest, MoreThanFiveNamesLoadOnlyTheFirstFive) {
  entry(2, 0, 6);
  set({true}, {});
  ASSERT_EQ(play::session_start(&c, 2, 0, 0, 0), 1);
  ASSERT_EQ(load_named.count(), 5u);
  // The fifth output word lies 4 x 4 = 16 bytes after the first.
  EXPECT_EQ(load_named.call(4).arg(1), load_named.call(0).arg(1) + 16);
  EXPECT_EQ(R32(kSession + ss::kResourceSet), kSet);
}

// ---- session_restart ----

TEST_F(StartTest, RestartNeedsALoadedUnlockedSession) {
  struct Case {
    uint32_t state, set;
    uint8_t lock;
  };
  // One condition fails per case: no session, no loaded set, locked. A locked restart returns 0,
  // where a locked start returns -1.
  for (const Case& k : {Case{0, kSet, 0}, Case{kSession, 0, 0}, Case{kSession, kSet, 1}}) {
    put_u32(play::kSessionState, k.state);
    put_u32(kSession + ss::kResourceSet, k.set);
    put_u8(kSession + ss::kLock, k.lock);
    EXPECT_EQ(play::session_restart(&c, entry_of(0, 0), 0, 0), 0);
    EXPECT_TRUE(fake_call_order().empty());
  }
}

TEST_F(StartTest, RestartResetsThePathAndReloadsTheDefinition) {
  entry(1, 1, 1);
  set({false, true}, {true, false, true});
  put_u32(element(3) + el::kAnimation, 0x80620003u);  // past the set's three elements: no frame
  put_u32(kSession + ss::kResourceSet, kSet);
  put_u32(kSession + ss::kSelectorA, 1);
  put_u32(kSession + ss::kSelectorB, 1);
  put_u8(kSession + ss::kBonusCount, 3);
  put_u32(kSession + ss::kDeffile, 0x80700000u);
  put_u32(pools::kObjectPoolSetup, kSetup);
  put_u8(kSetup + pools::object_pool_setup::kResetHook, 1);
  put_u8(scenes::kRankingSkipFlag, 1);
  // A marker value: unlike a full start, the restart must leave the field of view alone.
  put_f32(kCam + cam::kFov, 99.0f);
  put_f32(kSession + ss::kSessionTime, 7.0f);
  ASSERT_EQ(play::session_restart(&c, entry_of(1, 1), 1, kClock), 1);
  // Order matters in several pairs: the old definition list is freed before a new one is built,
  // the pool is stopped before its reset hook runs, and the old script is freed before its
  // replacement is loaded. The animated elements get their frames last.
  EXPECT_EQ(
      calls_among({defs::subdef_list_free, defs::subdef_list_build, defs::subdef_list_ready,
                   pools::object_pool_b_stop, pools::object_pool_b_hook_reset,
                   flow::camera_track_sample, flow::event_track_step,
                   math::camera_projection_update, scenes::game_shared_resources_update,
                   behaviours::object_group_build, play::deffile_buffer_free, defs::deffile_load,
                   pools::named_slots_load, flow::camera_track_frame_get}),
      (std::vector<uint32_t>{defs::subdef_list_free, defs::subdef_list_build,
                             defs::subdef_list_ready, pools::object_pool_b_stop,
                             pools::object_pool_b_hook_reset, flow::camera_track_sample,
                             flow::event_track_step, math::camera_projection_update,
                             scenes::game_shared_resources_update, behaviours::object_group_build,
                             play::deffile_buffer_free, defs::deffile_load, pools::named_slots_load,
                             flow::camera_track_frame_get, flow::camera_track_frame_get}));
  EXPECT_EQ(n[defs::subdef_list_ready].call(0).arg(0), flow::kGameRecord);
  EXPECT_EQ(n[pools::object_pool_b_stop].call(0).arg(0), 1u);
  EXPECT_EQ(n[math::camera_projection_update].call(0).arg(0), kCam);
  EXPECT_EQ(n[scenes::game_shared_resources_update].call(0).arg(0), 1u);
  EXPECT_EQ(R32(kSession + ss::kCameraPath), path(1));
  EXPECT_EQ(RF32(kCam + cam::kFov), 99.0f);  // not written by the restart
  EXPECT_EQ(RF32(flow::kGameRecord + gr::kFloorHeight), -4.5f);
  // The restart adds the bonus to the old count instead of starting from zero: (1,1) is worth 3,
  // so 3 becomes 6.
  EXPECT_EQ(R8(kSession + ss::kBonusCount), 3u + 3);  // added again
  EXPECT_EQ(RF32(kSession + ss::kSessionTime), 0.0f);
  // Elements 0 and 2 are the animated ones, hence the index 2 x i. Each gets frame 0 of its own
  // track, written to two places inside the element.
  for (uint32_t i = 0; i < 2; ++i) {
    const FakeCall& k = n[flow::camera_track_frame_get].call(i);
    const uint32_t e = element(2 * i);
    EXPECT_EQ((std::vector<uint32_t>{k.arg(0), k.arg(1), k.arg(2), k.arg(3)}),
              (std::vector<uint32_t>{0x80620000u + 2 * i, 0, e + 4, e + 68}));
  }
  EXPECT_EQ(deffile.call(0).arg(2) & 0xFF, 1u);
}

TEST_F(StartTest, RestartSkipsWhatItsBytesTurnOffAndFailsWithTheDefinition) {
  entry(0, 2, 1);
  set({true}, {});
  put_u32(kSession + ss::kResourceSet, kSet);
  put_u32(play::kObjectGroupWord, 1);
  put_u32(pools::kObjectPoolSetup, kSetup);
  put_u8(kSetup + pools::object_pool_setup::kResetHook, 0);
  deffile.returns(0);
  EXPECT_EQ(play::session_restart(&c, entry_of(0, 2), 0, 0), 0);
  EXPECT_EQ(n[defs::subdef_list_free].count(), 0u);
  EXPECT_EQ(n[pools::object_pool_b_hook_reset].count(), 0u);
  // In a successful restart the groups are built before the definition is loaded, so this zero
  // does not come from the failed load.
  EXPECT_EQ(n[behaviours::object_group_build].count(), 0u);
  EXPECT_EQ(n[flow::resource_set_unload_entry].count(), 1u);
  // The field is cleared along with the unload, so another restart would be refused for want of a
  // set, and a new start would load from the beginning.
  EXPECT_EQ(R32(kSession + ss::kResourceSet), 0u);
  EXPECT_EQ(n[pools::named_slots_load].count(), 0u);
}

// ---- session_movie_start ----

TEST_F(StartTest, MovieStartRegistersTheSlotsAndDropsTheScript) {
  entry(3, 2, 1);
  // session_movie_start takes no selectors; it finds its entry through the pair kept in the game
  // record.
  put_u32(flow::kGameRecord + gr::kSelectorA, 3);
  put_u32(flow::kGameRecord + gr::kSelectorB, 2);
  put_u32(kSession + ss::kDeffile, 0x80700000u);
  EXPECT_EQ(play::session_movie_start(&c), 1);
  // The new script lives just long enough to register the named slots: load, register, unload,
  // free. The session's previous script is freed ahead of the load.
  EXPECT_EQ(calls_among({play::deffile_buffer_free, defs::deffile_load, pools::named_slots_load,
                         pools::named_slots_unload, video::movie_close_all}),
            (std::vector<uint32_t>{play::deffile_buffer_free, defs::deffile_load,
                                   pools::named_slots_load, pools::named_slots_unload,
                                   play::deffile_buffer_free, video::movie_close_all}));
  EXPECT_EQ(n[play::deffile_buffer_free].call(0).arg(0), 0x80700000u);
  EXPECT_EQ(n[play::deffile_buffer_free].call(1).arg(0), kScript);
  EXPECT_EQ(deffile.call(0).arg(0), entry_of(3, 2) + se::kPath);
  // This argument is 1 here and 0 in a full start.
  EXPECT_EQ(deffile.call(0).arg(1) & 0xFF, 1u);
  EXPECT_EQ(R32(kSession + ss::kDeffile), 0u);
  EXPECT_EQ(R8(kSession + ss::kLastCondition), 255u);

  // The second run fails at the definition. Counts that stay at 1 show that it stops there,
  // without touching the named slots or the movies.
  deffile.returns(0);
  EXPECT_EQ(play::session_movie_start(&c), 0);
  EXPECT_EQ(n[pools::named_slots_load].count(), 1u);
  EXPECT_EQ(n[video::movie_close_all].count(), 1u);
}

// ---- the load job ----

class LoadJobTest : public StartTest {
 protected:
  // Added on top of the StartTest fakes. session_start itself is faked here, so these tests see
  // what the job asks for and not what a start does.
  Fakes j = [] {
    Fakes f;
    f.add({scenes::game_stats_summarise, sys::wait_idle_frames, sys::clock_now,
           sys::clock_record_op, play::session_start, scenes::game_shared_resources_release,
           scenes::game_shared_resources_load, pools::named_resource_load_wait,
           scenes::play_scene_preload, scenes::game_shared_resources_update});
    return f;
  }();
  // The job takes its selectors as two consecutive words in guest memory, a first and then b.
  void job(int32_t a, int32_t b) {
    put_u32(kArgs, uint32_t(a));
    put_u32(kArgs + 4, uint32_t(b));
    play::play_load_job(&c, kArgs);
  }
};

TEST_F(LoadJobTest, RefusedWhileLockedOrAlreadyLoaded) {
  for (auto [lock, done] : {std::pair<uint8_t, uint8_t>{1, 0}, {0, 1}}) {
    put_u8(kSession + ss::kLock, lock);
    put_u8(play::kSessionLoadDone, done);
    job(1, 0);
    EXPECT_EQ(j[play::session_start].count(), 0u);
    // A refused job leaves the done byte as it found it, so a locked session is not reported as
    // loaded.
    EXPECT_EQ(R8(play::kSessionLoadDone), done);
  }
  // The stats summary ran in both refused rounds, so it comes before the lock and done checks.
  EXPECT_EQ(j[scenes::game_stats_summarise].count(), 2u);
}

TEST_F(LoadJobTest, WaitsForTheLoopThenStartsAndReloadsTheSharedSet) {
  struct Case {
    int32_t a, b;
    uint8_t load_mode;
    uint32_t shared_result;
    bool reload;
  };
  // A reload needs valid selectors, the shared resources byte off and a nonzero: (0,2) does not
  // reload though (3,2) does. A failed shared load, as in (1,0), still counts as a reload attempt.
  const Case cases[] = {
      {2, 1, 0, 1, true},  {1, 0, 0, 0, true}, {0, 2, 0, 1, false},
      {3, 0, 1, 1, false}, {3, 2, 0, 1, true},    // the table's last entry
      {4, 0, 0, 1, false}, {1, 3, 0, 1, false}};  // past its rows, past its columns
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a * 10 + k.b);
    fake_call_order().clear();
    Fakes f;
    f.add({sys::wait_idle_frames, scenes::game_shared_resources_load,
           scenes::game_shared_resources_update, play::session_start});
    put_u8(play::kSessionLoadDone, 0);
    put_u8(scenes::kSharedResourcesEnabled, k.load_mode);
    // The job waits while this word is nonzero. The fake wait clears it on the second round, which
    // makes exactly two one-frame waits; later waits pass through the same body without effect.
    put_u32(flow::kAttractTaskState, 1);
    int rounds = 0;
    f[sys::wait_idle_frames].body([&](Ctx*) {
      if (++rounds == 2) put_u32(flow::kAttractTaskState, 0);
    });
    // The done byte must still be 0 while the start runs, so nobody sees the session as loaded too
    // early.
    f[play::session_start].body([](Ctx* t) {
      EXPECT_EQ(R8(play::kSessionLoadDone), 0u);
      t->r[3] = 1;
    });
    f[scenes::game_shared_resources_load].returns(k.shared_result);
    put_f64(play::kImgResetJobSeconds, 0.5);
    job(k.a, k.b);
    // The start is called for out-of-range selectors as well. The job's range check covers just
    // the shared reload, and session_start does its own refusing.
    ASSERT_EQ(f[play::session_start].count(), 1u);
    const FakeCall& st = f[play::session_start].call(0);
    EXPECT_EQ((std::vector<uint32_t>{st.arg(0), st.arg(1), st.arg(2) & 0xFF}),
              (std::vector<uint32_t>{uint32_t(k.a), uint32_t(k.b), 1}));
    // The clock read last before the start and the one handed to it are the same record, so the
    // start's waits are measured on the job's own stopwatch.
    EXPECT_EQ(j[sys::clock_now].calls().back().arg(0), st.arg(3));
    EXPECT_EQ(j[sys::clock_record_op].calls().back().farg(0), 0.5);
    std::vector<uint32_t> waits;
    for (const FakeCall& w : f[sys::wait_idle_frames].calls()) waits.push_back(w.arg(0));
    // Two waits come from the loop, then 3 frames before a reload and 1 more after a successful
    // one. Case (2,1) gives 1, 1, 3, 1 and case (1,0), whose load fails, gives 1, 1, 3.
    std::vector<uint32_t> want = {1, 1};
    if (k.reload) want.push_back(3);
    if (k.reload && k.shared_result == 1) want.push_back(1);
    EXPECT_EQ(waits, want);
    ASSERT_EQ(f[scenes::game_shared_resources_load].count(), k.reload ? 1u : 0u);
    if (k.reload) {
      const FakeCall& ld = f[scenes::game_shared_resources_load].call(0);
      EXPECT_EQ(ld.arg(0), entry_of(k.a, k.b) + se::kSharedName);
      // The second argument grows by 1620 per step of a and ignores b: a = 2 gives 3240.
      EXPECT_EQ(ld.arg(1), uint32_t(k.a) * 1620);
    }
    EXPECT_EQ(f[scenes::game_shared_resources_update].count(),
              k.reload && k.shared_result == 1 ? 1u : 0u);
    // These three steps run in this order in every case, with or without a reload, and the done
    // byte ends at 1 even when the shared load failed.
    EXPECT_EQ(calls_among({play::session_start, pools::named_resource_load_wait,
                           scenes::play_scene_preload}),
              (std::vector<uint32_t>{play::session_start, pools::named_resource_load_wait,
                                     scenes::play_scene_preload}));
    EXPECT_EQ(R8(play::kSessionLoadDone), 1u);
  }
}
}  // namespace

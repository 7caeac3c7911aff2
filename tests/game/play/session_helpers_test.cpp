#include "game/play/session_helpers.h"

#include <bit>
#include <cmath>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/flow_setup.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_table.h"
#include "game/flow/stage_tracks.h"
#include "game/flow/view_setup.h"
#include "game/math/node_tree.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/scenes/shared_resources.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "tests/support/guest_test.h"

namespace {
namespace ss = play::session_state;
namespace se = sys::scene_node;
namespace pr = play::player_record;

constexpr uint32_t kSession = 0x80500000, kSet = 0x80501000, kEntries = 0x80502000;
constexpr uint32_t kMasks = 0x80504000, kDef = 0x80505000, kOwnerTable = 0x80506000;

uint32_t entry(uint32_t i) { return kEntries + se::kSize * i; }

class SessionHelpersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kSessionState, kSession);
    put_u32(kSession + ss::kResourceSet, kSet);
    put_u32(kSet + sys::resource_set::kElements, kEntries);
    put_u32(flow::kInstanceTables, kOwnerTable);
    put_u32(scenes::kSharedRefreshLimit, 17);
  }
};

// ---- session_set_visibility_update: mask pass ----

class VisibilityTest : public SessionHelpersTest {
 protected:
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
  Fake frame{flow::camera_track_frame_get};
  Fake shape{math::shape_transform_to_world};
  Fake depth{flow::view_depth_test};
  void SetUp() override {
    SessionHelpersTest::SetUp();
    shape.returns(0x81000000);
  }
};

TEST_F(VisibilityTest, MaskPassShowsAndHidesByTheMasks) {
  put_u32(kSession + ss::kSetMasks, kMasks);
  put_u32(kSession + ss::kMaskA, 0x0F);
  put_u32(kSession + ss::kMaskB, 0xF0);
  struct Case {
    uint32_t m0, m1, flags, instance;
    uint32_t want_flags;
    bool attach, detach;
  };
  const Case cases[] = {
      {0x01, 0x00, 0x31, 0, 0x01, true, false},   // matches mask A: shown, attached
      {0x00, 0x10, 0x10, 5, 0x00, false, false},  // matches B, has instance: flags only
      {0x00, 0x00, 0x00, 5, 0x30, false, true},   // nothing matches: hidden and detached
      {0xF0, 0x0F, 0x01, 0, 0x31, false, false},  // nothing matches, shown without instance
      {0x00, 0x00, 0x30, 0, 0x30, false, false},  // already hidden without instance: left
      {0x00, 0x00, 0x30, 5, 0x30, false, true},   // hidden but still attached: detached
      {0x02, 0x00, 0x00, 0, 0x00, false, false},  // shown already: not touched
  };
  put_u32(kSet + sys::resource_set::kElementCount, uint32_t(std::size(cases)));
  // An entry past the set's count that its masks would hide and detach: not an element.
  const uint32_t past = entry(uint32_t(std::size(cases)));
  put_u32(kMasks + 8 * std::size(cases), 0);
  put_u32(kMasks + 8 * std::size(cases) + 4, 0);
  put_u32(past + se::kFlags, 0x01);
  put_u32(past + se::kInstanceTable, 5);
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    put_u32(kMasks + 8 * i, cases[i].m0);
    put_u32(kMasks + 8 * i + 4, cases[i].m1);
    put_u32(entry(i) + se::kFlags, cases[i].flags);
    put_u32(entry(i) + se::kInstanceTable, cases[i].instance);
  }
  for (int32_t mode : {0, 2}) {
    put_u32(kSession + ss::kVisibilityMode, uint32_t(mode));
    for (uint32_t i = 0; i < std::size(cases); ++i) put_u32(entry(i) + se::kFlags, cases[i].flags);
    const size_t a0 = attach.count(), d0 = detach.count();
    play::session_set_visibility_update(&c, uint8_t(0));
    std::vector<uint32_t> attached, detached;
    for (size_t k = a0; k < attach.count(); ++k) {
      attached.push_back(attach.call(k).arg(1));
      EXPECT_EQ(attach.call(k).arg(0), kOwnerTable);
    }
    for (size_t k = d0; k < detach.count(); ++k) detached.push_back(detach.call(k).arg(0));
    std::vector<uint32_t> want_a, want_d;
    for (uint32_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(R32(entry(i) + se::kFlags), cases[i].want_flags) << "mode " << mode << " " << i;
      if (cases[i].attach) want_a.push_back(entry(i));
      if (cases[i].detach) want_d.push_back(entry(i));
    }
    EXPECT_EQ(attached, want_a);
    EXPECT_EQ(detached, want_d);
    EXPECT_EQ(R32(past + se::kFlags), 0x01u);
  }
  EXPECT_EQ(frame.count(), 0u);
  EXPECT_EQ(depth.count(), 0u);
}

TEST_F(VisibilityTest, MaskPassAnimatesSelectedEntries) {
  put_u32(kSession + ss::kSetMasks, kMasks);
  put_u32(kSession + ss::kMaskA, 1);
  put_u32(kSet + sys::resource_set::kElementCount, 4);
  // 0: animated, shape, copied -> reshaped; 1: animated, copied, no shape; 2: not selected;
  // 3: animated, shape, nothing copied (the low byte of the result decides).
  const uint32_t anim[4] = {0x80600000, 0x80600100, 0x80600200, 0x80600300};
  const uint32_t shp[4] = {7, 0, 7, 7};
  const uint32_t sel[4] = {1, 1, 0, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    put_u32(kMasks + 8 * i, sel[i]);
    put_u32(entry(i) + se::kAnimation, anim[i]);
    put_u32(entry(i) + se::kBlock, shp[i]);
    put_u32(entry(i) + se::kInstanceTable, 9);
  }
  frame.body([&](Ctx* g) { g->r[3] = g->r[3] == anim[3] ? 0x100u : 1u; });
  play::session_set_visibility_update(&c, uint8_t(1));
  ASSERT_EQ(frame.count(), 3u);
  EXPECT_EQ(frame.call(0).arg(0), anim[0]);
  EXPECT_EQ(frame.call(0).arg(1), 17u);
  EXPECT_EQ(frame.call(0).arg(2), entry(0) + se::kMatrix);
  EXPECT_EQ(frame.call(0).arg(3), entry(0) + se::kPosition);
  EXPECT_EQ(frame.call(2).arg(0), anim[3]);
  ASSERT_EQ(shape.count(), 1u);
  EXPECT_EQ(shape.call(0).arg(0), entry(0));
  EXPECT_EQ(shape.call(0).arg(1), 1u);
  EXPECT_EQ(R32(entry(0) + se::kBlock), 0x81000000u);
  EXPECT_EQ(R32(entry(3) + se::kBlock), 7u);
  EXPECT_EQ(detach.count(), 1u);  // entry 2
}

// ---- session_set_visibility_update: depth pass ----

TEST_F(VisibilityTest, DepthPassWithoutAnimateDoesNothing) {
  put_u32(kSet + sys::resource_set::kElementCount, 2);
  for (int32_t mode : {1, 0}) {  // mode 0 without masks uses the depth pass too
    put_u32(kSession + ss::kVisibilityMode, uint32_t(mode));
    play::session_set_visibility_update(&c, uint8_t(0));
  }
  EXPECT_EQ(depth.count() + frame.count() + attach.count() + detach.count(), 0u);
}

TEST_F(VisibilityTest, DepthPassCullsByTheViewRange) {
  put_u32(kSession + ss::kSetMasks, kMasks);
  put_u32(kSession + ss::kVisibilityMode, 1);  // masks present, but mode 1: depth pass
  put_u32(kSet + sys::resource_set::kElementCount, 4);
  put_f32(kDef + mesh::mesh_object::kRadius, 2.5f);
  struct Case {
    uint32_t anim, shape, copied, culled, flags, instance;
    uint32_t want_flags;
    int reshapes;
    bool attach, detach;
  };
  const Case cases[] = {
      {1, 7, 1, 0, 0x30, 0, 0x00, 2, true, false},   // visible, copied 1: reshaped twice
      {1, 7, 2, 0, 0x30, 4, 0x00, 1, false, false},  // copied 2: reshaped once, has instance
      {0, 7, 0, 1, 0x00, 4, 0x30, 0, false, true},   // culled: hidden, detached
      {1, 0, 1, 0, 0x10, 0, 0x00, 0, true, false},   // no shape: never reshaped
  };
  for (uint32_t i = 0; i < 4; ++i) {
    put_u32(entry(i) + se::kAnimation, cases[i].anim ? 0x80600000 + i : 0);
    put_u32(entry(i) + se::kBlock, cases[i].shape);
    put_u32(entry(i) + se::kFlags, cases[i].flags);
    put_u32(entry(i) + se::kInstanceTable, cases[i].instance);
    put_u32(entry(i) + se::kMesh, kDef);
  }
  frame.body([&](Ctx* g) { g->r[3] = cases[g->r[3] - 0x80600000].copied; });
  depth.body([&](Ctx* g) { g->r[3] = cases[(g->r[3] - kEntries) / se::kSize].culled; });
  std::vector<uint32_t> reshaped;
  shape.body([&](Ctx* g) {
    reshaped.push_back(g->r[3]);
    g->r[3] = 0x81000000;
  });
  play::session_set_visibility_update(&c, uint8_t(1));
  ASSERT_EQ(depth.count(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(depth.call(i).arg(0), entry(i) + se::kWorldPosition);
    EXPECT_EQ(depth.call(i).arg(1), 0u);
    EXPECT_FLOAT_EQ(depth.call(i).farg(0), 2.5f);
    EXPECT_EQ(R32(entry(i) + se::kFlags), cases[i].want_flags) << i;
    EXPECT_EQ(int(std::count(reshaped.begin(), reshaped.end(), entry(i))), cases[i].reshapes) << i;
  }
  EXPECT_EQ(frame.count(), 3u);
  ASSERT_EQ(attach.count(), 2u);
  EXPECT_EQ(attach.call(0).arg(1), entry(0));
  EXPECT_EQ(attach.call(1).arg(1), entry(3));
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), entry(2));
}

// ---- session_level_update ----

TEST_F(SessionHelpersTest, LevelFollowsTheRanks) {
  put_f32(play::kImgRankAverage, 0.5f);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 2);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 1);
  put_u32(play::kLevelTable + 12 * 1 + 4 * 2, 99);  // the transposed cell, not read
  struct Case {
    int32_t mode, s0, s1;
    uint8_t partner;
    float r0, r1;
    int8_t offset;
    int32_t want;
    int32_t base = 10;  // the selected cell of the level table
  };
  const float below_1_5 = std::bit_cast<float>(0x3FBFFFFFu);  // 1.5 - 2^-23
  const Case cases[] = {
      {4, 1, 1, 0, 3.0f, 5.0f, 0, 0},      // not mode 5: 0
      {5, 0, 0, 0, 3.0f, 5.0f, 0, 15},     // both out: player 1's rank
      {5, 0, 1, 0, 3.0f, 5.0f, 0, 15},     // only player 1
      {5, 1, 0, 0, 3.0f, 5.0f, 0, 13},     // only player 0
      {5, 3, 1, 1, 3.0f, 5.0f, 0, 13},     // partner mode: player 0
      {5, 1, 1, 0, 3.0f, 5.0f, 0, 14},     // both: the average
      {5, 1, 1, 0, 3.0f, 4.0f, 0, 14},     // 13.5: nearest even
      {5, 1, 1, 0, 3.0f, 4.2f, -4, 10},    // 10 + (3.6 - 4) = 9.6
      {5, 0, 2, 0, 0.0f, -20.5f, 1, -10},  // -9.5: nearest even
      // rank + offset first: 1 + (1.5 - 2^-23 - 1) is exact and rounds to 1; summed from the
      // base, 1 + rank rounds up to 2.5 and 2.5 - 1 = 1.5 rounds to 2
      {5, 1, 0, 0, below_1_5, 5.0f, -1, 1, 1},
  };
  for (const Case& k : cases) {
    put_u32(play::kLevelTable + 12 * 2 + 4 * 1, uint32_t(k.base));
    put_u32(flow::kCurrentScene, uint32_t(k.mode));
    put_u32(play::player(0) + pr::kState, uint32_t(k.s0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.s1));
    put_u8(play::player(1) + pr::kPartnerMode, k.partner);
    put_f32(play::player(0) + pr::kRampValue, k.r0);
    put_f32(play::player(1) + pr::kRampValue, k.r1);
    put_u8(flow::kFlowSetupRecord + flow::flow_setup_record::kLevelOffset, uint8_t(k.offset));
    put_u32(kSession + ss::kLevel, 0x55);
    play::session_level_update(&c);
    EXPECT_EQ(int32_t(R32(kSession + ss::kLevel)), k.want)
        << k.mode << " " << k.s0 << " " << k.s1 << " " << k.r0 << " " << k.r1;
  }
}

// ---- special_start ----

TEST_F(SessionHelpersTest, SpecialStartArmsTheSpecial) {
  Fake load(draw2d::texture_load_alt);
  load.returns(0x81200000);
  put_f32(play::kImgSpecialRestart, 0.25f);
  for (uint32_t loaded : {0u, 1u}) {
    put_u32(play::kSessionResource + play::kSessionResourceLoaded, loaded);
    put_u8(kSession + ss::kSpecialOwner, 0);  // a special already running is overwritten
    put_f32(kSession + ss::kSpecialTimer, 3.0f);
    put_u8(kSession + ss::kSpecialGroupUsed, 1);
    put_u32(kSession + ss::kSpecialTexture, 0x1234);
    play::special_start(&c, uint8_t(1));
    EXPECT_EQ(R8(kSession + ss::kSpecialOwner), 1u);
    EXPECT_EQ(RF32(kSession + ss::kSpecialTimer), 0.25f);
    EXPECT_EQ(R8(kSession + ss::kSpecialGroupUsed), 0u);
    EXPECT_EQ(R32(kSession + ss::kSpecialTexture), loaded ? 0x81200000u : 0u);
  }
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), play::kSpecialTextureName);
  EXPECT_EQ(load.call(0).arg(1), play::kSessionResource);
}
}  // namespace

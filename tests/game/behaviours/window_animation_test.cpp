/*
 * Runs window_animation_step against guest memory and checks what it leaves on a scene node and
 * its object. The step reads the session time from the session state, compares it with two open
 * time windows, and either attaches the node's instance and moves the animation on, or detaches it
 * and sets the object's time back to zero. The calls it makes to other modules land in fakes that
 * record their arguments. SetUp lays out the tables and an animation of 8 frames at 0.25 per
 * frame, and step() writes the session time before it makes the call.
 */
#include "game/behaviours/window_animation.h"

#include <cmath>
#include <limits>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/flow/stage_tracks.h"
#include "game/play/session_state.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "tests/support/guest_test.h"

namespace {
using namespace behaviours;
namespace sn = scene_node;
namespace wo = window_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kBlock = 0x80500400u;
constexpr uint32_t kState = 0x80500600u, kTable = 0x80500800u, kShape = 0x80500A00u;
constexpr uint32_t kInstance = 0x80500C00u;

class WindowAnimationTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    // The first four floats are the two windows, 10 to 20 and 30 to 40. The fifth is the share of
    // dt added to dt itself, so a step of 0.1 moves the animation by 0.5 x 0.1 + 0.1 = 0.15.
    put_floats(kImgWindowOpenA, {10.0f, 20.0f, 30.0f, 40.0f, 0.5f});
    W32(play::kSessionState, kState);
    put_u32(kInstanceTableMain, kTable);
    put_u32(kNode + sn::kAnimation, kBlock);
    put_f32(kBlock + 4, 0.25f);
    put_u32(kBlock + 8, 8);
  }
  void step(float session_time, float dt) {
    put_f32(kState + play::session_state::kPathPosition, session_time);
    window_animation_step(&c, kNode, kObject, dt);
  }
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
  Fake frame{flow::camera_track_frame_get};
  Fake free_{sys::mem_free};
};

TEST_F(WindowAnimationTest, ShownOnlyStrictlyInsideAWindow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float time;
    bool inside;
  };
  for (const Case& k :
       {Case{9.99f, false}, Case{10.0f, false}, Case{10.5f, true}, Case{19.99f, true},
        Case{20.0f, false}, Case{25.0f, false}, Case{30.0f, false}, Case{35.0f, true},
        Case{40.0f, false}, Case{nan, false}}) {
    SCOPED_TRACE(k.time);
    // Each case starts from the opposite state, so a step that did nothing would fail: bit 0x10 is
    // set before a time inside and clear before one outside, and the instance word is likewise
    // reversed.
    put_u32(kNode + sn::kFlags, k.inside ? 0x31u : 0x21u);
    put_u32(kNode + sn::kInstanceTable, k.inside ? 0u : kInstance);
    put_u32(kNode + sn::kBlock, kShape);
    put_f32(kObject + wo::kTime, 1.0f);
    // The fakes keep their calls over the whole loop, so only the growth since this point belongs
    // to the case.
    const size_t attaches = attach.count(), detaches = detach.count(), frames = frame.count();
    step(k.time, 0.1f);
    if (k.inside) {
      EXPECT_EQ(R32(kNode + sn::kFlags), 0x21u);
      ASSERT_EQ(attach.count(), attaches + 1);
      EXPECT_EQ(attach.calls().back().arg(0), kTable);
      EXPECT_EQ(attach.calls().back().arg(1), kNode);
      EXPECT_EQ(frame.count(), frames + 1);
      EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
      EXPECT_EQ(free_.calls().back().arg(0), kShape);
      EXPECT_EQ(free_.calls().back().arg(1), 4u);
    } else {
      EXPECT_EQ(R32(kNode + sn::kFlags), 0x31u);
      ASSERT_EQ(detach.count(), detaches + 1);
      EXPECT_EQ(detach.calls().back().arg(0), kNode);
      EXPECT_EQ(frame.count(), frames);
      EXPECT_EQ(RF32(kObject + wo::kTime), 0.0f);
      EXPECT_EQ(R32(kNode + sn::kBlock), kShape);
    }
    EXPECT_EQ(attach.count() - attaches + detach.count() - detaches, 1u);
  }
}

TEST_F(WindowAnimationTest, AnimationTimeAdvancesWrapsAndHoldsWithChildren) {
  struct Case {
    float time, dt;
    uint32_t children;
    float time_after;
    int32_t frame;
  };
  // (0.5 + 1) x dt per frame; frame = time / 0.25 truncated; frame 8 of 8 wraps to 0.
  for (const Case& k : {Case{0.0f, 0.1f, 0, 0.0f + 0.5f * 0.1f + 0.1f, 0},
                        Case{1.0f, 0.2f, 0, 1.0f + 0.5f * 0.2f + 0.2f, 5},
                        Case{1.9f, 0.1f, 0, 0.0f, 0}, Case{1.0f, 0.2f, 0x80501000u, 0.0f, 0}}) {
    SCOPED_TRACE(k.time);
    put_u32(kNode + sn::kFirstChild, k.children);
    put_u32(kNode + sn::kInstanceTable, kInstance);
    put_f32(kObject + wo::kTime, k.time);
    // 15 lies inside the first window. The second case goes 1.0 + 0.1 + 0.2 = 1.3, and 1.3 / 0.25
    // = 5.2 gives frame 5; the third reaches 2.05, which is frame 8 of 8, and wraps to time 0.
    step(15.0f, k.dt);
    EXPECT_EQ(RF32(kObject + wo::kTime), k.time_after);
    ASSERT_GE(frame.count(), 1u);
    const FakeCall& call = frame.calls().back();
    EXPECT_EQ(call.arg(0), kBlock);
    EXPECT_EQ(int32_t(call.arg(1)), k.frame);
    EXPECT_EQ(call.arg(2), kNode + sn::kMatrix);
    EXPECT_EQ(call.arg(3), kNode + sn::kPosition);
  }
  EXPECT_EQ(attach.count(), 0u);  // the instance was there
  EXPECT_EQ(free_.count(), 0u);   // no world shape to drop
}

// The time t + 0.6 x dt + dt and the frame t / 0.1 each round to single: from 0.1 a step of 0.1
// gives 0x3E851EB8 (...B9 with the product in double), and a step of 0.25 gives t = 0.5, whose
// quotient rounds up to frame 5 (4 in double).
TEST_F(WindowAnimationTest, TheTimeAndTheFrameRoundInTheirOrder) {
  put_f32(kImgReactionHalf, 0.6f);
  put_f32(kBlock + 4, 0.1f);
  put_u32(kNode + sn::kFirstChild, 0);
  put_u32(kNode + sn::kInstanceTable, kInstance);
  struct Case {
    float dt;
    uint32_t time_after;
    int32_t frame;
  };
  for (const Case& k : {Case{0.1f, 0x3E851EB8u, 2}, Case{0.25f, 0x3F000000u, 5}}) {
    SCOPED_TRACE(k.dt);
    put_f32(kObject + wo::kTime, 0.1f);
    step(15.0f, k.dt);
    EXPECT_EQ(R32(kObject + wo::kTime), k.time_after);
    ASSERT_GE(frame.count(), 1u);
    EXPECT_EQ(int32_t(frame.calls().back().arg(1)), k.frame);
  }
}

TEST_F(WindowAnimationTest, NoNodeOrNoAnimationLeavesEverything) {
  for (uint32_t block : {0u, kBlock}) {
    put_u32(kNode + sn::kAnimation, block);
    put_u32(kNode + sn::kFlags, 0x20u);
    put_f32(kObject + wo::kTime, 1.0f);
    // Session time 5 is outside both windows, where a full step would set bit 0x10, detach and
    // clear the time. The second round skips step() to pass node 0, and the 5 written by the first
    // is still in place.
    if (block == 0)
      step(5.0f, 0.1f);
    else
      window_animation_step(&c, 0, kObject, 0.1f);
    EXPECT_EQ(R32(kNode + sn::kFlags), 0x20u);
    EXPECT_EQ(RF32(kObject + wo::kTime), 1.0f);
  }
  EXPECT_EQ(detach.count() + attach.count() + frame.count(), 0u);
}
}  // namespace

/*
 * Checks three pieces of view code against guest memory: view_clear_setup, which stores the view's
 * extents and resets the frame statistics; frame_stats_update, which turns a frame's duration into
 * a rate and averages ten of them in a ring; and the two volume tests, which project a point and
 * compare it with depth and side limits. Each fixture writes the constants its routine reads and
 * fakes the calls made from it, so results follow from numbers set here. The view record at kView
 * is the shared state: it holds the watches, the ring and the limits.
 */
#include "game/flow/view_setup.h"

#include <bit>
#include <cmath>
#include <limits>

#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/math/view_state.h"
#include "game/system/clock.h"
#include "runtime/irq.h"
#include "sdk/gx/gx_state.h"
#include "tests/game/flow/flow_fakes.h"

namespace {
using namespace flow;
namespace vr = view_record;
constexpr uint32_t kView = math::kMainCamera;

class ViewClearSetupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kViewHalfWidthScale, 0.5f);
    put_f32(kFrameStatsOrigin, 3.0f);
    put_f32(kFrameStatsStepStart, 0.25f);
  }
  FakeSet n{math::camera_init, math::gx_screen_pass_setup, sys::clock_now};
};

TEST_F(ViewClearSetupTest, ExtentsTable) {
  struct Case {
    int32_t w, h;
    uint32_t flags;
    int32_t width_word;
    float width_f;
    int32_t height_word;
  };
  // An extent below 80 is raised to 80 first, and flag 8 then halves the width through the 0.5
  // scale: -5 becomes 80 and then 40. The integer and the float are stored separately, so 641
  // gives 320 in one and 320.5 in the other. The height is not halved.
  for (Case k : {Case{640, 480, 0, 640, 640.0f, 480}, Case{640, 480, 8, 320, 320.0f, 480},
                 Case{0, 20, 0, 80, 80.0f, 80}, Case{-5, 81, 8, 40, 40.0f, 81},
                 Case{641, 480, 8, 320, 320.5f, 480}}) {
    SCOPED_TRACE(k.w);
    EXPECT_EQ(view_clear_setup(&c, k.w, k.h, k.flags), 1u);
    EXPECT_EQ(R32(kViewFlags), k.flags);
    EXPECT_EQ(int32_t(R32(kViewWidthPx)), k.width_word);
    EXPECT_EQ(RF32(kViewWidth), k.width_f);
    EXPECT_EQ(int32_t(R32(kViewHeightPx)), k.height_word);
    EXPECT_EQ(RF32(kViewHeight), float(k.height_word));
  }
}

TEST_F(ViewClearSetupTest, StatisticsWordsClearColourAndOrder) {
  put_u32(kFrameStatsFrames, 9);
  put_u32(kViewOffsetX, 3);
  put_u32(kViewOffsetY, 4);
  view_clear_setup(&c, 640, 480, 0u);
  EXPECT_EQ(R32(kScreenWidth), 640u);
  EXPECT_EQ(R32(kScreenHeight), 480u);
  EXPECT_EQ(R32(kFrameStatsFrames), 0u);
  EXPECT_EQ(RF32(kFrameStatsAccum), 3.0f);
  EXPECT_EQ(RF32(kFrameStatsStep), 0.25f);
  EXPECT_EQ(R32(kViewOffsetX) | R32(kViewOffsetY), 0u);
  EXPECT_EQ(gx_state().copy_clear_color, 0u);
  EXPECT_EQ(gx_state().copy_clear_z, 0x00FFFFFFu);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{math::camera_init, math::gx_screen_pass_setup, sys::clock_now}));
  EXPECT_EQ(n[math::camera_init].call(0).arg(0), kView);
  EXPECT_EQ(n[sys::clock_now].call(0).arg(0), kView + vr::kFrameWatch);
}

TEST_F(ViewClearSetupTest, ExtentsAreWrittenAgainAfterTheSetUpCalls) {
  n[math::gx_screen_pass_setup].body([](Ctx*) { W32(kViewWidthPx, 1); });
  view_clear_setup(&c, 300, 200, 0u);
  EXPECT_EQ(R32(kViewWidthPx), 300u);
}

class FrameStatsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kFrameStatsRateNumerator, 1.0f);
    put_f32(kFrameStatsOrigin, 0.0f);
    put_f32(kFrameStatsRingDivisor, 10.0f);
    put_f32(kFrameStatsStepScale, 2.0f);
    put_f32(kFrameStatsStep, 0.5f);
    stopwatch.returns_float(0.125);
    // Hands out the durations in turn and starts over at the end, so a test may replace the vector
    // but must not leave it empty.
    timer.body([this](Ctx* t) { t->f[1][0] = durations[calls++ % durations.size()]; });
  }
  Fake clock{sys::clock_now};
  Fake stopwatch{sys::stopwatch_time};
  Fake timer{sys::frame_timer_step};
  std::vector<double> durations{0.5};
  size_t calls = 0;
};

TEST_F(FrameStatsTest, OneFrame) {
  put_u32(kViewOffsetX, 2);
  put_f32(kView + vr::kRateRing + 4 * vr::kRateRingSize, 5.0f);  // past the ten: not summed
  // A duration of 0.5 gives the rate 1 / 0.5 = 2. It goes to slot 0, the index moves to 1, and the
  // sum is divided by ten although one slot is filled: 2 / 10 = 0.2. Counting the 5 stored behind
  // the ring would make it 0.7.
  frame_stats_update(&c);
  EXPECT_EQ(clock.call(0).arg(0), kView + vr::kStatsWatch);
  EXPECT_EQ(stopwatch.call(0).arg(0), kView + vr::kStatsWatch);
  EXPECT_EQ(stopwatch.call(0).arg(1), kView + vr::kFrameWatch);
  EXPECT_EQ(timer.call(0).arg(0), kView + vr::kFrameWatch);
  EXPECT_EQ(RF32(kFrameStatsBetween), 0.125f);
  EXPECT_EQ(RF32(kFrameStatsDuration), 0.5f);
  EXPECT_EQ(RF32(kFrameStatsRate), 2.0f);
  EXPECT_EQ(R8(kFrameStatsShaking), 1u);
  EXPECT_EQ(R32(kFrameStatsFrames), 1u);
  EXPECT_EQ(RF32(kFrameStatsAccum), 0.5f);
  EXPECT_EQ(RF32(kFrameStatsScaledStep), 1.0f);
  EXPECT_EQ(RF32(kFrameStatsAccumB), 1.0f);
  EXPECT_EQ(RF32(kView + vr::kRateRing), 2.0f);
  EXPECT_EQ(R8(kFrameStatsRingIndex), 1u);
  EXPECT_EQ(RF32(kFrameStatsAverage), 0.2f);
  put_u32(kViewOffsetX, 0);
  frame_stats_update(&c);
  EXPECT_EQ(R8(kFrameStatsShaking), 0u);
}

// The ring sum polls interrupts: one posted before the call runs inside the sum (after the
// ring index moved on, before the average is stored), and a rate it changes in a slot the sum
// has not reached yet is counted.
TEST_F(FrameStatsTest, TheRingSumPollsInterrupts) {
  const uint32_t ring = kView + vr::kRateRing;
  bool after_index = false;
  post_irq([&](Ctx*) {
    after_index = R8(kFrameStatsRingIndex) == 1;
    put_f32(ring + 4 * 9, 8.0f);
  });
  frame_stats_update(&c);
  EXPECT_TRUE(after_index);
  EXPECT_EQ(RF32(kFrameStatsAverage), 1.0f) << "(2 + 8) / 10";
}

TEST_F(FrameStatsTest, RingWrapsAfterTheTenthFrame) {
  // Each duration becomes its reciprocal, so the rates are 1, 2, 4, 8, six ones and last 16. The
  // index returns to 0 after the tenth frame, and the eleventh replaces the oldest rate in slot 0
  // while slot 1 keeps its 2.
  durations = {1.0, 0.5, 0.25, 0.125, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0625};
  std::vector<uint32_t> idx;
  for (int i = 0; i < 11; ++i) {
    frame_stats_update(&c);
    idx.push_back(R8(kFrameStatsRingIndex));
  }
  EXPECT_EQ(idx, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
  EXPECT_EQ(RF32(kView + vr::kRateRing), 16.0f) << "the eleventh rate overwrote slot 0";
  EXPECT_EQ(RF32(kView + vr::kRateRing + 4), 2.0f);
  // (16 + 2 + 4 + 8 + 6 x 1) / 10, summed in order in single precision.
  EXPECT_EQ(RF32(kFrameStatsAverage), 3.6f);
}

class ViewTestsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kViewRadiusScale, 1.0f);
    // The projection hands back the point as stored at kPoint (identity transform).
    project.body([](Ctx* t) { mem_copy(t->r[3], t->r[4], 12); });
    put_f32(kView + vr::kDepthLower, 1.0f);
    put_f32(kView + vr::kDepthUpper, 100.0f);
    put_f32(kView + vr::kSlopeX, 1.0f);
    put_f32(kView + vr::kSlopeY, 2.0f);
  }
  // Gives 0 for a point inside the volume and 1 for one outside. The out parameter is the address
  // for the projected depth; its default of 0 passes no address.
  uint32_t depth_test(float x, float y, float z, float radius, uint32_t out = 0) {
    put_floats(kPoint, {x, y, z});
    return view_depth_test(&c, kPoint, out, radius);
  }
  static constexpr uint32_t kPoint = 0x80700000, kOut = 0x80700020;
  Fake project{math::mtx44_project_point};
};

TEST_F(ViewTestsTest, DepthAndSideTests) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float x, y, z, radius;
    uint32_t want;
  };
  // A point is outside when z is above upper + R or below lower - R, or when |x| × slope - R ×
  // slope exceeds z, and likewise for y. At x 60 and z 50, R = 0 gives 60 > 50, outside; R = 10
  // gives 50, which is on the plane and counts as inside. Comparisons with a NaN depth are false,
  // so such a point passes.
  const Case cases[] = {
      {"centre", 0, 0, 50, 0, 0},
      {"exactly at upper + R", 0, 0, 102, 2, 0},
      {"just beyond upper + R", 0, 0, std::nextafter(102.0f, 200.0f), 2, 1},
      {"below lower - R", 0, 0, 0.5f, 0.25f, 1},
      {"radius 0 at the lower bound", 0, 0, 1, 0, 0},
      {"right of the side plane", 60, 0, 50, 0, 1},
      {"right but within the radius", 60, 0, 50, 10, 0},
      {"left of the side plane", -60, 0, 50, 0, 1},
      {"vertical slope 2: y 24 at z 50 inside", 0, 24, 50, 0, 0},
      {"vertical slope 2: y 26 at z 50 outside", 0, 26, 50, 0, 1},
      {"NaN depth passes", 0, 0, nan, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(depth_test(k.x, k.y, k.z, k.radius), k.want);
  }
  EXPECT_EQ(project.call(0).arg(2), kView + vr::kViewMatrix);
}

// The side tests compare z with x × A − R × A and −(x × A + R × A), each product rounded: with
// x = ±1.3, R = 0.7 and A = 0.1 the edge is at z = 0x3D75C28E (inside), one ulp below it is
// outside; (x − R) × A would put the edge an ulp further out.
TEST_F(ViewTestsTest, TheSidePlanesSubtractTheRoundedProducts) {
  // The lower bound has to go to 0 here: the edge is near z = 0.06, and with a bound of 1 and R =
  // 0.7 the depth limit of 0.3 would reject the points whatever the side planes say.
  put_f32(kView + vr::kDepthLower, 0.0f);
  put_f32(kView + vr::kSlopeX, 0.1f);
  put_f32(kView + vr::kSlopeY, 0.1f);
  const float edge = std::bit_cast<float>(0x3D75C28Eu), nearer = std::nextafter(edge, 0.0f);
  struct Case {
    const char* name;
    float x, y, z;
    uint32_t want;
  } cases[] = {
      {"right, on the edge", 1.3f, 0, edge, 0},   {"right, nearer", 1.3f, 0, nearer, 1},
      {"left, on the edge", -1.3f, 0, edge, 0},   {"left, nearer", -1.3f, 0, nearer, 1},
      {"top, on the edge", 0, 1.3f, edge, 0},     {"top, nearer", 0, 1.3f, nearer, 1},
      {"bottom, on the edge", 0, -1.3f, edge, 0}, {"bottom, nearer", 0, -1.3f, nearer, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(depth_test(k.x, k.y, k.z, 0.7f), k.want);
  }
}

TEST_F(ViewTestsTest, RadiusScaleAndDepthOutput) {
  // The radius passed in is multiplied by this scale: 1.5 × 2 moves the far limit from 100 to 103,
  // so z = 103 lies exactly on it and is inside.
  put_f32(kViewRadiusScale, 2.0f);
  EXPECT_EQ(depth_test(0, 0, 103, 1.5f), 0u) << "R = 3";
  put_f32(kOut, -1.0f);
  EXPECT_EQ(depth_test(0, 0, 500, 0, kOut), 1u);
  EXPECT_EQ(RF32(kOut), 500.0f) << "written also for points outside";
}

TEST_F(ViewTestsTest, VolumeGivenInRegisters) {
  put_floats(kPoint, {0, 0, 5});
  struct Case {
    float lower, upper, a, b;
    uint32_t want;
  };
  // The point has z = 5: within 1 to 10, nearer than 6, and beyond 4. The depth is stored in all
  // three cases, and the matrix is the caller's, not the view record's.
  for (Case k : {Case{1, 10, 1, 1, 0}, Case{6, 10, 1, 1, 1}, Case{1, 4, 1, 1, 1}}) {
    EXPECT_EQ(view_volume_test(&c, kPoint, kOut, 0x80700100u, 0.0f, k.lower, k.upper, k.a, k.b),
              k.want);
    EXPECT_EQ(RF32(kOut), 5.0f);
  }
  EXPECT_EQ(project.call(0).arg(2), 0x80700100u);
}
}  // namespace

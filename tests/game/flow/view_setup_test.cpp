#include "game/flow/view_setup.h"

#include <cmath>
#include <limits>

#include "sdk/gx/gx_state.h"
#include "tests/game/flow/flow_fakes.h"

void f_80023F58(Ctx*);
void f_80024164(Ctx*);
void f_800242B4(Ctx*);
void f_80024410(Ctx*);

namespace {
constexpr uint32_t kCameraFov = 0x8001B0C4, kScreenPass = 0x8009444C, kProject = 0x800995AC,
                   kClockNow = 0x800A8CEC, kFrameTimerStep = 0x800A8DB4,
                   kStopwatchTime = 0x800A91B4;

class ViewClearSetupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x80389DD8, 0.5f);
    put_f32(0x80389DDC, 3.0f);
    put_f32(0x80389DE0, 0.25f);
  }
  FakeSet n{kCameraFov, kScreenPass, kClockNow};
};

TEST_F(ViewClearSetupTest, ExtentsTable) {
  struct Case {
    int32_t w, h;
    uint32_t flags;
    int32_t width_word;
    float width_f;
    int32_t height_word;
  };
  for (Case k : {Case{640, 480, 0, 640, 640.0f, 480}, Case{640, 480, 8, 320, 320.0f, 480},
                 Case{0, 20, 0, 80, 80.0f, 80}, Case{-5, 81, 8, 40, 40.0f, 81},
                 Case{641, 480, 8, 320, 320.5f, 480}}) {
    SCOPED_TRACE(k.w);
    c.r[3] = uint32_t(k.w);
    c.r[4] = uint32_t(k.h);
    c.r[5] = k.flags;
    f_80023F58(&c);
    EXPECT_EQ(c.r[3], 1u);
    EXPECT_EQ(R32(kViewFlags), k.flags);
    EXPECT_EQ(int32_t(R32(kViewWidth)), k.width_word);
    EXPECT_EQ(RF32(kViewWidthF), k.width_f);
    EXPECT_EQ(int32_t(R32(kViewHeight)), k.height_word);
    EXPECT_EQ(RF32(kViewHeightF), float(k.height_word));
  }
}

TEST_F(ViewClearSetupTest, StatisticsWordsClearColourAndOrder) {
  put_u32(frame_stats::frames, 9);
  put_u32(kViewOffsetX, 3);
  put_u32(kViewOffsetY, 4);
  c.r[3] = 640;
  c.r[4] = 480;
  c.r[5] = 0;
  f_80023F58(&c);
  EXPECT_EQ(R32(kScreenWidth), 640u);
  EXPECT_EQ(R32(kScreenHeight), 480u);
  EXPECT_EQ(R32(frame_stats::frames), 0u);
  EXPECT_EQ(RF32(frame_stats::accum), 3.0f);
  EXPECT_EQ(RF32(frame_stats::step), 0.25f);
  EXPECT_EQ(R32(kViewOffsetX) | R32(kViewOffsetY), 0u);
  EXPECT_EQ(gx_state().copy_clear_color, 0u);
  EXPECT_EQ(gx_state().copy_clear_z, 0x00FFFFFFu);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{kCameraFov, kScreenPass, kClockNow}));
  EXPECT_EQ(n[kCameraFov].call(0).arg(0), 0x801EE248u);
  EXPECT_EQ(n[kClockNow].call(0).arg(0), 0x801EE530u);
}

TEST_F(ViewClearSetupTest, ExtentsAreWrittenAgainAfterTheSetUpCalls) {
  n[kScreenPass].body([](Ctx*) { W32(kViewWidth, 1); });
  c.r[3] = 300;
  c.r[4] = 200;
  c.r[5] = 0;
  f_80023F58(&c);
  EXPECT_EQ(R32(kViewWidth), 300u);
}

class FrameStatsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x80389DF4, 1.0f);   // rate numerator
    put_f32(0x80389DDC, 0.0f);   // sum origin
    put_f32(0x80389DF8, 10.0f);  // ring divisor
    put_f32(0x80389DF0, 2.0f);
    put_f32(frame_stats::step, 0.5f);
    stopwatch.returns_float(0.125);
    timer.body([this](Ctx* t) { t->f[1][0] = durations[calls++ % durations.size()]; });
  }
  Fake clock{kClockNow};
  Fake stopwatch{kStopwatchTime};
  Fake timer{kFrameTimerStep};
  std::vector<double> durations{0.5};
  size_t calls = 0;
};

TEST_F(FrameStatsTest, OneFrame) {
  put_u32(kViewOffsetX, 2);
  f_80024164(&c);
  EXPECT_EQ(clock.call(0).arg(0), 0x801EE568u);
  EXPECT_EQ(stopwatch.call(0).arg(0), 0x801EE568u);
  EXPECT_EQ(stopwatch.call(0).arg(1), 0x801EE530u);
  EXPECT_EQ(timer.call(0).arg(0), 0x801EE530u);
  EXPECT_EQ(RF32(frame_stats::time_between), 0.125f);
  EXPECT_EQ(RF32(frame_stats::duration), 0.5f);
  EXPECT_EQ(RF32(frame_stats::rate), 2.0f);
  EXPECT_EQ(R8(frame_stats::shaking), 1u);
  EXPECT_EQ(R32(frame_stats::frames), 1u);
  EXPECT_EQ(RF32(frame_stats::accum), 0.5f);
  EXPECT_EQ(RF32(frame_stats::scaled_step), 1.0f);
  EXPECT_EQ(RF32(frame_stats::accum_b), 1.0f);
  EXPECT_EQ(RF32(0x801EE540), 2.0f);
  EXPECT_EQ(R8(frame_stats::ring_index), 1u);
  EXPECT_EQ(RF32(frame_stats::average), 0.2f);
  put_u32(kViewOffsetX, 0);
  f_80024164(&c);
  EXPECT_EQ(R8(frame_stats::shaking), 0u);
}

TEST_F(FrameStatsTest, RingWrapsAfterTheTenthFrame) {
  durations = {1.0, 0.5, 0.25, 0.125, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0625};
  std::vector<uint32_t> idx;
  for (int i = 0; i < 11; ++i) {
    f_80024164(&c);
    idx.push_back(R8(frame_stats::ring_index));
  }
  EXPECT_EQ(idx, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
  EXPECT_EQ(RF32(0x801EE540), 16.0f) << "the eleventh rate overwrote slot 0";
  EXPECT_EQ(RF32(0x801EE544), 2.0f);
  // (16 + 2 + 4 + 8 + 6 x 1) / 10, summed in order in single precision.
  EXPECT_EQ(RF32(frame_stats::average), 3.6f);
}

class ViewTestsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x80389DFC, 1.0f);  // radius scale
    // The projection hands back the point as stored at kPoint (identity transform).
    project.body([](Ctx* t) { mem_copy(t->r[3], t->r[4], 12); });
    uint32_t v = view_record::addr;
    put_f32(v + view_record::depth_lower, 1.0f);
    put_f32(v + view_record::depth_upper, 100.0f);
    put_f32(v + view_record::slope_x, 1.0f);
    put_f32(v + view_record::slope_y, 2.0f);
  }
  uint32_t depth_test(float x, float y, float z, float radius, uint32_t out = 0) {
    put_floats(kPoint, {x, y, z});
    c.r[3] = kPoint;
    c.r[4] = out;
    c.f[1][0] = radius;
    f_80024410(&c);
    return c.r[3];
  }
  static constexpr uint32_t kPoint = 0x80700000, kOut = 0x80700020;
  Fake project{kProject};
};

TEST_F(ViewTestsTest, DepthAndSideTests) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float x, y, z, radius;
    uint32_t want;
  };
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
  EXPECT_EQ(project.call(0).arg(2), view_record::addr + view_record::view_matrix);
}

TEST_F(ViewTestsTest, RadiusScaleAndDepthOutput) {
  put_f32(0x80389DFC, 2.0f);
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
  for (Case k : {Case{1, 10, 1, 1, 0}, Case{6, 10, 1, 1, 1}, Case{1, 4, 1, 1, 1}}) {
    c.r[3] = kPoint;
    c.r[4] = kOut;
    c.r[5] = 0x80700100;
    c.f[1][0] = 0;
    c.f[2][0] = k.lower;
    c.f[3][0] = k.upper;
    c.f[4][0] = k.a;
    c.f[5][0] = k.b;
    f_800242B4(&c);
    EXPECT_EQ(c.r[3], k.want);
    EXPECT_EQ(RF32(kOut), 5.0f);
  }
  EXPECT_EQ(project.call(0).arg(2), 0x80700100u);
}
}  // namespace

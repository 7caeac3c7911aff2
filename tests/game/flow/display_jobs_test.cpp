#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/game_loop_task.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
constexpr uint32_t kQuad = 0x8001890C, kTexLoad = 0x80037780, kTexLoadAlt = 0x8003868C;
constexpr uint32_t kTexRelease = 0x80038594, kTexInfo = 0x80037CB0;
constexpr uint32_t kTexHeight = 0x80037D50, kTexWidth = 0x80037DEC;
constexpr uint32_t kAttach = 0x8007F8B0, kBuildPath = 0x8007F4C0, kHook = 0x8007F6E0;
constexpr uint32_t kClockNow = 0x800A8CEC, kElapsed = 0x800A92AC, kFrameTimer = 0x800A8DB4;
constexpr uint32_t kWait = 0x800A5240, kDebugPrintAlt = 0x8007FF7C;
constexpr uint32_t kPrintf = 0x800A8934, kPrintfB = 0x800A8738;
constexpr uint32_t kPhaseText = 0x80010470, kDisplayStep = 0x8002E24C, kStatusMode = 0x8008DBB0;

constexpr uint32_t kParam = 0x80500000;
constexpr uint32_t kMovieTex = 0x55, kPictureTex = 0x66;

// A recorded quad2d_add_colour call, stack words included.
struct Quad {
  uint32_t x, y, w, h, tex, sx, sy, sw, sh, level, blend;
  float angle;
  bool operator==(const Quad&) const = default;
};

class DisplayJobsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x8038972C, 0.5f);  // job angle
    put_f32(0x80389778, 1.0f);  // fps stored into the movie_source
    put_f32(0x80389740, 2.0f);
    put_f64(0x803897E8, 0.0);
    put_u32(kScreenWidthI, 640);
    put_u32(kScreenHeightI, 480);
    put_f32(kScreenWidthF, 640.0f);
    put_f32(kScreenHeightF, 480.0f);
    put_u32(kCurrentScene, 2);
    put_str(0x8018694A, "movie0");
    put_str(0x8018698D, "movie1");
    put_str(0x8018695F, "movie1alt");
    for (uint32_t a : {kQuad,      kTexLoad,  kTexLoadAlt, kTexRelease,  kTexInfo,
                       kTexHeight, kTexWidth, kAttach,     kBuildPath,   kHook,
                       kClockNow,  kElapsed,  kFrameTimer, kWait,        kDebugPrintAlt,
                       kPrintf,    kPrintfB,  kPhaseText,  kDisplayStep, kStatusMode})
      fakes[a];
    fakes[kQuad].body([this](Ctx* t) {
      uint32_t sp = t->r[1];
      quads.push_back({t->r[3], t->r[4], t->r[5], t->r[6], t->r[7], t->r[8], t->r[9], t->r[10],
                       R32(sp + 8), R32(sp + 12), R32(sp + 16), float(t->f[1][0])});
    });
    fakes[kBuildPath].body([](Ctx* t) {
      put_u16(t->r[4] + kMovieHeight, 240);
      put_u16(t->r[4] + kMovieWidth, 320);
      t->r[3] = 1;
    });
    fakes[kTexLoadAlt].returns(kMovieTex);
    fakes[kTexLoad].returns(kPictureTex);
    fakes[kTexHeight].returns(128);
    fakes[kTexWidth].returns(64);
    fakes[kWait].body([](Ctx*) {
      if (R32(kGameLoopState) == 3) put_u32(kGameLoopState, 4);
    });
  }
  std::vector<uint32_t> attached() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : const_cast<Fakes&>(fakes)[kAttach].calls()) out.push_back(k.arg(2));
    return out;
  }
  void run(uint32_t fn, uint32_t param) {
    put_u32(kParam, param);
    c.r[3] = kParam;
    call(&c, fn, kParam);
  }
  Fakes fakes;
  std::vector<Quad> quads;
};

TEST_F(DisplayJobsTest, MovieTaskFrameLimits) {
  struct Case {
    uint32_t param;
    uint32_t last_attached, frames;  // frames shown: until N reaches the end index
    bool picture;
  };
  // The stopwatch reads 1, 2, 3, ... seconds at 1 frame per second.
  const Case cases[] = {{0, 180, 211, false}, {1, 160, 161, true}};
  std::vector<std::string> names;
  fakes[kBuildPath].body([&](Ctx* t) {
    names.push_back(get_str(t->r[3]));
    put_u16(t->r[4] + kMovieHeight, 240);
    put_u16(t->r[4] + kMovieWidth, 320);
    t->r[3] = 1;
  });
  for (const Case& k : cases) {
    quads.clear();
    put_u8(kGameRecordShowFlag, 0);
    double t = 0;
    fakes[kElapsed].body([&](Ctx* x) { x->f[1][0] = t += 1.0; });
    size_t a0 = fakes[kAttach].count(), w0 = fakes[kWait].count(), r0 = fakes[kTexRelease].count();
    size_t h0 = fakes[kHook].count();
    run(0x8001000C, k.param);
    std::vector<uint32_t> got = attached();
    got.erase(got.begin(), got.begin() + long(a0));
    ASSERT_EQ(got.size(), k.last_attached + 1) << k.param;
    EXPECT_EQ(got.front(), 0u);
    EXPECT_EQ(got.back(), k.last_attached);
    for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], uint32_t(i));
    // One load wait, one before the first attach, one for the go, then one per frame.
    EXPECT_EQ(fakes[kWait].count() - w0, 3 + k.frames) << k.param;
    EXPECT_EQ(quads.size(), k.frames * (k.picture ? 2u : 1u));
    EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, kMovieTex, 0, 0, 320, 240, 255, 0, 0.5f}));
    if (k.picture) {
      EXPECT_EQ(quads[1], (Quad{120, 383, 400, 23, kPictureTex, 0, 0, 128, 64, 255, 0, 0.5f}));
    }
    EXPECT_EQ(fakes[kTexRelease].count() - r0, k.picture ? 2u : 1u);
    EXPECT_EQ(fakes[kHook].count() - h0, 1u);
    EXPECT_EQ(R32(kGameLoopState), 0u);
    EXPECT_EQ(R8(kGameRecordShowFlag), k.param == 0 ? 1u : 0u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"movie0", "movie1"}));
  EXPECT_EQ(fakes[kBuildPath].call(0).arg(2), 4u);
  EXPECT_EQ(fakes[kTexLoad].call(0).arg(0), 0x801869A2u);
}

TEST_F(DisplayJobsTest, UnchangedFrameIndexIsNotAttachedAgain) {
  double reads[] = {0.5, 0.7, 1.2, 1.9, 3.0, 300.0};
  size_t i = 0;
  fakes[kElapsed].body([&](Ctx* x) { x->f[1][0] = reads[std::min(i++, size_t(5))]; });
  run(0x8001000C, 0);
  EXPECT_EQ(attached(), (std::vector<uint32_t>{0, 1, 3}));
}

TEST_F(DisplayJobsTest, JobFailuresLeaveStateZero) {
  struct Case {
    const char* what;
    uint32_t fn, state;
    int build_result;  // -1 pending for ever
    uint32_t movie;
    uint32_t message;
    size_t builds, hooks;
  };
  const Case cases[] = {
      {"a: state", 0x8001000C, 3, 1, kMovieTex, 0x80186898, 0, 0},
      {"a: time-out", 0x8001000C, 0, -1, kMovieTex, 0x801869B8, 600, 0},
      {"a: load failure", 0x8001000C, 1, 0, kMovieTex, 0x801869E2, 1, 0},
      {"a: no texture", 0x8001000C, 0, 1, 0, 0x80186A0B, 1, 1},
      {"b: state", 0x80010858, 6, 1, kMovieTex, 0x80186898, 0, 0},
      {"b: time-out", 0x80010858, 0, -1, kMovieTex, 0x80186ADC, 600, 0},
      {"b: load failure", 0x80010858, 0, 2, kMovieTex, 0x80186B0C, 1, 0},
      {"b: no texture", 0x80010858, 0, 1, 0, 0x80186B33, 1, 1},
  };
  for (const Case& k : cases) {
    put_u32(kGameLoopState, k.state);
    fakes[kBuildPath].returns(uint32_t(k.build_result));
    fakes[kTexLoadAlt].returns(k.movie);
    size_t b0 = fakes[kBuildPath].count(), h0 = fakes[kHook].count();
    size_t d0 = fakes[kDebugPrintAlt].count(), q0 = quads.size();
    run(k.fn, 0);
    EXPECT_EQ(R32(kGameLoopState), 0u) << k.what;
    ASSERT_EQ(fakes[kDebugPrintAlt].count() - d0, 1u) << k.what;
    EXPECT_EQ(fakes[kDebugPrintAlt].calls().back().arg(0), k.message) << k.what;
    EXPECT_EQ(fakes[kBuildPath].count() - b0, k.builds) << k.what;
    EXPECT_EQ(fakes[kHook].count() - h0, k.hooks) << k.what;
    EXPECT_EQ(quads.size(), q0) << k.what;
  }
  EXPECT_EQ(fakes[kTexRelease].count(), 0u);
}

TEST_F(DisplayJobsTest, MovieTaskBNumberBadge) {
  struct Case {
    uint32_t step, shown;  // display_task_step result, number printed (0: no badge)
  };
  const Case cases[] = {{0, 11}, {12, 11}, {0x105, 5}, {10, 0}, {11, 11}};
  put_f32(0x80389800, 0.5f);
  put_f32(0x80389804, 0.25f);
  put_f32(0x80389808, 3.0f);
  put_f32(0x803897DC, 1.0f);
  put_f32(0x803897F0, 2.0f);
  put_f32(0x80389740, 0.0f);  // length T = 0: hold until 1 s, fade until 2 s
  put_f64(0x80389788, 0.5);
  put_f64(0x803897F8, 100.0);
  fakes[kFrameTimer].returns_float(0.75);
  for (const Case& k : cases) {
    quads.clear();
    fakes[kDisplayStep].returns(k.step);
    size_t p0 = fakes[kPrintf].count();
    run(0x80010858, 1);
    // Frames at t = 0.75 (hold), 1.5 (fade), 2.25 (end, still drawn).
    size_t frames = 3;
    size_t per_frame = 2 + (k.shown ? 1 : 0);
    ASSERT_EQ(quads.size(), frames * per_frame) << k.step;
    EXPECT_EQ(fakes[kPrintf].count() - p0, k.shown ? frames : 0u);
    if (k.shown) {
      EXPECT_EQ(quads[1], (Quad{406, 26, 46, 32, kPictureTex, 52, 14, 37, 17, 255, 0, 0.5f}));
      const FakeCall& p = fakes[kPrintf].call(p0);
      EXPECT_EQ(p.arg(1), 0xFF00D800u);
      EXPECT_EQ(p.arg(2), 17u);
      EXPECT_EQ(p.arg(3), 0x80186B95u);
      EXPECT_EQ(p.arg(4), k.shown);
      EXPECT_EQ(p.farg(0), 320.0);
      EXPECT_EQ(p.farg(1), 120.0);
    }
    // Movie window levels: held, faded: 100 * (0.5 - ((1.5 - 0) - 0.5)) = -50, kept in the end
    // frame.
    const Quad& w0 = quads[per_frame - 1];
    EXPECT_EQ(w0, (Quad{158, 186, 320, 240, kMovieTex, 0, 0, 320, 240, 255, 0, 0.5f}));
    EXPECT_EQ(quads[2 * per_frame - 1].level, uint32_t(-50));
    EXPECT_EQ(quads[3 * per_frame - 1].level, uint32_t(-50));
    EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, kPictureTex, 0, 0, 128, 64, 255, 0, 0.5f}));
  }
  EXPECT_EQ(fakes[kTexLoad].call(0).arg(0), 0x80186B77u);
}

TEST_F(DisplayJobsTest, MovieTaskBParameterOneNeverPassesFrame151) {
  put_f32(0x80389740, 1.0f);  // length 152 s
  put_f32(0x803897DC, 10.0f);
  put_f32(0x803897F0, 20.0f);
  fakes[kFrameTimer].returns_float(16.0);
  run(0x80010858, 1);
  std::vector<uint32_t> got = attached();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(*std::max_element(got.begin(), got.end()), 151u);
  EXPECT_EQ(got.back(), 151u);
  EXPECT_EQ(std::count(got.begin(), got.end(), 151u), 1) << "attached once when it stops moving";
}

TEST_F(DisplayJobsTest, MovieTaskBPhasesByLevelSetting) {
  struct Case {
    int32_t level;
    std::vector<uint32_t> phases;  // phase arguments of the text calls, in order of change
    uint32_t last_frame;
    bool window_in_last_frame;
  };
  const Case cases[] = {{4, {0, 1, 2, 3}, 311, true}, {3, {0, 1, 2}, 233, false}};
  fakes[kFrameTimer].returns_float(1.0);  // one movie frame per job frame
  for (const Case& k : cases) {
    quads.clear();
    put_u32(kSettingsLevel, uint32_t(k.level));
    std::vector<uint32_t> phases;
    int in_phase = 0;
    fakes[kPhaseText].body([&](Ctx* t) {
      if (phases.empty() || phases.back() != t->r[3]) {
        phases.push_back(t->r[3]);
        in_phase = 0;
      }
      t->r[3] = ++in_phase == 2 ? 1 : 0;  // each phase lasts two frames
    });
    size_t a0 = fakes[kAttach].count();
    run(0x80010858, 0);
    EXPECT_EQ(phases, k.phases) << k.level;
    std::vector<uint32_t> got = attached();
    got.erase(got.begin(), got.begin() + long(a0));
    EXPECT_EQ(got.back(), k.last_frame) << k.level;
    for (uint32_t pause : {56u, 156u, 233u})
      EXPECT_NE(std::find(got.begin(), got.end(), pause), got.end());
    // The last quad is the movie window unless the job ended at the third phase.
    bool window = quads.back().tex == kMovieTex;
    EXPECT_EQ(window, k.window_in_last_frame) << k.level;
    EXPECT_EQ(R32(kGameLoopState), 0u);
  }
}

class TimedScreensTest : public DisplayJobsTest {
 protected:
  void SetUp() override {
    DisplayJobsTest::SetUp();
    put_f32(0x80389920, 0.0f);
  }
  uint32_t step(uint32_t fn, float dt) {
    c.f[1][0] = dt;
    call(&c, fn, dt);
    return c.r[3];
  }
};

TEST_F(TimedScreensTest, PictureStepA) {
  struct Case {
    const char* what;
    uint32_t handle;
    float countdown;
    uint8_t shown;
    uint32_t info_result;
    uint32_t result;
    float after;
  };
  const Case cases[] = {
      {"draws", 9, 2.0f, 1, 1, 0, 1.5f},          {"no handle", 0, 2.0f, 1, 1, 1, 2.0f},
      {"time up", 9, 0.0f, 1, 1, 1, 0.0f},        {"setting off", 9, 2.0f, 0, 1, 1, 2.0f},
      {"bad record", 9, 2.0f, 1, 0x100, 1, 2.0f},
  };
  fakes[kTexInfo].body([](Ctx*) {});
  for (const Case& k : cases) {
    quads.clear();
    put_u32(0x801E9978, k.handle);
    put_f32(kPictureCountdown, k.countdown);
    put_u8(kSettingsPictureShown, k.shown);
    fakes[kTexInfo].body([&](Ctx* t) {
      put_words(t->r[4], {0, 100, 50});
      t->r[3] = k.info_result;
    });
    EXPECT_EQ(step(0x80011FAC, 0.5f), k.result) << k.what;
    EXPECT_EQ(RF32(kPictureCountdown), k.after) << k.what;
    if (k.result == 0) {
      ASSERT_EQ(quads.size(), 1u);
      EXPECT_EQ(quads[0], (Quad{270, 215, 100, 50, 9, 0, 0, 100, 50, 255, 0, 0.0f}));
    } else {
      EXPECT_TRUE(quads.empty()) << k.what;
    }
  }
  // A picture wider than the screen: the difference is shifted as unsigned.
  put_f32(kPictureCountdown, 2.0f);
  put_u8(kSettingsPictureShown, 1);
  fakes[kTexInfo].body([](Ctx* t) {
    put_words(t->r[4], {0, 642, 50});
    t->r[3] = 1;
  });
  quads.clear();
  step(0x80011FAC, 0.5f);
  EXPECT_EQ(quads.at(0).x, 0x7FFFFFFFu);
}

TEST_F(TimedScreensTest, PictureStepsBAndC) {
  struct Case {
    uint32_t fn, handle;
    float countdown, dt;
    uint32_t result;
    float after;
    bool quad, modes;
  };
  const Case cases[] = {
      {0x800120A8, 9, 1.0f, 0.5f, 0, 0.5f, true, true},
      {0x800120A8, 9, 0.5f, 0.5f, 0, 0.0f, true, true},  // equal: one more frame
      {0x800120A8, 9, 0.25f, 0.5f, 1, 0.25f, false, false},
      {0x800120A8, 0, 1.0f, 0.5f, 0, 0.5f, false, true},  // no picture: still counts down
      {0x80012210, 9, 1.0f, 0.5f, 0, 0.5f, true, false},
      {0x80012210, 9, 0.5f, 0.5f, 0, 0.0f, true, false},
      {0x80012210, 9, 0.25f, 0.5f, 1, 0.25f, true, false},  // drawn, then finished
      {0x80012210, 0, 1.0f, 0.5f, 1, 1.0f, false, false},
  };
  for (const Case& k : cases) {
    quads.clear();
    size_t m0 = fakes[kStatusMode].count();
    put_u32(0x801E9978, k.handle);
    put_f32(kPictureCountdown, k.countdown);
    EXPECT_EQ(step(k.fn, k.dt), k.result);
    EXPECT_EQ(RF32(kPictureCountdown), k.after);
    ASSERT_EQ(quads.size(), k.quad ? 1u : 0u);
    if (k.quad) {
      EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, 9, 0, 0, 640, 480, 255, 0, 0.0f}));
    }
    EXPECT_EQ(fakes[kStatusMode].count() - m0, k.modes ? 2u : 0u);
  }
  // Step c's source is always 640 x 480, step b's the screen size.
  put_u32(0x801E9978, 9);
  put_u32(kScreenWidthI, 320);
  put_u32(kScreenHeightI, 240);
  put_f32(kPictureCountdown, 5.0f);
  quads.clear();
  step(0x80012210, 0.5f);
  step(0x800120A8, 0.5f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0], (Quad{0, 0, 320, 240, 9, 0, 0, 640, 480, 255, 0, 0.0f}));
  EXPECT_EQ(quads[1], (Quad{0, 0, 320, 240, 9, 0, 0, 320, 240, 255, 0, 0.0f}));
  EXPECT_EQ(fakes[kStatusMode].calls().back().arg(0), 1u);
}

class TextScreenTest : public TimedScreensTest {
 protected:
  static constexpr uint32_t kRecord = 0x801A99C8 + 2 * 560;
  void SetUp() override {
    TimedScreensTest::SetUp();
    for (uint32_t a = 0x80389938; a <= 0x8038996C; a += 4) put_f32(a, 1.0f);
    put_f32(0x80389910, 10.0f);   // duration
    put_f32(0x80389944, 40.0f);   // characters at the typing end
    put_f32(0x80389948, 4.0f);    // typing time
    put_f32(0x80389968, 20.0f);   // line step
    put_f32(0x8038995C, 100.0f);  // first line y
    put_u8(0x80388798, 2);
    put_str(kRecord + 64, "TITLE OF THE SCREEN");
    for (uint32_t i = 0; i < 13; ++i) put_str(kRecord + 92 + 36 * i, "line " + std::to_string(i));
    put_u32(0x80388130, 3);
    uint32_t src = 0x80255EA0 + 3 * 132;
    put_u32(src + 4, 50);
    put_f32(src + 12, 30.0f);
    put_u32(0x801E9994, 0x44);
    fakes[kPrintfB].body([this](Ctx* t) { texts.push_back(get_str(t->r[6])); });
  }
  std::vector<std::string> texts;
};

TEST_F(TextScreenTest, TypesTextsOutWithTime) {
  struct Case {
    float before;
    size_t chars;
    uint32_t frame;
  };
  // Countdown after the step = before + 0.5; frame = fctiw(t * 30) mod 50.
  const Case cases[] = {{0.0f, 5, 15}, {1.5f, 20, 10}, {3.5f, 40, 20}, {8.0f, 40, 5}};
  for (const Case& k : cases) {
    texts.clear();
    put_f32(kPictureCountdown, k.before);
    size_t a0 = fakes[kAttach].count();
    EXPECT_EQ(step(0x800124E4, 0.5f), 0u);
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(texts[0], std::string("TITLE OF THE SCREEN").substr(0, k.chars)) << k.before;
    EXPECT_EQ(texts[1], std::string("line 0").substr(0, k.chars));
    ASSERT_EQ(fakes[kAttach].count() - a0, 1u);
    EXPECT_EQ(fakes[kAttach].call(a0).arg(0), 0x44u);
    EXPECT_EQ(fakes[kAttach].call(a0).arg(1), 0x80255EA0u + 3 * 132);
    EXPECT_EQ(fakes[kAttach].call(a0).arg(2), k.frame) << k.before;
  }
  // Line positions step down from the first y.
  const auto& calls = fakes[kPrintfB].calls();
  EXPECT_EQ(calls[calls.size() - 13].farg(1), 100.0);
  EXPECT_EQ(calls.back().farg(1), 340.0);
  EXPECT_EQ(calls.back().arg(0), 2u);
  EXPECT_EQ(calls.back().arg(2), 20u);
  // Label choice by the record index.
  EXPECT_EQ(fakes[kPrintf].calls().back().arg(3), 0x80186D21u);
  put_u8(0x80388798, 7);
  put_f32(kPictureCountdown, 0.0f);
  step(0x800124E4, 0.5f);
  EXPECT_EQ(fakes[kPrintf].calls().back().arg(3), 0x80186D16u);
  EXPECT_EQ(fakes[kPrintf].calls().back().arg(1), 0xFFFF3030u);
}

TEST_F(TextScreenTest, FinishedCases) {
  struct Case {
    const char* what;
    int32_t source;
    float countdown;
    uint32_t movie;
    float after;
    size_t quads;  // background drawn
  };
  put_u32(0x801E997C, 0x33);
  const Case cases[] = {
      {"no movie record", -1, 1.0f, 0x44, 1.0f, 0},
      {"time up", 3, 10.0f, 0x44, 10.0f, 0},
      {"no movie texture", 3, 1.0f, 0, 1.5f, 1},
  };
  for (const Case& k : cases) {
    quads.clear();
    texts.clear();
    put_u32(0x80388130, uint32_t(k.source));
    put_f32(kPictureCountdown, k.countdown);
    put_u32(0x801E9994, k.movie);
    EXPECT_EQ(step(0x800124E4, 0.5f), 1u) << k.what;
    EXPECT_EQ(RF32(kPictureCountdown), k.after) << k.what;
    EXPECT_EQ(quads.size(), k.quads) << k.what;
    EXPECT_TRUE(texts.empty());
  }
  EXPECT_EQ(quads.at(0), (Quad{0, 0, 640, 480, 0x33, 0, 0, 128, 64, 255, 0, 0.0f}));
}

TEST_F(TextScreenTest, SecondMovieWindowNeedsItsTextureAndFlag) {
  put_u32(0x801E9998 + 4, 7);
  put_f32(0x801E9998 + 12, 10.0f);
  put_u16(0x801E9998 + 8, 90);
  put_u16(0x801E9998 + 10, 160);
  struct Case {
    uint32_t tex;
    uint8_t flag;
    bool shown;
  };
  for (const Case& k : {Case{0x77, 1, true}, Case{0, 1, false}, Case{0x77, 0, false}}) {
    quads.clear();
    put_u32(0x8038879C, k.tex);
    put_u8(0x801E99B4, k.flag);
    put_f32(kPictureCountdown, 1.0f);
    size_t a0 = fakes[kAttach].count();
    step(0x800124E4, 0.5f);
    EXPECT_EQ(fakes[kAttach].count() - a0, k.shown ? 2u : 1u);
    EXPECT_EQ(quads.size(), k.shown ? 2u : 1u);
    if (k.shown) {
      EXPECT_EQ(fakes[kAttach].calls().back().arg(2), 1u);  // 15 mod 7
      EXPECT_EQ(quads[1], (Quad{49, 58, 226, 140, 0x77, 0, 0, 160, 90, 255, 0, 0.0f}));
    }
  }
}

TEST_F(DisplayJobsTest, ForwardersPassEveryRegisterThrough) {
  struct Case {
    uint32_t fn, target;
  };
  for (const Case& k :
       {Case{0x80012A20, 0x8001DA08}, Case{0x80012A40, 0x8001DBE0}, Case{0x80012A60, 0x8001DEBC}}) {
    Fake target(k.target, [](Ctx* t) {
      t->r[3] = t->r[10] + 1;
      t->f[1][0] = t->f[8][0] * 2;
    });
    for (int i = 3; i <= 10; ++i) c.r[i] = uint32_t(100 + i);
    for (int i = 1; i <= 8; ++i) c.f[i][0] = i * 0.5;
    dispatch(&c, k.fn);
    ASSERT_EQ(target.count(), 1u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(target.call(0).arg(i), uint32_t(103 + i));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(target.call(0).farg(i), (i + 1) * 0.5);
    EXPECT_EQ(c.r[3], 111u);
    EXPECT_EQ(c.f[1][0], 8.0);
  }
}
}  // namespace

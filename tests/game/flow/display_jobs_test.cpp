/*
 * Runs the two movie display jobs to their end against fakes and checks which movie frames they
 * attach, what they draw and how they finish. The fakes supply the time, the load results and the
 * other side of the hand-over through the game loop state word, so a job's loop advances without a
 * real movie or clock. Quads are captured together with their stack arguments, while attaches,
 * waits and releases are counted through the fakes. Whether a job succeeds or gives up, it must
 * leave the state word at 0.
 */
#include "game/flow/display_jobs.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_prompts.h"
#include "game/flow/attract.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/scenes/stage_list.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

constexpr auto& kQuad = draw2d::quad2d_add_colour;
constexpr auto& kTexLoad = draw2d::texture_load;
constexpr auto& kTexLoadAlt = draw2d::texture_load_alt;
constexpr auto& kTexRelease = draw2d::texture_release;
constexpr auto& kTexInfo = draw2d::texture_handle_clear;
constexpr auto& kTexHeight = draw2d::texture_height;
constexpr auto& kTexWidth = draw2d::texture_width;
constexpr auto& kAttach = sys::texture_attach_movie_checked;
constexpr auto& kBuildPath = sys::build_resource_path;
constexpr auto& kHook = sys::object_call_hook;
constexpr auto& kClockNow = sys::clock_now;
constexpr auto& kElapsed = sys::stopwatch_elapsed;
constexpr auto& kFrameTimer = sys::frame_timer_step;
constexpr auto& kWait = sys::wait_idle_frames;
constexpr auto& kDebugPrintAlt = sys::debug_print_alt;
constexpr auto& kPrintf = text::screen_printf;
constexpr auto& kPrintfB = text::screen_printf_b;
constexpr auto& kPhaseText = timed_text_page_draw;
constexpr auto& kDisplayStep = scenes::stage_count_available;
constexpr auto& kStatusMode = effects::status_display_set_mode;

// The hand-over word (game_loop_state).
constexpr uint32_t kGameLoopState = kAttractTaskState;
constexpr uint32_t kMovieHeight = sys::media_record::kHeight,
                   kMovieWidth = sys::media_record::kWidth;
// Job A is expected to set this byte to 1 when run with parameter 0 and to leave it alone with
// parameter 1.
constexpr uint32_t kShowFlag = kGameRecord + flow::game_record::kStatusHold;

// Runs a job through its declaration (for tables of jobs).
template <const auto& F>
void run_job(Ctx* c, uint32_t param) {
  // Wrapping the call gives both jobs one plain function type, so that they can sit in a table and
  // be called alike.
  F(c, param);
}
using Job = void (*)(Ctx*, uint32_t);
constexpr Job kJobA = run_job<movie_display_task>, kJobB = run_job<movie_display_task_b>;

constexpr uint32_t kParam = 0x80500000;
// Different handles let a test tell a movie quad from a picture quad by its tex field.
constexpr uint32_t kMovieTex = 0x55, kPictureTex = 0x66;

// A recorded quad2d_add_colour call, stack words included.
struct Quad {
  // The first eight words arrive in r3 to r10; sh, level and blend come from the caller's stack at
  // offsets 8, 12 and 16.
  uint32_t x, y, w, h, tex, sx, sy, sw, sh, level, blend;
  float angle;
  // Comparing whole quads means that one wrong argument anywhere fails the check.
  bool operator==(const Quad&) const = default;
};

class DisplayJobsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgZero, 0.5f);          // job angle
    put_f32(kDisplayMovieFps, 1.0f);  // fps stored into the movie_source
    put_f32(kLoopMaxDt, 2.0f);
    put_f64(kDisplayTimeStart, 0.0);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_u32(flow::kCurrentScene, 2);
    put_str(kDisplayAMovie0, "movie0");
    put_str(kDisplayAMovie1, "movie1");
    put_str(kDisplayAMovie1Alt, "movie1alt");
    fakes.add({kQuad,      kTexLoad,  kTexLoadAlt, kTexRelease,  kTexInfo,
               kTexHeight, kTexWidth, kAttach,     kBuildPath,   kHook,
               kClockNow,  kElapsed,  kFrameTimer, kWait,        kDebugPrintAlt,
               kPrintf,    kPrintfB,  kPhaseText,  kDisplayStep, kStatusMode});
    // The stack words are copied during the call, as later calls reuse the same stack space.
    fakes[kQuad].body([this](Ctx* t) {
      uint32_t sp = t->r[1];
      quads.push_back({t->r[3], t->r[4], t->r[5], t->r[6], t->r[7], t->r[8], t->r[9], t->r[10],
                       R32(sp + 8), R32(sp + 12), R32(sp + 16), float(t->f[1][0])});
    });
    // Fills in the movie's size, which the job later uses as the source rectangle, and returns 1
    // for a finished load. The failure test uses -1 for a load still pending and 0 or 2 for a
    // failed one.
    fakes[kBuildPath].body([](Ctx* t) {
      put_u16(t->r[4] + kMovieHeight, 240);
      put_u16(t->r[4] + kMovieWidth, 320);
      t->r[3] = 1;
    });
    fakes[kTexLoadAlt].returns(kMovieTex);
    fakes[kTexLoad].returns(kPictureTex);
    fakes[kTexHeight].returns(128);
    fakes[kTexWidth].returns(64);
    // Plays the other side of the hand-over: when a wait finds the state at 3, it turns it into 4,
    // the go that lets playback begin.
    fakes[kWait].body([](Ctx*) {
      if (R32(kGameLoopState) == 3) put_u32(kGameLoopState, 4);
    });
  }
  std::vector<uint32_t> attached() const {
    std::vector<uint32_t> out;
    // Argument 2 of the attach call is the movie frame index. The cast is needed because this
    // method is const and the lookup in Fakes is not.
    for (const FakeCall& k : const_cast<Fakes&>(fakes)[kAttach].calls()) out.push_back(k.arg(2));
    return out;
  }
  void run(Job job, uint32_t param) {
    // The job takes the address of its parameter, not the value, so the value is stored in guest
    // memory first.
    put_u32(kParam, param);
    job(&c, kParam);
  }
  Fakes fakes;
  std::vector<Quad> quads;
};

TEST_F(DisplayJobsTest, MovieTaskFrameLimits) {
  struct Case {
    uint32_t param;
    // With parameter 0 the index runs to 211 but attaching stops at 180, so the last 31 frames
    // redraw the same picture. With parameter 1 the two limits are 160 and 161.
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
    put_u8(kShowFlag, 0);
    double t = 0;
    fakes[kElapsed].body([&](Ctx* x) { x->f[1][0] = t += 1.0; });
    // The fakes count over both cases, so each case compares against the counts it started with.
    size_t a0 = fakes[kAttach].count(), w0 = fakes[kWait].count(), r0 = fakes[kTexRelease].count();
    size_t h0 = fakes[kHook].count();
    run(kJobA, k.param);
    std::vector<uint32_t> got = attached();
    got.erase(got.begin(), got.begin() + long(a0));
    // Frame 0 is attached before the loop starts, hence one more attach than the last index: 0 to
    // 180 makes 181.
    ASSERT_EQ(got.size(), k.last_attached + 1) << k.param;
    EXPECT_EQ(got.front(), 0u);
    EXPECT_EQ(got.back(), k.last_attached);
    for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], uint32_t(i));
    // One load wait, one before the first attach, one for the go, then one per frame.
    EXPECT_EQ(fakes[kWait].count() - w0, 3 + k.frames) << k.param;
    EXPECT_EQ(quads.size(), k.frames * (k.picture ? 2u : 1u));
    EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, kMovieTex, 0, 0, 320, 240, 255, 0, 0.5f}));
    if (k.picture) {
      // The source size 128 by 64 shows which call feeds which field: sw is the result of
      // texture_height and sh that of texture_width.
      EXPECT_EQ(quads[1], (Quad{120, 383, 400, 23, kPictureTex, 0, 0, 128, 64, 255, 0, 0.5f}));
    }
    // The movie texture is released in both cases, the picture just where one was loaded.
    EXPECT_EQ(fakes[kTexRelease].count() - r0, k.picture ? 2u : 1u);
    EXPECT_EQ(fakes[kHook].count() - h0, 1u);
    EXPECT_EQ(R32(kGameLoopState), 0u);
    EXPECT_EQ(R8(kShowFlag), k.param == 0 ? 1u : 0u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"movie0", "movie1"}));
  EXPECT_EQ(fakes[kBuildPath].call(0).arg(2), 4u);
  EXPECT_EQ(fakes[kTexLoad].call(0).arg(0), kDisplayAPicture);
}

TEST_F(DisplayJobsTest, UnchangedFrameIndexIsNotAttachedAgain) {
  // At one frame per second the reading is cut to a whole index: 0.5 and 0.7 give 0, 1.2 and 1.9
  // give 1, and 3.0 gives 3. Frame 2 is skipped, not caught up. The 300 is past the end and
  // finishes the job without another attach.
  double reads[] = {0.5, 0.7, 1.2, 1.9, 3.0, 300.0};
  size_t i = 0;
  fakes[kElapsed].body([&](Ctx* x) { x->f[1][0] = reads[std::min(i++, size_t(5))]; });
  run(kJobA, 0);
  EXPECT_EQ(attached(), (std::vector<uint32_t>{0, 1, 3}));
}

TEST_F(DisplayJobsTest, JobFailuresLeaveStateZero) {
  struct Case {
    const char* what;
    Job fn;
    // The state word before the job starts. Job A turns back at 3 but goes on to load at 0 and 1;
    // job B turns back at 6. A job that turns back must not begin a load.
    uint32_t state;
    int build_result;  // -1 pending for ever
    uint32_t movie;
    uint32_t message;
    // A pending load is polled 600 times before the time-out. The hook is expected just where the
    // load succeeded and the texture was missing.
    size_t builds, hooks;
  };
  const Case cases[] = {
      {"a: state", kJobA, 3, 1, kMovieTex, kLoopStateMessage, 0, 0},
      {"a: time-out", kJobA, 0, -1, kMovieTex, kDisplayATimeout, 600, 0},
      {"a: load failure", kJobA, 1, 0, kMovieTex, kDisplayALoadFail, 1, 0},
      {"a: no texture", kJobA, 0, 1, 0, kDisplayANoTexture, 1, 1},
      {"b: state", kJobB, 6, 1, kMovieTex, kLoopStateMessage, 0, 0},
      {"b: time-out", kJobB, 0, -1, kMovieTex, kDisplayBTimeout, 600, 0},
      {"b: load failure", kJobB, 0, 2, kMovieTex, kDisplayBLoadFail, 1, 0},
      {"b: no texture", kJobB, 0, 1, 0, kDisplayBNoTexture, 1, 1},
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
  // No case obtained both a loaded movie and a texture handle, so there is nothing to release.
  EXPECT_EQ(fakes[kTexRelease].count(), 0u);
}

TEST_F(DisplayJobsTest, MovieTaskBNumberBadge) {
  struct Case {
    // The low byte of the result counts: 0x105 prints 5. Results 0 and 12 are shown as 11, and 10
    // suppresses the badge.
    uint32_t step, shown;  // display_task_step result, number printed (0: no badge)
  };
  const Case cases[] = {{0, 11}, {12, 11}, {0x105, 5}, {10, 0}, {11, 11}};
  put_f32(kDisplayNumberX, 0.5f);
  put_f32(kDisplayNumberY, 0.25f);
  put_f32(kDisplayNumberScale, 3.0f);
  put_f32(kTextPageTextSize, 1.0f);  // hold end
  put_f32(kDisplayFadeEnd, 2.0f);
  put_f32(kLoopMaxDt, 0.0f);  // length T = 0: hold until 1 s, fade until 2 s
  put_f64(kTextPageRevealEnd, 0.5);
  put_f64(kDisplayFadeScale, 100.0);
  // Each call adds half a second, which puts the frames exactly on the hold and fade limits set
  // above.
  fakes[kFrameTimer].returns_float(0.5);
  for (const Case& k : cases) {
    quads.clear();
    fakes[kDisplayStep].returns(k.step);
    size_t p0 = fakes[kPrintf].count();
    run(kJobB, 1);
    // Frames at t = 0.5 (hold), 1.0 (the hold's end: fading), 1.5 (fade), 2.0 (the fade's end:
    // the last frame, still drawn).
    size_t frames = 4;
    // A frame draws the background picture, then the badge if there is one, then the movie window.
    // The window is thus the last quad of its frame, which the indices below depend on.
    size_t per_frame = 2 + (k.shown ? 1 : 0);
    ASSERT_EQ(quads.size(), frames * per_frame) << k.step;
    EXPECT_EQ(fakes[kPrintf].count() - p0, k.shown ? frames : 0u);
    if (k.shown) {
      EXPECT_EQ(quads[1], (Quad{406, 26, 46, 32, kPictureTex, 52, 14, 37, 17, 255, 0, 0.5f}));
      const FakeCall& p = fakes[kPrintf].call(p0);
      EXPECT_EQ(p.arg(1), 0xFF00D800u);
      EXPECT_EQ(p.arg(2), 17u);
      EXPECT_EQ(p.arg(3), kDisplayBNumberFormat);
      EXPECT_EQ(p.arg(4), k.shown);
      // The position is a fraction of the view: 0.5 * 640 = 320 and 0.25 * 480 = 120.
      EXPECT_EQ(p.farg(0), 320.0);
      EXPECT_EQ(p.farg(1), 120.0);
    }
    // Movie window levels: held, faded: 100 * (0.5 - ((t - 0) - 0.5)), 0 at 1.0 and -50 at
    // 1.5, kept in the end frame.
    const Quad& w0 = quads[per_frame - 1];
    EXPECT_EQ(w0, (Quad{158, 186, 320, 240, kMovieTex, 0, 0, 320, 240, 255, 0, 0.5f}));
    EXPECT_EQ(quads[2 * per_frame - 1].level, 0u);
    // The level is passed on as a signed value without being held at 0, so -50 shows up as a large
    // unsigned word.
    EXPECT_EQ(quads[3 * per_frame - 1].level, uint32_t(-50));
    EXPECT_EQ(quads[4 * per_frame - 1].level, uint32_t(-50));
    EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, kPictureTex, 0, 0, 128, 64, 255, 0, 0.5f}));
  }
  EXPECT_EQ(fakes[kTexLoad].call(0).arg(0), kDisplayBPicture1);
}

TEST_F(DisplayJobsTest, MovieTaskBParameterOneNeverPassesFrame151) {
  put_f32(kLoopMaxDt, 1.0f);  // length 152 s
  put_f32(kTextPageTextSize, 10.0f);
  put_f32(kDisplayFadeEnd, 20.0f);
  // Nineteen steps of 8 land exactly on 152, the first index past the limit; the hold and fade
  // that follow keep the index at 151.
  fakes[kFrameTimer].returns_float(8.0);  // reaches frame 152 itself: shown as 151
  run(kJobB, 1);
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
    uint32_t waits;  // three before the first frame, then one a frame
  };
  // Level 4: movie frames 1..312 (312 ends the job), two frames for each of the four pauses.
  // Level 3: movie frames 1..233, two for each of the first two pauses, and the third pause's
  // second frame breaks off before its wait.
  const Case cases[] = {{4, {0, 1, 2, 3}, 311, true, 3 + 312 + 8},
                        {3, {0, 1, 2}, 233, false, 3 + 233 + 4 + 1}};
  fakes[kFrameTimer].returns_float(1.0);  // one movie frame per job frame
  for (const Case& k : cases) {
    quads.clear();
    // The setting decides how far the job gets: at 4 it plays to the end of the movie, at 3 it
    // stops during the third pause.
    put_u32(kGameSettings + flow::game_settings::kProgress, uint32_t(k.level));
    std::vector<uint32_t> phases;
    int in_phase = 0;
    fakes[kPhaseText].body([&](Ctx* t) {
      // A new phase argument restarts the frame count, so each phase gets its two frames even
      // though the counter is shared.
      if (phases.empty() || phases.back() != t->r[3]) {
        phases.push_back(t->r[3]);
        in_phase = 0;
      }
      // r3 carries the phase in and the result out, so it is overwritten last. The result 1 on a
      // phase's second frame ends that pause.
      t->r[3] = ++in_phase == 2 ? 1 : 0;  // each phase lasts two frames
    });
    size_t a0 = fakes[kAttach].count(), w0 = fakes[kWait].count();
    run(kJobB, 0);
    EXPECT_EQ(phases, k.phases) << k.level;
    EXPECT_EQ(fakes[kWait].count() - w0, k.waits) << k.level;
    std::vector<uint32_t> got = attached();
    got.erase(got.begin(), got.begin() + long(a0));
    EXPECT_EQ(got.back(), k.last_frame) << k.level;
    // These pause frames must have been attached themselves, so the text appears over the frame it
    // belongs to and not over the one before.
    for (uint32_t pause : {56u, 156u, 233u})
      EXPECT_NE(std::find(got.begin(), got.end(), pause), got.end());
    // The last quad is the movie window unless the job ended at the third phase.
    bool window = quads.back().tex == kMovieTex;
    // The job that stops in the third phase leaves without drawing the movie window again, so its
    // last quad has another texture.
    EXPECT_EQ(window, k.window_in_last_frame) << k.level;
    EXPECT_EQ(R32(kGameLoopState), 0u);
  }
}
}  // namespace

/*
 * Exercises the stage 8 routines on guest memory: the tests write an object's fields, swap the
 * services it calls for recording fakes, run one routine and compare the fields and calls left
 * behind. The earlier groups lay the object out by hand at kObj, the create and destroy tests let
 * create allocate it, and the last test runs whole stages through the stage table with fakes at
 * the outer services. State passes between the routines through that one object, so a case sets
 * the state, clocks and flags it depends on before the call. Random draws come from a scripted
 * list, which makes their order part of what is checked.
 */
#include "game/stages/stage8.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/behaviours/reaction_data.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/attract.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_list.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/rumble.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/game/stages/stage_view.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
using namespace stages;
namespace so = stages::stage8_object;
namespace ru = stages::stage8_runner;
namespace mk = stages::stage8_mark;
namespace pt = stages::stage8_point;
namespace md = sys::media_record;
namespace pr = play::player_record;
namespace ar = video::aim_record;
namespace row = stages::stage_setup_row;

constexpr uint32_t kObj = 0x80600000;  // a stage object laid out by the tests

// Address of runner i in the object's table. The tables lie one after another, runners, hit marks,
// then records, and several tests place a telltale value just past a table to notice a loop that
// runs one entry too far.
uint32_t runner(uint32_t i) { return kObj + so::kRunners + i * ru::kSize; }
uint32_t mark(uint32_t k) { return kObj + so::kHitMarks + k * mk::kSize; }
// Address of point k of a path. Paths are stored back to back, so the slot after a path's last
// point is the first point of the next path, and point(kStage8Paths, 0) names the first point past
// the table.
uint32_t point(uint32_t path, uint32_t k) {
  return kStage8PathTable + path * kStage8PathSize + k * pt::kSize;
}
uint32_t rec(uint32_t i) { return stage8_record(kObj, i); }
uint32_t setup_row(uint32_t r) { return kStageSetupRecord + r * row::kSize; }
int32_t row_at(uint32_t r, uint32_t off) { return RS32(setup_row(r) + off); }
// Narrows the recorded argument to single, so that an exact comparison with a float literal such
// as 0.3f can hold; 0.3f is not the same number as the double 0.3.
float farg(const FakeCall& k, int n) { return float(k.farg(n)); }

// The image constants, chosen so that the tests can follow the arithmetic.
void image_constants() {
  // Base values for the fixtures. A test that needs another value overwrites that one constant
  // after SetUp has run; written earlier, its value would be lost here.
  put_view_640x480();
  // Values with few binary digits keep sums and products exact: a draw of 16384 times 1/32768 is
  // 0.5, and times the level 255 it is 127.5, truncated to 127. The escape clock starts at 5,
  // above the 1 at which the panel's disturbance ends, so an untouched object is quiet.
  const std::pair<uint32_t, float> k[] = {{kImgS8StageTime, 60.0f},
                                          {kImgS8Zero, 0.0f},
                                          {kImgS8Free, -1.0f},
                                          {kImgS8EscapeIdle, 5.0f},
                                          {kImgS8One, 1.0f},
                                          {kImgS8TimerClamp, 3.0f},
                                          {kImgS8RunnerZ, 0.25f},
                                          {kImgS8TrailSpeed, 2.0f},
                                          {kImgS8TrailAngle, 0.3f},
                                          {kImgS8Mid, 0.5f},
                                          {kImgS8GlowAngle, 0.4f},
                                          {kImgS8ProbeRadius, 4.0f},
                                          {kImgS8HitZ, 0.125f},
                                          {kImgS8ConeMin, 0.1f},
                                          {kImgS8ConeMax, 0.9f},
                                          {kImgS8MarkSpin, 6.0f},
                                          {kImgS8RandScale, 1.0f / 32768.0f},
                                          {kImgS8MarkFade, 0.25f},
                                          {kImgS8MarkScale, 4.0f},
                                          {kImgS8Level, 255.0f},
                                          {kImgS8MarkSize, 50.0f},
                                          {kImgS8FlickerBase, 0.5f},
                                          {kImgS8Late, 10.0f},
                                          {kImgS8SlowStep, 0.5f},
                                          {kImgS8FastStep, 2.0f},
                                          {kImgS8ReleasePoint, 1.0f},
                                          {kImgS8EndingSplit, 2.0f},
                                          {kImgS8DimScale, 200.0f},
                                          {kImgS8JumpBase, 0.125f},
                                          {kImgS8JumpScale, 0.25f},
                                          {kImgS8DimLevel, 100.0f},
                                          {kImgS8Rumble, 48.0f},
                                          {kImgS8Burst1Z, 0.75f},
                                          {kImgS8Burst2Y, 0.25f},
                                          {kImgS8Burst2Z, 0.5f},
                                          {kImgS8Burst2Speed, 6.0f},
                                          {kImgS8Burst2Speed4, 7.0f},
                                          {kImgS8Burst3Y, 0.75f},
                                          {kImgS8Burst3Speed, 8.0f},
                                          {kImgS8Burst3Speed4, 32.0f},
                                          {kImgS8FadeBase, 96.0f},
                                          {kImgS8FadeSlope, 318.0f},
                                          {kImgS8Bar1Y, 0.0f},
                                          {kImgS8Bar2Y, 48.0f},
                                          {kImgS8GaugeWidth, 120.0f},
                                          {kImgS8GaugeRight, 620.0f},
                                          {kImgS8GaugeY, 440.0f},
                                          {kImgS8GaugeHeight, 16.0f},
                                          {kImgS8TextY, 0.875f},
                                          {kImgS8TextX0, 0.125f},
                                          {kImgS8TextX1, 0.75f},
                                          {kImgS8Countdown, 4.0f},
                                          {kImgS8GlowAfter, 1.5f},
                                          {kImgS8WaveBase, 1.0f},
                                          {kImgS8WavePairs, 0.5f}};
  for (auto [a, v] : k) put_f32(a, v);
}

// Path 0: (0, 0) -> (30, 40) -> (30, 100), prepared as create leaves it (segments 50 and 60).
void short_path() {
  // Each point holds x, y, the unit direction to the next point and the length of that segment:
  // (30, 40) / 50 gives (0.6, 0.8). The last point has length 0, and the total, 50 + 60 = 110, is
  // kept apart in kStage8PathLengths.
  put_floats(point(0, 0), {0, 0, 0.6f, 0.8f, 50});
  put_floats(point(0, 1), {30, 40, 0, 1, 60});
  put_floats(point(0, 2), {30, 100, 0, 0, 0});
  put_f32(kStage8PathLengths, 110.0f);
}

// Records both quad services: quad2d_add_colour into `grey`, quad2d_add into `coloured`.
void record_quads(Fakes& f, std::vector<Quad>& grey, std::vector<Quad>& coloured) {
  // The vectors are captured by reference, so they have to outlive the calls made through the
  // fakes.
  f[draw2d::quad2d_add_colour].body([&grey](Ctx* t) { grey.push_back(quad_of(t)); });
  f[draw2d::quad2d_add].body([&coloured](Ctx* t) { coloured.push_back(quad_of(t)); });
}

// Fixture with a hand-made stage object, for routines tested on their own. Tests rely on fields
// that SetUp leaves alone reading 0, which makes state 0, play, the starting state.
class Stage8Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    put_u32(kStage8Object, kObj);
    // The texture words get different values so that a quad or a release shows which one was used:
    // 0x11 is the layer atlas, 0x12 the sprites, 0x13 the sequencer's clips and 0x15 the panel.
    put_words(kObj, {0x11, 0x12, 0x13, 0x14, 0x15});
    // A time of -1 marks a free runner. Zero-filled records would count as live runners at (0, 0),
    // because 0 is the time a fresh runner starts with, so the whole table has to be set before a
    // routine runs.
    for (uint32_t i = 0; i < kStage8Runners; ++i) put_f32(runner(i) + ru::kTime, -1.0f);
    // Flag values used below: 1 is player 0 alone, 2 is player 1 alone, 3 is both with their own
    // scores, and 4 is a shared team whose shots and points go to player 0.
    put_u8(kObj + so::kPlayerFlags, 3);
    put_f32(kObj + so::kEscapeTime, 5.0f);
    // -1 matches no frame number, so the first movie frame shown counts as new and gets attached.
    put_u32(kObj + so::kPanelFrame, uint32_t(-1));
    fakes.add({sound::sound_stop, effects::particle_spawn_cone,
               effects::particle_spawn_cone_default, effects::particle_spawn_toward,
               draw2d::overlay_list_add, sys::texture_attach_movie_checked, draw2d::screen_quad_add,
               draw2d::overlay2d_draw, text::screen_printf, video::rumble_pulse});
    record_quads(fakes, quads, cquads);
    // The n-th cue answers the handle 0x100 + n, so a voice field holding 0x101 keeps the handle
    // of the first cue played. The cue's name is the second argument, in r4.
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      t->r[3] = 0x100 + uint32_t(cues.size());
    });
    // Draws come from rands_ in order and are 0 once the list has run out. next_ tells how many
    // scripted draws were used; it stops at the list's end, while the fake's own call count goes
    // on.
    fakes[crt::rand].body(
        [this](Ctx* t) { t->r[3] = next_ < rands_.size() ? rands_[next_++] : 0; });
  }
  void rands(std::vector<uint32_t> v) {
    rands_ = std::move(v);
    next_ = 0;
  }
  // Makes runner i live. The four floats land in consecutive fields from kTime on, so their order
  // must stay time, duration, x, y. The voice 0x700 + i identifies the runner in a later
  // sound_stop call.
  void live(uint32_t i, float x, float y, float time = 0.0f, float duration = 10.0f) {
    put_floats(runner(i) + ru::kTime, {time, duration, x, y});
    put_u32(runner(i) + ru::kVoice, 0x700 + i);
  }
  Fakes fakes;
  std::vector<Quad> quads, cquads;
  std::vector<uint32_t> cues;
  std::vector<uint32_t> rands_;
  size_t next_ = 0;
};

// ---- Paths ----

TEST_F(Stage8Test, PathPointWalksTheSegmentsAndRefusesBadArguments) {
  short_path();
  // The next path, right after path 0's points: one segment of 20 from (5, 4).
  put_floats(point(1, 0), {5, 4, 0.6f, 0.8f, 20});
  put_f32(kStage8PathLengths + 4, 20.0f);
  const uint32_t out = 0x80700000;
  struct Case {
    const char* name;
    uint32_t path;
    float u;
    bool written;
    float x, y, dx, dy;
  };
  // The distance along the 110 long path decides the result: u 0.25 gives 27.5, so x = 27.5 x 0.6
  // = 16.5 and y = 22. At exactly 50 the walk has moved on to the second segment, hence the
  // direction (0, 1). At 110 the position is the end point, but the direction is the last
  // segment's, since the end point's own is (0, 0).
  const Case cases[] = {
      {"start", 0, 0.0f, true, 0, 0, 0.6f, 0.8f},
      {"inside the first segment", 0, 0.25f, true, 16.5f, 22, 0.6f, 0.8f},
      {"exactly at the second point", 0, 50.0f / 110.0f, true, 30, 40, 0, 1},
      {"inside the second segment", 0, 0.5f, true, 30, 45, 0, 1},
      {"the end: the last point, not the next path", 0, 1.0f, true, 30, 100, 0, 1},
      {"below 0", 0, -0.01f, false, 0, 0, 0, 0},
      {"above 1", 0, 1.01f, false, 0, 0, 0, 0},
      {"path 6", 6, 0.5f, false, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // -7 occurs in no expected result, so a refused call must leave all four of them behind.
    put_floats(out, {-7, -7, -7, -7});
    stage8_path_point(&c, k.path, out, out + 4, out + 8, out + 12, k.u);
    if (!k.written) {
      for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(RF32(out + 4 * n), -7.0f);
      continue;
    }
    EXPECT_FLOAT_EQ(RF32(out), k.x);
    EXPECT_FLOAT_EQ(RF32(out + 4), k.y);
    EXPECT_EQ(RF32(out + 8), k.dx);
    EXPECT_EQ(RF32(out + 12), k.dy);
  }
  // Off the origin the step along the direction rounds to single before the sum:
  // 5 + single(9 x 0.6f), 4 + single(9 x 0.8f).
  stage8_path_point(&c, 1, out, out + 4, out + 8, out + 12, 0.45f);
  // u = 0.45 on the 20 long path is a distance of 9. On y the early rounding shows in the last
  // bit: 4 + single(9 x 0.8f) gives 0x41333334, while the sum with an unrounded product would end
  // in 33.
  EXPECT_EQ(f32_bits(RF32(out)), 0x41266666u);
  EXPECT_EQ(f32_bits(RF32(out + 4)), 0x41333334u);
  // A null x or y address writes nothing; null direction addresses are only skipped.
  put_floats(out, {-7, -7});
  stage8_path_point(&c, 0, 0, out + 4, 0, 0, 0.5f);
  stage8_path_point(&c, 0, out, 0, 0, 0, 0.5f);
  EXPECT_EQ(RF32(out), -7.0f);
  EXPECT_EQ(RF32(out + 4), -7.0f);
  stage8_path_point(&c, 0, out, out + 4, 0, 0, 0.5f);
  EXPECT_EQ(RF32(out + 4), 45.0f);
  // A path of one point ends at its first: its own direction, not that of the point before it
  // in the table (path 1's last).
  put_floats(point(1, kStage8PathPoints - 1), {0, 0, 9, 9, 0});
  // u times a total length of 0 is 0, so the walk stops at point 0, where there is no earlier
  // segment in this path to take a direction from.
  put_floats(point(2, 0), {7, 8, 0.6f, 0.8f, 0});
  put_f32(kStage8PathLengths + 8, 0.0f);
  stage8_path_point(&c, 2, out, out + 4, out + 8, out + 12, 0.5f);
  EXPECT_EQ(RF32(out), 7.0f);
  EXPECT_EQ(RF32(out + 8), 0.6f);
  EXPECT_EQ(RF32(out + 12), 0.8f);
}

// Covers a path that fills all twelve slots, so no unused slot separates its end from the next
// path. Walking one point too far would land on path 1's (300, 300), whose length of 40 makes it
// look like a usable segment.
TEST_F(Stage8Test, PathPointAtTheEndOfAFullPathStaysOnIt) {
  // Twelve points, eleven segments of 10 along x; the table goes on with path 1.
  for (uint32_t k = 0; k < 12; ++k)
    put_floats(point(0, k), {float(10 * k), 5, k < 11 ? 1.0f : 0.0f, 0, k < 11 ? 10.0f : 0.0f});
  put_f32(kStage8PathLengths, 110.0f);
  put_floats(point(1, 0), {300, 300, 0, 1, 40});
  const uint32_t out = 0x80700000;
  stage8_path_point(&c, 0, out, out + 4, out + 8, out + 12, 1.0f);
  EXPECT_EQ(RF32(out), 110.0f);
  EXPECT_EQ(RF32(out + 4), 5.0f);
  EXPECT_EQ(RF32(out + 8), 1.0f) << "the last segment's direction";
  stage8_path_point(&c, 0, out, out + 4, out + 8, out + 12, 0.95f);
  EXPECT_FLOAT_EQ(RF32(out), 104.5f);
}

// ---- Runners ----

TEST_F(Stage8Test, RunnersMoveForwardAndBackwardAndTrailParticles) {
  short_path();
  // Runner 3 reaches 1.0 of 2.0, so u is 0.5, the distance 55 and the position (30, 45). Runner 5
  // reaches 0.75 of 1.0 but runs in reverse, so u is 1 - 0.75 = 0.25 and it stands at (16.5, 22).
  live(3, 0, 0, 0.5f, 2.0f);
  live(5, 0, 0, 0.25f, 1.0f);
  put_u8(runner(5) + ru::kReverse, 0xFF);
  stage8_runners_update(&c, 0.5f);
  EXPECT_EQ(R8(kObj + so::kLiveRunners), 2u);
  EXPECT_EQ(RF32(runner(3) + ru::kTime), 1.0f);
  EXPECT_EQ(RF32(runner(3) + ru::kX), 30.0f) << "u 0.5";
  EXPECT_EQ(RF32(runner(3) + ru::kY), 45.0f);
  EXPECT_FLOAT_EQ(RF32(runner(5) + ru::kX), 16.5f) << "u 1 - 0.75";
  EXPECT_FLOAT_EQ(RF32(runner(5) + ru::kY), 22.0f);
  const Fake& cone = fakes[effects::particle_spawn_cone_default];
  // Three emitters for each of the two live runners, in table order: calls 0 to 2 belong to runner
  // 3 and calls 3 to 5 to runner 5.
  ASSERT_EQ(cone.count(), 6u);
  const int32_t kinds[3] = {26, 25, 2};
  const float speeds[3] = {2.0f, 2.0f, 1.0f}, angles[3] = {0.3f, 0.3f, 0.4f};
  for (uint32_t n = 0; n < 3; ++n) {
    const FakeCall& k = cone.call(n);
    EXPECT_EQ(int32_t(k.arg(0)), kinds[n]);
    EXPECT_EQ(k.arg(1), 1u);
    EXPECT_EQ(k.arg(4), 1u);
    EXPECT_EQ(farg(k, 0), speeds[n]);
    EXPECT_EQ(farg(k, 1), angles[n]);
  }
  // The last call's point and axis are still in the stack frame of the update: reversed runner 5.
  const FakeCall& last = cone.call(5);
  EXPECT_FLOAT_EQ(RF32(last.arg(2)), 16.5f);
  EXPECT_EQ(RF32(last.arg(2) + 8), 0.5f) << "the glow sits higher";
  EXPECT_FLOAT_EQ(RF32(last.arg(3)), -0.6f) << "reversed direction";
  EXPECT_FLOAT_EQ(RF32(last.arg(3) + 4), -0.8f);
  EXPECT_EQ(RF32(last.arg(3) + 8), 0.0f);
}

// A runner that reaches its duration is freed in both states shown, but the escape count, the
// escape sound, the flag and the restart of the escape clock belong to play. From the sixth escape
// on the stage clock is cut down to at most 3: 30 becomes 3, while 2 stays 2.
TEST_F(Stage8Test, EscapesCountOnlyInPlayAndTheSixthClampsTheClock) {
  short_path();
  struct Case {
    const char* name;
    uint8_t state, escaped_before;
    float timer;
    uint8_t escaped_after;
    float timer_after;
  };
  const Case cases[] = {
      {"a fifth escape leaves the clock", 0, 4, 30.0f, 5, 30.0f},
      {"the sixth clamps it", 0, 5, 30.0f, 6, 3.0f},
      {"a later one below the clamp leaves it", 0, 7, 2.0f, 8, 2.0f},
      {"after play the runner only vanishes", 1, 2, 30.0f, 2, 30.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cues.clear();
    // A new Fake in each case starts its call count at 0, so the counts below belong to this case
    // alone.
    Fake stop(sound::sound_stop);
    put_u8(kObj + so::kState, k.state);
    put_u8(kObj + so::kEscapedCount, k.escaped_before);
    put_f32(kObj + so::kStageTimer, k.timer);
    put_u8(kObj + so::kEscapeFlag, 0);
    put_u32(kObj + so::kEscapeVoice, 0x55);
    put_f32(kObj + so::kEscapeTime, 5.0f);
    live(2, 0, 0, 1.5f, 2.0f);  // reaches its duration exactly
    stage8_runners_update(&c, 0.5f);
    EXPECT_EQ(R8(kObj + so::kLiveRunners), 0u) << "an escaping runner is not counted";
    EXPECT_EQ(RF32(runner(2) + ru::kTime), -1.0f) << "free again";
    EXPECT_EQ(R8(kObj + so::kEscapedCount), k.escaped_after);
    EXPECT_EQ(RF32(kObj + so::kStageTimer), k.timer_after);
    if (k.state == 0) {
      ASSERT_EQ(stop.count(), 2u);
      EXPECT_EQ(stop.call(0).arg(0), 0x55u) << "the previous escape sound first";
      EXPECT_EQ(stop.call(1).arg(0), 0x702u);
      // The escape cue is played before the runner's end cue, so the escape voice takes the first
      // handle, 0x101. The old voice 0x55 has to be stopped before this field is overwritten, or
      // its handle would be lost.
      EXPECT_EQ(cues, (std::vector<uint32_t>{kCueStage8Escape, kCueStage8RunnerEnd}));
      EXPECT_EQ(R32(kObj + so::kEscapeVoice), 0x101u);
      EXPECT_EQ(RF32(kObj + so::kEscapeTime), 0.0f);
      EXPECT_EQ(R8(kObj + so::kEscapeFlag), 1u);
    } else {
      ASSERT_EQ(stop.count(), 1u);
      EXPECT_EQ(stop.call(0).arg(0), 0x702u);
      EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage8RunnerEnd});
      EXPECT_EQ(RF32(kObj + so::kEscapeTime), 5.0f);
      EXPECT_EQ(R8(kObj + so::kEscapeFlag), 0u);
    }
  }
  // Counted over the four cases: a runner that ends its path leaves no trail in that frame.
  EXPECT_EQ(fakes[effects::particle_spawn_cone_default].count(), 0u);
  // A clock equal to the clamp is not rewritten: -0 at a clamp of +0 keeps its sign.
  put_f32(kImgS8TimerClamp, 0.0f);
  put_u8(kObj + so::kState, 0);
  put_u8(kObj + so::kEscapedCount, 5);
  // +0 and -0 compare equal, so a test for a clock above the clamp is false and the field keeps
  // its bits. Storing the smaller of the two regardless could turn it into +0, which is why the
  // raw word is compared.
  put_u32(kObj + so::kStageTimer, f32_bits(-0.0f));
  live(2, 0, 0, 1.5f, 2.0f);
  stage8_runners_update(&c, 0.5f);
  EXPECT_EQ(R8(kObj + so::kEscapedCount), 6u);
  EXPECT_EQ(R32(kObj + so::kStageTimer), f32_bits(-0.0f));
}

TEST_F(Stage8Test, TheLastRunnerIsStepped) {
  short_path();
  // This is the last of the sixteen records; a loop that stopped one short would leave its time at
  // 0.5.
  live(kStage8Runners - 1, 0, 0, 0.5f, 2.0f);
  stage8_runners_update(&c, 0.5f);
  EXPECT_EQ(R8(kObj + so::kLiveRunners), 1u);
  EXPECT_EQ(RF32(runner(kStage8Runners - 1) + ru::kTime), 1.0f);
  EXPECT_EQ(RF32(runner(kStage8Runners - 1) + ru::kX), 30.0f);
}

TEST_F(Stage8Test, SpawnTakesTheFirstFreeRecordOnlyInPlay) {
  live(0, 1, 1);
  // Record 0 is live, so the search ends at record 1. Setting the time to 0 is what makes the
  // record live, and the cue's handle is kept with it so that the sound can be stopped when the
  // runner goes.
  stage8_spawn_runner(&c, 4, 1, 2.5f);
  EXPECT_EQ(RF32(runner(1) + ru::kTime), 0.0f);
  EXPECT_EQ(RF32(runner(1) + ru::kDuration), 2.5f);
  EXPECT_EQ(R8(runner(1) + ru::kPath), 4u);
  EXPECT_EQ(R8(runner(1) + ru::kReverse), 1u);
  EXPECT_EQ(R32(runner(1) + ru::kVoice), 0x101u);
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage8Spawn});
  put_u8(kObj + so::kState, 2);
  stage8_spawn_runner(&c, 5, 0, 1.0f);
  EXPECT_EQ(RF32(runner(2) + ru::kTime), -1.0f) << "not in the success fade";
  put_u8(kObj + so::kState, 0);
  // Only the last record free: it is taken.
  for (uint32_t i = 0; i + 1 < kStage8Runners; ++i) live(i, 1, 1);
  stage8_spawn_runner(&c, 5, 0, 3.0f);
  EXPECT_EQ(RF32(runner(kStage8Runners - 1) + ru::kDuration), 3.0f);
  EXPECT_EQ(cues.size(), 2u);
  for (uint32_t i = 0; i < kStage8Runners; ++i) live(i, 1, 1);
  // The hit marks follow the table: mark 0 with a y that reads as a free runner's time.
  put_u32(mark(0) + mk::kY, f32_bits(-1.0f));
  // With the table full the request is dropped before the cue is played, so no sound starts that
  // no record could stop later.
  stage8_spawn_runner(&c, 5, 0, 9.0f);
  EXPECT_EQ(cues.size(), 2u) << "no free record: dropped";
  EXPECT_EQ(R32(mark(0) + mk::kY), f32_bits(-1.0f)) << "nothing past the last record";
  EXPECT_EQ(R32(mark(0) + mk::kTimer), 0u);
  for (uint32_t i = 0; i < kStage8Runners; ++i) EXPECT_EQ(RF32(runner(i) + ru::kDuration), 10.0f);
}

// ---- Shot test ----

class Stage8ShotTest : public Stage8Test {
 protected:
  void SetUp() override {
    Stage8Test::SetUp();
    // Sample i lies i pixels right of the aim point.
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      // Writes x plus the sample number and an unchanged y to the two output addresses. Sample 0
      // is thus the aim point itself, and the x of the overlay mark tells which sample hit.
      W32(t->r[6], t->r[3] + t->r[5]);
      W32(t->r[7], t->r[4]);
    });
  }
};

// The box reaches 15 pixels to each side of the truncated position: for (100, 200) it is 85 to 115
// in x and 185 to 215 in y. Aiming at 84 misses with sample 0 and hits with sample 1 at 85, which
// is where the overlay mark goes. A miss puts the mark at the aim point.
TEST_F(Stage8ShotTest, TheBoxIsThirtyOneWideAroundTheRoundedPosition) {
  struct Case {
    const char* name;
    int32_t x, y;
    bool hit;
    int32_t mark_x;  // x of the overlay mark
  };
  const Case cases[] = {
      {"right edge", 115, 215, true, 115},
      {"one beyond the right edge", 116, 200, false, 116},
      {"left edge via sample 1", 84, 185, true, 85},
      {"below the bottom edge", 100, 216, false, 100},
      {"above the top edge", 100, 184, false, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Rounding to nearest would give (101, 201), and then the shot at x 116 would hit.
    live(7, 100.7f, 200.9f);  // rounded toward zero: (100, 200)
    put_u32(kObj + so::kPoints, 0);
    Fake add(draw2d::overlay_list_add);
    EXPECT_EQ(stage8_shot_test(&c, 0, k.x, k.y), k.hit ? 1u : 0u);
    EXPECT_EQ(RF32(runner(7) + ru::kTime), k.hit ? -1.0f : 0.0f);
    EXPECT_EQ(RS32(kObj + so::kPoints), k.hit ? 250 : 0);
    ASSERT_EQ(add.count(), 1u);
    EXPECT_EQ(int32_t(add.call(0).arg(0)), k.mark_x);
    EXPECT_EQ(int32_t(add.call(0).arg(1)), k.y);
    EXPECT_EQ(add.call(0).arg(2), 0u);
  }
}

// The first sample that touches a runner settles the shot: it takes each runner whose box holds
// it, here 0 and 1 for 2 x 250 points, and later samples are not tried, so runner 2 lives on.
// Player 1's counters lie one word after player 0's.
TEST_F(Stage8ShotTest, OneSampleHitsEveryRunnerInItsBoxAndNoneBeyond) {
  live(0, 100, 100);
  live(1, 110, 90);
  live(2, 130, 100);                    // only sample 16 would reach it
  put_f32(mark(0) + mk::kTimer, 0.2f);  // mark 0 is in use
  EXPECT_EQ(stage8_shot_test(&c, 1, 100, 100), 1u);
  EXPECT_EQ(RF32(runner(0) + ru::kTime), -1.0f);
  EXPECT_EQ(RF32(runner(1) + ru::kTime), -1.0f);
  EXPECT_EQ(RF32(runner(2) + ru::kTime), 0.0f);
  EXPECT_EQ(RS32(kObj + so::kPoints + 4), 500);
  EXPECT_EQ(RS32(kObj + so::kHits + 4), 2);
  EXPECT_EQ(RS32(kObj + so::kPoints), 0);
  // The marks go to the first free records, at the runners' rounded positions.
  EXPECT_EQ(RS32(mark(1) + mk::kX), 100);
  EXPECT_EQ(RS32(mark(2) + mk::kX), 110);
  EXPECT_EQ(RS32(mark(2) + mk::kY), 90);
  EXPECT_EQ(RF32(mark(2) + mk::kTimer), 0.5f);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueStage8Hit, kCueStage8Hit}));
  const Fake& cone = fakes[effects::particle_spawn_cone];
  ASSERT_EQ(cone.count(), 2u);
  const FakeCall& k = cone.call(1);
  EXPECT_EQ(k.arg(0), 2u);
  EXPECT_EQ(k.arg(3), math::kImgCameraAimUp);
  EXPECT_EQ(k.arg(4), 15u);
  EXPECT_EQ(farg(k, 0), 4.0f);
  EXPECT_EQ(farg(k, 1), 0.1f);
  EXPECT_EQ(farg(k, 2), 0.9f);
  // The position is passed by address in the routine's stack frame, which still holds the values
  // of the second and last hit after the routine has returned.
  EXPECT_EQ(RF32(k.arg(2)), 110.0f);
  EXPECT_EQ(RF32(k.arg(2) + 8), 0.125f);
  const FakeCall& d = fakes[effects::particle_spawn_cone_default].call(1);
  EXPECT_EQ(d.arg(0), 20u);
  EXPECT_EQ(d.arg(3), behaviours::kImgReactionAxis);
  EXPECT_EQ(d.arg(4), 15u);
  EXPECT_EQ(farg(d, 0), 1.0f);
  EXPECT_EQ(farg(d, 1), 0.3f);
  const Fake& stop = fakes[sound::sound_stop];
  ASSERT_EQ(stop.count(), 2u);
  EXPECT_EQ(stop.call(0).arg(0), 0x700u);
  EXPECT_EQ(stop.call(1).arg(0), 0x701u);
}

// The seventeenth sample (16) is tested, against every runner up to the last.
TEST_F(Stage8ShotTest, TheLastSampleHitsTheLastRunner) {
  live(kStage8Runners - 1, 131, 100);  // only sample 16, at 116, reaches its box from 116
  EXPECT_EQ(stage8_shot_test(&c, 1, 100, 100), 1u);
  EXPECT_EQ(RF32(runner(kStage8Runners - 1) + ru::kTime), -1.0f);
  EXPECT_EQ(RS32(kObj + so::kHits + 4), 1);
}

TEST_F(Stage8ShotTest, FullMarksSharedScoresAndTheNoPlayerTest) {
  // With all marks in use a hit still removes the runner, scores and throws its particles; what it
  // loses is the mark and the cue that goes with it.
  for (uint32_t k = 0; k < kStage8Marks; ++k) put_f32(mark(k) + mk::kTimer, 0.1f);
  put_u8(kObj + so::kPlayerFlags, 4);
  live(0, 50, 50);
  EXPECT_EQ(stage8_shot_test(&c, 1, 50, 50), 1u);
  EXPECT_EQ(RS32(kObj + so::kPoints), 250) << "shared: player 1's hit counts for player 0";
  EXPECT_EQ(RS32(kObj + so::kHits), 1);
  EXPECT_EQ(RS32(kObj + so::kPoints + 4), 0);
  EXPECT_TRUE(cues.empty()) << "no free mark: no mark and no cue";
  EXPECT_EQ(RF32(runner(0) + ru::kTime), -1.0f);
  EXPECT_EQ(fakes[effects::particle_spawn_cone].count(), 1u);
  live(1, 60, 60);
  // A shot by no player removes the runner but touches no counter and adds no overlay entry,
  // whether it hits or misses. That suits clearing the field without paying anyone for it.
  EXPECT_EQ(stage8_shot_test(&c, kStage8NoPlayer, 60, 60), 1u);
  EXPECT_EQ(RF32(runner(1) + ru::kTime), -1.0f);
  EXPECT_EQ(RS32(kObj + so::kPoints), 250) << "no player: no points";
  EXPECT_EQ(RS32(kObj + so::kHits), 1);
  EXPECT_EQ(fakes[draw2d::overlay_list_add].count(), 1u) << "and no overlay entry";
  EXPECT_EQ(stage8_shot_test(&c, kStage8NoPlayer, 400, 400), 0u);
  EXPECT_EQ(fakes[draw2d::overlay_list_add].count(), 1u);
  // Only the last mark free: the hit takes it, with its cue.
  put_f32(mark(kStage8Marks - 1) + mk::kTimer, 0.0f);
  live(2, 70, 70);
  EXPECT_EQ(stage8_shot_test(&c, 1, 70, 70), 1u);
  EXPECT_EQ(RS32(mark(kStage8Marks - 1) + mk::kX), 70);
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage8Hit});
}

// The hit marks after the runner table read as a live runner at (0, 0) while they are clear;
// only the sixteen records are tested. Player 2 is the last one that scores and leaves a mark.
TEST_F(Stage8ShotTest, OnlyTheRecordsAreTestedAndPlayerTwoScores) {
  Fake add(draw2d::overlay_list_add);
  // This shot misses and still adds an overlay entry, which is why two entries are counted at the
  // end.
  EXPECT_EQ(stage8_shot_test(&c, 1, 0, 0), 0u);
  EXPECT_EQ(RS32(kObj + so::kHits + 4), 0);
  live(3, 200, 200);
  EXPECT_EQ(stage8_shot_test(&c, 2, 200, 200), 1u);
  // Player 2 scores into player 0's counters, although the flags are 3 here.
  EXPECT_EQ(RS32(kObj + so::kPoints), 250);
  EXPECT_EQ(RS32(kObj + so::kHits), 1);
  ASSERT_EQ(add.count(), 2u);
  EXPECT_EQ(add.call(1).arg(2), 2u);
  EXPECT_EQ(int32_t(add.call(1).arg(0)), 200);
}

// ---- Hit marks ----

TEST_F(Stage8Test, HitMarksEndShrinkAndDrawTwice) {
  put_words(mark(0), {100, 200});
  put_f32(mark(0) + mk::kTimer, 0.5f);  // ends this frame
  put_words(mark(1), {300, 100});
  put_f32(mark(1) + mk::kTimer, 1.0f);  // 0.5 left: still full size
  put_f32(kImgS8MarkScale, 2.0f);
  put_words(mark(2), {40, 60});
  put_f32(mark(2) + mk::kTimer, 0.75f);  // 0.25 left, not above the fade: half size and grey
  put_f32(mark(kStage8Marks - 1) + mk::kTimer, 0.25f);  // the last: ends this frame
  put_u32(mark(3) + mk::kTimer, f32_bits(-0.0f));       // -0 is not live: left with its sign
  put_f32(rec(0) + mk::kTimer, 0.25f);                  // the records follow the marks: not a mark
  rands({16384, 8192});
  // Each live mark loses the step first and is drawn if something is left. Mark 1 keeps 0.5, above
  // the fade time 0.25, so it reaches the full 50 to each side of (300, 100). Mark 2 keeps 0.25,
  // so its factor is 0.25 x 2 = 0.5: 25 to each side, and its grey is 127.5 cut to 127.
  stage8_hit_marks_draw(&c, 0.5f);
  EXPECT_EQ(R32(mark(3) + mk::kTimer), f32_bits(-0.0f));
  EXPECT_EQ(RF32(rec(0) + mk::kTimer), 0.25f);
  EXPECT_EQ(RF32(mark(0) + mk::kTimer), 0.0f);
  EXPECT_EQ(RF32(mark(1) + mk::kTimer), 0.5f);
  EXPECT_EQ(RF32(mark(kStage8Marks - 1) + mk::kTimer), 0.0f);
  ASSERT_EQ(quads.size(), 4u);
  // One draw gives the angle for both copies of a mark: 16384 / 32768 x 6 = 3.0, and 8192 gives
  // 1.5. Mark 0, which ended, uses no draw, or mark 1 would not get the first value.
  EXPECT_EQ(quads[0], (Quad{250, 50, 100, 100, 0x12, 0, 128, 64, 64, 255, 1, 3.0f}));
  EXPECT_EQ(quads[1], quads[0]);
  EXPECT_EQ(quads[2], (Quad{15, 35, 50, 50, 0x12, 0, 128, 64, 64, 127, 1, 1.5f}));
  EXPECT_EQ(quads[3], quads[2]);
}

// The spin and the fading mark's grey and size are single products: with a random scale of
// 1/32767 the spin's grouping shows, and 3 x single(10 / 3) is 10 only when rounded to single.
TEST_F(Stage8Test, HitMarkSpinGreyAndSizeRoundEachProductToSingle) {
  put_f32(kImgS8RandScale, 1.0f / 32767.0f);
  // The fade time 4 lies above the 10 / 3 on the timer, so the fading forms apply, and the step of
  // 0 keeps the timer as written. Grey comes to 10 and so does the half size, which gives a quad
  // 20 wide starting at 100 - 10 = 90.
  put_f32(kImgS8MarkFade, 4.0f);
  put_f32(kImgS8MarkScale, 1.0f);
  put_f32(kImgS8Level, 3.0f);
  put_f32(kImgS8MarkSize, 3.0f);
  put_words(mark(0), {100, 200});
  put_f32(mark(0) + mk::kTimer, 10.0f / 3.0f);
  rands({1234});
  stage8_hit_marks_draw(&c, 0.0f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0], (Quad{90, 190, 20, 20, 0x12, 0, 128, 64, 64, 10, 1, quads[0].angle}));
  EXPECT_EQ(f32_bits(quads[0].angle), 0x3E6761CEu);  // (1234 x 1/32767) x 6
}

// ---- Layers ----

TEST_F(Stage8Test, LayersReloadFirstAndFlickerWithRandomTints) {
  // The reload comes before the drawing: the old handle 0x11 is released, the new one 0x77 is
  // stored, and both quads of this same call already use it. The flag is then cleared, so the
  // second call below loads nothing.
  Fake load(draw2d::texture_load);
  load.returns(0x77);
  Fake release(draw2d::texture_release);
  put_u8(kObj + so::kReloadLayer, 1);
  stage8_layers_draw(&c, 0x40, 0, 0x80, 0);
  ASSERT_EQ(release.count(), 1u);
  EXPECT_EQ(release.call(0).arg(0), 0x11u);
  EXPECT_EQ(load.call(0).arg(0), kStage8NameLayerReload);
  EXPECT_EQ(std::vector<uint32_t>(load.call(0).r + 4, load.call(0).r + 7),
            (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(R8(kObj + so::kReloadLayer), 0u);
  ASSERT_EQ(cquads.size(), 2u);
  // The first two arguments are the brightness and flicker of the full-screen layer, the next two
  // those of the panel. A brightness is repeated in the three colour bytes under a full alpha, so
  // 0x40 becomes 0xFF404040.
  EXPECT_EQ(cquads[0], (Quad{0, 0, 640, 480, 0x77, 0, 0, 640, 480, 0xFF404040u, 0, 0.0f}));
  EXPECT_EQ(cquads[1], (Quad{176, 26, 285, 131, 0x77, 640, 0, 285, 131, 0xFF808080u, 1, 0.0f}));
  cquads.clear();
  // Half of the random range: m = 127; the panel's n = int(127 * (0.5 + 0.25 * 0.5)) = 79.
  put_u32(flow::kViewWidthPx, 320);
  rands({16384, 16384, 16384});
  stage8_layers_draw(&c, 0, 1, 255, 1);
  EXPECT_EQ(load.count(), 1u);
  ASSERT_EQ(cquads.size(), 4u);
  EXPECT_EQ(cquads[0].level, 0xFF000000u) << "brightness 0 is still drawn";
  // m = 127 is 0x7F. The layer's flicker uses m and m / 2 = 63 (0x3F), the panel's uses m and n =
  // 79 (0x4F). Three draws serve the call: one for the layer's m and two for the panel's m and n.
  EXPECT_EQ(cquads[1], (Quad{0, 0, 320, 480, 0x77, 0, 0, 640, 480, 0x7F3F3F7Fu, 1, 0.0f}));
  EXPECT_EQ(cquads[3], (Quad{176, 28, 285, 131, 0x77, 640, 0, 285, 131, 0x7F4F4F7Fu, 1, 0.0f}));
  EXPECT_EQ(fakes[crt::rand].count(), 3u);
}

// The tints are truncated single products: with a random scale of 1/3, a level of 1.3 and a
// spread of 0.1 + 0.7 x r2 / 3 each grouping, and each product left unrounded, truncates to
// another value.
TEST_F(Stage8Test, LayerTintsTruncateProductsRoundedToSingle) {
  put_f32(kImgS8RandScale, 1.0f / 3.0f);
  put_f32(kImgS8Level, 1.3f);
  put_f32(kImgS8FlickerBase, 0.1f);
  put_f32(kImgS8MarkFade, 0.7f);
  struct Case {
    uint32_t r, r1, r2;
    uint32_t flicker, panel;  // colour words: m and m / 2, then the panel's m and n
  };
  // A tint can exceed a byte, and just its low eight bits reach the colour word: 701 is 0x2BD, so
  // 0xBD, or 189, is used. In the second case 270 / 3 x 1.3 falls just below 117 and truncates to
  // 116 (0x74), with 58 (0x3A) as its half.
  const Case cases[] = {
      {30, 30, 231, 0x0D06060Du, 0x0DBDBD0Du},      // m 13 (13.0), n 189 (701.99994)
      {270, 270, 19460, 0x743A3A74u, 0x74898974u},  // m 116 (116.99999), n 526729 & 0xFF
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.r);
    cquads.clear();
    rands({k.r, k.r1, k.r2});
    stage8_layers_draw(&c, 0, 1, 0, 1);
    ASSERT_EQ(cquads.size(), 4u);
    EXPECT_EQ(cquads[1].level, k.flicker);
    EXPECT_EQ(cquads[3].level, k.panel);
  }
}

// ---- HUD ----

TEST_F(Stage8Test, HudGaugeFloorAndTextsOnlyInPlay) {
  // The gauge is 120 wide and loses a sixth for each escape, with its right edge held at 620:
  // three escapes leave 60, starting at 560. Eight would make the width negative, so it stops at
  // 0. In the colour lists 0xFFFFFFFF is the time, 0xFFFF0000 player 0's points and 0xFF0000FF
  // player 1's.
  struct Case {
    const char* name;
    uint8_t state, flags, escaped;
    float gauge_x, gauge_w;
    std::vector<uint32_t> colours;
  };
  const Case cases[] = {
      {"both players, three escapes", 0, 3, 3, 560, 60, {0xFFFFFFFFu, 0xFFFF0000u, 0xFF0000FFu}},
      {"shared: player 0's points only", 0, 4, 0, 500, 120, {0xFFFFFFFFu, 0xFFFF0000u}},
      {"eight escapes: the gauge floor", 0, 2, 8, 620, 0, {0xFFFFFFFFu, 0xFF0000FFu}},
      // 1 - single(2 / 6) is 0x3F2AAAAA, so the gauge is a little short of 80.
      {"after play no text", 2, 3, 2, 540, 79.99999237060547f, {}},
  };
  // Of 12.75 seconds the text shows 12: the fraction is cut off, not rounded.
  put_f32(kObj + so::kStageTimer, 12.75f);
  put_words(kObj + so::kPoints, {1500, 750});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake bars(draw2d::screen_quad_add);
    Fake text(text::screen_printf);
    quads.clear();
    put_u8(kObj + so::kState, k.state);
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_u8(kObj + so::kEscapedCount, k.escaped);
    stage8_hud_draw(&c);
    ASSERT_EQ(bars.count(), 3u);
    EXPECT_EQ(bars.call(0).arg(0), 0xFF000000u);
    EXPECT_EQ(farg(bars.call(0), 2), 640.0f);
    EXPECT_EQ(farg(bars.call(0), 3), 48.0f);
    EXPECT_EQ(bars.call(1).arg(0), 0u);
    EXPECT_EQ(farg(bars.call(1), 1), 48.0f);
    EXPECT_EQ(bars.call(2).arg(0), 0xD0000000u);
    EXPECT_EQ(farg(bars.call(2), 0), k.gauge_x);
    EXPECT_EQ(farg(bars.call(2), 2), k.gauge_w);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (Quad{8, 404, 181, 69, 0x12, 75, 128, 181, 69, 255, 0, 0.0f}));
    ASSERT_EQ(text.count(), k.colours.size());
    for (size_t n = 0; n < text.count(); ++n) {
      EXPECT_EQ(text.call(n).arg(1), k.colours[n]);
      EXPECT_EQ(text.call(n).arg(0), 4u);
      EXPECT_EQ(farg(text.call(n), 1), 420.0f);
    }
    if (!k.colours.empty()) {
      EXPECT_EQ(text.call(0).arg(4), 12u) << "the seconds left";
    }
  }
  // A gauge of 0 exactly is not floored: with an image zero of -0 the width stays +0.
  put_f32(kImgS8Zero, -0.0f);
  put_u8(kObj + so::kEscapedCount, 6);
  Fake bars(draw2d::screen_quad_add);
  stage8_hud_draw(&c);
  ASSERT_EQ(bars.count(), 3u);
  EXPECT_EQ(f32_bits(farg(bars.call(2), 2)), 0u);
}

// ---- Sequencer ----

class Stage8SequenceTest : public Stage8Test {
 protected:
  void SetUp() override {
    Stage8Test::SetUp();
    // Each record gets its own width and height, so the size of a drawn quad tells which record
    // was used. Phase and record numbers cross over: phase 0 plays record 1 and phase 1 plays
    // record 0. The last argument is the frame rate, so four frames at 2 last two time units.
    clip_set(rec(1), 4, 100, 60, 1.0f);  // phase 0
    clip_set(rec(0), 6, 110, 70, 1.0f);  // phase 1
    clip_set(rec(2), 4, 120, 80, 2.0f);  // phase 2, the spawning animation
    clip_set(rec(3), 3, 130, 90, 1.0f);  // the ending's second part
    put_u32(kObj + so::kShownFrame, uint32_t(-1));
    // The planner, the spawner and the results are replaced, so the sequencer's calls to them are
    // counted without their effects on the object.
    fakes.add({stage8_plan_waves, stage8_spawn_runner, stage8_fill_results});
  }
  // Sets the state, the phase and the clocks. The escape flag, the wave counter, the voices and
  // the shown frame are left as they were, so a loop has to reset them itself where they matter.
  void at(uint8_t state, uint8_t phase, float seq, uint8_t live_count, float timer) {
    put_u8(kObj + so::kState, state);
    put_u8(kObj + so::kSequencePhase, phase);
    put_f32(kObj + so::kSequenceTimer, seq);
    put_u8(kObj + so::kLiveRunners, live_count);
    put_f32(kObj + so::kStageTimer, timer);
  }
  static Quad panel_quad() { return {178, 29, 282, 127, 0x12, 0, 0, 256, 128, 255, 0, 0.0f}; }
  // A clip is drawn at its own size, read from its record, with a fixed corner at (250, 32).
  static Quad animation(uint32_t record) {
    const int32_t w = R16(record + md::kWidth), h = R16(record + md::kHeight);
    return {250, 32, w, h, 0x13, 0, 0, w, h, 255, 0, 0.0f};
  }
};

TEST_F(Stage8SequenceTest, TheStepIsScaledWhileTheFieldIsEmptyOrAfterAnEscape) {
  struct Case {
    const char* name;
    uint8_t phase, live;
    float timer;
    uint8_t escape_flag;
    float seq;
  };
  // With a step of 0.25 the results are 0.125 for the slow factor 0.5, 0.25 unscaled and 0.5 for
  // the fast factor 2. An empty field scales the step while more than 10 remains on the stage
  // clock. After an escape phase 0 runs fast at 5 as well as at 20, while phases 1 and 2 are
  // unaffected.
  const Case cases[] = {
      {"phase 1, empty, early: slow", 1, 0, 20, 0, 0.125f},
      {"phase 0, empty, early: fast", 0, 0, 20, 0, 0.5f},
      {"phase 2, empty, early: fast", 2, 0, 20, 0, 0.5f},
      {"phase 1 with runners", 1, 2, 20, 0, 0.25f},
      {"phase 0 with runners after an escape: fast", 0, 2, 20, 1, 0.5f},
      {"phase 1 with runners after an escape", 1, 2, 20, 1, 0.25f},
      {"phase 2 with runners after an escape", 2, 2, 20, 1, 0.25f},
      {"phase 0, empty, late", 0, 0, 5, 0, 0.25f},
      {"phase 1, empty, at the late time: not slowed", 1, 0, 10, 0, 0.25f},
      {"phase 0, empty, late, after an escape: fast", 0, 0, 5, 1, 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    at(0, k.phase, 0.0f, k.live, k.timer);
    put_u8(kObj + so::kEscapeFlag, k.escape_flag);
    stage8_update_sequencer(&c, 0.25f);
    EXPECT_EQ(RF32(kObj + so::kSequenceTimer), k.seq);
    EXPECT_EQ(R8(kObj + so::kSequencePhase), k.phase);
  }
}

// The wave counter is the number of planned rows still to release, and they go from the highest
// down: at 3 it drops to 2 and row 2 is released. In a row the index is the path and a value above
// 0 the duration; 0 and -1 start no runner. At 0 the sequencer asks for a new plan instead.
TEST_F(Stage8SequenceTest, PassingTheReleasePointPlansOrReleasesARow) {
  const Fake& plan = fakes[stage8_plan_waves];
  const Fake& spawn = fakes[stage8_spawn_runner];
  // 0.75 + 0.5 = 1.25 crosses the release point at 1 without reaching the clip's end at 2. The
  // three live runners keep the step unscaled.
  at(0, 2, 0.75f, 3, 20);
  stage8_update_sequencer(&c, 0.5f);
  EXPECT_EQ(plan.count(), 1u) << "no waves left: plan new ones";
  EXPECT_TRUE(cues.empty());
  put_floats(kObj + so::kWavePlan + 2 * so::kWaveRowSize, {0, 1.5f, 0, 2.0f, -1.0f, 0});
  put_u8(kObj + so::kWaveCounter, 3);
  at(0, 2, 0.75f, 3, 20);
  stage8_update_sequencer(&c, 0.5f);
  EXPECT_EQ(R8(kObj + so::kWaveCounter), 2u);
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage8Wave});
  ASSERT_EQ(spawn.count(), 2u);
  EXPECT_EQ(spawn.call(0).arg(0), 1u);
  EXPECT_EQ(spawn.call(0).arg(1), 0u);
  EXPECT_EQ(farg(spawn.call(0), 0), 1.5f);
  EXPECT_EQ(spawn.call(1).arg(0), 3u);
  EXPECT_EQ(farg(spawn.call(1), 0), 2.0f);
  // Already past the point, or another phase: nothing.
  at(0, 2, 1.25f, 3, 20);
  stage8_update_sequencer(&c, 0.5f);
  at(0, 1, 0.75f, 3, 20);
  stage8_update_sequencer(&c, 0.5f);
  EXPECT_EQ(plan.count(), 1u);
  EXPECT_EQ(spawn.count(), 2u);
  EXPECT_EQ(R8(kObj + so::kWaveCounter), 2u);
  // Counters 1 to 5 release rows 0 to 4, both ends; 6 releases nothing.
  for (auto [n, spawned] : {std::pair{1u, 1u}, std::pair{5u, 1u}, std::pair{6u, 0u}}) {
    SCOPED_TRACE(n);
    const size_t before = spawn.count();
    // The plan has five rows, so for a counter of 6 there is no row to write, and the counter is
    // expected to stay at 6.
    if (n <= 5) put_floats(kObj + so::kWavePlan + (n - 1) * so::kWaveRowSize, {0.5f});
    put_u8(kObj + so::kWaveCounter, uint8_t(n));
    at(0, 2, 0.75f, 3, 20);
    stage8_update_sequencer(&c, 0.5f);
    EXPECT_EQ(spawn.count() - before, spawned);
    EXPECT_EQ(R8(kObj + so::kWaveCounter), spawned != 0 ? n - 1 : n);
  }
}

// The point is passed on the frame that ends at or after it and starts before it: a frame that
// ends exactly on it releases, the next one, which starts exactly on it, does not.
TEST_F(Stage8SequenceTest, TheReleasePointIsPassedOnlyByTheFrameThatReachesIt) {
  const Fake& spawn = fakes[stage8_spawn_runner];
  put_f32(kImgS8ReleasePoint, 2.0f);
  clip_set(rec(2), 8, 120, 80, 2.0f);  // a 4 s segment: no segment end in these frames
  put_floats(kObj + so::kWavePlan + so::kWaveRowSize, {0, 0, 1.5f, 0, 0, 0});
  // The frames run from 1.25 to 1.75, from 1.5 to 2.0 and from 2.0 to 2.5 against a point at 2, so
  // the condition is start < 2 <= end. Two frames that meet at the point thus release one row, not
  // two.
  const struct {
    float seq;
    bool releases;
  } cases[] = {{1.25f, false}, {1.5f, true}, {2.0f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seq);
    cues.clear();
    const size_t spawns = spawn.count();
    put_u8(kObj + so::kWaveCounter, 2);
    at(0, 2, k.seq, 3, 20);
    stage8_update_sequencer(&c, 0.5f);
    EXPECT_EQ(RF32(kObj + so::kSequenceTimer), k.seq + 0.5f);
    EXPECT_EQ(R8(kObj + so::kWaveCounter), k.releases ? 1u : 2u);
    EXPECT_EQ(spawn.count() - spawns, k.releases ? 1u : 0u);
    EXPECT_EQ(cues.size(), k.releases ? 1u : 0u);
  }
}

// Choice after a finished segment. The countdown after a failure goes to phase 0, and so does an
// escape, unless phase 0 has just played and no runner is left. Otherwise spawning, phase 2,
// repeats while waves remain and the clock is at 10 or more, and gives way to phase 1 when either
// runs out. Going to phase 0 drops the waves still planned; going elsewhere sets the sequence
// voice to 0.
TEST_F(Stage8SequenceTest, SegmentEndsChooseTheNextPhase) {
  struct Case {
    const char* name;
    uint8_t state, phase, escape_flag, live, waves;
    float timer;
    uint8_t next, waves_after;
    uint32_t voice_after;
    bool cue;
  };
  const Case cases[] = {
      {"quiet phase 0, early: spawning", 0, 0, 0, 1, 2, 20, 2, 2, 0, false},
      {"quiet phase 1, late: phase 1 again", 0, 1, 0, 1, 2, 5, 1, 2, 0, false},
      {"quiet phase 1 at the late time: phase 1 again", 0, 1, 0, 1, 2, 10, 1, 2, 0, false},
      {"spawning at the late time with waves left: again", 0, 2, 0, 1, 2, 10, 2, 2, 0, false},
      {"spawning with waves left, early: again", 0, 2, 0, 1, 2, 20, 2, 2, 0, false},
      {"spawning with no waves left: phase 1", 0, 2, 0, 1, 0, 20, 1, 0, 0, false},
      {"spawning late: phase 1", 0, 2, 0, 1, 2, 5, 1, 2, 0, false},
      {"an escape: phase 0 with its sound", 0, 2, 1, 1, 2, 20, 0, 0, 0x101, true},
      {"an escape in phase 0 with no runner left: spawning", 0, 0, 1, 0, 2, 20, 2, 2, 0, false},
      {"an escape in phase 0 with runners left: phase 0 again", 0, 0, 1, 1, 2, 20, 0, 0, 0x99,
       false},
      {"the failure countdown keeps its sound", 1, 1, 0, 1, 2, 20, 0, 0, 0x55, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cues.clear();
    quads.clear();
    Fake attach(sys::texture_attach_movie_checked);
    // A sequence time of 100 lies far past the end of the clips, so each case finishes its segment
    // in this one call.
    at(k.state, k.phase, 100.0f, k.live, k.timer);
    put_u8(kObj + so::kEscapeFlag, k.escape_flag);
    put_u8(kObj + so::kWaveCounter, k.waves);
    put_u32(kObj + so::kShownFrame, 3);
    put_u32(kObj + so::kSequenceVoice, k.state == 1 ? 0x55 : 0x99);
    // The cue is played when no sequence voice is held: 0 here leads to a new sound, while the
    // 0x99 of the case with runners left is kept and nothing is played.
    if (k.cue) put_u32(kObj + so::kSequenceVoice, 0);
    stage8_update_sequencer(&c, 0.25f);
    EXPECT_EQ(R8(kObj + so::kSequencePhase), k.next);
    EXPECT_EQ(R8(kObj + so::kWaveCounter), k.waves_after);
    EXPECT_EQ(R32(kObj + so::kSequenceVoice), k.voice_after);
    EXPECT_EQ(cues.size(), k.cue ? 1u : 0u);
    // The escape flag is used up at the segment's end in each case, so one escape influences one
    // choice of phase.
    EXPECT_EQ(R8(kObj + so::kEscapeFlag), 0u);
    EXPECT_EQ(RF32(kObj + so::kSequenceTimer), 0.0f);
    const uint32_t r = k.next == 0 ? rec(1) : k.next == 1 ? rec(0) : rec(2);
    ASSERT_EQ(attach.count(), 1u) << "frame 0 of the new segment";
    EXPECT_EQ(attach.call(0).arg(0), 0x13u);
    EXPECT_EQ(attach.call(0).arg(1), r);
    EXPECT_EQ(attach.call(0).arg(2), 0u);
    EXPECT_EQ(RS32(kObj + so::kShownFrame), 0);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0], animation(r));
    EXPECT_EQ(quads[1], panel_quad());
  }
  // A frame equal to the segment's count ends it as well (phase 0: four frames at 1 a second).
  at(0, 0, 3.75f, 1, 20);
  put_u8(kObj + so::kEscapeFlag, 0);
  stage8_update_sequencer(&c, 0.25f);
  EXPECT_EQ(R8(kObj + so::kSequencePhase), 2u);
  EXPECT_EQ(RF32(kObj + so::kSequenceTimer), 0.0f);
}

// State 2 plays record 0, six frames at one per time unit. With frame 1 shown the clock stands
// still; with 3 or 4 shown it runs at twice the step, 2.0 + 2 x 0.5 = 3.0, and past the end frame
// 5 is held. Once the stage clock is at 0.5 the state becomes 3 and the sequence time 0, with the
// old clip still drawn in that frame.
TEST_F(Stage8SequenceTest, TheSuccessFadeHoldsItsFrameThenStartsTheEnding) {
  struct Case {
    const char* name;
    int32_t shown;
    float seq, timer;
    uint8_t state;
    float seq_after;
    int32_t frame;  // attached, -1 none
  };
  const Case cases[] = {
      {"just started, fade running", 1, 2.0f, 0.25f, 2, 2.0f, -1},
      {"just started, fade over", 1, 2.0f, 0.5f, 3, 0.0f, -1},
      {"three frames shown: running on", 3, 2.0f, 0.25f, 2, 3.0f, -1},
      {"running on at twice the step", 4, 2.0f, 0.5f, 2, 3.0f, 3},
      {"held at the last frame", 4, 5.5f, 0.25f, 2, 6.5f, 5},
      {"held and the fade over", 4, 5.5f, 0.5f, 3, 0.0f, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    Fake attach(sys::texture_attach_movie_checked);
    at(2, 1, k.seq, 0, k.timer);
    put_u32(kObj + so::kShownFrame, uint32_t(k.shown));
    stage8_update_sequencer(&c, 0.5f);
    EXPECT_EQ(R8(kObj + so::kState), k.state);
    EXPECT_EQ(RF32(kObj + so::kSequenceTimer), k.seq_after);
    ASSERT_EQ(attach.count(), k.frame < 0 ? 0u : 1u);
    if (k.frame >= 0) {
      EXPECT_EQ(int32_t(attach.call(0).arg(2)), k.frame);
    }
    EXPECT_EQ(quads, (std::vector<Quad>{animation(rec(0)), panel_quad()}));
  }
}

// The fade's clock steps by single(dt x fast step), and its frame is the truncated single
// product of clock and rate: 0.3 + single(0.7 x 0.7), and 3 x single(10 / 3) = 10.
TEST_F(Stage8SequenceTest, TheSuccessFadeRoundsItsStepAndFrameToSingle) {
  struct Case {
    float fast, seq, dt, rate;
    uint32_t seq_after;  // bits
    int32_t frame;
  };
  const Case cases[] = {
      {0.7f, 0.3f, 0.7f, 1.0f, 0x3F4A3D70u, 0},
      {2.0f, 10.0f / 3.0f, 0.0f, 3.0f, 0x40555555u, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rate);
    Fake attach(sys::texture_attach_movie_checked);
    put_f32(kImgS8FastStep, k.fast);
    clip_set(rec(0), 20, 110, 70, k.rate);
    at(2, 1, k.seq, 0, 2.0f);
    // A shown frame of 4 lets the clock run, and it differs from both expected frames, 0 and 10,
    // so each case makes one attach call to look at.
    put_u32(kObj + so::kShownFrame, 4);
    stage8_update_sequencer(&c, k.dt);
    EXPECT_EQ(f32_bits(RF32(kObj + so::kSequenceTimer)), k.seq_after);
    ASSERT_EQ(attach.count(), 1u);
    EXPECT_EQ(int32_t(attach.call(0).arg(2)), k.frame);
  }
}

// The ending runs on one clock split at 2: before that record 2 plays from the clock itself,
// afterwards record 3 plays from the clock minus 2. At 1.75 record 2 has run out and holds frame
// 2; at 2.25 and 2.75 record 3 is at frame 0. At 5.0 its three frames are used up, so the state
// becomes 4, the stage clock 0, and the results are filled.
TEST_F(Stage8SequenceTest, TheEndingPlaysRecordTwoThenThreeAndFinishes) {
  clip_set(rec(2), 3, 120, 80, 2.0f);
  const Fake& fill = fakes[stage8_fill_results];
  Fake attach(sys::texture_attach_movie_checked);
  Fake stop(sound::sound_stop);
  put_u32(kObj + so::kEscapeVoice, 0x66);
  at(3, 2, 1.25f, 0, 4.0f);
  stage8_update_sequencer(&c, 0.5f);  // 1.75: frame 3 of record 2 held at 2
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(1), rec(2));
  EXPECT_EQ(attach.call(0).arg(2), 2u);
  stage8_update_sequencer(&c, 0.5f);  // 2.25: record 3, frame 0, with the escape sound
  ASSERT_EQ(stop.count(), 1u);
  EXPECT_EQ(stop.call(0).arg(0), 0x66u);
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage8Escape});
  EXPECT_EQ(R32(kObj + so::kEscapeVoice), 0x101u);
  ASSERT_EQ(attach.count(), 2u);
  EXPECT_EQ(attach.call(1).arg(1), rec(3));
  EXPECT_EQ(attach.call(1).arg(2), 0u);
  EXPECT_EQ(quads[quads.size() - 2], animation(rec(3)));
  stage8_update_sequencer(&c, 0.5f);  // 2.75: the same frame, no second cue
  EXPECT_EQ(attach.count(), 2u);
  EXPECT_EQ(cues.size(), 1u);
  EXPECT_EQ(fill.count(), 0u);
  stage8_update_sequencer(&c, 2.25f);  // 5.0: frame 3 of 3 ends it
  EXPECT_EQ(R8(kObj + so::kState), 4u);
  EXPECT_EQ(fill.count(), 1u);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), 0.0f);
  EXPECT_EQ(attach.call(2).arg(2), 2u) << "the last frame";
}

// The ending's second part starts on the frame that ends at or after the split, and only the
// frame that starts before the split restarts the escape sound.
TEST_F(Stage8SequenceTest, TheEndingsSplitIsCrossedOnlyByTheFrameThatReachesIt) {
  Fake stop(sound::sound_stop);
  const struct {
    float seq;
    bool second_part, cue;
  } cases[] = {{1.25f, false, false}, {1.5f, true, true}, {2.0f, true, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seq);
    cues.clear();
    Fake attach(sys::texture_attach_movie_checked);
    // Resetting the shown frame to -1 makes each case attach its clip, so the record in use can be
    // read from the call.
    put_u32(kObj + so::kShownFrame, uint32_t(-1));
    put_u32(kObj + so::kEscapeVoice, 0x66);
    at(3, 2, k.seq, 0, 4.0f);
    const size_t stops = stop.count();
    stage8_update_sequencer(&c, 0.5f);
    ASSERT_EQ(attach.count(), 1u);
    EXPECT_EQ(attach.call(0).arg(1), k.second_part ? rec(3) : rec(2));
    EXPECT_EQ(cues.size(), k.cue ? 1u : 0u);
    EXPECT_EQ(stop.count() - stops, k.cue ? 1u : 0u);
    EXPECT_EQ(R32(kObj + so::kEscapeVoice), k.cue ? 0x101u : 0x66u);
  }
}

TEST_F(Stage8SequenceTest, TheFinishedStageShowsRecordOneOnlyAfterAFailure) {
  struct Case {
    uint8_t state, escaped;
    size_t quads;
  };
  // With six escapes the stage was failed, and state 4 draws record 1's clip before the panel.
  // With five it was cleared, and the panel stands alone. A state value above 4 gets the panel
  // alone as well.
  for (const Case& k : {Case{4, 6, 2}, Case{4, 5, 1}, Case{7, 6, 1}}) {
    quads.clear();
    at(k.state, 2, 0.0f, 0, 0.0f);
    put_u8(kObj + so::kEscapedCount, k.escaped);
    stage8_update_sequencer(&c, 0.5f);
    ASSERT_EQ(quads.size(), k.quads);
    if (k.quads == 2) {
      EXPECT_EQ(quads[0], animation(rec(1)));
    }
    EXPECT_EQ(quads.back(), panel_quad());
  }
  EXPECT_EQ(fakes[sys::texture_attach_movie_checked].count(), 0u);
}

// ---- Wave planner ----

TEST_F(Stage8Test, PlanTwoWavesForFourRunnersAndReleaseTheLast) {
  Fake spawn(stage8_spawn_runner);
  put_f32(kObj + so::kStageTimer, 30.0f);
  put_u8(kObj + so::kPlayerFlags, 1);
  // Bases: path 2 draws the middle of the random range. Wave 0 draws 3 runners and leaves one;
  // it clears paths 1 (drawn three times), 4 and 0. Wave 1 takes the remaining runner, path 3.
  rands({0, 0, 16384, 0, 0, 0, 0, 1, 1, 7, 4, 0, 2, 3});
  // The fourteen draws are six for the base times, 0 for a wave of three, then 1, 1, 7, 4, 0 until
  // three different paths are cleared (7 counts as path 1, being taken modulo 6), then 2 and 3 for
  // the last wave. A count draw is added to 3, so 2 asks for five runners, cut to the one that is
  // left.
  stage8_plan_waves(&c);
  EXPECT_EQ(next_, 14u);
  // The common part of the times is 1 + 30 x 0.5 / 60 = 1.25, and each path multiplies it by a
  // factor of 0.75 or more. A draw of 0 gives 1.25 x 0.75 = 0.9375 (a); the middle draw 16384
  // gives a factor of 0.75 + 0.5 x 0.5 = 1 and so 1.25 (b). The base times are drawn once and
  // serve both rows.
  const float a = 0.9375f, b = 1.25f;
  const uint32_t plan = kObj + so::kWavePlan;
  for (auto [r, want] : {std::pair<uint32_t, std::vector<float>>{0, {0, 0, b, a, 0, a}},
                         std::pair<uint32_t, std::vector<float>>{1, {0, 0, 0, a, 0, 0}},
                         std::pair<uint32_t, std::vector<float>>{2, {0, 0, 0, 0, 0, 0}}})
    for (uint32_t k = 0; k < 6; ++k)
      EXPECT_EQ(RF32(plan + r * so::kWaveRowSize + 4 * k), want[k]) << r << " " << k;
  // Planning ends by releasing the last row at once: of the two rows made, row 1 is spawned here
  // and the counter is left at 1 for row 0.
  EXPECT_EQ(R8(kObj + so::kWaveCounter), 1u);
  // Planning raises the level, and a higher level means more runners. The second plan below puts
  // it back to 0 so that it has four runners again.
  EXPECT_EQ(R8(kObj + so::kWaveLevel), 1u);
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage8Wave});
  ASSERT_EQ(spawn.count(), 1u);
  EXPECT_EQ(spawn.call(0).arg(0), 3u);
  EXPECT_EQ(farg(spawn.call(0), 0), a);
  // All four runners in one wave (a draw of 5, cut to 4; paths 0 and 1 cleared): row 0 goes.
  put_u8(kObj + so::kWaveLevel, 0);
  rands({0, 0, 0, 0, 0, 0, 2, 0, 1});
  stage8_plan_waves(&c);
  EXPECT_EQ(next_, 9u);
  EXPECT_EQ(R8(kObj + so::kWaveCounter), 0u);
  ASSERT_EQ(spawn.count(), 5u);
  for (uint32_t n = 1; n < 5; ++n) EXPECT_EQ(spawn.call(n).arg(0), n + 1);
}

// A wave's base time is single arithmetic in its order: 0.1 + (3.13 x 0.3) / 60, then times
// 0.75 + (1/32767 x r) x 0.7; with r = 376 each other grouping or an unrounded product shows.
TEST_F(Stage8Test, PlanBaseTimesRoundEachStepToSingle) {
  Fake spawn(stage8_spawn_runner);
  put_f32(kObj + so::kStageTimer, 3.13f);
  put_f32(kImgS8WaveBase, 0.1f);
  put_f32(kImgS8SlowStep, 0.3f);
  put_f32(kImgS8RandScale, 1.0f / 32767.0f);
  put_f32(kImgS8Burst2Z, 0.7f);
  put_u8(kObj + so::kPlayerFlags, 1);
  // Four runners in one wave of four: paths 4 and 5 are cleared.
  rands({376, 0, 0, 0, 0, 0, 1, 4, 5});
  stage8_plan_waves(&c);
  // The first path, drawn with 376, has its own value, and the paths drawn with 0 share the other.
  // The comparison is by bits, because the groupings differ in the last places.
  const float drawn = std::bit_cast<float>(0x3DB38A79u), plain = std::bit_cast<float>(0x3DB1A36Eu);
  const uint32_t plan = kObj + so::kWavePlan;
  const std::vector<float> want = {drawn, plain, plain, plain, 0, 0};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(f32_bits(RF32(plan + 4 * k)), f32_bits(want[k])) << k;
  EXPECT_EQ(spawn.count(), 4u);
}

// A shared team's times carry one more factor of 0.5 than a single player's: (1 + 60 x 0.5 / 60) x
// 0.75 x 0.5 = 0.5625. Six runners make two waves of three, and each wave uses one draw for its
// count and three for the paths it clears.
TEST_F(Stage8Test, ASharedTeamPlansSixRunnersWithShorterTimes) {
  Fake spawn(stage8_spawn_runner);
  put_f32(kObj + so::kStageTimer, 60.0f);
  put_u8(kObj + so::kPlayerFlags, 4);
  // Two waves of three: each clears paths 0, 1 and 2.
  rands({0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 1, 2});
  stage8_plan_waves(&c);
  EXPECT_EQ(next_, 14u);
  EXPECT_EQ(R8(kObj + so::kWaveCounter), 1u) << "two waves for 6 runners";
  ASSERT_EQ(spawn.count(), 3u);
  EXPECT_EQ(spawn.call(0).arg(0), 3u);
  EXPECT_EQ(farg(spawn.call(0), 0), 1.5f * 0.75f * 0.5f);
}

// 34 runners would need seven waves of five, but the plan has five rows, so planning stops with 25
// placed. Wave w clears path w, so the last row, row 4, lacks path 4 and spawns 0, 1, 2, 3 and 5.
// The counter stays at 4 for the rows below it.
TEST_F(Stage8Test, ALargeTeamTotalPlansFiveWavesAndOnlyPlaysInState0) {
  Fake spawn(stage8_spawn_runner);
  put_f32(kObj + so::kStageTimer, 60.0f);
  put_u8(kObj + so::kWaveLevel, 8);  // two players: 8 x 2 + 4 + 12 + 2 = 34 runners
  put_u8(kObj + so::kPlayerFlags, 3);
  std::vector<uint32_t> r(6, 0);
  for (uint32_t w = 0; w < 5; ++w) {
    r.push_back(2);  // five runners: one path cleared
    r.push_back(w);
  }
  rands(r);
  // The escape voice follows the plan's last row; read as a duration it would be one.
  put_u32(kObj + so::kEscapeVoice, f32_bits(2.0f));
  stage8_plan_waves(&c);
  EXPECT_EQ(next_, r.size()) << "five waves, then no more";
  EXPECT_EQ(R8(kObj + so::kWaveCounter), 4u);
  EXPECT_EQ(R8(kObj + so::kWaveLevel), 9u);
  const float d = 1.5f * 0.75f * 0.5f;
  ASSERT_EQ(spawn.count(), 5u) << "row 4 at once";
  for (uint32_t n = 0; n < 5; ++n) {
    EXPECT_EQ(spawn.call(n).arg(0), n < 4 ? n : 5u);
    EXPECT_EQ(farg(spawn.call(n), 0), d);
  }
  for (uint32_t w = 0; w < 5; ++w)
    EXPECT_EQ(RF32(kObj + so::kWavePlan + w * so::kWaveRowSize + 4 * w), 0.0f);
  // Outside play the planner changes nothing: the level stays 0 and no further runner is spawned.
  put_u8(kObj + so::kState, 1);
  put_u8(kObj + so::kWaveLevel, 0);
  stage8_plan_waves(&c);
  EXPECT_EQ(R8(kObj + so::kWaveLevel), 0u);
  EXPECT_EQ(spawn.count(), 5u);
}

// ---- Panel movie ----

class Stage8PanelTest : public Stage8Test {
 protected:
  void SetUp() override {
    Stage8Test::SetUp();
    // Ten frames of 0.1 give the panel movie a length of 1.0. Record 5, the failure movie, has
    // five frames at rate 10 and so ends at 0.5.
    clip_set(rec(4), 10, 200, 100, 10.0f);
    put_f32(rec(4) + md::kFrameTime, 0.1f);
    put_u32(rec(4) + md::kOpen, 1);
    clip_set(rec(5), 5, 150, 90, 10.0f);
    put_u32(rec(5) + md::kOpen, 1);
    put_u32(kObj + so::kEscapeVoice, 0x66);
    put_u32(kObj + so::kFinaleVoice, 0x67);
    // At 3 the failure movie holds its last frame; the tests that want the finale set this limit
    // to 4.
    put_u32(scenes::kStageLevelLimit, 3);
  }
  // The quad takes its size from the 200 x 100 picture of record 4. (200, 141) is the panel's
  // resting place, from which a disturbed panel is moved.
  static Quad panel(int32_t x, int32_t y, uint32_t colour, uint32_t flag = 0) {
    return {x, y, 200, 100, 0x15, 0, 0, 200, 100, colour, flag, 0.0f};
  }
  // Both clocks are advanced inside the routine, so the values given here are those before the
  // step.
  void timers(float movie, float escape) {
    put_f32(kObj + so::kPanelMovieTime, movie);
    put_f32(kObj + so::kEscapeTime, escape);
  }
};

// 0.35 + 0.1 = 0.45 is frame 4. On reaching the length 1.0 the movie clock goes back to 0, not to
// the remainder, so 0.95 + 0.1 shows frame 0 at time 0. The panel is quiet while the escape clock
// is at 1 or more, and that clock keeps counting, from 5.0 to 5.1.
TEST_F(Stage8PanelTest, WithoutAnEscapeThePanelSitsStillAndTheEscapeSoundStops) {
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  Fake& stop = fakes[sound::sound_stop];
  timers(0.35f, 5.0f);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(cquads, std::vector<Quad>{panel(200, 141, 0xFFFFFFFFu)});
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x15u);
  EXPECT_EQ(attach.call(0).arg(1), rec(4));
  EXPECT_EQ(attach.call(0).arg(2), 4u);
  EXPECT_EQ(RS32(kObj + so::kPanelFrame), 4);
  ASSERT_EQ(stop.count(), 1u);
  EXPECT_EQ(stop.call(0).arg(0), 0x66u);
  stage8_panel_movie_update(&c, 0.0f);
  EXPECT_EQ(attach.count(), 1u) << "the same frame is not attached again";
  EXPECT_EQ(stop.count(), 2u) << "stopped every quiet frame";
  put_u32(rec(4) + md::kOpen, 0);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(attach.count(), 1u) << "a closed movie is not attached";
  put_u32(rec(4) + md::kOpen, 1);
  timers(0.95f, 5.0f);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(RF32(kObj + so::kPanelMovieTime), 0.0f) << "wrapped at the movie's length";
  EXPECT_EQ(attach.call(1).arg(2), 0u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kEscapeTime), 5.1f);
  timers(0.5f, 5.0f);
  stage8_panel_movie_update(&c, 0.5f);
  EXPECT_EQ(RF32(kObj + so::kPanelMovieTime), 0.0f) << "exactly the length wraps too";
  timers(0.35f, 0.9f);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(cquads.back(), panel(200, 141, 0xFFFFFFFFu)) << "an escape clock of 1 is quiet";
}

// The escape clock reaches 0.2, in the first half of the disturbance. The draws go, in order, to
// the dim, the jump, the shake (two), the ghost's place (two), the ghost's level, the spark's
// chance and its sprite cell, then to x and y of each try: 9 + 3 x 2 = 15.
TEST_F(Stage8PanelTest, AFreshEscapeDimsJumpsShakesGhostsAndSparks) {
  timers(0.35f, 0.1f);
  Fake op(sys::resource_forward_op);
  op.body([](Ctx* t) { t->r[3] = t->r[5] == 100 ? 0x105 : 0x100; });  // only the low byte counts
  rands({16384, 0, 7, 9, 10, 4, 16384, 1, 2, 50, 20, 60, 30, 100, 40});
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(next_, 15u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kPanelMovieTime), 0.575f) << "jumped after frame 4 was shown";
  EXPECT_EQ(RS32(kObj + so::kPanelFrame), 4);
  ASSERT_EQ(cquads.size(), 2u);
  // The dim is 0.5 x 100 = 50 (0x32) in two colour bytes, with the lowest left at 255. The shake
  // counts from (198, 139) with draws modulo 5, so 7 and 9 give (2, 4). The ghost counts from
  // (196, 137) with draws modulo 9, so 10 and 4 give (1, 4).
  EXPECT_EQ(cquads[0], panel(200, 143, 0xFF3232FFu)) << "b = 50, shaken by (2, 4)";
  EXPECT_EQ(cquads[1], panel(197, 141, 0x7F7F7F7Fu, 1)) << "the ghost";
  ASSERT_EQ(op.count(), 3u);
  EXPECT_EQ(op.call(0).arg(0), rec(4));
  EXPECT_EQ(op.call(0).arg(1), 4u);
  EXPECT_EQ(op.call(2).arg(2), 100u);
  EXPECT_EQ(op.call(2).arg(3), 40u);
  ASSERT_EQ(quads.size(), 1u);
  // The spark is centred on the accepted point (100, 40) of the picture: 200 + 100 - 32 = 268 and
  // 141 + 40 - 16 = 165. It is placed from the panel's resting place, not from the shaken one.
  EXPECT_EQ(quads[0], (Quad{268, 165, 64, 32, 0x12, 96, 224, 64, 32, 255, 1, 0.0f}));
  EXPECT_EQ(fakes[sound::sound_stop].count(), 0u);
}

// Ten tries are the limit for finding a solid point. When each answer has a low byte of 0, the
// last point tried is used: the draws 95 and 9, centred for the 32 x 64 cell. The bound keeps an
// empty picture from holding up the frame without end.
TEST_F(Stage8PanelTest, WithNoSolidPointTheSparkTakesTheTenthTry) {
  timers(0.35f, 0.1f);
  Fake op(sys::resource_forward_op);
  op.returns(0x100);                                      // an empty point in every try
  std::vector<uint32_t> r = {0, 0, 0, 0, 0, 0, 0, 0, 1};  // up to the cell: the tall one
  for (uint32_t n = 0; n < 10; ++n) {
    r.push_back(10 * n + 5);
    r.push_back(n);
  }
  rands(r);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(next_, r.size());
  EXPECT_EQ(op.count(), 10u);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0],
            (Quad{200 + 95 - 16, 141 + 9 - 32, 32, 64, 0x12, 32, 192, 32, 64, 255, 1, 0.0f}));
}

// In the second half of the disturbance the jump is scaled by 10 x E, where E is 1 minus the
// escape clock: -2 x 10 x 0.25 = -5. From 0.5 that leads to -4.5, and lengths of 1.0 are added
// until the time is no longer negative, so the next frame number is not negative either.
TEST_F(Stage8PanelTest, ALateDisturbanceWrapsABackwardJumpAndSparksRarely) {
  put_f32(kImgS8JumpBase, -2.0f);
  timers(0.25f, 0.5f);  // E = 0.25 after this frame
  rands({0, 0, 0, 0, 0, 0, 16384, 1});
  stage8_panel_movie_update(&c, 0.25f);
  EXPECT_EQ(RF32(kObj + so::kPanelMovieTime), 0.5f) << "0.5 - 5 raised by whole lengths";
  ASSERT_EQ(cquads.size(), 2u);
  EXPECT_EQ(cquads[0], panel(198, 139, 0xFFFFFFFFu));
  EXPECT_EQ(cquads[1], panel(196, 137, 0x19191919u, 1)) << "g = 0.5 x 200 x 0.25";
  EXPECT_TRUE(quads.empty()) << "s = 1: no spark late in the disturbance";
  // A spark over a panel picture of no size has nowhere to go: none, and no division by zero.
  put_u16(rec(4) + md::kWidth, 0);
  Fake op(sys::resource_forward_op);
  timers(0.25f, 0.1f);
  rands({0, 0, 0, 0, 0, 0, 0, 0, 0});
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(op.count(), 0u);
  EXPECT_TRUE(quads.empty());
  put_u16(rec(4) + md::kWidth, 200);
  put_u16(rec(4) + md::kHeight, 0);
  timers(0.25f, 0.1f);
  rands({0, 0, 0, 0, 0, 0, 0, 0, 0});
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(op.count(), 0u) << "nor of no height";
  EXPECT_TRUE(quads.empty());
}

// Sparks come three times in four before the middle of the disturbance and once in four from
// it on; a jump that lands on 0 exactly is not wrapped.
TEST_F(Stage8PanelTest, TheSparkOddsChangeAtTheMiddleAndAJumpToZeroStays) {
  Fake op(sys::resource_forward_op);
  op.returns(1);
  struct Case {
    const char* name;
    float escape;  // the clock before this frame's 0.25
    uint32_t s;
    bool spark;
  };
  // After the step the escape clock stands at 0.25 or at 0.5. The middle already belongs to the
  // second half, where of the values 0 to 3 just 0 gives a spark; before it 0, 1 and 2 do.
  const Case cases[] = {
      {"early, s = 2", 0.0f, 2, true},
      {"early, s = 3", 0.0f, 3, false},
      {"at the middle, s = 0", 0.25f, 0, true},
      {"at the middle, s = 1", 0.25f, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    timers(0.35f, k.escape);
    rands({0, 0, 0, 0, 0, 0, 0, k.s, 0, 5, 5});
    stage8_panel_movie_update(&c, 0.25f);
    EXPECT_EQ(quads.size(), k.spark ? 1u : 0u);
  }
  put_f32(kImgS8JumpBase, -0.5f);
  timers(0.25f, 0.0f);
  // An empty list makes each draw 0, so the jump is the base -0.5 alone.
  rands({});
  stage8_panel_movie_update(&c, 0.25f);
  EXPECT_EQ(RF32(kObj + so::kPanelMovieTime), 0.0f) << "0.5 - 0.5: not raised by a length";
}

// The disturbance's dim, jump and ghost are chains of single products: with a random scale of
// 0.1 or 1/3, a jump of (r2 x scale x 0.3 + 0.1) x 1.3 x E and levels of 1.3, each grouping,
// and each product left unrounded, gives another colour or another movie time.
TEST_F(Stage8PanelTest, TheDisturbanceRoundsEachProductToSingle) {
  put_f32(kImgS8JumpScale, 0.3f);
  put_f32(kImgS8JumpBase, 0.1f);
  put_f32(kImgS8Late, 1.3f);
  put_f32(kImgS8DimLevel, 1.3f);
  put_f32(kImgS8Level, 1.3f);
  struct Case {
    float scale, escape;  // the escape clock before this frame's 0.1
    uint32_t r, r2, r3, s;
    uint32_t colour, ghost, time;  // time: bits
  };
  // In the second case 9 x 0.1 x 200 x 0.4 comes out just below 72 and truncates to 71: the ghost
  // is 0x47 and the panel 255 - 71 = 184 (0xB8). With r2 = 15 the movie time ends at 0.45 + 1.5 +
  // 0.1 = 2.05, past the length of 1.0: a forward jump is not wrapped in the frame that makes it.
  const Case cases[] = {
      // Early (E = 1 - 0.6): b = 255 - r x 0.1 x 200 x E, ghost r3 x 0.1 x 200 x E.
      {0.1f, 0.5f, 3, 8, 3, 1, 0xFFE7E7FFu, 0x18181818u, 0x3F2075F6u},
      {0.1f, 0.5f, 9, 6, 9, 1, 0xFFB8B8FFu, 0x47474747u, 0x3F18793Eu},
      {0.1f, 0.5f, 3, 13, 3, 1, 0xFFE7E7FFu, 0x18181818u, 0x3F346DC6u},
      // Late (0.2): b = r / 3 x 1.3, t + r2 / 3 x 0.3 + 0.1, ghost r3 / 3 x 1.3.
      {1.0f / 3.0f, 0.1f, 270, 1, 270, 3, 0xFF7474FFu, 0x74747474u, 0x3F266666u},
      {1.0f / 3.0f, 0.1f, 270, 4, 270, 3, 0xFF7474FFu, 0x74747474u, 0x3F733334u},
      {1.0f / 3.0f, 0.1f, 270, 15, 270, 3, 0xFF7474FFu, 0x74747474u, 0x40033333u},
      // At the middle exactly (0.4 + 0.1) the late forms still hold, and s = 1 sparks nothing.
      {1.0f / 3.0f, 0.4f, 270, 1, 270, 1, 0xFF7474FFu, 0x74747474u, 0x3F266666u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.r2);
    cquads.clear();
    put_f32(kImgS8RandScale, k.scale);
    timers(0.35f, k.escape);
    rands({k.r, k.r2, 0, 0, 0, 0, k.r3, k.s});
    // Eight draws lead up to and include the spark's chance, so a ninth would mean that a spark
    // was begun.
    const size_t draws = fakes[crt::rand].count();
    stage8_panel_movie_update(&c, 0.1f);
    EXPECT_EQ(fakes[crt::rand].count() - draws, 8u) << "no spark";
    EXPECT_EQ(cquads, (std::vector<Quad>{panel(198, 139, k.colour), panel(196, 137, k.ghost, 1)}));
    EXPECT_EQ(f32_bits(RF32(kObj + so::kPanelMovieTime)), k.time);
  }
}

// State 1 plays record 5 once. With the limit at 3 it stays on frame 4, the last. With the limit
// at 4, running past the end stops both voices and sets off three cues, the rumble, three bursts
// and a reload of the layer atlas, while the panel picture is still drawn in that frame.
TEST_F(Stage8PanelTest, TheFailureMovieHoldsItsLastFrameOrFiresTheFinaleOnce) {
  put_u8(kObj + so::kState, 1);
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  timers(0.3f, 5.0f);
  stage8_panel_movie_update(&c, 0.1f);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(1), rec(5));
  EXPECT_EQ(attach.call(0).arg(2), 4u);
  const Quad shown{200, 141, 200, 100, 0x15, 0, 0, 200, 100, 255, 0, 0.0f};
  EXPECT_EQ(quads, std::vector<Quad>{shown});
  timers(0.9f, 5.0f);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(attach.count(), 1u) << "held at frame 4";
  EXPECT_EQ(quads.size(), 2u);
  EXPECT_TRUE(cues.empty());

  put_u32(scenes::kStageLevelLimit, 4);
  quads.clear();
  std::vector<std::vector<float>> burst_points;
  // The point is copied while the call is running, since the memory behind its address may hold
  // other values once the routine goes on.
  Fake toward(effects::particle_spawn_toward, [&burst_points](Ctx* t) {
    burst_points.push_back({RF32(t->r[3]), RF32(t->r[3] + 4), RF32(t->r[3] + 8)});
  });
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(quads, std::vector<Quad>{shown});
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueStage8Finale0, kCueStage8Finale1, kCueStage8Finale2}));
  const Fake& stop = fakes[sound::sound_stop];
  ASSERT_EQ(stop.count(), 2u);
  EXPECT_EQ(stop.call(0).arg(0), 0x66u);
  EXPECT_EQ(stop.call(1).arg(0), 0x67u);
  const Fake& rumble = fakes[video::rumble_pulse];
  ASSERT_EQ(rumble.count(), 1u);
  EXPECT_EQ(rumble.call(0).arg(0), 1u);
  EXPECT_EQ(farg(rumble.call(0), 0), 48.0f);
  EXPECT_EQ(farg(rumble.call(0), 1), 0.5f);
  // This flag makes the next stage8_layers_draw replace the atlas before it draws.
  EXPECT_EQ(R8(kObj + so::kReloadLayer), 1u);
  const Fake& cone = fakes[effects::particle_spawn_cone];
  ASSERT_EQ(cone.count(), 6u);
  // The six cones come in three pairs, kind 40 and then kind 4. Counts and speeds change from
  // burst to burst, while the cone limits 0.1 and 0.9 stay the same.
  const int32_t kinds[6] = {40, 4, 40, 4, 40, 4}, counts[6] = {8, 20, 12, 15, 8, 15};
  const float speeds[6] = {4, 4, 6, 7, 8, 32};
  for (uint32_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(int32_t(cone.call(n).arg(0)), kinds[n]);
    EXPECT_EQ(int32_t(cone.call(n).arg(4)), counts[n]);
    EXPECT_EQ(cone.call(n).arg(3), math::kImgCameraAimUp);
    EXPECT_EQ(farg(cone.call(n), 0), speeds[n]);
    EXPECT_EQ(farg(cone.call(n), 1), 0.1f);
    EXPECT_EQ(farg(cone.call(n), 2), 0.9f);
  }
  ASSERT_EQ(toward.count(), 3u);
  // x is the middle of the 640 wide view; y is 0.5, 0.25 and 0.75 of its 480 lines.
  EXPECT_EQ(burst_points,
            (std::vector<std::vector<float>>{{320, 240, 0.5f}, {320, 120, 0.5f}, {320, 360, 0.5f}}))
      << "each at its z of the flicker base by then";
  EXPECT_EQ(toward.call(2).arg(1), math::kImgCameraAimUp);
  EXPECT_EQ(toward.call(2).arg(2), 1u);
  // 1.0 + 0.1 at ten frames a time unit is frame 11, past the count of 5. Storing that number is
  // what keeps the finale from firing again: the next call finds a panel frame past the count and
  // does nothing more.
  EXPECT_EQ(RS32(kObj + so::kPanelFrame), 11);
  // Once fired, state 1 shows nothing more.
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(quads.size(), 1u);
  EXPECT_EQ(cues.size(), 3u);
}

// Frame 5 of 5 exactly: held, it shows the last frame; not held, it fires the finale, and a
// panel frame of 5 is already past the count, so it fires once.
TEST_F(Stage8PanelTest, TheFailureMovieAtItsCountExactly) {
  put_u8(kObj + so::kState, 1);
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  timers(0.4f, 5.0f);
  stage8_panel_movie_update(&c, 0.1f);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(2), 4u);
  EXPECT_TRUE(cues.empty());
  put_u32(scenes::kStageLevelLimit, 4);
  put_u32(kObj + so::kPanelFrame, uint32_t(-1));
  timers(0.4f, 5.0f);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(cues.size(), 3u) << "the finale";
  EXPECT_EQ(RS32(kObj + so::kPanelFrame), 5);
  EXPECT_EQ(attach.count(), 1u);
  stage8_panel_movie_update(&c, 0.0f);
  EXPECT_EQ(cues.size(), 3u) << "once";
}

// In the fade the panel's level follows the stage clock: 96 + 318 x (0.5 - 0.25) = 175.5, cut to
// 175 (0xAF). At 0.5 it is 96 (0x60), even with a fade base of 100. In state 4 a cleared stage
// keeps 96; after a failed one the panel has full brightness with the limit at 3 and is gone with
// the limit at 4, the setting that fires the finale.
TEST_F(Stage8PanelTest, ResultStatesFadeThePanelAndTheEndPictureFollowsTheOutcome) {
  put_u8(kObj + so::kState, 2);
  put_f32(kObj + so::kStageTimer, 0.25f);
  timers(0.95f, 5.0f);
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(RF32(kObj + so::kPanelMovieTime), 0.0f) << "frame 10 of 10: back to the start";
  EXPECT_EQ(cquads, std::vector<Quad>{panel(200, 141, 0xFFAFAFAFu)}) << "175 = 96 + 318 / 4";
  put_f32(kObj + so::kStageTimer, std::bit_cast<float>(0x3DBAC472u));
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(cquads.back(), panel(200, 141, 0xFFE2E2E2u)) << "96 + single(318 x 0.408805) = 226";
  put_u8(kObj + so::kState, 3);
  put_f32(kObj + so::kStageTimer, 0.5f);
  put_f32(kImgS8FadeBase, 100.0f);  // at the middle exactly the fade is over, whatever its base
  stage8_panel_movie_update(&c, 0.1f);
  EXPECT_EQ(cquads.back(), panel(200, 141, 0xFF606060u));
  struct Case {
    uint8_t escaped;
    uint32_t limit;
    std::vector<Quad> want;
  };
  const Case cases[] = {
      {3, 4, {panel(200, 141, 0xFF606060u)}}, {6, 3, {panel(200, 141, 0xFFFFFFFFu)}}, {6, 4, {}}};
  put_u8(kObj + so::kState, 4);
  for (const Case& k : cases) {
    cquads.clear();
    put_u8(kObj + so::kEscapedCount, k.escaped);
    put_u32(scenes::kStageLevelLimit, k.limit);
    stage8_panel_movie_update(&c, 0.1f);
    EXPECT_EQ(cquads, k.want) << int(k.escaped) << " " << k.limit;
  }
}

// ---- Update root ----

class Stage8RootTest : public Stage8Test {
 protected:
  void SetUp() override {
    Stage8Test::SetUp();
    // The stage's own routines are fakes here, so the sequence time and the escape clock do not
    // move during an update: the values a case writes are the ones the layers are chosen from.
    fakes.add({stage8_update_sequencer, stage8_runners_update, stage8_shot_test,
               stage8_hit_marks_draw, stage8_layers_draw, stage8_panel_movie_update,
               stage8_hud_draw, stage8_fill_results, draw2d::draw2d_flush,
               effects::particle_system_update, effects::stage_effects_draw,
               video::rumble_pattern_step, draw2d::overlay_list_draw});
    put_f32(kObj + so::kStageTimer, 30.0f);
    for (uint32_t p = 0; p < 2; ++p) put_u32(video::aim(p) + ar::kTrigger, 0);
  }
  std::vector<uint32_t> layer_args() {
    const FakeCall& k = fakes[stage8_layers_draw].calls().back();
    return {k.arg(0), k.arg(1), k.arg(2), k.arg(3)};
  }
};

TEST_F(Stage8RootTest, WithoutAnObjectTheStageIsOverAndNothingRuns) {
  put_u32(kStage8Object, 0);
  // Calls made while the fixture was set up would show in the list too, so it is emptied right
  // before the update.
  fake_call_order().clear();
  EXPECT_EQ(stage8_update(&c, 0.5f), 1u);
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(Stage8RootTest, EveryFrameRunsTheChainInOrder) {
  fake_call_order().clear();
  EXPECT_EQ(stage8_update(&c, 0.25f), 0u);
  // The order carries meaning. The sequencer comes before the runners, so a runner it releases is
  // already moved in the same frame, and the marks, the panel and the HUD come after the
  // particles.
  const std::vector<uint32_t> want = {
      stage8_layers_draw,    stage8_update_sequencer,         draw2d::draw2d_flush,
      stage8_runners_update, effects::particle_system_update, effects::stage_effects_draw,
      stage8_hit_marks_draw, stage8_panel_movie_update,       draw2d::draw2d_flush,
      stage8_hud_draw,       video::rumble_pattern_step,      draw2d::overlay_list_draw};
  EXPECT_EQ(fake_call_order(), want);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), 29.75f);
  const FakeCall& p = fakes[effects::particle_system_update].call(0);
  EXPECT_EQ(p.arg(0), 0u);
  EXPECT_EQ(farg(p, 0), 0.25f);
  EXPECT_EQ(fakes[effects::stage_effects_draw].call(0).arg(0), 0u);
  for (uint32_t a : {uint32_t(stage8_update_sequencer), uint32_t(stage8_runners_update),
                     uint32_t(stage8_hit_marks_draw), uint32_t(stage8_panel_movie_update),
                     uint32_t(video::rumble_pattern_step), uint32_t(draw2d::overlay_list_draw)})
    EXPECT_EQ(farg(fakes[a].call(0), 0), 0.25f) << std::hex << a;
  // A routine that finishes the stage this frame is seen by the answer.
  fakes[stage8_hud_draw].body([](Ctx*) { W8(kObj + so::kState, 4); });
  EXPECT_EQ(stage8_update(&c, 0.25f), 1u);
}

TEST_F(Stage8RootTest, TheTimeOutChoosesFailureOrSuccessAndClearsTheField) {
  struct Case {
    uint8_t escaped, state;
    float timer;
  };
  // Five escapes give state 2 with the stage clock at 0, from where it counts up. Six give state 1
  // with a countdown of 4; the panel movie is then rewound and its frame set to -1, so that the
  // failure movie starts from its beginning.
  for (const Case& k : {Case{5, 2, 0.0f}, Case{6, 1, 4.0f}}) {
    SCOPED_TRACE(int(k.escaped));
    Fake test(stage8_shot_test);
    put_u8(kObj + so::kState, 0);
    put_u8(kObj + so::kEscapedCount, k.escaped);
    put_f32(kObj + so::kStageTimer, 0.5f);  // equal to the step: time is up
    put_f32(kObj + so::kPanelMovieTime, 3.0f);
    put_u32(kObj + so::kPanelFrame, 7);
    live(2, 12.9f, 40.2f, 0.0f);
    live(9, 300.5f, 20.0f, 1.0f);
    live(kStage8Runners - 1, 500.0f, 60.0f, 1.0f);  // the last of the sixteen
    EXPECT_EQ(stage8_update(&c, 0.5f), 0u);
    EXPECT_EQ(R8(kObj + so::kState), k.state);
    EXPECT_EQ(RF32(kObj + so::kStageTimer), k.timer);
    EXPECT_EQ(RS32(kObj + so::kPanelFrame), k.state == 1 ? -1 : 7);
    EXPECT_EQ(RF32(kObj + so::kPanelMovieTime), k.state == 1 ? 0.0f : 3.0f);
    ASSERT_EQ(test.count(), 3u);
    // Each live runner is shot at its own truncated position by player 255, in table order. The
    // shot test is a fake here and removes nothing, so the number of calls is the number of live
    // runners.
    EXPECT_EQ(test.call(0).arg(0), 255u);
    EXPECT_EQ(test.call(0).arg(1), 12u);
    EXPECT_EQ(test.call(0).arg(2), 40u);
    EXPECT_EQ(test.call(1).arg(1), 300u);
    EXPECT_EQ(test.call(2).arg(1), 500u);
  }
}

TEST_F(Stage8RootTest, ShotsCountByThePlayerFlags) {
  struct Case {
    const char* name;
    uint8_t flags;
    uint32_t trigger0, trigger1;
    int32_t shots0, shots1;
    std::vector<uint32_t> shooters;
  };
  // Trigger 1 fires. With flag 4 the second player's shot is counted for player 0, but the shot
  // test still gets the real player number, which is also the number the overlay mark carries.
  const Case cases[] = {
      {"player 0 only", 1, 1, 1, 1, 0, {0}},
      {"each their own", 3, 1, 1, 1, 1, {0, 1}},
      {"shared: both count for player 0", 4, 1, 1, 2, 0, {0, 1}},
      {"player 1 only, player 0 fires", 2, 1, 0, 0, 0, {}},
      {"a held trigger fires nothing", 3, 2, 2, 0, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake test(stage8_shot_test);
    put_words(kObj + so::kShots, {0, 0});
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_words(video::aim(0), {100, 120, 0, k.trigger0});
    // A negative x is passed on with its sign: aiming off the left edge is still a shot.
    put_words(video::aim(1), {uint32_t(-5), 300, 0, k.trigger1});
    put_words(video::aim(2), {50, 60, 0, 1});  // past the two players: not a shooter
    stage8_update(&c, 0.25f);
    EXPECT_EQ(RS32(kObj + so::kShots), k.shots0);
    EXPECT_EQ(RS32(kObj + so::kShots + 4), k.shots1);
    ASSERT_EQ(test.count(), k.shooters.size());
    for (size_t n = 0; n < test.count(); ++n) {
      EXPECT_EQ(test.call(n).arg(0), k.shooters[n]);
      EXPECT_EQ(int32_t(test.call(n).arg(1)), k.shooters[n] == 0 ? 100 : -5);
    }
  }
}

TEST_F(Stage8RootTest, LayersFollowTheStateAndTheEndStatesMarkThePlayOver) {
  put_f32(kImgS8Late, 2.0f);
  struct Case {
    const char* name;
    uint8_t state, escaped;
    float timer, seq, escape_time;
    std::vector<uint32_t> layers;
    uint32_t answer;
  };
  // States: 0 play, 1 countdown after a failure, 2 fade after a success, 3 ending, 4 finished. The
  // stage clock is stepped before the layers are chosen, down in 0 and 1 and up in 2, so the dark
  // fade has 96 + 318 x 0.25 = 175. The countdown flickers while more than 2 remains and the
  // ending glows past 1.5; at exactly 2 or 1.5 they do not.
  const Case cases[] = {
      {"play, after an escape", 0, 0, 30, 0, 0.5f, {192, 1, 255, 0}, 0},
      {"play, quiet", 0, 0, 30, 0, 1.0f, {255, 0, 255, 0}, 0},
      {"countdown, early", 1, 6, 4, 0, 5, {255, 1, 255, 0}, 0},
      {"countdown, later", 1, 6, 1, 0, 5, {255, 0, 255, 0}, 0},
      {"countdown, Late in exactly", 1, 6, 2.25f, 0, 5, {255, 0, 255, 0}, 0},
      {"success fade, dark", 2, 0, 0, 0, 5, {175, 0, 255, 0}, 0},
      {"success fade, over", 2, 0, 0.25f, 0, 5, {96, 0, 255, 0}, 0},
      // 96 + single(318 x (0.5 - 0.2955975)) is 161.0; unrounded it is just below.
      {"success fade, rounded", 2, 0, std::bit_cast<float>(0x3D3AC470u), 0, 5, {161, 0, 255, 0}, 0},
      {"ending, early", 3, 0, 0, 1.5f, 5, {96, 0, 255, 0}, 0},
      {"ending, glowing", 3, 0, 0, 1.75f, 5, {96, 0, 255, 1}, 0},
      {"finished, cleared", 4, 3, 0, 0, 5, {96, 0, 255, 0}, 1},
      {"finished, failed", 4, 6, 0, 0, 5, {255, 0, 255, 0}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Cleared for each case, so a 1 afterwards was written by this update; during play it stays 0.
    put_u8(flow::kLoopFrameFlag, 0);
    put_u8(kObj + so::kState, k.state);
    put_u8(kObj + so::kEscapedCount, k.escaped);
    put_f32(kObj + so::kStageTimer, k.timer);
    put_f32(kObj + so::kSequenceTimer, k.seq);
    put_f32(kObj + so::kEscapeTime, k.escape_time);
    EXPECT_EQ(stage8_update(&c, 0.25f), k.answer);
    EXPECT_EQ(layer_args(), k.layers);
    EXPECT_EQ(R8(flow::kLoopFrameFlag), k.state == 0 ? 0u : 1u);
  }
  // The fade reaching the middle exactly is over, whatever its base.
  put_f32(kImgS8FadeBase, 40.0f);
  put_u8(kObj + so::kState, 2);
  put_f32(kObj + so::kStageTimer, 0.25f);
  stage8_update(&c, 0.25f);
  EXPECT_EQ(layer_args(), (std::vector<uint32_t>{96, 0, 255, 0}));
}

TEST_F(Stage8RootTest, TheCountdownEndsInTheResults) {
  put_u8(kObj + so::kState, 1);
  // The clock goes to 0.25, to 0 and then to -0.25. That third step sets it back to 0, fills the
  // results and enters state 4, after which an update does no more than answer 1.
  put_f32(kObj + so::kStageTimer, 0.5f);
  EXPECT_EQ(stage8_update(&c, 0.25f), 0u);
  EXPECT_EQ(fakes[stage8_fill_results].count(), 0u);
  EXPECT_EQ(stage8_update(&c, 0.25f), 0u) << "exactly 0 is not below 0";
  EXPECT_EQ(stage8_update(&c, 0.25f), 1u);
  EXPECT_EQ(R8(kObj + so::kState), 4u);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), 0.0f);
  EXPECT_EQ(fakes[stage8_fill_results].count(), 1u);
  EXPECT_EQ(stage8_update(&c, 0.25f), 1u);
  EXPECT_EQ(fakes[stage8_fill_results].count(), 1u) << "once";
}

// ---- Results ----

class Stage8ResultsTest : public Stage8Test {
 protected:
  void SetUp() override {
    Stage8Test::SetUp();
    const std::pair<uint32_t, const char*> labels[] = {
        {kStage8LabelHits, "HITS"},      {kStage8LabelAccuracy, "ACCURACY"},
        {kStage8LabelClear, "CLEAR"},    {kStage8LabelPerfect, "PERFECT"},
        {kStage8LabelRemaining, "LEFT"}, {kStage8LabelTotal, "TOTAL"}};
    for (auto [a, text] : labels) put_str(a, text);
    fakes.add({stage_setup_object_load});
    put_u32(kObj + so::kEscapeVoice, 0x66);
  }
  void counters(std::initializer_list<uint32_t> points, std::initializer_list<uint32_t> shots,
                std::initializer_list<uint32_t> hits) {
    put_words(kObj + so::kPoints, points);
    put_words(kObj + so::kShots, shots);
    put_words(kObj + so::kHits, hits);
  }
  static std::vector<std::string> labels(uint32_t n) {
    std::vector<std::string> out;
    for (uint32_t r = 0; r < n; ++r) out.push_back(get_str(setup_row(r)));
    return out;
  }
};

TEST_F(Stage8ResultsTest, BonusRowsFollowTheEscapes) {
  struct Case {
    uint8_t escaped;
    std::vector<std::string> rows;
    int32_t bonus;  // added to both players after the accuracy bonus
  };
  // The bonus is 10000 for clearing plus either 25000 for no escape or 1000 for each escape short
  // of six: three escapes give 10000 + 3000 = 13000. From six on both bonus rows drop out, which
  // leaves four rows instead of six. An empty row stands before the total in each case.
  const Case cases[] = {
      {0, {"HITS", "ACCURACY", "CLEAR", "PERFECT", "", "TOTAL"}, 35000},
      {3, {"HITS", "ACCURACY", "CLEAR", "LEFT", "", "TOTAL"}, 13000},
      {5, {"HITS", "ACCURACY", "CLEAR", "LEFT", "", "TOTAL"}, 11000},
      {6, {"HITS", "ACCURACY", "", "TOTAL"}, 0},
      {9, {"HITS", "ACCURACY", "", "TOTAL"}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.escaped));
    // The pattern 0xEE makes a row that was neither written nor cleared stand out.
    put_bytes(kStageSetupRecord, std::vector<uint8_t>(kStageSetupRecordSize, 0xEE));
    // Player 0: 1010 x 0.4 = 404, down to 400. Player 1 never fired: no bonus.
    counters({1010, 750}, {10, 0}, {4, 3});
    put_u8(kObj + so::kEscapedCount, k.escaped);
    stage8_fill_results(&c);
    const uint32_t n = uint32_t(k.rows.size());
    EXPECT_EQ(R8(kResultRowCount), n);
    EXPECT_EQ(labels(n), k.rows);
    EXPECT_EQ(get_bytes(setup_row(n), (8 - n) * row::kSize),
              std::vector<uint8_t>((8 - n) * row::kSize, 0))
        << "the rest cleared";
    EXPECT_EQ(row_at(0, row::kUnitPoints), 250);
    // The row copies the points counter and does not work out 4 x 250: 1010 is shown. The accuracy
    // bonus starts from the same counter, times hits over shots, cut down to whole hundreds.
    EXPECT_EQ(row_at(0, row::kP0Points), 1010);
    EXPECT_EQ(row_at(0, row::kP0Count), 4);
    EXPECT_EQ(row_at(0, row::kP1Points), 750);
    EXPECT_EQ(row_at(0, row::kP1Count), 3);
    EXPECT_EQ(row_at(1, row::kP0Points), 400);
    // Zero shots give a bonus of 0, even with three hits counted.
    EXPECT_EQ(row_at(1, row::kP1Points), 0);
    EXPECT_EQ(RS32(kObj + so::kPoints), 1410 + k.bonus);
    EXPECT_EQ(RS32(kObj + so::kPoints + 4), 750 + k.bonus);
    EXPECT_EQ(row_at(n - 1, row::kP0Points), 1410 + k.bonus);
    EXPECT_EQ(row_at(n - 1, row::kP1Points), 750 + k.bonus);
    if (k.escaped > 0 && k.escaped < 6) {
      EXPECT_EQ(row_at(3, row::kUnitPoints), 1000);
      EXPECT_EQ(row_at(3, row::kP0Count), 6 - k.escaped);
      EXPECT_EQ(row_at(3, row::kP1Points), (6 - k.escaped) * 1000);
    }
    if (k.escaped == 0) {
      EXPECT_EQ(row_at(3, row::kP1Points), 25000);
    }
  }
  const Fake& load = fakes[stage_setup_object_load];
  EXPECT_EQ(load.count(), 5u);
  EXPECT_EQ(load.call(0).arg(0), 1u);
  EXPECT_EQ(load.call(0).arg(1), 2u);
  EXPECT_EQ(load.call(0).arg(2), 0u);
  EXPECT_EQ(fakes[sound::sound_stop].call(0).arg(0), 0x66u);
}

TEST_F(Stage8ResultsTest, AccuracyIsCappedAndTheSharedModePaysPlayerZero) {
  put_u8(kObj + so::kEscapedCount, 6);
  // One shot can take several runners, so hits may exceed shots; 3 / 2 is capped at 1 and player 0
  // gets the full 1000. Player 1 gets 2000 x 1 / 2 = 1000.
  counters({1000, 2000}, {2, 2}, {3, 1});
  stage8_fill_results(&c);
  EXPECT_EQ(row_at(1, row::kP0Points), 1000) << "more hits than shots: ratio 1";
  EXPECT_EQ(row_at(1, row::kP1Points), 1000);
  put_u8(kObj + so::kPlayerFlags, 4);
  counters({990, 2000}, {3, 2}, {1, 1});
  stage8_fill_results(&c);
  EXPECT_EQ(row_at(1, row::kP0Points), 300) << "990 / 3 = 330, down to 300";
  // In shared mode player 1 is left out of the bonus: no accuracy points, and the counter keeps
  // its 2000.
  EXPECT_EQ(row_at(1, row::kP1Points), 0);
  EXPECT_EQ(RS32(kObj + so::kPoints + 4), 2000);
  const FakeCall& k = fakes[stage_setup_object_load].calls().back();
  EXPECT_EQ(k.arg(0), 4u);
  EXPECT_EQ(k.arg(1), 0u);
}

// ---- Create and destroy ----

class Stage8LifeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    // Both loaders share one counter but start from different bases, so a handle tells its loader
    // and its place in the order: 0x41 and 0x42 for the first two loads, then 0x63 and 0x64 for
    // the two movie textures.
    fakes[draw2d::texture_load].body([this](Ctx* t) {
      t->r[3] = 0x40 + uint32_t(++loads);
      loaded.push_back(t->r[3]);
    });
    fakes[draw2d::texture_load_alt].body([this](Ctx* t) {
      t->r[3] = 0x60 + uint32_t(++loads);
      loaded.push_back(t->r[3]);
      alt_rows.push_back(t->r[5]);
    });
    fakes[sys::build_resource_path].body([this](Ctx* t) {
      // The record's index is worked out from the address passed in and the pointer in
      // kStage8Object. Create must therefore have stored that pointer before it opens its records.
      const uint32_t i = (t->r[4] - R32(kStage8Object) - so::kRecords) / so::kRecordSize;
      opened.push_back({t->r[3], i});
      EXPECT_EQ(t->r[5], 3u);
      // Records 1 and 4 supply the heights of the two movie textures: 100 is raised to 128 rows,
      // while 64 is a power of two already and stays.
      clip_set(t->r[4], 8, 200, uint16_t(i == 1 ? 100 : i == 4 ? 64 : 30), 10.0f);
      // Record 3 stays closed, so destroy has a record that it must skip.
      put_u32(t->r[4] + md::kOpen, i == 3 ? 0 : 1);
      t->r[3] = 1;
    });
    fakes[draw2d::texture_release].body([this](Ctx* t) { released.push_back(t->r[3]); });
    fakes[sys::object_call_hook].body([this](Ctx* t) { closed.push_back((t->r[3] - kObj) / 1); });
    fakes.add({sys::texture_attach_movie_checked, sys::wait_idle_frames, sound::sound_play_cue,
               draw2d::overlay_list_clear, draw2d::overlay_list_set_float, play::player_add_score});
    // Path 0 ends after three points, path 1 runs all twelve, the others have one point.
    put_floats(point(0, 0), {0, 0});
    // A path ends at the point before a (0, 0), or at its twelfth point. Path 0 begins at (0, 0)
    // itself, so the first point must not be taken for the end.
    put_floats(point(0, 1), {30, 40});
    put_floats(point(0, 2), {30, 100, 0, 0, 99});  // the end: its length becomes 0
    put_floats(point(0, 3), {0, 0, 0, 0, 77});
    for (uint32_t k = 0; k < 12; ++k) put_floats(point(1, k), {float(10 + 5 * k), 200});
    for (uint32_t p = 2; p < 6; ++p) put_floats(point(p, 0), {50, 50});
    put_floats(point(5, 0), {50.1f, 51.1f});  // squares that round in single
    put_floats(point(5, 1), {0, 90});         // only x at 0: not the end
    players(1, 1, 0);
  }
  // Sets the two player states and the partner byte, from which create works out the player flags:
  // 1, 1 and 0 give flags of 3.
  void players(uint32_t s0, uint32_t s1, uint8_t shared) {
    put_u32(play::player(0) + pr::kState, s0);
    put_u32(play::player(1) + pr::kState, s1);
    put_u8(play::player(0) + pr::kPartnerMode, shared);
  }
  // The first block is handed out at kObj, so the address helpers at the top work for the created
  // object too.
  GuestHeap heap{kObj, 32};
  Fakes fakes;
  int loads = 0;
  std::vector<uint32_t> loaded, released, closed, alt_rows;
  std::vector<std::pair<uint32_t, uint32_t>> opened;
};

TEST_F(Stage8LifeTest, CreateBuildsTheObjectThePathsAndTheRecords) {
  put_u32(scenes::kStageLevelLimit, 2);
  put_u8(scenes::kStageRunning, 255);
  // Past the six paths: a seventh's first point and total, which create leaves alone.
  put_f32(point(kStage8Paths, 0) + pt::kLength, 9.0f);
  put_f32(kStage8PathLengths + 4 * kStage8Paths, 9.0f);
  stage8_create(&c);
  ASSERT_EQ(R32(kStage8Object), kObj);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, so::kSize);
  EXPECT_EQ(heap.allocs[0].category, 5u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  const Fake& load = fakes[draw2d::texture_load];
  ASSERT_EQ(load.count(), 2u);
  EXPECT_EQ(load.call(0).arg(0), kStage8NameLayer);
  EXPECT_EQ(std::vector<uint32_t>(load.call(0).r + 4, load.call(0).r + 7),
            (std::vector<uint32_t>{2, 0, 1}));
  EXPECT_EQ(load.call(1).arg(0), kStage8NameSprite);
  EXPECT_EQ(std::vector<uint32_t>(load.call(1).r + 4, load.call(1).r + 7),
            (std::vector<uint32_t>{3, 0, uint32_t(-1)}));
  EXPECT_EQ(R32(kObj + so::kLayerTexture), 0x41u);
  EXPECT_EQ(R32(kObj + so::kSpriteTexture), 0x42u);
  EXPECT_EQ(R32(kObj + so::kMovieTexture), 0x63u);
  EXPECT_EQ(R32(kObj + so::kPanelTexture), 0x64u);
  EXPECT_EQ(R32(kObj + so::kExtraTexture), 0u) << "cleared";
  EXPECT_EQ(RS32(kObj + so::kPanelFrame), -1);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), 60.0f);
  EXPECT_EQ(RF32(kObj + so::kEscapeTime), 5.0f);
  // A new stage begins in the spawning phase, so the sequencer's first clip is record 2, the one
  // attached during create.
  EXPECT_EQ(R8(kObj + so::kSequencePhase), 2u);
  EXPECT_EQ(R8(kObj + so::kState), 0u);
  EXPECT_EQ(R8(kObj + so::kPlayerFlags), 3u);
  for (uint32_t i = 0; i < kStage8Runners; ++i) EXPECT_EQ(RF32(runner(i) + ru::kTime), -1.0f);
  EXPECT_EQ(R32(mark(0) + mk::kY), 0u) << "the marks after the runners stay clear";
  EXPECT_EQ(opened, (std::vector<std::pair<uint32_t, uint32_t>>{{kStage8NameRecord1, 1},
                                                                {kStage8NameRecord0, 0},
                                                                {kStage8NameRecord2, 2},
                                                                {kStage8NameRecord3, 3},
                                                                {kStage8NameRecord4, 4},
                                                                {kStage8NameRecord5, 5}}));
  EXPECT_EQ(fakes[draw2d::texture_load_alt].call(0).arg(0), kStage8NameMovie);
  EXPECT_EQ(fakes[draw2d::texture_load_alt].call(0).arg(1), rec(1));
  // The texture that the sequencer later attaches records 0 to 3 to is made from record 1; the
  // panel's is made from record 4.
  EXPECT_EQ(fakes[draw2d::texture_load_alt].call(1).arg(1), rec(4));
  EXPECT_EQ(alt_rows, (std::vector<uint32_t>{128, 64})) << "powers of two over the heights";
  const FakeCall& attach = fakes[sys::texture_attach_movie_checked].call(0);
  EXPECT_EQ(attach.arg(0), 0x63u);
  EXPECT_EQ(attach.arg(1), rec(2));
  EXPECT_EQ(attach.arg(2), 0u);
  EXPECT_EQ(fakes[sys::wait_idle_frames].count(), 5u);
  EXPECT_EQ(fakes[sound::sound_play_cue].call(0).arg(1), kCueStage8Start);
  const FakeCall& style = fakes[draw2d::overlay_list_set_float].call(0);
  EXPECT_EQ(style.arg(0), 20u);
  EXPECT_EQ(farg(style, 0), 0.0f);
  // The paths: directions and lengths, the end points' lengths 0.
  EXPECT_EQ(std::vector<float>({RF32(point(0, 0) + pt::kDirX), RF32(point(0, 0) + pt::kDirY),
                                RF32(point(0, 0) + pt::kLength)}),
            (std::vector<float>{0.6f, 0.8f, 50.0f}));
  EXPECT_EQ(RF32(point(0, 1) + pt::kLength), 60.0f);
  EXPECT_EQ(RF32(point(0, 2) + pt::kLength), 0.0f);
  EXPECT_EQ(RF32(point(0, 3) + pt::kLength), 77.0f) << "beyond the end: untouched";
  // The total of path 0 is 50 + 60. Path 1 has eleven segments of 5, and a path of a single point
  // has a total of 0.
  EXPECT_EQ(RF32(kStage8PathLengths), 110.0f);
  EXPECT_EQ(RF32(kStage8PathLengths + 4), 55.0f);
  EXPECT_EQ(RF32(point(1, 10) + pt::kLength), 5.0f);
  EXPECT_EQ(RF32(point(1, 11) + pt::kLength), 0.0f);
  EXPECT_EQ(RF32(kStage8PathLengths + 8), 0.0f);
  EXPECT_EQ(RF32(point(2, 0) + pt::kLength), 0.0f);
  // (-50.1, 38.9): each square rounded to single before the sum, the length s / sqrt(s).
  EXPECT_EQ(f32_bits(RF32(point(5, 0) + pt::kLength)), 0x427DB726u);
  EXPECT_EQ(f32_bits(RF32(point(5, 0) + pt::kDirX)), 0xBF4A345Au);
  EXPECT_EQ(f32_bits(RF32(kStage8PathLengths + 20)), 0x427DB726u);
  EXPECT_EQ(RF32(point(kStage8Paths, 0) + pt::kLength), 9.0f);
  EXPECT_EQ(RF32(kStage8PathLengths + 4 * kStage8Paths), 9.0f);

  // A second create while the object exists only raises the flag.
  put_u8(scenes::kStageRunning, 255);
  stage8_create(&c);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  // After a destroy the next create keeps the prepared paths.
  stage8_destroy(&c);
  // If the paths were prepared again, the moved point would give the first segment a length of
  // 100; the 50 checked below shows that the second preparation is skipped.
  put_floats(point(0, 1), {60, 80});
  put_u32(scenes::kStageLevelLimit, 4);
  opened.clear();
  stage8_create(&c);
  EXPECT_EQ(RF32(kStage8PathLengths), 110.0f);
  EXPECT_EQ(RF32(point(0, 0) + pt::kLength), 50.0f);
  EXPECT_EQ(opened.back().first, kStage8NameRecord5Finale);
}

// When the allocation fails, create still raises the running flag, so a caller that waits for it
// can go on, and the routines called here return without touching an object. Update answers 1,
// stage over, and destroy lowers the flag without paying or freeing.
TEST_F(Stage8LifeTest, CreateWithoutRoomOnlyRaisesTheFlagAndEveryRoutineIdles) {
  heap.fail = true;
  put_u8(scenes::kStageRunning, 255);
  stage8_create(&c);
  EXPECT_EQ(R32(kStage8Object), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  EXPECT_EQ(fakes[draw2d::texture_load].count(), 0u);
  EXPECT_EQ(stage8_update(&c, 0.5f), 1u);
  EXPECT_EQ(stage8_shot_test(&c, 0, 10, 10), 0u);
  stage8_runners_update(&c, 0.5f);
  stage8_hud_draw(&c);
  stage8_destroy(&c);
  EXPECT_EQ(R8(scenes::kStageRunning), 0u);
  EXPECT_EQ(fakes[play::player_add_score].count(), 0u);
  EXPECT_TRUE(heap.frees.empty());
}

// Payment follows the flags: 1 and 4 pay player 0 alone, 2 pays player 1 alone, and 3 pays each
// their own 1200 and 800. In shared mode the points are counted for player 0, so the second
// counter is not paid.
TEST_F(Stage8LifeTest, DestroyPaysByTheFlagsAndGivesEverythingBack) {
  struct Case {
    uint8_t flags;
    std::vector<std::pair<uint32_t, int32_t>> paid;
  };
  const Case cases[] = {
      {1, {{0, 1200}}}, {2, {{1, 800}}}, {3, {{0, 1200}, {1, 800}}}, {4, {{0, 1200}}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.flags));
    Fake score(play::player_add_score);
    released.clear();
    closed.clear();
    stage8_create(&c);
    const uint32_t obj = R32(kStage8Object);
    put_u8(obj + so::kPlayerFlags, k.flags);
    put_words(obj + so::kPoints, {1200, 800});
    put_u32(obj + so::kExtraTexture, 0x99);
    stage8_destroy(&c);
    std::vector<Payment> want;
    for (auto [p, points] : k.paid) want.push_back({p, points});
    EXPECT_EQ(payments(score), want);
    // The handles are read from the object after destroy, which works because the freed block
    // keeps its words here.
    EXPECT_EQ(released, (std::vector<uint32_t>{
                            R32(obj + so::kLayerTexture), R32(obj + so::kSpriteTexture),
                            R32(obj + so::kMovieTexture), R32(obj + so::kPanelTexture), 0x99}));
    const uint32_t size = so::kRecordSize;
    const uint32_t r0 = so::kRecords;
    // The offsets show the closing order 1, 0, 2, 4, 5, the same order in which create opens the
    // records.
    EXPECT_EQ(closed, (std::vector<uint32_t>{obj - kObj + r0 + size, obj - kObj + r0,
                                             obj - kObj + r0 + 2 * size, obj - kObj + r0 + 4 * size,
                                             obj - kObj + r0 + 5 * size}))
        << "record 3 was not open";
    EXPECT_FALSE(heap.live(obj));
    EXPECT_EQ(heap.frees.back().category, 5u);
    EXPECT_EQ(R32(kStage8Object), 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 0u);
    // Create set this value to 20; destroy puts it back to 0, so the stage's setting does not
    // outlast it.
    const FakeCall& style = fakes[draw2d::overlay_list_set_float].calls().back();
    EXPECT_EQ(style.arg(0), 0u);
  }
}

// ---- Protocol: two stages through the stage table on the virtual clock ----

constexpr uint32_t kStageIndex = 8;

// Fixture for whole stages: the real stage routines run as jobs on the virtual clock, and the
// fakes stand at the drawing, sound, resource and scoring services. Textures, records and heap
// blocks are listed as they come and go, so a leak or a double release shows at the end.
class Stage8ProtocolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    // A ten-second stage; runners take about three seconds down their path.
    put_f32(kImgS8StageTime, 10.0f);
    put_f32(kImgS8WaveBase, 3.0f);
    // With the usual late time of 10 a ten-second stage would count as late from its first frame
    // on, and the spawning phase would not be repeated.
    put_f32(kImgS8Late, 2.0f);
    put_f32(kImgS8Countdown, 2.0f);
    put_u32(boot::kBusClockWord, 243'000'000);
    // Six straight paths down the screen, 300 long, 80 apart; create prepares them.
    for (uint32_t p = 0; p < kStage8Paths; ++p) {
      put_floats(point(p, 0), {100.0f + 80.0f * float(p), 100});
      put_floats(point(p, 1), {100.0f + 80.0f * float(p), 400});
    }
    for (uint32_t p = 0; p < 2; ++p) put_u32(play::player(p) + pr::kState, 1);
    // The first three words of the stage's table record are its create, update and destroy
    // routines; the jobs fetch them from there.
    put_words(record(), {stage8_create, stage8_update, stage8_destroy});
    const std::pair<uint32_t, const char*> labels[] = {
        {kStage8LabelHits, "HITS"},      {kStage8LabelAccuracy, "ACCURACY"},
        {kStage8LabelClear, "CLEAR"},    {kStage8LabelPerfect, "PERFECT"},
        {kStage8LabelRemaining, "LEFT"}, {kStage8LabelTotal, "TOTAL"}};
    for (auto [a, text] : labels) put_str(a, text);
    fakes.add({draw2d::draw2d_flush,
               draw2d::screen_quad_add,
               draw2d::overlay2d_draw,
               draw2d::texture_width,
               draw2d::texture_height,
               draw2d::texture_handle_clear,
               draw2d::overlay_list_add,
               draw2d::overlay_list_draw,
               draw2d::overlay_list_clear,
               draw2d::overlay_list_set_float,
               sound::sound_stop,
               effects::particle_system_update,
               effects::stage_effects_draw,
               effects::particle_spawn_cone,
               effects::particle_spawn_cone_default,
               effects::particle_spawn_toward,
               video::rumble_pulse,
               video::rumble_pattern_step,
               sys::resource_forward_op,
               text::screen_printf,
               text::screen_printf_b,
               play::player_add_score});
    record_quads(fakes, quads, cquads);
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      // The handle is a single bit and so not 0, which matters because a sequence voice of 0
      // counts as none held.
      t->r[3] = 1u << (cues.size() % 16);
    });
    fakes[draw2d::texture_load].body([this](Ctx* t) {
      load_names.push_back(t->r[3]);
      // Each handle is given out once, so the sorted lists can be compared at the end to show that
      // each was released exactly once.
      t->r[3] = ++last_texture;
      loaded.push_back(t->r[3]);
    });
    fakes[draw2d::texture_load_alt].body([this](Ctx* t) {
      t->r[3] = ++last_texture;
      loaded.push_back(t->r[3]);
    });
    fakes[draw2d::texture_release].body([this](Ctx* t) { released.push_back(t->r[3]); });
    // The clips: 0 and 1 the quiet phases, 2 the spawning (two time units), 3 the ending's
    // second part, 4 the panel movie, 5 the failure movie.
    fakes[sys::build_resource_path].body([](Ctx* t) {
      const uint32_t i = (t->r[4] - R32(kStage8Object) - so::kRecords) / so::kRecordSize;
      struct Clip {
        int32_t frames;
        float rate;
      };
      constexpr Clip kClips[6] = {{4, 1.0f}, {4, 1.0f},   {4, 2.0f},
                                  {2, 1.0f}, {10, 10.0f}, {5, 4.0f}};
      clip_set(t->r[4], kClips[i].frames, 200, 100, kClips[i].rate);
      put_f32(t->r[4] + md::kFrameTime, 1.0f / kClips[i].rate);
      put_u32(t->r[4] + md::kOpen, 1);
      t->r[3] = 1;
    });
    fakes[sys::object_call_hook].body([this](Ctx* t) {
      closed.push_back(t->r[3]);
      // Clearing the open word marks the record as closed, so a routine that closes just the open
      // records does not come back to it.
      put_u32(t->r[3] + md::kOpen, 0);
    });
    fakes[sys::texture_attach_movie_checked].body([this](Ctx* t) {
      attached.push_back({t->r[4], t->r[5]});
    });
    loads_take_time(fakes);
  }
  static uint32_t record() { return stage_table_record(kStageIndex); }
  uint32_t frame(float dt) {
    const uint32_t r = play_frame(&c, kStageIndex, dt);
    return r;
  }
  // Counts the shot along with placing it; fired is later compared with the object's shot counters
  // to show that no trigger was lost or counted twice.
  void shoot(uint32_t p, int32_t x, int32_t y) {
    shoot_at(p, x, y);
    ++fired[p];
  }
  // The word is the offset of the routine's address within the stage's table record.
  uint32_t start_job(uint32_t tag, uint32_t word) {
    return sys::job_start(&c, tag, R32(record() + word));
  }
  void run_create() {
    ASSERT_NE(start_job(scenes::kJobTagStageCreate, scenes::stage_record::kCreateRoutine), 0u);
    int waited = 0;
    // The flag reaches 1 after the loading waits. Five of them make 250 ms, about 16 sleeps of 16
    // ms, so more than 10 proves that they took place; the cap of 100 ends the test if the job
    // hangs.
    while (RS8(scenes::kStageRunning) != 1) {
      sleep_ms(&c, 16);
      ASSERT_LT(++waited, 100);
    }
    EXPECT_GT(waited, 10) << "five loading waits of 50 ms";
  }
  // Plays frames until the update root answers 1; the states seen after each frame, without
  // repeats, and the number of frames that ended in each.
  void play_out(float dt, bool shooting) {
    states.clear();
    frames_in.assign(5, 0);
    // 400 frames bound the loop, which is 200 seconds at a step of 0.5. The state is read after
    // the frame, so the frame that leaves a state is counted for the next one.
    for (int n = 0; n < 400; ++n) {
      if (shooting) aim_at_runners(n);
      const uint32_t done = frame(dt);
      const uint8_t s = R8(R32(kStage8Object) + so::kState);
      if (states.empty() || states.back() != s) states.push_back(s);
      if (s < 5) ++frames_in[s];
      if (done != 0) return;
    }
    FAIL() << "the stage never ended";
  }
  // Each player aims at a different live runner; player 1 also misses once, on frame 3.
  void aim_at_runners(int n) {
    const uint32_t obj = R32(kStage8Object);
    if (R8(obj + so::kState) != 0) return;
    std::vector<uint32_t> targets;
    for (uint32_t i = 0; i < kStage8Runners; ++i) {
      const uint32_t r = obj + so::kRunners + i * ru::kSize;
      if (RF32(r + ru::kTime) >= 0.0f) targets.push_back(r);
    }
    // Player p takes the p-th live runner, so with one runner left player 1 holds fire. The
    // planned miss at (620, 20) lies outside the paths, which cover x 100 to 500 and y 100 to 400.
    for (uint32_t p = 0; p < 2; ++p) {
      if (p == 1 && n == 3)
        shoot(1, 620, 20);
      else if (p < targets.size())
        shoot(p, int32_t(RF32(targets[p] + ru::kX)), int32_t(RF32(targets[p] + ru::kY)));
    }
  }
  // The destroy job, while the results display steps as the play scene would.
  void run_destroy(float dt) { ASSERT_TRUE(finish_stage(&c, kStageIndex, dt)); }
  size_t count_cue(uint32_t name) const {
    return size_t(std::count(cues.begin(), cues.end(), name));
  }
  // State expected after a destroy: no object, no results display, and nothing on the heap but job
  // stacks. The texture lists run on over both stages and are compared without regard to order;
  // the record list is compared in order, so it has to be emptied between stages.
  void expect_all_given_back(uint32_t obj) {
    EXPECT_EQ(R32(kStage8Object), 0u);
    EXPECT_EQ(R32(stages::kResultsDisplay), 0u);
    EXPECT_FALSE(heap.live(obj));
    expect_only_job_stacks_live(heap);
    EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
    std::vector<uint32_t> want;
    for (uint32_t i : {1u, 0u, 2u, 3u, 4u, 5u}) want.push_back(stage8_record(obj, i));
    EXPECT_EQ(closed, want) << "every record closed";
  }
  GuestHeap heap{0x81000000u, 32};
  Fakes fakes;
  std::vector<Quad> quads, cquads;
  std::vector<uint32_t> cues, loaded, released, load_names, closed;
  std::vector<std::pair<uint32_t, uint32_t>> attached;
  std::vector<uint8_t> states;
  std::vector<int> frames_in;
  int fired[2] = {0, 0};
  uint32_t last_texture = 0x100;
};

// Plays the stage twice on the same fixture, so that anything the first run leaves behind would
// upset the second. A cleared stage goes through the states 0, 2, 3, 4; a failed one goes from 0
// to 1 and straight to 4.
TEST_F(Stage8ProtocolTest, AClearedStageAndAFailedOneWalkEveryStateAndGiveEverythingBack) {
  const float dt = 0.5f;
  // ---- First stage: the players shoot every runner; the stage is cleared.
  run_create();
  const uint32_t obj = R32(kStage8Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.category_of(obj), 5u);
  EXPECT_EQ(RF32(kStage8PathLengths + 20), 300.0f) << "paths prepared";
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage8Start});
  play_out(dt, true);
  EXPECT_EQ(states, (std::vector<uint8_t>{0, 2, 3, 4}));
  // Ten seconds are twenty steps of 0.5. The twentieth leaves state 0 and is counted for state 2,
  // so 19 remain.
  EXPECT_EQ(frames_in[0], 19) << "ten seconds of half-second frames, the last one ends play";
  EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
  EXPECT_EQ(R8(obj + so::kEscapedCount), 0u) << "every runner was shot";
  const int32_t hits0 = RS32(obj + so::kHits), hits1 = RS32(obj + so::kHits + 4);
  EXPECT_GT(hits0, 0);
  EXPECT_GT(hits1, 0);
  EXPECT_EQ(RS32(obj + so::kShots), fired[0]);
  EXPECT_EQ(RS32(obj + so::kShots + 4), fired[1]);
  // Every runner was hit: by a player, or by the clean-up at the time-out (which scores nothing).
  EXPECT_EQ(count_cue(kCueStage8Hit), count_cue(kCueStage8Spawn));
  EXPECT_GE(count_cue(kCueStage8Hit), size_t(hits0 + hits1));
  // One shot can take several runners, so hits can outnumber shots; fewer hits than shots would
  // mean that a shot went wide.
  EXPECT_GE(hits0, fired[0]) << "player 0 never misses";
  EXPECT_EQ(count_cue(kCueStage8Escape), 1u) << "only the ending's";
  EXPECT_NE(std::find(attached.begin(), attached.end(),
                      std::pair<uint32_t, uint32_t>{stage8_record(obj, 3), 1}),
            attached.end())
      << "the ending reached its last frame";
  // The result rows.
  EXPECT_EQ(R8(kResultRowCount), 6u);
  EXPECT_EQ(get_str(setup_row(0)), "HITS");
  EXPECT_EQ(row_at(0, row::kP0Count), hits0);
  EXPECT_EQ(row_at(0, row::kP0Points), 250 * hits0);
  EXPECT_EQ(row_at(0, row::kP1Count), hits1);
  EXPECT_EQ(row_at(0, row::kP1Points), 250 * hits1);
  EXPECT_EQ(get_str(setup_row(1)), "ACCURACY");
  // The bonus is cut down to whole hundreds, so a full ratio repeats 250 x hits exactly when the
  // number of hits is even: 4 hits pay 1000, while 3 would pay 700 instead of 750. A change in how
  // the players shoot can therefore upset this line.
  EXPECT_EQ(row_at(1, row::kP0Points), 250 * hits0) << "a full ratio";
  EXPECT_LT(row_at(1, row::kP1Points), 250 * hits1) << "player 1 missed once";
  EXPECT_EQ(get_str(setup_row(2)), "CLEAR");
  EXPECT_EQ(get_str(setup_row(3)), "PERFECT");
  EXPECT_EQ(row_at(3, row::kP0Points), 25000);
  EXPECT_EQ(get_str(setup_row(4)), "");
  EXPECT_EQ(get_str(setup_row(5)), "TOTAL");
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t pts = p == 0 ? row::kP0Points : row::kP1Points;
    // 35000 is 10000 for clearing plus 25000 for no escape, paid to both players alike.
    EXPECT_EQ(row_at(5, pts), row_at(0, pts) + row_at(1, pts) + 35000) << p;
  }
  const int32_t total0 = row_at(5, row::kP0Points), total1 = row_at(5, row::kP1Points);
  ASSERT_NE(R32(stages::kResultsDisplay), 0u);
  run_destroy(dt);
  const Fake& score = fakes[play::player_add_score];
  // What destroy pays out are the totals of the last row, one payment for each player.
  EXPECT_EQ(payments(score), (std::vector<Payment>{{0, total0}, {1, total1}}));
  expect_all_given_back(obj);

  // ---- Second stage: nobody shoots; six escapes fail it and the finale fires.
  put_u32(scenes::kStageLevelLimit, 4);
  // These lists start anew for the second stage. The loaded and released textures are kept, since
  // they are compared as running totals.
  cues.clear();
  closed.clear();
  attached.clear();
  load_names.clear();
  run_create();
  const uint32_t obj2 = R32(kStage8Object);
  ASSERT_NE(obj2, 0u);
  play_out(dt, false);
  EXPECT_EQ(states, (std::vector<uint8_t>{0, 1, 4}));
  EXPECT_EQ(frames_in[1], 5) << "a countdown of 2: four steps to 0, the fifth goes below";
  EXPECT_GE(R8(obj2 + so::kEscapedCount), 6u);
  // A failed stage has no ending that plays the escape cue once more, so cues and escapes agree
  // one to one.
  EXPECT_EQ(count_cue(kCueStage8Escape), size_t(R8(obj2 + so::kEscapedCount)));
  for (uint32_t name : {kCueStage8Finale0, kCueStage8Finale1, kCueStage8Finale2})
    EXPECT_EQ(count_cue(name), 1u);
  EXPECT_EQ(fakes[video::rumble_pulse].count(), 1u);
  EXPECT_EQ(std::count(load_names.begin(), load_names.end(), kStage8NameLayerReload), 1)
      << "the finale reloads the layer atlas";
  EXPECT_NE(std::find_if(attached.begin(), attached.end(),
                         [&](auto& a) { return a.first == stage8_record(obj2, 5); }),
            attached.end())
      << "the failure movie ran";
  EXPECT_EQ(R8(kResultRowCount), 4u);
  EXPECT_EQ(get_str(setup_row(0)), "HITS");
  EXPECT_EQ(row_at(0, row::kP0Count), 0);
  EXPECT_EQ(get_str(setup_row(2)), "");
  EXPECT_EQ(get_str(setup_row(3)), "TOTAL");
  EXPECT_EQ(row_at(3, row::kP0Points), 0);
  run_destroy(dt);
  // Two payments for each stage: the failed one pays as well, with 0 points.
  EXPECT_EQ(fakes[play::player_add_score].count(), 4u);
  EXPECT_EQ(int32_t(fakes[play::player_add_score].call(3).arg(1)), 0);
  expect_all_given_back(obj2);
  EXPECT_EQ(heap.live().size(), 1u) << "all four jobs ran in one slot";
}
}  // namespace

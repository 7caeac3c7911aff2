// Stage 4's behaviours: the panel burst, the timed item spawn, the movers' flight, the actors
// and their shot test, and the projectiles' flight.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/vector_ops.h"
#include "game/play/players.h"
#include "runtime/boot_globals.h"
#include "sdk/os/os.h"
#include "tests/game/stages/stage4_fixture.h"

namespace {
using namespace stage_test;
using namespace stage4_fixture;
namespace so = stages::stage4_object;
namespace pn = stages::stage4_panel;
namespace mr = sys::media_record;
namespace mv = stages::stage4_mover;
namespace ac = stages::stage4_actor;
namespace pj = stages::stage4_projectile;

// One particle call: kind, point as it was at the call, the axis or velocity address, count and
// the two floats.
struct Spawn {
  int32_t kind;
  std::array<float, 3> at;
  uint32_t axis;
  uint32_t count;
  float f1, f2;
  bool operator==(const Spawn&) const = default;
};
std::array<float, 3> point_at(uint32_t a) { return {RF32(a), RF32(a + 4), RF32(a + 8)}; }

class Stage4BehaviourTest : public Stage4Test {
 protected:
  void SetUp() override {
    Stage4Test::SetUp();
    using namespace stages;
    record_draws(fakes, quads, texts);
    fakes.add({sound::sound_stop});
    fakes[effects::particle_spawn_toward].body([this](Ctx* t) {
      EXPECT_EQ(t->r[4], math::kImgCameraAimUp);
      EXPECT_EQ(t->r[5], 1u);
      bursts.push_back(point_at(t->r[3]));
    });
    fakes[effects::particle_spawn_cone_default].body([this](Ctx* t) {
      EXPECT_EQ(t->r[4], 1u) << "screen mode";
      cones.push_back({int32_t(t->r[3]), point_at(t->r[5]), t->r[6], t->r[7], float(t->f[1][0]),
                       float(t->f[2][0])});
    });
    const std::pair<uint32_t, float> values[] = {
        {kImgS4Gravity, 2.0f},       {kImgS4Floor, 400.0f},          {kImgS4BottomShare, 0.75f},
        {kImgS4BurstReach, 30.0f},   {kImgS4CellSwitch, 1.0f},       {kImgS4MoverBurstZ, -3.0f},
        {kImgS4BurstDepth, -5.0f},   {kImgS4BurstDepth2, -2.0f},     {kImgS4BurstSpeed, 6.0f},
        {kImgS4BurstAngle, 0.5f},    {kImgS4SpawnBase, 0.25f},       {kImgS4SpawnSpan, 0.5f},
        {kImgS4SpawnBehind, 20.0f},  {kImgS4SpawnGap, 50.0f},        {kImgS4SpawnShift, 8.0f},
        {kImgS4SpawnSpeed, 0.375f},  {kImgS4SpawnAngle, 0.625f},     {kImgS4SpawnSpeedLast, 9.0f},
        {kImgS4DropOffset, 12.0f},   {kImgS4ThrowXMirror, 5.0f},     {kImgS4ThrowX, 45.0f},
        {kImgS4ThrowY, 10.0f},       {kImgS4ThrowVx2, 6.0f},         {kImgS4ThrowVxMore, 7.0f},
        {kImgS4ThrowVy, -9.0f},      {kImgS4ActorBurstSpeed, 11.0f}, {kImgS4KnockOffset, 0.25f},
        {kImgS4KnockScale, 2.0f},    {kImgS4SpinReach, 16.0f},       {kImgS4MarkReach, 40.0f},
        {kImgS4MoverReach2, 100.0f}, {kImgS4TrailSpan, 2.0f},        {kImgS4TrailRise, 1.0f},
        {kImgS4PopZ, -2.0f}};
    for (auto [a, v] : values) put_f32(a, v);
    obj = new_object();
    put_u32(obj + so::kBackdropTexture, kAtlas);
  }
  uint32_t mover(uint32_t i) const { return obj + so::kItems + i * mv::kSize; }
  uint32_t actor(uint32_t i) const { return obj + so::kActors + i * so::kActorSize; }
  uint32_t clip(uint32_t j) const { return obj + so::kClipRecords + j * mr::kSize; }
  uint32_t proj(uint32_t n) const { return obj + so::kProjectiles + n * pj::kSize; }
  int32_t points(uint32_t p) const { return RS32(obj + so::kPendingScoreP0 + 4 * p); }
  static constexpr uint32_t kAtlas = 0x44;
  uint32_t obj = 0;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<std::array<float, 3>> bursts;
  std::vector<Spawn> cones;
};

// ---- Panel burst ----

TEST_F(Stage4BehaviourTest, PanelBurstsOnlyWhileOnScreen) {
  using namespace stages;
  const uint32_t p = panel(obj, 3);
  put_u32(p + pn::kX, 450);
  put_u32(p + pn::kScaledH, 50);
  put_f32(p + pn::kSlide, 120.0f);
  put_u32(p + pn::kState, 2);
  stage4_panel_burst(&c, 3);
  // 4 x 50 above the base line 450.
  const std::array<float, 3> at{120.0f, 250.0f, -5.0f};
  EXPECT_EQ(bursts, (std::vector<std::array<float, 3>>{at}));
  const uint32_t up = math::kImgCameraAimUp;
  EXPECT_EQ(cones, (std::vector<Spawn>{{4, at, up, 10, 6.0f, 0.5f},
                                       {40, {120.0f, 250.0f, -2.0f}, up, 10, 6.0f, 0.5f}}));
  EXPECT_EQ(R32(p + pn::kState), 3u);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4PanelBurst}));
  EXPECT_EQ(R32(p + pn::kVoice), 0x701u);
  // Waiting, ended or gone panels, an index past the last and no object: nothing.
  for (uint32_t state : {0u, 3u, 4u, 5u}) {
    put_u32(p + pn::kState, state);
    stage4_panel_burst(&c, 3);
    EXPECT_EQ(R32(p + pn::kState), state);
  }
  put_u32(p + pn::kState, 1);
  put_u32(panel(obj, so::kPanelCount) + pn::kState, 1);
  stage4_panel_burst(&c, so::kPanelCount);
  stage4_panel_burst(&c, 8);
  put_u32(kStage4Object, 0);
  stage4_panel_burst(&c, 3);
  EXPECT_EQ(R32(p + pn::kState), 1u);
  EXPECT_EQ(bursts.size(), 1u);
  EXPECT_EQ(cues.size(), 1u);
  // The lift is a single product before the difference: 450 - single(0.7 x 183).
  put_u32(kStage4Object, obj);
  put_f32(kImgS4BurstLift, 0.7f);
  put_u32(p + pn::kScaledH, 183);
  stage4_panel_burst(&c, 3);
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_EQ(f32_bits(bursts[1][1]), 0x43A0F334u);
}

// ---- Timed item spawn ----

// The place is (base + (r x unit) x span) x view width: with base 0.25, span 0.7, a unit of
// 1 / 32767 and r = 9701 it is 0x43925145; r x (unit x span), or base x width added apart,
// gives ...44.
TEST_F(Stage4BehaviourTest, ItemSpawnPlaceRoundsInItsOrder) {
  using namespace stages;
  put_f32(kImgS4SpawnSpan, 0.7f);
  put_f32(kImgS4RandUnit, 1.0f / 32767.0f);
  fakes[crt::rand].returns(9701);
  EXPECT_EQ(stage4_item_spawn(&c, obj), 1);
  EXPECT_EQ(R32(mover(0) + mv::kX), 0x43925145u);
  // r = 671: r x unit, or its product with the span, left unrounded gives ...92.
  fakes[crt::rand].returns(671);
  EXPECT_EQ(stage4_item_spawn(&c, obj), 1);
  EXPECT_EQ(R32(mover(1) + mv::kX), 0x43292C93u);
}

TEST_F(Stage4BehaviourTest, ItemSpawnPlacesARestingItemWithItsBurst) {
  using namespace stages;
  // rand 0x4000: (0.25 + 0.5 x 0.5) x 640 = 320. Entry 0 flies over that place: no obstacle,
  // but taken, so entry 1 is filled.
  put_u8(mover(0) + mv::kActive, 1);
  put_u8(mover(0) + mv::kInFlight, 1);
  put_f32(mover(0) + mv::kX, 320.0f);
  mem_fill(mover(1), 0x5A, mv::kSize);
  put_u8(mover(1) + mv::kActive, 0);
  EXPECT_EQ(stage4_item_spawn(&c, obj), 1);
  const uint32_t e = mover(1);
  EXPECT_EQ(RF32(e + mv::kX), 320.0f);
  EXPECT_EQ(RF32(e + mv::kY), 400.0f) << "on the floor line";
  for (uint32_t off = mv::kVx; off <= mv::kTimer; off += 4) EXPECT_EQ(R32(e + off), 0u) << off;
  EXPECT_EQ(get_bytes(e + mv::kActive, 4), (std::vector<uint8_t>{1, 0, 0, 2}));
  EXPECT_EQ(R32(e + mv::kVoice), 0x5A5A5A5Au) << "the voice word is left";
  const std::array<float, 3> at{312.0f, 0.0f, -2.0f};
  const uint32_t axis = behaviours::kImgReactionAxis;
  EXPECT_EQ(cones, (std::vector<Spawn>{{46, at, axis, 1, 0.375f, 0.625f},
                                       {47, at, axis, 1, 0.375f, 0.625f},
                                       {49, at, axis, 1, 0.375f, 0.625f},
                                       {50, at, axis, 1, 0.375f, 0.625f},
                                       {51, at, axis, 1, 9.0f, 0.625f}}));
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4ItemSpawn}));
  EXPECT_EQ(fakes[crt::rand].count(), 1u);
}

TEST_F(Stage4BehaviourTest, ItemSpawnKeepsClearOfRestingItemsAndPanels) {
  using namespace stages;
  // Each attempt draws one rand: 0x4000 gives 320, 0 gives 160, 0x7FFF about 480.
  std::vector<uint32_t> draws;
  size_t next = 0;
  fakes[crt::rand].body([&](Ctx* t) { t->r[3] = next < draws.size() ? draws[next++] : 0x4000; });
  struct Case {
    const char* name;
    uint32_t state;  // of panel 2, at 300 (the window around 320 is 300..350)
    float slide;
    float resting;  // x of a resting item in entry 5, or 0 for none
    std::vector<uint32_t> draws;
    float placed;  // 0: nothing placed
  };
  const Case cases[] = {
      {"a resting item 49 away", 0, 0, 369.0f, {0x4000, 0}, 160.0f},
      {"a resting item 50 away", 0, 0, 370.0f, {0x4000}, 320.0f},
      {"a sliding panel at the window's edge", 1, 300.0f, 0, {0x4000, 0}, 160.0f},
      {"a marked panel inside", 2, 350.0f, 0, {0x4000, 0}, 160.0f},
      {"a panel just outside", 1, 299.5f, 0, {0x4000}, 320.0f},
      {"a waiting panel inside", 0, 320.0f, 0, {0x4000}, 320.0f},
      {"ten rejected places", 1, 320.0f, 0, {}, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    mem_fill(obj + so::kItems, 0, so::kItemCount * so::kItemSize);
    // A resting item and a sliding panel at 320 past their tables are neither.
    put_u8(mover(so::kItemCount) + mv::kActive, 1);
    put_f32(mover(so::kItemCount) + mv::kX, 320.0f);
    put_u32(panel(obj, so::kPanelCount) + pn::kState, 1);
    put_f32(panel(obj, so::kPanelCount) + pn::kSlide, 320.0f);
    put_u32(panel(obj, 2) + pn::kState, k.state);
    put_f32(panel(obj, 2) + pn::kSlide, k.slide);
    if (k.resting != 0) {
      put_u8(mover(5) + mv::kActive, 1);
      put_f32(mover(5) + mv::kX, k.resting);
    }
    draws = k.draws;
    next = 0;
    cues.clear();
    const size_t rands = fakes[crt::rand].count();
    const int32_t r = stage4_item_spawn(&c, obj);
    if (k.placed == 0) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(fakes[crt::rand].count() - rands, 10u);
      EXPECT_EQ(R8(mover(0) + mv::kActive), 0u);
      EXPECT_TRUE(cues.empty());
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(fakes[crt::rand].count() - rands, k.draws.size());
      EXPECT_EQ(R8(mover(0) + mv::kActive), 1u);
      EXPECT_EQ(RF32(mover(0) + mv::kX), k.placed);
    }
  }
}

TEST_F(Stage4BehaviourTest, ItemSpawnWithEveryEntryTakenOrNoObject) {
  using namespace stages;
  for (uint32_t i = 0; i < so::kItemCount; ++i) {
    put_u8(mover(i) + mv::kActive, 1);
    put_u8(mover(i) + mv::kInFlight, 1);
  }
  EXPECT_EQ(stage4_item_spawn(&c, obj), 0);
  EXPECT_TRUE(cues.empty());
  EXPECT_TRUE(cones.empty());
  put_u32(kStage4Object, 0);
  EXPECT_EQ(stage4_item_spawn(&c, obj), -1);
}

// ---- Movers ----

class Stage4MoverFlightTest : public Stage4BehaviourTest {
 protected:
  void place(uint32_t i, float x, float y, float vx, float vy, uint8_t flying) {
    put_u8(mover(i) + mv::kActive, 1);
    put_floats(mover(i), {x, y, vx, vy, 1.0f, 2.0f, 0.0f});
    put_u8(mover(i) + mv::kInFlight, flying);
    put_u32(mover(i) + mv::kVoice, 0x500 + i);
  }
  Quad cell(float x, float y, int32_t row) const {
    return {int32_t(x) - 30, int32_t(y) - 17, 60, 34, kAtlas, 644, row, 60, 34, 255, 0, 0.0f};
  }
};

TEST_F(Stage4MoverFlightTest, FlyingMoversFallLandAndLeave) {
  using namespace stages;
  place(1, 100, 100, 10, -5, 1);  // flies on
  place(2, 50, 50, 0, 0, 0);      // resting: stays, drawn
  place(3, 200, 399, 0, 10, 1);   // lands
  place(4, 635, 100, 20, 0, 1);   // leaves on the right
  place(5, 5, 100, -11, 0, 1);    // leaves on the left
  stage4_movers_update(&c, 0.5f);
  // The moves use the velocities before gravity's step.
  EXPECT_EQ(RF32(mover(1) + mv::kX), 105.0f);
  EXPECT_EQ(RF32(mover(1) + mv::kY), 97.5f);
  EXPECT_EQ(RF32(mover(1) + mv::kVy), -4.0f);
  EXPECT_EQ(RF32(mover(1) + mv::kZ), 2.0f);
  EXPECT_EQ(R8(mover(1) + mv::kActive), 1u);
  EXPECT_EQ(RF32(mover(2) + mv::kX), 50.0f);
  EXPECT_EQ(RF32(mover(2) + mv::kZ), 1.0f);
  // Landed: on the floor line, with the burst and its cue in place of the old voice.
  EXPECT_EQ(RF32(mover(3) + mv::kY), 400.0f);
  EXPECT_EQ(R8(mover(3) + mv::kActive), 0u);
  EXPECT_EQ(bursts, (std::vector<std::array<float, 3>>{{200.0f, 400.0f, -3.0f}}));
  ASSERT_EQ(fakes[sound::sound_stop].count(), 1u);
  EXPECT_EQ(fakes[sound::sound_stop].call(0).arg(0), 0x503u);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4MoverBurst}));
  EXPECT_EQ(R32(mover(3) + mv::kVoice), 0x701u);
  // Gone off the sides without a sound; every mover is drawn this frame all the same.
  EXPECT_EQ(R8(mover(4) + mv::kActive), 0u);
  EXPECT_EQ(R8(mover(5) + mv::kActive), 0u);
  EXPECT_EQ(quads, (std::vector<Quad>{cell(105, 97.5f, 240), cell(50, 50, 240), cell(200, 400, 240),
                                      cell(645, 100, 240), cell(-0.5f, 100, 240)}));
  EXPECT_EQ(quads[4].x, -30) << "-0.5 truncated toward zero";
  // Only active movers are run.
  quads.clear();
  stage4_movers_update(&c, 0.5f);
  EXPECT_EQ(quads.size(), 2u);
  put_u32(kStage4Object, 0);
  stage4_movers_update(&c, 0.5f);
  EXPECT_EQ(quads.size(), 2u);
}

// Each step adds a product rounded to single: 0.3 + single(0.7 x 0.7) is 0x3F4A3D70 (...71
// unrounded), 0.2 + single(0.3 x 0.7) is 0x3ED1EB86 (...85). The line is single(480 x 0.7),
// 336.0, above the unrounded 335.999994: a mover on it is not below it.
TEST_F(Stage4MoverFlightTest, TheStepAndTheLineRoundEachProductToSingle) {
  using namespace stages;
  put_f32(kImgS4Gravity, 0.7f);
  put_f32(kImgS4BottomShare, 0.7f);
  place(1, 0.3f, 0.2f, 0.7f, 0.3f, 1);
  put_floats(mover(1) + mv::kZ, {0.3f, 0.7f});
  place(2, 50, 336.0f, 0, 0, 0);
  put_u32(panel(obj, 0) + pn::kState, 1);  // a live panel in reach of it
  put_f32(panel(obj, 0) + pn::kSlide, 50.0f);
  Fake burst(stage4_panel_burst);
  stage4_movers_update(&c, 0.7f);
  EXPECT_EQ(burst.count(), 0u);
  EXPECT_EQ(R32(mover(1) + mv::kX), 0x3F4A3D70u);
  EXPECT_EQ(R32(mover(1) + mv::kY), 0x3ED1EB86u);
  EXPECT_EQ(R32(mover(1) + mv::kVy), 0x3F4A3D70u);
  EXPECT_EQ(R32(mover(1) + mv::kZ), 0x3F4A3D70u);
  EXPECT_EQ(R8(mover(2) + mv::kActive), 1u) << "on the line";
  EXPECT_TRUE(bursts.empty());
}

// A mover exactly on the floor has not landed; x exactly 0 is on the screen, x exactly the
// view's width off it.
TEST_F(Stage4MoverFlightTest, TheFloorAndTheSidesAtTheirEdges) {
  using namespace stages;
  place(0, 300, 399, 0, 2, 1);              // y 400: on the floor
  place(6, 5, 100, -10, 0, 1);              // x 0
  place(7, 635, 100, 10, 0, 1);             // x 640
  place(so::kItemCount, 50, 50, 10, 0, 1);  // past the last: not moved
  stage4_movers_update(&c, 0.5f);
  EXPECT_EQ(RF32(mover(so::kItemCount) + mv::kX), 50.0f);
  EXPECT_EQ(RF32(mover(0) + mv::kY), 400.0f);
  EXPECT_EQ(R8(mover(0) + mv::kActive), 1u);
  EXPECT_TRUE(bursts.empty());
  EXPECT_EQ(R8(mover(6) + mv::kActive), 1u);
  EXPECT_EQ(R8(mover(7) + mv::kActive), 0u);
}

TEST_F(Stage4MoverFlightTest, LowMoversBurstThePanelsUnderThem) {
  using namespace stages;
  Fake burst(stage4_panel_burst);
  // Below the line (0.75 x 480 = 360) a mover bursts every live panel within 30 of it.
  const std::pair<uint32_t, float> panels[] = {{1, 310}, {2, 271}, {3, 300}, {1, 330}, {0, 300}};
  for (uint32_t i = 0; i < 5; ++i) {
    put_u32(panel(obj, i) + pn::kState, panels[i].first);
    put_f32(panel(obj, i) + pn::kSlide, panels[i].second);
  }
  place(0, 300, 361, 0, 0, 0);  // resting, still tested
  place(6, 300, 360, 0, 0, 0);  // on the line: not below it
  place(7, 300, 398, 0, 8, 1);  // lands and bursts in the same frame
  stage4_movers_update(&c, 0.5f);
  std::vector<uint32_t> burst_panels;
  for (const FakeCall& k : burst.calls()) burst_panels.push_back(k.arg(0));
  EXPECT_EQ(burst_panels, (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(R8(mover(0) + mv::kActive), 0u);
  EXPECT_EQ(R8(mover(6) + mv::kActive), 1u);
  EXPECT_EQ(R8(mover(7) + mv::kActive), 0u);
  EXPECT_EQ(bursts.size(), 2u) << "one end effect per mover";
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4MoverBurst, kCueS4MoverBurst}));
}

TEST_F(Stage4MoverFlightTest, ALowMoverBurstsTheLastPanel) {
  using namespace stages;
  Fake burst(stage4_panel_burst);
  const uint32_t last = so::kPanelCount - 1;
  put_u32(panel(obj, last) + pn::kState, 1);
  put_f32(panel(obj, last) + pn::kSlide, 300.0f);
  // The words past the last panel (they are mover 0's, idle here) make no panel.
  put_u32(panel(obj, so::kPanelCount) + pn::kState, 1);
  put_f32(panel(obj, so::kPanelCount) + pn::kSlide, 300.0f);
  place(1, 300, 361, 0, 0, 0);
  stage4_movers_update(&c, 0.5f);
  ASSERT_EQ(burst.count(), 1u);
  EXPECT_EQ(burst.call(0).arg(0), last);
}

TEST_F(Stage4MoverFlightTest, AnimationSwitchesCellsWithACue) {
  using namespace stages;
  place(2, 50, 50, 0, 0, 0);
  // Switch at 1.0, period 1.25.
  struct Step {
    float dt;
    int32_t row;
    float timer;
    size_t cues;
  };
  const Step steps[] = {{0.75f, 240, 0.75f, 0}, {0.25f, 276, 1.0f, 1}, {0.125f, 276, 1.125f, 1},
                        {0.125f, 276, 0.0f, 1}, {0.5f, 240, 0.5f, 1},  {0.75f, 276, 0.0f, 2}};
  for (const Step& k : steps) {
    quads.clear();
    stage4_movers_update(&c, k.dt);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].sy, k.row);
    EXPECT_EQ(RF32(mover(2) + mv::kTimer), k.timer);
    EXPECT_EQ(cues.size(), k.cues);
  }
  EXPECT_EQ(cues[0], kCueS4MoverTurn);
  EXPECT_EQ(R32(mover(2) + mv::kVoice), 0x702u);
  EXPECT_EQ(fakes[sound::sound_stop].count(), 0u) << "the earlier voice is not stopped";
}

// ---- Actors ----

TEST_F(Stage4BehaviourTest, ActorStartPlacesAnIdleSlot) {
  using namespace stages;
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  struct Case {
    uint32_t slot, side;
    int32_t x, y;
    uint32_t clip, mirror;
  };
  const Case cases[] = {{0, 2, 153, 62, kS4ClipA, 0},
                        {1, 0, 303, 77, kS4ClipD, 0},
                        {2, 1, 544, 105, kS4ClipA, 1},
                        {0, 0x100, 145, 47, kS4ClipD, 0}};  // only the low byte is the side
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slot);
    const uint32_t a = actor(k.slot);
    mem_fill(a, 0, so::kActorSize);
    put_u32(a + ac::kTexture, 0x90 + k.slot);
    put_f32(a + ac::kTime, 5.0f);
    put_u32(a + ac::kFrame, 33);
    const size_t n = attach.count();
    EXPECT_EQ(stage4_actor_start(&c, uint8_t(k.slot), k.side), 1u);
    EXPECT_EQ(R32(a + ac::kState), 1u);
    EXPECT_EQ(R32(a + ac::kFrame), 0u);
    EXPECT_EQ(R8(a + ac::kSide), k.side & 0xFF);
    EXPECT_EQ(R8(a + ac::kMirror), k.mirror);
    EXPECT_EQ(R8(a + ac::kThrows), 3u);
    EXPECT_EQ(RF32(a + ac::kTime), 0.0f);
    EXPECT_EQ(RS32(a + ac::kX), k.x);
    EXPECT_EQ(RS32(a + ac::kY), k.y);
    ASSERT_EQ(attach.count(), n + 1);
    const FakeCall& call = attach.call(n);
    EXPECT_EQ(call.arg(0), 0x90 + k.slot);
    EXPECT_EQ(call.arg(1), clip(k.clip));
    EXPECT_EQ(call.arg(2), 0u);
    EXPECT_EQ(call.arg(3), k.mirror);
  }
  // A busy slot, slot 2 without a side, a slot past the last, no object: refused, untouched.
  const size_t n = attach.count();
  put_u32(actor(1) + ac::kState, 2);
  EXPECT_EQ(stage4_actor_start(&c, 1, 2), 0u);
  EXPECT_EQ(R32(actor(1) + ac::kState), 2u);
  put_u32(actor(2) + ac::kState, 0);
  EXPECT_EQ(stage4_actor_start(&c, 2, 0), 0u);
  EXPECT_EQ(R32(actor(2) + ac::kState), 0u);
  EXPECT_EQ(stage4_actor_start(&c, 3, 1), 0u);
  put_u32(kStage4Object, 0);
  EXPECT_EQ(stage4_actor_start(&c, 2, 1), 0u);
  EXPECT_EQ(attach.count(), n);
}

class Stage4ActorTest : public Stage4BehaviourTest {
 protected:
  void SetUp() override {
    Stage4BehaviourTest::SetUp();
    // Clips at 10 frames per time unit: A 30 frames, B 20, C 15, D 80, E 12.
    const int32_t frames[5] = {30, 20, 15, 80, 12};
    for (uint32_t j = 0; j < 5; ++j)
      clip_set(clip(j), frames[j], uint16_t(100 + j), uint16_t(50 + j), 10.0f);
    put_f32(clip(stages::kS4ClipA) + mr::kFrameTime, 0.1f);
    add.body([this](Ctx* t) {
      adds.push_back({int32_t(t->r[3]),
                      {float(t->f[1][0]), float(t->f[2][0]), float(t->f[3][0])},
                      0,
                      0,
                      float(t->f[4][0]),
                      0});
      t->r[3] = 1;
    });
  }
  void set(uint32_t i, uint32_t state, uint8_t side, float time, int32_t frame, uint8_t throws) {
    const uint32_t a = actor(i);
    put_words(a, {uint32_t(200 + 100 * i), 80, f32_bits(time), uint32_t(frame), 0x90 + i});
    put_bytes(a + ac::kSide, {side, uint8_t(i == 2 ? 1 : 0), throws});
    put_u32(a + ac::kState, state);
  }
  // The quad of slot i showing clip j.
  Quad shown(uint32_t i, uint32_t j) const {
    const int32_t w = int32_t(100 + j), h = int32_t(50 + j);
    return {int32_t(200 + 100 * i), 80, w, h, 0x90 + i, 0, 0, w, h, 255, 0, 0.0f};
  }
  Fake add{stages::stage4_projectile_add};
  std::vector<Spawn> adds;  // kind, (x, y, vx), vy in f1
};

TEST_F(Stage4ActorTest, AppearingWithoutASideDropsOneProjectileAndGoesIdle) {
  using namespace stages;
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  set(0, 1, 0, 6.5f, 60, 3);
  // Past the three slots lies clip A's record: a word there that reads as a retreating actor
  // without a side is no actor (one would go idle).
  put_u32(actor(so::kActorCount) + ac::kState, 3);
  // A step that jumps from frame 60 to 70 still drops once, from the slot's corner.
  stages::stage4_actors_update(&c, 0.5f);
  EXPECT_EQ(R32(actor(so::kActorCount) + ac::kState), 3u);
  EXPECT_EQ(adds, (std::vector<Spawn>{{1, {212.0f, 92.0f, 0.0f}, 0, 0, 0.0f, 0}}));
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(1), clip(kS4ClipD));
  EXPECT_EQ(attach.call(0).arg(2), 70u);
  EXPECT_EQ(attach.call(0).arg(3), 0u);
  EXPECT_EQ(RS32(actor(0) + ac::kFrame), 70);
  EXPECT_EQ(quads, (std::vector<Quad>{shown(0, kS4ClipD)}));
  stages::stage4_actors_update(&c, 0.5f);
  EXPECT_EQ(adds.size(), 1u);
  // The clip's end holds its last frame and the slot goes idle, drawn once more.
  stages::stage4_actors_update(&c, 0.5f);
  EXPECT_EQ(RS32(actor(0) + ac::kFrame), 79);
  EXPECT_EQ(R32(actor(0) + ac::kState), 0u);
  EXPECT_EQ(quads.size(), 3u);
  // Idle slots are neither stepped nor drawn; an unchanged frame is not attached again.
  stages::stage4_actors_update(&c, 0.5f);
  EXPECT_EQ(quads.size(), 3u);
  set(1, 4, 0, 0.0f, 0, 0);
  stages::stage4_actors_update(&c, 0.05f);
  EXPECT_EQ(attach.count(), 3u);
  EXPECT_EQ(quads.back(), shown(1, kS4ClipE)) << "the hit clip without a side";
}

// The drop comes on the frame that goes past 68: from 68 itself, not onto 68.
TEST_F(Stage4ActorTest, TheDropComesOnlyOnTheFrameThatPassesFrame68) {
  const struct {
    int32_t last;
    float time;  // + 0.1, at 10 frames a second
    int32_t frame;
    bool drops;
  } cases[] = {{68, 6.85f, 69, true}, {67, 6.75f, 68, false}, {69, 6.95f, 70, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.last);
    adds.clear();
    set(0, 1, 0, k.time, k.last, 3);
    stages::stage4_actors_update(&c, 0.1f);
    EXPECT_EQ(RS32(actor(0) + ac::kFrame), k.frame);
    EXPECT_EQ(adds.size(), k.drops ? 1u : 0u);
  }
}

// Likewise a throw comes on the frame that goes past 9: from 9 itself, not onto 9.
// The frame forward and backward truncates the single product: 3 x single(10 / 3) is 10, the
// unrounded product just below.
TEST_F(Stage4ActorTest, ClipFramesTruncateTheSingleProduct) {
  using namespace stages;
  clip_set(clip(kS4ClipA), 30, 100, 50, 3.0f);
  clip_set(clip(kS4ClipC), 15, 102, 52, 3.0f);
  set(0, 4, 1, 10.0f / 3.0f, 0, 0);  // retreating forward through clip C
  set(1, 3, 1, 10.0f / 3.0f, 0, 0);  // clip A backward
  stages::stage4_actors_update(&c, 0.0f);
  EXPECT_EQ(RS32(actor(0) + ac::kFrame), 10);
  EXPECT_EQ(RS32(actor(1) + ac::kFrame), 10);
  // Backward on frame 0 (0.04 x 3) the clip still plays.
  set(1, 3, 1, 0.04f, 1, 0);
  stages::stage4_actors_update(&c, 0.0f);
  EXPECT_EQ(R32(actor(1) + ac::kState), 3u);
  EXPECT_EQ(RS32(actor(1) + ac::kFrame), 0);
}

TEST_F(Stage4ActorTest, AThrowComesOnlyOnTheFrameThatPassesFrame9) {
  const struct {
    int32_t last;
    float time;  // + 0.1, at 10 frames a second
    int32_t frame;
    bool throws;
  } cases[] = {{9, 0.95f, 10, true}, {8, 0.85f, 9, false}, {10, 1.05f, 11, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.last);
    adds.clear();
    set(2, 2, 1, k.time, k.last, 3);
    stages::stage4_actors_update(&c, 0.1f);
    EXPECT_EQ(RS32(actor(2) + ac::kFrame), k.frame);
    EXPECT_EQ(adds.size(), k.throws ? 1u : 0u);
  }
}

TEST_F(Stage4ActorTest, ActorWithASideThrowsThreeTimesAndRetreats) {
  using namespace stages;
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  set(2, 1, 1, 2.95f, 29, 3);
  // The appear clip's end: throwing from time zero, no drop on the way.
  stages::stage4_actors_update(&c, 0.1f);
  EXPECT_EQ(R32(actor(2) + ac::kState), 2u);
  EXPECT_EQ(RF32(actor(2) + ac::kTime), 0.0f);
  EXPECT_TRUE(adds.empty());
  EXPECT_EQ(quads.back(), shown(2, kS4ClipA));
  // Three passes of the throw clip; each throws once as it passes frame 9, mirrored (slot 2),
  // faster with fewer throws left; the last pass starts the retreat from the appear clip's end.
  const float vx[3] = {7.0f, 6.0f, 5.0f};
  for (uint32_t pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    cues.clear();
    stages::stage4_actors_update(&c, 0.85f);  // frame 8
    EXPECT_TRUE(cues.empty());
    stages::stage4_actors_update(&c, 0.5f);  // frame 13
    ASSERT_EQ(adds.size(), pass + 1);
    EXPECT_EQ(adds.back(), (Spawn{0, {405.0f, 90.0f, vx[pass]}, 0, 0, -9.0f, 0}));
    EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4Throw}));
    EXPECT_EQ(attach.calls().back().arg(3), 1u) << "mirrored";
    stages::stage4_actors_update(&c, 1.0f);  // past the end
    EXPECT_EQ(RS32(actor(2) + ac::kFrame), 19);
    EXPECT_EQ(R8(actor(2) + ac::kThrows), 2 - pass);
  }
  EXPECT_EQ(R32(actor(2) + ac::kState), 3u);
  EXPECT_FLOAT_EQ(RF32(actor(2) + ac::kTime), 3.0f) << "30 frames of 0.1";
  // The retreat plays the appear clip backward with flag 8, and ends idle at frame 0.
  stages::stage4_actors_update(&c, 1.0f);
  EXPECT_EQ(attach.calls().back().arg(1), clip(kS4ClipA));
  EXPECT_EQ(attach.calls().back().arg(2), 20u);
  EXPECT_EQ(attach.calls().back().arg(3), 9u);
  EXPECT_EQ(quads.back(), shown(2, kS4ClipA));
  stages::stage4_actors_update(&c, 2.5f);
  EXPECT_EQ(R32(actor(2) + ac::kState), 0u);
  EXPECT_EQ(RS32(actor(2) + ac::kFrame), 0);
  // Without a side the retreat ends at once, undrawn.
  set(1, 3, 0, 1.0f, 5, 0);
  const size_t drawn = quads.size();
  stages::stage4_actors_update(&c, 0.1f);
  EXPECT_EQ(R32(actor(1) + ac::kState), 0u);
  EXPECT_EQ(quads.size(), drawn);
}

TEST_F(Stage4ActorTest, ThrowsLeftPickTheSpeedAndAThrowIsLostWhenAllFly) {
  using namespace stages;
  add.body([](Ctx* t) { t->r[3] = 0; });  // every record in use
  set(0, 2, 2, 0.85f, 9, 1);
  stages::stage4_actors_update(&c, 0.2f);  // frame 10
  ASSERT_EQ(add.count(), 1u);
  EXPECT_EQ(add.call(0).farg(0), 245.0);  // 200 + 45, not mirrored
  EXPECT_EQ(add.call(0).farg(2), 5.0) << "one throw left";
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4Throw})) << "the cue plays all the same";
  // The hit clip with a side is C, ending idle.
  set(1, 4, 1, 1.45f, 14, 0);
  stages::stage4_actors_update(&c, 0.1f);
  EXPECT_EQ(R32(actor(1) + ac::kState), 0u);
  EXPECT_EQ(RS32(actor(1) + ac::kFrame), 14);
  EXPECT_EQ(quads.back(), shown(1, kS4ClipC));
}

TEST_F(Stage4BehaviourTest, ProjectileAddTakesTheFirstFreeRecord) {
  using namespace stages;
  put_u8(proj(0) + pj::kActive, 1);
  fakes[crt::rand].returns(0x1235);
  EXPECT_EQ(stage4_projectile_add(&c, 7, 1.0f, 2.0f, 3.0f, 4.0f), 1u);
  const uint32_t e = proj(1);
  EXPECT_EQ(get_bytes(e, 3), (std::vector<uint8_t>{1, 1, 7}));
  // The second value is y, the third the x velocity.
  EXPECT_EQ(RF32(e + pj::kX), 1.0f);
  EXPECT_EQ(RF32(e + pj::kY), 2.0f);
  EXPECT_EQ(RF32(e + pj::kVx), 3.0f);
  EXPECT_EQ(RF32(e + pj::kVy), 4.0f);
  for (uint32_t n = 2; n < so::kProjectileCount; ++n)
    EXPECT_EQ(stage4_projectile_add(&c, 0, 0.0f, 0.0f, 0.0f, 0.0f), 1u);
  EXPECT_EQ(stage4_projectile_add(&c, 0, 9.0f, 9.0f, 9.0f, 9.0f), 0u) << "all sixteen fly";
  EXPECT_EQ(RF32(proj(0) + pj::kX), 0.0f);
  put_u32(kStage4Object, 0);
  EXPECT_EQ(stage4_projectile_add(&c, 0, 0.0f, 0.0f, 0.0f, 0.0f), 0u);
}

// ---- Actor shot test ----

class Stage4ActorShotTest : public Stage4ActorTest {
 protected:
  void SetUp() override {
    Stage4ActorTest::SetUp();
    pixel.body([this](Ctx* t) {
      probes.push_back({t->r[3], t->r[4], int32_t(t->r[5]), int32_t(t->r[6])});
      t->r[3] = solid;
    });
  }
  struct Probe {
    uint32_t clip, frame;
    int32_t u, v;
    bool operator==(const Probe&) const = default;
  };
  Fake pixel{sys::resource_forward_op};
  std::vector<Probe> probes;
  uint32_t solid = 1;
};

TEST_F(Stage4ActorShotTest, BoxEdgesAndThePixelDecide) {
  using namespace stages;
  // Slot 0 at (200, 80) throwing: clip B, 101 x 51.
  set(0, 2, 1, 0.0f, 7, 2);
  struct Case {
    int32_t x, y;
    bool probed;
  };
  solid = 0;
  const Case cases[] = {{200, 80, true},  {301, 131, true},  {199, 100, false},
                        {250, 79, false}, {302, 100, false}, {250, 132, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    probes.clear();
    EXPECT_EQ(stage4_actor_shot_test(&c, 0, k.x, k.y), 0u);
    if (k.probed)
      EXPECT_EQ(probes, (std::vector<Probe>{{clip(kS4ClipB), 7, k.x - 200, k.y - 80}}));
    else
      EXPECT_TRUE(probes.empty());
  }
  EXPECT_EQ(R32(actor(0) + ac::kState), 2u);
  // The clip follows the state and side: A appearing or retreating with a side, D without.
  struct Shown {
    uint32_t state;
    uint8_t side;
    uint32_t clip;
  };
  for (const Shown& k : {Shown{1, 1, kS4ClipA}, Shown{3, 1, kS4ClipA}, Shown{2, 0, kS4ClipD}}) {
    set(0, k.state, k.side, 0.0f, 7, 2);
    probes.clear();
    stage4_actor_shot_test(&c, 0, 210, 90);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].clip, clip(k.clip));
  }
  // Slot 2 is mirrored: its column counts from the box's right edge (400 + 101).
  set(2, 2, 1, 0.0f, 3, 2);
  probes.clear();
  stage4_actor_shot_test(&c, 0, 420, 90);
  EXPECT_EQ(probes, (std::vector<Probe>{{clip(kS4ClipB), 3, 81, 10}}));
  // Idle and hit slots are not tested.
  for (uint32_t state : {0u, 4u}) {
    set(0, state, 1, 0.0f, 7, 2);
    probes.clear();
    EXPECT_EQ(stage4_actor_shot_test(&c, 0, 210, 90), 0u);
    EXPECT_TRUE(probes.empty());
  }
  // Past the three slots lies clip A's record: words there that read as a throwing actor at
  // (0, 30) are no actor.
  for (uint32_t i = 0; i < so::kActorCount; ++i) set(i, 0, 1, 0.0f, 7, 2);
  put_u32(actor(so::kActorCount) + ac::kState, 2);
  put_u8(actor(so::kActorCount) + ac::kSide, 1);
  solid = 1;
  probes.clear();
  EXPECT_EQ(stage4_actor_shot_test(&c, 0, 10, 40), 0u);
  EXPECT_TRUE(probes.empty());
  put_u32(kStage4Object, 0);
  EXPECT_EQ(stage4_actor_shot_test(&c, 0, 210, 90), 0u);
}

TEST_F(Stage4ActorShotTest, HitsSwitchToTheHitClipForPoints) {
  using namespace stages;
  // Slots 0 (with a side, 200..301) and 1 (without, 300..403) overlap at x 301: both are hit.
  set(0, 2, 1, 0.7f, 7, 2);
  set(1, 1, 0, 0.7f, 7, 3);
  put_u32(actor(0) + ac::kVoice, 0x600);
  put_u32(actor(1) + ac::kVoice, 0x601);
  put_words(obj + so::kPendingScoreP0, {10, 20});
  EXPECT_EQ(stage4_actor_shot_test(&c, 1, 301, 100), 1u);
  for (uint32_t i : {0u, 1u}) {
    EXPECT_EQ(R32(actor(i) + ac::kState), 4u);
    EXPECT_EQ(RF32(actor(i) + ac::kTime), 0.0f);
  }
  EXPECT_EQ(points(0), 10);
  EXPECT_EQ(points(1), 820);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4ActorHit, kCueS4ActorHit, kCueS4ActorBurst}));
  std::vector<uint32_t> stopped;
  for (const FakeCall& k : fakes[sound::sound_stop].calls()) stopped.push_back(k.arg(0));
  EXPECT_EQ(stopped, (std::vector<uint32_t>{0x600, 0x601, 0x601}));
  EXPECT_EQ(R32(actor(0) + ac::kVoice), 0x600u) << "the hit cue's voice is not kept";
  EXPECT_EQ(R32(actor(1) + ac::kVoice), 0x703u);
  // Only the one without a side bursts, from its corner.
  const std::array<float, 3> at{312.0f, 92.0f, -5.0f};
  const uint32_t axis = behaviours::kImgReactionAxis;
  EXPECT_EQ(cones,
            (std::vector<Spawn>{{33, at, axis, 15, 11.0f, 0.25f}, {32, at, axis, 10, 4.0f, 2.0f}}));
  // Hit already: no second time.
  EXPECT_EQ(stage4_actor_shot_test(&c, 0, 301, 100), 0u);
  EXPECT_EQ(points(0), 10);
}

// ---- Projectiles ----

class Stage4ProjectileFlightTest : public Stage4BehaviourTest {
 protected:
  void SetUp() override {
    Stage4BehaviourTest::SetUp();
    fakes.add({effects::particle_spawn});
  }
  void place(uint32_t n, uint8_t kind, float x, float y, float vx, float vy) {
    put_bytes(proj(n), {1, 0, kind});
    put_floats(proj(n) + pj::kX, {x, vx, y, vy});
  }
};

TEST_F(Stage4ProjectileFlightTest, ProjectilesFallAndSpin) {
  using namespace stages;
  Fake pop(stage4_projectile_pop);
  place(0, 0, 100, 100, 10, -5);
  put_u32(proj(0) + pj::kSpinFrame, 19);
  place(3, 0, 50, 399, 0, 4);  // lands
  put_u8(proj(3) + pj::kSpinDir, 1);
  place(so::kProjectileCount, 0, 200, 100, 10, -5);  // past the table, and the object: none
  stage4_projectiles_update(&c, 0, 0.5f);
  EXPECT_EQ(RF32(proj(so::kProjectileCount) + pj::kX), 200.0f);
  EXPECT_EQ(RF32(proj(0) + pj::kX), 105.0f);
  EXPECT_EQ(RF32(proj(0) + pj::kY), 97.5f);
  EXPECT_EQ(RF32(proj(0) + pj::kVy), -4.0f);
  EXPECT_EQ(RF32(proj(3) + pj::kY), 400.0f);
  ASSERT_EQ(pop.count(), 1u);
  EXPECT_EQ(pop.call(0).arg(0), 3u);
  // Spin frames wrap both ways; the one that ended is drawn in its last frame.
  EXPECT_EQ(RS32(proj(0) + pj::kSpinFrame), 0);
  EXPECT_EQ(RS32(proj(3) + pj::kSpinFrame), 19);
  EXPECT_EQ(quads, (std::vector<Quad>{{89, 81, 32, 32, kAtlas, 0, 480, 32, 32, 255, 0, 0.0f},
                                      {34, 384, 32, 32, kAtlas, 608, 480, 32, 32, 255, 0, 0.0f}}));
  // Mode 1 does not spin.
  stage4_projectiles_update(&c, 1, 0.0f);
  EXPECT_EQ(RS32(proj(0) + pj::kSpinFrame), 0);
  EXPECT_EQ(RS32(proj(3) + pj::kSpinFrame), 19);
  EXPECT_EQ(quads.size(), 4u);
  put_u32(kStage4Object, 0);
  stage4_projectiles_update(&c, 0, 0.5f);
  EXPECT_EQ(quads.size(), 4u);
}

TEST_F(Stage4ProjectileFlightTest, LowProjectilesBurstOrMarkPanels) {
  using namespace stages;
  Fake burst(stage4_panel_burst);
  Fake pop(stage4_projectile_pop);
  for (uint32_t i = 0; i < 5; ++i) put_f32(panel(obj, i) + pn::kSlide, 300.0f + 20.0f * i);
  const uint32_t states[5] = {1, 2, 1, 0, 1};
  for (uint32_t i = 0; i < 5; ++i) put_u32(panel(obj, i) + pn::kState, states[i]);
  put_f32(panel(obj, 2) + pn::kTime, 3.0f);
  // A sliding panel past the table, under the spinning one, is none.
  put_u32(panel(obj, so::kPanelCount) + pn::kState, 1);
  put_f32(panel(obj, so::kPanelCount) + pn::kSlide, 310.0f);
  // A spinning one at 310, below the line, bursts the live panels within 16 (0 and 1).
  place(0, 0, 310, 370, 0, 0);
  // Another kind at 345 marks the sliding panels within 40 (2 and 4) and flies on; panel 1, in
  // reach but already marked, is left.
  place(1, 1, 345, 370, 0, 0);
  stage4_projectiles_update(&c, 0, 0.0f);
  std::vector<uint32_t> burst_panels;
  for (const FakeCall& k : burst.calls()) burst_panels.push_back(k.arg(0));
  EXPECT_EQ(burst_panels, (std::vector<uint32_t>{0, 1}));
  ASSERT_EQ(pop.count(), 1u);
  EXPECT_EQ(pop.call(0).arg(0), 0u);
  EXPECT_EQ(R32(panel(obj, 2) + pn::kState), 2u);
  EXPECT_EQ(R32(panel(obj, 4) + pn::kState), 2u);
  EXPECT_EQ(R32(panel(obj, 3) + pn::kState), 0u);
  EXPECT_EQ(RF32(panel(obj, 2) + pn::kTime), 0.0f);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kCueS4PanelMark, kCueS4PanelMark}));
  EXPECT_EQ(R32(panel(obj, 4) + pn::kVoice), 0x702u);
  EXPECT_EQ(R32(panel(obj, 1) + pn::kState), 2u);
  // On the line itself nothing is tested.
  place(2, 0, 310, 360, 0, 0);
  put_u8(proj(0) + pj::kActive, 0);
  put_u8(proj(1) + pj::kActive, 0);
  stage4_projectiles_update(&c, 0, 0.0f);
  EXPECT_EQ(burst.count(), 2u);
  // A spinning one at 364 is exactly its reach of 16 from panel 4: out of reach.
  place(3, 0, 364, 370, 0, 0);
  stage4_projectiles_update(&c, 0, 0.0f);
  EXPECT_EQ(burst.count(), 2u);
}

TEST_F(Stage4ProjectileFlightTest, ProjectilesKnockOutMoversForTheirOwners) {
  using namespace stages;
  Fake pop(stage4_projectile_pop);
  // Movers within 10 (squared 100, strictly) of (100, 100): owners 0, 1 and none.
  const std::pair<float, uint8_t> movers[] = {{106, 0}, {93, 1}, {100, 2}, {110, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    put_u8(mover(i) + mv::kActive, 1);
    put_floats(mover(i), {movers[i].first, 100.0f});
    put_u8(mover(i) + mv::kLastPlayer, movers[i].second);
    put_u32(mover(i) + mv::kVoice, 0x500 + i);
  }
  place(0, 1, 100, 100, 0, 0);  // another kind passes through
  stage4_projectiles_update(&c, 1, 0.0f);
  EXPECT_EQ(pop.count(), 0u);
  EXPECT_EQ(points(0), 1500);
  EXPECT_EQ(points(1), 1500);
  EXPECT_EQ(R32(obj + so::kPanels), 0u) << "no owner: nobody's points, nothing past them";
  EXPECT_EQ(R8(mover(0) + mv::kActive), 0u);
  EXPECT_EQ(R8(mover(1) + mv::kActive), 0u);
  EXPECT_EQ(R8(mover(2) + mv::kActive), 0u);
  EXPECT_EQ(R8(mover(3) + mv::kActive), 1u) << "10 away: not within";
  EXPECT_EQ(bursts.size(), 3u);
  EXPECT_EQ(cues, (std::vector<uint32_t>(3, kCueS4MoverBurst)));
  EXPECT_EQ(R32(mover(2) + mv::kVoice), 0x703u);
  // A spinning one ends on a mover.
  put_u8(mover(3) + mv::kActive, 1);
  put_u8(proj(0) + pj::kActive, 0);
  place(5, 0, 105, 100, 0, 0);
  stage4_projectiles_update(&c, 1, 0.0f);
  ASSERT_EQ(pop.count(), 1u);
  EXPECT_EQ(pop.call(0).arg(0), 5u);
  EXPECT_EQ(points(0), 3000);
}

// The reach compares the sum of the squares, each rounded to single: both movers are within
// 10 of (100, 100) so, where an unrounded square would put one of them at 100 squared.
TEST_F(Stage4ProjectileFlightTest, TheReachSumsTheRoundedSquares) {
  using namespace stages;
  Fake pop(stage4_projectile_pop);
  const std::pair<float, float> at[] = {{109.705f, 102.411f}, {102.411f, 109.705f}};
  for (uint32_t i = 0; i < 2; ++i) {
    put_u8(mover(i) + mv::kActive, 1);
    put_floats(mover(i), {at[i].first, at[i].second});
    put_u8(mover(i) + mv::kLastPlayer, 0);
  }
  place(0, 1, 100, 100, 0, 0);
  stage4_projectiles_update(&c, 1, 0.0f);
  EXPECT_EQ(R8(mover(0) + mv::kActive), 0u);
  EXPECT_EQ(R8(mover(1) + mv::kActive), 0u);
  EXPECT_EQ(points(0), 3000);
}

// The projectile walk and its search for movers both reach their last records.
TEST_F(Stage4ProjectileFlightTest, TheLastProjectileKnocksOutTheLastMover) {
  using namespace stages;
  Fake pop(stage4_projectile_pop);
  const uint32_t last_mover = so::kItemCount - 1, last = so::kProjectileCount - 1;
  put_u8(mover(last_mover) + mv::kActive, 1);
  put_floats(mover(last_mover), {104.0f, 100.0f});
  put_u8(mover(last_mover) + mv::kLastPlayer, 1);
  // A mover past the table, in reach, is none.
  put_u8(mover(so::kItemCount) + mv::kActive, 1);
  put_floats(mover(so::kItemCount), {100.0f, 104.0f});
  put_u8(mover(so::kItemCount) + mv::kLastPlayer, 0);
  place(last, 1, 100, 100, 0, 0);
  stage4_projectiles_update(&c, 1, 0.0f);
  EXPECT_EQ(R8(mover(last_mover) + mv::kActive), 0u);
  EXPECT_EQ(points(1), 1500);
  EXPECT_EQ(points(0), 0);
  EXPECT_EQ(R8(mover(so::kItemCount) + mv::kActive), 1u);
}

// A backward spin shows frame 0 before it wraps to 19.
TEST_F(Stage4ProjectileFlightTest, ABackwardSpinShowsFrameZeroBeforeItWraps) {
  using namespace stages;
  Fake pop(stage4_projectile_pop);
  place(0, 0, 100, 100, 0, 0);
  put_u8(proj(0) + pj::kSpinDir, 1);
  put_u32(proj(0) + pj::kSpinFrame, 1);
  stage4_projectiles_update(&c, 0, 0.0f);
  EXPECT_EQ(RS32(proj(0) + pj::kSpinFrame), 0);
  stage4_projectiles_update(&c, 0, 0.0f);
  EXPECT_EQ(RS32(proj(0) + pj::kSpinFrame), 19);
}

// The trail's place is (x - offset) + (span x unit) x r and its rise rise - unit x r3, each
// product rounded to single: with a unit of 1 / 32767, a span of 1.3, an offset of 0.3 and
// r = 6611 every other grouping, or a product left unrounded, moves it.
TEST_F(Stage4ProjectileFlightTest, TheTrailRoundsInItsOrder) {
  using namespace stages;
  put_f32(kImgS4RandUnit, 1.0f / 32767.0f);
  put_f32(kImgS4TrailSpan, 1.3f);
  put_f32(kImgS4TrailOffset, 0.3f);
  put_f32(kImgS4TrailRise, 0.1f);
  Fake& spawn = fakes[effects::particle_spawn];
  std::vector<std::array<float, 3>> points_at, vels;
  spawn.body([&](Ctx* t) {
    points_at.push_back(point_at(t->r[5]));
    vels.push_back(point_at(t->r[6]));
  });
  std::vector<uint32_t> draws = {6611, 6611, 515};
  size_t next = 0;
  fakes[crt::rand].body([&](Ctx* t) { t->r[3] = draws[next++ % 3]; });
  place(4, 2, 50, 50, 0, 0);
  stage4_projectiles_update(&c, 0, 0.0f);
  ASSERT_EQ(points_at.size(), 1u);
  EXPECT_EQ(f32_bits(points_at[0][0]), 0x4247D962u);
  EXPECT_EQ(f32_bits(points_at[0][1]), 0x4247D962u);
  EXPECT_EQ(f32_bits(vels[0][1]), 0x3DAC9C8Cu);  // 0.1 - single(515 / 32767)
}

TEST_F(Stage4ProjectileFlightTest, OtherKindsTrailParticles) {
  using namespace stages;
  Fake& spawn = fakes[effects::particle_spawn];
  std::vector<std::array<float, 3>> points_at, vels;
  spawn.body([&](Ctx* t) {
    points_at.push_back(point_at(t->r[5]));
    vels.push_back(point_at(t->r[6]));
  });
  std::vector<uint32_t> draws = {0x4000, 0x2000, 0x7FFF};
  size_t next = 0;
  fakes[crt::rand].body([&](Ctx* t) { t->r[3] = draws[next++ % 3]; });
  place(4, 2, 100, 50, 0, 0);
  stage4_projectiles_update(&c, 0, 0.0f);
  const uint32_t axis = behaviours::kImgReactionAxis;
  EXPECT_EQ(cones, (std::vector<Spawn>{{32, {100.0f, 50.0f, 4.0f}, axis, 1, 4.0f, 2.0f}}));
  ASSERT_EQ(spawn.count(), 1u);
  EXPECT_EQ(spawn.call(0).arg(0), 33u);
  EXPECT_EQ(spawn.call(0).arg(1), 1u);
  EXPECT_EQ(spawn.call(0).arg(4), 0u);
  EXPECT_EQ(spawn.call(0).arg(5), 0u);
  EXPECT_EQ(spawn.call(0).farg(0), 0.0);
  // 100 - 3 + 2 x 0.5, 50 - 3 + 2 x 0.25; rising 1 - 0x7FFF / 32768.
  EXPECT_EQ(points_at[0], (std::array<float, 3>{98.0f, 47.5f, -5.0f}));
  EXPECT_EQ(vels[0], (std::array<float, 3>{0.0f, 1.0f / 32768, 0.0f}));
  EXPECT_TRUE(quads.empty());
  // Mode 1: no trail.
  stage4_projectiles_update(&c, 1, 0.0f);
  EXPECT_EQ(spawn.count(), 1u);
  EXPECT_EQ(cones.size(), 1u);
}
}  // namespace

// ---- The stage through the stage table ----

namespace {
namespace pr = play::player_record;
namespace ar = video::aim_record;
constexpr uint32_t kStageIndex = 4;

class Stage4ProtocolTest : public Stage4Test {
 protected:
  void SetUp() override {
    Stage4Test::SetUp();
    using namespace stages;
    // Every panel slides 20 a frame (80 x 0.5 x scale 0.5) from -100 and is gone past 665;
    // panel 0 starts at once, the others after 3, 3, 5 and 7 frames. Nothing reaches below the
    // line (0.95 x 480), so no panel bursts. The set waits 1000: it never comes. The first
    // item is due after 2 (-498 + 0.5 x 1000), then every 1 (two players halve it), always at
    // (0.2578125 + 0.5 x 0.5) x 640 = 325 on the floor line 400. Slot 2's window is 160..320,
    // the others' out of reach; its countdown is 2 + 0.5 x 4.
    const std::pair<uint32_t, float> values[] = {
        {kImgS4SlideFast, 80.0f},     {kImgS4SlideSlow, 80.0f},   {kImgS4Slide4, 80.0f},
        {kImgS4EventRand, 1000.0f},   {kImgS4EventBase, -498.0f}, {kImgS4Fast, 0.5f},
        {kImgS4ActorsStep, 0.5f},     {kImgS4ProbeSpread, 1.0f},  {kImgS4BottomShare, 0.95f},
        {kImgS4Floor, 400.0f},        {kImgS4Gravity, 10.0f},     {kImgS4SpawnBase, 0.2578125f},
        {kImgS4SpawnSpan, 0.5f},      {kImgS4BurstReach, 0.0f},   {kImgS4SpawnBehind, 0.0f},
        {kImgS4SpawnGap, 50.0f},      {kImgS4MoverBoxH, 10.0f},   {kImgS4MoverBoxV, 20.0f},
        {kImgS4MoverRadius2, 100.0f}, {kImgS4ThrowXMirror, 5.0f}, {kImgS4ThrowVx2, -30.0f},
        {kImgS4ThrowVxMore, -40.0f},  {kImgS4ThrowVy, -10.0f},    {kImgS4ProjectileHalf, 8.0f},
        {kImgS4MoverReach2, 1.0f},    {kImgS4CellSwitch, 1.0f}};
    for (auto [a, v] : values) put_f32(a, v);
    for (uint32_t i = 0; i < 3; ++i) {
      put_f32(kS4ClipWindowLow + 4 * i, i == 2 ? 0.25f : 10.0f);
      put_f32(kS4ClipWindowHigh + 4 * i, i == 2 ? 0.5f : 11.0f);
    }
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_u32(boot::kBusClockWord, 243'000'000);
    for (uint32_t p = 0; p < 2; ++p) put_u32(play::kPlayerTable + p * pr::kSize + pr::kState, 1);
    put_words(stage_table_record(kStageIndex), {stage4_create, stage4_update, stage4_destroy});
    for (auto [a, s] : {std::pair{kLabelS4Start, "START"},
                        {kLabelS4Panels, "PANELS"},
                        {kLabelS4AllPanels, "ALL"},
                        {kLabelS4Set, "SET"},
                        {kLabelS4Total, "TOTAL"}})
      put_str(a, s);
    record_draws(fakes, quads, texts);
    fakes.add({draw2d::draw2d_flush, draw2d::screen_quad_add, draw2d::quad2d_add,
               draw2d::overlay2d_draw, draw2d::overlay_list_draw, draw2d::texture_width,
               draw2d::texture_height, draw2d::texture_handle_clear, sound::sound_stop,
               effects::particle_system_update, effects::stage_effects_draw,
               effects::particle_spawn, effects::particle_spawn_toward,
               effects::particle_spawn_cone_default, text::screen_printf_b});
    fakes[draw2d::overlay_list_add].body([this](Ctx* t) { marks.push_back(t->r[5]); });
    // Every probe point is the aim point itself; every clip pixel is solid.
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      put_u32(t->r[6], t->r[3]);
      put_u32(t->r[7], t->r[4]);
    });
    fakes[sys::resource_forward_op].returns(1);
    loads_take_time(fakes);
  }
  // One frame of the play scene through the stage's table entry; the triggers are let go after.
  uint32_t frame(float dt) {
    const uint32_t r = play_frame(&c, kStageIndex, dt);
    ++frames;
    return r;
  }
  // Frames until the condition holds (checked after each), none of them the last.
  void run_until(const std::function<bool()>& done, int limit = 200) {
    for (int n = 0; !done(); ++n) {
      ASSERT_LT(n, limit);
      ASSERT_EQ(frame(0.5f), 0u) << "frame " << frames + 1;
    }
  }
  void shoot(uint32_t p, int32_t x, int32_t y) { shoot_at(p, x, y); }
  uint32_t count_cue(uint32_t cue) const {
    return uint32_t(std::count(cues.begin(), cues.end(), cue));
  }
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<uint32_t> marks;
  int frames = 0;
};

TEST_F(Stage4ProtocolTest, ShotsScorePendingPointsPaidWithTheBonusesAtDestroy) {
  using namespace stages;
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  const int waited = wait_until_running(&c, 200);
  ASSERT_GE(waited, 0);
  EXPECT_GE(waited, 20) << "seven loading waits of 50 ms";
  const uint32_t obj = R32(kStage4Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  EXPECT_EQ(R8(obj + so::kPlayersMask), 3u);
  EXPECT_EQ(RF32(obj + so::kEventCountdown), 2.0f);
  const uint32_t item = obj + so::kItems;
  const uint32_t actor2 = obj + so::kActors + 2 * so::kActorSize;
  auto points = [obj](uint32_t p) { return RS32(obj + so::kPendingScoreP0 + 4 * p); };

  // The first item comes on frame 4; shot from above by player 0 it bursts for 300.
  run_until([&] { return R8(item + mv::kActive) != 0; });
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(RF32(item + mv::kX), 325.0f);
  EXPECT_EQ(RF32(item + mv::kY), 400.0f);
  shoot(0, 325, 390);
  ASSERT_EQ(frame(0.5f), 0u);
  EXPECT_EQ(points(0), 300);
  EXPECT_EQ(R8(item + mv::kActive), 0u);
  EXPECT_EQ(count_cue(kCueS4MoverBurst), 1u);
  EXPECT_TRUE(count_cue(kCueS4Miss) == 0) << "a hit plays no miss cue";
  // The next one takes the cleared place.
  run_until([&] { return R8(item + mv::kActive) != 0; });
  EXPECT_EQ(count_cue(kCueS4ItemSpawn), 2u);

  // Panel 0 starts sliding on frame 2 and reaches slot 2's window on frame 14 (-100 + 20 x 13 =
  // 160): the countdown of 4 starts the slot's actor 8 frames later. Stepped 0.75 a frame, it
  // appears in 6 frames and throws on the second frame of its throw clip.
  run_until([&] { return R32(actor2 + ac::kState) != 0; });
  EXPECT_EQ(frames, 22);
  const uint32_t p0 = obj + so::kProjectiles;
  run_until([&] { return R8(p0 + pj::kActive) != 0; });
  EXPECT_EQ(frames, 29);
  EXPECT_EQ(R32(actor2 + ac::kState), 2u);
  EXPECT_EQ(count_cue(kCueS4Throw), 1u);
  // Thrown from (549, 115) at (-40, -10), it has moved once: player 1 shoots where it will be
  // on the next frame, out of the actor's box, for 500.
  EXPECT_EQ(RF32(p0 + pj::kX), 529.0f);
  EXPECT_EQ(RF32(p0 + pj::kY), 110.0f);
  shoot(1, 509, 107);
  ASSERT_EQ(frame(0.5f), 0u);
  EXPECT_EQ(points(1), 500);
  EXPECT_EQ(count_cue(kCueS4PopSpin), 1u);
  // Player 0 hits the throwing actor for 400; a shot at nothing is a miss.
  ASSERT_EQ(R32(actor2 + ac::kState), 2u);
  shoot(0, 700, 190);
  shoot(1, 100, 470);
  ASSERT_EQ(frame(0.5f), 0u);
  EXPECT_EQ(R32(actor2 + ac::kState), 4u);
  EXPECT_EQ(points(0), 700);
  EXPECT_EQ(points(1), 500);
  EXPECT_EQ(count_cue(kCueS4ActorHit), 1u);
  EXPECT_EQ(count_cue(kCueS4Miss), 1u);
  EXPECT_EQ(marks, (std::vector<uint32_t>{0, 1, 0, 1}));

  // The panels all slide off (the last one, panel 4, on frame 47); on the eighth frame with
  // all ended the stage is over.
  uint32_t done = 0;
  while (done == 0) {
    done = frame(0.5f);
    ASSERT_LT(frames, 200);
  }
  EXPECT_EQ(frames, 54);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(R32(panel(obj, i) + pn::kState), 4u) << i;
  EXPECT_EQ(count_cue(kCueS4PanelGone), 5u);

  // Result rows: the shots, five panels, all five, no set, a blank line and the total.
  namespace row = stages::stage_setup_row;
  const auto at = [](uint32_t r, uint32_t off) {
    return RS32(kStageSetupRecord + r * row::kSize + off);
  };
  const uint32_t r0 = kStageSetupRecord;
  EXPECT_EQ(get_str(r0), "START");
  EXPECT_EQ(at(0, row::kP0Points), 700);
  EXPECT_EQ(at(0, row::kP1Points), 500);
  EXPECT_EQ(get_str(r0 + row::kSize), "PANELS");
  EXPECT_EQ(at(1, row::kP0Count), 5);
  EXPECT_EQ(at(1, row::kP1Points), 25000);
  EXPECT_EQ(get_str(r0 + 2 * row::kSize), "ALL");
  EXPECT_EQ(at(2, row::kP0Points), 15000);
  EXPECT_EQ(get_bytes(r0 + 3 * row::kSize, row::kSize), std::vector<uint8_t>(row::kSize, 0));
  EXPECT_EQ(get_str(r0 + 4 * row::kSize), "TOTAL");
  EXPECT_EQ(at(4, row::kP0Points), 40700);
  EXPECT_EQ(at(4, row::kP1Points), 40500);
  EXPECT_EQ(R8(kResultRowCount), 5u);
  ASSERT_NE(R32(kResultsDisplay), 0u);

  // Destroy as a job while the results display steps: the points are paid, all is given back.
  ASSERT_TRUE(finish_stage(&c, kStageIndex, 0.5f));
  const Fake& pay = fakes[play::player_add_score];
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 40700}, {1, 40500}}));
  EXPECT_EQ(R32(kStage4Object), 0u);
  EXPECT_EQ(R32(kResultsDisplay), 0u);
  expect_only_job_stacks_live(heap);
  EXPECT_EQ(heap.live().size(), 1u) << "both jobs ran in one slot";
  std::vector<uint32_t> loaded;
  for (uint32_t h = 0x101; h <= last_texture; ++h) loaded.push_back(h);
  EXPECT_EQ(sorted(released), loaded) << "every texture released once";
  EXPECT_EQ(sorted(closed), sorted(opened)) << "every clip closed once";
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 0u);
}
}  // namespace

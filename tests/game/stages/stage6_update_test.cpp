/*
 * Tests stage 6's per-frame update twice over: first alone, with its helpers faked, then as a full
 * run with the real spawning, sprites, pieces and results. In the first fixture the fakes' answers
 * steer the clock and the shots, while logs of quads, cues and overlay marks show what a frame
 * did. The second fixture enters the stage functions in the stage table and drives create, update
 * and destroy through jobs. Within a frame, stepping comes before drawing, and the spawn step
 * follows the drawing. Both fixtures depend on exact frame times, so changing a time constant
 * shifts the expected frames.
 */
#include <algorithm>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/attract.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage6.h"
#include "game/stages/stage6_field.h"
#include "game/stages/stage6_hud.h"
#include "game/stages/stage6_spawn.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/game/stages/stage6_fixture.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
using namespace stage6_test;
namespace ar = video::aim_record;

// Starts every test in the play state with 20 seconds on the clock, two admitted players and ten
// shots each. A test that needs another state overwrites those fields before calling frame().
class Stage6UpdateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_constants();
    put_object();
    put_u32(stages::kStage6Object, kObj);
    put_u32(kObj + so::kBackdrop, 0x40);
    put_u32(kObj + so::kState, 1);
    put_f32(kObj + so::kTimer, 20.0f);
    put_u8(kObj + so::kPlayerFlags, 3);
    put_bytes(kObj + so::kShotsLeft, {10, 10});
    for (uint32_t p = 0; p < 2; ++p) put_words(video::aim(p), {0, 0, 0, 0});
    fakes.add({effects::particle_system_update, stages::stage6_pieces_draw, stages::stage6_hud_draw,
               stages::stage6_fill_results, draw2d::draw2d_flush, effects::stage_effects_draw,
               draw2d::screen_quad_add, draw2d::overlay2d_draw, draw2d::overlay_list_add,
               draw2d::overlay_list_draw, stages::stage6_piece_shot, stages::stage6_sprite_shot});
    record_draws(fakes, quads, texts);
    // The default answers mean no piece in flight, spawning not ended and no sprite busy. Since
    // spawning has not ended, the play is not cut short unless a test changes this.
    fakes[stages::stage6_pieces_update].returns(0);
    fakes[stages::stage6_spawn_step].returns(0);
    fakes[stages::stage6_sprites_draw].returns(0);
    // Logs the cue's guest address, which the tests compare with the cue constants.
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      t->r[3] = 0;
    });
    // Sample k lies k pixels right of the aim point.
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      // Both results go out through pointers: x plus the sample number in r5, and y unchanged. The
      // x a hit test receives therefore tells which sample it belongs to.
      put_u32(t->r[6], t->r[3] + t->r[5]);
      put_u32(t->r[7], t->r[4]);
    });
  }
  // One frame; the triggers are let go afterwards.
  uint32_t frame(float dt) {
    const uint32_t r = stages::stage6_update(&c, dt);
    // A held trigger does not fire, so each shoot() gives a single shot however many frames
    // follow.
    for (uint32_t p = 0; p < 2; ++p) put_u32(video::aim(p) + ar::kTrigger, video::kTriggerHeld);
    return r;
  }
  void shoot(uint32_t p, int32_t x, int32_t y) { shoot_at(p, x, y); }
  // Marks put in the overlay list: x, y, player row.
  std::vector<std::vector<uint32_t>> marks() {
    std::vector<std::vector<uint32_t>> out;
    for (const FakeCall& k : fakes[draw2d::overlay_list_add].calls())
      out.push_back({k.arg(0), k.arg(1), k.arg(2)});
    return out;
  }
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<uint32_t> cues;
};

// An update without an object answers 1, the same as a finished stage, and calls none of the
// fakes.
TEST_F(Stage6UpdateTest, WithoutAnObjectTheStageIsOverAndNothingIsDrawn) {
  put_u32(stages::kStage6Object, 0);
  EXPECT_EQ(frame(0.25f), 1u);
  EXPECT_TRUE(fake_call_order().empty());
}

// Checks the frame as one flat list of calls. Particles and pieces step first. Then come the rows
// from 2 down to 0, each followed by the effects and backdrop strips that go over it and by the
// pieces of one depth band. The spawn step comes after all rows, so a new sprite is first drawn in
// the next frame.
TEST_F(Stage6UpdateTest, TheFrameDrawsTheRowsBackToFrontWithTheirPiecesBetween) {
  fake_call_order().clear();
  EXPECT_EQ(frame(0.25f), 0u);
  using namespace draw2d;
  using namespace stages;
  const uint32_t q = quad2d_add_colour.addr, fl = draw2d_flush.addr,
                 fx = effects::stage_effects_draw.addr;
  const uint32_t rows = stage6_sprites_draw.addr, pieces = stage6_pieces_draw.addr;
  const uint32_t band = screen_quad_add.addr, ov = overlay2d_draw.addr;
  const std::vector<uint32_t> want = {effects::particle_system_update.addr,
                                      stage6_pieces_update.addr,
                                      q,
                                      rows,
                                      fl,
                                      fx,
                                      q,
                                      q,
                                      pieces,
                                      fl,
                                      band,
                                      ov,
                                      rows,
                                      fl,
                                      fx,
                                      q,
                                      q,
                                      pieces,
                                      fl,
                                      band,
                                      ov,
                                      rows,
                                      fl,
                                      fx,
                                      q,
                                      pieces,
                                      fl,
                                      fx,
                                      stage6_hud_draw.addr,
                                      stage6_spawn_step.addr,
                                      overlay_list_draw.addr};
  EXPECT_EQ(fake_call_order(), want);
  // Each quad lists the screen rectangle, the texture and the rectangle taken from it. The two
  // middle strips are 640 wide on screen but are stored as halves of 320, one under the other in
  // the texture: 208 + 64 = 272 and 0 + 104 = 104 give the second halves.
  EXPECT_EQ(quads, (std::vector<Quad>{{0, 0, 640, 210, 0x40, 0, 0, 640, 207, 255, 0, 0.0f},
                                      {0, 210, 320, 64, 0x40, 640, 208, 320, 64, 255, 0, 0.0f},
                                      {320, 210, 320, 64, 0x40, 640, 272, 320, 64, 255, 0, 0.0f},
                                      {0, 213, 320, 104, 0x40, 640, 0, 320, 104, 255, 0, 0.0f},
                                      {320, 213, 320, 104, 0x40, 640, 104, 320, 104, 255, 0, 0.0f},
                                      {0, 175, 640, 305, 0x40, 0, 207, 640, 305, 255, 0, 0.0f}}));
  const Fake& r = fakes[stage6_sprites_draw];
  ASSERT_EQ(r.count(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    // Row 2 is the farthest, so the argument counts down while k counts up.
    EXPECT_EQ(r.call(k).arg(0), 2 - k);
    EXPECT_EQ(r.call(k).farg(0), 0.25);
  }
  const Fake& p = fakes[stage6_pieces_draw];
  // Neighbouring bands share a limit, so the depths from 0 to 2 are covered without a gap.
  const double bands[4] = {0.0, 1.0, 1.5, 2.0};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(p.call(k).farg(0), bands[k]);
    EXPECT_EQ(p.call(k).farg(1), bands[k + 1]);
  }
  const Fake& e = fakes[effects::stage_effects_draw];
  // Effect layers also go from far to near, 4 down to 1; the last is drawn after the nearest
  // pieces.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(e.call(k).arg(0), 4 - k);
  const Fake& b = fakes[screen_quad_add];
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(b.call(k).arg(0), 0xFF003000u);
    EXPECT_EQ(b.call(k).arg(1), 0xFF003000u);
    EXPECT_EQ(b.call(k).farg(0), 0.0);
    EXPECT_EQ(b.call(k).farg(1), k == 0 ? 180.0 : 300.0);
    EXPECT_EQ(b.call(k).farg(2), 640.0);
    EXPECT_EQ(b.call(k).farg(3), 240.0);
  }
  EXPECT_EQ(fakes[effects::particle_system_update].call(0).farg(0), 0.25);
  EXPECT_EQ(fakes[stage6_pieces_update].call(0).farg(0), 0.25);
  EXPECT_EQ(fakes[overlay_list_draw].call(0).farg(0), 0.25);
}

// The upper backdrop is int(single(share x view height)) high: 0.7 of 480 is 336, where the
// double product truncates to 335.
TEST_F(Stage6UpdateTest, TheUpperBackdropsHeightIsASingleProduct) {
  // As a float, 0.7 is about 0.699999988, and times 480 that is 335.999994. Floats near 336 lie
  // about 0.00003 apart, so the single product rounds up to 336 before the truncation.
  put_f32(stages::kImgS6UpperH, 0.7f);
  frame(0.25f);
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0], (Quad{0, 0, 640, 336, 0x40, 0, 0, 640, 207, 255, 0, 0.0f}));
}

TEST_F(Stage6UpdateTest, TheClockMovesOneStateAFrame) {
  struct Case {
    int32_t state;
    float timer, dt;
    int32_t next;
    float left;
    uint32_t filled, over;
  };
  // The clock is lowered first and the state moves on at zero or below: 0.25 - 0.25 is enough. The
  // new state starts with its full time and the overshoot is dropped, as when 0.125 - 0.25 leaves
  // the closing state with 0.25. Results are filled once, on entering state 3, where the clock
  // then stands still.
  const Case cases[] = {
      {0, 0.5f, 0.25f, 0, 0.25f, 0, 0},    {0, 0.25f, 0.25f, 1, 60.0f, 0, 0},
      {1, 0.125f, 0.25f, 2, 0.25f, 0, 0},  {2, 0.25f, 0.125f, 2, 0.125f, 0, 0},
      {2, 0.0f, 0.125f, 3, -0.125f, 1, 1}, {3, -1.0f, 0.5f, 3, -1.0f, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " " << k.timer);
    Fake fill(stages::stage6_fill_results);
    put_u32(kObj + so::kState, uint32_t(k.state));
    put_f32(kObj + so::kTimer, k.timer);
    EXPECT_EQ(frame(k.dt), k.over);
    EXPECT_EQ(RS32(kObj + so::kState), k.next);
    EXPECT_EQ(RF32(kObj + so::kTimer), k.left);
    EXPECT_EQ(fill.count(), k.filled);
  }
}

TEST_F(Stage6UpdateTest, OutsideThePlayStateNothingSpawnsAndThePlayIsMarkedOver) {
  // State 3 has to come last, because the checks after the loop read the latest calls and expect
  // those of the finished state.
  for (int32_t state : {0, 2, 3}) {
    SCOPED_TRACE(state);
    put_u32(kObj + so::kState, uint32_t(state));
    put_f32(kObj + so::kTimer, 5.0f);
    put_u8(flow::kLoopFrameFlag, 0);
    shoot(0, 100, 100);
    frame(0.25f);
    EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
    EXPECT_EQ(R8(kObj + so::kShotsLeft), 10u);
  }
  EXPECT_EQ(fakes[stages::stage6_spawn_step].count(), 0u);
  // Finished: every element steps by zero.
  EXPECT_EQ(fakes[effects::particle_system_update].calls().back().farg(0), 0.0);
  EXPECT_EQ(fakes[stages::stage6_pieces_update].calls().back().farg(0), 0.0);
  EXPECT_EQ(fakes[stages::stage6_sprites_draw].calls().back().farg(0), 0.0);
  put_u32(kObj + so::kState, 1);
  put_u8(flow::kLoopFrameFlag, 0);
  frame(0.25f);
  EXPECT_EQ(R8(flow::kLoopFrameFlag), 0u);
}

TEST_F(Stage6UpdateTest, PlayIsCutShortOnceSpawningHasEndedAndNothingMoves) {
  struct Case {
    uint32_t ended, flying, busy;
    bool cut;
  };
  // The cut needs all three: spawning ended, no piece flying and no row busy. Only the low byte of
  // the last two answers counts, so 0x100 is taken as zero.
  const Case cases[] = {{1, 0, 0, true},  {0, 0, 0, false},    {1, 1, 0, false},
                        {1, 0, 1, false}, {1, 0x100, 0, true}, {1, 0, 0x100, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.ended << " " << k.flying << " " << k.busy);
    fakes[stages::stage6_spawn_step].returns(k.ended);
    fakes[stages::stage6_pieces_update].returns(k.flying);
    // The three rows answer busy, 0, 0: their sum is what counts.
    uint32_t n = 0;
    // The fake keeps references to n and k, so no frame may run after this loop has ended.
    fakes[stages::stage6_sprites_draw].body([&n, &k](Ctx* t) { t->r[3] = n++ == 0 ? k.busy : 0; });
    put_u32(kObj + so::kState, 1);
    put_f32(kObj + so::kTimer, 20.0f);
    frame(0.25f);
    // A cut only sets the clock to zero, while an uncut frame leaves 20 - 0.25 = 19.75. The cut is
    // decided after this frame's clock step, so the state follows a frame later.
    EXPECT_EQ(RF32(kObj + so::kTimer), k.cut ? 0.0f : 19.75f);
    EXPECT_EQ(RS32(kObj + so::kState), 1) << "the state moves on in the next frame";
  }
}

TEST_F(Stage6UpdateTest, AShotTriesPiecesThenSpritesAtEachSampleUntilOneHits) {
  std::vector<uint32_t> tried;
  fakes[stages::stage6_piece_shot].body([&tried](Ctx* t) {
    tried.push_back(t->r[4]);
    t->r[3] = 0;
  });
  fakes[stages::stage6_sprite_shot].body([&tried](Ctx* t) {
    // Adding 1000 marks sprite tests, so that one list shows how the two kinds alternate.
    tried.push_back(t->r[4] + 1000);
    // Only the sprite test at x 103 succeeds. With the aim at 100 that is sample 3, so the search
    // stops after four samples.
    t->r[3] = t->r[4] == 103 ? 1 : 0;
  });
  put_u8(kObj + so::kStreak + 1, 2);
  shoot(1, 100, 50);
  frame(0.25f);
  EXPECT_EQ(tried, (std::vector<uint32_t>{100, 1100, 101, 1101, 102, 1102, 103, 1103}));
  const Fake& sample = fakes[video::point_offset_by_direction];
  ASSERT_EQ(sample.count(), 4u);
  EXPECT_EQ(sample.call(3).arg(2), 3u);
  EXPECT_EQ(sample.call(3).farg(0), 4.0);
  EXPECT_EQ(fakes[stages::stage6_sprite_shot].call(3).arg(0), 1u) << "credited to player 1";
  EXPECT_EQ(R8(kObj + so::kShotsLeft + 1), 9u);
  EXPECT_EQ(R8(kObj + so::kStreak + 1), 3u);
  // A hit is marked at the sample that struck, 103, and not at the aim point, 100.
  EXPECT_EQ(marks(), (std::vector<std::vector<uint32_t>>{{103, 50, 1}}));
  // The update sounds nothing itself on a hit; the cue is left to the faked hit functions.
  EXPECT_TRUE(cues.empty());
  // A piece hit ends the search before the sprites are tried.
  tried.clear();
  fakes[stages::stage6_piece_shot].returns(1);
  shoot(0, 10, 20);
  frame(0.25f);
  // Still four, the count from the first shot.
  EXPECT_EQ(fakes[stages::stage6_sprite_shot].count(), 4u);
  EXPECT_EQ(R8(kObj + so::kStreak), 1u);
  EXPECT_EQ(marks().back(), (std::vector<uint32_t>{10, 20, 0}));
}

TEST_F(Stage6UpdateTest, AMissClosesTheStreakAndMarksTheAimPoint) {
  put_bytes(kObj + so::kStreak, {5, 0});
  put_bytes(kObj + so::kBestStreak, {3, 0});
  shoot(0, 300, 200);
  frame(0.25f);
  // A miss runs through all samples, 0 to 16, with both tests tried at each.
  EXPECT_EQ(fakes[stages::stage6_piece_shot].count(), 17u);
  EXPECT_EQ(fakes[stages::stage6_sprite_shot].count(), 17u);
  // The miss ends a running streak of 5, which beats the stored 3 and replaces it before the
  // running count goes back to 0.
  EXPECT_EQ(R8(kObj + so::kBestStreak), 5u);
  EXPECT_EQ(R8(kObj + so::kStreak), 0u);
  EXPECT_EQ(R8(kObj + so::kShotsLeft), 9u);
  EXPECT_EQ(marks(), (std::vector<std::vector<uint32_t>>{{300, 200, 0}}));
  EXPECT_EQ(cues, std::vector<uint32_t>{stages::kCueStage6Miss});
  // A shorter streak leaves the best as it was.
  put_bytes(kObj + so::kStreak, {2, 0});
  shoot(0, 300, 200);
  frame(0.25f);
  EXPECT_EQ(R8(kObj + so::kBestStreak), 5u);
}

TEST_F(Stage6UpdateTest, WhoseShotCountsAndWhoseIsRefused) {
  struct Case {
    uint8_t flags;
    uint32_t player;
    bool tested;
    uint32_t credited;
  };
  // Player 2 is the aim record past the two: no player, even with the shared gun.
  const Case cases[] = {{3, 0, true, 0}, {3, 1, true, 1}, {1, 1, false, 0}, {2, 0, false, 0},
                        {2, 1, true, 1}, {4, 1, true, 0}, {4, 2, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.flags) << " " << k.player);
    Fake piece_shot(stages::stage6_piece_shot);
    Fake overlay(draw2d::overlay_list_add);
    piece_shot.returns(1);
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_bytes(kObj + so::kShotsLeft, {10, 10});
    put_bytes(kObj + so::kStreak, {0, 0});
    shoot(k.player, 50, 60);
    frame(0.25f);
    // frame() lets go of the first two triggers only, so the third record has to be released here
    // or it would fire again in the next case.
    put_u32(video::aim(k.player) + ar::kTrigger, video::kTriggerHeld);
    ASSERT_EQ(piece_shot.count(), k.tested ? 1u : 0u);
    if (!k.tested) continue;
    EXPECT_EQ(piece_shot.call(0).arg(0), k.credited);
    EXPECT_EQ(R8(kObj + so::kShotsLeft + k.credited), 9u);
    EXPECT_EQ(R8(kObj + so::kStreak + k.credited), 1u);
    EXPECT_EQ(overlay.call(0).arg(2), k.player) << "the mark keeps the shooter's row";
  }
  // A held trigger is no shot.
  Fake piece_shot(stages::stage6_piece_shot);
  // The triggers are still held from the frames above, and nothing has called shoot() since.
  frame(0.25f);
  EXPECT_EQ(piece_shot.count(), 0u);
}

TEST_F(Stage6UpdateTest, AShotWithoutShotsLeftOnlyClicks) {
  put_bytes(kObj + so::kShotsLeft, {0, 4});
  put_bytes(kObj + so::kStreak, {3, 0});
  shoot(0, 50, 60);
  frame(0.25f);
  EXPECT_EQ(cues, std::vector<uint32_t>{stages::kCueStage6Empty});
  // An empty gun is turned away before any sample is taken. The streak survives, because this is
  // no miss, and the count stays at 0 instead of wrapping to 255.
  EXPECT_EQ(fakes[video::point_offset_by_direction].count(), 0u);
  EXPECT_EQ(R8(kObj + so::kStreak), 3u);
  EXPECT_EQ(R8(kObj + so::kShotsLeft), 0u);
  EXPECT_TRUE(marks().empty());
}

// ---- The whole stage through the stage table, on the virtual clock ----

constexpr uint32_t kStageIndex = 6;

// Runs the real stage code from create to destroy and fakes only what lies below it: drawing,
// effects, sound, resources and rand(). With both players in and partner mode off, each starts
// with 50 shots, which the shot counts at the end build on.
class Stage6ProtocolTest : public StageRunTest<kStageIndex> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    using namespace stages;
    put_constants();
    // Ten seconds of play, all of it in the first spawn band. rand() always answers 16384: every
    // spawn goes to row 1 at x 320 and the next follows 1 + 16384 x 4 / 32768 = 3 s later;
    // row 1 throws pieces that fly for 1 s.
    put_f32(kImgS6PlayTime, 10.0f);
    put_f32(kImgS6Band1, -100.0f);
    put_f32(kImgS6SpawnSpread, 4.0f);
    // The offset of one entry selects row 1, the row every spawn goes to here.
    put_f32(kStage6LayerTable + stage6_layer::kSize + stage6_layer::kPieceLife, 1.0f);
    put_u32(boot::kBusClockWord, 243'000'000);
    namespace pr = play::player_record;
    for (uint32_t p = 0; p < 2; ++p) put_u32(play::kPlayerTable + p * pr::kSize + pr::kState, 1);
    // The job helpers find the stage through its table record, so the three entry points are
    // written there instead of being called directly.
    put_words(record(), {stage6_create, stage6_update, stage6_destroy});
    put_str(kStage6FmtSprite, "spr%d");
    put_str(kStage6FmtPiece, "pc%d");
    const std::pair<uint32_t, const char*> labels[] = {
        {kStage6LabelPlay, "PLAY"},   {kStage6LabelHits, "HITS"},     {kStage6LabelClean, "CLEAN"},
        {kStage6LabelShots, "SHOTS"}, {kStage6LabelStreak, "STREAK"}, {kStage6LabelTotal, "TOTAL"}};
    for (auto [a, t] : labels) put_str(a, t);
    const std::pair<uint32_t, const char*> names[] = {
        {kCueStage6Start, "start"}, {kCueStage6SpriteHit, "hit"}, {kCueStage6Throw, "throw"},
        {kCueStage6Land, "land"},   {kCueStage6Answer, "answer"}, {kCueStage6Miss, "miss"},
        {kCueStage6Empty, "empty"}};
    // The cue addresses are given readable text, so the log holds words such as "miss".
    for (auto [a, t] : names) put_str(a, t);
    fakes.add({draw2d::draw2d_flush, draw2d::screen_quad_add, draw2d::screen_line_add,
               draw2d::overlay2d_draw, draw2d::overlay_list_add, draw2d::overlay_list_draw,
               effects::particle_system_update, effects::stage_effects_draw,
               effects::effect_lists_configure, effects::particle_spawn_toward,
               effects::particle_spawn_cone_default, sys::texture_attach_movie_checked,
               play::player_add_score, sys::object_call_hook});
    record_draws(fakes, quads, texts);
    fakes[crt::rand].returns(16384);
    fakes[sys::resource_forward_op].returns(1);
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(get_str(t->r[4]));
      t->r[3] = 0;
    });
    // Keeps the handles that were loaded and released, so the end of the test can compare the two
    // lists.
    record_textures({draw2d::texture_load, draw2d::texture_load_alt});
    // The animations: 64 x 96 sprite frames at 10 a second (the rise 40 of them), 32 x 32 pieces.
    fakes[sys::build_resource_path].body([](Ctx* t) {
      // As in the create tests, the record's address gives its index: 0 to 3 are sprite clips, 4
      // is the piece clip.
      const uint32_t rec = t->r[4];
      const uint32_t i = (rec - R32(stages::kStage6Object) - so::kAnims) / so::kAnimSize;
      if (i < 4)
        clip_set(rec, kSpriteFrames[i], 64, 96, 10);
      else
        clip_set(rec, 8, 32, 32, 16);
      put_u32(rec + stages::stage6_anim::kLoaded, 1);
      t->r[3] = 1;
    });
    loads_take_time(fakes);
  }
};

// Follows a fixed timetable of quarter-second frames. Play lasts from frame 12 to frame 52, since
// 10 s are 40 frames, and sprites appear every 12 frames, on 12, 24, 36 and 48. The first is shot
// before it throws, the second's piece is shot down, and the third's lands. The fourth would need
// ten frames to throw, so the clock beats it.
TEST_F(Stage6ProtocolTest, SpritesAndPiecesAreShotUntilTheClockEndsAndEverythingIsGivenBack) {
  const float dt = 0.25f;
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  const int waited = wait_until_running(&c, 200);
  ASSERT_GE(waited, 0);
  EXPECT_GT(waited, 20) << "eight loading waits of 50 ms";
  const uint32_t obj = R32(stages::kStage6Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  EXPECT_EQ(loaded.size(), 33u) << "the backdrop, 16 sprite and 16 piece textures";
  EXPECT_EQ(R8(obj + so::kPlayerFlags), 3u);

  int n = 0;
  // n is shared by all calls, so the argument is an absolute frame number and has to grow. A
  // failed ASSERT leaves only the lambda, and the test itself goes on.
  auto run_to = [&](int last) {
    while (n < last) {
      ASSERT_EQ(frame(dt), 0u) << "frame " << n + 1;
      ++n;
    }
  };
  // Three seconds of intro; play starts on frame 12 with the first spawn.
  run_to(11);
  EXPECT_EQ(RS32(obj + so::kState), 0);
  EXPECT_EQ(RS32(sprite(0, obj) + sp::kState), stages::kS6Free);
  run_to(12);
  // The clock step precedes the spawn step within a frame, so the frame that enters play already
  // spawns.
  EXPECT_EQ(RS32(obj + so::kState), 1);
  EXPECT_EQ(RS32(sprite(0, obj) + sp::kState), stages::kS6Rising);
  EXPECT_EQ(R8(sprite(0, obj) + sp::kLayer), 1u);
  EXPECT_EQ(RS32(sprite(0, obj) + sp::kCentre), 320);
  // Up out of row 1 on frame 13: 48 x 72 from (296, 237). Player 0 hits it before it throws.
  run_to(13);
  // The sprite covers x 296 to 344 and y 237 to 309, so the aim point itself is inside and the
  // first sample hits.
  shoot(0, 320, 270);
  run_to(14);
  EXPECT_EQ(RS32(sprite(0, obj) + sp::kState), stages::kS6Hit);
  EXPECT_EQ(RS32(obj + so::kPoints), 750);
  run_to(16);
  shoot(1, 600, 50);  // nothing there
  run_to(17);
  EXPECT_EQ(cues.back(), "miss");
  // The second sprite (frame 24) throws on frame 34 from (320, 316.5) toward x 400; on frame 35
  // its piece is at (325, 144.9) with scale 1.0625, a 34-pixel square: player 1 shoots it.
  run_to(34);
  EXPECT_EQ(RS32(sprite(1, obj) + sp::kState), stages::kS6Rising);
  EXPECT_EQ(R8(sprite(1, obj) + sp::kThrown), 1u);
  // Half of the 34-pixel square is 17, so the piece reaches well past the aim point on every side.
  shoot(1, 325, 144);
  run_to(35);
  EXPECT_EQ(RF32(piece(0, obj) + pc::kLife), 0.0f) << "shot down";
  // 0.9375 / 0.5 + 1 is 2.875, cut to 2, hence 200 points.
  EXPECT_EQ(RS32(obj + so::kPoints + 4), 200) << "100 x int(0.9375 / 0.5 + 1)";
  EXPECT_EQ(R8(obj + so::kFaults), 0u);
  // The third sprite (frame 36) throws on frame 46; nobody shoots the piece, which lands on
  // frame 50.
  run_to(49);
  // Thrown on frame 46 with a life of 1 s, the piece needs four more frames. The check one frame
  // earlier pins the landing to frame 50.
  EXPECT_EQ(R8(obj + so::kFaults), 0u);
  run_to(50);
  EXPECT_EQ(R8(obj + so::kFaults), 1u);
  // The clock runs out on frame 52; the closing state takes one frame.
  run_to(52);
  EXPECT_EQ(RS32(obj + so::kState), 2);
  // The closing time is a single frame of 0.25 s, so this frame fills the results and reports the
  // stage as over.
  ASSERT_EQ(frame(dt), 1u);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "throw"), 2);
  // Two cues against one fault: the cue does not count faults.
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "land"), 2);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "hit"), 1);

  // Rows: play points, shots left at 100, best streaks at 250 and the totals; a piece landed,
  // so no clean-stage bonus, and nobody reached the hit bonus.
  namespace row = stages::stage_setup_row;
  const auto line = [](uint32_t r) { return stages::kStageSetupRecord + r * row::kSize; };
  const auto at = [&](uint32_t r, uint32_t off) { return RS32(line(r) + off); };
  EXPECT_EQ(get_str(line(0)), "PLAY");
  EXPECT_EQ(at(0, row::kP0Points), 750);
  EXPECT_EQ(at(0, row::kP1Points), 200);
  EXPECT_EQ(get_str(line(1)), "SHOTS");
  // Player 0 fired once, 50 - 1. Player 1 fired twice, the miss on frame 17 and the hit on frame
  // 35, hence 48.
  EXPECT_EQ(at(1, row::kP0Count), 49);
  EXPECT_EQ(at(1, row::kP1Count), 48);
  EXPECT_EQ(at(1, row::kP1Points), 4800);
  EXPECT_EQ(get_str(line(2)), "STREAK");
  EXPECT_EQ(at(2, row::kP0Count), 1);
  EXPECT_EQ(at(2, row::kP1Count), 1) << "the running streak is closed by the filler";
  EXPECT_EQ(get_str(line(3)), "TOTAL");
  // Play points, 49 shots at 100 and a streak of one at 250 make 5900; player 1 gets 5250 in the
  // same way.
  EXPECT_EQ(at(3, row::kP0Points), 750 + 4900 + 250);
  EXPECT_EQ(at(3, row::kP1Points), 200 + 4800 + 250);
  EXPECT_EQ(get_str(line(4)), "");
  EXPECT_EQ(R8(stages::kResultRowCount), 4u);
  ASSERT_NE(R32(stages::kResultsDisplay), 0u);
  // The extra frame must not fill the results again, or the totals would be added to themselves.
  // The payments below would show it.
  EXPECT_EQ(frame(dt), 1u) << "finished stays finished";

  // Destroy as a job while the results display steps.
  ASSERT_TRUE(finish_stage(&c, kStageIndex, dt));
  const Fake& score = fakes[play::player_add_score];
  // What is paid are the totals the filler stored in the object, not the bare play points.
  EXPECT_EQ(payments(score), (std::vector<Payment>{{0, 5900}, {1, 5250}}));
  EXPECT_EQ(R32(stages::kStage6Object), 0u);
  EXPECT_EQ(R32(stages::kResultsDisplay), 0u);
  expect_only_job_stacks_live(heap);
  EXPECT_EQ(heap.live().size(), 1u) << "both jobs ran in one slot";
  EXPECT_FALSE(heap.live(obj));
  EXPECT_EQ(fakes[sys::object_call_hook].count(), 5u) << "every animation closed";
  // Sorted because only the set of handles matters here, not the order. A texture freed twice or
  // left behind would make the lists differ.
  EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 0u);
}
}  // namespace

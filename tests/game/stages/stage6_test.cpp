/*
 * Runs stage 6's create, destroy and results filler against emulated guest memory and checks what
 * they leave there. The tests write state straight to guest addresses, call the stage function
 * with the context c, then read back the object, the results record and the fakes' call logs. One
 * fixture covers building the object and giving it back; the other starts from an object already
 * in place and covers the score rows. Logs and guest memory last for a whole test, so a loop over
 * cases has to reset the state its next case depends on.
 */
#include "game/stages/stage6.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
namespace so = stages::stage6_object;
namespace sp = stages::stage6_sprite;
namespace row = stages::stage_setup_row;

// Where the heap fake puts the first allocation. Tests that skip stage6_create point kStage6Object
// at the same address by hand.
constexpr uint32_t kObj = 0x80600000;

uint32_t sprite(uint32_t i) { return kObj + so::kSprites + i * sp::kSize; }
uint32_t piece(uint32_t i) { return kObj + so::kPieces + i * so::kPieceSize; }
uint32_t anim(uint32_t i) { return kObj + so::kAnims + i * so::kAnimSize; }
uint32_t line(uint32_t i) { return stages::kStageSetupRecord + i * row::kSize; }

class Stage6LifeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(stages::kStage6FmtSprite, "spr%d");
    put_str(stages::kStage6FmtPiece, "pc%d");
    put_f32(stages::kImgS6StartTime, 3.5f);
    fakes.add({sys::wait_idle_frames, effects::effect_lists_configure, sys::object_call_hook,
               play::player_add_score, draw2d::texture_release});
    fakes[draw2d::texture_load].returns(0x40);
    // The record's index is worked back from its address, so a record passed at the wrong offset
    // picks the wrong answer. The int8_t is sign-extended, which makes -1 arrive as 0xFFFFFFFF.
    // Only an answer of 1 sets the loaded flag, and the release test relies on that to tell opened
    // records from the others.
    fakes[sys::build_resource_path].body([this](Ctx* t) {
      const uint32_t i = (t->r[4] - R32(stages::kStage6Object) - so::kAnims) / so::kAnimSize;
      t->r[3] = uint32_t(int32_t(opened[i]));
      if (opened[i] == 1) put_u32(t->r[4] + stages::stage6_anim::kLoaded, 1);
    });
    // Turns the formatted name back into an index and answers a handle that names its owner:
    // "spr7" gives 0x107 and "pc3" gives 0x203. The second argument has to be animation 0 for
    // sprites and animation 4 for pieces. The name held in `missing` gets 0, a failed load.
    fakes[draw2d::texture_load_alt].body([this](Ctx* t) {
      const std::string name = get_str(t->r[3]);
      const bool spr = name.rfind("spr", 0) == 0;
      const uint32_t i = uint32_t(std::stoi(name.substr(spr ? 3 : 2)));
      EXPECT_EQ(t->r[4] - R32(stages::kStage6Object), anim(spr ? 0 : 4) - kObj);
      t->r[3] = name == missing ? 0u : (spr ? 0x100u : 0x200u) + i;
    });
    fakes[sound::sound_play_cue].body([](Ctx* t) {
      EXPECT_EQ(R8(scenes::kStageRunning), 1u);  // the ready flag comes first
      t->r[3] = 0;
    });
  }
  // Partner mode is written to the first player's record only.
  void players(uint32_t s0, uint32_t s1, uint8_t partner) {
    namespace pr = play::player_record;
    put_u32(play::kPlayerTable + pr::kState, s0);
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, s1);
    put_u8(play::kPlayerTable + pr::kPartnerMode, partner);
  }
  // Handles in the order they were released, counted from the start of the test and not from the
  // last call.
  std::vector<uint32_t> released() {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < fakes[draw2d::texture_release].count(); ++i)
      out.push_back(fakes[draw2d::texture_release].call(i).arg(0));
    return out;
  }
  // What each of the five animation opens answers, by record index.
  int8_t opened[5] = {1, 1, 1, 1, 1};
  std::string missing;
  GuestHeap heap{kObj, 32};
  Fakes fakes;
};

TEST_F(Stage6LifeTest, CreateSetsUpThePlayersShotsAndSpawns) {
  struct Case {
    uint32_t s0, s1;
    uint8_t partner, flags, shots0, shots1, limit, threshold;
  };
  // Partner mode wins over both player states: flags 4, with all 100 shots in slot 0. Otherwise
  // bit 0 stands for player 0 and bit 1 for player 1. Two players get 50 shots each, a single one
  // gets 60. With nobody in, no shots are given, but the limit and threshold are those of a single
  // player.
  const Case cases[] = {
      {1, 1, 1, 4, 100, 0, 60, 45}, {0, 0, 1, 4, 100, 0, 60, 45}, {1, 1, 0, 3, 50, 50, 60, 25},
      {1, 0, 0, 1, 60, 0, 40, 30},  {0, 1, 0, 2, 0, 60, 40, 30},  {0, 0, 0, 0, 0, 0, 40, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.s0 << k.s1 << int(k.partner));
    // Without this, the next create would first release the object of the previous case.
    put_u32(stages::kStage6Object, 0);
    players(k.s0, k.s1, k.partner);
    stages::stage6_create(&c);
    const uint32_t obj = R32(stages::kStage6Object);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(R8(obj + so::kPlayerFlags), k.flags);
    EXPECT_EQ(R8(obj + so::kShotsLeft), k.shots0);
    EXPECT_EQ(R8(obj + so::kShotsLeft + 1), k.shots1);
    EXPECT_EQ(R8(obj + so::kSpawnLimit), k.limit);
    EXPECT_EQ(R8(obj + so::kBonusThreshold), k.threshold);
  }
}

TEST_F(Stage6LifeTest, CreateLoadsTexturesAndAnimations) {
  players(1, 1, 0);
  stages::stage6_create(&c);
  ASSERT_EQ(R32(stages::kStage6Object), kObj);
  EXPECT_EQ(heap.allocs[0].size, so::kSize);
  EXPECT_EQ(heap.allocs[0].category, 5u);
  EXPECT_EQ(R32(kObj + so::kBackdrop), 0x40u);
  EXPECT_EQ(fakes[draw2d::texture_load].call(0).arg(0), stages::kStage6NameBackdrop);
  const Fake& open = fakes[sys::build_resource_path];
  ASSERT_EQ(open.count(), 5u);
  const uint32_t names[] = {stages::kStage6NameAnim0, stages::kStage6NameAnim1,
                            stages::kStage6NameAnim2, stages::kStage6NameAnim3,
                            stages::kStage6NameAnim4};
  // The opens must come in record order, each name paired with its own record.
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(open.call(i).arg(0), names[i]);
    EXPECT_EQ(open.call(i).arg(1), anim(i));
    EXPECT_EQ(open.call(i).arg(2), 3u);
  }
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(R32(sprite(i) + sp::kTexture), 0x100u + i);
    EXPECT_EQ(R32(piece(i)), 0x200u + i);
  }
  ASSERT_EQ(fakes[effects::effect_lists_configure].count(), 1u);
  EXPECT_EQ(fakes[effects::effect_lists_configure].call(0).arg(0) & 0xFF, 4u);
  EXPECT_EQ(RS32(kObj + so::kState), 0);
  // The intro time written in SetUp, copied from the constant into the object's clock.
  EXPECT_FLOAT_EQ(RF32(kObj + so::kTimer), 3.5f);
  EXPECT_EQ(fakes[sys::wait_idle_frames].count(), 9u);
  ASSERT_EQ(fakes[sound::sound_play_cue].count(), 1u);
  EXPECT_EQ(fakes[sound::sound_play_cue].call(0).arg(0), stages::kStage6Bank);
  EXPECT_EQ(fakes[sound::sound_play_cue].call(0).arg(1), stages::kCueStage6Start);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  EXPECT_TRUE(heap.frees.empty());
}

TEST_F(Stage6LifeTest, AnimationResultsCombineByOr) {
  struct Case {
    int8_t r[5];
    bool ok;
  };
  // The five answers are ORed and the result must be positive. One success is enough, since
  // 0|0|0|0|1 is 1, while a single -1 turns the whole result into -1. Adding them would differ:
  // 1+1+1+1-1 is 3 and would pass.
  const Case cases[] = {
      {{1, 1, 0, 0, 0}, true},
      {{0, 0, 0, 0, 1}, true},
      {{0, 0, 0, 0, 0}, false},
      {{1, 1, 1, 1, -1}, false},
  };
  for (const Case& k : cases) {
    std::copy(std::begin(k.r), std::end(k.r), opened);
    put_u32(stages::kStage6Object, 0);
    // The heap's log runs on through the cases, so each case is judged by the difference.
    const size_t frees = heap.frees.size();
    stages::stage6_create(&c);
    EXPECT_EQ(R32(stages::kStage6Object) != 0, k.ok);
    EXPECT_EQ(heap.frees.size() - frees, k.ok ? 0u : 1u);
  }
}

TEST_F(Stage6LifeTest, AFailedCreateReleasesWhatItBuilt) {
  players(1, 0, 0);
  opened[2] = 0;  // this record's hook is not called on release
  // The load fails late on purpose: the backdrop, all sprite textures and pieces 0 to 2 exist by
  // then and have to be given back.
  missing = "pc3";
  put_u8(scenes::kStageRunning, 0);
  stages::stage6_create(&c);
  EXPECT_EQ(R32(stages::kStage6Object), 0u);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, kObj);
  EXPECT_EQ(heap.frees[0].category, 5u);
  // Release order is backdrop, sprites, pieces. Piece 3 got handle 0, so the list ends at 0x202.
  std::vector<uint32_t> want = {0x40};
  for (uint32_t i = 0; i < 16; ++i) want.push_back(0x100 + i);
  for (uint32_t i = 0; i < 3; ++i) want.push_back(0x200 + i);
  EXPECT_EQ(released(), want);
  const Fake& hook = fakes[sys::object_call_hook];
  // Four calls for five records: record 2 was not loaded and is skipped, which makes the third
  // call the one for record 3.
  ASSERT_EQ(hook.count(), 4u);
  EXPECT_EQ(hook.call(0).arg(0), anim(0));
  EXPECT_EQ(hook.call(2).arg(0), anim(3));
  ASSERT_EQ(fakes[play::player_add_score].count(), 1u);  // player 0 takes part, with 0 points
  EXPECT_EQ(fakes[play::player_add_score].call(0).arg(1), 0u);
  EXPECT_EQ(fakes[effects::effect_lists_configure].count(), 0u);
  EXPECT_EQ(fakes[sound::sound_play_cue].count(), 0u);
  // The flag is raised after a failure too, so it says that create has finished, not that an
  // object exists.
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);

  // A create while an object exists releases it, paying its points.
  heap.fail = true;
  // Puts the freed object back by hand, with only player 1 admitted. Of the points 11 and 22, just
  // the 22 may be paid.
  put_u32(stages::kStage6Object, kObj);
  put_u8(kObj + so::kPlayerFlags, 2);
  put_words(kObj + so::kPoints, {11, 22});
  stages::stage6_create(&c);
  EXPECT_EQ(R32(stages::kStage6Object), 0u);
  EXPECT_EQ(heap.allocs.size(), 1u);
  ASSERT_EQ(fakes[play::player_add_score].count(), 2u);
  EXPECT_EQ(fakes[play::player_add_score].call(1).arg(0), 1u);
  EXPECT_EQ(fakes[play::player_add_score].call(1).arg(1), 22u);
}

TEST_F(Stage6LifeTest, ReleasePaysAdmittedPlayersAndDestroyEndsTheLists) {
  struct Case {
    uint8_t flags;
    std::vector<uint32_t> paid;  // player indices
  };
  // Flags 4 is the shared gun, whose points all belong to player 0. For the other values, bit p
  // admits player p, and with no bit set nobody is paid.
  const Case cases[] = {{4, {0}}, {3, {0, 1}}, {2, {1}}, {1, {0}}, {0, {}}};
  for (const Case& k : cases) {
    // Fakes made inside the loop start with an empty log, so the counts below belong to this case
    // alone.
    Fake score(play::player_add_score);
    Fake configure(effects::effect_lists_configure);
    put_u32(stages::kStage6Object, kObj);
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_words(kObj + so::kPoints, {100, 200});
    put_u8(scenes::kStageRunning, 1);
    // The word past the 16 pieces (the first animation's first word) is no piece texture.
    put_u32(kObj + so::kPieces + stages::kStage6Pieces * so::kPieceSize, 0x99);
    stages::stage6_destroy(&c);
    const std::vector<uint32_t> gone = released();
    EXPECT_EQ(std::count(gone.begin(), gone.end(), 0x99u), 0);
    std::vector<uint32_t> paid;
    for (size_t i = 0; i < score.count(); ++i) {
      paid.push_back(score.call(i).arg(0));
      // Player 0 holds 100 points and player 1 holds 200, so the amount also proves that the right
      // slot was read.
      EXPECT_EQ(score.call(i).arg(1), 100u * (score.call(i).arg(0) + 1));
      EXPECT_EQ(score.call(i).arg(2) & 0xFF, 0u);
    }
    EXPECT_EQ(paid, k.paid);
    ASSERT_EQ(configure.count(), 1u);
    EXPECT_EQ(configure.call(0).arg(0) & 0xFF, 0u);
    EXPECT_EQ(R32(stages::kStage6Object), 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 0u);
  }
  // Without an object only the lists and the flag change.
  Fake configure(effects::effect_lists_configure);
  const size_t frees = heap.frees.size();
  // The last case has already cleared the object pointer, so this call finds none.
  stages::stage6_destroy(&c);
  EXPECT_EQ(heap.frees.size(), frees);
  EXPECT_EQ(configure.count(), 1u);
}

// ---- Results ----

class Stage6ResultsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(stages::kStage6Object, kObj);
    put_str(stages::kStage6LabelPlay, "PLAY");
    put_str(stages::kStage6LabelHits, "HITS");
    put_str(stages::kStage6LabelClean, "CLEAN");
    put_str(stages::kStage6LabelShots, "SHOTS");
    put_str(stages::kStage6LabelStreak, "STREAK");
    put_str(stages::kStage6LabelTotal, "TOTAL");
    // Fills the record with a non-zero byte, so that an unused row reads as an empty string only
    // if the filler cleared it.
    mem_fill(stages::kStageSetupRecord, 0x5A, stages::kStageSetupRecordSize);
    fakes.add({stages::stage_setup_object_load});
    put_u8(kObj + so::kBonusThreshold, 25);
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < 8; ++i) out.push_back(get_str(line(i)));
    return out;
  }
  Fakes fakes;
};

// Player 0 sits exactly on the threshold of 25 hits and earns the bonus; player 1, with 24, gets 0
// on the same line. The fault count is left at zero, which brings in the clean bonus for both.
TEST_F(Stage6ResultsTest, EveryLinePresentPutsTheTotalOnLineFive) {
  put_u8(kObj + so::kPlayerFlags, 3);
  put_bytes(kObj + so::kHits, {25, 24});
  put_u8(kObj + so::kHits + 2, 25);  // the byte after the two players' hits is no player's
  put_bytes(kObj + so::kShotsLeft, {7, 3});
  put_bytes(kObj + so::kStreak, {9, 2});
  put_bytes(kObj + so::kBestStreak, {4, 5});
  put_words(kObj + so::kPoints, {1000, 2000});
  stages::stage6_fill_results(&c);
  EXPECT_EQ(labels(), (std::vector<std::string>{"PLAY", "HITS", "CLEAN", "SHOTS", "STREAK", "TOTAL",
                                                "", ""}));
  EXPECT_EQ(R32(line(0) + row::kP0Points), 1000u);
  EXPECT_EQ(R32(line(0) + row::kP1Points), 2000u);
  EXPECT_EQ(R32(line(1) + row::kP0Points), 12500u);
  EXPECT_EQ(R32(line(1) + row::kP1Points), 0u);
  EXPECT_EQ(R32(line(2) + row::kP0Points), 15000u);
  EXPECT_EQ(R32(line(2) + row::kP1Points), 15000u);
  EXPECT_EQ(R32(line(3) + row::kUnitPoints), 100u);
  EXPECT_EQ(R32(line(3) + row::kP0Count), 7u);
  EXPECT_EQ(R32(line(3) + row::kP0Points), 700u);
  EXPECT_EQ(R32(line(3) + row::kP1Count), 3u);
  EXPECT_EQ(R32(line(3) + row::kP1Points), 300u);
  EXPECT_EQ(R32(line(4) + row::kUnitPoints), 250u);
  EXPECT_EQ(R32(line(4) + row::kP0Count), 9u);  // the running streak beat the best
  EXPECT_EQ(R32(line(4) + row::kP1Count), 5u);
  // The longer of the two streaks is stored back as the best: 9 replaces 4.
  EXPECT_EQ(R8(kObj + so::kBestStreak), 9u);
  const uint32_t total0 = 1000 + 12500 + 15000 + 700 + 2250;
  const uint32_t total1 = 2000 + 15000 + 300 + 1250;
  EXPECT_EQ(R32(line(5) + row::kP0Points), total0);
  EXPECT_EQ(R32(line(5) + row::kP1Points), total1);
  // The totals overwrite the play points in the object, and those are what the release later pays
  // out.
  EXPECT_EQ(R32(kObj + so::kPoints), total0);
  EXPECT_EQ(R32(kObj + so::kPoints + 4), total1);
  EXPECT_EQ(R8(stages::kResultRowCount), 6u);
  // The first two arguments tell which players' columns are shown.
  const FakeCall& load = fakes[stages::stage_setup_object_load].call(0);
  EXPECT_EQ(load.arg(0) & 0xFF, 1u);
  EXPECT_EQ(load.arg(1) & 0xFF, 1u);
  EXPECT_EQ(load.arg(2) & 0xFF, 0u);
}

TEST_F(Stage6ResultsTest, NoOptionalLinePutsTheTotalOnLineThree) {
  struct Case {
    uint8_t flags, load0, load1;
  };
  const Case cases[] = {{4, 1, 0}, {2, 0, 1}, {1, 1, 0}};
  for (const Case& k : cases) {
    Fake load(stages::stage_setup_object_load);
    put_u8(kObj + so::kPlayerFlags, k.flags);
    // One hit short of the threshold and one fault: both optional lines drop out and the later
    // ones move up, leaving no gap.
    put_bytes(kObj + so::kHits, {24, 0});
    put_u8(kObj + so::kFaults, 1);
    // Written again for each case because the filler replaces the points with the total.
    put_words(kObj + so::kPoints, {5, 6});
    stages::stage6_fill_results(&c);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"PLAY", "SHOTS", "STREAK", "TOTAL", "", "", "", ""}));
    EXPECT_EQ(R8(stages::kResultRowCount), 4u);
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(load.call(0).arg(0) & 0xFF, k.load0);
    EXPECT_EQ(load.call(0).arg(1) & 0xFF, k.load1);
  }
}

TEST_F(Stage6ResultsTest, TheHitBonusIsSmallerWithOnePlayer) {
  struct Case {
    uint8_t flags;
    uint32_t bonus;
  };
  // Only flags 3 and 4 earn 12500. Player 1's hits are rewarded here whichever flags are set.
  const Case cases[] = {{2, 10000}, {1, 10000}, {0, 10000}, {3, 12500}, {4, 12500}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.flags));
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_u8(kObj + so::kFaults, 3);
    put_bytes(kObj + so::kHits, {0, 25});  // player 1 at the threshold
    put_words(kObj + so::kPoints, {0, 0});
    stages::stage6_fill_results(&c);
    EXPECT_EQ(get_str(line(1)), "HITS");
    EXPECT_EQ(R32(line(1) + row::kP0Points), 0u);
    EXPECT_EQ(R32(line(1) + row::kP1Points), k.bonus);
    EXPECT_EQ(get_str(line(2)), "SHOTS");
    // Points, shots and streaks are all zero, so the total equals the bonus.
    EXPECT_EQ(R32(line(4) + row::kP1Points), k.bonus);
  }
}
}  // namespace

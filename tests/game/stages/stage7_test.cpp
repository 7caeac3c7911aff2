/*
 * Checks the stage 7 functions one at a time, with the calls they make replaced by fakes that
 * record arguments and give chosen answers. Most fixtures lay a stage object out by hand at a
 * fixed address and publish it through the stage's global pointer, which is how the functions find
 * it; the create and destroy tests let the stage allocate its own. Each fixture also writes its
 * own values for the timing and size constants, so expected numbers follow from those values, and
 * a changed constant moves the expectations with it. The update tests fake even the stage's own
 * helpers, so that only the state changes, timers and movie choice run for real. Fake call counts
 * grow through a whole test, which is why loops over cases take a count first and compare
 * differences.
 */
#include "game/stages/stage7.h"

#include <bit>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/remote_input.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"
#include "tests/support/log_capture.h"

namespace {
using namespace stage_test;
namespace so = stages::stage7_object;
namespace md = stages::stage7_media;
namespace ar = video::aim_record;
namespace pr = play::player_record;

constexpr uint32_t kObj = 0x80600000;  // a stage object laid out by the tests
constexpr uint32_t kMap = 0x80700000;  // its score map, 256 bytes a row
// Records 4 to 8 lie one after another from kMedia4, so record 5 is one record size further; rec()
// in Stage7UpdateTest uses the same rule.
constexpr uint32_t kRec = kObj + so::kMedia4 + so::kMediaSize;  // media record 5

// A player has 48 bytes of shots: six x, y pairs of two words. Neither index is checked, so
// shot(0, 6) is the same address as shot(1, 0), and a third player's first shot falls on the first
// word of kShotPoints. Several tests place marker values there to catch a write that runs over.
uint32_t shot(uint32_t p, uint32_t k) { return kObj + so::kShots + p * 48 + k * 8; }
// Six words a player, 24 bytes, in the same order as the shots, so shot k and its points share
// their index.
uint32_t shot_points(uint32_t p, uint32_t k) { return kObj + so::kShotPoints + p * 24 + k * 4; }
int32_t total(uint32_t p) { return RS32(kObj + so::kTotalPoints + 4 * p); }
// There is no bounds check: y = 512 writes just past the map's last row, which the tests use to
// show that such a byte is not read. Negative coordinates are not meant for this helper; the byte
// before the map is written by address instead.
void map_set(int32_t x, int32_t y, uint8_t v) { put_u8(kMap + uint32_t(y) * 256 + uint32_t(x), v); }
// Coordinates are stored as signed words. A miss is -1 in both, and the snapping test shows that
// -1 in x alone already marks one.
void put_shot(uint32_t p, uint32_t k, int32_t x, int32_t y) {
  put_u32(shot(p, k), uint32_t(x));
  put_u32(shot(p, k) + 4, uint32_t(y));
}
std::pair<int32_t, int32_t> get_shot(uint32_t p, uint32_t k) {
  return {RS32(shot(p, k)), RS32(shot(p, k) + 4)};
}

// Base of the tests that work on a hand-made object. It sets what the hit test, the snapping and
// the scoring need: the object pointer, a 256-wide score map and both players taking part. The
// derived fixtures call this SetUp first and then overwrite constants such as kImgS7Zero with
// values of their own.
class Stage7Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The stage functions get no object address from their caller; they read it from this global,
    // so it has to be set before any of them is called.
    put_u32(stages::kStage7Object, kObj);
    put_u32(kObj + so::kScoreMap, kMap);
    put_u32(kObj + so::kScoreMapWidth, 256);
    // The mask has bit 0 for the first player and bit 1 for the second, so 3 means both. The value
    // 4 stands for shared mode, where both can shoot although neither low bit is set.
    put_u8(kObj + so::kPlayerMask, 3);
    put_f32(stages::kImgS7Zero, 0.0f);
    put_f32(stages::kImgS7ProbeRadius, 4.0f);
    // With 10, one snapping step covers a tenth of the way to the centre, which keeps the expected
    // points easy to work out by hand.
    put_f32(stages::kImgS7SnapDivisor, 10.0f);
  }
  Fakes fakes;
};

// ---- Hit test ----

TEST_F(Stage7Test, HitRegionBoundsThePictureAndSplitsItIntoRegions) {
  // The picture's corner is at screen (180, 80), so this size covers x 180 to 379 and y 80 to 379.
  // Counted from that corner, the top band is rows 0 to 93 (screen 80 to 173) and the inner box is
  // columns 106 to 153 by rows 208 to 252.
  put_u16(kRec + md::kWidth, 200);
  put_u16(kRec + md::kHeight, 300);
  uint8_t plane = 9;
  // The lambda holds a reference to the local, so a case changes the sampled value by assigning to
  // it, with no need to install the fake again.
  fakes[sys::resource_forward_op].body([&plane](Ctx* t) { t->r[3] = plane; });
  struct Case {
    const char* name;
    int32_t x, y;
    uint8_t plane;
    int32_t code;
    bool sampled;
  };
  // The cases come in pairs on either side of each edge. For example x 380 is 180 + 200, the first
  // column outside, while 379 is the last inside; row 173 still gives code 0 and row 174 gives
  // code 1. Code -1 is a miss, either by the bounds or by a sampled 0.
  const Case cases[] = {
      {"left of the picture", 179, 100, 9, -1, false},
      {"above the picture", 200, 79, 9, -1, false},
      {"at the width", 380, 100, 9, -1, false},
      {"at the height", 200, 380, 9, -1, false},
      {"top band starts the picture", 180, 80, 9, 0, true},
      {"last row of the top band", 300, 173, 9, 0, true},
      {"below the top band", 300, 174, 9, 1, true},
      {"a transparent point misses", 300, 174, 0, -1, true},
      {"inner box, low corner", 286, 288, 9, 2, true},
      {"inner box, high corner", 333, 332, 9, 2, true},
      {"left of the inner box", 285, 300, 9, 1, true},
      {"right of the inner box", 334, 300, 9, 1, true},
      {"under the inner box", 300, 333, 9, 1, true},
      {"last pixel of the picture", 379, 379, 1, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake& op = fakes[sys::resource_forward_op];
    // The fake keeps its calls from one case to the next, so the count before the call is what
    // shows whether this case sampled the picture.
    const size_t before = op.count();
    plane = k.plane;
    EXPECT_EQ(stages::stage7_hit_region(&c, k.x, k.y, kRec, 0x1234), k.code);
    // A point outside the picture must be refused before the lookup, since its coordinates would
    // not be a pixel of it. The check is an ASSERT because the lines below take the last recorded
    // call as this case's own.
    ASSERT_EQ(op.count() - before, k.sampled ? 1u : 0u);
    if (k.sampled) {
      const FakeCall& q = op.calls().back();
      EXPECT_EQ(q.arg(0), kRec);
      EXPECT_EQ(q.arg(1), 0x1234u);
      // The lookup takes points of the picture, not of the screen: (179 + 1, 80) on the screen is
      // asked for as (0, 0).
      EXPECT_EQ(int32_t(q.arg(2)), k.x - 180);
      EXPECT_EQ(int32_t(q.arg(3)), k.y - 80);
    }
  }
}

// ---- Shot registration ----

class Stage7ShotTest : public Stage7Test {
 protected:
  // Replaces the direction table and the picture by two simple rules, so that the probe which
  // first hits can be counted by hand. A 256 x 256 picture covers screen x 180 to 435 and y 80 to
  // 335.
  void SetUp() override {
    Stage7Test::SetUp();
    put_u16(kRec + md::kWidth, 256);
    put_u16(kRec + md::kHeight, 256);
    // Probe i lands i pixels right of the aim point; the picture is opaque from column
    // `solid_from` on (screen x 180 + solid_from).
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      // Arguments 0 and 1 are the aim point and argument 2 is the probe number; the results go to
      // the two addresses passed after it. The y is handed through unchanged, so probing moves
      // along one row.
      W32(t->r[6], t->r[3] + t->r[5]);
      W32(t->r[7], t->r[4]);
    });
    // solid_from is read at each call and not when the fake is installed, so a test may set it
    // after SetUp. Argument 2 of the lookup is the column.
    fakes[sys::resource_forward_op].body(
        [this](Ctx* t) { t->r[3] = int32_t(t->r[5]) >= solid_from ? 7 : 0; });
    fakes.add({draw2d::overlay_list_add, sound::sound_play_cue});
  }
  // A trigger of 1 is a fresh pull, 2 is held and 0 is up; the trigger cases further down show
  // that 1 alone records a shot.
  void pull(uint32_t p, int32_t x, int32_t y, int32_t trigger = 1) { shoot_at(p, x, y, trigger); }
  // With 0 the whole picture is opaque, so a shot aimed inside it hits with its first probe and is
  // stored exactly where it was aimed.
  int32_t solid_from = 0;
};

// Follows one hit and one miss through the whole call. Player 0 aims at column 45 and probe 5
// reaches column 50, so the shot is stored as (230 - 180, 200 - 80) = (50, 120). Row 120 is under
// the top band and outside the inner box, which makes the returned region 1. The miss still uses
// up a shot, and it does not replace the region of the other player's hit.
TEST_F(Stage7ShotTest, HitsAreRecordedInMapPointsAndMissesAsMinusOne) {
  solid_from = 50;
  pull(0, 180 + 45, 200);  // probe 5 is the first on the opaque part
  pull(1, 180 + 20, 200);  // probes reach column 36 only: a miss
  EXPECT_EQ(stages::stage7_record_shot(&c, kRec, 3), 1);
  EXPECT_EQ(get_shot(0, 0), std::make_pair(50, 120));
  EXPECT_EQ(get_shot(1, 0), std::make_pair(-1, -1));
  EXPECT_EQ(R8(kObj + so::kShotCount), 1u);
  EXPECT_EQ(R8(kObj + so::kShotCount + 1), 1u);
  const Fake& probe = fakes[video::point_offset_by_direction];
  // Player 0 needs probes 0 to 5, six calls; player 1 goes through all 17 without a hit, since
  // column 20 + 16 stays short of 50.
  ASSERT_EQ(probe.count(), 6u + 17u) << "probing stops at the first hit";
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(probe.call(i).arg(2), i);
    EXPECT_FLOAT_EQ(float(probe.call(i).farg(0)), 4.0f);
  }
  const Fake& mark = fakes[draw2d::overlay_list_add];
  ASSERT_EQ(mark.count(), 2u);
  EXPECT_EQ(int32_t(mark.call(0).arg(0)), 230) << "a hit's mark sits on the probe point";
  EXPECT_EQ(mark.call(0).arg(2), 0u);
  EXPECT_EQ(int32_t(mark.call(1).arg(0)), 200) << "a miss's mark sits on the aim point";
  EXPECT_EQ(mark.call(1).arg(2), 1u);
  const Fake& cue = fakes[sound::sound_play_cue];
  ASSERT_EQ(cue.count(), 2u);
  EXPECT_EQ(cue.call(0).arg(0), stages::kStage7Bank);
  EXPECT_EQ(cue.call(0).arg(1), stages::kCueStage7Hit);
  EXPECT_EQ(cue.call(1).arg(1), stages::kCueStage7Miss);
}

// Players are handled in order, and a later hit replaces the region found earlier. Player 0 alone
// would give 0, but with both pulling the result is player 1's 1. In the second call player 0's
// trigger is still 1, because the call leaves the aim records as they are, so player 0 shoots
// again and the counts end at 2 and 1.
TEST_F(Stage7ShotTest, BothHittingGiveTheSecondPlayersRegion) {
  pull(0, 200, 100);  // map row 20: region 0
  pull(1, 200, 200);  // map row 120: region 1
  EXPECT_EQ(stages::stage7_record_shot(&c, kRec, 0), 1);
  pull(1, 200, 100, 0);
  EXPECT_EQ(stages::stage7_record_shot(&c, kRec, 0), 0);
  EXPECT_EQ(R8(kObj + so::kShotCount), 2u);
  EXPECT_EQ(R8(kObj + so::kShotCount + 1), 1u);
}

// Shared mode takes both players; the aim record past theirs is no player's, even pulled.
TEST_F(Stage7ShotTest, TheAimRecordPastTheTwoPlayersIsNotRead) {
  // Mask 4 makes both players count without their own bits. Players 0 and 1 have their triggers
  // up, so any recorded shot, cue or mark here could come only from the third aim record.
  put_u8(kObj + so::kPlayerMask, 4);
  pull(0, 0, 0, 0);
  pull(1, 0, 0, 0);
  pull(2, 200, 100);
  put_u32(kObj + so::kShotPoints, 123);  // where a third player's first shot would go
  EXPECT_EQ(stages::stage7_record_shot(&c, kRec, 0), -1);
  EXPECT_EQ(R8(kObj + so::kShotCount + 2), 0u);
  EXPECT_EQ(R32(kObj + so::kShotPoints), 123u);
  EXPECT_EQ(fakes[sound::sound_play_cue].count(), 0u);
  EXPECT_EQ(fakes[draw2d::overlay_list_add].count(), 0u);
}

// Runs one player through each condition for recording: the trigger must be freshly pulled, the
// player must take part by bit or by shared mode, and fewer than six shots may be used. When any
// of these fails, the count, the slot and the sound must all stay as they were.
TEST_F(Stage7ShotTest, OnlyAFreshPullOfATakingPartPlayerWithShotsLeftCounts) {
  struct Case {
    const char* name;
    uint8_t mask, count0;
    int32_t trigger;
    bool records;
  };
  const Case cases[] = {
      {"pulled", 1, 0, 1, true},        {"held", 1, 0, 2, false},
      {"up", 1, 0, 0, false},           {"not taking part", 2, 0, 1, false},
      {"shared mode", 4, 0, 1, true},   {"sixth shot", 1, 5, 1, true},
      {"seventh shot", 1, 6, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kObj + so::kPlayerMask, k.mask);
    put_u8(kObj + so::kShotCount, k.count0);
    // Puts a marker of 77 in the slot this shot would take. With six shots used there is no such
    // slot, so slot 0 is filled instead and the comparison of the slot is left out below.
    put_shot(0, k.count0 < 6 ? k.count0 : 0, 77, 77);
    // Screen (200, 100) is map point (20, 20), in the top band, which is why a recorded shot
    // returns region 0.
    pull(0, 200, 100, k.trigger);
    // Player 1's trigger is up, so the returned region can only come from player 0.
    pull(1, 0, 0, 0);
    const size_t cues = fakes[sound::sound_play_cue].count();
    EXPECT_EQ(stages::stage7_record_shot(&c, kRec, 0), k.records ? 0 : -1);
    EXPECT_EQ(R8(kObj + so::kShotCount), k.records ? k.count0 + 1 : k.count0);
    EXPECT_EQ(fakes[sound::sound_play_cue].count() - cues, k.records ? 1u : 0u);
    if (k.count0 < 6) {
      EXPECT_EQ(get_shot(0, k.count0), k.records ? std::make_pair(20, 20) : std::make_pair(77, 77));
    }
  }
  // Slot 6 of player 0 would be slot 0 of player 1. A seventh shot written without the limit would
  // leave 20 here.
  EXPECT_EQ(RS32(kObj + so::kShots + 48), 0) << "the seventh never lands in player 1's slots";
}

// ---- Snapping and scoring ----

TEST_F(Stage7Test, SnapPullsWeakShotsTowardTheCentre) {
  // The divisor is 10: candidate s moves s tenths of the way to (127, 134).
  struct Case {
    const char* name;
    int32_t x, y;
    std::vector<std::tuple<int32_t, int32_t, uint8_t>> map;
    std::pair<int32_t, int32_t> after;
    float divisor = 10.0f;
  };
  // A shot is kept when its byte, read as signed, is above 50; a candidate ends the search from 50
  // on. From (7, 14) the way to the centre is 120 in both directions, so candidate 1 is (19, 26),
  // 2 is (31, 38) and 3 is (43, 50). From (200, 200) it is -73 and -66, and a tenth cuts to -7 and
  // -6, giving (193, 194). If nothing is strong enough, candidate 30 remains: from (27, 34) that
  // is 300 further, far beyond the centre.
  const Case cases[] = {
      {"strong shot stays", 7, 14, {{7, 14, 51}}, {7, 14}},
      {"exactly 50 is snapped, 50 ends the snap", 7, 14, {{7, 14, 50}, {19, 26, 50}}, {19, 26}},
      {"moves to the first strong candidate", 7, 14, {{43, 50, 100}}, {43, 50}},
      {"a byte of 0x80 or above reads as negative", 7, 14, {{7, 14, 0xC8}, {31, 38, 60}}, {31, 38}},
      {"truncation toward zero on the far side", 200, 200, {{193, 194, 90}}, {193, 194}},
      {"the map's first byte is read", 0, 0, {{0, 0, 60}}, {0, 0}},
      // (0, 512) is the byte just past the map's: it reads 0, so the shot snaps.
      {"the byte just past the map's reads 0", 0, 512, {{0, 512, 60}, {12, 475, 60}}, {12, 475}},
      {"no candidate: the thirtieth stays", 27, 34, {}, {327, 334}},
      // The map's bytes end with row 511: a byte past them is not the shot's, it reads 0.
      {"a point past the map's bytes reads 0",
       127,
       540,
       {{127, 540, 60}, {127, 500, 55}},
       {127, 500}},
      // 21 / 40 rounds down in single: 120 x 0.525f is just under 63, so candidate 21 is at
      // x 69 (the unrounded 120 x 21 / 40 is 63 exactly and would go on past it).
      {"the step's fraction is rounded before the product",
       7,
       134,
       {{69, 134, 60}},
       {69, 134},
       40.0f},
      // 125 x 1.4f is a hair under 175 and rounds up to it in single: candidate 14.
      {"the row's product is rounded before truncation", 2, 134, {{177, 134, 60}}, {177, 134}},
      {"the column's product is rounded before truncation", 127, 9, {{127, 184, 60}}, {127, 184}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The divisor is written for every case, so the one case that uses 40 does not change the step
    // size of those after it.
    put_f32(stages::kImgS7SnapDivisor, k.divisor);
    // Clears the 512 rows of the map between cases. Bytes written past row 511 by earlier cases
    // stay in place, which does no harm because the snapping must read those points as 0.
    for (uint32_t y = 0; y < 512; ++y) mem_fill(kMap + y * 256, 0, 256);
    for (auto [x, y, v] : k.map) map_set(x, y, v);
    put_u8(kObj + so::kShotCount, 2);
    put_shot(0, 0, k.x, k.y);
    // The second shot is inside the player's count of 2 and has a valid y. Its x of -1 alone must
    // keep it from being moved.
    put_shot(0, 1, -1, 30);
    stages::stage7_snap_shots(&c);
    EXPECT_EQ(get_shot(0, 0), k.after);
    EXPECT_EQ(get_shot(0, 1), std::make_pair(-1, 30)) << "a missed shot is never snapped";
  }
}

// A stage without its score map (missing or refused) leaves every shot where it landed and pays
// no shot, only the bonus.
TEST_F(Stage7Test, WithoutAScoreMapShotsStayAndScoreNothing) {
  // A map address of 0 means no map. Both functions have to test for it before they read any byte:
  // the snapping then moves nothing and the scoring takes every shot as worth 0.
  put_u32(kObj + so::kScoreMap, 0);
  put_u8(kObj + so::kShotCount, 2);
  put_shot(0, 0, 7, 14);
  put_shot(0, 1, 100, 3);
  // Old values in the points, so that the zeros expected below show that scoring writes each
  // recorded shot and does not just skip them.
  put_words(shot_points(0, 0), {123, 456});
  stages::stage7_snap_shots(&c);
  EXPECT_EQ(get_shot(0, 0), std::make_pair(7, 14));
  EXPECT_EQ(get_shot(0, 1), std::make_pair(100, 3));
  stages::stage7_score_shots(&c);
  EXPECT_EQ(RS32(shot_points(0, 0)), 0);
  EXPECT_EQ(RS32(shot_points(0, 1)), 0);
  // With no step lost the bonus is three times 5000, and it is paid to both players although
  // nothing scored.
  EXPECT_EQ(total(0), 15000);
  EXPECT_EQ(total(1), 15000);
}

// Three equal shots at (7, 14) lie on a weak byte, with a strong candidate at (19, 26), so each
// would move if it were handled. Only player 1's first shot has both a taking-part player and a
// place within the count; the other two show that each condition is checked by itself.
TEST_F(Stage7Test, SnapSkipsPlayersNotTakingPartAndShotsNotRecorded) {
  put_u8(kObj + so::kPlayerMask, 2);
  put_u8(kObj + so::kShotCount, 1);
  put_u8(kObj + so::kShotCount + 1, 1);
  put_shot(0, 0, 7, 14);
  put_shot(1, 0, 7, 14);
  put_shot(1, 1, 7, 14);  // beyond player 1's count
  map_set(19, 26, 99);
  stages::stage7_snap_shots(&c);
  EXPECT_EQ(get_shot(0, 0), std::make_pair(7, 14));
  EXPECT_EQ(get_shot(1, 0), std::make_pair(19, 26));
  EXPECT_EQ(get_shot(1, 1), std::make_pair(7, 14));
}

// Checks the value bands at their edges: below 50 pays 0, from 50 on 500, from 125 on 1500, 175
// pays 3000 and 225 pays 4500. Here the byte is unsigned, unlike in the snapping, where 225 would
// be negative and count as weak.
TEST_F(Stage7Test, ScoreBandsBoundsAndBonus) {
  // Along the map's first row, from its left edge.
  const uint8_t values[6] = {225, 50, 124, 125, 175, 49};
  const int32_t points[6] = {4500, 500, 500, 1500, 3000, 0};
  put_u8(kObj + so::kShotCount, 6);
  for (uint32_t k = 0; k < 6; ++k) {
    put_shot(0, k, int32_t(k), 0);
    map_set(int32_t(k), 0, values[k]);
  }
  // Player 1: out of bounds in every way, then one on the unsigned top band.
  struct Out {
    int32_t x, y;
  };
  // The width and height are first outside at 256 and 512. The last entry, row 511, is still
  // inside and has to score, so a limit set one row too low would fail as well.
  const Out outs[] = {{-1, -1}, {-1, 5}, {5, -1}, {256, 5}, {5, 512}, {10, 511}};
  put_u8(kObj + so::kShotCount + 1, 6);
  for (uint32_t k = 0; k < 6; ++k) put_shot(1, k, outs[k].x, outs[k].y);
  map_set(10, 511, 0xFF);
  // What the out-of-bounds points would read without their bounds.
  map_set(0, 6, 0xFF);
  // Without a check on x, (-1, 5) would address the byte before row 5, which is (255, 4), and
  // (256, 5) would address (0, 6). All such neighbours hold 0xFF, so a missing bound shows up as
  // 4500 points.
  map_set(255, 4, 0xFF);
  put_u8(kMap - 256 + 5, 0xFF);
  map_set(5, 512, 0xFF);
  put_u8(kObj + so::kBonusSteps, 1);
  // A left-over value that has to be replaced: the first shot must read 4500 afterwards and not
  // 4623.
  put_u32(shot_points(0, 0), 123);
  stages::stage7_score_shots(&c);
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(RS32(shot_points(0, k)), points[k]) << k;
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(RS32(shot_points(1, k)), 0) << k;
  EXPECT_EQ(RS32(shot_points(1, 5)), 4500);
  EXPECT_EQ(RS32(kObj + so::kBonusPoints), 10000);
  // The shots give 4500 + 500 + 500 + 1500 + 3000 + 0 = 10000, and one lost step leaves a bonus of
  // 10000.
  EXPECT_EQ(total(0), 10000 + 10000);
  EXPECT_EQ(total(1), 4500 + 10000);
}

// Only the shots up to a player's count are snapped and scored: the one past it is no shot.
TEST_F(Stage7Test, SnapAndScoreStopAtThePlayersCount) {
  // The map is cleared first so that (7, 0), worth 40, is a weak point with known surroundings.
  // The second slot is used twice: with a weak point for the snapping and with a strong one for
  // the scoring, because each function would show an overrun on a different kind of shot.
  for (uint32_t y = 0; y < 512; ++y) mem_fill(kMap + y * 256, 0, 256);
  put_u8(kObj + so::kPlayerMask, 1);
  put_u8(kObj + so::kShotCount, 1);
  put_shot(0, 0, 5, 0);
  put_shot(0, 1, 6, 0);  // past player 0's count
  map_set(5, 0, 125);
  map_set(6, 0, 125);
  map_set(7, 0, 40);
  put_u32(shot_points(0, 1), 123);
  put_words(kObj + so::kTotalPoints, {0, 0});
  put_shot(0, 1, 7, 0);  // weak: it would be snapped
  stages::stage7_snap_shots(&c);
  EXPECT_EQ(get_shot(0, 1), std::make_pair(7, 0)) << "not snapped";
  put_shot(0, 1, 6, 0);  // strong: it would score
  stages::stage7_score_shots(&c);
  // A byte of 125 pays 1500 for the one recorded shot. The marker 123 has to stay in the second
  // slot, and its 1500 must not appear in the total either.
  EXPECT_EQ(RS32(shot_points(0, 0)), 1500);
  EXPECT_EQ(RS32(shot_points(0, 1)), 123);
  EXPECT_EQ(total(0), 1500 + RS32(kObj + so::kBonusPoints));
}

// Shared mode snaps and scores two players only: the byte past their shot counts (padding) and
// the words where a third player's shots and points would lie are left alone.
TEST_F(Stage7Test, SnapAndScoreInSharedModeStopAtTheSecondPlayer) {
  for (uint32_t y = 0; y < 512; ++y) mem_fill(kMap + y * 256, 0, 256);
  put_u8(kObj + so::kPlayerMask, 4);
  // Guest words are big-endian, so the bytes here are 0, 0, 1, 0. A loop that went on to a third
  // player would find one shot to handle.
  put_words(kObj + so::kShotCount, {0x00000100u});  // counts 0, 0; a 1 in the byte past them
  put_words(kObj + so::kShotPoints, {7, 14});       // a weak "shot" (7, 14) of a third player
  // One byte serves both functions: 230 reads as -26 when signed, so the snapping would move the
  // shot to (19, 26), and as 230 when unsigned, so the scoring would pay 4500 for it.
  map_set(7, 14, 230);                              // ... strong enough to score
  map_set(19, 26, 99);                              // ... and a candidate it would snap to
  put_u8(kObj + so::kBonusSteps, 3);                // the bonus is kept as it is
  put_u32(kObj + so::kBonusPoints, 7);
  // The third total would lie on the first row timer. The marker 0x5EA there has to survive the
  // adding up.
  put_words(kObj + so::kTotalPoints, {0, 0, 0x5EAu});
  stages::stage7_snap_shots(&c);
  EXPECT_EQ(RS32(kObj + so::kShotPoints), 7);
  EXPECT_EQ(RS32(kObj + so::kShotPoints + 4), 14);
  stages::stage7_score_shots(&c);
  EXPECT_EQ(RS32(kObj + so::kBonusPoints), 7);
  EXPECT_EQ(total(0), 7);
  EXPECT_EQ(R32(kObj + so::kRowTimers), 0x5EAu);
}

// The bonus is 15000 less 5000 for each lost step, but with all three lost it is not calculated
// and the word keeps its old value, 7 in that case. In shared mode player 0's total takes both
// players' points and the bonus, 500 + 4500 + 10000 = 15000, while player 1's total stays at the
// 4500 of its own shot.
TEST_F(Stage7Test, ScoreBonusByStepsAndSharedMode) {
  struct Case {
    const char* name;
    uint8_t mask, steps;
    int32_t old_bonus, bonus, total0, total1;
  };
  // Player 0 scores 500, player 1 4500 (one shot each).
  const Case cases[] = {
      {"no step lost", 3, 0, 0, 15000, 15500, 19500},
      {"two lost", 3, 2, 0, 5000, 5500, 9500},
      {"all lost keeps the old bonus", 3, 3, 7, 7, 507, 4507},
      {"player 0 only: player 1 skipped, bonus to both", 1, 0, 0, 15000, 15500, 15000},
      {"shared: player 0 gets both and the bonus", 4, 1, 0, 10000, 15000, 4500},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kObj + so::kPlayerMask, k.mask);
    put_u8(kObj + so::kBonusSteps, k.steps);
    put_u32(kObj + so::kBonusPoints, uint32_t(k.old_bonus));
    // Totals, counts, shots and map bytes are set again for each case, so no result depends on
    // what the case before it left behind.
    put_words(kObj + so::kTotalPoints, {0, 0});
    put_u8(kObj + so::kShotCount, 1);
    put_u8(kObj + so::kShotCount + 1, 1);
    put_shot(0, 0, 1, 1);
    put_shot(1, 0, 2, 1);
    map_set(1, 1, 60);
    map_set(2, 1, 230);
    stages::stage7_score_shots(&c);
    EXPECT_EQ(RS32(kObj + so::kBonusPoints), k.bonus);
    EXPECT_EQ(total(0), k.total0);
    EXPECT_EQ(total(1), k.total1);
  }
}

// ---- Cylinder HUD ----

class Stage7HudTest : public Stage7Test {
 protected:
  // Sets round constants for the icons. While its timer t is under 0.5, an overlay's size is 55 +
  // 60 (0.5 - t), and after that a fixed 55. The level is 255 up to t = 1, then falls as 255 (2 -
  // t) until the icon is gone at 2. The idle value is -1 so that a timer of 0 counts as running.
  void SetUp() override {
    Stage7Test::SetUp();
    put_u32(kObj + so::kHudTextureA, 0xA);
    put_u32(kObj + so::kHudTextureB, 0xB);
    put_f32(stages::kImgS7Zero, -1.0f);  // the idle value (also every quad's f1)
    put_f32(stages::kImgS7Grow, 1.0f);
    put_f32(stages::kImgS7SizeEnd, 0.5f);
    put_f32(stages::kImgS7SizeBase, 55.0f);
    put_f32(stages::kImgS7SizeSlope, 60.0f);
    put_f32(stages::kImgS7FadeEnd, 2.0f);
    put_f32(stages::kImgS7Fade, 255.0f);
    put_f32(stages::kImgS7Divisor, 1.0f);
    for (uint32_t i = 0; i < 3; ++i) put_f32(kObj + so::kIconTimers + 4 * i, -1.0f);
    record_draws(fakes, quads, texts);
  }
  // Picks quads by texture and by the corner of their source rectangle, which together tell the
  // sprites apart: (960, 0) is an icon in texture 0xA but a cylinder in 0xB. Drawing order is
  // kept, so results can be indexed.
  std::vector<Quad> with_source(int32_t sx, int32_t sy, uint32_t tex) const {
    std::vector<Quad> out;
    for (const Quad& q : quads)
      if (q.sx == sx && q.sy == sy && q.tex == tex) out.push_back(q);
    return out;
  }
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

// An idle icon is drawn at full level without its overlay, and its timer is not advanced even
// though the step is 0.25. Shared mode draws both cylinders. Each has six bullets less the shots
// used, so the 2 shots of the second player leave 6 + 4 bullets in all.
TEST_F(Stage7HudTest, IdleIconsAndFullCylindersInSharedMode) {
  put_u8(kObj + so::kPlayerMask, 4);
  put_u8(kObj + so::kShotCount + 1, 2);
  stages::stage7_draw_hud(&c, 0.25f);
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0], (Quad{197, -5, 245, 80, 0xA, 779, 410, 245, 102, 255, 0, -1.0f}));
  const auto icons = with_source(960, 0, 0xA);
  ASSERT_EQ(icons.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(icons[i],
              (Quad{228 + 65 * int32_t(i), 20, 53, 45, 0xA, 960, 0, 64, 64, 255, 0, -1.0f}));
  EXPECT_TRUE(with_source(960, 64, 0xA).empty()) << "no overlay on a held step";
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(RF32(kObj + so::kIconTimers + 4 * i), -1.0f);
  const auto cyl = with_source(960, 0, 0xB);
  ASSERT_EQ(cyl.size(), 2u) << "both cylinders in shared mode";
  EXPECT_EQ(cyl[0], (Quad{0, 400, 80, 80, 0xB, 960, 0, 64, 64, 255, 0, -1.0f}));
  EXPECT_EQ(cyl[1].x, 560);
  const auto bullets = with_source(960, 64, 0xB);
  ASSERT_EQ(bullets.size(), 6u + 4u);
  const int32_t at[6][2] = {{28, 3}, {50, 15}, {50, 40}, {28, 52}, {5, 40}, {5, 15}};
  for (uint32_t j = 0; j < 6; ++j)
    EXPECT_EQ(bullets[j],
              (Quad{at[j][0], 400 + at[j][1], 24, 25, 0xB, 960, 64, 22, 23, 255, 0, -1.0f}));
  for (uint32_t j = 0; j < 4; ++j) {
    EXPECT_EQ(bullets[6 + j].x, 560 + at[j][0]) << "chambers 0-3 stay with two shots used";
    EXPECT_EQ(bullets[6 + j].y, 400 + at[j][1]);
  }
}

// A cylinder's place belongs to its player and not to the drawing order: player 1 alone still gets
// the one at x 560. The bullet total adds up 6 less the used shots of those taking part, so mask 3
// with 3 and 0 used gives 3 + 6 = 9.
TEST_F(Stage7HudTest, CylindersOfTheTakingPartPlayersOnly) {
  struct Case {
    uint8_t mask, used0, used1;
    std::vector<int32_t> cylinders;
    size_t bullets;
  };
  const Case cases[] = {
      {0, 0, 0, {}, 0},
      {1, 6, 0, {0}, 0},
      {2, 0, 1, {560}, 5},
      {3, 3, 0, {0, 560}, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mask));
    quads.clear();
    put_u8(kObj + so::kPlayerMask, k.mask);
    put_u8(kObj + so::kShotCount, k.used0);
    put_u8(kObj + so::kShotCount + 1, k.used1);
    stages::stage7_draw_hud(&c, 0.25f);
    std::vector<int32_t> xs;
    for (const Quad& q : with_source(960, 0, 0xB)) xs.push_back(q.x);
    EXPECT_EQ(xs, k.cylinders);
    EXPECT_EQ(with_source(960, 64, 0xB).size(), k.bullets);
  }
}

// The step is added before drawing, so each case is judged by its new time. From 0 the time is
// 0.25 and the size 55 + 60 x 0.25 = 70; from 1.0 it is 1.25 and the level 255 x 0.75, cut to 191.
// Only a timer equal to the idle value is held: at -2 it runs, and the ramp then gives 55 + 60 x
// 2.25 = 190.
TEST_F(Stage7HudTest, StartedIconsGrowFadeAndVanish) {
  put_u8(kObj + so::kPlayerMask, 0);
  struct Case {
    const char* name;
    float before, after;
    int32_t grey, overlay, size;  // 0: not drawn
  };
  // Step 0.25; growth below 1, size ramp below 0.5 (55 + 60 (0.5 - t)), fade below 2
  // (255 (2 - t) / 1), gone from 2 on.
  const Case cases[] = {
      {"just started", 0.0f, 0.25f, 255, 255, 70},
      {"below the idle value still runs", -2.0f, -1.75f, 255, 255, 190},
      {"end of the ramp", 0.25f, 0.5f, 255, 255, 55},
      {"fading", 1.0f, 1.25f, 191, 191, 55},
      {"gone", 1.75f, 2.0f, 0, 0, 0},
      {"stays gone", 5.0f, 5.25f, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    // The middle icon is the one under test, drawn at x 228 + 65 = 293. The other two stay idle
    // and draw no overlay, so each overlay found below belongs to this one.
    put_f32(kObj + so::kIconTimers + 4, k.before);
    stages::stage7_draw_hud(&c, 0.25f);
    EXPECT_FLOAT_EQ(RF32(kObj + so::kIconTimers + 4), k.after);
    std::vector<Quad> icon, over;
    for (const Quad& q : with_source(960, 0, 0xA))
      if (q.x == 293) icon.push_back(q);
    for (const Quad& q : with_source(960, 64, 0xA)) over.push_back(q);
    ASSERT_EQ(icon.size(), k.grey ? 1u : 0u);
    if (k.grey) {
      EXPECT_EQ(icon[0].level, uint32_t(k.grey));
    }
    ASSERT_EQ(over.size(), k.overlay ? 1u : 0u);
    if (k.overlay) {
      // The overlay is centred on (319, 44), and its corner lies half its size, shifted right by
      // one, up and to the left.
      const int32_t h = k.size >> 1;
      EXPECT_EQ(over[0], (Quad{319 - h, 44 - h, k.size, k.size, 0xA, 960, 64, 64, 64,
                               uint32_t(k.overlay), 0, -1.0f}));
    }
  }
}

// The overlay's size and the fade truncate single results: 0.1 + single(318 x (0.5 - 0.0412))
// is 146.0 (just below with the product unrounded), and 255 x (2 - t) / 0.3 is 833 at t = 1.02 and
// 765 at 1.1 only with the product rounded before the quotient and the quotient rounded to single.
TEST_F(Stage7HudTest, TheSizeAndTheFadeTruncateSingleResults) {
  put_u8(kObj + so::kPlayerMask, 0);
  put_f32(stages::kImgS7SizeBase, 0.1f);
  put_f32(stages::kImgS7SizeSlope, 318.0f);
  put_f32(stages::kImgS7Divisor, 0.3f);
  put_floats(kObj + so::kIconTimers,
             {std::bit_cast<float>(0x3D28BC17u), std::bit_cast<float>(0x3F828F5Cu), 1.1f});
  // A step of 0 leaves the timers exactly on the chosen bit patterns; any added time would move
  // the products off the values where rounding matters.
  stages::stage7_draw_hud(&c, 0.0f);
  std::vector<Quad> over = with_source(960, 64, 0xA);
  ASSERT_EQ(over.size(), 3u);
  EXPECT_EQ(over[0].w, 146);
  // The first icon's overlay is centred on x 228 + 26 = 254, and half of 146 is 73.
  EXPECT_EQ(over[0].x, 254 - 73);
  // 833 is more than a byte holds and comes out as 65, and 765 comes out as 253. The level is not
  // held at 255 first, so a small divisor makes it wrap.
  EXPECT_EQ(over[1].level, 833u & 0xFF) << "the quad takes the low byte";
  EXPECT_EQ(over[2].level, 765u & 0xFF);
}

// Each band of an icon's timer ends just before its limit: at the growth time the fade has
// begun (510 with a divisor of 0.5), at the ramp's end the size is the fixed 55 (not the ramp's
// base), and at the fade's end the icon is gone (a divisor of 0 would make the fade's 0 / 0).
TEST_F(Stage7HudTest, EachBandEndsBeforeItsLimit) {
  put_u8(kObj + so::kPlayerMask, 0);
  struct Case {
    const char* name;
    float timer, base, divisor;
    uint32_t level;  // 0: not drawn
    int32_t size;
  };
  // Each case sets the constants so that the wrong side of the limit would give another number. At
  // the ramp's end a base of 0.1 would cut to a size of 0 instead of 55, and at the growth time
  // the fade gives 255 x 1 / 0.5 = 510, drawn as 254, where the full level would be 255.
  const Case cases[] = {
      {"the growth time starts the fade", 1.0f, 55.0f, 0.5f, 510u & 0xFF, 55},
      {"the ramp's end has the fixed size", 0.5f, 0.1f, 1.0f, 255, 55},
      {"the fade's end is gone", 2.0f, 55.0f, 0.0f, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    put_f32(stages::kImgS7SizeBase, k.base);
    put_f32(stages::kImgS7Divisor, k.divisor);
    put_f32(kObj + so::kIconTimers + 4, k.timer);
    stages::stage7_draw_hud(&c, 0.0f);
    std::vector<Quad> icon;
    for (const Quad& q : with_source(960, 0, 0xA))
      if (q.x == 293) icon.push_back(q);
    const auto over = with_source(960, 64, 0xA);
    ASSERT_EQ(icon.size(), k.level ? 1u : 0u);
    ASSERT_EQ(over.size(), k.level ? 1u : 0u);
    if (k.level) {
      EXPECT_EQ(icon[0].level, k.level);
      EXPECT_EQ(over[0].level, k.level);
      EXPECT_EQ(over[0].w, k.size);
    }
  }
}

// Halving is an arithmetic shift: -95 becomes -48, where a division would give -47. The corner is
// therefore 48 to the right of and below the centre (254, 44). Writing the half as a division by 2
// would move it by one pixel.
TEST_F(Stage7HudTest, AnOddNegativeOverlaySizeHalvesTowardMinusInfinity) {
  put_u8(kObj + so::kPlayerMask, 0);
  put_f32(stages::kImgS7SizeBase, -100.0f);
  put_f32(stages::kImgS7SizeSlope, 20.0f);
  put_f32(kObj + so::kIconTimers, 0.0f);
  stages::stage7_draw_hud(&c, 0.25f);  // s = trunc(-100 + 20 * 0.25) = -95, h = -48
  const auto over = with_source(960, 64, 0xA);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].w, -95);
  EXPECT_EQ(over[0].x, 228 + 26 + 48);
  EXPECT_EQ(over[0].y, 44 + 48);
}

// ---- Create, release, destroy ----

class Stage7LifeTest : public GuestTest {
 protected:
  // Lets create, release and destroy run against a recording heap and loaders that succeed unless
  // told otherwise. The main calls add a line to one shared log, which lets the tests compare the
  // order across different functions.
  void SetUp() override {
    GuestTest::SetUp();
    // This fake really fills memory. Create relies on the cleared object for its first state and
    // for handles and flags it does not set.
    fakes[crt::memset].body([](Ctx* t) { mem_fill(t->r[3], uint8_t(t->r[4]), t->r[5]); });
    fakes[draw2d::texture_load].body([this](Ctx* t) {
      log.push_back("load " + hex(t->r[3]));
      // Handles carry a count shared by both loaders, with base 0x40 for one and 0x60 for the
      // other. The fourth load, made through the other loader, is thus 0x64, so a handle found in
      // a field tells which call filled it. A failed load returns 0 and does not raise the count.
      t->r[3] = t->r[3] == fail_load ? 0 : 0x40 + uint32_t(++loads);
    });
    fakes[draw2d::texture_height].returns(300);
    fakes[draw2d::texture_width].returns(200);
    fakes[sys::build_resource_path].body([this](Ctx* t) {
      log.push_back("open " + hex(t->r[3]));
      // The open flag is set even when the call then reports a failure, so failing cases carry a
      // record that is marked open. The name in register 3 is compared before the result replaces
      // it.
      W32(t->r[4] + md::kOpen, 1);
      t->r[3] = t->r[3] == fail_open ? uint32_t(open_result) : 1;
    });
    fakes[draw2d::texture_load_alt].body([this](Ctx* t) {
      log.push_back("alt " + hex(t->r[3]));
      t->r[3] = t->r[3] == fail_load ? 0 : 0x60 + uint32_t(++loads);
    });
    fakes[sys::file_load].returns(0x80A00000);
    fakes[sys::file_get_data].returns(0x80B00000);
    // By default the file has exactly the size that create accepts.
    fakes[sys::file_get_size].returns(stages::kStage7MapSize);
    fakes[play::player_add_score].body([this](Ctx* t) {
      log.push_back("score " + std::to_string(t->r[3]) + " " + std::to_string(int32_t(t->r[4])) +
                    " " + std::to_string(t->r[5]));
    });
    fakes[draw2d::texture_release].body(
        [this](Ctx* t) { log.push_back("release " + hex(t->r[3])); });
    fakes[sys::object_call_hook].body(
        [this](Ctx* t) { log.push_back("close " + hex(t->r[3] - R32(stages::kStage7Object))); });
    fakes.add({sys::texture_attach_movie_checked, sys::file_scan, sys::file_close,
               sound::sound_play_cue});
    put_str(stages::kStage7NameMap, "s7map.bin");
  }
  static std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }
  // State 1 means in play. A shared value other than 0 selects shared mode, whatever the two
  // states are.
  void players(uint32_t s0, uint32_t s1, uint8_t shared) {
    put_u32(play::kPlayerTable + pr::kState, s0);
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, s1);
    put_u8(play::kPlayerTable + pr::kPartnerMode, shared);
  }
  // The heap starts at the address that other fixtures use for their hand-made object. There is no
  // clash, because this fixture does not derive from Stage7Test and lays out no object itself.
  GuestHeap heap{0x80600000u, 32};
  Fakes fakes;
  std::vector<std::string> log;
  int loads = 0;
  uint32_t fail_load = 0, fail_open = 0;
  int32_t open_result = 0;
};

// Checks what a full create leaves behind: one allocation, cleared and then filled, with the first
// cut-scene as the current record and the running flag brought from 255 to 1. The log fixes the
// order of the loads, in which media records 4 to 8 are opened before the movie texture that is
// made for record 4.
TEST_F(Stage7LifeTest, CreateBuildsTheObjectAndReadsTheScoreMap) {
  players(1, 0, 0);
  put_u8(scenes::kStageRunning, 255);
  stages::stage7_create(&c);
  const uint32_t obj = R32(stages::kStage7Object);
  ASSERT_NE(obj, 0u);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, so::kSize);
  EXPECT_EQ(heap.allocs[0].category, 5u);
  EXPECT_EQ(R32(obj + so::kState), 0u) << "cleared after allocation";
  EXPECT_EQ(R32(obj + so::kHudTextureB), 0x41u);
  EXPECT_EQ(R32(obj + so::kHudTextureA), 0x42u);
  EXPECT_EQ(R32(obj + so::kIntroTexture), 0x43u);
  EXPECT_EQ(R16(obj + so::kMedia0 + md::kWidth), 300u);
  EXPECT_EQ(R16(obj + so::kMedia0 + md::kHeight), 200u);
  EXPECT_EQ(R32(obj + so::kMedia0 + md::kOpen), 0u) << "record 0 is never opened";
  // The fourth and fifth loads of the shared count, after the three textures 0x41 to 0x43.
  EXPECT_EQ(R32(obj + so::kMovieTexture), 0x64u);
  EXPECT_EQ(R32(obj + so::kCutsceneTexture), 0x65u);
  EXPECT_EQ(R32(obj + so::kCurrentMedia), obj + so::kMedia1);
  EXPECT_EQ(R8(obj + so::kPlayerMask), 1u);
  EXPECT_EQ(R32(obj + so::kScoreMap), 0x80B00000u);
  EXPECT_EQ(RS32(obj + so::kScoreMapWidth), 256);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  using namespace stages;
  const std::vector<std::string> order = {
      "load " + hex(kStage7NameHudB),          "load " + hex(kStage7NameHudA),
      "load " + hex(kStage7NameIntro),         "open " + hex(kStage7NameMedia4),
      "open " + hex(kStage7NameMedia5),        "open " + hex(kStage7NameMedia6),
      "open " + hex(kStage7NameMedia7),        "open " + hex(kStage7NameMedia8),
      "alt " + hex(kStage7NameMovieTexture),   "open " + hex(kStage7NameMedia1),
      "alt " + hex(kStage7NameCutsceneTexture)};
  EXPECT_EQ(log, order);
  const Fake& load = fakes[draw2d::texture_load];
  for (const FakeCall& k : load.calls()) {
    EXPECT_EQ(k.arg(1), 3u);
    EXPECT_EQ(k.arg(2), 0u);
    EXPECT_EQ(int32_t(k.arg(3)), -1);
  }
  for (const FakeCall& k : fakes[sys::build_resource_path].calls()) EXPECT_EQ(k.arg(2), 3u);
  EXPECT_EQ(fakes[draw2d::texture_load_alt].call(0).arg(1), obj + so::kMedia4);
  // Each movie texture is made for a record that is already open, the first for record 4 and the
  // second for the first cut-scene.
  EXPECT_EQ(fakes[draw2d::texture_load_alt].call(1).arg(1), obj + so::kMedia1);
  EXPECT_EQ(fakes[sys::build_resource_path].call(1).arg(1), obj + so::kMedia4 + so::kMediaSize);
  const Fake& attach = fakes[sys::texture_attach_movie_checked];
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x64u);
  EXPECT_EQ(attach.call(0).arg(1), obj + so::kMedia4);
  EXPECT_EQ(attach.call(0).arg(2), 0u);
  const Fake& file = fakes[sys::file_load];
  ASSERT_EQ(file.count(), 1u);
  EXPECT_EQ(file.call(0).arg(0), stages::kStage7NameMap);
  EXPECT_EQ(file.call(0).arg(1), stages::kStage7MapMode);
  EXPECT_EQ(fakes[sys::file_get_data].call(0).arg(0), 0x80A00000u);
  EXPECT_EQ(fakes[sys::file_scan].call(0).arg(0), 0x80A00000u);
  const Fake& cue = fakes[sound::sound_play_cue];
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), stages::kStage7Bank);
  EXPECT_EQ(cue.call(0).arg(1), stages::kCueStage7Start);
}

// The score map file must hold the 256 x 512 bytes the scoring reads: a missing or short one is
// logged by name and refused (closed), and the stage is made and runs without a map.
TEST_F(Stage7LifeTest, CreateRunsWithoutAScoreMapThatIsMissingOrShort) {
  struct Case {
    const char* what;
    uint32_t handle, data, size;
    std::string log;
  } cases[] = {
      {"missing", 0, 0x80B00000, 0, "score map s7map.bin not loaded: no shot scores"},
      {"a byte short", 0x80A00000, 0x80B00000, stages::kStage7MapSize - 1,
       "score map s7map.bin of 131071 bytes refused (131072 wanted): no shot scores"},
      {"a failed read", 0x80A00000, 0, stages::kStage7MapSize,
       "score map s7map.bin of 0 bytes refused (131072 wanted): no shot scores"},
  };
  // Each case differs in what the three file calls answer. With handle 0 nothing may be read or
  // closed; with a handle whose content is refused, the file has to be closed, as nothing else
  // would do it. In both cases the object exists, its map address is 0 and the start cue plays.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    players(1, 1, 0);
    put_u32(stages::kStage7Object, 0);
    put_u8(scenes::kStageRunning, 0);
    fakes[sys::file_load].returns(k.handle);
    fakes[sys::file_get_data].returns(k.data);
    fakes[sys::file_get_size].returns(k.size);
    const size_t data_reads = fakes[sys::file_get_data].count();
    const size_t scans = fakes[sys::file_scan].count(), closes = fakes[sys::file_close].count();
    const size_t cues = fakes[sound::sound_play_cue].count();
    // This capture hides the fixture's own log inside the loop. It has to exist before create
    // runs, so that the message is caught, and a new one for each case keeps an earlier message
    // from matching.
    LogCapture log;
    stages::stage7_create(&c);
    const uint32_t obj = R32(stages::kStage7Object);
    ASSERT_NE(obj, 0u) << "the stage is made";
    EXPECT_EQ(R32(obj + so::kScoreMap), 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 1u);
    EXPECT_EQ(fakes[sound::sound_play_cue].count() - cues, 1u) << "the stage starts";
    EXPECT_EQ(fakes[sys::file_scan].count(), scans) << "nothing is kept";
    EXPECT_EQ(fakes[sys::file_close].count() - closes, k.handle != 0 ? 1u : 0u);
    if (k.handle == 0) {
      EXPECT_EQ(fakes[sys::file_get_data].count(), data_reads) << "no handle 0 is read";
    }
    // The name in the message comes from the string that SetUp put in guest memory. A failed read
    // reports 0 bytes even though the size call answers the full 131072.
    EXPECT_NE(log.text().find("[stage7] " + k.log), std::string::npos) << log.text();
    // Gives the object back before the next case. It also takes release through an object that has
    // no score map to free.
    stages::stage7_destroy(&c);
  }
}

// A state other than 1 does not count, so state 2 leaves the mask at 0. Shared mode wins over the
// states: it gives 4 with nobody in play as well as with both, and any non-zero value such as 7
// selects it.
TEST_F(Stage7LifeTest, PlayerMaskFromThePlayRecords) {
  struct Case {
    uint32_t s0, s1;
    uint8_t shared, mask;
  };
  const Case cases[] = {{1, 1, 0, 3}, {0, 1, 0, 2}, {2, 0, 0, 0}, {0, 0, 1, 4}, {1, 1, 7, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mask));
    players(k.s0, k.s1, k.shared);
    // Drops the last case's object without releasing it. With the pointer still set, create would
    // release that object and make no new one.
    put_u32(stages::kStage7Object, 0);
    stages::stage7_create(&c);
    ASSERT_NE(R32(stages::kStage7Object), 0u);
    EXPECT_EQ(R8(R32(stages::kStage7Object) + so::kPlayerMask), k.mask);
  }
}

// Makes each step of create fail in turn and counts the clean-up. A failed load returns 0 and has
// nothing to release: when the movie texture fails there were four tries and three releases. The
// opening picture is checked only after the others, so its failure shows after five tries, with
// four textures to give back. An open that answers 0 or -1 is a failure either way.
TEST_F(Stage7LifeTest, AFailedStepReleasesWhatWasMadeAndLeavesNoObject) {
  struct Case {
    const char* name;
    uint32_t fail_load, fail_open;
    int32_t open_result;
    size_t loads, textures_released;
  };
  const Case cases[] = {
      {"backdrop texture b", stages::kStage7NameHudB, 0, 0, 1, 0},
      {"backdrop texture a", stages::kStage7NameHudA, 0, 0, 2, 1},
      {"a media record that does not open", 0, stages::kStage7NameMedia7, 0, 3, 3},
      {"a media record whose loader failed", 0, stages::kStage7NameMedia4, -1, 3, 3},
      {"the movie texture", stages::kStage7NameMovieTexture, 0, 0, 4, 3},
      {"the first cut-scene", 0, stages::kStage7NameMedia1, 0, 4, 4},
      {"the opening picture, checked last", stages::kStage7NameIntro, 0, 0, 5, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    players(1, 1, 0);
    put_u32(stages::kStage7Object, 0);
    put_u8(scenes::kStageRunning, 255);
    fail_load = k.fail_load;
    fail_open = k.fail_open;
    open_result = k.open_result;
    log.clear();
    const size_t frees = heap.frees.size();
    stages::stage7_create(&c);
    EXPECT_EQ(R32(stages::kStage7Object), 0u);
    // The running flag becomes 1 even when no object was made.
    EXPECT_EQ(R8(scenes::kStageRunning), 1u);
    size_t made = 0, released = 0;
    for (const std::string& l : log) {
      // A find from the end limited to position 0 tests for a prefix, and each true result adds 1
      // to the count.
      made += l.rfind("load", 0) == 0 || l.rfind("alt", 0) == 0;
      released += l.rfind("release", 0) == 0;
      EXPECT_NE(l.rfind("score", 0), 0u) << "nothing to award yet, and no mask yet";
    }
    EXPECT_EQ(made, k.loads);
    EXPECT_EQ(released, k.textures_released);
    // Only the object is freed, since the score map is read after all these checks and has not
    // been loaded yet.
    ASSERT_EQ(heap.frees.size() - frees, 1u);
    EXPECT_EQ(heap.frees.back().category, 5u);
    EXPECT_EQ(fakes[sys::file_load].count(), 0u);
    EXPECT_EQ(fakes[sound::sound_play_cue].count(), 0u);
  }
}

// A second create on a live object works as a release: it pays both totals, frees the score map
// and then the object, and leaves the pointer at 0 without a new allocation. A caller that wants a
// stage has to call create once more.
TEST_F(Stage7LifeTest, CreateWithAnObjectLeftReleasesItAndMakesNone) {
  players(1, 1, 0);
  stages::stage7_create(&c);
  const uint32_t obj = R32(stages::kStage7Object);
  put_u32(obj + so::kTotalPoints, 1200);
  put_u32(obj + so::kTotalPoints + 4, 3400);
  log.clear();
  stages::stage7_create(&c);
  EXPECT_EQ(R32(stages::kStage7Object), 0u);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(log.at(0), "score 0 1200 0");
  EXPECT_EQ(log.at(1), "score 1 3400 0");
  EXPECT_EQ(heap.frees.size(), 2u) << "the score map and the object";
}

// Sets the mask by hand after create, so that payment depends on the object's mask and not on the
// player records. In shared mode only player 0 is paid, because the scoring has already put both
// players' points in that total. The negative total shows that the amount is passed on as a signed
// number.
TEST_F(Stage7LifeTest, ReleaseAwardsByMaskAndFreesInOrder) {
  struct Case {
    uint8_t mask;
    std::vector<std::string> scores;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"score 0 -50 0"}},
      {2, {"score 1 70 0"}},
      {3, {"score 0 -50 0", "score 1 70 0"}},
      {4, {"score 0 -50 0"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mask));
    put_u32(stages::kStage7Object, 0);
    stages::stage7_create(&c);
    const uint32_t obj = R32(stages::kStage7Object);
    ASSERT_NE(obj, 0u);
    put_u8(obj + so::kPlayerMask, k.mask);
    put_u32(obj + so::kTotalPoints, uint32_t(-50));
    put_u32(obj + so::kTotalPoints + 4, 70);
    // Marks two more records as open, so that eight closes are expected. The third cut-scene
    // record stays closed and must not show up in the log.
    put_u32(obj + so::kMedia2 + md::kOpen, 1);  // opened by the update root
    // With its handle at 0 this texture must not be released, so it is missing from the expected
    // lines.
    put_u32(obj + so::kCutsceneTexture, 0);     // not checked at create
    put_u32(obj + so::kMedia0 + md::kOpen, 1);
    log.clear();
    put_u8(scenes::kStageRunning, 1);
    stages::stage7_destroy(&c);
    std::vector<std::string> want = k.scores;
    // The expected handles are read from the object's old memory after destroy. This holds as long
    // as neither release nor the test heap overwrites those words.
    for (uint32_t f : {so::kHudTextureB, so::kIntroTexture, so::kHudTextureA, so::kMovieTexture})
      want.push_back("release " + hex(R32(obj + f)));
    // Offsets of the records in closing order: record 0, then records 4 to 8 from 0x214 in steps
    // of 0x84, then the first and second cut-scenes.
    for (uint32_t m : {0x0u, 0x214u, 0x298u, 0x31Cu, 0x3A0u, 0x424u, 0x84u, 0x108u})
      want.push_back("close " + hex(m));
    EXPECT_EQ(log, want);
    ASSERT_GE(heap.frees.size(), 2u);
    // The map goes back first, to category 2, and the object last, to category 5: the map's
    // address is stored in the object, and so are the handles and records.
    EXPECT_EQ(heap.frees[heap.frees.size() - 2].addr, 0x80B00000u);
    EXPECT_EQ(heap.frees[heap.frees.size() - 2].category, 2u);
    EXPECT_EQ(heap.frees.back().addr, obj);
    EXPECT_EQ(heap.frees.back().category, 5u);
    EXPECT_EQ(R32(stages::kStage7Object), 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 0u);
  }
  // Without an object both do nothing but the flag.
  log.clear();
  // Without an object, destroy still clears the running flag, and a release after it does nothing,
  // so both may be called again without paying or freeing twice.
  const size_t frees = heap.frees.size();
  put_u8(scenes::kStageRunning, 1);
  stages::stage7_destroy(&c);
  stages::stage7_release(&c);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(heap.frees.size(), frees);
  EXPECT_EQ(R8(scenes::kStageRunning), 0u);
}

// ---- Results panel ----

class Stage7ResultsTest : public Stage7Test {
 protected:
  struct Print {
    uint32_t colour;
    std::string text;
    float x, y;
    int32_t value;
    bool operator==(const Print&) const = default;
  };
  // Sets the panel's timing: it fades in over 1 second, the reveal begins at 2 and moves on every
  // 0.5. A mark shrinks from 32 to 16 pixels in its first half second. Idle row timers are -1 and
  // a started one begins at 0, so the two states can be told apart.
  void SetUp() override {
    Stage7Test::SetUp();
    put_u32(kObj + so::kHudTextureA, 0xA);
    put_f32(stages::kImgS7Zero, -1.0f);  // a row timer's idle value
    put_f32(stages::kImgS7Grow, 1.0f);
    put_f32(stages::kImgS7Fade, 255.0f);
    put_f32(stages::kImgS7Darken, 0.5f);
    put_f32(stages::kImgS7Reveal, 2.0f);
    put_f32(stages::kImgS7Divisor, 0.5f);
    put_f32(stages::kImgS7TimerStart, 0.0f);
    put_f32(stages::kImgS7MarkBase, 16.0f);
    put_f32(stages::kImgS7MarkSlope, 32.0f);
    put_f32(stages::kImgS7MarkEnd, 0.5f);
    put_f32(stages::kImgS7PanelScale, 0.5f);
    // Text places as fractions of the 640 x 480 view, in order: column 0 at x 80, the first row at
    // y 120, a row height of 30, column 1 at x 400, labels at x 240, the bonus line at y 360 and
    // the total line at y 420.
    put_floats(stages::kImgS7TextX0, {0.125f, 0.25f, 0.0625f, 0.625f, 0.375f, 0.75f, 0.875f});
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_str(stages::kStage7FmtPoints, "%d");
    put_str(stages::kStage7TextMiss, "MISS");
    put_str(stages::kStage7LabelBonus, "BONUS");
    put_str(stages::kStage7LabelTotal, "TOTAL");
    for (uint32_t r = 0; r < 6; ++r) put_f32(kObj + so::kRowTimers + 4 * r, -1.0f);
    fakes[draw2d::quad2d_add_colour].body([this](Ctx* t) {
      quads.push_back(quad_of(t));
      order.push_back("quad");
    });
    fakes[text::screen_printf].body([this](Ctx* t) {
      // Registers 3 and 5 must hold the same values for every text, so they are checked here once
      // and left out of the recorded print.
      EXPECT_EQ(t->r[3], 1u);
      EXPECT_EQ(t->r[5], 17u);
      prints.push_back(
          {t->r[4], get_str(t->r[6]), float(t->f[1][0]), float(t->f[2][0]), int32_t(t->r[7])});
    });
    fakes[draw2d::screen_quad_add].body([this](Ctx*) { order.push_back("dark"); });
    fakes[draw2d::draw2d_flush].body([this](Ctx*) { order.push_back("flush"); });
    fakes[draw2d::overlay2d_draw].body([this](Ctx*) { order.push_back("overlay"); });
    fakes.add({sound::sound_play_cue});
  }
  std::vector<Quad> quads;
  std::vector<Print> prints;
  std::vector<std::string> order;
};

// After the step the level is 255 times the phase, cut to a whole number, and 255 from 1 second
// on: 0.25 + 0.25 gives 127. The darkening is half the level, 63 in that case, placed in the top
// byte of the colour. It must be queued and flushed before the panel, or it would cover the panel
// too.
TEST_F(Stage7ResultsTest, ThePanelFadesInOverADarkenedScreen) {
  struct Case {
    float before, step;
    uint32_t level;
  };
  const Case cases[] = {{0.25f, 0.25f, 127}, {0.5f, 0.5f, 255}, {3.0f, 0.25f, 255}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    quads.clear();
    order.clear();
    put_f32(kObj + so::kPhaseTimer, k.before);
    const size_t n = fakes[draw2d::screen_quad_add].count();
    stages::stage7_draw_results(&c, k.step);
    EXPECT_FLOAT_EQ(RF32(kObj + so::kPhaseTimer), k.before + k.step);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"dark", "flush", "overlay", "quad"}));
    // Call n is the first one made in this case, because the fake still holds those of earlier
    // cases.
    const FakeCall& dark = fakes[draw2d::screen_quad_add].call(n);
    const uint32_t word = uint32_t(k.level / 2) << 24;
    EXPECT_EQ(dark.arg(0), word);
    EXPECT_EQ(dark.arg(1), word);
    EXPECT_EQ(dark.farg(0), 0.0);
    EXPECT_EQ(dark.farg(1), 0.0);
    EXPECT_EQ(dark.farg(2), 640.0);
    EXPECT_EQ(dark.farg(3), 480.0);
    EXPECT_EQ(quads[0], (Quad{211, 0, 217, 400, 0xA, 640, 0, 217, 400, k.level, 0, -1.0f}));
  }
}

// Steps through 7 seconds. The reveal index is (t - 2) / 0.5, and a row starts when the index
// moves past it: row 0 at 2.5, row 1 at 3.0, row 2 at 3.5. Each player with a shot in that row
// gets a hit or miss cue, and a shot that landed but pays 0 sounds as a miss. Rows 3 to 5 have no
// shots and start silently. The bonus sounds at 5.5 and the total at 6.0, with its text from the
// next frame on.
TEST_F(Stage7ResultsTest, RowsAreRevealedOneByOneWithTheirCues) {
  put_u8(kObj + so::kShotCount, 3);
  put_u8(kObj + so::kShotCount + 1, 1);
  put_words(kObj + so::kShotPoints, {500, 0, 4500});
  for (uint32_t k = 0; k < 3; ++k) put_shot(0, k, 10, 10);
  put_shot(1, 0, -1, -1);
  std::vector<std::pair<float, uint32_t>> cues;
  std::vector<float> bonus_at, total_at;
  for (int i = 1; i <= 28; ++i) {
    const size_t n = fakes[sound::sound_play_cue].count();
    prints.clear();
    stages::stage7_draw_results(&c, 0.25f);
    const float t = RF32(kObj + so::kPhaseTimer);
    const Fake& cue = fakes[sound::sound_play_cue];
    for (size_t j = n; j < cue.count(); ++j) cues.push_back({t, cue.call(j).arg(1)});
    for (const Print& p : prints) {
      if (p.text == "BONUS") bonus_at.push_back(t);
      if (p.text == "TOTAL") total_at.push_back(t);
    }
  }
  const uint32_t hit = stages::kCueStage7Hit, miss = stages::kCueStage7Miss;
  const std::vector<std::pair<float, uint32_t>> want = {{2.5f, hit}, {2.5f, miss}, {3.0f, miss},
                                                        {3.5f, hit}, {5.5f, hit},  {6.0f, hit}};
  EXPECT_EQ(cues, want);
  ASSERT_FALSE(bonus_at.empty());
  EXPECT_EQ(bonus_at.front(), 5.5f);
  ASSERT_FALSE(total_at.empty());
  EXPECT_EQ(total_at.front(), 6.25f);
  for (uint32_t r = 0; r < 6; ++r)
    EXPECT_NE(RF32(kObj + so::kRowTimers + 4 * r), -1.0f) << "row " << r << " revealed";
}

// A reveal compares the index now with the one before the step and starts just the row of the
// earlier index. From 3.1 to 4.1 the indices are 2 and 4, so row 2 starts and row 3 is passed
// over.
TEST_F(Stage7ResultsTest, ALongStepRevealsOnlyThePreviousIndexAndNeverRowMinusOne) {
  put_u8(kObj + so::kShotCount, 6);
  put_f32(kObj + so::kPhaseTimer, 3.1f);
  stages::stage7_draw_results(&c, 1.0f);  // a = 4, b = 2: row 3 is skipped
  for (uint32_t r = 0; r < 6; ++r)
    EXPECT_EQ(RF32(kObj + so::kRowTimers + 4 * r) != -1.0f, r == 2) << r;
  // A step longer than the reveal period from before the first reveal: b is negative. The
  // words in front of the row timers (the totals) stay as they are.
  for (uint32_t r = 0; r < 6; ++r) put_f32(kObj + so::kRowTimers + 4 * r, -1.0f);
  // The totals lie directly in front of the row timers, so index -2 would address the first total.
  // The markers 111 and 222 show that a negative index starts no row.
  put_words(kObj + so::kTotalPoints, {111, 222});
  put_f32(kObj + so::kPhaseTimer, 1.0f);
  const size_t n = fakes[sound::sound_play_cue].count();
  stages::stage7_draw_results(&c, 1.6f);  // a = 1, b = -2
  EXPECT_EQ(total(0), 111);
  EXPECT_EQ(total(1), 222);
  EXPECT_EQ(fakes[sound::sound_play_cue].count(), n);
  for (uint32_t r = 0; r < 6; ++r) EXPECT_EQ(RF32(kObj + so::kRowTimers + 4 * r), -1.0f) << r;
}

// The panel's level, the darkening, a mark's size, its place and its row's height are single
// products truncated or added on: 3 x single(10 / 3) = 10, 10 x 0.7 = 7, 0.1 + single(318 x
// (0.5 - 0.0412)) = 146.0, 600 x 0.01 = 6 and 0.2 + 5 x 0.075, each of them other unrounded.
TEST_F(Stage7ResultsTest, TheProductsRoundToSingleBeforeTheyAreUsed) {
  put_f32(stages::kImgS7Grow, 5.0f);
  put_f32(stages::kImgS7Fade, 3.0f);
  put_f32(stages::kImgS7Darken, 0.7f);
  // Moves the reveal far past the tested time, so that no new row starts and no bonus or total
  // text mixes with the two row texts counted below.
  put_f32(stages::kImgS7Reveal, 20.0f);
  put_f32(stages::kImgS7MarkBase, 0.1f);
  put_f32(stages::kImgS7MarkSlope, 318.0f);
  put_f32(stages::kImgS7PanelScale, 0.01f);
  put_f32(stages::kImgS7RowY0, 0.2f);
  put_f32(stages::kImgS7RowStep, 0.075f);
  put_u8(kObj + so::kPlayerMask, 1);
  put_u8(kObj + so::kShotCount, 6);
  put_shot(0, 5, 600, 600);
  put_u32(shot_points(0, 5), 1234);
  // Row 4's shot at the picture's corner, its timer at the end of the mark's shrink.
  put_shot(0, 4, 0, 0);
  // At 0.5 the shrink is over and the mark has the fixed size of 16. The base of 0.1 would have
  // given 0 here.
  put_f32(kObj + so::kRowTimers + 16, 0.5f);
  put_f32(kObj + so::kPhaseTimer, 10.0f / 3.0f);
  put_f32(kObj + so::kRowTimers + 20, std::bit_cast<float>(0x3D28BC17u));
  stages::stage7_draw_results(&c, 0.0f);
  EXPECT_EQ(fakes[draw2d::screen_quad_add].call(0).arg(0), 7u << 24);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].level, 10u);
  // The panel's origin for marks is (221, 72). A 16-pixel mark on it starts 8 up and to the left,
  // at (213, 64).
  EXPECT_EQ(quads[1], (Quad{213, 64, 16, 16, 0xA, 857, 0, 32, 32, 255, 0, -1.0f}));
  // A 146 mark centred on (221 + 6, 72 + 6).
  EXPECT_EQ(quads[2], (Quad{154, 5, 146, 146, 0xA, 857, 0, 32, 32, 255, 0, -1.0f}));
  ASSERT_EQ(prints.size(), 2u);
  // The row's height is (0.2 + 5 x 0.075) x 480 = 276.
  EXPECT_EQ(prints[1], (Print{0xFFFF0000u, "%d", 80.0f, 276.0f, 1234}));
}

// At the growth time the panel is full, whatever the fade rate.
TEST_F(Stage7ResultsTest, ThePanelIsFullAtTheGrowthTime) {
  // The rate of 100 would give level 100 at 1 second if the fade formula were still in use there,
  // so 255 can only come from the fixed full level.
  put_f32(stages::kImgS7Fade, 100.0f);
  put_f32(kObj + so::kPhaseTimer, 0.5f);
  stages::stage7_draw_results(&c, 0.5f);
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0].level, 255u);
}

// The reveal starts at its time exactly: with a negative divisor the previous index there is
// (0 - 0.5) / -0.1 = 5, and row 5 starts.
TEST_F(Stage7ResultsTest, TheRevealStartsAtItsTime) {
  put_f32(stages::kImgS7Divisor, -0.1f);
  put_f32(kObj + so::kPhaseTimer, 1.5f);
  // If the loop over the timers ran one too far, this word would move to 0.5, since 0 is not the
  // idle value.
  put_f32(kObj + so::kRowTimers + 24, 0.0f);  // the word past the six rows is no row's timer
  stages::stage7_draw_results(&c, 0.5f);
  EXPECT_EQ(RF32(kObj + so::kRowTimers + 20), 0.5f) << "started at 0, then this frame's step";
  EXPECT_EQ(RF32(kObj + so::kRowTimers + 24), 0.0f);
}

// The reveal indices truncate single quotients: 0.7 / 0.1 is 7.0 in single (6.9999998
// unrounded), enough for the bonus line; (0.6 - 0.1) / 0.1 is 5.0, starting row 5 and not 4.
TEST_F(Stage7ResultsTest, TheRevealIndicesTruncateSingleQuotients) {
  // With the reveal at 0 and a step of 0, the index is simply phase / 0.1. No shots are recorded,
  // so the first text printed has to be the bonus label, which needs index 7.
  put_f32(stages::kImgS7Reveal, 0.0f);
  put_f32(stages::kImgS7Divisor, 0.1f);
  put_f32(kObj + so::kPhaseTimer, 0.7f);
  stages::stage7_draw_results(&c, 0.0f);
  ASSERT_FALSE(prints.empty());
  EXPECT_EQ(prints[0].text, "BONUS");
  put_f32(kObj + so::kPhaseTimer, 0.5f);
  stages::stage7_draw_results(&c, 0.1f);
  // A quotient just under 5 would be cut to 4 and start the timer of row 4, so that row must still
  // be idle.
  EXPECT_EQ(RF32(kObj + so::kRowTimers + 16), -1.0f);
  EXPECT_EQ(RF32(kObj + so::kRowTimers + 20), 0.1f) << "started at 0, then this frame's step";
}

// Separates the two uses of column 1. Both players and shared mode show the second player's shots
// there, but shared mode leaves out the second bonus and total, as those are joined in column 0.
// With player 0 alone the column stays empty, although player 1's shot data is filled in.
TEST_F(Stage7ResultsTest, MarksTextsAndTheSharedModeColumns) {
  struct Case {
    const char* name;
    uint8_t mask;
    bool col1_rows, col1_sums;
  };
  const Case cases[] = {
      {"both players", 3, true, true},
      {"shared", 4, true, false},
      {"player 0 only", 1, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    prints.clear();
    put_u8(kObj + so::kPlayerMask, k.mask);
    put_f32(kObj + so::kPhaseTimer, 10.0f);    // past every reveal, no new one
    put_f32(kObj + so::kRowTimers, 0.0f);      // row 0 just revealed
    put_f32(kObj + so::kRowTimers + 4, 5.0f);  // row 1 long ago
    put_u8(kObj + so::kShotCount, 2);
    put_u8(kObj + so::kShotCount + 1, 1);
    put_shot(0, 0, 100, 60);
    put_shot(0, 1, -1, -1);
    put_shot(1, 0, 20, 40);
    put_words(kObj + so::kShotPoints, {1500, 0});
    put_u32(shot_points(1, 0), 3000);
    put_u32(kObj + so::kBonusPoints, 15000);
    put_words(kObj + so::kTotalPoints, {16500, 18000});
    stages::stage7_draw_results(&c, 0.25f);
    EXPECT_FLOAT_EQ(RF32(kObj + so::kRowTimers), 0.25f);
    EXPECT_FLOAT_EQ(RF32(kObj + so::kRowTimers + 4), 5.25f);
    EXPECT_FLOAT_EQ(RF32(kObj + so::kRowTimers + 8), -1.0f) << "an idle timer stays";
    // Row 0's marks: size trunc(16 + 32 (0.5 - 0.25)) = 24 around (221 + x / 2, 72 + y / 2).
    std::vector<Quad> marks(quads.begin() + 1, quads.end());
    // The first mark is centred on (221 + 50, 72 + 30) = (271, 102), and half of 24 is 12, so its
    // corner is (259, 90). The second player's mark uses the neighbouring sprite at source x 889.
    // The missed shot of row 1 gets a text but no mark.
    std::vector<Quad> want = {{259, 90, 24, 24, 0xA, 857, 0, 32, 32, 255, 0, -1.0f}};
    if (k.col1_rows) want.push_back({219, 80, 24, 24, 0xA, 889, 0, 32, 32, 255, 0, -1.0f});
    EXPECT_EQ(marks, want);
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
    std::vector<Print> texts = {{red, "%d", 80.0f, 120.0f, 1500}};
    if (k.col1_rows) texts.push_back({blue, "%d", 400.0f, 120.0f, 3000});
    texts.push_back({red, "MISS", 80.0f, 150.0f, 0});  // row 1: y 0.25 + 0.0625
    texts.push_back({white, "BONUS", 240.0f, 360.0f, 0});
    texts.push_back({red, "%d", 80.0f, 360.0f, 15000});
    if (k.col1_sums) texts.push_back({blue, "%d", 400.0f, 360.0f, 15000});
    texts.push_back({white, "TOTAL", 240.0f, 420.0f, 0});
    texts.push_back({red, "%d", 80.0f, 420.0f, 16500});
    if (k.col1_sums) texts.push_back({blue, "%d", 400.0f, 420.0f, 18000});
    EXPECT_EQ(prints, texts);
  }
}

// ---- Update root ----

class Stage7UpdateTest : public Stage7Test {
 protected:
  // Sets the trigger alone. The aim point does not matter here, because recording a shot is faked
  // in this fixture.
  void pull_trigger(uint32_t p, int32_t v = 1) {
    put_u32(video::aim(p) + ar::kTrigger, uint32_t(v));
  }
  static constexpr uint32_t kRec0 = kObj + so::kMedia0;
  // Valid from 4 on: records 0 to 3 lie elsewhere in the object and are reached by their own
  // constants.
  static uint32_t rec(uint32_t k) { return kObj + so::kMedia4 + (k - 4) * so::kMediaSize; }
  // Prepares the update root with its helpers faked, so that each test can choose a state and
  // timers and look at one step. The idle value is 0 here and a started timer begins at 0.125,
  // which keeps a started icon apart from a held one.
  void SetUp() override {
    Stage7Test::SetUp();
    // The state table holds code addresses. The root runs a state itself only when the address
    // lies inside its own routine, so each entry gets a different address within that range.
    for (uint32_t i = 0; i < 9; ++i)
      put_u32(stages::kStage7StateTable + 4 * i, stages::stage7_update.addr + 0x100 * (i + 1));
    put_u32(kObj + so::kHudTextureA, 0xA);
    put_u32(kObj + so::kHudTextureB, 0xB);
    put_u32(kObj + so::kIntroTexture, 0x1);
    put_u32(kObj + so::kMovieTexture, 0x2);
    put_u32(kObj + so::kCutsceneTexture, 0x3);
    put_f32(stages::kImgS7Zero, 0.0f);
    put_f32(stages::kImgS7Grow, 1.0f);
    put_f32(stages::kImgS7LabelX, 0.5f);
    put_f32(stages::kImgS7Reveal, 2.0f);
    put_f32(stages::kImgS7Divisor, 0.25f);
    put_f32(stages::kImgS7TimerStart, 0.125f);
    put_f32(stages::kImgS7PromptFrom, 1.0f);
    put_f32(stages::kImgS7PromptFade, 2.0f);
    put_f32(stages::kImgS7PromptRate, 100.0f);
    put_f32(stages::kImgS7GlowRate, 200.0f);
    put_f32(stages::kImgS7IntroMax, 5.0f);
    put_f32(stages::kImgS7IntroMin, 2.0f);
    // The wait's base times, then the jitter and the random scale. Picks 0 and 3 share the first
    // base of 3, pick 2 has 6. A random 16384 gives half of the 0.5 jitter, which makes 6.25 for
    // pick 2.
    put_floats(stages::kImgS7Wait0, {3.0f, 4.0f, 6.0f, 0.5f, 1.0f / 32768});
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    // Every record has its own size, so the width of a drawn quad tells which movie was played:
    // 208 can only be record 8. With 40 frames at 10 a second the last frame is 39.
    for (uint32_t k = 4; k <= 8; ++k) {
      put_u16(rec(k) + md::kWidth, uint16_t(200 + k));
      put_u16(rec(k) + md::kHeight, uint16_t(100 + k));
      put_u32(rec(k) + md::kCount, 40);
      put_f32(rec(k) + md::kRate, 10.0f);
    }
    fakes[draw2d::quad2d_add_colour].body([this](Ctx* t) { quads.push_back(quad_of(t)); });
    fakes[crt::rand].body([this](Ctx* t) {
      // Answers come from the list in order, then 0. The wait draws again while its pick is one of
      // the last two, so a test that reaches a new wait must supply an acceptable pick; endless
      // zeros with 0 in the history would keep it drawing.
      t->r[3] = rands.empty() ? 0 : rands.front();
      if (!rands.empty()) rands.erase(rands.begin());
    });
    // By default a shot hits nothing, so a movie runs on to its own end unless a test asks for a
    // region.
    fakes[stages::stage7_record_shot].returns(uint32_t(-1));
    fakes.add({video::controller_is_active, sys::texture_attach_movie_checked,
               draw2d::texture_release, draw2d::texture_load_alt, sys::build_resource_path,
               sound::sound_play_cue, sound::sound_play_cue_b, sys::debug_print,
               draw2d::overlay_list_draw, stages::stage_setup_object_load,
               stages::stage7_snap_shots, stages::stage7_score_shots, stages::stage7_draw_hud,
               stages::stage7_draw_results, draw2d::screen_quad_add});
  }
  void state(uint32_t s) { put_u32(kObj + so::kState, s); }
  uint32_t state() const { return R32(kObj + so::kState); }
  void timers(float phase, float movie) {
    put_f32(kObj + so::kPhaseTimer, phase);
    put_f32(kObj + so::kMovieTimer, movie);
  }
  // Runs one update and keeps only the quads of that frame; the fakes' call lists are not cleared
  // and go on growing.
  uint32_t step(float dt = 0.25f) {
    quads.clear();
    return stages::stage7_update(&c, dt);
  }
  // All cues since the start of the test. Where a test loops over cases, it cuts off those from
  // before the case.
  std::vector<uint32_t> cues() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : fakes_cue().calls()) out.push_back(k.arg(1));
    return out;
  }
  // Looking up a fake needs a non-const table, so the cast lets the const helpers read calls
  // without changing anything.
  const Fake& fakes_cue() const { return const_cast<Fakes&>(fakes)[sound::sound_play_cue]; }
  bool has_texture(uint32_t tex) const {
    for (const Quad& q : quads)
      if (q.tex == tex) return true;
    return false;
  }
  std::vector<Quad> quads;
  std::vector<uint32_t> rands;
};

// With no object the root reports the end with 1 before it draws anything, even the overlay list
// that other frames draw.
TEST_F(Stage7UpdateTest, WithoutAnObjectTheStageIsOver) {
  put_u32(stages::kStage7Object, 0);
  EXPECT_EQ(step(), 1u);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(fakes[draw2d::overlay_list_draw].count(), 0u);
}

// Each step adds 0.25 to the idle timer unless a controller in use is active, which sets it to 0.
// Every player in play is asked, yet an answer for player 2 alone does not count as activity. A
// player whose state is not 1 is not asked.
TEST_F(Stage7UpdateTest, ControllerTestResetsTheIdleTimer) {
  struct Case {
    const char* name;
    uint8_t mask;
    uint32_t in_play0, in_play1;
    uint32_t active;  // answer of controller_is_active
    bool success;
  };
  const Case cases[] = {
      {"player 0 active", 1, 1, 0, 1, true},
      {"nobody active", 3, 1, 1, 0, false},
      {"not in play: not asked", 3, 2, 0, 1, false},
      {"player 2 alone never succeeds", 2, 0, 1, 1, false},
      {"shared mode", 4, 1, 0, 1, true},
  };
  // State 9 is past the nine table entries, so only the work done around the states is left to
  // see: the controller test and the overlay list.
  state(9);  // no state block runs
  // The player record past the two is in play: it is never asked.
  put_u32(play::kPlayerTable + 2 * pr::kSize + pr::kState, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kObj + so::kPlayerMask, k.mask);
    put_u32(play::kPlayerTable + pr::kState, k.in_play0);
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, k.in_play1);
    fakes[video::controller_is_active].returns(k.active);
    put_f32(kObj + so::kIdleTimer, 3.0f);
    const size_t asked = fakes[video::controller_is_active].count();
    const size_t drawn = fakes[draw2d::overlay_list_draw].count();
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(fakes[video::controller_is_active].count() - asked,
              size_t(k.in_play0 == 1) + size_t(k.in_play1 == 1));
    EXPECT_FLOAT_EQ(RF32(kObj + so::kIdleTimer), k.success ? 0.0f : 3.25f);
    EXPECT_EQ(fakes[draw2d::overlay_list_draw].count() - drawn, 1u);
    EXPECT_TRUE(quads.empty());
  }
}

// An entry whose address is not inside the root is called as a function, and the root then returns
// without its usual drawing. The second half checks the upper end: the address 6852 bytes after
// the start is already outside.
TEST_F(Stage7UpdateTest, AStateWordOutsideTheRoutineIsCalledAndTheRootReturns) {
  put_u32(stages::kStage7StateTable + 4 * 2, stages::stage7_snap_shots.addr);
  state(2);
  stages::stage7_update(&c, 0.25f);
  EXPECT_EQ(fakes[stages::stage7_snap_shots].count(), 1u);
  EXPECT_EQ(fakes[draw2d::overlay_list_draw].count(), 0u);
  EXPECT_TRUE(quads.empty());
  // The routine's end is the next one's start: a routine of its own.
  fakes.add({stages::stage7_release});
  put_u32(stages::kStage7StateTable + 4 * 2, stages::stage7_update.addr + 6852);
  stages::stage7_update(&c, 0.25f);
  EXPECT_EQ(fakes[stages::stage7_release].count(), 1u);
  EXPECT_EQ(fakes[draw2d::overlay_list_draw].count(), 0u);
  EXPECT_TRUE(quads.empty());
}

// The picture may leave from 2 seconds on if the players have been idle for 1 second, and leaves
// at 5 in any case. An idle time of 5 does not help at 1.25. The prompts need a time beyond 1, so
// 0.75 + 0.25 shows none. Leaving sets both timers back to 0 for the movie that follows.
TEST_F(Stage7UpdateTest, OpeningPictureLeavesByTimeOrByIdleness) {
  put_u16(kRec0 + md::kWidth, 320);
  put_u16(kRec0 + md::kHeight, 240);
  struct Case {
    float phase, idle;
    bool prompts;
    uint32_t next;
  };
  const Case cases[] = {
      {0.5f, 0.0f, false, 0}, {0.75f, 0.0f, false, 0},  // reaching the prompts' time: none yet
      {1.0f, 5.0f, true, 0},  {1.75f, 0.75f, true, 0},
      {1.75f, 1.0f, true, 1}, {4.75f, 0.0f, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.phase);
    state(0);
    timers(k.phase, 3.0f);
    // The step is taken off in advance because the controller test adds it before the state looks
    // at the timer.
    put_f32(kObj + so::kIdleTimer, k.idle - 0.25f);  // the controller test adds the step
    put_u8(flow::kLoopFrameFlag, 0);
    step();
    EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, 0x1, 0, 0, 320, 240, 255, 0, 0.0f}));
    EXPECT_EQ(quads.size(), k.prompts ? 3u : 1u);
    if (k.prompts) {
      // By the last case the fade has run from 2 to 5 seconds: 255 less 300 is below zero and is
      // held at 0.
      EXPECT_EQ(quads[1].level, k.phase < 2.0f ? 255u : 0u) << "full until its fade";
      EXPECT_EQ(quads[1].flag, 0u);
      EXPECT_EQ(quads[2].flag, 1u);
      EXPECT_EQ((std::tuple{quads[1].x, quads[1].y, quads[1].w, quads[1].h, quads[1].tex}),
                (std::tuple{160, 0, 320, 150, 0xBu}));
    }
    EXPECT_EQ(state(), k.next);
    if (k.next == 1) {
      EXPECT_EQ(RF32(kObj + so::kPhaseTimer), 0.0f);
      EXPECT_EQ(RF32(kObj + so::kMovieTimer), 0.0f);
    }
  }
}

// Record 0 has a frame count of 0, so its last frame is -1 and the movie is over on the first
// step. The opening picture is released in that step and its handle cleared, while the wait gets
// its pick and deadline.
TEST_F(Stage7UpdateTest, OpeningMovieOfTheUnopenedRecordEndsAtOnceAndStartsTheWait) {
  state(1);
  rands = {0, 4, 6, 16384};  // picks 0 and 0 again are refused (history 0, 0), then 2
  put_u8(flow::kLoopFrameFlag, 0);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(state(), 2u);
  EXPECT_EQ(RS32(kObj + so::kIntroFrame), -1);
  EXPECT_EQ(R32(kObj + so::kIntroTexture), 0u);
  ASSERT_EQ(fakes[draw2d::texture_release].count(), 1u);
  EXPECT_EQ(fakes[draw2d::texture_release].call(0).arg(0), 0x1u);
  EXPECT_EQ(fakes[sys::debug_print].call(0).arg(0), stages::kStage7FmtIntroDone);
  EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
  EXPECT_EQ(fakes[stages::stage7_draw_hud].count(), 1u);
  // Backdrop, the waiting movie, the spotlight and the opening picture on top.
  ASSERT_EQ(quads.size(), 4u);
  // The order of the quads is the layering. The opening picture comes last and covers the rest, so
  // the handle already cleared in the object was still used for this one frame.
  EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, 0xB, 0, 0, 640, 480, 255, 0, 0.0f}));
  EXPECT_EQ(quads[1], (Quad{180, 80, 204, 104, 0x2, 0, 0, 204, 104, 255, 0, 0.0f}));
  EXPECT_EQ(quads[2], (Quad{-170, -375, 1200, 1200, 0xB, 641, 177, 335, 335, 170, 1, 0.0f}));
  EXPECT_EQ(quads[3].tex, 0x1u);
  EXPECT_EQ(R8(stages::kStage7WaitPick), 2u);
  // The history is newest first: the new pick goes in front and the former newest moves to second
  // place.
  EXPECT_EQ(R8(stages::kStage7WaitPickHistory), 2u);
  EXPECT_EQ(R8(stages::kStage7WaitPickHistory + 1), 0u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kWaitDeadline), 6.0f + 0.25f);
}

// The wait's deadline is base + (r x scale) x jitter: with a scale of 1 / 32767, a jitter of
// 1.3 and r = 748, pick 2's deadline is 0x40C0F31B, where r x (scale x jitter) gives ...1C.
TEST_F(Stage7UpdateTest, TheWaitsJitterRoundsInItsOrder) {
  put_f32(stages::kImgS7JitterScale, 1.0f / 32767.0f);
  put_f32(stages::kImgS7Jitter, 1.3f);
  state(1);
  rands = {0, 4, 6, 748};
  put_u8(flow::kLoopFrameFlag, 0);
  step();
  EXPECT_EQ(R8(stages::kStage7WaitPick), 2u);
  EXPECT_EQ(R32(kObj + so::kWaitDeadline), 0x40C0F31Bu);
  // r = 1538: the product r x scale left unrounded before the factor gives ...DE.
  state(1);
  // Timers and history have to be put back, as the first run left pick 2 in the history. It would
  // then be refused here and the random list would be used up in the wrong order.
  timers(0.0f, 0.0f);
  put_u8(stages::kStage7WaitPickHistory, 0);
  put_u8(stages::kStage7WaitPickHistory + 1, 0);
  rands = {0, 4, 6, 1538};
  step();
  EXPECT_EQ(R8(stages::kStage7WaitPick), 2u);
  EXPECT_EQ(R32(kObj + so::kWaitDeadline), 0x40C1F3DDu);
}

// Movie frames and prompt levels truncate single products, each rounding up to a whole number
// where the unrounded product is just below: 3 x single(10 / 3) = 10, 255 - single(100 x 0.16)
// = 239, 200 x 0.13 = 26. A cut scene's limit 21 x 0.1 + 4 is 0x40C33334 (...33 unrounded).
TEST_F(Stage7UpdateTest, FramesPromptsAndTheCutSceneLimitRoundToSingle) {
  const float third = 10.0f / 3.0f;
  // The opening picture's prompts: the plain one fading, the glow pulsing.
  auto prompts = [this](float t) {
    state(0);
    timers(t, 0.0f);
    // With no idle time and a step of 0 the picture stays in its state, so one call can try any
    // time without leaving.
    put_f32(kObj + so::kIdleTimer, 0.0f);
    step(0.0f);
    std::vector<uint32_t> levels;
    for (const Quad& q : quads)
      if (q.sx == 640 && q.sy == 0 && q.w == 320) levels.push_back(q.level);
    return levels;
  };
  // The plain prompt loses 100 a second from 2 on, while the glow follows the part of the time
  // after the whole second: 200 x 0.16 = 32 at 2.16, just as 200 x 0.13 = 26 at 1.13.
  EXPECT_EQ(prompts(2.16f), (std::vector<uint32_t>{239, 32}));
  EXPECT_EQ(prompts(1.13f), (std::vector<uint32_t>{255, 26}));
  // The fade runs from its time on: with an endless rate, rate x 0 there is no number and the
  // prompt is out (held at 255 only before the fade's time).
  put_f32(stages::kImgS7PromptRate, std::numeric_limits<float>::infinity());
  EXPECT_EQ(prompts(2.0f), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(prompts(1.75f), (std::vector<uint32_t>{255, 150}));  // glow 200 x 0.75
  put_f32(stages::kImgS7PromptRate, 100.0f);
  // The intro movie's frame.
  put_u32(kRec0 + md::kCount, 21);
  put_f32(kRec0 + md::kRate, 3.0f);
  state(1);
  timers(0.0f, third);
  step(0.0f);
  EXPECT_EQ(RS32(kObj + so::kIntroFrame), 10);
  // A state's movie through the shared step.
  put_f32(rec(4) + md::kRate, 3.0f);
  state(2);
  timers(0.0f, third);
  step(0.0f);
  EXPECT_EQ(RS32(kObj + so::kMovieFrame), 10);
  // A cut scene past its end is left early only beyond the limit.
  const uint32_t cut = kObj + so::kMedia1;
  put_u32(kObj + so::kCurrentMedia, cut);
  put_u32(cut + md::kCount, 21);
  put_f32(cut + md::kRate, 10.0f);
  put_f32(cut + md::kTail, 0.1f);
  put_u32(cut + md::kOpen, 1);
  state(4);
  // The movie is past its end, but the idle timer is 0, so the way on to the next wait is closed
  // and only the time limit can end the state.
  timers(0.0f, std::bit_cast<float>(0x40C33334u));
  step(0.0f);
  EXPECT_EQ(state(), 4u) << "on the limit: not early";
  timers(0.0f, std::bit_cast<float>(0x40C33335u));
  step(0.0f);
  EXPECT_EQ(state(), 5u) << "an ulp past it";
}

// Starts with 2 and 1 in the history, so two values are left to pick from. The flag for the wait's
// cue is set beforehand and has to be cleared, or the new wait would stay silent.
TEST_F(Stage7UpdateTest, WaitingPicksNeverRepeatTheLastTwo) {
  put_u8(stages::kStage7WaitPickHistory, 2);
  put_u8(stages::kStage7WaitPickHistory + 1, 1);
  put_u8(stages::kStage7WaitCuePlayed, 1);
  // A single frame makes 0 the last one, so one step of 0.25 ends the opening movie and starts the
  // wait.
  put_u32(kRec0 + md::kCount, 1);
  put_f32(kRec0 + md::kRate, 10.0f);
  state(1);
  rands = {2, 5, 1, 7, 0};  // 2 and 1 (5) are refused, then 3 (7): base of pick 3 = pick 0's
  step();
  EXPECT_EQ(state(), 2u);
  EXPECT_EQ(R8(stages::kStage7WaitPick), 3u);
  EXPECT_EQ(R8(stages::kStage7WaitPickHistory), 3u);
  EXPECT_EQ(R8(stages::kStage7WaitPickHistory + 1), 2u);
  EXPECT_EQ(R8(stages::kStage7WaitCuePlayed), 0u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kWaitDeadline), 3.0f);
}

// Takes a wait through five steps to its deadline of 1.25. The movie reaches 4.0, past frame 39,
// so the frame is held at 39 and its timer goes back to 0. The cue plays once at 0.5 with the pick
// added to the base number, and the state changes when the phase reaches the deadline, not after
// it.
TEST_F(Stage7UpdateTest, WaitingPlaysItsCueOnceAndGoesToShooting) {
  state(2);
  put_u8(kObj + so::kPlayerMask, 1);
  put_u8(stages::kStage7WaitPick, 3);
  put_f32(kObj + so::kWaitDeadline, 1.25f);
  timers(0.0f, 3.75f);  // the waiting loop's last frame is 39
  step();
  EXPECT_EQ(fakes[sound::sound_play_cue_b].count(), 0u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kMovieTimer), 0.0f) << "the loop starts again";
  EXPECT_EQ(RS32(kObj + so::kMovieFrame), 39);
  step();  // phase 0.5: the cue's time
  ASSERT_EQ(fakes[sound::sound_play_cue_b].count(), 1u);
  step();
  ASSERT_EQ(fakes[sound::sound_play_cue_b].count(), 1u);
  EXPECT_EQ(fakes[sound::sound_play_cue_b].call(0).arg(0), stages::kStage7Bank);
  EXPECT_EQ(fakes[sound::sound_play_cue_b].call(0).arg(1), 2078u + 3);
  EXPECT_EQ(state(), 2u);
  pull_trigger(1);  // player 2 does not take part
  step();
  EXPECT_EQ(state(), 2u);
  step();  // phase 1.25
  EXPECT_EQ(state(), 3u);
  EXPECT_EQ(RF32(kObj + so::kPhaseTimer), 0.0f);
}

// Three ways to end a wait early: a pull by either player taking part, or the controller test
// succeeding. Each costs one step, starts the icon with the number of steps lost before, and plays
// two cues. The second cue follows the step and not the player: the first loss gives the first of
// the three.
TEST_F(Stage7UpdateTest, AnEarlyShotCostsABonusStep) {
  struct Case {
    const char* name;
    uint8_t mask, steps;
    uint32_t trigger_of;  // 2: nobody pulls, the controller test succeeds
    uint32_t second_cue;
  };
  const Case cases[] = {
      {"player 1's pull", 1, 0, 0, stages::kCueStage7Early1},
      {"player 2's pull", 2, 1, 1, stages::kCueStage7Early2},
      {"the controller test", 1, 2, 2, stages::kCueStage7Early3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fakes[sound::sound_play_cue];
    const size_t n = fakes[sound::sound_play_cue].count();
    state(2);
    timers(0.25f, 0.25f);
    // A distant deadline, so that the wait cannot end by itself in the tested step.
    put_f32(kObj + so::kWaitDeadline, 100.0f);
    put_u8(kObj + so::kPlayerMask, k.mask);
    put_u8(kObj + so::kBonusSteps, k.steps);
    pull_trigger(0, k.trigger_of == 0);
    pull_trigger(1, k.trigger_of == 1);
    put_u32(play::kPlayerTable + pr::kState, k.trigger_of == 2);
    fakes[video::controller_is_active].returns(k.trigger_of == 2);
    step();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(R8(kObj + so::kBonusSteps), k.steps + 1);
    // The icon's timer was idle at 0 and now holds the start value of 0.125, which lets the HUD
    // play its overlay.
    EXPECT_FLOAT_EQ(RF32(kObj + so::kIconTimers + 4 * k.steps), 0.125f);
    const std::vector<uint32_t> all = cues();
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + long(n), all.end()),
              (std::vector<uint32_t>{stages::kCueStage7Early, k.second_cue}));
    EXPECT_EQ(RF32(kObj + so::kPhaseTimer), 0.0f);
    EXPECT_EQ(RF32(kObj + so::kMovieTimer), 0.0f);
  }
}

// The movie time 0.25 at 10 frames a second gives frame 2, the one the shot is tested against. A
// region of 0 or more chooses the result movie and leads to state 7; with no hit by the end of the
// movie the stage goes to state 6. In a closed round the movie plays, but no shot is taken at all.
TEST_F(Stage7UpdateTest, ShootingHitChoosesTheResultMovieAndAMissedMovieEnds) {
  state(3);
  timers(1.0f, 0.0f);
  fakes[stages::stage7_record_shot].returns(2);
  step();
  const FakeCall& shot = fakes[stages::stage7_record_shot].call(0);
  EXPECT_EQ(shot.arg(0), rec(5));
  EXPECT_EQ(shot.arg(1), 2u) << "the frame reached";
  EXPECT_EQ(state(), 7u);
  EXPECT_EQ(R8(kObj + so::kResultIndex), 2u);
  EXPECT_EQ(cues(), (std::vector<uint32_t>{stages::kCueStage7Choice}));
  // No hit: the movie ends into state 6, the held icons start closing.
  fakes[stages::stage7_record_shot].returns(uint32_t(-1));
  state(3);
  timers(1.0f, 3.9f);
  // Icons at the idle value start to run when the movie ends without a hit. One that already runs,
  // at 0.75, must keep its time.
  put_f32(kObj + so::kIconTimers, 0.0f);
  put_f32(kObj + so::kIconTimers + 4, 0.75f);
  put_f32(kObj + so::kIconTimers + 8, 0.0f);   // the last of the three held too
  put_f32(kObj + so::kIconTimers + 12, 0.0f);  // past the object: no icon
  step();
  EXPECT_EQ(state(), 6u);
  EXPECT_EQ(RS32(kObj + so::kMovieFrame), 39);
  EXPECT_EQ(cues(), (std::vector<uint32_t>{stages::kCueStage7Choice, stages::kCueStage7Hit,
                                           stages::kCueStage7NoHit}));
  EXPECT_FLOAT_EQ(RF32(kObj + so::kIconTimers), 0.125f);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kIconTimers + 4), 0.75f);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kIconTimers + 8), 0.125f);
  EXPECT_EQ(R32(kObj + so::kIconTimers + 12), 0u);
  EXPECT_EQ(RF32(kObj + so::kPhaseTimer), 0.0f);
  // A closed round shoots nothing.
  state(3);
  timers(0.0f, 0.0f);
  put_u8(kObj + so::kRoundClosed, 1);
  put_u8(flow::kLoopFrameFlag, 0);
  const size_t shots = fakes[stages::stage7_record_shot].count();
  step();
  EXPECT_EQ(fakes[stages::stage7_record_shot].count(), shots);
  EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
  EXPECT_EQ(state(), 3u);
}

// Goes through the ways out of the cut-scene in turn. After the movie's end, an idle time above 1
// second opens the next cut-scene and a new wait. Past frames x tail + 4 seconds without that, the
// round is lost. With three steps gone it is closed at once.
TEST_F(Stage7UpdateTest, CutSceneStatesAndTheirWaysOut) {
  const uint32_t cut = kObj + so::kMedia1;
  put_u32(kObj + so::kCurrentMedia, cut);
  put_u32(cut + md::kCount, 10);
  put_f32(cut + md::kRate, 10.0f);
  put_f32(cut + md::kTail, 0.5f);  // timeout: 10 * 0.5 + 4 = 9
  put_u32(cut + md::kOpen, 1);
  // A closed cut-scene record ends the stage at once.
  state(4);
  put_u32(cut + md::kOpen, 0);
  EXPECT_EQ(step(), 1u);
  EXPECT_EQ(fakes[draw2d::overlay_list_draw].count(), 0u);
  EXPECT_EQ(fakes[stages::stage_setup_object_load].count(), 0u);
  put_u32(cut + md::kOpen, 1);
  // Ended with the players idle: the second cut-scene and a new wait.
  put_u8(kObj + so::kBonusSteps, 1);
  // 1.5 + 0.25 is over the 1 second needed, and the movie at 1.15 is past its ten frames, so both
  // conditions for going on are met.
  put_f32(kObj + so::kIdleTimer, 1.5f);
  timers(0.0f, 0.9f);
  fakes[draw2d::texture_load_alt].returns(0x33);
  // Marks the new record as open, as a real open would; a current record that is not open ends the
  // stage, as the first case showed.
  fakes[sys::build_resource_path].body([](Ctx* t) {
    W32(t->r[4] + md::kOpen, 1);
    t->r[3] = 1;
  });
  rands = {1, 0};
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(state(), 2u);
  const FakeCall& o = fakes[sys::build_resource_path].call(0);
  EXPECT_EQ(o.arg(0), stages::kStage7NameMedia2);
  EXPECT_EQ(o.arg(1), kObj + so::kMedia2);
  EXPECT_EQ(R32(kObj + so::kCurrentMedia), kObj + so::kMedia2);
  // The old cut-scene texture goes back before its field takes the new handle, which is then
  // attached to the new movie.
  EXPECT_EQ(fakes[draw2d::texture_release].call(0).arg(0), 0x3u);
  EXPECT_EQ(R32(kObj + so::kCutsceneTexture), 0x33u);
  EXPECT_EQ(RS32(kObj + so::kCutsceneFrame), 0);
  const FakeCall& a = fakes[sys::texture_attach_movie_checked].calls().back();
  EXPECT_EQ(a.arg(0), 0x33u);
  EXPECT_EQ(a.arg(2), 0u);
  // Ended with the idle timer just at the growth time: no prompts, not idle enough to go on.
  put_u32(kObj + so::kCurrentMedia, cut);
  state(4);
  // 0.75 + 0.25 is exactly 1, and going on needs more than that.
  put_f32(kObj + so::kIdleTimer, 0.75f);
  timers(0.0f, 0.9f);
  rands = {2, 0};  // a wait, were one (wrongly) started: pick 2 is not among the last two
  step();
  EXPECT_EQ(state(), 4u);
  EXPECT_EQ(R32(kObj + so::kCurrentMedia), cut);
  for (const Quad& q : quads) EXPECT_FALSE(q.sx == 640 && q.w == 320) << "a prompt";
  // Too long without leaving: the round is lost.
  put_u32(kObj + so::kCurrentMedia, cut);
  state(4);
  // A negative idle time rules out the idle way, and 8.9 + 0.25 is past the limit of 9.
  put_f32(kObj + so::kIdleTimer, -5.0f);
  timers(0.0f, 8.9f);
  step();
  EXPECT_EQ(state(), 5u);
  EXPECT_EQ(cues().back(), stages::kCueStage7Early);
  // The third early shot: the round is closed at once.
  state(4);
  put_u8(kObj + so::kBonusSteps, 3);
  timers(0.0f, 0.0f);
  step();
  EXPECT_EQ(state(), 5u);
  for (const Quad& q : quads) EXPECT_FALSE(q.sx == 640 && q.w == 320) << "no prompts once closed";
  EXPECT_EQ(cues().back(), stages::kCueStage7Closed);
  // State 5 runs out into the closed shooting state.
  timers(5.75f, 0.0f);
  step();
  EXPECT_EQ(state(), 3u);
  EXPECT_EQ(R8(kObj + so::kRoundClosed), 1u);
  // The closed shooting state begins with one step on both timers, not with 0.
  EXPECT_EQ(RF32(kObj + so::kPhaseTimer), 0.25f);
  EXPECT_EQ(RF32(kObj + so::kMovieTimer), 0.25f);
}

// The frame is the movie time after the step times 10, cut to a whole number. 0.375 gives frame 6,
// which is not drawn yet, and 0.5 gives frame 7, the first one shown. The box depends on how many
// bonus steps are lost, while the source is the record's full 64 x 32.
TEST_F(Stage7UpdateTest, CutSceneBoxByStepsOnlyPastItsFirstFrames) {
  const uint32_t cut = kObj + so::kMedia1;
  put_u32(kObj + so::kCurrentMedia, cut);
  put_u32(cut + md::kOpen, 1);
  put_u32(cut + md::kCount, 100);
  put_f32(cut + md::kRate, 10.0f);
  put_u16(cut + md::kWidth, 64);
  put_u16(cut + md::kHeight, 32);
  struct Case {
    uint8_t steps;
    float movie;
    std::vector<int32_t> box;  // empty: not drawn
  };
  const Case cases[] = {{1, 0.25f, {}},
                        {1, 0.375f, {}},  // frame 6 is still one of the first
                        {1, 0.5f, {250, 166, 143, 271}},
                        {2, 0.5f, {260, 185, 128, 256}},
                        {0, 0.5f, {240, 315, 189, 160}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.steps));
    state(5);
    timers(0.0f, k.movie);
    put_u8(kObj + so::kBonusSteps, k.steps);
    step();
    std::vector<Quad> cs;
    for (const Quad& q : quads)
      if (q.tex == 0x3) cs.push_back(q);
    if (k.box.empty()) {
      EXPECT_TRUE(cs.empty());
      continue;
    }
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0],
              (Quad{k.box[0], k.box[1], k.box[2], k.box[3], 0x3, 0, 0, 64, 32, 255, 0, 0.0f}));
    EXPECT_EQ(quads[0].tex, 0xAu) << "the cut-scene backdrop";
  }
}

// State 6 shades the screen until 2 seconds, then asks for the results display and returns 1. The
// caller may step again after that and gets 1 once more.
TEST_F(Stage7UpdateTest, NoHitAndResultsFinishTheStage) {
  state(6);
  timers(1.5f, 0.0f);
  EXPECT_EQ(step(), 0u);
  ASSERT_EQ(fakes[draw2d::screen_quad_add].count(), 1u);
  const FakeCall& shade = fakes[draw2d::screen_quad_add].call(0);
  EXPECT_EQ((std::tuple{shade.arg(0), shade.arg(1), shade.farg(2), shade.farg(3)}),
            (std::tuple{0x80u << 24, 0x80u << 24, 640.0, 480.0}))
      << "half-dark over the whole screen";
  EXPECT_EQ(step(), 1u);
  ASSERT_EQ(fakes[stages::stage_setup_object_load].count(), 1u);
  const FakeCall& load = fakes[stages::stage_setup_object_load].call(0);
  EXPECT_EQ((std::tuple{load.arg(0), load.arg(1), load.arg(2)}), (std::tuple{0u, 0u, 1u}));
  EXPECT_EQ(step(), 1u) << "the finish is reported again";
  state(8);
  timers(3.0f, 0.0f);
  put_u8(kObj + so::kResultIndex, 2);
  // The faked panel moves the phase timer to 4 as its only effect. The root has to judge the end
  // from the value the panel leaves, so the check must stay after the drawing.
  fakes[stages::stage7_draw_results].body(
      [](Ctx*) { WF32(R32(stages::kStage7Object) + so::kPhaseTimer, 4.0f); });
  EXPECT_EQ(step(0.5f), 1u);
  EXPECT_FLOAT_EQ(float(fakes[stages::stage7_draw_results].call(0).farg(0)), 0.5f);
  // The chosen movie keeps playing behind the panel: region 2 uses record 8, whose width was set
  // to 200 + 8.
  EXPECT_EQ(quads[1].w, 208) << "the result movie of region 2";
}

// A hit in the window replaces the choice and restarts the movie. With the step added, the window
// ends at 0.5 for region 1 and at 2.0 for region 0, and the end itself is outside. Shots are still
// passed to the recorder after the window, so they can score without changing the movie.
TEST_F(Stage7UpdateTest, ResultMovieTakesALateChoiceOnlyInItsWindowThenScores) {
  struct Case {
    const char* name;
    uint8_t index;
    float phase;
    bool restarts;
  };
  const Case cases[] = {
      {"early in the movie", 1, 0.0f, true},        {"the window's end", 1, 0.25f, false},
      {"after the window", 1, 0.5f, false},         {"region 0 has a longer window", 0, 1.5f, true},
      {"region 0's window's end", 0, 1.75f, false}, {"region 0's window ends too", 0, 2.0f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    state(7);
    timers(k.phase, 1.0f);
    put_u8(kObj + so::kResultIndex, k.index);
    fakes[stages::stage7_record_shot].returns(2);
    const size_t n = fakes[stages::stage7_record_shot].count();
    step();
    // Region 0 plays record 6 and region 1 record 7. The call must get the record that was playing
    // when the shot was fired, even if the hit then selects another.
    EXPECT_EQ(fakes[stages::stage7_record_shot].call(n).arg(0), rec(k.index == 0 ? 6 : 7));
    EXPECT_EQ(R8(kObj + so::kResultIndex), k.restarts ? 2u : k.index);
    EXPECT_EQ(RF32(kObj + so::kMovieTimer), k.restarts ? 0.0f : 1.25f);
    EXPECT_EQ(state(), 7u);
  }
  fakes[stages::stage7_record_shot].returns(uint32_t(-1));
  std::vector<std::string> order;
  fakes[stages::stage7_snap_shots].body([&order](Ctx*) { order.push_back("snap"); });
  fakes[stages::stage7_score_shots].body([&order](Ctx*) { order.push_back("score"); });
  put_u8(kObj + so::kResultIndex, 5);  // any other code plays record 7
  // 3.9 + 0.25 is past the last frame, so this step ends the movie and leads to the results.
  timers(3.0f, 3.9f);
  step();
  EXPECT_EQ(state(), 8u);
  // Snapping has to come first, because the scoring reads the points it has moved. In the other
  // order weak shots would be paid for where they landed.
  EXPECT_EQ(order, (std::vector<std::string>{"snap", "score"}));
  EXPECT_EQ(RF32(kObj + so::kPhaseTimer), 0.0f);
}
}  // namespace

/*
 * Tests the stage 2 board game by laying out guest memory word by word, running a stages:: routine
 * on it, and checking the words left behind and the calls made to faked neighbours. Where a
 * routine's callee is faked, its own work is absent, so a carve test sees the mask before any
 * sweep. The Stage2Test fixtures publish a hand-made object at kObj through the global
 * kStage2Object; the create and destroy tests zero that word first, so that stage2_create
 * allocates one. Many fakes are built inside a loop pass, which lets a table-driven test count
 * calls from zero for its row. The last test runs the real stage routines in sequence, from create
 * through spawn, slide, shot and results to the payment on destroy.
 */
#include "game/stages/stage2.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"
#include "tests/support/log_capture.h"

namespace {
using namespace stage_test;
namespace so = stages::stage2_object;
namespace bd = stages::stage2_board;
namespace ly = stages::stage2_layout;

constexpr uint32_t kObj = 0x80600000;  // a stage object laid out by the tests
// Brush cells sit here one byte each, packed at the brush's own width. Board masks differ: their
// rows are a fixed kMaskSide apart whatever width is in use.
constexpr uint32_t kBrushAt = 0x80700000;

// Slots 0 to 12 are the stage's boards and lie back to back in the object. Passing 13 gives the
// address just past them, which several tests fill with a plausible board, so that a routine with
// a wrong slot limit would find something to act on.
uint32_t board(uint32_t s) { return kObj + so::kBoards + s * bd::kSize; }
// Layouts are a global table outside the object, indexed by the same slot number as the boards, so
// they stay readable when kStage2Object is zeroed.
uint32_t layout(uint32_t s) { return stages::kStage2Layouts + s * ly::kSize; }
// The row stride is the full mask side, 256, not the board's mask width: cell (6, 1) is 256 + 6
// bytes into the mask. Cells beyond the width in use can therefore be addressed too, and the
// clipping and edge tests rely on that. Both coordinates must be zero or more, since they are cast
// to unsigned.
uint32_t cell(uint32_t b, int32_t u, int32_t v) {
  return b + bd::kMask + uint32_t(v) * bd::kMaskSide + uint32_t(u);
}

// Masks as text, one string per row: '.' is 0, a digit is that cell value.
void put_mask(uint32_t mask, const std::vector<std::string>& rows) {
  // Just the cells the text covers are written. A pattern smaller than the one before it leaves
  // the older cells standing around it, so a test that reuses a board with another shape has to
  // clear it first.
  for (size_t v = 0; v < rows.size(); ++v)
    for (size_t u = 0; u < rows[v].size(); ++u)
      put_u8(mask + uint32_t(v) * bd::kMaskSide + uint32_t(u),
             rows[v][u] == '.' ? 0 : uint8_t(rows[v][u] - '0'));
}
// Reads back a w by h window in the notation of put_mask, where values 0 to 9 survive the round
// trip. The address need not be the start of a mask: the clipping test passes the address of cell
// (254, 254) to look at the far corner alone.
std::vector<std::string> get_mask(uint32_t mask, size_t w, size_t h) {
  std::vector<std::string> out(h, std::string(w, '.'));
  for (size_t v = 0; v < h; ++v)
    for (size_t u = 0; u < w; ++u) {
      const uint8_t b = R8(mask + uint32_t(v) * bd::kMaskSide + uint32_t(u));
      out[v][u] = b == 0 ? '.' : char('0' + b);
    }
  return out;
}
// Swaps columns and rows so that one table of sweep cases serves both directions. The input needs
// at least one row, and the rows must be equally long, because the result's height is taken from
// the first.
std::vector<std::string> transpose(const std::vector<std::string>& rows) {
  std::vector<std::string> out(rows[0].size(), std::string(rows.size(), '.'));
  for (size_t v = 0; v < rows.size(); ++v)
    for (size_t u = 0; u < rows[v].size(); ++u) out[u][v] = rows[v][u];
  return out;
}

// Base fixture with one hand-made stage object and the constants that carving and drawing read.
// Tests count on guest words not written here being zero: the slot 13 check further down expects
// board 0's timer to be 0.0 without having set it, and the real shot test uses layout 0 with its
// direction left at 0.
class Stage2Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The routines find their object through this word. Tests of the missing-object case store 0
    // here and leave the object's memory as it was, so a routine that went on regardless would
    // change something visible.
    put_u32(stages::kStage2Object, kObj);
    put_f32(stages::kImgS2DebrisZ, -10.0f);
    put_f32(stages::kImgS2DebrisDepth, 2.0f);
    // These two go to the cone spawn as its two float arguments, A first. They differ so that
    // swapping them would fail the carve test.
    put_f32(stages::kImgS2DebrisA, 1.25f);
    put_f32(stages::kImgS2DebrisB, 0.75f);
    put_f32(stages::kImgS2Zero, 0.0f);
    put_f32(stages::kImgS2StageTime, 90.0f);
  }
  // Board s: kind, an 8 x 8 mask fully solid (value 7), on screen at (100, 50) 16 x 16.
  void board_set(uint32_t s, int32_t kind) {
    const uint32_t b = board(s);
    put_u32(b + bd::kKind, uint32_t(kind));
    put_mask(b + bd::kMask, std::vector<std::string>(8, "77777777"));
    put_u32(b + bd::kMaskWidth, 8);
    put_u32(b + bd::kMaskHeight, 8);
    // A 16-pixel board over an 8-cell mask gives a scale of exactly 2 on both axes. Mask cell (4,
    // 3) is therefore at screen (108, 56), and a screen offset is halved to find its cell.
    put_words(b + bd::kScreenX, {100, 50, 16, 16});
    put_f32(layout(s) + ly::kSizeFactor, 1.5f);
    // The rectangle (-100, -100) to (-90, -90) lies off the board, so the exclusion swallows no
    // shot unless a test moves it over the board.
    put_words(layout(s) + ly::kExcludeLeft,
              {uint32_t(-100), uint32_t(-100), uint32_t(-90), uint32_t(-90)});
  }
  void brush_set(const std::vector<std::string>& rows) {
    // The brush belongs to the object, not to a board, so one call serves whichever slot is carved
    // next. Rows must be equally long, as the first one gives both the width and the packing of
    // the bytes.
    put_u32(kObj + so::kBrush, kBrushAt);
    put_u32(kObj + so::kBrushWidth, uint32_t(rows[0].size()));
    put_u32(kObj + so::kBrushHeight, uint32_t(rows.size()));
    for (size_t v = 0; v < rows.size(); ++v)
      for (size_t u = 0; u < rows[v].size(); ++u)
        put_u8(kBrushAt + uint32_t(v * rows[0].size() + u), rows[v][u] == '.' ? 0 : 1);
    // A solid row runs on past the brush's height: a carve that reads it cuts a row too many.
    for (size_t u = 0; u < rows[0].size(); ++u)
      put_u8(kBrushAt + uint32_t(rows.size() * rows[0].size() + u), 1);
  }
};

// ---- Mask sweep ----

TEST_F(Stage2Test, SweepDropsCellsCutOffFromTheMiddleBand) {
  // Width 8: the band is columns 3-5, pass 0 walks columns 2..0, pass 1 columns 6..7.
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
  };
  // In the expected masks a 1 is a cell that was found cut off from its inward neighbour but kept
  // through a link in another row; like 7 it is non-zero and so still solid. In "cut off on the
  // left", column 1 is empty in both rows, so column 0 has no link and both its cells become 0.
  // The row with columns 2 and 6 set shows that cells next to the band stay even where the band
  // itself is empty beside them.
  const Case cases[] = {
      {"a whole board stays as it is", {"77777777", "77777777"}, {"77777777", "77777777"}},
      {"gaps inside the band cut nothing",
       {"777.7777", "7777.777", "77777777"},
       {"777.7777", "7777.777", "77777777"}},
      {"cells cut off on the left go", {"7.777777", "7.777777"}, {"..777777", "..777777"}},
      {"cells cut off on the right go", {"777777.7", "777777.7"}, {"777777..", "777777.."}},
      {"a cut cell linked through a later row stays",
       {"77777777", "7.777777", "77777777"},
       {"17777777", "1.777777", "17777777"}},
      // The first cell of a run is not looked at: a linked cell whose only linked neighbour
      // run starts with it goes with the cut cell below it.
      {"a run whose link is only its first cell goes",
       {"77777777", "7.777777"},
       {".7777777", "..777777"}},
      {"cells beside the band hang on it", {"..7...7.", "...7.7.."}, {"..7...7.", "...7.7.."}},
      // The last cell of a line, cut off alone, is a run of its own and goes.
      {"a cut cell at the end of a line goes",
       {"77777777", ".7777777", "7.777777"},
       {".7777777", ".7777777", "..777777"}},
  };
  for (const Case& k : cases) {
    // Direction 0 works along columns and direction 3 along rows. The second pass transposes both
    // masks, so the two directions must agree cell for cell.
    for (uint8_t dir : {0, 3}) {
      SCOPED_TRACE(std::string(k.name) + (dir ? " (rows)" : " (columns)"));
      const uint32_t m = board(0) + bd::kMask;
      // The cases have between two and three rows, and the transposed ones are as narrow as two
      // columns, so the 8 by 8 area is emptied before each pattern. Otherwise leftovers from the
      // previous row of the table would lie around the new one.
      put_mask(m, std::vector<std::string>(8, std::string(8, '.')));
      const auto before = dir ? transpose(k.before) : k.before;
      const auto after = dir ? transpose(k.after) : k.after;
      put_mask(m, before);
      // Width and height come from the text after any transposing: a two-row case is swept as 8 by
      // 2 for columns and as 2 by 8 for rows.
      stages::stage2_mask_sweep(&c, m, dir, int32_t(before[0].size()), int32_t(before.size()));
      EXPECT_EQ(get_mask(m, before[0].size(), before.size()), after);
    }
  }
}

TEST_F(Stage2Test, SweepWithoutMaskOrBeyondTheMaskSideStaysInside) {
  stages::stage2_mask_sweep(&c, 0, 0, 8, 8);  // nothing to do, nothing touched
  // A height larger than the mask side is held to it: the words after the mask stay.
  const uint32_t b = board(1);
  // Column 1 is empty in these rows, leaving column 0 cut off. The test can thus tell a sweep that
  // was held to the mask side from one that refused the height and did nothing.
  put_mask(b + bd::kMask, std::vector<std::string>(4, "7.777777"));
  put_u32(b + bd::kMaskWidth, 0xA5A5A5A5u);
  // Height 300 is 44 rows more than the mask's 256. Swept without a limit, it would run 44 x 256 =
  // 11264 bytes past the mask, through the width word that was just set to a marker value.
  stages::stage2_mask_sweep(&c, b + bd::kMask, 0, 8, 300);
  EXPECT_EQ(R32(b + bd::kMaskWidth), 0xA5A5A5A5u);
  EXPECT_EQ(get_mask(b + bd::kMask, 8, 1)[0], "..777777");
}

// ---- Carving ----

TEST_F(Stage2Test, CarveCutsTheBrushCountsTheHoleAndTints) {
  // 8 and 9 are the two sides of the good and bad border. The other checks are the same for both
  // groups; the sign of the result and the tint depend on the kind.
  for (int32_t kind : {2, 8, 9, 12}) {  // kinds up to 8 are good ones
    SCOPED_TRACE(kind);
    board_set(3, kind);
    brush_set({"777", "777", "777"});
    // A 3 x 3 brush at (4, 4) covers cells 3 to 5 both ways, and the draws are used row by row.
    // Traced: (3, 3) gets 0 and throws kind 29, (4, 3) gets 0x400 and throws kind 30, (5, 3) and
    // (3, 4) throw nothing, nor does (4, 4), where 0x401 has a low bit set. (5, 4) and (3, 5) get
    // 0 and throw kind 29, and the last two are stopped by 0x200 and 0x300.
    std::vector<int32_t> draws = {0, 0x400, 0x41, 0x100, 0x401, 0, 0, 0x200, 0x300};
    size_t next = 0;
    // vector::at throws once the list runs out, so a tenth draw fails the test here, while the
    // count check below catches too few.
    Fake rnd(crt::rand, [&](Ctx* t) { t->r[3] = uint32_t(draws.at(next++)); });
    std::vector<std::vector<float>> at;
    // r5 points at three floats in guest memory. They are copied during the call because the
    // routine could fill the same buffer again for the next piece.
    Fake cone(effects::particle_spawn_cone_default, [&at](Ctx* t) {
      at.push_back({RF32(t->r[5]), RF32(t->r[5] + 4), RF32(t->r[5] + 8)});
    });
    // With the sweep replaced, the mask checked below shows the brush's cut alone, and the sweep's
    // arguments can be checked separately.
    Fake sweep(stages::stage2_mask_sweep);
    // A non-zero direction makes the second sweep argument below proof that the layout's value is
    // passed on and not a default.
    put_u8(layout(3) + ly::kDirection, 1);
    const int32_t r = stages::stage2_board_carve(&c, board(3), layout(3), 4, 4);
    // The result is the number of empty cells in the mask's used area, positive for good kinds and
    // negated for bad ones. The board was solid before the cut, so here it equals the nine cells
    // the brush removed.
    EXPECT_EQ(r, kind < 9 ? 9 : -9);
    EXPECT_EQ(next, 9u) << "one draw per empty cell";
    ASSERT_EQ(sweep.count(), 1u);
    EXPECT_EQ(sweep.call(0).arg(0), board(3) + bd::kMask);
    EXPECT_EQ(sweep.call(0).arg(1), 1u);
    EXPECT_EQ(sweep.call(0).arg(2), 8u);
    EXPECT_EQ(sweep.call(0).arg(3), 8u);
    // The brush is centred by halving its size as an integer: 4 - 3 / 2 = 3 is the first column
    // and row cut, 5 the last.
    EXPECT_EQ(get_mask(board(3) + bd::kMask, 8, 8),
              (std::vector<std::string>{"77777777", "77777777", "77777777", "777...77", "777...77",
                                        "777...77", "77777777", "77777777"}));
    // Draws with no low bits and neither 0x100 nor 0x200 throw debris: kind 30 when 0x400 is
    // set.
    ASSERT_EQ(cone.count(), 4u);
    const uint32_t kinds[] = {29, 30, 29, 29};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(cone.call(i).arg(0), kinds[i]);
      EXPECT_EQ(cone.call(i).arg(1), 1u);
      EXPECT_EQ(cone.call(i).arg(3), stages::kStage2DebrisAxis);
      EXPECT_EQ(cone.call(i).arg(4), 1u);
      EXPECT_FLOAT_EQ(float(cone.call(i).farg(0)), 1.25f);
      EXPECT_FLOAT_EQ(float(cone.call(i).farg(1)), 0.75f);
    }
    // Screen scale 16 / 8 = 2 on both axes; z = -10 - 2 x 1.5.
    EXPECT_EQ(at[0], (std::vector<float>{106.0f, 56.0f, -13.0f}));
    EXPECT_EQ(at[1], (std::vector<float>{108.0f, 56.0f, -13.0f}));
    EXPECT_EQ(at[2], (std::vector<float>{110.0f, 58.0f, -13.0f}));  // (5, 4)
    // Good and bad boards differ in the first two tint bytes, which trade 255 and 128. The whole
    // word is compared as bytes in memory order.
    const std::vector<uint8_t> good = {255, 128, 200, 128}, bad = {128, 255, 200, 128};
    EXPECT_EQ(get_bytes(board(3) + bd::kTint, 4), kind < 9 ? good : bad);
  }
}

// Debris starts at (sx + single(col x f), sy + single(row x f)), f = single(screen width / mask
// width), at depth z - single(depth x size): on a mask 7 wide shown 24 wide the cell (5, 5) is
// at (0x42EA4924, 0x42864924), and a depth of 2.1 at size 1.1 puts it at 0xC144F5C2; each an ulp
// away with its product kept in double.
TEST_F(Stage2Test, CarveDebrisPlacesRoundToSingle) {
  board_set(3, 2);
  // 24 / 7 is about 3.42857, so the offset for column or row 5 is about 17.14286. A scale with no
  // exact binary form is what makes the rounding steps show, unlike the scale of 2 used by the
  // other carve tests.
  put_u32(board(3) + bd::kMaskWidth, 7);
  put_u32(board(3) + bd::kMaskHeight, 7);
  put_words(board(3) + bd::kScreenX, {100, 50, 24, 24});
  put_f32(stages::kImgS2DebrisDepth, 2.1f);
  put_f32(layout(3) + ly::kSizeFactor, 1.1f);
  brush_set({"777", "777", "777"});
  // A draw of 0 throws debris for each carved cell. All nine positions are therefore recorded, and
  // the last one, index 8, belongs to cell (5, 5).
  Fake rnd(crt::rand, [](Ctx* t) { t->r[3] = 0; });
  std::vector<std::vector<uint32_t>> at;
  Fake cone(effects::particle_spawn_cone_default, [&at](Ctx* t) {
    at.push_back({R32(t->r[5]), R32(t->r[5] + 4), R32(t->r[5] + 8)});
  });
  Fake sweep(stages::stage2_mask_sweep);
  stages::stage2_board_carve(&c, board(3), layout(3), 4, 4);
  ASSERT_EQ(at.size(), 9u);
  // Raw words are compared because the outcomes to be told apart are one ulp away from each other,
  // and EXPECT_FLOAT_EQ accepts a difference of up to four.
  EXPECT_EQ(at[8], (std::vector<uint32_t>{0x42EA4924u, 0x42864924u, 0xC144F5C2u}));
}

TEST_F(Stage2Test, CarveClipsTheBrushAtTheMaskSides) {
  board_set(0, 1);
  // The brush has gaps at its centre and at its lower right corner. At aim (0, 0) its cells shift
  // by -1, so gap (1, 1) falls on mask cell (0, 0) and gap (2, 2) on (1, 1), while solid cells
  // fall on (1, 0) and (0, 1). Both cuts and gaps are then visible in the corner.
  brush_set({"777", "7.7", "77."});
  // 0x41 has low bits set, so no debris is thrown and the particle spawn needs no fake here.
  Fake rnd(crt::rand, [](Ctx* t) { t->r[3] = 0x41; });
  Fake sweep(stages::stage2_mask_sweep);
  // At (0, 0) only brush cells (1..2, 1..2) land, on mask cells (0..1, 0..1).
  stages::stage2_board_carve(&c, board(0), layout(0), 0, 0);
  EXPECT_EQ(get_mask(board(0) + bd::kMask, 3, 3), (std::vector<std::string>{"7.7", ".77", "777"}));
  // Past the counted 8 x 8 area cells are carved but not counted.
  put_u8(cell(board(0), 254, 254), 5);
  // The four cells in the far corner are set to 5, a value that board_set does not use, so what
  // survives there can be recognised.
  put_u8(cell(board(0), 255, 254), 5);
  put_u8(cell(board(0), 254, 255), 5);
  put_u8(cell(board(0), 255, 255), 5);
  // At (255, 255) the brush starts at (254, 254). Its solid cells clear (254, 254), (255, 254) and
  // (254, 255), its centre gap leaves (255, 255) at 5, and its third column and row fall off the
  // mask. The answer stays 2, the holes that the first carve left inside the 8 x 8 area.
  EXPECT_EQ(stages::stage2_board_carve(&c, board(0), layout(0), 255, 255), 2);
  EXPECT_EQ(get_mask(cell(board(0), 254, 254), 2, 2), (std::vector<std::string>{"..", ".5"}));
  // The width word is checked because a write that ran off the mask could land in the words after
  // it.
  EXPECT_EQ(R32(board(0) + bd::kMaskWidth), 8u);
  // A brush whose corner lies past the mask carves nothing and answers 0.
  brush_set({"7", "7", "7", "7", "7"});
  // The brush is now 1 wide and 5 high, so halving shifts it by 0 and 2. Aim (256, 100) starts at
  // column 256 and aim (3, 258) at row 256, each the first one outside the mask.
  EXPECT_EQ(stages::stage2_board_carve(&c, board(0), layout(0), 256, 100), 0);
  EXPECT_EQ(stages::stage2_board_carve(&c, board(0), layout(0), 3, 258), 0);
  // Two sweeps came from the two carves that reached the mask. The calls that start past it return
  // before sweeping, and answer 0 although the board does have holes.
  EXPECT_EQ(sweep.count(), 2u);
}

// A brush mask that did not load (or was refused) carves nothing: the shot counts the holes
// there are, none here, so it is no hit.
TEST_F(Stage2Test, CarveWithoutABrushCarvesNothing) {
  board_set(4, 2);
  brush_set({"777", "777", "777"});
  // The width and height stay at 3 with the pointer at 0, so it is the pointer that has to stop
  // the carve.
  put_u32(kObj + so::kBrush, 0);
  Fake rnd(crt::rand);
  Fake sweep(stages::stage2_mask_sweep);
  EXPECT_EQ(stages::stage2_board_carve(&c, board(4), layout(4), 4, 4), 0);
  EXPECT_EQ(get_mask(board(4) + bd::kMask, 8, 8), std::vector<std::string>(8, "77777777"));
  // The sweep and the count still run without a brush, unlike the refusals in the next test, where
  // the sweep is not called at all.
  EXPECT_EQ(sweep.count(), 1u);
}

TEST_F(Stage2Test, CarveRefusesWithoutBoardKindOrObject) {
  // Kinds run from 0 to 19, and 20 marks a slot that holds no board. The mask is filled all the
  // same, so a carve that ignored the kind would leave a hole.
  board_set(2, 20);
  brush_set({"7"});
  Fake sweep(stages::stage2_mask_sweep);
  EXPECT_EQ(stages::stage2_board_carve(&c, board(2), layout(2), 4, 4), 0);
  EXPECT_EQ(stages::stage2_board_carve(&c, 0, layout(2), 4, 4), 0);
  // The kind is made valid again before the object is taken away; otherwise the kind check could
  // give the 0 and hide a missing object check.
  put_u32(board(2) + bd::kKind, 1);
  put_u32(stages::kStage2Object, 0);
  EXPECT_EQ(stages::stage2_board_carve(&c, board(2), layout(2), 4, 4), 0);
  EXPECT_EQ(sweep.count(), 0u);
  EXPECT_EQ(R8(cell(board(2), 4, 4)), 7u);
}

// ---- Hit test ----

TEST_F(Stage2Test, HitTestFindsTheMaskCellUnderThePoint) {
  board_set(5, 4);
  // The rectangle covers x 110 to 112 and y 55 to 58 with both ends included: (112, 58) is refused
  // and (113, 58) is a hit.
  put_words(layout(5) + ly::kExcludeLeft, {110, 55, 112, 58});
  // With the scale of 2, cell (6, 1) lies under screen x 112 to 113 and y 52 to 53. The "empty
  // cell" row aims there.
  put_u8(cell(board(5), 6, 1), 0);
  // Set cells just past the mask's last column and row, where a point on the board's right or
  // bottom edge would scale to, and a board laid out past the last slot.
  put_u8(cell(board(5), 8, 5), 7);
  put_u8(cell(board(5), 2, 8), 7);
  // Slot 13 gets a complete, solid board with the point (105, 55) on it, so the miss expected
  // below must come from the slot limit.
  board_set(13, 4);
  // 42 is not a count that an 8 x 8 hole test would suggest by accident; seeing it returned shows
  // that the hit test passes the carve's answer on unchanged.
  Fake carve(stages::stage2_board_carve, [](Ctx* t) { t->r[3] = 42; });
  struct Case {
    const char* name;
    uint32_t slot;
    int32_t x, y;
    int32_t result, u, v;
  };
  // Points are taken relative to the board's corner, halved and cut to whole numbers: (109, 65)
  // gives 4.5 and 7.5 and so cell (4, 7), and (113, 58) gives (6, 4). The left and top edges
  // belong to the board, while 100 + 16 = 116 and 50 + 16 = 66 are already outside.
  const Case cases[] = {
      {"top-left corner", 5, 100, 50, 42, 0, 0},
      {"inside, halved to the mask", 5, 109, 65, 42, 4, 7},
      {"right edge misses", 5, 116, 60, 0, 0, 0},
      {"bottom edge misses", 5, 105, 66, 0, 0, 0},
      {"left of the board", 5, 99, 60, 0, 0, 0},
      {"exclusion corner", 5, 110, 55, 0, 0, 0},
      {"exclusion far corner", 5, 112, 58, 0, 0, 0},
      {"next to the exclusion", 5, 113, 58, 42, 6, 4},
      {"empty cell", 5, 113, 53, 0, 0, 0},
      {"slot 13", 13, 105, 55, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const size_t before = carve.count();
    EXPECT_EQ(stages::stage2_board_hit_test(&c, uint8_t(k.slot), k.x, k.y), k.result);
    // A miss must not reach the carve at all. Its arguments are therefore looked at just for rows
    // that expect a hit.
    ASSERT_EQ(carve.count(), before + (k.result != 0 ? 1 : 0));
    if (k.result == 0) continue;
    const FakeCall& call = carve.calls().back();
    EXPECT_EQ(call.arg(0), board(5));
    EXPECT_EQ(call.arg(1), layout(5));
    EXPECT_EQ(int32_t(call.arg(2)), k.u);
    EXPECT_EQ(int32_t(call.arg(3)), k.v);
  }
  // The mask's scale is rounded before the product, and the product before its truncation.
  // 41 x single(256 / 82) is just under 128: the point falls in cell 127 (41 x 256 / 82 is 128
  // exactly). 25 x single(256 / 50) is a hair under 128 and rounds up to it in single.
  struct Scaled {
    int32_t side, d, cell;
  };
  for (const Scaled k : {Scaled{82, 41, 127}, Scaled{50, 25, 128}}) {
    SCOPED_TRACE(k.side);
    put_u32(board(5) + bd::kMaskWidth, 256);
    put_u32(board(5) + bd::kMaskHeight, 256);
    put_words(board(5) + bd::kScreenW, {uint32_t(k.side), uint32_t(k.side)});
    // Of the four cells around (127, 127) just the expected one on the diagonal is made solid.
    // Rounding to the other cell would find it empty and answer 0 instead of 42.
    for (int32_t v = 127; v <= 128; ++v)
      for (int32_t u = 127; u <= 128; ++u) put_u8(cell(board(5), u, v), u == k.cell && v == k.cell);
    EXPECT_EQ(stages::stage2_board_hit_test(&c, 5, 100 + k.d, 50 + k.d), 42);
    EXPECT_EQ(int32_t(carve.calls().back().arg(2)), k.cell);
    EXPECT_EQ(int32_t(carve.calls().back().arg(3)), k.cell);
  }
  // The 8-cell mask over 16 pixels is put back for the remaining checks. They aim at (105, 55),
  // which scales to cell (2, 2), still solid from board_set.
  put_u32(board(5) + bd::kMaskWidth, 8);
  put_u32(board(5) + bd::kMaskHeight, 8);
  put_words(board(5) + bd::kScreenW, {16, 16});
  // The slot's low byte counts; no board in the slot or no object: no hit.
  EXPECT_EQ(stages::stage2_board_hit_test(&c, uint8_t(0x105), 105, 55), 42);
  // Kind 20 empties the slot while mask and screen rectangle stay valid. Kind 4 is then restored,
  // so the final 0 is owed to the missing object.
  put_u32(board(5) + bd::kKind, 20);
  EXPECT_EQ(stages::stage2_board_hit_test(&c, 5, 105, 55), 0);
  put_u32(board(5) + bd::kKind, 4);
  put_u32(stages::kStage2Object, 0);
  EXPECT_EQ(stages::stage2_board_hit_test(&c, 5, 105, 55), 0);
}

TEST_F(Stage2Test, ShotsCarveAndSweepARealBoard) {
  // The whole chain: a hit on a board whose right part hangs on one row; carving that row
  // drops the part beyond the hole.
  board_set(0, 3);
  // With a single solid row there is no other way round a hole, so cutting column 6 must also take
  // column 7. The layout's direction is still 0, which makes the sweep work along columns.
  put_mask(board(0) + bd::kMask, {"........", "........", "77777777", "........", "........",
                                  "........", "........", "........"});
  brush_set({"7"});
  Fake rnd(crt::rand, [](Ctx* t) { t->r[3] = 0x41; });
  // Cell (6, 2) is at screen (112..113, 54..55).
  EXPECT_EQ(stages::stage2_board_hit_test(&c, 0, 113, 55), 64 - 6);
  EXPECT_EQ(get_mask(board(0) + bd::kMask, 8, 3)[2], "777777..");
  EXPECT_EQ(stages::stage2_board_hit_test(&c, 0, 113, 55), 0) << "the cell is empty now";
}

// ---- Board state machine and drawing ----

TEST_F(Stage2Test, BoardStepsThroughItsPhasesWithCues) {
  // The fold amount p is a share of this full value, and the settling and unsettling phases each
  // last kImgS2Settle, here half a second.
  put_f32(stages::kImgS2Full, 1.0f);
  put_f32(stages::kImgS2Settle, 0.5f);
  // The layout's first four words are the start point (100, 400) and the end point (300, 200). The
  // axes move in opposite directions, so mixing them up shows in the positions.
  put_words(layout(2), {100, 400, 300, 200});
  struct Case {
    const char* name;
    int32_t state;
    float timer, dt;
    int32_t state_after;
    uint32_t cue;  // 0: none
    float timer_after;
    bool drawn;
    int32_t x, y;
    float p;
  };
  // The states are 1 waiting, 2 sliding in, 3 settling, 4 staying, 5 unsettling and 6 leaving,
  // then back to 0, free. Positions go along a straight line: 1.0 of a 2-second slide is halfway,
  // so x = 100 + 200 x 0.5 = 200 and y = 400 - 200 x 0.5 = 300. Settling at 0.25 of 0.5 seconds
  // gives p = 0.5. A phase that ends sets the timer to 0 and drops the overshoot: 1.875 + 0.25
  // passes 2.0 by 0.125, and that is not carried over.
  const Case cases[] = {
      {"free slot only counts", 0, 0.5f, 0.25f, 0, 0, 0.75f, false, 0, 0, 0},
      {"state 7 only counts", 7, 0.5f, 0.25f, 7, 0, 0.75f, false, 0, 0, 0},
      {"waiting", 1, 0.5f, 0.25f, 1, 0, 0.75f, true, 100, 400, 0.25f},
      {"waiting ends", 1, 0.875f, 0.25f, 2, stages::kCueBoardMove, 0, true, 100, 400, 0.25f},
      {"sliding in halfway", 2, 0.75f, 0.25f, 2, 0, 1.0f, true, 200, 300, 0},
      // 200 x 0.7f rounds up to 140 in single (a hair under it unrounded).
      {"sliding in, the step rounded", 2, 1.15f, 0.25f, 2, 0, 1.4f, true, 240, 260, 0},
      {"sliding in ends at the end point", 2, 1.875f, 0.25f, 3, stages::kCueBoardLand, 0, true, 300,
       200, 0},
      {"settling", 3, 0.125f, 0.125f, 3, 0, 0.25f, true, 300, 200, 0.5f},
      {"settling ends without a cue", 3, 0.375f, 0.25f, 4, 0, 0, true, 300, 200, 1.0f},
      {"staying", 4, 1.0f, 0.25f, 4, 0, 1.25f, true, 300, 200, 1.0f},
      {"staying ends", 4, 2.875f, 0.25f, 5, stages::kCueBoardLeave, 0, true, 300, 200, 1.0f},
      {"unsettling", 5, 0.125f, 0.125f, 5, 0, 0.25f, true, 300, 200, 0.5f},
      {"unsettling ends", 5, 0.375f, 0.25f, 6, stages::kCueBoardMove, 0, true, 300, 200, 0},
      {"leaving halfway", 6, 1.75f, 0.25f, 6, 0, 2.0f, true, 200, 300, 0},
      {"leaving ends at the start point", 6, 3.875f, 0.25f, 0, 0, 0, true, 100, 400, 0},
      // Each phase ends on the frame its time is reached exactly.
      {"waiting ends on its time", 1, 0.75f, 0.25f, 2, stages::kCueBoardMove, 0, true, 100, 400,
       0.25f},
      {"sliding in ends on its time", 2, 1.75f, 0.25f, 3, stages::kCueBoardLand, 0, true, 300, 200,
       0},
      {"settling ends on its time", 3, 0.25f, 0.25f, 4, 0, 0, true, 300, 200, 1.0f},
      {"staying ends on its time", 4, 2.75f, 0.25f, 5, stages::kCueBoardLeave, 0, true, 300, 200,
       1.0f},
      {"unsettling ends on its time", 5, 0.25f, 0.25f, 6, stages::kCueBoardMove, 0, true, 300, 200,
       0},
      {"leaving ends on its time", 6, 3.75f, 0.25f, 0, 0, 0, true, 100, 400, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t b = board(2);
    put_u32(b + bd::kState, uint32_t(k.state));
    put_f32(b + bd::kTimer, k.timer);
    // The four words from kWaitTime on are the wait, slide, stay and leave times. They are all
    // different, so a phase that used its neighbour's time would end in the wrong row.
    put_floats(b + bd::kWaitTime, {1.0f, 2.0f, 3.0f, 4.0f});
    // The board remembers the voice of its last cue. A new cue must stop voice 0x31 first and then
    // store 0x32, the answer of the faked play call.
    put_u32(b + bd::kVoice, 0x31);
    put_u32(b + bd::kKind, 3);
    put_u16(kObj + so::kEscapes, 5);
    Fake draw(stages::stage2_board_draw), stop(sound::sound_stop);
    Fake play(sound::sound_play_cue, [](Ctx* t) { t->r[3] = 0x32; });
    stages::stage2_board_update(&c, 2, k.dt);
    EXPECT_EQ(RS32(b + bd::kState), k.state_after);
    EXPECT_FLOAT_EQ(RF32(b + bd::kTimer), k.timer_after);
    ASSERT_EQ(play.count(), k.cue ? 1u : 0u);
    EXPECT_EQ(stop.count(), play.count());
    if (k.cue) {
      EXPECT_EQ(stop.call(0).arg(0), 0x31u);
      EXPECT_EQ(play.call(0).arg(0), stages::kStage2Bank);
      EXPECT_EQ(play.call(0).arg(1), k.cue);
      EXPECT_EQ(R32(b + bd::kVoice), 0x32u);
    }
    // The escape count moves from 5 to 6 just when state 6 reaches 0. The board is kind 3 and not
    // destroyed, so it counts as a good board that got away.
    EXPECT_EQ(R16(kObj + so::kEscapes), k.state == 6 && k.state_after == 0 ? 6u : 5u);
    ASSERT_EQ(draw.count(), k.drawn ? 1u : 0u);
    if (!k.drawn) continue;
    EXPECT_EQ(draw.call(0).arg(0), b);
    EXPECT_EQ(draw.call(0).arg(1), layout(2));
    EXPECT_EQ(int32_t(draw.call(0).arg(2)), k.x);
    EXPECT_EQ(int32_t(draw.call(0).arg(3)), k.y);
    EXPECT_FLOAT_EQ(float(draw.call(0).farg(0)), k.p);
  }
  // A board laid out past the last slot is not stepped.
  put_u32(board(13) + bd::kState, 1);
  // The timer is not zero, so that a step would change it, and state 1 is one that draws.
  put_f32(board(13) + bd::kTimer, 0.5f);
  Fake draw(stages::stage2_board_draw);
  stages::stage2_board_update(&c, 13, 0.25f);
  EXPECT_EQ(RF32(board(13) + bd::kTimer), 0.5f);
  EXPECT_EQ(draw.count(), 0u);
}

TEST_F(Stage2Test, OnlyIntactGoodBoardsCountAsEscapedAndBadSlotsDoNothing) {
  put_f32(stages::kImgS2Full, 1.0f);
  Fake draw(stages::stage2_board_draw), stop(sound::sound_stop), play(sound::sound_play_cue);
  struct Case {
    uint8_t destroyed;
    int32_t kind;
    uint16_t escapes;
  };
  // A board counts as escaped when it is a good kind, 0 to 8, and was not hit. Kind 8 appears with
  // and without the destroyed flag, and kind 9 is the first bad kind.
  for (const Case& k : {Case{0, 8, 1}, Case{1, 8, 0}, Case{0, 9, 0}, Case{0, 0, 1}}) {
    SCOPED_TRACE(k.kind);
    const uint32_t b = board(12);
    put_u32(b + bd::kState, 6);
    // From 0.0, the step of 2.0 passes the leave time of 1.0 at once, so each row ends its leaving
    // phase in a single update.
    put_f32(b + bd::kTimer, 0.0f);
    put_f32(b + bd::kLeaveTime, 1.0f);
    put_u8(b + bd::kDestroyed, k.destroyed);
    put_u32(b + bd::kKind, uint32_t(k.kind));
    put_u16(kObj + so::kEscapes, 0);
    stages::stage2_board_update(&c, 12, 2.0f);
    EXPECT_EQ(RS32(b + bd::kState), 0);
    EXPECT_EQ(R16(kObj + so::kEscapes), k.escapes);
  }
  // The draw fake has been counting through the loop, so the checks that follow compare against
  // this number and not against zero.
  const size_t drawn = draw.count();
  // Board 0 is made waiting so that a slot of 13 that wrapped round, or an update that ran without
  // an object, would move its timer.
  put_u32(board(0) + bd::kState, 1);
  stages::stage2_board_update(&c, 13, 0.5f);
  EXPECT_FLOAT_EQ(RF32(board(0) + bd::kTimer), 0.0f);
  put_u32(stages::kStage2Object, 0);
  stages::stage2_board_update(&c, 0, 0.5f);
  EXPECT_EQ(draw.count(), drawn);
  EXPECT_FLOAT_EQ(RF32(board(0) + bd::kTimer), 0.0f);
}

TEST_F(Stage2Test, DrawPlacesTheFrameAndUnfoldsTheImageByOrientation) {
  put_f32(stages::kImgS2Full, 1.0f);
  put_f32(stages::kImgS2FrameW, 110.0f);
  put_f32(stages::kImgS2FrameH, 60.0f);
  put_f32(stages::kImgS2TurnLeft, 1.5f);
  put_u32(kObj + so::kOverlayTexture, 0x43);
  const uint32_t b = board(4), l = layout(4);
  put_u32(b + bd::kKind, 4);
  put_u32(b + bd::kTexture, 0x41);
  put_u32(b + bd::kMaskWidth, 100);
  put_u32(b + bd::kMaskHeight, 50);
  put_u32(b + bd::kTint, 0x11223344u);
  // The eight texture coordinates are 0.125, 0.25 and so on up to 1.0, all different, which makes
  // a swapped pair visible in the draw call.
  for (uint32_t i = 0; i < 8; ++i) put_f32(b + bd::kTexCoords + 4 * i, 0.125f * float(i + 1));
  // The image's size is the mask size times the kind's scale times the layout's size factor: 100 x
  // 2.0 x 0.5 = 100 wide and 50 x 2.0 x 0.5 = 50 high.
  put_f32(stages::kStage2Kinds + 4 * stages::stage2_kind::kSize + stages::stage2_kind::kScale,
          2.0f);
  put_f32(l + ly::kSizeFactor, 0.5f);  // frame 55 x 30, image 100 x 50
  struct Case {
    uint8_t o;
    float p;
    Quad frame;
    int32_t rect[4];
  };
  // Orientation 0 centres the frame on x and stands it on the point: 300 - 27 = 273 and 200 - 30 =
  // 170. The image unfolds upwards from the frame's top: half of 50 is 25, so it starts at 170 -
  // 25 = 145. Orientation 1 unfolds to the left, with its right edge at 285, and 2 to the right
  // from 315. The row with p = 1.5 shows that p is held to 1, as the width stays 100.
  const Case cases[] = {
      {0, 0.5f, {273, 170, 55, 30, 0x43, 812, 0, 55, 199, 255, 0, 0.0f}, {250, 145, 100, 25}},
      {1, 1.5f, {258, 185, 55, 30, 0x43, 812, 0, 55, 199, 255, 0, 1.5f}, {185, 175, 100, 50}},
      {2, 0.25f, {288, 185, 55, 30, 0x43, 812, 0, 55, 199, 255, 0, 0.75f}, {315, 175, 25, 50}},
      {0, 0.0f, {273, 170, 55, 30, 0x43, 812, 0, 55, 199, 255, 0, 0.0f}, {-1, -1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.o));
    SCOPED_TRACE(k.p);
    put_u8(l + ly::kDirection, k.o);
    std::vector<Quad> quads;
    Fake q(draw2d::quad2d_add_colour, [&quads](Ctx* t) { quads.push_back(quad_of(t)); });
    std::vector<std::vector<float>> images;
    // The image call has thirteen floats: eight in f1 to f8 and five more on the guest stack from
    // r1 + 8. They are the rectangle, the eight texture coordinates and a last value expected to
    // be 0.
    Fake img(draw2d::quad2d_add_c, [&images](Ctx* t) {
      EXPECT_EQ(t->r[3], 0x41u);
      EXPECT_EQ(t->r[4], 0x11223344u);
      EXPECT_EQ(t->r[5], 0u);
      std::vector<float> v;
      for (int i = 1; i <= 8; ++i) v.push_back(float(t->f[i][0]));
      for (uint32_t i = 0; i < 5; ++i) v.push_back(RF32(t->r[1] + 8 + 4 * i));
      images.push_back(v);
    });
    // The screen rectangle is filled with 7s so that a draw that left it alone would be noticed,
    // above all in the row with p = 0, which must write (-1, -1, 0, 0). The hit test reads this
    // rectangle, and a board that is folded away must not offer an old one.
    put_words(b + bd::kScreenX, {7, 7, 7, 7});
    stages::stage2_board_draw(&c, b, l, 300, 200, k.p);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], k.frame);
    EXPECT_EQ(RS32(b + bd::kScreenX), k.rect[0]);
    EXPECT_EQ(RS32(b + bd::kScreenY), k.rect[1]);
    EXPECT_EQ(RS32(b + bd::kScreenW), k.rect[2]);
    EXPECT_EQ(RS32(b + bd::kScreenH), k.rect[3]);
    if (k.p <= 0.0f) {
      EXPECT_TRUE(images.empty());
      continue;
    }
    ASSERT_EQ(images.size(), 1u);
    std::vector<float> want = {float(k.rect[0]), float(k.rect[1]), float(k.rect[2]),
                               float(k.rect[3])};
    for (int i = 1; i <= 8; ++i) want.push_back(0.125f * float(i));
    want.push_back(0.0f);
    EXPECT_EQ(images[0], want);
  }
  // Without a board or without a layout, neither image nor frame is to be drawn. The fresh fake
  // counts from zero for these two calls.
  Fake q(draw2d::quad2d_add_colour);
  stages::stage2_board_draw(&c, 0, l, 1, 1, 1.0f);
  stages::stage2_board_draw(&c, b, 0, 1, 1, 1.0f);
  EXPECT_EQ(q.count(), 0u);
}

// The frame's and the image's sizes are single products truncated: with a size of 0.7 a frame
// 10 x 20 is 7 x 14 and a mask 10 x 20 unfolds to 7 x 14, and an unfolding of 0.64285713 takes 9
// of 14, where each double product gives one less.
TEST_F(Stage2Test, DrawSizesAreSingleProducts) {
  put_f32(stages::kImgS2Full, 1.0f);
  put_f32(stages::kImgS2FrameW, 10.0f);
  put_f32(stages::kImgS2FrameH, 20.0f);
  const uint32_t b = board(4), l = layout(4);
  put_u32(b + bd::kKind, 4);
  put_f32(stages::kStage2Kinds + 4 * stages::stage2_kind::kSize + stages::stage2_kind::kScale,
          1.0f);
  put_f32(l + ly::kSizeFactor, 0.7f);
  put_u32(b + bd::kMaskHeight, 20);
  struct Case {
    uint8_t o;
    int32_t mask_w;
    std::vector<int32_t> frame, rect;
  };
  // Orientation 0: the frame is at 300 - 3 = 297 and 200 - 14 = 186, and 9 rows of image end on
  // its top, 186 - 9 = 177. Orientation 2: the frame's centre is moved right by half its height,
  // 7, so it starts at 304 and the image at 307. There the mask is 20 wide, to make the unfolded
  // side 14 pixels long again.
  const Case cases[] = {
      {0, 10, {297, 186, 7, 14}, {297, 177, 7, 9}},   // 9 of the image's 14 high
      {2, 20, {304, 193, 7, 14}, {307, 193, 9, 14}},  // 9 of its 14 wide
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.o));
    put_u8(l + ly::kDirection, k.o);
    put_u32(b + bd::kMaskWidth, uint32_t(k.mask_w));
    std::vector<Quad> quads;
    Fake q(draw2d::quad2d_add_colour, [&quads](Ctx* t) { quads.push_back(quad_of(t)); });
    Fake img(draw2d::quad2d_add_c);
    stages::stage2_board_draw(&c, b, l, 300, 200, 0.64285713f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ((std::vector<int32_t>{quads[0].x, quads[0].y, quads[0].w, quads[0].h}), k.frame);
    EXPECT_EQ((std::vector<int32_t>{RS32(b + bd::kScreenX), RS32(b + bd::kScreenY),
                                    RS32(b + bd::kScreenW), RS32(b + bd::kScreenH)}),
              k.rect);
  }
}

// ---- Kind choice, board start and spawner ----

TEST_F(Stage2Test, PickKindDrawsAmongTheKindsTheSlotAndFilterAdmit) {
  // Both ends are included, so range(0, 8) stands for the nine good kinds.
  auto range = [](int32_t a, int32_t b) {
    std::vector<int32_t> v;
    for (int32_t k = a; k <= b; ++k) v.push_back(k);
    return v;
  };
  struct Case {
    uint8_t orientation;
    int8_t filter;
    std::vector<int32_t> kinds;
  };
  // Filter 0 admits good kinds, 1 bad ones and -1 both. Orientations 1 and 2 admit a smaller set,
  // whose order also counts: the draw indexes the list of admitted kinds in rising order.
  const Case cases[] = {
      {0, 0, range(0, 8)},          {0, 1, range(9, 19)},
      {0, -1, range(0, 19)},        {1, 0, {0, 1, 2, 3, 4, 8}},
      {2, 1, {10, 11, 13, 14, 15}}, {1, -1, {0, 1, 2, 3, 4, 8, 10, 11, 13, 14, 15}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.orientation) * 10 + k.filter);
    put_u8(layout(7) + ly::kDirection, k.orientation);
    // The draw's low 15 bits pick list[r mod count]; walking r over the list gives it back.
    std::vector<int32_t> got;
    for (uint32_t r = 0; r < k.kinds.size(); ++r) {
      // 0x18000 sets two bits above the low 15. If they were not masked off, the index would
      // shift: 0x18000 mod 9 is 6, so the nine good kinds would come out starting with the
      // seventh.
      Fake rnd(crt::rand, [r](Ctx* t) { t->r[3] = 0x18000u + r; });
      got.push_back(stages::stage2_board_pick_kind(&c, 7, k.filter));
      EXPECT_EQ(rnd.count(), 1u);
    }
    EXPECT_EQ(got, k.kinds);
    // A draw one larger than the number of kinds must come round to index 1, which tells a modulo
    // from a clamp to the last entry.
    Fake rnd(crt::rand, [&k](Ctx* t) { t->r[3] = uint32_t(k.kinds.size()) + 1; });
    EXPECT_EQ(stages::stage2_board_pick_kind(&c, 7, k.filter), k.kinds[1]) << "wraps";
  }
  Fake rnd(crt::rand);
  // Slot 13 answers 20, the value for no kind, and it does so without using up a random number.
  EXPECT_EQ(stages::stage2_board_pick_kind(&c, 13, -1), 20);
  EXPECT_EQ(rnd.count(), 0u);
}

// Adds what starting a board needs: a textured, free set of slots, a clock with time left and a
// small image from which a mask can be built.
class Stage2StartTest : public Stage2Test {
 protected:
  static constexpr uint32_t kImage = 0x80710000;
  void SetUp() override {
    Stage2Test::SetUp();
    put_f32(stages::kImgS2Margin, 0.5f);
    put_f32(kObj + so::kStageTimer, 10.0f);
    put_u32(kObj + so::kFileAData, kImage);
    // The image is read with the texture's width as its row length, so pixel (x, y) starts at byte
    // (y x 8 + x) x 4. The alpha looked at is the byte at offset 3; for pixel (3, 2) that is byte
    // 79.
    put_u32(kObj + so::kBoardTextureWidth, 8);
    put_u32(kObj + so::kBoardTextureHeight, 4);
    // Kind 3's area: x 2, y 1, 3 x 2 pixels; its four words then follow on.
    put_words(kind(3) + stages::stage2_kind::kWords, {2, 1, 3, 2});
    // A board without a texture cannot be started, so the thirteen slots are given one; a test of
    // that refusal overwrites its own slot.
    for (uint32_t s = 0; s < 13; ++s) put_u32(board(s) + bd::kTexture, 0x41);
    // Opaque pixels (alpha 255) at (2, 1), (4, 1) and (3, 2); (2, 2) nearly opaque; the ones
    // at (1, 1), (5, 2) and (3, 3) lie just outside the area.
    for (auto [x, y, a] : {std::tuple{2, 1, 255},
                           {4, 1, 255},
                           {3, 2, 255},
                           {2, 2, 254},
                           {1, 1, 255},
                           {5, 2, 255},
                           {3, 3, 255}})
      put_u8(kImage + uint32_t((y * 8 + x) * 4 + 3), uint8_t(a));
  }
  // Entries of the kind table are 28 bytes apart.
  static uint32_t kind(int32_t k) { return stages::kStage2Kinds + uint32_t(k) * 28; }
};

TEST_F(Stage2StartTest, StartFillsTheBoardAndBuildsItsMaskFromTheImage) {
  const uint32_t b = board(6);
  // Old cells and a set destroyed flag stand in for a board that used the slot before. Starting
  // must wipe both, or the new board would come up with foreign cells and count as already hit.
  put_mask(b + bd::kMask, std::vector<std::string>(4, "99999"));
  put_u8(cell(b, 200, 200), 9);
  put_u8(b + bd::kDestroyed, 1);
  EXPECT_EQ(stages::stage2_board_start(&c, 6, 3, 1.0f, 2.0f, 3.0f, 4.0f), 1u);
  EXPECT_EQ(RS32(b + bd::kKind), 3);
  EXPECT_EQ(RS32(b + bd::kState), 1);
  EXPECT_EQ(R8(b + bd::kDestroyed), 0u);
  EXPECT_FLOAT_EQ(RF32(b + bd::kTimer), 0.0f);
  EXPECT_FLOAT_EQ(RF32(b + bd::kWaitTime), 1.0f);
  EXPECT_FLOAT_EQ(RF32(b + bd::kSlideTime), 2.0f);
  EXPECT_FLOAT_EQ(RF32(b + bd::kStayTime), 3.0f);
  EXPECT_FLOAT_EQ(RF32(b + bd::kLeaveTime), 4.0f);
  // The first and last of the kind's four area words are checked in the board's own copy.
  EXPECT_EQ(R32(b + bd::kKindWords), 2u);
  EXPECT_EQ(R32(b + bd::kKindWords + 12), 2u);
  EXPECT_EQ(R32(b + bd::kTint), 0xFFFFFFFFu);
  // The area's edges are divided by the texture size: 2 / 8 = 0.25 and (2 + 3) / 8 = 0.625 across,
  // 1 / 4 = 0.25 and (1 + 2) / 4 = 0.75 down. The corners come in the order top left, top right,
  // bottom left, bottom right.
  const float want[8] = {0.25f, 0.25f, 0.625f, 0.25f, 0.25f, 0.75f, 0.625f, 0.75f};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(RF32(b + bd::kTexCoords + 4 * i), want[i]);
  EXPECT_EQ(RS32(b + bd::kMaskWidth), 3);
  EXPECT_EQ(RS32(b + bd::kMaskHeight), 2);
  // Mask cell (0, 0) is image pixel (2, 1). Pixels (4, 1) and (3, 2) become cells (2, 0) and (1,
  // 1), while (2, 2) with alpha 254 stays empty: a cell is solid at 255 and not just below it.
  EXPECT_EQ(get_mask(b + bd::kMask, 5, 3), (std::vector<std::string>{"1.1..", ".1...", "....."}));
  EXPECT_EQ(R8(cell(b, 200, 200)), 0u) << "cells outside the area are cleared";
}

TEST_F(Stage2StartTest, WithoutTheBoardImageTheMaskStaysClear) {
  const uint32_t b = board(6);
  put_mask(b + bd::kMask, std::vector<std::string>(4, "99999"));
  put_u32(kObj + so::kFileAData, 0);
  // The board still starts and takes its size from the kind. With no solid cell in the mask, shots
  // at it find nothing to hit.
  EXPECT_EQ(stages::stage2_board_start(&c, 6, 3, 1.0f, 2.0f, 3.0f, 4.0f), 1u);
  EXPECT_EQ(RS32(b + bd::kMaskWidth), 3);
  EXPECT_EQ(get_mask(b + bd::kMask, 5, 4), std::vector<std::string>(4, "....."));
}

TEST_F(Stage2StartTest, StartRefusesBusyDisabledOrTooLateBoards) {
  struct Case {
    const char* name;
    uint8_t slot;
    int32_t kind;
    float wait;
    int32_t state;
    uint32_t texture;
    uint32_t result;
  };
  // Times 1 + 2 + 3 and the margin 0.5 against a clock of 10 (wait varies).
  const Case cases[] = {
      {"fits", 2, 3, 4.0f, 0, 0x41, 1},      {"fits exactly", 2, 3, 4.5f, 0, 0x41, 1},
      {"too late", 2, 3, 4.75f, 0, 0x41, 0}, {"busy", 2, 3, 1.0f, 4, 0x41, 0},
      {"no texture", 2, 3, 1.0f, 0, 0, 0},   {"kind 20", 2, 20, 1.0f, 0, 0x41, 0},
      {"slot 13", 13, 3, 1.0f, 0, 0x41, 0},
  };
  // The sum must not exceed the clock: 4.5 + 2 + 3 + 0.5 is exactly 10 and fits, 4.75 makes 10.25
  // and does not. The leave time of 4.0 is not part of the sum, or the first row would already be
  // refused.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t b = board(k.slot);  // slot 13: a board laid out past the last one
    put_u32(b + bd::kState, uint32_t(k.state));
    put_u32(b + bd::kTexture, k.texture);
    // Kind 20 is stored beforehand, so a refused start that had already written the new kind would
    // be caught by the check below.
    put_u32(b + bd::kKind, 20);
    EXPECT_EQ(stages::stage2_board_start(&c, k.slot, k.kind, k.wait, 2.0f, 3.0f, 4.0f), k.result);
    EXPECT_EQ(RS32(b + bd::kKind), k.result ? 3 : 20);
    EXPECT_EQ(RS32(b + bd::kState), k.result ? 1 : k.state);
  }
  // The times are summed in their order, wait + slide, + stay, + margin: 0.1, 0.1, 0.7 and a
  // margin of 0.7 sum to 0x3FCCCCCC, which a clock of that fits; any other grouping sums to 1.6f,
  // past it.
  put_u32(board(2) + bd::kState, 0);
  put_u32(board(2) + bd::kTexture, 0x41);
  put_f32(stages::kImgS2Margin, 0.7f);
  put_u32(kObj + so::kStageTimer, 0x3FCCCCCCu);
  EXPECT_EQ(stages::stage2_board_start(&c, 2, 3, 0.1f, 0.1f, 0.7f, 4.0f), 1u);
  put_u32(board(2) + bd::kState, 0);
  put_u32(stages::kStage2Object, 0);
  EXPECT_EQ(stages::stage2_board_start(&c, 2, 3, 1.0f, 1.0f, 1.0f, 1.0f), 0u);
}

// Fixture for the spawner alone: choosing a kind and starting a board are both faked, and what
// remains visible is which slots it tries, with which times, and what it does to the spawn timer.
class Stage2SpawnTest : public Stage2Test {
 protected:
  void SetUp() override {
    Stage2Test::SetUp();
    using namespace stages;
    // Against the stage time of 100 these shares and clocks split the countdown into phases: above
    // 80 single boards, above 50 rounds of three, then the opening once and late rounds down to
    // 10, and the burst as the clock passes 5.
    const std::pair<uint32_t, float> values[] = {
        {kImgS2LateClock, 10},      {kImgS2BurstClock, 5},    {kImgS2StageTime, 100},
        {kImgS2SingleShare, 0.8f},  {kImgS2TierShare, 0.5f},  {kImgS2Pause, 2},
        {kImgS2Margin, 0.5f},       {kImgS2BurstSlide, 1.5f}, {kImgS2BurstStay, 3},
        {kImgS2SingleStay, 4},      {kImgS2TierSlide, 1.25f}, {kImgS2TierStay, 2.5f},
        {kImgS2LateSlide, 0.75f},   {kImgS2LateStay, 1.75f},  {kImgS2LatePause, 3},
        {kImgS2OpeningStep, 0.25f}, {kImgS2Full, 1}};
    for (auto [a, v] : values) put_f32(a, v);
    // Multiples of 5 modulo 13 visit each slot once, in the order 0, 5, 10, 2, 7, 12, 4, 9, 1, 6,
    // 11, 3, 8. That differs from counting up, so the opening can be seen to follow the table.
    for (uint32_t i = 0; i < 13; ++i) put_u8(kStage2SlotOrder + i, uint8_t((i * 5) % 13));
  }
  struct Start {
    uint32_t slot;
    int32_t filter;
    float wait, slide, stay, leave;
    // The floats are compared exactly here, which the chosen values allow because the times in
    // these rows have exact binary forms.
    bool operator==(const Start&) const = default;
  };
  // Runs one step; pick_kind answers 100 + filter, start accepts per `accept`.
  std::vector<Start> step(float timer, float clock, float dt, std::vector<int32_t> draws,
                          std::function<bool(uint32_t)> accept) {
    put_f32(kObj + so::kSpawnTimer, timer);
    put_f32(kObj + so::kStageTimer, clock);
    size_t next = 0;
    // The draws must be given in the order the spawner uses them. One too many throws in at(), and
    // one too few fails the check at the end of the step.
    Fake rnd(crt::rand, [&](Ctx* t) { t->r[3] = uint32_t(draws.at(next++)); });
    std::vector<int32_t> filters;
    Fake pick(stages::stage2_board_pick_kind, [&filters](Ctx* t) {
      // The filter is narrowed to a signed byte, so that -1 is recognised whatever the upper bits
      // of the register hold.
      filters.push_back(int8_t(t->r[4]));
      // The fake answers kind 7 for any filter and records the filter on the side. The start fake
      // checks that 7 arrives and pairs its slot with the filter recorded last, so a kind has to
      // be picked before each start.
      t->r[3] = 7;
    });
    std::vector<Start> starts;
    Fake start(stages::stage2_board_start, [&](Ctx* t) {
      EXPECT_EQ(t->r[4], 7u);
      starts.push_back({t->r[3], filters.back(), float(t->f[1][0]), float(t->f[2][0]),
                        float(t->f[3][0]), float(t->f[4][0])});
      t->r[3] = accept(t->r[3]) ? 1 : 0;
    });
    stages::stage2_boards_spawn_step(&c, dt);
    EXPECT_EQ(next, draws.size()) << "every random draw used";
    return starts;
  }
};

TEST_F(Stage2SpawnTest, TimerCountsDownBeforeAnySpawn) {
  // No draws are listed, so a spawner that touched the random numbers while the timer is still
  // running would fail as well.
  EXPECT_TRUE(step(1.0f, 90.0f, 0.25f, {}, [](uint32_t) { return true; }).empty());
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 0.75f);
  // A step equal to the timer spawns at once.
  EXPECT_EQ(step(0.25f, 90.0f, 0.25f, {27, 1}, [](uint32_t) { return true; }).size(), 1u);
}

TEST_F(Stage2SpawnTest, PhasesFollowTheStageClock) {
  auto all = [](uint32_t) { return true; };
  auto none = [](uint32_t) { return false; };
  // Single boards above 80 % of the stage time: slot 27 mod 13 = 1, filter (1 & 1) - 1 = 0.
  EXPECT_EQ(step(0, 90, 0.1f, {27, 1}, all), (std::vector<Start>{{1, 0, 0, 0.5f, 4, 0.5f}}));
  // A started board sets the timer to the pause of 2 seconds.
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 2.0f);
  // The low 15 bits of 0x8005 are 5, hence slot 5, and an even second draw gives the filter (0 &
  // 1) - 1 = -1. As the start is refused, the timer stays at 0 and the next frame may try again.
  EXPECT_EQ(step(0, 90, 0.1f, {0x8005, 0}, none), (std::vector<Start>{{5, -1, 0, 0.5f, 4, 0.5f}}));
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 0.0f);
  // Two tiers above half: three random slots, filters 0, -1, 0.
  EXPECT_EQ(step(0, 60, 0.1f, {1, 2, 3}, [](uint32_t s) { return s == 2; }),
            (std::vector<Start>{{1, 0, 0, 1.25f, 2.5f, 1.25f},
                                {2, -1, 0, 1.25f, 2.5f, 1.25f},
                                {3, 0, 0, 1.25f, 2.5f, 1.25f}}));
  // One accepted board out of three is enough for the pause; it does not grow with the number, as
  // it does in the late rounds.
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 2.0f);
  step(0, 60, 0.1f, {1, 2, 3}, none);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 0.0f);
  // Below half, once: the opening in table order; each started board delays the next one.
  std::vector<int32_t> filters(13, 0);
  // Even slots are accepted, seven in all, and the odd ones are tried and refused. A refused board
  // still gets the current delay but does not add to it.
  const auto opening = step(0, 40, 0.1f, filters, [](uint32_t s) { return s % 2 == 0; });
  ASSERT_EQ(opening.size(), 13u);
  // The expected delay is built up alongside: slot 0 starts at 0, slots 5 and 10 both get 0.25 as
  // 5 was refused, and slot 2 gets 0.5. After seven started boards it is 1.75, which is also what
  // the spawn timer must hold afterwards.
  float d = 0;
  for (uint32_t i = 0; i < 13; ++i) {
    EXPECT_EQ(opening[i], (Start{(i * 5) % 13, -1, d, 1.25f, 1.0f, 1.25f})) << i;
    if (opening[i].slot % 2 == 0) d += 0.25f;
  }
  EXPECT_EQ(R8(kObj + so::kOpeningDone), 1u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), d);
  // After it, late rounds: the pause grows with the boards started.
  EXPECT_EQ(step(0, 40, 0.1f, {4, 5, 6}, [](uint32_t s) { return s != 5; }),
            (std::vector<Start>{{4, 0, 0, 0.75f, 1.75f, 0.75f},
                                {5, -1, 0, 0.75f, 1.75f, 0.75f},
                                {6, 0, 0, 0.75f, 1.75f, 0.75f}}));
  // Two of three boards were started, so the pause is 3 + 2 x 0.75 = 4.5. The filters 0, -1, 0 go
  // by place in the round and not by the draw, since draws of 4, 5 and 6 give the same three as 1,
  // 2 and 3 did above.
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 3.0f + 2 * 0.75f);
  step(0, 40, 0.1f, {4, 5, 6}, none);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 0.0f);
}

// Each phase of the clock starts below its share: at 80 % the tiers (three boards, not one), at
// half the opening (all thirteen, not three) and at the late clock the late rounds (not the wait
// for the burst).
TEST_F(Stage2SpawnTest, EachPhaseStartsBelowItsShareOfTheClock) {
  auto all = [](uint32_t) { return true; };
  EXPECT_EQ(step(0, 80, 0.1f, {1, 2, 3}, all).size(), 3u);
  // This step also sets the flag that the opening is done, which the next one depends on: at clock
  // 10 it is meant to reach the late rounds. The three calls cannot be reordered.
  EXPECT_EQ(step(0, 50, 0.1f, std::vector<int32_t>(13, 0), all).size(), 13u);
  EXPECT_EQ(step(0, 10, 0.1f, {4, 5, 6}, all).size(), 3u);
}

// A late round's pause is pause + single(boards x slide): 3.3 + single(3 x 0.7) is 0x40ACCCCC,
// an ulp below the sum with the product kept in double.
TEST_F(Stage2SpawnTest, ALateRoundsPauseIsASingleSum) {
  put_f32(stages::kImgS2LatePause, 3.3f);
  put_f32(stages::kImgS2LateSlide, 0.7f);
  // Setting the flag by hand skips the opening, so the first step at clock 40 is already a late
  // round.
  put_u8(kObj + so::kOpeningDone, 1);
  EXPECT_EQ(step(0, 40, 0.1f, {4, 5, 6}, [](uint32_t) { return true; }).size(), 3u);
  EXPECT_EQ(R32(kObj + so::kSpawnTimer), 0x40ACCCCCu);
}

TEST_F(Stage2SpawnTest, BurstAtTheClockCrossingOnly) {
  auto all = [](uint32_t) { return true; };
  put_f32(kObj + so::kSpawnTimer, 0);
  // The spawner sees the clock after the frame's time was taken off, and adding the step gives the
  // clock before it. From 4 that is 4.5, already below 5, so the crossing lies in an earlier
  // frame.
  EXPECT_TRUE(step(0, 7, 0.5f, {}, all).empty()) << "late, before the burst clock";
  EXPECT_TRUE(step(0, 4, 0.5f, {}, all).empty()) << "already past it";
  EXPECT_TRUE(step(0, 5, 0.5f, {}, all).empty()) << "on it: passed by the next frame";
  std::vector<int32_t> filters;
  for (int32_t i = 0; i < 13; ++i) filters.push_back(i);
  // 4.5 is below the burst clock and 4.5 + 0.5 = 5 has reached it, so this is the frame that
  // crosses. Together with the clock at exactly 5, which gives nothing, the burst falls into one
  // frame and not two.
  const auto burst = step(0, 4.5f, 0.5f, filters, [](uint32_t s) { return s != 3; });
  // The burst tries the thirteen slots in counting order, and the refusal of slot 3 does not stop
  // the ones after it.
  ASSERT_EQ(burst.size(), 13u);
  for (uint32_t s = 0; s < 13; ++s)
    EXPECT_EQ(burst[s], (Start{s, int32_t(s & 1) - 1, 0, 1.5f, 3, 1.5f}));
  EXPECT_FLOAT_EQ(RF32(kObj + so::kSpawnTimer), 0.0f) << "the timer is left as it was";
}

// ---- Update root and set-up filler ----

class Stage2RootTest : public Stage2Test {
 protected:
  // The root's neighbours are faked here: boards, spawner, hit test, drawing, sound and text. What
  // is left to check is the order of the calls, the clock, the scoring and the end of the stage.
  void SetUp() override {
    Stage2Test::SetUp();
    using namespace stages;
    for (auto [a, v] : std::initializer_list<std::pair<uint32_t, float>>{{kImgS2Full, 1},
                                                                         {kImgS2Spread, 3},
                                                                         {kImgS2EndClock, -2},
                                                                         {kImgS2ClockX, 0.5f},
                                                                         {kImgS2TextY, 0.25f},
                                                                         {kImgS2ClockScale, 2},
                                                                         {kImgS2P0X, 0.125f},
                                                                         {kImgS2P1X, 0.75f},
                                                                         {kImgS2ShadeTopY, 1},
                                                                         {kImgS2ShadeTopH, 2},
                                                                         {kImgS2ShadeLowY, 3}})
      put_f32(a, v);
    // Text positions are shares of the view size, so a share of 0.5 across 640 must come out as
    // 320.
    put_f32(flow::kViewWidth, 640);
    put_f32(flow::kViewHeight, 480);
    put_u32(kObj + so::kOverlayTexture, 0x43);
    put_f32(kObj + so::kStageTimer, 30.0f);
    put_u8(kObj + so::kPlayerInStage, 1);
    fakes.add({stages::stage2_board_update, stages::stage2_boards_spawn_step,
               draw2d::overlay_list_add, draw2d::overlay_list_draw, draw2d::draw2d_flush,
               effects::particle_system_update, effects::stage_effects_draw,
               draw2d::screen_quad_add, stages::stage2_setup_fill, stages::stage2_board_hit_test});
    fakes[sound::sound_play_cue].body([this](Ctx* t) { cues.push_back(t->r[4]); });
    record_draws(fakes, quads, texts);
    // Probe k moves the aim by k pixels right.
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      // The moved point is written through the addresses in r6 and r7. Since x grows by the probe
      // number, the x that a hit test receives tells which probe is being tried.
      put_u32(t->r[6], t->r[3] + t->r[5]);
      put_u32(t->r[7], t->r[4]);
    });
  }
  // Places the aim of player p and pulls the trigger. A trigger of 1 is a shot in this frame,
  // while 2 is used by the tests for one that is held and must not fire.
  void shoot(uint32_t p, int32_t x, int32_t y) {
    const uint32_t aim = video::kPlayerAimRecords + p * video::aim_record::kSize;
    put_u32(aim + video::aim_record::kX, uint32_t(x));
    put_u32(aim + video::aim_record::kY, uint32_t(y));
    put_u32(aim + video::aim_record::kTrigger, 1);
  }
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<uint32_t> cues;
};

TEST_F(Stage2RootTest, WithoutObjectTheStageIsOver) {
  // An answer of 1 means the stage is over and 0 that it goes on. A missing object counts as over,
  // and nothing may be drawn or stepped on the way.
  put_u32(stages::kStage2Object, 0);
  EXPECT_EQ(stages::stage2_update(&c, 0, 0.5f), 1u);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(fakes[stages::stage2_board_update].count(), 0u);
}

TEST_F(Stage2RootTest, OverlayPiecesAndBoardsAreLayeredInOrder) {
  std::vector<std::string> order;
  fakes[draw2d::quad2d_add_colour].body([&order](Ctx* t) {
    const Quad q = quad_of(t);
    // The three checks hold for each overlay piece: it comes from the overlay texture and is drawn
    // at its own size, without scaling.
    EXPECT_EQ(q.tex, 0x43u);
    EXPECT_EQ(q.w, q.sw);
    EXPECT_EQ(q.h, q.sh);
    order.push_back("q" + std::to_string(q.x) + "," + std::to_string(q.y) + "," +
                    std::to_string(q.sx) + "," + std::to_string(q.sy));
  });
  fakes[stages::stage2_board_update].body([&order](Ctx* t) {
    EXPECT_FLOAT_EQ(float(t->f[1][0]), 0.5f);
    order.push_back("b" + std::to_string(t->r[3]));
  });
  fakes[stages::stage2_boards_spawn_step].body([&order](Ctx*) { order.push_back("spawn"); });
  EXPECT_EQ(stages::stage2_update(&c, 0, 0.5f), 0u);
  // Boards are drawn by their update, so the order of the calls is the order of the layers: a
  // board between two pieces lies over the first and under the second. Slots are not in counting
  // order, as 9 comes before 7 and 8. Pieces whose source differs from their place, such as the
  // one at (136, 257) taken from (641, 0), are listed with both. The spawner comes last, so a
  // board it starts is first stepped in the next frame.
  const std::vector<std::string> want = {"q515,0,515,0",
                                         "b0",
                                         "b1",
                                         "b2",
                                         "b3",
                                         "b4",
                                         "b5",
                                         "q140,0,140,0",
                                         "b6",
                                         "b9",
                                         "q161,346,161,346",
                                         "q136,257,641,0",
                                         "q86,0,86,0",
                                         "b7",
                                         "b8",
                                         "q0,0,0,0",
                                         "b10",
                                         "q308,178,641,238",
                                         "b11",
                                         "b12",
                                         "q430,335,430,335",
                                         "q320,388,320,388",
                                         "q303,288,641,103",
                                         "spawn"};
  EXPECT_EQ(order, want);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kStageTimer), 29.5f);
}

TEST_F(Stage2RootTest, ShotsScoreByTheFirstBoardHit) {
  struct Case {
    const char* name;
    uint32_t player;
    uint8_t in0, in1, shared;
    int32_t hit;  // the answer of the board that is hit (board 4 at probe 2)
    int32_t points_before;
    uint32_t slot;  // the scoring slot
    int32_t points_after;
    uint16_t good, bad;
    int32_t carved;
    std::vector<uint32_t> cues;
  };
  using namespace stages;
  // A good hit adds 200 points and its hole to the carved cells: 100 becomes 300, with 37 cells. A
  // bad hit takes 500 and adds no cells: 900 becomes 400, and 499 stops at 0. In shared play the
  // shot of player 1 is booked in slot 0.
  const Case cases[] = {
      {"good hit", 0, 1, 0, 0, 37, 100, 0, 300, 1, 0, 37, {kCueShot, kCueGoodHit}},
      {"bad hit", 1, 1, 1, 0, -12, 900, 1, 400, 0, 1, 0, {kCueShot, kCueBadHit}},
      {"bad hit below 500 leaves 0", 0, 1, 0, 0, -5, 499, 0, 0, 0, 1, 0, {kCueShot, kCueBadHit}},
      {"shared play scores player 1 into slot 0",
       1,
       1,
       0,
       1,
       8,
       0,
       0,
       200,
       1,
       0,
       8,
       {kCueShot, kCueGoodHit}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kObj + so::kPlayerInStage, k.in0);
    put_u8(kObj + so::kPlayerInStage + 1, k.in1);
    put_u8(kObj + so::kSharedPlay, k.shared);
    for (uint32_t q = 0; q < 2; ++q) {
      put_u32(kObj + so::kPlayerPoints + 4 * q, uint32_t(k.points_before));
      put_u16(kObj + so::kPlayerGoodHits + 2 * q, 0);
      put_u16(kObj + so::kPlayerBadHits + 2 * q, 0);
      put_u32(kObj + so::kPlayerCarvedCells + 4 * q, 0);
      // Both triggers start as held, so of the two players just the one that shoot() sets to 1
      // afterwards fires.
      put_u32(video::kPlayerAimRecords + q * video::aim_record::kSize + video::aim_record::kTrigger,
              2);
    }
    put_u8(board(4) + bd::kDestroyed, 0);
    put_u8(kObj + so::kPlayerInStage + 2, 1);  // the byte past the two players' flags
    shoot(2, 200, 100);                        // the aim record past the players' is no player
    shoot(k.player, 200, 100);
    std::vector<std::pair<uint32_t, int32_t>> tried;
    // Board 4 answers at x = 202 and nowhere else, which is the aim of 200 moved by probe 2. The
    // recorded pairs give the order of the search: the slots are run through for one probe before
    // the next probe is tried.
    Fake hit(stages::stage2_board_hit_test, [&](Ctx* t) {
      tried.push_back({t->r[3], int32_t(t->r[4])});
      t->r[3] = t->r[3] == 4 && t->r[4] == 202 ? uint32_t(k.hit) : 0;
    });
    Fake marker(draw2d::overlay_list_add);
    cues.clear();
    stages::stage2_update(&c, 0, 0.0f);
    // Probes 0 and 1 try all fourteen slots, probe 2 stops at board 4.
    ASSERT_EQ(tried.size(), 14u * 2 + 5);
    // The search ends at the first hit, after two full rounds of 14 and the slots 0 to 4 of the
    // third. The root also asks for slot 13, which the hit test itself refuses.
    EXPECT_EQ(tried.back(), (std::pair<uint32_t, int32_t>{4, 202}));
    EXPECT_EQ(tried[13], (std::pair<uint32_t, int32_t>{13, 200}));
    EXPECT_EQ(cues, k.cues);
    ASSERT_EQ(marker.count(), 1u);
    // On a hit the marker goes to the probe's point, 202, and not to the aim at 200. The third
    // argument is the player who shot, even when the points go to the other slot.
    EXPECT_EQ(marker.call(0).arg(0), 202u);
    EXPECT_EQ(marker.call(0).arg(1), 100u);
    EXPECT_EQ(marker.call(0).arg(2), k.player);
    const uint32_t s = k.slot;
    EXPECT_EQ(RS32(kObj + so::kPlayerPoints + 4 * s), k.points_after);
    EXPECT_EQ(R16(kObj + so::kPlayerGoodHits + 2 * s), k.good);
    EXPECT_EQ(R16(kObj + so::kPlayerBadHits + 2 * s), k.bad);
    EXPECT_EQ(RS32(kObj + so::kPlayerCarvedCells + 4 * s), k.carved);
    // The destroyed flag is set by a good hit and not by a bad one.
    EXPECT_EQ(R8(board(4) + bd::kDestroyed), k.hit > 0 ? 1u : 0u);
    EXPECT_EQ(RS32(kObj + so::kPlayerPoints + 4 * (1 - s)), k.points_before) << "other slot";
  }
}

TEST_F(Stage2RootTest, MissesMarkTheAimAndIgnoredShotsDoNothing) {
  shoot(0, 50, 60);
  Fake marker(draw2d::overlay_list_add);
  Fake hit(stages::stage2_board_hit_test);
  hit.returns(0);
  stages::stage2_update(&c, 0, 0.0f);
  // A miss goes through 17 probes with 14 slots each, 238 calls, before it counts as one.
  EXPECT_EQ(hit.count(), 17u * 14);
  EXPECT_EQ(cues, (std::vector<uint32_t>{stages::kCueShot, stages::kCueMissed}));
  ASSERT_EQ(marker.count(), 1u);
  EXPECT_EQ(marker.call(0).arg(0), 50u);
  EXPECT_EQ(marker.call(0).arg(1), 60u);
  // A player not in the stage, a trigger not pulled this frame, or a clock below the reset
  // value: no cue, no marker. A clock at the reset value itself still takes the shot.
  struct Case {
    const char* name;
    uint32_t player, trigger;
    float clock;
    bool shot;
  };
  // Held is trigger 2, and the clock of -0.5 is within the time after the end in which the stage
  // still runs but takes no shots. These cases must give neither cue nor marker, while 0.0 is the
  // last clock at which a shot counts.
  const Case cases[] = {{"player 1 not in the stage", 1, 1, 30, false},
                        {"held", 0, 2, 30, false},
                        {"time is up", 0, 1, -0.5f, false},
                        {"the clock at 0", 0, 1, 0.0f, true}};
  // The marker fake keeps its count from the first shot, so the loop carries the expected total
  // along.
  size_t marks = marker.count();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cues.clear();
    for (uint32_t q = 0; q < 2; ++q)
      put_u32(video::kPlayerAimRecords + q * video::aim_record::kSize + video::aim_record::kTrigger,
              q == k.player ? k.trigger : 0);
    put_f32(kObj + so::kStageTimer, k.clock);
    stages::stage2_update(&c, 0, 0.0f);
    if (k.shot) ++marks;
    const std::vector<uint32_t> shot_cues = {stages::kCueShot, stages::kCueMissed};
    EXPECT_EQ(cues, k.shot ? shot_cues : std::vector<uint32_t>());
    EXPECT_EQ(marker.count(), marks);
  }
}

TEST_F(Stage2RootTest, ClockShowsTextsThenWaitsThenFills) {
  put_u8(kObj + so::kPlayerInStage + 1, 1);
  put_u32(kObj + so::kPlayerPoints, 1234);
  put_u32(kObj + so::kPlayerPoints + 4, 567);
  put_str(stages::kStage2FmtNumber, "%d");
  Fake fill(stages::stage2_setup_fill);
  EXPECT_EQ(stages::stage2_update(&c, 0, 0.75f), 0u);
  ASSERT_EQ(texts.size(), 3u);
  // The print call is faked, so the recorded text is the format string itself. The numbers are
  // checked further down through the fifth argument of the calls.
  EXPECT_EQ(texts[0].text, "%d");
  EXPECT_EQ(texts[0].colour, 0xFFFFFFFFu);
  // Clock: 0.5 x 640 = 320 and 0.25 x 480 = 120. The points stand at 0.125 x 640 = 80 for player 0
  // and 0.75 x 640 = 480 for player 1, each in a colour of its own.
  EXPECT_FLOAT_EQ(texts[0].x, 320.0f);
  EXPECT_FLOAT_EQ(texts[0].y, 120.0f);
  EXPECT_EQ(texts[1].colour, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(texts[1].x, 80.0f);
  EXPECT_EQ(texts[2].colour, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(texts[2].x, 480.0f);
  const Fake& printf_fake = fakes[text::screen_printf];
  // 30 - 0.75 is 29.25, and the fraction is cut off.
  EXPECT_EQ(printf_fake.call(0).arg(4), 29u) << "the clock, truncated";
  EXPECT_EQ(printf_fake.call(1).arg(4), 1234u);
  EXPECT_EQ(printf_fake.call(2).arg(4), 567u);
  const Fake& shade = fakes[draw2d::screen_quad_add];
  ASSERT_EQ(shade.count(), 2u);
  EXPECT_EQ(shade.call(0).arg(0), 0xFF000000u);
  EXPECT_EQ(shade.call(1).arg(0), 0u);
  EXPECT_EQ(shade.call(1).arg(1), 0xFF000000u);
  EXPECT_FLOAT_EQ(float(shade.call(0).farg(1)), 1.0f);
  EXPECT_FLOAT_EQ(float(shade.call(0).farg(2)), 640.0f);
  // No time left: the clock and the points go at 0 itself.
  texts.clear();
  // 0.75 - 0.75 leaves exactly 0, the border between showing the texts and not showing them.
  put_f32(kObj + so::kStageTimer, 0.75f);
  EXPECT_EQ(stages::stage2_update(&c, 0, 0.75f), 0u);
  EXPECT_TRUE(texts.empty());
  // Time up: a silent grace period down to -2, then the filler and the end.
  texts.clear();
  // The clock goes to -0.5, then -1.5, then -2.5. The first two are above the end clock of -2 and
  // answer 0; the third is past it, fills the results once and answers 1.
  put_f32(kObj + so::kStageTimer, 0.5f);
  EXPECT_EQ(stages::stage2_update(&c, 0, 1.0f), 0u);
  EXPECT_EQ(stages::stage2_update(&c, 0, 1.0f), 0u);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(fill.count(), 0u);
  EXPECT_EQ(stages::stage2_update(&c, 0, 1.0f), 1u);
  EXPECT_EQ(fill.count(), 1u);
  EXPECT_TRUE(texts.empty());
}

TEST_F(Stage2Test, SetupFillWritesRowsAndAddsTheBonus) {
  namespace row = stages::stage_setup_row;
  // Each label is given a text made from the low byte of its own address, so the rows show which
  // of the four they were given.
  for (uint32_t a : {stages::kStage2LabelGood, stages::kStage2LabelBad, stages::kStage2LabelBonus,
                     stages::kStage2LabelTotal})
    put_str(a, "L" + std::to_string(a & 0xFF));
  put_u8(kObj + so::kPlayerInStage, 1);
  put_u8(kObj + so::kPlayerInStage + 1, 1);
  put_u16(kObj + so::kPlayerGoodHits, 3);
  put_u16(kObj + so::kPlayerBadHits, 0);
  put_u32(kObj + so::kPlayerPoints, 600);
  put_u16(kObj + so::kPlayerGoodHits + 2, 4);
  put_u16(kObj + so::kPlayerBadHits + 2, 1);
  put_u32(kObj + so::kPlayerPoints + 4, 300);
  // A value left over in row 7, which this stage does not fill, shows whether the whole record is
  // cleared or just the rows about to be written.
  put_u32(stages::kStageSetupRecord + 7 * row::kSize + row::kUnitPoints, 99);
  Fake load(stages::stage_setup_object_load);
  stages::stage2_setup_fill(&c);
  auto r = [](uint32_t i) { return stages::kStageSetupRecord + i * row::kSize; };
  EXPECT_EQ(get_str(r(0)), "L10");
  EXPECT_EQ(get_str(r(1)), "L42");
  EXPECT_EQ(get_str(r(2)), "L59");
  EXPECT_EQ(get_str(r(4)), "L78");
  EXPECT_EQ(get_str(r(3)), "");
  EXPECT_EQ(R32(r(7) + row::kUnitPoints), 0u) << "the record is cleared first";
  // Good hits are worth 200 each, and 3 of them make the 600 in player 0's points column.
  EXPECT_EQ(R32(r(0) + row::kUnitPoints), 200u);
  EXPECT_EQ(R32(r(0) + row::kP0Count), 3u);
  EXPECT_EQ(R32(r(0) + row::kP0Points), 600u);
  EXPECT_EQ(R32(r(0) + row::kP1Count), 4u);
  EXPECT_EQ(R32(r(1) + row::kP1Count), 1u);
  // One bad hit of player 1 is listed as 1 x -500. The row shows the full amount, whereas a shot's
  // deduction from the points stops at 0.
  EXPECT_EQ(RS32(r(1) + row::kP1Points), -500);
  // Player 0 has good hits and no bad ones and receives 10000. Player 1 has one bad hit and gets
  // nothing, however many good ones there are.
  EXPECT_EQ(R32(r(2) + row::kP0Points), 10000u) << "good hits and no bad one";
  EXPECT_EQ(R32(r(2) + row::kP1Points), 0u);
  EXPECT_EQ(R32(r(4) + row::kP0Points), 10600u);
  EXPECT_EQ(R32(r(4) + row::kP1Points), 300u);
  // The bonus is written back to the player's points, 600 + 10000, since destroy pays out that
  // word. Filling the record twice on one object would start from the raised value.
  EXPECT_EQ(RS32(kObj + so::kPlayerPoints), 10600) << "destroy pays the bonus too";
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), 1u);
  EXPECT_EQ(load.call(0).arg(1), 1u);
  EXPECT_EQ(load.call(0).arg(2), 0u);
}

// ---- Create and destroy ----

class Stage2LifeTest : public Stage2Test {
 protected:
  void SetUp() override {
    Stage2Test::SetUp();
    // The base fixture's object is taken away again, because create allocates one just when this
    // word is 0.
    put_u32(stages::kStage2Object, 0);
    fakes.add({sys::wait_idle_frames, sound::sound_play_cue});
    // The two files get different handles, and data, buffer and size are derived from the handle.
    // A pointer that ends up in the wrong word then names the file it came from.
    fakes[sys::file_load_mode].body([](Ctx* t) {
      t->r[3] = t->r[3] == stages::kStage2FileA   ? 0x300u
                : t->r[3] == stages::kStage2FileB ? 0x301u
                                                  : 0u;
    });
    fakes[sys::file_get_data].body([](Ctx* t) { t->r[3] = 0x82000000u + t->r[3]; });
    fakes[sys::file_get_size].body(
        [this](Ctx* t) { t->r[3] = t->r[3] == 0x300 ? image_size : brush_size; });
    fakes[sys::file_scan].body([](Ctx* t) { t->r[3] = 0x83000000u + t->r[3]; });
    fakes[draw2d::texture_load].body([](Ctx* t) {
      t->r[3] = t->r[3] == stages::kStage2NameBoard     ? 0x41u
                : t->r[3] == stages::kStage2NameBrush   ? 0x42u
                : t->r[3] == stages::kStage2NameOverlay ? 0x43u
                                                        : 0u;
    });
    // Height and width add 0x100 and 0x200 to the texture's number, so a swap of the two, or of
    // two textures, gives a recognisable wrong value.
    fakes[draw2d::texture_height].body([](Ctx* t) { t->r[3] = t->r[3] + 0x100; });
    fakes[draw2d::texture_width].body([](Ctx* t) { t->r[3] = t->r[3] + 0x200; });
  }
  // State 1 is a player who takes part; the tests use 0 and 2 for players who do not. The partner
  // flag in player 0's record switches on shared play.
  void players(uint32_t s0, uint32_t s1, uint8_t partner) {
    namespace pr = play::player_record;
    put_u32(play::kPlayerTable + pr::kState, s0);
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, s1);
    put_u8(play::kPlayerTable + pr::kPartnerMode, partner);
  }
  GuestHeap heap{0x80600000u, 32};
  Fakes fakes;
  // The brush texture is 0x142 x 0x242 texels; the kinds have no area (no image is read).
  uint32_t image_size = 16, brush_size = 0x142 * 0x242;
};

TEST_F(Stage2LifeTest, CreateLoadsEverythingAndSharesTheBoardTexture) {
  players(1, 1, 0);
  stages::stage2_create(&c);
  const uint32_t obj = R32(stages::kStage2Object);
  ASSERT_NE(obj, 0u);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, so::kSize);
  EXPECT_EQ(heap.allocs[0].category, 5u);
  EXPECT_EQ(R32(obj + so::kFileAData), 0x82000300u);
  EXPECT_EQ(R32(obj + so::kFileABuffer), 0x83000300u);
  EXPECT_EQ(R32(obj + so::kBrush), 0x82000301u);
  EXPECT_EQ(R32(obj + so::kFileBBuffer), 0x83000301u);
  EXPECT_EQ(R32(obj + so::kBoardTexture), 0x41u);
  EXPECT_EQ(R32(obj + so::kBoardTextureHeight), 0x141u);
  EXPECT_EQ(R32(obj + so::kBoardTextureWidth), 0x241u);
  EXPECT_EQ(R32(obj + so::kBrushTexture), 0x42u);
  EXPECT_EQ(R32(obj + so::kBrushWidth), 0x142u);
  EXPECT_EQ(R32(obj + so::kBrushHeight), 0x242u);
  EXPECT_EQ(R32(obj + so::kOverlayTexture), 0x43u);
  // The thirteen boards share the one board texture by number, so it must be released once and not
  // once for each board.
  for (uint32_t s = 0; s < 13; ++s)
    EXPECT_EQ(R32(obj + so::kBoards + s * bd::kSize + bd::kTexture), 0x41u);
  EXPECT_EQ(R32(obj + so::kBoards + 2 * bd::kSize + bd::kKind), 0u) << "cleared after allocation";
  EXPECT_EQ(R8(obj + so::kSharedPlay), 0u);
  EXPECT_EQ(R8(obj + so::kPlayerInStage), 1u);
  EXPECT_EQ(R8(obj + so::kPlayerInStage + 1), 1u);
  EXPECT_FLOAT_EQ(RF32(obj + so::kStageTimer), 90.0f);
  EXPECT_FLOAT_EQ(RF32(obj + so::kSpawnTimer), 0.0f);
  const Fake& load = fakes[draw2d::texture_load];
  ASSERT_EQ(load.count(), 3u);
  EXPECT_EQ(load.call(0).arg(1), 3u);
  EXPECT_EQ(int32_t(load.call(0).arg(3)), -1);
  EXPECT_EQ(load.call(1).arg(1), 1u);
  EXPECT_EQ(load.call(1).arg(3), 1u);
  const Fake& files = fakes[sys::file_load_mode];
  ASSERT_EQ(files.count(), 2u);
  for (const FakeCall& k : files.calls()) {
    EXPECT_EQ(k.arg(1), stages::kStage2FileText);
    EXPECT_EQ(k.arg(2), 4u);
  }
  const Fake& cue = fakes[sound::sound_play_cue];
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), stages::kStage2Bank);
  EXPECT_EQ(cue.call(0).arg(1), stages::kCueStage2Start);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  // A second create changes nothing but the stage flag.
  put_u8(scenes::kStageRunning, 0);
  // The object word is set, so this call may neither allocate nor load again. The stage flag was
  // cleared just before, to show that it is set even so.
  stages::stage2_create(&c);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(load.count(), 3u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
}

TEST_F(Stage2LifeTest, CreateWithMissingFilesAndTexturesLeavesTheirWordsZero) {
  players(0, 1, 0);
  fakes[sys::file_load_mode].returns(0);
  fakes[draw2d::texture_load].returns(0);
  stages::stage2_create(&c);
  const uint32_t obj = R32(stages::kStage2Object);
  ASSERT_NE(obj, 0u);
  // The texture numbers and sizes are consecutive words, and the loop checks them as one block.
  for (uint32_t at = so::kBoardTexture; at <= so::kBrushHeight; at += 4)
    EXPECT_EQ(R32(obj + at), 0u);
  // A texture that did not load has number 0 and must not be asked for its size.
  EXPECT_EQ(fakes[draw2d::texture_height].count(), 0u);
  EXPECT_EQ(R8(obj + so::kPlayerInStage), 0u);
  EXPECT_EQ(R8(obj + so::kPlayerInStage + 1), 1u);
  // Destroy then frees only the object.
  Fake rel(draw2d::texture_release);
  stages::stage2_destroy(&c);
  // Numbers and buffers of 0 are skipped on destroy, so the object's block is the single thing
  // given back.
  EXPECT_EQ(rel.count(), 0u);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, obj);
}

// The files must hold what the stage reads of them: the brush mask one byte a cell of the brush
// texture, the board image every kind's area at the board texture's width (4 bytes a pixel). A
// missing or short one is logged by name and the stage runs without it; its buffer is freed.
TEST_F(Stage2LifeTest, CreateRefusesAMissingOrShortBrushOrBoardImage) {
  put_str(stages::kStage2FileA, "s2data.bin");
  put_str(stages::kStage2FileB, "s2brush.bin");
  auto kind_words = [](int32_t k) {
    return stages::kStage2Kinds + uint32_t(k) * stages::stage2_kind::kSize +
           stages::stage2_kind::kWords;
  };
  // The image must reach the last pixel of a kind's area. With y 1 and height 3 that is row 3, at
  // x 2 and width 4 up to column 6: (3 x 577 + 6) x 4 = 6948 bytes. The brush needs 322 x 578 =
  // 186116, one byte a cell.
  const uint32_t brush = 0x142 * 0x242, image = ((1 + 3 - 1) * 0x241 + 2 + 4) * 4;
  struct Case {
    const char* what;
    bool image_there, brush_there;
    uint32_t image_size, brush_size;
    int32_t kind_x;
    bool image_kept, brush_kept;
    std::string log;
    int32_t kind = 3;  // the kind whose area is the image's extent
  } cases[] = {
      {"both whole", true, true, image, brush, 2, true, true, ""},
      {"a brush one byte short", true, true, image, brush - 1, 2, true, false,
       "brush mask s2brush.bin of 186115 bytes refused (186116 wanted): shots carve nothing"},
      {"no brush", true, false, image, 0, 2, true, false,
       "brush mask s2brush.bin not loaded: shots carve nothing"},
      {"an image one byte short of kind 3's area", true, true, image - 1, brush, 2, false, true,
       "board image s2data.bin of 6947 bytes refused (6948 wanted): no board can be hit"},
      {"an image one byte short of the last kind's area", true, true, image - 1, brush, 2, false,
       true, "board image s2data.bin of 6947 bytes refused (6948 wanted): no board can be hit",
       stages::kStage2KindCount - 1},
      {"a kind's area before the image", true, true, 1u << 20, brush, -578, false, true,
       "board image s2data.bin of 1048576 bytes refused (-1 wanted): no board can be hit"},
      {"no image", false, true, 0, brush, 2, false, true,
       "board image s2data.bin not loaded: no board can be hit"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Kind 3: x 2 (or one row and a pixel back), y 1, 4 x 3 pixels; the board texture is 0x241
    // texels wide.
    for (int32_t j : {3, stages::kStage2KindCount - 1}) put_words(kind_words(j), {0, 0, 0, 0});
    // The entry past the kind table has an area beyond every image here: it is no kind.
    put_words(kind_words(stages::kStage2KindCount), {0, 100, 4, 3});
    // One kind at a time gets an area, so the size named in the log can come from that kind alone.
    // With x = -578 the area begins at pixel 577 - 578 = -1, before the image; no file size can
    // satisfy that, and the megabyte given here must not help.
    put_words(kind_words(k.kind), {uint32_t(k.kind_x), 1, 4, 3});
    image_size = k.image_size;
    brush_size = k.brush_size;
    fakes[sys::file_load_mode].body([&k](Ctx* t) {
      t->r[3] = t->r[3] == stages::kStage2FileA   ? (k.image_there ? 0x300u : 0u)
                : t->r[3] == stages::kStage2FileB ? (k.brush_there ? 0x301u : 0u)
                                                  : 0u;
    });
    // The object of the previous row is dropped without being destroyed, so that create runs again
    // from the start.
    put_u32(stages::kStage2Object, 0);
    // Earlier rows have already freed buffers, and just the frees after this point belong to the
    // current one.
    const size_t frees = heap.frees.size();
    LogCapture log;
    stages::stage2_create(&c);
    const uint32_t obj = R32(stages::kStage2Object);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(R32(obj + so::kFileAData), k.image_kept ? 0x82000300u : 0u);
    EXPECT_EQ(R32(obj + so::kFileABuffer), k.image_kept ? 0x83000300u : 0u);
    EXPECT_EQ(R32(obj + so::kBrush), k.brush_kept ? 0x82000301u : 0u);
    EXPECT_EQ(R32(obj + so::kFileBBuffer), k.brush_kept ? 0x83000301u : 0u);
    std::vector<uint32_t> freed;
    for (size_t i = frees; i < heap.frees.size(); ++i) {
      // File buffers are given back under category 4, the object under category 5.
      EXPECT_EQ(heap.frees[i].category, 4u);
      freed.push_back(heap.frees[i].addr);
    }
    std::vector<uint32_t> want;
    // A file that was not found has no buffer, so a free is expected just for those that were
    // loaded and then refused.
    if (k.image_there && !k.image_kept) want.push_back(0x83000300u);
    if (k.brush_there && !k.brush_kept) want.push_back(0x83000301u);
    EXPECT_EQ(freed, want) << "a refused file's buffer is given back";
    const std::string text = log.text();
    if (k.log.empty()) {
      EXPECT_EQ(text.find("[stage2]"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("[stage2] " + k.log), std::string::npos) << text;
      // Besides the right text there must be a single line for the stage, so one refused file may
      // not trigger a second message.
      EXPECT_EQ(log.lines("stage2"), 1) << text;
    }
  }
}

TEST_F(Stage2LifeTest, DestroyPaysTheTakingPartPlayersAndFreesEverything) {
  struct Case {
    const char* name;
    uint32_t s0, s1;
    uint8_t partner;
    std::vector<uint32_t> paid;
  };
  // State 2 keeps player 0 out of the payment. In shared play both states are 1 and still player 0
  // alone is paid, since the shots were booked in that slot.
  const Case cases[] = {{"both", 1, 1, 0, {0, 1}},
                        {"player 1 only", 2, 1, 0, {1}},
                        {"shared play: player 0 takes all", 1, 1, 1, {0}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    players(k.s0, k.s1, k.partner);
    stages::stage2_create(&c);
    const uint32_t obj = R32(stages::kStage2Object);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(R8(obj + so::kSharedPlay), k.partner);
    // The two amounts differ, so a payment taken from the other player's word would be noticed.
    put_u32(obj + so::kPlayerPoints, 1200);
    put_u32(obj + so::kPlayerPoints + 4, 3400);
    // The flag byte behind the two players is set so that a loop running one too far would pay a
    // third.
    put_u8(obj + so::kPlayerInStage + 2, 1);  // the byte past the two players' flags
    Fake pay(play::player_add_score);
    std::vector<uint32_t> released;
    Fake rel(draw2d::texture_release, [&released](Ctx* t) { released.push_back(t->r[3]); });
    const size_t frees = heap.frees.size();
    stages::stage2_destroy(&c);
    std::vector<Payment> want;
    for (uint32_t p : k.paid) want.push_back({p, p == 0 ? 1200 : 3400});
    EXPECT_EQ(payments(pay), want);
    EXPECT_EQ(released, (std::vector<uint32_t>{0x43, 0x41, 0x42}));
    // The two file buffers go first and the object last, because the buffers' addresses are stored
    // in the object.
    ASSERT_EQ(heap.frees.size(), frees + 3);
    EXPECT_EQ(heap.frees[frees].addr, 0x83000300u);
    EXPECT_EQ(heap.frees[frees].category, 4u);
    EXPECT_EQ(heap.frees[frees + 1].addr, 0x83000301u);
    EXPECT_EQ(heap.frees[frees + 1].category, 4u);
    EXPECT_EQ(heap.frees[frees + 2].addr, obj);
    EXPECT_EQ(heap.frees[frees + 2].category, 5u);
    // The word must be 0 again, or create would do nothing in the next row of this loop.
    EXPECT_EQ(R32(stages::kStage2Object), 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 0u);
  }
  // Without an object destroy only clears the stage flag.
  put_u8(scenes::kStageRunning, 1);
  Fake pay(play::player_add_score);
  const size_t frees = heap.frees.size();
  stages::stage2_destroy(&c);
  EXPECT_EQ(pay.count(), 0u);
  EXPECT_EQ(heap.frees.size(), frees);
  EXPECT_EQ(R8(scenes::kStageRunning), 0u);
}

TEST_F(Stage2LifeTest, FailedAllocationOnlySetsTheStageFlag) {
  heap.fail = true;
  Fake load(draw2d::texture_load);
  stages::stage2_create(&c);
  EXPECT_EQ(R32(stages::kStage2Object), 0u);
  EXPECT_EQ(load.count(), 0u);
  // The stage flag is set even though no object could be made. The root then answers 1 for the
  // missing object, which ends the stage at once.
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
}
}  // namespace

namespace {
// The whole stage through its real routines: create, boards spawned, slid in and shot, the end
// of the clock, the results and the payment. Only the neighbours of the stage are faked.
class Stage2PlayTest : public GuestTest {
 protected:
  static constexpr uint32_t kImage = 0x80700000, kBrush = 0x80701000;
  void SetUp() override {
    GuestTest::SetUp();
    using namespace stages;
    const std::pair<uint32_t, float> values[] = {
        {kImgS2Zero, 0},        {kImgS2Full, 1},           {kImgS2Settle, 0.5f},
        {kImgS2StageTime, 100}, {kImgS2Margin, 0.5f},      {kImgS2LateClock, 10},
        {kImgS2BurstClock, 5},  {kImgS2SingleShare, 0.8f}, {kImgS2TierShare, 0.5f},
        {kImgS2Pause, 2},       {kImgS2SingleStay, 4},     {kImgS2TierSlide, 1},
        {kImgS2TierStay, 2},    {kImgS2LateSlide, 1},      {kImgS2LateStay, 2},
        {kImgS2LatePause, 1},   {kImgS2OpeningStep, 0.5f}, {kImgS2BurstSlide, 1},
        {kImgS2BurstStay, 1},   {kImgS2FrameW, 4},         {kImgS2FrameH, 10},
        {kImgS2EndClock, -2},   {kImgS2Spread, 1},         {kImgS2DebrisZ, 0},
        {kImgS2DebrisDepth, 0}};
    for (auto [a, v] : values) put_f32(a, v);
    // The twenty kinds share one 16 x 16 area at scale 1, so sizes and positions do not depend on
    // which kind is drawn.
    for (int32_t k = 0; k < 20; ++k) {
      const uint32_t kind = kStage2Kinds + uint32_t(k) * stage2_kind::kSize;
      put_words(kind + stage2_kind::kWords, {0, 0, 16, 16});
      put_f32(kind + stage2_kind::kScale, 1.0f);
    }
    for (uint32_t s = 0; s < 13; ++s) {
      // Each slot slides straight up from (320, 600) to (320, 240). The sideways position is
      // constant, so the aim used later needs no adjusting.
      const uint32_t l = kStage2Layouts + s * stage2_layout::kSize;
      put_words(l, {320, 600, 320, 240});
      put_f32(l + stage2_layout::kSizeFactor, 1.0f);
      put_words(l + stage2_layout::kExcludeLeft,
                {uint32_t(-50), uint32_t(-50), uint32_t(-40), uint32_t(-40)});
    }
    // Alpha 255 throughout gives boards that are solid from edge to edge; the 3 x 3 brush is solid
    // as well.
    for (uint32_t i = 0; i < 16 * 16; ++i) put_u8(kImage + 4 * i + 3, 255);
    for (uint32_t i = 0; i < 9; ++i) put_u8(kBrush + i, 1);
    namespace pr = play::player_record;
    // Player 0 alone takes part, so the test ends in a single payment.
    put_u32(play::kPlayerTable + pr::kState, 1);
    fakes.add({sys::wait_idle_frames, sound::sound_play_cue, sound::sound_stop,
               draw2d::quad2d_add_colour, draw2d::quad2d_add_c, draw2d::overlay_list_add,
               draw2d::overlay_list_draw, draw2d::draw2d_flush, effects::particle_system_update,
               effects::stage_effects_draw, draw2d::screen_quad_add, text::screen_printf,
               effects::particle_spawn_cone_default, crt::rand, draw2d::texture_release,
               play::player_add_score, video::point_offset_by_direction});
    fakes[stages::stage_setup_object_load].returns(1);
    fakes[sys::file_load_mode].body([](Ctx* t) { t->r[3] = t->r[3] == kStage2FileA ? 1u : 2u; });
    fakes[sys::file_get_data].body([](Ctx* t) { t->r[3] = t->r[3] == 1 ? kImage : kBrush; });
    // The image: 16 x 16 pixels of 4 bytes, as the kinds' areas read it; the brush: 3 x 3 cells.
    fakes[sys::file_get_size].body([](Ctx* t) { t->r[3] = t->r[3] == 1 ? 16u * 16 * 4 : 9u; });
    fakes[sys::file_scan].body([](Ctx* t) { t->r[3] = 0x80702000u + t->r[3]; });
    fakes[draw2d::texture_load].body([](Ctx* t) {
      t->r[3] = t->r[3] == kStage2NameBoard ? 0x41u : t->r[3] == kStage2NameBrush ? 0x42u : 0x43u;
    });
    // The brush texture is 3 x 3 and the others 16 x 16, which has to match the file sizes above:
    // 9 bytes for the brush and 16 x 16 x 4 for the image. Otherwise create would refuse the
    // files.
    auto extent = [](Ctx* t) { t->r[3] = t->r[3] == 0x42 ? 3u : 16u; };
    fakes[draw2d::texture_height].body(extent);
    fakes[draw2d::texture_width].body(extent);
    // The probes do not move the aim, so the point that is set is the one point tested.
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      put_u32(t->r[6], t->r[3]);
      put_u32(t->r[7], t->r[4]);
    });
  }
  // The triggers are cleared after the update, so a shot set by the test counts for one frame.
  // Without that, the next frame would shoot again at the same place.
  uint32_t frame(float dt) {
    const uint32_t r = stages::stage2_update(&c, 0, dt);
    for (uint32_t p = 0; p < 2; ++p)
      put_u32(video::kPlayerAimRecords + p * video::aim_record::kSize + video::aim_record::kTrigger,
              0);
    return r;
  }
  GuestHeap heap{0x80800000u, 32};
  Fakes fakes;
};
}  // namespace

TEST_F(Stage2PlayTest, BoardsSlideInGetShotAndThePointsArePaidAtTheEnd) {
  stages::stage2_create(&c);
  const uint32_t obj = R32(stages::kStage2Object);
  ASSERT_NE(obj, 0u);
  const uint32_t b0 = obj + so::kBoards;
  // rand 0 always: single boards go to slot 0 with a kind of filter -1, kind 0.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(frame(0.25f), 0u);
  // Traced in steps of 0.25: frame 1 starts the board after the updates, frame 2 ends the wait of
  // 0, frames 3 and 4 slide for 0.5, frames 5 and 6 settle for 0.5, and frame 7 is the first of
  // the stay.
  EXPECT_EQ(RS32(b0 + bd::kState), 4) << "waited, slid in, settled";
  EXPECT_EQ(RS32(b0 + bd::kKind), 0);
  // The image stands above the frame on the end point: x 312, y 240 - 10 - 16, 16 x 16.
  EXPECT_EQ(RS32(b0 + bd::kScreenX), 312);
  EXPECT_EQ(RS32(b0 + bd::kScreenY), 214);
  EXPECT_EQ(RS32(b0 + bd::kScreenW), 16);
  EXPECT_EQ(RS32(b0 + bd::kScreenH), 16);
  const uint32_t aim = video::kPlayerAimRecords;
  // (320, 222) is 8 pixels right of and below the image's corner at (312, 214). At scale 1 that is
  // mask cell (8, 8), so the brush cuts cells 7 to 9 both ways.
  put_u32(aim + video::aim_record::kX, 320);
  put_u32(aim + video::aim_record::kY, 222);
  put_u32(aim + video::aim_record::kTrigger, 1);
  ASSERT_EQ(frame(0.25f), 0u);
  EXPECT_EQ(RS32(obj + so::kPlayerPoints), 200);
  EXPECT_EQ(R16(obj + so::kPlayerGoodHits), 1u);
  EXPECT_EQ(RS32(obj + so::kPlayerCarvedCells), 9) << "a 3 x 3 hole in the middle";
  EXPECT_EQ(R8(b0 + bd::kDestroyed), 1u);
  // Cell (8, 8), addressed by hand with the 256-byte row.
  EXPECT_EQ(R8(b0 + bd::kMask + 8 * 256 + 8), 0u);
  // The same point again hits the hole: a miss, the points stay.
  put_u32(aim + video::aim_record::kTrigger, 1);
  ASSERT_EQ(frame(0.25f), 0u);
  EXPECT_EQ(RS32(obj + so::kPlayerPoints), 200);
  // From 100 down to -2 the clock takes 102 / 0.25 = 408 frames, so the limit of 1000 is there to
  // stop a stage that does not end.
  int frames = 0;
  while (frame(0.25f) == 0) ASSERT_LT(++frames, 1000);
  EXPECT_LT(RF32(obj + so::kStageTimer), -2.0f);
  EXPECT_EQ(fakes[stages::stage_setup_object_load].count(), 1u);
  // 200 from the hit plus 10000, as there was a good hit and no bad one; the second shot was a
  // miss and does not spoil it.
  EXPECT_EQ(RS32(obj + so::kPlayerPoints), 10200) << "the bonus for no bad hit";
  stages::stage2_destroy(&c);
  const Fake& pay = fakes[play::player_add_score];
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 10200}}));
  EXPECT_EQ(R32(stages::kStage2Object), 0u);
  // After destroy no block from the guest heap may be left, which covers the stage object that
  // create allocated.
  EXPECT_EQ(heap.live_count(), 0u);
}

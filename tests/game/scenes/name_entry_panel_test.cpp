/*
 * Runs the name entry panel's draw routine against faked drawing, text, commit and sound calls,
 * and checks what it emits and how it edits the name. A test puts the name, pointers, triggers and
 * mode bytes into guest memory, then run() calls the routine once. The fakes append to a shared
 * log, which shows the order across different calls, and to typed lists that hold the arguments.
 * run() empties those lists first, while the call counts kept by the fakes go on growing through a
 * test. The expected behaviour is that the panel and cells come first, then the cursors, then the
 * shots.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/scenes/name_entry_pieces.h"
#include "game/scenes/ranking_names.h"
#include "game/scenes/ranking_scene.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace ar = video::aim_record;

// Pictures: panel 10 (400 x 300), erase key 11, end key 12, digit strip 13 (32 x 32 each).
constexpr uint32_t kPanel = 10, kErase = 11, kEnd = 12, kStrip = 13;
// With a 640-wide view and the panel at offset 100: panel at (120, 100), grid at (160, 148).
constexpr int32_t kGridX = 160, kGridY = 148, kCell = 40;
// The index in this string is the cell number, so cell 0 types A and cell 29 types the question
// mark. With these 30 cells taken, the two keys fall on cells 30 (erase) and 31 (end), which
// completes four rows of eight.
const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?";

// Cells run left to right, eight to a row. Cell 9 is column 1 of row 1, so its top left corner is
// at (160 + 40, 148 + 40) = (200, 188).
int32_t cell_x(int i) { return kGridX + kCell * (i % 8); }
int32_t cell_y(int i) { return kGridY + kCell * (i / 8); }

// Keeps the fakes and their recordings together, so that a test states its guest memory, calls
// run() and compares lists. Starting state: player 0 is served alone, the name is empty, shots are
// allowed and both pointers are off the grid.
class NameEntryPanelDrawTest : public GuestTest {
 protected:
  // One recorded picture: target rectangle, texture handle, source rectangle, colour and blend.
  // Both quad fakes fill it, but colour is a single grey byte from the one and a full 32-bit word
  // from the other.
  struct Quad {
    int32_t x, y, w, h;
    uint32_t handle;
    int32_t sx, sy, sw, sh;
    uint32_t colour, blend;
    bool operator==(const Quad&) const = default;
  };
  // One printed cell character. Its x and y are the middle of the cell, not the corner.
  struct Text {
    uint32_t colour;
    float x, y;
    char ch;
    bool operator==(const Text&) const = default;
  };

  void SetUp() override {
    GuestTest::SetUp();
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(draw2d::kImgDraw2dZ, 0.0f);
    put_words(kRankingTextures, {kPanel, kErase, kEnd, kStrip, 14});
    put_u8(kRankingCurPlayer, 0);
    put_u8(play::kPlayerTable + play::player_record::kPartnerMode, 0);
    put_u8(kNameEntryNoShots, 0);
    // Sixty-four bytes cover two aim records of 32. This must come before the point() calls below,
    // which write into the same records.
    put_bytes(video::kPlayerAimRecords, std::vector<uint8_t>(64, 0));
    point(0, -1);
    point(1, -1);
    name("");
    // The answer depends on the handle: 400 by 300 for the panel, 32 by 32 for the others. The
    // panel's centring and the keys' source sizes follow from these values.
    width.body([](Ctx* k) { k->r[3] = k->r[3] == kPanel ? 400 : 32; });
    height.body([](Ctx* k) { k->r[3] = k->r[3] == kPanel ? 300 : 32; });
    // The first eight integer arguments arrive in r3 to r10 and the rest on the stack from sp + 8.
    // Guest words are big-endian, so sp + 15 is the low byte of the word at sp + 12, and sp + 19
    // that of the next.
    colour_quad.body([this](Ctx* k) {
      log.push_back("quad_colour");
      const uint32_t sp = k->r[1];
      colour_quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]),
                              int32_t(k->r[6]), k->r[7], int32_t(k->r[8]), int32_t(k->r[9]),
                              int32_t(k->r[10]), int32_t(R32(sp + 8)), R8(sp + 15), R8(sp + 19)});
    });
    // Laid out like the fake above, except that the colour is read as the whole word at sp + 12.
    quad.body([this](Ctx* k) {
      log.push_back("quad");
      const uint32_t sp = k->r[1];
      quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]), int32_t(k->r[6]),
                       k->r[7], int32_t(k->r[8]), int32_t(k->r[9]), int32_t(k->r[10]),
                       int32_t(R32(sp + 8)), R32(sp + 12), R8(sp + 19)});
    });
    // The position comes in the float registers f1 and f2, and the character is the first value
    // after the format, in r7. The fixed arguments are checked here, so the check applies to all
    // cells in all tests.
    print.body([this](Ctx* k) {
      log.push_back("printf");
      EXPECT_EQ(k->r[3], 4u);
      EXPECT_EQ(k->r[5], 0x15u);
      EXPECT_EQ(k->r[6], kImgNameEntryCellFormat);
      texts.push_back({k->r[4], float(k->f[1][0]), float(k->f[2][0]), char(k->r[7])});
    });
    composite.body([this](Ctx*) { log.push_back("composite"); });
    commit.body([this](Ctx*) { log.push_back("commit"); });
    cue.body([this](Ctx* k) {
      log.push_back("cue");
      EXPECT_EQ(k->r[3], kRankingBank);
      cues.push_back(k->r[4]);
    });
  }
  // The buffer is eight bytes: seven characters and a terminator. It is cleared first so that
  // nothing of a longer earlier name remains. The valid byte is cleared too, so a 1 seen after a
  // draw was set by that draw.
  void name(const std::string& s) {
    put_bytes(kRankingName, std::vector<uint8_t>(8, 0));
    put_str(kRankingName, s);
    put_u8(kRankingNameLen, uint8_t(s.size()));
    put_u8(kRankingNameValid, 0);
  }
  // Player e's pointer on the middle of cell i (-1: off the grid, left of it).
  void point(uint32_t e, int i) {
    // Adding 20 aims at the middle of the 40-pixel cell. For -1 the pointer is at x 159, one pixel
    // left of the grid.
    put_u32(video::aim(e) + ar::kX, uint32_t(i < 0 ? kGridX - 1 : cell_x(i) + 20));
    put_u32(video::aim(e) + ar::kY, uint32_t(i < 0 ? kGridY : cell_y(i) + 20));
  }
  // A value of 1 is a fresh shot, 2 a trigger still held and 0 no shot. The value stays in the
  // record until a test writes it again.
  void trigger(uint32_t e, int32_t v) { put_u32(video::aim(e) + ar::kTrigger, uint32_t(v)); }
  void run(int8_t input, float offset = 100.0f) {
    log.clear();
    colour_quads.clear();
    quads.clear();
    texts.clear();
    cues.clear();
    name_entry_panel_draw(&c, input, offset);
    // r1 is the guest stack pointer: the routine has to give back whatever frame it took for stack
    // arguments.
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
  // The cells lit in this draw (letters by their text colour, keys by their grey).
  std::vector<int> lit() const {
    std::vector<int> out;
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i].colour == 0xFFFFFFFFu) out.push_back(int(i));
    // Entry 0 is the panel itself and is skipped. Entries 1 and 2 are the keys, so 29 + i gives
    // cells 30 and 31. This relies on the panel being drawn before the keys.
    for (size_t i = 1; i < colour_quads.size(); ++i)
      if (colour_quads[i].colour == 0xFF) out.push_back(int(29 + i));
    return out;
  }

  Fake width{draw2d::texture_height};  // 0x80037D50 answers the width
  Fake height{draw2d::texture_width};  // 0x80037DEC answers the height
  Fake colour_quad{draw2d::quad2d_add_colour};
  Fake quad{draw2d::quad2d_add};
  Fake composite{draw2d::quad2d_add_composite};
  Fake print{text::screen_printf};
  Fake commit{ranking_name_commit};
  Fake cue{sound::sound_play_cue};
  // Shared by the fakes for drawing, commit and cue, since separate lists could not show which of
  // two different calls came first.
  std::vector<std::string> log;
  std::vector<Quad> colour_quads, quads;
  std::vector<Text> texts;
  std::vector<uint32_t> cues;
};

// Uses the starting state with input 0, so all cells must appear in their dim colours.
TEST_F(NameEntryPanelDrawTest, DrawsThePanelTheCountAndTheCellsInOrder) {
  name("AB");
  // The fraction is deliberate: the panel must land at y 100, so 100.75 is cut down, not rounded
  // to 101.
  run(0, 100.75f);
  std::vector<std::string> order = {"quad_colour", "composite"};
  for (int i = 0; i < 30; ++i) order.push_back("printf");
  order.push_back("quad_colour");
  order.push_back("quad_colour");
  EXPECT_EQ(log, order);
  ASSERT_EQ(colour_quads.size(), 3u);
  // The panel is centred in the view: (640 - 400) / 2 = 120.
  EXPECT_EQ(colour_quads[0], (Quad{120, 100, 400, 300, kPanel, 0, 0, 400, 300, 0xFF, 0}));
  EXPECT_EQ(colour_quads[1], (Quad{cell_x(30), cell_y(30), 40, 40, kErase, 0, 0, 32, 32, 0x80, 0}));
  EXPECT_EQ(colour_quads[2], (Quad{cell_x(31), cell_y(31), 40, 40, kEnd, 0, 0, 32, 32, 0x80, 0}));
  ASSERT_EQ(texts.size(), 30u);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(texts[size_t(i)], (Text{0x80808080u, float(cell_x(i) + 20), float(cell_y(i) + 20),
                                      kLetters[size_t(i)]}))
        << i;
  // The count of free characters, under the grid's middle.
  ASSERT_EQ(composite.count(), 1u);
  const FakeCall& k = composite.call(0);
  // Seven characters fit and "AB" uses two, which leaves 5.
  EXPECT_EQ(k.arg(0), 5u);
  EXPECT_EQ(k.arg(1), kStrip);
  EXPECT_EQ(k.arg(2), 1u);
  EXPECT_EQ(k.arg(3), 1u);
  EXPECT_EQ(k.arg(4), 0xFFFFFFFFu);
  // The middle of the grid is 160 + 4 x 40 = 320. Its bottom edge is 148 + 4 x 40 = 308, and the
  // count sits 20 below that, at 328.
  EXPECT_EQ(k.farg(0), 320.0);
  EXPECT_EQ(k.farg(1), 328.0);
  EXPECT_EQ(k.farg(2), 0.0);
  EXPECT_TRUE(quads.empty()) << "no cursor without input";

  // The panel follows the offset; without a strip picture there is no count. A length past the
  // buffer counts as a full name.
  put_u32(kRankingTextures + 12, 0);
  run(0, 250.0f);
  // The count covers the whole test, so a total still at 1 means this second draw added none.
  EXPECT_EQ(composite.count(), 1u);
  EXPECT_EQ(colour_quads[0].y, 250);
  EXPECT_EQ(texts[0].y, float(cell_y(0) + 150 + 20));
  put_u32(kRankingTextures + 12, kStrip);
  put_u8(kRankingNameLen, 0x7F);
  run(0);
  // With the length read as seven at most, 0 characters are free; a plain 7 - 127 would go
  // negative.
  EXPECT_EQ(composite.calls().back().arg(0), 0u);
}

// Checks which pointers count. The partner flag brings in both players whatever the current player
// is; without it just the current player's pointer is used, and 255 matches neither.
TEST_F(NameEntryPanelDrawTest, PointedCellsAreLitAndGetACursor) {
  struct Case {
    int8_t input;
    uint8_t cur, partner;
    int at0, at1;
    // Listed in player order, because the cursors are compared with it one by one.
    std::vector<int> lit;
  };
  const Case cases[] = {
      {1, 0, 0, 9, 3, {9}},                                  // player 1 takes no part
      {1, 1, 0, 9, 3, {3}},                                  // player 1 is served
      {1, 0, 1, 9, 3, {9, 3}},                               // both play on player 0's record
      {1, 255, 1, 30, 31, {30, 31}}, {1, 255, 0, 9, 3, {}},  // nobody served
      {0, 0, 1, 9, 3, {}},                                   // the panel only drawn
      {1, 0, 0, -1, 3, {}},                                  // off the grid
      {1, 0, 0, 31, -1, {31}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.at0 << " " << k.at1 << " cur " << int(k.cur));
    put_u8(kRankingCurPlayer, k.cur);
    put_u8(play::kPlayerTable + play::player_record::kPartnerMode, k.partner);
    point(0, k.at0);
    point(1, k.at1);
    run(k.input);
    // Sorted copies are compared because lit() answers in cell order. For cells 9 and 3 it gives
    // {3, 9}, while k.lit stays {9, 3} for the cursor check.
    std::vector<int> want = k.lit, got = lit();
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // A cursor per lit cell, after the cells: the panel's texels under the cell, additive.
    ASSERT_EQ(quads.size(), k.lit.size());
    for (size_t i = 0; i < quads.size(); ++i) {
      const int cell = k.lit[i];
      // The source is the cell's place within the panel picture, which is drawn unscaled at (120,
      // 100). Cell 9 at (200, 188) therefore takes its texels from (80, 88).
      EXPECT_EQ(quads[i], (Quad{cell_x(cell), cell_y(cell), 40, 40, kPanel, cell_x(cell) - 120,
                                cell_y(cell) - 100, 40, 40, 0xFFFFFFFFu, 1}));
      // The cursors must be the last entries of the log, so that they are laid over the finished
      // cells.
      EXPECT_EQ(log[log.size() - quads.size() + i], "quad");
    }
    EXPECT_TRUE(cues.empty()) << "pointing is not shooting";
  }
}

// The right and bottom edges are exclusive: x 199 is still cell 0 and x 200 is cell 1. Division
// alone would not do, as -1 / 40 is 0 and would light cell 0, and column 8 of row 0 would pass for
// cell 8.
TEST_F(NameEntryPanelDrawTest, TheGridEdges) {
  struct Case {
    int32_t x, y;
    int cell;
  };
  const Case cases[] = {
      {kGridX, kGridY, 0},           {kGridX + 39, kGridY + 39, 0},
      {kGridX + 40, kGridY, 1},      {kGridX + 319, kGridY + 159, 31},
      {kGridX + 320, kGridY, -1},    {kGridX, kGridY + 160, -1},
      {kGridX - 1, kGridY + 10, -1}, {kGridX + 10, kGridY - 1, -1},
      {-100000, -100000, -1},
  };
  for (const Case& k : cases) {
    // Written directly because point() can aim at nothing but cell middles and one spot off the
    // grid.
    put_u32(video::aim(0) + ar::kX, uint32_t(k.x));
    put_u32(video::aim(0) + ar::kY, uint32_t(k.y));
    run(1);
    EXPECT_EQ(lit(), k.cell < 0 ? std::vector<int>{} : std::vector<int>{k.cell})
        << k.x << "," << k.y;
    // The cursor goes with the cell: on cell 0 as on any, and none for a point off the grid.
    ASSERT_EQ(quads.size(), k.cell < 0 ? 0u : 1u) << k.x << "," << k.y;
    if (k.cell >= 0) {
      EXPECT_EQ(quads[0].x, cell_x(k.cell));
    }
  }
}

// Player 0 fires once per case. A letter is appended and sets the valid byte, erase drops the last
// character, and end leaves the text alone and calls the commit.
TEST_F(NameEntryPanelDrawTest, ShotsTypeEraseAndEndTheName) {
  struct Case {
    std::string before;
    uint8_t len;  // 0xFF: the length of `before`
    int cell;
    std::string after;
    uint8_t len_after, valid;
    uint32_t cue;  // 0: none
    bool commits;
  };
  // With length 0x7F a refused letter leaves the stored byte as it was, while erase counts from
  // seven and stores 6.
  const Case cases[] = {
      {"", 0xFF, 0, "A", 1, 1, kImgNameEntryLetterCue, false},
      {"JO", 0xFF, 29, "JO?", 3, 1, kImgNameEntryLetterCue, false},
      {"ABCDEFG", 0xFF, 1, "ABCDEFG", 7, 0, 0, false},  // full: refused, silent
      {"AB", 0xFF, 30, "A", 1, 0, kImgNameEntryEraseCue, false},
      {"", 0xFF, 30, "", 0, 0, 0, false},  // nothing to erase
      {"AB", 0xFF, 31, "AB", 2, 0, kImgNameEntryEndCue, true},
      // A length past the buffer counts as seven characters.
      {"ABCDEFG", 0x7F, 2, "ABCDEFG", 0x7F, 0, 0, false},
      {"ABCDEFG", 0x7F, 30, "ABCDEF", 6, 0, kImgNameEntryEraseCue, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before + " cell " + std::to_string(k.cell));
    name(k.before);
    // Has to follow name(), which stores the true length.
    if (k.len != 0xFF) put_u8(kRankingNameLen, k.len);
    point(0, k.cell);
    trigger(0, 1);
    // The commit fake counts across all cases, so the difference shows what this draw did.
    const size_t commits = commit.count();
    run(1);
    EXPECT_EQ(get_str(kRankingName, 8), k.after);
    EXPECT_EQ(R8(kRankingNameLen), k.len_after);
    EXPECT_EQ(R8(kRankingNameValid), k.valid);
    EXPECT_EQ(cues, k.cue ? std::vector<uint32_t>{k.cue} : std::vector<uint32_t>{});
    ASSERT_EQ(commit.count() - commits, k.commits ? 1u : 0u);
    if (k.commits) {
      EXPECT_EQ(commit.calls().back().arg(0), video::aim(0));
      EXPECT_EQ(commit.calls().back().arg(1), 0u);
    }
    if (k.cue) {
      EXPECT_EQ(log.back(), "cue") << "the shots come after the drawing";
    }
  }
}

// Both players aim at different letters, so the resulting text tells whose shot was taken and in
// what order. Player 0 goes first even when player 1 is the current one.
TEST_F(NameEntryPanelDrawTest, WhoseShotsAreTaken) {
  struct Case {
    int8_t input;
    uint8_t cur, partner, no_shots;
    int32_t trigger0, trigger1;
    std::string after;
  };
  // Player 0 points at A, player 1 at B.
  const Case cases[] = {
      {1, 0, 0, 0, 1, 1, "A"},                            // player 1 takes no part
      {1, 1, 0, 0, 1, 1, "B"},                            // only player 1 served
      {1, 0, 1, 0, 1, 1, "AB"},                           // both, player 0 first
      {1, 1, 1, 0, 1, 1, "AB"}, {1, 0, 1, 0, 2, 1, "B"},  // a held trigger is no shot
      {1, 0, 1, 0, 0, 1, "B"},  {0, 0, 1, 0, 1, 1, ""},   // only drawn
      {1, 0, 1, 1, 1, 1, ""},                             // the scene takes no shots
      {1, 255, 0, 0, 1, 1, ""},                           // nobody served
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.after + " cur " + std::to_string(k.cur));
    name("");
    put_u8(kRankingCurPlayer, k.cur);
    put_u8(play::kPlayerTable + play::player_record::kPartnerMode, k.partner);
    put_u8(kNameEntryNoShots, k.no_shots);
    point(0, 0);
    point(1, 1);
    trigger(0, k.trigger0);
    trigger(1, k.trigger1);
    run(k.input);
    EXPECT_EQ(get_str(kRankingName, 8), k.after);
    // An accepted letter plays one cue, so a refused shot must also be silent.
    EXPECT_EQ(cues.size(), k.after.size());
  }
}

// The no-shots byte has to be read again before player 1's shot; a value read once per draw would
// let the A through.
TEST_F(NameEntryPanelDrawTest, NoShotAfterTheNameIsCommitted) {
  // The commit sets the no-shots byte: player 1's letter in the same frame is not taken.
  put_u8(play::kPlayerTable + play::player_record::kPartnerMode, 1);
  commit.body([this](Ctx*) {
    log.push_back("commit");
    put_u8(kNameEntryNoShots, 1);
  });
  name("JO");
  point(0, 31);
  point(1, 0);
  trigger(0, 1);
  trigger(1, 1);
  run(1);
  EXPECT_EQ(get_str(kRankingName, 8), "JO");
  EXPECT_EQ(cues, std::vector<uint32_t>{kImgNameEntryEndCue});
  // The cue for the end key still sounds after the commit has closed the panel to further shots.
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"commit", "cue"}));
  // Player 1 ends the name: the commit gets player 1's aim record and its offset.
  put_u8(kNameEntryNoShots, 0);
  point(0, 0);
  trigger(0, 0);
  point(1, 31);
  run(1);
  ASSERT_EQ(commit.count(), 2u);
  EXPECT_EQ(commit.call(1).arg(0), video::aim(1));
  // The two aim records are 32 bytes apart, so player 1's offset is 32 where player 0's is 0.
  EXPECT_EQ(commit.call(1).arg(1), 32u);
}
}  // namespace

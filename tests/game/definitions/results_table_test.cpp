// The results table: rows, texts, fonts, positions, scales and colours, and the reveal.
#include "game/definitions/results_table.h"

#include <string>
#include <vector>

#include "game/definitions/named_data_objects.h"
#include "game/flow/game_settings.h"
#include "game/text/screen_text.h"
#include "tests/game/definitions/named_data_object_fixture.h"

namespace {
using namespace defs;
namespace ndo = defs::named_data_object;
namespace res = play::player_result;

// Passed to the drawing in r3 and r4. They differ from each other and from the 0 of the empty last
// label, so a recorded colour tells which one was picked.
constexpr uint32_t kNormal = 0xFF102030u, kHigh = 0xFFF0E0D0u;

// One queued text as screen_printf_b received it.
struct Text {
  uint32_t font, colour, flags;
  std::string text;
  float x, y, sx, sy;
  // Compares the floats exactly, without a tolerance. That works because the expected positions
  // are built from factors whose products do not round.
  bool operator==(const Text&) const = default;
};
// Lets a failed comparison print the whole text entry. Only the colour is in hex; std::dec
// switches back so that the flags and positions stay decimal.
std::ostream& operator<<(std::ostream& os, const Text& t) {
  return os << "{" << t.font << " " << std::hex << t.colour << std::dec << " " << t.flags << " '"
            << t.text << "' " << t.x << "," << t.y << " " << t.sx << "x" << t.sy << "}";
}

// Factors: distinct binary fractions, so every product is exact.
struct Factor {
  uint32_t addr;
  float value;
};
constexpr Factor kFactors[] = {
    {kNdoZero, 0.0f},           {kNdoTextHalf, 0.5f},        {kNdoOne, 1.0f},
    {kNdoTextX, 0.125f},        {kNdoTextY, 0.0625f},        {kNdoTallyWaitA, 1.25f},
    {kResultsScaleY, 0.875f},   {kResultsScaleWide, 0.625f}, {kResultsRowX, 0.03125f},
    {kResultsRow1Y, 0.15625f},  {kResultsRow2Y, 0.21875f},   {kResultsRow3Y, 0.28125f},
    {kResultsRow4Y, 0.34375f},  {kResultsRow5Y, 0.40625f},   {kResultsRow6Y, 0.46875f},
    {kResultsRow7Y, 0.53125f},  {kResultsRow8X, 0.1875f},    {kResultsRow8Y, 0.65625f},
    {kResultsTotalScale, 1.5f}, {kResultsTotalX, 0.25f},     {kResultsRow9Y, 0.8125f},
    {kResultsValueX, 0.375f},   {kNdoColumnOffset, 0.5f},
};
// Looks a factor up by address, so expectations use the same number that SetUp stored. An address
// not in the table fails the test without stopping it and yields 0.
float F(uint32_t addr) {
  for (const Factor& f : kFactors)
    if (f.addr == addr) return f.value;
  ADD_FAILURE() << "no factor at " << std::hex << addr;
  return 0;
}

// Runs the table drawing on values placed in emulated memory, with the text printer and the width
// measure replaced by fakes. The printer fake collects each text in call order, so the tests find
// a row by its index in that list.
class ResultsTableTest : public NamedDataObjectFixture {
 protected:
  void SetUp() override {
    NamedDataObjectFixture::SetUp();
    // Comes after the base class's SetUp, so these factors are the ones in force when a test
    // draws.
    for (const Factor& f : kFactors) put_f32(f.addr, f.value);
    put_str(kResultsFmtHeading, "PLAYER %d");
    put_str(kResultsLabel1, "HITS");
    put_str(kResultsLabel1Low, "TARGETS");
    put_str(kResultsFmtNumber, "%u");
    put_str(kResultsFmtOfTotal, "%u/%u");
    put_str(kResultsLabel2, "SHOTS");
    put_str(kResultsLabel3, "COMBO");
    put_str(kResultsLabel4, "GROUPS");
    put_str(kResultsLabel5, "ENDS");
    put_str(kResultsLabel6, "RATIO");
    put_str(kResultsFmtRatio, "%.2f");
    put_str(kResultsLabel7, "BONUS");
    put_str(kResultsLabel8, "SCORE");
    put_u32(flow::kGameSettings + flow::game_settings::kProgress, 5);
    live_object(7);
    // Each count differs by one between the players, so a column that read the other player's list
    // would show a wrong number. The ratios are 0.25 and 1.25, which "%.2f" prints without
    // rounding.
    for (uint32_t p = 0; p < 2; ++p) {
      uint32_t b = list(p);
      put_u16(b + res::kCount20, uint16_t(11 + p));
      put_u32(b + res::kShots, 2000 + p);
      put_u16(b + res::kBestCombo, uint16_t(30 + p));
      put_u32(b + res::kGroupHits, 40 + p);
      put_u16(b + res::kEndSum, uint16_t(50 + p));
      put_u16(b + res::kCount32, uint16_t(70 + p));
      put_u32(b + res::kScore, 123456u + p);
      put_f32(kObj + ndo::kStatsTotal + 4 * p, 0.25f + float(p));
    }
    // These three totals lie in the object and not in a player's list, so both columns show the
    // same figure after the slash: 11/99 for player 1 and 12/99 for player 2.
    put_u16(kObj + ndo::kCountA, 99);
    put_u16(kObj + ndo::kGroupCount, 88);
    put_u16(kObj + ndo::kCountB, 77);
  }
  // Draws once and returns what was queued. Rows below `row` are complete; `row` itself is being
  // revealed, with `shown` characters of its label.
  std::vector<Text> draw(uint32_t row, uint32_t shown) {
    // The printer fake only appends, so without this the texts of an earlier draw would shift
    // every index.
    texts.clear();
    c.r[3] = kNormal;
    c.r[4] = kHigh;
    c.r[5] = row;
    c.r[6] = shown;
    named_data_object_results_draw.tail(&c);
    return texts;
  }
  // The label entry of a row (font, text, x factor, y factor, scales) as the table gives it.
  struct Want {
    uint32_t font;
    std::string label, value;
    float x, y, sx, sy;
  };
  // Builds the expected row from the factors and the values of SetUp. Positions are still factors
  // here; the caller multiplies them by the screen size and adds the column's offset. An empty
  // value is still expected as a queued text.
  Want want_row(uint32_t p, uint32_t row) const {
    float one = F(kNdoOne), vy = F(kResultsScaleY);
    std::string n = std::to_string(p);
    switch (row) {
      case 0:
        return {3,
                "PLAYER " + std::to_string(p + 1),
                "",
                F(kNdoTextX),
                F(kNdoTextY),
                F(kNdoTallyWaitA),
                F(kNdoTallyWaitA)};
      case 1:
        return {2,   "HITS", std::to_string(11 + p) + "/99", F(kResultsRowX), F(kResultsRow1Y),
                one, vy};
      case 2:
        return {2, "SHOTS", std::to_string(2000 + p), F(kResultsRowX), F(kResultsRow2Y), one, vy};
      case 3:
        return {2, "COMBO", std::to_string(30 + p), F(kResultsRowX), F(kResultsRow3Y), one, vy};
      case 4:
        return {2,   "GROUPS", std::to_string(40 + p) + "/88", F(kResultsRowX), F(kResultsRow4Y),
                one, vy};
      case 5:
        return {2,   "ENDS", std::to_string(50 + p) + "/77", F(kResultsRowX), F(kResultsRow5Y),
                one, vy};
      case 6:
        // Rows 6 and 7 take the vertical scale on both axes, unlike rows 1 to 5, which keep 1
        // horizontally.
        return {2, "RATIO", p == 0 ? "0.25" : "1.25", F(kResultsRowX), F(kResultsRow6Y), vy, vy};
      case 7:
        return {2, "BONUS", std::to_string(70 + p), F(kResultsRowX), F(kResultsRow7Y), vy, vy};
      case 8:
        return {3,
                "SCORE",
                "",
                F(kResultsRow8X),
                F(kResultsRow8Y),
                F(kNdoTallyWaitA),
                F(kNdoTallyWaitA)};
      // Row 9 has the score itself as its label. Its x is left at 0 because it depends on the
      // text's width, which the caller works out.
      default:
        return {3,
                std::to_string(123456 + p),
                "",
                0,
                F(kResultsRow9Y),
                F(kResultsTotalScale),
                F(kResultsTotalScale)};
    }
  }
  // Must keep the same 8 units per character as the width fake below, or the expected centring of
  // the total would drift from the drawn one.
  float width_of(const std::string& s) const { return 8.0f * float(s.size()); }

  std::vector<Text> texts;
  // Keeps the arguments as singles, the precision the expectations use. The two registers checked
  // here have to be zero for every text.
  Fake print_{text::screen_printf_b, [this](Ctx* t) {
                EXPECT_EQ(t->f[3][0], 0.0);
                EXPECT_EQ(t->f[6][0], 0.0);
                texts.push_back({t->r[3], t->r[4], t->r[5], get_str(t->r[6]), float(t->f[1][0]),
                                 float(t->f[2][0]), float(t->f[4][0]), float(t->f[5][0])});
              }};
  // Reports 8 units per character, so "123456" is 48 wide. The check on r4 requires the measure to
  // be made in font 3, the font in which the total is drawn.
  Fake width_{text::screen_text_width, [](Ctx* t) {
                EXPECT_EQ(t->r[4], 3u);
                t->r[3] = uint32_t(8 * get_str(t->r[3]).size());
              }};
};

// Row 10 lies past the last row, so all ten rows are complete. Each column then queues 10 x 2
// texts and one empty label, 42 in all.
TEST_F(ResultsTableTest, EveryRowOfBothColumnsWhenAllAreRevealed) {
  std::vector<Text> got = draw(10, 10);
  std::vector<Text> want;
  for (uint32_t p = 0; p < 2; ++p) {
    float off = p == 1 ? F(kNdoColumnOffset) * kWidth : 0.0f;
    for (uint32_t row = 0; row < 10; ++row) {
      Want w = want_row(p, row);
      float x = w.x * kWidth;
      // The total is centred: 0.25 x 640 less 0.5 x 1.5 x 48 gives 160 - 36 = 124, and the second
      // column adds 320 to make 444.
      if (row == 9)
        x = F(kResultsTotalX) * kWidth -
            F(kNdoTextHalf) * F(kResultsTotalScale) * width_of(w.label);
      x = x + off;
      float y = w.y * kHeight;
      uint32_t colour = row == 0 ? kHigh : kNormal;
      // The value is queued before its label, with flags 18 against 16, and stands 0.375 x 640 =
      // 240 to the right of it.
      want.push_back({w.font, colour, 18, w.value, x + kWidth * F(kResultsValueX), y, w.sx, w.sy});
      want.push_back({w.font, colour, 16, w.label, x, y, w.sx, w.sy});
    }
    // Row 10: one empty label of colour 0.
    want.push_back({3, 0, 16, "", off, 0.0f, F(kNdoOne), F(kResultsScaleY)});
  }
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
}

// The total's row on factors whose products round apart in single: centred at 0.7f x 640 less
// 0.85f x 1.7f x 48 (the label's width), then moved by 0.48f x 640 for the value and the second
// column, each product rounded before the sum.
TEST_F(ResultsTableTest, TheTotalsPlaceRoundsInSingle) {
  put_f32(kResultsTotalX, 0.7f);
  put_f32(kNdoTextHalf, 0.85f);
  put_f32(kResultsTotalScale, 1.7f);
  put_f32(kNdoColumnOffset, 0.48f);
  put_f32(kResultsValueX, 0.48f);
  std::vector<Text> got = draw(10, 10);
  ASSERT_EQ(got.size(), 42u);
  struct Case {
    // A column holds 21 texts, so row 9's value and label are at 18 and 19, and at 39 and 40 for
    // player 2.
    size_t index;
    std::string text;
    // Bits of the single, so that an error in the last place fails. Player 1's value and player
    // 2's label share a pattern because both are moved once by 0.48f x 640.
    uint32_t x;
  } cases[] = {
      {18, "", 0x442B75C2u},        // player 1's value: 378.64 + 307.2
      {19, "123456", 0x43BD51ECu},  // player 1's label: 448 - 69.36
      {39, "", 0x4478428Eu},        // player 2's value
      {40, "123457", 0x442B75C2u},  // player 2's label
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    EXPECT_EQ(got[k.index].text, k.text);
    EXPECT_EQ(f32_bits(got[k.index].x), k.x);
  }
}

// The cases cover a label cut short (4 of COMBO gives COMB), a count beyond the label's length,
// which shows it whole, and a row past the end, which stops at ten. With 0x103 and 0x204 only the
// low bytes count, giving row 3 and 4 characters.
TEST_F(ResultsTableTest, TheRevealedRowShowsPartOfItsLabelAndNoValue) {
  struct Case {
    uint32_t row, shown;
    size_t rows;          // complete rows per column
    std::string partial;  // the revealed row's label
  } cases[] = {{0, 0, 0, ""},    {3, 4, 3, "COMB"},         {3, 0, 3, ""},    {2, 10, 2, "SHOTS"},
               {12, 15, 10, ""}, {0x103, 0x204, 3, "COMB"}, {1, 5, 1, "HITS"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.row << "/" << k.shown);
    std::vector<Text> got = draw(k.row, k.shown);
    // Two texts per complete row and one for the revealed row, in each column. For row 3 that is 2
    // x 7 = 14; a value queued for the revealed row would break the count.
    ASSERT_EQ(got.size(), 2 * (2 * k.rows + 1));
    for (uint32_t p = 0; p < 2; ++p) {
      size_t base = p * (2 * k.rows + 1);
      for (size_t r = 0; r < k.rows; ++r) {
        EXPECT_EQ(got[base + 2 * r].flags, 18u);
        EXPECT_EQ(got[base + 2 * r].text, want_row(p, uint32_t(r)).value);
        EXPECT_EQ(got[base + 2 * r + 1].text, want_row(p, uint32_t(r)).label);
      }
      const Text& last = got[base + 2 * k.rows];
      EXPECT_EQ(last.flags, 16u);
      EXPECT_EQ(last.text, k.rows == 0 ? "" : k.partial) << p;
    }
  }
}

TEST_F(ResultsTableTest, AnAbsentPlayersColumnIsSkipped) {
  for (int absent = 0; absent < 2; ++absent) {
    SCOPED_TRACE(absent);
    // The two flags say which player has a list. The one left keeps its own column: player 2 alone
    // still has the heading at 80 + 320 = 400.
    live_object(7, absent != 0, absent != 1);
    std::vector<Text> got = draw(2, 0);
    // Two complete rows and the empty label of row 2, for one column only.
    ASSERT_EQ(got.size(), 5u);
    float off = absent == 0 ? F(kNdoColumnOffset) * kWidth : 0.0f;
    EXPECT_EQ(got[1].text, absent == 0 ? "PLAYER 2" : "PLAYER 1");
    EXPECT_EQ(got[1].x, F(kNdoTextX) * kWidth + off);
  }
  live_object(7, false, false);
  EXPECT_TRUE(draw(10, 10).empty());
  // With no object at all the drawing must return without queuing a text.
  put_u32(kNamedDataObjectPtr, 0);
  EXPECT_TRUE(draw(10, 10).empty());
}

// Bit 0 of a comparison byte highlights player 1 and bit 1 player 2, so 3 highlights both. Value
// and label of a row always share the colour.
TEST_F(ResultsTableTest, TheComparisonBytesPickTheHighlightPerPlayer) {
  struct Case {
    uint8_t byte;
    uint32_t colour0, colour1;
  } cases[] = {{0, kNormal, kNormal}, {1, kHigh, kNormal}, {2, kNormal, kHigh}, {3, kHigh, kHigh}};
  // Row k (1..9) reads byte k - 1; row 9 reads byte 7 as row 8 does.
  const uint32_t byte_of_row[10] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 7};
  for (uint32_t row = 1; row < 10; ++row) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "row " << row << " byte " << int(k.byte));
      // Clears all eight bytes first, so that a highlight left by the previous case cannot show in
      // another row.
      put_bytes(kObj + ndo::kCompare, std::vector<uint8_t>(8, 0));
      put_u8(kObj + ndo::kCompare + byte_of_row[row], k.byte);
      std::vector<Text> got = draw(10, 10);
      // Texts per column: ten pairs of value and label, then the empty label of row 10.
      size_t per = 21;
      EXPECT_EQ(got[2 * row].colour, k.colour0);
      EXPECT_EQ(got[2 * row + 1].colour, k.colour0);
      EXPECT_EQ(got[per + 2 * row].colour, k.colour1);
      EXPECT_EQ(got[per + 2 * row + 1].colour, k.colour1);
      // Row 0 is always highlighted; the other rows keep the normal colour.
      EXPECT_EQ(got[1].colour, kHigh);
      // Rows 8 and 9 read the same byte and light up together, so the rows sharing the tested byte
      // are left out of this check.
      for (uint32_t other = 1; other < 10; ++other)
        if (byte_of_row[other] != byte_of_row[row]) {
          EXPECT_EQ(got[2 * other].colour, kNormal);
        }
    }
  }
}

// Only a mode byte of exactly 1 drops the totals; 2 acts like 0. Levels below 3 change the first
// label to TARGETS, and -1 does too, so the level is compared as signed.
TEST_F(ResultsTableTest, ModeCShowsSingleNumbersAndLargeTotalsNarrowTheText) {
  struct Case {
    uint8_t mode_c;
    int32_t level;
    uint16_t count_a, groups;
    std::string row1, row4, row5, label1;
    float sx1, sx4;
  } cases[] = {
      {1, 5, 99, 88, "11", "40", "50", "HITS", 1.0f, 1.0f},
      {1, 0, 1000, 1000, "11", "40", "50", "TARGETS", 1.0f, 1.0f},
      {2, 5, 99, 88, "11/99", "40/88", "50/77", "HITS", 1.0f, 1.0f},
      {0, 2, 1000, 999, "11/1000", "40/999", "50/77", "TARGETS", 0.625f, 1.0f},
      {0, 3, 1000, 1000, "11/1000", "40/1000", "50/77", "HITS", 1.0f, 0.625f},
      {0, -1, 999, 65535, "11/999", "40/65535", "50/77", "TARGETS", 1.0f, 0.625f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.mode_c) << " " << k.level << " " << k.count_a);
    put_u8(kObj + ndo::kModeC, k.mode_c);
    put_u32(flow::kGameSettings + flow::game_settings::kProgress, uint32_t(k.level));
    put_u16(kObj + ndo::kCountA, k.count_a);
    put_u16(kObj + ndo::kGroupCount, k.groups);
    std::vector<Text> got = draw(10, 10);
    // Indices 2 and 3 are row 1's value and label; 8 and 10 are the values of rows 4 and 5.
    EXPECT_EQ(got[2].text, k.row1);
    EXPECT_EQ(got[3].text, k.label1);
    EXPECT_EQ(got[8].text, k.row4);
    EXPECT_EQ(got[10].text, k.row5);
    EXPECT_EQ(got[2].sx, k.sx1);
    EXPECT_EQ(got[3].sx, k.sx1);
    EXPECT_EQ(got[8].sx, k.sx4);
    EXPECT_EQ(got[10].sx, 1.0f);
  }
}

TEST_F(ResultsTableTest, LongValuesStayInTheirOwnText) {
  // The longest value: a 32-bit count with a 16-bit total; the label after it stays whole.
  put_u32(list(0) + res::kGroupHits, 4294967295u);
  // The text 4294967295/65535 is 16 characters long, 17 bytes with its terminator.
  put_u16(kObj + ndo::kGroupCount, 65535);
  std::vector<Text> got = draw(10, 10);
  EXPECT_EQ(got[8].text, "4294967295/65535");
  EXPECT_EQ(got[9].text, "GROUPS");
}
}  // namespace

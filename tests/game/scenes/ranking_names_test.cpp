/*
 * Checks how a ranking name is committed, filtered, stored and drawn, by running the scene
 * functions against guest memory. Tests write the inputs at fixed guest addresses, pass the shared
 * context `c` to the function, then read memory back. Fakes stand in for guest functions,
 * recording their arguments and supplying results through r3. Call counts build up over a test, so
 * loops compare against a count taken beforehand.
 */
#include "game/scenes/ranking_names.h"

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/name_records.h"
#include "game/draw2d/ranking_board.h"
#include "game/flow/view_setup.h"
#include "game/play/loadable_slots.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/ranking_update.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace pr = play::player_record;
namespace rp = ranking_placement;
namespace sd = ranking_slot_data;
// Scratch guest address used as the slot entry that the clear and frame functions receive.
constexpr uint32_t kEntry = 0x80500000u;
// Address of one name record. Indexes are not range-checked, so a test can also name the row where
// an out-of-range placement would land.
uint32_t row(uint32_t block, uint32_t list, uint32_t pos) {
  return draw2d::kNameRecordBlock + draw2d::kNameRecordTableStride * block +
         draw2d::kNameRecordCategoryStride * list + draw2d::name_record::kSize * pos;
}

class RankingNamesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Folds only A to Z. The forbidden words are stored in lower case, so typed capitals match
    // them only through this table.
    for (uint32_t ch = 0; ch < 256; ++ch)
      put_u8(crt::kCaseTable + ch, uint8_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
    const char* words[4] = {"bad", "ugly", "no", "worse"};
    for (uint32_t i = 0; i < 4; ++i)
      put_str(kRankingForbiddenWords + kRankingForbiddenWordSize * i, words[i]);
    // The image text after the table is no forbidden word.
    put_str(kRankingForbiddenWords + kRankingForbiddenWordSize * 4, "amy");
    put_u8(kRankingNameCut, 7);
    put_f32(kRankingShowTime, 3.0f);
    put_u32(kRankingState, 0);
    put_u8(kRankingCurPlayer, 0);
  }
  // Clears all eight bytes first, so a short name keeps no tail of a longer one, and sets the
  // valid flag again, which a forbidden name leaves at 0.
  void name(const std::string& s) {
    put_bytes(kRankingName, std::vector<uint8_t>(8, 0));
    put_str(kRankingName, s);
    put_u8(kRankingNameLen, uint8_t(s.size()));
    put_u8(kRankingNameValid, 1);
  }
  // Writes the count and entries without a limit, so a list of seven runs past the player's six
  // entries.
  void placements(uint32_t p, std::vector<std::array<uint32_t, 3>> list) {
    put_u8(kRankingPlaceCount + p, uint8_t(list.size()));
    for (uint32_t u = 0; u < list.size(); ++u) {
      const uint32_t pl = kRankingPlacements + kRankingPlacementList * p + rp::kSize * u;
      put_u8(pl + rp::kBlock, uint8_t(list[u][0]));
      put_u32(pl + rp::kList, list[u][1]);
      put_u8(pl + rp::kPosition, uint8_t(list[u][2]));
    }
  }
  Fake running{play::screen_transition_running};
  // Accepts the transition by default but never runs the callback it is given, so the state stays
  // unchanged after an accepted commit.
  Fake start{play::screen_transition_start, [](Ctx* k) { k->r[3] = 1; }};
  Fake post{play::loadable_slot_post};
};

TEST_F(RankingNamesTest, AfterCommitShowsThePositions) {
  for (uint32_t state : {0u, 2u}) {
    put_u32(kRankingState, state);
    put_u8(kRankingAuxFlag, 1);
    // The timer and flag start at values the function must replace, so a missing write shows in
    // both rounds.
    put_f32(kRankingTimer, -1.0f);
    const size_t before = post.count();
    ranking_after_commit(&c);
    EXPECT_EQ(R32(kRankingState), state == 0 ? 1u : 3u);
    EXPECT_EQ(RF32(kRankingTimer), 3.0f);
    EXPECT_EQ(R8(kRankingAuxFlag), 0u);
    ASSERT_EQ(post.count() - before, 4u);
    const uint32_t msgs[4][2] = {{0, 1}, {1, 5}, {2, 3}, {3, 3}};
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(post.call(before + i).arg(0), msgs[i][0]);
      EXPECT_EQ(post.call(before + i).arg(1), msgs[i][1]);
    }
  }
}

TEST_F(RankingNamesTest, CommitOnlyOnceDuringNameEntry) {
  struct Case {
    uint8_t committed;
    int32_t running;
    uint32_t state;
    bool commits;
  };
  // A commit needs all three: not yet committed, no transition running, and state 0 or 2. Each
  // failing row breaks just one of them.
  const Case cases[] = {{0, 0, 0, true},  {0, 0, 2, true},  {1, 0, 0, false},
                        {0, 1, 0, false}, {0, 0, 1, false}, {0, 0, 4, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.committed) << k.running << k.state);
    name("AMY");
    // A refused commit must leave this earlier result in place.
    put_str(play::player(0) + pr::kResult, "old");
    put_u8(kRankingCommitted, k.committed);
    running.returns(uint32_t(k.running));
    put_u32(kRankingState, k.state);
    const size_t before = start.count();
    ranking_name_commit(&c, 0u, 0u);
    EXPECT_EQ(start.count() - before, k.commits ? 1u : 0u);
    EXPECT_EQ(get_str(play::player(0) + pr::kResult), k.commits ? "AMY" : "old");
    EXPECT_EQ(R8(kRankingCommitted), k.commits ? 1u : k.committed);
  }
}

TEST_F(RankingNamesTest, ForbiddenWordsEmptyTheName) {
  struct Case {
    const char* name;
    bool kept;
  };
  // A word matches anywhere and in either case: "xxBaD" folds to "xxbad", which contains "bad",
  // and "NOEL" contains "no". "BA" and "WORS" are only the beginnings of words and stay. "AMY"
  // stays because the scan ends after four entries.
  const Case cases[] = {{"AMY", true}, {"BAD", false},  {"xxBaD", false}, {"abcUGLY", false},
                        {"BA", true},  {"NOEL", false}, {"WORS", true},   {"aWORSE", false},
                        {"UGL", true}, {"", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    name(k.name);
    // The previous round set this flag, and with it set the commit would do nothing.
    put_u8(kRankingCommitted, 0);
    placements(0, {{2, 1, 4}});
    ranking_name_commit(&c, 0u, 0u);
    const std::string stored = k.kept ? k.name : "";
    EXPECT_EQ(R8(kRankingNameValid), k.kept ? 1u : 0u);
    // A forbidden name is still committed, but as an empty string that overwrites the row.
    EXPECT_EQ(get_str(row(2, 1, 4)), stored);
    EXPECT_EQ(get_str(play::player(0) + pr::kResult), stored);
  }
}

TEST_F(RankingNamesTest, AnEmptyForbiddenWordMatchesNothing) {
  // Takes the place of "no", the only word found in "NOEL". A plain substring search would find an
  // empty word in every name.
  put_str(kRankingForbiddenWords + kRankingForbiddenWordSize * 2, "");
  name("NOEL");
  ranking_name_commit(&c, 0u, 0u);
  EXPECT_EQ(get_str(play::player(0) + pr::kResult), "NOEL");
}

TEST_F(RankingNamesTest, NameGoesToThePlayersRecordsAndEveryPositionReached) {
  name("KIM");
  put_u8(kRankingCurPlayer, 1);
  put_u32(kRankingState, 2);
  // Position 10, block 11 and list 4 lie past their ranges (the rows just after the last row,
  // block and list); a count of 7 takes six, the seventh lies after player 1's list.
  placements(1, {{3, 0, 0}, {3, 2, 9}, {10, 3, 5}, {4, 1, 10}, {11, 0, 0}, {5, 4, 3}, {6, 0, 2}});
  placements(0, {{3, 1, 1}});
  // Guards sit where bad entries would land: position 10 of list 1 is row(4, 2, 0), and list 4 of
  // block 5 at position 3 is row(6, 0, 3). Row(6, 0, 2) is itself in range, so only the limit of
  // six protects it.
  put_str(row(4, 1, 9), "keep");
  put_str(row(4, 2, 0), "keep");
  put_str(row(11, 0, 0), "keep");
  put_str(row(6, 0, 3), "keep");
  put_str(row(6, 0, 2), "keep");
  // Reached by player 0, so player 1's commit must not touch it.
  put_str(row(3, 1, 1), "other");
  ranking_name_commit(&c, 0u, 32u);
  for (uint32_t f : {pr::kResult, pr::kResultGame, pr::kResultKept})
    EXPECT_EQ(get_str(play::player(1) + f), "KIM");
  EXPECT_EQ(R8(play::player(1) + pr::kKeepName), 1u);
  EXPECT_EQ(get_str(row(3, 0, 0)), "KIM");
  EXPECT_EQ(get_str(row(3, 2, 9)), "KIM");
  EXPECT_EQ(get_str(row(10, 3, 5)), "KIM");
  for (uint32_t r : {row(4, 1, 9), row(4, 2, 0), row(11, 0, 0), row(6, 0, 3), row(6, 0, 2)})
    EXPECT_EQ(get_str(r), "keep") << std::hex << r;
  EXPECT_EQ(get_str(row(3, 1, 1)), "other");
  ASSERT_EQ(start.count(), 1u);
  EXPECT_EQ(start.call(0).arg(0), 5u);
  EXPECT_EQ(start.call(0).arg(1), uint32_t(ranking_after_commit));
  EXPECT_EQ(post.count(), 0u);  // the transition runs the after-commit steps
  // The state moves on only in the callback; until then the committed flag is what blocks a second
  // commit.
  EXPECT_EQ(R32(kRankingState), 2u);
  EXPECT_EQ(R8(kRankingCommitted), 1u);
}

TEST_F(RankingNamesTest, RefusedTransitionCompletesAtOnce) {
  // With no transition to run the callback, the commit performs the after-commit steps itself:
  // state 0 becomes 1 and four messages are posted.
  start.returns(uint32_t(-1));
  name("LEE");
  ranking_name_commit(&c, 0u, 0u);
  EXPECT_EQ(R32(kRankingState), 1u);
  EXPECT_EQ(post.count(), 4u);
  EXPECT_EQ(R8(kRankingCommitted), 1u);
}

TEST_F(RankingNamesTest, NameIsCutAtItsLengthAndTheTruncationByteInsideTheBuffer) {
  struct Case {
    const char* typed;
    uint8_t len, cut;
    const char* stored;
  };
  // The stored length is the smallest of the length byte, the cut and seven: 7 and 3 give "ABC", 9
  // and 8 still give seven characters.
  const Case cases[] = {{"ABCDEFG", 7, 7, "ABCDEFG"}, {"ABCDEFG", 4, 7, "ABCD"},
                        {"ABCDEFG", 7, 3, "ABC"},     {"ABCDEFG", 7, 200, "ABCDEFG"},
                        {"ABCDEFG", 8, 7, "ABCDEFG"}, {"ABCDEFG", 9, 8, "ABCDEFG"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.typed << " " << int(k.len) << " " << int(k.cut));
    name(k.typed);
    put_u8(kRankingName + 7, 'H');  // no terminator in the buffer
    put_u8(kRankingNameLen, k.len);
    put_u8(kRankingNameCut, k.cut);
    put_u8(kRankingCommitted, 0);
    // Where a terminator would land if the cut of 200 were used unchecked.
    put_u8(kRankingName + 200, 0x77);
    put_u32(kRankingTimer, 0x12345678u);
    ranking_name_commit(&c, 0u, 0u);
    EXPECT_EQ(get_str(play::player(0) + pr::kResult), k.stored);
    // A cut at 8 is past the buffer: the length byte after it is not written.
    EXPECT_EQ(R8(kRankingNameLen), k.len);
    EXPECT_EQ(R8(kRankingName + 200), 0x77u);
    EXPECT_EQ(R32(kRankingTimer), 0x12345678u);
  }
}

TEST_F(RankingNamesTest, SlotDataClearClearsOnlyThePrivateBytes) {
  put_bytes(kEntry, std::vector<uint8_t>(40, 0xCC));
  ranking_slot_data_clear(&c, kEntry);
  const auto bytes = get_bytes(kEntry, 40);
  // Bytes 12 to 35 become zero; the fill on both sides must survive.
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], i >= 12 && i < 36 ? 0 : 0xCC) << i;
}

TEST_F(RankingNamesTest, NamePanelModesAndClock) {
  std::vector<uint32_t> formats;
  // r6 carries the format's guest address, so the lists compare addresses, not text.
  Fake printf(text::screen_printf, [&](Ctx* k) { formats.push_back(k->r[6]); });
  Fake quad(draw2d::quad2d_add_colour);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  put_bytes(kEntry, std::vector<uint8_t>(40, 0));
  name("JO");
  struct Case {
    uint16_t message;
    float dt;
    uint32_t mode;
    float clock;
    std::vector<uint32_t> printed;
  };
  // Rows run in order on one entry. A nonzero message sets the mode and restarts the clock at 3.0
  // before dt is added, giving 3.5; message 0 keeps the mode, so the next row reaches 3.75.
  const Case cases[] = {
      {0, 0.5f, 0, 0.5f, {}},
      {1, 0.5f, 1, 3.5f, {kRankingPanelTitle, kRankingPanelName}},
      {0, 0.25f, 1, 3.75f, {kRankingPanelTitle, kRankingPanelName}},
      {2, 0.0f, 2, 3.0f, {kRankingPanelTitle, kRankingPanelName, kRankingPanelHint}},
      {3, 0.0f, 3, 3.0f, {kRankingPanelTitle, kRankingPanelName, kRankingPanelHint}},  // last
      {4, 0.0f, 4, 3.0f, {}},
      {5, 0.0f, 5, 3.0f, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    formats.clear();
    ranking_name_panel_frame(&c, kEntry, k.message, k.dt);
    EXPECT_EQ(R16(kEntry + sd::kMode), k.mode);
    EXPECT_EQ(RF32(kEntry + sd::kClock), k.clock);
    EXPECT_EQ(formats, k.printed);
  }
  EXPECT_EQ(get_str(kEntry + sd::kName), "JO");
  // A buffer without a terminator is drawn with its first seven characters.
  put_bytes(kRankingName, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
  put_u8(kRankingNameLen, 0x7F);
  // The loop ended in mode 5, which prints nothing; message 0 below keeps this mode.
  put_u16(kEntry + sd::kMode, 1);
  put_bytes(kEntry + 28, std::vector<uint8_t>(12, 0xEE));
  ranking_name_panel_frame(&c, kEntry, 0, 0.0f);
  EXPECT_EQ(get_str(kEntry + sd::kName), "ABCDEFG");
  EXPECT_EQ(get_bytes(kEntry + 28, 12), std::vector<uint8_t>(12, 0xEE));
}

TEST_F(RankingNamesTest, PlateDrawsPrefixAndName) {
  std::string text;
  Fake draw(draw2d::texture_panel_text_draw, [&](Ctx* k) { text = get_str(k->r[3]); });
  Fake quad(draw2d::quad2d_add_colour);
  // Distinct values show which entries are drawn: the fourth, then the fifth.
  put_words(kRankingTextures, {1, 2, 3, 4, 5});
  put_str(kRankingPlatePrefix, "NAME ");
  name("ZED");
  ranking_slot3_frame(&c, kEntry, 0, 0.016f);
  EXPECT_EQ(text, "NAME ZED");
  ASSERT_EQ(quad.count(), 2u);
  EXPECT_EQ(quad.call(0).arg(4), 4u);
  EXPECT_EQ(quad.call(1).arg(4), 5u);
  // An overlong prefix is cut to 56 characters, while the name still follows whole.
  put_str(kRankingPlatePrefix, std::string(100, 'p'));
  ranking_slot3_frame(&c, kEntry, 0, 0.016f);
  EXPECT_EQ(text, std::string(56, 'p') + "ZED");
  // The guest stack pointer must be back at its starting value after the calls.
  EXPECT_EQ(c.r[1], kTestStackTop);
  // The plate's top is three quarters of the height rounded to single: for 0x43C95555
  // (402.66666f) the product is a quarter ulp under 302 and rounds up to it.
  put_f32(flow::kViewHeight, std::bit_cast<float>(0x43C95555u));
  ranking_slot3_frame(&c, kEntry, 0, 0.016f);
  ASSERT_EQ(quad.count(), 6u);
  // Truncating the unrounded product would give 301. The second quad starts where the first ends,
  // 302 + 50 = 352.
  EXPECT_EQ(int32_t(quad.call(4).arg(1)), 302);
  EXPECT_EQ(int32_t(quad.call(4).arg(3)), 50);
  EXPECT_EQ(int32_t(quad.call(5).arg(1)), 352);
}
}  // namespace

/*
 * Loads small layout texts through the HUD layout loader and checks what ends up in guest memory,
 * in the reports and in the log. The fixture's fakes number the textures they hand out, 0x100 and
 * up for pictures and 0x200 and up for movie textures, so a list of released handles can be
 * checked for order and for repeats. A load that is refused must give back whatever it had taken,
 * and a release must empty the layout so that another release does nothing. Since a load on top of
 * a loaded layout is turned away, the tests that loop over cases call fresh() before each one.
 */
#include "game/play/hud_layout.h"

#include <string>
#include <vector>

#include "tests/game/play/hud_layout_fixture.h"
#include "tests/support/log_capture.h"

namespace {
using namespace hud_test;
namespace he = play::hud_elements;
namespace it = play::hud_item_texture;

// The pause after each step: (243 MHz / 4 / 125000) x 300 / 8 ticks.
constexpr int64_t kPauseTicks = 486 * 300 / 8;

TEST_F(HudLayoutTest, ReadsTheElementsTexturesAndMovies) {
  Rig& R = *rig;
  // Names left out of this map resolve to -1.
  R.resolved = {{"intro.mov", 7}, {"loop.mov", 9}};
  // The first word has no star and is passed over. Element 1 uses the picture and value words with
  // a zero count, and element 4 uses both movies and a count of its own.
  R.text =
      "comment *group 1 *name Shots *panel p1 *frame f1 *overlay o1 *icon i1 *rate 2.5 "
      "*value -3 *count 0 *tick *end\n"
      "*group 4 *movie1 intro.mov *movie2 loop.mov *count 12 *keep *end\n";
  ASSERT_EQ(load(), 1);
  ASSERT_NE(block(), 0u);
  EXPECT_EQ(R.heap.size_of(block()), he::kBlockSize);
  EXPECT_EQ(R.heap.category_of(block()), uint32_t(he::kCategory));
  // The item pictures first, then the element textures in file order.
  EXPECT_EQ(R.loaded,
            (std::vector<std::string>{"item0", "item1", "item2", "item3", "p1", "f1", "o1", "i1"}));
  // The four item pictures take 0x100 to 0x103, so the first texture named in the file is 0x104.
  for (uint32_t i = 0; i < it::kCount; ++i)
    EXPECT_EQ(R32(play::kHudItemTextures + i * it::kSize + it::kHandle), 0x100 + i);
  const uint32_t e1 = record(1), e4 = record(4);
  EXPECT_EQ(R32(e1 + he::kNumber), 1u);
  EXPECT_EQ(get_str(e1 + he::kLabel), "Shots");
  EXPECT_EQ(R32(e1 + he::kTexA), 0x104u);
  EXPECT_EQ(R32(e1 + he::kTexB), 0x105u);
  EXPECT_EQ(R32(e1 + he::kTexC), 0x106u);
  EXPECT_EQ(R32(e1 + he::kTexD), 0x107u);
  EXPECT_EQ(RF32(e1 + he::kValueF), 2.5f);
  EXPECT_EQ(int32_t(R32(e1 + he::kValueI)), -3);
  EXPECT_EQ(R32(e1 + he::kDuration), 30u) << "a zero duration becomes 30";
  EXPECT_EQ(R32(e1 + he::kFlags), he::kFlagRepeat);
  // -1 is the resolver's answer for an unknown name and also marks an element without a movie.
  EXPECT_EQ(int32_t(R32(e1 + he::kMovieA)), -1);
  EXPECT_EQ(int32_t(R32(e1 + he::kMovieB)), -1);
  EXPECT_EQ(R32(e4 + he::kNumber), 4u);
  EXPECT_EQ(R32(e4 + he::kMovieA), 7u);
  EXPECT_EQ(R32(e4 + he::kMovieB), 9u);
  EXPECT_EQ(R32(e4 + he::kDuration), 12u);
  // No keyword in the text names the movie flag; it comes from a movie name that resolved.
  EXPECT_EQ(R32(e4 + he::kFlags), he::kFlagMovie | he::kFlagKeep);
  // Undefined records stay cleared with no movies.
  for (uint32_t n : {0u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    // Records are indexed by element number, which starts at 1, so record 0 exists but is never
    // filled.
    SCOPED_TRACE(n);
    EXPECT_EQ(R32(record(n) + he::kNumber), 0u);
    EXPECT_EQ(R32(record(n) + he::kFlags), 0u);
    EXPECT_EQ(R32(record(n) + he::kTexA), 0u);
    EXPECT_EQ(int32_t(R32(record(n) + he::kMovieA)), -1);
    EXPECT_EQ(int32_t(R32(record(n) + he::kMovieB)), -1);
  }
  // The four movie textures take element 4's first movie.
  ASSERT_EQ(R.alts.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(R.alts[i].first, "hm" + std::to_string(i));
    // 7 is the index given to intro.mov; the element's second movie plays no part here.
    EXPECT_EQ(R.alts[i].second, kMedia(7));
    EXPECT_EQ(R32(play::kHudMovieTextures + 4 * i), 0x200 + i);
  }
  EXPECT_EQ(R.file_load.call(0).arg(0), kFileName);
  EXPECT_EQ(R.file_load.call(0).arg(1), play::kHudLoadMode);
  ASSERT_EQ(R.file_close.count(), 1u);
  EXPECT_EQ(R.file_close.call(0).arg(0), kFileHandle);
  // One zero count produces two reports, in this order.
  EXPECT_EQ(R.reports(),
            (std::vector<uint32_t>{play::kHudMsgZeroDuration, play::kHudMsgZeroDurationB}));
  // A pause after each item picture, record, starred word and movie texture.
  const size_t starred = 11 + 6;
  // The first text line has 11 starred words and the second 6, so the sum is 4 + 9 + 17 + 4 = 34
  // pauses.
  ASSERT_EQ(R.sleep.count(), 4 + 9 + starred + 4);
  // The tick count is a 64-bit argument split over two registers, high word first. Each pause must
  // be 486 x 300 / 8 = 18225 ticks.
  for (const FakeCall& k : R.sleep.calls())
    EXPECT_EQ(int64_t(uint64_t(k.arg(0)) << 32 | k.arg(1)), kPauseTicks);
  EXPECT_TRUE(R.tex_release.calls().empty());
}

TEST_F(HudLayoutTest, KeywordsInsideAnElement) {
  struct Case {
    std::string name, body;
    // The whole flag word is compared, so a stray bit fails the case. Some keywords set two bits,
    // and words combine by or: 0x2, 0x4, 0x4040 and 0x4400 make 0x4446.
    uint32_t flags;
    std::string label;
    std::vector<uint32_t> reports;
    // The default ends the text with a line end, so that *end is acted on; one case replaces it to
    // leave its last word at the very end of the file.
    std::string tail = " *end\n";  // what follows the body
  };
  // Longer than the 31 characters a label keeps.
  const std::string forty(40, 'L');
  const Case cases[] = {
      {"wide", "*wide", 0x2, "", {}},
      {"tick", "*tick", 0x4, "", {}},
      {"keep", "*keep", 0x1, "", {}},
      {"keep matches as a prefix", "*KEEPsake", 0x1, "", {}},
      {"bit x", "*bitx", 0x10, "", {}},
      {"bit y", "*bity", 0x20, "", {}},
      {"aa", "*aa", 0x4040, "", {}},
      {"bb", "*bb", 0x100, "", {}},
      {"cc", "*cc", 0x4200, "", {}},
      {"dd", "*dd", 0x4400, "", {}},
      {"ee", "*ee", 0x4080, "", {}},
      {"other keywords compare whole and in any case",
       "*Wide *widen",
       0x2,
       "",
       {play::kHudMsgUnknownKey}},
      {"flags add up", "*wide *tick *aa *dd", 0x4446, "", {}},
      {"words without a star are skipped", "x y *wide z", 0x2, "", {}},
      {"a label keeps 31 characters", "*name " + forty, 0, std::string(31, 'L'), {}},
      {"an unknown keyword is reported and skipped",
       "*what *tick",
       0x4,
       "",
       {play::kHudMsgUnknownKey}},
      {"a redefined element goes on", "*end *group 2 *tick", 0x4, "", {play::kHudMsgRedefined}},
      {"only the second movie", "*movie2 m.mov", he::kFlagMovie, "", {}},
      {"the last word of a file without a line end is not acted on",
       "*tick *end *group 2 *wide",
       0x4,
       "",
       {play::kHudMsgRedefined},
       ""},
      {"an unknown movie sets no flag", "*movie1 none.mov", 0, "", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig& R = fresh();
    R.resolved = {{"m.mov", 3}, {"e4.mov", 5}};
    // Element 4 comes first with a movie that resolves, because a layout whose element 4 names
    // none is refused. The body then runs inside element 2.
    R.text = "*group 4 *movie1 e4.mov *end *group 2 " + k.body + k.tail;
    ASSERT_EQ(load(), 1);
    // In the case without a line end, *tick comes before element 2 is opened again and *wide is
    // the dropped last word. The expected 0x4 therefore also shows that opening an element again
    // keeps the flags it had.
    EXPECT_EQ(R32(record(2) + he::kFlags), k.flags);
    EXPECT_EQ(get_str(record(2) + he::kLabel), k.label);
    EXPECT_EQ(R.reports(), k.reports);
    // Released while this case's fakes are still in place; fresh() then replaces them and zeroes
    // the layout's pointers.
    play::hud_layout_release(&c);
  }
}

TEST_F(HudLayoutTest, RefusedLayoutsGiveEverythingBack) {
  struct Case {
    std::string name, text;
    bool missing, no_memory;
    // Also the number of movie textures handed out before the failure; -1 means that no call
    // fails.
    int alt_fail_at;
    // 0 means that the reports are not checked for this case.
    uint32_t report;
    // Counts only textures really loaded: in the first case "a" counts, while "b" stands outside
    // an element and is never loaded.
    size_t textures;  // element textures loaded before the refusal
    std::string log;  // the line that names the file (or says what is missing) and why
    uint32_t cut = 0;
  };
  // One character over the longest word the reader takes.
  const std::string long_word(256, 'w');
  const std::string no_movie =
      "[hud] layout file hud.txt: HUD movie texture 0 not created (element 4 names no movie): "
      "layout not loaded\n";
  const std::string empty =
      "[hud] layout file hud.txt is empty: no HUD element, layout not loaded\n";
  // The byte positions in the expected log lines count from the start of the text: "*group 1
  // *panel a " is 18 characters, so the long word after it is at byte 18. The text that begins
  // with a NUL is built with an explicit length, since the constructor would otherwise stop at
  // that NUL.
  const Case cases[] = {
      {"a keyword outside an element", "*group 1 *panel a *end *panel b", false, false, -1,
       play::kHudMsgNotElement, 1, "[hud] layout file hud.txt: a keyword outside an element\n"},
      {"element number 0", "*group 0", false, false, -1, play::kHudMsgBadNumber, 0,
       "[hud] layout file hud.txt: element number 0 is not 1 to 8\n"},
      {"element number 9", "*group 1 *icon a *end *group 9", false, false, -1,
       play::kHudMsgBadNumber, 1, "[hud] layout file hud.txt: element number 9 is not 1 to 8\n"},
      {"no element number", "*group x", false, false, -1, play::kHudMsgBadNumber, 0,
       "[hud] layout file hud.txt: element number -1 is not 1 to 8\n"},
      {"the file is missing", "", true, false, -1, play::kHudMsgNoFile, 0,
       "[hud] HUD layout file hud.txt not loaded\n"},
      {"no memory for the block", "", false, true, -1, play::kHudMsgNoMemory, 0,
       "[hud] no memory for the HUD elements\n"},
      {"a movie texture is not created", "*group 4 *movie1 e4.mov *panel a *end", false, false, 2,
       play::kHudMsgNoMemory, 1,
       "[hud] layout file hud.txt: HUD movie texture 2 not created: layout not loaded\n"},
      // The texture manager makes no movie texture without a source; a file with no word at all
      // is said to be empty.
      {"element 4 names no movie", "*group 2 *panel a *end", false, false, 0, play::kHudMsgNoMemory,
       1, no_movie},
      {"an empty file", "", false, false, 0, play::kHudMsgNoMemory, 0, empty},
      {"a file of blanks", " \n\t\r\n", false, false, 0, play::kHudMsgNoMemory, 0, empty},
      {"a file with a NUL first", std::string("\0*group 4 *movie1 e4.mov *end", 29), false, false,
       0, play::kHudMsgNoMemory, 0, empty},
      {"a word longer than 255 characters", "*group 1 *panel a " + long_word, false, false, -1, 0,
       1, "[hud] layout file hud.txt: a word of 256 characters at byte 18 is too long\n"},
      {"a long texture name", "*group 1 *panel " + long_word, false, false, -1, 0, 0,
       "[hud] layout file hud.txt: a word of 256 characters at byte 16 is too long\n"},
      {"a long first word", long_word + " *group 1", false, false, -1, 0, 0,
       "[hud] layout file hud.txt: a word of 256 characters at byte 0 is too long\n"},
      // The byte after the loaded data is not the file's: blanks up to the end are empty.
      {"blanks up to the loaded end", " \n x", false, false, 0, play::kHudMsgNoMemory, 0, empty, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig& R = fresh();
    R.resolved = {{"e4.mov", 5}};
    R.text = k.text;
    R.missing = k.missing;
    R.heap.fail = k.no_memory;
    R.alt_fail_at = k.alt_fail_at;
    R.cut = k.cut;
    // A new capture for each case, and the whole text is compared, so an additional log line fails
    // the case too.
    LogCapture log;
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(log.text(), k.log);
    EXPECT_EQ(block(), 0u);
    EXPECT_EQ(R.heap.live_count(), 0u);
    if (k.report != 0) {
      // Only the last report is compared, the one that goes with the refusal.
      EXPECT_EQ(R.reports().back(), k.report);
    }
    // When the file is missing or the block cannot be allocated, no close is expected; any later
    // refusal must close the file exactly once.
    EXPECT_EQ(R.file_close.count(), k.missing || k.no_memory ? 0u : 1u) << "the file is closed";
    // Every texture handed out is released once.
    std::vector<uint32_t> expect = {0x100, 0x101, 0x102, 0x103};
    // The expected order is item pictures, element textures, movie textures. With the third movie
    // texture failing and one panel loaded, that gives 0x100 to 0x103, 0x104, 0x200 and 0x201.
    for (size_t i = 0; i < k.textures; ++i) expect.push_back(0x104 + uint32_t(i));
    for (int i = 0; i < k.alt_fail_at; ++i) expect.push_back(0x200 + uint32_t(i));
    EXPECT_EQ(R.released(), expect);
    // The refused load must have cleared the stored handles, or this call would release them
    // again.
    play::hud_layout_release(&c);
    EXPECT_EQ(R.released(), expect) << "a second release gives nothing back twice";
  }
}

// A file that ends inside an element (cut short) is read as far as it goes and loads; the log
// names it. The reader stops before the file's last word, so a closing keyword there is fine.
TEST_F(HudLayoutTest, ALayoutThatEndsInsideAnElementLoadsAndIsLogged) {
  // Paired with the 256-character word of the refusal test, this fixes the limit from both sides.
  const std::string longest(255, 'w');  // the longest word the reader takes
  struct Case {
    std::string text;
    std::string log;
    uint32_t cut = 0;
  } cases[] = {
      {"*group 4 *movie1 e4.mov *end *group 2 *panel p2 *end", ""},
      {"*group 4 *movie1 e4.mov *end *group 2 *panel " + longest + " *end", ""},
      // The byte after the loaded data does not lengthen the file's last word.
      {"*group 4 *movie1 e4.mov *end *group 2 *panel " + longest + "x",
       "[hud] layout file hud.txt ends inside element 2: it may be cut short\n", 1},
      {"*group 4 *movie1 e4.mov *end *group 2 *panel p2 *end\n", ""},
      {"*group 4 *movie1 e4.mov *end *group 2 *panel p2",
       "[hud] layout file hud.txt ends inside element 2: it may be cut short\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Rig& F = fresh();
    F.resolved = {{"e4.mov", 5}};
    F.text = k.text;
    // With a cut of 1 the text holds 256 characters in its last word, but only 255 of them belong
    // to the loaded file.
    F.cut = k.cut;
    LogCapture log;
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(log.text(), k.log);
    // The element keeps its number even when its closing word was never reached.
    EXPECT_EQ(R32(record(2) + he::kNumber), 2u);
    play::hud_layout_release(&c);
  }
}

TEST_F(HudLayoutTest, ASecondLoadChangesNothing) {
  Rig& R = *rig;
  R.resolved = {{"e4.mov", 5}};
  R.text = "*group 4 *movie1 e4.mov *end";
  ASSERT_EQ(load(), 1);
  const uint32_t b = block();
  // Taken after the first load, so that any picture loaded or block allocated by the second one
  // shows up as a difference.
  const size_t textures = R.loaded.size(), allocs = R.heap.allocs.size();
  // -1 sets "already loaded" apart from 0, a refused load, and 1, a successful one.
  EXPECT_EQ(load(), -1);
  EXPECT_EQ(block(), b);
  EXPECT_EQ(R.loaded.size(), textures);
  EXPECT_EQ(R.heap.allocs.size(), allocs);
  EXPECT_EQ(R.file_load.count(), 1u);
  EXPECT_EQ(R.reports().back(), play::kHudMsgLoaded);
}

TEST_F(HudLayoutTest, ReleaseGivesBackEveryHandleOnce) {
  Rig& R = *rig;
  R.resolved = {{"e4.mov", 5}};
  R.text =
      "*group 3 *panel a *icon b *end *group 8 *frame c *overlay d *end "
      "*group 4 *movie1 e4.mov *end";
  ASSERT_EQ(load(), 1);
  // Kept because the release clears the pointer that block() reads.
  const uint32_t b = block();
  // Handles just past each table (the item pictures, the element records, the movie textures)
  // are not the layout's and stay.
  const uint32_t past[] = {play::kHudItemTextures + it::kCount * it::kSize + it::kHandle,
                           record(he::kCount) + he::kTexA, record(he::kCount) + he::kTexD,
                           play::kHudMovieTextures + 4 * play::kHudMovieTextureCount};
  // The fakes never hand out 0x300, so a release that ran past a table would show in the list. The
  // addresses were worked out before the release, since record() depends on the block pointer.
  for (uint32_t w : past) put_u32(w, 0x300);
  play::hud_layout_release(&c);
  EXPECT_EQ(R.released(), (std::vector<uint32_t>{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106,
                                                 0x107, 0x200, 0x201, 0x202, 0x203}));
  ASSERT_EQ(R.heap.frees.size(), 1u);
  EXPECT_EQ(R.heap.frees[0].addr, b);
  // The block must go back under the same category it was allocated with.
  EXPECT_EQ(R.heap.frees[0].category, uint32_t(he::kCategory));
  EXPECT_EQ(block(), 0u);
  for (uint32_t w : past) EXPECT_EQ(R32(w), 0x300u) << std::hex << w;
  play::hud_layout_release(&c);
  // Still 12: four item pictures, four element textures and four movie textures, all from the
  // first release.
  EXPECT_EQ(R.released().size(), 12u);
  EXPECT_EQ(R.heap.frees.size(), 1u);
}

TEST_F(HudLayoutTest, ATextureGivenAgainReleasesTheFirst) {
  Rig& R = *rig;
  R.resolved = {{"e4.mov", 5}};
  R.text =
      "*group 2 *panel a *panel b *end *group 2 *panel c *icon d *end "
      "*group 4 *movie1 e4.mov *end\n";
  ASSERT_EQ(load(), 1);
  // a (0x104) goes when b comes, b (0x105) when the redefined element gives c.
  EXPECT_EQ(R.released(), (std::vector<uint32_t>{0x104, 0x105}));
  // The record ends up with the third and fourth textures of the file, c and d, while the
  // overwritten handles are already gone.
  EXPECT_EQ(R32(record(2) + he::kTexA), 0x106u);
  EXPECT_EQ(R32(record(2) + he::kTexD), 0x107u);
  play::hud_layout_release(&c);
  // 0x104 and 0x105 appear once, from the load itself; the final release adds only the handles
  // still stored, table by table.
  EXPECT_EQ(R.released(), (std::vector<uint32_t>{0x104, 0x105, 0x100, 0x101, 0x102, 0x103, 0x106,
                                                 0x107, 0x200, 0x201, 0x202, 0x203}));
}
}  // namespace

// Sub-definitions: the list and the loader, the file parser's sections, the properties, slot
// and rectangle parsers and the timeline sections, read from files of a game folder through the
// file layer.
#include "game/definitions/subdefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/game/definitions/subdefs_files.h"
#include "game/pools/named_resources.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "tests/game/system/system_fixture.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace subdefs_files;
namespace sl = defs::subdef_list;
namespace sr = defs::subdef_record;
namespace rb = defs::subdef_rect_block;
namespace tl = defs::subdef_timeline;
namespace ev = defs::subdef_event;
namespace sg = defs::subdef_segment;

constexpr uint32_t kName = 0x80300000u;    // the sub-definition (file) name
constexpr uint32_t kHeader = 0x80300100u;  // a section header line the tests start splitting
constexpr uint32_t kWord = 0x80300200u;    // a token for subdef_keyword_code
// The slots parser writes the first slot's width to this word. Tests zero it before each call, so
// the value read back must come from that call.
constexpr uint32_t kSlotValue = 0x80300300u;

// Rectangle edges and slot widths are signed: mirroring the right edge 100 against a width of 50
// gives 50 - 100 = -50, which R32 alone would return as a large unsigned number.
int32_t s32(uint32_t a) { return int32_t(R32(a)); }

// A copy of one guest event that tests can compare and print. The defaulted comparison is exact,
// floats included, so the expected times are values a float holds exactly, such as 0.5 or 1.5.
struct Event {
  float time;
  uint32_t code, first, second;
  bool operator==(const Event&) const = default;
};
// gtest finds this operator when it prints a failed comparison. Without it a mismatch would show
// as raw bytes.
std::ostream& operator<<(std::ostream& o, const Event& e) {
  return o << "{" << e.time << ", " << e.code << ", " << e.first << ", " << e.second << "}";
}
// x, y and z are the three consecutive words that start at kValues. For a range end, the duration
// field holds a segment's index instead of a length of time.
struct Segment {
  uint32_t kind;
  float start, x, y, z, duration;
  bool operator==(const Segment&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Segment& s) {
  return o << "{" << s.kind << ", " << s.start << ", " << s.x << ", " << s.y << ", " << s.z << ", "
           << s.duration << "}";
}
// The record holds a pointer to a separate event array that can move when it grows, so the pointer
// is read from the record each time. The loop stops at the count, since entries between count and
// capacity hold no events.
std::vector<Event> events(uint32_t t) {
  std::vector<Event> out;
  for (uint32_t i = 0; i < R32(t + tl::kEventCount); ++i) {
    uint32_t e = R32(t + tl::kEvents) + ev::kSize * i;
    out.push_back(
        {RF32(e + ev::kTime), R32(e + ev::kCode), R32(e + ev::kFirst), R32(e + ev::kSecond)});
  }
  return out;
}
std::vector<Segment> segments(uint32_t t) {
  std::vector<Segment> out;
  for (uint32_t i = 0; i < R32(t + tl::kSegmentCount); ++i) {
    uint32_t s = R32(t + tl::kSegments) + sg::kSize * i;
    out.push_back({R32(s + sg::kKind), RF32(s + sg::kStart), RF32(s + sg::kValues),
                   RF32(s + sg::kValues + 4), RF32(s + sg::kValues + 8), RF32(s + sg::kDuration)});
  }
  return out;
}

class SubdefTest : public SystemTest {
 protected:
  // The absent file must load as 0. Clearing the list word afterwards makes each test start
  // without a list, which the first subdef_list_build needs in order to return 1.
  void SetUp() override {
    SystemTest::SetUp();
    put_game_data();
    // The first open makes the file table, which stays: heap levels count from then on.
    put_str(kName, "absent.sub");
    ASSERT_EQ(sys::file_load(&c, kName, defs::kSubdefFileMode), 0u);
    W32(defs::kSubdefList, 0);
  }
  // The list goes back while the base fixture is still up. Freeing without a list does nothing, so
  // tests that never build one, or have already freed it, need no special care.
  void TearDown() override {
    defs::subdef_list_free(&c);
    SystemTest::TearDown();
  }
  // Writes the file and puts its name at kName.
  void file(const std::string& name, const std::string& text) {
    disc_file(name, text);
    put_str(kName, name);
  }
  // Opens `text` as a file for a section parser.
  uint32_t open(const std::string& text) {
    // The handle comes back positioned at the first line and belongs to the caller, who must close
    // it. The check is EXPECT because gtest's ASSERT macros work only in functions that return
    // void.
    file("section.sub", text);
    uint32_t h = sys::file_load(&c, kName, defs::kSubdefFileMode);
    EXPECT_NE(h, 0u);
    return h;
  }
  // Starts splitting a section header line, as the file parser leaves it.
  void header(const std::string& line) {
    // The text has to stay at kHeader while the section parser runs, because the rest of the line
    // is split from there: for "<rect 3 west" the parser still has to fetch "3" and "west".
    put_str(kHeader, line);
    W32(defs::kSubdefToken, hle_strtok(kHeader, defs::kSubdefDelimiters));
  }
  // Calls the file parser directly, without the list, so nothing else owns the result. A nonzero
  // record must be passed to release(), and 0 means that the file failed.
  uint32_t parse(const std::string& text) {
    file("item.sub", text);
    return defs::subdef_parse(&c, kName);
  }
  // Argument 0 of a print call is the address of its format string. Tests identify a report by
  // that address, in call order, and not by its text.
  std::vector<uint32_t> reports() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : print.calls()) out.push_back(k.arg(0));
    return out;
  }
  size_t reported(uint32_t format) const {
    size_t n = 0;
    for (const FakeCall& k : print.calls()) n += k.arg(0) == format;
    return n;
  }
  // Sums the free bytes over the game's heaps, so comparing two readings shows whether a step gave
  // back what it took, whichever heap it used. Take the first reading after opening files, or
  // their memory counts too.
  uint64_t heap_free() const {
    uint64_t n = 0;
    for (int i = 0; i < sys::kHeapCount; ++i)
      n += mem_heap_free_bytes(R32(sys::kHeapHandles + 4 * uint32_t(i)));
    return n;
  }
  // Releases a record as the list does (through a list of its own).
  void release(uint32_t rec) {
    // The build must return 1 here, so release() cannot be used while a test has its own list. The
    // record goes into place 0 and the count becomes 1, because the free goes by the count. Names
    // stay empty, as this record never went through subdef_load.
    ASSERT_EQ(defs::subdef_list_build(&c), 1);
    uint32_t list = R32(defs::kSubdefList);
    W32(R32(list + sl::kRecords), rec);
    W32(list + sl::kCount, 1);
    defs::subdef_list_free(&c);
  }

  // Declared before the fake whose lambda calls it. Members are destroyed in reverse order, so the
  // fake is gone before the registry is.
  SlotRegistry registry;
  Fake prefix{pools::str_prefix_nocase, &prefix_nocase};
  Fake slots{pools::named_slot_register, [this](Ctx* t) { registry(t); }};
  Fake print{sys::debug_print_alt};
  Fake resolve{sys::file_name_resolve};
};

// ---- The list ----

TEST_F(SubdefTest, BuildMakesAnEmptyListAndResolvesTheTwoNames) {
  // The build returns 1 for a new list, -1 if one already exists and 0 if an allocation fails. The
  // record places must start as 0.
  ASSERT_EQ(defs::subdef_list_build(&c), 1);
  uint32_t list = R32(defs::kSubdefList);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(R32(list + sl::kCapacity), 32u);
  EXPECT_EQ(R32(list + sl::kCount), 0u);
  ASSERT_NE(R32(list + sl::kNames), 0u);
  EXPECT_EQ(R32(R32(list + sl::kNames) + sys::name_registry::kCount), 0u);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(R32(R32(list + sl::kRecords) + 4 * i), 0u) << i;
  ASSERT_EQ(resolve.count(), 2u);
  EXPECT_EQ(get_str(resolve.call(0).arg(0)), kResolveA);
  EXPECT_EQ(get_str(resolve.call(1).arg(0)), kResolveB);
  EXPECT_EQ(defs::subdef_list_ready(&c), 1);
}

TEST_F(SubdefTest, BuildOnAnExistingListKeepsItsRecords) {
  ASSERT_EQ(defs::subdef_list_build(&c), 1);
  file("one.sub", "");
  ASSERT_EQ(defs::subdef_load(&c, kName), 0);
  uint32_t list = R32(defs::kSubdefList);
  uint32_t rec = R32(R32(list + sl::kRecords));
  // The second build returns before it touches anything: same list, same record, and the two names
  // are not resolved again, so the resolve count stays at 2.
  EXPECT_EQ(defs::subdef_list_build(&c), -1);
  EXPECT_EQ(R32(defs::kSubdefList), list);
  EXPECT_EQ(R32(R32(list + sl::kRecords)), rec);
  EXPECT_EQ(R32(list + sl::kCount), 1u);
  EXPECT_EQ(resolve.count(), 2u);
}

TEST_F(SubdefTest, BuildFailuresFreeEverything) {
  // Allocations of a build: the list, the registry's header and array, the record array.
  for (uint32_t fail_at = 0; fail_at < 4; ++fail_at) {
    SCOPED_TRACE(fail_at);
    GuestHeap heap;
    // The allocation with this index fails, so successive passes cover each point at which the
    // build can stop. With index 3, three blocks are already held and must be freed again.
    heap.fail_at = fail_at;
    print.calls();
    size_t before = print.count();
    EXPECT_EQ(defs::subdef_list_build(&c), 0);
    EXPECT_EQ(R32(defs::kSubdefList), 0u);
    EXPECT_EQ(heap.live_count(), 0u);
    ASSERT_EQ(print.count(), before + 1);
    EXPECT_EQ(print.call(before).arg(0), defs::kFmtSubdefNoList);
    // Even when only the last allocation fails, no name has been resolved. Resolving comes after
    // the whole list has been allocated.
    EXPECT_EQ(resolve.count(), 0u);
  }
}

TEST_F(SubdefTest, FreeWithoutAListDoesNothingAndLoadFails) {
  defs::subdef_list_free(&c);
  EXPECT_EQ(R32(defs::kSubdefList), 0u);
  file("one.sub", "");
  // The file exists, so the -1 comes from the missing list and not from the file. A load does not
  // build the list itself.
  EXPECT_EQ(defs::subdef_load(&c, kName), -1);
}

TEST_F(SubdefTest, LoadingANameTwiceParsesItOnce) {
  ASSERT_EQ(defs::subdef_list_build(&c), 1);
  file("a.sub", "<props>\ncount 3\n");
  ASSERT_EQ(defs::subdef_load(&c, kName), 0);
  uint32_t list = R32(defs::kSubdefList);
  uint32_t rec = R32(R32(list + sl::kRecords));
  // A changed file is not read again: the stored index and record stay.
  disc_file("a.sub", "<props>\ncount 9\n");
  EXPECT_EQ(defs::subdef_load(&c, kName), 0);
  EXPECT_EQ(R32(list + sl::kCount), 1u);
  EXPECT_EQ(R8(rec + sr::kCount), 3u);
  file("b.sub", "");
  // The return value is the record's index in load order, so the second name gets 1 and its record
  // pointer lies 4 bytes into the array.
  EXPECT_EQ(defs::subdef_load(&c, kName), 1);
  EXPECT_EQ(R32(list + sl::kCount), 2u);
  EXPECT_EQ(get_str(R32(R32(R32(list + sl::kRecords) + 4) + sr::kName)), "b.sub");
}

TEST_F(SubdefTest, AFailedLoadLeavesNoTraceAndIsTriedAgain) {
  ASSERT_EQ(defs::subdef_list_build(&c), 1);
  uint32_t list = R32(defs::kSubdefList);
  put_str(kName, "later.sub");
  EXPECT_EQ(defs::subdef_load(&c, kName), -1);
  // Two reports for one failure: the parser says that the file is missing, then the loader says
  // that the load failed.
  EXPECT_EQ(reports(), (std::vector<uint32_t>{defs::kFmtSubdefNoFile, defs::kFmtSubdefLoadFailed}));
  EXPECT_EQ(R32(list + sl::kCount), 0u);
  file("later.sub", "");
  // Index 0 is given out now because the failed try registered nothing. Had the name stayed in the
  // registry, this load would find an index with no record behind it.
  EXPECT_EQ(defs::subdef_load(&c, kName), 0);
  EXPECT_EQ(R32(list + sl::kCount), 1u);
}

TEST_F(SubdefTest, TheThirtyThirdNameDoublesTheArray) {
  ASSERT_EQ(defs::subdef_list_build(&c), 1);
  uint32_t list = R32(defs::kSubdefList);
  std::vector<uint32_t> recs;
  for (int i = 0; i < 33; ++i) {
    file("n" + std::to_string(i) + ".sub", "");
    ASSERT_EQ(defs::subdef_load(&c, kName), i);
    // Remembers the first 32 record pointers, which fill the initial capacity. The load with i =
    // 32 is the one that has to grow the array, and these pointers must come through the copy
    // unchanged.
    if (i < 32) recs.push_back(R32(R32(list + sl::kRecords) + 4 * uint32_t(i)));
  }
  EXPECT_EQ(R32(list + sl::kCapacity), 64u);
  EXPECT_EQ(R32(list + sl::kCount), 33u);
  uint32_t arr = R32(list + sl::kRecords);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(R32(arr + 4 * i), recs[i]) << i;
  EXPECT_NE(R32(arr + 4 * 32), 0u);
  // Growth clears the new places: after the 33rd record, entries 33 to 63 must read 0 and not what
  // the heap block held before.
  for (uint32_t i = 33; i < 64; ++i) EXPECT_EQ(R32(arr + 4 * i), 0u) << i;
  // Names and records must still share their indexes after the growth, so a known name returns its
  // old index, 5, without a new parse.
  put_str(kName, "n5.sub");
  EXPECT_EQ(defs::subdef_load(&c, kName), 5);
}

TEST_F(SubdefTest, AFailedGrowthLeavesTheListUnchanged) {
  ASSERT_EQ(defs::subdef_list_build(&c), 1);
  uint32_t list = R32(defs::kSubdefList);
  W32(list + sl::kCount, 32);  // full (slots 0: nothing to release)
  uint32_t arr = R32(list + sl::kRecords);
  GuestHeap heap;
  // Refuses requests of 256 bytes, the size of the doubled array (64 pointers of 4 bytes). Failing
  // by size and not by position lets the allocations before the growth succeed.
  heap.fail_sizes.insert(64 * 4);
  file("x.sub", "");
  EXPECT_EQ(defs::subdef_load(&c, kName), -1);
  EXPECT_EQ(R32(list + sl::kRecords), arr);
  EXPECT_EQ(R32(list + sl::kCapacity), 32u);
  EXPECT_EQ(R32(list + sl::kCount), 32u);
  // Puts the count back to the number of records really loaded, before TearDown frees the list.
  W32(list + sl::kCount, 0);
}

TEST_F(SubdefTest, FreeGivesBackEveryBlock) {
  uint64_t before = heap_free();
  ASSERT_EQ(defs::subdef_list_build(&c), 1);
  // The text is chosen to make each kind of block a record can own: a rectangle block that section
  // 0 takes over, one that section 3 brings itself, and event and segment arrays. The empty file
  // adds a record without sections.
  file("full.sub", lines({"<slots>", "wide", "<props>", "mirror", "<rect 4 top", "1 2 3 4 5 west",
                          "<section 0", "0 Wait", "1 Moveabs 1 2 3", "<section 3", "<rect",
                          "9 9 9 9 9", "<end>", "2 Gatebegin 4", "3 Gateend", "<section 9",
                          "0 Wait"}));  // the last of the ten sections
  ASSERT_EQ(defs::subdef_load(&c, kName), 0);
  file("empty.sub", "");
  ASSERT_EQ(defs::subdef_load(&c, kName), 1);
  EXPECT_LT(heap_free(), before);
  defs::subdef_list_free(&c);
  EXPECT_EQ(R32(defs::kSubdefList), 0u);
  // The first reading was taken before the build, so the list, its name registry and its record
  // array have to come back as well as the records.
  EXPECT_EQ(heap_free(), before);
}

// ---- The file parser ----

TEST_F(SubdefTest, FilesWithoutSectionsGiveARecordWithOnlyTheName) {
  // A section keyword counts only as the first token of a line: "words <props>" opens nothing, and
  // neither does a keyword behind ';'. Lines made of delimiters alone are skipped.
  for (const char* text : {"", "\n\n", "; comment\n;<props>\n", "text before\n<no line end",
                           "words <props>\n", "   \n\t,\n"}) {
    SCOPED_TRACE(text);
    size_t before = print.count();
    uint32_t rec = parse(text);
    if (std::string(text).find("<no") != std::string::npos) {
      // "<no" opens an unknown section.
      EXPECT_EQ(rec, 0u);
      EXPECT_EQ(reports().back(), defs::kFmtSubdefSection);
      continue;
    }
    ASSERT_NE(rec, 0u);
    EXPECT_EQ(print.count(), before);
    EXPECT_EQ(get_str(R32(rec + sr::kName)), "item.sub");
    EXPECT_EQ(R8(rec + sr::kFlags), 0u);
    // The repeat count starts at 1 without any property line. It is the one value that is not 0 in
    // a record made from a file without sections.
    EXPECT_EQ(R8(rec + sr::kCount), 1u);
    for (uint32_t off = 0x08; off < sr::kSize; off += 4) EXPECT_EQ(R32(rec + off), 0u) << off;
    release(rec);
  }
}

TEST_F(SubdefTest, SectionKeywordsAreWholeTokensOrAPrefix) {
  // "<props>x" fails because that keyword must match the whole token, while "<rectangle" passes as
  // a longer form of "<rect". The rectangle case needs the "<props>" line after it, since a block
  // that runs into the end of the file fails.
  struct Case {
    std::string text;
    bool ok;
    uint32_t report;  // the last report, 0 for none
  } cases[] = {
      {"<PROPS>\nmirror\n", true, 0},  // whole token, either case
      {"<props>x\nmirror\n", false, defs::kFmtSubdefSection},
      {"<SLOTS>\nwide\n", true, 0},
      {"<rectangle\n<props>\n", true, 0},  // the rectangle word is a prefix
      {"<section 10\n", false, defs::kFmtSubdefSectionIndex},
      {"<section -1\n", false, defs::kFmtSubdefSectionIndex},
      {"<section\n", false, defs::kFmtSubdefSectionIndex},  // no index
      {"<other\n", false, defs::kFmtSubdefSection},
      {"<section 2\n0 Wait\n", false, defs::kFmtSubdefNoSlot},  // no named slot yet
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    print.calls();
    uint32_t rec = parse(k.text);
    EXPECT_EQ(rec != 0, k.ok);
    if (k.report) {
      ASSERT_FALSE(reports().empty());
      EXPECT_EQ(reports().back(), k.report);
    }
    if (rec) release(rec);
  }
  // The index report names the limit and the file.
  uint64_t before = heap_free();
  EXPECT_EQ(parse("<section 12\n"), 0u);
  // The report carries the limit, 10, so valid section indexes run from 0 to 9. The name follows
  // it as a pointer to guest text.
  EXPECT_EQ(print.calls().back().arg(1), 10u);
  EXPECT_EQ(get_str(print.calls().back().arg(2)), "item.sub");
  EXPECT_EQ(heap_free(), before);
}

TEST_F(SubdefTest, ARectangleBlockBeforeSectionZeroGoesIntoIt) {
  uint32_t rec = parse(lines(
      {"<slots>", "wide", "<rect 3", "1 2 3 4 5", "<section 1", "0 Wait", "<section 0", "0 Wait"}));
  ASSERT_NE(rec, 0u);
  uint32_t s0 = R32(rec + sr::kSections), s1 = R32(rec + sr::kSections + 4);
  ASSERT_NE(s0, 0u);
  ASSERT_NE(s1, 0u);
  // Section 1 is parsed first but leaves the block alone. The parser holds the block until section
  // 0 arrives and then sets this flag in the record.
  EXPECT_EQ(R8(rec + sr::kFlags), sr::kFlagRectsInSection0);
  ASSERT_NE(R32(s0 + tl::kRects), 0u);
  EXPECT_EQ(R8(R32(s0 + tl::kRects) + rb::kHeaderByte), 3u);
  EXPECT_EQ(s32(R32(s0 + tl::kRects) + rb::kRight), 3);
  // Section 1 came after the block: it carries the marker event and bit 0x01.
  EXPECT_EQ(R32(s1 + tl::kRects), 0u);
  // The marker is an event of code 9 at time 0, placed before the section's own events. Section 0,
  // which owns the block, gets no marker.
  EXPECT_EQ(events(s1), (std::vector<Event>{{0.0f, 9, 0, 0}, {0.0f, 15, 0, 0}}));
  EXPECT_EQ(R32(s1 + tl::kFlags), 0x01u);
  EXPECT_EQ(events(s0), (std::vector<Event>{{0.0f, 15, 0, 0}}));
  EXPECT_EQ(R32(s0 + tl::kFlags), 0u);
  release(rec);
}

TEST_F(SubdefTest, SectionsGetTheMirrorFlagAndTheFirstSlotsWidth) {
  // The width used for mirroring is that of the first slot, "wide", which is 320. The second slot
  // does not change it, although its own width is 640.
  uint32_t rec =
      parse(lines({"<props>", "mirror", "<slots>", "wide", "res", "<rect", "10 0 20 5 1 west",
                   "<section 0", "0 Moveabs 4 1 2", "<section 1", "1 Playa 2"}));
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(R32(rec + sr::kSlotCount), 2u);
  uint32_t s0 = R32(rec + sr::kSections), s1 = R32(rec + sr::kSections + 4);
  uint32_t b = R32(s0 + tl::kRects);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(s32(b + rb::kLeft), 300);  // 320 - 20
  // Mirroring also exchanges the edges: the old left edge 10 becomes the right one, 320 - 10 =
  // 310. That keeps left at or below right.
  EXPECT_EQ(s32(b + rb::kRight), 310);
  EXPECT_EQ(R32(b + rb::kCodes), 3u);                                    // mirrored
  EXPECT_EQ(segments(s0), (std::vector<Segment>{{3, 0, -4, 1, 2, 0}}));  // at once at time 0
  EXPECT_EQ(events(s1), (std::vector<Event>{{0, 9, 0, 0}, {1, 2, 2, 0x10000}}));
  EXPECT_EQ(R8(rec + sr::kFlags), sr::kFlagMirror | sr::kFlagRectsInSection0);
  release(rec);
}

TEST_F(SubdefTest, RectangleBlockFailuresFailTheFileAndFreeTheBlocks) {
  // A block may not follow section 0, section 0 may not bring its own block when one is already
  // waiting for it, and a block must be ended by another '<' line. Each failure returns 0 and
  // gives back the record, its sections and the blocks.
  struct Case {
    std::vector<std::string> lines;
    uint32_t report;
  } cases[] = {
      {{"<slots>", "wide", "<section 0", "0 Wait", "<rect", "1 2 3 4 5", "<props>"},
       defs::kFmtSubdefRectsLate},
      {{"<slots>", "wide", "<rect", "1 2 3 4 5", "<section 0", "<rect", "1 1 1 1 1", "<end>",
        "0 Wait"},
       defs::kFmtSubdefRectsTwice},
      {{"<rect", "1 2 3 4 5"}, defs::kFmtSubdefRectsEnd},  // no '<' line after it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines.back());
    uint64_t before = heap_free();
    EXPECT_EQ(parse(lines(k.lines)), 0u);
    EXPECT_EQ(reports().back(), k.report);
    EXPECT_EQ(heap_free(), before);
  }
}

TEST_F(SubdefTest, UnattachedAndRepeatedBlocksAreFreed) {
  uint64_t before = heap_free();
  // A block with no section 0, a block replaced by a later one, a section given twice.
  for (const auto& text :
       {lines({"<rect", "1 2 3 4 5", "<props>"}),
        lines({"<rect", "1 2 3 4 5", "<rect 7", "<slots>", "wide", "<section 0", "0 Wait"}),
        lines({"<slots>", "wide", "<rect", "<section 0", "0 Wait", "<section 0", "1 Wait"})}) {
    SCOPED_TRACE(text);
    uint32_t rec = parse(text);
    ASSERT_NE(rec, 0u);
    release(rec);
    EXPECT_EQ(heap_free(), before);
  }
  // The second block is the one section 0 takes; a repeated section 0 drops the block's bit.
  uint32_t rec =
      parse(lines({"<rect", "1 2 3 4 5", "<rect 7", "<slots>", "wide", "<section 0", "0 Wait"}));
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(R8(R32(R32(rec + sr::kSections) + tl::kRects) + rb::kHeaderByte), 7u);
  release(rec);
  rec = parse(lines({"<slots>", "wide", "<rect", "<section 0", "0 Wait", "<section 0", "1 Wait"}));
  ASSERT_NE(rec, 0u);
  // The first section 0 had taken the block, and the block goes away with it when the second
  // section 0 replaces it. The flag must be cleared too, or the record would claim a block that
  // its section 0 no longer has.
  EXPECT_EQ(R8(rec + sr::kFlags) & sr::kFlagRectsInSection0, 0u);
  EXPECT_EQ(R32(R32(rec + sr::kSections) + tl::kRects), 0u);
  EXPECT_EQ(events(R32(rec + sr::kSections)), (std::vector<Event>{{1.0f, 15, 0, 0}}));
  release(rec);
}

TEST_F(SubdefTest, RecordAllocationFailures) {
  for (uint32_t fail_at = 0; fail_at < 2; ++fail_at) {
    SCOPED_TRACE(fail_at);
    file("item.sub", "<props>\n");
    // Set up after the file is written, so index 0 is the parser's first allocation.
    GuestHeap heap;
    heap.fail_at = fail_at;
    EXPECT_EQ(defs::subdef_parse(&c, kName), 0u);
    EXPECT_EQ(heap.live_count(), 0u);
    // The print fake keeps its calls across both passes. A count still at 1 after the second pass
    // shows that the second allocation's failure does not give this report.
    EXPECT_EQ(reported(defs::kFmtSubdefNoRecord), 1u);  // the first time only
  }
}

// ---- Properties ----

TEST_F(SubdefTest, PropertiesFillTheRecord) {
  // "value" takes the first token on its own line that begins with a digit, so "-3 .5 8" gives 8,
  // and a number on the next line is read as an unknown property. "count" is held to 0 to 250: -5
  // gives 0 and 300 gives 250. Flag words are combined by OR, so repeating one changes nothing.
  // For "group", index 0 counts as not found, so "gb0" is reported although it is in the table.
  struct Case {
    std::vector<std::string> lines;
    uint8_t flags, count;
    float value;
    uint32_t a, b;
    std::vector<uint32_t> reports;
  } cases[] = {
      {{"value 2.5"}, 0, 1, 2.5f, 0, 0, {}},
      {{"value x y 3 4"}, 0, 1, 3.0f, 0, 0, {}},
      {{"value -3 .5 8"}, 0, 1, 8.0f, 0, 0, {}},  // a sign or a point is skipped
      {{"value", "1.5"},
       0,
       1,
       kDefaultValue,
       0,
       0,
       {defs::kFmtSubdefNoValue, defs::kFmtSubdefProperty}},
      {{"value abc"}, 0, 1, kDefaultValue, 0, 0, {defs::kFmtSubdefNoValue}},
      {{"value 0.5"}, 0, 1, 0.5f, 0, 0, {}},  // digits from 0 to 9
      {{"value 9"}, 0, 1, 9.0f, 0, 0, {}},
      {{"count 0"}, 0, 1, 0.0f, 0, 0, {}},
      {{"count -5"}, 0, 1, 0.0f, 0, 0, {}},
      {{"count 300"}, 0, 250, 0.0f, 0, 0, {}},
      {{"COUNT 17"}, 0, 17, 0.0f, 0, 0, {}},
      {{"count 17", "count"}, 0, 17, 0.0f, 0, 0, {defs::kFmtSubdefNoCount}},
      {{"mirror", "solid", "glow", "fadeout", "loop", "hold", "front"}, 0xFE, 1, 0.0f, 0, 0, {}},
      {{"mirror", "MIRROR", "ok"}, 0x02, 1, 0.0f, 0, 0, {}},
      {{"mirrored", "fad"}, 0, 1, 0.0f, 0, 0, {defs::kFmtSubdefProperty, defs::kFmtSubdefProperty}},
      {{"kind ka5"}, 0, 1, 0.0f, 5, 0, {}},
      {{"kind TWIN"}, 0, 1, 0.0f, 7, 0, {}},  // the last match
      {{"kind ka5", "kind zz", "kind"}, 0, 1, 0.0f, 5, 0, {}},
      {{"kind ka12"}, 0, 1, 0.0f, 12, 0, {}},  // the table's last name
      {{"kind gb0"}, 0, 1, 0.0f, 0, 0, {}},    // the name past it (the other table's first)
      {{"group gb3"}, 0, 1, 0.0f, 0, 3, {}},
      {{"group gb0"}, 0, 1, 0.0f, 0, 0, {defs::kFmtSubdefNameB}},
      {{"group gb3", "group nothing"}, 0, 1, 0.0f, 0, 3, {}},
      {{"group gb14"}, 0, 1, 0.0f, 0, 14, {}},                        // the table's last name
      {{"group gbpast"}, 0, 1, 0.0f, 0, 0, {defs::kFmtSubdefNameB}},  // the name past it
      {{"; comment", "", "solid ; the rest", "glow"}, 0x18, 1, 0.0f, 0, 0, {}},
  };
  // Puts a name directly behind the last entry of table B. A lookup that ran one entry too far
  // would find it and store 15 where 0 is expected.
  put_str(defs::kSubdefNameTableB + defs::kSubdefNameStride * defs::kSubdefNameCountB, "gbpast");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines[0]);
    std::vector<std::string> text = {"<props>"};
    text.insert(text.end(), k.lines.begin(), k.lines.end());
    size_t before = print.count();
    uint32_t rec = parse(lines(text));
    ASSERT_NE(rec, 0u);
    EXPECT_EQ(R8(rec + sr::kFlags), k.flags);
    EXPECT_EQ(R8(rec + sr::kCount), k.count);
    // Compares the bits, which is stricter than float equality: 0 and -0 would count as different.
    EXPECT_EQ(f32_bits(RF32(rec + sr::kValue)), f32_bits(k.value));
    EXPECT_EQ(R32(rec + sr::kNameIndexA), k.a);
    EXPECT_EQ(R32(rec + sr::kNameIndexB), k.b);
    std::vector<uint32_t> got;
    for (size_t i = before; i < print.count(); ++i) got.push_back(print.call(i).arg(0));
    EXPECT_EQ(got, k.reports);
    release(rec);
  }
}

TEST_F(SubdefTest, PropertiesEndAtTheNextSection) {
  uint32_t h = open(lines({"mirror", "<slots>", "wide"}));
  uint32_t rec = 0x80301000u;
  // The parser is called on a hand-made record at a fixed address, so the fields it only adds to
  // must be cleared first.
  for (uint32_t i = 0; i < sr::kSize; ++i) W8(rec + i, 0);
  defs::subdef_properties_parse(&c, rec, h, kName);
  EXPECT_EQ(R8(rec + sr::kFlags), sr::kFlagMirror);
  // The parser stops on the next '<' line and leaves its first token in place. The file parser
  // goes on from that token, so consuming it here would lose the section.
  EXPECT_EQ(get_str(R32(defs::kSubdefToken)), "<slots>");
  sys::file_close(&c, h);
}

// ---- Named slots ----

TEST_F(SubdefTest, SlotsAreRegisteredInFileOrder) {
  registry.next = 0;  // slot 0 is a slot like the others
  std::vector<std::string> text;
  // 17 names, of which the third fails to register. That leaves 16 for 15 places: res0, res1 and
  // res3 to res15 fill them, and res16 gives the report that the slots are full.
  for (int i = 0; i < 17; ++i) text.push_back(i == 2 ? "!broken" : "res" + std::to_string(i));
  text.push_back("<props>");
  uint32_t h = open(lines(text));
  uint32_t rec = 0x80301000u;
  for (uint32_t i = 0; i < sr::kSize; ++i) W8(rec + i, 0);
  W32(kSlotValue, 0);
  defs::subdef_slots_parse(&c, rec, h, kName, kSlotValue);
  EXPECT_EQ(R32(rec + sr::kSlotCount), 15u);
  for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(R32(rec + sr::kSlots + 4 * i), i) << i;
  EXPECT_EQ(registry.names.front(), "res0");
  EXPECT_EQ(registry.names.back(), "res15");  // the failed one did not take a place
  EXPECT_EQ(s32(kSlotValue), 640);
  EXPECT_EQ(reports(),
            (std::vector<uint32_t>{defs::kFmtSubdefSlotFailed, defs::kFmtSubdefSlotsFull}));
  EXPECT_EQ(print.call(0).arg(2), kName);
  EXPECT_EQ(get_str(R32(defs::kSubdefToken)), "<props>");
  sys::file_close(&c, h);
}

TEST_F(SubdefTest, ASlotOfAnotherWidthIsReportedAndStored) {
  uint32_t h = open(lines({"wide", "res", "wider"}));
  uint32_t rec = 0x80301000u;
  for (uint32_t i = 0; i < sr::kSize; ++i) W8(rec + i, 0);
  W32(kSlotValue, 0);
  defs::subdef_slots_parse(&c, rec, h, kName, kSlotValue);
  EXPECT_EQ(R32(rec + sr::kSlotCount), 3u);
  EXPECT_EQ(s32(kSlotValue), 320);  // the first slot's
  EXPECT_EQ(reports(), (std::vector<uint32_t>{defs::kFmtSubdefSlotWidth}));
  // At the end of the file the token is 0, where a following section would have left its keyword.
  EXPECT_EQ(R32(defs::kSubdefToken), 0u);
  sys::file_close(&c, h);
}

// ---- Rectangles ----

TEST_F(SubdefTest, KeywordCodesArePrefixesTestedInOrder) {
  // "eastward" matches because only the keyword's own length is compared, while "to" is too short
  // for "top". Mirroring swaps the codes 2 and 3 and leaves the others alone.
  struct Case {
    const char* token;
    uint32_t plain, mirrored;
  } cases[] = {
      {"top", 1, 1},    {"WEST", 2, 3}, {"eastward", 3, 2}, {"base", 4, 4}, {"mid", 5, 5},
      {"centre", 5, 5}, {"allx", 6, 6}, {"rim", 7, 7},      {"to", 0, 0},   {"xtop", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.token);
    put_str(kWord, k.token);
    size_t before = print.count();
    EXPECT_EQ(defs::subdef_keyword_code(&c, kWord, kName, 0), k.plain);
    EXPECT_EQ(defs::subdef_keyword_code(&c, kWord, kName, 2), k.mirrored);
    // An unknown word gives 0 and one report per call. Both calls above use the same word, so two
    // reports are expected.
    size_t want = k.plain == 0 ? 2 : 0;
    ASSERT_EQ(print.count(), before + want);
    if (want) {
      EXPECT_EQ(print.call(before).arg(0), defs::kFmtSubdefCodeUnknown);
      EXPECT_EQ(print.call(before).arg(1), kWord);
      EXPECT_EQ(print.call(before).arg(2), kName);
    }
  }
}

TEST_F(SubdefTest, RectanglesAreStoredOrderedAndMirrored) {
  // Corners may come in any order: "100 200 10 20" is stored as 10, 20, 100, 200. The fifth number
  // keeps its low byte, so 261 becomes 5, and a header number of 300 becomes 44. Mirroring 10 and
  // 100 against 640 gives 630 and 540, stored as left 540 and right 630. Without a number directly
  // after "<rect", the header code and byte stay at 0xFFFFFFFF and 255.
  struct Case {
    std::string head, line;
    uint8_t flags;
    int32_t width;
    int32_t left, top, right, bottom;
    uint8_t byte;
    uint32_t code, header_code;
    uint8_t header_byte;
  } cases[] = {
      {"<rect", "10 20 100 200 5", 0x02, 640, 540, 20, 630, 200, 5, 0, 0xFFFFFFFFu, 255},
      {"<rect 3 west", "100 200 10 20 261 west", 0, 0, 10, 20, 100, 200, 5, 2, 2, 3},
      {"<rect 3 west", "10 20 100 200 1 west", 0x02, 50, -50, 20, 40, 200, 1, 3, 3, 3},
      {"<rect 300 ;x", "5 5 5 5 0 ;west", 0, 0, 5, 5, 5, 5, 0, 0, 0, 44},
      {"<rect 1 >", "1 2", 0, 0, 0, 0, 1, 2, 0, 0, 0, 1},  // missing numbers read 0
      {"<rect x 4", "7 8 9 10 11 nothing", 0, 0, 7, 8, 9, 10, 11, 0, 0xFFFFFFFFu, 255},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.head + " / " + k.line);
    uint32_t h = open(lines({k.line, "<section 0"}));
    header(k.head);
    uint32_t b = defs::subdef_rects_parse(&c, h, kName, k.flags, k.width);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(s32(b + rb::kLeft), k.left);
    EXPECT_EQ(s32(b + rb::kTop), k.top);
    EXPECT_EQ(s32(b + rb::kRight), k.right);
    EXPECT_EQ(s32(b + rb::kBottom), k.bottom);
    EXPECT_EQ(R8(b + rb::kBytes), k.byte);
    EXPECT_EQ(R32(b + rb::kCodes), k.code);
    EXPECT_EQ(R32(b + rb::kHeaderCode), k.header_code);
    EXPECT_EQ(R8(b + rb::kHeaderByte), k.header_byte);
    // Unused rectangles and the bytes after the header byte keep 0xFF.
    EXPECT_EQ(R32(b + rb::kLeft + 4), 0xFFFFFFFFu);
    EXPECT_EQ(R32(b + rb::kCodes + 28), 0xFFFFFFFFu);
    EXPECT_EQ(R8(b + rb::kBytes + 7), 0xFFu);
    EXPECT_EQ(R8(b + rb::kHeaderByte + 1), 0xFFu);
    EXPECT_EQ(get_str(R32(defs::kSubdefToken)), "<section");
    // The returned block belongs to the caller and goes back to the sub-definition heap.
    sys::mem_free(&c, b, defs::kSubdefHeap);
    sys::file_close(&c, h);
  }
}

TEST_F(SubdefTest, EightRectanglesAtMost) {
  // Eight is the last count that fits. A ninth line fails the whole block instead of being
  // dropped, with the same report as a block that has no '<' line after it.
  for (int n : {8, 9}) {
    SCOPED_TRACE(n);
    std::vector<std::string> text;
    for (int i = 0; i < n; ++i) text.push_back(std::to_string(i) + " 0 1 1 " + std::to_string(i));
    text.push_back("<props>");
    uint32_t h = open(lines(text));
    header("<rect");
    uint64_t before = heap_free();
    size_t reports_before = print.count();
    uint32_t b = defs::subdef_rects_parse(&c, h, kName, 0, 0);
    if (n == 8) {
      ASSERT_NE(b, 0u);
      for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(R8(b + rb::kBytes + i), i);
      sys::mem_free(&c, b, defs::kSubdefHeap);
    } else {
      EXPECT_EQ(b, 0u);
      ASSERT_EQ(print.count(), reports_before + 1);
      EXPECT_EQ(print.calls().back().arg(0), defs::kFmtSubdefRectsEnd);
      EXPECT_EQ(heap_free(), before);
    }
    sys::file_close(&c, h);
  }
}

// ---- Timelines ----

class SubdefTimelineTest : public SubdefTest {
 protected:
  // Parses `body` as a section (the header line already read) with the given marker and flags.
  // Opens `body` as a section (its header line already read) followed by a properties line.
  void prepare(const std::vector<std::string>& body) {
    std::vector<std::string> text = body;
    text.push_back("<props>");
    h_ = open(lines(text));
    header("<section 1");
  }
  // The slot width must be above 0 or the section is refused, hence the default of 640.
  uint32_t run(uint8_t marker = 0, uint8_t flags = 0, int32_t slot = 640) {
    return defs::subdef_timeline_parse(&c, h_, kName, marker, flags, slot);
  }
  // Does both steps at once. Tests that need a heap reading or a failing heap between opening and
  // parsing call prepare() and run() themselves.
  uint32_t section(const std::vector<std::string>& body, uint8_t marker = 0, uint8_t flags = 0,
                   int32_t slot = 640) {
    prepare(body);
    return run(marker, flags, slot);
  }
  void TearDown() override {
    if (h_) sys::file_close(&c, h_);
    SubdefTest::TearDown();
  }
  // Frees what a parsed section owns. The record goes last because it holds the three pointers,
  // and those that are 0 are skipped: a section without rectangles has no block.
  void drop(uint32_t t) {
    for (uint32_t off : {tl::kRects, tl::kEvents, tl::kSegments})
      if (R32(t + off)) sys::mem_free(&c, R32(t + off), defs::kSubdefHeap);
    sys::mem_free(&c, t, defs::kSubdefHeap);
  }
  // The open handle, or 0. A test that closes it inside a loop must set it back to 0, or TearDown
  // would close it a second time.
  uint32_t h_ = 0;
};

TEST_F(SubdefTimelineTest, NoSlotValueNoSection) {
  for (int32_t slot : {0, -3}) {
    prepare({"0 Wait"});
    GuestHeap heap;
    EXPECT_EQ(run(0, 0, slot), 0u);
    // The width is checked before anything is allocated, so there is nothing to give back.
    EXPECT_TRUE(heap.allocs.empty());
    EXPECT_EQ(reports().back(), defs::kFmtSubdefNoSlot);
    sys::file_close(&c, h_);
    h_ = 0;
  }
}

TEST_F(SubdefTimelineTest, EventsOfTheCommands) {
  // A command with one number stores it in both values, and missing numbers read 0. "Value" holds
  // its number to 250 and keeps it for later lines such as "Ve". Playa's second number sits in the
  // low 16 bits, held to 0xFFFF, with the option bits above: 70000 with R gives 0x4FFFF. A time
  // with '+' counts from the previous line, so "+-1" after 1.5 gives 0.5; going back this way is
  // accepted.
  struct Case {
    std::vector<std::string> lines;
    uint8_t marker, flags;
    std::vector<Event> events;
    uint32_t flag_word;
  } cases[] = {
      {{"1 Reset", "2 RaX", "3 REset"}, 0, 0, {{1, 10, 0, 0}, {3, 10, 0, 0}}, 0x06},
      {{"1 Wait", "2 Xray"}, 0, 0, {{1, 15, 0, 0}}, 0},
      {{"1 Value 300", "2 Ve", "3 Vi", "4 Vo"},
       0,
       0,
       {{1, 16, 250, 250}, {2, 8, 250, 250}, {3, 9, 250, 250}},
       0x01},
      {{"1 VAL 7", "2 Vec", "3 VE"}, 0, 0, {{1, 16, 7, 7}, {3, 8, 7, 7}}, 0x06},
      {{"0 Ve"}, 1, 0, {{0, 9, 0, 0}, {0, 8, 1, 1}}, 0x01},  // the marker's current value
      {{"1 Si 4", "2 Set 5 6", "3 S"}, 0, 0, {{1, 1, 4, 4}, {2, 14, 5, 6}, {3, 14, 0, 0}}, 0},
      {{"1 F 3", "2 N", "3 T 9", "4 H"}, 0, 0, {{1, 4, 3, 3}, {2, 13, 0, 0}, {3, 5, 9, 9}}, 0x02},
      {{"1 Play 3 4"}, 0, 0, {{1, 3, 3, 4}}, 0},
      {{"1 Playa 3 ml"}, 0, 0x02, {{1, 2, 3, 0x20000}}, 0},
      {{"1 Playa 3 m"}, 0, 0, {{1, 2, 3, 0x10000}}, 0},
      {{"1 Playa 3 70000 R"}, 0, 0x02, {{1, 2, 3, 0x4FFFF}}, 0},
      {{"1 Playa 3 12 lx;m"}, 0, 0, {{1, 2, 3, 0x2000C}}, 0},
      {{"1 Playa 3"}, 0, 0x02, {{1, 2, 3, 0x10000}}, 0},
      {{"1 Wait", "+0.5 Wait", "+-1 Wait", "0.5 Wait"},
       0,
       0,
       {{1, 15, 0, 0}, {1.5f, 15, 0, 0}, {0.5f, 15, 0, 0}, {0.5f, 15, 0, 0}},
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines[0]);
    uint32_t t = section(k.lines, k.marker, k.flags);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(events(t), k.events);
    EXPECT_EQ(R32(t + tl::kFlags), k.flag_word);
    EXPECT_EQ(R32(t + tl::kSegmentCount), 0u);
    EXPECT_EQ(get_str(R32(defs::kSubdefToken)), "<props>");
    drop(t);
    sys::file_close(&c, h_);
    h_ = 0;
  }
}

TEST_F(SubdefTimelineTest, ReportsOfLinesThatAreIgnored) {
  uint32_t t = section({"1 Rx", "2 Xylophone", "3 Playa 1 q"});
  ASSERT_NE(t, 0u);
  EXPECT_EQ(reports(),
            (std::vector<uint32_t>{defs::kFmtSubdefCommandForm, defs::kFmtSubdefCommandForm,
                                   defs::kFmtSubdefOption}));
  // The argument points into the shared line buffer: "1 " takes two characters, so "Rx" starts at
  // offset 2.
  EXPECT_EQ(print.call(0).arg(1), defs::kSubdefLineBuffer + 2);  // the command token
  EXPECT_EQ(print.call(2).arg(1), uint32_t('q'));
  // An unknown option letter costs only the option: the Playa event stays, with 0 as its second
  // value. The two lines before it leave no event.
  EXPECT_EQ(events(t), (std::vector<Event>{{3, 2, 1, 0}}));
  drop(t);
}

TEST_F(SubdefTimelineTest, SectionFailures) {
  // An absolute time below the previous one fails the section. So does a command whose first
  // letter has no handler, and so do ranges that nest or end without a beginning.
  struct Case {
    std::vector<std::string> lines;
    uint32_t report;
  } cases[] = {
      {{}, 0},  // filled below: no line after the header
      {{"2 Wait", "1 Wait"}, defs::kFmtSubdefTimeBack},
      {{"1 wait"}, defs::kFmtSubdefCommand},  // 'w' lies above 'v'
      {{"1 1abc"}, defs::kFmtSubdefCommand},
      {{"1"}, defs::kFmtSubdefCommand},  // no command
      {{"1 Zap"}, defs::kFmtSubdefCommand},
      {{"1 Gatebegin 1", "2 Gatebegin 2"}, defs::kFmtSubdefRangeOpen},
      {{"1 Gateend"}, defs::kFmtSubdefRangeNone},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines.empty() ? "empty" : k.lines.back());
    if (k.lines.empty()) {
      // prepare() would add a "<props>" line, so the case without any line opens an empty file
      // itself.
      h_ = open("");
      header("<section 1");
    } else {
      prepare(k.lines);
    }
    uint64_t before = heap_free();
    uint32_t t = run();
    EXPECT_EQ(reports().back(), k.lines.empty() ? defs::kFmtSubdefNoLine : k.report);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(heap_free(), before);
    sys::file_close(&c, h_);
    h_ = 0;
  }
}

TEST_F(SubdefTimelineTest, AllocationFailuresGiveBackWhatWasTaken) {
  // The record, the event array, the segment array.
  for (uint32_t fail_at = 0; fail_at < 3; ++fail_at) {
    SCOPED_TRACE(fail_at);
    prepare({"0 Wait"});
    {
      GuestHeap heap;
      heap.fail_at = fail_at;
      EXPECT_EQ(run(), 0u);
      // The failed request is counted too, so the size shows that parsing stopped at it and asked
      // for nothing more.
      EXPECT_EQ(heap.allocs.size(), fail_at + 1);
      EXPECT_EQ(heap.live_count(), 0u);
    }
    sys::file_close(&c, h_);
    h_ = 0;
  }
}

TEST_F(SubdefTimelineTest, ATableWordOfNoHandlerIsRunAsCode) {
  constexpr uint32_t kStray = 0x80510000u;
  // The table has one 4-byte handler address per letter, starting at 'A'. 'Z' is entry 25, at byte
  // offset 100.
  W32(defs::kSubdefTimelineTable + 4 * uint32_t('Z' - defs::kTimelineFirst), kStray);
  Fake stray(kStray, [](Ctx* t) { t->r[3] = 0x1234u; });
  prepare({"1 Wait", "2 Zap"});
  // The parser passes on whatever the called code leaves in r3. Here that is a plain number and
  // not a section, so it must not go to drop().
  EXPECT_EQ(run(), 0x1234u);
  ASSERT_EQ(stray.count(), 1u);
}

// Commands run from 'A' to 'v', both included (their table words here those of Wait).
TEST_F(SubdefTimelineTest, TheFirstAndLastLettersAreCommands) {
  for (char ch : {defs::kTimelineFirst, defs::kTimelineLast})
    W32(defs::kSubdefTimelineTable + 4 * uint32_t(ch - defs::kTimelineFirst), kCaseWait);
  // The handler is picked by the first letter alone. With Wait's table word behind both letters,
  // each line gives an event of code 15.
  uint32_t t = section({"1 Awake", "2 vigil"});
  ASSERT_NE(t, 0u);
  EXPECT_EQ(events(t), (std::vector<Event>{{1, 15, 0, 0}, {2, 15, 0, 0}}));
  drop(t);
}

TEST_F(SubdefTimelineTest, TheNinthEventGrowsTheArray) {
  std::vector<std::string> body;
  for (int i = 0; i < 9; ++i) body.push_back(std::to_string(i) + " F " + std::to_string(i * 3));
  uint32_t t = section(body);
  ASSERT_NE(t, 0u);
  // The array starts with 8 places and gains 8 when it is full. The events stored before the move
  // must still be in order after it.
  EXPECT_EQ(R32(t + tl::kEventCap), 16u);
  std::vector<Event> want;
  for (uint32_t i = 0; i < 9; ++i) want.push_back({float(i), 4, i * 3, i * 3});
  EXPECT_EQ(events(t), want);
  drop(t);
}

TEST_F(SubdefTimelineTest, AddGrowsByEightAndMarksCodeTen) {
  uint32_t t = section({"0 Wait"});
  ASSERT_NE(t, 0u);
  for (uint32_t i = 1; i < 17; ++i)
    defs::subdef_timeline_add(&c, t, i == 16 ? 10 : 4, i, 2 * i, 0.5f * float(i));
  // One event from the section and 16 added here make 17, so the array grew twice: 8, 16, 24.
  EXPECT_EQ(R32(t + tl::kEventCount), 17u);
  EXPECT_EQ(R32(t + tl::kEventCap), 24u);
  std::vector<Event> got = events(t);
  EXPECT_EQ(got[0], (Event{0, 15, 0, 0}));
  EXPECT_EQ(got[8], (Event{4.0f, 4, 8, 16}));
  EXPECT_EQ(got[16], (Event{8.0f, 10, 16, 32}));
  EXPECT_EQ(R32(t + tl::kFlags), 0x06u);
  // An array that cannot grow drops the event.
  W32(t + tl::kEventCount, 24);
  {
    GuestHeap heap;
    heap.fail = true;
    defs::subdef_timeline_add(&c, t, 4, 1, 1, 1.0f);
  }
  EXPECT_EQ(R32(t + tl::kEventCount), 24u);
  EXPECT_EQ(R32(t + tl::kEventCap), 24u);
  drop(t);
}

TEST_F(SubdefTimelineTest, Segments) {
  // A segment starts at the previous line's time and lasts until its own: moves at 1 and 3 give
  // start 0 for 1 and start 1 for 2. If the gap is below the shortest length, or the command ends
  // in 'i', the move happens at once: kind 3 or 4, starting at its own time with duration 0.
  // Mirroring negates x, so 10 becomes -10. A range beginning adds kind 5, whose duration is its
  // number, and its end adds kind 6.
  struct Case {
    std::vector<std::string> lines;
    uint8_t flags;
    std::vector<Segment> segments;
    float shortest = kShortest;
  } cases[] = {
      {{"1 Moveabs 1 2 3", "3 Moverel 4 5 6"}, 0, {{1, 0, 1, 2, 3, 1}, {2, 1, 4, 5, 6, 2}}},
      {{"1 Moveabs 1 2 3", "1 Moveabs 7 8 9", "1 Moverel 1 1 1"},
       0,
       {{1, 0, 1, 2, 3, 1}, {3, 1, 7, 8, 9, 0}, {4, 1, 1, 1, 1, 0}}},
      {{"2 moveabsi 1 2 3", "4 Moverexi 1 2 3"}, 0, {{3, 2, 1, 2, 3, 0}, {4, 4, 1, 2, 3, 0}}},
      {{"2 Moveabs 10 2 3"}, 0x02, {{1, 0, -10, 2, 3, 2}}},
      {{"2 Move 5"}, 0, {{2, 0, 5, 0, 0, 2}}},
      // A gap equal to the shortest is not at once.
      {{"1 Moveabs 1 2 3", "1.5 Moveabs 4 5 6"},
       0,
       {{1, 0, 1, 2, 3, 1}, {1, 1, 4, 5, 6, 0.5f}},
       0.5f},
      {{"1 Gatebegin 4", "2 Moveabs 1 1 1", "3 Gateend"},
       0,
       {{5, 1, 1.5f, 2.5f, 3.5f, 4}, {1, 1, 1, 1, 1, 1}, {6, 3, 1.5f, 2.5f, 3.5f, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines[0]);
    // The limit is read from guest memory, so each case writes its own value and none inherits the
    // 0.5 of an earlier one.
    WF32(defs::kImgTimelineShortest, k.shortest);
    uint32_t t = section(k.lines, 0, k.flags);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(segments(t), k.segments);
    drop(t);
    sys::file_close(&c, h_);
    h_ = 0;
  }
}

TEST_F(SubdefTimelineTest, RangesRememberTheirEventAndSegment) {
  // An end refers back to its beginning by index. The first range begins as event 1 and segment 1,
  // so its end event holds 1 and its end segment has duration 1. The second begins as event 4 and
  // segment 3, which gives 4 and 3. A beginning's number also becomes the current value, which is
  // why "Ve" stores 6.
  uint32_t t = section({"1 Wait", "2 Moveabs 1 1 1", "3 Gatebegin 6", "4 Ve", "5 Gateend",
                        "6 Gatebegin 2", "7 Gat"});
  ASSERT_NE(t, 0u);
  EXPECT_EQ(
      events(t),
      (std::vector<Event>{
          {1, 15, 0, 0}, {3, 6, 6, 6}, {4, 8, 6, 6}, {5, 7, 1, 1}, {6, 6, 2, 2}, {7, 7, 4, 4}}));
  std::vector<Segment> s = segments(t);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[2], (Segment{6, 5, 1.5f, 2.5f, 3.5f, 1}));
  // "Gat" is a range end: characters past a command's end do not count.
  EXPECT_EQ(s[4], (Segment{6, 7, 1.5f, 2.5f, 3.5f, 3}));
  drop(t);
}

TEST_F(SubdefTimelineTest, NinthSegmentGrowsTheArray) {
  std::vector<std::string> body;
  for (int i = 1; i <= 9; ++i)
    body.push_back(std::to_string(i) + " Moveabs " + std::to_string(i) + " 0 0");
  uint32_t t = section(body);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(R32(t + tl::kSegmentCap), 16u);
  std::vector<Segment> s = segments(t);
  ASSERT_EQ(s.size(), 9u);
  // Line i + 1 has x = i + 1 and starts where the line before it ended, at time i. A wrong copy
  // during the growth would show in the first eight.
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(s[i], (Segment{1, float(i), float(i + 1), 0, 0, 1})) << i;
  drop(t);
}

TEST_F(SubdefTimelineTest, OwnRectangleBlockAndMarker) {
  // The block's lines come before the commands, and "<end>" closes it without ending the section.
  // The section keeps its own block and still gets the marker event.
  uint32_t t = section({"<rect 2", "1 2 3 4 5", "<end>", "1 Wait"}, 1, 0x02, 100);
  ASSERT_NE(t, 0u);
  ASSERT_NE(R32(t + tl::kRects), 0u);
  // The rectangle's right edge 3 becomes the left one: 100 - 3 = 97.
  EXPECT_EQ(s32(R32(t + tl::kRects) + rb::kLeft), 97);  // mirrored against the slot value
  EXPECT_EQ(reports(), (std::vector<uint32_t>{defs::kFmtSubdefOwnRects}));
  EXPECT_EQ(events(t), (std::vector<Event>{{0, 9, 0, 0}, {1, 15, 0, 0}}));
  EXPECT_EQ(R32(t + tl::kFlags), 0x01u);
  drop(t);
}

}  // namespace

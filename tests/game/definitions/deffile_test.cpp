// The session definition reader: the line loop and statement head through the file layer over a
// game folder, the condition and command parsers on a line being split, and the block check.
#include "game/definitions/deffile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/game/definitions/deffile_files.h"
#include "game/definitions/subdefs.h"
#include "game/math/vector_ops.h"
#include "game/play/session.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/game/system/system_fixture.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace deffile_files;
namespace db = defs::deffile_buffer;
namespace de = defs::deffile_entry;

// Scratch addresses in guest memory. The name has 0x100 bytes to itself, with room for a second
// name at + 0x40, and a line has 0x700 bytes before the entry begins.
constexpr uint32_t kName = 0x80300000u;   // the file name
constexpr uint32_t kLine = 0x80300100u;   // a line the parser tests split
constexpr uint32_t kEntry = 0x80300800u;  // the entry they fill

// Looks up the array through the buffer on each use, since the array moves when it grows and an
// address kept from before would be stale. An index past the count is valid up to the capacity.
uint32_t entry_at(uint32_t buf, uint32_t i) { return R32(buf + db::kEntries) + de::kSize * i; }
int32_t s32(uint32_t a) { return int32_t(R32(a)); }

// ---- The loader, through the file layer ----

class DeffileLoadTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    put_game_data();
    put_str(kName, "stage.def");
  }
  // Loads `text` as stage.def with r4 = 0, r5 = wait flag, r6 = 0x1234.
  uint32_t load(const std::string& text, uint32_t wait = 0) {
    disc_file("stage.def", text);
    // The file is written anew for each call, so one test can load many texts under one name. The
    // wait flag is cut to its low byte on the way in: 0x100 arrives as 0 and 0xFF as -1.
    return defs::deffile_load(&c, kName, int8_t(0), int8_t(wait), 0x1234u);
  }
  // The formats the last load reported, in order.
  std::vector<uint32_t> reports() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : print.calls()) out.push_back(k.arg(0));
    return out;
  }
  void release(uint32_t buf) { play::deffile_buffer_free(&c, buf); }

  // A first open makes the file table, which stays: the heaps' levels count from then on.
  void make_file_table() {
    put_str(kName + 0x40, "absent.def");
    ASSERT_EQ(sys::file_load(&c, kName + 0x40, 0u), 0u);
  }
  // Free bytes over all heaps.
  uint64_t heap_free() const {
    uint64_t n = 0;
    for (int i = 0; i < sys::kHeapCount; ++i)
      n += mem_heap_free_bytes(R32(sys::kHeapHandles + 4 * uint32_t(i)));
    return n;
  }

  std::vector<uint32_t> made;  // the buffers deffile_buffer_alloc gave
  Fake alloc{play::deffile_buffer_alloc, [this](Ctx* t) {
               buffer_alloc(t);
               made.push_back(t->r[3]);
             }};
  Fake free_{play::deffile_buffer_free, &buffer_free};
  Fake prefix{pools::str_prefix_nocase, &prefix_nocase};
  Fake print{sys::debug_print_alt};
  Fake print_plain{sys::debug_print};
  Fake subdef{defs::subdef_load, [](Ctx* t) { t->r[3] = 6; }};
};

// A line is a statement only if its first token is a time. Blank lines, comments behind ; or #,
// lines of nothing but delimiters and lines that open with a word are passed over, the last one
// even without a line end. The buffer still comes back, empty, with its first capacity of 256.
TEST_F(DeffileLoadTest, FilesWithoutStatementsGiveAnEmptyBuffer) {
  for (const char* text : {"", "\n\n\r\n", "; a comment\n# another\n \t , \n",
                           "abc 1 2\nEND\nCAMERA 1 2 3 4\n", "no line end"}) {
    SCOPED_TRACE(text);
    uint32_t buf = load(text);
    ASSERT_NE(buf, 0u);
    EXPECT_EQ(R32(buf + db::kCount), 0u);
    EXPECT_EQ(R32(buf + db::kCapacity), 256u);
    release(buf);
  }
}

// A time with + adds to the running time and a plain one replaces it, unless it lies before it:
// then the entry takes the running time and a report is made. In the case 3, 2.5, +1, 0 this gives
// 3, 3, 4, 4 with two reports. A negative addition such as +-1 moves the time back, 10 to 9,
// without a report, and 9.5 is then in order.
TEST_F(DeffileLoadTest, TimesRunOnFromLineToLine) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<std::string> lines;
    std::vector<float> times;
    size_t backwards;  // reports of an absolute time before the running one
  } cases[] = {
      {{"10 END", "+2.5 END"}, {10.0f, 12.5f}, 0},
      {{"10 END", "5 END", "12 END"}, {10.0f, 10.0f, 12.0f}, 1},
      // A time equal to the running one is taken without a report.
      {{"10 END", "10 END", "+0 END"}, {10.0f, 10.0f, 10.0f}, 0},
      {{"10 END", "+-1 END", "9.5 END"}, {10.0f, 9.0f, 9.5f}, 0},
      {{"+1 END", "+0.1 END", "+0.1 END"}, {1.0f, 1.1f, float(1.1f + 0.1f)}, 0},
      {{"3 END", "2.5 END", "+1 END", "0 END"}, {3.0f, 3.0f, 4.0f, 4.0f}, 2},
      // Times beyond a single's range are taken as they come.
      {{"10 END", "1e39 END", "5 END"}, {10.0f, kInf, kInf}, 1},
      {{"1 END", "+1e39 END", "+-1 END"}, {1.0f, kInf, kInf}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines[1]);
    size_t before = print.count();
    uint32_t buf = load(lines(k.lines));
    ASSERT_NE(buf, 0u);
    ASSERT_EQ(R32(buf + db::kCount), k.times.size());
    // Compared as bits, which tells apart sums that differ in the last place and matches
    // infinities without special treatment.
    for (uint32_t i = 0; i < k.times.size(); ++i)
      EXPECT_EQ(f32_bits(RF32(entry_at(buf, i) + de::kTime)), f32_bits(k.times[i])) << i;
    size_t backwards = 0;
    for (size_t i = before; i < print.count(); ++i)
      backwards += print.call(i).arg(0) == defs::kFmtTimeBackwards;
    EXPECT_EQ(backwards, k.backwards);
    release(buf);
  }
  // Infinities of both signs make a time that is not a number; the next absolute time is
  // taken, since no comparison with it holds.
  uint32_t buf = load(lines({"+1e39 END", "+-1e39 END", "2 END"}));
  ASSERT_NE(buf, 0u);
  ASSERT_EQ(R32(buf + db::kCount), 3u);
  EXPECT_TRUE(std::isnan(RF32(entry_at(buf, 1) + de::kTime)));
  EXPECT_EQ(RF32(entry_at(buf, 2) + de::kTime), 2.0f);
  release(buf);
}

TEST_F(DeffileLoadTest, TheTimeSeedStartsTheRunningTime) {
  // The running time begins at the seed: 4 + 1 = 5 for the first entry. The absolute 2 lies before
  // 5, so the second entry keeps 5 and its line is reported.
  WF32(defs::kDeffileTimeSeed, 4.0f);
  uint32_t buf = load(lines({"+1 END", "2 END"}));
  ASSERT_NE(buf, 0u);
  EXPECT_EQ(RF32(entry_at(buf, 0) + de::kTime), 5.0f);
  EXPECT_EQ(RF32(entry_at(buf, 1) + de::kTime), 5.0f);
  EXPECT_EQ(print.call(0).arg(0), defs::kFmtTimeBackwards);
  EXPECT_EQ(print.call(0).arg(1), 2u);  // the line number
  release(buf);
}

TEST_F(DeffileLoadTest, TheHeadWordSetsTheConditionKind) {
  uint32_t buf = load(
      lines({"1 END", "2 ONCE END", "3 once END", "4 EACH END", "5 Each END", "6 IF HP >= 3 END"}));
  ASSERT_NE(buf, 0u);
  ASSERT_EQ(R32(buf + db::kCount), 6u);
  // The kinds are 1 for a statement without a head word, 13 for ONCE, 14 for EACH and 7 for a
  // comparison with HP. Capitals make no difference to ONCE and EACH. The command that follows
  // reads as END, 15, in all six, so the head does not shift it.
  const int32_t kinds[6] = {1, 13, 13, 14, 14, 7};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s32(entry_at(buf, i) + de::kCondition), kinds[i]) << i;
    EXPECT_EQ(s32(entry_at(buf, i) + de::kCommand), 15) << i;
  }
  EXPECT_EQ(s32(entry_at(buf, 5) + de::kOperator), 4);
  EXPECT_EQ(s32(entry_at(buf, 5) + de::kCompare), 3);
  release(buf);
}

TEST_F(DeffileLoadTest, EveryTokenLineSleepsAndWaitsWhenAsked) {
  Fake sleep(os::OSSleepTicks);
  Fake wait(pools::loading_wait_timed);
  const std::string text = lines({"", "; comment", "1 END", "  ", "2 END", "", "x"});
  struct Case {
    // 0x100 has an empty low byte and asks for no wait, while 0xFF has one that is not zero and
    // waits at each of the 4 token lines.
    uint32_t flag;
    size_t waits;
  } cases[] = {{1, 4}, {0, 0}, {0x100, 0}, {0xFF, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flag);
    size_t sleeps0 = sleep.count(), waits0 = wait.count();
    uint32_t buf = load(text, k.flag);
    ASSERT_NE(buf, 0u);
    EXPECT_EQ(R32(defs::kDeffileLineNumber), 7u);
    ASSERT_EQ(sleep.count() - sleeps0, 4u);  // the comment, two statements and "x"
    for (size_t i = sleeps0; i < sleep.count(); ++i) {
      EXPECT_EQ(sleep.call(i).arg(0), 0u);  // the high word
      EXPECT_EQ(sleep.call(i).arg(1), kSleepTicks);
    }
    ASSERT_EQ(wait.count() - waits0, k.waits);
    for (size_t i = waits0; i < wait.count(); ++i) EXPECT_EQ(wait.call(i).arg(0), 0x1234u);
    release(buf);
  }
}

TEST_F(DeffileLoadTest, TheSleepsMoveTheVirtualClock) {
  // OSSleepTicks is not faked here, so the sleeps take effect on the clock. Three statements sleep
  // three times; the clock may move further, hence a lower bound and no exact value.
  int64_t before = os::OSGetTime(&c);
  uint32_t buf = load(lines({"1 END", "2 END", "3 END"}));
  ASSERT_NE(buf, 0u);
  EXPECT_GE(os::OSGetTime(&c) - before, int64_t(3 * kSleepTicks));
  release(buf);
}

TEST_F(DeffileLoadTest, TheArrayDoublesKeepingItsRecords) {
  std::vector<std::string> ls;
  // The argument repeats the time, so a record lost or mixed up when the array is copied shows in
  // either field. The 257th statement takes the capacity from 256 to 512 and the 513th to 1024,
  // which gives the two growth reports checked at the end.
  for (int i = 0; i < 600; ++i) ls.push_back(std::to_string(i) + " PLAY " + std::to_string(i));
  uint32_t buf = load(lines(ls));
  ASSERT_NE(buf, 0u);
  EXPECT_EQ(R32(buf + db::kCount), 600u);
  EXPECT_EQ(R32(buf + db::kCapacity), 1024u);
  for (uint32_t i = 0; i < 600; ++i) {
    uint32_t e = entry_at(buf, i);
    ASSERT_EQ(RF32(e + de::kTime), float(i)) << i;
    ASSERT_EQ(s32(e + de::kCommand), 16) << i;
    ASSERT_EQ(s32(e + de::kArgument), int32_t(i)) << i;
  }
  // The records past the count are clear.
  EXPECT_EQ(get_bytes(entry_at(buf, 600), de::kSize), std::vector<uint8_t>(de::kSize, 0));
  ASSERT_EQ(print_plain.count(), 2u);
  EXPECT_EQ(print_plain.call(0).arg(0), defs::kFmtGrown);
  EXPECT_EQ(print_plain.call(0).arg(1), 512u);
  EXPECT_EQ(print_plain.call(1).arg(1), 1024u);
  release(buf);
}

TEST_F(DeffileLoadTest, AMissingFileFailsWithNothingKept) {
  make_file_table();
  const uint64_t before = heap_free();
  Fake close(sys::file_close);
  // A number left over from an earlier load: the reader sets it back to 0 even if there is no file
  // to read.
  W32(defs::kDeffileLineNumber, 9);
  EXPECT_EQ(defs::deffile_load(&c, kName, int8_t(0), int8_t(0), 0u), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), defs::kFmtFileMissing);
  EXPECT_EQ(print.call(0).arg(1), kName);
  // The buffer is made before the file is opened, so a missing file has to give it back. No handle
  // was opened, so file_close has nothing to do, and the heaps end at the level they had before.
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(free_.count(), 1u);
  EXPECT_EQ(free_.call(0).arg(0), made[0]);
  EXPECT_EQ(close.count(), 0u);
  EXPECT_EQ(R32(defs::kDeffileLineNumber), 0u);
  EXPECT_EQ(heap_free(), before);
}

TEST_F(DeffileLoadTest, NoBufferMeansNoLoad) {
  // This fake replaces the fixture's for the length of the test. With no buffer the reader stops
  // before it asks for the file, so there is nothing to close or free.
  Fake none(play::deffile_buffer_alloc);
  none.returns(0);
  Fake file(sys::file_load);
  disc_file("stage.def", "1 END\n");
  EXPECT_EQ(defs::deffile_load(&c, kName, int8_t(0), int8_t(0), 0u), 0u);
  EXPECT_EQ(file.count(), 0u);
}

TEST_F(DeffileLoadTest, TheFileIsClosedAndItsMemoryGivenBack) {
  make_file_table();
  const uint64_t before = heap_free();
  // The texts leave by different ways: plain statements, a block that pairs up, and an empty file.
  // In each the loader must free the file's data itself, as the caller is given nothing but the
  // buffer.
  for (const std::string& text :
       {lines({"1 END", "2 PLAY 1"}), lines({"1 GROUP 1", "2 GEND"}), std::string()}) {
    SCOPED_TRACE(text);
    uint32_t buf = load(text);
    ASSERT_NE(buf, 0u);
    ASSERT_EQ(made.back(), buf);
    EXPECT_LT(heap_free(), before);  // the buffer
    release(buf);
    EXPECT_EQ(heap_free(), before);  // and nothing of the file left
  }
}

TEST_F(DeffileLoadTest, ARefusedStatementRefusesTheFile) {
  make_file_table();
  const uint64_t before = heap_free();
  // A line with nothing after the time reports kFmtNoCommand. After ONCE, or a complete IF clause,
  // an absent command reaches the command parser as a null token instead and reports
  // kFmtUnknownCommand.
  struct Case {
    std::string line;
    uint32_t format;  // what the refusal reports
  } cases[] = {
      {"2 ZAP", defs::kFmtUnknownCommand},
      {"2 #x", defs::kFmtUnknownCommand},
      {"2 zap", defs::kFmtUnknownCommand},
      {"2", defs::kFmtNoCommand},
      {"2 ONCE", defs::kFmtUnknownCommand},
      {"2 ONCEMORE", defs::kFmtUnknownCommand},
      {"2 IF HP >= 3", defs::kFmtUnknownCommand},
      {"2 IF", defs::kFmtNoSubject},
      {"2 IF HP", defs::kFmtNoOperator},
      {"2 IF HP ~ 3 END", defs::kFmtUnknownOperator},
      {"2 IF HP =", defs::kFmtNoValue},
      {"2 IF Quux = 1 END", defs::kFmtUnknownSubject},
      {"2 IF F", defs::kFmtNoInteger},
      {"2 IF F 3", defs::kFmtNoFlag},
      {"2 IF PE", defs::kFmtNoCount},
      {"2 IF P2", defs::kFmtNoFlag},
      {"2 CAM 1", defs::kFmtSixthChar},
      {"2 CAMERX 1", defs::kFmtSixthChar},
      {"2 CAMERA 1 2 3", defs::kFmtPathValue3},
      {"2 CAMERA 1 x 3 4", defs::kFmtPathValue1},
      {"2 CAMERA 1 2 3 x", defs::kFmtPathValue3},
      {"2 CAMERA", defs::kFmtPathValue1},
      {"2 WAIT", defs::kFmtValueMissing},
      {"2 WAIT soon", defs::kFmtValueBad},
      {"2 WAIT 1e39", defs::kFmtValueBad},
      {"2 GROUP", defs::kFmtValueMissing},
      {"2 GROUP -1", defs::kFmtValueBad},
      {"2 TUNE", defs::kFmtSubject},
      {"2 TUNE PW 1", defs::kFmtSubject},
      {"2 TUNE PY", defs::kFmtSubject},
      {"2 TUNE PY 1 FAST 2", defs::kFmtSubject},
      {"2 TUNE zz 1", defs::kFmtSubject},
      {"2 LIGHT 3 1 2", defs::kFmtValueBad},
      {"2 LIGHT 1 1", defs::kFmtValueMissing},
      {"2 SPAWN", defs::kFmtSubdefFailed},
      {"2 SPAWN x.sub Q", defs::kFmtSubdefFailed},
      {"2 SPAWN x.sub 1 2 3 4 5", defs::kFmtSubdefFailed},
      {"2 SPAWN x.sub G -2", defs::kFmtSubdefFailed},
      {"2 SPAWN " + std::string(128, 'n'), defs::kFmtSubdefFailed},
      {"2 RES", defs::kFmtResolveFailed},
      {"2 RES " + std::string(200, 'r') + " 1 2 3", defs::kFmtResolveFailed},
      {"2 PHASE", defs::kFmtValueMissing},
  };
  // File names resolve to 2 here, so a RES line is refused for its form and not for want of a
  // file.
  Fake resolve(sys::file_name_resolve, [](Ctx* t) { t->r[3] = 2; });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    LogCapture log;
    const size_t reported = print.count(), subdefs = subdef.count(), frees = free_.count();
    EXPECT_EQ(load(lines({"1 PLAY 5", k.line, "3 IF HP > 1 LOOP 7", "4 SPAWN x.sub"})), 0u);
    ASSERT_GT(print.count(), reported);
    EXPECT_EQ(print.call(print.count() - 1).arg(0), k.format);
    // The load stops at the refused line: nothing after it is read or loaded.
    EXPECT_EQ(R32(defs::kDeffileLineNumber), 2u);
    EXPECT_EQ(subdef.count(), subdefs);
    EXPECT_NE(log.text().find("stage.def:2: the definition file is refused"), std::string::npos)
        << log.text();
    // The buffer it made is freed and the file closed.
    ASSERT_EQ(free_.count(), frees + 1);
    EXPECT_EQ(free_.calls().back().arg(0), made.back());
    EXPECT_EQ(heap_free(), before);
  }
}

TEST_F(DeffileLoadTest, UnpairedBlocksRefuseTheFileOnceItIsRead) {
  make_file_table();
  const uint64_t before = heap_free();
  const struct {
    std::vector<std::string> lines;
    uint32_t format;
  } cases[] = {
      {{"1 GROUP 1", "2 GROUP 2", "3 GEND", "4 END"}, defs::kFmtBlockNested},
      {{"1 GROUP 1", "2 GEND", "3 GEND", "4 END"}, defs::kFmtBlockUnopened},
      {{"1 GEND", "2 END", "", "; the end"}, defs::kFmtBlockUnopened},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lines[1]);
    const size_t reported = print.count(), frees = free_.count();
    EXPECT_EQ(load(lines(k.lines)), 0u);
    // Every line was read before the check; its report names the last line.
    EXPECT_EQ(R32(defs::kDeffileLineNumber), 4u);
    ASSERT_EQ(print.count(), reported + 1);
    EXPECT_EQ(print.call(reported).arg(0), k.format);
    EXPECT_EQ(print.call(reported).arg(1), 4u);
    ASSERT_EQ(free_.count(), frees + 1);
    EXPECT_EQ(free_.calls().back().arg(0), made.back());
    EXPECT_EQ(heap_free(), before);
  }
  // Blocks one after the other pair up.
  uint32_t buf = load(lines({"1 GROUP 1", "2 GEND", "3 GROUP 3", "4 GEND"}));
  ASSERT_NE(buf, 0u);
  ASSERT_EQ(R32(buf + db::kCount), 4u);
  // GROUP is 3 and keeps its operand, 1 and 3. GEND is 4 and gets the index of its opening entry,
  // so the second GEND, entry 3, holds 2.
  const int32_t codes[4] = {3, 4, 3, 4}, args[4] = {1, 0, 3, 2};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s32(entry_at(buf, i) + de::kCommand), codes[i]) << i;
    EXPECT_EQ(s32(entry_at(buf, i) + de::kArgument), args[i]) << i;
  }
  release(buf);
}

TEST_F(DeffileLoadTest, ABlockLeftOpenAtTheEndIsAccepted) {
  // The check refuses a second opener inside a block and a close without one; it asks for no close
  // at the end of the file.
  uint32_t buf = load(lines({"1 GROUP 1", "2 END"}));
  ASSERT_NE(buf, 0u);
  EXPECT_EQ(R32(buf + db::kCount), 2u);
  release(buf);
}

TEST_F(DeffileLoadTest, LongLinesAreCutAtTheirLimit) {
  // A statement whose arguments stand at the end of a 300-character line.
  const std::string tail = " 1 2 3 4";
  // The command with its time and the tail are 8 characters each, so 284 spaces go between them
  // and the tail begins at character 293.
  const std::string wide = "2 CAMERA" + std::string(300 - 8 - tail.size(), ' ') + tail;
  ASSERT_EQ(wide.size(), 300u);
  {
    SCOPED_TRACE("in the middle: read whole");
    // The line before it makes this a later statement line, for which the limit is 510 characters,
    // so all 300 are read and the last argument arrives as 4.
    uint32_t buf = load(lines({"1 END", wide, "3 END"}));
    ASSERT_NE(buf, 0u);
    ASSERT_EQ(R32(buf + db::kCount), 3u);
    uint32_t e = entry_at(buf, 1);
    EXPECT_EQ(s32(e + de::kCommand), 1);
    EXPECT_EQ(s32(e + de::kArgument), 1);
    EXPECT_EQ(RF32(e + de::kVector + 8), 4.0f);
    release(buf);
  }
  {
    // The empty line is no statement, so the wide line is still the first one and has the shorter
    // limit. The cut at 254 falls in the spaces, and CAMERA is left without its first value.
    SCOPED_TRACE("the first statement line: cut after 254 characters");
    LogCapture log;
    // Cut there, the line's statement lacks its arguments and refuses the file.
    EXPECT_EQ(load(lines({"", wide, "3 END"})), 0u);
    EXPECT_EQ(print.call(print.count() - 1).arg(0), defs::kFmtPathValue1);
    EXPECT_NE(log.text().find("longer than 254"), std::string::npos) << log.text();
    EXPECT_EQ(R32(defs::kDeffileLineNumber), 2u);
    // A statement whose last argument stands past the cut keeps the ones before it.
    const std::string play = "2 PLAY 8" + std::string(300 - 8 - 2, ' ') + " 9";
    uint32_t buf = load(lines({"", play, "3 END"}));
    ASSERT_NE(buf, 0u);
    ASSERT_EQ(R32(buf + db::kCount), 2u);
    EXPECT_EQ(s32(entry_at(buf, 0) + de::kArgument), 8);
    EXPECT_EQ(RF32(entry_at(buf, 1) + de::kTime), 3.0f);
    EXPECT_EQ(R32(defs::kDeffileLineNumber), 3u);
    release(buf);
  }
  {
    SCOPED_TRACE("at the limits: reported only past them");
    // A PLAY statement padded to `length` characters, on the first statement line or later.
    const struct {
      // The limits themselves still pass: 254 on the first statement line and 510 on a later one,
      // with one character more reported. The padding is spaces at the end, so the cut loses
      // nothing and the load succeeds in all four cases.
      bool first;
      size_t length;
      bool reported;
    } cases[] = {{true, 254, false}, {true, 255, true}, {false, 510, false}, {false, 511, true}};
    for (const auto& k : cases) {
      SCOPED_TRACE(k.length);
      LogCapture log;
      const std::string line = "2 PLAY 8" + std::string(k.length - 8, ' ');
      uint32_t buf = load(k.first ? lines({"", line}) : lines({"1 END", line}));
      ASSERT_NE(buf, 0u);
      EXPECT_EQ(log.text().find("longer than") != std::string::npos, k.reported) << log.text();
      release(buf);
    }
  }
  {
    SCOPED_TRACE("beyond 510 characters later on");
    LogCapture log;
    const std::string huge = "2 PLAY 8" + std::string(600, ' ') + "9";
    uint32_t buf = load(lines({"1 END", huge, "3 END"}));
    ASSERT_NE(buf, 0u);
    ASSERT_EQ(R32(buf + db::kCount), 3u);
    EXPECT_EQ(s32(entry_at(buf, 1) + de::kArgument), 8);
    EXPECT_NE(log.text().find("stage.def:2: line longer than 510"), std::string::npos)
        << log.text();
    release(buf);
  }
}

TEST_F(DeffileLoadTest, WhenTheArrayCannotGrowTheFileIsRefused) {
  GuestHeap heap;
  make_file_table();
  const size_t base = heap.live_count();
  // Refuses requests of exactly this size, the first growth from 256 to 512 entries. The 257th of
  // the 300 statements needs it, so the reader gets that far and no further.
  heap.fail_sizes.insert(512 * de::kSize);
  std::vector<std::string> ls;
  for (int i = 0; i < 300; ++i) ls.push_back(std::to_string(i) + " END");
  LogCapture log;
  EXPECT_EQ(load(lines(ls)), 0u);
  EXPECT_EQ(print.call(print.count() - 1).arg(0), defs::kFmtGrowFailed);
  EXPECT_EQ(R32(defs::kDeffileLineNumber), 257u);
  EXPECT_NE(log.text().find("stage.def:257: the definition file is refused"), std::string::npos)
      << log.text();
  EXPECT_EQ(heap.live_count(), base);  // the buffer, the file's data and handle
}

TEST_F(DeffileLoadTest, TheArrayDoublesOnlyFromACapacityInRange) {
  constexpr int32_t kCapacityMax = 1 << 24;  // the largest array that still doubles, less one
  GuestHeap heap;
  make_file_table();
  // Growing takes a full array: a count equal to a capacity above zero and below 2^24. A capacity
  // of 2^24 - 1 is still doubled, 2^24 is not, and a count above the capacity is refused like a
  // capacity of zero or less.
  const struct {
    int32_t capacity, count;
    bool doubles;  // the new array is asked for
  } cases[] = {
      {1, 1, true},
      {0, 0, false},  // nothing to double
      {-4, -4, false},
      {kCapacityMax - 1, kCapacityMax - 1, true},
      {kCapacityMax, kCapacityMax, false},
      {4, 5, false},  // more in use than the array holds
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.capacity);
    // A buffer that says it is full; its array holds one entry whatever the count.
    Fake full(play::deffile_buffer_alloc, [&](Ctx* t) {
      uint32_t buf = sys::mem_alloc(t, db::kSize, 4), arr = sys::mem_alloc(t, de::kSize, 4);
      mem_fill(arr, 0, de::kSize);
      W32(buf + db::kEntries, arr);
      W32(buf + db::kCount, uint32_t(k.count));
      W32(buf + db::kCapacity, uint32_t(k.capacity));
      made.push_back(buf);
      t->r[3] = buf;
    });
    // The product is formed in uint32_t, so the negative capacity wraps round to a size to look
    // for and signed overflow cannot arise.
    const uint32_t bytes = uint32_t(k.capacity) * 2 * de::kSize;
    if (k.capacity > 1) heap.fail_sizes.insert(bytes);  // no room for the large ones
    const size_t grown = print_plain.count(), asked = heap.allocs.size();
    const uint32_t buf = load(lines({"1 END"}));
    bool doubled = false;
    for (size_t i = asked; i < heap.allocs.size(); ++i) doubled |= heap.allocs[i].size == bytes;
    EXPECT_EQ(doubled, k.doubles);
    // The growth report does not depend on the outcome: with 2^24 - 1 the request fails and the
    // report is there all the same.
    EXPECT_EQ(print_plain.count() - grown, k.doubles ? 1u : 0u);
    // Capacity 1 is the one case whose request is met. The array goes to 2, the new statement
    // takes index 1 behind the entry that was there, and the count ends at 2.
    if (k.capacity == 1) {
      ASSERT_NE(buf, 0u);
      EXPECT_EQ(R32(buf + db::kCapacity), 2u);
      EXPECT_EQ(R32(buf + db::kCount), 2u);
      EXPECT_EQ(s32(entry_at(buf, 1) + de::kCommand), 15);
      release(buf);
    } else {
      EXPECT_EQ(buf, 0u);
      EXPECT_EQ(print.call(print.count() - 1).arg(0), defs::kFmtGrowFailed);
    }
  }
}

// ---- The block check ----

class ValidateBlocksTest : public GuestTest {
 protected:
  static constexpr uint32_t kBuf = 0x80400000u, kArr = 0x80400100u;
  void put_codes(const std::vector<int32_t>& codes) {
    mem_fill(kArr, 0xEE, 32 * de::kSize);
    W32(kBuf + db::kEntries, kArr);
    W32(kBuf + db::kCount, uint32_t(codes.size()));
    W32(kBuf + db::kCapacity, 32);
    for (uint32_t i = 0; i < codes.size(); ++i) W32(kArr + de::kSize * i + de::kCommand, codes[i]);
  }
  Fake print{sys::debug_print_alt};
};

TEST_F(ValidateBlocksTest, BlocksPairUpWithoutNesting) {
  struct Case {
    // In the codes 3 opens a block and 4 closes one; the other values are commands that play no
    // part. For 3, 4, 2, 3, 7, 4 the closes at 1 and 5 get the openers 0 and 3.
    std::vector<int32_t> codes;
    uint32_t result, format;
    std::vector<std::pair<uint32_t, int32_t>> pairs;  // closing entry, its opener
  } cases[] = {
      {{}, 1, 0, {}},
      {{1, 2, 5}, 1, 0, {}},
      {{3, 1, 4}, 1, 0, {{2, 0}}},
      {{3, 4, 2, 3, 7, 4}, 1, 0, {{1, 0}, {5, 3}}},
      {{3, 1}, 1, 0, {}},
      {{4}, 0, defs::kFmtBlockUnopened, {}},
      {{3, 4, 4}, 0, defs::kFmtBlockUnopened, {{1, 0}}},
      {{3, 3, 4}, 0, defs::kFmtBlockNested, {}},
  };
  // The entry past the count is not read: a close there is no unopened block.
  put_codes({3, 4, 4});
  W32(kBuf + db::kCount, 2);
  EXPECT_EQ(defs::deffile_validate_blocks(&c, kBuf, kName), 1u);
  EXPECT_EQ(R32(kArr + de::kSize * 2 + de::kArgument), 0xEEEEEEEEu);
  EXPECT_EQ(print.count(), 0u);
  W32(defs::kDeffileLineNumber, 41);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.codes.size());
    size_t before = print.count();
    put_codes(k.codes);
    EXPECT_EQ(defs::deffile_validate_blocks(&c, kBuf, kName), k.result);
    // Pairs found before a refusal stay written: 3, 4, 4 is refused for its last entry, yet entry
    // 1 already holds 0.
    for (auto [close, open] : k.pairs)
      EXPECT_EQ(s32(kArr + de::kSize * close + de::kArgument), open) << close;
    if (k.format) {
      ASSERT_EQ(print.count(), before + 1);
      EXPECT_EQ(print.call(before).arg(0), k.format);
      EXPECT_EQ(print.call(before).arg(1), 41u);
    } else {
      EXPECT_EQ(print.count(), before);
    }
    // Entries other than closing ones keep their +0x14.
    for (uint32_t i = 0; i < k.codes.size(); ++i) {
      if (k.codes[i] != 4) {
        EXPECT_EQ(R32(kArr + de::kSize * i + de::kArgument), 0xEEEEEEEEu) << i;
      }
    }
  }
}

// ---- The parsers, on a line being split ----

class DeffileParserTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_game_data();
    put_str(kName, "stage.def");
    W32(defs::kDeffileLineNumber, 12);
  }
  // Starts splitting `line` and returns its first token.
  uint32_t split(const std::string& line) {
    put_str(kLine, line);
    // Starts the tokeniser, which keeps its place between calls. The first token is taken here and
    // the parser under test goes on from there, so a test has to split its line right before it
    // parses.
    return hle_strtok(kLine, defs::kDeffileDelimiters);
  }
  // A fresh entry: cleared, or filled with `fill`.
  void fresh(uint8_t fill = 0) {
    mem_fill(kEntry, fill, de::kSize);
    // Condition 1, the kind of a statement without a head word, is set even over a filler, so a
    // refused parse can be seen to leave it.
    W32(kEntry + de::kCondition, 1);
  }
  uint32_t last_report() const { return print.count() ? print.call(print.count() - 1).arg(0) : 0; }
  Fake print{sys::debug_print_alt};
  // Stands at the address that table words without a case of their own lead to, and returns 1 so
  // that such a command counts as accepted.
  Fake stray{kStrayCase, [](Ctx* t) { t->r[3] = 1; }};
};

using ConditionTest = DeffileParserTest;

TEST_F(ConditionTest, SubjectsOperatorsAndValues) {
  // Of an operator the first character counts, and after < or > a following = as well: <> reads as
  // <, =< as = and !< as !. The codes run 0 for !, 1 for =, 2 for <, 3 for <=, 4 for >= and 5 for
  // >. A value is read in decimal as far as its digits go, 12 from 12abc and 0 from 0x10; failing
  // that, it may be one of six words, from PLAYER for 0 up to expt for 5.
  struct Case {
    const char* rest;  // what follows the condition word
    uint32_t result;
    // Flag subjects store 6 or 7 in the place of a comparison. A word that begins with F gives 7
    // for F, P1 and P2, and the others tried here give 6; GATE has it the other way round, 6 for F
    // and 7 for no. PE takes a bare count and implies <=, code 3.
    int32_t kind, op, value;
  } cases[] = {
      {"HP < 5", 1, 7, 2, 5},      {"HP <= 5", 1, 7, 3, 5},     {"HP <> 5", 1, 7, 2, 5},
      {"HP != 5", 1, 7, 0, 5},     {"HP ! 5", 1, 7, 0, 5},      {"HP !< 5", 1, 7, 0, 5},
      {"HP == 5", 1, 7, 1, 5},     {"HP = 5", 1, 7, 1, 5},      {"HP =< 5", 1, 7, 1, 5},
      {"HP >= 5", 1, 7, 4, 5},     {"HP > 5", 1, 7, 5, 5},      {"HP >< 5", 1, 7, 5, 5},
      {"SCORE > 12", 1, 4, 5, 12}, {"TIME >= 0", 1, 5, 4, 0},   {"LIVES < 3", 1, 8, 2, 3},
      {"COUNT = 2", 1, 11, 1, 2},  {"DIST <= 9", 1, 15, 3, 9},  {"HP = 0x10", 1, 7, 1, 0},
      {"HP = 12abc", 1, 7, 1, 12}, {"HP = PLAYER", 1, 7, 1, 0}, {"HP = none", 1, 7, 1, 1},
      {"HP = Easy", 1, 7, 1, 2},   {"HP = NORM", 1, 7, 1, 3},   {"HP = hard", 1, 7, 1, 4},
      {"HP = expt", 1, 7, 1, 5},   {"F 12 Foo", 1, 2, 7, 12},   {"F 12 f", 1, 2, 7, 12},
      {"F -3 x", 1, 2, 6, -3},     {"GATE 4 F", 1, 3, 6, 4},    {"GATE 4 no", 1, 3, 7, 4},
      {"PE 30", 1, 12, 3, 30},     {"Pe 30", 1, 12, 3, 30},     {"PR < 2", 1, 6, 2, 2},
      {"Pr >= 2", 1, 6, 4, 2},     {"P1 F", 1, 9, 7, 0},        {"P1 yes", 1, 9, 6, 0},
      {"P2 false", 1, 10, 7, 0},   {"P2 on", 1, 10, 6, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rest);
    fresh();
    ASSERT_NE(split(std::string("IF ") + k.rest), 0u);
    EXPECT_EQ(defs::deffile_parse_condition(&c, kEntry, kName), k.result);
    EXPECT_EQ(s32(kEntry + de::kCondition), k.kind);
    EXPECT_EQ(s32(kEntry + de::kOperator), k.op);
    EXPECT_EQ(s32(kEntry + de::kCompare), k.value);
    // Nothing past the condition fields.
    EXPECT_EQ(get_bytes(kEntry + de::kArgument, de::kSize - de::kArgument),
              std::vector<uint8_t>(de::kSize - de::kArgument, 0));
    EXPECT_EQ(print.count(), 0u);
    // The line's next token is the one after the clause.
    EXPECT_EQ(hle_strtok(0, defs::kDeffileDelimiters), 0u);
  }
}

TEST_F(ConditionTest, TheSubjectTableReachesItsFirstAndLastCharacters) {
  // The table's first and last words made cases of their own; the characters beside the range
  // are unknown subjects.
  W32(defs::kDeffileKeywordTable, 0x800AFE4Cu);
  W32(defs::kDeffileKeywordTable + 4 * uint32_t(defs::kConditionLast - defs::kConditionFirst),
      0x800AFF44u);
  // A and v bound the range and lead to kinds 7 and 5 once their words are set. @ stands just
  // before A in ASCII and w just after v, so both fall outside the table and must not be looked up
  // in it.
  const struct {
    const char* rest;
    uint32_t result;
    int32_t kind;
  } cases[] = {{"A < 5", 1, 7}, {"v < 5", 1, 5}, {"@ < 5", 0, 1}, {"w < 5", 0, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.rest);
    fresh();
    split(std::string("IF ") + k.rest);
    EXPECT_EQ(defs::deffile_parse_condition(&c, kEntry, kName), k.result);
    EXPECT_EQ(s32(kEntry + de::kCondition), k.kind);
    if (!k.result) {
      EXPECT_EQ(last_report(), defs::kFmtUnknownSubject);
    }
  }
}

TEST_F(ConditionTest, AValueThatIsNoNumberAndNoWordKeepsTheOldOne) {
  // A word where a seventh value word would stand is none of them.
  put_text(defs::kConditionValueWords +
               defs::kConditionValueWordStride * (defs::kConditionValueWordCount - 1),
           "PAST");
  // None of these opens with a digit or is a value word as a whole: a sign or a leading point is
  // not taken as part of a number, and players and PLAYE are each one letter away from PLAYER.
  for (const char* v : {"-1", "+4", "players", "PLAYE", ".5", "past"}) {
    SCOPED_TRACE(v);
    for (uint8_t fill : {uint8_t(0), uint8_t(0x4D)}) {
      fresh(fill);
      split(std::string("IF HP = ") + v);
      EXPECT_EQ(defs::deffile_parse_condition(&c, kEntry, kName), 1u);
      EXPECT_EQ(s32(kEntry + de::kOperator), 1);
      // The multiplication spreads the fill byte over the word, 0x4D to 0x4D4D4D4D, which is what
      // the field held before. The clause is still accepted, with its old value.
      EXPECT_EQ(R32(kEntry + de::kCompare), fill * 0x01010101u);
    }
  }
}

TEST_F(ConditionTest, AnUnknownSecondCharacterReadsAsSubjectZero) {
  for (const char* subject : {"PX", "P", "P3"}) {
    SCOPED_TRACE(subject);
    fresh();
    split(std::string("IF ") + subject + " >= 6 END");
    const size_t before = print.count();
    // This is a warning and no refusal: the kind becomes 0, while operator and value are read as
    // usual and the line stands at END afterwards.
    EXPECT_EQ(defs::deffile_parse_condition(&c, kEntry, kName), 1u);
    EXPECT_EQ(s32(kEntry + de::kCondition), 0);
    EXPECT_EQ(s32(kEntry + de::kOperator), 4);
    EXPECT_EQ(s32(kEntry + de::kCompare), 6);
    ASSERT_EQ(print.count(), before + 1);
    const FakeCall& r = print.call(before);
    EXPECT_EQ(r.arg(0), defs::kFmtSecondChar);
    EXPECT_EQ(get_str(r.arg(1)), subject);
    EXPECT_EQ(r.arg(2), 12u);
    EXPECT_EQ(r.arg(3), kName);
    EXPECT_EQ(get_str(hle_strtok(0, defs::kDeffileDelimiters)), "END");
  }
}

TEST_F(ConditionTest, SyntaxErrorsAreRefusedWithTheirReport) {
  struct Case {
    const char* rest;
    uint32_t format;
    bool with_file;  // the report names the file before the line number
  } cases[] = {
      {"", defs::kFmtNoSubject, false},
      {"Quux = 1", defs::kFmtUnknownSubject, true},
      {"zed = 1", defs::kFmtUnknownSubject, true},
      {"# = 1", defs::kFmtUnknownSubject, true},
      {"@x = 1", defs::kFmtUnknownSubject, true},
      {"Zed = 1", defs::kFmtUnknownSubject, true},
      {"HP", defs::kFmtNoOperator, true},
      {"HP ~ 3", defs::kFmtUnknownOperator, true},
      {"HP 3", defs::kFmtUnknownOperator, true},
      {"HP <", defs::kFmtNoValue, true},
      {"F", defs::kFmtNoInteger, false},
      {"F 3", defs::kFmtNoFlag, false},
      {"GATE", defs::kFmtNoInteger, false},
      {"GATE 3", defs::kFmtNoFlag, false},
      {"PE", defs::kFmtNoCount, false},
      {"P1", defs::kFmtNoFlag, false},
      {"P2", defs::kFmtNoFlag, false},
      {"PR", defs::kFmtNoOperator, true},
  };
  // The unknown subjects miss in two ways. #, @x and zed begin outside the table's range, whereas
  // Quux and Zed lie within it and find a word that is no condition's.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rest);
    fresh();
    size_t before = print.count();
    split(std::string("IF ") + k.rest);
    EXPECT_EQ(defs::deffile_parse_condition(&c, kEntry, kName), 0u);
    ASSERT_EQ(print.count(), before + 1);
    const FakeCall& r = print.call(before);
    EXPECT_EQ(r.arg(0), k.format);
    if (k.with_file) {
      EXPECT_EQ(r.arg(1), kName);
      EXPECT_EQ(r.arg(2), 12u);
    } else {
      EXPECT_EQ(r.arg(1), 12u);
    }
  }
  EXPECT_EQ(stray.count(), 0u);  // a table word that names no case is not run
}

TEST_F(ConditionTest, TheComparisonOnItsOwn) {
  fresh();
  split("IF <= 7 rest");
  put_u32(kEntry + de::kCondition, 9);
  EXPECT_EQ(defs::deffile_parse_comparison(&c, kEntry, kName), 1u);
  EXPECT_EQ(s32(kEntry + de::kCondition), 9);
  EXPECT_EQ(s32(kEntry + de::kOperator), 3);
  EXPECT_EQ(s32(kEntry + de::kCompare), 7);
  EXPECT_EQ(get_str(hle_strtok(0, defs::kDeffileDelimiters)), "rest");
}

// ---- The command parser ----

class KeywordsTest : public DeffileParserTest {
 protected:
  // Parses `line` as a command (its first token) with the entry's condition kind `kind`.
  uint32_t parse(const std::string& line, int32_t kind = 1) {
    fresh();
    W32(kEntry + de::kCondition, uint32_t(kind));
    uint32_t token = split(line);
    return defs::deffile_parse_keywords(&c, kEntry, kName, token, int8_t(1), 2.5f);
  }
  Fake prefix{pools::str_prefix_nocase, &prefix_nocase};
  Fake subdef{defs::subdef_load, [this](Ctx* t) {
                names.push_back(get_str(t->r[3]));
                t->r[3] = subdef_index;
              }};
  Fake resolve{sys::file_name_resolve, [this](Ctx* t) {
                 names.push_back(get_str(t->r[3]));
                 t->r[3] = 5;
               }};
  uint32_t subdef_index = 6;
  std::vector<std::string> names;
};

TEST_F(KeywordsTest, CommandsStoreTheirCodeAndArguments) {
  using F = std::vector<std::pair<uint32_t, uint32_t>>;  // offset, word
  auto f = f32_bits;
  const uint32_t vt = de::kFlagV | de::kFlagT | de::kFlagM;
  // Offsets are listed for the fields a case is about and compared as raw words, so integers,
  // flags and floats share one list. MOVE keeps its second value alone, and PHASE stores its last
  // two crosswise: 0.5 at 0x20 and 1.5 at 0x1C.
  struct Case {
    std::string line;
    // Spelling decides between close relatives. GROUP in capitals opens a block, 3, but Group and
    // GROUPS give 4, and Group 4 leaves its number unstored. CAMERA in capitals is 1, while
    // CAMERa, Camera and CAMERAS give 10.
    int32_t code;
    // SPAWN packs its options: V, T and M are flags over the index in 0x14, G marks the reference
    // in 0x18 and E leaves it plain, and no reference is 0xFFFFFFFF. The fourth number goes to
    // 0x34 with its sign turned, so -4 is stored as 4. TUNE numbers its subjects in threes, X, Y
    // and Z in turn: aimx is 15, aimY is 16, and Tz, 14, closes the three before.
    F fields;
    std::vector<std::string> names = {};  // names resolved or loaded
  } cases[] = {
      {"CAMERA 3 1.5 -2 .25", 1, {{0x14, 3}, {0x1C, f(1.5f)}, {0x20, f(-2)}, {0x24, f(.25f)}}},
      {"CAMERA 3 +1 2 3 trailing", 1, {{0x14, 3}, {0x1C, f(1)}, {0x20, f(2)}, {0x24, f(3)}}},
      {"CAMXXA 1 2", 10, {{0x14, 0}}},
      {"CAMERa", 10, {}},
      {"Camera", 10, {}},
      {"CAMOFF 4", 7, {{0x14, 4}}},
      {"CAMOFf -9", 7, {{0x14, uint32_t(-9)}}},
      {"CAMPOS 9", 9, {{0x14, 0}}},
      {"CAMPOs 9 9", 9, {{0x14, 0}}},
      {"CAMERAS 2", 10, {}},
      {"RES data/x.bin 3 0.5 2",
       11,
       {{0x14, 5}, {0x18, 3}, {0x28, f(.5f)}, {0x2C, f(2)}},
       {"data/x.bin"}},
      {"WAIT 0.5", 20, {{0x1C, f(.5f)}}},
      {"WAIT -.5", 20, {{0x1C, f(-.5f)}}},
      {"MOVE 1 2", 5, {{0x1C, f(2)}}},
      {"NEXT 7.5", 5, {{0x1C, f(7.5f)}}},
      {"GROUP 4", 3, {{0x14, 4}}},
      {"GROUP 0", 3, {{0x14, 0}}},
      {"GEND", 4, {{0x14, 0}}},
      {"Group 4", 4, {{0x14, 0}}},
      {"GROUPS 4", 4, {}},
      {"SPAWN enemy.sub", 2, {{0x14, 6}, {0x18, 0xFFFFFFFFu}, {0x1C, 0}, {0x34, 0}}, {"enemy.sub"}},
      {"SPAWN default_one 1 2 3 -4 G 5 V 7 8 9 T 1 2 3 M",
       2,
       {{0x14, 6 | vt},
        {0x18, 5 | de::kReferenceGroup},
        {0x1C, f(1)},
        {0x20, f(2)},
        {0x24, f(3)},
        {0x28, f(7)},
        {0x2C, f(8)},
        {0x30, f(9)},
        {0x34, f(4)},
        {0x38, f(1)},
        {0x3C, f(2)},
        {0x40, f(3)}},
       {kDefaultSubdefName}},
      {"SPAWN Default", 2, {{0x14, 6}}, {kDefaultSubdefName}},
      {"SPAWN e.sub E 3 m", 2, {{0x14, 6 | de::kFlagM}, {0x18, 3}}, {"e.sub"}},
      {"SPAWN e.sub G 0", 2, {{0x18, de::kReferenceGroup}}, {"e.sub"}},
      {"SPAWN e.sub E 0", 2, {{0x18, 0}}, {"e.sub"}},
      // Names and tokens at their longest.
      {"SPAWN " + std::string(127, 'n'), 2, {{0x14, 6}}, {std::string(127, 'n')}},
      {"RES " + std::string(127, 'r') + " 1 2 3", 11, {{0x14, 5}}, {std::string(127, 'r')}},
      {"E" + std::string(defs::kCommandBufferSize - 2, 'x'), 15, {}},
      {"SPAWN e.sub 1 ; a note", 2, {{0x14, 6}, {0x1C, f(1)}}, {"e.sub"}},
      {"END", 15, {}},
      {"END 1 2", 15, {{0x14, 0}}},
      {"PLAY 3", 16, {{0x14, 3}}},
      {"PHASE 2 0.5 1.5", 17, {{0x14, 2}, {0x20, f(.5f)}, {0x1C, f(1.5f)}}},
      {"Phase 2 1 3", 17, {{0x14, 2}, {0x20, f(1)}, {0x1C, f(3)}}},
      {"TUNE PY 4 SPEED 2 DELAY 1", 12, {{0x14, 1}, {0x28, f(4)}, {0x2C, f(2)}, {0x18, f(1)}}},
      {"TUNE Px 4 delay -1", 12, {{0x14, 0}, {0x28, f(4)}, {0x18, f(-1)}, {0x2C, 0}}},
      {"TUNE Tz 0", 12, {{0x14, 14}}},
      {"TUNE dirZ 1", 12, {{0x14, 26}, {0x28, f(1)}}},
      {"TUNE aimx 1", 12, {{0x14, 15}}},
      {"aimY 2", 12, {{0x14, 16}, {0x28, f(2)}}},
      {"bbbX 2", 12, {{0x14, 18}}},
      {"KILL", 8, {}},
      {"LIGHT 2 0.5 0.25", 19, {{0x14, 2}, {0x1C, f(.5f)}, {0x20, f(.25f)}}},
      {"LIGHT 0 1 1", 19, {{0x14, 0}}},
      {"LOOP 9", 6, {{0x14, 9}}},
      {"L 9", 6, {{0x14, 9}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    names.clear();
    EXPECT_EQ(parse(k.line), 1u);
    EXPECT_EQ(s32(kEntry + de::kCommand), k.code);
    EXPECT_EQ(s32(kEntry + de::kCondition), 1);
    for (auto [off, word] : k.fields) EXPECT_EQ(R32(kEntry + off), word) << std::hex << off;
    EXPECT_EQ(names, k.names);
    EXPECT_EQ(print.count(), 0u);
  }
}

TEST_F(KeywordsTest, TheTablesReachTheirFirstAndLastCharacters) {
  // The tables' last words (and the subject table's first) made cases of their own.
  W32(defs::kDeffileCommandTable + 4 * uint32_t(defs::kCommandLast - defs::kCommandFirst),
      kCaseEnd);
  W32(defs::kDeffileSubjectTable, kSubjectCases[0]);
  W32(defs::kDeffileSubjectTable + 4 * uint32_t(defs::kSubjectLast - defs::kSubjectFirst),
      kSubjectCases[1]);
  // s is the last command character, so t is refused. F and t bound the subjects, and E and u lie
  // just outside. FY gives 0 + 1 = 1 and tZ gives 3 + 2 = 5, the base of the case plus the axis.
  const struct {
    const char* line;
    uint32_t result;
    int32_t code, argument;
  } cases[] = {
      {"s", 1, 15, 0},         {"sX 1", 1, 15, 0},      {"t", 0, 0, 0},  // past the commands
      {"TUNE FY 2", 1, 12, 1}, {"TUNE tZ 2", 1, 12, 5}, {"TUNE EY 2", 0, 0, 0},
      {"TUNE uY 2", 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(parse(k.line), k.result);
    EXPECT_EQ(s32(kEntry + de::kCommand), k.code);
    EXPECT_EQ(s32(kEntry + de::kArgument), k.argument);
  }
}

TEST_F(KeywordsTest, TheTokenIsCopiedNotChanged) {
  uint32_t token = split("TUNE PY 4");
  const std::string before = get_str(kLine, 32);
  fresh();
  EXPECT_EQ(defs::deffile_parse_keywords(&c, kEntry, kName, token, int8_t(0), 0.0f), 1u);
  EXPECT_EQ(get_str(kLine, 32), before);
}

TEST_F(KeywordsTest, RefusedCommandsReport) {
  struct Case {
    std::string line;
    // The long word of E and x holds kCommandBufferSize characters, which leaves no room for the
    // terminator. One character fewer is accepted as END in the test of the good commands.
    uint32_t format;
  } cases[] = {
      {"ZAP", defs::kFmtUnknownCommand},
      {"E" + std::string(defs::kCommandBufferSize - 1, 'x'), defs::kFmtUnknownCommand},  // no room

      {"#", defs::kFmtUnknownCommand},
      {"Apple", defs::kFmtUnknownCommand},
      {"tick", defs::kFmtUnknownCommand},
      {"9", defs::kFmtUnknownCommand},
      {"CAM", defs::kFmtSixthChar},
      {"CAMER", defs::kFmtSixthChar},
      {"CAMERB 1", defs::kFmtSixthChar},
      {"CAMOFF", defs::kFmtSixthChar},
      {"CAMERA 1 2 3", defs::kFmtPathValue3},
      {"CAMERA 1 2 x 4", defs::kFmtPathValue2},
      {"CAMERA 1 y 3 4", defs::kFmtPathValue1},
      {"CAMERA", defs::kFmtPathValue1},
      {"RES", defs::kFmtResolveFailed},
      {"RES a 1 2", defs::kFmtResolveFailed},
      {"WAIT", defs::kFmtValueMissing},
      {"WAIT x", defs::kFmtValueBad},
      {"WAIT 1e40", defs::kFmtValueBad},
      {"MOVE 1", defs::kFmtValueMissing},
      {"GROUP", defs::kFmtValueMissing},
      {"GROUP -2", defs::kFmtValueBad},
      {"SPAWN", defs::kFmtSubdefFailed},
      {"SPAWN e.sub Q", defs::kFmtSubdefFailed},
      {"SPAWN e.sub V 1 2", defs::kFmtSubdefFailed},
      {"SPAWN e.sub 1 2 3 4 5", defs::kFmtSubdefFailed},
      {"SPAWN e.sub 1e39", defs::kFmtSubdefFailed},
      {"SPAWN e.sub G", defs::kFmtSubdefFailed},
      {"SPAWN " + std::string(128, 'n'), defs::kFmtSubdefFailed},
      {"PLAY", defs::kFmtValueMissing},
      {"PHASE 1 2", defs::kFmtValueMissing},
      {"TUNE", defs::kFmtSubject},
      {"TUNE Ez 1", defs::kFmtSubject},
      {"TUNE PW 1", defs::kFmtSubject},
      {"TUNE aim 1", defs::kFmtSubject},
      {"TUNE PY", defs::kFmtSubject},
      {"TUNE PY 1 FAST 2", defs::kFmtSubject},
      {"TUNE PY 1 SPEED", defs::kFmtSubject},
      {"LIGHT 3 1 2", defs::kFmtValueBad},
      {"LIGHT -1 1 2", defs::kFmtValueBad},
      {"LIGHT 1 1", defs::kFmtValueMissing},
      {"LOOP", defs::kFmtValueMissing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    names.clear();
    size_t before = print.count();
    EXPECT_EQ(parse(k.line), 0u);
    ASSERT_GT(print.count(), before);
    EXPECT_EQ(last_report(), k.format);
    EXPECT_EQ(print.call(print.count() - 1).arg(1), kName);
    EXPECT_EQ(print.call(print.count() - 1).arg(2), 12u);
    EXPECT_TRUE(names.empty());  // nothing loaded for a refused statement
  }
  EXPECT_EQ(stray.count(), 0u);
}

TEST_F(KeywordsTest, AFailedSetCommandStoresCodeZero) {
  for (const char* line : {"TUNE PW 1", "TUNE", "TUNE ~", "aimW 1"}) {
    SCOPED_TRACE(line);
    fresh();
    W32(kEntry + de::kCommand, 77);
    split(line);
    EXPECT_EQ(defs::deffile_parse_keywords(&c, kEntry, kName, kLine, int8_t(0), 0.0f), 0u);
    EXPECT_EQ(R32(kEntry + de::kCommand), 0u);
  }
}

TEST_F(KeywordsTest, ANullTokenIsAnUnknownCommand) {
  fresh();
  // 0 is what the tokeniser gives at the end of a line, so this is the state after a head word
  // with nothing behind it.
  EXPECT_EQ(defs::deffile_parse_keywords(&c, kEntry, kName, 0u, int8_t(0), 0.0f), 0u);
  EXPECT_EQ(last_report(), defs::kFmtUnknownCommand);
}

TEST_F(KeywordsTest, ATableWordOfNoCaseRunsThatCode) {
  // The table word for X names no case of the parser, so control passes to that address with the
  // parser's own arguments, and what it returns is the parser's result: 1 here, 0 once the body is
  // replaced below.
  EXPECT_EQ(parse("XRAY 1"), 1u);
  ASSERT_EQ(stray.count(), 1u);
  const FakeCall& k = stray.call(0);
  EXPECT_EQ(k.arg(0), kEntry);
  EXPECT_EQ(k.arg(1), kName);
  EXPECT_EQ(get_str(k.arg(2)), "XRAY");
  EXPECT_EQ(k.arg(3), 1u);
  EXPECT_EQ(k.farg(0), 2.5);
  stray.body([](Ctx* t) { t->r[3] = 0; });
  EXPECT_EQ(parse("XRAY 1"), 0u);
}

TEST_F(KeywordsTest, KillDropsTheStatementsCondition) {
  // Kind 1 has nothing to drop and is silent. The others, a comparison, ONCE and even 0, are set
  // back to 1 and reported once, so a KILL entry carries no condition.
  for (int32_t kind : {1, 7, 13, 0}) {
    SCOPED_TRACE(kind);
    size_t before = print.count();
    EXPECT_EQ(parse("KILL", kind), 1u);
    EXPECT_EQ(s32(kEntry + de::kCommand), 8);
    EXPECT_EQ(s32(kEntry + de::kCondition), 1);
    EXPECT_EQ(print.count() - before, kind == 1 ? 0u : 1u);
    if (kind != 1) {
      EXPECT_EQ(last_report(), defs::kFmtConditionDropped);
    }
  }
}

TEST_F(KeywordsTest, SubDefinitionIndexChecks) {
  struct Case {
    // Flags are laid over the index. V and T add 0x50000000, so 0x0FFFFFFF becomes 0x5FFFFFFF,
    // reported but kept. With M as well 0x8FFFFFFF becomes 0xFFFFFFFF, the value that stands for a
    // failed load, and is refused.
    uint32_t index;
    const char* line;
    uint32_t result, format, arg;
  } cases[] = {
      {6, "SPAWN e.sub", 1, 0, 6},
      {uint32_t(-1), "SPAWN e.sub", 0, defs::kFmtSubdefFailed, 0},
      {0x01000003u, "SPAWN e.sub", 1, defs::kFmtSubdefIndex, 0x01000003u},
      {0x8FFFFFFFu, "SPAWN e.sub V 1 2 3 T 1 2 3 M", 0, defs::kFmtSubdefIndex, 0xFFFFFFFFu},
      {0x0FFFFFFFu, "SPAWN e.sub V 1 2 3 T 1 2 3", 1, defs::kFmtSubdefIndex, 0x5FFFFFFFu},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    subdef_index = k.index;
    size_t before = print.count();
    EXPECT_EQ(parse(k.line), k.result);
    if (k.result) {
      EXPECT_EQ(R32(kEntry + de::kArgument), k.arg);
    }
    if (k.format) {
      ASSERT_GT(print.count(), before);
      EXPECT_EQ(print.call(before).arg(0), k.format);
    } else {
      EXPECT_EQ(print.count(), before);
    }
  }
}

TEST_F(KeywordsTest, TheSubDefinitionLoadsAfterTheLineIsRead) {
  // Loading a sub-definition splits its own file: the line's options must be read by then.
  subdef.body([this](Ctx* t) {
    names.push_back(get_str(t->r[3]));
    put_str(0x80300600u, "other file text");
    // Starts the shared tokeniser on another string, as a real load would. Options fetched after
    // this would come from that text, and the 2 and G 4 checked below would be lost.
    hle_strtok(0x80300600u, defs::kDeffileDelimiters);
    t->r[3] = 2;
  });
  EXPECT_EQ(parse("SPAWN e.sub 1 2 G 4"), 1u);
  EXPECT_EQ(R32(kEntry + de::kReference), 4u | de::kReferenceGroup);
  EXPECT_EQ(RF32(kEntry + de::kVector + 4), 2.0f);
  EXPECT_EQ(R32(kEntry + de::kArgument), 2u);
}
}  // namespace

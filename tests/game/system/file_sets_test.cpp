#include "game/system/file_sets.h"

#include <string>
#include <vector>

#include "formats/game/system/sample_files.h"
#include "game/system/files.h"
#include "runtime/irq.h"
#include "tests/game/system/system_fixture.h"
#include "tests/support/log_capture.h"

namespace {
constexpr uint32_t kName = 0x80300000;
namespace fs = sys::file_set_record;

class FileSetTest : public SystemTest {};

TEST_F(FileSetTest, FileSetListFillsTheTable) {
  put_str(sys::kPathPrefixSource0, "pre");
  put_str(sys::kPathPrefixSource1, "variant_b\\");
  put_str(sys::kPathPrefixSource2, "c/");
  disc_file("sets.txt", sample_files::file_set_list());
  put_str(kName, "sets.txt");
  EXPECT_EQ(sys::file_set_load(&c, kName), 3u);
  EXPECT_EQ(get_str(sys::kPathPrefixes), "pre");
  EXPECT_EQ(get_str(sys::kPathPrefixes + 64), "variant_b\\");
  EXPECT_EQ(get_str(sys::kPathPrefixes + 128), "c/");
  uint32_t r0 = sys::kFileSetTable, r1 = r0 + fs::kSize, r2 = r1 + fs::kSize;
  EXPECT_EQ(get_str(r0 + fs::kDefinition), "stage1.def");
  EXPECT_EQ(get_str(r0 + fs::kShared), "shared1");
  ASSERT_EQ(R32(r0 + fs::kNameCount), 2u);
  EXPECT_EQ(get_str(R32(R32(r0 + fs::kNames))), "setA");
  EXPECT_EQ(get_str(R32(R32(r0 + fs::kNames) + 4)), "setB");
  EXPECT_EQ(R32(r1 + fs::kNames), 0u);  // no names: not usable for a demo
  EXPECT_EQ(R32(r1 + fs::kNameCount), 0u);
  EXPECT_EQ(R32(r2 + fs::kNameCount), fs::kNameMax);
  EXPECT_EQ(get_str(R32(R32(r2 + fs::kNames) + 16)), "n5");
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
  put_str(kName, "missing.txt");
  EXPECT_EQ(sys::file_set_load(&c, kName), 0u);
}
// A list that holds no text says so; one that ends inside a line, as a list cut short does, says
// which records that leaves empty (the last one perhaps cut short). A cut after the twelfth
// record loses nothing that is read.
TEST_F(FileSetTest, AnEmptyOrCutListSaysWhatItLoses) {
  const auto records = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += "d" + std::to_string(i) + ".def sh s" + std::to_string(i) + "\n";
    return s;
  };
  const std::string cut = "[files] file-set list sets.txt ends inside line ";
  struct Case {
    const char* what;
    std::string text;
    uint32_t filled;
    std::string log;
  } cases[] = {
      {"whole", records(3), 3, ""},
      {"no bytes", "", 0, "[files] file-set list sets.txt is empty: it names no session's files\n"},
      {"zero bytes only", std::string(49, '\0'), 0,
       "[files] file-set list sets.txt is empty (its 49 bytes are all zero): it names no "
       "session's files\n"},
      {"cut in a record", "; sets\n" + records(4) + "d4.def sh", 5,
       cut + "6, as a file cut there does: record 4 may be cut short and records 5 to 11 are "
             "empty\n"},
      {"cut in a comment", records(2) + "\r\n; la", 2,
       cut + "4, as a file cut there does: records 2 to 11 are empty\n"},
      {"cut in the only line", "; stage sess", 0,
       cut + "1, as a file cut there does: every record is empty\n"},
      {"cut in the twelfth record", records(11) + "d11.def", 12,
       cut + "12, as a file cut there does: record 11 may be cut short\n"},
      {"cut in a comment after twelve records", records(12) + "; more", 12, ""},
      {"cut after the twelfth record, which is read whole", records(13) + "d13", 12, ""},
  };
  put_str(kName, "sets.txt");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    disc_file("sets.txt", k.text);
    LogCapture log;
    EXPECT_EQ(sys::file_set_load(&c, kName), k.filled);
    EXPECT_EQ(log.text(), k.log);
  }
}

// The read loop polls interrupts after every line, a skipped comment or empty line too.
TEST_F(FileSetTest, TheListLoopPollsInterruptsAfterSkippedLines) {
  disc_file("sets.txt", "x");
  const std::vector<std::string> lines = {"; one", "", "; two"};
  size_t reads = 0;
  std::vector<bool> seen;  // at each read: whether the interrupt posted at the first had run
  bool ran = false;
  Fake read_line(sys::file_read_line, [&](Ctx* k) {
    seen.push_back(ran);
    if (reads == 0) post_irq([&](Ctx*) { ran = true; });
    if (reads >= lines.size()) {
      k->r[3] = 0;
      return;
    }
    put_str(k->r[3], lines[reads++]);
  });
  put_str(kName, "sets.txt");
  EXPECT_EQ(sys::file_set_load(&c, kName), 0u);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, true}));
}
}  // namespace

#include "game/system/file_sets.h"

#include <string>
#include <vector>

#include "formats/game/system/sample_files.h"
#include "game/system/files.h"
#include "runtime/irq.h"
#include "tests/game/system/system_fixture.h"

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

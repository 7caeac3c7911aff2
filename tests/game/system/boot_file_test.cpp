/*
 * Runs the boot script reader on a disc file and checks the line store in guest memory that it
 * fills. Taking a line removes it from the front and lowers the count, a pushed line goes in at
 * the front, and an empty store yields an empty string. The tests watch the count as well as the
 * text, so a read must come before the lines are taken.
 */
#include "game/system/boot_file.h"

#include "formats/game/system/sample_files.h"
#include "game/system/files.h"
#include "tests/game/system/system_fixture.h"

namespace {
constexpr uint32_t kName = 0x80300000, kLine = 0x80300100;

class BootFileTest : public SystemTest {
 protected:
  std::string next() {
    // Old text in the buffer shows that an empty store really writes an empty string.
    put_str(kLine, "garbage");
    sys::boot_file_next_line(&c, kLine);
    return get_str(kLine);
  }
  void read(const std::string& text) {
    disc_file("boot.txt", text);
    put_str(kName, "boot.txt");
    sys::boot_file_read(&c, kName);
  }
};

TEST_F(BootFileTest, LinesComeOutInFileOrderThenEmpty) {
  read(sample_files::boot_script());
  EXPECT_EQ(R32(sys::kBootLineCount), 3u);
  EXPECT_EQ(next(), "frontend");
  EXPECT_EQ(next(), "mode 8 1");
  EXPECT_EQ(next(), "last line");
  EXPECT_EQ(next(), "");
  EXPECT_EQ(next(), "");
  EXPECT_EQ(R32(sys::kBootLineCount), 0u);
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);  // the file was closed
}

TEST_F(BootFileTest, PushedLineIsReadNext) {
  read("a\nb\n");
  // The pushed text sits 256 bytes past kLine, since next() overwrites kLine and the text is
  // pushed again later.
  put_str(kLine + 256, "pushed");
  sys::boot_file_push_line(&c, kLine + 256);
  EXPECT_EQ(next(), "pushed");
  EXPECT_EQ(next(), "a");
  sys::boot_file_push_line(&c, kLine + 256);
  EXPECT_EQ(next(), "pushed");
  EXPECT_EQ(next(), "b");
  EXPECT_EQ(next(), "");
  sys::boot_file_push_line(&c, kLine + 256);  // into an empty store
  EXPECT_EQ(next(), "pushed");
}

TEST_F(BootFileTest, LimitsOfTheStore) {
  LogCapture log;
  read(sample_files::boot_script_over_the_limits());
  EXPECT_EQ(R32(sys::kBootLineCount), sys::kBootLineMax);
  EXPECT_EQ(next(), std::string(127, 'x'));  // cut to the line size
  EXPECT_EQ(next(), "line0");
  EXPECT_NE(log.text().find("[boot]"), std::string::npos);
  // A full store drops its last line for a pushed one.
  sys::boot_file_push_line(&c, kName);  // "boot.txt"
  sys::boot_file_push_line(&c, kName);
  EXPECT_EQ(R32(sys::kBootLineCount), sys::kBootLineMax);
  EXPECT_EQ(R8(sys::kBootLines + sys::kBootLineMax * sys::kBootLineSize),
            0);  // nothing written past
  EXPECT_EQ(next(), "boot.txt");
}

TEST_F(BootFileTest, MissingFileLeavesTheStoreEmpty) {
  // A stale count of 5 shows that a failed read resets the store.
  put_u32(sys::kBootLineCount, 5);
  put_str(kName, "nothing.txt");
  sys::boot_file_read(&c, kName);
  EXPECT_EQ(R32(sys::kBootLineCount), 0u);
  EXPECT_EQ(next(), "");
}
}  // namespace

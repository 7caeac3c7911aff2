#include "runtime/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {
TEST(RuntimeLogTest, LinesAreTaggedAndEndInOneNewline) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  log_set_stream(f);
  log_line("setup", "loaded %d sections at %08X", 3, 0x80300100u);
  log_line("OSReport", "already ends\n");
  log_text("mmio", std::string(3000, 'x'));  // longer than the formatting buffer
  log_flush();
  log_set_stream(nullptr);
  std::fclose(f);
  std::string text(buf, len);
  std::free(buf);
  EXPECT_EQ(text, "[setup] loaded 3 sections at 80300100\n[OSReport] already ends\n[mmio] " +
                      std::string(3000, 'x') + "\n");
}

// Standard error sent to a temporary file for the length of a scope.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()), saved_(dup(2)) {
    std::fflush(stderr);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string text() {
    std::fflush(stderr);
    std::string s;
    std::rewind(file_);
    for (int ch; (ch = std::fgetc(file_)) != EOF;) s += char(ch);
    return s;
  }

 private:
  FILE* file_;
  int saved_;
};

// A log file that cannot take a line (/dev/full: a full file system) gives way to standard
// error, which gets the reason, the line that failed and every line after it.
TEST(RuntimeLogTest, AFileThatFailsAWriteGivesWayToStandardError) {
  ASSERT_TRUE(log_open_file("/dev/full"));
  StderrCapture err;
  log_line("setup", "first %d", 1);
  log_line("setup", "second");
  log_flush();
  EXPECT_EQ(log_stream(), stderr);
  EXPECT_EQ(err.text(),
            "[log] cannot write /dev/full (No space left on device): the log goes on on standard "
            "error\n[setup] first 1\n[setup] second\n");
  log_set_stream(nullptr);
}
}  // namespace

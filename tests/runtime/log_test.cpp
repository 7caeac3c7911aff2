#include "runtime/log.h"

#include <gtest/gtest.h>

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
}  // namespace

/*
 * Checks the text fn_locate returns for an address against a small fixed function table. The first
 * test covers the verdict for each position an address can have: at a start, inside a function, in
 * a gap within or between files, and outside the table. The second pins down the complete output,
 * including the neighbour lines.
 */
#include "tools/fn_locate.h"

#include <gtest/gtest.h>

namespace {
// Fills the function slot of the table entries; the tests look only at the text.
void nothing(Ctx*) {}

// Two modules: a.cpp holds 0x80001000 (0x20 bytes) and 0x80001040 (0x10), b.cpp 0x80002000.
const std::vector<FnEntry> kTable = {
    {0x80001000, 0x20, nothing, "first", "game/x/a.cpp"},
    {0x80001040, 0x10, nothing, "second", "game/x/a.cpp"},
    {0x80002000, 0x08, nothing, "third", "game/x/b.cpp"},
};

// A function's end is exclusive: first covers 0x80001000 up to 0x80001020, so 0x8000101C lies in
// it and 0x80001020 does not. In a gap the mark falls on the next function up; above the last
// function there is none, so that case expects an unmarked line.
TEST(FnLocateTest, SaysWhereAnAddressStandsAndWhichFileANewFunctionGoesIn) {
  struct Case {
    uint32_t addr;
    const char* verdict;
    const char* marked;  // the neighbour line marked with '>'
  } cases[] = {
      {0x80001000, "0x80001000 is first (0x80001000, 32 bytes), registered in game/x/a.cpp",
       "> 80001000 32 first game/x/a.cpp"},
      {0x8000101C, "0x8000101C lies in first (0x80001000, 32 bytes), registered in game/x/a.cpp",
       "> 80001000 32 first game/x/a.cpp"},
      {0x80001020,
       "0x80001020 is not translated: it lies between first (ends at 0x80001020) and second "
       "(0x80001040), both in game/x/a.cpp. A function there goes in that file, between them.",
       "> 80001040 16 second game/x/a.cpp"},
      {0x80001800,
       "0x80001800 is not translated: it lies between second (ends at 0x80001050), the last "
       "function of game/x/a.cpp, and third (0x80002000), the first of game/x/b.cpp.",
       "> 80002000 8 third game/x/b.cpp"},
      {0x80000800, "0x80000800 is not translated: it lies below every function",
       "> 80001000 32 first game/x/a.cpp"},
      {0x80003000, "0x80003000 is not translated: it lies above every function; the last is third",
       "  80002000 8 third game/x/b.cpp"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.addr);
    const std::string out = fn_locate(kTable, k.addr, 1);
    // rfind from position 0 matches only at the start, so a verdict here may be just the beginning
    // of the first line.
    EXPECT_EQ(out.rfind(k.verdict, 0), 0u) << out;
    // The newlines on both sides make the neighbour entry match as a whole line.
    EXPECT_NE(out.find(std::string("\n") + k.marked + "\n"), std::string::npos) << out;
  }
}

TEST(FnLocateTest, ListsTheNeighboursOnEachSide) {
  EXPECT_EQ(fn_locate(kTable, 0x80001044, 1),
            "0x80001044 lies in second (0x80001040, 16 bytes), registered in game/x/a.cpp\n"
            "  80001000 32 first game/x/a.cpp\n"
            "> 80001040 16 second game/x/a.cpp\n"
            "  80002000 8 third game/x/b.cpp\n");
  EXPECT_EQ(fn_locate({}, 0x80001044, 3), "0x80001044 is not translated, and the table is empty\n");
}
}  // namespace

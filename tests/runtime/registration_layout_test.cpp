// The function table as the source files lay it out: each file holds one guest module, its
// functions registered in ascending address order, and no two files' address ranges overlap.
// Derived from the registrations themselves, not from a list.
#include <algorithm>
#include <map>
#include <string>

#include "runtime/table.h"
#include "tests/support/guest_test.h"

namespace {
struct Range {
  uint32_t lo = 0xFFFFFFFFu;
  uint64_t hi = 0;  // one past the last byte
};

TEST(RegistrationLayoutTest, EachFileRegistersInAscendingOrder) {
  std::map<std::string, const FnEntry*> last;
  for (const FnEntry& e : fn_registrations()) {
    auto it = last.find(e.file);
    if (it != last.end()) {
      EXPECT_LT(it->second->addr, e.addr)
          << e.file << ": " << e.name << " is registered after " << it->second->name;
    }
    last[e.file] = &e;
  }
}

TEST(RegistrationLayoutTest, NoTwoFilesAddressRangesOverlap) {
  std::map<std::string, Range> ranges;
  for (const FnEntry& e : fn_registrations()) {
    Range& r = ranges[e.file];
    r.lo = std::min(r.lo, e.addr);
    r.hi = std::max(r.hi, uint64_t(e.addr) + e.size);
  }
  std::vector<std::pair<std::string, Range>> sorted(ranges.begin(), ranges.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.second.lo < b.second.lo; });
  for (size_t i = 1; i < sorted.size(); ++i) {
    const auto& [pf, p] = sorted[i - 1];
    const auto& [f, r] = sorted[i];
    EXPECT_LE(p.hi, r.lo) << pf << " (" << std::hex << p.lo << "-" << p.hi << ") overlaps " << f
                          << " (" << r.lo << "-" << r.hi << ")";
  }
}

TEST(RegistrationLayoutTest, EveryRegistrationNamesItsSourceFile) {
  for (const FnEntry& e : fn_registrations()) {
    std::string f = e.file;
    EXPECT_TRUE(f.rfind("game/", 0) == 0 || f.rfind("sdk/", 0) == 0 || f.rfind("tests/", 0) == 0 ||
                f.rfind("bench/", 0) == 0)
        << e.name << " in " << f;
  }
}
}  // namespace

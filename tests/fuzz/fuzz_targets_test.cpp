// Every fuzz target over its seeds and a bounded number of deterministic mutations of them: the
// sanitizer build of the suite thereby fuzzes each format a little on every run, and an input
// a fuzz run found is pinned here as a regression case.
#include <cstdio>
#include <random>
#include <sstream>

#include "fuzz/fuzz_target.h"
#include "runtime/log.h"
#include "tests/support/guest_test.h"

namespace {
struct FuzzFinding : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void throw_finding(const std::string& message) { throw FuzzFinding(message); }

std::string hex(FuzzInput in) {
  std::ostringstream s;
  for (size_t i = 0; i < in.size() && i < 256; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", in[i]);
    s << b;
  }
  if (in.size() > 256) s << "... (" << in.size() << " bytes)";
  return s.str();
}

// One of a few mutations libFuzzer also makes: flip a bit, set a byte to an edge value, copy a
// word over another, cut, or grow.
std::vector<uint8_t> mutate(std::vector<uint8_t> v, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
  switch (rng() % 5) {
    case 0:
      if (!v.empty()) v[pick(v.size())] ^= uint8_t(1u << (rng() % 8));
      break;
    case 1: {
      static const uint8_t kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
      if (!v.empty()) v[pick(v.size())] = kEdges[rng() % 5];
      break;
    }
    case 2:
      if (v.size() >= 8) {
        size_t from = pick(v.size() - 3), to = pick(v.size() - 3);
        for (int i = 0; i < 4; ++i) v[to + size_t(i)] = v[from + size_t(i)];
      }
      break;
    case 3:
      v.resize(pick(v.size() + 1));
      break;
    default:
      v.insert(v.begin() + std::ptrdiff_t(pick(v.size() + 1)), size_t(1 + rng() % 16),
               uint8_t(rng()));
      break;
  }
  return v;
}

class FuzzTargetsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fuzz_set_fail_hook(throw_finding);
    quiet_ = std::fopen("/dev/null", "w");
    log_set_stream(quiet_);
  }
  void TearDown() override {
    log_set_stream(nullptr);
    if (quiet_) std::fclose(quiet_);
    fuzz_set_fail_hook(nullptr);
  }
  // Runs `target` on `input`; a finding or an untranslated call fails the test with the input.
  void run(const FuzzTarget& target, FuzzInput input) {
    try {
      target.run(input);
    } catch (const std::exception& e) {
      ADD_FAILURE() << target.name << ": " << e.what() << "\ninput: " << hex(input);
    }
  }
  FILE* quiet_ = nullptr;
};

TEST_F(FuzzTargetsTest, ThereAreTargets) { ASSERT_FALSE(fuzz_targets().empty()); }

// One case a target, so that the suite's shards share the targets out.
class EveryFuzzTargetTest : public FuzzTargetsTest,
                            public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryFuzzTargetTest, HasSeedsAndKeepsItsPropertiesOnMutations) {
  const FuzzTarget* target = fuzz_target(GetParam());
  ASSERT_NE(target, nullptr) << GetParam();
  FuzzSeeds seeds = target->seeds();
  ASSERT_FALSE(seeds.empty()) << target->name;
  std::mt19937 rng(12345);
  for (const std::vector<uint8_t>& seed : seeds) {
    run(*target, seed);
    std::vector<uint8_t> v = seed;
    for (int i = 0; i < 40 && !HasFailure(); ++i) {
      v = mutate(rng() % 4 ? v : seed, rng);
      run(*target, v);
    }
  }
}

std::vector<std::string> fuzz_target_names() {
  std::vector<std::string> names;
  for (const FuzzTarget& target : fuzz_targets()) names.push_back(target.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, EveryFuzzTargetTest, ::testing::ValuesIn(fuzz_target_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// Inputs fuzz runs found, each kept as a case of its target: the scanner's differential check
// against the host library (a set without its end on an empty input, a run of length letters;
// the width past the int range it found is a case of the scanner's own tests).
TEST_F(FuzzTargetsTest, InputsThatFuzzRunsFoundStayFixed) {
  struct Finding {
    const char* target;
    std::vector<uint8_t> input;
  };
  auto bytes = [](std::initializer_list<std::string> parts) {
    std::vector<uint8_t> v;
    for (const std::string& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  const Finding findings[] = {
      {"crt_scan", bytes({std::string(1, '\0'), "%[aY"})},
      {"crt_scan", bytes({"\x02", "  ", "%hhhhhhhhn"})},
  };
  for (const Finding& f : findings) {
    const FuzzTarget* target = fuzz_target(f.target);
    ASSERT_NE(target, nullptr) << f.target;
    run(*target, f.input);
  }
}
}  // namespace

// Fuzz targets: one per file format the program reads, each feeding its input through the real
// loading path and checking afterwards what must hold (guest memory outside the blocks the code
// owns untouched, the guest stack frame intact, the heaps consistent).
//
// A target is defined once with DM_FUZZ_TARGET(name) and its seed inputs, built by the tests'
// own file builders, with DM_FUZZ_SEEDS(name). The fuzz build (-DDM_FUZZ=ON, clang) makes one
// libFuzzer executable per target; the test suite runs every target over its seeds and a
// bounded number of mutations of them, and a finding's input becomes a case there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/ctx.h"

using FuzzInput = std::span<const uint8_t>;
using FuzzSeeds = std::vector<std::vector<uint8_t>>;

struct FuzzTarget {
  const char* name;
  void (*run)(FuzzInput input);
  FuzzSeeds (*seeds)();
};
const std::vector<FuzzTarget>& fuzz_targets();
const FuzzTarget* fuzz_target(const std::string& name);

struct FuzzRegistration {
  FuzzRegistration(const char* name, void (*run)(FuzzInput), FuzzSeeds (*seeds)());
};

#define DM_FUZZ_TARGET(NAME)                                                   \
  void dm_fuzz_run_##NAME(FuzzInput input);                                    \
  FuzzSeeds dm_fuzz_seeds_##NAME();                                            \
  static const FuzzRegistration dm_fuzz_reg_##NAME{#NAME, &dm_fuzz_run_##NAME, \
                                                   &dm_fuzz_seeds_##NAME};     \
  void dm_fuzz_run_##NAME([[maybe_unused]] FuzzInput input)
#define DM_FUZZ_SEEDS(NAME) FuzzSeeds dm_fuzz_seeds_##NAME()

// A property that must hold after the input was processed; a violation is a finding (the fuzz
// build aborts with the message, the test suite fails the running test).
#define FUZZ_CHECK(COND, ...) \
  ((COND) ? (void)0 : fuzz_fail(__FILE__, __LINE__, #COND, std::string(__VA_ARGS__)))
[[noreturn]] void fuzz_fail(const char* file, int line, const char* cond, const std::string& what);
// The test suite reports findings as test failures (the hook must not return).
using FuzzFailHook = void (*)(const std::string& message);
void fuzz_set_fail_hook(FuzzFailHook hook);

// Once per process: the runtime on the virtual clock. Each input then starts from a clean
// runtime (fuzz_reset) and a context like a translated caller's.
void fuzz_init();
void fuzz_reset(Ctx* c);

// Canaries: filled guest ranges that the code under test must not write. check_canaries
// reports the first changed byte of any range that lies outside every `allowed` range.
struct Canary {
  uint32_t addr, size;
};
void fill_canaries(const std::vector<Canary>& ranges);
void check_canaries(const std::vector<Canary>& ranges, const char* what,
                    const std::vector<Canary>& allowed = {});

// A private scratch folder: a new folder of its own (a fresh name, owner-only access) in
// `parent` (by default the temporary directory, $TMPDIR), removed with everything in it when
// the object goes. Two instances, in one process or in two, never share a folder. A forked
// copy of the process does not remove the folder of the process that made it.
class FuzzScratch {
 public:
  FuzzScratch();
  explicit FuzzScratch(const std::string& parent);
  ~FuzzScratch();
  FuzzScratch(const FuzzScratch&) = delete;
  FuzzScratch& operator=(const FuzzScratch&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int owner_pid_;
};

// The scratch folder of this process (for targets that read files): a FuzzScratch made on
// first use and removed when the process exits; targets write their inputs into it.
std::string fuzz_scratch_dir();
void write_scratch_file(const std::string& rel, FuzzInput bytes);

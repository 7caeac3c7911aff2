/*
 * Keeps what the fuzz targets share in one process: the list of targets, the way a failed check is
 * reported, the guest's starting state, the canary checks and the scratch folder. Targets enter
 * the list through FuzzRegistration and are found by name. fuzz_reset starts the runtime on first
 * use and then puts it back for the next input. A fail hook has to be set before that first start,
 * which decides once where dispatch misses go.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_target.h"
#include "game/flow/main_module.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"

namespace {
// Being a local static, the list exists by the first registration, whatever order the files'
// static objects are built in.
std::vector<FuzzTarget>& registry() {
  static std::vector<FuzzTarget> targets;
  return targets;
}
FuzzFailHook g_fail_hook = nullptr;
bool g_ready = false;

// Guest stack top of the fuzzing context, and the 64 KiB below it that the code may use.
constexpr uint32_t kFuzzStackTop = 0x817FFF00u;
// A stray write of this same value cannot be told from an untouched byte.
constexpr uint8_t kCanaryByte = 0xA5;

[[noreturn]] void on_dispatch_miss(const std::string& message) {
  fuzz_fail(__FILE__, __LINE__, "no untranslated call", message);
}
}  // namespace

FuzzRegistration::FuzzRegistration(const char* name, void (*run)(FuzzInput), FuzzSeeds (*seeds)()) {
  registry().push_back({name, run, seeds});
}
const std::vector<FuzzTarget>& fuzz_targets() { return registry(); }
// The pointer leads into the vector, so a later registration may invalidate it.
const FuzzTarget* fuzz_target(const std::string& name) {
  for (const FuzzTarget& t : registry())
    if (name == t.name) return &t;
  return nullptr;
}

void fuzz_set_fail_hook(FuzzFailHook hook) { g_fail_hook = hook; }

void fuzz_fail(const char* file, int line, const char* cond, const std::string& what) {
  std::string msg = std::string(file) + ":" + std::to_string(line) + ": " + cond +
                    (what.empty() ? "" : ": " + what);
  // A hook that throws or exits keeps the process from reaching the abort below; one that returns
  // does not.
  if (g_fail_hook) g_fail_hook(msg);
  std::fprintf(stderr, "[fuzz] finding: %s\n", msg.c_str());
  std::abort();
}

void fuzz_init() {
  if (g_ready) return;
  runtime_init(ClockMode::Virtual);
  if (!g_fail_hook) set_dispatch_miss_hook(on_dispatch_miss);
  g_ready = true;
}

void fuzz_reset(Ctx* c) {
  fuzz_init();
  runtime_reset();
  *c = Ctx{};
  c->r[1] = kFuzzStackTop;
  c->r[2] = flow::kSda2Base;
  c->r[13] = flow::kSdaBase;
  c->msr = kBootMsr | kMsrEE;
}

void fill_canaries(const std::vector<Canary>& ranges) {
  for (const Canary& r : ranges) mem_fill(r.addr, kCanaryByte, r.size);
}

void check_canaries(const std::vector<Canary>& ranges, const char* what,
                    const std::vector<Canary>& allowed) {
  // The subtraction is unsigned, so one comparison covers both ends: for address 0x100 and size
  // 0x10, 0x10F gives 0xF and is allowed, while 0xFF wraps to 0xFFFFFFFF and is not.
  auto is_allowed = [&](uint32_t a) {
    for (const Canary& ok : allowed)
      if (a - ok.addr < ok.size) return true;
    return false;
  };
  std::vector<uint8_t> bytes, clean;
  for (const Canary& r : ranges) {
    bytes.resize(r.size);
    clean.assign(r.size, kCanaryByte);
    mem_read_block(r.addr, bytes.data(), r.size);
    if (bytes == clean) continue;
    for (uint32_t i = 0; i < r.size; ++i) {
      if (bytes[i] == kCanaryByte || is_allowed(r.addr + i)) continue;
      char msg[160];
      std::snprintf(msg, sizeof msg, "%s wrote guest byte %08X (outside what it owns)", what,
                    r.addr + i);
      fuzz_fail(__FILE__, __LINE__, "canary intact", msg);
    }
  }
}

FuzzScratch::FuzzScratch() : FuzzScratch(std::filesystem::temp_directory_path().string()) {}

FuzzScratch::FuzzScratch(const std::string& parent) : owner_pid_(getpid()) {
  // mkdtemp picks a name no other folder has and makes it with mode 0700.
  std::string tmpl = parent + "/dm_fuzz.XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::perror(("[fuzz] cannot make a scratch folder in " + parent).c_str());
    std::abort();
  }
  // Taken only now, because mkdtemp writes the chosen name over the X's.
  path_ = tmpl;
}

FuzzScratch::~FuzzScratch() {
  // A forked child holds a copy of this object and must not delete its parent's folder.
  if (getpid() != owner_pid_) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string fuzz_scratch_dir() {
  static const FuzzScratch scratch;
  return scratch.path();
}

void write_scratch_file(const std::string& rel, FuzzInput bytes) {
  std::filesystem::path p = std::filesystem::path(fuzz_scratch_dir()) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The libFuzzer entry of one target (DM_FUZZ_NAME): the runtime comes up once; an empty corpus
// folder given on the command line is first filled with the target's seeds.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_target.h"
#include "runtime/log.h"

namespace {
const FuzzTarget* g_target = nullptr;

void write_seeds(const std::string& dir) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(dir) || !fs::is_empty(dir)) return;
  int n = 0;
  for (const std::vector<uint8_t>& seed : g_target->seeds()) {
    std::ofstream f(fs::path(dir) / ("seed_" + std::to_string(n++)), std::ios::binary);
    f.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  g_target = fuzz_target(DM_FUZZ_NAME);
  if (!g_target) std::abort();
  fuzz_init();
  // libFuzzer keeps a handler it finds installed: the runtime's fatal-signal handlers go, so
  // that a finding (an abort, a host fault) is libFuzzer's and leaves its input in findings/.
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS}) std::signal(sig, SIG_DFL);
  // The code under test logs what it refuses; a fuzz run would drown in it.
  log_set_stream(std::fopen("/dev/null", "w"));
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') write_seeds((*argv)[i]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_target->run(FuzzInput(data, size));
  return 0;
}

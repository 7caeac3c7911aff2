// Reading a 2,000-line session definition file from the game folder through the disc stand-in
// and the file layer: as the game runs it, with its 10-microsecond sleep per token line taken on
// the virtual clock (the thread switches are measured, the sleeps' own time is counted apart as
// "game_ms"), and the reading and parsing alone with the sleep stood in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_heaps.h"
#include "formats/game/definitions/deffile_files.h"
#include "game/definitions/deffile.h"
#include "game/definitions/subdefs.h"
#include "game/play/session.h"
#include "game/pools/shared_utilities.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/table.h"
#include "sdk/crt/guest_text.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

namespace {
constexpr uint32_t kName = 0x80300000u;
constexpr uint32_t kLines = 2000;

void index_by_length(Ctx* c) { c->r[3] = crt_strlen(c->r[3]); }
void does_nothing(Ctx*) {}

// A clean runtime with the heaps over the arenas, the reader's game data and a game folder
// holding the session file; the neighbours of other modules stood in.
class Session {
 public:
  explicit Session(bool sleep) {
    c_ = bench_boot_with_heaps();
    dir_ =
        std::filesystem::temp_directory_path() / ("dm_bench_deffile_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "files");
    std::ofstream(dir_ / "files" / "stage.def", std::ios::binary)
        << deffile_files::long_session(kLines);
    dvd_set_root(dir_.string());
    deffile_files::put_game_data();
    deffile_files::put_text(kName, "stage.def");
    put(play::deffile_buffer_alloc, &deffile_files::buffer_alloc);
    put(play::deffile_buffer_free, &deffile_files::buffer_free);
    put(pools::str_prefix_nocase, &deffile_files::prefix_nocase);
    put(pools::loading_wait_timed, &does_nothing);
    put(defs::subdef_load, &index_by_length);
    put(sys::file_name_resolve, &index_by_length);
    if (!sleep) put(os::OSSleepTicks, &does_nothing);
  }
  ~Session() {
    for (auto& [addr, fn] : saved_) fn_override(addr, fn);
    std::filesystem::remove_all(dir_);
    clock_set_mode(ClockMode::Real);
  }
  uint64_t now() const { return clock_now(); }
  // One load and release; the number of statements read.
  uint32_t load() {
    uint32_t buf = defs::deffile_load(&c_, kName, int8_t(0), int8_t(1), 0u);
    uint32_t n = buf ? R32(buf + defs::deffile_buffer::kCount) : 0;
    play::deffile_buffer_free(&c_, buf);
    return n;
  }

 private:
  void put(uint32_t addr, HostFn fn) { saved_.push_back({addr, fn_override(addr, fn)}); }
  Ctx c_{};
  std::filesystem::path dir_;
  std::vector<std::pair<uint32_t, HostFn>> saved_;
};

void run(benchmark::State& st, bool sleep) {
  Session s(sleep);
  uint32_t n = 0;
  const uint64_t start = s.now();
  for (auto _ : st) n = s.load();
  if (n == 0) st.SkipWithError("the session file gave no statements");
  st.counters["statements"] = n;
  st.counters["game_ms"] =
      double(ns_from_ticks(s.now() - start)) / 1e6 / double(std::max<int64_t>(st.iterations(), 1));
  st.counters["lines/s"] =
      benchmark::Counter(double(kLines) * double(st.iterations()), benchmark::Counter::kIsRate);
}
void BM_DeffileLoad2000Lines(benchmark::State& st) { run(st, true); }
void BM_DeffileLoad2000LinesNoSleep(benchmark::State& st) { run(st, false); }
BENCHMARK(BM_DeffileLoad2000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeffileLoad2000LinesNoSleep)->Unit(benchmark::kMillisecond);
}  // namespace

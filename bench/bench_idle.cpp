// The program idling at the console's pace: the synthetic game folder's front end run on the
// real clock, as a user runs it, and the CPU time it costs per displayed frame. Its frames need
// little work, so nearly all of a run is waiting for the retrace; a wait that spins shows here
// as a whole core.
//
// Each iteration runs the built program twice, to 30 and to 150 frames, in a fresh folder that
// holds a copy of the executable (its log goes there). The difference of the two runs' CPU time
// (user and system, of every thread) over the 120 frames between them is the steady cost of a
// frame, without start-up:
//   cpu_us_per_frame     that cost in microseconds
//   frame_share_percent  its share of a 16.67 ms frame
//   core_share_percent   the whole 150-frame run's CPU time over its wall time, start-up included
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/synthetic_game.h"

namespace {
namespace fs = std::filesystem;

constexpr double kFrameUs = 1e6 / 60.0;

struct Run {
  bool ok = false;
  double cpu_s = 0, wall_s = 0;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

// Runs `exe --frames N folder` with its output discarded; ok when it ends with status 0.
Run run_program(const std::string& exe, const std::string& folder, int frames) {
  const std::string count = std::to_string(frames);
  std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>("--frames"),
                             const_cast<char*>(count.c_str()), const_cast<char*>(folder.c_str()),
                             nullptr};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {  // only async-signal-safe calls from here
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(120);
    execv(argv[0], argv.data());
    _exit(121);
  }
  Run r;
  int ws = 0;
  rusage use{};
  if (pid > 0 && wait4(pid, &ws, 0, &use) == pid) {
    r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu_s = seconds(use.ru_utime) + seconds(use.ru_stime);
    r.ok = WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
  }
  return r;
}

void BM_IdleFrontEndFrame(benchmark::State& st) {
  std::string tmpl = (fs::temp_directory_path() / "dm_bench_XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return st.SkipWithError("mkdtemp failed");
  const fs::path root = tmpl;
  const std::string exe = root / "dunmarrow", folder = root / "game";
  std::error_code ec;
  fs::copy_file(DM_PROGRAM_PATH, exe, ec);
  if (ec) return st.SkipWithError(("cannot copy " DM_PROGRAM_PATH ": " + ec.message()).c_str());
  if (std::optional<std::string> error = synthetic_game_write(folder, nullptr))
    return st.SkipWithError(error->c_str());
  double frame_cpu = 0, core_share = 0;
  for (auto _ : st) {
    const Run shorter = run_program(exe, folder, 30), longer = run_program(exe, folder, 150);
    if (!shorter.ok || !longer.ok) {
      st.SkipWithError("the program did not end with status 0");
      break;
    }
    st.SetIterationTime(longer.wall_s);
    frame_cpu += (longer.cpu_s - shorter.cpu_s) / 120.0;
    core_share += longer.cpu_s / longer.wall_s;
  }
  fs::remove_all(root, ec);
  const double n = double(st.iterations());
  if (n == 0) return;
  st.counters["cpu_us_per_frame"] = frame_cpu / n * 1e6;
  st.counters["frame_share_percent"] = frame_cpu / n * 1e6 / kFrameUs * 100.0;
  st.counters["core_share_percent"] = core_share / n * 100.0;
}
BENCHMARK(BM_IdleFrontEndFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
}  // namespace

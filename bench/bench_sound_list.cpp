// Loading a sound list from a game folder, through the disc stand-in and the file layer, into the
// sound file table: one name on every line, a name the folder lacks (each line then reads the
// drive's probe file and tries again, as the game does) or one it holds. The list fills the
// reader's 64 KiB cap, or an eighth of it: the time per line is the same. The reader's pause after
// every byte is taken on the virtual clock (its thread switches are measured; the game time it
// stands for is counted apart as "game_ms").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_heaps.h"
#include "formats/game/sound/sound_game_data.h"
#include "formats/sdk/audio_kit/sound_images.h"
#include "game/sound/sound_driver.h"
#include "game/system/files.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/dvd/dvd.h"

namespace {
constexpr uint32_t kName = 0x80300000u;

// The lines of `name` that fit in `bytes`, each with its line end.
std::string list_of(const std::string& name, uint32_t bytes, uint32_t* lines) {
  std::string text;
  *lines = 0;
  while (text.size() + name.size() + 1 <= bytes) text += name + "\n", ++*lines;
  return text;
}

// A clean runtime on the virtual clock with the heaps, the sound driver and its game data, and a
// game folder holding the list, one sound file and the drive's probe file.
class ListLoad {
 public:
  ListLoad(const std::string& name, uint32_t bytes) {
    c_ = bench_boot_with_heaps();
    sound_game_data::put();
    W32(sys::kFileModeWord, sound::kSoundFileDataCategory);
    dir_ = std::filesystem::temp_directory_path() /
           ("dm_bench_sound_list_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "files");
    const std::vector<uint8_t> image = sound_images::make(32000, 1, 3200);
    std::ofstream(dir_ / "files" / "hit.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    std::ofstream(dir_ / "files" / "probe.bin", std::ios::binary) << std::string(32, 'P');
    std::ofstream(dir_ / "files" / "list.lst", std::ios::binary) << list_of(name, bytes, &lines_);
    dvd_set_root(dir_.string());
    sound_game_data::put_text(sys::kProbeFileName, "probe.bin");
    sound_game_data::put_text(kName, "list.lst");
    quiet_ = std::fopen("/dev/null", "w");
    log_set_stream(quiet_);  // what the list says of a missing name
    sound::sound_driver_init(&c_);
  }
  ~ListLoad() {
    log_set_stream(nullptr);
    std::fclose(quiet_);
    std::filesystem::remove_all(dir_);
    clock_set_mode(ClockMode::Real);
  }
  uint32_t lines() const { return lines_; }
  // One load of the list and the release of what it loaded.
  void load() {
    sound::sound_file_list_load(&c_, kName, 1);
    sound::sound_files_release(&c_, 0);
  }

 private:
  Ctx c_{};
  std::filesystem::path dir_;
  uint32_t lines_ = 0;
  FILE* quiet_ = nullptr;
};

void run(benchmark::State& st, const std::string& name) {
  ListLoad l(name, uint32_t(st.range(0)));
  const uint64_t start = clock_now();
  for (auto _ : st) l.load();
  st.counters["lines"] = l.lines();
  st.counters["game_ms"] = double(ns_from_ticks(clock_now() - start)) / 1e6 /
                           double(std::max<int64_t>(st.iterations(), 1));
  st.counters["lines/s"] =
      benchmark::Counter(double(l.lines()) * double(st.iterations()), benchmark::Counter::kIsRate);
}
void BM_SoundListMissingName(benchmark::State& st) { run(st, "nope.wav"); }
void BM_SoundListExistingName(benchmark::State& st) { run(st, "hit.wav"); }
BENCHMARK(BM_SoundListMissingName)
    ->Unit(benchmark::kMillisecond)
    ->Arg(sound::kListMaxBytes / 8)
    ->Arg(sound::kListMaxBytes);
BENCHMARK(BM_SoundListExistingName)
    ->Unit(benchmark::kMillisecond)
    ->Arg(sound::kListMaxBytes / 8)
    ->Arg(sound::kListMaxBytes);
}  // namespace

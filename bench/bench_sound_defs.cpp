// The sound-definition loader: a 500-line definition file loaded into a bank (both passes over
// the file, every keyword handler, the file read from a game folder on the host disc). The
// bank's blocks are given back after each load so that the heap does not fill; that is part of
// the measured time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "formats/game/sound/sound_def_image.h"
#include "game/flow/main_module.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/table.h"
#include "sdk/dvd/dvd.h"

namespace {
constexpr uint32_t kName = 0x80300000u;

void no_size_list(Ctx* c) { c->r[3] = 44100; }

void BM_SoundBankLoad500Lines(benchmark::State& st) {
  bench_arenas();
  Ctx c = bench_caller_ctx();
  c.r[1] = 0x817FFF00;
  c.r[13] = flow::kSdaBase;
  c.r[2] = flow::kSda2Base;
  mem_heaps_init(&c);

  const std::string text = sound_test::sample_definition(500);
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("dm_bench_sound_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "files" / "snd");
  std::ofstream(root / "files" / "snd" / "bench.def", std::ios::binary) << text;
  dvd_set_root(root.string());
  sound_test::put_definition_image();
  sound_test::put_text(kName, "snd\\bench.def");
  HostFn saved = fn_override(sound::sound_file_size_lookup, no_size_list);
  FILE* quiet = std::fopen("/dev/null", "w");
  log_set_stream(quiet);  // the entries' console notices

  namespace sb = sound::sound_bank;
  uint64_t lines = 0;
  for (auto _ : st) {
    const uint32_t bank = sound::sound_manager_load_bank(&c, kName);
    if (!bank) {
      st.SkipWithError("the bank did not load");
      break;
    }
    lines += R32(sound::kSoundDefLineNumber);
    W32(sound::kSoundBankTable, 0);
    for (uint32_t f : {sb::kDescriptors, sb::kEntries, sb::kCommands, sb::kLists, sb::kChoices})
      sys::mem_free(&c, R32(bank + f), sound::kSoundDefCategory);
    sys::mem_free(&c, bank, sound::kSoundDefCategory);
  }
  st.counters["lines"] = double(std::count(text.begin(), text.end(), '\n'));
  st.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);

  log_set_stream(nullptr);
  std::fclose(quiet);
  fn_override(sound::sound_file_size_lookup, saved);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_SoundBankLoad500Lines)->Unit(benchmark::kMicrosecond);
}  // namespace

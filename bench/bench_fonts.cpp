// Bitmap-font text: the layout of a 64-character string, wrapped at a line width (which
// measures the line at every space) and at a character count (which does not), beside a measure
// and a draw of the same string. The font is the tests' three-sheet archive, loaded once, read
// in the single-byte code page (each character through the C library's converter).
// Counters: microseconds per call (us) and the percentage of a 16.67 ms frame it takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "bench/bench_ctx.h"
#include "formats/game/text/font_files.h"
#include "game/flow/main_module.h"
#include "game/text/bitmap_text.h"
#include "game/text/font_archive.h"
#include "game/text/glyphs.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
constexpr uint32_t kObj = 0x80600000u, kFont = 0x80580000u, kStr = 0x80500000u, kOut = 0x80501000u,
                   kStack = 0x817FFF00u;
// 64 characters, the width of a menu line.
constexpr char kTextChars[] = "Press the trigger to start, then point at a menu item to pick it";
static_assert(sizeof kTextChars == 65);
const std::string kText = kTextChars;

Ctx setup() {
  runtime_reset();
  gx_reset();
  WF32(text::kBtOrigin, 0.0f);
  WF32(text::kBtCentre, 0.5f);
  WF64(text::kBtCentreLine, 0.5);
  mem_write_block(text::kTextCopyFormat, "%s", 3);
  mem_write_block(text::kTextLineDelimiters, "\n", 2);
  mem_write_block(text::kFontResDefaultGroups, "", 1);
  const fontfile::Bytes file = fontfile::build(fontfile::default_font()).bytes;
  mem_write_block(text::kFontArchive, file.data(), uint32_t(file.size()));
  Ctx c = bench_caller_ctx();
  c.r[1] = kStack;
  c.r[2] = flow::kSda2Base;
  c.r[13] = flow::kSdaBase;
  const uint32_t size = text::font_res_find_block(&c, text::kFontArchive);
  mem_fill(kObj, 0, size);
  text::font_res_load(&c, kObj, text::kFontArchive);
  text::font_set_flag(&c, kObj, uint8_t(text::kEncodingCodePage));
  W32(kFont + text::bitmap_font::kObject, kObj);
  W32(kFont + text::bitmap_font::kEncoding, text::kEncodingCodePage);
  mem_write_block(kStr, kText.c_str(), uint32_t(kText.size() + 1));
  return c;
}

// Runs `body` as the benchmark's loop and sets the counters from the loop's wall time.
template <class F>
void timed(benchmark::State& state, F body) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
      double(std::max<int64_t>(state.iterations(), 1));
  state.counters["us"] = us;
  state.counters["frame_pct"] = 100.0 * us / (1e6 / 60.0);
}

void BM_TextLayout64WidthLimit(benchmark::State& state) {
  Ctx c = setup();
  timed(state, [&] {
    text::text_layout(&c, kFont, kOut, kStr, -1, 120, 1.0f, 0.0f);
    benchmark::DoNotOptimize(R8(kOut));
  });
}
BENCHMARK(BM_TextLayout64WidthLimit);

void BM_TextLayout64CharLimit(benchmark::State& state) {
  Ctx c = setup();
  timed(state, [&] {
    text::text_layout(&c, kFont, kOut, kStr, 20, -1, 1.0f, 0.0f);
    benchmark::DoNotOptimize(R8(kOut));
  });
}
BENCHMARK(BM_TextLayout64CharLimit);

void BM_TextMeasure64(benchmark::State& state) {
  Ctx c = setup();
  timed(state,
        [&] { benchmark::DoNotOptimize(text::text_measure(&c, kFont, kStr, -1, 1.0f, 0.0f)); });
}
BENCHMARK(BM_TextMeasure64);

void BM_TextDraw64(benchmark::State& state) {
  Ctx c = setup();
  timed(state, [&] {
    text::text_draw(&c, kFont, kStr, 1u, 1u, 255, 255, 255, 255, 320.0f, 240.0f, 0.0f, 1.0f, 1.0f,
                    0.0f);
  });
}
BENCHMARK(BM_TextDraw64);
}  // namespace

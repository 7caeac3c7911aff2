// The screen text of one busy frame: 200 texts in the five fonts, at mixed scales, alignments
// and with and without the drop shadow, drawn through the GX recorder. The queue holds 64
// texts, so a frame of 200 is four rounds of queueing and drawing (64, 64, 64, 8), as when
// several 2D passes each draw the queue. One iteration is one such frame.
//
// BM_ScreenText_PrintfAndDraw queues each text with screen_printf (a format with an integer
// argument) and draws it; BM_ScreenText_DrawOnly draws queues laid out beforehand;
// BM_ScreenText_PrintfOnly queues the frame's texts and empties the queue without drawing. The
// fonts' textures are palette-kind entries of a texture manager, bound through texture_bind.
// Counters: texts and recorded draws per frame; the share of a 16.67 ms frame is the time / 16,667
// us.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_support.h"
#include "game/flow/view_setup.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
namespace qe = text::text_queue_entry;

constexpr uint32_t kTexts = bench_texts::kCount;
constexpr uint32_t kMgr = 0x81000000u, kEntries = 0x81000100u, kObjects = 0x81010000u,
                   kStrings = 0x81100000u, kFormat = 0x81180000u, kSaved = 0x81200000u;

void setup() {
  runtime_reset();
  gx_reset();
  WF32(flow::kViewHeight, 480.0f);
  WF32(flow::kViewWidth, 640.0f);
  bench_palette_textures(kMgr, kEntries, kObjects, text::kScreenFontCount + 1, 1,
                         text::kScreenFontCount, 256, 128);
  bench_screen_fonts(1);
  bench_texts::strings(kFormat, kStrings);
}

void queue_round(Ctx* c, uint32_t first, uint32_t n) {
  bench_texts::queue(c, kFormat, kStrings, first, n);
}

void counters(benchmark::State& st, size_t draws) {
  st.counters["texts_per_frame"] = double(kTexts);
  st.counters["draws_per_frame"] = double(draws);
}

void BM_ScreenText_PrintfAndDraw(benchmark::State& st) {
  setup();
  Ctx c = bench_guest_ctx();
  for (auto _ : st) {
    st.PauseTiming();
    gx_reset();
    st.ResumeTiming();
    for (uint32_t first = 0; first < kTexts; first += text::kTextQueueCapacity) {
      uint32_t n = std::min(text::kTextQueueCapacity, kTexts - first);
      queue_round(&c, first, n);
      text::screen_text_draw(&c);
      // The timed texts stay for the next frame's expiry step: empty the queue between rounds
      // as that step would.
      text::screen_text_clear(&c, 10.0f);
    }
  }
  counters(st, gx_draws().size());
  gx_reset();
}
BENCHMARK(BM_ScreenText_PrintfAndDraw)->Unit(benchmark::kMicrosecond);

void BM_ScreenText_DrawOnly(benchmark::State& st) {
  setup();
  Ctx c = bench_guest_ctx();
  // Each round's queue, laid out once and copied back before its draw.
  constexpr uint32_t kRounds = (kTexts + text::kTextQueueCapacity - 1) / text::kTextQueueCapacity;
  constexpr uint32_t kQueueBytes = qe::kSize * text::kTextQueueCapacity;
  for (uint32_t r = 0; r < kRounds; ++r) {
    uint32_t first = r * text::kTextQueueCapacity;
    queue_round(&c, first, std::min(text::kTextQueueCapacity, kTexts - first));
    mem_copy(kSaved + r * kQueueBytes, text::kTextQueue, kQueueBytes);
    W16(text::kTextQueueCount, 0);
  }
  for (auto _ : st) {
    st.PauseTiming();
    gx_reset();
    st.ResumeTiming();
    for (uint32_t r = 0; r < kRounds; ++r) {
      uint32_t first = r * text::kTextQueueCapacity;
      mem_copy(text::kTextQueue, kSaved + r * kQueueBytes, kQueueBytes);
      W16(text::kTextQueueCount, uint16_t(std::min(text::kTextQueueCapacity, kTexts - first)));
      text::screen_text_draw(&c);
    }
  }
  counters(st, gx_draws().size());
  gx_reset();
}
BENCHMARK(BM_ScreenText_DrawOnly)->Unit(benchmark::kMicrosecond);

void BM_ScreenText_PrintfOnly(benchmark::State& st) {
  setup();
  Ctx c = bench_guest_ctx();
  for (auto _ : st) {
    for (uint32_t first = 0; first < kTexts; first += text::kTextQueueCapacity) {
      queue_round(&c, first, std::min(text::kTextQueueCapacity, kTexts - first));
      W16(text::kTextQueueCount, 0);
    }
  }
  counters(st, 0);
}
BENCHMARK(BM_ScreenText_PrintfOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

// The screen text of one busy frame: 200 texts in the five fonts, at mixed scales, alignments
// and with and without the drop shadow, drawn through the GX recorder. The queue holds 64
// texts, so a frame of 200 is four rounds of queueing and drawing (64, 64, 64, 8), as when
// several 2D passes each draw the queue. One iteration is one such frame.
//
// BM_ScreenText_PrintfAndDraw queues each text with screen_printf (a format with an integer
// argument) and draws it; BM_ScreenText_DrawOnly draws queues laid out beforehand. The fonts'
// textures are palette-kind entries of a texture manager, bound through texture_bind. Counters:
// texts and recorded draws per frame; the share of a 16.67 ms frame is the time / 16,667 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
namespace qe = text::text_queue_entry;

constexpr uint32_t kTexts = 200;
constexpr uint32_t kMgr = 0x81000000u, kEntries = 0x81000100u, kObjects = 0x81010000u,
                   kStrings = 0x81100000u, kFormat = 0x81180000u, kSaved = 0x81200000u;

struct Text {
  uint32_t font, colour, flags;
  float x, y, scale, time;
  std::string label;
  int32_t value;
};

// Text k of the frame: every font, scale 0.5-2, each alignment, a shadow on every third, a
// mix of one-draw and timed texts; labels of 6-17 characters.
Text text_of(uint32_t k) {
  static const char* const kLabels[] = {"SCORE", "HI", "PLAYER", "COMBO x", "TIME", "BONUS"};
  static const uint32_t kFlags[] = {0, 1, 2, 4, 8, 5, 10, 1 | 16, 2 | 4 | 16, 16};
  return {k % 5,
          0xFF000000u | (k * 0x10305u & 0xFFFFFF),
          kFlags[k % 10] | (k % 3 == 0 ? 16u : 0u),
          float(k % 20) * 30.0f,
          float(k / 20) * 44.0f,
          0.5f + float(k % 4) * 0.5f,
          k % 2 ? 0.0f : 1.5f,
          kLabels[k % 6],
          int32_t(k * 1234567 % 9999999)};
}

void setup() {
  runtime_reset();
  gx_reset();
  WF32(flow::kViewHeight, 480.0f);
  WF32(flow::kViewWidth, 640.0f);
  bench_palette_textures(kMgr, kEntries, kObjects, text::kScreenFontCount + 1, 1,
                         text::kScreenFontCount, 256, 128);
  bench_screen_fonts(1);
  const char fmt[] = "%s %d";
  mem_write_block(kFormat, fmt, sizeof fmt);
  for (uint32_t k = 0; k < kTexts; ++k) {
    Text t = text_of(k);
    mem_write_block(kStrings + 32 * k, t.label.c_str(), uint32_t(t.label.size() + 1));
  }
}

void queue_round(Ctx* c, uint32_t first, uint32_t n) {
  for (uint32_t k = first; k < first + n; ++k) {
    Text t = text_of(k);
    text::screen_printf(c, t.font, t.colour, t.flags, kFormat, t.x, t.y, t.scale, t.time,
                        kStrings + 32 * k, t.value);
  }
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

}  // namespace

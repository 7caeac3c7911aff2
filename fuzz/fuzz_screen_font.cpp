// The screen fonts' metrics file, read from the disc through the game's file loader as start-up
// loads the five fonts, with the glyph texture's description damaged as the input says.
//
// Font 2 is named after the fuzzed file; the other four name files that are not on the disc,
// so start-up refuses them (one disc read per input keeps the target fast).
//
// Input: bytes 0-3 the texture's width and 4-7 its height in texels (big-endian), byte 8 a mode
// (bit 0: the texture does not load, bit 1: its description cannot be read, bit 2: no metrics
// file), then the metrics file. A missing header byte counts as 0.
//
// Afterwards every font is either loaded with exactly the glyphs the file describes, or its
// record is all zero (a file shorter than its 1,024 bytes and a texture without texels are
// refused); no file stays open, a texture is released exactly when its font was refused after
// it loaded, the heaps are consistent, and nothing outside the fonts, the queue and the guest
// stack below the caller was written.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "fuzz/fuzz_target.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/main_module.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/arena.h"

namespace {
namespace sf = text::screen_font;
namespace sg = text::screen_glyph;
namespace sm = text::screen_font_metrics;

constexpr int32_t kHandle = 21;
constexpr uint32_t kFuzzedFont = 2;
constexpr uint32_t kStackTop = 0x817FFF00u;  // the fuzzing context's r1

// The damaged texture: what the texture manager's calls answer for this input.
struct TextureState {
  uint32_t width = 0, height = 0;
  bool loads = true, describes = true;
  int loads_done = 0, releases = 0;
  bool released_other = false;
} g_tex;

void fake_texture_load(Ctx* c) {
  ++g_tex.loads_done;
  c->r[3] = g_tex.loads ? uint32_t(kHandle) : 0u;
}
void fake_texture_handle_clear(Ctx* c) {
  uint32_t info = c->r[4];
  if (!g_tex.describes || int32_t(c->r[3]) != kHandle) {
    mem_fill(info, 0, draw2d::texture_info::kSize);
    c->r[3] = uint32_t(-1);
    return;
  }
  W32(info + draw2d::texture_info::kWidth, g_tex.width);
  W32(info + draw2d::texture_info::kHeight, g_tex.height);
  c->r[3] = 1;
}
void fake_texture_release(Ctx* c) {
  ++g_tex.releases;
  if (int32_t(c->r[3]) != kHandle) g_tex.released_other = true;
  c->r[3] = 1;
}
void no_frame_service(Ctx*) {}

// Host functions in place at guest addresses for the length of one input.
class Overrides {
 public:
  Overrides() {
    put(draw2d::texture_load, fake_texture_load);
    put(draw2d::texture_handle_clear, fake_texture_handle_clear);
    put(draw2d::texture_release, fake_texture_release);
    // The file wait serves frame end; the display side is not what is fuzzed here.
    put(flow::frame_end_reset_check, no_frame_service);
  }
  ~Overrides() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) fn_override(it->first, it->second);
  }

 private:
  void put(uint32_t addr, HostFn fn) { saved_.push_back({addr, fn_override(addr, fn)}); }
  std::vector<std::pair<uint32_t, HostFn>> saved_;
};

uint32_t header_word(FuzzInput in, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (at + i < in.size() ? in[at + i] : 0u);
  return v;
}

void put_text(uint32_t a, const char* s) { mem_write_block(a, s, uint32_t(std::strlen(s) + 1)); }

// The glyph the loader must have made from record g of the file.
void check_glyph(uint32_t font, uint32_t g, FuzzInput file, float w) {
  auto value = [&](uint32_t field) {
    size_t at = sm::kRecordSize * g + field;
    return float(int16_t(uint16_t(file[at] | file[at + 1] << 8)));
  };
  const float row_step = RF32(text::kSkRowStep), unit = RF32(text::kSkUnit);
  float t = RF32(text::kSkOrigin);
  for (uint32_t r = 0; r < g / sm::kColumns; ++r) t = t + row_step;
  float s0 = value(sm::kLeft) / w;
  float want[7] = {t,
                   t + row_step,
                   s0,
                   s0 + (value(sm::kWidth) + unit) / w,
                   value(sm::kBearing),
                   value(sm::kWidth),
                   value(sm::kTrailing)};
  uint32_t a = text::kScreenFont + sf::kSize * font + sf::kFontGlyphs + sg::kSize * g;
  for (uint32_t k = 0; k < 7; ++k) {
    uint32_t got = R32(a + 4 * k), exp = std::bit_cast<uint32_t>(want[k]);
    bool both_nan = std::isnan(RF32(a + 4 * k)) && std::isnan(want[k]);
    FUZZ_CHECK(got == exp || both_nan, "glyph " + std::to_string(g) + " field " +
                                           std::to_string(k) + " differs from the file");
  }
}
}  // namespace

DM_FUZZ_TARGET(screen_font) {
  Ctx c;
  fuzz_reset(&c);
  Overrides overrides;
  g_tex = TextureState{};
  g_tex.width = header_word(input, 0);
  g_tex.height = header_word(input, 4);
  uint8_t mode = input.size() > 8 ? input[8] : 0;
  g_tex.loads = !(mode & 1);
  g_tex.describes = !(mode & 2);
  bool file_present = !(mode & 4);
  FuzzInput file = input.size() > 9 ? input.subspan(9) : FuzzInput{};

  // The disc, the heaps' arenas, and the game data the loader reads.
  std::filesystem::remove_all(fuzz_scratch_dir() + "/files");
  if (file_present) write_scratch_file("files/fnt/glyphs.met", file);
  dvd_set_root(fuzz_scratch_dir());
  hle_OSSetMEM1ArenaLo(0x80400000u);
  hle_OSSetMEM1ArenaHi(0x81000000u);
  hle_OSSetMEM2ArenaLo(kMem2Base);
  hle_OSSetMEM2ArenaHi(kMem2Base + (48u << 20));
  W32(boot::kBusClockWord, uint32_t(kBusClockHz));
  put_text(text::kImgFontTextureFormat, "%s%s.tex");
  put_text(text::kImgFontFolder, "fnt/");
  put_text(text::kImgFontMetricsFormat, "%s%s.met");
  put_text(text::kImgFontOpenMode, "rb");
  for (uint32_t i = 0; i < text::kScreenFontCount; ++i)
    put_text(text::kScreenFontNames + text::kScreenFontNameSize * i,
             i == kFuzzedFont ? "glyphs" : "absent");
  WF32(text::kSkOrigin, 0.0f);
  WF32(text::kSkRowStep, 0.125f);
  WF32(text::kSkUnit, 1.0f);
  WF32(text::kSkColStep, 0.0625f);

  const std::vector<Canary> canaries = {
      {text::kScreenFont - 256, 256},
      {text::kScreenTextVertices, text::kScreenTextVerticesSize},
      {text::kTextQueue + text::text_queue_entry::kSize * text::kTextQueueCapacity, 256},
      {kStackTop, 0x100}};
  fill_canaries(canaries);

  text::screen_text_init(&c);

  check_canaries(canaries, "the screen font loader");
  bool accepted = g_tex.loads && g_tex.describes && g_tex.width && g_tex.height && file_present &&
                  file.size() >= sm::kFileSize;
  for (uint32_t i = 0; i < text::kScreenFontCount; ++i) {
    uint32_t f = text::kScreenFont + sf::kSize * i;
    if (!accepted || i != kFuzzedFont) {
      std::vector<uint8_t> rec(sf::kSize);
      mem_read_block(f, rec.data(), sf::kSize);
      FUZZ_CHECK(std::all_of(rec.begin(), rec.end(), [](uint8_t b) { return b == 0; }),
                 "a refused font left data in its record");
      continue;
    }
    FUZZ_CHECK(RS32(f + sf::kTexture) == kHandle, "a loaded font lost its texture");
    float w = u32_to_float(g_tex.width), h = u32_to_float(g_tex.height);
    FUZZ_CHECK(R32(f + sf::kCellHeight) == std::bit_cast<uint32_t>(h * 0.125f), "cell height");
    FUZZ_CHECK(R32(f + sf::kCellWidth) == std::bit_cast<uint32_t>(w * 0.0625f), "cell width");
    for (uint32_t g = 0; g < sf::kGlyphCount; ++g) check_glyph(i, g, file, w);
  }
  FUZZ_CHECK(!g_tex.released_other, "released a texture it did not load");
  int want_releases = g_tex.loads ? int(text::kScreenFontCount) - (accepted ? 1 : 0) : 0;
  FUZZ_CHECK(g_tex.releases == want_releases, "texture releases do not match the refusals");
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "a metrics file stayed open");
  for (uint32_t k = sys::kHeapMem1; k <= sys::kHeapMem2Last; ++k)
    if (uint32_t heap = R32(sys::kHeapHandles + 4 * k))
      FUZZ_CHECK(mem_heap_check(heap), "a heap is inconsistent after the loads");
  FUZZ_CHECK(c.r[1] == kStackTop, "the stack pointer moved");
}

DM_FUZZ_SEEDS(screen_font) {
  auto header = [](uint32_t w, uint32_t h, uint8_t mode) {
    return std::vector<uint8_t>{uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8),
                                uint8_t(w),       uint8_t(h >> 24), uint8_t(h >> 16),
                                uint8_t(h >> 8),  uint8_t(h),       mode};
  };
  // A plausible file: glyphs of 8-16 texels at increasing positions of their rows.
  std::vector<uint8_t> metrics;
  for (uint32_t g = 0; g < sm::kRows * sm::kColumns; ++g) {
    int16_t v[4] = {int16_t(16 * (g % 16)), int16_t(g % 3 - 1), int16_t(8 + g % 9), int16_t(g % 2)};
    for (int16_t x : v) {
      metrics.push_back(uint8_t(uint16_t(x)));
      metrics.push_back(uint8_t(uint16_t(x) >> 8));
    }
  }
  auto with = [&](std::vector<uint8_t> h, size_t size) {
    std::vector<uint8_t> m = metrics;
    m.resize(size, 0xFF);
    h.insert(h.end(), m.begin(), m.end());
    return h;
  };
  return {with(header(256, 128, 0), sm::kFileSize),
          with(header(256, 128, 0), sm::kFileSize + 40),
          with(header(256, 128, 0), 600),
          with(header(0, 128, 0), sm::kFileSize),
          with(header(0xFFFFFFFF, 1, 0), sm::kFileSize),
          with(header(256, 128, 1), sm::kFileSize),
          with(header(256, 128, 2), sm::kFileSize),
          with(header(256, 128, 4), sm::kFileSize),
          header(256, 128, 0)};
}

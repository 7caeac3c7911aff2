// What the benchmarks share: a guest context as the game's threads run, guest memory with the
// arenas, host stubs standing in for other subsystems' work, a texture manager of palette-kind
// textures and the five screen fonts (the 2D list flush's and the particle system's set-ups are
// in bench_draw2d_setup.h and bench_particle_setup.h).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_ctx.h"
#include "game/draw2d/texture_manager.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/ctx.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "runtime/table.h"
#include "sdk/gx/gx.h"
#include "sdk/os/arena.h"

// Guest memory emptied; the MEM1 arena from 0x80400000 to 0x81000000 and the MEM2 arena from
// its base to 0x93000000 for the game's heaps.
inline void bench_arenas() {
  mem_reset();
  hle_OSSetMEM1ArenaLo(0x80400000);
  hle_OSSetMEM1ArenaHi(0x81000000);
  hle_OSSetMEM2ArenaLo(kMem2Base);
  hle_OSSetMEM2ArenaHi(0x93000000);
}

// The runtime and the recorder emptied as well.
inline void bench_memory_reset() {
  runtime_reset();
  gx_reset();
  bench_arenas();
}

inline void bench_put_floats(uint32_t a, std::initializer_list<float> v) {
  for (float f : v) WF32(a, f), a += 4;
}

// Host functions at guest addresses for the life of the object (other subsystems' work a
// benchmark does not measure); what was there before is put back at the end.
class BenchStubs {
 public:
  BenchStubs() = default;
  BenchStubs(const BenchStubs&) = delete;
  BenchStubs& operator=(const BenchStubs&) = delete;
  ~BenchStubs() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) fn_override(it->first, it->second);
  }
  void add(uint32_t addr, HostFn fn) { saved_.emplace_back(addr, fn_override(addr, fn)); }

 private:
  std::vector<std::pair<uint32_t, HostFn>> saved_;
};

namespace bench_stub {
inline void nothing(Ctx*) {}
inline void one(Ctx* c) { c->r[3] = 1; }
inline void zero(Ctx* c) { c->r[3] = 0; }
// texture_handle_clear: every texture reads as a 64 x 64 one.
inline void texture_info_64(Ctx* c) {
  W32(c->r[4] + draw2d::texture_info::kWidth, 64);
  W32(c->r[4] + draw2d::texture_info::kHeight, 64);
  c->r[3] = 1;
}
}  // namespace bench_stub

// A texture manager at `mgr` whose entries (handles first..first + count - 1) are palette-kind
// textures of w x h texels with texture objects, their counts high enough never to be freed.
// Entry 0 is never used; the manager's count covers `capacity` entries.
inline void bench_palette_textures(uint32_t mgr, uint32_t entries, uint32_t objects,
                                   uint32_t capacity, uint32_t first, uint32_t count, uint16_t w,
                                   uint16_t h) {
  namespace tm = draw2d::texture_manager;
  namespace te = draw2d::texture_entry;
  W32(draw2d::kTextureManager, mgr);
  W32(mgr + tm::kEntries, entries);
  W32(mgr + tm::kCount, capacity);
  for (uint32_t t = first; t < first + count; ++t) {
    const uint32_t e = entries + t * te::kSize, obj = objects + t * kGxTexObjSize;
    hle_GXInitTexObj(obj, 0x81300000u, w, h, 6, 0, 0, 0);
    W32(e + te::kTexObject, obj);
    W32(e + te::kKind, uint32_t(te::kKindPalette));
    W32(e + te::kWidth, w);
    W32(e + te::kHeight, h);
    W32(e + te::kRefs, 0x40000000u);
  }
}

// The five screen fonts on textures first..first + 4 of the manager (256 x 128 each), cell
// heights 16-32, every glyph a cell of its font's grid; the text pass's image constants.
inline void bench_screen_fonts(uint32_t first_texture) {
  namespace sf = text::screen_font;
  namespace sg = text::screen_glyph;
  WF32(text::kSkOrigin, 0.0f);
  WF32(text::kSkAlign, -0.5f);
  WF32(text::kSkShadow, 0.08f);
  WF32(text::kSkNear, 0.0f);
  WF32(text::kSkFar, 1.0f);
  WF32(text::kSkUnit, 1.0f);
  WF32(text::kTextEye + 8, 1.0f);
  WF32(text::kTextUp + 4, 1.0f);
  for (uint32_t i = 0; i < text::kScreenFontCount; ++i) {
    const uint32_t f = text::kScreenFont + sf::kSize * i;
    W32(f + sf::kTexture, first_texture + i);
    WF32(f + sf::kCellHeight, 16.0f + 4.0f * float(i));
    WF32(f + sf::kCellWidth, 16.0f);
    for (uint32_t g = 0; g < sf::kGlyphCount; ++g) {
      const uint32_t a = f + sf::kFontGlyphs + sg::kSize * g;
      const float t0 = float(g / 16) * 0.125f, s0 = float(g % 16) * 0.0625f;
      const float v[7] = {t0, t0 + 0.125f, s0, s0 + 0.05f, 1.0f, 8.0f + float(g % 5), 1.0f};
      for (uint32_t j = 0; j < 7; ++j) WF32(a + 4 * j, v[j]);
    }
  }
}

// ---- A busy frame's 200 screen texts -------------------------------------------------------
namespace bench_texts {
inline constexpr uint32_t kCount = 200;

struct Text {
  uint32_t font, colour, flags;
  float x, y, scale, time;
  std::string label;
  int32_t value;
};

// Text k of the frame: every font, scale 0.5-2, each alignment, a shadow on every third, a
// mix of one-draw and timed texts; labels of 6-17 characters.
inline Text text_of(uint32_t k) {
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

// The format "%s %d" at `format`, text k's label at strings + 32 k.
inline void strings(uint32_t format, uint32_t strings) {
  const char fmt[] = "%s %d";
  mem_write_block(format, fmt, sizeof fmt);
  for (uint32_t k = 0; k < kCount; ++k) {
    const Text t = text_of(k);
    mem_write_block(strings + 32 * k, t.label.c_str(), uint32_t(t.label.size() + 1));
  }
}

// Texts [first, first + n) queued with screen_printf; `one_draw` queues every one for a
// single draw (time 0) instead of its own time.
inline void queue(Ctx* c, uint32_t format, uint32_t strings, uint32_t first, uint32_t n,
                  bool one_draw = false) {
  for (uint32_t k = first; k < first + n; ++k) {
    const Text t = text_of(k);
    text::screen_printf(c, t.font, t.colour, t.flags, format, t.x, t.y, t.scale,
                        one_draw ? 0.0f : t.time, strings + 32 * k, t.value);
  }
}
}  // namespace bench_texts

// Shared set-up of the screen text tests: the image constants, font records and glyphs written
// straight into guest memory, and queue entries laid out as the add leaves them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "tests/support/guest_test.h"

namespace text_test {
namespace sf = text::screen_font;
namespace sg = text::screen_glyph;
namespace qe = text::text_queue_entry;

inline uint32_t font_at(uint32_t i) { return text::kScreenFont + sf::kSize * i; }
inline uint32_t glyph_at(uint32_t font, uint32_t g) {
  return font_at(font) + sf::kFontGlyphs + sg::kSize * g;
}
inline uint32_t entry_at(uint32_t i) { return text::text_queue_entry_at(i); }

struct Glyph {
  float t0, t1, s0, s1, bearing, width, trailing;
};

class ScreenTextTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(text::kSkOrigin, 0.0f);
    put_f32(text::kSkRowStep, 0.125f);
    put_f32(text::kSkUnit, 1.0f);
    put_f32(text::kSkColStep, 0.0625f);
  }

  void put_glyph(uint32_t font, uint32_t g, const Glyph& v) {
    put_floats(glyph_at(font, g), {v.t0, v.t1, v.s0, v.s1, v.bearing, v.width, v.trailing});
  }
  // Glyph g's metrics only (texture coordinates derived from g so each glyph differs).
  void put_metrics(uint32_t font, uint32_t g, float bearing, float width, float trailing) {
    float k = float(g);
    put_glyph(font, g,
              {k / 8, k / 8 + 0.125f, k / 256, k / 256 + 0.03125f, bearing, width, trailing});
  }
  // A loaded font: texture handle, cell height and width.
  void put_font(uint32_t font, uint32_t texture, float cell_h, float cell_w) {
    put_u32(font_at(font) + sf::kTexture, texture);
    put_f32(font_at(font) + sf::kCellHeight, cell_h);
    put_f32(font_at(font) + sf::kCellWidth, cell_w);
  }

  // A queue entry as the add leaves it (the colour already premultiplied).
  struct Entry {
    uint32_t font = 0;
    std::string text;
    float x = 0, y = 0, angle = 0, sx = 1, sy = 1, time = 0;
    uint32_t rgba = 0xFFFFFFFF;  // bytes red, green, blue, alpha
    uint32_t flags = 0;
    uint8_t drawn = 0;
  };
  void put_entry(uint32_t i, const Entry& e) {
    uint32_t a = entry_at(i);
    put_u32(a + qe::kFont, e.font);
    mem_fill(a + qe::kText, 0, qe::kTextSize);
    put_str(a + qe::kText, e.text);
    put_floats(a + qe::kX, {e.x, e.y, e.angle, e.sx, e.sy, e.time});
    put_u8(a + qe::kRed, uint8_t(e.rgba >> 24));
    put_u8(a + qe::kGreen, uint8_t(e.rgba >> 16));
    put_u8(a + qe::kBlue, uint8_t(e.rgba >> 8));
    put_u8(a + qe::kAlpha, uint8_t(e.rgba));
    put_u32(a + qe::kFlags, e.flags);
    put_u16(a + qe::kLength, uint16_t(e.text.size()));
    put_u8(a + qe::kDrawn, e.drawn);
  }
  void set_count(uint32_t n) { put_u16(text::kTextQueueCount, uint16_t(n)); }
  uint32_t count() { return R16(text::kTextQueueCount); }
  std::string entry_text(uint32_t i) { return get_str(entry_at(i) + qe::kText, qe::kTextSize); }
};
}  // namespace text_test

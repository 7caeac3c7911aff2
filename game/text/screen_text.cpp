// Screen fonts, the screen text queue and its drawing (one guest module: the loader, the
// layout and the renderer come first in the image, the queue routines and the draw pass
// after them).
//
// Texts are queued during a frame's update and draw hooks and drawn once at the end of the 2D
// overlay pass; a timed text is drawn at most once between two expiry steps. The renderer
// writes its vertices straight to the write-gather port, so nothing may issue a GX call
// between its GXBegin and its last vertex.
#include "game/text/screen_text.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <string>

#include "game/draw2d/screen_setup.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/view_state.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/text/screen_text_draw.h"
#include "runtime/boot_globals.h"
#include "runtime/gather_port.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/format.h"
#include "sdk/crt/guest_text.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"

namespace {
namespace sf = text::screen_font;
namespace sg = text::screen_glyph;
namespace sm = text::screen_font_metrics;
namespace qe = text::text_queue_entry;
namespace sv = text::screen_text_vertex;
namespace flag = text::screen_text_flags;

constexpr uint32_t kLastFont = text::kScreenFontCount - 1;
uint32_t font_record(uint32_t i) { return text::kScreenFont + sf::kSize * i; }
float origin() { return RF32(text::kSkOrigin); }

// ---- Font loading ---------------------------------------------------------------------------
// Frame of the loader: the name buffer, the texture description and the 2-byte read buffer.
constexpr uint32_t kNameOff = 0, kNameSize = 128, kInfoOff = kNameOff + kNameSize;
constexpr uint32_t kValueOff = kInfoOff + draw2d::texture_info::kSize;
constexpr uint32_t kLoadFrame = 160;

// 300 microseconds in time-base ticks, from the bus clock in the boot globals.
int64_t glyph_pause_ticks() { return int64_t((R32(boot::kBusClockWord) / 4 / 125000 * 300) / 8); }

// The failure path: releases the texture (if one was loaded) and clears the record.
int32_t font_load_failed(Ctx* c, uint32_t f) {
  if (int32_t h = RS32(f + sf::kTexture)) draw2d::texture_release(c, h);
  crt::memset(c, f, 0, sf::kSize);
  return 0;
}

// One signed 16-bit little-endian metrics value; false when the file has no more bytes.
bool read_metric(Ctx* c, uint32_t buf, uint32_t file, float& out) {
  if (sys::file_copy_out(c, buf, 2u, 1u, file) != 1) return false;
  out = float(int16_t(uint16_t(R8(buf) | R8(buf + 1) << 8)));
  return true;
}

// ---- Queue ----------------------------------------------------------------------------------
uint32_t queue_count() { return R16(text::kTextQueueCount); }

// Moves the kept entries down over the removed ones, in order, and sets the count.
void queue_compact(Ctx* c) {
  uint32_t w = 0;
  for (uint32_t r = 0; r < queue_count(); ++r) {
    uint32_t e = text::text_queue_entry_at(r);
    if (R8(e + qe::kText) != 0) {
      if (r != w) {
        sys::memcpy_flush(c, text::text_queue_entry_at(w), e, qe::kSize);
        W8(e + qe::kText, 0);
      }
      ++w;
    }
    irq_check(c);
  }
  W16(text::kTextQueueCount, uint16_t(w));
}

// ---- Printing -------------------------------------------------------------------------------
// Frame of the printf routines: the register save area a variadic prologue fills (r3..r10, then
// f1..f8 as doubles), the va_list record, and the text buffer.
constexpr uint32_t kSaveOff = 0, kVaOff = 96, kTextOff = 112, kTextBufSize = 512;
constexpr uint32_t kPrintFrame = kTextOff + kTextBufSize;

struct PrintFrame {
  explicit PrintFrame(Ctx* c) : caller_sp(c->r[1]), fr(c, kPrintFrame) {}
  uint32_t caller_sp;  // the caller's stack pointer: its parameter area starts 8 above
  GuestFrame fr;
};

// Formats the text and the caller's variadic arguments (after `gprs` integer and `fprs` floating
// named ones) into the frame's buffer and returns the buffer; 0 for a format of 0. The text is
// cut at the buffer's 511 characters: the formatter itself would write past it.
uint32_t format_text(Ctx* c, const PrintFrame& p, uint32_t format, int gprs, int fprs) {
  if (format == 0) return 0;
  uint32_t save = p.fr.at(kSaveOff), va = p.fr.at(kVaOff), buf = p.fr.at(kTextOff);
  // The save area and the va_list record, built big-endian on the host and stored as one block.
  static_assert(kVaOff == kSaveOff + 96);
  uint8_t head[kVaOff - kSaveOff + 12];
  const auto put32 = [&head](uint32_t off, uint32_t v) {
    v = __builtin_bswap32(v);
    std::memcpy(head + off, &v, 4);
  };
  for (uint32_t k = 0; k < 8; ++k) put32(4 * k, c->r[3 + k]);
  bool fregs = cr_bit(c, 6);  // the caller passed floats in registers
  for (uint32_t k = 0; k < 8; ++k) {
    uint64_t d = std::bit_cast<uint64_t>(fregs ? c->f[1 + k][0] : 0.0);
    put32(32 + 8 * k, uint32_t(d >> 32));
    put32(36 + 8 * k, uint32_t(d));
  }
  put32(kVaOff, (uint32_t(gprs) & 0xFF) << 24 | (uint32_t(fprs) & 0xFF) << 16);
  put32(kVaOff + 4, p.caller_sp + 8);
  put32(kVaOff + 8, save);
  mem_write_block(save, head, sizeof head);
  VarArgs args = VarArgs::from_va_list(va);
  char text[kTextBufSize - 1];
  uint32_t n =
      uint32_t(std::min(crt_format_bounded(c, format, args, text, sizeof text), sizeof text));
  mem_write_block(buf, text, n);
  W8(buf + n, 0);
  return buf;
}

// ---- Drawing --------------------------------------------------------------------------------
// Frame of the renderer: saved projection (7 floats), ortho 4x4, view 3x4, look-at target.
constexpr uint32_t kProjOff = 0, kOrthoOff = 32, kViewOff = 96, kTargetOff = 144;
constexpr uint32_t kRenderFrame = 160;

// One pass over the laid-out characters: quads at (x0 + sx * vx, y0 + sy * vy), in one colour.
// Each character's four vertices go to the port as one streamed burst: a frame's texts write
// about a megabyte of entries, which through the cache would push out the vertex table and the
// font records that every text reuses. The vertex table is plain memory at a fixed address, so
// its words are read straight from host memory (chars never exceeds the table: drawn_chars).
static_assert(plain_range(text::kScreenTextVertices, text::kScreenTextVerticesSize));
void text_pass(Ctx* c, uint32_t chars, float x0, float y0, float sx, float sy, uint32_t entry,
               bool shadow) {
  uint32_t r = shadow ? 0 : R8(entry + qe::kRed), g = shadow ? 0 : R8(entry + qe::kGreen),
           b = shadow ? 0 : R8(entry + qe::kBlue), a = R8(entry + qe::kAlpha);
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, (4 * chars) & 0xFFFF);
  assert(chars <= text::kScreenTextVertexChars);
  const uint8_t* table = host_ptr(text::kScreenTextVertices);
  for (uint32_t i = 0; i < chars; ++i) {
    const uint8_t* ch = table + sv::kCharSize * i;
    {
      GatherBurst<36, true> port;
      for (uint32_t k = 0; k < 4; ++k) {
        const uint8_t* v = ch + sv::kSize * k;
        const auto word = [v](uint32_t off) {
          uint32_t w;
          std::memcpy(&w, v + off, 4);
          return __builtin_bswap32(w);
        };
        port.word(std::bit_cast<uint32_t>(x0 + sx * std::bit_cast<float>(word(sv::kX))));
        port.word(std::bit_cast<uint32_t>(y0 + sy * std::bit_cast<float>(word(sv::kY))));
        port.word(word(sv::kZ));
        port.byte(r);
        port.byte(g);
        port.byte(b);
        port.byte(a);
        port.word(word(sv::kS));
        port.word(word(sv::kT));
      }
    }
    irq_check(c);
  }
}

// Characters of the entry's text as the passes draw them: never more than the vertex table
// holds (a text without its terminator would otherwise draw whatever follows the table).
uint32_t drawn_chars(Ctx* c, uint32_t entry) {
  return std::min(crt::strlen(c, entry + qe::kText), text::kScreenTextVertexChars);
}
}  // namespace

// r3 font index: 1 loaded, 0 failed (record cleared), -1 bad index or already loaded.
GUEST_FN(800A7140, 1080, text::screen_font_load) {
  uint32_t i = c->r[3];
  if (i > kLastFont) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t f = font_record(i);
  if (R32(f + sf::kTexture) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  GuestFrame fr(c, kLoadFrame);
  uint32_t name = fr.at(kNameOff), info = fr.at(kInfoOff), value = fr.at(kValueOff);
  uint32_t slot = text::kScreenFontNames + text::kScreenFontNameSize * i;

  crt::format_into_buffer(c, name, text::kImgFontTextureFormat, text::kImgFontFolder, slot);
  int32_t tex = draw2d::texture_load(c, name, 0, 0, -1);
  W32(f + sf::kTexture, uint32_t(tex));
  if (tex == 0 || draw2d::texture_handle_clear(c, tex, info) != 1) {
    c->r[3] = uint32_t(font_load_failed(c, f));
    return;
  }
  uint32_t tw = R32(info + draw2d::texture_info::kWidth),
           th = R32(info + draw2d::texture_info::kHeight);
  // A texture without texels would give infinite texture coordinates: refused.
  if (tw == 0 || th == 0) {
    log_line("text", "%s: the glyph texture of screen font %u is %ux%u texels: font not loaded",
             crt_read_str(name, kNameSize).c_str(), i, tw, th);
    c->r[3] = uint32_t(font_load_failed(c, f));
    return;
  }
  float w = u32_to_float(tw), h = u32_to_float(th);

  crt::format_into_buffer(c, name, text::kImgFontMetricsFormat, text::kImgFontFolder, slot);
  uint32_t file = sys::file_load(c, name, text::kImgFontOpenMode);
  if (file == 0) {
    c->r[3] = uint32_t(font_load_failed(c, f));
    return;
  }
  const float row_step = RF32(text::kSkRowStep), unit = RF32(text::kSkUnit);
  float t = origin();
  bool any_metric = false;  // a value that is not 0
  for (uint32_t row = 0; row < sm::kRows; ++row) {
    for (uint32_t col = 0; col < sm::kColumns; ++col) {
      float left, bearing, width, trailing;
      // A short file would leave the glyphs to stale values: refused.
      if (!read_metric(c, value, file, left) || !read_metric(c, value, file, bearing) ||
          !read_metric(c, value, file, width) || !read_metric(c, value, file, trailing)) {
        log_line("text",
                 "%s: the metrics file of screen font %u ends within glyph %u: font not loaded",
                 crt_read_str(name, kNameSize).c_str(), i, sm::kColumns * row + col);
        sys::file_close(c, file);
        c->r[3] = uint32_t(font_load_failed(c, f));
        return;
      }
      any_metric =
          any_metric || left != 0.0f || bearing != 0.0f || width != 0.0f || trailing != 0.0f;
      uint32_t g = f + sf::kFontGlyphs + sg::kSize * (sm::kColumns * row + col);
      float s0 = left / w;
      WF32(g + sg::kT0, t);
      WF32(g + sg::kT1, t + row_step);
      WF32(g + sg::kS0, s0);
      WF32(g + sg::kS1, s0 + (width + unit) / w);
      WF32(g + sg::kBearing, bearing);
      WF32(g + sg::kWidth, width);
      WF32(g + sg::kTrailing, trailing);
      os::OSSleepTicks(c, glyph_pause_ticks());
      irq_check(c);
    }
    t = t + row_step;
  }
  // Zero bytes where the metrics belong (a file blanked to its full size) load as they are.
  if (!any_metric)
    log_line("text",
             "%s: the metrics file of screen font %u holds only zeros for its %u glyphs: they have "
             "no width, and its texts show nothing",
             crt_read_str(name, kNameSize).c_str(), i, sm::kRows * sm::kColumns);
  WF32(f + sf::kCellHeight, h * row_step);
  WF32(f + sf::kCellWidth, w * RF32(text::kSkColStep));
  sys::file_close(c, file);
  c->r[3] = 1;
}

// r3 font record, r4 text, r5 character count (16 bits): f1 = the pen after the text.
// At most the table's 128 characters are laid out.
GUEST_FN(800A7578, 316, text::screen_text_layout) {
  uint32_t f = c->r[3], s = c->r[4];
  uint32_t n = std::min<uint32_t>(uint16_t(c->r[5]), text::kScreenTextVertexChars);
  if (f == 0 || s == 0) return ret_f1(c, origin());
  crt::memset(c, text::kScreenTextVertices, 0, text::kScreenTextVerticesSize);
  const float h = RF32(f + sf::kCellHeight);
  float pen = origin();
  // The font record, the text and the table in plain memory: straight from host memory.
  if (plain_range(f, sf::kSize) && plain_range(s, n)) {
    const uint8_t* font = host_ptr(f);
    const uint8_t* str = host_ptr(s);
    uint8_t* table = host_ptr(text::kScreenTextVertices);
    const uint32_t hw = std::bit_cast<uint32_t>(h);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* g = font + (text::screen_glyph_of(f, str[i]) - f);
      const auto word = [g](uint32_t off) {  // a word of the glyph, as stored
        uint32_t w;
        std::memcpy(&w, g + off, 4);
        return w;
      };
      const auto fl = [&word](uint32_t off) {
        return std::bit_cast<float>(__builtin_bswap32(word(off)));
      };
      float xl = pen + fl(sg::kBearing);
      float xr = xl + fl(sg::kWidth);
      uint8_t* v = table + sv::kCharSize * i;
      const auto put = [v](uint32_t k, uint32_t off, uint32_t be) {
        std::memcpy(v + sv::kSize * k + off, &be, 4);
      };
      const uint32_t s0 = word(sg::kS0), s1 = word(sg::kS1), t0 = word(sg::kT0), t1 = word(sg::kT1);
      const uint32_t r = __builtin_bswap32(std::bit_cast<uint32_t>(xr)),
                     l = __builtin_bswap32(std::bit_cast<uint32_t>(xl)), y = __builtin_bswap32(hw);
      put(0, sv::kS, s1), put(0, sv::kT, t0), put(0, sv::kX, r);                     // top right
      put(1, sv::kS, s1), put(1, sv::kT, t1), put(1, sv::kX, r), put(1, sv::kY, y);  // bottom right
      put(2, sv::kS, s0), put(2, sv::kT, t1), put(2, sv::kX, l), put(2, sv::kY, y);  // bottom left
      put(3, sv::kS, s0), put(3, sv::kT, t0), put(3, sv::kX, l);                     // top left
      pen = xr + fl(sg::kTrailing);
      irq_check(c);
    }
    return ret_f1(c, pen);
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t g = text::screen_glyph_of(f, R8(s + i));
    uint32_t v = text::kScreenTextVertices + sv::kCharSize * i;
    float xl = pen + RF32(g + sg::kBearing);
    float xr = xl + RF32(g + sg::kWidth);
    uint32_t s0 = R32(g + sg::kS0), s1 = R32(g + sg::kS1);
    uint32_t t0 = R32(g + sg::kT0), t1 = R32(g + sg::kT1);
    auto put = [&](uint32_t k, uint32_t vs, uint32_t vt, float x, bool bottom) {
      uint32_t a = v + sv::kSize * k;
      W32(a + sv::kS, vs);
      W32(a + sv::kT, vt);
      WF32(a + sv::kX, x);
      if (bottom) WF32(a + sv::kY, h);
    };
    put(0, s1, t0, xr, false);  // top right
    put(1, s1, t1, xr, true);   // bottom right
    put(2, s0, t1, xl, true);   // bottom left
    put(3, s0, t0, xl, false);  // top left
    pen = xr + RF32(g + sg::kTrailing);
    irq_check(c);
  }
  ret_f1(c, pen);
}

// r3 text_queue_entry: 1 drawn, -1 nothing done.
GUEST_FN(800A76B4, 3012, text::screen_text_render) {
  uint32_t e = c->r[3];
  int32_t font = e ? RS32(e + qe::kFont) : -1;
  uint32_t f = font >= 0 && font <= int32_t(kLastFont) ? font_record(uint32_t(font)) : 0;
  if (f == 0 || R32(f + sf::kTexture) == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  float width = text::screen_text_layout(c, f, e + qe::kText, R16(e + qe::kLength));
  const float h = RF32(f + sf::kCellHeight), cw = RF32(f + sf::kCellWidth);
  const float align = RF32(text::kSkAlign);
  uint32_t flags = R32(e + qe::kFlags);
  // Centring wins over right or bottom alignment.
  float xo = (flags & flag::kCentreX) ? align * width : (flags & flag::kRight) ? -width : origin();
  float yo = (flags & flag::kCentreY) ? align * h : (flags & flag::kBottom) ? -h : origin();

  GuestFrame fr(c, kRenderFrame);
  uint32_t proj = fr.at(kProjOff), ortho = fr.at(kOrthoOff), view = fr.at(kViewOff),
           target = fr.at(kTargetOff);
  hle_GXGetProjectionv(proj);
  gx::GXSetZMode(c, 0u, 7u, 0u);
  mtx::C_MTXOrtho(c, ortho, origin(), RF32(flow::kViewHeight), origin(), RF32(flow::kViewWidth),
                  RF32(text::kSkNear), RF32(text::kSkFar));
  gx::GXSetProjection(c, ortho, 1u);
  math::empty_function_d(c, 0x8133u);  // the tag of the alpha blend
  gx::GXSetBlendMode(c, 1u, 4u, 5u, 0u);
  draw2d::one_stage_screen_format(c, 1u, 0u);
  draw2d::texture_bind(c, RS32(f + sf::kTexture));
  draw2d::look_at_origin(c, view, text::kTextEye, text::kTextUp, target);

  const float x = RF32(e + qe::kX), y = RF32(e + qe::kY);
  const float sx = RF32(e + qe::kSx), sy = RF32(e + qe::kSy);
  if (flags & flag::kShadow) {
    const float shadow = RF32(text::kSkShadow);
    text_pass(c, drawn_chars(c, e), x + sx * (xo + shadow * cw), y + sy * (yo + shadow * h), sx, sy,
              e, true);
  }
  text_pass(c, drawn_chars(c, e), x + sx * xo, y + sy * yo, sx, sy, e, false);
  hle_GXSetProjectionv(proj);
  gx::GXSetZMode(c, 1u, 3u, 0u);
  c->r[3] = 1;
}

GUEST_FN(800A8278, 124, text::screen_text_init) {
  crt::memset(c, text::kScreenFont, 0, sf::kSize * text::kScreenFontCount);
  crt::memset(c, text::kTextQueue, 0, qe::kSize * text::kTextQueueCapacity);
  W16(text::kTextQueueCount, 0);
  W32(text::kScreenTextColour, 0xFFFFFFFFu);
  for (uint32_t i = 0; i < text::kScreenFontCount; ++i) text::screen_font_load(c, i);
  c->r[3] = 1;
}

// f1 time step: a text whose time is at most the step is removed, the others count down (a
// NaN time too, which is therefore never removed here) and become drawable again.
GUEST_FN(800A82F4, 276, text::screen_text_clear) {
  const double d = c->f[1][0];
  for (uint32_t i = 0; i < queue_count(); ++i) {
    irq_check(c);
    uint32_t e = text::text_queue_entry_at(i);
    if (R8(e + qe::kText) == 0) continue;
    float t = RF32(e + qe::kTime);
    if (double(t) <= d) {
      W8(e + qe::kText, 0);
    } else {
      WF32(e + qe::kTime, sgl_sub(t, d));
      W8(e + qe::kDrawn, 0);
    }
  }
  queue_compact(c);
}

GUEST_FN(800A8408, 424, text::screen_text_draw) {
  GuestFrame fr(c, 32);
  uint32_t saved = fr.at(0);
  hle_GXGetProjectionv(saved);
  for (uint32_t i = 0; i < queue_count(); ++i) {
    uint32_t e = text::text_queue_entry_at(i);
    if (R8(e + qe::kText) != 0 && R8(e + qe::kDrawn) == 0) {
      text::screen_text_render(c, e);
      if (RF32(e + qe::kTime) == origin())
        W8(e + qe::kText, 0);  // one draw only
      else
        W8(e + qe::kDrawn, 1);
    }
    irq_check(c);
  }
  hle_GXSetProjectionv(saved);
  queue_compact(c);
}

// r3 font, r4 colour, r5 flags, r6 text, f1 x, f2 y, f3 angle, f4 sx, f5 sy, f6 time.
GUEST_FN(800A85B0, 392, text::screen_text_queue_add) {
  uint32_t font = c->r[3], colour = c->r[4], flags = c->r[5], s = c->r[6];
  if (font > kLastFont || s == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t n = queue_count();
  if (n >= text::kTextQueueCapacity) {
    c->r[3] = 0;
    return;
  }
  uint32_t e = text::text_queue_entry_at(n);
  uint32_t a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  // The colour is premultiplied: no component above the alpha.
  W8(e + qe::kAlpha, a);
  W8(e + qe::kRed, std::min(r, a));
  W8(e + qe::kGreen, std::min(g, a));
  W8(e + qe::kBlue, std::min(b, a));
  W8(e + qe::kDrawn, 0);
  W32(e + qe::kFlags, flags);
  W32(e + qe::kFont, font);
  WF32(e + qe::kTime, float(c->f[6][0]));
  WF32(e + qe::kX, float(c->f[1][0]));
  WF32(e + qe::kY, float(c->f[2][0]));
  WF32(e + qe::kAngle, float(c->f[3][0]));
  WF32(e + qe::kSx, float(c->f[4][0]));
  WF32(e + qe::kSy, float(c->f[5][0]));
  // The whole length decides, not its 16-bit copy: a text of 65,536 characters or more must
  // not be copied whole.
  uint32_t len = crt::strlen(c, s);
  if (len < qe::kTextSize) {
    W16(e + qe::kLength, uint16_t(len));
    crt::strcpy(c, e + qe::kText, s);
  } else {
    crt::string_copy_bounded(c, e + qe::kText, s, qe::kTextSize - 1);
    W8(e + qe::kText + qe::kTextSize - 1, 0);
    W16(e + qe::kLength, uint16_t(qe::kTextSize - 1));
  }
  W16(text::kTextQueueCount, uint16_t(n + 1));
  c->r[3] = 1;
}

// r3 font, r4 colour, r5 flags, r6 format, f1 x, f2 y, f3 angle, f4 sx, f5 sy, f6 time, then
// the format's arguments.
GUEST_FN(800A8738, 268, text::screen_printf_b) {
  uint32_t font = c->r[3], colour = c->r[4], flags = c->r[5], format = c->r[6];
  float x = float(c->f[1][0]), y = float(c->f[2][0]), angle = float(c->f[3][0]);
  float sx = float(c->f[4][0]), sy = float(c->f[5][0]), time = float(c->f[6][0]);
  PrintFrame p(c);
  uint32_t s = format_text(c, p, format, 4, 6);
  c->r[3] =
      uint32_t(text::screen_text_queue_add(c, font, colour, flags, s, x, y, angle, sx, sy, time));
}

// r3 format, f1 x, f2 y, then the format's arguments: in the current font and colour.
GUEST_FN(800A8844, 240, text::screen_printf_c) {
  uint32_t format = c->r[3];
  float x = float(c->f[1][0]), y = float(c->f[2][0]);
  PrintFrame p(c);
  uint32_t s = format_text(c, p, format, 1, 2);
  const float o = origin(), unit = RF32(text::kSkUnit);
  c->r[3] = uint32_t(text::screen_text_queue_add(
      c, R32(text::kScreenTextFont), R32(text::kScreenTextColour), 0u, s, x, y, o, unit, unit, o));
}

// r3 font, r4 colour, r5 flags, r6 format, f1 x, f2 y, f3 scale, f4 time, then the format's
// arguments.
GUEST_FN(800A8934, 324, text::screen_printf) {
  uint32_t font = c->r[3], colour = c->r[4], flags = c->r[5], format = c->r[6];
  float x = float(c->f[1][0]), y = float(c->f[2][0]), scale = float(c->f[3][0]),
        time = float(c->f[4][0]);
  PrintFrame p(c);
  uint32_t s = format_text(c, p, format, 4, 4);
  c->r[3] = uint32_t(
      text::screen_text_queue_add(c, font, colour, flags, s, x, y, origin(), scale, scale, time));
}

GUEST_FN(800A8A78, 24, text::screen_text_set_font) {
  uint32_t i = c->r[3];
  W32(text::kScreenTextFont, i > kLastFont ? 0u : i);
}

GUEST_FN(800A8A90, 40, text::screen_font_get_a) {
  uint32_t i = c->r[3];
  ret_f1(c, i > kLastFont ? origin() : RF32(font_record(i) + sf::kCellHeight));
}

GUEST_FN(800A8AB8, 40, text::screen_font_get_b) {
  uint32_t i = c->r[3];
  ret_f1(c, i > kLastFont ? origin() : RF32(font_record(i) + sf::kCellWidth));
}

namespace {
// A glyph's advance truncated toward zero.
int32_t advance(Ctx* c, uint32_t f, uint8_t ch) {
  uint32_t g = text::screen_glyph_of(f, ch);
  float a = (RF32(g + sg::kWidth) + RF32(g + sg::kBearing)) + RF32(g + sg::kTrailing);
  return fctiwz(c, a);
}
}  // namespace

// r3 character (low byte), r4 font.
GUEST_FN(800A8AE0, 148, text::screen_font_get_c) {
  uint8_t ch = uint8_t(c->r[3]);
  uint32_t i = c->r[4];
  c->r[3] = i > kLastFont ? 0u : uint32_t(advance(c, font_record(i), ch));
}

// r3 string, r4 font.
GUEST_FN(800A8B74, 376, text::screen_text_width) {
  uint32_t s = c->r[3], i = c->r[4];
  if (s == 0 || i > kLastFont) {
    c->r[3] = 0;
    return;
  }
  uint32_t f = font_record(i);
  uint32_t sum = 0;  // wraps as the guest's adds do
  for (uint32_t k = 0; k < qe::kTextSize; ++k) {
    uint8_t ch = R8(s + k);
    if (ch == 0) break;
    sum += uint32_t(advance(c, f, ch));
    irq_check(c);
  }
  c->r[3] = sum;
}

// printf-family formatting: the argument reader, the formatter and the routines built on it.
#include "sdk/crt/format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

// ---- VarArgs --------------------------------------------------------------------------------

VarArgs VarArgs::from_call(const Ctx* c, int fixed_gprs, int fixed_fprs) {
  VarArgs a;
  a.c_ = c;
  a.gpr_ = fixed_gprs;
  a.fpr_ = fixed_fprs;
  a.overflow_ = c->r[1] + 8;
  a.fregs_ = cr_bit(c, 6);
  return a;
}

VarArgs VarArgs::from_va_list(uint32_t va_list) {
  VarArgs a;
  a.va_ = va_list;
  return a;
}

int VarArgs::gpr() const { return c_ ? gpr_ : R8(va_); }
int VarArgs::fpr() const { return c_ ? fpr_ : R8(va_ + 1); }
void VarArgs::set_gpr(int n) { c_ ? void(gpr_ = n) : W8(va_, uint32_t(n)); }
void VarArgs::set_fpr(int n) { c_ ? void(fpr_ = n) : W8(va_ + 1, uint32_t(n)); }
uint32_t VarArgs::gpr_value(int n) const { return c_ ? c_->r[3 + n] : R32(R32(va_ + 8) + 4 * n); }
double VarArgs::fpr_value(int n) const {
  if (c_) return fregs_ ? c_->f[1 + n][0] : 0.0;
  return RF64(R32(va_ + 8) + 32 + 8 * n);
}

uint32_t VarArgs::overflow_take(uint32_t size, uint32_t align) {
  uint32_t at = ((c_ ? overflow_ : R32(va_ + 4)) + align - 1) & ~(align - 1);
  if (c_)
    overflow_ = at + size;
  else
    W32(va_ + 4, at + size);
  return at;
}

uint32_t VarArgs::next_word() {
  int g = gpr();
  if (g < 8) {
    set_gpr(g + 1);
    return gpr_value(g);
  }
  return R32(overflow_take(4, 4));
}

uint64_t VarArgs::next_dword() {
  int g = gpr();
  g += g & 1;
  if (g < 7) {
    set_gpr(g + 2);
    return (uint64_t(gpr_value(g)) << 32) | gpr_value(g + 1);
  }
  set_gpr(8);
  return R64(overflow_take(8, 8));
}

double VarArgs::next_double() {
  int f = fpr();
  if (f < 8) {
    set_fpr(f + 1);
    return fpr_value(f);
  }
  return RF64(overflow_take(8, 8));
}

// ---- The formatter --------------------------------------------------------------------------

namespace {
// Widths and precisions beyond this are clamped: no format of the game comes near it, and it
// keeps a stray '*' argument from asking the host for gigabytes.
constexpr int kMaxField = 4096;

void append_host(std::string& out, const char* spec, ...) __attribute__((format(printf, 2, 3)));
void append_host(std::string& out, const char* spec, ...) {
  char small[128];
  va_list ap;
  va_start(ap, spec);
  int n = std::vsnprintf(small, sizeof small, spec, ap);
  va_end(ap);
  if (n < 0) return;
  if (size_t(n) < sizeof small) {
    out.append(small, size_t(n));
    return;
  }
  std::vector<char> big(size_t(n) + 1);
  va_start(ap, spec);
  std::vsnprintf(big.data(), big.size(), spec, ap);
  va_end(ap);
  out.append(big.data(), size_t(n));
}

enum class Len { None, HH, H, L, LL, BigL };

// Pads `text` to `width` on the left or (with '-') on the right, with spaces.
void append_padded(std::string& out, const std::string& text, int width, bool left) {
  size_t pad = width > 0 && size_t(width) > text.size() ? size_t(width) - text.size() : 0;
  if (!left) out.append(pad, ' ');
  out += text;
  if (left) out.append(pad, ' ');
}
}  // namespace

std::string crt_format([[maybe_unused]] Ctx* c, uint32_t fmt, VarArgs& args) {
  std::string out;
  GuestBytes f(fmt);
  for (uint8_t ch = f.next(); ch != 0; ch = f.next()) {
    if (ch != '%') {
      out.push_back(char(ch));
      continue;
    }
    std::string written = "%";  // the conversion as written, for an unknown one
    std::string flags;
    ch = f.next();
    while (ch == '-' || ch == '+' || ch == ' ' || ch == '#' || ch == '0') {
      if (flags.find(char(ch)) == std::string::npos) flags.push_back(char(ch));
      written.push_back(char(ch));
      ch = f.next();
    }
    int width = -1, prec = -1;
    if (ch == '*') {
      int32_t w = int32_t(args.next_word());
      if (w < 0) {
        if (flags.find('-') == std::string::npos) flags.push_back('-');
        w = w == INT32_MIN ? kMaxField : -w;
      }
      width = std::min(w, kMaxField);
      written.push_back('*');
      ch = f.next();
    } else {
      while (ch >= '0' && ch <= '9') {
        width = std::min((width < 0 ? 0 : width) * 10 + (ch - '0'), kMaxField);
        written.push_back(char(ch));
        ch = f.next();
      }
    }
    if (ch == '.') {
      written.push_back('.');
      ch = f.next();
      prec = 0;
      if (ch == '*') {
        int32_t p = int32_t(args.next_word());
        prec = p < 0 ? -1 : std::min(p, kMaxField);
        written.push_back('*');
        ch = f.next();
      } else {
        while (ch >= '0' && ch <= '9') {
          prec = std::min(prec * 10 + (ch - '0'), kMaxField);
          written.push_back(char(ch));
          ch = f.next();
        }
      }
    }
    Len len = Len::None;
    for (;;) {
      if (ch == 'h')
        len = len == Len::H ? Len::HH : Len::H;
      else if (ch == 'l')
        len = len == Len::L ? Len::LL : Len::L;
      else if (ch == 'L' || ch == 'q')
        len = ch == 'L' ? Len::BigL : Len::LL;
      else if (ch == 'j' || ch == 'z' || ch == 't')
        len = ch == 'j' ? Len::LL : Len::L;
      else
        break;
      written.push_back(char(ch));
      ch = f.next();
    }
    if (ch == 0) {  // the format ends inside a conversion: copy it as written
      out += written;
      break;
    }
    // The host spec: flags, width and precision as numbers, then the length and conversion.
    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (prec >= 0) spec += "." + std::to_string(prec);
    bool left = flags.find('-') != std::string::npos;
    switch (ch) {
      case 'd':
      case 'i': {
        long long v;
        if (len == Len::LL)
          v = int64_t(args.next_dword());
        else {
          int32_t w = int32_t(args.next_word());
          v = len == Len::H ? int16_t(w) : len == Len::HH ? int8_t(w) : w;
        }
        append_host(out, (spec + "lld").c_str(), v);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        unsigned long long v;
        if (len == Len::LL)
          v = args.next_dword();
        else {
          uint32_t w = args.next_word();
          v = len == Len::H ? uint16_t(w) : len == Len::HH ? uint8_t(w) : w;
        }
        append_host(out, (spec + "ll" + char(ch)).c_str(), v);
        break;
      }
      case 'c':
        append_padded(out, std::string(1, char(args.next_word())), width, left);
        break;
      case 's': {
        uint32_t s = args.next_word();
        std::string text = s ? crt_read_str(s, prec < 0 ? 0xFFFFFFFFu : uint32_t(prec))
                             : std::string("(null)").substr(0, prec < 0 ? 6 : size_t(prec));
        append_padded(out, text, width, left);
        break;
      }
      case 'p': {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", args.next_word());
        append_padded(out, hex, width, left);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        append_host(out, (spec + char(ch)).c_str(), args.next_double());
        break;
      case 'n': {
        uint32_t p = args.next_word();
        uint32_t n = uint32_t(out.size());
        if (len == Len::HH)
          W8(p, n);
        else if (len == Len::H)
          W16(p, n);
        else if (len == Len::LL)
          W64(p, n);
        else
          W32(p, n);
        break;
      }
      case '%':
        out.push_back('%');
        break;
      default:
        out += written;
        out.push_back(char(ch));
        break;
    }
  }
  return out;
}

// ---- The routines ---------------------------------------------------------------------------

namespace {
// Stores a formatted text with its terminator. The routines have no size limit (callers size
// their buffers), but the text never runs past the end of the guest memory window it starts in.
uint32_t store_formatted(uint32_t dst, const std::string& text) {
  uint32_t room = plain_span(dst);
  crt_put_text(dst, text, room ? room : uint32_t(text.size()) + 1);
  return uint32_t(text.size());
}
}  // namespace

// vsprintf: r3 buffer, r4 format, r5 the caller's va_list.
GUEST_FN(800E220C, 4, crt::format_into_buffer_bounded) {
  VarArgs args = VarArgs::from_va_list(c->r[5]);
  c->r[3] = store_formatted(c->r[3], crt_format(c, c->r[4], args));
}

// sprintf: r3 buffer, r4 format, arguments from r5 on; returns the length written.
GUEST_FN(800E2384, 212, crt::format_into_buffer) {
  VarArgs args = VarArgs::from_call(c, 2);
  c->r[3] = store_formatted(c->r[3], crt_format(c, c->r[4], args));
}

// printf to the console: r3 format, arguments from r4 on. Console text goes to the log, one
// line per line of text.
int32_t hle_format_to_stream(Ctx* c) {
  VarArgs args = VarArgs::from_call(c, 1);
  std::string text = crt_format(c, c->r[3], args);
  int32_t n = int32_t(text.size());
  c->r[3] = uint32_t(n);
  crt_log_console_text("OSReport", std::move(text));
  return n;
}

void crt_log_console_text(const char* tag, std::string text) {
  if (text.empty()) return;
  if (text.back() == '\n') text.pop_back();
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    log_text(tag, text.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

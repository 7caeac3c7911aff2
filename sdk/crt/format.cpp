// printf-family formatting: the argument reader, the formatter and the routines built on it.
#include "sdk/crt/format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

// The formatter's output. The first `cap` bytes go to a fixed host buffer; with a `more`
// string, the bytes after them go on to it, without one they are only counted. size() is the
// whole length either way.
class FormatOut {
 public:
  FormatOut(char* buf, size_t cap, std::string* more) : buf_(buf), cap_(cap), more_(more) {}
  size_t size() const { return n_; }

  void put(char ch) {
    if (__builtin_expect(n_ < cap_, 1))
      buf_[n_] = ch;
    else if (more_)
      more_->push_back(ch);
    ++n_;
  }
  void put(const char* s, size_t k) {
    size_t fit = room(k);
    if (fit) std::memcpy(buf_ + n_, s, fit);
    if (k > fit && more_) more_->append(s + fit, k - fit);
    n_ += k;
  }
  void fill(char ch, size_t k) {
    size_t fit = room(k);
    if (fit) std::memset(buf_ + n_, ch, fit);
    if (k > fit && more_) more_->append(k - fit, ch);
    n_ += k;
  }
  // k bytes of guest memory from `a`, copied in runs of host memory.
  void put_guest(uint32_t a, size_t k) {
    size_t fit = room(k);
    if (fit) mem_read_block(a, buf_ + n_, uint32_t(fit));
    if (k > fit && more_) {
      size_t at = more_->size();
      more_->resize(at + k - fit);
      mem_read_block(a + uint32_t(fit), more_->data() + at, uint32_t(k - fit));
    }
    n_ += k;
  }
  // Drops the bytes from `n` on.
  void truncate(size_t n) {
    if (more_) more_->resize(n > cap_ ? n - cap_ : 0);
    n_ = n;
  }

 private:
  size_t room(size_t k) const { return n_ < cap_ ? std::min(k, cap_ - n_) : 0; }
  char* buf_;
  size_t cap_;
  std::string* more_;
  size_t n_ = 0;
};

struct Field {
  bool minus = false, plus = false, space = false, hash = false, zero = false;
  int width = -1, prec = -1;  // -1: not given
};

// Spaces up to the field's width around `k` bytes of text: before them, or after with '-'.
size_t field_pad(const Field& fl, size_t k) {
  return fl.width > 0 && size_t(fl.width) > k ? size_t(fl.width) - k : 0;
}

// An integer conversion (d i u x X o) of the magnitude `mag`, as the C library prints it:
// the sign or the 0x prefix, the precision's leading zeros, the digits, padded to the width
// (with zeros after the sign and prefix for '0' without '-' and without a precision).
void put_integer(FormatOut& out, const Field& fl, char conv, uint64_t mag, bool negative) {
  const unsigned base = conv == 'o' ? 8 : conv == 'x' || conv == 'X' ? 16 : 10;
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  if (base == 10) {  // constant divisors: multiplications; 32-bit ones while the value fits
    uint64_t v = mag;
    for (; v > 0xFFFFFFFFu; v /= 10) *--p = char('0' + v % 10);
    for (uint32_t w = uint32_t(v); w != 0; w /= 10) *--p = char('0' + w % 10);
  } else {
    const char* set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned shift = base == 16 ? 4 : 3;
    for (uint64_t v = mag; v != 0; v >>= shift) *--p = set[v & (base - 1)];
  }
  const size_t nd = size_t(end - p);
  const size_t prec = fl.prec < 0 ? 1 : size_t(fl.prec);
  size_t zeros = prec > nd ? prec - nd : 0;
  if (conv == 'o' && fl.hash && zeros == 0 && (nd == 0 || *p != '0')) zeros = 1;
  char prefix[2];
  size_t np = 0;
  if (conv == 'd' || conv == 'i') {
    if (negative)
      prefix[np++] = '-';
    else if (fl.plus)
      prefix[np++] = '+';
    else if (fl.space)
      prefix[np++] = ' ';
  } else if (base == 16 && fl.hash && mag != 0) {
    prefix[np++] = '0';
    prefix[np++] = conv;
  }
  size_t pad = field_pad(fl, np + zeros + nd);
  if (fl.zero && !fl.minus && fl.prec < 0) {
    zeros += pad;
    pad = 0;
  }
  if (!fl.minus) out.fill(' ', pad);
  out.put(prefix, np);
  out.fill('0', zeros);
  out.put(p, nd);
  if (fl.minus) out.fill(' ', pad);
}

// `k` bytes of host text padded to the field's width with spaces.
void put_padded(FormatOut& out, const Field& fl, const char* s, size_t k) {
  size_t pad = field_pad(fl, k);
  if (!fl.minus) out.fill(' ', pad);
  out.put(s, k);
  if (fl.minus) out.fill(' ', pad);
}

// A floating conversion through the host C library, with the field as its flags, width and
// precision.
void put_double(FormatOut& out, const Field& fl, char conv, double v) {
  char spec[32];
  char* s = spec;
  *s++ = '%';
  if (fl.minus) *s++ = '-';
  if (fl.plus) *s++ = '+';
  if (fl.space) *s++ = ' ';
  if (fl.hash) *s++ = '#';
  if (fl.zero) *s++ = '0';
  if (fl.width >= 0) s += std::snprintf(s, 8, "%d", fl.width);
  if (fl.prec >= 0) s += std::snprintf(s, 9, ".%d", fl.prec);
  *s++ = conv;
  *s = 0;
  char small[128];
  int n = std::snprintf(small, sizeof small, spec, v);
  if (n < 0) return;
  if (size_t(n) < sizeof small) return out.put(small, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec, v);
  out.put(big.data(), size_t(n));
}

enum class Len { None, HH, H, L, LL, BigL };

bool is_conversion(uint8_t ch) {
  switch (ch) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
    case 's':
    case 'p':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    case 'n':
    case '%':
      return true;
    default:
      return false;
  }
}

// The formatter over any output. Each conversion is first written out as it stands in the
// format; a known one then takes its place, an unknown one (or one the format ends inside)
// stays as written.
void format_to(FormatOut& out, uint32_t fmt, VarArgs& args) {
  GuestBytes f(fmt);
  for (;;) {
    // The literal text up to the next '%' or the terminator, a run of host memory at a time.
    uint32_t left;
    if (const uint8_t* p = f.run(left)) {
      uint32_t k = 0;
      while (k < left && p[k] != '%' && p[k] != 0) ++k;
      out.put(reinterpret_cast<const char*>(p), k);
      f.skip(k);
      if (k == left) continue;
    }
    uint8_t ch = f.next();
    if (ch == 0) break;
    if (ch != '%') {  // outside host memory runs: a byte at a time
      out.put(char(ch));
      continue;
    }
    const size_t mark = out.size();
    out.put('%');
    Field fl;
    ch = f.next();
    for (;; ch = f.next()) {
      if (ch == '-')
        fl.minus = true;
      else if (ch == '+')
        fl.plus = true;
      else if (ch == ' ')
        fl.space = true;
      else if (ch == '#')
        fl.hash = true;
      else if (ch == '0')
        fl.zero = true;
      else
        break;
      out.put(char(ch));
    }
    if (ch == '*') {
      int32_t w = int32_t(args.next_word());
      if (w < 0) {
        fl.minus = true;
        w = w == INT32_MIN ? kMaxField : -w;
      }
      fl.width = std::min(w, kMaxField);
      out.put('*');
      ch = f.next();
    } else {
      while (ch >= '0' && ch <= '9') {
        fl.width = std::min((fl.width < 0 ? 0 : fl.width) * 10 + (ch - '0'), kMaxField);
        out.put(char(ch));
        ch = f.next();
      }
    }
    if (ch == '.') {
      out.put('.');
      ch = f.next();
      fl.prec = 0;
      if (ch == '*') {
        int32_t p = int32_t(args.next_word());
        fl.prec = p < 0 ? -1 : std::min(p, kMaxField);
        out.put('*');
        ch = f.next();
      } else {
        while (ch >= '0' && ch <= '9') {
          fl.prec = std::min(fl.prec * 10 + (ch - '0'), kMaxField);
          out.put(char(ch));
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
      out.put(char(ch));
      ch = f.next();
    }
    if (ch == 0) break;  // the format ends inside a conversion: it stays as written
    if (!is_conversion(ch)) {
      out.put(char(ch));
      continue;
    }
    out.truncate(mark);
    switch (ch) {
      case 'd':
      case 'i': {
        int64_t v;
        if (len == Len::LL)
          v = int64_t(args.next_dword());
        else {
          int32_t w = int32_t(args.next_word());
          v = len == Len::H ? int16_t(w) : len == Len::HH ? int8_t(w) : w;
        }
        put_integer(out, fl, char(ch), v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        uint64_t v;
        if (len == Len::LL)
          v = args.next_dword();
        else {
          uint32_t w = args.next_word();
          v = len == Len::H ? uint16_t(w) : len == Len::HH ? uint8_t(w) : w;
        }
        put_integer(out, fl, char(ch), v, false);
        break;
      }
      case 'c': {
        char one = char(args.next_word());
        put_padded(out, fl, &one, 1);
        break;
      }
      case 's': {
        uint32_t s = args.next_word();
        if (s == 0) {
          put_padded(out, fl, "(null)", fl.prec < 0 ? 6 : std::min<size_t>(6, size_t(fl.prec)));
          break;
        }
        uint32_t k = crt_strnlen(s, fl.prec < 0 ? 0xFFFFFFFFu : uint32_t(fl.prec));
        size_t pad = field_pad(fl, k);
        if (!fl.minus) out.fill(' ', pad);
        out.put_guest(s, k);
        if (fl.minus) out.fill(' ', pad);
        break;
      }
      case 'p': {
        char hex[10] = {'0', 'x'};
        Field bare;
        FormatOut h(hex + 2, 8, nullptr);
        put_integer(h, bare, 'x', args.next_word(), false);
        put_padded(out, fl, hex, 2 + h.size());
        break;
      }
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
        out.put('%');
        break;
      default:  // f F e E g G a A
        put_double(out, fl, char(ch), args.next_double());
        break;
    }
  }
}
}  // namespace

std::string crt_format([[maybe_unused]] Ctx* c, uint32_t fmt, VarArgs& args) {
  std::string text;
  FormatOut out(nullptr, 0, &text);
  format_to(out, fmt, args);
  return text;
}

size_t crt_format_bounded([[maybe_unused]] Ctx* c, uint32_t fmt, VarArgs& args, char* buf,
                          size_t cap) {
  FormatOut out(buf, cap, nullptr);
  format_to(out, fmt, args);
  return out.size();
}

// ---- The routines ---------------------------------------------------------------------------

namespace {
// Formats and stores the text with its terminator; returns its length. The routines have no
// size limit (callers size their buffers), but the text never runs past the end of the guest
// memory window it starts in. Texts of up to 512 bytes are built without allocating.
uint32_t store_formatted(uint32_t dst, uint32_t fmt, VarArgs& args) {
  char head[512];
  std::string rest;
  FormatOut out(head, sizeof head, &rest);
  format_to(out, fmt, args);
  const uint32_t len = uint32_t(out.size());
  uint32_t room = plain_span(dst);
  uint32_t n = room ? std::min(len, room - 1) : len;
  uint32_t in_head = std::min<uint32_t>(n, sizeof head);
  mem_write_block(dst, head, in_head);
  if (n > in_head) mem_write_block(dst + in_head, rest.data(), n - in_head);
  W8(dst + n, 0);
  return len;
}
}  // namespace

// vsprintf: r3 buffer, r4 format, r5 the caller's va_list.
GUEST_FN(800E220C, 4, crt::format_into_buffer_bounded) {
  VarArgs args = VarArgs::from_va_list(c->r[5]);
  c->r[3] = store_formatted(c->r[3], c->r[4], args);
}

// sprintf: r3 buffer, r4 format, arguments from r5 on; returns the length written.
GUEST_FN(800E2384, 212, crt::format_into_buffer) {
  VarArgs args = VarArgs::from_call(c, 2);
  c->r[3] = store_formatted(c->r[3], c->r[4], args);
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

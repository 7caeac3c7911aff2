// sscanf: formatted scanning of a guest string (or of host text in place: crt_scan_text), results
// stored through guest pointers.
//
// The scan follows the host C library's reading rules, character by character with at most one
// character put back: what a conversion has read stays read even when it then fails ("0x" of a
// %x is taken whole, "1e" of a %f too), integers are converted as strtoll (d, i) and strtoull
// (u, x, X, o, p) convert them, saturating at the 64-bit limits before being stored at their
// length, and floating fields are converted as strtof / strtod convert them (hexadecimal floats
// included).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/format.h"
#include "sdk/crt/guest_text.h"

namespace {
constexpr int kEnd = -1;  // what Input::get answers at the end of the text

inline bool is_space(int ch) { return ch >= 0 && crt_is_space(uint8_t(ch)); }
inline bool is_digit(int ch) { return ch >= 0 && crt_is_digit(uint8_t(ch)); }
inline bool is_xdigit(int ch) {
  return is_digit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}
inline int lower(int ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; }

// The text being scanned: it ends at its size or at its first NUL, whichever comes first, so that
// a view over a longer buffer is scanned as the C string it holds.
struct Input {
  std::string_view s;
  size_t pos = 0;  // characters consumed
  int get() {
    if (pos >= s.size() || s[pos] == '\0') return kEnd;
    return static_cast<unsigned char>(s[pos++]);
  }
  void unget(int ch) {
    if (ch != kEnd) --pos;
  }
  bool at_end() const { return pos >= s.size() || s[pos] == '\0'; }
  void skip_space() {
    int ch;
    while (is_space(ch = get())) {
    }
    unget(ch);
  }
};

// A field width: the characters a conversion may still read; -1 when unlimited.
struct Width {
  long left;
  bool any() const { return left != 0; }
  void take() {
    if (left > 0) --left;
  }
};

// Reads an integer field of `base` (0: from its prefix) at the input's position (not at its
// end). False for a matching failure (no digit); the characters read stay consumed.
bool scan_integer(Input& in, Width w, int base, bool is_signed, uint64_t& out) {
  std::string digits;
  int ch = in.get();
  if (ch == '-' || ch == '+') {
    digits.push_back(char(ch));
    w.take();
    ch = in.get();
  }
  if (w.any() && ch == '0') {
    w.take();
    digits.push_back('0');
    ch = in.get();
    if (w.any() && lower(ch) == 'x') {
      if (base == 0) base = 16;
      if (base == 16) {  // the x is read but is no digit
        w.take();
        ch = in.get();
      }
    } else if (base == 0) {
      base = 8;
    }
  }
  if (base == 0) base = 10;
  while (ch != kEnd && w.any()) {
    bool ok = base == 16 ? is_xdigit(ch) : base == 10 ? is_digit(ch) : (ch >= '0' && ch <= '7');
    if (!ok) break;
    digits.push_back(char(ch));
    w.take();
    ch = in.get();
  }
  in.unget(ch);
  if (digits.empty() || (digits.size() == 1 && (digits[0] == '+' || digits[0] == '-')))
    return false;
  int saved = errno;
  out = is_signed ? uint64_t(std::strtoll(digits.c_str(), nullptr, base))
                  : std::strtoull(digits.c_str(), nullptr, base);
  errno = saved;
  return true;
}

// Reads a floating field (decimal or hexadecimal, inf, infinity, nan) at the input's position
// (not at its end) and converts it at single or double precision. False for a matching failure.
bool scan_float(Input& in, Width w, bool dbl, double& out) {
  std::string text;
  int ch = in.get();
  w.take();
  bool got_sign = false, got_digit = false, got_dot = false, got_e = false, hexa = false;
  // The next character while the width allows, false at the width or the end.
  auto next = [&] {
    if (!w.any()) return false;
    ch = in.get();
    return ch != kEnd;
  };
  // Reads the next character when it is `want` (ignoring case), false otherwise (then it stays
  // read, as the library leaves it).
  auto expect = [&](int want) {
    if (!next() || lower(ch) != want) return false;
    w.take();
    text.push_back(char(ch));
    return true;
  };
  if (ch == '-' || ch == '+') {
    got_sign = true;
    text.push_back(char(ch));
    if (!next()) return false;
    w.take();
  }
  if (lower(ch) == 'n') {
    text.push_back(char(ch));
    if (!expect('a') || !expect('n')) return false;
  } else if (lower(ch) == 'i') {
    text.push_back(char(ch));
    if (!expect('n') || !expect('f')) return false;
    if (next()) {
      if (lower(ch) == 'i') {
        w.take();
        text.push_back(char(ch));
        for (int want : {'n', 'i', 't', 'y'})
          if (!expect(want)) return false;
      } else {
        in.unget(ch);
      }
    }
  } else {
    int exp_char = 'e';
    if (w.any() && ch == '0') {
      text.push_back('0');
      ch = in.get();
      w.take();
      if (w.any() && lower(ch) == 'x') {
        text.push_back(char(ch));
        hexa = true;
        exp_char = 'p';
        ch = in.get();
        w.take();
      } else {
        got_digit = true;
      }
    }
    for (;;) {
      if (is_digit(ch)) {
        text.push_back(char(ch));
        got_digit = true;
      } else if (!got_e && hexa && is_xdigit(ch)) {
        text.push_back(char(ch));
        got_digit = true;
      } else if (got_e && text.back() == exp_char && (ch == '-' || ch == '+')) {
        text.push_back(char(ch));
      } else if (got_digit && !got_e && lower(ch) == exp_char) {
        text.push_back(char(exp_char));
        got_e = got_dot = true;
      } else if (!got_dot && ch == '.') {
        text.push_back('.');
        got_dot = true;
      } else {
        in.unget(ch);
        break;
      }
      if (!next()) break;
      w.take();
    }
    // A sign alone, or a 0x prefix alone, is no number.
    if (text.size() == size_t(got_sign) + (hexa ? 2 : 0)) return false;
  }
  int saved = errno;
  char* end = nullptr;
  out = dbl ? std::strtod(text.c_str(), &end) : double(std::strtof(text.c_str(), &end));
  errno = saved;
  return end != text.c_str();
}

void store_integer(uint32_t p, int len, uint64_t v) {
  switch (len) {
    case 1:
      W8(p, uint32_t(v));
      break;
    case 2:
      W16(p, uint32_t(v));
      break;
    case 8:
      W64(p, v);
      break;
    default:
      W32(p, uint32_t(v));
      break;
  }
}

// The set of a %[ conversion, read from fmt at fi (just after the '['). False when the format
// ends before the closing ']'.
bool parse_set(const std::string& fmt, size_t& fi, bool set[256], bool& negate) {
  negate = fi < fmt.size() && fmt[fi] == '^';
  if (negate) ++fi;
  auto at = [&](size_t i) -> unsigned { return i < fmt.size() ? uint8_t(fmt[i]) : 0u; };
  // A ']' or '-' first is a member, not the end or a range.
  if (at(fi) == ']' || at(fi) == '-') set[at(fi++)] = true;
  for (;;) {
    unsigned char fc = at(fi++);
    if (fc == 0) return false;
    if (fc == ']') return true;
    // A '-' between two characters in ascending order is the range from the one before it up
    // to the one after it (which the next round adds); otherwise it is a member.
    if (fc == '-' && at(fi) != 0 && at(fi) != ']' && at(fi - 2) <= at(fi)) {
      for (unsigned k = at(fi - 2); k < at(fi); ++k) set[k] = true;
    } else {
      set[fc] = true;
    }
  }
}
}  // namespace

int32_t crt_scan_text(std::string_view input, uint32_t format, VarArgs& args, size_t& consumed) {
  Input in{input};
  std::string fmt = crt_read_str(format);
  size_t fi = 0;
  int32_t done = 0;
  bool input_error = false;

  while (fi < fmt.size() && !input_error) {
    char fc = fmt[fi++];
    if (is_space(static_cast<unsigned char>(fc))) {
      in.skip_space();
      continue;
    }
    if (fc != '%') {
      int ch = in.get();
      if (ch == kEnd) {
        input_error = true;
      } else if (ch != static_cast<unsigned char>(fc)) {
        in.unget(ch);
        break;
      }
      continue;
    }
    // A conversion: %[*][width][length]conv
    bool suppress = fi < fmt.size() && fmt[fi] == '*';
    if (suppress) ++fi;
    // The width: one that overflows an int counts as none, as the C library reads it.
    long width = 0;
    while (fi < fmt.size() && crt_is_digit(uint8_t(fmt[fi])))
      if (width >= 0) {
        width = width * 10 + (fmt[fi++] - '0');
        if (width > INT32_MAX) width = -1;
      } else {
        ++fi;
      }
    if (width == 0) width = -1;
    // One length modifier: hh, h, ll, l, L, q, j, z or t (another letter after it is the
    // conversion, as the C library reads it).
    int len = 4;
    bool wide = false;  // l, ll, L: double for the floating conversions
    auto next_is = [&](char ch) { return fi < fmt.size() && fmt[fi] == ch; };
    if (next_is('h')) {
      ++fi;
      len = next_is('h') ? (++fi, 1) : 2;
    } else if (next_is('l')) {
      ++fi;
      len = next_is('l') ? (++fi, 8) : 4;
      wide = true;
    } else if (next_is('L') || next_is('q') || next_is('j')) {
      ++fi;
      len = 8;
      wide = true;
    } else if (next_is('z') || next_is('t')) {
      ++fi;
    }
    if (fi >= fmt.size()) break;
    char conv = fmt[fi++];
    if (conv == 'n') {
      if (!suppress) store_integer(args.next_word(), len, in.pos);
      continue;
    }
    // A set is read from the format first: one without its closing ']' fails before the input
    // is looked at.
    bool set[256] = {}, negate = false;
    if (conv == '[' && !parse_set(fmt, fi, set, negate)) break;
    if (conv != 'c' && conv != '[') in.skip_space();
    // An unknown conversion fails whether or not the input has ended.
    if (!std::strchr("%diuxXopfFeEgGaAsc[", conv)) break;
    if (in.at_end()) {
      input_error = true;
      break;
    }
    Width w{width};
    bool ok = true;
    switch (conv) {
      case '%': {
        int ch = in.get();
        if (ch == '%') continue;  // matched; assigns nothing
        in.unget(ch);
        ok = false;
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
      case 'p': {
        int base = conv == 'd' || conv == 'u' ? 10 : conv == 'i' ? 0 : conv == 'o' ? 8 : 16;
        uint64_t v = 0;
        ok = scan_integer(in, w, base, conv == 'd' || conv == 'i', v);
        if (ok && !suppress) store_integer(args.next_word(), conv == 'p' ? 4 : len, v);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        double v = 0;
        ok = scan_float(in, w, wide, v);
        if (ok && !suppress) {
          uint32_t p = args.next_word();
          if (wide)
            WF64(p, v);
          else
            WF32(p, float(v));
        }
        break;
      }
      case 's': {
        size_t start = in.pos;
        int ch;
        while (w.any() && (ch = in.get()) != kEnd) {
          if (is_space(ch)) {
            in.unget(ch);
            break;
          }
          w.take();
        }
        if (!suppress) {
          uint32_t p = args.next_word();
          crt_put_text(p, in.s.substr(start, in.pos - start), uint32_t(in.pos - start) + 1);
        }
        break;
      }
      case 'c': {
        // Up to the width (1 when none is given): what the text still holds is stored.
        size_t start = in.pos, n = width < 0 ? 1 : size_t(width);
        while (in.pos - start < n && in.get() != kEnd) {
        }
        if (!suppress)
          mem_write_block(args.next_word(), in.s.data() + start, uint32_t(in.pos - start));
        break;
      }
      case '[': {
        size_t start = in.pos;
        int ch;
        while (w.any() && (ch = in.get()) != kEnd) {
          if (set[ch] == negate) {
            in.unget(ch);
            break;
          }
          w.take();
        }
        ok = in.pos > start;
        if (ok && !suppress) {
          uint32_t p = args.next_word();
          crt_put_text(p, in.s.substr(start, in.pos - start), uint32_t(in.pos - start) + 1);
        }
        break;
      }
      default:
        ok = false;
        break;
    }
    if (!ok) break;
    if (!suppress) ++done;
  }
  consumed = in.pos;
  return input_error && done == 0 ? -1 : done;
}

int32_t hle_scan_string_formatted(Ctx* c) {
  uint32_t src = c->r[3];
  std::string in = src ? crt_read_str(src) : std::string();
  VarArgs args = VarArgs::from_call(c, 2);
  size_t consumed = 0;
  int32_t result = crt_scan_text(in, c->r[4], args, consumed);
  c->r[3] = uint32_t(result);
  return result;
}

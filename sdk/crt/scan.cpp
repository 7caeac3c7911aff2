// sscanf: formatted scanning of a guest string (or of host text in place: crt_scan_text), results
// stored through guest pointers.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/format.h"
#include "sdk/crt/guest_text.h"

namespace {
inline bool is_space(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

int digit_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  return 99;
}

// Text being scanned: it ends at its size or at its first NUL, whichever comes first, so that
// a view over a longer buffer is scanned as the C string it holds.
struct Text {
  std::string_view s;
  bool end(size_t i) const { return i >= s.size() || s[i] == '\0'; }
  char operator[](size_t i) const { return s[i]; }
};

// Reads an integer of `base` (0: from its prefix) at in[pos], at most `width` characters.
// Returns false when no digit was found (a matching failure); pos moves past what was used.
bool scan_integer(const Text& in, size_t& pos, size_t width, int base, uint64_t& out) {
  size_t lim = width == 0 ? SIZE_MAX : pos + width;
  auto has = [&](size_t i) { return i < lim && !in.end(i); };
  size_t i = pos;
  bool neg = false;
  if (has(i) && (in[i] == '+' || in[i] == '-')) neg = in[i++] == '-';
  if ((base == 0 || base == 16) && has(i + 1) && in[i] == '0' && (in[i + 1] | 0x20) == 'x' &&
      has(i + 2) && digit_value(in[i + 2]) < 16) {
    i += 2;
    base = 16;
  } else if (base == 0) {
    base = has(i) && in[i] == '0' ? 8 : 10;
  }
  uint64_t v = 0;
  size_t first = i;
  while (has(i) && digit_value(in[i]) < base)
    v = v * uint64_t(base) + uint64_t(digit_value(in[i++]));
  if (i == first) return false;
  out = neg ? uint64_t(0) - v : v;
  pos = i;
  return true;
}

// Reads a decimal floating-point number (or inf/nan) at in[pos], at most `width` characters.
bool scan_float(const Text& in, size_t& pos, size_t width, double& out) {
  size_t lim = width == 0 ? SIZE_MAX : pos + width;
  auto has = [&](size_t i) { return i < lim && !in.end(i); };
  auto digit = [&](size_t i) { return has(i) && std::isdigit(static_cast<unsigned char>(in[i])); };
  size_t i = pos;
  if (has(i) && (in[i] == '+' || in[i] == '-')) ++i;
  auto word = [&](const char* w) {
    size_t k = 0;
    while (w[k] && has(i + k) && (in[i + k] | 0x20) == w[k]) ++k;
    return w[k] == 0 ? k : 0;
  };
  size_t digits = 0;
  if (size_t k = word("infinity"); k || (k = word("inf")) || (k = word("nan"))) {
    i += k;
    digits = 1;
  } else {
    while (digit(i)) ++i, ++digits;
    if (has(i) && in[i] == '.') {
      ++i;
      while (digit(i)) ++i, ++digits;
    }
    if (digits && has(i) && (in[i] | 0x20) == 'e') {
      size_t j = i + 1;
      if (has(j) && (in[j] == '+' || in[j] == '-')) ++j;
      if (digit(j)) {
        while (digit(j)) ++j;
        i = j;
      }
    }
  }
  if (!digits) return false;
  out = std::strtod(std::string(in.s.substr(pos, i - pos)).c_str(), nullptr);
  pos = i;
  return true;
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
}  // namespace

int32_t crt_scan_text(std::string_view input, uint32_t format, VarArgs& args, size_t& consumed) {
  const Text in{input};
  std::string fmt = crt_read_str(format);
  size_t pos = 0, fi = 0;
  int32_t assigned = 0;
  bool converted = false, input_failure = false;

  while (fi < fmt.size()) {
    char ch = fmt[fi];
    if (is_space(ch)) {
      while (fi < fmt.size() && is_space(fmt[fi])) ++fi;
      while (!in.end(pos) && is_space(in[pos])) ++pos;
      continue;
    }
    if (ch != '%' || (fi + 1 < fmt.size() && fmt[fi + 1] == '%')) {
      if (ch == '%') {
        ++fi;
        while (!in.end(pos) && is_space(in[pos])) ++pos;
      }
      ++fi;
      if (in.end(pos))
        input_failure = true;
      else if (in[pos] == ch) {
        ++pos;
        continue;
      }
      break;
    }
    // A conversion: %[*][width][length]conv
    ++fi;
    bool suppress = fi < fmt.size() && fmt[fi] == '*';
    if (suppress) ++fi;
    size_t width = 0;
    while (fi < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[fi])))
      width = width * 10 + size_t(fmt[fi++] - '0');
    int len = 4;
    bool wide = false;  // l or L: double for floating conversions
    while (fi < fmt.size()) {
      char l = fmt[fi];
      if (l == 'h')
        len = len == 2 ? 1 : 2;
      else if (l == 'l')
        len = wide ? 8 : 4, wide = true;
      else if (l == 'L' || l == 'q' || l == 'j')
        len = 8, wide = true;
      else if (l != 'z' && l != 't')
        break;
      ++fi;
    }
    if (fi >= fmt.size()) break;
    char conv = fmt[fi++];
    if (conv == 'n') {
      if (!suppress) store_integer(args.next_word(), len, pos);
      continue;
    }
    if (conv != 'c' && conv != '[')
      while (!in.end(pos) && is_space(in[pos])) ++pos;
    if (in.end(pos)) {
      input_failure = true;
      break;
    }
    bool ok = true;
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        int base = conv == 'd' || conv == 'u' ? 10 : conv == 'i' ? 0 : conv == 'o' ? 8 : 16;
        uint64_t v = 0;
        ok = scan_integer(in, pos, width, base, v);
        if (ok && !suppress) store_integer(args.next_word(), len, v);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a': {
        double v = 0;
        ok = scan_float(in, pos, width, v);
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
        size_t start = pos;
        while (!in.end(pos) && !is_space(in[pos]) && (width == 0 || pos - start < width)) ++pos;
        if (!suppress) {
          uint32_t p = args.next_word();
          crt_put_text(p, in.s.substr(start, pos - start), uint32_t(pos - start) + 1);
        }
        break;
      }
      case 'c': {
        size_t n = width == 0 ? 1 : width;
        size_t avail = 0;
        while (avail < n && !in.end(pos + avail)) ++avail;
        if (avail < n) {
          input_failure = true;
          ok = false;
          break;
        }
        if (!suppress) mem_write_block(args.next_word(), in.s.data() + pos, uint32_t(n));
        pos += n;
        break;
      }
      case '[': {
        bool negate = fi < fmt.size() && fmt[fi] == '^';
        if (negate) ++fi;
        bool set[256] = {};
        size_t first = fi;
        while (fi < fmt.size() && (fmt[fi] != ']' || fi == first)) {
          unsigned char lo = static_cast<unsigned char>(fmt[fi]);
          if (fi + 2 < fmt.size() && fmt[fi + 1] == '-' && fmt[fi + 2] != ']') {
            unsigned char hi = static_cast<unsigned char>(fmt[fi + 2]);
            for (unsigned k = lo; k <= hi; ++k) set[k] = true;
            fi += 3;
          } else {
            set[lo] = true;
            ++fi;
          }
        }
        if (fi < fmt.size()) ++fi;  // the closing ']'
        size_t start = pos;
        while (!in.end(pos) && set[static_cast<unsigned char>(in[pos])] != negate &&
               (width == 0 || pos - start < width))
          ++pos;
        ok = pos > start;
        if (ok && !suppress) {
          uint32_t p = args.next_word();
          crt_put_text(p, in.s.substr(start, pos - start), uint32_t(pos - start) + 1);
        }
        break;
      }
      default:
        ok = false;
        break;
    }
    if (!ok) break;
    converted = true;
    if (!suppress) ++assigned;
  }
  consumed = pos;
  return input_failure && !converted ? -1 : assigned;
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

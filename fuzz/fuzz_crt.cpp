// The C runtime's formatter and scanner, called as the game calls them: a format in guest
// memory and the arguments in the guest's variadic convention (registers, then the caller's
// parameter area).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/sdk/crt/scan_cases.h"
#include "fuzz/fuzz_guest.h"
#include "fuzz/fuzz_target.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/format.h"

namespace {
using namespace fuzz_guest;

// The caller's frame: its parameter area, above its stack pointer, has room for every argument.
constexpr uint32_t kCallerFrame = 0x4000;
constexpr uint32_t kFmt = kScratch, kStrings = kScratch + 0x2000, kNSlots = kScratch + 0x3000;
constexpr uint32_t kVaList = kScratch + 0x4000, kSaveArea = kScratch + 0x4100;
constexpr uint32_t kInput = kScratch + 0x5000, kDest = kScratch + 0x10000;
constexpr uint32_t kOut = fuzz_guest::kMem1Lo;  // the formatted text (the heaps are not used)
constexpr uint32_t kStringsSize = 64, kNSlotCount = 64, kMaxArgs = 256;
constexpr uint32_t kMaxText = 1u << 20;  // longer results are not stored

// What a conversion of the formatter reads, in the formatter's own order.
enum class Arg { Word, Dword, Double, Str, NPtr };

// The arguments the formatter reads for `fmt`, conversion by conversion, as it parses them
// (sdk/crt/format.cpp); `cut` receives the length of the format that takes at most kMaxArgs.
std::vector<Arg> format_args(const std::string& fmt, size_t& cut) {
  std::vector<Arg> out;
  size_t i = 0;
  cut = fmt.size();
  auto at = [&](size_t k) { return k < fmt.size() ? fmt[k] : '\0'; };
  while (i < fmt.size()) {
    if (fmt[i++] != '%') continue;
    if (out.size() + 3 > kMaxArgs) {
      cut = i - 1;
      break;
    }
    while (std::strchr("-+ #0", at(i)) && at(i)) ++i;
    if (at(i) == '*')
      out.push_back(Arg::Word), ++i;
    else
      while (at(i) >= '0' && at(i) <= '9') ++i;
    if (at(i) == '.') {
      ++i;
      if (at(i) == '*')
        out.push_back(Arg::Word), ++i;
      else
        while (at(i) >= '0' && at(i) <= '9') ++i;
    }
    int l = 0, h = 0;
    for (;; ++i) {
      char ch = at(i);
      if (ch == 'h')
        h = h == 1 ? 2 : 1, l = 0;
      else if (ch == 'l')
        l = l == 1 ? 2 : 1, h = 0;
      else if (ch == 'L')
        l = 3, h = 0;
      else if (ch == 'q' || ch == 'j')
        l = 2, h = 0;
      else if (ch == 'z' || ch == 't')
        l = 1, h = 0;
      else
        break;
    }
    char conv = at(i);
    if (!conv) break;
    ++i;
    if (std::strchr("diuxXo", conv))
      out.push_back(l == 2 ? Arg::Dword : Arg::Word);
    else if (std::strchr("cp", conv))
      out.push_back(Arg::Word);
    else if (conv == 's')
      out.push_back(Arg::Str);
    else if (conv == 'n')
      out.push_back(Arg::NPtr);
    else if (std::strchr("fFeEgGaA", conv))
      out.push_back(Arg::Double);
  }
  return out;
}

// Lays the argument words and doubles out as a caller does: integers in r5..r10 then the
// parameter area, 64-bit ones in an aligned register pair or 8-aligned in the area, doubles
// in f1..f8 then the area. The same values go to a va_list record over a register save area.
void lay_out(Ctx& c, const std::vector<Arg>& kinds, const std::vector<uint32_t>& words,
             const std::vector<double>& doubles) {
  int gpr = 2, fpr = 0;
  uint32_t area = c.r[1] + 8;
  size_t w = 0, d = 0, n = 0;
  auto word = [&] { return words[w++ % words.size()]; };
  for (Arg k : kinds) {
    uint32_t v = 0;
    switch (k) {
      case Arg::Str:
        v = kStrings + word() % kStringsSize;
        break;
      case Arg::NPtr:
        v = kNSlots + 8 * uint32_t(n++ % kNSlotCount);
        break;
      case Arg::Word:
        v = word();
        break;
      case Arg::Dword: {
        uint64_t dv = uint64_t(word()) << 32 | word();
        gpr += gpr & 1;
        if (gpr < 7) {
          c.r[3 + gpr] = uint32_t(dv >> 32);
          c.r[4 + gpr] = uint32_t(dv);
          gpr += 2;
        } else {
          gpr = 8;
          area = (area + 7) & ~7u;
          W64(area, dv);
          area += 8;
        }
        continue;
      }
      case Arg::Double: {
        double dv = doubles[d++ % doubles.size()];
        if (fpr < 8) {
          c.f[1 + fpr][0] = c.f[1 + fpr][1] = dv;
          ++fpr;
        } else {
          area = (area + 7) & ~7u;
          WF64(area, dv);
          area += 8;
        }
        continue;
      }
    }
    if (gpr < 8)
      c.r[3 + gpr++] = v;
    else
      W32(area, v), area += 4;
  }
  // The va_list of the same arguments: two fixed words used, none of the registers' doubles.
  W8(kVaList, 2);
  W8(kVaList + 1, 0);
  W32(kVaList + 4, c.r[1] + 8);
  W32(kVaList + 8, kSaveArea);
  for (int i = 0; i < 8; ++i) {
    W32(kSaveArea + 4 * uint32_t(i), c.r[3 + i]);
    WF64(kSaveArea + 32 + 8 * uint32_t(i), cr_bit(&c, 6) ? c.f[1 + i][0] : 0.0);
  }
}

// The destinations a scan format stores into, in order, as the scanner parses it
// (sdk/crt/scan.cpp); nothing when the format uses what the host library reads differently
// (integer and %n lengths l, L, q, j, z, t and floating lengths other than l, whose sizes
// differ on the host; %p; any other conversion, which the host may know and the scanner not).
// `widest` receives the largest field width written (the host's checked library sizes the
// destinations of %s, %c and %[ by it).
std::optional<std::vector<scan_cases::Dst>> scan_dests(const std::string& fmt, size_t& widest) {
  using scan_cases::Dst;
  std::vector<Dst> out;
  size_t i = 0;
  auto at = [&](size_t k) { return k < fmt.size() ? fmt[k] : '\0'; };
  while (i < fmt.size()) {
    if (fmt[i++] != '%') continue;
    bool suppress = at(i) == '*';
    if (suppress) ++i;
    size_t width = 0;
    while (at(i) >= '0' && at(i) <= '9')
      width = std::min<size_t>(width * 10 + size_t(at(i++) - '0'), 1u << 20);
    widest = std::max(widest, width);
    int h = 0, l = 0;  // one length modifier
    if (at(i) == 'h') {
      h = at(i + 1) == 'h' ? 2 : 1;
      i += size_t(h);
    } else if (at(i) == 'l') {
      l = at(i + 1) == 'l' ? 2 : 1;
      i += size_t(l);
    } else if (at(i) && std::strchr("Lqjzt", at(i))) {
      return std::nullopt;
    }
    char conv = at(i++);
    if (!conv) return std::nullopt;  // the host's checked library stops on it
    Dst d;
    if (std::strchr("diuxXon", conv)) {
      if (l == 1) return std::nullopt;
      d = l == 2 ? Dst::I64 : h == 2 ? Dst::I8 : h == 1 ? Dst::I16 : Dst::I32;
    } else if (std::strchr("fFeEgGaA", conv)) {
      if (h || l == 2) return std::nullopt;
      d = l ? Dst::F64 : Dst::F32;
    } else if (conv == 's' || conv == 'c' || conv == '[') {
      if (h || l) return std::nullopt;
      d = Dst::Text;
      if (conv == '[') {  // to the set's end, as the scanner finds it
        if (at(i) == '^') ++i;
        if (at(i) == ']' || at(i) == '-') ++i;
        while (at(i) && at(i) != ']') ++i;
        if (!at(i)) break;  // the scan stops at an unterminated set
        ++i;
      }
    } else if (conv == '%') {
      continue;
    } else {
      return std::nullopt;  // %p, wide conversions, the host's own: not compared
    }
    if (!suppress && conv != 'n')
      out.push_back(d);
    else if (!suppress)
      out.push_back(d);
  }
  return out;
}

std::vector<uint8_t> text_at(uint32_t a, size_t n) {
  std::vector<uint8_t> v(n);
  mem_read_block(a, v.data(), uint32_t(n));
  return v;
}
}  // namespace

// Input: a flag byte (bit 0: CR bit 6, doubles passed in registers), eight doubles, sixteen
// argument words, 64 bytes of strings, then the format. Each conversion reads what the
// formatter reads for it: integers from the words, strings inside the strings block, %n into
// slots of its own. The text is formatted by sprintf into a buffer one byte longer than it,
// then by vsprintf over a va_list of the same arguments.
DM_FUZZ_TARGET(crt_format) {
  size_t at = 0;
  uint8_t flags = take_byte(input, at);
  std::vector<double> doubles(8);
  for (double& d : doubles) {
    std::vector<uint8_t> b = take(input, at, 8);
    b.resize(8);
    uint64_t bits = 0;
    for (uint8_t x : b) bits = bits << 8 | x;
    std::memcpy(&d, &bits, 8);
  }
  std::vector<uint32_t> words(16);
  for (uint32_t& w : words) {
    std::vector<uint8_t> b = take(input, at, 4);
    b.resize(4);
    w = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  std::vector<uint8_t> strings = take(input, at, kStringsSize);
  strings.resize(kStringsSize);
  strings.back() = 0;
  std::vector<uint8_t> rest = take(input, at, input.size());
  std::string fmt(rest.begin(), std::find(rest.begin(), rest.end(), uint8_t(0)));
  size_t cut = 0;
  std::vector<Arg> kinds = format_args(fmt, cut);
  fmt.resize(cut);

  Ctx c;
  fuzz_reset(&c);
  c.r[1] -= kCallerFrame;
  std::vector<Canary> canaries = {
      {boot::kLowMemEnd, 0x1000}, {kFmt + uint32_t(fmt.size()) + 1, 0x100},
      {kStrings - 0x100, 0x100},  {kStrings + kStringsSize, 0x100},
      {kNSlots - 0x100, 0x100},   {kNSlots + 8 * kNSlotCount, 0x100}};
  fill_canaries(canaries);
  put_guest_str(kFmt, fmt);
  put_bytes_guest(kStrings, strings);
  mem_fill(kNSlots, 0, 8 * kNSlotCount);
  set_cr_bit(&c, 6, flags & 1);
  lay_out(c, kinds, words, doubles);
  StackWatch stack(&c);

  // The text the arguments make, and the %n slots it fills.
  VarArgs args = VarArgs::from_call(&c, 2);
  const std::string text = crt_format(&c, kFmt, args);
  const std::vector<uint8_t> slots = text_at(kNSlots, 8 * kNSlotCount);
  if (text.size() > kMaxText) return;
  const uint32_t len = uint32_t(text.size());
  std::vector<uint8_t> stored(text.begin(), text.end());
  stored.push_back(0);

  // sprintf: exactly the text and its terminator, and the length.
  std::vector<Canary> out = {{kOut, len + 1 + 0x100}};
  fill_canaries(out);
  mem_fill(kNSlots, 0, 8 * kNSlotCount);
  c.r[3] = kOut;
  c.r[4] = kFmt;
  FUZZ_CHECK(crt::format_into_buffer.tail(&c) == int32_t(len), "sprintf's length");
  FUZZ_CHECK(text_at(kOut, len + 1) == stored, "sprintf's text");
  FUZZ_CHECK(text_at(kNSlots, 8 * kNSlotCount) == slots, "sprintf's %n stores");
  check_canaries(out, "sprintf", {{kOut, len + 1}});
  stack.check("sprintf");

  // vsprintf over the va_list: the same text.
  fill_canaries(out);
  mem_fill(kNSlots, 0, 8 * kNSlotCount);
  FUZZ_CHECK(crt::format_into_buffer_bounded(&c, kOut, kFmt, kVaList) == int32_t(len),
             "vsprintf's length");
  FUZZ_CHECK(text_at(kOut, len + 1) == stored, "vsprintf's text differs from sprintf's");
  FUZZ_CHECK(text_at(kNSlots, 8 * kNSlotCount) == slots, "vsprintf's %n stores");
  check_canaries(out, "vsprintf", {{kOut, len + 1}});
  stack.check("vsprintf");
  FUZZ_CHECK(crt_read_str(kFmt) == fmt, "the format was written");
  check_canaries(canaries, "the formatter");
}
DM_FUZZ_SEEDS(crt_format) {
  // The conversions of the formatter's tests, with numbers, doubles and strings to print.
  auto seed = [](uint8_t flags, const std::string& fmt) {
    std::vector<uint8_t> s = {flags};
    const double ds[8] = {3.14159, -2.5, 1e300, 0.0, -0.0, 2.675, 1e-310, 123456.789};
    for (double d : ds) {
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      for (int i = 7; i >= 0; --i) s.push_back(uint8_t(bits >> (8 * i)));
    }
    const uint32_t ws[16] = {42,           0xFFFFFFFFu, 0xBEEF, 8, 'h', 0x80001234u, 7, 3,
                             uint32_t(-4), 0x12345678,  0xFF,   5, 0,   6,           9, 1};
    for (uint32_t w : ws)
      for (int i = 3; i >= 0; --i) s.push_back(uint8_t(w >> (8 * i)));
    std::string strs = "abc";
    strs.resize(kStringsSize, '\0');
    strs.replace(16, 11, "hello world");
    s.insert(s.end(), strs.begin(), strs.end());
    s.insert(s.end(), fmt.begin(), fmt.end());
    return s;
  };
  return {seed(1, "%d|%i %u %x %X %o %#o %#x %c%3c%-3c| %s|%.2s|%5s"),
          seed(1, "%5d|%-5d|%05d|%+d|% d|%.3d|%8.3d|%*d|%.*d|%hd %hhd %hu %hhx %ld %lld|%llX"),
          seed(1, "%p|%12p|%-12p| 100%% %5%| %y|%5.2k tail %"),
          seed(1, "%f %.2f %e %g %G %a %A %10.4f %-12e| %.0f %#.0e"),
          seed(0, "%f %e %d %f %f %f %f %f %f %f %f %s"),
          seed(1, "ab%ncd%hn%hhn%lln%n %d %d %d %d %d %d %d %d %d %lld %lld")};
}

// Input: a length byte k, an input string of k bytes (it ends at its first NUL), then the
// format. Every pointer the scan takes is a block as long as the input string (no conversion
// writes more), with canaries between.
DM_FUZZ_TARGET(crt_scan) {
  size_t at = 0;
  std::vector<uint8_t> in = take(input, at, take_byte(input, at));
  std::vector<uint8_t> rest = take(input, at, input.size());
  std::string fmt(rest.begin(), std::find(rest.begin(), rest.end(), uint8_t(0)));
  // At most kMaxArgs conversions: the format is cut before the next.
  size_t percents = 0;
  for (size_t i = 0; i < fmt.size(); ++i)
    if (fmt[i] == '%' && ++percents > kMaxArgs) {
      fmt.resize(i);
      --percents;
      break;
    }
  const std::string text(in.begin(), std::find(in.begin(), in.end(), uint8_t(0)));
  const uint32_t block = (std::max<uint32_t>(uint32_t(text.size()) + 1, 8) + 15) & ~15u;
  constexpr uint32_t kGap = 16;

  Ctx c;
  fuzz_reset(&c);
  c.r[1] -= kCallerFrame;
  std::vector<Canary> canaries = {{boot::kLowMemEnd, 0x1000}, {kDest - 0x100, 0x100}};
  for (size_t i = 0; i < percents; ++i)
    canaries.push_back({kDest + uint32_t(i) * (block + kGap) + block, kGap});
  fill_canaries(canaries);
  put_guest_str(kFmt, fmt);
  put_bytes_guest(kInput, in);
  W8(kInput + uint32_t(in.size()), 0);
  c.r[3] = kInput;
  c.r[4] = kFmt;
  for (size_t i = 0; i < percents; ++i) {
    uint32_t dest = kDest + uint32_t(i) * (block + kGap);
    if (i < 6)
      c.r[5 + i] = dest;
    else
      W32(c.r[1] + 8 + 4 * uint32_t(i - 6), dest);
  }
  set_cr_bit(&c, 6, false);
  StackWatch stack(&c);
  int32_t r = hle_scan_string_formatted(&c);
  FUZZ_CHECK(int32_t(c.r[3]) == r, "the result is not in r3");
  FUZZ_CHECK(r >= -1 && r <= int32_t(percents), "more assignments than conversions");
  FUZZ_CHECK(crt_read_str(kFmt) == fmt, "the format was written");
  FUZZ_CHECK(text_at(kInput, in.size()) == in, "the input string was written");
  stack.check("sscanf");
  check_canaries(canaries, "sscanf");

  // Where the format is one the host library reads the same way, it must read the same.
  size_t widest = 0;
  auto dests = scan_dests(fmt, widest);
  if (!dests || dests->size() > 16 || widest > 4096) return;
  std::vector<std::vector<uint8_t>> host(16, std::vector<uint8_t>(block + widest + 1, 0xEE));
  uint32_t g0 = kDest + 0x80000;
  for (size_t i = 0; i < dests->size(); ++i) {
    uint32_t dest = g0 + uint32_t(i) * block;
    mem_fill(dest, 0xEE, block);
    if (i < 6)
      c.r[5 + i] = dest;
    else
      W32(c.r[1] + 8 + 4 * uint32_t(i - 6), dest);
  }
  c.r[3] = kInput;
  c.r[4] = kFmt;
  int32_t got = hle_scan_string_formatted(&c);
  std::vector<void*> p(16);
  for (size_t i = 0; i < 16; ++i) p[i] = host[i].data();
  int want = std::sscanf(text.c_str(), fmt.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                         p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
  FUZZ_CHECK(got == want, "sscanf's count differs from the host library's: " + std::to_string(got) +
                              " for " + std::to_string(want));
  for (size_t i = 0; i < dests->size(); ++i) {
    uint32_t g = g0 + uint32_t(i) * block;
    const uint8_t* hb = host[i].data();
    auto host_as = [hb](auto v) {
      std::memcpy(&v, hb, sizeof v);
      return v;
    };
    bool same = true;
    switch ((*dests)[i]) {
      case scan_cases::Dst::I8:
        same = R8(g) == host_as(uint8_t());
        break;
      case scan_cases::Dst::I16:
        same = R16(g) == host_as(uint16_t());
        break;
      case scan_cases::Dst::I32:
      case scan_cases::Dst::F32:
        same = R32(g) == host_as(uint32_t());
        break;
      case scan_cases::Dst::I64:
      case scan_cases::Dst::F64:
        same = R64(g) == host_as(uint64_t());
        break;
      case scan_cases::Dst::Text:
        same = text_at(g, block) == std::vector<uint8_t>(hb, hb + block);
        break;
    }
    FUZZ_CHECK(same, "destination " + std::to_string(i) + " differs from the host library's");
  }
}
DM_FUZZ_SEEDS(crt_scan) {
  FuzzSeeds seeds;
  for (const scan_cases::Case& k : scan_cases::all()) {
    std::vector<uint8_t> s = {uint8_t(std::strlen(k.in))};
    s.insert(s.end(), k.in, k.in + std::strlen(k.in));
    s.insert(s.end(), k.fmt, k.fmt + std::strlen(k.fmt));
    seeds.push_back(s);
  }
  return seeds;
}

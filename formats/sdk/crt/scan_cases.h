// Inputs and formats for the scanner, each with the types of the destinations it fills: the
// tests compare the scanner with the host C library's sscanf over them, and the scanner's fuzz
// target starts from them.
#pragma once
#include <vector>

namespace scan_cases {
enum class Dst { I8, I16, I32, I64, F32, F64, Text };
struct Case {
  const char* in;
  const char* fmt;
  std::vector<Dst> dsts;
};

// Integers past the 64-bit limits, and the lengths they are stored at.
inline std::vector<Case> integers() {
  using enum Dst;
  return {
      {"99999999999999999999", "%lld%n", {I64, I32}},
      {"-99999999999999999999", "%lld", {I64}},
      {"9223372036854775807 9223372036854775808", "%lld %lld", {I64, I64}},
      {"-9223372036854775808 -9223372036854775809", "%lld %lld", {I64, I64}},
      {"18446744073709551615 18446744073709551616", "%llu %llu", {I64, I64}},
      {"-99999999999999999999", "%llu", {I64}},
      {"-1 -18446744073709551615", "%llu %llu", {I64, I64}},
      {"99999999999 -99999999999", "%d %d", {I32, I32}},
      {"99999999999999999999 -99999999999999999999", "%d %d", {I32, I32}},
      {"4294967296 3000000000", "%d %d", {I32, I32}},
      {"99999999999 99999999999999999999", "%u %u", {I32, I32}},
      {"99999 99999999999999999999 -99999999999999999999", "%hd %hd %hd", {I16, I16, I16}},
      {"300 99999999999999999999", "%hhd %hhu", {I8, I8}},
      {"fffffffffffffffff -fffffffffffffffff", "%x %x", {I32, I32}},
      {"fffffffffffffffff -fffffffffffffffff", "%llx %llX", {I64, I64}},
      {"777777777777777777777777", "%llo", {I64}},
      {"0xffffffffffffffffff -0x8000000000000001", "%lli %lli", {I64, I64}},
      {"0xffffffffffffffffff", "%i", {I32}},
  };
}

// 0x prefixes with and without digits after them, under widths and other bases.
inline std::vector<Case> hex_prefixes() {
  using enum Dst;
  return {
      {"0x", "%x%n", {I32, I32}},    {"0xg", "%x%n", {I32, I32}},   {"0xg", "%i%n", {I32, I32}},
      {"0X", "%X%n", {I32, I32}},    {"0x1F", "%2x%n", {I32, I32}}, {"0x1F", "%3x%n", {I32, I32}},
      {"0x1F", "%1x%n", {I32, I32}}, {"-0x10", "%x%n", {I32, I32}}, {"-0x", "%i%n", {I32, I32}},
      {"0x5", "%d%n", {I32, I32}},   {"0x7", "%o%n", {I32, I32}},   {"08", "%i%n", {I32, I32}},
      {"+-1", "%d%n", {I32, I32}},   {"-5", "%1d%n", {I32, I32}},
  };
}

// Hexadecimal floats, exponent marks without digits, inf, nan, and values out of range.
inline std::vector<Case> floats() {
  using enum Dst;
  return {
      {"0x1p4", "%f%n", {F32, I32}},
      {"0x1.8p1", "%lf%n", {F64, I32}},
      {"0x10", "%lf%n", {F64, I32}},
      {"-0X.8P-2", "%lf%n", {F64, I32}},
      {"0xg", "%lf%n", {F64, I32}},
      {"0x", "%lf%n", {F64, I32}},
      {"0x.", "%lf%n", {F64, I32}},
      {"0x.8", "%lf%n", {F64, I32}},
      {"0x1p", "%lf%n", {F64, I32}},
      {"0x1p+", "%lf%n", {F64, I32}},
      {"0x1p4", "%3lf%n", {F64, I32}},
      {"0x1.fffffffffffff8p0", "%lf%n", {F64, I32}},
      {"1e", "%lf%n", {F64, I32}},
      {"1e+", "%lf%n", {F64, I32}},
      {"1.5e", "%f%s", {F32, Text}},
      {"12", "%1lf%n", {F64, I32}},
      {"1e5", "%2lf%n", {F64, I32}},
      {".", "%lf%n", {F64, I32}},
      {"-.e1", "%lf%n", {F64, I32}},
      {"infx", "%lf%n", {F64, I32}},
      {"infinit", "%lf%n", {F64, I32}},
      {"infinity", "%lf%n", {F64, I32}},
      {"INFINITYx", "%lf%n", {F64, I32}},
      {"in", "%lf%n", {F64, I32}},
      {"nan(12)", "%lf%n", {F64, I32}},
      {"nax", "%lf%n", {F64, I32}},
      {"-nan", "%lf%n", {F64, I32}},
      {"1e999 -1e999", "%lf %f", {F64, F32}},
      {"1e-999 1e-50", "%lf %f", {F64, F32}},
      {"3.4028235e38 3.4028236e38", "%f %f", {F32, F32}},
  };
}

// The end of the input after suppressed conversions and literals; sets and their ranges.
inline std::vector<Case> end_and_sets() {
  using enum Dst;
  return {
      {"1", "%*d%d", {I32}},
      {"1", "%d%*d", {I32}},
      {"1 ", "%*d %n%d", {I32, I32}},
      {"  ", "%*d", {}},
      {"x", "%*d", {}},
      {"1 a", "%d %d", {I32, I32}},
      {"  ", "  x", {}},
      {"1", "%d x", {I32}},
      {"zabc", "%[z-a]", {Text}},
      {"a-c", "%[a-]", {Text}},
      {"abcde", "%[a-c-e]", {Text}},
      {"abc", "%[abc", {Text}},
      {"", "%[aY", {Text}},
      {"  ", "%[a", {Text}},
      {"abc", "%[a%n", {Text, I32}},
      {"  ", "%hhhhhhhhn", {I8}},
      {"5 6", "%hhhd %d", {I8, I32}},
      {"5 6", "%llld %d", {I64, I32}},
      {"]a^", "%[^]]", {Text}},
      {"]-a", "%[]-]", {Text}},
      {"", "%[a]", {Text}},
      {"[\\]^_`ab", "%[-a]", {Text}},
      {"1 2", "%d%*[ ]%d", {I32, I32}},
      {"abc", "%2[a-z]%n", {Text, I32}},
      {"5%", "%d%5%%n", {I32, I32}},
      {"5 %", "%d%%%n", {I32, I32}},
  };
}

// %c with widths past the end of the input, %n, literals and %% at the end.
inline std::vector<Case> characters() {
  using enum Dst;
  return {
      {"ab", "%3c%n", {Text, I32}},
      {"a", "%c%c", {Text, Text}},
      {"", "%5c", {Text}},
      {"12 ab", "%d %3c", {I32, Text}},
      {"  ", "%n", {I32}},
      {"", "%n", {I32}},
      {"a", "a%n", {I32}},
      {"", "a%n", {I32}},
      {"", "%%", {}},
      {"abc", "%[", {Text}},
      {"x", " %c", {Text}},
      {"ab", "%1c%1c%n", {Text, Text, I32}},
  };
}

inline std::vector<Case> all() {
  std::vector<Case> out;
  for (auto group : {integers, hex_prefixes, floats, end_and_sets, characters})
    for (const Case& k : group()) out.push_back(k);
  return out;
}
}  // namespace scan_cases

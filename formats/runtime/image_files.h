// Synthetic game files for the program's tests: DOL images, TMDs, disc headers and folders.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/boot_globals.h"
#include "runtime/dol.h"

// An address as the log writes it.
inline std::string hex8(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%08X", v);
  return s;
}

inline void set_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}

struct TestSection {
  int index;  // 0-6 text, 7-17 data
  uint32_t addr;
  std::vector<uint8_t> bytes;
};

// Bytes i*mul+add (mod 256): recognisable contents for a section.
inline std::vector<uint8_t> pattern(size_t n, uint8_t mul, uint8_t add) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * mul + add);
  return v;
}

// A DOL whose sections follow the header in the order given.
inline std::vector<uint8_t> make_dol(const std::vector<TestSection>& sections, uint32_t bss_addr,
                                     uint32_t bss_size, uint32_t entry) {
  std::vector<uint8_t> f(kDolHeaderSize, 0);
  for (const TestSection& s : sections) {
    set_be32(f, 0x00 + 4 * size_t(s.index), uint32_t(f.size()));
    set_be32(f, 0x48 + 4 * size_t(s.index), s.addr);
    set_be32(f, 0x90 + 4 * size_t(s.index), uint32_t(s.bytes.size()));
    f.insert(f.end(), s.bytes.begin(), s.bytes.end());
  }
  set_be32(f, 0xD8, bss_addr);
  set_be32(f, 0xDC, bss_size);
  set_be32(f, 0xE0, entry);
  return f;
}

// The image most tests start from: a text section with the entry point, two data sections,
// and a BSS that overlaps the second (small-data) one. The text starts where low memory ends.
inline constexpr uint32_t kTestEntry = boot::kLowMemEnd;
inline std::vector<TestSection> test_sections() {
  return {{0, kTestEntry, pattern(0x200, 3, 1)},
          {7, 0x80200000, pattern(0x100, 5, 2)},
          {8, 0x80300100, pattern(0x40, 7, 3)}};
}
inline std::vector<uint8_t> test_dol() {
  return make_dol(test_sections(), 0x80300000, 0x1000, kTestEntry);
}
// Damaged copies of the test image: one header word replaced, or the file cut to `n` bytes.
inline std::vector<uint8_t> test_dol_edited(size_t at, uint32_t v) {
  std::vector<uint8_t> d = test_dol();
  set_be32(d, at, v);
  return d;
}
inline std::vector<uint8_t> cut_to(std::vector<uint8_t> v, size_t n) {
  v.resize(n);
  return v;
}

// An RSA-2048-signed TMD: title ID, group ID (maker code) and system version (IOS).
inline std::vector<uint8_t> make_tmd(uint64_t title_id, uint16_t group, uint64_t sysver) {
  std::vector<uint8_t> t(0x1E4, 0);
  set_be32(t, 0, 0x00010001);
  set_be32(t, 0x184, uint32_t(sysver >> 32));
  set_be32(t, 0x188, uint32_t(sysver));
  set_be32(t, 0x18C, uint32_t(title_id >> 32));
  set_be32(t, 0x190, uint32_t(title_id));
  t[0x198] = uint8_t(group >> 8);
  t[0x199] = uint8_t(group);
  return t;
}
inline std::vector<uint8_t> test_tmd() {
  return make_tmd(0x00010000'52444D58ull /* "RDMX" */, 0x3031 /* "01" */, 0x00000001'00000024ull);
}

// A disc header: game code, maker code, disc number and version, then the rest.
inline std::vector<uint8_t> make_boot_bin(const std::string& code6, uint8_t disc, uint8_t ver) {
  std::vector<uint8_t> b(0x440, 0);
  for (size_t i = 0; i < 6 && i < code6.size(); ++i) b[i] = uint8_t(code6[i]);
  b[6] = disc;
  b[7] = ver;
  set_be32(b, 0x18, 0x5D1C9EA3);
  return b;
}

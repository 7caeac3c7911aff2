/*
 * Turns the bytes of a main.dol into a checked section table, then copies the sections into guest
 * memory. dol_parse stops at the first bad range and returns the reason; it hands out the Dol only
 * after every check has passed. dol_load repeats none of those checks, so it needs a Dol from
 * dol_parse together with the same buffer.
 */
#include "runtime/dol.h"

#include <cstdio>

#include "runtime/memory.h"

namespace {
uint32_t be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
         uint32_t(b[at + 3]);
}

std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

// The end is exclusive: a range that finishes exactly at base + len fits.
bool inside(uint64_t addr, uint64_t size, uint64_t base, uint64_t len) {
  return addr >= base && addr + size <= base + len;
}
}  // namespace

std::string dol_section_name(int index) {
  if (index < kDolTextCount) return "text section " + std::to_string(index);
  if (index < kDolSectionCount) return "data section " + std::to_string(index - kDolTextCount);
  return "BSS";
}

bool dol_range_in_guest(uint32_t addr, uint32_t size) {
  // 64-bit sums: addr + size cannot wrap past the top of the address space.
  return inside(addr, size, kMem1Base, kMem1Size) || inside(addr, size, kMem2Base, kMem2Size);
}

DolParse dol_parse(std::span<const uint8_t> file) {
  DolParse out;
  if (file.size() < kDolHeaderSize) {
    out.error =
        "main.dol is " + std::to_string(file.size()) + " bytes, shorter than its 256-byte header";
    return out;
  }
  Dol d;
  for (int i = 0; i < kDolSectionCount; ++i) {
    DolSection& s = d.sections[size_t(i)];
    // Three parallel tables of words, one entry per section: data section 1 is index 8, so its
    // offset is at 0x20, its address at 0x68 and its size at 0xB0.
    s.offset = be32(file, 0x00 + 4 * size_t(i));
    s.addr = be32(file, 0x48 + 4 * size_t(i));
    s.size = be32(file, 0x90 + 4 * size_t(i));
    // The offset and address of an unused section are not checked, so they may hold anything.
    if (s.size == 0) continue;
    std::string what = "main.dol: " + dol_section_name(i) + " (" + hex(s.size) + " bytes at " +
                       hex(s.addr) + ", file offset " + hex(s.offset) + ")";
    // Widened before the addition: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    if (uint64_t(s.offset) + s.size > file.size()) {
      out.error =
          what + " runs past the end of the file (" + std::to_string(file.size()) + " bytes)";
      return out;
    }
    if (!dol_range_in_guest(s.addr, s.size)) {
      out.error = what + " does not fit inside MEM1 or MEM2";
      return out;
    }
  }
  d.bss_addr = be32(file, 0xD8);
  d.bss_size = be32(file, 0xDC);
  d.entry = be32(file, 0xE0);
  if (d.bss_size != 0 && !dol_range_in_guest(d.bss_addr, d.bss_size)) {
    out.error = "main.dol: BSS (" + hex(d.bss_size) + " bytes at " + hex(d.bss_addr) +
                ") does not fit inside MEM1 or MEM2";
    return out;
  }
  if ((d.entry & 3) != 0 || !dol_range_in_guest(d.entry, 4)) {
    out.error = "main.dol: entry point " + hex(d.entry) + " is not a word address in MEM1 or MEM2";
    return out;
  }
  out.dol = d;
  return out;
}

void dol_load(const Dol& dol, std::span<const uint8_t> file) {
  auto copy_sections = [&] {
    for (const DolSection& s : dol.sections)
      if (s.size) mem_write_block(s.addr, file.data() + s.offset, s.size);
  };
  copy_sections();
  if (dol.bss_size) mem_fill(dol.bss_addr, 0, dol.bss_size);
  copy_sections();
}

uint32_t dol_end_in(const Dol& dol, uint32_t lo, uint32_t hi) {
  uint64_t end = 0;
  auto take = [&](uint32_t addr, uint32_t size) {
    // The start address alone decides whether a range counts. With lo 0x1000 and hi 0x2000, 0x200
    // bytes at 0x1800 give 0x1A00.
    if (size && addr >= lo && addr < hi && uint64_t(addr) + size > end) end = uint64_t(addr) + size;
  };
  for (const DolSection& s : dol.sections) take(s.addr, s.size);
  take(dol.bss_addr, dol.bss_size);
  return uint32_t(end);
}

/*
 * Gathers what the boot block needs and writes it to guest memory. The game's identity comes from
 * either the TMD or boot.bin, the arena bounds come from the extent of the loaded image, and all
 * of it collects in one BootGlobals that boot_globals_write stores last. boot_ios_version only
 * returns its word, so the caller has to put it into the BootGlobals before that write. The
 * parsers report bad input as a message and return nullopt on success.
 */
#include "runtime/boot_globals.h"

#include <algorithm>
#include <cstdio>

#include "runtime/clock.h"
#include "runtime/memory.h"

namespace {
uint32_t be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
         uint32_t(b[at + 3]);
}
uint64_t be64(std::span<const uint8_t> b, size_t at) {
  return uint64_t(be32(b, at)) << 32 | be32(b, at + 4);
}
// Rounds up to a multiple of 32: 0x80345681 becomes 0x803456A0, while 0x80345680 stays as it is.
uint32_t round_up32(uint32_t v) { return (v + 31u) & ~31u; }

// The TMD body up to its first content record.
constexpr size_t kTmdBodySize = 0xA4;
}  // namespace

std::optional<std::string> tmd_parse(std::span<const uint8_t> file, TmdInfo* out) {
  if (file.size() < 4) return "tmd.bin is too short to hold a signature type";
  // A signed blob: signature type, signature, padding to a 64-byte boundary.
  size_t body;
  // Each body offset is the 4-byte type, the signature and the padding together: for RSA-2048 that
  // is 4 + 256 + 60 = 320 = 0x140.
  switch (be32(file, 0)) {
    case 0x00010000:
      body = 0x240;
      break;  // RSA-4096
    case 0x00010001:
      body = 0x140;
      break;  // RSA-2048
    case 0x00010002:
      body = 0x80;
      break;  // ECC
    default: {
      char msg[80];
      std::snprintf(msg, sizeof msg, "tmd.bin has an unknown signature type 0x%08X", be32(file, 0));
      return std::string(msg);
    }
  }
  // This one check covers the reads below, whose last byte is body + 0x59. It comes before the
  // first store, so a failed parse leaves *out untouched.
  if (file.size() < body + kTmdBodySize)
    return "tmd.bin is " + std::to_string(file.size()) + " bytes, shorter than its " +
           std::to_string(body + kTmdBodySize) + "-byte header";
  out->system_version = be64(file, body + 0x44);
  out->title_id = be64(file, body + 0x4C);
  out->group_id = uint16_t(file[body + 0x58] << 8 | file[body + 0x59]);
  return std::nullopt;
}

void boot_ids_from_tmd(const TmdInfo& tmd, BootGlobals* g) {
  // The cast drops the high word; a low word of 0x52414243 gives the bytes 'R', 'A', 'B', 'C',
  // highest byte first.
  uint32_t code = uint32_t(tmd.title_id);
  for (int i = 0; i < 4; ++i) g->game_code[size_t(i)] = uint8_t(code >> (24 - 8 * i));
  g->maker_code = {uint8_t(tmd.group_id >> 8), uint8_t(tmd.group_id)};
  g->disc_number = 0;
  g->disc_version = 0;
}

std::optional<std::string> boot_ids_from_boot_bin(std::span<const uint8_t> file, BootGlobals* g) {
  if (file.size() < 8)
    return "sys/boot.bin is " + std::to_string(file.size()) +
           " bytes, too short to hold the game and maker codes";
  std::copy_n(file.begin(), 4, g->game_code.begin());
  std::copy_n(file.begin() + 4, 2, g->maker_code.begin());
  g->disc_number = file[6];
  g->disc_version = file[7];
  return std::nullopt;
}

uint32_t boot_ios_version(const TmdInfo& tmd) {
  // The IOS number moves to the upper half: system version 0x00000001_00000038 gives 0x00380000,
  // IOS 56 with revision 0.
  return uint32_t(tmd.system_version & 0xFFFF) << 16;
}

std::optional<std::string> boot_arenas(const Dol& dol, BootGlobals* g) {
  char msg[160];
  uint32_t mem1_end = dol_end_in(dol, kMem1Base, kMem1Base + kMem1Size);
  if (mem1_end > boot::kStackBase) {
    std::snprintf(msg, sizeof msg, "main.dol reaches %08X, into the boot stack at %08X-%08X",
                  mem1_end, boot::kStackBase, kMem1Base + kMem1Size);
    return std::string(msg);
  }
  // The bound was tested before rounding, but kStackBase is itself a multiple of 32, so rounding
  // cannot pass it: an end of 0x817EFFF0 gives 0x817F0000, an empty arena and not an inverted one.
  // The max keeps the arena out of the OS's low memory when the image ends below it.
  g->arena_lo = std::max(boot::kLowMemEnd, round_up32(mem1_end));
  g->arena_hi = boot::kStackBase;
  uint32_t mem2_end = dol_end_in(dol, kMem2Base, kMem2Base + kMem2Size);
  // When this test fails, the MEM1 bounds are already stored in *g, so the caller must not use *g
  // after an error.
  if (mem2_end > boot::kMem2ArenaHiDefault) {
    std::snprintf(msg, sizeof msg,
                  "main.dol reaches %08X, into the part of MEM2 kept for IOS (%08X up)", mem2_end,
                  boot::kMem2ArenaHiDefault);
    return std::string(msg);
  }
  g->mem2_arena_lo = std::max(boot::kMem2ArenaLoDefault, round_up32(mem2_end));
  g->mem2_arena_hi = boot::kMem2ArenaHiDefault;
  return std::nullopt;
}

void boot_globals_write(const BootGlobals& g) {
  mem_write_block(boot::kGameCode, g.game_code.data(), 4);
  mem_write_block(boot::kMakerCode, g.maker_code.data(), 2);
  W8(boot::kDiscNumber, g.disc_number);
  W8(boot::kDiscVersion, g.disc_version);
  W32(boot::kDiscMagicWord, kDiscMagic);
  W32(boot::kBootMagicWord, kBootMagic);
  W32(boot::kPhysicalMemSize, kMem1PhysicalSize);
  W32(boot::kMem1ArenaLo, g.arena_lo);
  W32(boot::kMem1ArenaHi, g.arena_hi);
  W32(boot::kSimulatedMemSize, kMem1PhysicalSize);
  W32(boot::kBusClockWord, uint32_t(kBusClockHz));
  W32(boot::kCpuClockWord, uint32_t(kCpuClockHz));
  W32(boot::kMem1PhysicalSizeWord, kMem1PhysicalSize);
  W32(boot::kMem1SimulatedSizeWord, kMem1PhysicalSize);
  W32(boot::kMem2PhysicalSizeWord, kMem2PhysicalSize);
  W32(boot::kMem2SimulatedSizeWord, kMem2PhysicalSize);
  W32(boot::kMem2CpuEnd, boot::kIpcBufferHi);
  W32(boot::kMem2ArenaLo, g.mem2_arena_lo);
  W32(boot::kMem2ArenaHi, g.mem2_arena_hi);
  W32(boot::kIpcBufferLoWord, boot::kIpcBufferLo);
  W32(boot::kIpcBufferHiWord, boot::kIpcBufferHi);
  W32(boot::kIosVersion, g.ios_version);
  W32(boot::kIosVersionCopy, g.ios_version);
}

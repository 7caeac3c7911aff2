// The console's low-memory boot block, as start-up leaves it for the guest's OS.
//
// Words written (all big-endian):
//   0x80000000  4 bytes  game code (ASCII)
//   0x80000004  2 bytes  maker code (ASCII)
//   0x80000006  1 byte   disc number      0x80000007  1 byte  disc version
//   0x80000018  disc magic 0x5D1C9EA3     0x80000020  boot magic 0x0D15EA5E
//   0x80000028  physical MEM1 size 0x01800000
//   0x80000030  MEM1 arena low (end of main.dol's highest MEM1 section or BSS, 32-byte aligned)
//   0x80000034  MEM1 arena high (the bottom of the boot stack)
//   0x800000F0  simulated memory size 0x01800000
//   0x800000F8  bus clock 243,000,000 Hz  0x800000FC  CPU clock 729,000,000 Hz
//   0x80003100  physical MEM1 size 0x01800000   0x80003104  simulated MEM1 size 0x01800000
//   0x80003118  physical MEM2 size 0x04000000   0x8000311C  simulated MEM2 size 0x04000000
//   0x80003120  end of MEM2 for the CPU 0x93400000
//   0x80003124  MEM2 arena low 0x90000800 (or above main.dol's MEM2 sections)
//   0x80003128  MEM2 arena high 0x933E0000
//   0x80003130  IOS IPC buffer low 0x933E0000   0x80003134  IOS IPC buffer high 0x93400000
//   0x80003140  IOS version (number << 16 | revision), repeated at 0x80003188
// Everything else in low memory stays zero.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "runtime/dol.h"
#include "runtime/memory.h"

// The boot block's words, as the guest's OS and game read them.
namespace boot {
inline constexpr uint32_t kGameCode = kMem1Base;  // 4 bytes ASCII: the first word of MEM1
inline constexpr uint32_t kMakerCode = 0x80000004u;    // 2 bytes ASCII
inline constexpr uint32_t kDiscNumber = 0x80000006u;   // byte
inline constexpr uint32_t kDiscVersion = 0x80000007u;  // byte
inline constexpr uint32_t kDiscMagicWord = 0x80000018u;
inline constexpr uint32_t kBootMagicWord = 0x80000020u;
inline constexpr uint32_t kPhysicalMemSize = 0x80000028u;
inline constexpr uint32_t kMem1ArenaLo = 0x80000030u;  // where the OS's arena getters start
inline constexpr uint32_t kMem1ArenaHi = 0x80000034u;
inline constexpr uint32_t kSimulatedMemSize = 0x800000F0u;
inline constexpr uint32_t kBusClockWord = 0x800000F8u;  // Hz; the time base runs at a quarter
inline constexpr uint32_t kCpuClockWord = 0x800000FCu;  // Hz
inline constexpr uint32_t kMem1PhysicalSizeWord = 0x80003100u;
inline constexpr uint32_t kMem1SimulatedSizeWord = 0x80003104u;
inline constexpr uint32_t kMem2PhysicalSizeWord = 0x80003118u;
inline constexpr uint32_t kMem2SimulatedSizeWord = 0x8000311Cu;
inline constexpr uint32_t kMem2CpuEnd = 0x80003120u;  // the end of MEM2 that the CPU may use
inline constexpr uint32_t kMem2ArenaLo = 0x80003124u;
inline constexpr uint32_t kMem2ArenaHi = 0x80003128u;
inline constexpr uint32_t kIpcBufferLoWord = 0x80003130u;
inline constexpr uint32_t kIpcBufferHiWord = 0x80003134u;
inline constexpr uint32_t kIosVersion = 0x80003140u;      // IOS number << 16 | revision
inline constexpr uint32_t kIosVersionCopy = 0x80003188u;  // the same word again

// Low memory below this belongs to the OS.
inline constexpr uint32_t kLowMemEnd = 0x80004000u;
// MEM2 as the console leaves it to the game: the top belongs to IOS and its IPC buffer.
inline constexpr uint32_t kMem2ArenaLoDefault = 0x90000800u;
inline constexpr uint32_t kMem2ArenaHiDefault = 0x933E0000u;
inline constexpr uint32_t kIpcBufferLo = kMem2ArenaHiDefault;  // right above the game's MEM2
inline constexpr uint32_t kIpcBufferHi = 0x93400000u;
// The boot guest thread's stack: the top 64 KiB of MEM1, left out of the arena.
inline constexpr uint32_t kStackBase = 0x817F0000u;
inline constexpr uint32_t kStackTop = 0x817FFFF0u;
}  // namespace boot

inline constexpr uint32_t kDiscMagic = 0x5D1C9EA3u;
inline constexpr uint32_t kBootMagic = 0x0D15EA5Eu;
inline constexpr uint32_t kMem1PhysicalSize = 0x01800000u;
inline constexpr uint32_t kMem2PhysicalSize = 0x04000000u;
// The names the rest of the tree still uses.
inline constexpr uint32_t kLowMemEnd = boot::kLowMemEnd;
inline constexpr uint32_t kMem2ArenaLoDefault = boot::kMem2ArenaLoDefault;
inline constexpr uint32_t kMem2ArenaHiDefault = boot::kMem2ArenaHiDefault;
inline constexpr uint32_t kIpcBufferLo = boot::kIpcBufferLo, kIpcBufferHi = boot::kIpcBufferHi;
inline constexpr uint32_t kBootStackBase = boot::kStackBase;
inline constexpr uint32_t kBootStackTop = boot::kStackTop;

// What the title metadata says about the game (TMD: signed header, then the body).
struct TmdInfo {
  uint64_t system_version = 0;  // 0x00000001_000000NN: runs on IOS NN
  uint64_t title_id = 0;        // low word: the game code
  uint16_t group_id = 0;        // the maker code
};
// Reads tmd.bin; an error message when it is too short or its signature type is unknown.
std::optional<std::string> tmd_parse(std::span<const uint8_t> file, TmdInfo* out);

struct BootGlobals {
  std::array<uint8_t, 4> game_code{};
  std::array<uint8_t, 2> maker_code{};
  uint8_t disc_number = 0, disc_version = 0;
  uint32_t ios_version = 0;
  uint32_t arena_lo = 0, arena_hi = 0;
  uint32_t mem2_arena_lo = 0, mem2_arena_hi = 0;
};

// WAD layout: game code from the low word of the title ID, maker code from the group ID.
void boot_ids_from_tmd(const TmdInfo& tmd, BootGlobals* g);
// Disc layout: game code, maker code, disc number and version from the disc header (boot.bin).
std::optional<std::string> boot_ids_from_boot_bin(std::span<const uint8_t> file, BootGlobals* g);
// The IOS version word: IOS number from the TMD's system version, revision 0 (not known
// without the IOS itself).
uint32_t boot_ios_version(const TmdInfo& tmd);
// Arena bounds around the loaded image and the boot stack; an error when the image leaves
// no room (it reaches into the boot stack or the IOS part of MEM2).
std::optional<std::string> boot_arenas(const Dol& dol, BootGlobals* g);

// Writes the boot block into guest memory.
void boot_globals_write(const BootGlobals& g);

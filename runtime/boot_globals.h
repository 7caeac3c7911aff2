// The console's low-memory boot block, as start-up leaves it for the guest's OS.
//
// The words are named in namespace boot below, with what start-up writes there (all
// big-endian). Everything else in low memory stays zero.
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
inline constexpr uint32_t kGameCode = kMem1Base;           // 4 bytes ASCII at the start of MEM1
inline constexpr uint32_t kMakerCode = 0x80000004u;        // 2 bytes ASCII
inline constexpr uint32_t kDiscNumber = 0x80000006u;       // byte
inline constexpr uint32_t kDiscVersion = 0x80000007u;      // byte
inline constexpr uint32_t kDiscMagicWord = 0x80000018u;    // kDiscMagic
inline constexpr uint32_t kBootMagicWord = 0x80000020u;    // kBootMagic
inline constexpr uint32_t kPhysicalMemSize = 0x80000028u;  // kMem1PhysicalSize
// MEM1 arena: from the end of main.dol's highest MEM1 section or BSS (32-byte aligned) to the
// bottom of the boot stack. The OS's arena getters start from these words.
inline constexpr uint32_t kMem1ArenaLo = 0x80000030u;
inline constexpr uint32_t kMem1ArenaHi = 0x80000034u;
inline constexpr uint32_t kSimulatedMemSize = 0x800000F0u;  // kMem1PhysicalSize
// The clocks in Hz (kBusClockHz, kCpuClockHz); the time base runs at a quarter of the bus clock.
inline constexpr uint32_t kBusClockWord = 0x800000F8u;
inline constexpr uint32_t kCpuClockWord = 0x800000FCu;
inline constexpr uint32_t kMem1PhysicalSizeWord = 0x80003100u;   // kMem1PhysicalSize
inline constexpr uint32_t kMem1SimulatedSizeWord = 0x80003104u;  // kMem1PhysicalSize
inline constexpr uint32_t kMem2PhysicalSizeWord = 0x80003118u;   // kMem2PhysicalSize
inline constexpr uint32_t kMem2SimulatedSizeWord = 0x8000311Cu;  // kMem2PhysicalSize
inline constexpr uint32_t kMem2CpuEnd = 0x80003120u;  // the end of MEM2 for the CPU: kIpcBufferHi
// MEM2 arena: kMem2ArenaLoDefault (or above main.dol's MEM2 sections) to kMem2ArenaHiDefault.
inline constexpr uint32_t kMem2ArenaLo = 0x80003124u;
inline constexpr uint32_t kMem2ArenaHi = 0x80003128u;
inline constexpr uint32_t kIpcBufferLoWord = 0x80003130u;  // kIpcBufferLo
inline constexpr uint32_t kIpcBufferHiWord = 0x80003134u;  // kIpcBufferHi
inline constexpr uint32_t kIosVersion = 0x80003140u;       // IOS number << 16 | revision
inline constexpr uint32_t kIosVersionCopy = 0x80003188u;   // the same word again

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
// The older name that the rest of the tree still uses.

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

/*
 * Builds small title metadata files, disc headers and executable images in host memory, and checks
 * what the boot code derives from them: ids, a system version and the bounds of two memory arenas.
 * The parsers and boot_arenas return an optional error, so a true result means refusal and the
 * tests search its text for the cause. One last test fills a BootGlobals by hand, writes it to
 * guest memory and reads low memory back word by word. It then starts the OS arena code, which
 * must come after the write because it reads those words.
 */
#include "runtime/boot_globals.h"

#include <map>

#include "formats/runtime/image_files.h"
#include "sdk/os/arena.h"
#include "tests/support/guest_test.h"

namespace {
class ProgramBootGlobalsTest : public GuestTest {};

// The signature's length depends on its type, so the same fields sit at a different base for each.
// With type 0x00010001 the base is 0x140, and the title id is read at 0x140 + 0x4C = 0x18C.
TEST(ProgramTmd, ReadsIdsAfterEachSignatureType) {
  struct Case {
    uint32_t sig_type;
    size_t body;
  } cases[] = {{0x00010001, 0x140}, {0x00010000, 0x240}, {0x00010002, 0x80}};
  for (auto [sig, body] : cases) {
    std::vector<uint8_t> t(body + 0xA4, 0);
    set_be32(t, 0, sig);
    // Two big-endian words make one 64-bit id, high word first: 0x00000001 and 0x00000035 give
    // 0x0000000100000035.
    set_be32(t, body + 0x44, 0x00000001);
    set_be32(t, body + 0x48, 0x00000035);
    set_be32(t, body + 0x4C, 0x00010000);
    set_be32(t, body + 0x50, 0x52444D58);
    t[body + 0x58] = 0x30;
    t[body + 0x59] = 0x31;
    TmdInfo info;
    auto err = tmd_parse(t, &info);
    ASSERT_FALSE(err) << *err;
    EXPECT_EQ(info.system_version, 0x00000001'00000035ull) << std::hex << sig;
    EXPECT_EQ(info.title_id, 0x00010000'52444D58ull) << std::hex << sig;
    EXPECT_EQ(info.group_id, 0x3031) << std::hex << sig;
    t.pop_back();  // one byte short of the header
    auto short_err = tmd_parse(t, &info);
    ASSERT_TRUE(short_err) << std::hex << sig;
    EXPECT_NE(short_err->find("shorter"), std::string::npos) << *short_err;
  }
}

TEST(ProgramTmd, RejectsUnknownSignatureTypeAndTinyFiles) {
  TmdInfo info;
  std::vector<uint8_t> t = test_tmd();
  set_be32(t, 0, 0x00020001);
  auto err = tmd_parse(t, &info);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("0x00020001"), std::string::npos) << *err;
  // Three bytes end inside the four-byte signature type, so the parser must check the length
  // before it reads even that.
  EXPECT_TRUE(tmd_parse(std::vector<uint8_t>{0, 1, 0}, &info));
}

TEST(ProgramBootIds, FromTmdAndFromDiscHeader) {
  TmdInfo tmd;
  ASSERT_FALSE(tmd_parse(test_tmd(), &tmd));
  BootGlobals g;
  boot_ids_from_tmd(tmd, &g);
  EXPECT_EQ(std::string(g.game_code.begin(), g.game_code.end()), "RDMX");
  EXPECT_EQ(std::string(g.maker_code.begin(), g.maker_code.end()), "01");
  EXPECT_EQ(boot_ios_version(tmd), 0x00240000u);

  BootGlobals d;
  // The six characters split into a four-letter game code and a two-letter maker code; 1 and 2 are
  // the disc number and version.
  ASSERT_FALSE(boot_ids_from_boot_bin(make_boot_bin("RDMP52", 1, 2), &d));
  EXPECT_EQ(std::string(d.game_code.begin(), d.game_code.end()), "RDMP");
  EXPECT_EQ(std::string(d.maker_code.begin(), d.maker_code.end()), "52");
  EXPECT_EQ(d.disc_number, 1);
  EXPECT_EQ(d.disc_version, 2);
  // The ids take 4 + 2 + 1 + 1 = 8 bytes, so seven cannot hold them all.
  EXPECT_TRUE(boot_ids_from_boot_bin(std::vector<uint8_t>(7, 'A'), &d));
}

Dol dol_of(const std::vector<uint8_t>& f) {
  DolParse p = dol_parse(f);
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. On a failed parse
  // the test is marked failed and goes on with an empty Dol.
  EXPECT_TRUE(p.dol) << p.error;
  return p.dol.value_or(Dol{});
}

// Each low bound is the highest end of the image in that memory, rounded up to 32 bytes but never
// below a fixed floor. BSS at 0x80300000 of 0x1001 bytes ends at 0x80301001, giving 0x80301020; an
// end of 0x80300140 is already aligned and stays.
TEST(ProgramBootArenas, SitBetweenTheImageAndTheBootStack) {
  struct Case {
    const char* what;
    std::vector<TestSection> sections;
    uint32_t bss_addr, bss_size;
    uint32_t lo, mem2_lo;
  } cases[] = {
      {"BSS highest", test_sections(), 0x80300000, 0x1001, 0x80301020, boot::kMem2ArenaLoDefault},
      {"data highest, aligned end", test_sections(), 0x80280000, 0x10, 0x80300140,
       boot::kMem2ArenaLoDefault},
      {"nothing in MEM1 above low memory",
       {{0, 0x80003000, pattern(0x10, 1, 0)}},
       0,
       0,
       boot::kLowMemEnd,
       boot::kMem2ArenaLoDefault},
      {"MEM2 section",
       {{0, kTestEntry, pattern(0x10, 1, 0)}, {9, 0x90100000, pattern(0x21, 1, 0)}},
       0,
       0,
       kTestEntry + 0x20,
       0x90100040},
      {"MEM2 BSS",
       {{0, kTestEntry, pattern(0x10, 1, 0)}},
       kMem2Base,
       0x700,
       kTestEntry + 0x20,
       boot::kMem2ArenaLoDefault},
  };
  for (const Case& c : cases) {
    Dol d = dol_of(make_dol(c.sections, c.bss_addr, c.bss_size, kTestEntry));
    BootGlobals g;
    auto err = boot_arenas(d, &g);
    ASSERT_FALSE(err) << c.what << ": " << *err;
    EXPECT_EQ(g.arena_lo, c.lo) << c.what;
    EXPECT_EQ(g.arena_hi, boot::kStackBase) << c.what;
    EXPECT_EQ(g.mem2_arena_lo, c.mem2_lo) << c.what;
    EXPECT_EQ(g.mem2_arena_hi, boot::kMem2ArenaHiDefault) << c.what;
  }
}

// The first case ends at 0x817E0000 + 0x10001 = 0x817F0001, one byte past the base of the boot
// stack.
TEST(ProgramBootArenas, RefuseAnImageReachingTheBootStackOrIosMemory) {
  struct Case {
    const char* what;
    uint32_t bss_addr, bss_size;
    const char* message;
  } cases[] = {
      {"BSS into the boot stack", 0x817E0000, 0x10001, "boot stack"},
      {"BSS into IOS memory", 0x933D0000, 0x10001, "IOS"},
  };
  for (const Case& c : cases) {
    Dol d = dol_of(make_dol(test_sections(), c.bss_addr, c.bss_size, kTestEntry));
    BootGlobals g;
    auto err = boot_arenas(d, &g);
    ASSERT_TRUE(err) << c.what;
    EXPECT_NE(err->find(c.message), std::string::npos) << *err;
  }
  // Ending exactly at the boot stack is fine.
  Dol d = dol_of(make_dol(test_sections(), 0x817E0000, 0x10000, kTestEntry));
  BootGlobals g;
  EXPECT_FALSE(boot_arenas(d, &g));
  // Low and high bound are now equal: an empty MEM1 arena is accepted, not an error.
  EXPECT_EQ(g.arena_lo, boot::kStackBase);
}

TEST_F(ProgramBootGlobalsTest, WritesExactlyTheBootBlock) {
  BootGlobals g;
  g.game_code = {'R', 'D', 'M', 'X'};
  g.maker_code = {'0', '1'};
  g.disc_number = 1;
  g.disc_version = 3;
  g.ios_version = 0x00240000;
  g.arena_lo = 0x80301020;
  g.arena_hi = 0x817E0000;  // the bounds given, not the defaults
  g.mem2_arena_lo = 0x90000820;
  g.mem2_arena_hi = 0x933C0000;
  boot_globals_write(g);

  // The sizes, magic numbers, clocks and IPC bounds as the console leaves them; the ids and
  // arena bounds as given.
  const std::map<uint32_t, uint32_t> words = {
      {boot::kGameCode, 0x52444D58},   // "RDMX"
      {boot::kMakerCode, 0x30310103},  // "01", disc 1, version 3
      {boot::kDiscMagicWord, 0x5D1C9EA3},
      {boot::kBootMagicWord, 0x0D15EA5E},
      {boot::kPhysicalMemSize, 0x01800000},
      {boot::kMem1ArenaLo, 0x80301020},
      {boot::kMem1ArenaHi, 0x817E0000},
      {boot::kSimulatedMemSize, 0x01800000},
      {boot::kBusClockWord, 243000000},
      {boot::kCpuClockWord, 729000000},
      {boot::kMem1PhysicalSizeWord, 0x01800000},
      {boot::kMem1SimulatedSizeWord, 0x01800000},
      {boot::kMem2PhysicalSizeWord, 0x04000000},
      {boot::kMem2SimulatedSizeWord, 0x04000000},
      {boot::kMem2CpuEnd, boot::kIpcBufferHi},
      {boot::kMem2ArenaLo, 0x90000820},
      {boot::kMem2ArenaHi, 0x933C0000},
      {boot::kIpcBufferLoWord, boot::kIpcBufferLo},
      {boot::kIpcBufferHiWord, boot::kIpcBufferHi},
      {boot::kIosVersion, 0x00240000},
      {boot::kIosVersionCopy, 0x00240000},
  };
  // A map keeps only the first of two equal keys, so two constants sharing an address would
  // silently drop a word; the count exposes that.
  EXPECT_EQ(words.size(), 21u) << "each word at its own address";
  // Words not in the map must read zero, which catches stray writes. This relies on low memory
  // being zero before the write.
  for (uint32_t a = kMem1Base; a < boot::kLowMemEnd; a += 4) {
    auto it = words.find(a);
    EXPECT_EQ(R32(a), it == words.end() ? 0u : it->second) << std::hex << a;
  }
  // The boot stack: the top 64 KiB of MEM1; the IPC buffer right above the game's MEM2.
  EXPECT_EQ(boot::kStackBase + 0x10000, kMem1Base + kMem1Size);
  EXPECT_EQ(boot::kIpcBufferLo, boot::kMem2ArenaHiDefault);
  // The OS's arena getters start from these words.
  os_arena_init();
  EXPECT_EQ(hle_OSGetMEM1ArenaLo(), 0x80301020u);
  EXPECT_EQ(hle_OSGetMEM1ArenaHi(), 0x817E0000u);
  EXPECT_EQ(hle_OSGetMEM2ArenaLo(), 0x90000820u);
  EXPECT_EQ(hle_OSGetMEM2ArenaHi(), 0x933C0000u);
}
}  // namespace

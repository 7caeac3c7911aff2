/*
 * Checks that the DOL parser turns down images whose pieces do not fit the file or guest memory,
 * and that an accepted image loads to the addresses in its header. The parse tests take the good
 * image from test_dol, cut it or patch its header words, and look at the parsed Dol or the error
 * text. The load tests pass the parsed header and the same bytes on to dol_load, as the header
 * holds only offsets into them.
 */
#include "runtime/dol.h"

#include <functional>
#include <random>

#include "formats/runtime/image_files.h"
#include "tests/support/guest_test.h"

namespace {
class ProgramDolTest : public GuestTest {};

constexpr uint32_t kMem1End = kMem1Base + kMem1Size, kMem2End = kMem2Base + kMem2Size;

TEST(ProgramDolParse, ReadsSectionsBssAndEntry) {
  std::vector<uint8_t> f = test_dol();
  DolParse p = dol_parse(f);
  ASSERT_TRUE(p.dol) << p.error;
  const Dol& d = *p.dol;
  EXPECT_EQ(d.sections[0].offset, 0x100u);
  EXPECT_EQ(d.sections[0].addr, kTestEntry);
  EXPECT_EQ(d.sections[0].size, 0x200u);
  EXPECT_EQ(d.sections[7].offset, 0x300u);
  EXPECT_EQ(d.sections[7].addr, 0x80200000u);
  EXPECT_EQ(d.sections[8].offset, 0x400u);
  EXPECT_EQ(d.sections[8].size, 0x40u);
  for (int i : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17})
    EXPECT_EQ(d.sections[size_t(i)].size, 0u) << i;
  EXPECT_EQ(d.bss_addr, 0x80300000u);
  EXPECT_EQ(d.bss_size, 0x1000u);
  EXPECT_EQ(d.entry, kTestEntry);
}

// The 18 slots share one index: 0 to 6 are text and 7 to 17 are data, so index 17 is data section
// 17 - 7 = 10.
TEST(ProgramDolParse, NamesSections) {
  EXPECT_EQ(dol_section_name(0), "text section 0");
  EXPECT_EQ(dol_section_name(6), "text section 6");
  EXPECT_EQ(dol_section_name(7), "data section 0");
  EXPECT_EQ(dol_section_name(17), "data section 10");
}

// Header field offsets for section i.
size_t off_of(int i) { return 0x00 + 4 * size_t(i); }
// The header keeps three tables of 18 words one after another, so the addresses start at 18 * 4 =
// 0x48 and the sizes at 0x90. For section 7 the address word is at 0x48 + 28 = 0x64.
size_t addr_of(int i) { return 0x48 + 4 * size_t(i); }
size_t size_of(int i) { return 0x90 + 4 * size_t(i); }

TEST(ProgramDolParse, AcceptsEdgesOfGuestMemory) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
  } cases[] = {
      {"section ending at the end of MEM1",
       [](auto& f) { set_be32(f, addr_of(7), kMem1End - 0x100); }},
      {"section ending at the end of MEM2",
       [](auto& f) { set_be32(f, addr_of(7), kMem2End - 0x100); }},
      {"section ending at the end of the file", [](auto& f) { f.resize(0x440); }},
      {"BSS filling MEM2",
       [](auto& f) {
         set_be32(f, 0xD8, kMem2Base);
         set_be32(f, 0xDC, kMem2Size);
       }},
      {"unused section with garbage fields",
       [](auto& f) {
         // The size word of section 3 stays 0, so neither its offset nor its address may be held
         // against the image.
         set_be32(f, off_of(3), 0xFFFFFFF0);
         set_be32(f, addr_of(3), 0x12345678);
       }},
      {"no BSS at a garbage address",
       [](auto& f) {
         set_be32(f, 0xD8, 0x00000010);
         set_be32(f, 0xDC, 0);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = test_dol();
    c.edit(f);
    DolParse p = dol_parse(f);
    EXPECT_TRUE(p.dol) << c.what << ": " << p.error;
  }
}

// Several cases stand one byte beyond a limit: the 0x2FF-byte file cuts a text section that needs
// 0x100 + 0x200 = 0x300 bytes. The wrapping cases catch sums made in 32 bits, where offset
// 0xFFFFFF80 plus size 0x100 would come out as 0x80 and seem to lie inside the file.
TEST(ProgramDolParse, RejectsBadImagesNamingTheSection) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    std::vector<std::string> message;  // parts the error must contain
  } cases[] = {
      {"empty file", [](auto& f) { f.clear(); }, {"0 bytes", "header"}},
      {"header cut short", [](auto& f) { f.resize(0xFF); }, {"255 bytes", "header"}},
      {"text cut short",
       [](auto& f) { f.resize(0x2FF); },
       {"text section 0", "runs past the end of the file", "767 bytes"}},
      {"last data section cut short",
       [](auto& f) { f.resize(0x43F); },
       {"data section 1", "runs past the end"}},
      {"offset wrapping past 4 GiB",
       [](auto& f) { set_be32(f, off_of(7), 0xFFFFFF80); },
       {"data section 0", "runs past the end"}},
      {"size wrapping past 4 GiB",
       [](auto& f) { set_be32(f, size_of(0), 0xFFFFFF00); },
       {"text section 0", "runs past the end"}},
      {"section past the end of MEM1",
       [](auto& f) { set_be32(f, addr_of(7), kMem1End - 0xFF); },
       {"data section 0", "does not fit inside MEM1 or MEM2"}},
      {"section past the end of MEM2",
       [](auto& f) { set_be32(f, addr_of(8), 0x93FFFFF0); },
       {"data section 1", "does not fit"}},
      {"section below MEM1",
       [](auto& f) { set_be32(f, addr_of(0), 0x00004000); },
       {"text section 0", "does not fit"}},
      {"section in the uncached mirror",
       [](auto& f) { set_be32(f, addr_of(0), 0xC0004000); },
       {"text section 0", "does not fit"}},
      {"section in the hardware window",
       [](auto& f) { set_be32(f, addr_of(0), 0xCC000000); },
       {"text section 0", "does not fit"}},
      {"section wrapping the address space",
       [](auto& f) { set_be32(f, addr_of(7), 0xFFFFFF80); },
       {"data section 0", "does not fit"}},
      {"section in the gap between MEM1 and MEM2",
       [](auto& f) { set_be32(f, addr_of(7), 0x8F000000); },
       {"data section 0", "does not fit"}},
      {"huge BSS",
       [](auto& f) { set_be32(f, 0xDC, 0xFFFFFFFF); },
       {"BSS", "0xFFFFFFFF bytes", "does not fit"}},
      {"BSS running from MEM1 into the gap",
       [](auto& f) { set_be32(f, 0xDC, 0x01500001); },
       {"BSS", "does not fit"}},
      {"BSS across MEM2's end",
       [](auto& f) {
         set_be32(f, 0xD8, 0x93000000);
         set_be32(f, 0xDC, 0x01000001);
       },
       {"BSS", "does not fit"}},
      {"entry point 0", [](auto& f) { set_be32(f, 0xE0, 0); }, {"entry point 0x0"}},
      {"entry point not a word address",
       [](auto& f) { set_be32(f, 0xE0, kTestEntry + 2); },
       {"entry point 0x" + hex8(kTestEntry + 2)}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = test_dol();
    c.edit(f);
    DolParse p = dol_parse(f);
    EXPECT_FALSE(p.dol) << c.what;
    for (const std::string& part : c.message)
      EXPECT_NE(p.error.find(part), std::string::npos) << c.what << ": " << p.error;
  }
}

// Data section 1 lies at 0x80300100 to 0x80300140, inside the BSS at 0x80300000 to 0x80301000.
// Clearing the BSS after the copy wipes it, so it has to be copied again, or the section
// comparison below fails.
TEST_F(ProgramDolTest, LoadPlacesSectionsThenClearsBssKeepingOverlappedData) {
  mem_fill(0x80300000, 0xAA, 0x1000);  // stale bytes where the BSS goes
  mem_fill(0x80004200, 0xBB, 0x10);    // just past the text section: untouched
  std::vector<uint8_t> f = test_dol();
  DolParse p = dol_parse(f);
  ASSERT_TRUE(p.dol);
  dol_load(*p.dol, f);
  for (const TestSection& s : test_sections())
    EXPECT_EQ(get_bytes(s.addr, s.bytes.size()), s.bytes) << std::hex << s.addr;
  // The BSS is zero except where the data section inside it was copied again.
  std::vector<uint8_t> bss = get_bytes(0x80300000, 0x1000);
  for (size_t i = 0; i < bss.size(); ++i) {
    if (i >= 0x100 && i < 0x140) continue;
    ASSERT_EQ(bss[i], 0) << std::hex << i;
  }
  // The text section ends at 0x80004200, so the byte there must keep its filler, and the byte
  // after the 16 filled ones stays zero.
  EXPECT_EQ(R8(0x80004200), 0xBB);
  EXPECT_EQ(R8(0x80004210), 0);
}

// Random headers biased towards the edges: the parser must never read outside the buffer
// (the sanitizer build checks), and whatever it accepts must load inside guest memory.
TEST_F(ProgramDolTest, RandomImagesNeverEscapeTheBufferOrGuestMemory) {
  std::mt19937 rng(12345);
  // One value in four is any 32-bit number; the others lie from 0x100 below to 0xFF above one of
  // the edges. Around edge 0 the subtraction wraps, which gives values such as 0xFFFFFF00 too.
  auto pick = [&](std::initializer_list<uint32_t> edges) {
    uint32_t r = rng();
    if (r % 4 == 0) return uint32_t(rng());
    uint32_t base = *(edges.begin() + (rng() % edges.size()));
    return uint32_t(base + (rng() % 0x200) - 0x100);
  };
  int accepted = 0, rejected = 0;
  for (int iter = 0; iter < 4000; ++iter) {
    // Sizes run from 0 to 0x4FF, so about one image in five is shorter than the 0x100-byte header
    // and reaches the parser as plain noise.
    std::vector<uint8_t> f(rng() % 0x500);
    for (auto& b : f) b = uint8_t(rng());
    if (f.size() >= kDolHeaderSize) {
      // A random size left in place would nearly always get the image rejected; clearing 31 in 32
      // leaves enough images that can be accepted.
      for (int i = 0; i < kDolSectionCount; ++i)  // mostly unused, with garbage fields
        if (rng() % 32) set_be32(f, size_of(i), 0);
      for (int k = int(rng() % 4); k > 0; --k) {  // a few used sections near the edges
        int i = int(rng() % kDolSectionCount);
        set_be32(f, off_of(i),
                 rng() % 8 ? uint32_t(rng() % (f.size() + 0x40)) : pick({0xFFFFFF00, 1u << 31}));
        set_be32(f, addr_of(i), pick({kTestEntry, kMem1End, kMem2Base, kMem2End, 0}));
        set_be32(f, size_of(i), rng() % 8 ? rng() % 0x300 : uint32_t(rng()));
      }
      set_be32(f, 0xD8, pick({0x80300000, 0x817FF000, 0x93FFF000, 0xFFFFF000}));
      uint32_t bss = rng() % 4;
      set_be32(f, 0xDC, bss == 0 ? 0 : bss == 1 ? uint32_t(rng()) : rng() % 0x4000);
      uint32_t entry = pick({kTestEntry, kMem1End, 0});
      // Seven in eight entries are rounded down to a word address; the others may be misaligned,
      // which the parser must reject.
      set_be32(f, 0xE0, rng() % 8 ? entry & ~3u : entry);
    }
    DolParse p = dol_parse(f);
    if (!p.dol) {
      ++rejected;
      ASSERT_FALSE(p.error.empty());
      continue;
    }
    ++accepted;
    const Dol& d = *p.dol;
    for (const DolSection& s : d.sections) {
      if (!s.size) continue;
      // The sum is made in 64 bits, as a 32-bit one could wrap and hide a section that runs past
      // the file.
      ASSERT_LE(uint64_t(s.offset) + s.size, f.size());
      ASSERT_TRUE(mem_valid(s.addr, s.size)) << std::hex << s.addr << " " << s.size;
    }
    if (d.bss_size) {
      ASSERT_TRUE(mem_valid(d.bss_addr, d.bss_size));
    }
    ASSERT_TRUE(mem_valid(d.entry, 4));
    // A larger accepted BSS is checked by mem_valid alone, which spares clearing many megabytes
    // for image after image.
    if (d.bss_size <= (1u << 20)) dol_load(d, f);  // a write outside the windows would fault
  }
  // Guards the generator: if nearly all images went one way, the checks above would prove little.
  EXPECT_GT(accepted, 50);
  EXPECT_GT(rejected, 50);
}
}  // namespace

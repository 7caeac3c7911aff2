// main.dol: the executable image format (7 text and 11 data sections, BSS, entry point).
//
// Header (0x100 bytes, big-endian words): file offsets of the 18 sections at 0x00, their load
// addresses at 0x48, their sizes at 0x90, then the BSS address (0xD8), BSS size (0xDC) and the
// entry point (0xE0). Sections 0-6 are text, 7-17 data; a section of size 0 is unused.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr uint32_t kDolHeaderSize = 0x100;
inline constexpr int kDolTextCount = 7, kDolDataCount = 11;
inline constexpr int kDolSectionCount = kDolTextCount + kDolDataCount;

struct DolSection {
  uint32_t offset = 0, addr = 0, size = 0;
};

struct Dol {
  std::array<DolSection, kDolSectionCount> sections{};
  uint32_t bss_addr = 0, bss_size = 0;
  uint32_t entry = 0;
};

// "text section 3", "data section 0", "BSS": how messages name a section.
std::string dol_section_name(int index);

struct DolParse {
  std::optional<Dol> dol;  // set when the image is valid
  std::string error;       // otherwise, why not (names the section)
};

// Reads and checks the header without touching guest memory: the buffer holds the header,
// every used section lies inside the buffer, every used section and the BSS lie wholly inside
// MEM1 or MEM2, and the entry point is a word-aligned address in one of them.
DolParse dol_parse(std::span<const uint8_t> file);

// True when [addr, addr+size) lies wholly inside MEM1 or wholly inside MEM2.
bool dol_range_in_guest(uint32_t addr, uint32_t size);

// Loads a parsed image: each section, then the BSS cleared, then each section again (the BSS
// may overlap small-data sections, which must keep their contents). `file` is the buffer that
// was parsed.
void dol_load(const Dol& dol, std::span<const uint8_t> file);

// End of the highest used section or BSS byte inside [lo, hi) (0 when none lies there).
uint32_t dol_end_in(const Dol& dol, uint32_t lo, uint32_t hi);

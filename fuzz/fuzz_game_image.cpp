// The game image and the title metadata, loaded from a game folder as the program loads them.
#include "formats/runtime/image_files.h"
#include "fuzz/fuzz_target.h"
#include "runtime/boot_globals.h"
#include "runtime/dol.h"
#include "runtime/guest.h"
#include "runtime/program.h"

namespace {
// Sampled ranges of both arenas, the low-memory block and the boot stack.
constexpr uint32_t kPage = 0x1000;
const std::vector<Canary> kImageCanaries = {{kMem1Base, boot::kLowMemEnd - kMem1Base},
                                            {boot::kLowMemEnd, kPage},
                                            {kMem1Base + 0x200000, kPage},
                                            {kMem1Base + 0x300000, kPage},
                                            {kMem1Base + 0x1000000, kPage},
                                            {kMem1Base + kMem1Size - kPage, kPage},
                                            {kMem2Base, kPage},
                                            {boot::kMem2ArenaHiDefault - kPage, kPage},
                                            {kMem2Base + kMem2Size - kPage, kPage}};

// Loads the folder and checks that a refused image wrote nothing and an accepted one wrote only
// its sections, its BSS and the low-memory boot block.
void load_and_check(FuzzInput dol_bytes) {
  Ctx c;
  fuzz_reset(&c);
  fill_canaries(kImageCanaries);
  GameLoad load = program_load_game({fuzz_scratch_dir(), GameLayout::Wad});
  if (!load.error.empty()) return check_canaries(kImageCanaries, "a refused game image");
  DolParse parsed = dol_parse(dol_bytes);
  FUZZ_CHECK(parsed.dol.has_value(), "loaded an image that the parser refuses");
  std::vector<Canary> written = {{boot::kGameCode, boot::kLowMemEnd - boot::kGameCode}};
  for (const DolSection& s : parsed.dol->sections)
    if (s.size) written.push_back({s.addr, s.size});
  if (parsed.dol->bss_size) written.push_back({parsed.dol->bss_addr, parsed.dol->bss_size});
  check_canaries(kImageCanaries, "an accepted game image", written);
}
}  // namespace

// main.dol of a WAD-layout folder whose tmd.bin is valid.
DM_FUZZ_TARGET(dol) {
  write_scratch_file("tmd.bin", test_tmd());
  write_scratch_file("main.dol", input);
  load_and_check(input);
}
DM_FUZZ_SEEDS(dol) {
  return {test_dol(), test_dol_edited(0xDC, 0xFFFFFF00), cut_to(test_dol(), 0x180),
          make_dol({{0, kTestEntry, pattern(0x40, 1, 0)}, {17, kMem2Base, pattern(0x20, 9, 9)}}, 0,
                   0, kTestEntry)};
}

// tmd.bin of a WAD-layout folder whose main.dol is valid.
DM_FUZZ_TARGET(tmd) {
  std::vector<uint8_t> dol = test_dol();
  write_scratch_file("tmd.bin", input);
  write_scratch_file("main.dol", dol);
  load_and_check(dol);
}
DM_FUZZ_SEEDS(tmd) { return {test_tmd(), cut_to(test_tmd(), 0x190), make_tmd(0, 0, 0)}; }

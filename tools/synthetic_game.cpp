#include "tools/synthetic_game.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/main_module.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/video/remote_input.h"
#include "runtime/boot_globals.h"
#include "runtime/dol.h"
#include "tools/synthetic_image.h"
#include "tools/synthetic_play.h"

namespace {
namespace fs = std::filesystem;

// The end of the game image's data (above its last global).
constexpr uint32_t kImageEnd = 0x80400000u;

void be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// What start-up, the main loop and the front end's first screens read from the image.
SyntheticImage game_data(SyntheticFiles& files) {
  SyntheticImage m;
  m.str(flow::kBootFileName, synthetic_boot_file_name());
  // The run modes the script does not use get names that no line of it begins with.
  for (uint32_t a :
       {flow::kRunModeName1, flow::kRunModeName2, flow::kRunModeName3, flow::kRunModeName4,
        flow::kRunModeName5, flow::kRunModeName6, flow::kRunModeName7, flow::kRunModeName8,
        flow::kRunModeName9, flow::kRunModeName10, flow::kRunModeName11, flow::kRunModeName12,
        flow::kRunModeName13, flow::kRunModeName14, flow::kRunModeName15})
    m.str(a, "~x");
  m.str(flow::kFrontEndModeName, "frontend");
  m.str(flow::kGameModeName, "game");
  m.f64(flow::kFrameTimeLimit, 0.1);
  // The flow set-up fill's case table: one case word per level, each inside the routine.
  for (uint32_t level = 0; level < 10; ++level)
    m.u32(flow::kFlowLevelCases + 4 * level, flow::flow_setup_table_fill + 0x40);
  // The remote channel of each player slot.
  for (uint32_t p = 0; p < 4; ++p) m.u32(video::kRemoteChannelTable + 4 * p, p);
  // Every console language reads as language index 0 (each word names the index-0 block), and
  // the language-dependent item definitions hold the names the front end checks.
  for (uint32_t code = 0; code < frontend::kLanguageCodes; ++code)
    m.u32(frontend::kLanguageIndexCases + 4 * code, 0x80050ED4);
  for (uint32_t k = 0; k < frontend::kLanguageItemCount; ++k) {
    const uint32_t name = frontend::kLanguageItemNames + frontend::kLanguageItemNamesStride * k;
    m.str(name, "item" + std::to_string(k));
    m.u32(frontend::kLanguageItemDefs + frontend::kLanguageItemDefStride * k +
              frontend::menu_item_def::kName,
          name);
  }
  // The front end starts on screen 0 without waiting for the loader thread: the screens below
  // post none of the texture requests the loader waits for.
  m.u8(flow::kFrontendResumeFlag, 1);
  synthetic_play_data(m, files);
  // The front end's screens have no items: each item list is a lone end record (a kind word
  // of 0), placed past the rest of the data.
  const uint32_t empty_list = (m.end() + 15) & ~15u;
  m.u32(empty_list, 0);
  for (uint32_t n = 0; n < frontend::kMenuScreenCount; ++n)
    m.u32(frontend::kMenuItemDefLists + 4 * n, empty_list);
  (void)files;
  return m;
}
}  // namespace

std::string synthetic_boot_file_name() { return "boot.txt"; }
std::string synthetic_boot_script() { return "frontend\n"; }

std::vector<uint8_t> synthetic_dol(std::vector<SyntheticRange>* ranges, uint32_t* entry,
                                   SyntheticFiles* files_out) {
  // The entry stand-in takes the entry over: the text section only has to hold it.
  const uint32_t text_addr = boot::kLowMemEnd;
  const std::vector<uint8_t> text(0x100, 0);
  std::vector<uint8_t> f(kDolHeaderSize, 0);
  auto add = [&](int index, uint32_t addr, const std::vector<uint8_t>& bytes) {
    be32(f, 0x00 + 4 * size_t(index), uint32_t(f.size()));
    be32(f, 0x48 + 4 * size_t(index), addr);
    be32(f, 0x90 + 4 * size_t(index), uint32_t(bytes.size()));
    f.insert(f.end(), bytes.begin(), bytes.end());
    if (ranges) ranges->push_back({addr, uint32_t(bytes.size()), index < 7});
  };
  add(0, text_addr, text);
  int index = 7;
  SyntheticFiles files;
  for (auto& [addr, bytes] : game_data(files).sections(11)) add(index++, addr, bytes);
  // The BSS runs from the text to the image's end, over the game's globals and records, so
  // that the arenas start above everything the game keeps at fixed addresses.
  const uint32_t bss = text_addr + uint32_t(text.size());
  be32(f, 0xD8, bss);
  be32(f, 0xDC, kImageEnd - bss);
  if (ranges) ranges->push_back({bss, kImageEnd - bss, false, true});
  be32(f, 0xE0, text_addr);
  if (entry) *entry = text_addr;
  if (files_out) *files_out = std::move(files);
  return f;
}

std::vector<uint8_t> synthetic_tmd() {
  // Title 00010000-52444D58 ("RDMX"), group "01", system version 00000001-00000024.
  std::vector<uint8_t> t(0x1E4, 0);
  be32(t, 0, 0x00010001);
  be32(t, 0x184, 0x00000001);
  be32(t, 0x188, 0x00000024);
  be32(t, 0x18C, 0x00010000);
  be32(t, 0x190, 0x52444D58);
  t[0x198] = '0';
  t[0x199] = '1';
  return t;
}

std::optional<std::string> synthetic_game_write(const std::string& folder, SyntheticGame* out) {
  SyntheticGame g;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create " + folder + ": " + ec.message();
  auto write = [&](const std::string& rel, const void* p, size_t n) -> std::optional<std::string> {
    const std::string path = folder + "/" + rel;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "cannot write " + path;
    const bool ok = std::fwrite(p, 1, n, f) == n;
    if (std::fclose(f) != 0 || !ok) return "cannot write " + path;
    g.files.push_back(rel);
    return std::nullopt;
  };
  const std::vector<uint8_t> tmd = synthetic_tmd();
  SyntheticFiles files;
  const std::vector<uint8_t> dol = synthetic_dol(&g.ranges, &g.entry, &files);
  const std::string script = synthetic_boot_script();
  if (auto e = write("tmd.bin", tmd.data(), tmd.size())) return e;
  if (auto e = write("main.dol", dol.data(), dol.size())) return e;
  if (auto e = write(synthetic_boot_file_name(), script.data(), script.size())) return e;
  for (const auto& [rel, bytes] : files) {
    fs::create_directories(fs::path(folder) / fs::path(rel).parent_path(), ec);
    if (auto e = write(rel, bytes.data(), bytes.size())) return e;
  }
  if (out) *out = g;
  return std::nullopt;
}

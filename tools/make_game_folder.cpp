// make_game_folder FOLDER: writes a synthetic game folder (WAD layout) that dunmarrow runs on,
// and lists its files and main.dol's sections.
#include <cstdio>

#include "tools/synthetic_game.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_game_folder FOLDER\n", stderr);
    return 1;
  }
  SyntheticGame g;
  if (auto err = synthetic_game_write(argv[1], &g)) {
    std::fprintf(stderr, "make_game_folder: %s\n", err->c_str());
    return 1;
  }
  for (const std::string& f : g.files) std::printf("%s/%s\n", argv[1], f.c_str());
  for (const SyntheticRange& r : g.ranges)
    std::printf("  main.dol %s %08X-%08X (%u bytes)\n",
                r.bss    ? "BSS "
                : r.text ? "text"
                         : "data",
                r.addr, r.addr + r.size, r.size);
  std::printf("  entry point %08X\n", g.entry);
  return 0;
}

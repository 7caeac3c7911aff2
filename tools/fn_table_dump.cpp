// Prints the function table: one "ADDRESS SIZE NAME FILE" line per translated function or
// stand-in, FILE being the source file that registers it.
//   fn_table_dump            the whole table
//   fn_table_dump ADDRESS    where a guest address stands: the function that holds it, or the
//                            module file a new function at it goes in, with its neighbours
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/table.h"
#include "tools/fn_locate.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")))) {
    std::fprintf(stderr, "usage: fn_table_dump [ADDRESS]   (ADDRESS in hex, 0x optional)\n");
    return argc > 2 ? 2 : 0;
  }
  fn_table_init();
  if (argc == 2) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(argv[1], &end, 16);
    if (!*argv[1] || *end || v > 0xFFFFFFFFul) {
      std::fprintf(stderr, "fn_table_dump: '%s' is not a guest address in hex\n", argv[1]);
      return 2;
    }
    std::fputs(fn_locate(FN_TABLE, uint32_t(v), 3).c_str(), stdout);
    return 0;
  }
  for (const FnEntry& e : FN_TABLE) std::printf("%08X %u %s %s\n", e.addr, e.size, e.name, e.file);
  return 0;
}

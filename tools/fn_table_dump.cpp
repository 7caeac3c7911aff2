// Prints the function table: one "ADDRESS SIZE NAME FILE" line per translated function or
// stand-in, FILE being the source file that registers it.
#include <cstdio>

#include "runtime/table.h"

int main() {
  for (const FnEntry& e : FN_TABLE) std::printf("%08X %u %s %s\n", e.addr, e.size, e.name, e.file);
  return 0;
}

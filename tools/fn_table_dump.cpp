// Prints the function table: one "ADDRESS SIZE NAME" line per translated function or stand-in.
#include <cstdio>

#include "runtime/table.h"

int main() {
  for (const FnEntry& e : FN_TABLE) std::printf("%08X %u %s\n", e.addr, e.size, e.name);
  return 0;
}

/*
 * Turns a guest address into a text report by binary search in the function table. The search
 * yields the entries on either side of the address, and these two pointers choose the verdict; the
 * same position then sets the window of table lines printed after it. The table must be sorted by
 * address, since both the search and the neighbour lines rely on that order.
 */
#include "tools/fn_locate.h"

#include <algorithm>
#include <cstdio>

namespace {
std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

std::string entry_line(const FnEntry& e, bool marked) {
  // The buffer takes just the bounded fields, at most 22 characters; name and file are appended as
  // strings, so long ones are not cut.
  char b[64];
  std::snprintf(b, sizeof b, "%c %08X %u ", marked ? '>' : ' ', e.addr, e.size);
  return b + std::string(e.name) + " " + e.file + "\n";
}

// The sum is 64-bit so that a function reaching the top of the address space does not wrap to 0.
uint64_t end_of(const FnEntry& e) { return uint64_t(e.addr) + e.size; }
}  // namespace

std::string fn_locate(const std::vector<FnEntry>& table, uint32_t addr, int neighbours) {
  // The first entry that starts above addr; the one before it (if any) starts at or below.
  const auto above = std::upper_bound(table.begin(), table.end(), addr,
                                      [](uint32_t a, const FnEntry& e) { return a < e.addr; });
  const FnEntry* below = above == table.begin() ? nullptr : &*(above - 1);
  const FnEntry* next = above == table.end() ? nullptr : &*above;
  std::string out = hex(addr) + " ";
  // The end is exclusive: with an entry at 0x80003000 of 0x20 bytes, 0x8000301F lies in it and
  // 0x80003020 falls in the gap after it.
  if (below && addr < end_of(*below)) {
    out += addr == below->addr ? "is" : "lies in";
    out += " " + std::string(below->name) + " (" + hex(below->addr) + ", " +
           std::to_string(below->size) + " bytes), registered in " + below->file + "\n";
  } else if (!below && !next) {
    out += "is not translated, and the table is empty\n";
  } else if (!below) {
    out += "is not translated: it lies below every function; the first is " +
           std::string(next->name) + " (" + hex(next->addr) + ") in " + next->file +
           ". A function there goes at the start of the module file it belongs to.\n";
  } else if (!next) {
    out += "is not translated: it lies above every function; the last is " +
           std::string(below->name) + " (" + hex(below->addr) + ") in " + below->file +
           ". A function there goes at the end of the module file it belongs to.\n";
  } else if (std::string(below->file) == next->file) {
    out += "is not translated: it lies between " + std::string(below->name) + " (ends at " +
           hex(uint32_t(end_of(*below))) + ") and " + next->name + " (" + hex(next->addr) +
           "), both in " + below->file + ". A function there goes in that file, between them.\n";
  } else {
    out += "is not translated: it lies between " + std::string(below->name) + " (ends at " +
           hex(uint32_t(end_of(*below))) + "), the last function of " + below->file + ", and " +
           next->name + " (" + hex(next->addr) + "), the first of " + next->file +
           ". A function there goes at the end of the first file or the start of the second, "
           "whichever module it belongs to (a new module: a file of its own).\n";
  }
  const ptrdiff_t at = above - table.begin();  // index of the entry after addr
  // Above every function this is table.size(), so no line gets marked: with 10 entries and 3
  // neighbours, entries 7 to 9 are listed. An empty table gives last = -1 and no lines.
  const ptrdiff_t holder = (below && addr < end_of(*below)) ? at - 1 : at;
  const ptrdiff_t first = std::max<ptrdiff_t>(0, holder - neighbours);
  const ptrdiff_t last =
      std::min<ptrdiff_t>(ptrdiff_t(table.size()) - 1, holder + ptrdiff_t(neighbours));
  for (ptrdiff_t i = first; i <= last; ++i) out += entry_line(table[size_t(i)], i == holder);
  return out;
}

// Where a guest address stands in the function table: the function that holds it, or the two
// it falls between and the module file a new function at it goes in; with its neighbours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/table.h"

// A few lines of text for `addr` in the sorted table, ending in a newline: the verdict, then
// up to `neighbours` entries on each side ("ADDRESS SIZE NAME FILE", the one holding or
// following the address marked).
std::string fn_locate(const std::vector<FnEntry>& table, uint32_t addr, int neighbours = 3);

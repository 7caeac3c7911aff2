// The jump table of shard_neighbours_push as the game image holds it, for the tests and the
// benchmark that write it: the block of each kind, in kind order.
#pragma once
#include <cstdint>

#include "game/mesh/panel_shatter.h"
#include "runtime/memory.h"

namespace shatter_test {
inline constexpr uint32_t kNeighbourBlocks[16] = {
    0x80027260, 0x800272AC, 0x800272F8, 0x80027374, 0x800273E0, 0x8002743C, 0x800274C4, 0x80027508,
    0x8002754C, 0x80027580, 0x800275B4, 0x800275F8, 0x8002764C, 0x80027698, 0x800276DC, 0x8002775C};

inline void put_neighbour_table() {
  for (uint32_t k = 0; k < 16; ++k) W32(mesh::kShardNeighboursTable + 4 * k, kNeighbourBlocks[k]);
}
}  // namespace shatter_test

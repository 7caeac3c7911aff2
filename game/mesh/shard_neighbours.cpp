// The neighbour push of the shatter's break propagation (0x800271FC-0x800277EB): for a shard,
// the shards next to it in its own cell and, across the cell's edges, in the cells above, below,
// left and right (only those inside the grid). The game's jump table picks the block of the
// shard's kind; each block pushes its fixed list.
//
// The relation is not symmetric everywhere (kinds 2 and 3 push 8 and 9, which do not push them
// back; kind 12 pushes the right neighbour's 0, which pushes back 4 only).
#include <cstdint>

#include "game/mesh/panel_shatter.h"
#include "game/system/lists.h"
#include "runtime/guest.h"

using namespace mesh;

namespace {
enum Side : uint8_t { kSame, kUp, kDown, kLeft, kRight };
struct Entry {
  Side side;
  uint8_t kind;
};
struct Block {
  uint8_t count;
  Entry entries[6];
};
// The lists of the sixteen blocks, in their address order.
constexpr Block kBlocks[kShardKinds] = {
    {3, {{kSame, 1}, {kSame, 5}, {kLeft, 4}}},
    {3, {{kSame, 0}, {kSame, 6}, {kUp, 5}}},
    {6, {{kSame, 3}, {kSame, 6}, {kSame, 7}, {kSame, 8}, {kSame, 9}, {kUp, 14}}},
    {5, {{kSame, 2}, {kSame, 4}, {kSame, 8}, {kSame, 9}, {kUp, 15}}},
    {4, {{kSame, 3}, {kSame, 9}, {kSame, 10}, {kRight, 0}}},
    {5, {{kSame, 0}, {kSame, 6}, {kSame, 13}, {kLeft, 15}, {kDown, 1}}},
    {4, {{kSame, 1}, {kSame, 2}, {kSame, 5}, {kSame, 13}}},
    {4, {{kSame, 2}, {kSame, 8}, {kSame, 11}, {kSame, 13}}},
    {3, {{kSame, 7}, {kSame, 9}, {kSame, 11}}},
    {3, {{kSame, 4}, {kSame, 8}, {kSame, 11}}},
    {4, {{kSame, 4}, {kSame, 9}, {kSame, 11}, {kSame, 14}}},
    {5, {{kSame, 7}, {kSame, 8}, {kSame, 9}, {kSame, 10}, {kSame, 14}}},
    {3, {{kSame, 10}, {kSame, 14}, {kRight, 0}}},
    {4, {{kSame, 5}, {kSame, 6}, {kSame, 7}, {kSame, 14}}},
    {6, {{kSame, 10}, {kSame, 11}, {kSame, 12}, {kSame, 13}, {kSame, 15}, {kDown, 2}}},
    {4, {{kSame, 12}, {kSame, 14}, {kRight, 5}, {kDown, 3}}},
};

// The guest's signed word division; a zero divisor (never given by the shatter, whose grids have
// a column at least) gives 0 here instead of trapping the host.
inline int32_t divw(int32_t a, int32_t b) {
  return b == 0 || (b == -1 && a == INT32_MIN) ? 0 : a / b;
}
}  // namespace

GUEST_FN(800271FC, 1520, mesh::shard_neighbours_push) {
  const uint32_t list = c->r[3];
  const int32_t code = int32_t(c->r[4]), cols = int32_t(c->r[5]), rows = int32_t(c->r[6]);
  const float key = float(c->f[1][0]);
  const uint32_t kind = uint32_t(code) & (kShardKinds - 1);
  const int32_t cell = code >> 4;
  const int32_t row = divw(cell, cols), col = cell - row * cols;
  const uint32_t word = R32(kShardNeighboursTable + 4 * kind);
  uint32_t block;
  switch (word) {
    case 0x80027260:
      block = 0;
      break;
    case 0x800272AC:
      block = 1;
      break;
    case 0x800272F8:
      block = 2;
      break;
    case 0x80027374:
      block = 3;
      break;
    case 0x800273E0:
      block = 4;
      break;
    case 0x8002743C:
      block = 5;
      break;
    case 0x800274C4:
      block = 6;
      break;
    case 0x80027508:
      block = 7;
      break;
    case 0x8002754C:
      block = 8;
      break;
    case 0x80027580:
      block = 9;
      break;
    case 0x800275B4:
      block = 10;
      break;
    case 0x800275F8:
      block = 11;
      break;
    case 0x8002764C:
      block = 12;
      break;
    case 0x80027698:
      block = 13;
      break;
    case 0x800276DC:
      block = 14;
      break;
    case 0x8002775C:
      block = 15;
      break;
    default:
      tail_call(c, word);
      return;
  }
  for (uint32_t i = 0; i < kBlocks[block].count; ++i) {
    const Entry& e = kBlocks[block].entries[i];
    int32_t target = cell;
    switch (e.side) {
      case kSame:
        break;
      case kUp:
        if (row <= 0) continue;
        target = cell - cols;
        break;
      case kDown:
        if (row >= rows - 1) continue;
        target = cell + cols;
        break;
      case kLeft:
        if (col <= 0) continue;
        target = cell - 1;
        break;
      case kRight:
        if (col >= cols - 1) continue;
        target = cell + 1;
        break;
    }
    sys::list_insert(c, list, uint32_t(target) * kShardKinds + e.kind, key);
  }
}

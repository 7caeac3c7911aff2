// Lists: priority lists of value words ordered by a float key (binary heaps), used by the game
// to hand out entries best-first. Records and arrays come from the game's allocator.
#include "game/system/lists.h"

#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {

namespace ls = sys::list;

uint32_t alloc(Ctx* c, uint32_t size) { return sys::mem_alloc(c, size, ls::kHeapCategory); }
void free_block(Ctx* c, uint32_t block) { sys::mem_free(c, block, ls::kHeapCategory); }

}  // namespace

// r3 = capacity, r4 = order byte, r5 = growable byte: r3 = a new empty list, 0 for a capacity
// of 0 or when memory runs out (what was allocated is given back).
GUEST_FN(8008FFC0, 232, sys::list_create) {
  uint32_t capacity = c->r[3];
  uint8_t order = uint8_t(c->r[4]), growable = uint8_t(c->r[5]);
  if (capacity == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t list = alloc(c, ls::kSize);
  if (list == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t values = alloc(c, capacity * 4);
  uint32_t keys = values != 0 ? alloc(c, capacity * 4) : 0;
  if (keys == 0) {
    if (values != 0) free_block(c, values);
    free_block(c, list);
    c->r[3] = 0;
    return;
  }
  W32(list + ls::kValues, values);
  W32(list + ls::kKeys, keys);
  W32(list + ls::kCount, 0);
  W32(list + ls::kCapacity, capacity);
  W8(list + ls::kSmallestFirst, order);
  W8(list + ls::kGrowable, growable);
  c->r[3] = list;
}

// r3 = list: frees the key array, the value array and the record; 0 is left alone.
GUEST_FN(800900A8, 84, sys::list_destroy) {
  uint32_t list = c->r[3];
  if (list == 0) return;
  free_block(c, R32(list + ls::kKeys));
  free_block(c, R32(list + ls::kValues));
  free_block(c, list);
}

// r3 = list: empties it; r3 = 1, or 0 for a null list.
GUEST_FN(800900FC, 32, sys::list_clear) {
  uint32_t list = c->r[3];
  if (list != 0) W32(list + ls::kCount, 0);
  c->r[3] = list != 0 ? 1 : 0;
}

// r3 = list, r4 = value, f1 = key: adds the pair and sifts it up toward the root while it is
// strictly better than its parent. r3 = 1 when stored; 0 for a null list, a full list that
// cannot grow, or a failed growth (the list is then unchanged).
GUEST_FN(8009011C, 368, sys::list_insert) {
  c->r[3] = sys::list_detail::insert(c, c->r[3], c->r[4], float(c->f[1][0]));
}

// list_insert's growth: both arrays doubled, the pairs copied over and the old arrays freed;
// false (the list unchanged) when an allocation fails.
bool sys::list_detail::grow(Ctx* c, uint32_t list, uint32_t count, uint32_t capacity) {
  uint32_t grown = capacity * 2;
  uint32_t values = alloc(c, grown * 4);
  uint32_t keys = values != 0 ? alloc(c, grown * 4) : 0;
  if (keys == 0) {
    if (values != 0) free_block(c, values);
    return false;
  }
  mem_copy(values, R32(list + ls::kValues), count * 4);
  mem_copy(keys, R32(list + ls::kKeys), count * 4);
  free_block(c, R32(list + ls::kValues));
  free_block(c, R32(list + ls::kKeys));
  W32(list + ls::kValues, values);
  W32(list + ls::kKeys, keys);
  W32(list + ls::kCapacity, grown);
  return true;
}

// r3 = list, r4 = address for the value (or 0), r5 = address for the key (or 0): takes the
// root pair off the list, moves the last pair to the root and sifts it down. r3 = 1 when a pair
// was taken, 0 for a null or empty list (nothing is written then).
GUEST_FN(8009028C, 176, sys::list_walk) {
  c->r[3] = sys::list_detail::walk(c, c->r[3], c->r[4], c->r[5]);
}

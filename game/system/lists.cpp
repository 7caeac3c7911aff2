// Lists: priority lists of value words ordered by a float key (binary heaps), used by the game
// to hand out entries best-first. Records and arrays come from the game's allocator.
#include "game/system/lists.h"

#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {

namespace ls = sys::list;

uint32_t alloc(Ctx* c, uint32_t size) { return sys::mem_alloc(c, size, ls::kHeapCategory); }
void free_block(Ctx* c, uint32_t block) { sys::mem_free(c, block, ls::kHeapCategory); }

// True when key `a` belongs above key `b` (strictly better).
bool better(uint32_t list, float a, float b) {
  return R8(list + ls::kSmallestFirst) != 0 ? a < b : a > b;
}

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
  uint32_t list = c->r[3], value = c->r[4];
  float key = float(c->f[1][0]);
  if (list == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t count = R32(list + ls::kCount), capacity = R32(list + ls::kCapacity);
  if (count >= capacity) {
    if (R8(list + ls::kGrowable) == 0) {
      c->r[3] = 0;
      return;
    }
    uint32_t grown = capacity * 2;
    uint32_t values = alloc(c, grown * 4);
    uint32_t keys = values != 0 ? alloc(c, grown * 4) : 0;
    if (keys == 0) {
      if (values != 0) free_block(c, values);
      c->r[3] = 0;
      return;
    }
    mem_copy(values, R32(list + ls::kValues), count * 4);
    mem_copy(keys, R32(list + ls::kKeys), count * 4);
    free_block(c, R32(list + ls::kValues));
    free_block(c, R32(list + ls::kKeys));
    W32(list + ls::kValues, values);
    W32(list + ls::kKeys, keys);
    W32(list + ls::kCapacity, grown);
  }
  uint32_t values = R32(list + ls::kValues), keys = R32(list + ls::kKeys);
  uint32_t i = count;
  while (i > 0) {
    uint32_t parent = (i - 1) / 2;
    float pkey = RF32(keys + parent * 4);
    if (!better(list, key, pkey)) break;
    W32(values + i * 4, R32(values + parent * 4));
    WF32(keys + i * 4, pkey);
    i = parent;
    irq_check(c);
  }
  W32(values + i * 4, value);
  WF32(keys + i * 4, key);
  W32(list + ls::kCount, count + 1);
  c->r[3] = 1;
}

// r3 = list, r4 = address for the value (or 0), r5 = address for the key (or 0): takes the
// root pair off the list, moves the last pair to the root and sifts it down. r3 = 1 when a pair
// was taken, 0 for a null or empty list (nothing is written then).
GUEST_FN(8009028C, 176, sys::list_walk) {
  uint32_t list = c->r[3], out_value = c->r[4], out_key = c->r[5];
  if (list == 0 || R32(list + ls::kCount) == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t values = R32(list + ls::kValues), keys = R32(list + ls::kKeys);
  if (out_value != 0) W32(out_value, R32(values));
  if (out_key != 0) WF32(out_key, RF32(keys));
  uint32_t count = R32(list + ls::kCount) - 1;
  W32(list + ls::kCount, count);
  uint32_t value = R32(values + count * 4);
  float key = RF32(keys + count * 4);
  uint32_t i = 0;
  for (;;) {
    uint32_t child = 2 * i + 1;
    if (child >= count) break;
    if (child + 1 < count && better(list, RF32(keys + (child + 1) * 4), RF32(keys + child * 4)))
      ++child;
    float ckey = RF32(keys + child * 4);
    if (!better(list, ckey, key)) break;
    W32(values + i * 4, R32(values + child * 4));
    WF32(keys + i * 4, ckey);
    i = child;
    irq_check(c);
  }
  if (count > 0) {
    W32(values + i * 4, value);
    WF32(keys + i * 4, key);
  }
  c->r[3] = 1;
}

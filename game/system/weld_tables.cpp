// Weld tables: a vector is looked for by its key (made from the bits of its three values) and
// its three float values, and appended when it is new.
#include "game/system/weld_tables.h"

#include "game/system/memory.h"
#include "runtime/guest.h"

// r3 = entry count n (16 bits): r3 = a new empty weld table for n entries, 0 when any of its
// three allocations fails (the others are given back).
GUEST_FN(800AA0EC, 224, sys::resource_record_alloc) {
  namespace wt = sys::weld_table;
  uint32_t n = uint16_t(c->r[3]);
  uint32_t table = sys::mem_alloc(c, wt::kSize, wt::kHeapCategory);
  uint32_t keys = table != 0 ? sys::mem_alloc(c, n * 4, wt::kHeapCategory) : 0;
  uint32_t vecs = keys != 0 ? sys::mem_alloc(c, n * wt::kVectorSize, wt::kHeapCategory) : 0;
  if (vecs == 0) {
    if (keys != 0) sys::mem_free(c, keys, wt::kHeapCategory);
    if (table != 0) sys::mem_free(c, table, wt::kHeapCategory);
    c->r[3] = 0;
    return;
  }
  W32(table + wt::kKeys, keys);
  W32(table + wt::kVectors, vecs);
  W16(table + wt::kCount, 0);
  W16(table + wt::kCapacity, n);
  c->r[3] = table;
}

// r3 = weld table or 0: empties it.
GUEST_FN(800AA1CC, 20, sys::weld_table_clear) {
  if (c->r[3] != 0) W16(c->r[3] + sys::weld_table::kCount, 0);
}

// r3 = three f32, r4 = weld table: r3 = the index of the first entry with the same key and
// the same three values (float compares), or appends the vector and answers its index. The
// capacity is not consulted.
GUEST_FN(800AA1E0, 284, sys::weld_table_add) {
  namespace wt = sys::weld_table;
  uint32_t vec = c->r[3], table = c->r[4];
  uint32_t xb = R32(vec), yb = R32(vec + 4), zb = R32(vec + 8);
  uint32_t key = ((xb & 0x0FFE0000u) << 4) | ((yb & 0x0FFE0000u) >> 7) | ((zb >> 18) & 0x3FFu);
  float x = RF32(vec), y = RF32(vec + 4), z = RF32(vec + 8);
  uint32_t keys = R32(table + wt::kKeys), vecs = R32(table + wt::kVectors);
  uint32_t count = R16(table + wt::kCount);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v = vecs + wt::kVectorSize * i;
    if (R32(keys + 4 * i) == key && RF32(v) == x && RF32(v + 4) == y && RF32(v + 8) == z) {
      c->r[3] = i;
      return;
    }
    irq_check(c);
  }
  W32(keys + 4 * count, key);
  sys::memcpy_flush(c, vecs + wt::kVectorSize * count, vec, wt::kVectorSize);
  W16(table + wt::kCount, count + 1);
  c->r[3] = count;
}

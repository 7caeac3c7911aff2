// Name registries and the instance table.
//
// A name registry maps names to value words (texture handles, slot indices): a sorted array of
// entry addresses searched by binary search. An instance table holds the records the scene
// draws each frame: attach appends, detach frees the slot, the per-frame sort packs the live
// slots and the transform pass draws them in slot order.
#include "game/system/registry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/math/node_tree.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {

namespace nr = sys::name_registry;
namespace nre = sys::name_registry_entry;
namespace inst = sys::instance_table;

// strcmp of a stored name and a key over the first 127 characters, the part of a name that an
// entry keeps (bytes compared unsigned): a longer key finds the entry it made.
int name_compare(uint32_t stored, uint32_t key) {
  for (uint32_t i = 0; i < nre::kNameMax; ++i) {
    uint8_t x = R8(stored + i), y = R8(key + i);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

uint32_t entry_at(uint32_t reg, uint32_t i) { return R32(R32(reg + nr::kEntries) + 4 * i); }

// First index whose name is not below `key` (with `after_equal`: not below or equal).
uint32_t registry_bound(Ctx* c, uint32_t reg, uint32_t key, bool after_equal) {
  uint32_t lo = 0, hi = R32(reg + nr::kCount);
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int cmp = name_compare(entry_at(reg, mid) + nre::kName, key);
    if (cmp < 0 || (after_equal && cmp == 0))
      lo = mid + 1;
    else
      hi = mid;
    irq_check(c);
  }
  return lo;
}

// Index of the first entry named `key`, or -1.
int32_t registry_index(Ctx* c, uint32_t reg, uint32_t key) {
  uint32_t i = registry_bound(c, reg, key, false);
  if (i < R32(reg + nr::kCount) && name_compare(entry_at(reg, i) + nre::kName, key) == 0)
    return int32_t(i);
  return -1;
}

float slot_key(uint32_t table, bool attached) {
  bool kind = R8(table + inst::kKind) != 0;
  if (attached) return RF32(kind ? sys::kInstKeyAttachedKind : sys::kInstKeyAttached);
  return RF32(kind ? sys::kInstKeyFreedKind : sys::kInstKeyFreed);
}

void free_slot(uint32_t table, uint32_t n) {
  W32(table + inst::kRecords + 4 * n, 0);
  WF32(table + inst::kKeys + 4 * n, slot_key(table, false));
}

uint32_t used_slots(uint32_t table) {
  return std::min<uint32_t>(R16(table + inst::kCount), inst::kSlots);
}

}  // namespace

// r3 = capacity, r4 = the owner (not kept): r3 = a new empty registry, 0 when an allocation
// fails. A capacity of 0 is taken as 1 so that the array can double.
GUEST_FN(80020BC4, 204, sys::name_registry_create) {
  uint32_t capacity = std::max<uint32_t>(c->r[3], 1);
  uint32_t reg = sys::mem_alloc(c, nr::kSize, nr::kHeapCategory);
  if (reg == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t entries = sys::mem_alloc(c, capacity * 4, nr::kHeapCategory);
  if (entries == 0) {
    sys::mem_free(c, reg, nr::kHeapCategory);
    c->r[3] = 0;
    return;
  }
  W32(reg + nr::kEntries, entries);
  W32(reg + nr::kCount, 0);
  W32(reg + nr::kCapacity, capacity);
  c->r[3] = reg;
}

// r3 = registry (0 is left alone): frees every entry, the array and the header.
GUEST_FN(80020C90, 152, sys::name_registry_destroy) {
  uint32_t reg = c->r[3];
  if (reg == 0) return;
  uint32_t count = R32(reg + nr::kCount);
  for (uint32_t i = 0; i < count; ++i) {
    sys::mem_free(c, entry_at(reg, i), nr::kHeapCategory);
    irq_check(c);
  }
  sys::mem_free(c, R32(reg + nr::kEntries), nr::kHeapCategory);
  sys::mem_free(c, reg, nr::kHeapCategory);
}

// r3 = registry, r4 = name, r5 = value: enters a copy of the name (cut at 127 characters) with
// the value, after any entries of the same name. r3 = 1, or 0 for a null registry or when an
// allocation fails (nothing is entered then).
GUEST_FN(80020D28, 592, sys::name_registry_add) {
  uint32_t reg = c->r[3], key = c->r[4], value = c->r[5];
  if (reg == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t count = R32(reg + nr::kCount), capacity = R32(reg + nr::kCapacity);
  if (count >= capacity) {
    uint32_t grown = std::max<uint32_t>(capacity * 2, 1);
    uint32_t entries = sys::mem_alloc(c, grown * 4, nr::kHeapCategory);
    if (entries == 0) {
      c->r[3] = 0;
      return;
    }
    mem_copy(entries, R32(reg + nr::kEntries), count * 4);
    sys::mem_free(c, R32(reg + nr::kEntries), nr::kHeapCategory);
    W32(reg + nr::kEntries, entries);
    W32(reg + nr::kCapacity, grown);
  }
  uint32_t entry = sys::mem_alloc(c, nre::kSize, nr::kHeapCategory);
  if (entry == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t len = 0;
  while (len < nre::kNameMax && R8(key + len) != 0) ++len;
  mem_copy(entry + nre::kName, key, len);
  W8(entry + nre::kName + len, 0);
  W32(entry + nre::kValue, value);
  uint32_t at = registry_bound(c, reg, entry + nre::kName, true);
  uint32_t entries = R32(reg + nr::kEntries);
  mem_copy(entries + 4 * (at + 1), entries + 4 * at, (count - at) * 4);
  W32(entries + 4 * at, entry);
  W32(reg + nr::kCount, count + 1);
  c->r[3] = 1;
}

// r3 = registry, r4 = name (compared over its first 127 characters, as in find): removes the
// first entry of that name, closing the gap, and frees it. r3 = 1 when one was removed, else 0.
GUEST_FN(80020F78, 380, sys::name_registry_remove) {
  uint32_t reg = c->r[3], key = c->r[4];
  int32_t i = reg != 0 ? registry_index(c, reg, key) : -1;
  if (i < 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t count = R32(reg + nr::kCount), entries = R32(reg + nr::kEntries);
  sys::mem_free(c, R32(entries + 4 * uint32_t(i)), nr::kHeapCategory);
  mem_copy(entries + 4 * uint32_t(i), entries + 4 * uint32_t(i + 1), (count - uint32_t(i) - 1) * 4);
  W32(reg + nr::kCount, count - 1);
  c->r[3] = 1;
}

// r3 = registry, r4 = name, r5 = address of a word: on a hit stores the value of the first
// entry of that name there and returns 1; else 0 (the word is untouched). A name is compared
// over its first 127 characters, what add keeps of it, so a long name finds its own entry.
GUEST_FN(800210F4, 260, sys::name_registry_find) {
  uint32_t reg = c->r[3], key = c->r[4], out = c->r[5];
  int32_t i = reg != 0 ? registry_index(c, reg, key) : -1;
  if (i >= 0) W32(out, R32(entry_at(reg, uint32_t(i)) + nre::kValue));
  c->r[3] = i >= 0 ? 1 : 0;
}

// r3 = kind byte: r3 = a new cleared instance table, 0 when the allocation fails.
GUEST_FN(800211F8, 148, sys::instance_table_create) {
  uint8_t kind = uint8_t(c->r[3]);
  uint32_t table = sys::mem_alloc(c, inst::kSize, inst::kHeapCategory);
  if (table != 0) {
    mem_fill(table, 0, inst::kSize);
    W8(table + inst::kKind, kind);
    W8(table + inst::kErrors, 0);
  }
  c->r[3] = table;
}

// r3 = table, r4 = record: registers the record in the next slot. r3 = 1, or 0 for a null or
// full table or a record that is registered already (nothing changes then).
GUEST_FN(8002128C, 208, sys::instance_attach) {
  uint32_t table = c->r[3], rec = c->r[4];
  if (table == 0 || R16(table + inst::kCount) >= inst::kSlots ||
      R32(rec + inst::kRecordTable) != 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t n = R16(table + inst::kCount);
  WF32(table + inst::kKeys + 4 * n, slot_key(table, true));
  W32(table + inst::kRecords + 4 * n, rec);
  W32(rec + inst::kRecordTable, table);
  W32(rec + inst::kRecordSlot, n);
  W16(table + inst::kCount, n + 1);
  c->r[3] = 1;
}

// r3 = record: unregisters it from its table. r3 = 0 for a null or unregistered record, else 1.
// The slot named by the record is freed when it holds the record; otherwise the first slot
// that does. When none does, the slot named is freed unless its record claims it, and the
// table's error count goes up. A slot number outside the table frees nothing.
GUEST_FN(8002135C, 400, sys::instance_detach) {
  uint32_t rec = c->r[3];
  if (rec == 0 || R32(rec + inst::kRecordTable) == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t table = R32(rec + inst::kRecordTable);
  uint32_t n = R32(rec + inst::kRecordSlot);
  W32(rec + inst::kRecordTable, 0);
  W32(rec + inst::kRecordSlot, 0xFFFFFFFFu);
  bool in_range = n < inst::kSlots;
  if (in_range && R32(table + inst::kRecords + 4 * n) == rec) {
    free_slot(table, n);
  } else {
    uint32_t count = used_slots(table);
    uint32_t found = inst::kSlots;
    for (uint32_t i = 0; i < count && found == inst::kSlots; ++i) {
      if (R32(table + inst::kRecords + 4 * i) == rec) found = i;
      irq_check(c);
    }
    if (found != inst::kSlots) {
      free_slot(table, found);
    } else {
      if (in_range) {
        uint32_t other = R32(table + inst::kRecords + 4 * n);
        if (other == 0 || R32(other + inst::kRecordSlot) != n) free_slot(table, n);
      }
      W8(table + inst::kErrors, R8(table + inst::kErrors) + 1);
    }
  }
  c->r[3] = 1;
}

// r3 = table: the per-frame sort. The live slots are ordered by their keys (stable, so records
// of equal keys keep their order) and packed to the front, each record learns its new slot,
// the slots behind them are freed and the used-slot count becomes the number of live records.
GUEST_FN(800218D0, 160, sys::instance_table_release) {
  uint32_t table = c->r[3];
  if (table == 0) return;
  uint32_t count = used_slots(table);
  struct Live {
    float key;
    uint32_t rec;
  };
  std::vector<Live> live;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t rec = R32(table + inst::kRecords + 4 * i);
    if (rec != 0) live.push_back({RF32(table + inst::kKeys + 4 * i), rec});
  }
  // NaN keys sort last, so the order stays a strict weak one.
  std::stable_sort(live.begin(), live.end(), [](const Live& a, const Live& b) {
    if (std::isnan(a.key) != std::isnan(b.key)) return std::isnan(b.key);
    return a.key < b.key;
  });
  for (uint32_t i = 0; i < live.size(); ++i) {
    WF32(table + inst::kKeys + 4 * i, live[i].key);
    W32(table + inst::kRecords + 4 * i, live[i].rec);
    W32(live[i].rec + inst::kRecordSlot, i);
  }
  for (uint32_t i = uint32_t(live.size()); i < count; ++i) free_slot(table, i);
  W16(table + inst::kCount, uint32_t(live.size()));
}

// r3 = table: runs the node transform step on every registered record, in slot order.
GUEST_FN(80021970, 120, sys::instance_table_transform) {
  uint32_t table = c->r[3];
  if (table == 0) return;
  for (uint32_t i = 0; i < used_slots(table); ++i) {
    uint32_t rec = R32(table + inst::kRecords + 4 * i);
    if (rec != 0) math::node_transform_apply(c, rec);
    irq_check(c);
  }
}

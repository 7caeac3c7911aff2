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

#include "runtime/guest.h"

namespace {

constexpr uint32_t kMemAlloc = 0x80049AD0u, kMemFree = 0x80049B68u;

uint32_t mem_alloc(Ctx* c, uint32_t size, uint32_t category) {
  return call<uint32_t>(c, kMemAlloc, size, category);
}
void mem_free(Ctx* c, uint32_t block, uint32_t category) { call(c, kMemFree, block, category); }

// strcmp over two guest strings (bytes compared unsigned).
int guest_strcmp(uint32_t a, uint32_t b) {
  for (;; ++a, ++b) {
    uint8_t x = R8(a), y = R8(b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

uint32_t entry_at(uint32_t reg, uint32_t i) { return R32(R32(reg + kRegistryEntries) + 4 * i); }

// First index whose name is not below `key` (with `after_equal`: not below or equal).
uint32_t registry_bound(Ctx* c, uint32_t reg, uint32_t key, bool after_equal) {
  uint32_t lo = 0, hi = R32(reg + kRegistryCount);
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int cmp = guest_strcmp(entry_at(reg, mid) + kRegistryEntryName, key);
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
  if (i < R32(reg + kRegistryCount) &&
      guest_strcmp(entry_at(reg, i) + kRegistryEntryName, key) == 0)
    return int32_t(i);
  return -1;
}

float slot_key(uint32_t table, bool attached) {
  bool kind = R8(table + kInstKind) != 0;
  if (attached) return RF32(kind ? kInstKeyAttachedKind : kInstKeyAttached);
  return RF32(kind ? kInstKeyFreedKind : kInstKeyFreed);
}

void free_slot(uint32_t table, uint32_t n) {
  W32(table + kInstRecords + 4 * n, 0);
  WF32(table + kInstKeys + 4 * n, slot_key(table, false));
}

uint32_t used_slots(uint32_t table) {
  return std::min<uint32_t>(R16(table + kInstCount), kInstSlots);
}

}  // namespace

// r3 = capacity, r4 = the owner (not kept): r3 = a new empty registry, 0 when an allocation
// fails. A capacity of 0 is taken as 1 so that the array can double.
GUEST_FN(80020BC4, 204, sys::name_registry_create) {
  uint32_t capacity = std::max<uint32_t>(c->r[3], 1);
  uint32_t reg = mem_alloc(c, kRegistrySize, kRegistryHeapCategory);
  if (reg == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t entries = mem_alloc(c, capacity * 4, kRegistryHeapCategory);
  if (entries == 0) {
    mem_free(c, reg, kRegistryHeapCategory);
    c->r[3] = 0;
    return;
  }
  W32(reg + kRegistryEntries, entries);
  W32(reg + kRegistryCount, 0);
  W32(reg + kRegistryCapacity, capacity);
  c->r[3] = reg;
}

// r3 = registry (0 is left alone): frees every entry, the array and the header.
GUEST_FN(80020C90, 152, sys::name_registry_destroy) {
  uint32_t reg = c->r[3];
  if (reg == 0) return;
  uint32_t count = R32(reg + kRegistryCount);
  for (uint32_t i = 0; i < count; ++i) {
    mem_free(c, entry_at(reg, i), kRegistryHeapCategory);
    irq_check(c);
  }
  mem_free(c, R32(reg + kRegistryEntries), kRegistryHeapCategory);
  mem_free(c, reg, kRegistryHeapCategory);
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
  uint32_t count = R32(reg + kRegistryCount), capacity = R32(reg + kRegistryCapacity);
  if (count >= capacity) {
    uint32_t grown = std::max<uint32_t>(capacity * 2, 1);
    uint32_t entries = mem_alloc(c, grown * 4, kRegistryHeapCategory);
    if (entries == 0) {
      c->r[3] = 0;
      return;
    }
    mem_copy(entries, R32(reg + kRegistryEntries), count * 4);
    mem_free(c, R32(reg + kRegistryEntries), kRegistryHeapCategory);
    W32(reg + kRegistryEntries, entries);
    W32(reg + kRegistryCapacity, grown);
  }
  uint32_t entry = mem_alloc(c, kRegistryEntrySize, kRegistryHeapCategory);
  if (entry == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t len = 0;
  while (len < kRegistryNameMax && R8(key + len) != 0) ++len;
  mem_copy(entry + kRegistryEntryName, key, len);
  W8(entry + kRegistryEntryName + len, 0);
  W32(entry + kRegistryEntryValue, value);
  uint32_t at = registry_bound(c, reg, entry + kRegistryEntryName, true);
  uint32_t entries = R32(reg + kRegistryEntries);
  mem_copy(entries + 4 * (at + 1), entries + 4 * at, (count - at) * 4);
  W32(entries + 4 * at, entry);
  W32(reg + kRegistryCount, count + 1);
  c->r[3] = 1;
}

// r3 = registry, r4 = name: removes the first entry of that name, closing the gap, and frees
// it. r3 = 1 when one was removed, else 0.
GUEST_FN(80020F78, 380, sys::name_registry_remove) {
  uint32_t reg = c->r[3], key = c->r[4];
  int32_t i = reg != 0 ? registry_index(c, reg, key) : -1;
  if (i < 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t count = R32(reg + kRegistryCount), entries = R32(reg + kRegistryEntries);
  mem_free(c, R32(entries + 4 * uint32_t(i)), kRegistryHeapCategory);
  mem_copy(entries + 4 * uint32_t(i), entries + 4 * uint32_t(i + 1), (count - uint32_t(i) - 1) * 4);
  W32(reg + kRegistryCount, count - 1);
  c->r[3] = 1;
}

// r3 = registry, r4 = name, r5 = address of a word: on a hit stores the value of the first
// entry of that name there and returns 1; else 0 (the word is untouched).
GUEST_FN(800210F4, 260, sys::name_registry_find) {
  uint32_t reg = c->r[3], key = c->r[4], out = c->r[5];
  int32_t i = reg != 0 ? registry_index(c, reg, key) : -1;
  if (i >= 0) W32(out, R32(entry_at(reg, uint32_t(i)) + kRegistryEntryValue));
  c->r[3] = i >= 0 ? 1 : 0;
}

// r3 = kind byte: r3 = a new cleared instance table, 0 when the allocation fails.
GUEST_FN(800211F8, 148, sys::instance_table_create) {
  uint8_t kind = uint8_t(c->r[3]);
  uint32_t table = mem_alloc(c, kInstTableSize, kInstHeapCategory);
  if (table != 0) {
    mem_fill(table, 0, kInstTableSize);
    W8(table + kInstKind, kind);
    W8(table + kInstErrors, 0);
  }
  c->r[3] = table;
}

// r3 = table, r4 = record: registers the record in the next slot. r3 = 1, or 0 for a null or
// full table or a record that is registered already (nothing changes then).
GUEST_FN(8002128C, 208, sys::instance_attach) {
  uint32_t table = c->r[3], rec = c->r[4];
  if (table == 0 || R16(table + kInstCount) >= kInstSlots || R32(rec + kRecordTable) != 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t n = R16(table + kInstCount);
  WF32(table + kInstKeys + 4 * n, slot_key(table, true));
  W32(table + kInstRecords + 4 * n, rec);
  W32(rec + kRecordTable, table);
  W32(rec + kRecordSlot, n);
  W16(table + kInstCount, n + 1);
  c->r[3] = 1;
}

// r3 = record: unregisters it from its table. r3 = 0 for a null or unregistered record, else 1.
// The slot named by the record is freed when it holds the record; otherwise the first slot
// that does. When none does, the slot named is freed unless its record claims it, and the
// table's error count goes up. A slot number outside the table frees nothing.
GUEST_FN(8002135C, 400, sys::instance_detach) {
  uint32_t rec = c->r[3];
  if (rec == 0 || R32(rec + kRecordTable) == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t table = R32(rec + kRecordTable);
  uint32_t n = R32(rec + kRecordSlot);
  W32(rec + kRecordTable, 0);
  W32(rec + kRecordSlot, 0xFFFFFFFFu);
  bool in_range = n < kInstSlots;
  if (in_range && R32(table + kInstRecords + 4 * n) == rec) {
    free_slot(table, n);
  } else {
    uint32_t count = used_slots(table);
    uint32_t found = kInstSlots;
    for (uint32_t i = 0; i < count && found == kInstSlots; ++i) {
      if (R32(table + kInstRecords + 4 * i) == rec) found = i;
      irq_check(c);
    }
    if (found != kInstSlots) {
      free_slot(table, found);
    } else {
      if (in_range) {
        uint32_t other = R32(table + kInstRecords + 4 * n);
        if (other == 0 || R32(other + kRecordSlot) != n) free_slot(table, n);
      }
      W8(table + kInstErrors, R8(table + kInstErrors) + 1);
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
    uint32_t rec = R32(table + kInstRecords + 4 * i);
    if (rec != 0) live.push_back({RF32(table + kInstKeys + 4 * i), rec});
  }
  // NaN keys sort last, so the order stays a strict weak one.
  std::stable_sort(live.begin(), live.end(), [](const Live& a, const Live& b) {
    if (std::isnan(a.key) != std::isnan(b.key)) return std::isnan(b.key);
    return a.key < b.key;
  });
  for (uint32_t i = 0; i < live.size(); ++i) {
    WF32(table + kInstKeys + 4 * i, live[i].key);
    W32(table + kInstRecords + 4 * i, live[i].rec);
    W32(live[i].rec + kRecordSlot, i);
  }
  for (uint32_t i = uint32_t(live.size()); i < count; ++i) free_slot(table, i);
  W16(table + kInstCount, uint32_t(live.size()));
}

// r3 = table: runs the node transform step on every registered record, in slot order.
GUEST_FN(80021970, 120, sys::instance_table_transform) {
  uint32_t table = c->r[3];
  if (table == 0) return;
  for (uint32_t i = 0; i < used_slots(table); ++i) {
    uint32_t rec = R32(table + kInstRecords + 4 * i);
    if (rec != 0) call(c, kNodeTransformApply, rec);
    irq_check(c);
  }
}

// Named resource slots: a registry of up to 1,000 names, each held in up to three variants
// whose files are a path prefix followed by the name, and the load groups that decide which
// variants are held while the session runs.
#include "game/pools/named_resources.h"

#include "game/flow/main_module_modes.h"
#include "game/pools/session_hooks.h"
#include "game/system/file_sets.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"

namespace {
namespace nb = pools::named_slots_block;
namespace nl = pools::named_slots_list;
namespace sl = pools::slot_list_record;
namespace probe = pools::named_slot_probe;
constexpr int32_t kCategory = int32_t(nb::kCategory);
constexpr uint32_t kVariantCount = 3;
// The longest path is 63 prefix characters, 62 name characters and the closing zero, 126 bytes, so
// build_path can't run past this buffer as long as both source sizes stay as they are.
constexpr uint32_t kPathSize = 128;  // a prefix of at most 63 characters and a name of 62
// The group count is a byte: a new group is opened only while it stays below this, so the
// current group never reads as "none".
constexpr uint32_t kGroupMax = 255;

uint32_t block() { return R32(pools::kNamedSlotsBlock); }
// Address of the record pointer of variant v for slot i. The variants lie one after another in
// blocks of 4,000 bytes: variant 1 of slot 5 is at 4 + 4000 + 20 = 4024 from the block. A 0 there
// means that the variant is not held.
uint32_t variant_word(uint32_t b, uint32_t v, uint32_t i) {
  return b + nb::kVariants + nb::kVariantStride * v + 4 * i;
}
uint32_t info_word(uint32_t b, uint32_t v, uint32_t i) {
  return b + nb::kInfos + nb::kVariantStride * v + 4 * i;
}
uint32_t name_at(uint32_t b, uint32_t i) { return b + nb::kNames + nb::kNameSize * i; }
uint32_t size_word(uint32_t b, uint32_t i) { return b + nb::kSizes + 4 * i; }
// The stored count is cut to the table size, so a loop up to this value stays inside the variant
// and name tables.
uint32_t slot_count(uint32_t b) {
  const uint32_t n = R32(b + nb::kCount);
  return n < nb::kSlotMax ? n : nb::kSlotMax;
}

// Writes the variant's prefix followed by the slot name into `path` (kPathSize bytes).
void build_path(uint32_t path, uint32_t v, uint32_t name) {
  uint32_t n = 0;
  const uint32_t prefix = sys::kPathPrefixes + sys::kPathPrefixSize * v;
  // Stops at the prefix's zero or one byte short of its field, so an unterminated prefix can't run
  // on into the next one.
  for (uint32_t k = 0; k + 1 < sys::kPathPrefixSize && R8(prefix + k) != 0; ++k)
    W8(path + n++, R8(prefix + k));
  // The test on n keeps the last byte of the buffer free for the zero written below.
  for (uint32_t k = 0; k + 1 < nb::kNameSize && R8(name + k) != 0 && n + 1 < kPathSize; ++k)
    W8(path + n++, R8(name + k));
  W8(path + n, 0);
}

// Loads variant v of slot i into a new record; an allocation or load failure leaves the
// pointer 0 so that the next step or fetch tries again.
void load_variant(Ctx* c, uint32_t b, uint32_t v, uint32_t i) {
  // The path lives in a guest stack frame because the loader takes a guest address, not a host
  // pointer.
  GuestFrame fr(c, kPathSize);
  const uint32_t path = fr.at(0);
  build_path(path, v, name_at(b, i));
  const uint32_t record = sys::mem_alloc(c, probe::kSize, kCategory);
  if (record == 0) {
    W32(variant_word(b, v, i), 0);
    return;
  }
  mem_fill(record, 0, probe::kSize);
  // Only the low byte of the answer counts. After a refusal the record is freed directly, without
  // the hook call that unload_variant makes for a loaded record.
  if (uint8_t(sys::build_resource_path(c, path, record, 3u)) != 1) {
    sys::mem_free(c, record, kCategory);
    W32(variant_word(b, v, i), 0);
    return;
  }
  W32(variant_word(b, v, i), record);
}

// Closes and frees a held variant, then clears its pointer. A pointer of 0 returns at once, so
// callers need not test first and a second call does nothing.
void unload_variant(Ctx* c, uint32_t b, uint32_t v, uint32_t i) {
  const uint32_t record = R32(variant_word(b, v, i));
  if (record == 0) return;
  // The hook still works on the record, so it has to run before the memory is given back.
  sys::object_call_hook(c, record);
  sys::mem_free(c, record, kCategory);
  W32(variant_word(b, v, i), 0);
}

// The pause between slots and items that lets other threads run: 10 microseconds.
void pause(Ctx* c) {
  // A quarter of the bus clock is the tick rate. With a bus of 162 MHz: 40,500,000 / 125,000 =
  // 324, times 10 / 8 = 405 ticks, which is 10 microseconds. The divisions are whole-number ones,
  // so their order matters.
  os::OSSleepTicks(c, int64_t(((R32(boot::kBusClockWord) / 4 / 125000) * 10) / 8));
}

// Probes variant v of slot i (mode 1) into `record`; true when the probe answered 1.
bool probe_variant(Ctx* c, uint32_t b, uint32_t v, uint32_t i, uint32_t path, uint32_t record) {
  // Path and record are scratch space shared by successive probes. Both are rebuilt here, so
  // nothing read after one probe can come from the variant before it.
  build_path(path, v, name_at(b, i));
  mem_fill(record, 0, probe::kSize);
  return uint8_t(sys::build_resource_path(c, path, record, 1u)) == 1;
}
}  // namespace

// Creates the block and its name registry: 1 when created, 0 when a block exists already, -1 when
// either allocation fails.
GUEST_FN(8000D720, 164, pools::named_slots_init) {
  if (block() != 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t b = sys::mem_alloc(c, nb::kSize, kCategory);
  // The pointer is published before the registry exists so that named_slots_release can find and
  // free a half-built block on the failure path. If the block itself is missing, that call returns
  // at once.
  W32(pools::kNamedSlotsBlock, b);
  if (b != 0) {
    mem_fill(b, 0, nb::kSize);
    const uint32_t registry = sys::name_registry_create(c, nb::kRegistryCapacity, 0u);
    W32(b + nb::kRegistry, registry);
    if (registry != 0) {
      c->r[3] = 1;
      return;
    }
  }
  pools::named_slots_release(c);
  c->r[3] = uint32_t(-1);
}

// Frees the records first, then the group table and the registry, and the block last, because the
// pointers to all the others are stored inside it. It also accepts a partly built block, as init
// needs.
GUEST_FN(8000D7C4, 412, pools::named_slots_release) {
  const uint32_t b = block();
  if (b == 0) return;
  // Walks the whole table instead of the registered count, so a record is freed whatever the count
  // says.
  for (uint32_t i = 0; i < nb::kSlotMax; ++i) {
    for (uint32_t v = 0; v < kVariantCount; ++v) {
      const uint32_t record = R32(variant_word(b, v, i));
      if (record == 0) continue;
      if (R32(record + sys::media_record::kOpen) != 0) sys::object_call_hook(c, record);
      sys::mem_free(c, record, kCategory);
      W32(variant_word(b, v, i), 0);
    }
    irq_check(c);
  }
  if (const uint32_t groups = R32(b + nb::kGroups); groups != 0) {
    sys::mem_free(c, groups, kCategory);
    W32(b + nb::kGroups, 0);
  }
  if (const uint32_t registry = R32(b + nb::kRegistry); registry != 0) {
    sys::name_registry_destroy(c, registry);
    W32(b + nb::kRegistry, 0);
  }
  sys::mem_free(c, b, kCategory);
  W32(pools::kNamedSlotsBlock, 0);
}

GUEST_FN(8000D960, 908, pools::named_resource_load_wait) {
  const uint32_t b = block();
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  // Picks the row of this step. With three groups, successive calls go from 255 to 0, 1 and 2; the
  // next call answers 255 and leaves the current group at 2.
  const uint32_t current = R8(b + nb::kCurrentGroup);
  const uint32_t count = R8(b + nb::kGroupCount);
  uint32_t group;
  if (current == nb::kNoGroup) {
    group = 0;
  } else if (current + 1 >= count) {
    c->r[3] = nb::kNoGroup;
    return;
  } else {
    group = current + 1;
  }
  // Stored before the loading starts, so a reader of the progress bytes sees the group being
  // worked on, not the one before it.
  W8(b + nb::kCurrentGroup, group);
  const uint32_t groups = R32(b + nb::kGroups);
  const uint32_t n = slot_count(b);
  for (uint32_t i = 0; i < n; ++i) {
    pause(c);
    // Without a table (no load yet) no group wants anything.
    const uint8_t f = (groups != 0 && group < count) ? R8(groups + nb::kSlotMax * group + i) : 0;
    // A step manages variants A and B alone. Variant C records come in through named_slot_get and
    // stay until named_slots_unload or the release.
    const uint8_t wants[2] = {nb::kWantA, nb::kWantB};
    for (uint32_t v = 0; v < 2; ++v) {
      // Only differences cause work: a variant wanted by two groups in a row stays loaded. An A or
      // B record fetched on demand is dropped here if the new group does not want it.
      const bool held = R32(variant_word(b, v, i)) != 0;
      if ((f & wants[v]) != 0 && !held)
        load_variant(c, b, v, i);
      else if ((f & wants[v]) == 0 && held)
        unload_variant(c, b, v, i);
    }
  }
  c->r[3] = 1;
}

GUEST_FN(8000DCEC, 772, pools::named_slot_get) {
  // Held as unsigned, so a negative slot number becomes a huge one and fails the range test below.
  const uint32_t i = c->r[3];
  const uint32_t b = block();
  if (b == 0 || i >= nb::kSlotMax) {
    c->r[3] = 0;
    return;
  }
  const uint32_t v = uint8_t(c->r[4]) != 0 ? 2 : (uint8_t(c->r[5]) != 0 ? 1 : 0);
  if (const uint32_t record = R32(variant_word(b, v, i)); record != 0) {
    c->r[3] = record;
    return;
  }
  // An empty name marks a slot that was not registered, and there is no file to try.
  if (R8(name_at(b, i)) == 0) {
    c->r[3] = 0;
    return;
  }
  // Loads in the caller's thread. The pointer is read again afterwards, since a failed load leaves
  // 0 there and that becomes the answer.
  load_variant(c, b, v, i);
  c->r[3] = R32(variant_word(b, v, i));
}

GUEST_FN(8000DFF0, 40, pools::named_slots_collect) { c->r[3] = 0; }

GUEST_FN(8000E018, 184, pools::named_resources_stage_job) {
  if (R8(pools::kNamedResourceLoadState) == 0) return;
  // Step back once so that the step re-applies the group in force.
  if (const uint32_t b = block(); b != 0) {
    // Steps from 2 back to 1 so that the step below chooses 2 again. From group 0 it goes back to
    // "none", which makes the step choose 0.
    const uint32_t current = R8(b + nb::kCurrentGroup);
    W8(b + nb::kCurrentGroup, current == 0 ? nb::kNoGroup : current - 1);
  }
  // The flag is 0 for the length of the step. Both job functions test it on entry, so a job that
  // starts meanwhile returns without touching the groups.
  W8(pools::kNamedResourceLoadState, 0);
  pools::named_resource_load_wait(c);
  W8(pools::kNamedResourceLoadState, 1);
}

GUEST_FN(8000E0D0, 348, pools::named_slots_unload) {
  const uint32_t b = block();
  if (b == 0) return;
  // Without a group table nothing says what the first group wants: everything stays loaded
  // (the session release frees it).
  const uint32_t groups = R32(b + nb::kGroups);
  if (groups == 0) return;
  const uint8_t wants[kVariantCount] = {nb::kWantA, nb::kWantB, nb::kWantC};
  for (uint32_t i = 0; i < nb::kSlotMax; ++i) {
    // Row 0 starts at the table's first byte, so the slot number alone is the offset.
    const uint8_t f = R8(groups + i);
    for (uint32_t v = 0; v < kVariantCount; ++v)
      if ((f & wants[v]) == 0) unload_variant(c, b, v, i);
    irq_check(c);
  }
}

GUEST_FN(8000E22C, 692, pools::named_slots_load) {
  const uint32_t list = c->r[3];
  const uint32_t b = block();
  if (b == 0 || list == 0) {
    c->r[3] = 0;
    return;
  }
  // A new list replaces the old table completely; no want bits carry over.
  if (const uint32_t old = R32(b + nb::kGroups); old != 0) {
    sys::mem_free(c, old, kCategory);
    W32(b + nb::kGroups, 0);
  }
  const uint32_t first = sys::mem_alloc(c, nb::kSlotMax, kCategory);
  if (first == 0) {
    pools::named_slots_release(c);
    c->r[3] = uint32_t(-1);
    return;
  }
  mem_fill(first, 0, nb::kSlotMax);
  W32(b + nb::kGroups, first);
  // While the table is built, the current group is the row that named_slots_mark writes to, so it
  // has to name a real row before the first item is read.
  W8(b + nb::kCurrentGroup, 0);
  W8(b + nb::kGroupCount, 1);
  const uint32_t items = R32(list + nl::kItems);
  const int32_t count = RS32(list + nl::kCount);
  for (int32_t j = 0; j < count; ++j) {
    const uint32_t item = items + nl::kItemSize * uint32_t(j);
    const int32_t kind = RS32(item + nl::kItemKind);
    const uint32_t ref = R32(item + nl::kItemRef);
    if (kind == nl::kKindSlots) {
      // The reference packs three things: 0xA0000007 is table entry 7 with bit 29 (variant B) and
      // bit 31 (also variant C) set.
      if (const uint32_t e = flow::table_entry_get(c, int32_t(ref & 0x0FFFFFFFu)); e != 0)
        pools::named_slots_mark(c, e, uint8_t((ref >> 29) & 1), uint8_t((ref >> 31) & 1));
    } else if (kind == nl::kKindGroup) {
      // Opening a group grows the table by one row: from two rows, 3,000 bytes are allocated and
      // 2,000 copied. If there is no memory or the limit is reached, the old table stays and later
      // marks go on into the row already open.
      const uint32_t groups = R8(b + nb::kGroupCount);
      const uint32_t table =
          groups < kGroupMax ? sys::mem_alloc(c, (groups + 1) * nb::kSlotMax, kCategory) : 0;
      if (table != 0) {
        mem_fill(table, 0, (groups + 1) * nb::kSlotMax);
        const uint32_t old = R32(b + nb::kGroups);
        sys::memcpy_flush(c, table, old, groups * nb::kSlotMax);
        sys::mem_free(c, old, kCategory);
        W32(b + nb::kGroups, table);
        // Count and current group move together, so the next marks land in the new, zeroed row.
        W8(b + nb::kGroupCount, groups + 1);
        W8(b + nb::kCurrentGroup, R8(b + nb::kCurrentGroup) + 1);
      }
    }
    pause(c);
  }
  // Building is over. With no current group, further marks write nothing, and the first load step
  // starts at group 0.
  W8(b + nb::kCurrentGroup, nb::kNoGroup);
  c->r[3] = 1;
}

GUEST_FN(8000E4E0, 1068, pools::named_slot_register) {
  const uint32_t name = c->r[3], size_out = c->r[4];
  const uint32_t b = block();
  if (b == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  GuestFrame fr(c, 8 + kPathSize + probe::kSize);
  const uint32_t found = fr.at(0), path = fr.at(8), record = fr.at(8 + kPathSize);
  W32(found, 0);
  uint32_t index;
  // A known name returns its old number with no new probe, so registering a resource twice costs
  // no slot.
  if (sys::name_registry_find(c, R32(b + nb::kRegistry), name, found) != 0 &&
      R32(found) < nb::kSlotMax) {
    index = R32(found);
  } else {
    index = R32(b + nb::kCount);
    if (index >= nb::kSlotMax) {
      c->r[3] = uint32_t(-1);
      return;
    }
    W32(b + nb::kCount, index + 1);
    sys::name_registry_add(c, R32(b + nb::kRegistry), name, index);
    // A longer name is kept cut to its first 62 characters.
    crt::string_copy_bounded(c, name_at(b, index), name, nb::kNameSize - 1);
    W8(name_at(b, index) + nb::kNameSize - 1, 0);
    W32(size_word(b, index), 0);
    // A record left in a slot that is now being given out would belong to another name, so it is
    // dropped before the slot is used.
    for (uint32_t v = 0; v < kVariantCount; ++v) unload_variant(c, b, v, index);
    if (probe_variant(c, b, 0, index, path, record)) {
      W32(size_word(b, index), R16(record + probe::kSizeWord));
      W32(info_word(b, 0, index), R32(record + probe::kInfo));
    } else {
      W32(info_word(b, 0, index), 0);
    }
    uint32_t info_b = 0;
    if (R8(pools::kNamedSlotsSkipB) != 1 && probe_variant(c, b, 1, index, path, record)) {
      // B's size stands in only when A gave none, and it counts double: a B size of 64 is stored
      // as 128.
      if (R32(size_word(b, index)) == 0)
        W32(size_word(b, index), 2u * R16(record + probe::kSizeWord));
      info_b = R32(record + probe::kInfo);
    }
    W32(info_word(b, 1, index), info_b);
    W32(info_word(b, 2, index),
        probe_variant(c, b, 2, index, path, record) ? R32(record + probe::kInfo) : 0);
  }
  // Runs for known and new names alike, so the caller gets the size from the stored word in both
  // cases.
  if (size_out != 0) W32(size_out, R32(size_word(b, index)));
  c->r[3] = index;
}

GUEST_FN(8000E90C, 360, pools::named_slots_mark) {
  const uint32_t record = c->r[3];
  const uint8_t want_b = uint8_t(c->r[4]), want_c = uint8_t(c->r[5]);
  const uint32_t b = block();
  if (b == 0 || record == 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t groups = R32(b + nb::kGroups);
  const uint32_t group = R8(b + nb::kCurrentGroup);
  // The list comes from a definition file: at most its fifteen entries are read, and an index
  // outside the slots (or a mark while no group is being built) writes nothing.
  if (groups != 0 && group < R8(b + nb::kGroupCount)) {
    const int32_t n = RS32(record + sl::kIndexCount);
    // B takes the place of A, while C is added to either: no B but C gives 1 | 4 = 5.
    const uint8_t bits =
        uint8_t((want_b != 0 ? nb::kWantB : nb::kWantA) | (want_c != 0 ? nb::kWantC : 0));
    for (int32_t k = 0; k < n && uint32_t(k) < sl::kMaxIndices; ++k) {
      const int32_t t = RS32(record + sl::kIndices + 4 * uint32_t(k));
      if (t < 0 || uint32_t(t) >= nb::kSlotMax) continue;
      // Group 2, slot 7 is byte 2007 of the table. The bits are added to those already there, so
      // one list wanting A and another wanting B leave 3 in the same group.
      const uint32_t at = groups + nb::kSlotMax * group + uint32_t(t);
      W8(at, R8(at) | bits);
    }
  }
  c->r[3] = 1;
}

GUEST_FN(8000EA74, 132, pools::named_resources_load_job) {
  // Shares its busy flag with named_resources_stage_job, so the two can't work through the groups
  // at the same time.
  if (R8(pools::kNamedResourceLoadState) == 0) return;
  W8(pools::kNamedResourceLoadState, 0);
  pools::named_resource_load_wait(c);
  W8(pools::kNamedResourceLoadState, 1);
}

GUEST_FN(8000EAF8, 64, pools::named_slots_init_check) {
  video::assert_fail(c, 0u, pools::kNamedSlotsCheckExpr, pools::kNamedSlotsCheckFile,
                     pools::kNamedSlotsCheckLine);
  c->r[3] = 0;
}

GUEST_FN(8000EB38, 4, pools::named_slots_hook_empty) {}

GUEST_FN(8000EB3C, 8, pools::named_slots_hook_one_a) { c->r[3] = 1; }

GUEST_FN(8000EB44, 8, pools::named_slots_hook_one_b) { c->r[3] = 1; }

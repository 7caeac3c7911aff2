/*
 * Drives two structures kept in guest memory through their routines and checks the words these
 * leave behind: a registry of names sorted by byte value, and a table of 1,500 slots to which
 * records are attached. The first fixture writes a name to a fixed scratch address, makes the call
 * and reads the answer from a register or from memory. The second works on records at fixed
 * addresses and reads the table's slots directly. Both own a GuestHeap, which lists allocations
 * and frees and whose fail_from index makes an allocation fail.
 */
#include "game/system/registry.h"

#include <string>
#include <vector>

#include "game/math/node_tree.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
namespace nr = sys::name_registry;
namespace nre = sys::name_registry_entry;
namespace inst = sys::instance_table;

// Scratch addresses shared by the helpers. Each add, find and remove overwrites kKey, so names
// read back later are right only if the registry holds its own copies.
constexpr uint32_t kKey = 0x80320000u, kOut = 0x80320400u;

class RegistryTest : public GuestTest {
 protected:
  GuestHeap heap;

  uint32_t create(uint32_t capacity) {
    return sys::name_registry_create(&c, capacity, 0x80400000u);
  }
  uint32_t add(uint32_t reg, const std::string& name, uint32_t value) {
    put_str(kKey, name);
    sys::name_registry_add(&c, reg, kKey, value);
    return c.r[3];  // the whole word: callers test the low byte, the rest is 0 too
  }
  // The value found, or -1 when the name is not there.
  int64_t find(uint32_t reg, const std::string& name) {
    put_str(kKey, name);
    // Marks the out word before the call, so that a miss can be shown to leave it unwritten.
    put_u32(kOut, 0xEEEEEEEE);
    sys::name_registry_find(&c, reg, kKey, kOut);
    if (c.r[3] != 1) {  // the whole word
      EXPECT_EQ(c.r[3], 0u);
      EXPECT_EQ(R32(kOut), 0xEEEEEEEEu);
      return -1;
    }
    // Widened to 64 bits: a stored 0xFFFFFFFF comes back as 4294967295 and cannot be taken for the
    // -1 of a miss.
    return R32(kOut);
  }
  uint32_t remove(uint32_t reg, const std::string& name) {
    put_str(kKey, name);
    return sys::name_registry_remove(&c, reg, kKey);
  }
  // Walks the entry array instead of calling find, so order and content are checked apart from the
  // lookup. Each word of the array is the address of an entry, with the name at kName inside it.
  std::vector<std::string> names(uint32_t reg) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < R32(reg + nr::kCount); ++i)
      out.push_back(get_str(R32(R32(reg + nr::kEntries) + 4 * i) + nre::kName));
    return out;
  }
};

// The header is allocated first, then the array: 32 entry addresses of 4 bytes each give the 128
// bytes expected.
TEST_F(RegistryTest, CreateMakesAnEmptyRegistry) {
  uint32_t reg = create(32);
  ASSERT_NE(reg, 0u);
  ASSERT_EQ(heap.allocs.size(), 2u);
  EXPECT_EQ(heap.allocs[0].size, nr::kSize);
  EXPECT_EQ(heap.allocs[1].size, 128u);
  EXPECT_EQ(R32(reg + nr::kEntries), heap.allocs[1].addr);
  EXPECT_EQ(R32(reg + nr::kCount), 0u);
  EXPECT_EQ(R32(reg + nr::kCapacity), 32u);
  EXPECT_EQ(find(reg, "anything"), -1);
  // Fails the header in the first pass and the array in the second. The second pass is the one
  // that can leak: the header exists by then and has to be given back before create answers 0.
  for (int fail_at = 0; fail_at < 2; ++fail_at) {
    heap.allocs.clear();
    heap.frees.clear();
    heap.fail_from = fail_at;
    EXPECT_EQ(create(8), 0u);
    EXPECT_TRUE(heap.live().empty());
  }
}

TEST_F(RegistryTest, AddKeepsNamesSortedAndFindReturnsTheirValues) {
  uint32_t reg = create(8);
  const std::pair<const char*, uint32_t> in[] = {{"tex_b", 2},  {"tex_a", 1}, {"TEX_C", 3},
                                                 {"tex_ab", 4}, {"", 5},      {"tex_\xC8", 6}};
  for (auto [name, value] : in) EXPECT_EQ(add(reg, name, value), 1u) << name;
  // The order is by unsigned byte. 'T' (0x54) comes before 't' (0x74), and 0xC8 comes after 'b'
  // (0x62); compared as signed characters it would be -56 and move ahead of tex_a.
  EXPECT_EQ(names(reg),
            (std::vector<std::string>{"", "TEX_C", "tex_a", "tex_ab", "tex_b", "tex_\xC8"}));
  for (auto [name, value] : in) EXPECT_EQ(find(reg, name), value) << name;
  // Near misses: a bare prefix, names differing only in case, one that would fall between tex_a
  // and tex_ab, and one past the last entry.
  for (const char* missing : {"tex", "tex_c", "tex_aa", "zzz", "TEX_c"})
    EXPECT_EQ(find(reg, missing), -1) << missing;
  // A registry address of 0 is accepted by both calls: find reports a miss and add answers 0.
  EXPECT_EQ(find(0, "tex_a"), -1);
  EXPECT_EQ(add(0, "x", 1), 0u);
}

// A new name goes behind the equal ones already there, while find and remove take the first of
// them. So 10 is found and removed before 20 comes into view.
TEST_F(RegistryTest, DuplicatesAreKeptInOrderAndRemovedFirstFirst) {
  uint32_t reg = create(4);
  add(reg, "m", 1);
  add(reg, "dup", 10);
  add(reg, "dup", 20);
  add(reg, "a", 0);
  EXPECT_EQ(names(reg), (std::vector<std::string>{"a", "dup", "dup", "m"}));
  EXPECT_EQ(find(reg, "dup"), 10);
  EXPECT_EQ(remove(reg, "dup"), 1u);
  EXPECT_EQ(find(reg, "dup"), 20);
  EXPECT_EQ(remove(reg, "dup"), 1u);
  EXPECT_EQ(find(reg, "dup"), -1);
  EXPECT_EQ(remove(reg, "dup"), 0u);
  EXPECT_EQ(names(reg), (std::vector<std::string>{"a", "m"}));
  EXPECT_EQ(find(reg, "m"), 1);
}

TEST_F(RegistryTest, RemoveClosesTheGapAndFreesTheEntry) {
  uint32_t reg = create(4);
  add(reg, "one", 1);
  add(reg, "two", 2);
  add(reg, "three", 3);
  // Sorted, the names run one, three, two, so index 1 holds the name added last. The address is
  // read now because the array no longer holds it after the removal.
  uint32_t entry = R32(R32(reg + nr::kEntries) + 4 * 1);  // "three"
  heap.frees.clear();
  EXPECT_EQ(remove(reg, "three"), 1u);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, entry);
  EXPECT_EQ(heap.frees[0].category, nr::kHeapCategory);
  EXPECT_EQ(names(reg), (std::vector<std::string>{"one", "two"}));
  // An unknown name and a null registry both answer 0 and free nothing, which is why the count of
  // frees is still 1 at the end.
  EXPECT_EQ(remove(reg, "four"), 0u);
  EXPECT_EQ(remove(0, "one"), 0u);
  EXPECT_EQ(heap.frees.size(), 1u);
}

TEST_F(RegistryTest, AFullRegistryDoublesItsArray) {
  uint32_t reg = create(2);
  uint32_t old_array = R32(reg + nr::kEntries);
  add(reg, "b", 2);
  add(reg, "c", 3);
  heap.frees.clear();
  // b and c fill the capacity of 2, so this add needs a larger array. The entries themselves stay
  // allocated; the old array is the only block freed.
  EXPECT_EQ(add(reg, "a", 1), 1u);
  EXPECT_EQ(R32(reg + nr::kCapacity), 4u);
  EXPECT_NE(R32(reg + nr::kEntries), old_array);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, old_array);
  EXPECT_EQ(names(reg), (std::vector<std::string>{"a", "b", "c"}));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(add(reg, "n" + std::to_string(100 + i), 100 + i), 1u);
  // With 33 names in all, the capacity goes from 4 to 8, 16 and 32, and the 33rd name takes it to
  // 64.
  EXPECT_EQ(R32(reg + nr::kCapacity), 64u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(find(reg, "n" + std::to_string(100 + i)), 100 + i);

  // When the growth cannot allocate, nothing is entered.
  uint32_t small = create(1);
  // Takes the only place, so the next add has to grow first.
  add(small, "x", 1);
  // The index equals the number of allocations made so far, so the next one fails. The registry
  // has to stay as it was, with its one name and a capacity of 1.
  heap.fail_from = int(heap.allocs.size());
  EXPECT_EQ(add(small, "y", 2), 0u);
  EXPECT_EQ(names(small), (std::vector<std::string>{"x"}));
  EXPECT_EQ(R32(small + nr::kCapacity), 1u);
  // And a capacity of 0 still grows.
  heap.fail_from = -1;
  // Twice 0 is still 0, so doubling alone would never make room here. The second add checks that
  // the registry goes on taking names after its first growth.
  uint32_t empty = create(0);
  EXPECT_EQ(add(empty, "p", 7), 1u);
  EXPECT_EQ(add(empty, "q", 8), 1u);
  EXPECT_EQ(find(empty, "q"), 8);
}

TEST_F(RegistryTest, LongNamesAreCutAt127Characters) {
  uint32_t reg = create(2);
  std::string longname(200, 'k');
  EXPECT_EQ(add(reg, longname, 9), 1u);
  EXPECT_EQ(names(reg)[0], std::string(127, 'k'));
  EXPECT_EQ(find(reg, std::string(127, 'k')), 9);
}

// A name of 128 characters or more is kept cut and is found, and removed, under the name it
// was added with: entries are told apart by their first 127 characters.
TEST_F(RegistryTest, LongNamesAreFoundAndRemovedByTheNameTheyWereAddedWith) {
  uint32_t reg = create(4);
  const std::string a = std::string(127, 'k') + "-first", b = std::string(127, 'k') + "-second";
  // l and m both sort after k, so the long name lands at index 0 and its removal has to move both
  // of the others down.
  EXPECT_EQ(add(reg, "l", 1), 1u);
  EXPECT_EQ(add(reg, a, 2), 1u);
  EXPECT_EQ(add(reg, "m", 3), 1u);
  EXPECT_EQ(find(reg, a), 2);
  EXPECT_EQ(find(reg, std::string(128, 'k')), 2);
  EXPECT_EQ(find(reg, b), 2) << "the same first 127 characters";
  // One character short of the cut: the stored name has a 127th k where this key ends, so the two
  // differ.
  EXPECT_EQ(find(reg, std::string(126, 'k')), -1);
  // Removes the entry that was added as a, because a and b agree in the 127 characters compared.
  EXPECT_EQ(remove(reg, b), 1u);
  EXPECT_EQ(find(reg, a), -1);
  EXPECT_EQ(names(reg), (std::vector<std::string>{"l", "m"}));
  EXPECT_EQ(remove(reg, a), 0u);
}

TEST_F(RegistryTest, DestroyFreesEntriesArrayAndHeader) {
  uint32_t reg = create(2);
  add(reg, "a", 1);
  add(reg, "b", 2);
  add(reg, "c", 3);  // grows once
  sys::name_registry_destroy(&c, reg);
  EXPECT_TRUE(heap.live().empty());
  // The header goes last, since the address of the array and the number of entries are read from
  // it.
  EXPECT_EQ(heap.frees.back().addr, reg);
  // The list also holds the array given up by the growth, so its category is checked here too.
  for (const auto& f : heap.frees) EXPECT_EQ(f.category, nr::kHeapCategory);
  size_t frees = heap.frees.size();
  // Destroying address 0 does nothing and frees no block.
  sys::name_registry_destroy(&c, 0u);
  EXPECT_EQ(heap.frees.size(), frees);
}

// ---- Instance tables ------------------------------------------------------------------------

class InstanceTest : public GuestTest {
 protected:
  GuestHeap heap;
  // Four different keys, so that a wrong kind or state shows in the slot. Both freed keys are
  // above both attached keys, which is why an ascending sort moves emptied slots behind the live
  // ones.
  static constexpr float kAttachedKind = 1.0f, kAttached = 2.0f, kFreedKind = 100.0f,
                         kFreed = 200.0f;
  void SetUp() override {
    GuestTest::SetUp();
    // The routines read their keys from these guest addresses, so the values have to be in place
    // before a record is attached or detached.
    put_f32(sys::kInstKeyAttachedKind, kAttachedKind);
    put_f32(sys::kInstKeyAttached, kAttached);
    put_f32(sys::kInstKeyFreedKind, kFreedKind);
    put_f32(sys::kInstKeyFreed, kFreed);
  }
  uint32_t table(uint32_t kind) {
    c.r[3] = kind;  // the whole word: only the low byte is the kind
    return sys::instance_table_create.tail(&c);
  }
  // A cleared 144-byte record at guest address 0x80500000 + 0x100 * i.
  static uint32_t record(uint32_t i) {
    // Steps of 0x100 (256) bytes are wider than a record's 144, so neighbouring records do not
    // overlap.
    uint32_t r = 0x80500000u + 0x100 * i;
    return r;
  }
  uint32_t attach(uint32_t t, uint32_t rec) { return sys::instance_attach(&c, t, rec); }
  uint32_t detach(uint32_t rec) { return sys::instance_detach(&c, rec); }
  // Records and keys lie in two parallel arrays of 4-byte items: slot n is the word at kRecords +
  // 4n together with the float at kKeys + 4n.
  static uint32_t slot_rec(uint32_t t, uint32_t n) { return R32(t + inst::kRecords + 4 * n); }
  static float slot_key(uint32_t t, uint32_t n) { return RF32(t + inst::kKeys + 4 * n); }
};

TEST_F(InstanceTest, CreateClearsTheTableAndKeepsTheKind) {
  // 0x301 has bits set above its low byte, yet the kind stored has to be 1.
  uint32_t t = table(0x301);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(heap.allocs[0].size, inst::kSize);
  EXPECT_EQ(heap.allocs[0].category, inst::kHeapCategory);
  EXPECT_EQ(R8(t + inst::kKind), 1u);
  // Compares the whole block: apart from the kind byte, a new table is all zeros, its count and
  // error count included.
  EXPECT_EQ(get_bytes(t, inst::kSize), [] {
    std::vector<uint8_t> v(inst::kSize, 0);
    v[inst::kKind] = 1;
    return v;
  }());
  heap.fail_from = 1;
  EXPECT_EQ(table(0), 0u);
}

TEST_F(InstanceTest, AttachAppendsInOrderWithTheKindsKey) {
  for (uint32_t kind : {0u, 1u}) {
    SCOPED_TRACE(kind);
    uint32_t t = table(kind);
    for (uint32_t i = 0; i < 3; ++i) {
      // Kind 0 takes records 0 to 2 and kind 1 takes 10 to 12. A record still linked to the first
      // table would be refused by the second.
      uint32_t rec = record(10 * kind + i);
      EXPECT_EQ(attach(t, rec), 1u);
      // The link runs both ways: the record names its table and slot, and the slot names the
      // record. Detach is given the record alone and starts from these two words.
      EXPECT_EQ(R32(rec + inst::kRecordTable), t);
      EXPECT_EQ(R32(rec + inst::kRecordSlot), i);
      EXPECT_EQ(slot_rec(t, i), rec);
      EXPECT_EQ(slot_key(t, i), kind ? kAttachedKind : kAttached);
    }
    EXPECT_EQ(R16(t + inst::kCount), 3u);
  }
}

TEST_F(InstanceTest, AttachRefusesNullFullOrRegistered) {
  uint32_t t = table(0), other = table(1);
  EXPECT_EQ(attach(0, record(0)), 0u);
  // A refused record stays unlinked and can still be attached elsewhere.
  EXPECT_EQ(R32(record(0) + inst::kRecordTable), 0u);
  ASSERT_EQ(attach(other, record(1)), 1u);
  EXPECT_EQ(attach(t, record(1)), 0u);  // registered with another table already
  EXPECT_EQ(R32(record(1) + inst::kRecordTable), other);
  EXPECT_EQ(R16(t + inst::kCount), 0u);
  // Setting the count saves attaching 1,499 records. Attach takes its slot from the count and not
  // from the first empty slot, so the record lands in slot 1499, the last one.
  put_u16(t + inst::kCount, 1499);
  EXPECT_EQ(attach(t, record(2)), 1u);
  EXPECT_EQ(R32(record(2) + inst::kRecordSlot), 1499u);
  EXPECT_EQ(attach(t, record(3)), 0u);  // 1,500 slots used
  EXPECT_EQ(R16(t + inst::kCount), 1500u);
  EXPECT_EQ(R32(record(3) + inst::kRecordTable), 0u);
}

TEST_F(InstanceTest, DetachFreesTheRecordsSlot) {
  uint32_t t = table(1);
  for (uint32_t i = 0; i < 3; ++i) attach(t, record(i));
  EXPECT_EQ(detach(record(1)), 1u);
  EXPECT_EQ(R32(record(1) + inst::kRecordTable), 0u);
  // No slot is written as 0xFFFFFFFF, because 0 is a valid slot number.
  EXPECT_EQ(R32(record(1) + inst::kRecordSlot), 0xFFFFFFFFu);
  EXPECT_EQ(slot_rec(t, 1), 0u);
  EXPECT_EQ(slot_key(t, 1), kFreedKind);
  EXPECT_EQ(slot_rec(t, 0), record(0));
  EXPECT_EQ(slot_rec(t, 2), record(2));
  EXPECT_EQ(R16(t + inst::kCount), 3u);  // detach never lowers the count
  EXPECT_EQ(R8(t + inst::kErrors), 0u);
  EXPECT_EQ(detach(record(1)), 0u);  // no longer registered
  EXPECT_EQ(detach(0), 0u);
}

// If the slot a record names holds another record, the used slots are searched for it. When that
// finds nothing, the error count goes up, and the named slot is freed only if the record in it
// does not name that slot itself. Detach answers 1 and unlinks the record in all these cases.
TEST_F(InstanceTest, DetachWithAStaleSlotNumberSearchesOrCountsAnError) {
  struct Case {
    const char* what;
    uint32_t claimed_slot;  // what the record says
    bool in_table;          // whether a slot still holds it
    uint32_t freed_slot;    // slot expected free afterwards (or inst::kSlots for none)
    uint32_t errors;
    bool copy_past_used;  // the slot after the four used ones holds the record (not searched)
  } cases[] = {
      {"found elsewhere", 0, true, 2, 0, false},
      {"nowhere, slot claimed by its record", 0, false, inst::kSlots, 1, false},
      {"nowhere in the used slots", 0, false, inst::kSlots, 1, true},
      {"slot out of the table", 4000, false, inst::kSlots, 1, false},
      {"the first slot number past the table", inst::kSlots, false, inst::kSlots, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    heap.allocs.clear();
    uint32_t t = table(0);
    for (uint32_t i = 0; i < 4; ++i) {
      // Records may still be linked to the table of the pass before, and attach would refuse them.
      put_u32(record(i) + inst::kRecordTable, 0);
      attach(t, record(i));
    }
    // A stray that is in the table is record 2: it sits in slot 2 but will claim slot 0. Otherwise
    // it is record 7, linked to the table by hand without being attached.
    uint32_t stray = record(2);
    if (!k.in_table) {
      stray = record(7);
      put_u32(stray + inst::kRecordTable, t);
    }
    put_u32(stray + inst::kRecordSlot, k.claimed_slot);
    // Slot 4 is the first past the count of 4. A copy of the stray there must be neither found nor
    // cleared, so the search has to end at the count.
    put_u32(t + inst::kRecords + 4 * 4, k.copy_past_used ? stray : 0);
    EXPECT_EQ(detach(stray), 1u);
    EXPECT_EQ(R32(stray + inst::kRecordTable), 0u);
    // Record 0 keeps slot 0 although the stray claims it, since its own slot number still says 0.
    // A freed_slot of kSlots matches no i, so all four records are then expected in place.
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(slot_rec(t, i), i == k.freed_slot ? 0u : record(i)) << i;
    EXPECT_EQ(slot_rec(t, 4), k.copy_past_used ? stray : 0u);
    EXPECT_EQ(R8(t + inst::kErrors), k.errors);
  }
  // Nowhere, and the slot's record names another slot: that slot is freed.
  heap.allocs.clear();
  uint32_t t = table(0);
  attach(t, record(0));
  attach(t, record(1));
  put_u32(record(1) + inst::kRecordSlot, 5);  // its own link is stale
  put_u32(record(7) + inst::kRecordTable, t);
  put_u32(record(7) + inst::kRecordSlot, 1);
  EXPECT_EQ(detach(record(7)), 1u);
  EXPECT_EQ(slot_rec(t, 1), 0u);
  EXPECT_EQ(slot_key(t, 1), kFreed);
  EXPECT_EQ(R8(t + inst::kErrors), 1u);
}

TEST_F(InstanceTest, SortPacksLiveSlotsAndRenumbersThem) {
  uint32_t t = table(0);
  for (uint32_t i = 0; i < 6; ++i) attach(t, record(i));
  detach(record(1));
  detach(record(4));
  // The six keys are now 2, 200, 2, 2, 200 and 0.5 in slot order.
  put_f32(t + inst::kKeys + 4 * 5, 0.5f);  // a key below the others moves to the front
  // The slot after the used ones holds a record that names another slot: not part of the sort.
  put_u32(t + inst::kRecords + 4 * 6, record(8));
  put_u32(record(8) + inst::kRecordSlot, 77);
  // This call does the sorting: it orders the used slots by key and lowers the count to the live
  // ones. The table stays in use afterwards.
  sys::instance_table_release(&c, t);
  EXPECT_EQ(R16(t + inst::kCount), 4u);
  EXPECT_EQ(slot_rec(t, 6), record(8));
  EXPECT_EQ(R32(record(8) + inst::kRecordSlot), 77u);
  // The 0.5 from slot 5 comes first, then the three keys of 2 in the order they had, so equal keys
  // are not swapped. The two freed slots follow.
  const uint32_t order[] = {5, 0, 2, 3};
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(slot_rec(t, n), record(order[n])) << n;
    EXPECT_EQ(R32(record(order[n]) + inst::kRecordSlot), n);
  }
  for (uint32_t n = 4; n < 6; ++n) {
    EXPECT_EQ(slot_rec(t, n), 0u);
    EXPECT_EQ(slot_key(t, n), kFreed);
  }
  // Slots are handed out after the packed ones, and detach finds the renumbered records.
  EXPECT_EQ(attach(t, record(9)), 1u);
  EXPECT_EQ(R32(record(9) + inst::kRecordSlot), 4u);
  EXPECT_EQ(detach(record(2)), 1u);
  EXPECT_EQ(slot_rec(t, 2), 0u);
  EXPECT_EQ(R8(t + inst::kErrors), 0u);
}

TEST_F(InstanceTest, TransformRunsTheNodeStepForEachLiveRecordInSlotOrder) {
  Fake node_apply(math::node_transform_apply);
  uint32_t t = table(1);
  for (uint32_t i = 0; i < 4; ++i) attach(t, record(i));
  detach(record(2));
  put_u32(t + inst::kRecords + 4 * 4, record(5));  // past the used slots: not run
  sys::instance_table_transform(&c, t);
  // Four slots are used and slot 2 is empty, which leaves records 0, 1 and 3.
  ASSERT_EQ(node_apply.count(), 3u);
  EXPECT_EQ(node_apply.call(0).arg(0), record(0));
  EXPECT_EQ(node_apply.call(1).arg(0), record(1));
  EXPECT_EQ(node_apply.call(2).arg(0), record(3));
  // A new table has no used slots, so the number of calls stays at 3.
  sys::instance_table_transform(&c, table(0));
  EXPECT_EQ(node_apply.count(), 3u);
}

}  // namespace

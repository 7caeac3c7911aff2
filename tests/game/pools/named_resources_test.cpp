#include "game/pools/named_resources.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/flow/main_module_modes.h"
#include "game/pools/session_hooks.h"
#include "game/system/file_sets.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace pools;
namespace nb = named_slots_block;
namespace nl = named_slots_list;
namespace sl = slot_list_record;

constexpr uint32_t kRegistry = 0x80510000u;  // the faked registry's handle
constexpr uint32_t kList = 0x80520000u;      // a definition list and its items
constexpr uint32_t kItems = 0x80520100u;
constexpr uint32_t kEntries = 0x80530000u;  // slot list records handed out by table_entry_get
constexpr uint32_t kNames = 0x80540000u;    // names passed to named_slot_register
constexpr uint32_t kSizeOut = 0x80550000u;

struct Answer {
  int8_t result = 1;
  uint16_t size = 0;
  uint32_t info = 0;
};

class NamedSlotsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    W32(boot::kBusClockWord, 243000000u);
    put_str(sys::kPathPrefixes, "pa/");
    put_str(sys::kPathPrefixes + sys::kPathPrefixSize, "pb/");
    put_str(sys::kPathPrefixes + 2 * sys::kPathPrefixSize, "pc/");
    W8(kNamedSlotsSkipB, 0);
    W8(kNamedResourceLoadState, 1);
    W32(kNamedSlotsBlock, 0);
  }

  uint32_t block() const { return R32(kNamedSlotsBlock); }
  uint32_t variant(uint32_t v, uint32_t i) const {
    return R32(block() + nb::kVariants + nb::kVariantStride * v + 4 * i);
  }
  uint32_t info(uint32_t v, uint32_t i) const {
    return R32(block() + nb::kInfos + nb::kVariantStride * v + 4 * i);
  }
  uint32_t size_of(uint32_t i) const { return R32(block() + nb::kSizes + 4 * i); }
  std::string name_of(uint32_t i) const {
    return get_str(block() + nb::kNames + nb::kNameSize * i);
  }
  uint8_t want(uint32_t g, uint32_t i) const {
    return R8(R32(block() + nb::kGroups) + nb::kSlotMax * g + i);
  }

  int32_t reg(const std::string& name, uint32_t out = 0) {
    put_str(kNames, name);
    return named_slot_register(&c, kNames, out);
  }
  void init_block() { ASSERT_EQ(named_slots_init(&c), 1); }

  // A list of items: {kind, ref}.
  void put_list(const std::vector<std::pair<int32_t, uint32_t>>& items) {
    W32(kList + nl::kItems, kItems);
    W32(kList + nl::kCount, uint32_t(items.size()));
    for (size_t j = 0; j < items.size(); ++j) {
      const uint32_t item = kItems + nl::kItemSize * uint32_t(j);
      W32(item + nl::kItemKind, uint32_t(items[j].first));
      W32(item + nl::kItemRef, items[j].second);
    }
  }
  // Slot list record n with the given indices and count word.
  uint32_t put_entry(uint32_t n, const std::vector<int32_t>& indices, int32_t count) {
    const uint32_t e = kEntries + 0x100 * n;
    for (uint32_t k = 0; k < sl::kMaxIndices + 5; ++k)
      W32(e + sl::kIndices + 4 * k, uint32_t(k < indices.size() ? indices[k] : -1));
    W32(e + sl::kIndexCount, uint32_t(count));
    return e;
  }

  GuestHeap heap{kMem2Base};
  // The name registry faked as a host map.
  std::map<std::string, uint32_t> names;
  Fake create{sys::name_registry_create, [](Ctx* k) { k->r[3] = kRegistry; }};
  Fake destroy{sys::name_registry_destroy};
  Fake add{sys::name_registry_add, [this](Ctx* k) {
             names.emplace(get_str(k->r[4]), k->r[5]);
             k->r[3] = 1;
           }};
  Fake find{sys::name_registry_find, [this](Ctx* k) {
              auto it = names.find(get_str(k->r[4]));
              if (it == names.end()) {
                k->r[3] = 0;
                return;
              }
              W32(k->r[5], it->second);
              k->r[3] = 1;
            }};
  // The resource loader: answers by path; unknown paths load in mode 3 and fail to probe.
  std::map<std::string, Answer> answers;
  std::vector<std::pair<std::string, uint32_t>> opened;  // path, mode
  Fake open{sys::build_resource_path, [this](Ctx* k) {
              const std::string path = get_str(k->r[3]);
              opened.emplace_back(path, k->r[5]);
              auto it = answers.find(path);
              Answer a = it != answers.end() ? it->second : Answer{int8_t(k->r[5] == 3 ? 1 : 0)};
              if (a.result == 1) {
                W16(k->r[4] + named_slot_probe::kSizeWord, a.size);
                W32(k->r[4] + named_slot_probe::kInfo, a.info);
              }
              k->r[3] = uint32_t(int32_t(a.result));
            }};
  Fake hook{sys::object_call_hook};
  Fake sleep{os::OSSleepTicks};
  Fake entry{flow::table_entry_get, [](Ctx* k) { k->r[3] = kEntries + 0x100 * k->r[3]; }};
  Fake copy{sys::memcpy_flush,
            [](Ctx* k) { std::memcpy(host_ptr(k->r[3]), host_ptr(k->r[4]), k->r[5]); }};
};

TEST_F(NamedSlotsTest, InitCreatesTheBlockOnceAndReleasesOnFailure) {
  ASSERT_EQ(named_slots_init(&c), 1);
  const uint32_t b = block();
  ASSERT_NE(b, 0u);
  EXPECT_EQ(heap.size_of(b), nb::kSize);
  EXPECT_EQ(heap.category_of(b), nb::kCategory);
  EXPECT_EQ(R32(b + nb::kRegistry), kRegistry);
  EXPECT_EQ(create.call(0).arg(0), nb::kRegistryCapacity);
  EXPECT_EQ(R32(b + nb::kCount), 0u);
  EXPECT_EQ(R8(b + nb::kGroupCount), 0u);
  EXPECT_EQ(R32(b + nb::kGroups), 0u);
  // A second init keeps the block.
  EXPECT_EQ(named_slots_init(&c), 0);
  EXPECT_EQ(block(), b);
  EXPECT_EQ(heap.allocs.size(), 1u);
  named_slots_release(&c);
  EXPECT_EQ(block(), 0u);
  EXPECT_TRUE(heap.freed.count(b));
  EXPECT_EQ(destroy.count(), 1u);

  // No memory for the block.
  heap.fail = true;
  EXPECT_EQ(named_slots_init(&c), -1);
  EXPECT_EQ(block(), 0u);
  heap.fail = false;
  // No registry: the block is freed again.
  Fake no_registry(sys::name_registry_create, [](Ctx* k) { k->r[3] = 0; });
  EXPECT_EQ(named_slots_init(&c), -1);
  EXPECT_EQ(block(), 0u);
  EXPECT_EQ(heap.live_count(), 0u);
}

TEST_F(NamedSlotsTest, RegisterProbesTheVariantsForSizeAndInfo) {
  struct Case {
    const char* what;
    uint8_t skip_b;
    Answer a, b, c;
    uint32_t want_size, want_a, want_b, want_c;
    size_t probes;
  };
  const Case cases[] = {
      {"all three", 0, {1, 7, 0xA1}, {1, 9, 0xB1}, {1, 3, 0xC1}, 7, 0xA1, 0xB1, 0xC1, 3},
      {"size from B, doubled", 0, {0}, {1, 9, 0xB2}, {0}, 18, 0, 0xB2, 0, 3},
      {"A size 0 takes B's", 0, {1, 0, 0xA3}, {1, 4, 0xB3}, {0}, 8, 0xA3, 0xB3, 0, 3},
      {"B not probed", 1, {0}, {1, 9, 0xB4}, {1, 2, 0xC4}, 0, 0, 0, 0xC4, 2},
      {"none", 0, {0}, {0}, {-1}, 0, 0, 0, 0, 3},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    W8(kNamedSlotsSkipB, k.skip_b);
    if (block() == 0) init_block();
    const std::string name = "slot" + std::to_string(n);
    answers["pa/" + name] = k.a;
    answers["pb/" + name] = k.b;
    answers["pc/" + name] = k.c;
    opened.clear();
    W32(kSizeOut, 0xDEADBEEF);
    ASSERT_EQ(reg(name, kSizeOut), int32_t(n));
    EXPECT_EQ(size_of(n), k.want_size);
    EXPECT_EQ(R32(kSizeOut), k.want_size);
    EXPECT_EQ(info(0, n), k.want_a);
    EXPECT_EQ(info(1, n), k.want_b);
    EXPECT_EQ(info(2, n), k.want_c);
    ASSERT_EQ(opened.size(), k.probes);
    for (const auto& [path, mode] : opened) EXPECT_EQ(mode, 1u);
    EXPECT_EQ(opened.front().first, "pa/" + name);
    EXPECT_EQ(opened.back().first, "pc/" + name);
    EXPECT_EQ(R32(block() + nb::kCount), n + 1);
    ++n;
  }
}

TEST_F(NamedSlotsTest, RegisterKeepsOneSlotPerNameAndStopsAtAThousand) {
  init_block();
  answers["pa/alpha"] = {1, 5, 1};
  EXPECT_EQ(reg("alpha"), 0);
  EXPECT_EQ(reg("beta"), 1);
  opened.clear();
  W32(kSizeOut, 0xDEADBEEF);
  EXPECT_EQ(reg("alpha", kSizeOut), 0);  // known: no new slot, no probe
  EXPECT_EQ(opened.size(), 0u);
  EXPECT_EQ(R32(block() + nb::kCount), 2u);
  EXPECT_EQ(R32(kSizeOut), 5u);

  // A 70-character name is kept as its first 62 characters.
  const std::string long_name(70, 'x');
  ASSERT_EQ(reg(long_name), 2);
  EXPECT_EQ(name_of(2), std::string(62, 'x'));

  for (uint32_t i = 3; i < nb::kSlotMax; ++i) ASSERT_EQ(reg("n" + std::to_string(i)), int32_t(i));
  EXPECT_EQ(reg("one too many"), -1);
  EXPECT_EQ(R32(block() + nb::kCount), nb::kSlotMax);
  EXPECT_EQ(reg("beta"), 1);  // known names still answer

  named_slots_release(&c);
  EXPECT_EQ(reg("after release"), -1);
}

TEST_F(NamedSlotsTest, ANewSlotStartsWithoutRecords) {
  init_block();
  // Records left in the three variants of the next index are unloaded; the word after them
  // (the index's first info word) is no record.
  uint32_t stale[3];
  for (uint32_t v = 0; v < 3; ++v) {
    stale[v] = heap.allocate(named_slot_probe::kSize, nb::kCategory);
    W32(block() + nb::kVariants + nb::kVariantStride * v, stale[v]);
  }
  W32(block() + nb::kInfos, 0x80561234u);
  ASSERT_EQ(reg("fresh"), 0);
  ASSERT_EQ(hook.count(), 3u);
  for (uint32_t v = 0; v < 3; ++v) {
    EXPECT_EQ(hook.call(v).arg(0), stale[v]);
    EXPECT_TRUE(heap.freed.count(stale[v])) << v;
    EXPECT_EQ(variant(v, 0), 0u);
  }
  EXPECT_FALSE(heap.freed.count(0x80561234u));
  // A registry answer outside the slots is no slot: the name is given a new one.
  names["stale"] = nb::kSlotMax;
  W32(kSizeOut, 0xDEADBEEF);
  EXPECT_EQ(reg("stale", kSizeOut), 1);
  EXPECT_EQ(R32(block() + nb::kCount), 2u);
  EXPECT_EQ(R32(kSizeOut), 0u);
}

TEST_F(NamedSlotsTest, APathHoldsAtMostTheFieldsOfPrefixAndName) {
  init_block();
  ASSERT_EQ(reg("x"), 0);
  // A prefix and a name that fill their fields to the last byte, with no terminator: only
  // the first 63 and 62 characters are taken.
  put_bytes(sys::kPathPrefixes, std::vector<uint8_t>(sys::kPathPrefixSize - 1, 'p'));
  put_u8(sys::kPathPrefixes + sys::kPathPrefixSize - 1, 'Q');
  put_bytes(block() + nb::kNames, std::vector<uint8_t>(nb::kNameSize - 1, 'n'));
  put_u8(block() + nb::kNames + nb::kNameSize - 1, 'Z');
  put_u8(block() + nb::kNames + nb::kNameSize, 'Y');  // the next slot's name
  opened.clear();
  EXPECT_NE(named_slot_get(&c, 0u, 0, 0), 0u);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, std::string(63, 'p') + std::string(62, 'n'));
}

TEST_F(NamedSlotsTest, GetSelectsAVariantAndLoadsItOnFirstUse) {
  init_block();
  reg("tex");
  struct Case {
    uint8_t c_flag, b_flag;
    uint32_t v;
    const char* path;
  };
  const Case cases[] = {{0, 0, 0, "pa/tex"}, {0, 1, 1, "pb/tex"}, {1, 0, 2, "pc/tex"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    opened.clear();
    const uint32_t r = named_slot_get(&c, 0u, k.c_flag, k.b_flag);
    ASSERT_NE(r, 0u);
    EXPECT_EQ(variant(k.v, 0), r);
    EXPECT_EQ(heap.size_of(r), named_slot_probe::kSize);
    EXPECT_EQ(heap.category_of(r), nb::kCategory);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(std::string(k.path), 3u));
    // Held now: the same record without another load.
    EXPECT_EQ(named_slot_get(&c, 0u, k.c_flag, k.b_flag), r);
    EXPECT_EQ(opened.size(), 1u);
  }
  // Variant C wins over B.
  opened.clear();
  EXPECT_EQ(named_slot_get(&c, 0, 1, 1), variant(2, 0));
  EXPECT_EQ(opened.size(), 0u);
  // Out of range, unregistered, or not loadable: 0.
  EXPECT_EQ(named_slot_get(&c, nb::kSlotMax, 0, 0), 0u);
  EXPECT_EQ(named_slot_get(&c, 5u, 0, 0), 0u);
  reg("broken");
  answers["pa/broken"] = {0};
  const size_t before = heap.frees.size();
  EXPECT_EQ(named_slot_get(&c, 1u, 0, 0), 0u);
  EXPECT_EQ(variant(0, 1), 0u);
  ASSERT_EQ(heap.frees.size(), before + 1);
  EXPECT_EQ(heap.frees.back().category, nb::kCategory);
  heap.fail = true;
  EXPECT_EQ(named_slot_get(&c, 1u, 0, 1), 0u);
}

TEST_F(NamedSlotsTest, LoadBuildsOneRowPerGroupAndStepsWalkThem) {
  init_block();
  for (int i = 0; i < 4; ++i) reg("s" + std::to_string(i));
  put_entry(1, {0, 1}, 2);
  put_entry(2, {2, -1, 3}, 3);
  put_entry(3, {1}, 1);
  // group 0: slots 0,1 want A; group 1: slot 2 and 3 want B and C; group 2: slot 1 wants B.
  put_list({{2, 1u},
            {5, 0u},
            {8, 0u},
            {2, 2u | (1u << 29) | (1u << 31)},
            {8, 0u},
            {2, 3u | (1u << 29)}});
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  EXPECT_EQ(R8(block() + nb::kGroupCount), 3u);
  EXPECT_EQ(R8(block() + nb::kCurrentGroup), nb::kNoGroup);
  EXPECT_EQ(sleep.count(), 6u);  // one pause per item
  EXPECT_EQ(int64_t(sleep.call(0).arg(0)) << 32 | sleep.call(0).arg(1),
            (243000000 / 4 / 125000 * 10) / 8);
  const uint8_t rows[3][4] = {{1, 1, 0, 0}, {0, 0, 6, 6}, {0, 2, 0, 0}};
  for (uint32_t g = 0; g < 3; ++g)
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(want(g, i), rows[g][i]) << g << " " << i;
  EXPECT_EQ(heap.live_count(), 2u);  // the block and the last table

  // The steps: variant C is never touched by a step.
  const uint32_t held[3][4][2] = {
      {{1, 0}, {1, 0}, {0, 0}, {0, 0}},
      {{0, 0}, {0, 0}, {0, 1}, {0, 1}},
      {{0, 0}, {0, 1}, {0, 0}, {0, 0}},
  };
  for (uint32_t g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    const size_t pauses = sleep.count();
    ASSERT_EQ(named_resource_load_wait(&c), 1);
    EXPECT_EQ(R8(block() + nb::kCurrentGroup), g);
    EXPECT_EQ(sleep.count(), pauses + 4);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(variant(0, i) != 0, held[g][i][0] != 0) << i;
      EXPECT_EQ(variant(1, i) != 0, held[g][i][1] != 0) << i;
      EXPECT_EQ(variant(2, i), 0u);
    }
  }
  const size_t hooks = hook.count();
  EXPECT_EQ(named_resource_load_wait(&c), int32_t(nb::kNoGroup));
  EXPECT_EQ(R8(block() + nb::kCurrentGroup), 2u);
  EXPECT_EQ(hook.count(), hooks);
  // Unloads ran the records' hooks: A of slots 0 and 1 after group 0, B of 2 and 3 after 1.
  EXPECT_EQ(hooks, 4u);
  // A count of no rows: the table's first row is not read, so the step only unloads.
  W8(block() + nb::kGroupCount, 0);
  W8(block() + nb::kCurrentGroup, nb::kNoGroup);
  ASSERT_EQ(named_resource_load_wait(&c), 1);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(variant(0, i), 0u) << i;
    EXPECT_EQ(variant(1, i), 0u) << i;
  }
}

TEST_F(NamedSlotsTest, ReloadJobReappliesTheGroupInForce) {
  init_block();
  reg("a");
  reg("b");
  put_entry(1, {0}, 1);
  put_entry(2, {1}, 1);
  put_list({{2, 1u}, {8, 0u}, {2, 2u}});
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  named_resources_load_job(&c, 0u);
  named_resources_load_job(&c, 0u);
  ASSERT_EQ(R8(block() + nb::kCurrentGroup), 1u);
  const uint32_t b1 = variant(0, 1);
  ASSERT_NE(b1, 0u);
  EXPECT_EQ(variant(0, 0), 0u);
  // Something dropped slot 1's record: the reload step after the last group loads it again.
  W32(block() + nb::kVariants + 4, 0);
  named_resources_stage_job(&c, 0u);
  EXPECT_EQ(R8(block() + nb::kCurrentGroup), 1u);
  EXPECT_NE(variant(0, 1), 0u);
  EXPECT_EQ(R8(kNamedResourceLoadState), 1u);
  // From group 0 the reload steps back to "none" and re-applies group 0.
  W8(block() + nb::kCurrentGroup, 0);
  named_resources_stage_job(&c, 0u);
  EXPECT_EQ(R8(block() + nb::kCurrentGroup), 0u);
  EXPECT_NE(variant(0, 0), 0u);
  EXPECT_EQ(variant(0, 1), 0u);
}

TEST_F(NamedSlotsTest, JobsStepOnlyWhenReadyAndClearTheFlagDuringTheStep) {
  init_block();
  reg("a");
  put_entry(1, {0}, 1);
  put_list({{2, 1u}});
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  using Job = void (*)(Ctx*);
  // Each job from the group that makes its step apply group 0.
  const std::pair<Job, uint8_t> jobs[] = {
      {[](Ctx* k) { named_resources_load_job(k, 0u); }, nb::kNoGroup},
      {[](Ctx* k) { named_resources_stage_job(k, 0u); }, 0}};
  for (auto [job, from] : jobs) {
    W8(block() + nb::kCurrentGroup, from);
    W8(kNamedResourceLoadState, 0);
    opened.clear();
    job(&c);
    EXPECT_EQ(opened.size(), 0u);
    EXPECT_EQ(R8(block() + nb::kCurrentGroup), from);
    EXPECT_EQ(R8(kNamedResourceLoadState), 0u);

    W8(kNamedResourceLoadState, 1);
    W32(block() + nb::kVariants, 0);
    std::vector<uint8_t> flag_seen;
    Fake watch(sys::build_resource_path, [&](Ctx* k) {
      flag_seen.push_back(R8(kNamedResourceLoadState));
      k->r[3] = 1;
    });
    job(&c);
    ASSERT_EQ(flag_seen.size(), 1u);
    EXPECT_EQ(flag_seen[0], 0u);
    EXPECT_EQ(R8(block() + nb::kCurrentGroup), 0u);
    EXPECT_EQ(R8(kNamedResourceLoadState), 1u);
  }
}

TEST_F(NamedSlotsTest, LoadRefusesWithoutBlockOrListAndReleasesWhenOutOfMemory) {
  put_list({{8, 0u}});
  EXPECT_EQ(named_slots_load(&c, kList), 0);
  init_block();
  EXPECT_EQ(named_slots_load(&c, 0u), 0);
  EXPECT_EQ(R32(block() + nb::kGroups), 0u);
  EXPECT_EQ(named_resource_load_wait(&c), int32_t(nb::kNoGroup));  // no groups yet

  // A failed allocation of a later group goes on without it.
  heap.fail_from = int(heap.allocs.size()) + 1;
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  EXPECT_EQ(R8(block() + nb::kGroupCount), 1u);
  // The first table cannot be allocated: everything is released, the old table once.
  const uint32_t old = R32(block() + nb::kGroups);
  ASSERT_NE(old, 0u);
  heap.fail = true;
  EXPECT_EQ(named_slots_load(&c, kList), -1);
  EXPECT_EQ(block(), 0u);
  size_t old_frees = 0;
  for (const auto& f : heap.frees) old_frees += f.addr == old;
  EXPECT_EQ(old_frees, 1u);
  heap.fail = false;
  EXPECT_EQ(named_resource_load_wait(&c), 0);
}

TEST_F(NamedSlotsTest, MarkReadsAtMostFifteenIndicesInsideTheSlots) {
  init_block();
  put_list({{8, 0u}});  // two rows: a write past row 0 shows in row 1
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  W8(block() + nb::kCurrentGroup, 0);
  std::vector<int32_t> idx;
  for (int32_t k = 0; k < 15; ++k) idx.push_back(k * 10);
  idx[3] = -1;
  idx[4] = 1000;  // outside the slots
  idx[5] = -7;
  const uint32_t e = put_entry(0, idx, 40);  // more than the record holds
  W32(e + sl::kIndices + 4 * 15, 999);       // words after the fifteen are not indices
  EXPECT_EQ(named_slots_mark(&c, e, 0, 1), 1);
  for (uint32_t i = 0; i < nb::kSlotMax; ++i) {
    const bool listed = i % 10 == 0 && i / 10 < 15 && i / 10 != 3 && i / 10 != 4 && i / 10 != 5;
    EXPECT_EQ(want(0, i), listed ? 5 : 0) << i;
    EXPECT_EQ(want(1, i), 0u) << i;
  }
  // A count below the fifteen: the indices after it are not read.
  EXPECT_EQ(named_slots_mark(&c, put_entry(2, {21, 31}, 1), 1, 0), 1);
  EXPECT_EQ(want(0, 21), 2u);
  EXPECT_EQ(want(0, 31), 0u);
  EXPECT_EQ(named_slots_mark(&c, 0u, 0, 0), 0);
  // A current group at the count has no row: nothing is written past the table.
  const uint32_t past = R32(block() + nb::kGroups) + 2 * nb::kSlotMax;
  const std::vector<uint8_t> after_table = get_bytes(past, 16);
  W8(block() + nb::kCurrentGroup, 2);
  EXPECT_EQ(named_slots_mark(&c, put_entry(3, {7}, 1), 1, 0), 1);
  EXPECT_EQ(get_bytes(past, 16), after_table);
  // While no group is being built nothing is marked.
  W8(block() + nb::kCurrentGroup, nb::kNoGroup);
  EXPECT_EQ(named_slots_mark(&c, put_entry(1, {7}, 1), 1, 0), 1);
  EXPECT_EQ(want(0, 7), 0u);
  named_slots_release(&c);
  EXPECT_EQ(named_slots_mark(&c, e, 0, 0), 0);
}

TEST_F(NamedSlotsTest, GroupCountStopsBelowTheNoGroupMark) {
  init_block();
  put_entry(1, {3}, 1);
  std::vector<std::pair<int32_t, uint32_t>> items(300, {8, 0u});
  items.push_back({2, 1u});
  put_list(items);
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  EXPECT_EQ(R8(block() + nb::kGroupCount), 255u);
  EXPECT_EQ(heap.size_of(R32(block() + nb::kGroups)), 255u * nb::kSlotMax);
  EXPECT_EQ(want(254, 3), 1u);
}

TEST_F(NamedSlotsTest, UnloadDropsWhatTheFirstGroupDoesNotWant) {
  init_block();
  reg("a");
  reg("b");
  for (uint32_t v = 0; v < 3; ++v) {
    named_slot_get(&c, 0u, v == 2, v == 1);
    named_slot_get(&c, 1u, v == 2, v == 1);
  }
  // Without a group table everything stays.
  named_slots_unload(&c);
  for (uint32_t v = 0; v < 3; ++v) EXPECT_NE(variant(v, 0), 0u);
  put_entry(1, {0}, 1);
  put_entry(2, {1}, 1);
  put_list({{2, 1u | (1u << 31)}, {8, 0u}, {2, 2u}});
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  named_slots_unload(&c);
  EXPECT_NE(variant(0, 0), 0u);  // slot 0 wants A and C in the first group
  EXPECT_EQ(variant(1, 0), 0u);
  EXPECT_NE(variant(2, 0), 0u);
  for (uint32_t v = 0; v < 3; ++v) EXPECT_EQ(variant(v, 1), 0u);
  EXPECT_EQ(hook.count(), 4u);
}

TEST_F(NamedSlotsTest, ReleaseCallsTheHookOfOpenRecordsOnly) {
  init_block();
  reg("a");
  reg("b");
  const uint32_t r0 = named_slot_get(&c, 0u, 0, 0);
  const uint32_t r1 = named_slot_get(&c, 1u, 1, 0);
  W32(r0 + sys::media_record::kOpen, 1);
  W32(r1 + sys::media_record::kOpen, 0);
  put_list({{8, 0u}});
  ASSERT_EQ(named_slots_load(&c, kList), 1);
  const uint32_t b = block(), groups = R32(b + nb::kGroups);
  named_slots_release(&c);
  ASSERT_EQ(hook.count(), 1u);
  EXPECT_EQ(hook.call(0).arg(0), r0);
  for (uint32_t a : {r0, r1, groups, b}) EXPECT_TRUE(heap.freed.count(a)) << std::hex << a;
  EXPECT_EQ(heap.live_count(), 0u);
  EXPECT_EQ(destroy.call(0).arg(0), kRegistry);
  EXPECT_EQ(block(), 0u);
  named_slots_release(&c);  // nothing left: no effect
  EXPECT_EQ(destroy.count(), 1u);
}

// The release and the unload both walk all thousand slots.
TEST_F(NamedSlotsTest, TheLastSlotIsReleasedAndUnloaded) {
  constexpr uint32_t kLast = nb::kSlotMax - 1;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "release" : "unload");
    names.clear();
    init_block();
    for (uint32_t i = 0; i < nb::kSlotMax; ++i) ASSERT_EQ(reg("n" + std::to_string(i)), int32_t(i));
    const uint32_t r = named_slot_get(&c, kLast, 0, 0);
    ASSERT_NE(r, 0u);
    if (pass == 0) {
      W32(r + sys::media_record::kOpen, 1);
      const size_t hooks = hook.count();
      named_slots_release(&c);
      ASSERT_EQ(hook.count(), hooks + 1);
      EXPECT_EQ(hook.calls().back().arg(0), r);
      EXPECT_EQ(heap.live_count(), 0u);
      continue;
    }
    put_entry(1, {0}, 1);  // the first group wants slot 0 only
    put_list({{2, 1u | (1u << 31)}, {8, 0u}});
    ASSERT_EQ(named_slots_load(&c, kList), 1);
    named_slots_unload(&c);
    EXPECT_EQ(variant(0, kLast), 0u);
    EXPECT_TRUE(heap.freed.count(r));
    named_slots_release(&c);
  }
}

TEST_F(NamedSlotsTest, SmallHooksAnswerTheirConstants) {
  c.r[3] = 1234;
  EXPECT_EQ(named_slots_collect(&c, 1234u), 0);
  EXPECT_EQ(named_slots_hook_one_a(&c), 1);
  EXPECT_EQ(named_slots_hook_one_b(&c), 1);
  Fake report(video::assert_fail);
  EXPECT_EQ(named_slots_init_check(&c), 0);
  ASSERT_EQ(report.count(), 1u);
  EXPECT_EQ(report.call(0).arg(1), kNamedSlotsCheckExpr);
  EXPECT_EQ(report.call(0).arg(2), kNamedSlotsCheckFile);
  EXPECT_EQ(report.call(0).arg(3), uint32_t(kNamedSlotsCheckLine));
  c.r[3] = 77;
  named_slots_hook_empty(&c);
  EXPECT_EQ(c.r[3], 77u);
}
}  // namespace

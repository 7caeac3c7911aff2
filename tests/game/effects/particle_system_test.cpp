/*
 * Covers the particle pool from its creation to its release, and what happens to a particle in
 * between: spawning, the per-frame update, collisions, trail and colour. Apart from the init
 * tests, the block is placed in guest memory by hand, particles are written straight into slots,
 * and the routine under test is run against Fakes of the routines it calls. Results are read from
 * the slot records and the recorded arguments. Many floats are compared bit for bit, so an
 * expected value has to repeat the order and single-precision rounding of the steps. The fixtures
 * build on ParticleTest and differ mainly in the neighbours they replace.
 */
#include "game/effects/particle_system.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "game/definitions/spawner.h"
#include "game/flow/game_record.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/resource_sets.h"
#include "tests/game/effects/particle_fixture.h"

namespace {
using namespace particle_test;
using vecmat::get_v3;
using vecmat::put_v3;
using vecmat::V3;

// Just an address that kind records can point to. A Fake sits on it, so a call through the kind
// table is counted like any other.
constexpr uint32_t kBehaviour = 0x80700000u;  // a kind behaviour routine of the test
constexpr uint32_t kVecA = 0x80600000u, kVecB = 0x80600010u, kData = 0x80600040u;

float life(uint32_t i) { return RF32(slot(i) + pt::kLifeLeft); }

// ---- Life cycle -------------------------------------------------------------------------------

class ParticlePoolTest : public ParticleTest {
 protected:
  GuestHeap heap{0x80900000u};
  // Created lists get the ids 6, 7 and so on, distinct from the 4 and 5 of a block placed by hand.
  int32_t next_list = 6;
  Fake create{draw2d::effect_list_create, [this](Ctx* t) { t->r[3] = uint32_t(next_list++); }};
  Fake destroy{draw2d::effect_list_destroy};
  Fake configure{effects::effect_lists_configure};
  Fake build{mesh::mesh_kind_set_build, [](Ctx* t) { t->r[3] = 1; }};
  Fake release_set{mesh::mesh_kind_set_release};
  Fake behaviour{kBehaviour};
};

// Starts from a null block pointer, which init requires. The fake heap hands out memory full of
// marker bytes, so the zeros checked here prove that init clears the block itself.
TEST_F(ParticlePoolTest, InitMakesTheBlockAndItsLists) {
  put_u32(effects::kParticleSystemBlock, 0);
  ASSERT_EQ(effects::particle_system_init(&c), 1);
  const uint32_t b = R32(effects::kParticleSystemBlock);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].addr, b);
  EXPECT_EQ(heap.allocs[0].size, blk::kSize);
  EXPECT_EQ(heap.allocs[0].category, 9u);
  // The marker bytes of the fake heap are cleared.
  EXPECT_EQ(R32(b + blk::kRingIndex), 0u);
  EXPECT_EQ(R32(b + 100 * pt::kSize + pt::kLifeLeft), 0u);
  ASSERT_EQ(create.count(), 2u);
  // Two lists from one texture name, alike but for the last two arguments.
  const uint32_t want[2][5] = {{effects::kImgParticleTextureName, 2, 1, 256, 64},
                               {effects::kImgParticleTextureName, 2, 1, 1024, 256}};
  for (int i = 0; i < 2; ++i)
    for (int a = 0; a < 5; ++a) EXPECT_EQ(create.call(i).arg(a), want[i][a]) << i << " " << a;
  // The ids are stored as single bytes in the order of creation.
  EXPECT_EQ(R8(b + blk::kEffectListFirst), 6u);
  EXPECT_EQ(R8(b + blk::kEffectListSecond), 7u);
  for (uint32_t i = 0; i < blk::kStageListSlots; ++i)
    EXPECT_EQ(R8(b + blk::kStageEffectLists + i), 0xFFu);
  ASSERT_EQ(configure.count(), 1u);
  EXPECT_EQ(configure.call(0).arg(0) & 0xFF, 1u);
  ASSERT_EQ(build.count(), 1u);
  // The two floats put at kImgMeshKindBase and kImgMeshKindStep.
  EXPECT_EQ(build.call(0).farg(0), 0.25);
  EXPECT_EQ(build.call(0).farg(1), 0.75);
  // The first, second, a middle and the last record stand for the whole array of 1,024.
  for (uint32_t i : {0u, 1u, 511u, 1023u})
    EXPECT_EQ(R32(b + blk::kInstanceRecords + blk::kInstanceRecordSize * i), 5u) << i;
  // Just the first word of a record is set to 5; the one after it stays zero.
  EXPECT_EQ(R32(b + blk::kInstanceRecords + blk::kInstanceRecordSize * 1023 + 4), 0u);
  // Past the last stage list and the last instance record: the list count (the configure
  // routine's to set, a fake here) and the first matrix stay cleared.
  EXPECT_EQ(R8(b + blk::kStageEffectListCount), 0u);
  EXPECT_EQ(R32(b + blk::kInstanceMatrices), 0u);
}

// The two failures have different results: 0 when a block already exists, -1 when the allocation
// fails. Neither makes an effect list, and after a failed allocation the pointer has to stay null
// so that a later init can succeed.
TEST_F(ParticlePoolTest, InitRefusesASecondSystemAndReportsAFailedAllocation) {
  put_u32(effects::kParticleSystemBlock, kBlock);
  EXPECT_EQ(effects::particle_system_init(&c), 0);
  EXPECT_TRUE(heap.allocs.empty());
  EXPECT_EQ(create.count(), 0u);
  EXPECT_EQ(R32(effects::kParticleSystemBlock), kBlock);

  put_u32(effects::kParticleSystemBlock, 0);
  heap.fail = true;
  EXPECT_EQ(effects::particle_system_init(&c), -1);
  EXPECT_EQ(R32(effects::kParticleSystemBlock), 0u);
  EXPECT_EQ(create.count(), 0u);
  EXPECT_EQ(build.count(), 0u);
}

// The setting-dependent images: kinds 10/21, 11/22 and 48/49.
struct ImageCase {
  int32_t setting;
  uint8_t a, b, d;
};
uint8_t image(uint32_t k) { return R8(kind_rec(k) + pk::kImage); }
// Also looks at kinds 12 and 47, whose images must keep the 7 + k of the kind table, to catch a
// write one record too far.
void expect_images(uint8_t a, uint8_t b, uint8_t d) {
  EXPECT_EQ(image(10), a);
  EXPECT_EQ(image(21), a);
  EXPECT_EQ(image(11), b);
  EXPECT_EQ(image(22), b);
  EXPECT_EQ(image(48), d);
  EXPECT_EQ(image(49), d);
  EXPECT_EQ(image(12), 7u + 12u);  // neighbours untouched
  EXPECT_EQ(image(47), 7u + 47u);
}

// The line runs between 0 and 1: -3 and 0 give one set of images, 1 and 5 the other.
TEST_F(ParticlePoolTest, TheSettingChoosesTheKindImages) {
  const ImageCase cases[] = {
      {-3, 11, 12, 0x32}, {0, 11, 12, 0x32}, {1, 3, 4, 0x22}, {5, 3, 4, 0x22}};
  for (const ImageCase& k : cases) {
    SCOPED_TRACE(k.setting);
    // Run again for each setting to bring all kind images back to 7 + k, since the step under test
    // overwrites them.
    SetUp();
    put_u32(kSettingWord, uint32_t(k.setting));
    effects::particle_kinds_apply_setting(&c);
    expect_images(k.a, k.b, k.d);
    // Reset ends with the same step.
    for (uint32_t kk : {10u, 11u, 21u, 22u, 48u, 49u}) put_u8(kind_rec(kk) + pk::kImage, 0x99);
    place_block();
    EXPECT_EQ(effects::particle_system_reset(&c), 1);
    expect_images(k.a, k.b, k.d);
  }
}

// With a setting above 0 init leaves the kind table alone; it writes images just for 0 and below.
// This differs from reset, which writes one set or the other.
TEST_F(ParticlePoolTest, InitSetsOnlyTheSecondImageSet) {
  for (int32_t setting : {0, 4}) {
    SCOPED_TRACE(setting);
    SetUp();
    put_u32(effects::kParticleSystemBlock, 0);
    put_u32(kSettingWord, uint32_t(setting));
    ASSERT_EQ(effects::particle_system_init(&c), 1);
    if (setting > 0) {
      for (uint32_t k : {10u, 11u, 21u, 22u, 48u, 49u}) EXPECT_EQ(image(k), 7u + k) << k;
    } else {
      expect_images(11, 12, 0x32);
    }
  }
}

// A behaviour is called when the kind has a routine, its mode is 0 and the life left is not equal
// to the dead value. Equality is the test, not order, so -1 and a NaN count as live here although
// the slot search treats values below dead as free.
TEST_F(ParticlePoolTest, ResetCallsTheBehavioursOfLiveModeZeroKindsAndClearsThePool) {
  place_block();
  put_kind(1, 0, 0, 0, kBehaviour);  // called
  put_kind(2, 0, 0, 3, kBehaviour);  // a movement mode: not called
  put_kind(3, 0, 0, 0, 0);           // no routine
  live(5, 1, 2.5f);
  live(9, 2, 1.0f);
  live(11, 3, 1.0f);
  live(700, 1, -1.0f);             // below dead but not equal: called
  live(8, 1, 0.0f);                // exactly dead: skipped
  live(blk::kSlots - 1, 1, 0.5f);  // the last of the 1,024
  put_u32(slot(20) + pt::kKind, 1);
  // Written as raw bits because the value is a NaN, which compares unequal to everything, the dead
  // value included.
  put_u32(slot(20) + pt::kLifeLeft, 0x7FC00000u);  // unordered: called
  // The ring index, the instance matrices and the list ids are outside what reset clears, so they
  // get recognisable values here and are checked at the end.
  put_u32(kBlock + blk::kRingIndex, 77);
  // The records' first word is set back to 5 as init does it; slot 3 and the last one are spoiled
  // to show that.
  put_u32(kBlock + blk::kInstanceRecords + blk::kInstanceRecordSize * 3, 0);
  const uint32_t last_instance =
      kBlock + blk::kInstanceRecords + blk::kInstanceRecordSize * (blk::kSlots - 1);
  put_u32(last_instance, 0);
  put_u32(kBlock + blk::kInstanceMatrices, 0x12345678u);
  EXPECT_EQ(effects::particle_system_reset(&c), 1);
  ASSERT_EQ(behaviour.count(), 4u);
  // Calls come in ascending slot order: slot 8 is dead, while 9 and 11 belong to kinds without a
  // call.
  const uint32_t slots[] = {5, 20, 700, blk::kSlots - 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(behaviour.call(i).arg(0), slot(slots[i]));
    EXPECT_EQ(behaviour.call(i).arg(1), kind_rec(1));
    EXPECT_EQ(behaviour.call(i).arg(2), 0u);
  }
  // The last argument is the particle's own life left, not a time step.
  EXPECT_EQ(behaviour.call(0).farg(0), 2.5);
  EXPECT_TRUE(std::isnan(behaviour.call(1).farg(0)));
  EXPECT_EQ(behaviour.call(2).farg(0), -1.0);
  // Cleared whether or not a behaviour was called.
  for (uint32_t i : {5u, 9u, 11u, 20u, 700u}) EXPECT_EQ(R32(slot(i) + pt::kLifeLeft), 0u) << i;
  EXPECT_EQ(R32(slot(5) + pt::kKind), 0u);
  EXPECT_EQ(R32(kBlock + blk::kRingIndex), 77u);
  EXPECT_EQ(R32(kBlock + blk::kInstanceRecords + blk::kInstanceRecordSize * 3), 5u);
  EXPECT_EQ(R32(last_instance), 5u);
  EXPECT_EQ(R32(kBlock + blk::kInstanceMatrices), 0x12345678u);
  EXPECT_EQ(R8(kBlock + blk::kEffectListSecond), 5u);

  put_u32(effects::kParticleSystemBlock, 0);
  // 0 tells the caller that there was no block; with one the result is 1.
  EXPECT_EQ(effects::particle_system_reset(&c), 0);
}

// ---- The slot ring ----------------------------------------------------------------------------

struct RingCase {
  const char* name;
  uint32_t ring;
  std::vector<std::pair<uint32_t, float>> lives;  // slot, life_left; others free
  bool all_live;                                  // every other slot given life 50
  uint32_t want;
  bool evicts;
};

// The search begins one past the ring index and wraps from 1023 to 0. It takes the first slot at
// or below the dead value; if it finds none, the slot with the least life. The slot of the ring
// index itself is not considered: at index 40 with slot 40 free, slot 300 is evicted instead.
TEST_F(ParticlePoolTest, SlotNextWalksBehindTheLastSlotAndEvictsTheLeastLife) {
  // In the tie case the walk starts at 501 and meets 600 before it wraps round to 3, so an equal
  // life does not replace the candidate. In the limit case every life is 2,000,000, above the
  // 1,000,000 of kImgSlotWalkLimit, so no candidate arises and slot 0 remains.
  const RingCase cases[] = {
      {"fresh pool", 0, {}, false, 1, false},
      {"wraps from the last slot", 1023, {}, false, 0, false},
      {"skips live slots", 10, {{11, 1.0f}, {12, 2.0f}}, false, 13, false},
      {"below dead counts as free", 10, {{11, -0.5f}}, false, 11, false},
      {"least life evicted, own slot free",
       40,
       {{7, 3.0f}, {300, 2.0f}, {40, 0.0f}},
       true,
       300,
       true},
      {"ties keep the earlier slot from the walk", 500, {{600, 2.0f}, {3, 2.0f}}, true, 600, true},
      {"none below the limit: slot 0", 9, {{0, 2.0e6f}}, true, 0, true},
  };
  put_kind(1, 0, 0, 0, kBehaviour);
  for (const RingCase& k : cases) {
    SCOPED_TRACE(k.name);
    place_block();
    const size_t before = behaviour.count();
    if (k.all_live) {
      // The limit case is told apart by its name, so renaming it would silently fill the pool with
      // lives of 50 instead.
      const float big = std::string(k.name).find("limit") != std::string::npos ? 2.0e6f : 50.0f;
      for (uint32_t i = 0; i < blk::kSlots; ++i) live(i, 1, big);
    }
    // After the filling loop, so that the listed lives replace the common one.
    for (auto [s, l] : k.lives) live(s, 1, l);
    put_u32(kBlock + blk::kRingIndex, k.ring);
    EXPECT_EQ(effects::particle_slot_next(&c), int32_t(k.want));
    // The returned slot also becomes the new ring index, where the next search starts.
    EXPECT_EQ(R32(kBlock + blk::kRingIndex), k.want);
    ASSERT_EQ(behaviour.count() - before, k.evicts ? 1u : 0u);
    if (k.evicts) {
      const FakeCall& call = behaviour.calls().back();
      EXPECT_EQ(call.arg(0), slot(k.want));
      EXPECT_EQ(call.arg(1), kind_rec(1));
      EXPECT_EQ(call.arg(2), 0u);
      EXPECT_EQ(float(call.farg(0)), life(k.want));
    }
  }
}

// Same rule as in reset: with mode 4 the particle is evicted without a word to its routine. Slot
// 17 is chosen for its life of 1 against 5 elsewhere.
TEST_F(ParticlePoolTest, EvictionCallsNoBehaviourOfAMovementModeKind) {
  place_block();
  put_kind(2, 0, 0, 4, kBehaviour);
  for (uint32_t i = 0; i < blk::kSlots; ++i) live(i, 2, 5.0f);
  live(17, 2, 1.0f);
  EXPECT_EQ(effects::particle_slot_next(&c), 17);
  EXPECT_EQ(behaviour.count(), 0u);
}

// ---- Save and restore -------------------------------------------------------------------------

TEST_F(ParticlePoolTest, SaveMovesTheRecordsAsideAndRestoreBringsThemBack) {
  place_block();
  put_kind(1, 0, 0, 0, kBehaviour);
  live(3, 1, 4.0f);
  // A mark in the last slot, so a copy that ends too early is noticed.
  put_u32(slot(1023) + pt::kColour, 0xAABBCCDDu);
  put_u32(kBlock + blk::kRingIndex, 3);
  put_u32(effects::kSavedPoolBuffer, 0);
  // Snapshot taken before the save; the buffer and later the restored pool must both match it byte
  // for byte.
  const std::vector<uint8_t> pool = get_bytes(kBlock, blk::kPoolSize);
  ASSERT_EQ(effects::particle_pool_save(&c), 1);
  const uint32_t saved = R32(effects::kSavedPoolBuffer);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].addr, saved);
  EXPECT_EQ(heap.allocs[0].size, blk::kPoolSize);
  EXPECT_EQ(heap.allocs[0].category, 9u);
  EXPECT_EQ(get_bytes(saved, blk::kPoolSize), pool);
  EXPECT_EQ(get_bytes(kBlock, blk::kPoolSize), std::vector<uint8_t>(blk::kPoolSize, 0));
  EXPECT_EQ(R32(effects::kSavedRingIndex), 3u);
  EXPECT_EQ(behaviour.count(), 0u);
  // The refusal allocates nothing, so the first copy is neither lost nor overwritten.
  EXPECT_EQ(effects::particle_pool_save(&c), -1);
  EXPECT_EQ(heap.allocs.size(), 1u);

  // A particle spawned meanwhile gets its reset-time call, then the saved ones are back.
  live(8, 1, 1.5f);
  put_u32(kBlock + blk::kRingIndex, 8);
  // The particle in slot 8 is about to be overwritten, so its behaviour is called first. The pool,
  // and the ring index of 3, then return as they were.
  ASSERT_EQ(effects::particle_pool_restore(&c), 1);
  ASSERT_EQ(behaviour.count(), 1u);
  EXPECT_EQ(behaviour.call(0).arg(0), slot(8));
  EXPECT_EQ(get_bytes(kBlock, blk::kPoolSize), pool);
  EXPECT_EQ(R32(kBlock + blk::kRingIndex), 3u);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, saved);
  EXPECT_EQ(heap.frees[0].category, 9u);
  EXPECT_EQ(R32(effects::kSavedPoolBuffer), 0u);
  EXPECT_EQ(effects::particle_pool_restore(&c), -1);
  EXPECT_EQ(heap.frees.size(), 1u);
}

// The copy is allocated before anything is cleared, so a failure costs no particle. The result 0
// is distinct from the -1 of a save already in progress.
TEST_F(ParticlePoolTest, AFailedSaveLeavesThePoolUntouched) {
  place_block();
  live(3, 1, 4.0f);
  put_u32(effects::kSavedPoolBuffer, 0);
  heap.fail = true;
  EXPECT_EQ(effects::particle_pool_save(&c), 0);
  EXPECT_EQ(R32(effects::kSavedPoolBuffer), 0u);
  EXPECT_EQ(life(3), 4.0f);
}

// Save returns 0 before asking for memory. Restore still has a duty without a block, which is to
// free the copy, and reports 1.
TEST_F(ParticlePoolTest, WithoutABlockNothingIsSavedAndARestoreOnlyFreesTheCopy) {
  put_u32(effects::kParticleSystemBlock, 0);
  put_u32(effects::kSavedPoolBuffer, 0);
  put_u32(kMem1Base + 0x100, 0x5A5A5A5Au);  // low memory stays as it is
  EXPECT_EQ(effects::particle_pool_save(&c), 0);
  EXPECT_TRUE(heap.allocs.empty());
  EXPECT_EQ(R32(effects::kSavedPoolBuffer), 0u);
  EXPECT_EQ(R32(kMem1Base + 0x100), 0x5A5A5A5Au);

  // A copy left from a block that is gone: freed, nothing written.
  const uint32_t saved = heap.allocate(blk::kPoolSize, 9);
  put_u32(effects::kSavedPoolBuffer, saved);
  EXPECT_EQ(effects::particle_pool_restore(&c), 1);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, saved);
  EXPECT_EQ(R32(effects::kSavedPoolBuffer), 0u);
  EXPECT_EQ(R32(kMem1Base + 0x100), 0x5A5A5A5Au);
}

// ---- Release ----------------------------------------------------------------------------------

TEST_F(ParticlePoolTest, ReleaseRestoresResetsAndDestroysTheLists) {
  place_block();
  put_kind(1, 0, 0, 0, kBehaviour);
  put_u32(effects::kSavedPoolBuffer, 0);
  live(3, 1, 4.0f);
  ASSERT_EQ(effects::particle_pool_save(&c), 1);
  // Stage slots 0, 2, 4 and the last are filled; the rest keep 0xFF, which marks an unused entry
  // and is passed over.
  put_u8(kBlock + blk::kStageEffectLists + 0, 8);
  put_u8(kBlock + blk::kStageEffectLists + 2, 0);
  put_u8(kBlock + blk::kStageEffectLists + 4, 0xFD);  // a failed creation: asked to destroy
  put_u8(kBlock + blk::kStageEffectLists + blk::kStageListSlots - 1, 6);  // the last of seven
  effects::particle_system_release(&c);
  // The saved particle's behaviour runs once, during the reset after the restore.
  ASSERT_EQ(behaviour.count(), 1u);
  // Slot 3 was empty when release began, so this call can come just from the restored copy.
  EXPECT_EQ(behaviour.call(0).arg(0), slot(3));
  EXPECT_EQ(release_set.count(), 1u);
  std::vector<uint32_t> ids;
  for (const FakeCall& k : destroy.calls()) ids.push_back(k.arg(0));
  // The first and second list, then the stage lists in index order. 0 is destroyed as a stage
  // list, and 0xFD arrives sign-extended as -3.
  EXPECT_EQ(ids, (std::vector<uint32_t>{4, 5, 8, 0, 0xFFFFFFFDu, 6}));
  ASSERT_EQ(heap.frees.size(), 2u);
  // The first free is the saved copy's; the block goes last, after the list ids in it have been
  // read.
  EXPECT_EQ(heap.frees[1].addr, kBlock);
  EXPECT_EQ(heap.frees[1].category, 9u);
  EXPECT_EQ(R32(effects::kParticleSystemBlock), 0u);
  EXPECT_EQ(R32(effects::kSavedPoolBuffer), 0u);
}

// For the first list an id of 0 means there is none, unlike a stage list, where 0 is destroyed. A
// release without a block frees and destroys nothing but still releases the mesh kind set, hence
// the count of 2.
TEST_F(ParticlePoolTest, ReleaseKeepsListsWithIdZeroAndDoesNothingWithoutABlock) {
  place_block();
  put_u8(kBlock + blk::kEffectListFirst, 0);
  effects::particle_system_release(&c);
  std::vector<uint32_t> ids;
  for (const FakeCall& k : destroy.calls()) ids.push_back(k.arg(0));
  EXPECT_EQ(ids, (std::vector<uint32_t>{5}));

  effects::particle_system_release(&c);
  EXPECT_EQ(destroy.count(), 1u);
  EXPECT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(release_set.count(), 2u);
}
// ---- Spawning ---------------------------------------------------------------------------------

class ParticleSpawnTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    place_block();
    put_v3(kVecA, {1.0f, 2.0f, 3.0f});
    put_v3(kVecB, {0.5f, -0.25f, 4.0f});
  }
  // The default t of 0 equals the dead value, which asks for the kind's own lifetime.
  int32_t spawn(int32_t kind, uint8_t mode = 0, uint32_t vel = kVecB, uint32_t data = 0,
                uint8_t len = 0, float t = 0.0f) {
    return effects::particle_spawn(&c, kind, mode, kVecA, vel, data, len, t);
  }
  // With the ring index at 0 the first spawn lands in slot 1. Tests that spawn again have to place
  // the block anew, or p() would point at an older particle.
  static uint32_t p() { return slot(1); }
  static float f(uint32_t off) { return RF32(p() + off); }
};

// These checks come before the slot search, so the ring index stays where it was. A null velocity
// is not among the refusals; it is allowed.
TEST_F(ParticleSpawnTest, RefusalsTakeNoSlot) {
  struct Case {
    const char* name;
    uint32_t block;
    int32_t kind;
    uint32_t pos;
  } cases[] = {
      {"no block", 0, 5, kVecA}, {"kind 0", kBlock, 0, kVecA}, {"no position", kBlock, 5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(effects::kParticleSystemBlock, k.block);
    EXPECT_EQ(effects::particle_spawn(&c, k.kind, 0, k.pos, kVecB, 0, 0, 0.0f), -1);
    EXPECT_EQ(R32(kBlock + blk::kRingIndex), 0u);
    EXPECT_EQ(R32(p() + pt::kKind), 0u);
  }
}

// Below setting 3 these two kinds are dropped silently: the result is 1 as for a spawned particle,
// but no slot is taken. A caller cannot tell the difference from the result.
TEST_F(ParticleSpawnTest, KindsThreeAndFourFollowTheSetting) {
  const struct {
    int32_t setting;
    bool spawns;
  } cases[] = {{-1, false}, {0, false}, {1, false}, {2, false}, {3, true}, {9, true}};
  for (auto k : cases) {
    for (int32_t kind : {3, 4}) {
      SCOPED_TRACE(testing::Message() << k.setting << " kind " << kind);
      place_block();
      put_u32(kSettingWord, uint32_t(k.setting));
      EXPECT_EQ(spawn(kind), 1);
      EXPECT_EQ(R32(kBlock + blk::kRingIndex), k.spawns ? 1u : 0u);
      EXPECT_EQ(R32(p() + pt::kKind), k.spawns ? uint32_t(kind) : 0u);
    }
  }
}

TEST_F(ParticleSpawnTest, AWorldParticleTakesItsKindsDefaults) {
  // The life left is then set to exactly dead, so the slot counts as free.
  mem_fill(p(), 0xEE, pt::kSize);  // an old particle's bytes: cleared
  put_f32(p() + pt::kLifeLeft, 0.0f);
  ASSERT_EQ(spawn(5), 1);
  EXPECT_EQ(R32(p() + pt::kKind), 5u);
  EXPECT_EQ(R8(p() + pt::kScreenMode), 0u);
  EXPECT_EQ(get_v3(p() + pt::kPosition), (V3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(get_v3(p() + pt::kVelocity), (V3{0.5f, -0.25f, 4.0f}));
  // Sizes, lifetime, bounce and drag are copied from the kind record; the two size scales start at
  // 1 and the colour at opaque white.
  EXPECT_EQ(f(pt::kSizeStart), 2.0f);
  EXPECT_EQ(f(pt::kSizeEnd), 6.0f);
  EXPECT_EQ(f(pt::kSizeScale), 1.0f);
  EXPECT_EQ(f(pt::kSizeScale2), 1.0f);
  EXPECT_EQ(f(pt::kLifeTotal), 10.0f);
  EXPECT_EQ(f(pt::kLifeLeft), 10.0f);
  EXPECT_EQ(f(pt::kBounce), 0.5f);
  EXPECT_EQ(f(pt::kDrag), 0.98f);
  EXPECT_EQ(R32(p() + pt::kColour), 0xFFFFFFFFu);
  EXPECT_EQ(f(pt::kRotation), 0.0f);
  EXPECT_EQ(f(pt::kRotationSpeed), 0.0f);
  EXPECT_EQ(get_bytes(p() + pt::kUserData, 16), std::vector<uint8_t>(16, 0));
  // A kind without spawn flags draws no random numbers.
  EXPECT_EQ(rand.count(), 0u);
}

// A lifetime equal to the dead value means the kind's default, here 10. Other values are taken as
// given, even -1. Kinds 42 to 45 have tints in two pairs, and their neighbours 41 and 46 stay
// white.
TEST_F(ParticleSpawnTest, LifetimesAndColours) {
  const struct {
    int32_t kind;
    float life, want_life;
    uint32_t colour;
  } cases[] = {{42, 0.0f, 10.0f, 0xFF1FFF1Fu},  {43, 2.5f, 2.5f, 0xFF1FFF1Fu},
               {44, -1.0f, -1.0f, 0xFF1F3FFFu}, {45, 0.0f, 10.0f, 0xFF1F3FFFu},
               {46, 7.0f, 7.0f, 0xFFFFFFFFu},   {41, 0.0f, 10.0f, 0xFFFFFFFFu}};
  for (auto k : cases) {
    SCOPED_TRACE(k.kind);
    place_block();
    ASSERT_EQ(spawn(k.kind, 0, kVecB, 0, 0, k.life), 1);
    EXPECT_EQ(f(pt::kLifeTotal), k.want_life);
    EXPECT_EQ(f(pt::kLifeLeft), k.want_life);
    EXPECT_EQ(R32(p() + pt::kColour), k.colour);
  }
  // With another dead value, 0 is an ordinary lifetime.
  put_f32(effects::kImgParticleDead, -5.0f);
  place_block();
  ASSERT_EQ(spawn(7, 0, kVecB, 0, 0, 0.0f), 1);
  EXPECT_EQ(f(pt::kLifeTotal), 0.0f);
}

// Data of up to 16 bytes is copied for a kind of mode 0 and ignored for mode 3. Seventeen bytes
// are refused with -1, but that check comes after the slot search.
TEST_F(ParticleSpawnTest, KindDataIsCopiedUpToSixteenBytes) {
  // Twenty distinct bytes, four more than fit, so an overlong copy is recognisable.
  for (uint8_t i = 0; i < 20; ++i) put_u8(kData + i, uint8_t(0x40 + i));
  const struct {
    int32_t mode;
    uint8_t len;
    int32_t result;
    int copied;
  } cases[] = {{0, 16, 1, 16}, {0, 5, 1, 5}, {0, 17, -1, 0}, {3, 16, 1, 0}};
  for (auto k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << " " << int(k.len));
    place_block();
    put_kind(6, 0, 0, k.mode, 0);
    ASSERT_EQ(spawn(6, 0, kVecB, kData, k.len), k.result);
    // Also 1 for the refused case: the ring has moved on although no particle was made.
    EXPECT_EQ(R32(kBlock + blk::kRingIndex), 1u);
    std::vector<uint8_t> want(16, 0);
    for (int i = 0; i < k.copied; ++i) want[i] = uint8_t(0x40 + i);
    EXPECT_EQ(get_bytes(p() + pt::kUserData, 16), want);
    if (k.result == -1) {
      EXPECT_EQ(f(pt::kLifeLeft), 0.0f);  // the slot stays free
    }
  }
  // A scene-collision kind starts its last-test position at the spawn point.
  place_block();
  put_kind(6, 0, 0, 4, 0);
  ASSERT_EQ(spawn(6, 0, kVecB, kData, 16), 1);
  EXPECT_EQ(R8(p() + pt::kCollideCounter), 0u);
  EXPECT_EQ(get_bytes(p() + pt::kLastTest, 12), get_bytes(kVecA, 12));
}

TEST_F(ParticleSpawnTest, AScreenParticleIsPlacedFromScreenTerms) {
  ASSERT_EQ(spawn(5, 3), 1);
  const float z = 0.5f + 3.0f * 0.125f;
  EXPECT_EQ(R8(p() + pt::kScreenMode), 3u);
  EXPECT_EQ(f(pt::kPosition + 8), z);
  EXPECT_EQ(f(pt::kPosition), ((2.0f * 1.0f - 640.0f) / 640.0f) * z * 1.3f);
  EXPECT_EQ(f(pt::kPosition + 4), 0.9f * (((480.0f - 2.0f * 2.0f) / 480.0f) * z));
  // Screen y grows downward, so the velocity's y changes sign.
  EXPECT_EQ(get_v3(p() + pt::kVelocity), (V3{0.5f, 0.25f, 4.0f}));
  place_block();
  // 0xEE in every byte makes the life left a large negative float, so the slot still counts as
  // free. The velocity must come out as zeros and not as these leftovers.
  mem_fill(p(), 0xEE, pt::kSize);
  ASSERT_EQ(spawn(5, 3, 0), 1);
  EXPECT_EQ(get_v3(p() + pt::kVelocity), (V3{0.0f, 0.0f, 0.0f}));
}

// y = V12 x (((h - 2y) / h) x z') and z' = F1EC + z x F218, each step rounded: from (1, 7,
// 1.3) y is 0x3F143022, where (V12 x ((h - 2y) / h)) x z' or (V12 x (h - 2y)) / (h / z') give
// ...21; with F218 = 0.3, from z = 0.7 z' is 0x3F35C290, where a double product gives ...8F.
TEST_F(ParticleSpawnTest, AScreenParticlesHeightRoundsInItsOrder) {
  struct Case {
    V3 at;
    float depth;
    uint32_t offset, bits;
  } cases[] = {{{1.0f, 7.0f, 1.3f}, 0.125f, 4, 0x3F143022u},
               {{1.0f, 2.0f, 0.7f}, 0.3f, 8, 0x3F35C290u}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    place_block();
    put_f32(effects::kImgScreenDepth, k.depth);
    put_v3(kVecA, k.at);
    ASSERT_EQ(spawn(5, 3), 1);
    // Read as a word: a difference in the last bit is the whole point and would be hard to see in
    // a printed float.
    EXPECT_EQ(R32(p() + pt::kPosition + k.offset), k.bits);
  }
}

// The spawn flags: the draws each takes and the fields they give, each step rounded to single.
// The image's scale, drag base and step are 1 / 32767, 0.05 and 0.07 here, and the draws such
// that a product formed in double or regrouped moves the result.
TEST_F(ParticleSpawnTest, SpawnFlagsDrawAndApplyInOrder) {
  const float q = 1.0f / 32767.0f;
  put_f32(effects::kImgRandScale, q);
  put_f32(effects::kImgDragBase, 0.05f);
  put_f32(effects::kImgStep, 0.07f);
  // The two draws that recur below, scaled to fractions of about 0.032 and 0.61.
  const float r1 = rf(1057) * q, r2 = rf(20000) * q;
  const float spin = 6.2831855f;
  // Where flags meet, the draws tell the order. For 0x0003 life uses the first and size the
  // second, and both sizes share one. Of the spin flags 0x10 wins over 0x08 and 0x40 over 0x80.
  // For 0x20 the second draw also gives the sign: 20000 is even and turns backward, 20001 is odd
  // and turns forward.
  struct Case {
    const char* name;
    uint16_t flags;
    // Some draws carry bits that have to be masked off. The drag flag keeps three bits, so 0x1D
    // counts as 5. Flag 0x0100 keeps four bits for bounce, 0x3D giving 13, and then three for
    // drag, 0x0E giving 6. Fractions use the low 15 bits, so 0x18000 adds nothing.
    std::vector<uint32_t> draws;
    float drag, life, size_start, size_end, rotation, speed, bounce;
  } cases[] = {
      {"drag", 0x0004, {5}, 0.05f + rf(5) * 0.01f, 10, 2, 6, 0, 0, 0.5f},
      {"drag mask 7", 0x0004, {0x1D}, 0.05f + rf(5) * 0.01f, 10, 2, 6, 0, 0, 0.5f},
      {"life", 0x0002, {1057}, 0.98f, 10.0f * (0.5f + r1), 2, 6, 0, 0, 0.5f},
      {"size", 0x0001, {1057}, 0.98f, 10, 2.0f * (0.5f + r1), 6.0f * (0.5f + r1), 0, 0, 0.5f},
      {"life then size",
       0x0003,
       {1057, 20000},
       0.98f,
       10.0f * (0.5f + r1),
       2.0f * (0.5f + r2),
       6.0f * (0.5f + r2),
       0,
       0,
       0.5f},
      {"fixed spin", 0x0008, {20000}, 0.98f, 10, 2, 6, r2 * spin, 0.02f, 0.5f},
      {"spin 0x10", 0x0018, {20000, 20000}, 0.98f, 10, 2, 6, spin * r2, r2 * 0.2f - 0.1f, 0.5f},
      {"spin 0x20 even",
       0x0020,
       {1057, 20000},
       0.98f,
       10,
       2,
       6,
       spin * r1,
       (r2 * 0.05f + 0.02f) * -1.0f,
       0.5f},
      {"spin 0x20 odd",
       0x0020,
       {1057, 20001},
       0.98f,
       10,
       2,
       6,
       spin * r1,
       rf(20001) * q * 0.05f + 0.02f,
       0.5f},
      {"spin 0x40",
       0x00C0,
       {1057, 20000},
       0.98f,
       10,
       2,
       6,
       spin * r1,
       (r2 * 0.2f - 0.1f) * 1.5f,
       0.5f},
      {"spin 0x80",
       0x0080,
       {1057, 0x18000 | 20000},
       0.98f,
       10,
       2,
       6,
       spin * r1,
       (r2 * 0.2f - 0.1f) * 0.25f,
       0.5f},
      {"bounce and drag steps",
       0x0100,
       {0x3D, 0x0E},
       0.98f + rf(6) * 0.07f,
       10,
       2,
       6,
       0,
       0,
       0.5f + rf(13) * 0.07f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    place_block();
    put_kind(5, k.flags, 0, 0, 0);
    rolls.assign(k.draws.begin(), k.draws.end());
    const size_t before = rand.count();
    ASSERT_EQ(spawn(5), 1);
    // An extra or missing draw would shift the random sequence for everything that follows, so the
    // number is checked along with the values.
    EXPECT_EQ(rand.count() - before, k.draws.size());
    EXPECT_EQ(f(pt::kDrag), k.drag);
    EXPECT_EQ(f(pt::kLifeTotal), k.life);
    EXPECT_EQ(f(pt::kLifeLeft), k.life);
    EXPECT_EQ(f(pt::kSizeStart), k.size_start);
    EXPECT_EQ(f(pt::kSizeEnd), k.size_end);
    EXPECT_EQ(f(pt::kRotation), k.rotation);
    EXPECT_EQ(f(pt::kRotationSpeed), k.speed);
    EXPECT_EQ(f(pt::kBounce), k.bounce);
  }
}

// The particle's motion is projected to the screen and its x, once normalised, goes through the
// arc lookup. For a velocity y of 0.25 the screen motion is (1, -0.25), x becomes about 0.970, the
// fake answers 1.970 and the downward motion negates it.
TEST_F(ParticleSpawnTest, ScreenDirectionFlagTurnsTheSprite) {
  // The projection doubles x and negates y; the arc lookup answers its argument plus 1.
  vecmat::VectorFakes vectors;
  Fake project{math::mtx44_project_point, [](Ctx* t) {
                 V3 v = get_v3(t->r[4]);
                 put_v3(t->r[3], {2.0f * v.x, -v.y, v.z});
               }};
  Fake arc{math::trig_arc_lookup, [](Ctx* t) { vecmat::set_f1(t, float(t->f[1][0]) + 1.0f); }};
  put_kind(5, 0x0200, 0, 0, 0);
  // A level motion (screen y exactly 0) is not downward: no turn.
  for (float vy : {-0.25f, 0.25f, 0.0f}) {
    SCOPED_TRACE(vy);
    place_block();
    put_v3(kVecB, {0.5f, vy, 0.0f});
    ASSERT_EQ(spawn(5), 1);
    // Two points are projected per spawn, and their difference is the motion on the screen.
    ASSERT_EQ(project.count() % 2, 0u);
    EXPECT_EQ(project.calls().back().arg(2),
              math::kMainCamera + math::camera_record::kWorldToScreen);
    // Screen motion (1, -vy, 0), normalised.
    const float dx = 1.0f, dy = -vy;
    const float len = std::sqrt(dx * dx + dy * dy);
    ASSERT_EQ(arc.count() > 0, true);
    // The expected rotation is built from the argument the lookup really got. The tolerance for
    // the square root then stays in the check above it and the rotation can be compared exactly.
    const float x = float(arc.calls().back().farg(0));
    EXPECT_NEAR(x, dx / len, 1e-6);
    const float want = dy < 0.0f ? (x + 1.0f) * -1.0f : x + 1.0f;
    EXPECT_EQ(f(pt::kRotation), want);
  }
}
// ---- Hit effect, trail and colour ramp --------------------------------------------------------

class ParticleRoutinesTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    place_block();
    mem_fill(kP, 0, pt::kSize);
  }
  static constexpr uint32_t kP = 0x80600100u, kPoint = 0x80600000u, kNormal = 0x80600010u;
};

// Settings of 3 and up and those below 0 use list 1 for any kind; 1 and 2 spawn nothing. At 0 the
// kind decides, 42 and 43 giving list 3 and the others list 4. The draw 0x12345 is cut to 0x2345 =
// 9029, so the size factor is (0.5 + 9029 / 32768) x 1.5, about 1.163.
TEST_F(ParticleRoutinesTest, HitSpawnChoosesTheSpawnerBySettingAndKind) {
  Fake spawner{defs::spawner_spawn_alt};
  struct Case {
    int32_t setting;
    uint32_t kind;
    int32_t list;  // 0: nothing spawned
  } cases[] = {{-2, 42, 1}, {3, 5, 1},  {9, 43, 1}, {1, 5, 0}, {2, 42, 0},
               {0, 42, 3},  {0, 43, 3}, {0, 44, 4}, {0, 5, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.setting << " kind " << k.kind);
    put_u32(kSettingWord, uint32_t(k.setting));
    put_u32(kP + pt::kKind, k.kind);
    rolls = {0x12345};
    const size_t before = spawner.count(), draws = rand.count();
    effects::particle_hit_spawn(&c, kP, kPoint, kNormal, -1);
    if (k.list == 0) {
      EXPECT_EQ(spawner.count(), before);
      // The setting is judged before the draw.
      EXPECT_EQ(rand.count(), draws);
      continue;
    }
    ASSERT_EQ(spawner.count(), before + 1);
    const FakeCall& call = spawner.calls().back();
    EXPECT_EQ(int32_t(call.arg(0)), k.list);
    EXPECT_EQ(call.arg(1), kPoint);
    EXPECT_EQ(call.arg(2), kNormal);
    EXPECT_EQ(call.arg(3), 0u);
    EXPECT_EQ(call.arg(4), 0u);
    EXPECT_EQ(call.arg(5) & 0xFF, 168u);
    EXPECT_EQ(float(call.farg(0)), (0.5f + rf(0x2345) * (1.0f / 32768.0f)) * 1.5f);
    EXPECT_EQ(call.farg(1), 0.0);
    EXPECT_EQ(call.farg(2), 3.0);
  }
}

// The spawner's size factor is (F1EC + r x scale) x F1F4, each step rounded: with 0.7,
// 1 / 32767 and 1.3 it is 0x3F69125B for r = 11, where F1EC x F1F4 + (r x scale) x F1F4 or the
// sum and product in double give an ulp more.
TEST_F(ParticleRoutinesTest, HitSpawnsSizeFactorRoundsInItsOrder) {
  Fake spawner{defs::spawner_spawn_alt};
  put_f32(effects::kImgHalf, 0.7f);
  put_f32(effects::kImgRandScale, 1.0f / 32767.0f);
  put_f32(effects::kImgHitScale, 1.3f);
  put_u32(kSettingWord, 3);
  put_u32(kP + pt::kKind, 5);
  rolls = {11};
  effects::particle_hit_spawn(&c, kP, kPoint, kNormal, -1);
  ASSERT_EQ(spawner.count(), 1u);
  // The argument travels in a double register, so it is narrowed to single before its bits are
  // compared.
  EXPECT_EQ(f32_bits(float(spawner.call(0).farg(0))), 0x3F69125Bu);
}

// An object index from 0 up to the element count less one becomes an address in the array, 144
// bytes per element: index 2 gives kArray + 288. Index 3 equals the count and counts as no object,
// like the negative ones.
TEST_F(ParticleRoutinesTest, HitSpawnAttachesToTheObjectHit) {
  Fake spawner{defs::spawner_spawn_alt};
  constexpr uint32_t kState = 0x80610000u, kObjects = 0x80610100u, kArray = 0x80620000u;
  namespace rs = sys::resource_set;
  put_u32(play::kSessionState, kState);
  put_u32(kState + play::session_state::kResourceSet, kObjects);
  put_u32(kObjects + rs::kElementCount, 3);
  put_u32(kObjects + rs::kElements, kArray);
  const struct {
    int32_t object;
    uint32_t owner;
  } cases[] = {{0, kArray}, {2, kArray + 2 * 144}, {3, 0}, {-1, 0}, {-7, 0}};
  for (auto k : cases) {
    SCOPED_TRACE(k.object);
    effects::particle_hit_spawn(&c, kP, kPoint, kNormal, k.object);
    EXPECT_EQ(spawner.calls().back().arg(4), k.owner);
  }
  // No session: nothing to attach to.
  put_u32(play::kSessionState, 0);
  effects::particle_hit_spawn(&c, kP, kPoint, kNormal, 1);
  EXPECT_EQ(spawner.calls().back().arg(4), 0u);
  // Null pointers spawn nothing.
  const size_t n = spawner.count();
  effects::particle_hit_spawn(&c, 0, kPoint, kNormal, 1);
  effects::particle_hit_spawn(&c, kP, 0, kNormal, 1);
  effects::particle_hit_spawn(&c, kP, kPoint, 0, 1);
  EXPECT_EQ(spawner.count(), n);
}

// The trail routine calls particle_spawn, which is replaced here, so the tests see the kind,
// velocity and life it asks for. Random direction and turn are fixed, which leaves the speed and
// life draws as the variable part.
class TrailTest : public ParticleRoutinesTest {
 protected:
  vecmat::VectorFakes vectors;
  // Keeps the direction at the time of the call and leaves the matrix unwritten; the transform
  // fake does not read it.
  Fake turn{math::mtx44_turn_toward, [this](Ctx* t) { directions.push_back(get_v3(t->r[6])); }};
  Fake direction{math::vec3_random_direction, [](Ctx* t) { put_v3(t->r[3], {0.0f, 1.0f, 0.0f}); }};
  // The matrix turns (0, 1, 0) into (0.6, 0.8, 0).
  Fake transform{math::mtx44_transform_point, [](Ctx* t) { put_v3(t->r[3], {0.6f, 0.8f, 0.0f}); }};
  Fake spawn{effects::particle_spawn, [](Ctx* t) { t->r[3] = 1; }};
  std::vector<V3> directions, screen_points;
  void SetUp() override {
    ParticleRoutinesTest::SetUp();
    put_u32(kP + pt::kKind, 9);
    put_v3(kP + pt::kPosition, {10.0f, 20.0f, 4.0f});
    // Length 5, so the reversed unit direction is (0, 0.6, -0.8).
    put_v3(kP + pt::kVelocity, {0.0f, -3.0f, 4.0f});
    put_f32(kP + pt::kLifeLeft, 20.0f);
    // The two trail kinds get different lifetimes so that the spawned life tells which record was
    // read.
    put_f32(kind_rec(21) + pk::kLifeDefault, 4.0f);
    put_f32(kind_rec(22) + pk::kLifeDefault, 8.0f);
  }
};

// The counter runs through 0 to 3: at 0 kind 22 is spawned, at 2 kind 21, and at 1 and 3 nothing.
// Six calls therefore leave it at 2, with three particles made.
TEST_F(TrailTest, EverySecondCallAlternatesTheTwoKinds) {
  std::vector<int32_t> kinds;
  for (int i = 0; i < 6; ++i) {
    const size_t n = spawn.count();
    effects::particle_trail_spawn(&c, kP);
    kinds.push_back(spawn.count() > n ? int32_t(spawn.calls().back().arg(0)) : 0);
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{22, 0, 21, 0, 22, 0}));
  EXPECT_EQ(R8(kP + pt::kTrailCounter), 2u);
  EXPECT_EQ(rand.count(), 6u);  // two draws per trail particle
  effects::particle_trail_spawn(&c, 0);
  EXPECT_EQ(spawn.count(), 3u);
}

// The life starts from the smaller of the kind's lifetime and the parent's life left, so a trail
// does not begin with more than its parent has. With 8 it is 8 x (0.3 + 3000 / 32768 x 0.5), about
// 2.77; with 3 left it is about 1.04.
TEST_F(TrailTest, TheTrailParticleFollowsTheReversedVelocity) {
  const struct {
    const char* name;
    float life_left;
    uint32_t kind_after;  // counter value before the call
    uint8_t mode;
  } cases[] = {{"default life", 20.0f, 0, 0},
               {"shorter life left", 3.0f, 0, 0},
               {"kind 21", 20.0f, 2, 0},
               {"screen particle", 20.0f, 0, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kP + pt::kTrailCounter, uint8_t(k.kind_after));
    put_f32(kP + pt::kLifeLeft, k.life_left);
    put_u8(kP + pt::kScreenMode, k.mode);
    // Speed first, life second. The high bit of the first draw must be dropped, leaving 1000.
    rolls = {0x8000 | 1000, 3000};
    const size_t n = spawn.count();
    effects::particle_trail_spawn(&c, kP);
    ASSERT_EQ(spawn.count(), n + 1);
    const FakeCall& call = spawn.calls().back();
    const int32_t kind = k.kind_after == 0 ? 22 : 21;
    EXPECT_EQ(int32_t(call.arg(0)), kind);
    // Turned from the up vector toward the normalised reversed velocity.
    const FakeCall& t = turn.calls().back();
    EXPECT_EQ(t.arg(1), 0u);
    EXPECT_EQ(t.arg(2), math::kImgUnitY);
    EXPECT_EQ(t.arg(4) & 0xFF, 1u);
    const V3 d = directions.back();
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_NEAR(d.y, 0.6f, 1e-6);
    EXPECT_NEAR(d.z, -0.8f, 1e-6);
    EXPECT_EQ(direction.calls().back().farg(0), double(0.3f));
    const float q = 1.0f / 32768.0f;
    // About 0.215: a base of 0.2 plus half of the scaled draw.
    const float speed = 0.2f + (rf(1000) * q) * 0.5f;
    EXPECT_EQ(get_v3(call.arg(3)), (V3{0.6f * speed, 0.8f * speed, 0.0f * speed}));
    float life = kind == 22 ? 8.0f : 4.0f;
    if (k.life_left < life) life = k.life_left;
    EXPECT_EQ(float(call.farg(0)), life * (0.3f + (rf(3000) * q) * 0.5f));
    EXPECT_EQ(call.arg(4), 0u);
    EXPECT_EQ(call.arg(5) & 0xFF, 0u);
    EXPECT_EQ(call.arg(1) & 0xFF, k.mode);
    if (k.mode == 0) {
      // A world particle hands over the address of its own position; no copy is made.
      EXPECT_EQ(call.arg(2), kP + pt::kPosition);
    } else {
      // Back in screen terms.
      const float w = 640.0f, h = 480.0f, x = 10.0f, y = 20.0f, z = 4.0f;
      // particle_spawn will convert screen terms again, so the position is first turned back. A
      // depth of 4 becomes (4 - 0.5) / 0.125 = 28, and spawning gives 0.5 + 28 x 0.125 = 4 once
      // more.
      EXPECT_EQ(get_v3(call.arg(2)),
                (V3{0.5f * (w + (x * w) / (z * 1.3f)), h - 0.5f * (h + (y * h) / (z * 0.9f)),
                    (z - 0.5f) / 0.125f}));
    }
  }
  // A life left of -0 is not below a kind life of +0: the trail's life stays +0.
  put_f32(kind_rec(22) + pk::kLifeDefault, 0.0f);
  put_f32(kP + pt::kLifeLeft, -0.0f);
  put_u8(kP + pt::kTrailCounter, 0);
  effects::particle_trail_spawn(&c, kP);
  EXPECT_EQ(f32_bits(float(spawn.calls().back().farg(0))), 0u);
}

// The trail's speed F210 + (r x scale) x F1EC, its life t x (F214 + (r' x scale) x F1EC) and
// the way back to screen terms x' = F1EC x (W + (x W) / (z V8)), y' = H - F1EC x (H + (y H) /
// (z V12)), z' = (z - F1EC) / F218, each step rounded: with F1EC = 0.7, a scale of 1 / 32767
// and F218 = 0.3, every one of them moves under another grouping of its terms or a product
// formed in double.
TEST_F(TrailTest, TheTrailsFactorsAndScreenTermsRoundInTheirOrder) {
  put_f32(effects::kImgHalf, 0.7f);
  put_f32(effects::kImgRandScale, 1.0f / 32767.0f);
  put_f32(effects::kImgScreenDepth, 0.3f);
  put_v3(kP + pt::kPosition, {-2.5f, 1.3f, 1.5f});
  // Screen mode, so the way back to screen terms is part of the check.
  put_u8(kP + pt::kScreenMode, 2);
  rolls = {240, 160};
  effects::particle_trail_spawn(&c, kP);
  ASSERT_EQ(spawn.count(), 1u);
  const FakeCall& call = spawn.call(0);
  EXPECT_EQ(vecmat::v3_bits(call.arg(3)), (vecmat::Bits3{0x3DFC0F6Au, 0x3E280A47u, 0u}));
  EXPECT_EQ(f32_bits(float(call.farg(0))), 0x401B599Eu);
  EXPECT_EQ(vecmat::v3_bits(call.arg(2)), (vecmat::Bits3{0xC2FCB7D1u, 0xC3338E3Cu, 0x402AAAAAu}));
}

// The ramp has four zones by life left over lifetime: above 0.8 a fixed colour, down to 0.3 a
// linear blend, below that a fade through colour_premultiply, and 0 at no life. At one half t is
// 0.2, so red is 255 - 20 = 235, green 216 and blue 57.
TEST_F(ParticleRoutinesTest, ColourRampFollowsTheLifeFraction) {
  // Flips the lowest bit of each colour channel, so a colour that skipped this routine cannot
  // match.
  Fake premultiply{math::colour_premultiply, [](Ctx* t) {
                     t->r[3] = (t->r[3] & 0xFF) << 24 | ((t->r[4] & 0xFFFFFF) ^ 0x010101);
                   }};
  // Rounds to the nearest integer and keeps one byte, as a channel is stored.
  auto near = [](float v) { return uint32_t(int32_t(std::nearbyint(v))) & 0xFF; };
  auto mid = [&](float q) {
    const float t = q - 0.3f;
    return 0xFF000000u | near(255.0f + -100.0f * t) << 16 | near(200.0f + 80.5f * t) << 8 |
           near(50.0f + 33.3f * t);
  };
  auto low = [&](float u) {
    const uint32_t rgb = near(255.0f * u) << 16 | near(200.0f * u) << 8 | near(50.0f * u);
    return near(255.0f * u) << 24 | (rgb ^ 0x010101);
  };
  const float low_u = 0.15f / 0.3f;
  // The form for a setting of 0 or less: green and blue change places and red loses its low four
  // bits, so 0xFFFFF695 becomes 0xFFF095F6.
  auto other = [](uint32_t v) { return (v & 0xFFF00000u) | (v & 0xFF) << 8 | ((v >> 8) & 0xFF); };
  // Over a life of 1 the fraction is the life left: three fractions where one channel's
  // B + S x t, the product rounded first, lies within an ulp of a half and rounds apart from
  // the sum of the exact product (red 248, green 212, blue 52).
  const float red_edge = std::bit_cast<float>(0x3EC00003u);
  const float green_edge = std::bit_cast<float>(0x3EE2BE29u);
  const float blue_edge = std::bit_cast<float>(0x3EB0A9BDu);
  const struct {
    float left;
    uint32_t colour;
    float total = 10.0f;
  } cases[] = {{9.0f, 0xFFFFF695u},
               {8.0f, mid(0.8f)},
               {5.0f, mid(0.5f)},
               {1.5f, low(low_u)},
               {3.0f, low(1.0f)},  // 0.3 exactly: not above F1FC, the low ramp at its top
               {0.0f, 0u},
               {-1.0f, 0u},
               {red_edge, mid(red_edge), 1.0f},
               {green_edge, mid(green_edge), 1.0f},
               {blue_edge, mid(blue_edge), 1.0f}};
  // These check the test's own formula: if the compiler kept the products in higher precision, mid
  // would be wrong too and the edge cases would prove nothing.
  EXPECT_EQ(mid(red_edge) >> 16 & 0xFF, 248u);
  EXPECT_EQ(mid(green_edge) >> 8 & 0xFF, 212u);
  EXPECT_EQ(mid(blue_edge) & 0xFF, 52u);
  for (int32_t setting : {5, 0}) {
    put_u32(kSettingWord, uint32_t(setting));
    for (auto k : cases) {
      SCOPED_TRACE(testing::Message() << setting << " life " << k.left);
      put_f32(kP + pt::kLifeTotal, k.total);
      put_f32(kP + pt::kLifeLeft, k.left);
      effects::particle_colour_ramp(&c, kP);
      EXPECT_EQ(R32(kP + pt::kColour), setting > 0 ? k.colour : other(k.colour));
    }
  }
  EXPECT_EQ(other(0xFFFFF695u), 0xFFF095F6u);
  // The two low-ramp cases under two settings; the other zones do not premultiply.
  ASSERT_EQ(premultiply.count(), 4u);
  EXPECT_EQ(premultiply.call(0).arg(0) & 0xFF, near(255.0f * low_u));
  // A null particle is accepted and does nothing.
  effects::particle_colour_ramp(&c, 0);
}
// ---- The per-frame update ---------------------------------------------------------------------

struct Sprite {
  uint32_t list, screen, test;
  V3 pos;
  float a, b, rotation;
  uint32_t colour;
  uint8_t array, image, w, h;
};

// Runs the real per-frame loop with the drawing and the trail, ramp and hit routines replaced. A
// world particle shows up as one Sprite on list 5, and stage lists 8 and 9 stand ready for screen
// particles.
class ParticleUpdateTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    place_block();
    put_u8(kBlock + blk::kStageEffectListCount, 2);
    put_u8(kBlock + blk::kStageEffectLists + 0, 8);
    put_u8(kBlock + blk::kStageEffectLists + 1, 9);
    // A height other than 0, so the collision tests can recognise it as the argument of the ground
    // bounce.
    put_f32(flow::kGameRecord + flow::game_record::kFloorHeight, -3.0f);
  }
  // A moving particle of kind k in slot i.
  void moving(uint32_t i, uint32_t k, float left = 6.0f) {
    live(i, k, left);
    put_v3(slot(i) + pt::kPosition, {1.0f, 2.0f, 3.0f});
    put_v3(slot(i) + pt::kVelocity, {0.5f, -0.25f, 0.125f});
    // Start size, end size and the two scales lie in a row, and so do bounce, drag, rotation and
    // rotation speed below. The drawn sizes are thus 2 x 1.5 = 3 and 6 x 0.75 = 4.5.
    put_floats(slot(i) + pt::kSizeStart, {2.0f, 6.0f, 1.5f, 0.75f});
    put_u32(slot(i) + pt::kColour, 0x80402010u);
    put_floats(slot(i) + pt::kBounce, {0.5f, 0.98f, 0.3f, 0.1f});
  }
  void update(float dt, int8_t frozen = 0) { effects::particle_system_update(&c, frozen, dt); }
  float f(uint32_t i, uint32_t off) { return RF32(slot(i) + off); }

  vecmat::VectorFakes vectors;
  // 1 means that the sprite was added; a test changes it to see what a refusal does.
  int32_t add_result = 1;
  std::vector<Sprite> sprites;
  Fake add{draw2d::effect_chain_update, [this](Ctx* t) {
             namespace sp = draw2d::effect_sprite;
             const uint32_t r = t->r[4];
             sprites.push_back({t->r[3], t->r[5], t->r[6], get_v3(r + sp::kX), RF32(r + sp::kSizeX),
                                RF32(r + sp::kSizeY), RF32(r + sp::kAngle), R32(r + sp::kColour),
                                R8(r + sp::kAdditive), R8(r + sp::kCell), R8(r + sp::kCellsW),
                                R8(r + sp::kCellsH)});
             t->r[3] = uint32_t(add_result);
           }};
  Fake trail{effects::particle_trail_spawn};
  // Writes a fixed colour into the particle, which has to appear in the sprite of the same update.
  Fake ramp{effects::particle_colour_ramp, [](Ctx* t) { W32(t->r[3] + pt::kColour, 0x11223344u); }};
  Fake hit_spawn{effects::particle_hit_spawn};
  Fake behaviour{kBehaviour};
};

// Age comes first, then the position moves by the old velocity, and gravity and drag change the
// velocity afterwards. With fading, 5.7 of 10 left gives a factor of 0.2 + 0.8 x 0.57 = 0.656, so
// x moves by 0.5 x 0.3 x 0.656, about 0.098.
TEST_F(ParticleUpdateTest, LiveParticlesAgeMoveAndSpin) {
  const float dt = 0.3f;  // g x dt rounds in single before its sum
  const struct {
    const char* name;
    uint16_t flags;
  } cases[] = {{"plain", 0}, {"gravity", 0x0010}, {"speed fades", 0x1000}, {"both", 0x1010}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    place_block();
    put_kind(5, 0, k.flags, 0, 0);
    moving(3, 5);
    update(dt);
    const float left = 6.0f - dt;
    EXPECT_EQ(f(3, pt::kLifeLeft), left);
    const float s = k.flags & 0x1000 ? 0.2f + 0.8f * (left / 10.0f) : 1.0f;
    const float step = dt * s;
    EXPECT_EQ(get_v3(slot(3) + pt::kPosition),
              (V3{1.0f + 0.5f * step, 2.0f + -0.25f * step, 3.0f + 0.125f * step}));
    // Gravity is added before the drag is applied, so the drag reduces it too: (-0.25 - 0.015) x
    // 0.98.
    const float vy = k.flags & 0x0010 ? -0.25f + -0.05f * dt : -0.25f;
    EXPECT_EQ(get_v3(slot(3) + pt::kVelocity), (V3{0.5f * 0.98f, vy * 0.98f, 0.125f * 0.98f}));
    // Spin and drag are applied once per update and not scaled by the time step.
    EXPECT_EQ(f(3, pt::kRotation), 0.3f + 0.1f);
    EXPECT_EQ(trail.count(), 0u);
  }
}

// The step and the drag are the scale routine's: a fake at its address takes both calls, with
// the velocity, the step factor dt x s and the kind's drag as the update passes them. The
// speed fade s = F1D8 + F1DC x (left / total), each step rounded: 0.19999999 of 0.7 gives a
// factor of 0x3EA49248, where (F1DC x left) / total or a product in double give an ulp more.
TEST_F(ParticleUpdateTest, TheStepAndTheDragGoThroughTheScaleRoutine) {
  const struct {
    uint16_t flags;
    float left, total;
    uint32_t factor;
  } cases[] = {{0, 6.0f, 10.0f, 0x3F400000u},  // 0.75
               {0x1000, 6.0f, 10.0f, 0x3EEE147Bu},
               {0x1000, 0.95f, 0.7f, 0x3EA49248u}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.flags << " " << k.left);
    place_block();
    put_kind(5, 0, k.flags, 0, 0);
    moving(3, 5, k.left);
    put_f32(slot(3) + pt::kLifeTotal, k.total);
    // Made inside the loop, so its count starts at zero for each case. It writes nothing, which
    // keeps the velocity unchanged.
    Fake scale{math::vec3_scale};
    update(0.75f);
    ASSERT_EQ(scale.count(), 2u);
    const uint32_t vel = slot(3) + pt::kVelocity;
    EXPECT_EQ(scale.call(0).arg(1), vel);
    EXPECT_EQ(f32_bits(float(scale.call(0).farg(0))), k.factor);
    EXPECT_EQ(scale.call(1).arg(0), vel);
    EXPECT_EQ(scale.call(1).arg(1), vel);
    EXPECT_EQ(scale.call(1).farg(0), double(0.98f));
    // The fake scaled nothing: the velocity is the one set, and the step added is the fake's
    // output left as it was.
    EXPECT_EQ(get_v3(vel), (V3{0.5f, -0.25f, 0.125f}));
  }
}

// A step equal to the life left already kills. The life is then set to the dead value itself and
// not to a negative rest, and the particle is neither moved nor drawn in that update.
TEST_F(ParticleUpdateTest, AParticleDiesWhenTheStepReachesItsLife) {
  put_kind(5, 0, 0, 0, 0);
  const struct {
    float left, dt;
    bool dies;
  } cases[] = {{0.5f, 0.5f, true}, {0.5f, 0.75f, true}, {0.5f, 0.25f, false}};
  for (auto k : cases) {
    SCOPED_TRACE(testing::Message() << k.left << " " << k.dt);
    place_block();
    sprites.clear();
    moving(7, 5, k.left);
    update(k.dt);
    EXPECT_EQ(f(7, pt::kLifeLeft), k.dies ? 0.0f : k.left - k.dt);
    EXPECT_EQ(sprites.size(), k.dies ? 0u : 1u);
    if (k.dies) {
      EXPECT_EQ(get_v3(slot(7) + pt::kPosition), (V3{1.0f, 2.0f, 3.0f}));
    }
  }
}

// The kind has gravity, trail, sparkle and ground collision switched on, so whatever the frozen
// flag failed to stop would change the record or raise a count. Drawing goes on, and behaviours
// are still called, with the flag and a step of 0.
TEST_F(ParticleUpdateTest, AFrozenFrameChangesNothingAndStillDraws) {
  put_kind(5, 0, 0x0410 | 0x0200, 3, 0);
  Fake ground{effects::particle_ground_bounce, [](Ctx* t) { t->r[3] = 1; }};
  moving(3, 5);
  put_kind(6, 0, 0, 0, kBehaviour);
  live(9, 6, 2.0f);
  const std::vector<uint8_t> before = get_bytes(slot(3), pt::kSize);
  update(0.75f, 1);
  EXPECT_EQ(get_bytes(slot(3), pt::kSize), before);
  EXPECT_EQ(rand.count(), 0u);
  EXPECT_EQ(ground.count(), 0u);
  EXPECT_EQ(trail.count(), 0u);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].image, 7u + 5u);  // no sparkle
  ASSERT_EQ(behaviour.count(), 1u);
  EXPECT_EQ(behaviour.call(0).arg(2), 1u);
  EXPECT_EQ(behaviour.call(0).farg(0), 0.0);  // the dead value as the step
}

// When a kind has a routine the update hands the particle over and does nothing else with it, in
// movement modes as well. Ageing, moving, the trail and drawing are then the routine's own affair.
TEST_F(ParticleUpdateTest, ABehaviourRoutineTakesOverItsParticles) {
  for (int32_t mode : {0, 3, 4}) {
    SCOPED_TRACE(mode);
    place_block();
    const size_t n = behaviour.count();
    sprites.clear();
    put_kind(6, 0, 0x0210, mode, kBehaviour);
    moving(4, 6, 0.25f);
    moving(1023, 6);  // the last slot
    // The first instance record, past the pool, made to look like a live particle.
    moving(1024, 6);
    const std::vector<uint8_t> before = get_bytes(slot(4), pt::kSize);
    update(0.5f, int8_t(-2));
    update(0.5f);
    ASSERT_EQ(behaviour.count() - n, 4u);
    const uint32_t order[] = {4, 1023, 4, 1023};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(behaviour.call(n + i).arg(0), slot(order[i]));
      EXPECT_EQ(behaviour.call(n + i).arg(1), kind_rec(6));
    }
    // The frozen argument is a signed byte and reaches the routine sign-extended, so -2 becomes
    // 0xFFFFFFFE.
    EXPECT_EQ(behaviour.call(n).arg(2), 0xFFFFFFFEu);
    EXPECT_EQ(behaviour.call(n + 2).arg(2), 0u);
    EXPECT_EQ(behaviour.call(n + 2).farg(0), 0.5);
    EXPECT_EQ(get_bytes(slot(4), pt::kSize), before);  // not aged although 0.5 >= 0.25
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(trail.count(), 0u);
  }
}

// The base sizes are 3 and 4.5. With flag 2 and 0.75 left they shrink to 2.25 and 3.375. Flag 8
// multiplies by the age, 10 - 5.75 = 4.25. When 4 and 8 are both set, 4 alone counts, so at that
// age the sizes stay as they are.
TEST_F(ParticleUpdateTest, TheSpriteRecordCarriesSizesImageAndColour) {
  const float dt = 0.25f;
  struct Case {
    const char* name;
    uint16_t flags;
    float left, total;
    float factor;  // both sizes multiplied by it
  } cases[] = {
      {"plain", 0x0000, 6.0f, 10.0f, 1.0f},
      {"array byte", 0x0001, 6.0f, 10.0f, 1.0f},
      {"shrinks below one", 0x0002, 1.0f, 10.0f, 0.75f},
      {"no shrink above one", 0x0002, 6.0f, 10.0f, 1.0f},
      {"grows while young", 0x0004, 10.0f, 10.25f, 0.5f * 2.0f},
      {"no growth once older", 0x0004, 6.0f, 10.0f, 1.0f},
      {"grows and shrinks", 0x0006, 1.0f, 1.0f, 0.75f * (0.25f * 2.0f)},
      {"scales with age", 0x0008, 6.0f, 10.0f, 4.25f},
      {"growth wins over age", 0x000C, 6.0f, 10.0f, 1.0f},
  };
  // One particle of kind 5 with these flags, life left and total, updated once.
  auto draw_one = [&](uint16_t flags, float left, float total) {
    place_block();
    sprites.clear();
    put_kind(5, 0, flags, 0, 0);
    moving(3, 5, left);
    put_f32(slot(3) + pt::kLifeTotal, total);
    update(dt);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    draw_one(k.flags, k.left, k.total);
    ASSERT_EQ(sprites.size(), 1u);
    const Sprite& sp = sprites[0];
    const float left = k.left - dt;
    EXPECT_EQ(sp.pos, get_v3(slot(3) + pt::kPosition));
    // Multiplied in the game's order: by life left, then by the age term.
    float a = 2.0f * 1.5f, b = 6.0f * 0.75f;
    // Two separate multiplications instead of one combined factor, since each product is rounded
    // and the comparison is exact.
    if ((k.flags & 2) && left < 1.0f) a = a * left, b = b * left;
    const float age = k.total - left;
    if (k.flags & 4) {
      if (age < 0.5f) a = a * (age * 2.0f), b = b * (age * 2.0f);
    } else if (k.flags & 8) {
      a = a * age, b = b * age;
    }
    EXPECT_EQ(sp.a, a);
    EXPECT_EQ(sp.b, b);
    // A second, looser check against the factor written in the table, so an error shared by the
    // routine and the formula above would still show.
    EXPECT_NEAR(sp.a, 3.0f * k.factor, 1e-5);  // the cases' own reading of the rules
    EXPECT_EQ(sp.rotation, 0.4f);
    EXPECT_EQ(sp.colour, 0x80402010u);
    EXPECT_EQ(sp.array, k.flags & 1);
    EXPECT_EQ(sp.image, 12u);
    EXPECT_EQ(sp.w, 2u);
    EXPECT_EQ(sp.h, 3u);
    EXPECT_EQ(sp.list, 5u);
    EXPECT_EQ(sp.screen, 0u);
    EXPECT_EQ(sp.test, 1u);
  }
  // At the limits themselves, with F244 1.25, F1EC 0.75 and F260 2.5 (so that neither side of a
  // limit gives the other's sizes): a life left of F244 does not shrink, an age of F1EC does
  // not grow.
  put_f32(effects::kImgOne, 1.25f);
  put_f32(effects::kImgHalf, 0.75f);
  put_f32(effects::kImgTwo, 2.5f);
  struct Limit {
    const char* name;
    uint16_t flags;
    float left, total;
  } limits[] = {{"life left at F244", 0x0002, 1.5f, 10.0f}, {"age at F1EC", 0x0004, 10.0f, 10.5f}};
  // The step of 0.25 brings both cases exactly to the limit: 1.5 - 0.25 = 1.25, and 10.5 - 9.75 =
  // 0.75. Taken by mistake, the shrink would multiply by 1.25 and the growth by 0.75 x 2.5 =
  // 1.875.
  for (const Limit& k : limits) {
    SCOPED_TRACE(k.name);
    draw_one(k.flags, k.left, k.total);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].a, 2.0f * 1.5f);
    EXPECT_EQ(sprites[0].b, 6.0f * 0.75f);
  }
}

// The ramp takes precedence when the grey flag is set too. The sparkle replaces size, image and
// cell counts of the sprite but leaves the colour; it depends on one draw, made just for kinds
// with the flag 0x0400.
TEST_F(ParticleUpdateTest, ColourFlagsAndTheSparkle) {
  const struct {
    const char* name;
    uint16_t flags;
    uint32_t roll;
    uint32_t colour;
    bool sparkle;
  } cases[] = {
      {"ramp", 0x0800, 0, 0x11223344u, false},
      {"ramp wins over grey", 0x2800, 0, 0x11223344u, false},
      {"grey", 0x2000, 0, 0x7F7F7F7Fu, false},  // 255 x 5 / 10, truncated: 127
      {"sparkle", 0x0400, 0x30, 0x80402010u, true},
      {"no sparkle", 0x0400, 0x31, 0x80402010u, false},
      {"no draw without the flag", 0x0000, 0, 0x80402010u, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    place_block();
    sprites.clear();
    put_kind(5, 0, k.flags, 0, 0);
    moving(3, 5, 5.5f);
    rolls = {k.roll};
    const size_t draws = rand.count();
    update(0.5f);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(rand.count() - draws, k.flags & 0x0400 ? 1u : 0u);
    EXPECT_EQ(sprites[0].colour, k.colour);
    // The colour is written back to the particle as well as to the sprite.
    EXPECT_EQ(R32(slot(3) + pt::kColour), k.colour);
    if (k.sparkle) {
      EXPECT_EQ(sprites[0].a, 0.3f);
      EXPECT_EQ(sprites[0].b, 0.3f);
      EXPECT_EQ(sprites[0].image, 27u);
      EXPECT_EQ(sprites[0].w, 1u);
      EXPECT_EQ(sprites[0].h, 1u);
    } else {
      EXPECT_EQ(sprites[0].image, 12u);
      EXPECT_EQ(sprites[0].a, 3.0f);
    }
  }
  // The grey level of a larger fraction fills all four bytes.
  place_block();
  sprites.clear();
  put_kind(5, 0, 0x2000, 0, 0);
  // After the step 10 of 10 is left, the full level of 255.
  moving(3, 5, 10.5f);
  update(0.5f);
  EXPECT_EQ(sprites.at(0).colour, 0xFFFFFFFFu);
}

// The grey level is (255 x life left) / life total, each step rounded to single, truncated:
// 0.01 - 0.002 of 0.01 is 204, where 255 x (life left / life total), and the quotient of the
// product kept in double (rounded to single or not), are 203.99998.
TEST_F(ParticleUpdateTest, TheGreyLevelRoundsInItsOrder) {
  place_block();
  put_kind(5, 0, 0x2000, 0, 0);
  moving(3, 5, 0.01f);
  put_f32(slot(3) + pt::kLifeTotal, 0.01f);
  update(0.002f);
  // 204 is 0xCC; a quotient just below it would truncate to 0xCB in all four bytes.
  EXPECT_EQ(R32(slot(3) + pt::kColour), 0xCCCCCCCCu);
}

// Mode 0 is the world and uses the second list. A screen mode m takes stage list m - 1, held to
// the last list in use: with two lists mode 7 still gets index 1, id 9.
TEST_F(ParticleUpdateTest, ScreenParticlesGoToTheStageLists) {
  const struct {
    uint8_t mode, count;
    uint32_t list;
  } cases[] = {{0, 2, 5},
               {1, 2, 8},
               {2, 2, 9},
               {3, 2, 9},
               {7, 2, 9},
               // No stage list in use: the byte before the stage lists, the world list.
               {1, 0, 5},
               {4, 0, 5},
               {0, 0, 5}};
  put_kind(5, 0, 0x0080, 3, 0);
  // Reports a hit each time, so a screen particle that was tested against the ground would be
  // counted.
  Fake ground{effects::particle_ground_bounce, [](Ctx* t) { t->r[3] = 1; }};
  for (auto k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.mode) << " of " << int(k.count));
    place_block();
    put_u8(kBlock + blk::kStageEffectListCount, k.count);
    put_u8(kBlock + blk::kStageEffectLists + 0, 8);
    put_u8(kBlock + blk::kStageEffectLists + 1, 9);
    sprites.clear();
    moving(3, 5);
    put_u8(slot(3) + pt::kScreenMode, k.mode);
    const size_t bounces = ground.count();
    update(0.5f);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].list, k.list);
    EXPECT_EQ(sprites[0].screen, k.mode ? 1u : 0u);
    // The kind has update flag 0x0080, and this argument is 0 for it, where kinds without the flag
    // get 1.
    EXPECT_EQ(sprites[0].test, 0u);
    EXPECT_EQ(ground.count() - bounces, k.mode ? 0u : 1u);  // world particles only
  }
  // A list id that is not a slot is passed on sign-extended.
  place_block();
  sprites.clear();
  put_u8(kBlock + blk::kEffectListSecond, 0xFE);
  moving(3, 5);
  update(0.5f);
  EXPECT_EQ(sprites.at(0).list, 0xFFFFFFFEu);
}

// Just the result 1 keeps the particle alive; 2 kills it like 0 and -1. The life had been aged to
// 5.5 before the sprite was submitted, so the kill comes after the move.
TEST_F(ParticleUpdateTest, ASpriteThatIsNotAddedKillsItsParticle) {
  put_kind(5, 0, 0, 0, 0);
  for (int32_t r : {1, 0, -1, 2}) {
    SCOPED_TRACE(r);
    place_block();
    moving(3, 5);
    add_result = r;
    update(0.5f);
    EXPECT_EQ(f(3, pt::kLifeLeft), r == 1 ? 5.5f : 0.0f);
  }
}

// A re-aimed particle's speed is L x (F1EC + slope x r), each step rounded: with F1EC = 0.7,
// L = 1.3 and r = 78 it is 0x3FA72E15 and its x 0.6 0x3F489DB3, where L x F1EC + L x (slope x
// r) or the sum and product in double give ...B2.
TEST_F(ParticleUpdateTest, AReaimsSpeedRoundsInItsOrder) {
  put_f32(effects::kImgHalf, 0.7f);
  Fake ground{effects::particle_ground_bounce, [](Ctx* t) {
                put_v3(t->r[5], {7.0f, -3.0f, 8.0f});
                put_v3(t->r[6], {0.0f, 1.0f, 0.0f});
                t->r[3] = 1;
              }};
  // Fixes L at 1.3, so the new speed depends on the constants and the draw alone.
  Fake length{math::vec3_length, [](Ctx* t) { vecmat::set_f1(t, 1.3f); }};
  Fake turn{math::mtx44_turn_toward};
  Fake direction{math::vec3_random_direction, [](Ctx* t) { put_v3(t->r[3], {0.0f, 1.0f, 0.0f}); }};
  Fake transform{math::mtx44_transform_point, [](Ctx* t) { put_v3(t->r[3], {0.6f, 0.8f, 0.0f}); }};
  place_block();
  put_kind(5, 0, 0x0100, 3, 0);
  moving(3, 5);
  // 78 / 256 + 0.7 is about 1.0047, and times 1.3 the speed is about 1.306.
  rolls = {78};
  update(0.5f);
  EXPECT_EQ(vecmat::v3_bits(slot(3) + pt::kVelocity),
            (vecmat::Bits3{0x3F489DB3u, 0x3F85BE77u, 0u}));
}

// After a hit come the effect (0x0020), then death (0x0040), then either the re-aim (0x0100) or
// the bounce. Death ends the update, so 0x0140 does not turn the particle and nothing is drawn.
TEST_F(ParticleUpdateTest, CollisionsBounceSpawnKillOrReaim) {
  Fake ground{effects::particle_ground_bounce, [](Ctx* t) {
                put_v3(t->r[5], {7.0f, -3.0f, 8.0f});
                put_v3(t->r[6], {0.0f, 1.0f, 0.0f});
                t->r[3] = 1;
              }};
  Fake length{math::vec3_length, [](Ctx* t) { vecmat::set_f1(t, 2.0f); }};
  Fake turn{math::mtx44_turn_toward};
  Fake direction{math::vec3_random_direction, [](Ctx* t) { put_v3(t->r[3], {0.0f, 1.0f, 0.0f}); }};
  Fake transform{math::mtx44_transform_point, [](Ctx* t) { put_v3(t->r[3], {0.6f, 0.8f, 0.0f}); }};
  const struct {
    const char* name;
    uint16_t flags;
    bool hit, dies, reaims;
  } cases[] = {
      {"bounce only", 0x0000, false, false, false},
      {"hit effect", 0x0020, true, false, false},
      {"dies", 0x0040, false, true, false},
      {"hit effect then dies", 0x0060, true, true, false},
      {"re-aims", 0x0100, false, false, true},
      {"dies without re-aim", 0x0140, false, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    place_block();
    sprites.clear();
    put_kind(5, 0, k.flags, 3, 0);
    moving(3, 5);
    rolls = {0x1C0};
    const size_t hits = hit_spawn.count(), turns = turn.count();
    update(0.5f);
    ASSERT_EQ(ground.count() > 0, true);
    const FakeCall& g = ground.calls().back();
    EXPECT_EQ(g.arg(0), slot(3));
    // The floor height from the game record.
    EXPECT_EQ(float(g.farg(0)), -3.0f);
    EXPECT_EQ(hit_spawn.count() - hits, k.hit ? 1u : 0u);
    if (k.hit) {
      const FakeCall& h = hit_spawn.calls().back();
      EXPECT_EQ(h.arg(0), slot(3));
      // The hit point and normal go on in the very buffers the collision routine filled. The
      // object index is -1, as the ground is no object.
      EXPECT_EQ(h.arg(1), g.arg(2));
      EXPECT_EQ(h.arg(2), g.arg(3));
      EXPECT_EQ(h.arg(3), 0xFFFFFFFFu);
    }
    EXPECT_EQ(f(3, pt::kLifeLeft), k.dies ? 0.0f : 5.5f);
    EXPECT_EQ(sprites.size(), k.dies ? 0u : 1u);
    EXPECT_EQ(turn.count() - turns, k.reaims ? 1u : 0u);
    EXPECT_EQ(R8(slot(3) + pt::kReaimed), k.reaims ? 1u : 0u);
    if (k.dies) continue;
    if (k.reaims) {
      EXPECT_EQ(turn.calls().back().arg(2), math::kImgUnitY);
      EXPECT_EQ(get_v3(turn.calls().back().arg(3)), (V3{0.0f, 1.0f, 0.0f}));
      EXPECT_EQ(direction.calls().back().farg(0), double(0.7f));
      // The draw 0x1C0 is cut to 0xC0 = 192, so the speed is 2 x (0.5 + 0.75) = 2.5 and the
      // velocity (1.5, 2, 0).
      const float speed = 2.0f * (0.5f + (1.0f / 256.0f) * rf(0xC0));
      EXPECT_EQ(get_v3(slot(3) + pt::kVelocity), (V3{0.6f * speed, 0.8f * speed, 0.0f * speed}));
      // Only once.
      update(0.5f);
      // kReaimed is set by now, so the second hit leaves the turn routine alone.
      EXPECT_EQ(turn.count() - turns, 1u);
    } else {
      const float d = 0.98f, bo = 0.5f;
      // Drag has been applied in the move already, then the bounce scales what is left: 0.5 x 0.98
      // x 0.5 = 0.245.
      EXPECT_EQ(get_v3(slot(3) + pt::kVelocity),
                (V3{0.5f * d * bo, -0.25f * d * bo, 0.125f * d * bo}));
    }
  }
}

// Mode 2 shakes the velocity, mode 4 tests against the scene. The jitter kind also has the hit and
// death flags 0x0060; they must stay without effect, because this mode does not collide.
TEST_F(ParticleUpdateTest, MovementModesAndTheTrail) {
  // Jitter: three draws after the drag, one per axis; never a collision.
  put_kind(5, 0, 0x0260, 2, 0);
  moving(3, 5);
  rolls = {1000, 0x8000 | 2000, 3000};
  update(0.5f);
  const float q = 1.0f / 32768.0f;
  // One draw per axis, 15 bits each. The y axis has its own scale of 0.03 and uses the 0.02 of the
  // others as its offset, so it too is centred near zero less a small bias.
  const float s1 = rf(1000) * q, s2 = rf(2000) * q, s3 = rf(3000) * q;
  EXPECT_EQ(get_v3(slot(3) + pt::kVelocity),
            (V3{0.5f * 0.98f + (s1 * 0.02f - 0.01f), -0.25f * 0.98f + (s2 * 0.03f - 0.02f),
                0.125f * 0.98f + (s3 * 0.02f - 0.01f)}));
  EXPECT_EQ(f(3, pt::kLifeLeft), 5.5f);
  EXPECT_EQ(rand.count(), 3u);
  EXPECT_EQ(f(3, pt::kSizeStart), 2.0f);  // the word after the velocity
  EXPECT_EQ(hit_spawn.count(), 0u);
  ASSERT_EQ(trail.count(), 1u);
  EXPECT_EQ(trail.call(0).arg(0), slot(3));
  // From rest the jitter is the velocity: r x F21C - F220 and r x F224 - F21C, the product
  // rounded first (a double product moves each by an ulp).
  place_block();
  moving(3, 5);
  // With nothing to add to, the small jitter values keep their full precision and a difference in
  // rounding stays visible.
  put_v3(slot(3) + pt::kVelocity, {0.0f, 0.0f, 0.0f});
  rolls = {20000, 30001, 30001};
  update(0.5f);
  EXPECT_EQ(vecmat::v3_bits(slot(3) + pt::kVelocity),
            (vecmat::Bits3{0x3B10A3D8u, 0x3BF4AB84u, 0x3C082B84u}));

  // Scene collisions: the out-values reach the hit effect.
  Fake scene{effects::particle_scene_collide, [](Ctx* t) {
               // Stands for the object index the scene test reports. It has to reach the hit
               // effect, which uses it to find an owner.
               W32(t->r[6], 12);
               t->r[3] = 1;
             }};
  place_block();
  put_kind(5, 0, 0x0020, 4, 0);
  moving(3, 5);
  update(0.5f);
  ASSERT_EQ(scene.count(), 1u);
  EXPECT_EQ(scene.call(0).arg(0), slot(3));
  ASSERT_EQ(hit_spawn.count(), 1u);
  EXPECT_EQ(hit_spawn.call(0).arg(1), scene.call(0).arg(1));
  EXPECT_EQ(hit_spawn.call(0).arg(2), scene.call(0).arg(2));
  EXPECT_EQ(hit_spawn.call(0).arg(3), 12u);

  // Without a block nothing runs.
  put_u32(effects::kParticleSystemBlock, 0);
  update(0.5f);
  EXPECT_EQ(scene.count(), 1u);
}
}  // namespace

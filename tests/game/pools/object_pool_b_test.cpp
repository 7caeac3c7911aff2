/*
 * Runs the pool's functions against simulated memory and checks the words they leave there, the
 * calls they make and what they answer. A test lays out records, scripts or link tables as raw
 * words, puts Fake objects in place of the functions the pool calls, then enters the pool through
 * the shared context c. PoolLevelTest builds a whole table of twenty records for set-up, release,
 * stop and spawn, while QueryTest and PoolScriptTest work on the one object at kObj with its
 * definition at kDef. Rows of a case table share the same memory, so the loops must put back what
 * an earlier row changed.
 */
#include "game/pools/object_pool_b.h"

#include <bit>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/mesh/mesh_tables.h"
#include "game/pools/pool_b_camera.h"
#include "game/pools/session_hooks.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "tests/game/pools/object_pool_b_fixture.h"

namespace {
using namespace pool_test;

// The record stride of 0x200 must be at least po::kSize + 4, because the set-up test dirties the
// word after a record and expects it to survive. Twenty records end at 0x80602800, well below the
// resources.
constexpr uint32_t kRecords = 0x80600000, kResources = 0x80680000;
uint32_t record(uint32_t i) { return kRecords + 0x200 * i; }
uint32_t res_of(uint32_t i) { return kResources + 0x100 * i; }

// ---- Set-up, release, stop ----

class PoolLevelTest : public PoolTest {
 protected:
  // Twenty records in place as set-up leaves them; `active` entries hold an instance.
  void pool(std::vector<uint32_t> active) {
    // A non-zero handle here marks the pool as set up: stop does nothing when this word is 0, so
    // tests that need a live pool must keep it.
    put_u32(pools::kPoolBMeshTable, 0x80700000);
    put_u32(pools::kPoolBMeshTableB, 0x80700100);
    put_u32(pools::kPoolBObjectCount, 20);
    for (uint32_t i = 0; i < 20; ++i) {
      put_u32(pools::kPoolBObjects + 4 * i, record(i));
      put_u32(record(i) + po::kResource, res_of(i));
      put_u16(record(i) + po::kFlags, 0);
    }
    // The leaving flag is set together with the active one so that a test can tell clearing just
    // the active bit from zeroing the whole flag word.
    for (uint32_t i : active) {
      put_u16(record(i) + po::kFlags, po::kFlagActive | po::kFlagLeaving);
      // The index is part of the mesh value, so a recorded release shows whose mesh it was: entry
      // 19 holds 0x80710013.
      put_u32(res_of(i) + sn::kMesh, 0x80710000 + i);
      put_u32(record(i) + po::kCue, 7);
      put_u32(record(i) + po::kSecondHandle, 9);
      put_u32(record(i) + po::kDefinition, kDef);
      put_u32(record(i) + po::kScript, script_at(0));
    }
  }
  // Handles and pointers are emptied differently: the cue and the second handle become kNone, but
  // the mesh, definition and script become 0. The leaving flag must survive.
  void expect_deactivated(uint32_t i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(R16(record(i) + po::kFlags), po::kFlagLeaving);
    EXPECT_EQ(R32(record(i) + po::kCue), kNone);
    EXPECT_EQ(R32(record(i) + po::kSecondHandle), kNone);
    EXPECT_EQ(R32(res_of(i) + sn::kMesh), 0u);
    EXPECT_EQ(R32(record(i) + po::kDefinition), 0u);
    EXPECT_EQ(R32(record(i) + po::kScript), 0u);
  }
};

// Set-up has to cope with one failed allocation without giving up on the remaining entries, and
// may not assume that new memory is zero.
TEST_F(PoolLevelTest, InitAllocatesClearedRecordsTablesAndTextures) {
  uint32_t n = 0;
  // The fake hands out record(i) for call i, so call order and table index agree. In these fakes
  // r[3] carries the first argument in and the result out.
  Fake alloc(sys::mem_alloc, [&](Ctx* c) {
    const uint32_t i = n++;
    // Entry 7's allocation fails; the memory of the others is dirty.
    c->r[3] = i == 7 ? 0 : record(i);
    if (i != 7)
      for (uint32_t k = 0; k < po::kSize + 4; k += 4) put_u32(record(i) + k, 0xA5A5A5A5);
  });
  // This counter runs apart from n. Entry 7 gets no record and asks for no resource, so from entry
  // 8 on the resource index is one behind: record 8 holds res_of(7).
  uint32_t m = 0;
  Fake res(sys::resource_alloc_init, [&](Ctx* c) {
    c->r[3] = res_of(m);
    // A stale mesh value is planted so that the later check for 0 proves set-up clears it.
    put_u32(res_of(m++) + sn::kMesh, 0x1234);
  });
  // The handle is derived from the arguments to tell the two tables apart: (40, 1, 1, 1) gives 1 -
  // 1 = 0 and 0x80700000, while (40, 1, 0, 1) gives 1 - 0 = 1 and 0x80700100.
  Fake tables(mesh::mesh_table_create,
              [&](Ctx* c) { c->r[3] = 0x80700000 + 0x100 * (c->r[4] - c->r[5]); });
  // The handle encodes the last character of the requested name, so the stored words show which
  // name went to which slot. Names count from 1: "obj01" ends in '1' (0x31) and yields 0x71 for
  // slot 0.
  Fake load(draw2d::texture_load,
            [&](Ctx* c) { c->r[3] = 0x40 + uint32_t(get_str(c->r[3]).back()); });
  Fake release(draw2d::texture_release);
  put_str(pools::kTextureNameFormat, "obj%02d");

  pools::object_pool_b_init(&c);

  ASSERT_EQ(alloc.count(), 20u);
  EXPECT_EQ(alloc.call(0).arg(0), po::kSize);
  EXPECT_EQ(alloc.call(0).arg(1), 0u);
  EXPECT_EQ(res.count(), 19u);
  // The count covers successful allocations, not table slots, so one failure out of twenty leaves
  // 19.
  EXPECT_EQ(R32(pools::kPoolBObjectCount), 19u);
  for (uint32_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const uint32_t o = R32(pools::kPoolBObjects + 4 * i);
    if (i == 7) {
      EXPECT_EQ(o, 0u);
      continue;
    }
    ASSERT_EQ(o, record(i));
    // The resource is read through the record rather than computed with res_of(i), which would be
    // wrong after the gap at entry 7.
    const uint32_t r = R32(o + po::kResource);
    EXPECT_EQ(R32(r + sn::kMesh), 0u);
    EXPECT_EQ(R32(o + po::kRepeatCount), kNone);
    EXPECT_EQ(R32(o + po::kKind), 0u);
    EXPECT_EQ(R32(o + po::kAnim), 0u);
    EXPECT_EQ(R16(o + po::kFlags), 0u);
    // Cleared to the record's last word, and not the word after it.
    EXPECT_EQ(R32(o + po::kSize - 4), 0u);
    EXPECT_EQ(R32(o + po::kSize), 0xA5A5A5A5u);
  }
  ASSERT_EQ(tables.count(), 2u);
  EXPECT_EQ((std::vector<uint32_t>{tables.call(0).arg(0), tables.call(0).arg(1),
                                   tables.call(0).arg(2), tables.call(0).arg(3)}),
            (std::vector<uint32_t>{40, 1, 1, 1}));
  EXPECT_EQ((std::vector<uint32_t>{tables.call(1).arg(0), tables.call(1).arg(1),
                                   tables.call(1).arg(2), tables.call(1).arg(3)}),
            (std::vector<uint32_t>{40, 1, 0, 1}));
  EXPECT_EQ(R32(pools::kPoolBMeshTable), 0x80700000u);
  EXPECT_EQ(R32(pools::kPoolBMeshTableB), 0x80700100u);
  EXPECT_EQ(release.count(), 0u);
  ASSERT_EQ(load.count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(load.call(i).arg(1), 0u);
    EXPECT_EQ(R32(pools::kPoolBTextures + 4 * i), 0x40u + '1' + i);
  }
}

// When the pool already exists, set-up must leave records and mesh tables alone, or live instances
// such as entry 3 would be lost. Textures are released and loaded anew.
TEST_F(PoolLevelTest, SecondInitOnlyReloadsTheTextures) {
  pool({3});
  put_words(pools::kPoolBTextures, {0x51, 0, 0x53});
  put_str(pools::kTextureNameFormat, "t%d");
  Fake alloc(sys::mem_alloc), tables(mesh::mesh_table_create), release(draw2d::texture_release);
  Fake load(draw2d::texture_load);
  load.returns(0x99);
  pools::object_pool_b_init(&c);
  EXPECT_EQ(alloc.count(), 0u);
  EXPECT_EQ(tables.count(), 0u);
  // Only slots holding a texture are released: the 0 in the middle is skipped, so three slots give
  // two calls.
  ASSERT_EQ(release.count(), 2u);
  EXPECT_EQ(release.call(0).arg(0), 0x51u);
  EXPECT_EQ(release.call(1).arg(0), 0x53u);
  EXPECT_EQ(R32(pools::kPoolBTextures + 8), 0x99u);
  EXPECT_EQ(R32(pools::kPoolBObjects + 12), record(3));
  EXPECT_EQ(R16(record(3) + po::kFlags), po::kFlagActive | po::kFlagLeaving);
}

// Release has to handle three sorts of entries: active ones, which go through the full
// deactivation first, idle ones, and null slots, which are passed over.
TEST_F(PoolLevelTest, ReleaseFreesEveryRecordAndSkipsMissingOnes) {
  pool({2, 19});
  put_u32(pools::kPoolBObjects + 4 * 5, 0);    // an allocation that failed at set-up
  put_u32(res_of(4) + sn::kMesh, 0x80720000);  // an idle record still holding a mesh
  // The last of the three held; the word after them is not a texture.
  put_words(pools::kPoolBTextures, {0x61, 0, 0x63, 0x64});
  Fake unlink(sys::object_unlink_from_owner), detach(sys::instance_detach);
  Fake mrel(mesh::mesh_release), rrel(sys::resource_release), mfree(sys::mem_free);
  Fake destroy(mesh::mesh_table_destroy), trel(draw2d::texture_release);
  pools::object_pool_b_release(&c);

  EXPECT_EQ(unlink.count(), 2u);
  EXPECT_EQ(detach.count(), 2u);
  expect_deactivated(2);
  expect_deactivated(19);
  ASSERT_EQ(mrel.count(), 3u);  // the two active instances and the idle one
  // Call 1 belongs to idle record 4, between active records 2 and 19. The meshes are therefore
  // released in index order in a single pass, not active instances first.
  EXPECT_EQ(mrel.call(1).arg(1), 0x80720000u);
  ASSERT_EQ(rrel.count(), 19u);
  EXPECT_EQ(rrel.call(0).arg(0), res_of(0));
  EXPECT_EQ(rrel.call(0).arg(1), 0u);
  ASSERT_EQ(mfree.count(), 19u);
  // Slot 5 is null, so the sixth call to free memory already belongs to record 6.
  EXPECT_EQ(mfree.call(5).arg(0), record(6));
  EXPECT_EQ(mfree.call(5).arg(1), 0u);
  // The count drops by one per freed record. It started at 20 although slot 5 was null, so 20 - 19
  // leaves 1.
  EXPECT_EQ(R32(pools::kPoolBObjectCount), 1u);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(R32(pools::kPoolBObjects + 4 * i), 0u) << i;
  ASSERT_EQ(destroy.count(), 2u);
  EXPECT_EQ(destroy.call(0).arg(0), 0x80700000u);
  EXPECT_EQ(destroy.call(1).arg(0), 0x80700100u);
  EXPECT_EQ(R32(pools::kPoolBMeshTable), 0u);
  EXPECT_EQ(R32(pools::kPoolBMeshTableB), 0u);
  ASSERT_EQ(trel.count(), 2u);
  EXPECT_EQ(trel.call(1).arg(0), 0x63u);
  EXPECT_EQ(R32(pools::kPoolBTextures + 12), 0x64u);
  EXPECT_EQ(R32(pools::kPoolBTextures), 0u);
  EXPECT_EQ(R32(pools::kPoolBTextures + 4), 0u);
  EXPECT_EQ(R32(pools::kPoolBTextures + 8), 0u);
}

// Stop ends instances but keeps the records. It covers entries 0 to 18, the same range that
// spawning draws from, so whatever occupies entry 19 lives on.
TEST_F(PoolLevelTest, StopDeactivatesSpawnableEntriesInOrderAndLeavesEntry19) {
  pool({0, 4, 18, 19});
  Fake unlink(sys::object_unlink_from_owner), detach(sys::instance_detach),
      mrel(mesh::mesh_release);
  pools::object_pool_b_stop(&c, 1);
  for (uint32_t i : {0u, 4u, 18u}) expect_deactivated(i);
  EXPECT_EQ(R16(record(19) + po::kFlags), po::kFlagActive | po::kFlagLeaving);
  EXPECT_EQ(R32(res_of(19) + sn::kMesh), 0x80710013u);
  ASSERT_EQ(unlink.count(), 3u);
  // Call 1 is the second active entry, number 4, which shows that idle entries 1 to 3 cause no
  // calls.
  EXPECT_EQ(unlink.call(1).arg(0), res_of(4));
  EXPECT_EQ(detach.call(1).arg(0), res_of(4));
  EXPECT_EQ(mrel.call(1).arg(0), 0x80700000u);
  EXPECT_EQ(mrel.call(1).arg(1), 0x80710004u);
  // The first three calls all belong to entry 0 and pin the order for one instance: unlink it from
  // its owner, detach it, then release its mesh.
  const std::vector<uint32_t> order(fake_call_order().begin(), fake_call_order().begin() + 3);
  EXPECT_EQ(order, (std::vector<uint32_t>{sys::object_unlink_from_owner, sys::instance_detach,
                                          mesh::mesh_release}));
}

TEST_F(PoolLevelTest, StopWithoutSetUpDoesNothing) {
  pool({1});
  // Entry 1 is still marked active, so the missing mesh table alone must be what stops the work.
  put_u32(pools::kPoolBMeshTable, 0);
  Fake unlink(sys::object_unlink_from_owner);
  pools::object_pool_b_stop(&c, 1);
  EXPECT_EQ(unlink.count(), 0u);
  EXPECT_EQ(R16(record(1) + po::kFlags), po::kFlagActive | po::kFlagLeaving);
}

// ---- Spawn ----

TEST_F(PoolLevelTest, SpawnSearchesFreeEntriesAfterTheCursor) {
  // The search begins one past the cursor, wraps from 18 to 0 and ends before the cursor's own
  // entry. With cursor 17 and entries 17 and 2 free, it looks at 18, 0, 1 and takes 2. With cursor
  // 5 and only 5 free, it finds nothing.
  struct Case {
    int32_t cursor;
    std::vector<uint32_t> free;
    int32_t want;  // -1: nothing spawned
  };
  // The last three: entry 19 is never taken, neither by the wrap nor by the start after 18.
  const Case cases[] = {
      {3, {1, 6, 9}, 6},
      {3, {1}, 1},
      {18, {0, 5}, 0},
      {5, {5}, -1},
      {5, {}, -1},
      {17, {17, 2}, 2},
      {0, {0, 18}, 18},
      {-1, {4}, 4},
      {40, {0}, 0},
      {5, {4, 19}, 4},
      {18, {17, 19}, 17},
      {5, {19}, -1},
      {-1, {18}, 18},  // a cursor out of range: all 19 looked
                       // at, the last one too
      {-5, {15}, -1},  // from 4 words before the table: 19 looked at, up to entry 14 only
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cursor);
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 20; ++i) all.push_back(i);
    // All twenty are made busy first, then the row's free entries have their flags cleared. This
    // also undoes the previous row.
    pool(all);
    for (uint32_t i : k.free) put_u16(record(i) + po::kFlags, 0);
    put_u32(pools::kPoolBSpawnCursor, uint32_t(k.cursor));
    // Spawn answers with the kind of the record it took, so 0x77 is planted in the expected one.
    // Rows that want nothing plant it in entry 0, which is busy in those rows.
    put_u32(record(uint32_t(k.want < 0 ? 0 : k.want)) + po::kKind, 0x77);
    put_u32(kDef + pools::pool_b_spawn_request::kVariant, 9);
    Fake act(pools::object_pool_b_activate);
    act.returns(1);
    const uint32_t r = pools::object_pool_b_spawn(&c, kDef, kOut, 0u, 0, 0, 1.0f);
    if (k.want < 0) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(act.count(), 0u);
      // The cursor moves only on success. After a failed search it keeps even an out-of-range
      // value such as -5.
      EXPECT_EQ(R32(pools::kPoolBSpawnCursor), uint32_t(k.cursor));
    } else {
      EXPECT_EQ(r, 0x77u);
      ASSERT_EQ(act.count(), 1u);
      EXPECT_EQ(act.call(0).arg(0), record(uint32_t(k.want)));
      EXPECT_EQ(R32(pools::kPoolBSpawnCursor), uint32_t(k.want));
    }
  }
}

TEST_F(PoolLevelTest, SpawnHandsOnItsArgumentsWithAPrivatePositionCopy) {
  pool({});
  vec(kOut, 1.5f, -2.0f, 8.0f);
  put_u32(pools::kPoolBSpawnCursor, 0);
  // The position is read inside the fake because spawn passes a temporary copy, whose contents
  // need not outlast the call.
  std::vector<float> seen;
  Fake act(pools::object_pool_b_activate, [&](Ctx* c) {
    for (uint32_t k = 0; k < 3; ++k) seen.push_back(RF32(c->r[5] + 4 * k));
    WF32(c->r[5], 99.0f);  // the activation may change it in place
    c->r[3] = 0x101;       // only the low byte counts
  });
  pools::object_pool_b_spawn(&c, kDef, kOut, 0x80580000u, 0x1FF, 0x101, 2.5f);
  ASSERT_EQ(act.count(), 1u);
  const FakeCall& k = act.call(0);
  EXPECT_EQ(k.arg(0), record(1));
  EXPECT_EQ(k.arg(1), kDef);
  // The activation must get another address than the caller's vector. Otherwise the 99.0 written
  // by the fake would show up in kOut, which is checked below to be 1.5 still.
  EXPECT_NE(k.arg(2), kOut);
  EXPECT_EQ(k.arg(3), 0x80580000u);
  // The two small arguments are cut to a byte on the way: 0x1FF arrives as 0xFF and 0x101 as 1.
  EXPECT_EQ(k.arg(4), 0xFFu);
  EXPECT_EQ(k.arg(5), 1u);
  EXPECT_EQ(k.farg(0), 2.5);
  EXPECT_EQ(seen, (std::vector<float>{1.5f, -2.0f, 8.0f}));
  EXPECT_EQ(RF32(kOut), 1.5f);
  EXPECT_EQ(R32(pools::kPoolBSpawnCursor), 1u);
}

// Only an answer of exactly 1 counts as success; 2 and 0xFF are failures just like 0. A failure
// must leave both the cursor and the request's variant as they were, though 3 is a variant that a
// successful spawn rotates.
TEST_F(PoolLevelTest, FailedActivationSpawnsNothing) {
  pool({});
  put_u32(pools::kPoolBSpawnCursor, 4);
  put_u32(kDef + pools::pool_b_spawn_request::kVariant, 3);
  for (uint32_t answer : {0u, 2u, 0xFFu}) {
    Fake act(pools::object_pool_b_activate);
    act.returns(answer);
    EXPECT_EQ(pools::object_pool_b_spawn(&c, kDef, kOut, 0u, 0, 0, 1.0f), 0u) << answer;
    EXPECT_EQ(R32(pools::kPoolBSpawnCursor), 4u);
    EXPECT_EQ(R32(kDef + pools::pool_b_spawn_request::kVariant), 3u);
  }
}

TEST_F(PoolLevelTest, SpawnRotatesTheRequestVariant) {
  struct Case {
    uint32_t q, counter, want_q, want_counter;
  };
  // Variants 2 to 4 become 2 + counter, and the counter then steps modulo 3: variant 4 with
  // counter 1 becomes 3 and the counter 2. In the rows for 5 to 7 the expected variant is 5 +
  // counter, which there equals the requested one. Variants 0, 1 and 8 change neither word.
  const Case cases[] = {{2, 0, 2, 1}, {4, 1, 3, 2}, {3, 2, 4, 0}, {5, 0, 5, 1}, {7, 2, 7, 0},
                        {6, 1, 6, 2}, {8, 1, 8, 1}, {1, 2, 1, 2}, {0, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.q);
    pool({});
    put_u32(pools::kPoolBSpawnCursor, 0);
    put_u32(kDef + pools::pool_b_spawn_request::kVariant, k.q);
    put_u32(pools::kPoolBVariantCounter, k.counter);
    Fake act(pools::object_pool_b_activate);
    act.returns(1);
    pools::object_pool_b_spawn(&c, kDef, kOut, 0u, 0, 0, 1.0f);
    EXPECT_EQ(R32(kDef + pools::pool_b_spawn_request::kVariant), k.want_q);
    EXPECT_EQ(R32(pools::kPoolBVariantCounter), k.want_counter);
  }
}

// ---- Frame queries ----

class QueryTest : public PoolTest {
 protected:
  // The animation and the map are given the same size, 40 by 30, so a column or row is in range
  // for both or for neither.
  void SetUp() override {
    PoolTest::SetUp();
    put_u32(kObj + po::kAnim, kAnim);
    put_u16(kAnim + mr::kWidth, 40);
    put_u16(kAnim + mr::kHeight, 30);
    put_u32(kMap + qm::kPixelWidth, 40);
    put_u32(kMap + qm::kPixelHeight, 30);
    // The cursor 6 and the kind 9 have no effect on the result here; they are distinct values that
    // the hit test must pass on to the pixel query as arguments 1 and 4.
    put_u32(kObj + po::kAnimCursor, 6);
    put_u32(kObj + po::kKind, 9);
  }
};

// A hit needs a low pixel byte of at least 176: 0x1B0 has 0xB0 = 176 and hits, 0x2AF has 0xAF =
// 175 and misses. A mirrored object is queried at column 40 - 1 - x, so x = 3 reads column 36.
TEST_F(QueryTest, HitTestBoundsMirroringAndThreshold) {
  struct Case {
    int32_t x, y;
    bool mirrored;
    uint32_t pixel;
    int32_t want_x;  // column queried, -2 = no query
    uint32_t want;
  };
  const Case cases[] = {
      {0, 0, false, 176, 0, 1},     {39, 29, false, 0x1B0, 39, 1}, {5, 5, false, 175, 5, 0},
      {40, 5, false, 255, -2, 0},   {5, 30, false, 255, -2, 0},    {-1, 5, false, 255, -2, 0},
      {5, -1, false, 255, -2, 0},   {3, 4, true, 200, 36, 1},      {0, 4, true, 200, 39, 1},
      {10, 2, false, 0x2AF, 10, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " m" << k.mirrored);
    put_u32(kObj + po::kAnimFlags, k.mirrored ? po::kAnimMirrored : 0);
    Fake q(sys::resource_callback_dispatch);
    q.returns(k.pixel);
    EXPECT_EQ(pools::object_pool_b_hit_test(&c, kObj, k.x, k.y), k.want);
    if (k.want_x == -2) {
      // Points outside the frame must be rejected before the query, not merely answered with 0.
      // The pixel value 255 in those rows would otherwise count as a hit.
      EXPECT_EQ(q.count(), 0u);
      continue;
    }
    ASSERT_EQ(q.count(), 1u);
    EXPECT_EQ(q.call(0).arg(0), kInst);
    EXPECT_EQ(q.call(0).arg(1), 6u);
    EXPECT_EQ(int32_t(q.call(0).arg(2)), k.want_x);
    EXPECT_EQ(int32_t(q.call(0).arg(3)), k.y);
    EXPECT_EQ(q.call(0).arg(4), 9u);
  }
}

TEST_F(QueryTest, HitTestNeedsAnActiveObjectWithAnAnimation) {
  Fake q(sys::resource_callback_dispatch);
  // The query would report a solid pixel, so the zeros below can come only from the checks made
  // before it: null object, active flag not set, no animation.
  q.returns(255);
  EXPECT_EQ(pools::object_pool_b_hit_test(&c, 0u, 1, 1), 0u);
  put_u16(kObj + po::kFlags, po::kFlagLeaving);
  EXPECT_EQ(pools::object_pool_b_hit_test(&c, kObj, 1, 1), 0u);
  put_u16(kObj + po::kFlags, po::kFlagActive);
  put_u32(kObj + po::kAnim, 0);
  EXPECT_EQ(pools::object_pool_b_hit_test(&c, kObj, 1, 1), 0u);
  EXPECT_EQ(q.count(), 0u);
}

// A point is accepted when the low pixel byte is above 10, a much lower bar than in the hit test:
// 11 passes, 10 fails, and 0x10B passes because its low byte is 11.
TEST_F(QueryTest, RandomSurfacePoint) {
  struct Case {
    uint32_t pixel;
    bool mirrored;
    uint32_t want;
  };
  for (const Case& k :
       {Case{11, false, 1}, Case{10, false, 0}, Case{0x10B, true, 1}, Case{0, true, 0}}) {
    SCOPED_TRACE(k.pixel);
    put_u32(kObj + po::kAnimFlags, k.mirrored ? po::kAnimMirrored : 0);
    vec(kOut, 0, 0, 9.0f);
    // Bit 15 is dropped before the remainder is taken: 0x8000 + 45 becomes 45, and 45 mod 40 = 5.
    // Without the mask the column would be 13. For the row, 77 mod 30 = 17.
    RandSeq r({0x8000 + 45, 77});  // x = 45 mod 40, y = 77 mod 30: the mask applies first
    Fake q(sys::resource_callback_dispatch);
    q.returns(k.pixel);
    Fake ext(mesh::quad_pixels_to_point, [](Ctx* c) {
      WF32(c->r[6], 2.5f);
      WF32(c->r[7], 4.0f);
    });
    EXPECT_EQ(pools::object_pool_b_random_surface_point(&c, kObj, kOut, kOut + 0x20), k.want);
    ASSERT_EQ(q.count(), 1u);
    // The queried column is 5 for mirrored objects too. Mirroring is applied afterwards, by
    // negating the resulting x.
    EXPECT_EQ(q.call(0).arg(2), 5u);
    EXPECT_EQ(q.call(0).arg(3), 17u);
    // The pixel byte is stored even when the point is refused, so a caller can read it in both
    // cases.
    EXPECT_EQ(R8(kOut + 0x20), uint8_t(k.pixel));
    if (k.want == 0) {
      EXPECT_EQ(ext.count(), 0u);
      // The 9.0 planted above shows that a refused point leaves the output vector alone, whereas
      // an accepted one gets z = 0.
      EXPECT_EQ(RF32(kOut + 8), 9.0f);
      continue;
    }
    ASSERT_EQ(ext.count(), 1u);
    EXPECT_EQ(ext.call(0).arg(0), kMap);
    EXPECT_EQ(ext.call(0).arg(4), kOut + 4);
    EXPECT_EQ(RF32(kOut), k.mirrored ? -2.5f : 2.5f);
    EXPECT_EQ(RF32(kOut + 4), 4.0f);
    EXPECT_EQ(RF32(kOut + 8), 0.0f);
  }
}

TEST_F(QueryTest, RandomSurfacePointWithoutAnimationReports) {
  put_u32(kDef + pd::kName, 0x80590000);
  put_u32(kObj + po::kAnim, 0);
  Fake print(sys::debug_print_alt);
  RandSeq r({1});
  EXPECT_EQ(pools::object_pool_b_random_surface_point(&c, kObj, kOut, kOut + 0x20), 0u);
  // This call also passes a null output pointer. Just one report is expected from the two calls,
  // so a missing output ends the call silently although the animation is missing as well.
  EXPECT_EQ(pools::object_pool_b_random_surface_point(&c, kObj, 0u, kOut + 0x20), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), pools::kMsgNoAnimation);
  EXPECT_EQ(print.call(0).arg(1), 0x80590000u);
  // No random number may be drawn when the call is refused, or the sequence seen by later users
  // would shift.
  EXPECT_EQ(r.count(), 0u);
}

// ---- Entering scripts ----

class PoolScriptTest : public PoolTest {};

// Entering a script resets the object's progress. The fields are filled with other values
// beforehand, so a reset that is left out shows up.
TEST_F(PoolScriptTest, EnterScriptSetsTheScriptAndItsLists) {
  const uint32_t s = script(2, ps::kFlagUsable, true);
  // A list with entries starts at index 0 and an empty one is marked kNone. The second half swaps
  // the two counts to cover both lists both ways.
  put_u32(s + ps::kEntryCount, 3);
  put_u32(s + ps::kPathKeyCount, 0);
  put_u8(kObj + po::kShieldStep, 5);
  put_u32(kObj + po::kRepeatCount, 4);
  put_f32(kObj + po::kScriptTime, 3.0f);
  put_f32(kObj + po::kPathClock, 3.0f);
  vec(kObj + po::kLocalPosition, 1, 2, 3);
  vec(kObj + po::kBasePosition, 7, 8, 9);
  // A timer above 0 means a move is still under way. Its current local position then becomes the
  // new base, so the object goes on from where it is.
  put_f32(kObj + po::kRebaseTimer, 0.5f);
  // The fake has to do the copy itself, since the base position is checked afterwards. The
  // registers hold destination, source and length in that order.
  Fake copy(sys::memcpy_flush, [](Ctx* c) {
    for (uint32_t k = 0; k < c->r[5]; ++k) W8(c->r[3] + k, R8(c->r[4] + k));
  });
  pools::object_pool_b_enter_script(&c, kObj, 2);
  EXPECT_EQ(R32(kObj + po::kScript), s);
  EXPECT_EQ(R8(kObj + po::kScriptIndex), 2u);
  EXPECT_EQ(R32(kObj + po::kLinks), links_at(2));
  EXPECT_EQ(R8(kObj + po::kShieldStep), 1u);
  EXPECT_EQ(R32(kObj + po::kRepeatCount), kNone);
  EXPECT_EQ(R8(kObj + po::kSpecialRoute), 0u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 0u);
  EXPECT_EQ(R32(kObj + po::kPathIndex), kNone);
  EXPECT_EQ(RF32(kObj + po::kScriptTime), 0.0f);
  EXPECT_EQ(RF32(kObj + po::kPathClock), 0.0f);
  ASSERT_EQ(copy.count(), 1u);
  EXPECT_EQ(copy.call(0).arg(2), 12u);
  EXPECT_EQ(RF32(kObj + po::kBasePosition + 4), 2.0f);
  EXPECT_EQ(RF32(kObj + po::kRebaseTimer), -1.0f);

  // A move that is over is not rebased; the timer is still reset.
  vec(kObj + po::kBasePosition, 7, 8, 9);
  put_f32(kObj + po::kRebaseTimer, 0.0f);
  put_u32(s + ps::kPathKeyCount, 2);
  put_u32(s + ps::kEntryCount, 0);
  pools::object_pool_b_enter_script(&c, kObj, 2);
  // The count is still the 1 from the first entry, so the finished move caused no second copy.
  EXPECT_EQ(copy.count(), 1u);
  EXPECT_EQ(RF32(kObj + po::kBasePosition), 7.0f);
  EXPECT_EQ(RF32(kObj + po::kRebaseTimer), -1.0f);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), kNone);
  EXPECT_EQ(R32(kObj + po::kPathIndex), 0u);
}

// With this flag the new base is local + up x dot(base - local, up). For up (0, 1, 0), local (1,
// 2, 3) and base (5, 7, -4) the dot product is 5, which gives (1, 7, 3): x and z from the local
// position, the height from the old base.
TEST_F(PoolScriptTest, NoRebaseKeepsOnlyTheUpPartOfTheMove) {
  script(0, ps::kFlagUsable);
  put_u8(kDef + pd::kFlags, pd::kFlagNoRebase);
  vec(pools::kCameraUp, 0, 1, 0);
  vec(kObj + po::kLocalPosition, 1, 2, 3);
  vec(kObj + po::kBasePosition, 5, 7, -4);
  put_f32(kObj + po::kRebaseTimer, 0.25f);
  pools::object_pool_b_enter_script(&c, kObj, 0);
  EXPECT_EQ(RF32(kObj + po::kBasePosition), 1.0f);
  EXPECT_EQ(RF32(kObj + po::kBasePosition + 4), 7.0f);
  EXPECT_EQ(RF32(kObj + po::kBasePosition + 8), 3.0f);
  // Unlike an ordinary rebase, this path leaves the timer running. The second entry below relies
  // on that to count as being in mid-move again.
  EXPECT_EQ(RF32(kObj + po::kRebaseTimer), 0.25f);
  // A slanted up vector: the dot product summed from the left and each component's
  // local + up x dot rounded to single at each step.
  vec(pools::kCameraUp, 0.36f, 0.48f, 0.8f);
  vec(kObj + po::kLocalPosition, 0.3f, 1.1f, 0.6f);
  vec(kObj + po::kBasePosition, 5.0f, 7.0f, 0.3f);
  pools::object_pool_b_enter_script(&c, kObj, 0);
  // The differences are 4.7, 5.9 and -0.3, so the dot product is 1.692 + 2.832 - 0.24 = 4.284 and
  // x is 0.3 + 0.36 x 4.284 = 1.84224. Exact bits are compared because another order of rounding
  // could change the last one.
  EXPECT_EQ(RF32(kObj + po::kBasePosition), std::bit_cast<float>(0x3FEBCE88u));
  EXPECT_EQ(RF32(kObj + po::kBasePosition + 4), std::bit_cast<float>(0x404A0126u));
  EXPECT_EQ(RF32(kObj + po::kBasePosition + 8), std::bit_cast<float>(0x4080DED3u));
  EXPECT_EQ(R32(kObj + po::kRepeatCount), kNone);  // the word after the base is not moved
}

// A refused script ends what the object was doing: both list indices become kNone, so neither list
// goes on, while the script pointer keeps its old value.
TEST_F(PoolScriptTest, RefusedEntriesEndBothLists) {
  struct Case {
    const char* what;
    uint32_t index;
    uint8_t special_route;
    uint32_t message;
  };
  const Case cases[] = {{"past the slots", 10, 0, pools::kMsgBadScript},
                        {"empty slot", 4, 0, pools::kMsgBadScript},
                        {"ordinary after special", 1, 1, pools::kMsgSpecialRoute}};
  script(1, ps::kFlagUsable);
  script(pd::kScriptSlots, ps::kFlagUsable);  // a usable script in the word past the slots
  put_u32(kDef + pd::kName, 0x80590000);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(kObj + po::kScript, 0x1111);
    put_u32(kObj + po::kEntryIndex, 2);
    put_u32(kObj + po::kPathIndex, 2);
    // Once the special route is set, a script without the special flag is refused even if it is
    // usable, as script 1 is here.
    put_u8(kObj + po::kSpecialRoute, k.special_route);
    Fake print(sys::debug_print_alt);
    pools::object_pool_b_enter_script(&c, kObj, uint8_t(k.index));
    EXPECT_EQ(R32(kObj + po::kEntryIndex), kNone);
    EXPECT_EQ(R32(kObj + po::kPathIndex), kNone);
    EXPECT_EQ(R32(kObj + po::kScript), 0x1111u);
    ASSERT_EQ(print.count(), 1u);
    EXPECT_EQ(print.call(0).arg(0), k.message);
    EXPECT_EQ(print.call(0).arg(1), 0x80590000u);
  }
}

TEST_F(PoolScriptTest, LowLevelsFallBackFromGuardedScripts) {
  script(3, ps::kFlagUsable | ps::kFlagHighLevel);
  const uint32_t s5 = script(5, ps::kFlagUsable);
  put_u32(s5 + ps::kEntryCount, 1);
  struct Case {
    int32_t level;
    uint8_t fallback;  // what the fallback answers
    uint32_t want_script;
  };
  // Below level 4 a guarded script is exchanged through the fallback, which reads and overwrites
  // the index byte in place: 3 becomes 5 and script 5 is entered. An answer of 255 is refused like
  // an empty slot. At level 4 script 3 is entered directly.
  const Case cases[] = {{3, 5, s5}, {3, 255, 0}, {4, 0, script_at(3)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    // Cleared per row, so that the refused row can be recognised by a script word that is still 0.
    put_u32(kObj + po::kScript, 0);
    Fake fb(pools::object_pool_b_script_fallback, [&](Ctx* c) {
      EXPECT_EQ(R8(c->r[4]), 3u);
      W8(c->r[4], k.fallback);
    });
    pools::object_pool_b_enter_script(&c, kObj, 3);
    EXPECT_EQ(fb.count(), k.level < 4 ? 1u : 0u);
    EXPECT_EQ(R32(kObj + po::kScript), k.want_script);
    if (k.want_script == 0) {
      EXPECT_EQ(R32(kObj + po::kEntryIndex), kNone);
    }
  }
}

TEST_F(PoolScriptTest, FallbackPrefersKind4LinksThenUsableSlots) {
  const uint32_t cur = script(0, ps::kFlagUsable, true);
  const uint32_t lt = links_at(0);
  script(1, 0);                                     // not usable
  script(2, ps::kFlagUsable);                       // usable
  script(3, ps::kFlagUsable | ps::kFlagHighLevel);  // guarded
  script(4, ps::kFlagUsable);                       // usable
  put_u32(kObj + po::kScript, cur);
  struct Case {
    std::vector<uint8_t> dests;
    std::vector<uint32_t> kinds;
    uint8_t want;
  };
  // If no link qualifies, the last destination that is not 255 decides what follows. Destination 1
  // is unusable but not guarded, so the slots are searched and 0 is found; destination 3 is
  // guarded, so the answer is 255.
  const Case cases[] = {
      {{1, 2, 4}, {0, 0, 0}, 2},    // first qualifying link
      {{2, 3, 4}, {0, 4, 4}, 4},    // a later kind-4 link replaces it
      {{4, 255, 2}, {0, 4, 0}, 4},  // 255 is skipped
      {{1, 255}, {0, 0}, 0},        // no link qualifies: the first usable slot
      {{3}, {0}, 255},              // the last link's script is guarded: none
      {{}, {}, 0},                  // no link seen: every slot passes
      {{255, 255, 255, 255, 255, 255, 255, 2}, {0, 0, 0, 0, 0, 0, 0, 0}, 2},  // the last link
  };
  for (const Case& k : cases) {
    clear_links(lt);
    for (size_t d = 0; d < k.dests.size(); ++d)
      rect(lt, uint32_t(d), 0, 0, 0, 0, k.dests[d], k.kinds[d]);
    // No row expects 7, so a result byte that was never written would be noticed.
    put_u8(kOut, 7);
    pools::object_pool_b_script_fallback(&c, kObj, kOut);
    EXPECT_EQ(R8(kOut), k.want) << testing::PrintToString(k.dests);
  }
}

TEST_F(PoolScriptTest, LeaveOnlyOnceAndThroughRandomUsableLinks) {
  put_u32(kObj + po::kKind, 10);
  // Leaving sets the hit point to half the mode size, rounded down rather than toward zero: -9
  // gives -5, not -4, and 20 gives 10.
  put_u32(kMap + qm::kModeWidth, uint32_t(-9));
  put_u32(kMap + qm::kModeHeight, 20);
  script(0, ps::kFlagUsable, true);
  const uint32_t lt = links_at(0);
  put_u32(kObj + po::kLinks, lt);
  script(1, ps::kFlagUsable);
  script(2, 0);
  script(3, ps::kFlagUsable);
  // The extra destination is gathered before the ordinary links. Link 0 names script 2, which is
  // not usable, so the candidates are 3 and then 1.
  put_u8(lt + pl::kExtraDest, 3);
  rect(lt, 0, 0, 0, 0, 0, 2);
  rect(lt, 1, 0, 0, 0, 0, 1);
  Fake cue(sound::sound_play_cue);
  Fake enter(pools::object_pool_b_enter_script);
  RandSeq r({0x8001});  // candidates 3 and 1: index 1
  EXPECT_EQ(pools::object_pool_b_leave(&c, kObj, 4), 1u);
  EXPECT_EQ(flags(), po::kFlagActive | po::kFlagLeaving);
  EXPECT_EQ(R8(kObj + po::kShooter), 4u);
  EXPECT_EQ(int32_t(R32(kObj + po::kHitX)), -5);
  EXPECT_EQ(R32(kObj + po::kHitY), 10u);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(1), pools::kCueLeaveKind10);
  ASSERT_EQ(enter.count(), 1u);
  EXPECT_EQ(enter.call(0).arg(1), 1u);

  // The leaving flag is already set, so the second call answers 0 and changes nothing: the first
  // shooter stays recorded, and no cue or script is started again.
  EXPECT_EQ(pools::object_pool_b_leave(&c, kObj, 9), 0u);
  EXPECT_EQ(R8(kObj + po::kShooter), 4u);
  EXPECT_EQ(enter.count(), 1u);
  EXPECT_EQ(cue.count(), 1u);
}

TEST_F(PoolScriptTest, LeaveTakesAUsableScriptOfTheLastLink) {
  put_u32(kObj + po::kKind, 10);
  script(0, ps::kFlagUsable, true);
  const uint32_t lt = links_at(0);
  put_u32(kObj + po::kLinks, lt);
  script(2, 0);
  script(3, ps::kFlagUsable);
  clear_links(lt);
  rect(lt, 0, 0, 0, 0, 0, 2);                   // not usable
  rect(lt, pl::kLinkCount - 1, 0, 0, 0, 0, 3);  // the last of the eight: usable
  Fake cue(sound::sound_play_cue);
  Fake enter(pools::object_pool_b_enter_script);
  // A draw of 0 takes the first candidate, which is script 3 from the last link because link 0
  // names an unusable script.
  RandSeq r({0});
  EXPECT_EQ(pools::object_pool_b_leave(&c, kObj, 4), 1u);
  ASSERT_EQ(enter.count(), 1u);
  EXPECT_EQ(enter.call(0).arg(1), 3u);
}

TEST_F(PoolScriptTest, LeaveFallsBackToScriptZerosLastLink) {
  script(0, ps::kFlagUsable, true);
  const uint32_t lt = links_at(0);
  script(1, 0);
  put_u32(kObj + po::kLinks, links_at(1));
  clear_links(links_at(1));
  rect(links_at(1), 0, 0, 0, 0, 0, 1);  // not usable: no candidate
  // With no candidate of its own, the object uses script 0's links, searched downward from
  // destination 9 for one that is not 255. For 4, 6, 255 the search stops at index 1 and enters 6.
  // A stop at 8 or 9, or a 255 left at index 0, selects the extra destination instead.
  struct Case {
    std::vector<uint8_t> dests;  // script 0's link destinations 0..7
    uint8_t extra;
    uint32_t extra_kind;  // its two high bytes are read as destinations 8 and 9
    uint8_t want;
  };
  const Case cases[] = {{{4, 6, 255}, 8, kNone, 6},
                        {{255}, 8, kNone, 8},  // down to 0 without testing it: 255, the extra
                        {{7}, 9, kNone, 7},
                        {{2, 3, 4, 5, 6, 7, 8, 9}, 1, kNone, 9},
                        {{2, 3}, 1, 0xFF05FFFF, 1},   // stops at 9: not a link, the extra
                        {{2, 3}, 1, 0x05FFFFFF, 1}};  // stops at 8, likewise
  for (const Case& k : cases) {
    clear_links(lt);
    for (size_t d = 0; d < k.dests.size(); ++d) put_u8(lt + pl::kDest + uint32_t(d), k.dests[d]);
    put_u8(lt + pl::kExtraDest, k.extra);
    // The highest byte is destination 8 and the next one destination 9. So 0xFF05FFFF stops the
    // search at 9, and 0x05FFFFFF passes a 255 there and stops at 8.
    put_u32(lt + pl::kExtraKind, k.extra_kind);
    // The previous row left the leaving flag set, and with it the next call would return 0 without
    // entering a script.
    put_u16(kObj + po::kFlags, po::kFlagActive);
    Fake enter(pools::object_pool_b_enter_script);
    EXPECT_EQ(pools::object_pool_b_leave(&c, kObj, 1), 1u);
    ASSERT_EQ(enter.count(), 1u);
    EXPECT_EQ(enter.call(0).arg(1), k.want) << testing::PrintToString(k.dests);
  }
}

// A missing link table is not a refusal: the object is still marked as leaving and the call
// answers 1, but no new script is entered.
TEST_F(PoolScriptTest, LeaveWithoutLinksEntersNothing) {
  put_u32(kObj + po::kLinks, 0);
  Fake enter(pools::object_pool_b_enter_script);
  EXPECT_EQ(pools::object_pool_b_leave(&c, kObj, 1), 1u);
  EXPECT_EQ(enter.count(), 0u);
  EXPECT_EQ(flags(), po::kFlagActive | po::kFlagLeaving);
}

TEST_F(PoolScriptTest, PickScriptRegionTwiceThenRandom) {
  script(0, ps::kFlagUsable, true);
  rect(links_at(0), 0, 0, 0, 9, 9, 4);
  rect(links_at(0), 1, 10, 0, 19, 9, 6);
  script(4, ps::kFlagUsable);
  script(5, ps::kFlagUsable | ps::kFlagSpecial);
  script(6, ps::kFlagUsable | ps::kFlagHighLevel);
  script(7, ps::kFlagUsable);
  // No script has index 255, so the first pick cannot be taken for a repeat of an earlier one.
  put_u8(kObj + po::kLastPickScript, 255);
  RandSeq r({3});
  // Region edges are inclusive: (9, 9) still belongs to the region from (0, 0) to (9, 9).
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 9, 9), 4u);
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 0, 0), 4u);
  EXPECT_EQ(R8(kObj + po::kLastPickRepeat), 2u);
  EXPECT_EQ(r.count(), 0u);
  // The third time: random among 0, 4, 6 and 7 (level 4 already allows 6, the special 5 is
  // out).
  put_u32(pools::kLevelSetting, 4);
  // Script 4 has been picked twice in a row, so its region is not followed a third time. The draw
  // 3 mod 4 = 3 takes the last of the four candidates, script 7, and the repeat count starts again
  // at 1.
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 5, 5), 7u);
  EXPECT_EQ(R8(kObj + po::kLastPickScript), 7u);
  EXPECT_EQ(R8(kObj + po::kLastPickRepeat), 1u);
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 15, 5), 6u);
  // Below level 4 the guarded script is no candidate; outside every region it is random.
  put_u32(pools::kLevelSetting, 3);
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 50, 50), 0u);  // 3 mod 3 = 0
  EXPECT_EQ(R8(kObj + po::kLastPickScript), 0u);
}

TEST_F(PoolScriptTest, PickScriptFindsACandidateInTheLastSlot) {
  script(0, ps::kFlagSpecial, true);  // no candidate
  script(pd::kScriptSlots - 1, ps::kFlagUsable);
  put_u8(kObj + po::kLastPickScript, 255);
  // Slot 0 is special and not usable, so the last slot is the sole candidate. A search that ended
  // one slot early would find none and answer 255.
  RandSeq r({0});
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 50, 50), pd::kScriptSlots - 1);
}

TEST_F(PoolScriptTest, PickScriptLooksAtEightRegionsOnly) {
  // The edges lie in separate arrays, one after the other, so a ninth entry of one array is the
  // first entry of the next. Region 0 therefore supplies 0, 600, 400 and 700 as the edges of a
  // ninth region.
  const uint32_t lt = links_at(0);
  script(0, ps::kFlagUsable, true);
  // Eight regions, none at (50, 650); read as a ninth region, the words after them would hold
  // that point (x 0..400, y 600..700) and name script 5 by the extra link's first byte.
  rect(lt, 0, 500, 0, 600, 400, 4, 700);
  for (uint32_t d = 1; d < pl::kLinkCount; ++d) rect(lt, d, 2000, 2000, 2010, 2010, 4);
  put_u32(lt + pl::kExtraKind, 0x05000000);
  // Being special, script 5 is passed over by the random choice. An answer of 5 could thus come
  // only from reading past the eighth region.
  script(5, ps::kFlagUsable | ps::kFlagSpecial);
  put_u8(kObj + po::kLastPickScript, 255);
  RandSeq r({0});
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 50, 650), 0u);  // random: script 0
  EXPECT_EQ(r.count(), 1u);
}

// The answer 255 means that no script was picked. It covers a null object, an object without a
// definition, and a definition with no candidate.
TEST_F(PoolScriptTest, PickScriptWithoutDefinitionOrCandidates) {
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, 0u, 0, 0), 255u);
  put_u32(kObj + po::kDefinition, 0);
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 0, 0), 255u);
  put_u32(kObj + po::kDefinition, kDef);
  script(0, ps::kFlagSpecial);
  RandSeq r({0});
  EXPECT_EQ(pools::object_pool_b_pick_script_at(&c, kObj, 0, 0), 255u);
  // With no candidates the draw must be skipped, since the index is taken modulo the number of
  // candidates and that number is 0.
  EXPECT_EQ(r.count(), 0u);
}
}  // namespace

/*
 * Checks a table of particle emitters in guest memory from creation to release: registering an
 * emitter, running down its life and delay, and throwing particles from it. Apart from the init
 * tests, the table is laid out by hand, so that one function at a time can be called and the
 * records read back. Fakes for the two cone entries log what would be spawned, in call order. The
 * limits in the image are written in SetUp and changed by tests that need to show they are read
 * from there.
 */
#include "game/effects/particle_emitters.h"

#include <vector>

#include "game/effects/particle_spawn.h"
#include "game/math/vector_ops.h"
#include "game/system/scene_nodes.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_heap.h"
#include "tests/support/mem_fakes.h"
#include "tests/support/vecmat.h"

namespace {
namespace tb = effects::particle_emitter_table;
namespace em = effects::particle_emitter;
namespace sn = sys::scene_node;
using vecmat::get_v3;
using vecmat::put_v3;
using vecmat::V3;

constexpr uint32_t kTable = 0x80600000u, kRecords = 0x80600100u;
constexpr uint32_t kOrigin = 0x80610000u, kAxis = 0x80610010u, kOwner = 0x80620000u;

// Does no range check; tests also use it for the slot just past the table to show that the slot is
// left alone.
uint32_t rec(uint32_t i) { return kRecords + em::kSize * i; }

// One cone call of the update: which entry, and the vectors read at the time of the call.
struct Thrown {
  bool full;
  int32_t kind;
  // The address is kept beside the values so that a test can tell whether the record's own vector
  // was passed.
  uint32_t mode, point_addr;
  V3 point, axis;
  int32_t count;
  // For the full cone a is the least angle and b the greatest. For the default cone a is the
  // greatest angle and b stays 0.
  float speed, a, b;
};

class EmitterTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // A record whose life equals this value is free, so with 0 here a cleared record is ready for
    // use.
    put_f32(effects::kImgEmitterFree, 0.0f);
    put_f64(effects::kImgEmitterConeMin, 0.01);
    put_f32(effects::kImgEmitterThreshold, 1.0f);
    put_f64(effects::kImgEmitterIntBias, 4503601774854144.0);
  }
  // A table of n cleared records placed without init.
  void place_table(uint32_t n) {
    mem_fill(kRecords, 0, em::kSize * n);
    // The middle word starts nonzero so that the reset test has something to see cleared.
    put_words(kTable, {kRecords, 0x77, n});
    put_u32(effects::kParticleEmitterTable, kTable);
  }
  // A live emitter of kind 5 at (1, 2, 3) along +y.
  void live(uint32_t i, float life, float rate = 1.0f, float delay = 0.0f, uint8_t full = 0,
            uint32_t owner = 0) {
    const uint32_t e = rec(i);
    // The kind follows the index, so a throw or a surviving record can be traced to its slot: slot
    // 2 has kind 7.
    put_u32(e + em::kKind, 5 + i);
    put_v3(e + em::kOrigin, {1.0f, 2.0f, 3.0f});
    put_v3(e + em::kAxis, {0.0f, 1.0f, 0.0f});
    put_u8(e + em::kFullCone, full);
    // Written as one run from the speed onward, so the order must match the record: speed 2, least
    // angle 0.25, greatest angle 0.75, rate, pending count, life, delay.
    put_floats(e + em::kSpeed, {2.0f, 0.25f, 0.75f, rate, 0.0f, life, delay});
    put_u32(e + em::kOwner, owner);
  }
  std::vector<Thrown> thrown;
  void record(Ctx* t, bool full) {
    // The vectors have to be read here, during the call: for an emitter with an owner they are
    // transformed values, which the record never holds.
    thrown.push_back({full, int32_t(t->r[3]), t->r[4] & 0xFF, t->r[5], get_v3(t->r[5]),
                      get_v3(t->r[6]), int32_t(t->r[7]), float(t->f[1][0]), float(t->f[2][0]),
                      full ? float(t->f[3][0]) : 0.0f});
    t->r[3] = 0;
  }
  Fake cone{effects::particle_spawn_cone, [this](Ctx* t) { record(t, true); }};
  Fake cone_default{effects::particle_spawn_cone_default, [this](Ctx* t) { record(t, false); }};
};

// ---- The table --------------------------------------------------------------------------------

TEST_F(EmitterTest, InitMakesAClearedTable) {
  GuestHeap heap{0x80900000u};
  put_u32(effects::kParticleEmitterTable, 0);
  EXPECT_EQ(effects::particle_emitters_init(&c, 16), 1);
  const uint32_t t = R32(effects::kParticleEmitterTable);
  // One block for the table itself and then one for its records, in that order; the failure cases
  // in the next test depend on it.
  ASSERT_EQ(heap.allocs.size(), 2u);
  EXPECT_EQ(heap.allocs[0].addr, t);
  EXPECT_EQ(heap.allocs[0].size, tb::kSize);
  EXPECT_EQ(heap.allocs[1].size, 16 * em::kSize);
  for (const auto& a : heap.allocs) EXPECT_EQ(a.category, 9u);
  EXPECT_EQ(R32(t + tb::kRecords), heap.allocs[1].addr);
  EXPECT_EQ(R32(t + tb::kResetCleared), 0u);
  EXPECT_EQ(R32(t + tb::kCapacity), 16u);
  // With the free value at 0, all-zero records are free ones, so a new table can take emitters at
  // once.
  EXPECT_EQ(get_bytes(heap.allocs[1].addr, 16 * em::kSize),
            std::vector<uint8_t>(16 * em::kSize, 0));
}

TEST_F(EmitterTest, InitRefusesASecondTableOrNoCapacityAndUndoesAFailure) {
  struct Case {
    uint32_t existing;
    int32_t count;
    // Index of the allocation that fails: 0 is the table block, 1 the record array.
    int fail_at;  // -1 none
    int32_t result;
    size_t allocs, frees;
  };
  // A refusal returns -1 before anything is allocated, while a failed allocation returns 0. The
  // failed attempt is counted too: failing at index 1 gives two allocations and one free.
  const Case cases[] = {{kTable, 16, -1, -1, 0, 0},
                        {0, 0, -1, -1, 0, 0},
                        {0, -4, -1, -1, 0, 0},
                        {0, 8, 0, 0, 1, 0},
                        {0, 8, 1, 0, 2, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.count << " " << k.fail_at);
    GuestHeap heap{0x80900000u};
    if (k.fail_at >= 0) heap.fail_at = uint32_t(k.fail_at);
    put_u32(effects::kParticleEmitterTable, k.existing);
    EXPECT_EQ(effects::particle_emitters_init(&c, k.count), k.result);
    // The global keeps its value in every case: an existing table is not replaced, and a failed
    // init does not leave a pointer to a freed block.
    EXPECT_EQ(R32(effects::kParticleEmitterTable), k.existing);
    EXPECT_EQ(heap.allocs.size(), k.allocs);
    ASSERT_EQ(heap.frees.size(), k.frees);
    if (k.frees) {
      // When the record array cannot be allocated, the table block obtained just before it is
      // given back.
      EXPECT_EQ(heap.frees[0].addr, heap.allocs[0].addr);
    }
    EXPECT_TRUE(heap.live().empty());
  }
}

TEST_F(EmitterTest, ResetEndsEveryEmitterAndReleaseFreesTheTable) {
  // Replaced so that the calls can be counted: without a table, reset must not reach memset at
  // all.
  Fake memset{crt::memset, fake_memset_body};
  GuestHeap heap{0x80900000u};
  // Without a table both do nothing.
  put_u32(effects::kParticleEmitterTable, 0);
  effects::particle_emitters_reset(&c);
  effects::particle_emitters_release(&c);
  EXPECT_EQ(memset.count(), 0u);
  EXPECT_TRUE(heap.frees.empty());

  place_table(3);
  for (uint32_t i = 0; i < 3; ++i) live(i, 5.0f);
  put_u32(rec(3), 0x12345678u);  // past the table: untouched
  effects::particle_emitters_reset(&c);
  EXPECT_EQ(get_bytes(kRecords, 3 * em::kSize), std::vector<uint8_t>(3 * em::kSize, 0));
  EXPECT_EQ(R32(rec(3)), 0x12345678u);
  EXPECT_EQ(R32(kTable + tb::kResetCleared), 0u);
  EXPECT_EQ(R32(kTable + tb::kRecords), kRecords);
  // Nothing is thrown after a reset.
  effects::particle_emitters_update(&c, 0.5f);
  EXPECT_TRUE(thrown.empty());

  effects::particle_emitters_release(&c);
  ASSERT_EQ(heap.frees.size(), 2u);
  // The records are freed before the table, since the table block is what holds their address.
  EXPECT_EQ(heap.frees[0].addr, kRecords);
  EXPECT_EQ(heap.frees[1].addr, kTable);
  EXPECT_EQ(heap.frees[1].category, 9u);
  // The table sits at a fixed test address, so its words can still be read after the release. Both
  // the record pointer inside it and the global pointer end at 0.
  EXPECT_EQ(R32(kTable + tb::kRecords), 0u);
  EXPECT_EQ(R32(effects::kParticleEmitterTable), 0u);
}

// ---- Registering ------------------------------------------------------------------------------

TEST_F(EmitterTest, AddFillsTheFirstFreeRecord) {
  place_table(4);
  // Occupies record 0, so the first free record is record 1 and the search has to step over a live
  // one.
  live(0, 3.0f);
  put_v3(kOrigin, {4.0f, 5.0f, 6.0f});
  put_v3(kAxis, {0.0f, 0.0f, -1.0f});
  struct Case {
    float angle_min;
    uint8_t full;
    double limit = 0.01;
  };
  // The least angle decides the form: below the image's double (0.01) in size, no inner angle;
  // a size equal to the limit (0.25 in the last two) is not below it.
  const Case cases[] = {{0.0f, 0},  {0.005f, 0},      {-0.005f, 0},     {0.5f, 1},
                        {-0.5f, 1}, {0.25f, 1, 0.25}, {-0.25f, 1, 0.25}};
  uint32_t i = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle_min);
    put_f64(effects::kImgEmitterConeMin, k.limit);
    // Each table has room for three cases, in records 1 to 3. A fourth add would find no free
    // record and take over record 0, whose life of 3 is the least, so the table is rebuilt before
    // cases four and seven.
    if (i == 4) {
      place_table(4);
      live(0, 3.0f);
      i = 1;
    }
    EXPECT_EQ(effects::particle_emitter_add(&c, 0x1234, kOrigin, kAxis, kOwner, 1.5f, k.angle_min,
                                            0.8f, 0.3f, 4.0f, 0.5f),
              1);
    const uint32_t e = rec(i++);
    EXPECT_EQ(R32(e + em::kKind), 0x1234u);
    EXPECT_EQ(get_v3(e + em::kOrigin), (V3{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(get_v3(e + em::kAxis), (V3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(R8(e + em::kFullCone), k.full);
    EXPECT_EQ(RF32(e + em::kSpeed), 1.5f);
    // The angle is stored as given even when the form ignores it: -0.005 is kept with its sign
    // although the flag is 0.
    EXPECT_EQ(RF32(e + em::kAngleMin), k.angle_min);
    EXPECT_EQ(RF32(e + em::kAngleMax), 0.8f);
    EXPECT_EQ(RF32(e + em::kRate), 0.3f);
    EXPECT_EQ(RF32(e + em::kPending), 0.0f);
    EXPECT_EQ(RF32(e + em::kLife), 4.0f);
    EXPECT_EQ(RF32(e + em::kDelay), 0.5f);
    EXPECT_EQ(R32(e + em::kOwner), kOwner);
  }
  // The live record that was stepped over keeps its life.
  EXPECT_EQ(RF32(rec(0) + em::kLife), 3.0f);
}

TEST_F(EmitterTest, AddRefusesWithoutATableAPointerOrALife) {
  place_table(2);
  struct Case {
    uint32_t table, origin, axis;
    float life;
  };
  // Each row breaks one condition and keeps the others valid. A life of exactly 0 is refused just
  // like a negative one.
  const Case cases[] = {{0, kOrigin, kAxis, 1.0f},
                        {kTable, 0, kAxis, 1.0f},
                        {kTable, kOrigin, 0, 1.0f},
                        {kTable, kOrigin, kAxis, 0.0f},
                        {kTable, kOrigin, kAxis, -2.0f}};
  for (const Case& k : cases) {
    put_u32(effects::kParticleEmitterTable, k.table);
    EXPECT_EQ(effects::particle_emitter_add(&c, 3, k.origin, k.axis, 0, 1.0f, 0.0f, 1.0f, 1.0f,
                                            k.life, 0.0f),
              0);
    EXPECT_EQ(get_bytes(kRecords, 2 * em::kSize), std::vector<uint8_t>(2 * em::kSize, 0));
  }
  // A table of no records has nowhere to put it: nothing is written before or at the array.
  place_table(2);
  put_u32(kTable + tb::kCapacity, 0);
  mem_fill(kRecords - em::kSize, 0, em::kSize);
  EXPECT_EQ(
      effects::particle_emitter_add(&c, 3, kOrigin, kAxis, 0, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f),
      0);
  // Covers the record in front of the array and the two placed ones, so a write at index -1 or 0
  // would show.
  EXPECT_EQ(get_bytes(kRecords - em::kSize, 3 * em::kSize), std::vector<uint8_t>(3 * em::kSize, 0));
}

TEST_F(EmitterTest, AFullTableGivesUpTheEmitterWithTheLeastLife) {
  // The free value read from the image: records at it are free, cleared ones are not.
  put_f32(effects::kImgEmitterFree, -1.0f);
  struct Case {
    std::vector<float> lives;
    uint32_t taken;
  };
  // In the first row records 1 and 3 tie at 2.0 and the lower index is taken. In the second,
  // record 2 is free at -1.0. In the third, zeros are not free under this free value, so all four
  // tie and record 0 goes. In the last, the least life is in the final slot, so the search has to
  // reach the end.
  const Case cases[] = {{{3.0f, 2.0f, 5.0f, 2.0f}, 1},
                        {{3.0f, 2.0f, -1.0f, 0.5f}, 2},
                        {{0.0f, 0.0f, 0.0f, 0.0f}, 0},
                        {{4.0f, 4.0f, 4.0f, 1.0f}, 3}};
  put_v3(kOrigin, {4.0f, 5.0f, 6.0f});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.taken);
    place_table(4);
    for (uint32_t i = 0; i < 4; ++i) live(i, k.lives[i]);
    EXPECT_EQ(
        effects::particle_emitter_add(&c, 9, kOrigin, kAxis, 0, 1.0f, 0.0f, 1.0f, 1.0f, 7.0f, 0.0f),
        1);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(RF32(rec(i) + em::kLife), i == k.taken ? 7.0f : k.lives[i]) << i;
      // The three records that were not chosen must keep both life and kind, so a takeover touches
      // one slot only.
      EXPECT_EQ(R32(rec(i) + em::kKind), i == k.taken ? 9u : 5u + i) << i;
    }
    // The pending count starts from the image's free value and not from a constant 0: live wrote
    // 0.0 here and the add leaves -1.0.
    EXPECT_EQ(RF32(rec(k.taken) + em::kPending), -1.0f);
  }
}

// ---- The update -------------------------------------------------------------------------------

TEST_F(EmitterTest, LifeAndDelayRunDownBeforeAnythingIsThrown) {
  struct Case {
    float life, delay, dt;
    float life_after, delay_after;
    bool throws;
  };
  const Case cases[] = {
      {2.0f, 0.0f, 0.5f, 1.5f, 0.0f, true},      // emitting
      {0.5f, 0.0f, 0.5f, 0.0f, 0.0f, false},     // dt equal to the life left: ends
      {0.25f, 0.0f, 0.5f, 0.0f, 0.0f, false},    // ends
      {2.0f, 1.0f, 0.25f, 1.75f, 0.75f, false},  // still waiting
      {2.0f, 0.5f, 0.5f, 1.5f, 0.0f, true},      // the delay is over on this step
      {1.0f, 3.0f, 0.5f, 0.5f, 2.5f, false},     // the life runs down during the delay
      {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, false},     // a free record stays free
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.life << " " << k.delay << " " << k.dt);
    place_table(1);
    thrown.clear();
    // A rate of 1 makes every update that emits throw exactly once, so the number of throws tells
    // directly whether the emitter was active.
    live(0, k.life, 1.0f, k.delay);
    effects::particle_emitters_update(&c, k.dt);
    // An ended life is set to 0 rather than left negative: 0.25 less a step of 0.5 reads 0.0, not
    // -0.25, which is what makes the record free again.
    EXPECT_EQ(RF32(rec(0) + em::kLife), k.life_after);
    EXPECT_EQ(RF32(rec(0) + em::kDelay), k.delay_after);
    EXPECT_EQ(thrown.size(), k.throws ? 1u : 0u);
  }
}

TEST_F(EmitterTest, TheRateAccumulatesAndItsFractionCarries) {
  struct Case {
    float rate;
    std::vector<int32_t> counts;  // per update, 0 = nothing thrown
  };
  // Each update adds the rate, throws the whole part and keeps the rest. For 2.5: 2.5 throws 2 and
  // keeps 0.5, then 3.0 throws 3 and keeps 0. For 0.25 the sum first reaches 1 on the fourth
  // update.
  const Case cases[] = {
      {2.5f, {2, 3, 2, 3}}, {0.5f, {0, 1, 0, 1}}, {0.25f, {0, 0, 0, 1}}, {1.0f, {1, 1, 1, 1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rate);
    place_table(1);
    // The long life keeps the emitter going through all four updates, so a count of 0 can only
    // come from the rate.
    live(0, 100.0f, k.rate);
    float pending = 0.0f;
    for (int32_t want : k.counts) {
      thrown.clear();
      // The time step ages the emitter but does not scale the rate: a rate of 1 still throws one
      // particle in a step of 0.125.
      effects::particle_emitters_update(&c, 0.125f);
      pending = pending + k.rate;
      if (want == 0) {
        EXPECT_TRUE(thrown.empty());
      } else {
        ASSERT_EQ(thrown.size(), 1u);
        EXPECT_EQ(thrown[0].count, want);
        pending = pending - float(want);
      }
      // Exact comparison works because these rates and their sums are multiples of 0.25, which a
      // float holds without rounding.
      EXPECT_EQ(RF32(rec(0) + em::kPending), pending);
    }
  }
}

TEST_F(EmitterTest, EachRecordThrowsItsOwnConeInIndexOrder) {
  place_table(3);
  live(0, 10.0f, 2.0f, 0.0f, 0);
  // Record 1 stays cleared between the two live ones, so the update has to pass over a free slot
  // and carry on.
  live(2, 10.0f, 3.0f, 0.0f, 1);
  live(3, 10.0f, 3.0f, 0.0f, 1);  // past the table's last record: not an emitter
  effects::particle_emitters_update(&c, 0.5f);
  ASSERT_EQ(thrown.size(), 2u);
  // The life is not even run down, so the update stops at the table's capacity and not at the
  // first unused record.
  EXPECT_EQ(RF32(rec(3) + em::kLife), 10.0f);
  const Thrown& a = thrown[0];
  EXPECT_FALSE(a.full);
  EXPECT_EQ(a.kind, 5);
  EXPECT_EQ(a.mode, 0u);
  // Without an owner the record's own origin is passed by address, with no transformed copy in
  // between.
  EXPECT_EQ(a.point_addr, rec(0) + em::kOrigin);
  EXPECT_EQ(a.axis, (V3{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.speed, 2.0f);
  EXPECT_EQ(a.a, 0.75f);  // the greatest angle
  const Thrown& b = thrown[1];
  EXPECT_TRUE(b.full);
  EXPECT_EQ(b.kind, 7);
  EXPECT_EQ(b.point_addr, rec(2) + em::kOrigin);
  EXPECT_EQ(b.count, 3);
  EXPECT_EQ(b.a, 0.25f);
  EXPECT_EQ(b.b, 0.75f);
}

TEST_F(EmitterTest, AnOwnerCarriesThePointAndAxisUntilItGoes) {
  // A quarter turn about z (x to y), moved to (10, 20, 30).
  vecmat::M44 m = vecmat::kIdentity44;
  // The x axis maps to elements 0 to 2, here +y, and the y axis to elements 4 to 6, here -x;
  // elements 12 to 14 hold the translation.
  m[0] = 0.0f, m[1] = 1.0f, m[4] = -1.0f, m[5] = 0.0f;
  m[12] = 10.0f, m[13] = 20.0f, m[14] = 30.0f;
  vecmat::put_m44(kOwner + sn::kMatrix, m);
  struct Case {
    uint32_t flags, link;
    bool throws;
  };
  // Either of the bits 0x10 and 0x20 is enough to end the emitter, while 0x0F and 0x40 do not
  // matter. The last row has no flag set and ends because the link is 0.
  const Case cases[] = {{0x0F, 0x80630000u, true},
                        {0x40, 0x80630000u, true},
                        {0x10, 0x80630000u, false},
                        {0x20, 0x80630000u, false},
                        {0x00, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.flags << " " << k.link);
    place_table(1);
    thrown.clear();
    put_u32(kOwner + sn::kFlags, k.flags);
    put_u32(kOwner + sn::kInstanceTable, k.link);
    live(0, 10.0f, 1.0f, 0.0f, 0, kOwner);
    // Replaces the +y axis from live, so that the quarter turn gives exactly +y and a missing turn
    // would show.
    put_v3(rec(0) + em::kAxis, {1.0f, 0.0f, 0.0f});
    effects::particle_emitters_update(&c, 0.5f);
    if (!k.throws) {
      EXPECT_TRUE(thrown.empty());
      // An owner that has gone ends the emitter for good: its life drops from 10 to 0 at once and
      // the record becomes free, instead of waiting for the owner to return.
      EXPECT_EQ(RF32(rec(0) + em::kLife), 0.0f);
      continue;
    }
    ASSERT_EQ(thrown.size(), 1u);
    // The origin (1, 2, 3) turns to (-2, 1, 3) and is then moved, giving (8, 21, 33).
    EXPECT_EQ(thrown[0].point, (V3{10.0f - 2.0f, 20.0f + 1.0f, 30.0f + 3.0f}));
    EXPECT_EQ(thrown[0].axis, (V3{0.0f, 1.0f, 0.0f}));  // turned, not moved
    EXPECT_EQ(RF32(rec(0) + em::kLife), 9.5f);
    // The emitter's own vectors and the owner's matrix are left as they were.
    EXPECT_EQ(get_v3(rec(0) + em::kOrigin), (V3{1.0f, 2.0f, 3.0f}));
    // Transforming in place would turn the vectors again on every update, so the record must keep
    // the owner's local values.
    EXPECT_EQ(vecmat::get_m44(kOwner + sn::kMatrix), m);
  }
}
}  // namespace

/*
 * Checks a pool of ten impact marks that live in guest memory: setting it up, placing a mark at a
 * point, ageing the marks, and hiding them all. The code under test runs for real, while
 * allocation, mesh making, registration and sleeping are fakes that record their arguments. Init
 * has to succeed before the other calls do anything, because they look at the ready byte first. A
 * mark's state is spread over the pool's active flag and age and the matrix and instance table
 * word of its scene node record, so the tests compare both places.
 */
#include "game/effects/impact_marks.h"

#include <bit>
#include <vector>

#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/mesh/fixed_generators.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/support/vecmat.h"

namespace {
namespace mp = effects::impact_mark_pool;
namespace sn = sys::scene_node;
using vecmat::get_v3;
using vecmat::put_v3;
using vecmat::V3;

constexpr uint32_t kPool = effects::kImpactMarkPool;
constexpr uint32_t kMesh = 0x80640000u, kRecordBase = 0x80650000u, kTable = 0x80660000u;
constexpr uint32_t kPoint = 0x80670000u;

// The address the allocation fake gives to its i-th success. record() reads the pointer the pool
// holds, so comparing the two shows that the records are kept in the order they were made.
uint32_t made_record(uint32_t i) { return kRecordBase + sn::kSize * i; }
uint32_t record(uint32_t i) { return R32(kPool + mp::kRecords + 4 * i); }
uint8_t active(uint32_t i) { return R8(kPool + mp::kActive + i); }
float age(uint32_t i) { return RF32(kPool + mp::kAge + 4 * i); }

class ImpactMarksTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // In order, as the tests use them: the mesh size 12, the starting age 0.25, the age limit 3,
    // the shrink factor 0.5, and the scale and offset that turn a random number into a facing
    // component.
    put_floats(effects::kImgMarkSize, {12.0f, 0.25f, 3.0f, 0.5f, 1.0f / 16384.0f, 1.0f});
    put_u32(boot::kBusClockWord, 243000000u);
    put_u32(effects::kImpactMarkInstanceTable, kTable);
  }
  // A pool as a successful init leaves it, without running it.
  void place_pool() {
    mem_fill(kPool, 0, mp::kSize);
    put_u8(kPool + mp::kReady, 1);
    put_u32(kPool + mp::kMesh, kMesh);
    for (uint32_t i = 0; i < mp::kMarks; ++i) {
      mem_fill(made_record(i), 0, sn::kSize);
      put_u32(kPool + mp::kRecords + 4 * i, made_record(i));
    }
  }
  // A shown mark of an age, registered, with a scaled-up matrix.
  void shown(uint32_t i, float a) {
    put_u8(kPool + mp::kActive + i, 1);
    put_f32(kPool + mp::kAge + 4 * i, a);
    // A nonzero instance table word is what makes a record count as registered; with 0 no detach
    // is made for it.
    put_u32(made_record(i) + sn::kInstanceTable, kTable);
    vecmat::M44 m = vecmat::kIdentity44;
    // A scale of 4 makes one shrink by 0.5 show as 2, and two as 1.
    m[0] = m[5] = m[10] = 4.0f;
    m[12] = 1.0f, m[13] = 2.0f, m[14] = 3.0f;
    vecmat::put_m44(made_record(i) + sn::kMatrix, m);
  }
  vecmat::VectorFakes vec;
  uint32_t made = 0;
  // Ten records are asked for at most, so 99 means that no allocation fails.
  size_t fail_record_at = 99;
  Fake alloc{sys::resource_alloc_init, [this](Ctx* t) {
               if (made == fail_record_at) {
                 t->r[3] = 0;
                 return;
               }
               const uint32_t r = made_record(made++);
               mem_fill(r, 0, sn::kSize);
               // The made flags include the pending bit, so that init has something to clear.
               put_u32(r + sn::kFlags, sn::kFlagsMade);
               t->r[3] = r;
             }};
  Fake release{sys::resource_release};
  Fake generate{mesh::mesh_generate_d, [](Ctx* t) { t->r[3] = kMesh; }};
  Fake texture{mesh::mesh_load_texture, [](Ctx* t) { t->r[3] = 7; }};
  Fake sleep{os::OSSleepTicks};
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
};

TEST_F(ImpactMarksTest, InitMakesTenRecordsSharingTheMesh) {
  // Filled with 0xCC so that a field expected to be 0 must have been written by init. The ready
  // byte alone has to start at 0, or init would return -1 at once.
  mem_fill(kPool, 0xCC, mp::kSize);
  put_u8(kPool + mp::kReady, 0);
  EXPECT_EQ(effects::impact_marks_init(&c), 1);
  EXPECT_EQ(R8(kPool + mp::kReady), 1u);
  ASSERT_EQ(generate.count(), 1u);
  EXPECT_EQ(generate.call(0).arg(0), effects::kImpactMarkMeshName);
  EXPECT_EQ(generate.call(0).arg(1), 530u);
  EXPECT_EQ(generate.call(0).arg(2) & 0xFF, 1u);
  EXPECT_EQ(generate.call(0).arg(3) & 0xFF, 0u);
  EXPECT_EQ(generate.call(0).farg(0), 12.0);
  ASSERT_EQ(texture.count(), 1u);
  EXPECT_EQ(texture.call(0).arg(0), kMesh);
  EXPECT_EQ(texture.call(0).arg(1), effects::kImpactMarkTextureName);
  EXPECT_EQ(R32(kPool + mp::kMesh), kMesh);
  EXPECT_EQ(R8(kPool + mp::kNextIndex), 0u);
  for (uint32_t i = 0; i < mp::kMarks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record(i), made_record(i));
    EXPECT_EQ(R32(made_record(i) + sn::kFlags), 1u);  // 5 less the pending bit
    EXPECT_EQ(R32(made_record(i) + sn::kMesh), kMesh);
    EXPECT_EQ(active(i), 0u);
    EXPECT_EQ(age(i), 0.25f);
  }
  // 30 microseconds of time base after each record: a quarter of the bus clock per second,
  // n from the game's division by 125000, then 30 n / 8.
  ASSERT_EQ(sleep.count(), 10u);
  // 243000000 / 4 is 60750000 ticks a second, and dividing by 125000 through the multiply and
  // shift gives 486. Then 30 x 486 / 8 is 1822 in whole ticks. The sleep takes a 64-bit count,
  // passed as two words with the high one first.
  const uint64_t n = (uint64_t(243000000u / 4) * 0x431BDE83u) >> 47;
  EXPECT_EQ(n, 486u);
  for (const FakeCall& k : sleep.calls())
    EXPECT_EQ((uint64_t(k.arg(0)) << 32) | k.arg(1), 30u * n / 8);

  // A second call changes nothing.
  EXPECT_EQ(effects::impact_marks_init(&c), -1);
  EXPECT_EQ(generate.count(), 1u);
  EXPECT_EQ(record(3), made_record(3));
}

TEST_F(ImpactMarksTest, AFailedSetUpReleasesTheRecordsAndLeavesThePoolInert) {
  struct Case {
    uint32_t mesh, texture;
    size_t fail_record_at;
    size_t records_made;
  };
  // In turn: no mesh, so no texture is tried; no texture; the first record fails, with nothing to
  // release; the fifth fails, and the four before it are released in the order they were made.
  const Case cases[] = {{0, 7, 99, 0}, {kMesh, 0, 99, 0}, {kMesh, 7, 0, 0}, {kMesh, 7, 4, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mesh << " " << k.texture << " " << k.fail_record_at);
    made = 0;
    fail_record_at = k.fail_record_at;
    const size_t releases_before = release.count();
    Fake gen{mesh::mesh_generate_d, [&k](Ctx* t) { t->r[3] = k.mesh; }};
    Fake tex{mesh::mesh_load_texture, [&k](Ctx* t) { t->r[3] = k.texture; }};
    put_u8(kPool + mp::kReady, 0);
    EXPECT_EQ(effects::impact_marks_init(&c), 0);
    EXPECT_EQ(R8(kPool + mp::kReady), 0u);
    // The mesh word holds whatever generation returned, even after a failure, so the ready byte
    // and not this word tells whether the pool can be used.
    EXPECT_EQ(R32(kPool + mp::kMesh), k.mesh);
    EXPECT_EQ(tex.count(), k.mesh ? 1u : 0u);
    ASSERT_EQ(release.count() - releases_before, k.records_made);
    for (size_t i = 0; i < k.records_made; ++i) {
      EXPECT_EQ(release.call(releases_before + i).arg(0), made_record(uint32_t(i)));
      EXPECT_EQ(release.call(releases_before + i).arg(1) & 0xFF, 0u);
    }
    // Inert: nothing is placed, aged or reset.
    shown(0, 1.0f);
    EXPECT_EQ(effects::impact_mark_spawn(&c, kPoint), 0);
    effects::impact_marks_update(&c, 0.5f);
    effects::impact_marks_reset(&c);
    EXPECT_EQ(active(0), 1u);
    EXPECT_EQ(age(0), 1.0f);
    EXPECT_EQ(attach.count() + detach.count(), 0u);
  }
}

TEST_F(ImpactMarksTest, UpdateAgesShrinksAndRetires) {
  place_pool();
  struct Case {
    float age, dt;
    bool retired;
  };
  // The limit is 3: a mark exactly at it is still shrunk.
  const Case cases[] = {
      {1.0f, 0.5f, false}, {2.5f, 0.5f, false}, {2.75f, 0.5f, true}, {1.0f, 0.0f, false}};
  for (uint32_t i = 0; i < 4; ++i) shown(i, cases[i].age);
  put_u32(made_record(3) + sn::kInstanceTable, 0);  // not registered: no detach
  put_u8(kPool + mp::kActive + 5, 2);               // not 1: skipped
  // Entry 5's age, at 4 x 5 bytes. It is already over the limit, so treating the flag value 2 as
  // active would retire the mark.
  put_f32(kPool + mp::kAge + 20, 9.0f);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const size_t detached = detach.count();
    // Only this entry is live for this call.
    for (uint32_t j = 0; j < 4; ++j) put_u8(kPool + mp::kActive + j, j == i ? 1 : 0);
    effects::impact_marks_update(&c, cases[i].dt);
    EXPECT_EQ(age(i), cases[i].age + cases[i].dt);
    const vecmat::M44 m = vecmat::get_m44(made_record(i) + sn::kMatrix);
    if (cases[i].retired) {
      EXPECT_EQ(active(i), 0u);
      ASSERT_EQ(detach.count(), detached + 1);
      EXPECT_EQ(detach.calls().back().arg(0), made_record(i));
      // A mark that retires is not shrunk in the same call, so its matrix still has the scale of
      // 4.
      EXPECT_EQ(m[0], 4.0f);
    } else {
      EXPECT_EQ(active(i), 1u);
      EXPECT_EQ(detach.count(), detached);
      // Only the first two axes are halved; the third keeps its 4 and the position is left alone.
      const vecmat::M44 want = {2.0f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 4.0f, 0, 1.0f, 2.0f, 3.0f, 1};
      EXPECT_EQ(m, want);
    }
  }
  EXPECT_EQ(age(5), 9.0f);
  // The last of the ten ages too; the byte past the active flags is no mark's.
  for (uint32_t j = 0; j < 4; ++j) put_u8(kPool + mp::kActive + j, 0);
  shown(mp::kMarks - 1, 1.0f);
  // A loop running one entry too far would find this flag set and add 0.5 to the float past the
  // pool, which is checked to be still 1.
  put_u8(kPool + mp::kActive + mp::kMarks, 1);
  put_f32(kPool + mp::kSize, 1.0f);  // where an eleventh age would lie
  effects::impact_marks_update(&c, 0.5f);
  EXPECT_EQ(age(mp::kMarks - 1), 1.5f);
  EXPECT_EQ(RF32(made_record(mp::kMarks - 1) + sn::kMatrix), 2.0f);
  EXPECT_EQ(RF32(kPool + mp::kSize), 1.0f);
}

// Only the active flags and the registrations are undone, in index order. Ages, record pointers
// and the cursor stay, so the next spawn goes on from entry 5.
TEST_F(ImpactMarksTest, ResetHidesEveryMarkAndKeepsTheCursor) {
  place_pool();
  shown(1, 1.0f);
  shown(4, 2.0f);
  shown(mp::kMarks - 1, 3.0f);
  put_u8(kPool + mp::kNextIndex, 5);
  effects::impact_marks_reset(&c);
  ASSERT_EQ(detach.count(), 3u);
  EXPECT_EQ(detach.call(0).arg(0), made_record(1));
  EXPECT_EQ(detach.call(1).arg(0), made_record(4));
  EXPECT_EQ(detach.call(2).arg(0), made_record(mp::kMarks - 1)) << "the last of the ten";
  for (uint32_t i = 0; i < mp::kMarks; ++i) EXPECT_EQ(active(i), 0u) << i;
  EXPECT_EQ(age(4), 2.0f);
  EXPECT_EQ(R8(kPool + mp::kNextIndex), 5u);
  EXPECT_EQ(record(4), made_record(4));
}

TEST_F(ImpactMarksTest, SpawnPlacesTheNextEntryRoundRobin) {
  place_pool();
  // 0x4000 / 16384 - 1 is 0 and 0 gives -1, so three rolls make (0, -1, 0). That is already of
  // unit length, and normalising leaves it as it is.
  std::vector<uint32_t> rolls = {0x4000, 0x0000, 0xC000};  // masked: 0x4000, 0, 0x4000
  size_t roll = 0;
  Fake rand{crt::rand, [&](Ctx* t) { t->r[3] = rolls[roll++ % rolls.size()]; }};
  std::vector<V3> facings;
  // Writes an identity matrix as its result. The position must therefore be stored after this
  // call, since its last row would otherwise be overwritten with zeros.
  Fake turn{math::mtx44_turn_toward, [&facings](Ctx* t) {
              EXPECT_EQ(t->r[4], 0u);
              EXPECT_EQ(t->r[5], effects::kImpactMarkFacing);
              EXPECT_EQ(t->r[7] & 0xFF, 1u);
              facings.push_back(get_v3(t->r[6]));
              vecmat::put_m44(t->r[3], vecmat::kIdentity44);
            }};
  put_v3(kPoint, {7.0f, 8.0f, 9.0f});
  // Starting at 8 makes three spawns use entries 8, 9 and 0, which takes the cursor over its wrap
  // from 9 to 0.
  put_u8(kPool + mp::kNextIndex, 8);
  shown(9, 2.5f);  // still shown: reused all the same
  const uint32_t order[3] = {8, 9, 0};
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const uint32_t i = order[k];
    EXPECT_EQ(effects::impact_mark_spawn(&c, kPoint), 1);
    EXPECT_EQ(R8(kPool + mp::kNextIndex), (i + 1) % 10);
    EXPECT_EQ(active(i), 1u);
    EXPECT_EQ(age(i), 0.25f);
    ASSERT_EQ(attach.count(), k + 1);
    EXPECT_EQ(attach.call(k).arg(0), kTable);
    EXPECT_EQ(attach.call(k).arg(1), made_record(i));
    vecmat::M44 want = vecmat::kIdentity44;
    want[12] = 7.0f, want[13] = 8.0f, want[14] = 9.0f;
    EXPECT_EQ(vecmat::get_m44(made_record(i) + sn::kMatrix), want);
  }
  // Only the entry still registered is detached first.
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), made_record(9));
  // The facing: each component (rand & 0x7FFF) / 16384 - 1, normalised.
  EXPECT_EQ(rand.count(), 9u);
  ASSERT_EQ(facings.size(), 3u);
  for (const V3& f : facings) EXPECT_EQ(f, (V3{0.0f, -1.0f, 0.0f}));
}

TEST_F(ImpactMarksTest, SpawnFacingTakesTheProductInSingle) {
  place_pool();
  // Each component is single(v x scale) - offset: with scale 0.0001, 20000 and 30000 give
  // exactly 1 and 2 (in double 0x3F7FFFFF and 0x3FFFFFFF), 12345 gives 0x3E7020C0.
  put_f32(effects::kImgMarkFacingScale, 0.0001f);
  put_f32(effects::kImgMarkFacingOffset, 1.0f);
  const uint32_t rolls[3] = {20000, 30000, 12345};
  size_t roll = 0;
  Fake rand{crt::rand, [&](Ctx* t) { t->r[3] = rolls[roll++]; }};
  V3 facing{};
  // Takes the place of the normalising fake of the fixture to catch the three components as they
  // were computed, before any scaling to unit length.
  Fake normalize{math::vec3_normalize, [&facing](Ctx* t) { facing = get_v3(t->r[3]); }};
  Fake turn{math::mtx44_turn_toward};
  EXPECT_EQ(effects::impact_mark_spawn(&c, kPoint), 1);
  EXPECT_EQ(facing, (V3{1.0f, 2.0f, std::bit_cast<float>(0x3E7020C0u)}));
}
}  // namespace

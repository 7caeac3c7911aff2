#include "game/math/collision.h"

#include "tests/game/math/math2_fakes.h"

namespace {
using namespace math2;

constexpr uint32_t kHullEnsure = 0x8001CF34, kSmallEnsure = 0x8001D95C,
                   kTransformToWorld = 0x80080814;
constexpr uint32_t kMemAlloc = 0x80049AD0, kMemFree = 0x80049B68, kResourceSetStep = 0x800A9EA0,
                   kDebugPrint = 0x8007FF2C;
constexpr uint32_t kSlot = 0x80500000;
constexpr uint32_t kHeap = 0x80600000;
constexpr uint32_t kObj = 0x80510000, kDef = 0x80511000, kSrc = 0x80512000, kSrcHull = 0x80513000;

class CollisionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    next_ = kHeap;
    fail_ = false;
    put_u32(0x8038B1D8, 0);
  }
  uint32_t hull_ensure(uint32_t slot, uint32_t f, uint32_t v, uint32_t e, uint32_t n) {
    return call<uint32_t>(&c, kHullEnsure, slot, f, v, e, n);
  }
  uint32_t small_ensure(uint32_t slot) { return call<uint32_t>(&c, kSmallEnsure, slot); }

  uint32_t next_;
  bool fail_;
  // A bump heap that fills new blocks with 0xEE so "not cleared" is visible.
  Fake alloc{kMemAlloc, [this](Ctx* c) {
               if (fail_) {
                 c->r[3] = 0;
                 return;
               }
               uint32_t b = next_;
               mem_fill(b, 0xEE, c->r[3]);
               next_ += (c->r[3] + 31) & ~31u;
               c->r[3] = b;
             }};
  Fake free{kMemFree};
  MatrixFakes mtx;
};

TEST_F(CollisionTest, HullEnsureLaysOutANewBlock) {
  uint32_t b = hull_ensure(kSlot, 2, 3, 4, 5);
  ASSERT_EQ(b, kHeap);
  ASSERT_EQ(alloc.count(), 1u);
  EXPECT_EQ(alloc.call(0).arg(0), 200u + 12 * (3 + 4 + 5) + 14 * 2);
  EXPECT_EQ(alloc.call(0).arg(1), 4u);
  EXPECT_EQ(R32(kSlot), b);
  EXPECT_EQ(R16(b), 4u);
  EXPECT_EQ(R16(b + 2), 0xEEEEu);  // not written
  EXPECT_EQ(R32(b + 4), b + 32);
  uint32_t h = b + 32;
  EXPECT_EQ(words(h, 6),
            (std::vector<uint32_t>{0x00030004, 0x00050002, b + 200, b + 236, b + 284, b + 344}));
  EXPECT_EQ(R32(b + 8), 0xEEEEEEEEu);
  EXPECT_EQ(R32(h + 24), 0xEEEEEEEEu);
}

TEST_F(CollisionTest, HullEnsureReusesMatchingCountsAndReplacesOthers) {
  uint32_t b = hull_ensure(kSlot, 2, 3, 4, 5);
  EXPECT_EQ(hull_ensure(kSlot, 2, 3, 4, 5), b);
  put_u16(b, 3);                                       // a second-variant hull is reused too
  EXPECT_EQ(hull_ensure(kSlot, 0x10002, 3, 4, 5), b);  // only the low halves count
  EXPECT_EQ(alloc.count(), 1u);
  EXPECT_EQ(free.count(), 0u);

  struct Case {
    const char* what;
    uint32_t f, v, e, n;
  } cases[] = {{"faces", 9, 3, 4, 5},
               {"vertices", 2, 9, 4, 5},
               {"edges", 2, 3, 9, 5},
               {"normals", 2, 3, 4, 9}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    hull_ensure(kSlot, 2, 3, 4, 5);
    uint32_t old = R32(kSlot);
    size_t frees = free.count();
    uint32_t nb = hull_ensure(kSlot, k.f, k.v, k.e, k.n);
    ASSERT_EQ(free.count(), frees + 1);
    EXPECT_EQ(free.calls().back().arg(0), old);
    EXPECT_EQ(free.calls().back().arg(1), 4u);
    EXPECT_NE(nb, old);
    EXPECT_EQ(R32(kSlot), nb);
  }
}

TEST_F(CollisionTest, HullEnsureFreesAFixedSizeRecordAndHandlesFailure) {
  uint32_t small = small_ensure(kSlot);
  put_u16(small, collision_shape::sphere);
  fail_ = true;
  EXPECT_EQ(hull_ensure(kSlot, 1, 1, 1, 1), 0u);
  ASSERT_EQ(free.count(), 1u);
  EXPECT_EQ(free.call(0).arg(0), small);
  EXPECT_EQ(R32(kSlot), 0u);
  // A slot address of 0 always allocates and stores nothing.
  fail_ = false;
  uint32_t a = hull_ensure(0, 1, 1, 1, 1), b = hull_ensure(0, 1, 1, 1, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(R32(kSlot), 0u);
}

TEST_F(CollisionTest, SmallEnsureCases) {
  // Empty slot: a new record, not cleared.
  uint32_t b = small_ensure(kSlot);
  EXPECT_EQ(R32(kSlot), b);
  EXPECT_EQ(alloc.call(0).arg(0), 32u);
  EXPECT_EQ(alloc.call(0).arg(1), 4u);
  EXPECT_EQ(R32(b), 0xEEEEEEEEu);
  EXPECT_EQ(mtx.memset.count(), 0u);
  // A fixed-size record in the slot is zeroed and kept.
  put_u16(b, collision_shape::capsule);
  EXPECT_EQ(small_ensure(kSlot), b);
  EXPECT_EQ(get_bytes(b, 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(alloc.count(), 1u);
  // A hull block in the slot is freed and replaced.
  uint32_t h = hull_ensure(kSlot, 1, 1, 1, 1);
  uint32_t nb = small_ensure(kSlot);
  EXPECT_EQ(free.calls().back().arg(0), h);
  EXPECT_NE(nb, h);
  EXPECT_EQ(R32(kSlot), nb);
  // Allocation failure leaves 0 in the slot; slot address 0 allocates without storing.
  W32(kSlot, 0);
  fail_ = true;
  EXPECT_EQ(small_ensure(kSlot), 0u);
  EXPECT_EQ(R32(kSlot), 0u);
  fail_ = false;
  EXPECT_NE(small_ensure(0), 0u);
  EXPECT_EQ(R32(kSlot), 0u);
}

class ShapeWorldTest : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    put_u32(kObj + 112, kDef);
    put_u32(kDef + 72, kSrc);
    // World matrix: a quarter turn about z (x -> y) then a move by (10, 20, 30).
    put_m44(kObj + 4, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
    put_v3(kObj + 68, {1, 2, 3});
  }
  uint32_t place(uint32_t keep) { return call<uint32_t>(&c, kTransformToWorld, kObj, keep); }
  VectorFakes vec;
  Fake copy{kResourceSetStep, [](Ctx* c) { mem_copy(c->r[3], c->r[4], c->r[5]); }};
  Fake print{kDebugPrint};
};

TEST_F(ShapeWorldTest, NoSourceShapeGivesZero) {
  put_u32(kDef + 72, 0);
  EXPECT_EQ(place(1), 0u);
  EXPECT_EQ(alloc.count(), 0u);
}

TEST_F(ShapeWorldTest, SphereFollowsTheObjectsLivePosition) {
  put_u16(kSrc, collision_shape::sphere);
  put_f32(kSrc + 8, 2.5f);
  uint32_t w = place(0x01);
  EXPECT_EQ(R32(kObj + 120), w);
  EXPECT_EQ(R16(w), 1u);
  EXPECT_EQ(R32(w + 4), kObj + 68);
  EXPECT_EQ(RF32(w + 8), 2.5f);
  // The keep flag is its low byte only: 0x100 allocates a record the caller holds.
  uint32_t w2 = place(0x100);
  EXPECT_NE(w2, w);
  EXPECT_EQ(R32(kObj + 120), w);
}

TEST_F(ShapeWorldTest, CapsuleEndsAreTranslatedOnly) {
  for (uint16_t kind : {collision_shape::capsule, collision_shape::capsule_local}) {
    SCOPED_TRACE(kind);
    put_u16(kSrc, kind);
    put_floats(kSrc + 4, {1, 0, 0, 5, 0, 0, 0.75f});
    uint32_t w = place(1);
    EXPECT_EQ(R16(w), 5u);
    EXPECT_EQ(get_v3(w + 4), (V3{2, 2, 3}));
    EXPECT_EQ(get_v3(w + 16), (V3{6, 2, 3}));
    EXPECT_EQ(RF32(w + 28), 0.75f);
  }
}

TEST_F(ShapeWorldTest, HullPointsMoveWithTheMatrixDirectionsOnlyTurn) {
  for (uint16_t kind : {collision_shape::hull_b, collision_shape::hull}) {
    SCOPED_TRACE(kind);
    SetUp();
    uint32_t src_block = hull_ensure(0, 2, 2, 1, 1);
    uint32_t h = src_block + 32;
    put_u16(kSrc, kind);
    put_u32(kSrc + 4, h);
    put_floats(R32(h + 8), {1, 0, 0, 0, 2, 0});
    put_floats(R32(h + 12), {1, 0, 0});
    put_floats(R32(h + 16), {0, 0, 1});
    std::vector<uint8_t> faces = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put_bytes(R32(h + 20), faces);
    for (int k = 0; k < 6; ++k) {
      put_v3(h + 24 + 12 * k, {float(k), 0, 0});
      put_v3(h + 96 + 12 * k, {0, 1, 0});
    }
    auto matrix_before = get_bytes(kObj + 4, 64);
    size_t transforms = mtx.transform.count();

    uint32_t w = place(1);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(R32(kObj + 120), w);
    EXPECT_EQ(R16(w), kind);
    uint32_t d = R32(w + 4);
    EXPECT_EQ(get_bytes(R32(d + 20), 28), faces);
    EXPECT_EQ(get_v3(R32(d + 8)), (V3{10, 21, 30}));
    EXPECT_EQ(get_v3(R32(d + 8) + 12), (V3{8, 20, 30}));
    EXPECT_EQ(get_v3(R32(d + 12)), (V3{0, 1, 0}));
    EXPECT_EQ(get_v3(R32(d + 16)), (V3{0, 0, 1}));
    EXPECT_EQ(get_v3(d + 24 + 12 * 3), (V3{10, 23, 30}));
    EXPECT_EQ(get_v3(d + 96 + 12 * 5), (V3{-1, 0, 0}));
    EXPECT_EQ(get_bytes(kObj + 4, 64), matrix_before);
    // 2 vertices + 6 plane points + 1 edge + 1 normal + 6 plane normals.
    EXPECT_EQ(mtx.transform.count() - transforms, 16u);
  }
}

TEST_F(ShapeWorldTest, UnknownKindsPrintAndLeaveTheSlot) {
  put_u32(kObj + 120, 0x12345678);
  for (uint16_t kind : {0, 2, 7, 8, 9}) {
    SCOPED_TRACE(kind);
    put_u16(kSrc, kind);
    EXPECT_EQ(place(1), 0u);
    EXPECT_EQ(print.calls().back().arg(0), 0x80199834u);
  }
  EXPECT_EQ(R32(kObj + 120), 0x12345678u);
  EXPECT_EQ(alloc.count(), 0u);
}

TEST_F(ShapeWorldTest, AllocationFailureGivesZero) {
  fail_ = true;
  for (uint16_t kind : {collision_shape::sphere, collision_shape::capsule}) {
    put_u16(kSrc, kind);
    EXPECT_EQ(place(1), 0u);
    EXPECT_EQ(R32(kObj + 120), 0u);
  }
}
}  // namespace

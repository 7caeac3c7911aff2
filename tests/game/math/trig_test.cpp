#include "game/math/trig.h"

#include <cmath>

#include "game/system/memory.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/math_support.h"

namespace {
using math::kTrigAngleScale, math::kTrigCosTable, math::kTrigSinTable, math::kTrigTanTable;
using math::kTrigArcCosTable, math::kTrigArcScale, math::kTrigArcSinTable;
constexpr uint32_t kHeap = 0x80600000;  // five 8 KiB blocks from here
constexpr uint32_t OUT = 0x80500000;

class TrigTest : public MathTest {
 protected:
  void SetUp() override {
    MathTest::SetUp();
    alloc = std::make_unique<Fake>(sys::mem_alloc, [this](Ctx* c) {
      c->r[3] = fail_next ? 0 : kHeap + 0x2000 * next++;
      fail_next = false;
    });
  }
  void TearDown() override {
    alloc.reset();
    MathTest::TearDown();
  }
  void init() { math::trig_tables_init(&c); }
  // One of the lookups (trig_sin, trig_cos, trig_arc_lookup) of x; checks that f1 holds the
  // single result in both slots.
  template <class Lookup>
  float lookup(const Lookup& fn, double x) {
    float r = fn(&c, x);
    EXPECT_EQ(c.f[1][0], double(r));
    EXPECT_EQ(c.f[1][1], double(r));
    return r;
  }
  std::unique_ptr<Fake> alloc;
  uint32_t next = 0;
  bool fail_next = false;
};

TEST_F(TrigTest, InitAllocatesFiveTablesAndFillsThem) {
  init();
  ASSERT_EQ(alloc->count(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(alloc->call(i).arg(0), 0x2000u);
    EXPECT_EQ(alloc->call(i).arg(1), 4u);
  }
  EXPECT_EQ(R32(kTrigCosTable), kHeap);
  EXPECT_EQ(R32(kTrigSinTable), kHeap + 0x2000);
  EXPECT_EQ(R32(kTrigTanTable), kHeap + 0x4000);
  EXPECT_EQ(R32(kTrigArcCosTable), kHeap + 0x6000);
  EXPECT_EQ(R32(kTrigArcSinTable), kHeap + 0x8000);
  EXPECT_EQ(RF32(kTrigAngleScale), 325.94932f);
  EXPECT_EQ(RF32(kTrigArcScale), 1024.0f);
  // Entry i holds the function of the i-th accumulated single step.
  float a = 0;
  for (int i = 0; i < 5; ++i) a = a + 0.0030679616f;
  EXPECT_EQ(RF32(kHeap + 0x2000 + 20), float(std::sin(double(a))));
  EXPECT_EQ(RF32(kHeap + 20), float(std::cos(double(a))));
  EXPECT_EQ(RF32(kHeap + 0x4000 + 20), float(std::tan(double(a))));
  float x = -1.0f;
  for (int i = 0; i < 3; ++i) x = x + 1.0f / 1024.0f;
  EXPECT_EQ(RF32(kHeap + 0x6000 + 12), float(std::acos(double(x))));
  EXPECT_EQ(RF32(kHeap + 0x8000 + 12), float(std::asin(double(x))));
  EXPECT_EQ(RF32(kHeap + 0x6000), float(M_PI));  // acos(-1)
  // 2,048 steps per table and three runtime calls per angle entry, two per arc entry.
  EXPECT_EQ(fk->sin_.count(), 2048u);
  EXPECT_EQ(fk->tan_.count(), 2048u);
  EXPECT_EQ(fk->acos_.count(), 2048u);
  EXPECT_EQ(fk->asin_.count(), 2048u);
}

TEST_F(TrigTest, FillStopsAtTheEndOfTheTable) {
  put_f32(math::kImgTrigAngleStep, 1e-4f);  // would need 62,832 entries
  put_u32(kHeap + 0x2000 + 0x2000 - 4, 0);
  init();
  EXPECT_EQ(fk->sin_.count(), 2048u);
  EXPECT_EQ(R32(kHeap + 0x6000), f32_bits(float(M_PI)));  // the next block is untouched by it
}

// Each fill runs while its value is below the end: a step that lands on the end exactly
// stops it there, and a step that never reaches the end stops at the table's last entry.
TEST_F(TrigTest, FillStopsBeforeTheEndValueAndAtTheLastEntry) {
  struct Case {
    float angle_step, angle_end, arc_step;
    size_t angle_entries, arc_entries;
    uint32_t cos_past, acos_past;  // the word after each table's last filled entry
  } cases[] = {
      // 0 .. 1.5 and -1 .. 0.5: the end itself is not filled.
      {0.5f, 2.0f, 0.5f, 4, 4, 0xEEEEEEEE, 0xEEEEEEEE},
      // Both stop at entry 2,047: past it lie the next tables' entries 0, sin 0 and asin -1.
      {1e-4f, img::kAngleEnd, 1e-5f, 2048, 2048, 0, 0xBFC90FDB},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle_step);
    reset_fakes();
    next = 0;
    put_f32(math::kImgTrigAngleStep, k.angle_step);
    put_f32(math::kImgTrigAngleEnd, k.angle_end);
    put_f32(math::kImgTrigArcStep, k.arc_step);
    mem_fill(kHeap, 0xEE, 0xC000);
    init();
    EXPECT_EQ(fk->sin_.count(), k.angle_entries);
    EXPECT_EQ(fk->acos_.count(), k.arc_entries);
    EXPECT_EQ(R32(kHeap + 4 * k.angle_entries), k.cos_past);
    EXPECT_EQ(R32(kHeap + 0x6000 + 4 * k.arc_entries), k.acos_past);
    EXPECT_EQ(R32(kHeap + 0xA000), 0xEEEEEEEEu);  // past the last block
  }
}

TEST_F(TrigTest, FailedAllocationLeavesAZeroTableAndLookupsUseTheRuntime) {
  fail_next = true;  // the cosine table
  init();
  EXPECT_EQ(R32(kTrigCosTable), 0u);
  size_t cos_calls = fk->cos_.count();
  EXPECT_EQ(lookup(math::trig_cos, 1.0), float(std::cos(1.0)));
  EXPECT_EQ(fk->cos_.count(), cos_calls + 1);
}

TEST_F(TrigTest, SinAndCosLookups) {
  init();
  const float end = img::kAngleEnd;
  float step_last = std::nextafter(end, 0.0f) - 0.01f;  // beyond the tolerance below the end
  int32_t last = int32_t(step_last * 325.94932f);
  struct Case {
    bool sin;  // trig_sin, else trig_cos
    double angle;
    float want;
    bool runtime;
  } cases[] = {
      {true, 0.0, 0.0f, false},
      {true, -0.0, 0.0f, false},
      {false, 0.0, 1.0f, false},
      {false, -0.0, 1.0f, false},
      {true, 1.0, RF32(kHeap + 0x2000 + 4 * 325), false},  // trunc(1.0 · scale)
      {true, 1.001, RF32(kHeap + 0x2000 + 4 * 326), false},
      {true, step_last, RF32(kHeap + 0x2000 + 4 * uint32_t(last)), false},
      {true, end, 0.0f, false},  // at the end: the end values
      {false, end, 1.0f, false},
      {true, end - 5e-5, 0.0f, false},  // within the tolerance
      {false, end - 5e-5, 1.0f, false},
      {true, end + 5e-5, float(std::sin(double(end) + 5e-5)), true},  // above: runtime
      // trunc(single(angle · scale)): 999.99998 rounds to entry 1000 before the truncation.
      {true, 3.067961638179945, RF32(kHeap + 0x2000 + 4 * 1000), false},
      {true, -2 * M_PI, float(std::sin(-2 * M_PI)), true},
      {false, -0.5, float(std::cos(-0.5)), true},
      {true, NAN, 0.0f, false},  // entry 0
      {false, NAN, 1.0f, false},
  };
  for (const Case& k : cases) {
    size_t before = fk->sin_.count() + fk->cos_.count();
    float got = k.sin ? lookup(math::trig_sin, k.angle) : lookup(math::trig_cos, k.angle);
    EXPECT_EQ(f32_bits(got), f32_bits(k.want)) << k.angle;
    EXPECT_EQ(fk->sin_.count() + fk->cos_.count() - before, k.runtime ? 1u : 0u) << k.angle;
  }
  // Angles in one entry give the same value: no interpolation.
  EXPECT_EQ(lookup(math::trig_sin, 0.998), lookup(math::trig_sin, 1.0));
  // The end values only strictly within the tolerance: at |end - angle| equal to it, the table.
  put_f64(math::kImgTrigEndTolerance, double(end - 6.0f));
  EXPECT_EQ(f32_bits(lookup(math::trig_sin, 6.0)), R32(kHeap + 0x2000 + 4 * 1955));
  EXPECT_NE(R32(kHeap + 0x2000 + 4 * 1955), 0u);
}

TEST_F(TrigTest, IndexIsClampedToTheTable) {
  init();
  put_f32(kTrigAngleScale, 1e6f);  // a scale that would reach far past the block
  EXPECT_EQ(lookup(math::trig_sin, 3.0), RF32(kHeap + 0x2000 + 4 * 2047));
  put_f32(kTrigArcScale, 1e6f);
  EXPECT_EQ(lookup(math::trig_arc_lookup, 0.5), RF32(kHeap + 0x6000 + 4 * 2047));
  // Index 2,048 exactly, one past the last entry, is clamped too.
  put_f32(kTrigAngleScale, 1024.0f);
  EXPECT_EQ(f32_bits(lookup(math::trig_sin, 2.0)), R32(kHeap + 0x2000 + 4 * 2047));
  put_f32(kTrigArcScale, 2048.0f);
  EXPECT_EQ(f32_bits(lookup(math::trig_arc_lookup, 0.0)), R32(kHeap + 0x6000 + 4 * 2047));
}

TEST_F(TrigTest, ArcLookup) {
  init();
  put_f32(kHeap + 0x6000, 7.0f);  // entry 0 apart from the image's pi: -1 takes the constant
  struct Case {
    double x;
    uint32_t want_bits;
  } cases[] = {
      {1.0, f32_bits(0.0f)},
      {2.5, f32_bits(0.0f)},
      {-1.0, f32_bits(img::kPi)},
      {-7.0, f32_bits(img::kPi)},
      {-1.0 + 1e-7, R32(kHeap + 0x6000)},  // index trunc(single(1 + x) · 1024) = 0
      {-1.0 + 1.5 / 1024, R32(kHeap + 0x6000 + 4)},
      {0.0, R32(kHeap + 0x6000 + 4 * 1024)},
      {NAN, R32(kHeap + 0x6000)},
  };
  for (const Case& k : cases)
    EXPECT_EQ(f32_bits(lookup(math::trig_arc_lookup, k.x)), k.want_bits) << k.x;
  // trunc(single(single(1 + x) · scale)): 1007.999998 rounds to entry 1008 first.
  put_f32(kTrigArcScale, 1000.3f);
  EXPECT_EQ(f32_bits(lookup(math::trig_arc_lookup, 0.007697701454162598)),
            R32(kHeap + 0x6000 + 4 * 1008));
  EXPECT_EQ(fk->acos_.count(), 2048u);  // only the fill called the runtime
}

TEST_F(TrigTest, SinCosUsesTheRuntimeWithoutTables) {
  math::trig_sin_cos(&c, OUT, OUT + 4, 0.75);
  EXPECT_EQ(RF32(OUT), float(std::sin(0.75)));
  EXPECT_EQ(RF32(OUT + 4), float(std::cos(0.75)));
  EXPECT_EQ(alloc->count(), 0u);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{crt::sine, crt::cosine}));
  math::trig_sin_cos(&c, OUT, OUT, 0.75);  // same address: the cosine stays
  EXPECT_EQ(RF32(OUT), float(std::cos(0.75)));
}
}  // namespace

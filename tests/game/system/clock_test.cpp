/*
 * Checks the game clock and its stopwatch records against a time base the tests set by hand. Ticks
 * since the start, divided by the divisor, give whole units; the scale turns units into seconds
 * and the rate turns seconds into units. A stopwatch holds a sign and a 64-bit magnitude of units,
 * and the calls take, shift, compare or subtract such records. They share one clock block, so each
 * test sets it up before its first call.
 */
#include "game/system/clock.h"

#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
constexpr uint32_t kClockStart = sys::kClockBlock + sys::clock_block::kStart;
constexpr uint32_t kClockDivisor = sys::kClockBlock + sys::clock_block::kDivisor;
constexpr uint32_t kClockScale = sys::kClockBlock + sys::clock_block::kScale;
constexpr uint32_t kClockRate = sys::kClockBlock + sys::clock_block::kRate;

class ClockTest : public GuestTest {
 protected:
  // The console time base as OSGetTime answers it (r3 high word, r4 low word).
  uint64_t tb = 0;
  Fake os_get_time{os::OSGetTime, [this](Ctx* c) {
                     c->r[3] = uint32_t(tb >> 32);
                     c->r[4] = uint32_t(tb);
                   }};
  // A record takes 12 bytes, so two records 16 bytes apart do not overlap.
  static constexpr uint32_t kWatch = 0x80300000u, kWatch2 = 0x80300010u;

  // Scale and rate are set apart and need not be inverses, so a test can tell which of the two a
  // call uses. The negation factor goes back to -1 here, so a test that wants another must write
  // it afterwards.
  void set_clock(uint64_t start, uint64_t divisor, double scale = 1.0, double rate = 1.0) {
    put_u32(kClockStart, uint32_t(start >> 32));
    put_u32(kClockStart + 4, uint32_t(start));
    put_u32(kClockDivisor, uint32_t(divisor >> 32));
    put_u32(kClockDivisor + 4, uint32_t(divisor));
    put_f64(kClockScale, scale);
    put_f64(kClockRate, rate);
    put_f64(sys::kStopwatchNegate, -1.0);
  }
  // The record has its sign byte at +0 and the magnitude at +4, high word first.
  static void put_watch(uint32_t rec, bool neg, uint64_t mag) {
    put_u8(rec, neg ? 1 : 0);
    put_u32(rec + 4, uint32_t(mag >> 32));
    put_u32(rec + 8, uint32_t(mag));
  }
  static std::pair<bool, uint64_t> watch(uint32_t rec) { return {R8(rec) != 0, R64(rec + 4)}; }
};

TEST_F(ClockTest, GameTimeIsTicksSinceStartOverTheDivisor) {
  struct Case {
    uint64_t start, divisor, now, units;
  } cases[] = {
      {0, 1, 0, 0},                                 // nothing elapsed
      {0xFFFFFFFEull, 1, 0x1'00000005ull, 7},       // the low word wraps
      {0x1'FFFFFFF0ull, 0x10, 0x2'00000010ull, 2},  // borrow across the words
      {100, 3, 110, 3},                             // the remainder is dropped
      {0, 60750, 60750ull * 1000 + 60749, 1000},
      {0, 0, 123456789, 0},                     // a zero divisor reads 0
      {10, 0x1'00000000ull, 4, 0xFFFFFFFFull},  // start after now: 64-bit wrap
      {0, 1, 0x12'3456789Aull, 0x12'3456789Aull},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.now);
    set_clock(k.start, k.divisor);
    tb = k.now;
    // A negative record with a large magnitude shows that clock_now replaces the sign and both
    // words.
    put_watch(kWatch, true, 0xDEADBEEFCAFEull);
    sys::clock_now(&c, kWatch);
    EXPECT_EQ(watch(kWatch), std::make_pair(false, k.units));
    // Only the low 32 bits of the units come back here: 0x12'3456789A reads as 0x3456789A.
    EXPECT_EQ(sys::clock_elapsed_since(&c), uint32_t(k.units));
  }
  // Both calls read the time base once per case, even when the divisor is zero.
  EXPECT_EQ(os_get_time.count(), 2 * std::size(cases));
}

TEST_F(ClockTest, ClockTimeIsUnitsTimesTheScale) {
  set_clock(1000, 4, 0.25);
  // 323 ticks over 4 give 80 units with 3 ticks dropped before the scale applies, so the result is
  // 80 * 0.25 = 20.0.
  tb = 1000 + 4 * 80 + 3;
  EXPECT_EQ(sys::clock_ticks_to_time(&c), 20.0);
  set_clock(0, 0, 0.25);
  EXPECT_EQ(sys::clock_ticks_to_time(&c), 0.0);
}

TEST_F(ClockTest, StopwatchReadAppliesScaleAndSign) {
  struct Case {
    bool neg;
    uint64_t mag;
    double scale, negate, seconds;
  } cases[] = {
      {false, 0, 0.5, -1.0, 0.0},
      {false, 300, 0.5, -1.0, 150.0},
      {true, 300, 0.5, -1.0, -150.0},
      {true, 300, 0.5, -2.0, -300.0},  // the negation factor is the image's constant
      {false, 0x1'00000000ull, 1.0, -1.0, 4294967296.0},
  };
  for (const Case& k : cases) {
    set_clock(0, 1, k.scale);
    put_f64(sys::kStopwatchNegate, k.negate);
    put_watch(kWatch, k.neg, k.mag);
    EXPECT_EQ(sys::stopwatch_read(&c, kWatch), k.seconds) << k.mag;
    EXPECT_EQ(watch(kWatch), std::make_pair(k.neg, k.mag));  // stores nothing
  }
}

struct ShiftCase {
  bool neg;
  uint64_t mag;
  double seconds;
  bool out_neg;
  uint64_t out_mag;
};

// The shift is seconds times the rate, cut toward zero: at rate 10, 0.25 s is 2.5 and adds 2
// units, and -0.25 s takes 2 away. Crossing zero flips the sign, as 10 - 20 gives negative 10,
// while a result of zero is stored as positive.
TEST_F(ClockTest, RecordOpAddsSecondsInSignAndMagnitude) {
  const ShiftCase cases[] = {
      {false, 100, 1.5, false, 115},
      {false, 100, -2.0, false, 80},
      {false, 10, -2.0, true, 10},
      {true, 10, 3.0, false, 20},
      {true, 5, -1.0, true, 15},
      {false, 0, 0.25, false, 2},
      {false, 0, -0.25, true, 2},
      {true, 10, 1.0, false, 0},
      {false, 0xFFFFFFFFull, 0.1, false, 0x1'00000000ull},
  };
  for (const ShiftCase& k : cases) {
    SCOPED_TRACE(k.seconds);
    set_clock(0, 1, 1.0, 10.0);
    put_watch(kWatch, k.neg, k.mag);
    // The destination starts with unrelated contents, which must have no part in the result.
    put_watch(kWatch2, true, 777);
    sys::clock_record_op(&c, kWatch2, kWatch, k.seconds);
    EXPECT_EQ(watch(kWatch2), std::make_pair(k.out_neg, k.out_mag));
    EXPECT_EQ(watch(kWatch), std::make_pair(k.neg, k.mag));
  }
  // Units of exactly 2^64 are past the magnitude's range and saturate.
  set_clock(0, 1, 1.0, 1.0);
  put_watch(kWatch, false, 0);
  sys::clock_record_op(&c, kWatch2, kWatch, 0x1p64);
  EXPECT_EQ(watch(kWatch2), std::make_pair(false, UINT64_MAX));
}

// The argument order is the reverse of clock_record_op, which takes the destination first. At rate
// 10, 100 units less 1.5 s leave 85.
TEST_F(ClockTest, SubtractTakesSourceFirstAndDestinationSecond) {
  const ShiftCase cases[] = {
      {false, 100, 1.5, false, 85},
      {false, 5, 1.0, true, 5},
      {true, 5, -1.0, false, 5},
      {false, 7, 0.0, false, 7},
  };
  for (const ShiftCase& k : cases) {
    set_clock(0, 1, 1.0, 10.0);
    put_watch(kWatch, k.neg, k.mag);
    sys::stopwatch_subtract(&c, kWatch, kWatch2, k.seconds);
    EXPECT_EQ(watch(kWatch2), std::make_pair(k.out_neg, k.out_mag)) << k.mag;
  }
  // In place, as the page player shifts a freshly started stopwatch back.
  put_watch(kWatch, false, 50);
  // Rate 10 still holds from the loop, so 2 s take 20 units off 50.
  sys::stopwatch_subtract(&c, kWatch, kWatch, 2.0);
  EXPECT_EQ(watch(kWatch), std::make_pair(false, uint64_t(30)));
}

// The signed difference is scaled once: 5 minus -5 is 10 units, or 5.0 s at scale 0.5.
TEST_F(ClockTest, StopwatchTimeIsFirstMinusSecond) {
  struct Case {
    bool an;
    uint64_t am;
    bool bn;
    uint64_t bm;
    double seconds;
  } cases[] = {
      {false, 300, false, 100, 100.0},
      {false, 100, false, 300, -100.0},
      {false, 5, true, 5, 5.0},
      {true, 5, true, 5, 0.0},
  };
  for (const Case& k : cases) {
    set_clock(0, 1, 0.5);
    put_watch(kWatch, k.an, k.am);
    put_watch(kWatch2, k.bn, k.bm);
    EXPECT_EQ(sys::stopwatch_time(&c, kWatch, kWatch2), k.seconds);
  }
}

TEST_F(ClockTest, FrameTimerStepsFromTheLastReading) {
  // Each step returns the time since the record's reading and stores the new one, so the next step
  // counts from there: 25 - 10 units give 0.15 s, then 26 - 25 give 0.01 s.
  set_clock(0, 100, 0.01);
  tb = 1000;
  sys::clock_now(&c, kWatch);  // starts at 10 units
  tb = 2599;                   // 25 units
  EXPECT_DOUBLE_EQ(sys::frame_timer_step(&c, kWatch), 0.15);
  EXPECT_EQ(watch(kWatch), std::make_pair(false, uint64_t(25)));
  tb = 2650;  // 26 units
  EXPECT_DOUBLE_EQ(sys::frame_timer_step(&c, kWatch), 0.01);
  // A long pause comes back whole: the callers apply their own bound.
  tb = 100 * 100026;
  EXPECT_DOUBLE_EQ(sys::frame_timer_step(&c, kWatch), 1000.0);
}

TEST_F(ClockTest, ElapsedReadsWithoutRestarting) {
  set_clock(0, 10, 0.5);
  tb = 100;
  sys::clock_now(&c, kWatch);
  // 16 units now less the 10 stored make 6, or 3.0 s; the record keeps its 10.
  tb = 160;
  EXPECT_EQ(sys::stopwatch_elapsed(&c, kWatch), 3.0);
  EXPECT_EQ(watch(kWatch), std::make_pair(false, uint64_t(10)));
  // A stopwatch moved past now reads negative.
  put_watch(kWatch, false, 20);
  EXPECT_EQ(sys::stopwatch_elapsed(&c, kWatch), -2.0);
}

// The answer is 0 for a time already past, 1 for exactly now and 2 for one still ahead. The sign
// counts before the magnitude, so -1000 is past, and UINT64_MAX must compare as unsigned to be
// ahead.
TEST_F(ClockTest, WaitUntilComparesWithNow) {
  set_clock(0, 1);
  tb = 500;
  struct Case {
    bool neg;
    uint64_t mag;
    uint32_t result;
  } cases[] = {
      {false, 499, 0}, {false, 500, 1}, {false, 501, 2}, {true, 1000, 0}, {false, UINT64_MAX, 2}};
  for (const Case& k : cases) {
    put_watch(kWatch, k.neg, k.mag);
    EXPECT_EQ(sys::clock_wait_until(&c, kWatch), k.result) << k.mag;
  }
}

}  // namespace

namespace {
TEST_F(ClockTest, StartUpClockCountsMillisecondsFromNow) {
  put_u32(boot::kBusClockWord, 243000000);
  uint64_t now = 0x0000000300000000ull + 12345;
  // This test feeds the time base from its own variable, with a nonzero high word so that both
  // words of the stored start are checked.
  Fake time(os::OSGetTime, [&](Ctx* k) {
    k->r[3] = uint32_t(now >> 32);
    k->r[4] = uint32_t(now);
  });
  game_clock_init(&c);
  EXPECT_EQ(R64(kClockStart), 0x0000000300000000ull + 12345);
  // 243000000 / 4000 = 60750 ticks make one unit of a millisecond, which fits the scale of 0.001
  // and the rate of 1000.
  EXPECT_EQ(R64(kClockDivisor), 60750u);
  EXPECT_EQ(RF64(kClockScale), 0.001);
  EXPECT_EQ(RF64(kClockRate), 1000.0);
  now += 60750 * 250 + 60749;  // 250.99 ms later
  EXPECT_EQ(sys::clock_elapsed_since(&c), 250u);
}
}  // namespace

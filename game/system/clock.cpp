// The game clock: the current game time, stopwatches started from it, the per-frame timer
// step and the arithmetic on stopwatch records (sign and magnitude, 64-bit magnitudes).
#include "game/system/clock.h"

#include <cmath>

#include "game/system/ticks.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

namespace {
constexpr uint32_t kClockStart = sys::kClockBlock + sys::clock_block::kStart;
constexpr uint32_t kClockDivisor = sys::kClockBlock + sys::clock_block::kDivisor;
constexpr uint32_t kClockScale = sys::kClockBlock + sys::clock_block::kScale;
constexpr uint32_t kClockRate = sys::kClockBlock + sys::clock_block::kRate;

// A signed stopwatch value.
struct Time {
  bool neg;
  uint64_t mag;
};

Time read_watch(uint32_t rec) {
  return {R8(rec + sys::stopwatch::kSign) != 0, R64(rec + sys::stopwatch::kTime)};
}

void write_watch(uint32_t rec, Time t) {
  W8(rec + sys::stopwatch::kSign, t.neg ? 1 : 0);
  W64(rec + sys::stopwatch::kTime, t.mag);
}

// Time-base ticks since the clock's start (64-bit, wrapping).
uint64_t ticks_since_start(Ctx* c) { return uint64_t(os::OSGetTime(c)) - R64(kClockStart); }

// Current game time in clock units: an unsigned 64-bit division that drops the remainder;
// a divisor of 0 reads as 0.
uint64_t game_units(Ctx* c) {
  uint64_t ticks = ticks_since_start(c);
  uint64_t div = R64(kClockDivisor);
  return div == 0 ? 0 : ticks / div;
}

// a - b or a + b in sign and magnitude; the magnitude keeps its low 64 bits, zero is positive.
Time combine(Time a, Time b, bool subtract) {
  __int128 va = a.neg ? -__int128(a.mag) : __int128(a.mag);
  __int128 vb = b.neg ? -__int128(b.mag) : __int128(b.mag);
  __int128 r = subtract ? va - vb : va + vb;
  bool neg = r < 0;
  uint64_t mag = uint64_t(neg ? -r : r);
  return {neg && mag != 0, mag};
}

// Units times the seconds-per-unit scale, negated through the image constant when negative.
double to_seconds(Time t) {
  double s = double(t.mag) * RF64(kClockScale);
  if (t.neg) s = s * RF64(sys::kStopwatchNegate);
  return s;
}

// Seconds to clock units through the units-per-second rate: the magnitude is truncated toward
// zero as an unsigned conversion (NaN gives 0, values past the range saturate).
Time from_seconds(double seconds) {
  double units = seconds * RF64(kClockRate);
  bool neg = units < 0.0;
  double m = std::fabs(units);
  uint64_t mag;
  if (!(m >= 1.0))
    mag = 0;
  else if (m >= 18446744073709551616.0)
    mag = UINT64_MAX;
  else
    mag = uint64_t(m);
  return {neg && mag != 0, mag};
}

}  // namespace

// r3 = stopwatch: starts it at the current game time.
GUEST_FN(800A8CEC, 104, sys::clock_now) {
  uint32_t rec = c->r[3];
  write_watch(rec, {false, game_units(c)});
}

// f1 = the game time since the clock's start, in seconds.
GUEST_FN(800A8D54, 96, sys::clock_ticks_to_time) { ret_f64(c, to_seconds({false, game_units(c)})); }

// r3 = stopwatch: f1 = the time since it was last started or stepped; restarts it from now.
// No bound is applied here: the callers clamp the result to their own maximum.
GUEST_FN(800A8DB4, 304, sys::frame_timer_step) {
  uint32_t rec = c->r[3];
  Time now{false, game_units(c)};
  Time elapsed = combine(now, read_watch(rec), true);
  write_watch(rec, now);
  ret_f64(c, to_seconds(elapsed));
}

// r3 = stopwatch: f1 = its time in seconds.
GUEST_FN(800A8EE4, 92, sys::stopwatch_read) { ret_f64(c, to_seconds(read_watch(c->r[3]))); }

// r3 = destination, r4 = source, f1 = seconds: destination = source + f1.
GUEST_FN(800A8F40, 308, sys::clock_record_op) {
  uint32_t dst = c->r[3], src = c->r[4];
  write_watch(dst, combine(read_watch(src), from_seconds(c->f[1][0]), false));
}

// r3 = source, r4 = destination, f1 = seconds: destination = source - f1.
GUEST_FN(800A9074, 320, sys::stopwatch_subtract) {
  uint32_t src = c->r[3], dst = c->r[4];
  write_watch(dst, combine(read_watch(src), from_seconds(c->f[1][0]), true));
}

// r3, r4 = stopwatches: f1 = (r3 - r4) in seconds.
GUEST_FN(800A91B4, 248, sys::stopwatch_time) {
  ret_f64(c, to_seconds(combine(read_watch(c->r[3]), read_watch(c->r[4]), true)));
}

// r3 = stopwatch: f1 = the time from it to now, in seconds.
GUEST_FN(800A92AC, 200, sys::stopwatch_elapsed) {
  uint32_t rec = c->r[3];
  Time now{false, game_units(c)};
  ret_f64(c, to_seconds(combine(now, read_watch(rec), true)));
}

// r3 = stopwatch: r3 = 0 when it lies before the current game time, 1 when equal, 2 when later.
// It does not wait.
GUEST_FN(800A9464, 120, sys::clock_wait_until) {
  uint32_t rec = c->r[3];
  Time t = read_watch(rec);
  __int128 v = t.neg ? -__int128(t.mag) : __int128(t.mag);
  __int128 now = game_units(c);
  c->r[3] = v < now ? 0 : (v == now ? 1 : 2);
}

// r3 = the low 32 bits of the game time.
GUEST_FN(800A94DC, 80, sys::clock_elapsed_since) { c->r[3] = uint32_t(game_units(c)); }

// The clock's set-up has no known guest address; game start-up calls this in its place. The
// clock starts now and counts milliseconds of the time base (bus clock / 4 / 1000 ticks each).
void game_clock_init(Ctx* c) {
  W64(kClockStart, uint64_t(os::OSGetTime(c)));
  W64(kClockDivisor, ticks_per_ms());
  WF64(kClockScale, 0.001);
  WF64(kClockRate, 1000.0);
}

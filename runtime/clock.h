// The runtime's one clock: the console's time base (bus clock / 4), and the timed events that
// drive the retrace and decrementer interrupts.
//
// The program runs on the real clock: events fire on a timer thread, which sleeps until the next
// deadline (a far one in turns of at most an hour). Tests run on the virtual clock: time stands
// still until something advances it (a guest sleep or wait does), and due events fire in order on
// the advancing thread, so the suite is fast and deterministic.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/boot_globals.h"
#include "runtime/ctx.h"

inline constexpr uint64_t kBusClockHz = 243'000'000;
inline constexpr uint64_t kCpuClockHz = 729'000'000;
inline constexpr uint64_t kTimeBaseHz = kBusClockHz / 4;
inline constexpr double kRetraceHz = 59.94;
// The boot-global word that holds the bus clock; the game derives its tick counts from it.

enum class ClockMode { Real, Virtual };
// Switching mode restarts time at 0 and drops every event.
void clock_set_mode(ClockMode mode);
ClockMode clock_mode();

uint64_t clock_now();  // time-base ticks since the clock started
// a + b, or UINT64_MAX where the sum does not fit (a deadline that never comes).
constexpr uint64_t saturating_add(uint64_t a, uint64_t b) {
  return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}
// Conversions between time-base ticks and nanoseconds, exact where the product fits and
// saturating at UINT64_MAX beyond it: a far deadline stays far instead of wrapping to a near one.
constexpr uint64_t scale_saturating(uint64_t v, uint64_t mul, uint64_t div) {
  if (v <= UINT64_MAX / mul) return v * mul / div;
  const unsigned __int128 r = static_cast<unsigned __int128>(v) * mul / div;
  return r > UINT64_MAX ? UINT64_MAX : uint64_t(r);
}
constexpr uint64_t ticks_from_ns(uint64_t ns) { return scale_saturating(ns, 243, 4000); }
constexpr uint64_t ns_from_ticks(uint64_t t) { return scale_saturating(t, 4000, 243); }
constexpr uint64_t ticks_from_ms(uint64_t ms) {
  return scale_saturating(ms, kTimeBaseHz / 1000, 1);
}

using EventId = uint64_t;
// Runs `fn` once the clock reaches `tick` (on the timer thread, or inside clock_advance_to).
// Events at one tick fire in the order they were scheduled. Returns an id for clock_cancel.
EventId clock_at(uint64_t tick, std::function<void()> fn);
void clock_cancel(EventId id);
std::optional<uint64_t> clock_next_event();

// Virtual clock: moves time forward to `tick`, firing due events in order. Real clock: no-op.
void clock_advance_to(uint64_t tick);
void clock_advance(uint64_t ticks);
// Virtual clock: time passes to `tick` with nothing running, as for a process that is stopped
// (SIGSTOP) and then goes on: the events that came due meanwhile fire afterwards, late, with the
// clock reading `tick`. Real clock: no-op.
void clock_advance_stopped_to(uint64_t tick);
// Waits until the clock reads `tick`: the virtual clock advances, the real one sleeps.
void clock_sleep_until(uint64_t tick);

// Lets a guest thread wait for an interrupt: drains the queue if anything is pending,
// otherwise waits (virtual clock: advances to the next event) until a callback is queued or
// `deadline` passes, and delivers what arrived. Returns false when nothing can ever arrive
// (virtual clock with no events and no deadline).
bool clock_idle(Ctx* c, std::optional<uint64_t> deadline = std::nullopt);

// The retrace source: kIrqRetrace interrupts at `hz` from now on (replaces a running one).
void retrace_start(double hz = kRetraceHz);
void retrace_stop();
uint64_t retrace_count();

// The decrementer: counts down at the time-base rate; the interrupt (kIrqDecrementer) is raised
// when it passes from 0 to -1.
void dec_write(uint32_t value);
uint32_t dec_read();

// Virtual clock: time 0, no events, no retrace. Real clock: drops events and the retrace.
void clock_reset();

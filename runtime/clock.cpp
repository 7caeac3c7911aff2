/*
 * Keeps the guest's time base and a queue of callbacks ordered by tick, on which the retrace and
 * decrementer interrupts are built. In Real mode time follows the host clock and a detached thread
 * fires the events; in Virtual mode time moves only when a caller advances it, and the events fire
 * on that caller's thread. One mutex guards the queue and the clock state, and it is released
 * around callbacks because they take it themselves. Functions ending in _locked expect it to be
 * held.
 */
#include "runtime/clock.h"

#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/irq.h"
#include "runtime/platform.h"

namespace {
// The id breaks ties, so events of the same tick keep the order in which they were scheduled and
// no two keys are equal.
struct EventKey {
  uint64_t tick, id;
  bool operator<(const EventKey& o) const { return tick != o.tick ? tick < o.tick : id < o.id; }
};

// Never destroyed: detached threads (the timer, a guest thread) may still wait on them at exit.
std::mutex& g_clk_mtx = *new std::mutex;
std::condition_variable& g_clk_cv = *new std::condition_variable;
ClockMode g_mode = ClockMode::Real;
uint64_t g_virtual_now = 0;
uint64_t g_real_start_ns = platform_now_ns();
uint64_t g_next_id = 1;
uint64_t g_generation = 0;  // bumped by a reset: stale periodic sources stop re-arming
std::map<EventKey, std::function<void()>> g_events;
bool g_timer_thread = false;

// Retrace and decrementer state.
EventId g_retrace_event = 0;
uint64_t g_retrace_start = 0, g_retrace_k = 0;
double g_retrace_period = 0;
std::atomic<uint64_t> g_retrace_count{0};
EventId g_dec_event = 0;
uint64_t g_dec_base = 0;
uint32_t g_dec_value = 0;

uint64_t now_locked() {
  if (g_mode == ClockMode::Virtual) return g_virtual_now;
  return ticks_from_ns(platform_now_ns() - g_real_start_ns);
}

// Takes every event due at `tick` (in order) out of the map.
std::vector<std::function<void()>> take_due(uint64_t tick) {
  std::vector<std::function<void()>> due;
  while (!g_events.empty() && g_events.begin()->first.tick <= tick) {
    due.push_back(std::move(g_events.begin()->second));
    g_events.erase(g_events.begin());
  }
  return due;
}

void timer_thread_main() {
  std::unique_lock lk(g_clk_mtx);
  for (;;) {
    if (g_mode != ClockMode::Real || g_events.empty()) {
      g_clk_cv.wait(lk);
      continue;
    }
    uint64_t deadline_ns =
        saturating_add(g_real_start_ns, ns_from_ticks(g_events.begin()->first.tick));
    uint64_t now_ns = platform_now_ns();
    // With a deadline 10 ms away the thread waits about 9 ms on the condition variable, where a
    // new event can still wake it, and leaves the last stretch to the precise sleep.
    if (deadline_ns > saturating_add(now_ns, 2'000'000)) {
      // Coarse wait, woken early when an earlier event arrives.
      g_clk_cv.wait_for(lk, platform_wait_span(now_ns, deadline_ns - 1'000'000));
      continue;
    }
    lk.unlock();
    platform_sleep_until_ns(deadline_ns);
    lk.lock();
    // The lock was free during the sleep, so the mode may have changed or the event may be gone;
    // take_due looks at the queue afresh.
    if (g_mode != ClockMode::Real) continue;
    auto due = take_due(now_locked());
    lk.unlock();
    for (auto& fn : due) fn();
    lk.lock();
  }
}

EventId schedule_locked(uint64_t tick, std::function<void()> fn) {
  EventId id = g_next_id++;
  g_events.emplace(EventKey{tick, id}, std::move(fn));
  // The timer thread starts with the first event scheduled in Real mode, so a purely virtual run
  // has none.
  if (g_mode == ClockMode::Real && !g_timer_thread) {
    g_timer_thread = true;
    std::thread(timer_thread_main).detach();
  }
  g_clk_cv.notify_all();
  return id;
}

// Searches linearly because the map is ordered by tick, not id; an id that has already fired or
// was never given out is ignored.
void cancel_locked(EventId id) {
  for (auto it = g_events.begin(); it != g_events.end(); ++it)
    if (it->first.id == id) {
      g_events.erase(it);
      return;
    }
}

void arm_retrace_locked(uint64_t generation);

void retrace_fire(uint64_t generation) {
  {
    std::lock_guard lk(g_clk_mtx);
    // Catches a retrace that had already left the queue when the clock was reset or the retrace
    // stopped; without this it would arm itself again.
    if (generation != g_generation || g_retrace_period == 0) return;
    arm_retrace_locked(generation);
  }
  g_retrace_count.fetch_add(1);
  raise_interrupt(kIrqRetrace);
}

void arm_retrace_locked(uint64_t generation) {
  ++g_retrace_k;
  // Computed from the start each time so that rounding does not add up: a period of 10.4 ticks
  // gives 10, 21, 31, where adding a rounded 10 would drift to 30.
  uint64_t at = g_retrace_start + uint64_t(std::llround(double(g_retrace_k) * g_retrace_period));
  g_retrace_event = schedule_locked(at, [generation] { retrace_fire(generation); });
}
}  // namespace

void clock_set_mode(ClockMode mode) {
  std::lock_guard lk(g_clk_mtx);
  g_mode = mode;
  g_events.clear();
  ++g_generation;
  g_virtual_now = 0;
  g_real_start_ns = platform_now_ns();
  g_retrace_period = 0;
  g_clk_cv.notify_all();
}

ClockMode clock_mode() {
  std::lock_guard lk(g_clk_mtx);
  return g_mode;
}

uint64_t clock_now() {
  std::lock_guard lk(g_clk_mtx);
  return now_locked();
}

EventId clock_at(uint64_t tick, std::function<void()> fn) {
  std::lock_guard lk(g_clk_mtx);
  return schedule_locked(tick, std::move(fn));
}

void clock_cancel(EventId id) {
  std::lock_guard lk(g_clk_mtx);
  cancel_locked(id);
}

std::optional<uint64_t> clock_next_event() {
  std::lock_guard lk(g_clk_mtx);
  if (g_events.empty()) return std::nullopt;
  return g_events.begin()->first.tick;
}

void clock_advance_to(uint64_t tick) {
  std::unique_lock lk(g_clk_mtx);
  if (g_mode != ClockMode::Virtual) return;
  // Fire one tick's worth at a time so events scheduled by a firing event run in time order.
  while (!g_events.empty() && g_events.begin()->first.tick <= tick) {
    uint64_t at = g_events.begin()->first.tick;
    // An event scheduled in the past runs at the current time; the clock does not step back for
    // it.
    if (at > g_virtual_now) g_virtual_now = at;
    auto due = take_due(at);
    lk.unlock();
    for (auto& fn : due) fn();
    lk.lock();
  }
  // A callback may itself have advanced the clock beyond `tick`, hence the test.
  if (tick > g_virtual_now) g_virtual_now = tick;
}

void clock_advance(uint64_t ticks) { clock_advance_to(clock_now() + ticks); }

void clock_advance_stopped_to(uint64_t tick) {
  {
    std::lock_guard lk(g_clk_mtx);
    if (g_mode != ClockMode::Virtual) return;
    // Time jumps first, so late events see the final tick: going from 100 to 200, an event due at
    // 120 reads 200 here but 120 under clock_advance_to.
    if (tick > g_virtual_now) g_virtual_now = tick;
  }
  clock_advance_to(tick);
}

void clock_sleep_until(uint64_t tick) {
  if (clock_mode() == ClockMode::Virtual) return clock_advance_to(tick);
  uint64_t start_ns;
  {
    std::lock_guard lk(g_clk_mtx);
    start_ns = g_real_start_ns;
  }
  platform_sleep_until_ns(saturating_add(start_ns, ns_from_ticks(tick)));
}

bool clock_idle(Ctx* c, std::optional<uint64_t> deadline) {
  if (g_irq_pending.load(std::memory_order_relaxed) == 0) {
    if (clock_mode() == ClockMode::Virtual) {
      auto next = clock_next_event();
      // With no interrupt pending, no event and no deadline, virtual time has nothing to move to,
      // and false tells the caller so.
      if (!next && !deadline) return false;
      uint64_t to = next ? *next : *deadline;
      // The nearer one wins: an event at 500 with a deadline of 300 advances to 300 only.
      if (deadline && *deadline < to) to = *deadline;
      clock_advance_to(to);
    } else {
      uint64_t limit = UINT64_MAX;
      if (deadline) {
        std::lock_guard lk(g_clk_mtx);
        limit = saturating_add(g_real_start_ns, ns_from_ticks(*deadline));
      }
      irq_wait(limit);
    }
  }
  irq_drain_forced(c);
  return true;
}

void retrace_start(double hz) {
  std::lock_guard lk(g_clk_mtx);
  if (g_retrace_event) cancel_locked(g_retrace_event);
  g_retrace_start = now_locked();
  g_retrace_k = 0;
  // A period of 0 marks the retrace as stopped, so `hz` has to be a positive, finite rate.
  g_retrace_period = double(kTimeBaseHz) / hz;
  arm_retrace_locked(g_generation);
}

void retrace_stop() {
  std::lock_guard lk(g_clk_mtx);
  if (g_retrace_event) cancel_locked(g_retrace_event);
  g_retrace_event = 0;
  g_retrace_period = 0;
}

uint64_t retrace_count() { return g_retrace_count.load(); }

void dec_write(uint32_t value) {
  std::lock_guard lk(g_clk_mtx);
  if (g_dec_event) cancel_locked(g_dec_event);
  g_dec_event = 0;
  g_dec_base = now_locked();
  g_dec_value = value;
  if (int32_t(value) >= 0) {
    uint64_t generation = g_generation;
    // The interrupt comes as the counter passes below zero, one tick after it reads 0: writing 5
    // at tick 100 fires at 106, when dec_read gives 0xFFFFFFFF. A value with its top bit set is
    // already negative and schedules nothing.
    g_dec_event = schedule_locked(g_dec_base + value + 1, [generation] {
      {
        std::lock_guard lk2(g_clk_mtx);
        if (generation != g_generation) return;
        g_dec_event = 0;
      }
      raise_interrupt(kIrqDecrementer);
    });
  }
}

uint32_t dec_read() {
  std::lock_guard lk(g_clk_mtx);
  // Unsigned wrap-around is intended: the counter runs on through 0xFFFFFFFF as the register does.
  return g_dec_value - uint32_t(now_locked() - g_dec_base);
}

void clock_reset() {
  std::lock_guard lk(g_clk_mtx);
  g_events.clear();
  // Clearing the queue misses callbacks already taken out of it; the new generation makes those of
  // the retrace and the decrementer return without effect.
  ++g_generation;
  if (g_mode == ClockMode::Virtual) g_virtual_now = 0;
  g_retrace_event = 0;
  g_retrace_period = 0;
  g_retrace_count = 0;
  g_dec_event = 0;
  g_dec_value = 0;
  // Comes after the virtual time is zeroed, so that the decrementer counts from the new time; in
  // Real mode the time base runs on across a reset.
  g_dec_base = now_locked();
}

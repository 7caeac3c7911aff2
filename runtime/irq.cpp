/*
 * Queues callbacks from any thread and runs them on the thread that drains, each on its own copy
 * of that thread's context. One mutex guards the queue; g_irq_pending mirrors its length so that
 * it can be read without the lock.
 */
#include "runtime/irq.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "runtime/platform.h"

std::atomic<uint32_t> g_irq_pending{0};

namespace {
// Never destroyed: detached threads (the timer, a guest thread) may still wait on them at exit.
std::mutex& g_irq_mtx = *new std::mutex;
std::condition_variable& g_irq_cv = *new std::condition_variable;
std::deque<IrqFn> g_irq_q;
// Set while this thread runs the queue: a callback that reaches a drain returns at once, and
// whatever it posted is run by the outer loop.
thread_local bool t_draining = false;
std::atomic<IrqHandler> g_handlers[kIrqCount];

void run_queue(Ctx* c) {
  t_draining = true;
  for (;;) {
    IrqFn fn;
    {
      // Held only to take one entry, because a callback may itself post and the mutex is not
      // recursive.
      std::lock_guard lk(g_irq_mtx);
      if (g_irq_q.empty()) break;
      fn = std::move(g_irq_q.front());
      g_irq_q.pop_front();
      g_irq_pending.store(uint32_t(g_irq_q.size()), std::memory_order_relaxed);
    }
    Ctx copy = *c;
    copy.msr &= ~kMsrEE;
    // Moves below the interrupted frame and aligns to 16 bytes: r1 = 0x80001238 becomes
    // 0x80000E30.
    copy.r[1] = (copy.r[1] - 1024) & ~15u;
    fn(&copy);
  }
  t_draining = false;
}

void push(IrqFn fn, bool front) {
  {
    std::lock_guard lk(g_irq_mtx);
    if (front)
      g_irq_q.push_front(std::move(fn));
    else
      g_irq_q.push_back(std::move(fn));
    g_irq_pending.store(uint32_t(g_irq_q.size()), std::memory_order_relaxed);
  }
  g_irq_cv.notify_all();
}
}  // namespace

void post_irq(IrqFn fn) { push(std::move(fn), false); }
void post_irq_front(IrqFn fn) { push(std::move(fn), true); }

void irq_drain(Ctx* c) {
  if (!(c->msr & kMsrEE) || t_draining) return;
  run_queue(c);
}

void irq_drain_forced(Ctx* c) {
  if (t_draining) return;
  run_queue(c);
}

bool irq_wait(uint64_t deadline_ns) {
  std::unique_lock lk(g_irq_mtx);
  // Rechecks the queue after each wake-up, since a wait can end without a post. The entry stays
  // queued for a drain to run.
  while (g_irq_q.empty()) {
    if (deadline_ns == UINT64_MAX) {
      g_irq_cv.wait(lk);  // no deadline: only a posted callback ends the wait
      continue;
    }
    uint64_t now = platform_now_ns();
    if (now >= deadline_ns) return false;
    g_irq_cv.wait_for(lk, platform_wait_span(now, deadline_ns));
  }
  return true;
}

void set_irq_handler(int number, IrqHandler h) {
  if (number >= 0 && number < kIrqCount) g_handlers[number].store(h);
}

IrqHandler irq_handler(int number) {
  return (number >= 0 && number < kIrqCount) ? g_handlers[number].load() : nullptr;
}

void raise_interrupt(int number) {
  // The handler is looked up when the callback runs, so one set after the raise is still used, and
  // a number with no handler by then does nothing.
  post_irq([number](Ctx* c) {
    if (IrqHandler h = irq_handler(number)) h(c, number);
  });
}

void irq_reset() {
  std::lock_guard lk(g_irq_mtx);
  g_irq_q.clear();
  g_irq_pending.store(0, std::memory_order_relaxed);
  for (auto& h : g_handlers) h.store(nullptr);
}

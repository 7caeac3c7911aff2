// The interrupt queue. Interrupt sources never touch guest state: any host thread posts a
// callback, and the guest thread that holds the baton runs it at its next irq_check.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "runtime/ctx.h"

using IrqFn = std::function<void(Ctx*)>;

void post_irq(IrqFn fn);
void post_irq_front(IrqFn fn);

extern std::atomic<uint32_t> g_irq_pending;  // callbacks in the queue
void irq_drain(Ctx* c);

// Interrupt poll at every guest loop back-edge. With the queue empty it is one relaxed load.
// Otherwise, when c->msr enables external interrupts and this host thread is not already
// draining, each queued callback runs on a copy of the context with EE cleared and
// r1 = (r1 - 1024) & ~15; the running context's registers stay as they were.
// True when a callback is queued: what irq_check looks at before it drains.
inline bool irq_pending() { return g_irq_pending.load(std::memory_order_relaxed) != 0; }
inline void irq_check(Ctx* c) {
  if (__builtin_expect(irq_pending(), 0)) irq_drain(c);
}

// Runs the queue as irq_check would with interrupts enabled (the idle loop's delivery).
void irq_drain_forced(Ctx* c);
// Blocks until a callback is queued or `deadline_ns` (monotonic) passes; true if one is queued.
bool irq_wait(uint64_t deadline_ns);

// Interrupt handlers by number, called by raise_interrupt on the delivering context.
enum IrqNumber : int {
  kIrqDecrementer = 0,
  kIrqRetrace,
  kIrqGxToken,
  kIrqGxFinish,
  kIrqAudioDma,
  kIrqDsp,
  kIrqIpc,
  kIrqDisc,
  kIrqCount
};
using IrqHandler = void (*)(Ctx* c, int number);
void set_irq_handler(int number, IrqHandler h);
IrqHandler irq_handler(int number);
// Posts a callback that calls the handler of `number` (nothing when none is set).
void raise_interrupt(int number);

void irq_reset();  // empties the queue and forgets the handlers

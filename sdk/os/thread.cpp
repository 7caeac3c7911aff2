// OS threads on the runtime's baton, with the console's scheduling, and the thread sleep
// (OSSleepTicks): the ready thread of the highest priority (lowest number) runs; among equals
// the one that became ready first. A running thread keeps the CPU until it sleeps, blocks,
// yields, is suspended, ends, or a thread of strictly higher priority becomes ready. When no
// thread is ready, the blocked one waits for interrupts on its own host thread (clock_idle),
// which is where sleeps end and retraces arrive.
//
// Every scheduler change happens on the guest thread that holds the baton (interrupt callbacks
// run there too), so the host-side state needs no lock of its own.
#include "runtime/thread.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "sdk/os/os.h"

namespace {
enum class St { Ready, Running, Sleeping, Waiting, Ended };

struct OsThread {
  uint32_t rec = 0;
  HThread* h = nullptr;
  St st = St::Ready;
  int32_t suspend = 0;
  int64_t seq = 0;       // order among ready threads of one priority
  uint64_t channel = 0;  // what a waiting thread waits for
  uint64_t wait_seq = 0;
  bool detached = false;
};

std::map<uint32_t, std::unique_ptr<OsThread>> g_os;  // by record address
OsThread* g_cur = nullptr;                           // the thread that holds the baton
int64_t g_back = 0, g_front = 0;
uint64_t g_wait_seq = 0;
uint64_t g_generation = 0;  // bumped by os_reset: wake-ups of an earlier OS are dropped

uint16_t state_code(const OsThread* t) {
  switch (t->st) {
    case St::Ready:
      return kThreadReady;
    case St::Running:
      return kThreadRunning;
    case St::Sleeping:
    case St::Waiting:
      return kThreadWaiting;
    case St::Ended:
      return t->detached ? kThreadUnused : kThreadMoribund;
  }
  return kThreadUnused;
}

void set_state(OsThread* t, St st) {
  t->st = st;
  W16(t->rec + os::thread::kState, state_code(t));
}

int32_t prio(const OsThread* t) { return RS32(t->rec + os::thread::kPriority); }

void make_ready(OsThread* t, bool front) {
  t->seq = front ? --g_front : ++g_back;
  set_state(t, St::Ready);
}

OsThread* find(uint32_t rec) {
  auto it = g_os.find(rec);
  return it == g_os.end() ? nullptr : it->second.get();
}

// The next thread to run: ready, not suspended, highest priority, longest ready.
OsThread* pick() {
  OsThread* best = nullptr;
  for (auto& [rec, t] : g_os) {
    if (t->st != St::Ready || t->suspend > 0) continue;
    if (!best || prio(t.get()) < prio(best) || (prio(t.get()) == prio(best) && t->seq < best->seq))
      best = t.get();
  }
  return best;
}

[[noreturn]] void deadlock() {
  log_line("thread", "no guest thread can run: every thread waits and nothing is scheduled");
  log_flush();
  throw std::logic_error("guest threads deadlocked");
}

// The calling thread has left the running state: runs the next thread, or waits for interrupts
// until one is ready. Returns once the calling thread runs again.
void reschedule(Ctx* c) {
  OsThread* self = g_cur;
  for (;;) {
    OsThread* next = pick();
    if (next == self) {
      set_state(self, St::Running);
      return;
    }
    if (next) {
      set_state(next, St::Running);
      g_cur = next;
      baton_switch(next->h);
      return;  // whoever handed the baton back made this thread current and running
    }
    if (!clock_idle(c)) deadlock();
  }
}

// A thread became ready: one of strictly higher priority takes over from the running thread.
void check_preempt(Ctx* c) {
  if (!g_cur || g_cur->st != St::Running) return;
  OsThread* best = pick();
  if (!best || prio(best) >= prio(g_cur)) return;
  make_ready(g_cur, true);
  reschedule(c);
}

HThread* on_thread_exit(HThread* h) {
  OsThread* t = find(h->os_thread);
  if (t && t->h != h) t = nullptr;
  if (t) set_state(t, St::Ended);
  for (;;) {
    if (OsThread* next = pick()) {
      set_state(next, St::Running);
      g_cur = next;
      if (t && t->detached) g_os.erase(t->rec);
      return next->h;
    }
    if (!clock_idle(&h->ctx)) {
      log_line("thread", "no guest thread can run after %s ended", h->name.c_str());
      log_flush();
      return nullptr;
    }
  }
}

// The OS thread of the caller; a guest thread that is not one yet (the boot thread) becomes
// the default thread.
OsThread* current() {
  if (g_cur) return g_cur;
  HThread* h = hthread_self();
  if (!h) h = hthread_boot(os::kDefaultThreadRecord);
  h->os_thread = os::kDefaultThreadRecord;
  auto t = std::make_unique<OsThread>();
  t->rec = os::kDefaultThreadRecord;
  t->h = h;
  mem_fill(t->rec, 0, os::thread::kSize);
  W32(t->rec + os::thread::kPriority, os::kDefaultPriority);
  W32(t->rec + os::thread::kBasePriority, os::kDefaultPriority);
  g_cur = t.get();
  set_state(g_cur, St::Running);
  g_os[t->rec] = std::move(t);
  return g_cur;
}

bool valid_priority(int32_t p) { return p >= 0 && p <= 31; }
}  // namespace

void os_reset() {
  g_os.clear();
  g_cur = nullptr;
  g_back = g_front = 0;
  g_wait_seq = 0;
  ++g_generation;
}

void os_threads_init() { current(); }

uint32_t hle_OSCreateThread(Ctx* c, uint32_t thread, uint32_t entry, uint32_t param,
                            uint32_t stack_top, uint32_t stack_size, int32_t priority,
                            uint32_t attr) {
  if (!valid_priority(priority)) return 0;
  current();
  if (OsThread* old = find(thread); old && old->st != St::Ended)
    log_line("thread", "thread record %08X re-created while its thread is alive", thread);
  set_thread_exit_hook(on_thread_exit);
  mem_fill(thread, 0, os::thread::kSize);
  W16(thread + os::thread::kAttr, uint16_t(attr));
  W32(thread + os::thread::kSuspend, 1);
  W32(thread + os::thread::kPriority, uint32_t(priority));
  W32(thread + os::thread::kBasePriority, uint32_t(priority));
  W32(thread + os::thread::kStackBase, stack_top);
  W32(thread + os::thread::kStackEnd, stack_top - stack_size);

  uint32_t r2 = c->r[2], r13 = c->r[13], msr = c->msr | kMsrEE;
  char name[24];
  std::snprintf(name, sizeof name, "os-%08X", thread);
  HThread* h = hthread_create(
      [=](HThread* self) {
        Ctx* tc = &self->ctx;
        *tc = Ctx{};
        tc->r[1] = (stack_top & ~7u) - 8;
        W32(tc->r[1], 0);  // end of the back chain
        tc->r[2] = r2;
        tc->r[13] = r13;
        tc->r[3] = param;
        tc->msr = msr;
        dispatch(tc, entry);
        W32(thread + os::thread::kExitValue, tc->r[3]);
      },
      thread, name);

  auto t = std::make_unique<OsThread>();
  t->rec = thread;
  t->h = h;
  t->suspend = 1;
  t->detached = (attr & kThreadAttrDetach) != 0;
  OsThread* raw = t.get();
  g_os[thread] = std::move(t);
  make_ready(raw, false);
  return 1;
}

int32_t hle_OSResumeThread(Ctx* c, uint32_t thread) {
  current();
  OsThread* t = find(thread);
  if (!t) return -1;
  int32_t prev = t->suspend;
  if (prev > 0 && --t->suspend == 0 && t->st == St::Ready) {
    t->seq = ++g_back;
    W32(t->rec + os::thread::kSuspend, 0);
    check_preempt(c);
    return prev;
  }
  W32(t->rec + os::thread::kSuspend, uint32_t(t->suspend));
  return prev;
}

int32_t hle_OSSuspendThread(Ctx* c, uint32_t thread) {
  OsThread* self = current();
  OsThread* t = find(thread);
  if (!t || t->st == St::Ended) return -1;
  int32_t prev = t->suspend++;
  W32(t->rec + os::thread::kSuspend, uint32_t(t->suspend));
  if (t == self) {
    make_ready(self, false);
    reschedule(c);
  }
  return prev;
}

uint32_t hle_OSGetCurrentThread() { return current()->rec; }

uint32_t hle_OSIsThreadTerminated(uint32_t thread) {
  uint16_t s = R16(thread + os::thread::kState);
  return (s == kThreadMoribund || s == kThreadUnused) ? 1 : 0;
}

void hle_OSYieldThread(Ctx* c) {
  OsThread* self = current();
  make_ready(self, false);
  reschedule(c);
}

void hle_OSExitThread(Ctx* c, uint32_t value) {
  OsThread* self = current();
  W32(self->rec + os::thread::kExitValue, value);
  if (self->h->entry) hthread_exit();
  // The boot thread has no host entry to unwind to: it stays ended and never runs again.
  set_state(self, St::Ended);
  reschedule(c);
  throw std::logic_error("ended boot thread resumed");
}

uint32_t hle_OSSetThreadPriority(Ctx* c, uint32_t thread, int32_t priority) {
  if (!valid_priority(priority)) return 0;
  current();
  W32(thread + os::thread::kPriority, uint32_t(priority));
  W32(thread + os::thread::kBasePriority, uint32_t(priority));
  check_preempt(c);
  return 1;
}

int32_t hle_OSGetThreadPriority(uint32_t thread) { return RS32(thread + os::thread::kPriority); }

int32_t hle_os_thread_get_base_priority(uint32_t thread) {
  return RS32(thread + os::thread::kBasePriority);
}

void hle_os_thread_detach(uint32_t thread) {
  W16(thread + os::thread::kAttr, uint16_t(R16(thread + os::thread::kAttr) | kThreadAttrDetach));
  OsThread* t = find(thread);
  if (!t) return;
  t->detached = true;
  if (t->st == St::Ended) {
    set_state(t, St::Ended);
    if (t != g_cur) g_os.erase(thread);
  }
}

// ---- Sleeping and waiting -----------------------------------------------------------------------
void os_sleep_ticks(Ctx* c, int64_t ticks) {
  OsThread* self = current();
  if (ticks <= 0) return hle_OSYieldThread(c);
  set_state(self, St::Sleeping);
  uint32_t rec = self->rec;
  uint64_t gen = g_generation;
  clock_at(saturating_add(clock_now(), uint64_t(ticks)), [rec, self, gen] {
    post_irq([rec, self, gen](Ctx* ic) {
      if (gen != g_generation || find(rec) != self || self->st != St::Sleeping) return;
      make_ready(self, false);
      check_preempt(ic);
    });
  });
  reschedule(c);
}
// OSTime is a signed 64-bit tick count: high word in r3, low word in r4.
HLE_FN(800C03EC, 4, os::OSSleepTicks, os_sleep_ticks);

void os_wait(Ctx* c, uint64_t channel) {
  OsThread* self = current();
  self->channel = channel;
  self->wait_seq = ++g_wait_seq;
  set_state(self, St::Waiting);
  reschedule(c);
}

void os_wake(Ctx* c, uint64_t channel) {
  std::vector<OsThread*> woken;
  for (auto& [rec, t] : g_os)
    if (t->st == St::Waiting && t->channel == channel) woken.push_back(t.get());
  if (woken.empty()) return;
  std::sort(woken.begin(), woken.end(),
            [](const OsThread* a, const OsThread* b) { return a->wait_seq < b->wait_seq; });
  for (OsThread* t : woken) make_ready(t, false);
  check_preempt(c);
}

// ---- Mutexes
// --------------------------------------------------------------------------------------
namespace {
constexpr uint64_t kChannelMutex = 1ull << 32;
}

void hle_OSInitMutex(uint32_t mutex) { mem_fill(mutex, 0, os::mutex::kSize); }

void hle_OSLockMutex(Ctx* c, uint32_t mutex) {
  OsThread* self = current();
  for (;;) {
    uint32_t owner = R32(mutex + os::mutex::kOwner);
    if (owner == 0) {
      W32(mutex + os::mutex::kOwner, self->rec);
      W32(mutex + os::mutex::kCount, 1);
      return;
    }
    if (owner == self->rec) {
      W32(mutex + os::mutex::kCount, R32(mutex + os::mutex::kCount) + 1);
      return;
    }
    os_wait(c, kChannelMutex | mutex);
  }
}

uint32_t hle_OSTryLockMutex(Ctx* c, uint32_t mutex) {
  (void)c;
  OsThread* self = current();
  uint32_t owner = R32(mutex + os::mutex::kOwner);
  if (owner == 0) {
    W32(mutex + os::mutex::kOwner, self->rec);
    W32(mutex + os::mutex::kCount, 1);
    return 1;
  }
  if (owner == self->rec) {
    W32(mutex + os::mutex::kCount, R32(mutex + os::mutex::kCount) + 1);
    return 1;
  }
  return 0;
}

void hle_OSUnlockMutex(Ctx* c, uint32_t mutex) {
  OsThread* self = current();
  if (R32(mutex + os::mutex::kOwner) != self->rec) return;  // not the owner: nothing to give back
  int32_t n = RS32(mutex + os::mutex::kCount) - 1;
  if (n > 0) {
    W32(mutex + os::mutex::kCount, uint32_t(n));
    return;
  }
  W32(mutex + os::mutex::kOwner, 0);
  W32(mutex + os::mutex::kCount, 0);
  os_wake(c, kChannelMutex | mutex);
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_os_reset{&os_reset};

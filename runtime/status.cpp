// The fatal signals' handler and its alternate stack are POSIX by nature (sigaction with siginfo,
// sigaltstack, the thread's stack bounds, _exit from a handler): they stay here rather than
// behind the platform layer, which would only pass them through.
#include "runtime/status.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/table.h"
#include "runtime/thread.h"

void status_dump_ctx(FILE* f, const Ctx* c, const char* label) {
  const FnEntry* fn = c->pc ? fn_below(c->pc) : nullptr;
  const FnEntry* caller = c->lr ? fn_below(c->lr) : nullptr;
  std::fprintf(f, "[status] %s: in %08X %s  lr=%08X (%s)  msr=%08X cr=%08X ctr=%08X\n", label,
               c->pc, fn ? fn->name : "?", c->lr, caller ? caller->name : "?", c->msr, c->cr,
               c->ctr);
  for (int i = 0; i < 32; i += 8) {
    std::fprintf(f, "[status]  r%-2d", i);
    for (int j = i; j < i + 8; ++j) std::fprintf(f, " %08X", c->r[j]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "[status]  f1=%g f2=%g f3=%g f4=%g\n", c->f[1][0], c->f[2][0], c->f[3][0],
               c->f[4][0]);
}

void status_dump_all(FILE* f, const std::string& reason) {
  std::fprintf(f, "[status] %s\n", reason.c_str());
  // The callers (the watchdog, a panic) run in a live process: a copy of the thread list taken
  // under its lock. The fatal signals' handler below reads the list without it.
  for (HThread* t : hthread_all()) {
    std::string label = "thread " + (t->name.empty() ? std::string("?") : t->name);
    if (t->exited) label += " (exited)";
    status_dump_ctx(f, &t->ctx, label.c_str());
  }
  std::fflush(f);
}

std::string status_dump_text(const std::string& reason) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (!f) return "[status] " + reason + "\n";
  status_dump_all(f, reason);
  std::fclose(f);
  std::string text(buf, len);
  std::free(buf);
  return text;
}

bool status_guest_address(uintptr_t host, uint32_t* guest) {
  if (host < kGuestBase || host - kGuestBase >= (1ull << 32)) return false;
  *guest = uint32_t(host - kGuestBase);
  return true;
}

namespace {
GuestFaultHook g_guest_fault_hook = nullptr;

// The host stack of this thread (set up by status_thread_setup), to tell an overflow from
// other faults.
thread_local uintptr_t t_stack_lo = 0, t_stack_hi = 0;

// A fault within a guard's reach below the stack (or in its lowest page) is the stack running
// out: a guest recursion that never ends, or a host one.
bool stack_overflow(uintptr_t addr) {
  constexpr uintptr_t kReach = 1 << 20;
  return t_stack_lo && addr < t_stack_lo + 4096 && addr + kReach >= t_stack_lo;
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  FILE* f = log_stream();
  char reason[160];
  uint32_t guest = 0;
  if (sig == SIGABRT) {
    std::snprintf(reason, sizeof reason, "SIGABRT");
  } else if (stack_overflow(reinterpret_cast<uintptr_t>(info->si_addr))) {
    std::snprintf(reason, sizeof reason,
                  "host stack overflow at %p (stack %p-%p): a recursion that does not end",
                  info->si_addr, reinterpret_cast<void*>(t_stack_lo),
                  reinterpret_cast<void*>(t_stack_hi));
  } else if (status_guest_address(reinterpret_cast<uintptr_t>(info->si_addr), &guest)) {
    if (g_guest_fault_hook) g_guest_fault_hook(guest);
    std::snprintf(reason, sizeof reason, "guest access outside guest memory at %08X", guest);
  } else {
    std::snprintf(reason, sizeof reason, "%s at host address %p", strsignal(sig), info->si_addr);
  }
  std::fprintf(f, "[status] fatal: %s\n", reason);
  if (t_cur_ctx) status_dump_ctx(f, t_cur_ctx, "faulting thread");
  for (HThread* t : hthread_all_unlocked())
    if (&t->ctx != t_cur_ctx) status_dump_ctx(f, &t->ctx, t->name.empty() ? "?" : t->name.c_str());
  std::fflush(f);
  if (f != stderr) std::fprintf(stderr, "dunmarrow: fatal: %s\n", reason);
  _exit(3);
}
}  // namespace

void status_set_guest_fault_hook(GuestFaultHook hook) { g_guest_fault_hook = hook; }

void status_thread_setup() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* lo = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &lo, &size) == 0) {
      t_stack_lo = reinterpret_cast<uintptr_t>(lo);
      t_stack_hi = t_stack_lo + size;
    }
    pthread_attr_destroy(&attr);
  }
  // Mapped rather than static: a sanitizer runtime unmaps a thread's signal stack at its exit.
  constexpr size_t kAltStack = 64 * 1024;
  void* stack =
      mmap(nullptr, kAltStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = kAltStack;
  sigaltstack(&ss, nullptr);
}

void status_install_handlers() {
  status_thread_setup();
  struct sigaction sa {};
  sa.sa_sigaction = on_fatal_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGABRT, &sa, nullptr);
  sigaction(SIGSEGV, &sa, nullptr);
  sigaction(SIGBUS, &sa, nullptr);
}

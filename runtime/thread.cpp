#include "runtime/thread.h"

#include <exception>
#include <mutex>
#include <thread>

#include "runtime/gather_port.h"
#include "runtime/log.h"
#include "runtime/status.h"

thread_local Ctx* t_cur_ctx = nullptr;

namespace {
// Never destroyed: parked guest threads outlive static destruction at exit.
std::mutex& g_baton = *new std::mutex;
HThread* g_running = nullptr;
std::vector<HThread*>& g_threads = *new std::vector<HThread*>;  // every guest thread ever made
thread_local HThread* t_self = nullptr;
ThreadExitHook g_exit_hook = nullptr;

struct ThreadExit {};

void host_thread_main(HThread* t);

// With the baton lock held: gives the baton to `to`, starting its host thread if needed.
void hand_over(HThread* to) {
  gather_stream_fence();  // the next holder sees this one's streamed port entries
  g_running = to;
  if (!to) return;
  to->go = true;
  if (!to->started) {
    to->started = true;
    std::thread(host_thread_main, to).detach();
  } else {
    to->cv.notify_one();
  }
}

void host_thread_main(HThread* t) {
  status_thread_setup();
  t_self = t;
  t_cur_ctx = &t->ctx;
  {
    std::unique_lock lk(g_baton);
    t->cv.wait(lk, [t] { return t->go; });
  }
  try {
    if (t->entry) t->entry(t);
  } catch (const ThreadExit&) {
  } catch (const std::exception& e) {
    // A host failure inside guest code (in the test binary: a call to a missing function)
    // ends this guest thread only; the others go on.
    log_line("thread", "guest thread %s ended: %s", t->name.empty() ? "?" : t->name.c_str(),
             e.what());
  }
  std::unique_lock lk(g_baton);
  t->exited = true;
  t->go = false;
  lk.unlock();
  HThread* next = g_exit_hook ? g_exit_hook(t) : nullptr;
  lk.lock();
  if (!next)
    log_line("thread", "guest thread %s ended with no thread to run next",
             t->name.empty() ? "?" : t->name.c_str());
  hand_over(next);
}
}  // namespace

HThread* hthread_boot(uint32_t os_thread) {
  std::lock_guard lk(g_baton);
  auto* t = new HThread;
  t->os_thread = os_thread;
  t->name = "boot";
  t->started = true;
  t->go = true;
  g_threads.push_back(t);
  t_self = t;
  t_cur_ctx = &t->ctx;
  g_running = t;
  return t;
}

HThread* hthread_create(std::function<void(HThread*)> entry, uint32_t os_thread, std::string name) {
  std::lock_guard lk(g_baton);
  auto* t = new HThread;
  t->entry = std::move(entry);
  t->os_thread = os_thread;
  t->name = std::move(name);
  g_threads.push_back(t);
  return t;
}

HThread* hthread_self() { return t_self; }

HThread* hthread_running() {
  std::lock_guard lk(g_baton);
  return g_running;
}

std::vector<HThread*> hthread_all() {
  std::lock_guard lk(g_baton);
  return g_threads;
}

std::vector<HThread*> hthread_all_unlocked() { return g_threads; }

void baton_switch(HThread* to) {
  HThread* self = t_self;
  if (to == self || !to) return;
  std::unique_lock lk(g_baton);
  if (self) self->go = false;
  hand_over(to);
  if (!self) return;  // a host-only thread gives the baton without waiting for it back
  self->cv.wait(lk, [self] { return self->go; });
}

void hthread_exit() { throw ThreadExit{}; }

void set_thread_exit_hook(ThreadExitHook hook) { g_exit_hook = hook; }

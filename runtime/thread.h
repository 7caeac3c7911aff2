// Guest threads on host threads under one baton: exactly one guest thread runs at a time, as
// on the console's single CPU. A guest thread gets its host thread the first time it is
// switched to; a switch hands the baton over and parks the current host thread on its own
// condition variable until the baton comes back (no polling, no sleeping).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/ctx.h"

struct HThread {
  Ctx ctx{};               // the guest context this thread runs on
  uint32_t os_thread = 0;  // guest address of the console OS's thread record
  std::string name;
  std::function<void(HThread*)> entry;  // run on the host thread the first time it gets the baton
  std::condition_variable cv;
  bool go = false;       // the baton is this thread's
  bool started = false;  // its host thread exists
  bool exited = false;   // its entry returned (or it called hthread_exit)
};

// The calling host thread becomes the first guest thread and holds the baton.
HThread* hthread_boot(uint32_t os_thread = 0);
// A guest thread that runs `entry` once it is first switched to. Lives until the process ends.
HThread* hthread_create(std::function<void(HThread*)> entry, uint32_t os_thread = 0,
                        std::string name = {});
// The guest thread of the calling host thread (nullptr on a host-only thread).
HThread* hthread_self();
// The guest thread that holds the baton.
HThread* hthread_running();
std::vector<HThread*> hthread_all();
// The same without the lock, for a dying process's status dump.
std::vector<HThread*> hthread_all_unlocked();

// Hands the baton to `to` and waits until it comes back. Switching to oneself does nothing.
void baton_switch(HThread* to);
// Ends the calling guest thread from anywhere inside it: the host stack unwinds to the thread's
// top, it is marked exited and the exit hook chooses who gets the baton next.
[[noreturn]] void hthread_exit();
// Who runs after a guest thread has exited (the OS scheduler sets this); it must return the
// next thread. Without a hook the baton is left unheld.
using ThreadExitHook = HThread* (*)(HThread* exited);
void set_thread_exit_hook(ThreadExitHook hook);

// The running context of this host thread, for the status dump (set while guest code runs).
extern thread_local Ctx* t_cur_ctx;

// Job threads: a job is a guest function run once on an OS thread of its own, taken from the
// 32-slot job table (layout in jobs.h). The starter copies the job's parameter words into the
// slot and creates the thread at the caller's priority with the slot's 16,392-byte stack; the
// thread calls the job function with r3 = the slot's parameter words and frees the slot when it
// returns. Only one guest thread runs at a time, so the table needs no lock.
#include "game/system/jobs.h"

#include "game/flow/main_module.h"
#include "game/system/memory.h"
#include "game/system/ticks.h"
#include "game/video/frame.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/os/os.h"

namespace {
// The loader is busy while the Home Button Menu runs or a controller or second notice is up.
bool loader_busy() {
  return R32(flow::kHomeMenuActive) == 1 || RS32(flow::kControllerNotice) > 0 ||
         RS32(flow::kSecondNotice) > 0;
}

// Starts a job with a descriptor {0, 0, flags, tag, 0, 0} and `n` parameter words.
uint32_t start_with(Ctx* c, uint32_t flags, uint32_t tag, uint32_t fn,
                    std::initializer_list<uint32_t> params) {
  namespace jd = sys::job_descriptor;
  GuestFrame fr(c, jd::kSize + 4 * sys::job_slot::kMaxParams);
  uint32_t desc = fr.at(0), list = fr.at(jd::kSize);
  mem_fill(desc, 0, jd::kSize);
  W32(desc + jd::kFlags, flags);
  W32(desc + jd::kTag, tag);
  uint32_t n = 0;
  for (uint32_t p : params) W32(list + 4 * n++, p);
  return sys::job_start_ex(c, desc, fn, list, n);
}
}  // namespace

// r3 = n. Waits while the loader is busy (50 ms sleeps), then one 30 ms sleep for n below 2, or
// 33 ms sleeps until the video frame counter has moved n frames past its value at the call.
GUEST_FN(800A5240, 312, sys::wait_idle_frames) {
  int32_t n = int32_t(c->r[3]);
  uint32_t start = R32(video::kVideoFrameCounter);
  while (loader_busy()) {
    sleep_ms(c, 50);
    irq_check(c);
  }
  if (n < 2) {
    sleep_ms(c, 30);
    return;
  }
  while (R32(video::kVideoFrameCounter) - start < uint32_t(n)) {
    sleep_ms(c, 33);
    irq_check(c);
  }
}

// Thread entry, r3 = the job slot: runs the job function on the slot's parameter words, then
// frees the slot. The function's result is ignored.
GUEST_FN(800A5378, 120, sys::job_thread_main) {
  uint32_t slot = c->r[3];
  call(c, R32(slot + sys::job_slot::kFunction), slot + sys::job_slot::kParams);
  W32(slot + sys::job_slot::kInUse, 0);
}

// r3 = descriptor, r4 = job function, r5 = parameter words, r6 = their count (at most 9).
// Returns the slot, or 0 (after a diagnostic) when every slot is in use or no stack is to be had.
GUEST_FN(800A53F0, 716, sys::job_start_ex) {
  uint32_t desc = c->r[3], fn = c->r[4], list = c->r[5], n = c->r[6];
  uint32_t slot = 0;
  for (uint32_t i = 0; i < sys::kJobSlotCount; ++i) {
    uint32_t s = sys::kJobTable + i * sys::job_slot::kSize;
    if (R32(s + sys::job_slot::kInUse) == 0) {
      slot = s;
      break;
    }
    irq_check(c);
  }
  if (!slot) {
    log_line("thread", "job_start_ex: no free job slot for job %08X", fn);
    c->r[3] = 0;
    return;
  }
  uint32_t stack = R32(slot + sys::job_slot::kStack);
  if (!stack) {
    stack = sys::mem_alloc(c, sys::kJobStackSize, sys::kJobStackCategory);
    if (!stack) {
      log_line("thread", "job_start_ex: no stack for job %08X", fn);
      c->r[3] = 0;
      return;
    }
    W32(slot + sys::job_slot::kStack, stack);
  }
  if (n > sys::job_slot::kMaxParams) n = sys::job_slot::kMaxParams;
  W32(slot + sys::job_slot::kInUse, 1);
  W32(slot + sys::job_slot::kFunction, fn);
  W32(slot + sys::job_slot::kTag, R32(desc + sys::job_descriptor::kTag));
  W32(slot + sys::job_slot::kFlags, R32(desc + sys::job_descriptor::kFlags));
  for (uint32_t i = 0; i < sys::job_slot::kMaxParams; ++i)
    W32(slot + sys::job_slot::kParams + 4 * i, i < n ? R32(list + 4 * i) : 0);
  int32_t prio = hle_os_thread_get_base_priority(hle_OSGetCurrentThread());
  uint32_t thread = slot + sys::job_slot::kThread;
  hle_OSCreateThread(c, thread, sys::job_thread_main, slot, stack + sys::kJobStackSize,
                     sys::kJobStackSize, prio, 0);
  hle_OSResumeThread(c, thread);
  c->r[3] = slot;
}

// Called by the scene manager every frame while effects are on; does nothing.
GUEST_FN(800A56BC, 4, sys::empty_function_b) {}

// r3 = tag, r4 = job function: the tag is the job's one parameter word. Returns the slot or 0.
GUEST_FN(800A56F0, 92, sys::job_start) {
  uint32_t tag = c->r[3], fn = c->r[4];
  c->r[3] = start_with(c, 0, tag, fn, {tag});
}

// r3 = tag, r4 = job function, r5 = its one parameter word.
GUEST_FN(800A574C, 96, sys::job_start_flags_a) {
  uint32_t tag = c->r[3], fn = c->r[4], a = c->r[5];
  c->r[3] = start_with(c, 1, tag, fn, {a});
}

// r3 = tag, r4 = job function, r5, r6 = its two parameter words.
GUEST_FN(800A57AC, 108, sys::job_start_flags_b) {
  uint32_t tag = c->r[3], fn = c->r[4], a = c->r[5], b = c->r[6];
  c->r[3] = start_with(c, 1, tag, fn, {a, b});
}

// r3 = tag, r4 = job function, r5-r7 = its three parameter words.
GUEST_FN(800A5818, 112, sys::job_start_flags_c) {
  uint32_t tag = c->r[3], fn = c->r[4], a = c->r[5], b = c->r[6], d = c->r[7];
  c->r[3] = start_with(c, 1, tag, fn, {a, b, d});
}

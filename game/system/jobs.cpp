// Job threads: a job is a guest function run once on an OS thread of its own, taken from the
// 32-slot job table (layout in jobs.h). The starter copies the job's parameter words into the
// slot and creates the thread at the caller's priority with the slot's 16,392-byte stack; the
// thread calls the job function with r3 = the slot's parameter words and frees the slot when it
// returns. Only one guest thread runs at a time, so the table needs no lock.
#include "game/system/jobs.h"
#include "game/system/ticks.h"

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/os/os.h"

namespace {
constexpr uint32_t kMemAlloc = 0x80049AD0;
constexpr uint32_t kJobThreadMain = 0x800A5378;
constexpr uint32_t kJobStartEx = 0x800A53F0;


bool loader_busy() {
  return R32(kLoaderBusyWord) == 1 || RS32(kRemoteLostPlayer) > 0 || RS32(kLowBatteryPending) > 0;
}

// Starts a job with a descriptor {0, 0, flags, tag, 0, 0} and `n` parameter words.
uint32_t start_with(Ctx* c, uint32_t flags, uint32_t tag, uint32_t fn,
                    std::initializer_list<uint32_t> params) {
  GuestFrame fr(c, kJobDescSize + 4 * kJobMaxParams);
  uint32_t desc = fr.at(0), list = fr.at(kJobDescSize);
  mem_fill(desc, 0, kJobDescSize);
  W32(desc + 8, flags);
  W32(desc + 12, tag);
  uint32_t n = 0;
  for (uint32_t p : params) W32(list + 4 * n++, p);
  return call<uint32_t>(c, kJobStartEx, desc, fn, list, n);
}
}  // namespace

// r3 = n. Waits while the loader is busy (50 ms sleeps), then one 30 ms sleep for n below 2, or
// 33 ms sleeps until the video frame counter has moved n frames past its value at the call.
GUEST_FN(800A5240, 312, sys::wait_idle_frames) {
  int32_t n = int32_t(c->r[3]);
  uint32_t start = R32(kVideoFrameCounter);
  while (loader_busy()) sleep_ms(c, 50);
  if (n < 2) {
    sleep_ms(c, 30);
    return;
  }
  while (R32(kVideoFrameCounter) - start < uint32_t(n)) sleep_ms(c, 33);
}

// Thread entry, r3 = the job slot: runs the job function on the slot's parameter words, then
// frees the slot. The function's result is ignored.
GUEST_FN(800A5378, 120, sys::job_thread_main) {
  uint32_t slot = c->r[3];
  call(c, R32(slot + kJobFunction), slot + kJobParams);
  W32(slot + kJobInUse, 0);
}

// r3 = descriptor, r4 = job function, r5 = parameter words, r6 = their count (at most 9).
// Returns the slot, or 0 (after a diagnostic) when every slot is in use or no stack is to be had.
GUEST_FN(800A53F0, 716, sys::job_start_ex) {
  uint32_t desc = c->r[3], fn = c->r[4], list = c->r[5], n = c->r[6];
  uint32_t slot = 0;
  for (uint32_t i = 0; i < kJobSlotCount; ++i) {
    uint32_t s = kJobTable + i * kJobSlotSize;
    if (R32(s + kJobInUse) == 0) {
      slot = s;
      break;
    }
  }
  if (!slot) {
    log_line("thread", "job_start_ex: no free job slot for job %08X", fn);
    c->r[3] = 0;
    return;
  }
  uint32_t stack = R32(slot + kJobStack);
  if (!stack) {
    stack = call<uint32_t>(c, kMemAlloc, kJobStackSize, kJobStackCategory);
    if (!stack) {
      log_line("thread", "job_start_ex: no stack for job %08X", fn);
      c->r[3] = 0;
      return;
    }
    W32(slot + kJobStack, stack);
  }
  if (n > kJobMaxParams) n = kJobMaxParams;
  W32(slot + kJobInUse, 1);
  W32(slot + kJobFunction, fn);
  W32(slot + kJobTag, R32(desc + 12));
  W32(slot + kJobFlags, R32(desc + 8));
  for (uint32_t i = 0; i < kJobMaxParams; ++i)
    W32(slot + kJobParams + 4 * i, i < n ? R32(list + 4 * i) : 0);
  int32_t prio = hle_os_thread_get_word_724(hle_OSGetCurrentThread());
  uint32_t thread = slot + kJobThread;
  hle_OSCreateThread(c, thread, kJobThreadMain, slot, stack + kJobStackSize, kJobStackSize, prio, 0);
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

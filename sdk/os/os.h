// The console OS stand-in: start-up, report and panic output, time, interrupts, threads with the
// console's priority scheduling on the runtime's baton, mutexes, and the power/reset calls.
//
// Routines with a known guest address are declared in namespace os and registered there; the
// rest are host functions that translated callers call by name.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/ctx.h"
#include "runtime/decl.h"
#include "sdk/os/arena.h"

namespace os {
// ---- The routines at their guest addresses --------------------------------------------------
// r3 format, arguments from r4 and f1 on: one "[OSReport]" line per line of text.
GUEST_DECL(OSReport, 800B975C, void(uint32_t format, ...));
// Power off to standby, return to the system menu (r3 0), restart the game: none returns.
GUEST_DECL(os_shutdown_to_standby, 800BE098, void());
GUEST_DECL(os_reset_to_system, 800BE25C, void(uint32_t code));
GUEST_DECL(os_hot_restart, 800BE2E8, void());
// Suspends the calling thread for a signed 64-bit tick count (r3 high word, r4 low word).
GUEST_DECL(OSSleepTicks, 800C03EC, void(int64_t ticks));
// The 64-bit time base (r3 high word, r4 low word).
GUEST_DECL(OSGetTime, 800C04A0, int64_t());

// ---- Guest data ------------------------------------------------------------------------------
// The record of the default (boot) thread. It lives in the low-memory exception-vector area,
// which holds no code on this host and which nothing else uses.
inline constexpr uint32_t kDefaultThreadRecord = 0x80002C00u;
inline constexpr int32_t kDefaultPriority = 16;  // of the default thread

// The OS thread record (792 bytes of guest memory, at the address the game passes). Only these
// fields are kept in the record; the scheduler's own state is host-side, keyed by the record's
// address.
namespace thread {
inline constexpr uint32_t kSize = 0x318;
inline constexpr uint32_t kState = 0x2C8;         // u16, one of the OsThreadState codes
inline constexpr uint32_t kAttr = 0x2CA;          // u16, bit 0: detached (kThreadAttrDetach)
inline constexpr uint32_t kSuspend = 0x2CC;       // s32 suspend count
inline constexpr uint32_t kPriority = 0x2D0;      // s32 effective priority, 0 (highest)..31
inline constexpr uint32_t kBasePriority = 0x2D4;  // s32 base priority (the game reads this word)
inline constexpr uint32_t kExitValue = 0x2D8;     // u32 result of the thread's entry
inline constexpr uint32_t kStackBase = 0x304;     // u32 stack top given at creation
inline constexpr uint32_t kStackEnd = 0x308;      // u32 lowest stack address
}  // namespace thread

// The mutex record (24 bytes in guest memory).
namespace mutex {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kOwner = 8;   // u32 owner's thread record, 0 when free
inline constexpr uint32_t kCount = 12;  // s32 lock count of the owner (recursive)
}  // namespace mutex
}  // namespace os

enum OsThreadState : uint16_t {
  kThreadUnused = 0,  // never created, or detached and ended
  kThreadReady = 1,
  kThreadRunning = 2,
  kThreadWaiting = 4,   // sleeping or blocked
  kThreadMoribund = 8,  // ended, record still owned
};
inline constexpr uint16_t kThreadAttrDetach = 1;

// ---- Start-up, output ---------------------------------------------------------------------------
// Takes the arena bounds from the boot globals and makes the calling guest thread the default
// thread (priority 16).
void hle_OSInit();
// The text OSReport writes: the format at r3 with its arguments from r4.. and f1.. .
std::string os_format_report(Ctx* c);
// Writes one "[OSReport]" line.
void hle_OSReport(Ctx* c);
// r3 = source file name, r4 = line, r5 = format, arguments from r6..: writes an "[OSPanic]" line
// and the status dump, then ends the process with status 3.
[[noreturn]] void hle_OSPanic(Ctx* c);

// ---- Power and reset: each logs what was asked and ends the process with status 0 ---------------
[[noreturn]] void hle_os_shutdown_to_standby();
[[noreturn]] void hle_os_reset_to_system(uint32_t code);
[[noreturn]] void hle_os_hot_restart();

// ---- Time ---------------------------------------------------------------------------------------
uint64_t hle_OSGetTime();  // the 64-bit time base (registered form returns it in r3:r4)
uint32_t hle_OSGetTick();  // its low 32 bits
// Suspends the calling thread for `ticks` time-base ticks; other threads run meanwhile.
// A count of 0 or less gives the other ready threads of the same priority a turn.
void os_sleep_ticks(Ctx* c, int64_t ticks);

// ---- Interrupts (the external-interrupt enable bit of the caller's msr) -------------------------
// Each returns the previous state (1 enabled, 0 disabled); enabling delivers what is pending.
uint32_t hle_OSDisableInterrupts(Ctx* c);
uint32_t hle_OSEnableInterrupts(Ctx* c);
uint32_t hle_OSRestoreInterrupts(Ctx* c, uint32_t level);

// ---- Threads ------------------------------------------------------------------------------------
// Creates a suspended thread in the record `thread` that will run `entry`(r3 = `param`) on the
// stack below `stack_top`. Returns 1, or 0 for a priority outside 0..31.
uint32_t hle_OSCreateThread(Ctx* c, uint32_t thread, uint32_t entry, uint32_t param,
                            uint32_t stack_top, uint32_t stack_size, int32_t priority,
                            uint32_t attr);
// Each returns the suspend count before the call (-1 for a record that holds no thread).
int32_t hle_OSResumeThread(Ctx* c, uint32_t thread);
int32_t hle_OSSuspendThread(Ctx* c, uint32_t thread);
uint32_t hle_OSGetCurrentThread();
uint32_t hle_OSIsThreadTerminated(uint32_t thread);
void hle_OSYieldThread(Ctx* c);
[[noreturn]] void hle_OSExitThread(Ctx* c, uint32_t value);
// 1, or 0 for a priority outside 0..31.
uint32_t hle_OSSetThreadPriority(Ctx* c, uint32_t thread, int32_t priority);
int32_t hle_OSGetThreadPriority(uint32_t thread);
// The record's base-priority word (+724): what the game reads as a thread's priority.
int32_t hle_os_thread_get_base_priority(uint32_t thread);
// Marks the thread detached: once it ends its record is free again (state 0).
void hle_os_thread_detach(uint32_t thread);

// ---- Mutexes (recursive per owner) --------------------------------------------------------------
void hle_OSInitMutex(uint32_t mutex);
void hle_OSLockMutex(Ctx* c, uint32_t mutex);
uint32_t hle_OSTryLockMutex(Ctx* c, uint32_t mutex);  // 1 when taken
void hle_OSUnlockMutex(Ctx* c, uint32_t mutex);

// ---- For the other stand-ins --------------------------------------------------------------------
// Blocks the calling thread until os_wake is called for `channel`; other threads run meanwhile.
void os_wait(Ctx* c, uint64_t channel);
// Makes every thread waiting on `channel` ready (in the order they began waiting); a woken
// thread of higher priority than the running one takes over at once.
void os_wake(Ctx* c, uint64_t channel);
inline constexpr uint64_t kChannelRetrace = 2ull << 32;

// Makes the calling guest thread the default thread (OSInit does this; any thread call made
// before OSInit does it too).
void os_threads_init();
// Forgets every thread and mutex waiter (a fresh OS; the test binary calls it per test).
void os_reset();

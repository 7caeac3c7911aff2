// The few operating-system services the runtime needs, behind one small layer.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// Reserves `size` bytes of address space at exactly `addr` (no access); false, with the reason in
// `why`, when it cannot (the range is taken, or the address-space limit of ulimit -v is lower).
bool platform_reserve_fixed(uintptr_t addr, uint64_t size, std::string* why = nullptr);
// Makes [addr, addr+size) of a reservation readable and writable; false on failure.
bool platform_commit(uintptr_t addr, uint64_t size);
// Returns committed pages to the system; they read as zero afterwards.
void platform_discard(uintptr_t addr, uint64_t size);
// The running executable's directory (from /proc/self/exe), without a trailing slash.
std::string platform_exe_dir();
// Monotonic nanoseconds.
uint64_t platform_now_ns();
// Sleeps until the monotonic deadline (a timer sleep with the least timer slack, so it ends a
// few tens of microseconds late at most).
void platform_sleep_until_ns(uint64_t deadline_ns);
// The longest single timed wait: a farther deadline is waited for in turns of this, so that no
// duration handed to a clock's wait can overflow its signed representation.
inline constexpr uint64_t kPlatformMaxWaitNs = 3'600'000'000'000ull;
// The timed wait from `now_ns` to `deadline_ns`: zero once the deadline has passed, at most
// kPlatformMaxWaitNs.
constexpr std::chrono::nanoseconds platform_wait_span(uint64_t now_ns, uint64_t deadline_ns) {
  if (deadline_ns <= now_ns) return std::chrono::nanoseconds(0);
  const uint64_t left = deadline_ns - now_ns;
  return std::chrono::nanoseconds(int64_t(left < kPlatformMaxWaitNs ? left : kPlatformMaxWaitNs));
}
// An advisory lock on an open file description, tried without waiting (an OFD lock: it lasts
// until that description is closed, the process's end included, and every other description
// contends with it, one of this process as much as another's). An exclusive lock needs a
// descriptor open for writing; a shared one, for reading, is contended only by an exclusive one.
enum class PlatformLock {
  kTaken,   // the lock is this description's now
  kHeld,    // another description holds a lock that contends with it
  kFailed,  // the file system takes no such lock (errno says why)
};
PlatformLock platform_try_lock(int fd, bool exclusive);
// Loads the shared library `name` (a file name the dynamic loader looks up, "libz.so.1"), its
// symbols bound now and kept to itself; nullptr, with the loader's reason in `why`, when it cannot.
void* platform_library_open(const std::string& name, std::string* why);
// The address of `symbol` in a library platform_library_open gave; nullptr when it has none.
void* platform_library_symbol(void* library, const char* symbol);
// Creates a new file beside `path`, named after it with six random letters ("NAME.a1B2c3"),
// readable and writable by the owner only, never over anything already there. It is written and
// then renamed to `path` (std::rename), so that whatever is at `path` (a symlink, a hard link) is
// replaced and never written through. nullptr, with the reason in `why`, when it cannot be made.
FILE* platform_new_file_beside(const std::string& path, std::string* temp, std::string* why);

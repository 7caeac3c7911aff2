/*
 * Wraps the Linux calls for fixed address ranges, monotonic time, file locks, shared libraries and
 * temporary files. An address range is first reserved with no access, then committed, and its
 * pages may later be discarded; discarding leaves the protection alone, so the range can be
 * written again without a new commit. The clock and the sleep share CLOCK_MONOTONIC, so a deadline
 * has to be worked out from platform_now_ns.
 */
#include "runtime/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

bool platform_reserve_fixed(uintptr_t addr, uint64_t size, std::string* why) {
  // MAP_FIXED_NOREPLACE fails with EEXIST where plain MAP_FIXED would silently replace an existing
  // mapping.
  void* p = mmap(reinterpret_cast<void*>(addr), size, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) {
    // Saved at once, since the calls below may change errno.
    const int err = errno;
    if (!why) return false;
    if (err == EEXIST) {
      *why = "the address range is already in use";
      return false;
    }
    *why = std::strerror(err);
    rlimit as{};
    if (err == ENOMEM && getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY)
      *why +=
          " (the address-space limit, ulimit -v, is " + std::to_string(as.rlim_cur >> 20) + " MiB)";
    return false;
  }
  if (reinterpret_cast<uintptr_t>(p) != addr) {  // an old kernel took it as a hint only
    // The mapping landed elsewhere and nobody would own it, so it is given back.
    munmap(p, size);
    if (why) *why = "the kernel cannot reserve at a fixed address (MAP_FIXED_NOREPLACE)";
    return false;
  }
  return true;
}

bool platform_commit(uintptr_t addr, uint64_t size) {
  return mprotect(reinterpret_cast<void*>(addr), size, PROT_READ | PROT_WRITE) == 0;
}

void platform_discard(uintptr_t addr, uint64_t size) {
  madvise(reinterpret_cast<void*>(addr), size, MADV_DONTNEED);
}

std::string platform_exe_dir() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/app" has its only slash at 0; cutting there would give an empty path.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

uint64_t platform_now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void platform_sleep_until_ns(uint64_t deadline_ns) {
  // A timer sleep ends late by the thread's timer slack (50 us by default) plus the wake-up; with
  // the slack at its least, some 20 us late, which no guest timing notices.
  thread_local bool slack_set = false;
  if (!slack_set) {
    slack_set = true;
    // Timer slack belongs to a thread, hence the thread_local flag.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  }
  if (deadline_ns <= platform_now_ns()) return;
  timespec ts{time_t(deadline_ns / 1000000000ull), long(deadline_ns % 1000000000ull)};
  // The deadline is absolute, so a sleep restarted after a signal does not grow longer. The error
  // is the return value, not errno.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

PlatformLock platform_try_lock(int fd, bool exclusive) {
  struct flock lock {};
  lock.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
  // l_start and l_len stay zero, and a zero length reaches to the end of the file.
  lock.l_whence = SEEK_SET;  // the whole file, however long it grows
  int r;
  while ((r = fcntl(fd, F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
  }
  if (r == 0) return PlatformLock::kTaken;
  return errno == EAGAIN || errno == EACCES ? PlatformLock::kHeld : PlatformLock::kFailed;
}

void* platform_library_open(const std::string& name, std::string* why) {
  void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib && why) {
    const char* err = dlerror();
    *why = err ? err : "the library cannot be loaded";
  }
  return lib;
}

void* platform_library_symbol(void* library, const char* symbol) { return dlsym(library, symbol); }

FILE* platform_new_file_beside(const std::string& path, std::string* temp, std::string* why) {
  std::string name = path + ".XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return nullptr;
  }
  FILE* f = fdopen(fd, "w");
  if (!f) {
    if (why) *why = std::strerror(errno);
    // A failed fdopen leaves the descriptor open and the file on disk, so both are removed here.
    close(fd);
    unlink(name.c_str());
    return nullptr;
  }
  *temp = name;
  return f;
}

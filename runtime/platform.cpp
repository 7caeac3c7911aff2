#include "runtime/platform.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

bool platform_reserve_fixed(uintptr_t addr, uint64_t size) {
  void* p = mmap(reinterpret_cast<void*>(addr), size, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return false;
  if (reinterpret_cast<uintptr_t>(p) != addr) {  // an old kernel took it as a hint only
    munmap(p, size);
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
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

uint64_t platform_now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void platform_sleep_until_ns(uint64_t deadline_ns) {
  constexpr uint64_t kSpinNs = 200'000;  // timer sleeps overshoot; finish the last bit spinning
  uint64_t now = platform_now_ns();
  if (deadline_ns > now + kSpinNs) {
    uint64_t wake = deadline_ns - kSpinNs;
    timespec ts{time_t(wake / 1000000000ull), long(wake % 1000000000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
  while (platform_now_ns() < deadline_ns) {
  }
}

void platform_fatal_message(const std::string& text) {
  std::fprintf(stderr, "Dunmarrow: %s\n", text.c_str());
  std::fflush(stderr);
}

// The stop signals are POSIX by nature: the handler and the set-up below use sigaction and a
// semaphore that a handler may post (sem_post is async-signal-safe), which the platform layer
// would only pass through.
#include "runtime/stop_signals.h"

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "runtime/clock.h"
#include "runtime/frames.h"
#include "runtime/log.h"
#include "runtime/watchdog.h"

namespace {
// The run ends once.
std::atomic<bool> g_ending{false};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals' requests, as the handler takes them: how many came and the first two.
// Lock-free atomics, which a signal handler may touch.
std::atomic<int> g_stop_count{0};
std::atomic<int> g_stop_signals[2] = {0, 0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop requests are counted from signals");
sem_t g_stop_sem;  // posted by the signal handler for each request

void on_stop_signal(int sig) {
  const int n = g_stop_count.fetch_add(1);
  if (n < 2) g_stop_signals[n].store(sig);
  frames_request_stop();
  sem_post(&g_stop_sem);  // async-signal-safe: the stop watcher does the rest
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a stop request";
  }
}

const char* stop_signal_name() { return signal_name(g_stop_signals[0].load()); }

// Waits for the next stop request, at most `ms` milliseconds (forever when negative).
void wait_stop_request(int ms) {
  if (ms < 0) {
    while (sem_wait(&g_stop_sem) != 0) {
    }
    return;
  }
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_nsec += long(ms) * 1000000L;
  until.tv_sec += until.tv_nsec / 1000000000L;
  until.tv_nsec %= 1000000000L;
  while (sem_clockwait(&g_stop_sem, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
  }
}

// A stop request is served at the next frame; a run that produces none (a hang, as the watchdog
// counts it) is ended here instead, as soon as the stall lasts the watchdog's period, and a
// second request ends the run at once.
void stop_watcher() {
  wait_stop_request(-1);
  for (;;) {
    if (g_stop_count.load() >= 2) {
      program_claim_end();
      const int first = g_stop_signals[0].load(), second = g_stop_signals[1].load();
      char why[64];
      if (first == second)
        std::snprintf(why, sizeof why, "%s received twice", signal_name(first));
      else
        std::snprintf(why, sizeof why, "%s, then %s received", signal_name(first),
                      signal_name(second));
      log_line("setup", "stopping after %llu frames: %s",
               static_cast<unsigned long long>(frames_produced()), why);
      program_exit(0);
    }
    if (std::optional<uint64_t> stall = watchdog_stall()) {
      program_claim_end();
      log_line("setup", "stopping after %llu frames: %s received, no frame for %.1f s",
               static_cast<unsigned long long>(frames_produced()), stop_signal_name(),
               double(*stall) / double(kTimeBaseHz));
      program_exit(0);
    }
    wait_stop_request(50);
  }
}
}  // namespace

void program_claim_end() {
  if (g_ending.exchange(true))
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void program_exit(int status) {
  log_flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void program_frame_stop(uint64_t frames, bool requested) {
  program_claim_end();
  if (requested)
    log_line("setup", "stopping after %llu frames: %s received",
             static_cast<unsigned long long>(frames), stop_signal_name());
  else
    log_line("setup", "stopping after %llu frames: frame limit reached",
             static_cast<unsigned long long>(frames));
  program_exit(0);
}

void program_catch_stop_signals() {
  static bool sem_ready = false;
  if (!sem_ready) {
    sem_ready = true;
    sem_init(&g_stop_sem, 0, 0);
  }
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kStopSignals) sigaddset(&sa.sa_mask, sig);
  // Restarted calls: a request is served at a frame, and the run's reads and writes go on.
  sa.sa_flags = SA_RESTART;
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : kStopSignals) {
    // A hangup that whoever started the program ignores (nohup) stays ignored.
    struct sigaction old {};
    if (sig == SIGHUP && sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(sig, &sa, nullptr);
    sigaddset(&stops, sig);
  }
  // A request held back by a mask the program was started with comes now.
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  // A write to a closed pipe or past the file-size limit fails (EPIPE, EFBIG) instead of ending
  // the process: the log then gives way to standard error and says why.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void program_install_stop_signals() {
  program_catch_stop_signals();
  static bool watching = false;
  if (!watching) {
    watching = true;
    std::thread(stop_watcher).detach();
  }
}

#include "runtime/watchdog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/frames.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/status.h"

namespace {
std::mutex g_wd_mtx;
std::string g_path;
uint64_t g_generation = 0;  // a check from an earlier start or a stopped watchdog does nothing
bool g_running = false;
uint64_t g_period = kHangTicks;
uint64_t g_started = 0;         // clock time of the start: the stall before the first frame
bool g_reported = false;        // this stall has been reported
uint64_t g_reported_frame = 0;  // the last frame's time when it was
EventId g_event = 0;
uint64_t g_check_at = 0;  // when the next check is due
// Of the stall since g_stopped_since (the last frame's time then): how long the process was
// stopped, as the checks found it.
uint64_t g_stopped = 0, g_stopped_since = 0;
std::atomic<uint64_t> g_reports{0};

// Writes the status dump to a new file in the report's folder and renames it over the report:
// whatever is at the report's name (a symlink, a hard link) is replaced, never written
// through, and a write cut short leaves the previous report. The reason when it fails.
std::optional<std::string> write_report_file(const std::string& path, const char* reason) {
  std::string temp, why;
  FILE* f = platform_new_file_beside(path, &temp, &why);
  if (!f) return why;
  errno = 0;
  status_dump_all(f, reason);
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (ok) return std::nullopt;
  std::remove(temp.c_str());
  return err ? std::strerror(err) : "write error";
}

void write_report(const std::string& path, uint64_t stalled) {
  double seconds = double(stalled) / double(kTimeBaseHz);
  char reason[96];
  std::snprintf(reason, sizeof reason, "no frame for %.1f s: status of every guest thread",
                seconds);
  if (std::optional<std::string> err = write_report_file(path, reason)) {
    log_line("status", "no frame for %.1f s: could not write the hang report %s (%s)", seconds,
             path.c_str(), err->c_str());
    log_tagged_lines(status_dump_text(reason));
  } else {
    log_line("status", "no frame for %.1f s: hang report written to %s", seconds, path.c_str());
  }
  log_flush();
}

void arm_locked(uint64_t generation, uint64_t at);

// How much of the stall since `last` the process was stopped. A check runs on time (its timer
// ends some microseconds late) unless the whole process did not run: stopped (Ctrl-Z, SIGSTOP)
// until a SIGCONT. A check later than kLateCheck finds the process was not running from its time
// on, when the game could make no frame, so that time does not count; a due check not yet run
// counts its lateness so far.
uint64_t stopped_locked(uint64_t now, uint64_t last) {
  uint64_t stopped = g_stopped_since == last ? g_stopped : 0;
  if (now > g_check_at && now - g_check_at > kLateCheck)
    stopped += now - std::max(g_check_at, std::min(last, now));
  return stopped;
}

// The stall since `last`, without the time the process was stopped.
uint64_t stall_locked(uint64_t now, uint64_t last) {
  if (now <= last) return 0;
  const uint64_t stopped = stopped_locked(now, last);
  return stopped >= now - last ? 0 : now - last - stopped;
}

void check(uint64_t generation) {
  std::string path;
  uint64_t stalled = 0;
  {
    std::lock_guard lk(g_wd_mtx);
    if (generation != g_generation) return;
    uint64_t now = clock_now();
    // A frame produced between the two reads may be newer than `now`.
    uint64_t last = std::max(last_frame_tick(), g_started);
    if (g_reported && last != g_reported_frame) g_reported = false;  // a frame came: re-arm
    g_stopped = stopped_locked(now, last);
    g_stopped_since = last;
    const uint64_t stall = stall_locked(now, last);
    if (!g_reported && stall >= g_period) {
      g_reported = true;
      g_reported_frame = last;
      path = g_path;
      stalled = stall;
    }
    arm_locked(generation, now + kHangCheckTicks);
  }
  if (!path.empty()) {
    write_report(path, stalled);
    g_reports.fetch_add(1);
  }
}

void arm_locked(uint64_t generation, uint64_t at) {
  g_check_at = at;
  g_event = clock_at(at, [generation] { check(generation); });
}
}  // namespace

void watchdog_start(const std::string& report_path, uint64_t hang_ticks) {
  std::lock_guard lk(g_wd_mtx);
  if (g_event) clock_cancel(g_event);
  ++g_generation;
  g_running = true;
  g_period = hang_ticks ? hang_ticks : kHangTicks;
  g_path = report_path;
  g_started = clock_now();
  g_reported = false;
  g_reported_frame = 0;
  g_stopped = 0;
  g_stopped_since = g_started;
  g_reports = 0;
  arm_locked(g_generation, g_started + kHangCheckTicks);
}

void watchdog_stop() {
  std::lock_guard lk(g_wd_mtx);
  if (g_event) clock_cancel(g_event);
  g_event = 0;
  ++g_generation;
  g_running = false;
}

uint64_t watchdog_reports() { return g_reports.load(); }

std::optional<uint64_t> watchdog_stall() {
  std::lock_guard lk(g_wd_mtx);
  if (!g_running) return std::nullopt;
  const uint64_t now = clock_now();
  const uint64_t last = std::max(last_frame_tick(), g_started);
  const uint64_t stall = stall_locked(now, last);
  if (stall < g_period) return std::nullopt;
  return stall;
}

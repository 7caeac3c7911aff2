#include "runtime/log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {
FILE* g_log = nullptr;   // nullptr: standard error
std::string g_log_path;  // of a file opened here (closed when it fails)
std::mutex g_log_mtx;

void use_file_locked(FILE* f, const std::string& path) {
  std::setvbuf(f, nullptr, _IOLBF, 1 << 14);
  g_log = f;
  g_log_path = path;
}

// After a write to the log: a file that could not take it (a full file system, an I/O error)
// gives way to standard error, which gets the reason and then the text that was lost.
void check_written_locked(FILE* f, const std::string& text) {
  if (f == stderr || !std::ferror(f)) return;
  const int err = errno;
  const std::string what = g_log_path.empty() ? std::string("the log stream") : g_log_path;
  if (!g_log_path.empty()) std::fclose(f);
  g_log = nullptr;
  g_log_path.clear();
  std::fprintf(stderr, "[log] cannot write %s (%s): the log goes on on standard error\n",
               what.c_str(), err ? std::strerror(err) : "write error");
  std::fputs(text.c_str(), stderr);
}
}  // namespace

bool log_open_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  std::lock_guard lk(g_log_mtx);
  use_file_locked(f, path);
  return true;
}

bool log_open_run_file(const std::string& path, const std::string& previous) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    if (std::rename(path.c_str(), previous.c_str()) != 0) return false;
  }
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::lock_guard lk(g_log_mtx);
  use_file_locked(f, path);
  return true;
}

void log_set_stream(FILE* f) {
  std::lock_guard lk(g_log_mtx);
  g_log = f;
  g_log_path.clear();
}

FILE* log_stream() { return g_log ? g_log : stderr; }

void log_text(const char* tag, const std::string& text) {
  std::lock_guard lk(g_log_mtx);
  FILE* f = log_stream();
  bool nl = !text.empty() && text.back() == '\n';
  std::string line = std::string("[") + tag + "] " + text + (nl ? "" : "\n");
  errno = 0;
  std::fputs(line.c_str(), f);
  check_written_locked(f, line);
}

void log_line(const char* tag, const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (size_t(n) < sizeof buf) return log_text(tag, std::string(buf, size_t(n)));
  std::string big(size_t(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(size_t(n));
  log_text(tag, big);
}

void log_flush() {
  std::lock_guard lk(g_log_mtx);
  FILE* f = log_stream();
  errno = 0;
  std::fflush(f);
  check_written_locked(f, "");
}

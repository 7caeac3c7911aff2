#include "runtime/log.h"

#include <sys/stat.h>

#include <cstdarg>
#include <mutex>

namespace {
FILE* g_log = nullptr;  // nullptr: standard error
std::mutex g_log_mtx;
}  // namespace

bool log_open_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  std::setvbuf(f, nullptr, _IOLBF, 1 << 14);
  std::lock_guard lk(g_log_mtx);
  g_log = f;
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
  std::setvbuf(f, nullptr, _IOLBF, 1 << 14);
  std::lock_guard lk(g_log_mtx);
  g_log = f;
  return true;
}

void log_set_stream(FILE* f) {
  std::lock_guard lk(g_log_mtx);
  g_log = f;
}

FILE* log_stream() { return g_log ? g_log : stderr; }

void log_text(const char* tag, const std::string& text) {
  std::lock_guard lk(g_log_mtx);
  FILE* f = log_stream();
  bool nl = !text.empty() && text.back() == '\n';
  std::fprintf(f, "[%s] %s%s", tag, text.c_str(), nl ? "" : "\n");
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
  std::fflush(log_stream());
}

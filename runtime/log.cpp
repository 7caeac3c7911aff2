#include "runtime/log.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "runtime/platform.h"

namespace {
namespace fs = std::filesystem;

// One stream's state for this run: what it took and the repetition it holds back.
struct Sink {
  uint64_t bytes = 0;  // written to it so far
  bool capped = false;
  std::deque<std::string> recent;  // the last lines written, oldest first (kLogRepeatGroup)
  size_t period = 0;               // a repetition of the last `period` of them is being counted
  uint64_t matched = 0;            // lines of it that came since
};

// nullptr: standard error. Read without the lock by log_stream, which the fatal signals' handler
// calls.
std::atomic<FILE*> g_log{nullptr};
std::string g_log_path;  // of a file opened here (closed when it fails)
Sink g_file_sink;        // of g_log when it is not standard error
Sink g_err_sink;         // of standard error: the log there and the messages for the user
std::mutex g_log_mtx;

bool is_stderr(FILE* f) { return !f || f == stderr; }
FILE* stream_locked() {
  FILE* f = g_log.load();
  return f ? f : stderr;
}
Sink& sink_of(FILE* f) { return is_stderr(f) ? g_err_sink : g_file_sink; }

void use_file_locked(FILE* f, const std::string& path) {
  std::setvbuf(f, nullptr, _IOLBF, 1 << 14);
  g_log = f;
  g_log_path = path;
  g_file_sink = Sink{};
}

void write_line_locked(FILE* f, const std::string& line);

// After a write to the log: a file that could not take it (a full file system, an I/O error)
// gives way to standard error, which gets the reason and then the text that was lost.
void check_written_locked(FILE* f, const std::string& text) {
  if (is_stderr(f) || !std::ferror(f)) return;
  const int err = errno;
  const std::string what = g_log_path.empty() ? std::string("the log stream") : g_log_path;
  if (!g_log_path.empty()) std::fclose(f);
  g_log = nullptr;
  g_log_path.clear();
  write_line_locked(stderr, "[log] cannot write " + log_escaped(what) + " (" +
                                (err ? std::strerror(err) : "write error") +
                                "): the log goes on on standard error\n");
  if (!text.empty()) write_line_locked(stderr, text);
}

// Puts `text` on the stream within the cap: the line that would pass it is replaced by the one
// that says the rest is dropped.
void put_locked(FILE* f, Sink& s, const std::string& text) {
  if (s.capped) return;
  if (s.bytes + text.size() > kLogCapBytes) {
    s.capped = true;
    const std::string last = "[log] this run's lines have reached " +
                             std::to_string(kLogCapBytes >> 20) +
                             " MiB: the rest of them are dropped\n";
    errno = 0;
    std::fputs(last.c_str(), f);
    std::fflush(f);
    s.bytes += last.size();
    check_written_locked(f, "");
    return;
  }
  errno = 0;
  std::fputs(text.c_str(), f);
  s.bytes += text.size();
  check_written_locked(f, text);
}

// Writes a line (once the repetition rules let it through) and remembers it.
void put_line_locked(FILE* f, Sink& s, const std::string& line) {
  put_locked(f, s, line);
  s.recent.push_back(line);
  if (s.recent.size() > kLogRepeatGroup) s.recent.pop_front();
}

// Ends a repetition: two or more rounds of its group are said in one line; a single round, and
// the start of an unfinished one, are written as they came.
void end_repeat_locked(FILE* f, Sink& s) {
  if (!s.period) return;
  const size_t period = s.period;
  const uint64_t rounds = s.matched / period;
  const size_t rest = size_t(s.matched % period);
  const auto group = s.recent.end() - std::ptrdiff_t(period);
  std::vector<std::string> again;
  if (rounds == 1) again.assign(group, s.recent.end());
  again.insert(again.end(), group, group + std::ptrdiff_t(rest));
  s.period = 0;
  s.matched = 0;
  if (rounds >= 2) {
    put_locked(f, s,
               "[log] the last " +
                   (period == 1 ? std::string("line") : std::to_string(period) + " lines") +
                   " came " + std::to_string(rounds) + " more times\n");
    // The count stands after its group: lines after it start anew.
    s.recent.clear();
  }
  for (const std::string& line : again) put_line_locked(f, s, line);
}

// A line (escaped, ending in a newline) under the repetition rules.
void write_line_locked(FILE* f, const std::string& line) {
  Sink& s = sink_of(f);
  if (s.capped) return;
  if (s.period) {
    if (line == s.recent[s.recent.size() - s.period + size_t(s.matched % s.period)]) {
      ++s.matched;
      return;
    }
    end_repeat_locked(f, s);
  }
  for (size_t p = 1; p <= s.recent.size(); ++p)
    if (s.recent[s.recent.size() - p] == line) {
      s.period = p;
      s.matched = 1;
      return;
    }
  put_line_locked(f, s, line);
}

// The line "PREFIX text": escaped, its inner lines indented, one newline at its end.
std::string entry(const std::string& prefix, std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::string body = log_escaped(text);
  std::string out = prefix;
  out.reserve(prefix.size() + body.size() + 8);
  for (size_t at = 0;;) {
    const size_t nl = body.find('\n', at);
    out.append(body, at, nl == std::string::npos ? std::string::npos : nl - at);
    if (nl == std::string::npos) break;
    out += '\n';
    at = nl + 1;
    if (at < body.size() && body[at] != '\n') out += "  ";
  }
  out += '\n';
  return out;
}

// The length of the well-formed UTF-8 character at p[0] (of at most `n` bytes), or 0.
size_t utf8_length(const unsigned char* p, size_t n) {
  const unsigned char b = p[0];
  size_t len;
  uint32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  const bool c1_control = cp >= 0x80 && cp <= 0x9F;
  if (overlong || surrogate || c1_control || cp > 0x10FFFF) return 0;
  return len;
}
}  // namespace

std::string log_escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\n' || b == '\t') {
      out += char(b);
      ++i;
      continue;
    }
    if (const size_t len = b >= 0x80 ? utf8_length(p + i, n - i) : 0) {
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
    ++i;
  }
  return out;
}

bool log_open_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  std::lock_guard lk(g_log_mtx);
  use_file_locked(f, path);
  return true;
}

bool log_open_run_file(const std::string& path, const std::string& previous) {
  std::error_code ec;
  const fs::file_status there = fs::symlink_status(path, ec);
  const bool keep = fs::is_regular_file(there) || fs::is_symlink(there);
  if (fs::exists(there) && !keep) return false;
  std::string temp;
  FILE* f = platform_new_file_beside(path, &temp, nullptr);
  if (!f) return false;
  if ((keep && std::rename(path.c_str(), previous.c_str()) != 0) ||
      std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fclose(f);
    std::remove(temp.c_str());
    return false;
  }
  std::lock_guard lk(g_log_mtx);
  use_file_locked(f, path);
  return true;
}

void log_set_stream(FILE* f) {
  std::lock_guard lk(g_log_mtx);
  g_log = is_stderr(f) ? nullptr : f;
  g_log_path.clear();
  sink_of(f) = Sink{};
}

FILE* log_stream() { return stream_locked(); }

void log_text(const char* tag, const std::string& text) {
  const std::string line = entry(std::string("[") + tag + "] ", text);
  std::lock_guard lk(g_log_mtx);
  write_line_locked(stream_locked(), line);
}

void log_tagged_lines(const std::string& lines) {
  std::vector<std::string> each;
  for (size_t at = 0; at < lines.size();) {
    const size_t nl = lines.find('\n', at);
    const size_t end = nl == std::string::npos ? lines.size() : nl + 1;
    each.push_back(entry("", std::string_view(lines).substr(at, end - at)));
    at = end;
  }
  std::lock_guard lk(g_log_mtx);
  for (const std::string& line : each) write_line_locked(stream_locked(), line);
}

void log_terminal(const std::string& message) {
  const std::string line = entry("dunmarrow: ", message);
  std::lock_guard lk(g_log_mtx);
  write_line_locked(stderr, line);
  std::fflush(stderr);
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
  if (FILE* f = g_log.load()) end_repeat_locked(f, g_file_sink);
  end_repeat_locked(stderr, g_err_sink);
  FILE* f = stream_locked();
  errno = 0;
  std::fflush(f);
  check_written_locked(f, "");
  std::fflush(stderr);
}

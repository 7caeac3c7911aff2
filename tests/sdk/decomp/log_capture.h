// Captures the log for the length of a scope.
#pragma once
#include <cstdio>
#include <string>

#include "runtime/log.h"

// The destructor detaches the log before it closes the file, so the log never holds a closed
// stream.
class LogCapture {
 public:
  LogCapture() : f_(std::tmpfile()) { log_set_stream(f_); }
  ~LogCapture() {
    log_set_stream(nullptr);
    std::fclose(f_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string text() {
    std::fflush(f_);
    // Reading from the start to end of file leaves the position there, so later log output is
    // appended.
    std::rewind(f_);
    std::string s;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0) s.append(buf, n);
    return s;
  }
  // Lines that start with "[tag]".
  int lines(const std::string& tag) {
    std::string s = text(), t = "[" + tag + "]";
    int n = 0;
    // Mid-line tags don't count: "[a] x [a]" gives 1.
    for (size_t at = 0; (at = s.find(t, at)) != std::string::npos; at += t.size())
      if (at == 0 || s[at - 1] == '\n') ++n;
    return n;
  }

 private:
  FILE* f_;
};

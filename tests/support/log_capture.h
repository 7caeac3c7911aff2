// Captures the log for the length of a scope: the text written to it, read after a flush.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/log.h"

class LogCapture {
 public:
  LogCapture() : f_(open_memstream(&buf_, &len_)) { log_set_stream(f_); }
  ~LogCapture() {
    log_set_stream(nullptr);
    std::fclose(f_);
    std::free(buf_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string text() {
    log_flush();
    std::fflush(f_);
    return std::string(buf_, len_);
  }
  // Lines that start with "[tag]".
  int lines(const std::string& tag) {
    std::string s = text(), t = "[" + tag + "]";
    int n = 0;
    for (size_t at = 0; (at = s.find(t, at)) != std::string::npos; at += t.size())
      if (at == 0 || s[at - 1] == '\n') ++n;
    return n;
  }

 private:
  char* buf_ = nullptr;
  size_t len_ = 0;
  FILE* f_;
};

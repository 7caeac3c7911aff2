/*
 * Sends the log to a temporary file while a LogCapture lives, and reads that file back from its
 * start on request.
 */
#include "tests/game/system/system_fixture.h"

#include "runtime/log.h"

LogCapture::LogCapture() : f_(std::tmpfile()) { log_set_stream(f_); }
LogCapture::~LogCapture() {
  log_set_stream(nullptr);
  std::fclose(f_);
}
std::string LogCapture::text() {
  std::fflush(f_);
  std::string s;
  std::rewind(f_);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0) s.append(buf, n);
  return s;
}

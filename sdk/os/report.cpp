// The OS's error output: OSReport's console text and OSPanic.
#include <cstdlib>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/status.h"
#include "sdk/crt/format.h"
#include "sdk/os/os.h"

namespace {
std::string guest_string(uint32_t a) {
  std::string s;
  if (!a) return "(null)";
  for (uint32_t i = 0; i < 4096; ++i) {
    uint8_t ch = R8(a + i);
    if (!ch) break;
    s.push_back(char(ch));
  }
  return s;
}

// Formats like the C runtime's printf; the variadic arguments start at register `first_gpr`.
std::string format_guest(Ctx* c, uint32_t fmt, int first_gpr) {
  VarArgs args = VarArgs::from_call(c, first_gpr - 3);
  return crt_format(c, fmt, args);
}
}  // namespace

std::string os_format_report(Ctx* c) { return format_guest(c, c->r[3], 4); }

// A text of several lines gives one tagged line each.
void hle_OSReport(Ctx* c) { crt_log_console_text("OSReport", os_format_report(c)); }
HLE_FN(800B975C, 4, os::OSReport, hle_OSReport);

void hle_OSPanic(Ctx* c) {
  std::string file = guest_string(c->r[3]);
  uint32_t line = c->r[4];
  std::string msg = format_guest(c, c->r[5], 6);
  log_line("OSPanic", "%s:%u: %s", file.c_str(), line, msg.c_str());
  log_tagged_lines(status_dump_text("OSPanic"));
  log_flush();
  std::_Exit(3);
}

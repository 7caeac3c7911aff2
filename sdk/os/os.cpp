// OS start-up, report and panic output, time, interrupt enable, and the power/reset calls.
#include <cstdio>
#include <cstdlib>

#include "runtime/clock.h"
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

[[noreturn]] void end_process(int status) {
  log_flush();
  std::_Exit(status);
}
}  // namespace

void hle_OSInit() {
  os_arena_init();
  os_threads_init();
}

std::string os_format_report(Ctx* c) { return format_guest(c, c->r[3], 4); }

// A text of several lines gives one tagged line each.
void hle_OSReport(Ctx* c) { crt_log_console_text("OSReport", os_format_report(c)); }

void hle_OSPanic(Ctx* c) {
  std::string file = guest_string(c->r[3]);
  uint32_t line = c->r[4];
  std::string msg = format_guest(c, c->r[5], 6);
  log_line("OSPanic", "%s:%u: %s", file.c_str(), line, msg.c_str());
  status_dump_all(log_stream(), "OSPanic");
  end_process(3);
}

void hle_os_shutdown_to_standby() {
  log_line("os", "power off to standby requested: ending the run");
  end_process(0);
}

void hle_os_reset_to_system(uint32_t code) {
  log_line("os", "return to the system menu requested (code %u): ending the run", code);
  end_process(0);
}

void hle_os_hot_restart() {
  log_line("os", "restart of the game requested: ending the run");
  end_process(0);
}

uint64_t hle_OSGetTime() { return clock_now(); }
uint32_t hle_OSGetTick() { return uint32_t(clock_now()); }

uint32_t hle_OSDisableInterrupts(Ctx* c) {
  uint32_t prev = (c->msr & kMsrEE) ? 1 : 0;
  c->msr &= ~kMsrEE;
  return prev;
}

uint32_t hle_OSEnableInterrupts(Ctx* c) {
  uint32_t prev = (c->msr & kMsrEE) ? 1 : 0;
  c->msr |= kMsrEE;
  irq_check(c);
  return prev;
}

uint32_t hle_OSRestoreInterrupts(Ctx* c, uint32_t level) {
  if (level) return hle_OSEnableInterrupts(c);
  return hle_OSDisableInterrupts(c);
}

// ---- Registered entries, in guest-address order --------------------------------------------------
HLE_FN(800B975C, 4, os::OSReport, hle_OSReport);
HLE_FN(800BE098, 4, os::os_shutdown_to_standby, hle_os_shutdown_to_standby);
HLE_FN(800BE25C, 4, os::os_reset_to_system, hle_os_reset_to_system);
HLE_FN(800BE2E8, 4, os::os_hot_restart, hle_os_hot_restart);

// OSTime is a signed 64-bit tick count: high word in r3, low word in r4.
HLE_FN(800C03EC, 4, os::OSSleepTicks, os_sleep_ticks);
HLE_FN(800C04A0, 4, os::OSGetTime, hle_OSGetTime);

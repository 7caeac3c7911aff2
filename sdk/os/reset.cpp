// Power and reset: each call logs what was asked and ends the run with status 0 (this host has
// no system menu to return to and no power to switch off).
#include <cstdlib>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/os/os.h"

namespace {
[[noreturn]] void end_run() {
  log_flush();
  std::_Exit(0);
}
}  // namespace

void hle_os_shutdown_to_standby() {
  log_line("os", "power off to standby requested: ending the run");
  end_run();
}
HLE_FN(800BE098, 4, os::os_shutdown_to_standby, hle_os_shutdown_to_standby);

void hle_os_reset_to_system(uint32_t code) {
  log_line("os", "return to the system menu requested (code %u): ending the run", code);
  end_run();
}
HLE_FN(800BE25C, 4, os::os_reset_to_system, hle_os_reset_to_system);

void hle_os_hot_restart() {
  log_line("os", "restart of the game requested: ending the run");
  end_run();
}
HLE_FN(800BE2E8, 4, os::os_hot_restart, hle_os_hot_restart);

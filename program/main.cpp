// dunmarrow: runs the translated game from an unpacked game folder. The runtime knows no
// address of the game; this entry hands it the game's entry (its main and small-data bases) and
// puts the boot script's checks in place.
#include "game/flow/main_module.h"
#include "program/boot_script.h"
#include "runtime/program.h"
#include "runtime/stop_signals.h"

namespace {
// Stop signals are caught from before the libraries' and the static objects' set-up, which
// take most of the run's first tens of milliseconds: a request then is served like any other.
void catch_stop_signals_early(int, char**, char**) { program_catch_stop_signals(); }
[[gnu::used,
  gnu::section(".preinit_array")]] void (*const g_catch_early)(int, char**,
                                                               char**) = catch_stop_signals_early;
}  // namespace

int main(int argc, char** argv) {
  boot_script_checks_install();
  return program_main(argc, argv, flow::kGameEntry);
}

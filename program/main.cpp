// dunmarrow: runs the translated game from an unpacked game folder. The runtime knows no
// address of the game; this entry hands it the game's main and puts the boot script's checks in
// place.
#include "game/flow/main_module.h"
#include "program/boot_script.h"
#include "runtime/program.h"

int main(int argc, char** argv) {
  boot_script_checks_install();
  return program_main(argc, argv, flow::main);
}

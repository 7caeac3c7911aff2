// dunmarrow: runs the translated game from an unpacked game folder.
#include "game/flow/main_module.h"
#include "runtime/entry.h"
#include "runtime/program.h"

int main(int argc, char** argv) {
  entry_set_main(flow::main);  // the entry stand-in calls the game's main
  return program_main(argc, argv);
}

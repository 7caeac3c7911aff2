#include "runtime/program.h"

#include <cstdio>
#include <cstring>

#include "runtime/runtime.h"

int program_main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: dunmarrow [GAME_FOLDER]\n");
    return 0;
  }
  runtime_init(ClockMode::Real);
  std::fprintf(stderr, "[setup] the game loader is not built yet\n");
  return 1;
}

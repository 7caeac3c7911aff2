// dunmarrow: runs the translated game from an unpacked game folder.
#include "runtime/program.h"

int main(int argc, char** argv) { return program_main(argc, argv); }

// The program: command line, game folder, log, main.dol, boot globals and entry.
#pragma once

int program_main(int argc, char** argv);

// A fixture of the source check: the program's entry includes the runtime and the game.
#pragma once
#include "game/flow/main_module.h"
#include "program/boot_script.h"
#include "runtime/program.h"
#include "sdk/os/os.h"  // refused

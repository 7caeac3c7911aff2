// A fixture of the source check: the folder writer does not include the tests or the program.
#pragma once
#include "formats/game/tables.h"
#include "program/boot_script.h"     // refused
#include "tests/support/temp_dir.h"  // refused

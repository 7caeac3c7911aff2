// A fixture of the source check: the game does not include the format writers, the tools or the
// tests.
#pragma once
#include "formats/game/tables.h"  // refused
#include "game/play/players.h"
#include "runtime/memory.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"  // refused
#include "tools/synthetic_game.h"      // refused

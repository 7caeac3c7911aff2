/*
 * Keeps one GameEntry for the process and, when the guest calls the installed address, loads the
 * stack and small-data registers and calls the game's main with zero arguments.
 */
#include "runtime/entry.h"

#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"

namespace {
GameEntry g_game;
const ResetHook kGameReset([] { g_game = GameEntry{}; });
}  // namespace

void entry_set_game(const GameEntry& game) { g_game = game; }
const GameEntry& entry_game() { return g_game; }

void entry_start(Ctx* c) {
  c->r[1] = boot::kStackTop;
  W32(boot::kStackTop, 0);  // the end of the back chain
  c->r[2] = g_game.sda2_base;
  c->r[13] = g_game.sda_base;
  call(c, g_game.main, 0u, 0u);  // argc, argv
}

void entry_install(uint32_t entry) { fn_override(entry, entry_start); }

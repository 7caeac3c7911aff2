#include "sdk/home_menu/home_menu.h"

#include "runtime/runtime.h"

namespace {
HomeMenuState g_home;
}

const HomeMenuState& home_menu_state() { return g_home; }
void home_menu_reset() { g_home = HomeMenuState{}; }

void hle_home_menu_stop() { ++g_home.stops; }

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_home_menu_reset{&home_menu_reset};

// Stand-in for the Home Button Menu library: the menu never opens on this host; the calls
// the game makes are counted so tests can see them.
#pragma once
#include <cstdint>

struct HomeMenuState {
  uint32_t stops = 0;  // home_menu_stop calls
};
const HomeMenuState& home_menu_state();
void home_menu_reset();

void hle_home_menu_stop();

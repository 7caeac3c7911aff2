// The console's reset and power buttons. Nothing on this host presses them; tests (and a
// future front end) press them with os_press_*_button, which delivers the game's callback
// through the interrupt queue as the console's button interrupt did.
#pragma once
#include <cstdint>

// Install a guest callback (0 for none); return the previous one.
uint32_t hle_OSSetResetCallback(uint32_t callback);
uint32_t hle_OSSetPowerCallback(uint32_t callback);
void os_press_reset_button();
void os_press_power_button();
void os_buttons_reset();

// Stand-ins for the console's audio interface, mixer and effects start-up. Nothing is played:
// they keep the state the game set so that later calls and tests can read it.
#pragma once
#include <cstdint>

struct AudioHwState {
  bool ai_ready = false, ax_ready = false, axfx_ready = false;
  uint32_t ai_dma_buffer = 0;  // the AIInit argument
  uint32_t setting_d = 0;      // last ax_store_setting_d value
};
const AudioHwState& audio_hw_state();
void audio_hw_reset();

void hle_AIInit(uint32_t stack_buffer);
void hle_AXInit();
void hle_axfx_startup_init();
void hle_ax_store_setting_d(uint32_t value);

/*
 * Each start-up call sets a ready flag or stores its argument in one shared record, g_audio;
 * audio_hw_state returns a reference to it, so a holder also sees later calls and resets.
 */
#include "sdk/audio_hw/audio_hw.h"

#include "runtime/runtime.h"

namespace {
AudioHwState g_audio;
}

const AudioHwState& audio_hw_state() { return g_audio; }
void audio_hw_reset() { g_audio = AudioHwState{}; }

void hle_AIInit(uint32_t stack_buffer) {
  g_audio.ai_ready = true;
  g_audio.ai_dma_buffer = stack_buffer;
}
void hle_AXInit() { g_audio.ax_ready = true; }
void hle_axfx_startup_init() { g_audio.axfx_ready = true; }
void hle_ax_store_setting_d(uint32_t value) { g_audio.setting_d = value; }

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_audio_hw_reset{&audio_hw_reset};

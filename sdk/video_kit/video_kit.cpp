#include "runtime/runtime.h"
#include "sdk/video_kit/video_kit.h"

namespace {
VideoKitMemory g_memory;
}

const VideoKitMemory& video_kit_memory() { return g_memory; }
void video_kit_reset() { g_memory = VideoKitMemory{}; }

void hle_video_kit_set_memory_callbacks(uint32_t alloc, uint32_t free) {
  g_memory.alloc = alloc;
  g_memory.free = free;
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_video_kit_reset{&video_kit_reset};

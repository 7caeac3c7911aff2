#include "sdk/video_kit/video_kit.h"

#include "runtime/log.h"
#include "runtime/runtime.h"

namespace {
VideoKitMemory g_memory;
std::vector<uint32_t> g_closed;
}  // namespace

const VideoKitMemory& video_kit_memory() { return g_memory; }
const std::vector<uint32_t>& video_kit_closed_handles() { return g_closed; }
void video_kit_reset() {
  g_memory = VideoKitMemory{};
  g_closed.clear();
}

void hle_video_kit_set_memory_callbacks(uint32_t alloc, uint32_t free) {
  g_memory.alloc = alloc;
  g_memory.free = free;
}

void hle_video_kit_close(uint32_t handle) {
  if (handle == 0) return;
  log_line("video_kit", "close %08X", handle);
  g_closed.push_back(handle);
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_video_kit_reset{&video_kit_reset};

// Stand-in for the video middleware kit's set-up: the kit allocates through two guest
// routines that the game hands it.
#pragma once
#include <cstdint>

struct VideoKitMemory {
  uint32_t alloc = 0, free = 0;  // guest addresses of the allocator routines
};
const VideoKitMemory& video_kit_memory();
void video_kit_reset();

void hle_video_kit_set_memory_callbacks(uint32_t alloc, uint32_t free);

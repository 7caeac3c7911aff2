// Stand-in for the video middleware kit: the kit allocates through two guest routines that the
// game hands it, and the movie bindings close the kit handles they opened. No movie is decoded
// on this host; the closes are recorded so that tests can see them.
#pragma once
#include <cstdint>
#include <vector>

struct VideoKitMemory {
  uint32_t alloc = 0, free = 0;  // guest addresses of the allocator routines
};
const VideoKitMemory& video_kit_memory();
// The handles closed since the last reset, in the order of the calls.
const std::vector<uint32_t>& video_kit_closed_handles();
void video_kit_reset();

void hle_video_kit_set_memory_callbacks(uint32_t alloc, uint32_t free);
// Closes a kit handle; 0 is ignored.
void hle_video_kit_close(uint32_t handle);

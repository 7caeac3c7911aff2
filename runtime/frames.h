// Finished frames: the video stand-in reports each frame the game hands over; the hang
// watchdog reads how long ago the last one was.
#pragma once
#include <cstdint>

void frame_produced();       // one finished frame, at the clock's current time
uint64_t frames_produced();  // how many so far
uint64_t last_frame_tick();  // clock time of the last one (0 before any)
void frames_reset();

// Finished frames: the video stand-in reports each frame the game hands over; the hang
// watchdog reads how long ago the last one was.
#pragma once
#include <cstdint>

void frame_produced();       // one finished frame, at the clock's current time
uint64_t frames_produced();  // how many so far
uint64_t last_frame_tick();  // clock time of the last one (0 before any)
void frames_reset();         // also clears the frame limit, the stop handler and a stop request

// Ending the run at a frame: once a handler is set, the frame that reaches `limit` (0: no limit)
// or the first frame after a stop request calls it, on the thread that hands that frame over,
// with the frame count and whether a request (rather than the limit) ended the run.
using FrameStopHandler = void (*)(uint64_t frames, bool requested);
void frames_set_stop(uint64_t limit, FrameStopHandler on_stop);
void frames_request_stop();  // async-signal-safe: only sets a flag
bool frames_stop_requested();

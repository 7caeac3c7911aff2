// How the run ends: once, whichever way comes first (the frame limit, a stop signal, a set-up
// failure, the game's main returning).
#pragma once
#include <cstdint>

// Takes SIGINT, SIGTERM and SIGHUP (unless SIGHUP is ignored, as under nohup) as stop requests
// from now on, unblocks them, and ignores SIGPIPE and SIGXFSZ so that such a failed write is
// seen by its caller. Touches only what a signal handler may: the program's executable calls it
// before any library's or static object's set-up, so that no early request ends the process.
void program_catch_stop_signals();
// As program_catch_stop_signals, and starts serving the requests, those that came before as
// well: the first asks for a stop at the next frame (frames_request_stop); while no frame has
// come for the watchdog's period the stop is made at once, and a second request makes it at
// once. Every stop logs one "stopping after N frames" line and ends with status 0.
void program_install_stop_signals();
// The frame stop handler (frames_set_stop): logs "stopping after N frames: " and why (the frame
// limit or the stop request), then ends the run with status 0.
void program_frame_stop(uint64_t frames, bool requested);

// Claims the run's end: the first caller goes on to end it; any later one (a frame and a stop
// signal at the same moment) waits here for the first one's exit.
void program_claim_end();
// Leaves the process with `status` after flushing the log, without running static destructors:
// the clock's and the watchdog's threads may still be using them.
[[noreturn]] void program_exit(int status);

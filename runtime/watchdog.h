// The hang watchdog: when no frame has been produced for 8 seconds of clock time it writes the
// status dump of every guest thread to a report file and logs that it did.
//
// It runs on clock events (a check every second), so it follows the real clock in the program
// and the virtual clock in tests. One report per stall: after a report it waits for a new
// frame before it can report again.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/clock.h"

inline constexpr uint64_t kHangTicks = 8 * kTimeBaseHz;
inline constexpr uint64_t kHangCheckTicks = kTimeBaseHz;

// Starts (or restarts) watching; the stall is measured from now until the first frame.
void watchdog_start(const std::string& report_path);
void watchdog_stop();
// Reports written since the last start.
uint64_t watchdog_reports();

// The hang watchdog: when no frame has been produced for its period (8 seconds unless the
// program asks for another) it writes the status dump of every guest thread to a report file and
// logs that it did. The report is written beside its name and renamed over it: a symlink there
// is replaced, not followed. When it cannot be written the log names the reason and gets the
// dump instead.
//
// It runs on clock events (a check every second), so it follows the real clock in the program
// and the virtual clock in tests. One report per stall: after a report it waits for a new
// frame before it can report again. Time the whole process was stopped (Ctrl-Z, then fg: the
// check came late by more than kLateCheck) is not counted in a stall.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/clock.h"

inline constexpr uint64_t kHangTicks = 8 * kTimeBaseHz;
inline constexpr uint64_t kHangCheckTicks = kTimeBaseHz;
// A check that runs later than this after its time finds the process was stopped meanwhile.
inline constexpr uint64_t kLateCheck = kTimeBaseHz / 4;
// The program's environment variable for the period, in whole seconds up to kMaxHangSeconds.
inline constexpr const char* kHangSecondsVar = "DUNMARROW_HANG_SECONDS";
inline constexpr uint64_t kMaxHangSeconds = 86400;

// Starts (or restarts) watching with a period of `hang_ticks` (more than 0); the stall is
// measured from now until the first frame.
void watchdog_start(const std::string& report_path, uint64_t hang_ticks = kHangTicks);
void watchdog_stop();
// Reports written since the last start.
uint64_t watchdog_reports();
// While the watchdog runs and no frame has come for at least its period (whether or not the
// report is written yet): how long the stall has lasted. Otherwise nullopt.
std::optional<uint64_t> watchdog_stall();

// The few operating-system services the runtime needs, behind one small layer.
#pragma once
#include <cstdint>
#include <string>

// Reserves `size` bytes of address space at exactly `addr` (no access); false if taken.
bool platform_reserve_fixed(uintptr_t addr, uint64_t size);
// Makes [addr, addr+size) of a reservation readable and writable; false on failure.
bool platform_commit(uintptr_t addr, uint64_t size);
// Returns committed pages to the system; they read as zero afterwards.
void platform_discard(uintptr_t addr, uint64_t size);
// The running executable's directory (from /proc/self/exe), without a trailing slash.
std::string platform_exe_dir();
// Monotonic nanoseconds.
uint64_t platform_now_ns();
// Sleeps until the monotonic deadline: a timer sleep to shortly before it, then a short spin.
void platform_sleep_until_ns(uint64_t deadline_ns);
// A fatal set-up error the user can act on: one clear message on standard error.
void platform_fatal_message(const std::string& text);

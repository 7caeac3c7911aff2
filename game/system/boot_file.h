// The boot-file line store: the lines of the boot text file, read by `main` one at a time.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 a line: stored in front of the others, so that it is the next line read.
GUEST_DECL(boot_file_push_line, 80046E70, void(uint32_t line));
// r3 a 128-character buffer: receives the first line, which leaves the store; an empty string
// when the store is empty.
GUEST_DECL(boot_file_next_line, 80046F30, void(uint32_t buffer));
// r3 name of the boot text file: its lines replace the store.
GUEST_DECL(boot_file_read, 80046FFC, void(uint32_t name));

// The store: 64 lines of 128 characters (NUL included) and the count of stored lines.
inline constexpr uint32_t kBootLines = 0x80221928u;
inline constexpr uint32_t kBootLineSize = 128;
inline constexpr uint32_t kBootLineMax = 64;
inline constexpr uint32_t kBootLineCount = 0x80223928u;
}  // namespace sys

// The boot-file line store: the lines of the boot text file, read by `main` one at a time.
#pragma once
#include <cstdint>

inline constexpr uint32_t kFnBootFilePushLine = 0x80046E70u;
inline constexpr uint32_t kFnBootFileNextLine = 0x80046F30u;
inline constexpr uint32_t kFnBootFileRead = 0x80046FFCu;

// 64 lines of 128 characters (NUL included) and the count of stored lines.
inline constexpr uint32_t kBootLines = 0x80221928u;
inline constexpr uint32_t kBootLineSize = 128;
inline constexpr uint32_t kBootLineMax = 64;
inline constexpr uint32_t kBootLineCount = 0x80223928u;

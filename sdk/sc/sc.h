// The system settings stand-in: fixed answers, as a console set to English on a 4:3 display.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sc {
// The console's language code (kLanguageEnglish here).
GUEST_DECL(SCGetLanguage, 800FB094, uint32_t());

inline constexpr uint8_t kLanguageEnglish = 1;  // the console's language code for English
inline constexpr uint8_t kAspect4x3 = 0;        // 1 would be 16:9
}  // namespace sc

uint32_t hle_SCGetLanguage();     // sc::kLanguageEnglish
uint32_t hle_SCGetAspectRatio();  // sc::kAspect4x3 (no known address)

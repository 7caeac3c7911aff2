// The system settings stand-in: fixed answers, as a console set to English on a 4:3 display.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sc {
// The console's language code (kScLanguageEnglish here).
GUEST_DECL(SCGetLanguage, 800FB094, uint32_t());
}  // namespace sc

inline constexpr uint8_t kScLanguageEnglish = 1;  // the console's language code for English
inline constexpr uint8_t kScAspect4x3 = 0;        // 1 would be 16:9

uint32_t hle_SCGetLanguage();     // kScLanguageEnglish
uint32_t hle_SCGetAspectRatio();  // kScAspect4x3

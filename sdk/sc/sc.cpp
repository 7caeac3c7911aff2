/*
 * Answers two settings queries with constants; only the language query is bound to a guest
 * address.
 */
#include "sdk/sc/sc.h"

#include "runtime/guest.h"

uint32_t hle_SCGetLanguage() { return sc::kLanguageEnglish; }
uint32_t hle_SCGetAspectRatio() { return sc::kAspect4x3; }

HLE_FN(800FB094, 4, sc::SCGetLanguage, hle_SCGetLanguage);

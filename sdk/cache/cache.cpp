#include "sdk/cache/cache.h"

#include "runtime/guest.h"

void hle_DCStoreRange(uint32_t, uint32_t) {}
void hle_DCInvalidateRange(uint32_t, uint32_t) {}
void hle_ICInvalidateRange(uint32_t, uint32_t) {}

HLE_FN(800B8B1C, 4, cache::DCFlushRange, hle_DCFlushRange);

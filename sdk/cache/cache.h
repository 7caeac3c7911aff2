// The processor cache calls. Guest memory is host memory with no cache in front of it, so each
// range operation has nothing to do; they exist so that callers reach a real entry.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

// Nothing to write back; inline, so a call in place costs only the registers it loads.
inline void hle_DCFlushRange(uint32_t, uint32_t) {}

namespace cache {
// Writes the data cache's lines over [addr, addr + len) back to memory (in place while the
// stand-in holds the slot).
GUEST_DECL_HLE(DCFlushRange, 800B8B1C, hle_DCFlushRange, void(uint32_t addr, uint32_t len));
}  // namespace cache

void hle_DCStoreRange(uint32_t addr, uint32_t len);
void hle_DCInvalidateRange(uint32_t addr, uint32_t len);
void hle_ICInvalidateRange(uint32_t addr, uint32_t len);

// Byte-block helpers: a copy through the flushing copy and a zero fill.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 destination, r4 source, r5 byte count: copies through memcpy_flush.
// (Also known as memcpy_flush_forward.)
GUEST_DECL(resource_set_step, 800A9EA0, void(uint32_t dst, uint32_t src, uint32_t count));
// r3 address, r4 byte count: clears the bytes.
GUEST_DECL(zero_fill, 800A9EC0, void(uint32_t dst, uint32_t count));
}  // namespace sys

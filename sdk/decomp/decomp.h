// The SDK's streaming decompressor, as the font loader calls it. No body yet: a call is a
// dispatch miss until one is registered.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace decomp {
// r3 the 540-byte decompression context, r4 the output address: prepares expansion there.
GUEST_DECL(decomp_stream_init, 800FC160, void(uint32_t context, uint32_t output));
// r3 context, r4 compressed input, r5 its length: expands it and appends the output (callers
// do not look at the result).
GUEST_DECL(decomp_stream_read, 800FC19C,
           int32_t(uint32_t context, uint32_t input, uint32_t length));
// r3 a 4-byte stream header: the expanded length (the header as a little-endian word >> 8).
GUEST_DECL(decomp_get_uncompressed_size, 800FC43C, uint32_t(uint32_t header));
}  // namespace decomp

// The SDK's character-code converters to UTF-16, as the font code calls them. No body yet:
// a call is a dispatch miss until one is registered.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace char_code {
// r3 the u16 output, r4 the address of the output capacity in 16-bit units, r5 the input bytes,
// r6 the address of the input length in bytes; 0 when the bytes were converted.
// Shift-JIS (one or two bytes):
GUEST_DECL(char_code_convert_a, 800FC6B8,
           int32_t(uint32_t out, uint32_t out_capacity, uint32_t in, uint32_t in_length));
// A single-byte code page:
GUEST_DECL(char_code_convert_b, 800FCC14,
           int32_t(uint32_t out, uint32_t out_capacity, uint32_t in, uint32_t in_length));
}  // namespace char_code

// The SDK's character-code converters to UTF-16, as the font code calls them: Shift-JIS (the
// Windows code page 932 form, whose bytes 0x00-0x7F are ASCII) and the single-byte code page of
// the European languages (Windows-1252). Both convert through the C library's iconv.
//
// Each takes r3 the u16 output (big-endian units), r4 the address of a word holding the output
// capacity in 16-bit units, r5 the input bytes and r6 the address of a word holding the input
// length in bytes. Exactly that many input bytes may be read, never more. Whole characters are
// converted until the input is used up, the output is full or a sequence cannot be converted;
// on return the capacity word holds the units written and the length word the bytes consumed.
// Result: 0 when the whole input was converted, kCharCodeBadInput for an invalid or incomplete
// sequence (the conversion stops before it), kCharCodeOutputFull when the output filled first,
// kCharCodeNoConverter when the C library lacks the code page (logged once, "[char_code]").
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace char_code {
// Shift-JIS (one or two bytes a character).
GUEST_DECL(char_code_convert_a, 800FC6B8,
           int32_t(uint32_t out, uint32_t out_capacity, uint32_t in, uint32_t in_length));
// The single-byte code page (one byte a character).
GUEST_DECL(char_code_convert_b, 800FCC14,
           int32_t(uint32_t out, uint32_t out_capacity, uint32_t in, uint32_t in_length));

inline constexpr int32_t kCharCodeBadInput = -1, kCharCodeOutputFull = -2,
                         kCharCodeNoConverter = -3;
}  // namespace char_code

int32_t hle_char_code_convert_a(uint32_t out, uint32_t out_capacity, uint32_t in,
                                uint32_t in_length);
int32_t hle_char_code_convert_b(uint32_t out, uint32_t out_capacity, uint32_t in,
                                uint32_t in_length);

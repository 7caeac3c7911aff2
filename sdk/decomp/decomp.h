// The SDK's streaming decompressor: a compressed stream fed in pieces of any size is expanded
// into guest memory at an output address.
//
// A stream starts with a 4-byte little-endian header word: its low byte names the method, its
// upper 24 bits the expanded size. Methods: 0x10 LZ (8 flag bits per group, MSB first; a set
// bit is a copy of 3-18 bytes from 1-4096 bytes back, a clear one a literal byte), 0x30 run
// length (a flag byte: bit 7 set, a run of (low 7 bits + 3) copies of the next byte; clear,
// (low 7 bits + 1) literal bytes), 0x24 and 0x28 Huffman (4- or 8-bit symbols: a tree of
// (size byte + 1) x 2 bytes, then 32-bit little-endian words read from bit 31 down; two 4-bit
// symbols make one byte, the first in the low nibble).
//
// The expander never writes outside [output, output + expanded size) and never reads output
// before the output address: a copy reaching back before it, a stream that would write past
// its expanded size, a damaged Huffman tree, an unknown method or an expanded size of 0 (an
// extended header, not supported) is logged once ("[decomp]") and stops the stream's writing.
// Input after the last expanded byte (padding) is ignored.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace decomp {
// r3 the 540-byte decompression context, r4 the output address: prepares expansion there.
GUEST_DECL(decomp_stream_init, 800FC160, void(uint32_t context, uint32_t output));
// r3 context, r4 compressed input, r5 its length: expands it and appends the output. Returns
// the bytes of output still expected (0 once the stream is complete; before the header is
// complete, 1), or a negative value once the stream has stopped on an error: kStreamBadHeader
// (unknown method, expanded size 0) or kStreamBadData (damaged data, output overflow).
GUEST_DECL(decomp_stream_read, 800FC19C,
           int32_t(uint32_t context, uint32_t input, uint32_t length));
// r3 a 4-byte stream header: the expanded length (the header as a little-endian word >> 8).
GUEST_DECL(decomp_get_uncompressed_size, 800FC43C, uint32_t(uint32_t header));

// The context's size; its contents are the expander's own.
inline constexpr uint32_t kContextSize = 540;
inline constexpr int32_t kStreamBadHeader = -1, kStreamBadData = -2;
// Methods (the header's low byte).
inline constexpr uint8_t kMethodLz = 0x10, kMethodHuffman4 = 0x24, kMethodHuffman8 = 0x28,
                         kMethodRunLength = 0x30;
}  // namespace decomp

void hle_decomp_stream_init(uint32_t context, uint32_t output);
int32_t hle_decomp_stream_read(uint32_t context, uint32_t input, uint32_t length);
uint32_t hle_decomp_get_uncompressed_size(uint32_t header);

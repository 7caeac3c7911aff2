// The streaming decompressor. The whole state of a stream lives in its guest context, so a
// stream can be fed in pieces of any size, one byte at a time included:
//   +0 output start  +4 next output byte  +8 output end (while the header is read: the
//   expanded size gathered so far)  +12 phase  +13 method  +14 header bytes read
//   +15 method sub-state (after a stop: the error)  +16 method word  +20 u16 Huffman tree bytes
//   loaded  +22 u16 Huffman node  +24 Huffman word bytes  +25 pending 4-bit symbol (0x10 | v)
//   +28 the Huffman tree table (up to 512 bytes).
#include "sdk/decomp/decomp.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
namespace sc {
constexpr uint32_t kOutStart = 0, kOutCur = 4, kOutEnd = 8, kPhase = 12, kMethod = 13,
                   kHeaderBytes = 14, kSub = 15, kWord = 16, kTreeLoaded = 20, kNode = 22,
                   kWordBytes = 24, kNibble = 25, kTree = 28, kTreeMax = 512;
static_assert(kTree + kTreeMax == decomp::kContextSize);
}  // namespace sc

enum : uint8_t { kPhaseHeader, kPhaseBody, kPhaseDone, kPhaseStopped };
enum : uint8_t { kStopHeader = 1, kStopData = 2 };
constexpr uint8_t kNibblePending = 0x10;

struct Stream {
  uint32_t ctx;
  uint32_t start, cur, end;
  uint8_t phase, method, header_bytes, sub;
  uint32_t word;
  uint16_t tree_loaded, node;
  uint8_t word_bytes, nibble;

  explicit Stream(uint32_t context)
      : ctx(context),
        start(R32(ctx + sc::kOutStart)),
        cur(R32(ctx + sc::kOutCur)),
        end(R32(ctx + sc::kOutEnd)),
        phase(R8(ctx + sc::kPhase)),
        method(R8(ctx + sc::kMethod)),
        header_bytes(R8(ctx + sc::kHeaderBytes)),
        sub(R8(ctx + sc::kSub)),
        word(R32(ctx + sc::kWord)),
        tree_loaded(R16(ctx + sc::kTreeLoaded)),
        node(R16(ctx + sc::kNode)),
        word_bytes(R8(ctx + sc::kWordBytes)),
        nibble(R8(ctx + sc::kNibble)) {}

  void store() const {
    W32(ctx + sc::kOutStart, start);
    W32(ctx + sc::kOutCur, cur);
    W32(ctx + sc::kOutEnd, end);
    W8(ctx + sc::kPhase, phase);
    W8(ctx + sc::kMethod, method);
    W8(ctx + sc::kHeaderBytes, header_bytes);
    W8(ctx + sc::kSub, sub);
    W32(ctx + sc::kWord, word);
    W16(ctx + sc::kTreeLoaded, tree_loaded);
    W16(ctx + sc::kNode, node);
    W8(ctx + sc::kWordBytes, word_bytes);
    W8(ctx + sc::kNibble, nibble);
  }

  // Stops the stream's writing for good; the one log line of the stream.
  void stop(uint8_t why, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    char text[160];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    log_line("decomp", "stream into %08X (method %02X): %s; expansion stopped", start, method,
             text);
    phase = kPhaseStopped;
    sub = why;
  }

  // One output byte; the caller has checked that there is room.
  void put(uint8_t b) {
    W8(cur++, b);
    if (cur == end) phase = kPhaseDone;
  }
  uint32_t room() const { return end - cur; }
};

bool known_method(uint8_t m) {
  return m == decomp::kMethodLz || m == decomp::kMethodRunLength || m == decomp::kMethodHuffman4 ||
         m == decomp::kMethodHuffman8;
}

void begin_body(Stream& s) {
  uint32_t size = s.end;
  if (!known_method(s.method)) return s.stop(kStopHeader, "unknown method");
  if (size == 0) return s.stop(kStopHeader, "expanded size 0 (extended header) not supported");
  if (s.start + size < s.start) return s.stop(kStopHeader, "output wraps the address space");
  s.end = s.start + size;
  s.phase = kPhaseBody;
  s.sub = 0;
  s.word = 0;
  s.tree_loaded = 0;
  s.node = 0;
  s.word_bytes = 0;
  s.nibble = 0;
}

// LZ: word = pending first token byte << 16 | flags << 8 | flag bits left; sub = 1 while a
// copy token's first byte is pending.
uint32_t lz(Stream& s, uint32_t in, uint32_t i, uint32_t len) {
  uint32_t first = (s.word >> 16) & 0xFF, flags = (s.word >> 8) & 0xFF, bits = s.word & 0xFF;
  while (i < len && s.phase == kPhaseBody) {
    if (bits == 0) {
      flags = R8(in + i++);
      bits = 8;
      continue;
    }
    if (!(flags & 0x80)) {
      s.put(R8(in + i++));
    } else if (!s.sub) {
      first = R8(in + i++);
      s.sub = 1;
      continue;
    } else {
      uint32_t second = R8(in + i++);
      s.sub = 0;
      uint32_t n = (first >> 4) + 3, disp = (((first & 0x0F) << 8) | second) + 1;
      if (s.cur - s.start < disp) {
        s.stop(kStopData, "a copy reaches %u bytes back, before the output", disp);
        break;
      }
      bool overflow = n > s.room();
      if (overflow) n = s.room();
      for (uint32_t k = 0; k < n; ++k) s.put(R8(s.cur - disp));
      if (overflow) {
        s.stop(kStopData, "a copy runs past the expanded size");
        break;
      }
    }
    flags = (flags << 1) & 0xFF;
    --bits;
  }
  s.word = first << 16 | flags << 8 | bits;
  return i;
}

// Run length: sub 0 a flag byte is due, 1 literal bytes follow, 2 the run's byte follows;
// word = the bytes the current run still has.
uint32_t run_length(Stream& s, uint32_t in, uint32_t i, uint32_t len) {
  while (i < len && s.phase == kPhaseBody) {
    uint8_t b = R8(in + i++);
    if (s.sub == 0) {
      s.word = (b & 0x80) ? (b & 0x7Fu) + 3 : (b & 0x7Fu) + 1;
      s.sub = (b & 0x80) ? 2 : 1;
      continue;
    }
    uint32_t n = s.sub == 1 ? 1 : s.word;
    bool overflow = n > s.room();
    if (overflow) n = s.room();
    for (uint32_t k = 0; k < n; ++k) s.put(b);
    s.word -= n;
    if (overflow || (s.word && s.phase == kPhaseDone)) {
      s.stop(kStopData, "a run goes past the expanded size");
      break;
    }
    if (s.word == 0) s.sub = 0;
  }
  return i;
}

// Huffman: sub 0 while the tree loads, then 32-bit little-endian words of code bits.
uint32_t huffman(Stream& s, uint32_t in, uint32_t i, uint32_t len) {
  const uint32_t tree = s.ctx + sc::kTree;
  const bool four = s.method == decomp::kMethodHuffman4;
  while (i < len && s.phase == kPhaseBody) {
    uint8_t b = R8(in + i++);
    if (s.sub == 0) {
      W8(tree + s.tree_loaded++, b);
      if (s.tree_loaded == (R8(tree) + 1u) * 2) {
        s.sub = 1;
        s.node = 1;  // the root follows the size byte
      }
      continue;
    }
    s.word |= uint32_t(b) << (8 * s.word_bytes);
    if (++s.word_bytes < 4) continue;
    const uint32_t total = (R8(tree) + 1u) * 2;
    for (int bit = 31; bit >= 0 && s.phase == kPhaseBody; --bit) {
      uint32_t right = (s.word >> bit) & 1, n = R8(tree + s.node);
      uint32_t child = (s.node & ~1u) + (n & 0x3F) * 2 + 2 + right;
      if (child >= total) {
        s.stop(kStopData, "a tree node points past the %u-byte tree", total);
        break;
      }
      if (!(n & (right ? 0x40 : 0x80))) {
        s.node = uint16_t(child);
        continue;
      }
      uint8_t sym = R8(tree + child);
      s.node = 1;
      if (!four) {
        s.put(sym);
      } else if (s.nibble & kNibblePending) {
        s.put(uint8_t((sym & 0x0F) << 4 | (s.nibble & 0x0F)));
        s.nibble = 0;
      } else {
        s.nibble = uint8_t(kNibblePending | (sym & 0x0F));
      }
    }
    s.word = 0;
    s.word_bytes = 0;
  }
  return i;
}
}  // namespace

void hle_decomp_stream_init(uint32_t context, uint32_t output) {
  mem_fill(context, 0, sc::kTree);
  W32(context + sc::kOutStart, output);
  W32(context + sc::kOutCur, output);
  W8(context + sc::kPhase, kPhaseHeader);
}

int32_t hle_decomp_stream_read(uint32_t context, uint32_t input, uint32_t length) {
  Stream s(context);
  uint32_t i = 0;
  while (i < length && (s.phase == kPhaseHeader || s.phase == kPhaseBody)) {
    if (s.phase == kPhaseHeader) {
      uint8_t b = R8(input + i++);
      if (s.header_bytes == 0)
        s.method = b;
      else
        s.end |= uint32_t(b) << (8 * (s.header_bytes - 1));
      if (++s.header_bytes == 4) begin_body(s);
      continue;
    }
    if (s.method == decomp::kMethodLz)
      i = lz(s, input, i, length);
    else if (s.method == decomp::kMethodRunLength)
      i = run_length(s, input, i, length);
    else
      i = huffman(s, input, i, length);
  }
  s.store();
  switch (s.phase) {
    case kPhaseHeader:
      return 1;
    case kPhaseBody:
      return int32_t(s.room());
    case kPhaseDone:
      return 0;
    default:
      return s.sub == kStopHeader ? decomp::kStreamBadHeader : decomp::kStreamBadData;
  }
}

uint32_t hle_decomp_get_uncompressed_size(uint32_t header) {
  return R8(header + 1) | uint32_t(R8(header + 2)) << 8 | uint32_t(R8(header + 3)) << 16;
}

HLE_FN(800FC160, 4, decomp::decomp_stream_init, hle_decomp_stream_init);
HLE_FN(800FC19C, 4, decomp::decomp_stream_read, hle_decomp_stream_read);
HLE_FN(800FC43C, 4, decomp::decomp_get_uncompressed_size, hle_decomp_get_uncompressed_size);

#include "sdk/decomp/decomp.h"

#include <random>
#include <string>
#include <vector>

#include "formats/sdk/decomp/streams.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
using streams::Bytes;

constexpr uint32_t kCtx = 0x80500000u, kIn = 0x80510000u, kOut = 0x80600000u;
constexpr uint32_t kGuard = 64;  // canary bytes on each side of the output
constexpr uint8_t kCanary = 0xA5;

class DecompTest : public GuestTest {
 protected:
  // Expands `stream` into kOut, fed in pieces of `piece` bytes (0: whole), with canaries around
  // the `room` bytes the output may take. Returns the result of the last read.
  int32_t expand(const Bytes& stream, size_t piece, uint32_t room) {
    put_bytes(kIn, stream);
    mem_fill(kOut - kGuard, kCanary, room + 2 * kGuard);
    decomp::decomp_stream_init(&c, kCtx, kOut);
    int32_t r = 1;
    if (piece == 0) piece = stream.size() ? stream.size() : 1;
    for (size_t at = 0; at < stream.size(); at += piece)
      r = decomp::decomp_stream_read(&c, kCtx, kIn + uint32_t(at),
                                     uint32_t(std::min(piece, stream.size() - at)));
    return r;
  }
  void expect_guards_intact(uint32_t room) {
    EXPECT_EQ(get_bytes(kOut - kGuard, kGuard), Bytes(kGuard, kCanary)) << "wrote before";
    EXPECT_EQ(get_bytes(kOut + room, kGuard), Bytes(kGuard, kCanary)) << "wrote after";
  }
};

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes sample(int kind, size_t n) {
  std::mt19937 rng(uint32_t(kind * 7919 + n));
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0:  // text with repeats
        v[i] = uint8_t("the quick brown fox jumps over the lazy dog "[i % 44]);
        break;
      case 1:  // runs
        v[i] = uint8_t(((i / 37) % 9) * 13);
        break;
      case 2:  // a small random alphabet
        v[i] = uint8_t(rng() % 12 + 'a');
        break;
      default:  // random nibbles, the long-range repeats of a glyph sheet
        v[i] = uint8_t((i % 700 < 350) ? (rng() % 16) * 17 : v[i % 350]);
        break;
    }
  }
  return v;
}

TEST_F(DecompTest, HandMadeStreamsOfEachMethodExpand) {
  struct Case {
    const char* what;
    Bytes stream, want;
  } cases[] = {
      // Three literals, then a copy of 6 bytes from 3 back (overlapping its own output).
      {"lz", {0x10, 9, 0, 0, 0x10, 'a', 'b', 'c', 0x30, 0x02}, text_bytes("abcabcabc")},
      // A run of five 'A', then three literals.
      {"run length", {0x30, 8, 0, 0, 0x82, 'A', 0x02, 'B', 'C', 'D'}, text_bytes("AAAAABCD")},
      // Tree {size, root: both children leaves, 'a', 'b'}; bits 0 1 1 0 from bit 31 down.
      {"huffman 8",
       {0x28, 4, 0, 0, 0x01, 0xC0, 'a', 'b', 0x00, 0x00, 0x00, 0x60},
       text_bytes("abba")},
      // The same tree over nibbles 1 and 2: the first symbol of a byte is its low nibble.
      {"huffman 4", {0x24, 2, 0, 0, 0x01, 0xC0, 0x01, 0x02, 0x00, 0x00, 0x00, 0x60}, {0x21, 0x12}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    uint32_t room = uint32_t(k.want.size());
    EXPECT_EQ(expand(k.stream, 0, room), 0);
    EXPECT_EQ(get_bytes(kOut, room), k.want);
    expect_guards_intact(room);
  }
}

TEST_F(DecompTest, EncodedDataRoundTripsInPiecesOfAnySize) {
  struct Method {
    const char* name;
    Bytes (*encode)(const Bytes&);
  } methods[] = {
      {"lz", [](const Bytes& b) { return streams::lz(b); }},
      {"run length", [](const Bytes& b) { return streams::run_length(b); }},
      {"huffman 4", [](const Bytes& b) { return streams::huffman(b, 4); }},
      {"huffman 8", [](const Bytes& b) { return streams::huffman(b, 8); }},
  };
  const size_t sizes[] = {1, 2, 5, 300, 9000};
  const size_t pieces[] = {0, 1, 3, 4, 7, 64};
  for (const Method& m : methods)
    for (int kind = 0; kind < 4; ++kind)
      for (size_t n : sizes) {
        Bytes data = sample(kind, n), stream = m.encode(data);
        for (size_t piece : pieces) {
          SCOPED_TRACE(std::string(m.name) + " kind " + std::to_string(kind) + " size " +
                       std::to_string(n) + " piece " + std::to_string(piece));
          ASSERT_EQ(expand(stream, piece, uint32_t(n)), 0);
          ASSERT_EQ(get_bytes(kOut, n), data);
          expect_guards_intact(uint32_t(n));
        }
      }
}

TEST_F(DecompTest, ReadReportsTheOutputStillExpectedAndIgnoresPadding) {
  Bytes data = sample(0, 100), stream = streams::lz(data);
  put_bytes(kIn, stream);
  decomp::decomp_stream_init(&c, kCtx, kOut);
  EXPECT_EQ(decomp::decomp_stream_read(&c, kCtx, kIn, 2), 1) << "header incomplete";
  EXPECT_EQ(decomp::decomp_stream_read(&c, kCtx, kIn + 2, 2), 100) << "header only";
  EXPECT_EQ(decomp::decomp_stream_read(&c, kCtx, kIn + 4, 1), 100) << "a flag byte";
  int32_t left = decomp::decomp_stream_read(&c, kCtx, kIn + 5, 8);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 100);
  EXPECT_EQ(decomp::decomp_stream_read(&c, kCtx, kIn + 13, uint32_t(stream.size() - 13)), 0);
  // Bytes after the stream's last token (padding to a word) change nothing.
  mem_fill(kOut + 100, kCanary, 16);
  put_bytes(kIn, {0xFF, 0xFF, 0xFF, 0xFF});
  LogCapture log;
  EXPECT_EQ(decomp::decomp_stream_read(&c, kCtx, kIn, 4), 0);
  EXPECT_EQ(get_bytes(kOut, 100), data);
  EXPECT_EQ(get_bytes(kOut + 100, 16), Bytes(16, kCanary));
  EXPECT_EQ(log.lines("decomp"), 0);
}

TEST_F(DecompTest, DamagedStreamsAreLoggedOnceAndNeverWriteOutsideTheirOutput) {
  struct Case {
    const char* what;
    Bytes stream;
    uint32_t room;  // the header's size: the output the stream may write
    int32_t result;
    Bytes written;  // the output's first bytes after the stop
  } cases[] = {
      {"unknown method", {0x20, 4, 0, 0, 1, 2, 3, 4}, 4, decomp::kStreamBadHeader, {}},
      {"huffman with 6-bit symbols",
       {0x26, 4, 0, 0, 1, 0xC0, 1, 2},
       4,
       decomp::kStreamBadHeader,
       {}},
      {"extended header", {0x10, 0, 0, 0, 8, 0, 0, 0, 0, 'a'}, 0, decomp::kStreamBadHeader, {}},
      {"lz copy before the output",
       {0x10, 8, 0, 0, 0x40, 'a', 0x10, 0x01},
       8,
       decomp::kStreamBadData,
       text_bytes("a")},
      {"lz copy past the end",
       {0x10, 4, 0, 0, 0x40, 'a', 0xF0, 0x00},
       4,
       decomp::kStreamBadData,
       text_bytes("aaaa")},
      {"lz literals then a long copy",
       {0x10, 5, 0, 0, 0x20, 'x', 'y', 0x50, 0x01},
       5,
       decomp::kStreamBadData,
       text_bytes("xyxyx")},
      {"run past the end",
       {0x30, 3, 0, 0, 0x85, 'z'},
       3,
       decomp::kStreamBadData,
       text_bytes("zzz")},
      {"literals past the end",
       {0x30, 2, 0, 0, 0x04, 'p', 'q', 'r', 's', 't'},
       2,
       decomp::kStreamBadData,
       text_bytes("pq")},
      {"huffman child past the tree",
       {0x28, 4, 0, 0, 0x01, 0x05, 'a', 'b', 0, 0, 0, 0},
       4,
       decomp::kStreamBadData,
       {}},
      {"huffman inner node past the tree",
       {0x28, 4, 0, 0, 0x01, 0x40, 0x3F, 'b', 0, 0, 0, 0},
       4,
       decomp::kStreamBadData,
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LogCapture log;
    EXPECT_EQ(expand(k.stream, 0, k.room), k.result);
    EXPECT_EQ(log.lines("decomp"), 1);
    expect_guards_intact(k.room);
    EXPECT_EQ(get_bytes(kOut, k.written.size()), k.written);
    // A stopped stream takes no more input, and says so without a second line.
    EXPECT_EQ(decomp::decomp_stream_read(&c, kCtx, kIn, uint32_t(k.stream.size())), k.result);
    EXPECT_EQ(log.lines("decomp"), 1);
    expect_guards_intact(k.room);
  }
}

TEST_F(DecompTest, InitStartsAFreshStreamOnTheSameContext) {
  LogCapture log;
  expand({0x20, 4, 0, 0}, 0, 4);  // a stopped stream
  Bytes stream = streams::run_length(text_bytes("aaaabbbb"));
  EXPECT_EQ(expand(stream, 0, 8), 0);
  EXPECT_EQ(get_bytes(kOut, 8), text_bytes("aaaabbbb"));
}

TEST_F(DecompTest, UncompressedSizeIsTheHeaderWordShiftedRightByEight) {
  struct Case {
    Bytes header;
    uint32_t size;
  } cases[] = {
      {{0x10, 0x00, 0x00, 0x00}, 0},
      {{0x10, 0x34, 0x12, 0x00}, 0x1234},
      {{0x28, 0xFF, 0xFF, 0xFF}, 0xFFFFFF},
      {{0xFF, 0x01, 0x00, 0x80}, 0x800001},
  };
  for (const Case& k : cases) {
    put_bytes(kIn, k.header);
    EXPECT_EQ(decomp::decomp_get_uncompressed_size(&c, kIn), k.size);
  }
}
}  // namespace

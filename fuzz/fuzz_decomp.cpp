// The streaming decompressor: a stream expanded whole and, on a second context, in pieces. The
// stream ends where guest memory ends (a read past it faults); canaries around both outputs
// and contexts catch a write outside the expanded size the header announced; both expansions
// must give the same bytes and the same result.
//
// The input's first byte seeds the piece sizes, the rest is the stream.
#include <random>
#include <vector>

#include "formats/sdk/decomp/streams.h"
#include "fuzz/fuzz_target.h"
#include "runtime/guest.h"
#include "sdk/decomp/decomp.h"

namespace {
constexpr uint32_t kMemEnd = kMem2Base + kMem2Size;
constexpr uint32_t kMaxOutput = 0x100000, kGuard = 0x1000;
constexpr uint32_t kOut1 = kMem2Base + 0x100000, kOut2 = kMem2Base + 0x300000;
constexpr uint32_t kCtx1 = 0x80500000u, kCtx2 = 0x80510000u;

std::vector<uint8_t> read(uint32_t a, uint32_t n) {
  std::vector<uint8_t> b(n);
  mem_read_block(a, b.data(), n);
  return b;
}
}  // namespace

DM_FUZZ_TARGET(decomp) {
  if (input.empty() || input.size() > kMaxOutput) return;
  Ctx c;
  fuzz_reset(&c);
  const std::vector<uint8_t> stream(input.begin() + 1, input.end());
  const uint32_t n = uint32_t(stream.size()), in = kMemEnd - n;
  mem_write_block(in, stream.data(), n);
  const uint32_t size = n >= 4 ? stream[1] | stream[2] << 8 | stream[3] << 16 : 0;
  if (size > kMaxOutput) return;
  const std::vector<Canary> guard = {
      {kOut1 - kGuard, kGuard}, {kOut1 + size, kGuard},
      {kOut2 - kGuard, kGuard}, {kOut2 + size, kGuard},
      {kCtx1 - kGuard, kGuard}, {kCtx1 + decomp::kContextSize, kGuard},
      {kCtx2 - kGuard, kGuard}, {kCtx2 + decomp::kContextSize, kGuard}};
  fill_canaries(guard);

  decomp::decomp_stream_init(&c, kCtx1, kOut1);
  const int32_t whole = n ? decomp::decomp_stream_read(&c, kCtx1, in, n) : 1;
  decomp::decomp_stream_init(&c, kCtx2, kOut2);
  std::mt19937 rng(input[0]);
  int32_t pieces = 1;
  for (uint32_t at = 0; at < n;) {
    const uint32_t piece = std::min<uint32_t>(n - at, rng() % 3 ? 1 + rng() % 16 : 1 + rng() % 512);
    pieces = decomp::decomp_stream_read(&c, kCtx2, in + at, piece);
    at += piece;
  }
  check_canaries(guard, "an expansion");
  FUZZ_CHECK(read(in, n) == stream, "the expansion wrote into its input");
  FUZZ_CHECK(whole == pieces, "pieces end with another result");
  FUZZ_CHECK(n < 4 || whole <= int32_t(size), "more output expected than announced");
  FUZZ_CHECK(read(kOut1, size) == read(kOut2, size), "pieces expand to other bytes");
}

DM_FUZZ_SEEDS(decomp) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 700; ++i) data.push_back(uint8_t("glyph sheets and widths "[i % 24]));
  for (int i = 0; i < 300; ++i) data.push_back(uint8_t(0x11 * ((i / 7) % 5)));
  FuzzSeeds seeds;
  uint8_t seed = 1;
  for (const std::vector<uint8_t>& s :
       {streams::lz(data), streams::run_length(data), streams::huffman(data, 8),
        streams::huffman(data, 4),
        std::vector<uint8_t>{0x10, 9, 0, 0, 0x10, 'a', 'b', 'c', 0x30, 0x02}}) {
    std::vector<uint8_t> v = {seed++};
    v.insert(v.end(), s.begin(), s.end());
    seeds.push_back(v);
  }
  return seeds;
}

// The recorder's bounded history: the call and draw rings at their caps, and the draws' words
// kept right while the word arena is compacted, grown and reused.
#include <vector>

#include "runtime/mmio.h"
#include "tests/sdk/gx/gx_fixture.h"

namespace {
// A draw of `n` words on vertex format 0: word i of draw `tag` is tag * 65536 + i, and every
// third word is one byte wide.
void draw(Ctx* c, uint32_t tag, uint32_t n) {
  gx::GXBegin(c, uint32_t(kGxPoints), 0u, n);
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 3 == 2)
      W8(kGatherPort, i & 0xFF);
    else
      W32(kGatherPort, tag * 65536 + i);
  }
}

GatherWrite word(uint32_t tag, uint32_t i) {
  return i % 3 == 2 ? GatherWrite{i & 0xFF, 1} : GatherWrite{tag * 65536 + i, 4};
}

// The draw's words and byte total are those draw() sent; the first mismatch is reported.
void expect_draw(const GxDraw& d, uint32_t tag, uint32_t n) {
  ASSERT_EQ(d.nverts, n & 0xFFFF);
  ASSERT_EQ(d.words.size(), n) << "draw " << tag;
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < n; ++i) {
    bytes += word(tag, i).width;
    ASSERT_EQ(d.words[i], word(tag, i)) << "draw " << tag << " word " << i;
  }
  EXPECT_EQ(d.bytes, bytes) << "draw " << tag;
}

TEST_F(GxTest, CallLogKeepsTheNewestCallsWhenFull) {
  const uint32_t extra = 10;
  for (uint32_t i = 0; i < kGxMaxCalls + extra; ++i) gx::GXSetCullMode(&c, i);
  const GxCalls& calls = gx_calls();
  ASSERT_EQ(calls.size(), kGxMaxCalls);
  EXPECT_EQ(calls.front().seq, extra);
  EXPECT_EQ(calls.back().seq, kGxMaxCalls + extra - 1);
  size_t n = 0;
  for (const GxCall& k : calls) {
    ASSERT_EQ(k.seq, extra + n) << "oldest first";
    ASSERT_EQ(k.args, (std::vector<uint32_t>{uint32_t(extra + n)}));
    ++n;
  }
  EXPECT_EQ(n, kGxMaxCalls);
  EXPECT_EQ(calls[kGxMaxCalls / 2].args[0], kGxMaxCalls / 2 + extra);
  EXPECT_EQ(std::string(calls[7].name), "GXSetCullMode");
  // A reset empties the log; numbering starts again.
  gx_reset();
  gx::GXSetCullMode(&c, 1u);
  ASSERT_EQ(gx_calls().size(), 1u);
  EXPECT_EQ(gx_calls()[0].seq, 0u);
}

TEST_F(GxTest, DrawHistoryKeepsTheNewestDrawsWithTheirWords) {
  const uint32_t extra = 5;
  for (uint32_t tag = 0; tag < kGxMaxDraws + extra; ++tag) draw(&c, tag, 1 + tag % 7);
  const GxDraws& draws = gx_draws();
  ASSERT_EQ(draws.size(), kGxMaxDraws);
  for (size_t i = 0; i < draws.size(); ++i) {
    uint32_t tag = uint32_t(i) + extra;
    expect_draw(draws[i], tag, 1 + tag % 7);
    ASSERT_STREQ(gx_calls()[draws[i].call_seq].name, "GXBegin");
    ASSERT_EQ(gx_calls()[draws[i].call_seq].args[2], 1 + tag % 7);
  }
}

TEST_F(GxTest, OpenDrawShowsEveryWordWrittenSoFar) {
  gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 3u);
  W32(kGatherPort, 1);
  ASSERT_EQ(gx_draws().back().words.size(), 1u);
  EXPECT_EQ(gx_draws().back().bytes, 4u);
  W8(kGatherPort, 2);
  W16(kGatherPort, 3);
  EXPECT_EQ(gx_draws().back().words, (std::vector<GatherWrite>{{1, 4}, {2, 1}, {3, 2}}));
  EXPECT_EQ(gx_draws().back().bytes, 7u);
  // A port reset in the middle of a draw: the words so far stay, later ones belong to no draw.
  mmio_reset();
  W32(kGatherPort, 4);
  gx::GXSetCullMode(&c, 0u);
  EXPECT_EQ(gx_draws().back().words, (std::vector<GatherWrite>{{1, 4}, {2, 1}, {3, 2}}));
  EXPECT_EQ(gx_draws().back().bytes, 7u);
  gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 1u);
  EXPECT_EQ(gx_stray_writes(), (std::vector<GatherWrite>{{4, 4}}));
}

TEST_F(GxTest, WordArenaGrowsForOneLargeDrawAndKeepsItsWords) {
  const uint32_t n = 300000;  // more than the arena starts with
  draw(&c, 1, 4);
  draw(&c, 2, n);
  draw(&c, 3, 4);
  ASSERT_EQ(gx_draws().size(), 3u);
  expect_draw(gx_draws()[0], 1, 4);
  expect_draw(gx_draws()[1], 2, n);
  expect_draw(gx_draws()[2], 3, 4);
  EXPECT_GE(gx_word_arena_capacity(), size_t(n) + 8);
}

// Frames of many draws with no reset in between: once the history has wrapped, the arena's
// capacity settles and stays (old words are dropped and their room reused), and the draws in
// the history keep their words. Then the same with a reset before every frame.
TEST_F(GxTest, WordArenaIsReusedFromFrameToFrame) {
  const uint32_t draws_per_frame = 512, words = 100;
  uint32_t tag = 0;
  size_t settled = 0;
  for (int frame = 0; frame < 40; ++frame) {
    for (uint32_t i = 0; i < draws_per_frame; ++i) draw(&c, tag++, words + i % 3);
    if (frame == 20) settled = gx_word_arena_capacity();
  }
  EXPECT_EQ(gx_word_arena_capacity(), settled);
  const GxDraws& h = gx_draws();
  ASSERT_EQ(h.size(), kGxMaxDraws);
  for (size_t i = 0; i < h.size(); i += 97) {
    uint32_t t = tag - kGxMaxDraws + uint32_t(i);
    expect_draw(h[i], t, words + t % draws_per_frame % 3);
  }
  expect_draw(h.back(), tag - 1, words + (tag - 1) % draws_per_frame % 3);

  for (int frame = 0; frame < 5; ++frame) {
    gx_reset();
    for (uint32_t i = 0; i < draws_per_frame; ++i) draw(&c, i, words);
    EXPECT_EQ(gx_word_arena_capacity(), settled) << "frame " << frame;
  }
  ASSERT_EQ(gx_draws().size(), draws_per_frame);
  expect_draw(gx_draws()[0], 0, words);
  expect_draw(gx_draws().back(), draws_per_frame - 1, words);
}
}  // namespace

// The recorder's bounded history: the call and draw rings at their caps, the draws' words kept
// right while the word arena is compacted, grown and reused, and the state each draw saw.
#include <functional>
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

namespace {
constexpr uint32_t kTexObjs = 0x80340000;

// Loads a texture of width `w` (object `k` of a block) into `map`.
void load_texture(Ctx* c, uint32_t k, uint32_t w, uint32_t map) {
  uint32_t obj = kTexObjs + k * kGxTexObjSize;
  hle_GXInitTexObj(obj, 0x80400000u + w, w, 8, 6, 0, 0, 0);
  gx::gx_load_texture_object(c, obj, map);
}

TEST_F(GxTest, DrawsShowTheTexturesAndLayoutOfTheirBeginWhateverCameAfter) {
  load_texture(&c, 0, 16, 0);
  gx::gx_set_vertex_descriptor(&c, kGxAttrPos, 1u);
  gx::gx_set_vertex_attribute_format(&c, 0u, kGxAttrPos, 1u, 4u, 0u);  // xyz f32: 12 bytes
  gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 1u);
  load_texture(&c, 1, 32, 0);
  load_texture(&c, 2, 64, 2);
  gx::gx_set_vertex_descriptor(&c, kGxAttrClr0, 1u);
  gx::gx_set_vertex_attribute_format(&c, 0u, kGxAttrClr0, 1u, 5u, 0u);  // RGBA8: 4 bytes
  gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 1u);
  // The same layout set again, then format 1 (position only, as 16-bit pairs) and one out of
  // range.
  gx::gx_clear_vertex_descriptors(&c);
  gx::gx_set_vertex_descriptor(&c, kGxAttrPos, 1u);
  gx::gx_set_vertex_descriptor(&c, kGxAttrClr0, 1u);
  gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 1u);
  gx::gx_set_vertex_attribute_format(&c, 1u, kGxAttrPos, 0u, 3u, 0u);
  gx::GXBegin(&c, uint32_t(kGxPoints), 1u, 1u);
  gx::GXBegin(&c, uint32_t(kGxPoints), 9u, 1u);
  hle_GXInit(0x80500000u, 0x10000u);
  gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 1u);
  // Everything changes again before the history is read.
  load_texture(&c, 3, 128, 0);
  gx::gx_set_vertex_attribute_format(&c, 0u, kGxAttrPos, 0u, 4u, 0u);

  struct Want {
    uint32_t width0, width2, vtx_fmt, vertex_size, desc_clr0;
  } want[] = {{16, 0, 0, 12, 0}, {32, 64, 0, 16, 1}, {32, 64, 0, 16, 1},
              {32, 64, 1, 6, 1},  // xy s16 and colour 0 in format 1's default (16-bit)
              {32, 64, 9, 0, 1}, {0, 0, 0, 0, 0}};
  const GxDraws& draws = gx_draws();
  ASSERT_EQ(draws.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const GxDraw& d = draws[i];
    const Want& w = want[i];
    EXPECT_EQ(d.state.tex[0].width, w.width0) << "draw " << i;
    EXPECT_EQ(d.state.tex[0].image, w.width0 ? 0x80400000u + w.width0 : 0u) << "draw " << i;
    EXPECT_EQ(d.state.tex[0].addr == 0, w.width0 == 0) << "draw " << i;
    EXPECT_EQ(d.state.tex[2].width, w.width2) << "draw " << i;
    EXPECT_EQ(d.state.vtx_desc[kGxAttrClr0], w.desc_clr0) << "draw " << i;
    EXPECT_EQ(d.vertex_size, w.vertex_size) << "draw " << i;
    EXPECT_EQ(d.vertex_size, d.vtx_fmt < uint32_t(kGxVtxFormats)
                                 ? gx_vertex_size(d.state.vtx_desc, d.state.vtx_fmt)
                                 : 0u)
        << "draw " << i;
  }
  EXPECT_EQ(draws[3].state.vtx_fmt[kGxAttrPos], (GxVtxAttrFmt{0, 3, 0}));
  EXPECT_EQ(draws[4].state.vtx_fmt[kGxAttrPos], (GxVtxAttrFmt{})) << "no format out of range";
  EXPECT_EQ(draws[2].state.vtx_fmt[kGxAttrPos], (GxVtxAttrFmt{1, 4, 0}));
}

// More draws than the history keeps, each with its own texture and, every fifth, its own
// layout, with the history read part way: every kept draw shows what it began with.
TEST_F(GxTest, DrawsKeepTheirTexturesAndLayoutAcrossAFullHistory) {
  const uint32_t total = kGxMaxDraws + 700;
  auto run = [&](uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) {
      load_texture(&c, i % 64, 1 + i, i % 2);
      if (i % 5 == 0) gx::gx_set_vertex_attribute_format(&c, 0u, kGxAttrPos, i % 2, 4u, 0u);
      gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 1u);
    }
  };
  gx::gx_set_vertex_descriptor(&c, kGxAttrPos, 1u);
  run(0, 300);
  ASSERT_EQ(gx_draws().size(), 300u);
  EXPECT_EQ(gx_draws()[299].state.tex[1].width, 300u);
  run(300, total);
  const GxDraws& draws = gx_draws();
  ASSERT_EQ(draws.size(), kGxMaxDraws);
  for (size_t k = 0; k < draws.size(); ++k) {
    uint32_t i = total - kGxMaxDraws + uint32_t(k);
    const GxDraw& d = draws[k];
    // The map loaded for draw i, and the other map as draw i - 1 left it.
    ASSERT_EQ(d.state.tex[i % 2].width, 1 + i) << "draw " << i;
    ASSERT_EQ(d.state.tex[(i + 1) % 2].width, i) << "draw " << i;
    uint32_t count = (i - i % 5) % 2;  // the format of the last fifth draw: xy or xyz
    ASSERT_EQ(d.state.vtx_fmt[kGxAttrPos].count, count) << "draw " << i;
    ASSERT_EQ(d.vertex_size, count ? 12u : 8u) << "draw " << i;
  }
}
}  // namespace

namespace {
// Layout changes between draws that undo each other, go to another format than the one drawn, or
// leave the layout as it was, in a long pseudo-random run: every draw shows the descriptor and
// the attribute formats the state held at its GXBegin (those of its own format, none when out
// of range).
TEST_F(GxTest, DrawsShowTheLayoutOfTheirBeginThroughChangesAndUndos) {
  struct Seen {
    std::array<uint32_t, kGxMaxAttr> desc;
    std::array<GxVtxAttrFmt, kGxMaxAttr> fmt;
  };
  std::vector<Seen> seen;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const uint32_t attrs[] = {kGxAttrPos, kGxAttrClr0, kGxAttrTex0, kGxAttrTex0 + 1};
  for (int step = 0; step < 3000 && seen.size() < kGxMaxDraws; ++step) {
    switch (next(6)) {
      case 0:
        gx::gx_clear_vertex_descriptors(&c);
        break;
      case 1:
      case 2:
        gx::gx_set_vertex_descriptor(&c, attrs[next(4)], next(3));
        break;
      case 3:
        gx::gx_set_vertex_attribute_format(&c, next(3), attrs[next(4)], next(2), 4u, 0u);
        break;
      default: {
        const uint32_t fmt = next(4) == 3 ? 9u : next(3);
        const GxState& s = gx_state();
        seen.push_back({s.vtx_desc, fmt < uint32_t(kGxVtxFormats)
                                        ? s.vtx_fmt[fmt]
                                        : std::array<GxVtxAttrFmt, kGxMaxAttr>{}});
        gx::GXBegin(&c, uint32_t(kGxPoints), fmt, 1u);
        break;
      }
    }
  }
  const GxDraws& draws = gx_draws();
  ASSERT_EQ(draws.size(), seen.size());
  ASSERT_GT(draws.size(), 500u);
  for (size_t i = 0; i < draws.size(); ++i) {
    ASSERT_EQ(draws[i].state.vtx_desc, seen[i].desc) << "draw " << i;
    ASSERT_EQ(draws[i].state.vtx_fmt, seen[i].fmt) << "draw " << i;
    ASSERT_EQ(draws[i].vertex_size, draws[i].vtx_fmt < uint32_t(kGxVtxFormats)
                                        ? gx_vertex_size(seen[i].desc, seen[i].fmt)
                                        : 0u)
        << "draw " << i;
  }
}
}  // namespace

namespace {
// What a draw shows of the view part of the state (everything but its textures and layout).
struct ViewSeen {
  uint32_t proj_type, current_mtx, cull, num_tev_stages, num_chans, num_tex_gens;
  std::vector<float> proj;
  bool pos_loaded;
  float pos_m03;
  GxBlend blend;
  GxZMode z;
  bool operator==(const ViewSeen&) const = default;
};
template <class S>
ViewSeen view_of(const S& s, const GxMtxSlot& pos) {
  return {s.proj_type,
          s.current_mtx,
          s.cull,
          s.num_tev_stages,
          s.num_chans,
          s.num_tex_gens,
          std::vector<float>(s.proj, s.proj + 6),
          pos.loaded,
          pos.mtx.m[0][3],
          s.blend,
          s.z};
}
ViewSeen view_of_state() {
  const GxState& s = gx_state();
  bool slot = s.current_mtx % 3 == 0 && s.current_mtx / 3 < uint32_t(kGxMtxSlots);
  return view_of(s, slot ? s.pos_mtx[s.current_mtx / 3] : GxMtxSlot{});
}

// Every setter of the view part, each once with a new value and once with the value it holds,
// between draws, with the history read part way: each draw shows what the state held at its
// GXBegin.
TEST_F(GxTest, DrawsShowTheViewOfTheirBeginThroughEverySetter) {
  constexpr uint32_t kMtx = 0x80300000u, kProjv = 0x80300100u;
  auto put_mtx = [](uint32_t at, float tag) {
    for (uint32_t i = 0; i < 16; ++i) WF32(at + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    WF32(at + 12, tag);  // m03: the orthographic offset and the position matrix's x move
  };
  const std::vector<std::function<void(uint32_t)>> setters = {
      [&](uint32_t v) { gx::GXSetBlendMode(&c, 1u, 4u, 5u + v % 2, 0u); },
      [&](uint32_t v) { gx::GXSetZMode(&c, 1u, 3u + v % 2, 0u); },
      [&](uint32_t v) { gx::GXSetCullMode(&c, v % 3); },
      [&](uint32_t v) { gx::GXSetNumTevStages(&c, 1 + v % 2); },
      [&](uint32_t v) { gx::GXSetNumChans(&c, v % 2); },
      [&](uint32_t v) { gx::gx_set_tex_gen_count(&c, 1 + v % 2); },
      [&](uint32_t v) {
        put_mtx(kMtx, float(v));
        gx::GXSetProjection(&c, kMtx, v % 2);
      },
      [&](uint32_t v) {
        WF32(kProjv, float(v % 2));
        for (uint32_t i = 1; i < 7; ++i) WF32(kProjv + 4 * i, float(v + i));
        hle_GXSetProjectionv(kProjv);
      },
      [&](uint32_t v) {
        put_mtx(kMtx, float(v));
        gx::GXLoadPosMtxImm(&c, kMtx, 3 * (v % 2));  // the current slot, or another
      },
      [&](uint32_t v) { hle_GXSetCurrentMtx(3 * (v % 3)); },
      [&](uint32_t v) { hle_GXSetCurrentMtx(v % 2 ? 4u : 60u); },  // no slot, out of range
      [&](uint32_t v) {
        if (v % 4 == 0) hle_GXInit(0x80500000u, 0x10000u);
      },
  };
  std::vector<ViewSeen> want;
  auto draw_now = [&] {
    gx::GXBegin(&c, uint32_t(kGxPoints), 0u, 1u);
    want.push_back(view_of_state());
  };
  for (uint32_t round = 0; round < 4; ++round) {
    for (size_t k = 0; k < setters.size(); ++k) {
      setters[k](round * 7 + uint32_t(k));
      draw_now();
      setters[k](round * 7 + uint32_t(k));  // the same value again
      draw_now();
    }
    if (round == 1) {
      ASSERT_EQ(gx_draws().size(), want.size());  // read part way: the kept parts filled in
    }
  }
  const GxDraws& draws = gx_draws();
  ASSERT_EQ(draws.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(view_of(draws[i].state, draws[i].state.pos_mtx), want[i]) << "draw " << i;
}
}  // namespace

// Draws ended by an ordinary call rather than the next GXBegin, over frames that make the arena
// grow and then compact: each draw keeps exactly its own words however the arena moved them
// while it was open.
TEST_F(GxTest, DrawsEndedByOtherCallsKeepTheirWordsWhileTheArenaMoves) {
  uint32_t tag = 0;
  const auto frame = [&](uint32_t draws, uint32_t words) {
    for (uint32_t i = 0; i < draws; ++i) {
      draw(&c, tag++, words + i % 5);
      gx::GXSetCullMode(&c, i & 3);
    }
  };
  frame(3, 70000);  // one draw outgrows the arena while open
  const GxDraws& big = gx_draws();
  ASSERT_EQ(big.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) expect_draw(big[i], i, 70000 + i);
  for (int f = 0; f < 12; ++f) frame(1024, 60 + f);  // the history wraps: compaction
  const GxDraws& h = gx_draws();
  ASSERT_EQ(h.size(), kGxMaxDraws);
  for (size_t i = 0; i < h.size(); i += 61) {
    uint32_t t = tag - kGxMaxDraws + uint32_t(i), k = t - 3;
    expect_draw(h[i], t, 60 + k / 1024 + k % 1024 % 5);
  }
  EXPECT_STREQ(gx_calls().back().name, "GXSetCullMode");
  EXPECT_EQ(h.back().words.size(), 60 + 11 + 1023 % 5);
}

/*
 * Makes graphics calls, writes vertex data to the gather port and checks what the recorder kept of
 * both. GXBegin opens a draw, and the port writes after it become that draw's words until a later
 * call such as GXSetZMode or the next GXBegin ends it; a write outside a draw is listed as stray.
 * A draw carries the state of its GXBegin, so layout, matrices and textures must be set before it.
 */
#include <vector>

#include "runtime/mmio.h"
#include "sdk/mtx/mtx.h"
#include "tests/sdk/gx/gx_fixture.h"

namespace {
constexpr uint32_t kMtx = 0x80300000, kObj = 0x80300200;

// The immediate-quad layout the game uses everywhere: position xyz f32, colour RGBA8,
// texture coordinate st f32, all direct, on vertex format 0.
void quad_layout(Ctx* c) {
  // Descriptors left from an earlier layout would add their bytes to the vertex size.
  gx::gx_clear_vertex_descriptors(c);
  for (uint32_t a : {9u, 11u, 13u}) gx::gx_set_vertex_descriptor(c, a, 1);
  gx::gx_set_vertex_attribute_format(c, 0, 9, 1, 4, 0);
  gx::gx_set_vertex_attribute_format(c, 0, 11, 1, 5, 0);
  gx::gx_set_vertex_attribute_format(c, 0, 13, 1, 4, 0);
}

// Sends one vertex of quad_layout in nine writes: 12 bytes of position, 4 of colour, 8 of texture
// coordinate. The order must match the layout. Colour goes out high byte first as four single
// bytes, because the recorder keeps each write's width as well as its value.
void send_vertex(float x, float y, float z, uint32_t rgba, float s, float t) {
  for (float v : {x, y, z}) WF32(kGatherPort, v);
  for (int i = 3; i >= 0; --i) W8(kGatherPort, (rgba >> (8 * i)) & 0xFF);
  WF32(kGatherPort, s);
  WF32(kGatherPort, t);
}

TEST_F(GxTest, DrawKeepsGatherWordsFormatAndState) {
  quad_layout(&c);
  mtx::C_MTXOrtho(&c, kMtx, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
  gx::GXSetProjection(&c, kMtx, 1);
  // The 4x4 projection fills the 64 bytes at kMtx, so the position matrix goes after it.
  mtx::PSMTXTrans(&c, kMtx + 64, 5.0f, 6.0f, 7.0f);
  gx::GXLoadPosMtxImm(&c, kMtx + 64, 0);
  hle_GXInitTexObj(kObj, 0x90100000, 64, 32, 6, 0, 0, 0);
  gx::gx_load_texture_object(&c, kObj, 0);
  gx::GXSetBlendMode(&c, 1, 4, 5, 0);
  gx::GXSetZMode(&c, 0, 7, 0);
  gx::GXSetNumTevStages(&c, 1);

  gx::GXBegin(&c, 0x80, 0, 2);
  send_vertex(1.0f, 2.0f, 3.0f, 0x11223344, 0.0f, 1.0f);
  send_vertex(-1.0f, 0.5f, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f);
  gx::GXSetZMode(&c, 1, 3, 1);   // ends the draw
  W32(kGatherPort, 0xDEADBEEF);  // belongs to no draw

  ASSERT_EQ(gx_draws().size(), 1u);
  const GxDraw& d = gx_draws()[0];
  EXPECT_EQ(d.primitive, 0x80u);
  EXPECT_EQ(d.vtx_fmt, 0u);
  EXPECT_EQ(d.nverts, 2u);
  EXPECT_EQ(d.vertex_size, 24u);
  EXPECT_EQ(d.bytes, 48u);
  EXPECT_TRUE(d.complete());
  std::vector<GatherWrite> want = {{f32_bits(1.0f), 4}, {f32_bits(2.0f), 4},
                                   {f32_bits(3.0f), 4}, {0x11, 1},
                                   {0x22, 1},           {0x33, 1},
                                   {0x44, 1},           {f32_bits(0.0f), 4},
                                   {f32_bits(1.0f), 4}, {f32_bits(-1.0f), 4},
                                   {f32_bits(0.5f), 4}, {f32_bits(0.0f), 4},
                                   {0xFF, 1},           {0xFF, 1},
                                   {0xFF, 1},           {0xFF, 1},
                                   {f32_bits(1.0f), 4}, {f32_bits(0.0f), 4}};
  EXPECT_EQ(d.words, want);
  EXPECT_EQ(gx_stray_writes(), (std::vector<GatherWrite>{{0xDEADBEEF, 4}}));

  const GxDrawState& st = d.state;
  EXPECT_EQ(st.proj_type, 1u);
  // With left 0 and right 640 this is -(640 + 0) / (640 - 0) = -1.
  EXPECT_EQ(st.proj[1], -1.0f);  // orthographic m03
  EXPECT_TRUE(st.pos_mtx.loaded);
  EXPECT_EQ(st.pos_mtx.mtx.m[1][3], 6.0f);
  EXPECT_EQ(st.tex[0].image, 0x90100000u);
  EXPECT_EQ(st.tex[0].width, 64u);
  EXPECT_EQ(st.blend, (GxBlend{1, 4, 5, 0}));
  EXPECT_EQ(st.z, (GxZMode{0, 7, 0}));  // as at GXBegin, not as changed after
  EXPECT_EQ(st.num_tev_stages, 1u);
  EXPECT_EQ(st.vtx_desc[11], 1u);
  EXPECT_EQ(st.vtx_fmt[11], (GxVtxAttrFmt{1, 5, 0}));
  // call_seq works as an index here because the log is numbered from 0 after a reset and has
  // dropped nothing yet.
  EXPECT_EQ(gx_calls()[d.call_seq].name, std::string("GXBegin"));
}

// Two of the three announced vertices arrive, 48 bytes of 72. The next GXBegin closes that draw as
// it stands and takes none of its words.
TEST_F(GxTest, ShortDrawIsIncompleteAndNextBeginStartsANewOne) {
  quad_layout(&c);
  gx::GXBegin(&c, 0x90, 0, 3);
  send_vertex(0, 0, 0, 0, 0, 0);
  send_vertex(1, 0, 0, 0, 0, 0);
  gx::GXBegin(&c, 0xA8, 0, 0);  // a draw of no vertices: complete at once
  ASSERT_EQ(gx_draws().size(), 2u);
  EXPECT_EQ(gx_draws()[0].bytes, 48u);
  EXPECT_FALSE(gx_draws()[0].complete());
  EXPECT_EQ(gx_draws()[1].primitive, 0xA8u);
  EXPECT_TRUE(gx_draws()[1].complete());
  EXPECT_TRUE(gx_draws()[1].words.empty());
}

TEST_F(GxTest, BeginInstallsTheSinkAfterAPortReset) {
  mmio_reset();  // forgets the sink gx_reset installed
  W32(kGatherPort, 7);
  gx::GXBegin(&c, 0xB8, 0, 1);
  W16(kGatherPort, 0x1234);
  ASSERT_EQ(gx_draws().size(), 1u);
  EXPECT_EQ(gx_draws()[0].words, (std::vector<GatherWrite>{{0x1234, 2}}));
  // The word written while no sink was installed is still reported, as a stray, and doesn't slip
  // into the draw begun after it.
  EXPECT_EQ(gx_stray_writes(), (std::vector<GatherWrite>{{7, 4}}));
}

TEST_F(GxTest, VertexSizeFollowsDescriptorAndFormat) {
  struct Attr {
    // desc 1 means the data is direct, 2 an 8-bit index and 3 a 16-bit index. An indexed position
    // takes 2 bytes whatever its type, so with a direct RGBA8 colour the first case gives 2 + 4 =
    // 6.
    uint32_t attr, desc, count, type;
  };
  struct Case {
    const char* name;
    std::vector<Attr> attrs;
    uint32_t size;
  } cases[] = {
      {"mesh: indexed position, direct colour", {{9, 3, 1, 4}, {11, 1, 1, 5}}, 6},
      {"mesh textured: + 16-bit texcoord index", {{9, 3, 1, 4}, {11, 1, 1, 5}, {13, 3, 1, 4}}, 8},
      {"s16 position, RGBA8, two f32 texcoords",
       {{9, 1, 1, 3}, {11, 1, 1, 5}, {13, 1, 1, 4}, {14, 1, 1, 4}},
       26},
      {"two-component f32 position, RGB8", {{9, 1, 0, 4}, {11, 1, 0, 1}}, 11},
      {"u8 position, RGB565 colour, matrix index", {{0, 1, 0, 0}, {9, 1, 1, 0}, {11, 1, 0, 0}}, 6},
      {"normal xyz s8", {{10, 1, 0, 1}}, 3},
      {"normal NBT f32", {{10, 1, 1, 4}}, 36},
      {"normal NBT3 8-bit index", {{10, 2, 2, 4}}, 3},
      {"u16 texcoord s only, 8-bit index colour", {{13, 1, 0, 2}, {11, 2, 0, 5}}, 3},
      {"bad component type", {{9, 1, 1, 7}}, 0},
  };
  for (const Case& k : cases) {
    // Both arrays start zeroed, so an attribute the case doesn't list is absent and adds no bytes.
    std::array<uint32_t, kGxMaxAttr> desc{};
    std::array<GxVtxAttrFmt, kGxMaxAttr> fmt{};
    for (const Attr& a : k.attrs) desc[a.attr] = a.desc, fmt[a.attr] = {a.count, a.type, 0};
    EXPECT_EQ(gx_vertex_size(desc, fmt), k.size) << k.name;
  }
}

TEST_F(GxTest, CubeIsRecordedWithTheLoadedMatrix) {
  mtx::PSMTXScale(&c, kMtx, 2.0f, 2.0f, 2.0f);
  gx::GXLoadPosMtxImm(&c, kMtx, 0);
  gx::gx_draw_shape_immediate(&c);
  // Would join the cube's words if drawing the shape left a draw open.
  W32(kGatherPort, 1);  // the cube is not a gather-port draw
  ASSERT_EQ(gx_draws().size(), 1u);
  const GxDraw& d = gx_draws()[0];
  EXPECT_EQ(d.shape, GxShape::Cube);
  EXPECT_EQ(d.nverts, 24u);
  EXPECT_EQ(d.state.pos_mtx.mtx.m[0][0], 2.0f);
  EXPECT_TRUE(d.words.empty());
  EXPECT_EQ(gx_stray_writes().size(), 1u);
}

TEST_F(GxTest, BeginMasksCountToSixteenBits) {
  gx::GXBegin(&c, 0x80, 0, 0x12340004u);
  EXPECT_EQ(gx_draws().back().nverts, 4u);
  // The call log holds the masked count too: 0x12340004 is kept as 4.
  EXPECT_EQ(gx_calls().back().args, (std::vector<uint32_t>{0x80, 0, 4}));
}
}  // namespace

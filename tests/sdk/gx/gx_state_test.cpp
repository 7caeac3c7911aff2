/*
 * Drives the GX setters and checks what they leave behind in three places: the fields of
 * gx_state(), the ordered list from gx_calls(), and the bytes that guest-memory helpers write.
 * Inputs that the GX calls take by address, such as matrices, colours and objects, are first
 * written to guest memory and then passed as addresses. Many tests issue several calls on one
 * state without a reset in between, so later expectations often depend on what earlier calls set.
 * Neighbouring slots, stages or channels are often checked too, to show that a setter touched only
 * its own entry.
 */
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/memory.h"
#include "sdk/mtx/mtx.h"
#include "tests/sdk/gx/gx_fixture.h"

namespace {
using Names = std::vector<std::string>;
// The blocks lie 0x100 bytes apart, which keeps them from overlapping: the largest use of kBuf is
// three saved projections 32 bytes apart, ending at byte 92.
constexpr uint32_t kMtx = 0x80300000, kBuf = 0x80300100, kObj = 0x80300200, kCol = 0x80300300;

// State and log differ on purpose: state keeps the last value of each setting, while the log keeps
// all seven calls, including those a later call overrode.
TEST_F(GxTest, PassSetupSequenceUpdatesStateAndLogsInOrder) {
  gx::GXSetTevOp(&c, 0, 0);
  gx::GXSetBlendMode(&c, 1, 4, 5, 0);
  gx::GXSetBlendMode(&c, 1, 1, 0, 0);
  gx::GXSetZMode(&c, 1, 3, 1);
  gx::GXSetTevColorIn(&c, 0, 10, 8, 9, 15);
  gx::GXSetCullMode(&c, 2);
  gx::GXSetZMode(&c, 0, 7, 0);
  const GxState& s = gx_state();
  EXPECT_EQ(s.blend, (GxBlend{1, 1, 0, 0}));  // the second blend call replaces the first
  EXPECT_EQ(s.z, (GxZMode{0, 7, 0}));
  EXPECT_EQ(s.cull, 2u);
  // The preset call put 15, 8, 10, 15 in stage 0 first; the explicit inputs that follow must win.
  EXPECT_EQ(std::vector<uint32_t>(s.tev[0].color_in, s.tev[0].color_in + 4),
            (std::vector<uint32_t>{10, 8, 9, 15}));
  EXPECT_EQ(gx_call_names(), (Names{"GXSetTevOp", "GXSetBlendMode", "GXSetBlendMode", "GXSetZMode",
                                    "GXSetTevColorIn", "GXSetCullMode", "GXSetZMode"}));
  EXPECT_EQ(gx_calls()[1].args, (std::vector<uint32_t>{1, 4, 5, 0}));
  // Entry 4 is the fifth call. The logged arguments start with the stage, then give the four
  // inputs in call order.
  EXPECT_EQ(gx_calls()[4].args, (std::vector<uint32_t>{0, 10, 8, 9, 15}));
}

// Where a stage 0 preset names colour input 10 or alpha input 5, the rasterised values, a later
// stage has 0, the previous stage's result. Mode 0 gives colour 15, 8, 10, 15 on stage 0 but 15,
// 8, 0, 15 on stage 1. Mode 3 uses neither input, so both stages match.
TEST_F(GxTest, TevOpPresetsUseRasterisedInputsOnStageZeroOnly) {
  struct Case {
    uint32_t mode;
    // The digit is the stage: c0 and a0 are the colour and alpha inputs expected on stage 0, c1
    // and a1 those on stage 1.
    std::array<uint32_t, 4> c0, a0, c1, a1;
  } cases[] = {
      {0, {15, 8, 10, 15}, {7, 4, 5, 7}, {15, 8, 0, 15}, {7, 4, 0, 7}},    // modulate
      {1, {10, 8, 9, 15}, {7, 7, 7, 5}, {0, 8, 9, 15}, {7, 7, 7, 0}},      // decal
      {2, {10, 12, 8, 15}, {7, 4, 5, 7}, {0, 12, 8, 15}, {7, 4, 0, 7}},    // blend
      {3, {15, 15, 15, 8}, {7, 7, 7, 4}, {15, 15, 15, 8}, {7, 7, 7, 4}},   // replace
      {4, {15, 15, 15, 10}, {7, 7, 7, 5}, {15, 15, 15, 0}, {7, 7, 7, 0}},  // pass colour
  };
  auto ins = [](const uint32_t* v) { return std::array<uint32_t, 4>{v[0], v[1], v[2], v[3]}; };
  for (const Case& k : cases) {
    // There is no reset between modes, so each preset has to overwrite all four inputs left by the
    // one before.
    gx::GXSetTevOp(&c, 0, k.mode);
    gx::GXSetTevOp(&c, 1, k.mode);
    const GxState& s = gx_state();
    SCOPED_TRACE(k.mode);
    EXPECT_EQ(ins(s.tev[0].color_in), k.c0);
    EXPECT_EQ(ins(s.tev[0].alpha_in), k.a0);
    EXPECT_EQ(ins(s.tev[1].color_in), k.c1);
    EXPECT_EQ(ins(s.tev[1].alpha_in), k.a1);
    EXPECT_EQ(s.tev[1].color_op, (GxTevOpParams{0, 0, 0, 1, 0}));
  }
}

TEST_F(GxTest, TevStagesOrdersSwapsKonstantsAndIndirectStages) {
  gx::GXSetNumTevStages(&c, 5);
  gx::GXSetNumIndStages(&c, 3);
  gx::GXSetTevOrder(&c, 2, 3, 0, 255);
  // The first argument is the stage; the other five land in GxTevOpParams in the same order, so
  // the 1 in third place is the scale.
  hle_GXSetTevColorOp(1, 0, 0, 1, 0, 0);
  hle_GXSetTevAlphaIn(3, 7, 6, 5, 7);
  hle_GXSetTevAlphaOp(3, 1, 0, 0, 1, 2);
  hle_GXSetTevKColorSel(1, 13);
  hle_GXSetTevKAlphaSel(1, 29);
  hle_GXSetTevSwapMode(2, 1, 2);
  hle_GXSetTevSwapModeTable(1, 3, 2, 1, 0);
  hle_GXSetTevIndirect(0, 1, 0, 7, 1, 0, 0, 0, 0, 0);
  hle_GXSetIndTexOrder(1, 2, 2);
  put_words(kCol, {0x11223344});
  hle_GXSetTevKColor(2, kCol);
  // Each word packs two signed 16-bit components, high half first: 0xFF00 is -256 and must be
  // sign-extended, and 0x03FF is 1023, too large for a byte.
  put_words(kCol + 4, {0xFF000100, 0x03FFFE00});  // -256, 256, 1023, -512
  hle_GXSetTevColorS10(1, kCol + 4);
  // Six floats form a 2x3 matrix row by row, so the fifth one, 0.5, is m[1][1]. The exponent 4
  // travels separately as scale_exp.
  put_floats(kMtx, {0.5f, 0, 0, 0, 0.5f, 0});
  hle_GXSetIndTexMtx(1, kMtx, 4);

  const GxState& s = gx_state();
  EXPECT_EQ(s.num_tev_stages, 5u);
  EXPECT_EQ(s.num_ind_stages, 3u);
  EXPECT_EQ(s.tev[2].tex_coord, 3u);
  EXPECT_EQ(s.tev[2].tex_map, 0u);
  EXPECT_EQ(s.tev[2].channel, 255u);
  EXPECT_EQ(s.tev[1].color_op, (GxTevOpParams{0, 0, 1, 0, 0}));
  EXPECT_EQ(s.tev[3].alpha_op, (GxTevOpParams{1, 0, 0, 1, 2}));
  EXPECT_EQ(s.tev[3].alpha_in[1], 6u);
  EXPECT_EQ(s.tev[1].kcolor_sel, 13u);
  EXPECT_EQ(s.tev[1].kalpha_sel, 29u);
  EXPECT_EQ(s.tev[2].ras_swap, 1u);
  EXPECT_EQ(s.tev[2].tex_swap, 2u);
  EXPECT_EQ(s.swap_table[1], (std::array<uint32_t, 4>{3, 2, 1, 0}));
  // Writing table 1 must leave table 0 at its identity order.
  EXPECT_EQ(s.swap_table[0], (std::array<uint32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(s.tev[0].ind, (GxTevIndirect{1, 0, 7, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.ind[1].tex_coord, 2u);
  EXPECT_EQ(s.kcolor[2], 0x11223344u);
  EXPECT_EQ(s.tev_reg_s10[1], (std::array<int16_t, 4>{-256, 256, 1023, -512}));
  // Stops here if the matrix was not stored, since at(1) below would throw.
  ASSERT_EQ(s.ind_mtx.count(1), 1u);
  EXPECT_EQ(s.ind_mtx.at(1).m[1][1], 0.5f);
  EXPECT_EQ(s.ind_mtx.at(1).scale_exp, 4);
  // Going direct puts the whole indirect record of the stage back to its defaults, not just one
  // field.
  hle_GXSetTevDirect(0);
  EXPECT_EQ(gx_state().tev[0].ind, GxTevIndirect{});
}

// The seven-float form is the projection type followed by six matrix entries. Which entries
// depends on the type: rows 0 and 1 give their column 2 for a perspective matrix and their column
// 3 for an orthographic one.
TEST_F(GxTest, ProjectionRoundTripsThroughSevenFloatForm) {
  mtx::C_MTXPerspective(&c, kMtx, 60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
  gx::GXSetProjection(&c, kMtx, 0);
  hle_GXGetProjectionv(kBuf);
  // Reads the 4x4 matrix from guest memory when called: m(1, 2) is the float at kMtx + 24. The
  // perspective list must therefore be built before the orthographic matrix overwrites kMtx.
  auto m = [](int i, int j) { return RF32(kMtx + 16 * i + 4 * j); };
  std::vector<float> persp = {0.0f, m(0, 0), m(0, 2), m(1, 1), m(1, 2), m(2, 2), m(2, 3)};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(RF32(kBuf + 4 * i), persp[i]) << i;

  mtx::C_MTXOrtho(&c, kMtx, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
  gx::GXSetProjection(&c, kMtx, 1);
  // Saved 32 bytes further on, because the 28 bytes at kBuf are needed again for the restore
  // below.
  hle_GXGetProjectionv(kBuf + 32);
  std::vector<float> ortho = {1.0f, m(0, 0), m(0, 3), m(1, 1), m(1, 3), m(2, 2), m(2, 3)};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(RF32(kBuf + 32 + 4 * i), ortho[i]) << i;
  EXPECT_EQ(gx_state().proj_type, 1u);

  // Restoring the saved perspective brings back exactly what was set.
  hle_GXSetProjectionv(kBuf);
  EXPECT_EQ(gx_state().proj_type, 0u);
  hle_GXGetProjectionv(kBuf + 64);
  // Compares raw bytes, so even a rounding difference in one float would show.
  EXPECT_EQ(get_bytes(kBuf + 64, 28), get_bytes(kBuf, 28));
}

// Position and normal matrix ids count in threes, so id 3 is slot 1. Texture matrices are kept
// under their id itself, here 30.
TEST_F(GxTest, MatrixSlotsAndCurrentMatrix) {
  const float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int i = 0; i < 12; ++i) put_f32(kMtx + 4 * i, rows[i]);
  gx::GXLoadPosMtxImm(&c, kMtx, 3);
  gx::GXLoadNrmMtxImm(&c, kMtx, 0);
  gx::GXLoadPosMtxImm(&c, kMtx, 4);  // not a slot: ignored
  hle_GXSetCurrentMtx(3);
  hle_GXLoadTexMtxImm(kMtx, 30, 1);
  const GxState& s = gx_state();
  ASSERT_TRUE(s.pos_mtx[1].loaded);
  EXPECT_FALSE(s.pos_mtx[0].loaded);
  EXPECT_FALSE(s.pos_mtx[2].loaded);
  EXPECT_EQ(s.pos_mtx[1].mtx.m[2][3], 12.0f);
  ASSERT_TRUE(s.nrm_mtx[0].loaded);
  // The normal matrix is read from 3x4 rows: row 1, column 2 is the seventh float, 7. Reading the
  // source as packed 3x3 would give 6.
  EXPECT_EQ(s.nrm_mtx[0].mtx.m[1][2], 7.0f);
  EXPECT_EQ(s.nrm_mtx[0].mtx.m[1][3], 0.0f);  // a normal matrix is 3x3
  EXPECT_EQ(s.current_mtx, 3u);
  EXPECT_EQ(s.tex_mtx.at(30).type, 1u);
  EXPECT_EQ(s.tex_mtx.at(30).mtx.m[1][3], 8.0f);
  // A third row taken from the source would have put 9 here.
  EXPECT_EQ(s.tex_mtx.at(30).mtx.m[2][0], 0.0f);  // a 2x4 matrix has two rows
}

TEST_F(GxTest, LightsAndChannels) {
  put_words(kCol, {0xC0804020});
  gx::gx_init_light_position(&c, kObj, 100.0f, -50.0f, 25.0f);  // position from f1-f3
  gx::gx_init_light_color(&c, kObj, kCol);
  gx::GXLoadLightObjImm(&c, kObj, 1);  // mask bit 0: hardware light 0
  gx::GXLoadLightObjImm(&c, kObj, 3);  // two bits: not one light, ignored
  const GxLight& l = gx_state().light[0];
  ASSERT_TRUE(l.loaded);
  EXPECT_EQ(l.color, 0xC0804020u);
  EXPECT_EQ(l.pos[0], 100.0f);
  EXPECT_EQ(l.pos[1], -50.0f);
  EXPECT_EQ(l.pos[2], 25.0f);
  // The colour sits at byte 12 of the object and the position starts at byte 40, which puts y at
  // 44.
  EXPECT_EQ(R32(kObj + 12), 0xC0804020u);  // the light object in guest memory
  EXPECT_EQ(RF32(kObj + 44), -50.0f);
  EXPECT_FALSE(gx_state().light[1].loaded);

  // The cases build on each other and must stay in this order. After 0x11223344, the alpha-only
  // write of 0xAAAAAA99 changes just the last byte, giving 0x11223399; the colour-only write of
  // 0x55667700 then keeps that 99.
  struct Case {
    uint32_t chan, rgba, want0;
  } mats[] = {
      {4, 0x11223344, 0x11223344},  // colour and alpha 0
      {2, 0xAAAAAA99, 0x11223399},  // alpha 0 only
      {0, 0x55667700, 0x55667799},  // colour 0 only
  };
  for (const Case& k : mats) {
    put_words(kCol, {k.rgba});
    gx::GXSetChanMatColor(&c, k.chan, kCol);
    EXPECT_EQ(gx_state().mat_color[0], k.want0) << k.chan;
  }
  EXPECT_EQ(gx_state().mat_color[1], 0u);

  gx::GXSetNumChans(&c, 1);
  gx::GXSetChanCtrl(&c, 4, 1, 0, 0, 1, 2, 2);
  const GxState& s = gx_state();
  EXPECT_EQ(s.num_chans, 1u);
  // Channel 4 names colour 0 and alpha 0 together, so one call fills entries 0 and 2 and leaves
  // entry 1, colour 1, disabled.
  for (int ch : {0, 2}) {
    EXPECT_EQ(s.chan[ch].enable, 1u);
    EXPECT_EQ(s.chan[ch].light_mask, 1u);
    EXPECT_EQ(s.chan[ch].diff_fn, 2u);
    EXPECT_EQ(s.chan[ch].attn_fn, 2u);
  }
  EXPECT_EQ(s.chan[1].enable, 0u);
}

TEST_F(GxTest, TextureObjectLivesInGuestMemory) {
  // The fill makes the zero checks below meaningful: a byte the init calls never wrote would read
  // 0xEE.
  mem_fill(kObj, 0xEE, 32);
  hle_GXInitTexObj(kObj, 0x90100000, 256, 128, 14, 1, 0, 0);
  hle_GXInitTexObjLOD(kObj, 0, 1, 0.5f, 2.0f, -1.0f, 1, 0, 2);
  EXPECT_EQ(R32(kObj), 0x90100000u);
  EXPECT_EQ(R16(kObj + 4), 256u);
  EXPECT_EQ(R16(kObj + 6), 128u);
  EXPECT_EQ(R32(kObj + 8), 14u);
  EXPECT_EQ(R8(kObj + 12), 1u);
  EXPECT_EQ(R8(kObj + 13), 0u);
  EXPECT_EQ(R8(kObj + 15), 0u);
  EXPECT_EQ(R8(kObj + 16), 1u);
  EXPECT_EQ(R8(kObj + 17), 1u);
  EXPECT_EQ(R8(kObj + 19), 2u);
  EXPECT_EQ(RF32(kObj + 20), 0.5f);
  EXPECT_EQ(RF32(kObj + 24), 2.0f);
  EXPECT_EQ(RF32(kObj + 28), -1.0f);
  EXPECT_EQ(hle_gx_tex_obj_get_width(kObj), 256u);
  EXPECT_EQ(hle_gx_tex_obj_get_height(kObj), 128u);
  EXPECT_EQ(hle_gx_tex_obj_get_format(kObj), 14u);

  gx::gx_load_texture_object(&c, kObj, 2);
  W32(kObj, 0);  // the map keeps what was loaded
  const GxTexObj& t = gx_state().tex[2];
  // addr is the guest address of the object itself, while image is the address of its texels.
  EXPECT_EQ(t.addr, kObj);
  EXPECT_EQ(t.image, 0x90100000u);
  EXPECT_EQ(t.width, 256u);
  EXPECT_EQ(t.lod_bias, -1.0f);
  EXPECT_EQ(gx_state().tex[0], GxTexObj{});
}

TEST_F(GxTest, VertexSetupAndTexGens) {
  gx::gx_set_vertex_descriptor(&c, 9, 3);
  gx::gx_set_vertex_descriptor(&c, 11, 1);
  // The format index comes first, then the attribute. Only format 4 changes, and the same
  // attribute in format 0 keeps its defaults.
  gx::gx_set_vertex_attribute_format(&c, 4, 9, 0, 4, 0);
  gx::gx_set_vertex_array(&c, 9, 0x80500000, 12);
  gx::gx_set_tex_gen_count(&c, 4);
  hle_gx_set_tex_coord_gen(3, 1, 5, 39, 0, 125);
  const GxState& s = gx_state();
  EXPECT_EQ(s.vtx_desc[9], 3u);
  EXPECT_EQ(s.vtx_desc[11], 1u);
  EXPECT_EQ(s.vtx_fmt[4][9], (GxVtxAttrFmt{0, 4, 0}));
  EXPECT_EQ(s.vtx_fmt[0][9], GxVtxAttrFmt{});
  EXPECT_EQ(s.vtx_array[9].base, 0x80500000u);
  EXPECT_EQ(s.vtx_array[9].stride, 12u);
  EXPECT_EQ(s.num_tex_gens, 4u);
  EXPECT_EQ(s.tex_gen[3].src, 5u);
  EXPECT_EQ(s.tex_gen[3].mtx, 39u);
  EXPECT_EQ(s.tex_gen[3].post_mtx, 125u);
  gx::gx_clear_vertex_descriptors(&c);
  for (uint32_t d : gx_state().vtx_desc) EXPECT_EQ(d, 0u);
}

TEST_F(GxTest, FrameSetupViewportScissorAndCopy) {
  EXPECT_EQ(hle_GXInit(0x80400000, 0x40000), 0x80400000u);
  hle_GXSetViewport(0.0f, 0.0f, 640.0f, 448.0f, 0.0f, 1.0f);
  hle_gx_get_viewport(kBuf);
  const float vp[6] = {0, 0, 640, 448, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(RF32(kBuf + 4 * i), vp[i]) << i;
  hle_GXSetViewportJitter(0.0f, 10.0f, 640.0f, 448.0f, 0.0f, 1.0f, 0);
  // Field 0 moves the viewport up by half a line, from 10 to 9.5; field 1 leaves the top as given.
  EXPECT_EQ(gx_state().viewport[1], 9.5f);
  hle_GXSetViewportJitter(0.0f, 10.0f, 640.0f, 448.0f, 0.0f, 1.0f, 1);
  EXPECT_EQ(gx_state().viewport[1], 10.0f);
  EXPECT_EQ(gx_state().viewport_field, 1u);

  hle_gx_set_scissor(8, 16, 624, 440);
  // Each of the four values goes to an address of its own, here four consecutive words.
  hle_gx_get_scissor(kBuf, kBuf + 4, kBuf + 8, kBuf + 12);
  EXPECT_EQ(R32(kBuf), 8u);
  EXPECT_EQ(R32(kBuf + 4), 16u);
  EXPECT_EQ(R32(kBuf + 8), 624u);
  EXPECT_EQ(R32(kBuf + 12), 440u);

  put_words(kCol, {0x000000FF});
  hle_GXSetCopyClear(kCol, 0x00FFFFFF);
  hle_GXSetPixelFmt(2, 0);
  hle_GXSetColorUpdate(0);
  hle_GXCopyDisp(0x90200000, 1);
  hle_GXDrawDone();
  hle_GXClearBoundingBox();
  const GxState& s = gx_state();
  EXPECT_EQ(s.fifo_base, 0x80400000u);
  EXPECT_EQ(s.copy_clear_color, 0xFFu);
  EXPECT_EQ(s.copy_clear_z, 0xFFFFFFu);
  EXPECT_EQ(s.pixel_fmt, 2u);
  EXPECT_EQ(s.color_update, 0u);
  ASSERT_EQ(s.copies.size(), 1u);
  EXPECT_EQ(s.copies[0].dest, 0x90200000u);
  EXPECT_EQ(s.copies[0].clear, 1u);
  EXPECT_EQ(s.draw_done, 1u);
  EXPECT_EQ(s.bbox_clears, 1u);
}

// The display copies are one a frame: the state keeps the newest kGxMaxCopies of them, so that a
// long run's recorder does not grow by a copy each frame.
TEST_F(GxTest, TheDisplayCopiesKeptAreTheNewest) {
  const uint32_t extra = 3;
  // With extra = 3 the copies numbered 0 to 2 fall out, so the front is copy 3, at offset 0x300
  // with clear 1. The alternating clear flag shows that address and flag still belong to the same
  // copy.
  for (uint32_t i = 0; i < kGxMaxCopies + extra; ++i) hle_GXCopyDisp(kMem2Base + 0x100 * i, i & 1);
  const GxState& s = gx_state();
  ASSERT_EQ(s.copies.size(), kGxMaxCopies);
  EXPECT_EQ(s.copies.front().dest, kMem2Base + 0x100 * extra);
  EXPECT_EQ(s.copies.front().clear, extra & 1);
  EXPECT_EQ(s.copies.back().dest, kMem2Base + 0x100 * uint32_t(kGxMaxCopies + extra - 1));
  EXPECT_EQ(s.copies.back().clear, (kGxMaxCopies + extra - 1) & 1);
}

TEST_F(GxTest, DisplayCopyScaleGivesDisplayLines) {
  struct Case {
    uint32_t efb, xfb, lines;
  } cases[] = {{480, 480, 480}, {448, 448, 448}, {456, 480, 480}, {0, 480, 0}};
  // The scale from the first call feeds the second, which returns the line count. Going from 456
  // to 480 lines needs a factor near 1.053, yet the result must be exactly 480; a source of 0
  // lines gives 0.
  for (const Case& k : cases) {
    float scale = hle_GXGetYScaleFactor(k.efb, k.xfb);
    EXPECT_EQ(hle_GXSetDispCopyYScale(scale), k.lines) << k.efb << "->" << k.xfb;
  }
}

TEST_F(GxTest, CopyFilterKeepsPatternAndFilter) {
  // The bytes run from 1 to 24, so finding 24 in the last entry shows that the whole pattern was
  // taken in order.
  for (int i = 0; i < 24; ++i) put_u8(kBuf + i, uint8_t(i + 1));
  put_bytes(kBuf + 24, {7, 7, 12, 12, 12, 7, 7});
  hle_GXSetCopyFilter(1, kBuf, 1, kBuf + 24);
  hle_GXSetDispCopyGamma(0);
  const GxState& s = gx_state();
  EXPECT_EQ(s.copy_aa, 1u);
  EXPECT_EQ(s.sample_pattern[23], 24u);
  EXPECT_EQ(s.vfilter, (std::array<uint8_t, 7>{7, 7, 12, 12, 12, 7, 7}));
}

// The margins apply to both sides: 640 - 2 * 8 = 624 wide and 480 - 2 * 16 = 448 high. The origin
// moves by one margin only, 40 + 8 = 48 across and 0 + 16 = 16 down.
TEST_F(GxTest, OverscanShrinksRenderMode) {
  constexpr uint32_t kIn = 0x80301000, kOut = 0x80301040;
  put_words(kIn, {0});
  put_u16(kIn + 4, 640);
  put_u16(kIn + 6, 480);
  put_u16(kIn + 8, 480);
  put_u16(kIn + 10, 40);
  put_u16(kIn + 12, 0);
  put_u16(kIn + 14, 640);
  put_u16(kIn + 16, 480);
  put_u8(kIn + 25, 1);
  // Byte 56 is the last byte of the render mode's contents, so it marks how far the copy must
  // reach.
  put_u8(kIn + 56, 0x5A);
  mem_fill(kOut, 0xEE, 60);
  hle_gx_adjust_render_mode_for_overscan(kIn, kOut, 8, 16);
  EXPECT_EQ(R16(kOut + 4), 624u);
  EXPECT_EQ(R16(kOut + 6), 448u);
  EXPECT_EQ(R16(kOut + 8), 448u);
  EXPECT_EQ(R16(kOut + 10), 48u);
  EXPECT_EQ(R16(kOut + 12), 16u);
  EXPECT_EQ(R16(kOut + 14), 624u);
  EXPECT_EQ(R16(kOut + 16), 448u);
  EXPECT_EQ(R8(kOut + 25), 1u);
  EXPECT_EQ(R8(kOut + 56), 0x5Au);
  EXPECT_EQ(R8(kOut + 57), 0xEEu);  // the padding is not copied
  // The input mode stays as it was; the shrunken sizes go only to the output.
  EXPECT_EQ(R16(kIn + 6), 480u);
}

TEST_F(GxTest, ResetForgetsStateAndHistory) {
  // Mode 0 differs from the reset value 2, so the check after the reset can tell them apart.
  gx::GXSetCullMode(&c, 0);
  gx::GXBegin(&c, uint32_t(kGxQuads), 0, 0);
  gx_reset();
  EXPECT_EQ(gx_state().cull, 2u);
  EXPECT_TRUE(gx_calls().empty());
  EXPECT_TRUE(gx_draws().empty());
}
}  // namespace

/*
 * Tests the 3D test view as a whole mode: its first call, its set-up, the way it ends and the
 * frames it draws. The fixture writes the camera, light and table values to guest memory, fakes
 * the pad, the frame pair and the palette loader, and calls the mode through step. The first call
 * sets up and draws nothing; later calls check Start, read the pad, run the menu and draw between
 * frame begin and end. Some tests fake the callees to check order and arguments, others let them
 * run and read the GX recorder, whose state must be reset between cases.
 */
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "tests/game/flow/test_view/test_view_fixture.h"

namespace {
using namespace tv;

// The address the faked loader hands out as the loaded palette; tests compare against it and
// nothing is stored there.
constexpr uint32_t kPalette = 0x80600000;
// Free guest memory where the tests build the matrices they expect.
constexpr uint32_t kScratch = 0x80610000;

class TestViewModeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_test_view_image();
    // The recorder is cleared so that no draw or register from an earlier test is counted.
    gx_reset();
    put_floats(kTestViewEye, {0.0f, 2.0f, 10.0f});
    put_floats(kTestViewUp, {0.0f, 1.0f, 0.0f});
    // Four floats in a row from this address: field of view, aspect ratio, near plane and far
    // plane.
    put_floats(kTestViewFovY, {60.0f, 4.0f / 3.0f, 1.0f, 1000.0f});
    put_f32(kTestViewK, 10.0f);
    put_f32(kTestViewTransA, 20.0f);
    put_f32(kTestViewTransB, 30.0f);
    put_f32(kTestViewTransC, 40.0f);
    put_f32(kTestViewTransD, 50.0f);
    // This is 2 to the 52nd, the bias PowerPC code subtracts when it turns an unsigned 32-bit word
    // into a double.
    put_f64(kTestViewU32Bias, 4503599627370496.0);
    put_f32(kTestViewRotRate, 0.0174533f);
    put_f32(kTestViewRotRateY, 0.5f);
    // Four different bytes, so a swapped component shows; read as one big-endian word they are
    // 0x12345678.
    put_bytes(kTestViewLightColour, {0x12, 0x34, 0x56, 0x78});
    put_str(kTestViewPaletteName, "testview.tpl");
    // Formats that send every attribute: direct float positions; normals, RGBA8 colours and
    // texture coordinates by 16-bit index.
    put_u8(kTestViewPositionItem, 6);
    put_u8(kTestViewNormalItem, 1);
    put_u8(kTestViewColourItem, 1);
    put_u8(kTestViewTexcoordItem, 1);
  }
  // One call of the mode with a sixtieth of a second as its time. The result is 1 while the mode
  // goes on and 0 when it ends.
  uint32_t step() { return test_view_3d(&c, 1.0f / 60); }

  LogCapture log;
  Fake pad{video::gc_pad_read};
  Fake begin{video::frame_begin};
  Fake end{video::frame_end};
  // Stands in for a successful load: it stores the palette address in the second word of the
  // record in r3 and returns 1.
  Fake tpl{scenes::tpl_file_load, [](Ctx* c) {
             W32(c->r[3] + 4, kPalette);
             c->r[3] = 1;
           }};
  // Builds texture objects whose image word names the palette entry.
  Fake init_tex{gx::texture_palette_init_tex_obj, [](Ctx* c) { W32(c->r[4], 0x1000 + c->r[5]); }};
};

std::string report_lines(std::initializer_list<const char*> texts) {
  std::string out;
  for (const char* t : texts) out += std::string("[OSReport] ") + t + "\n";
  return out;
}

// Follows the entering call with the set-up code running for real, then reads the result from the
// log and the recorder. The pad is read once, but no frame is begun.
TEST_F(TestViewModeTest, FirstCallSetsUpAndDrawsNothing) {
  EXPECT_EQ(step(), 1u);
  EXPECT_EQ(R8(kTestViewInitialised), 1);
  EXPECT_EQ(log.text(),
            report_lines({"banner", "h0", "h1", "h2", "h1", "h4", "h", "h6", "h7", "h8"}));
  EXPECT_EQ(pad.count(), 1u);
  EXPECT_EQ(begin.count(), 0u);
  EXPECT_EQ(end.count(), 0u);
  EXPECT_TRUE(gx_draws().empty());

  const GxState& s = gx_state();
  // Light 0 and the channel material.
  ASSERT_TRUE(s.light[0].loaded);
  EXPECT_EQ(s.light[0].color, 0x12345678u);
  for (float p : s.light[0].pos) EXPECT_EQ(p, 10.0f);
  EXPECT_EQ(s.mat_color[0], 0x12345678u);
  // Projection and view as the matrix library builds them from the image's values.
  hle_C_MTXPerspective(kScratch, 60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
  // Type 0 is the perspective projection. The recorder keeps six numbers of it; entries 0, 2, 4
  // and 5 are compared with the matrix cells at row and column (0,0), (1,1), (2,2) and (2,3). With
  // four floats to a row, cell (1,1) lies at byte 20.
  EXPECT_EQ(s.proj_type, 0u);
  EXPECT_EQ(s.proj[0], RF32(kScratch));
  EXPECT_EQ(s.proj[2], RF32(kScratch + 20));
  EXPECT_EQ(s.proj[4], RF32(kScratch + 40));
  EXPECT_EQ(s.proj[5], RF32(kScratch + 44));
  // Eye, up and target take 12 bytes each, at offsets 64, 76 and 88. The view looks from (0, 2,
  // 10) at the origin.
  put_floats(kScratch + 64, {0, 2, 10, 0, 1, 0, 0, 0, 0});
  hle_C_MTXLookAt(kScratch + 128, kScratch + 64, kScratch + 76, kScratch + 88);
  // A view matrix is three rows of four floats, 48 bytes, compared bit for bit.
  EXPECT_EQ(get_bytes(kTestViewViewMatrix, 48), get_bytes(kScratch + 128, 48));
  // Textures: (entry, map) = (5, 0), (3, 1), (7, 2), (1, 3).
  EXPECT_EQ(s.tex[0].image, 0x1005u);
  // The faked builder stores 0x1000 plus the palette entry, so 0x1003 in map 1 means that entry 3
  // was loaded there.
  EXPECT_EQ(s.tex[1].image, 0x1003u);
  EXPECT_EQ(s.tex[2].image, 0x1007u);
  EXPECT_EQ(s.tex[3].image, 0x1001u);
  // Vertex formats of the four items.
  EXPECT_EQ(s.vtx_desc[kGxAttrPos], 1u);
  // Item 1 of these three sends a 16-bit index, descriptor 3, while position item 6 above sends
  // its data directly.
  EXPECT_EQ(s.vtx_desc[kGxAttrNrm], 3u);
  EXPECT_EQ(s.vtx_desc[kGxAttrClr0], 3u);
  EXPECT_EQ(s.vtx_desc[kGxAttrTex0], 3u);
  // The selectors are still 0, so each argument is the first word of its table, and both factors
  // read the same one.
  EXPECT_EQ(s.blend, (GxBlend{0x100, 0x200, 0x200, 0x300}));
}

TEST_F(TestViewModeTest, FirstCallOrder) {
  // With the set-up faked, its own calls stay out of the order checked below and it counts as one
  // entry.
  Fake setup(test_view_setup);
  Fake report(os::OSReport, [](Ctx* c) { hle_OSReport(c); });
  // The colour is read inside the fakes, while the call is going on. What r4 points at need not
  // hold the same bytes once the mode has returned.
  uint32_t colour_seen[2] = {};
  Fake pos(gx::gx_init_light_position);
  Fake col(gx::gx_init_light_color, [&](Ctx* c) { colour_seen[0] = R32(c->r[4]); });
  Fake load(gx::GXLoadLightObjImm);
  Fake mat(gx::GXSetChanMatColor, [&](Ctx* c) { colour_seen[1] = R32(c->r[4]); });
  EXPECT_EQ(step(), 1u);
  std::vector<uint32_t> want{
      test_view_setup,         os::OSReport,          gx::gx_init_light_position,
      gx::gx_init_light_color, gx::GXLoadLightObjImm, gx::GXSetChanMatColor};
  // The nine help lines follow the light and the material; the banner was printed before them,
  // right after the set-up.
  for (int i = 0; i < 9; ++i) want.push_back(os::OSReport);
  want.push_back(video::gc_pad_read);
  EXPECT_EQ(fake_call_order(), want);
  EXPECT_EQ(report.call(0).arg(0), kTestViewBanner);
  for (size_t i = 0; i < kHelpFmts.size(); ++i) EXPECT_EQ(report.call(1 + i).arg(0), kHelpFmts[i]);
  // The address is not fixed by the test. What matters is that position, colour and load all get
  // the same light object.
  uint32_t light = pos.call(0).arg(0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pos.call(0).farg(i), 10.0);
  EXPECT_EQ(col.call(0).arg(0), light);
  EXPECT_EQ(load.call(0).arg(0), light);
  // 1 is the identifier of light 0, a bit mask and not an index.
  EXPECT_EQ(load.call(0).arg(1), 1u);
  // 4 selects colour and alpha of channel 0 together.
  EXPECT_EQ(mat.call(0).arg(0), 4u);
  EXPECT_EQ(colour_seen[0], 0x12345678u);
  EXPECT_EQ(colour_seen[1], 0x12345678u);
}

// Fakes every routine the set-up calls and pins their full order: the four formats, the camera,
// the palette, four textures each built and then loaded, and the blend mode.
TEST_F(TestViewModeTest, SetupOrderAndArguments) {
  Fake ap(test_view_apply_position_format), ac(test_view_apply_colour_format),
      an(test_view_apply_normal_format), at(test_view_apply_texcoord_format);
  Fake persp(mtx::C_MTXPerspective);
  Fake proj(gx::GXSetProjection);
  std::vector<float> look;  // eye, up, target as seen by the call
  // Reads the three vectors through r4, r5 and r6 at the moment of the call, since the addresses
  // alone would not show their contents.
  Fake lookat(mtx::C_MTXLookAt, [&](Ctx* c) {
    for (uint32_t a : {c->r[4], c->r[5], c->r[6]})
      for (int i = 0; i < 3; ++i) look.push_back(RF32(a + 4 * i));
  });
  Fake load(gx::gx_load_texture_object);
  Fake blend(gx::GXSetBlendMode);
  // Four different selectors, so that arguments exchanged between two tables, or the two factors
  // exchanged with each other, are noticed.
  put_u32(kTestViewBlendTypeSel, 3);
  put_u32(kTestViewBlendSrcSel, 2);
  put_u32(kTestViewBlendDstSel, 7);
  put_u32(kTestViewLogicOpSel, 12);
  mem_fill(kTestStackTop - 0x400, 0x5A, 0x400);  // the frame's words start dirty
  test_view_setup(&c);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{test_view_apply_position_format, test_view_apply_colour_format,
                                   test_view_apply_normal_format, test_view_apply_texcoord_format,
                                   mtx::C_MTXPerspective, gx::GXSetProjection, mtx::C_MTXLookAt,
                                   scenes::tpl_file_load, gx::texture_palette_init_tex_obj,
                                   gx::gx_load_texture_object, gx::texture_palette_init_tex_obj,
                                   gx::gx_load_texture_object, gx::texture_palette_init_tex_obj,
                                   gx::gx_load_texture_object, gx::texture_palette_init_tex_obj,
                                   gx::gx_load_texture_object, gx::GXSetBlendMode}));
  EXPECT_EQ(persp.call(0).farg(0), 60.0);
  EXPECT_EQ(persp.call(0).farg(1), double(4.0f / 3.0f));
  EXPECT_EQ(persp.call(0).farg(2), 1.0);
  EXPECT_EQ(persp.call(0).farg(3), 1000.0);
  // The projection must be loaded from the very matrix that the perspective call filled.
  EXPECT_EQ(proj.call(0).arg(0), persp.call(0).arg(0));
  EXPECT_EQ(proj.call(0).arg(1), 0u);
  EXPECT_EQ(lookat.call(0).arg(0), kTestViewViewMatrix);
  EXPECT_EQ(look, (std::vector<float>{0, 2, 10, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(tpl.call(0).arg(0), kTestViewPaletteRecord);
  EXPECT_EQ(tpl.call(0).arg(1), kTestViewPaletteName);
  EXPECT_EQ(tpl.call(0).arg(2), 0u);
  // The palette entry for each texture map, in map order: map 0 takes entry 5 and map 3 takes
  // entry 1.
  const uint32_t entries[] = {5, 3, 7, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(init_tex.call(i).arg(0), kPalette);
    EXPECT_EQ(init_tex.call(i).arg(2), entries[i]);
    // The object passed to the load must be the one just built, not one left from an earlier turn.
    EXPECT_EQ(load.call(i).arg(0), init_tex.call(i).arg(1));
    EXPECT_EQ(load.call(i).arg(1), i);
  }
  // Source and destination factors index the same table.
  EXPECT_EQ(blend.call(0).arg(0), 0x103u);
  // Each selector shows in the low digit: source selector 2 gives 0x202, destination selector 7
  // gives 0x207.
  EXPECT_EQ(blend.call(0).arg(1), 0x202u);
  EXPECT_EQ(blend.call(0).arg(2), 0x207u);
  EXPECT_EQ(blend.call(0).arg(3), 0x30Cu);
}

// A palette that did not load leaves the texture maps alone instead of building objects from
// whatever the palette word holds.
TEST_F(TestViewModeTest, MissingPaletteLoadsNoTextures) {
  // The loader reports failure but leaves a different palette word each time, from zero to a large
  // value. The outcome must not depend on that word.
  for (uint32_t word : {0u, 0x00001234u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(word);
    gx_reset();
    size_t before = init_tex.count();
    tpl.body([word](Ctx* c) {
      W32(c->r[3] + 4, word);
      c->r[3] = 0;
    });
    size_t from = log.text().size();
    test_view_setup(&c);
    EXPECT_EQ(init_tex.count(), before);
    EXPECT_EQ(gx_state().tex[0].addr, 0u);
    // The search starts where this turn's log begins, so a message from the turn before cannot
    // satisfy it.
    EXPECT_NE(log.text().find("[test_view] no texture palette", from), std::string::npos);
    // The set-up goes on after the failure: the blend mode is still the last thing it sets.
    EXPECT_EQ(gx_call_names().back(), "GXSetBlendMode");
  }
}

TEST_F(TestViewModeTest, StartHeldEndsTheModeBeforeDrawing) {
  struct Case {
    uint16_t held;
    uint32_t result;
  };
  // Bit 0x1000 alone decides. 0xFFFF ends the mode because it contains that bit, and 0xEFFF, all
  // buttons but Start, does not.
  const Case cases[] = {{0x1000, 0}, {0xFFFF, 0}, {0x0FFF, 1}, {0xEFFF, 1}, {0, 1}};
  put_u8(kTestViewInitialised, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.held);
    gx_reset();
    size_t pads = pad.count(), begins = begin.count();
    put_u16(video::kGcPadRecords + video::gc_pad_record::kHeld, k.held);
    EXPECT_EQ(step(), k.result);
    // The result doubles as the number of further calls expected: a mode that ends reads no pad
    // and begins no frame, one that goes on does each once.
    EXPECT_EQ(pad.count(), pads + k.result);
    EXPECT_EQ(begin.count(), begins + k.result);
    EXPECT_EQ(gx_draws().empty(), k.result == 0);
  }
  // The flag is not cleared when the mode ends.
  EXPECT_EQ(R8(kTestViewInitialised), 1);
}

// Start down at the pad read of the entering call ends the mode on the next call.
TEST_F(TestViewModeTest, StartOnTheFirstFrame) {
  // The faked read stores Start as held. The entering call reads the pad last, and the next call
  // looks at the held word before it reads again, which is why the pad count stays at 1.
  pad.body(
      [](Ctx*) { W16(video::kGcPadRecords + video::gc_pad_record::kHeld, kTestViewButtonStart); });
  EXPECT_EQ(step(), 1u);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(pad.count(), 1u);
  EXPECT_EQ(begin.count(), 0u);
  EXPECT_TRUE(gx_draws().empty());
}

// The pad and the menu come before the frame begins, so a selector changed by a button already
// counts for the frame drawn right after it. The blend mode and the TEV stage are set ahead of the
// first drawer.
TEST_F(TestViewModeTest, FrameOrder) {
  put_u8(kTestViewInitialised, 1);
  put_u32(kTestViewBlendTypeSel, 1);
  put_u32(kTestViewBlendSrcSel, 9);
  put_u32(kTestViewBlendDstSel, 4);
  put_u32(kTestViewLogicOpSel, 15);
  put_u32(kTestViewTevOpSel, 2);
  put_u32(kTestViewTexmapSel, 1);
  // Faking the menu keeps the selectors at the values set above.
  Fake menu(test_view_menu_step);
  Fake blend(gx::GXSetBlendMode), order(gx::GXSetTevOrder), op(gx::GXSetTevOp);
  Fake d1(test_view_draw_quads), d2(test_view_draw_triangles), d3(test_view_draw_points),
      cube(gx::gx_draw_shape_immediate), d4(test_view_draw_lines), d5(test_view_draw_line_strips),
      d6(test_view_draw_triangle_strips), d7(test_view_draw_triangle_fans);
  EXPECT_EQ(step(), 1u);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{
                video::gc_pad_read, test_view_menu_step, video::frame_begin, gx::GXSetBlendMode,
                gx::GXSetTevOrder, gx::GXSetTevOp, test_view_draw_quads, test_view_draw_triangles,
                test_view_draw_points, gx::gx_draw_shape_immediate, test_view_draw_lines,
                test_view_draw_line_strips, test_view_draw_triangle_strips,
                test_view_draw_triangle_fans, video::frame_end}));
  const FakeCall& b = blend.call(0);
  EXPECT_EQ((std::vector<uint32_t>{b.arg(0), b.arg(1), b.arg(2), b.arg(3)}),
            (std::vector<uint32_t>{0x101, 0x209, 0x204, 0x30F}));
  // Texture map table[1] = 2, TEV operation table[2] = 2.
  const FakeCall& o = order.call(0);
  EXPECT_EQ((std::vector<uint32_t>{o.arg(0), o.arg(1), o.arg(2), o.arg(3)}),
            (std::vector<uint32_t>{0, 0, 2, 4}));
  EXPECT_EQ(op.call(0).arg(0), 0u);
  EXPECT_EQ(op.call(0).arg(1), 2u);
}

// The choice of no texture follows the selector, not the table word. Selector 4 drops the texture
// although its word is 0, while selector 0, whose word is 4, still uses map 1 from texture map
// selector 2.
TEST_F(TestViewModeTest, TevStageZero) {
  struct Case {
    int32_t tev, texmap;
    std::string order, op;
  };
  // Texture-map table 3, 2, 1, 0; TEV-operation table 4, 3, 2, 1, 0.
  const Case cases[] = {
      {4, 2, "GXSetTevOrder 0,FF,FF,4", "GXSetTevOp 0,0"},  // no texture, whatever the map
      {4, 0, "GXSetTevOrder 0,FF,FF,4", "GXSetTevOp 0,0"},
      {0, 2, "GXSetTevOrder 0,0,1,4", "GXSetTevOp 0,4"},
      {3, 0, "GXSetTevOrder 0,0,3,4", "GXSetTevOp 0,1"},
      {1, 3, "GXSetTevOrder 0,0,0,4", "GXSetTevOp 0,3"},
  };
  put_u8(kTestViewInitialised, 1);
  // With the menu and all drawers faked, the GX calls left in a step are the blend mode, the TEV
  // order and the TEV operation, the three expected below.
  Fake menu(test_view_menu_step);
  Fake d1(test_view_draw_quads), d2(test_view_draw_triangles), d3(test_view_draw_points),
      cube(gx::gx_draw_shape_immediate), d4(test_view_draw_lines), d5(test_view_draw_line_strips),
      d6(test_view_draw_triangle_strips), d7(test_view_draw_triangle_fans);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.tev << " " << k.texmap);
    put_u32(kTestViewTevOpSel, uint32_t(k.tev));
    put_u32(kTestViewTexmapSel, uint32_t(k.texmap));
    size_t from = gx_next_seq();
    EXPECT_EQ(step(), 1u);
    std::vector<std::string> calls = gx_call_text(from);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], k.order);
    EXPECT_EQ(calls[2], k.op);
  }
}

// Everything real but the pad, the frame pair and the palette file: the set-up call, then two
// drawn frames of 21 recorded draws each, every primitive receiving exactly its vertices.
TEST_F(TestViewModeTest, RunsFramesThroughTheGraphicsRecorder) {
  EXPECT_EQ(step(), 1u);
  put_u8(kTestViewPage, 11);
  // No button is pressed, so the menu only advances the frame counter and the page stays as set.
  put_u16(video::kGcPadRecords + video::gc_pad_record::kPressed, 0);
  for (uint32_t frame = 1; frame <= 2; ++frame) {
    SCOPED_TRACE(frame);
    size_t first = gx_draws().size();
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(R32(kTestViewFrameCounter), frame);
    ASSERT_EQ(gx_draws().size(), first + 21);
    // The primitive codes in drawing order: quads, triangles, points, the cube's quads, lines,
    // four line strips, six triangle strips and six triangle fans, 21 in all.
    const std::vector<uint32_t> prims = {0x80, 0x90, 0xB8, 0x80, 0xA8, 0xB0, 0xB0,
                                         0xB0, 0xB0, 0x98, 0x98, 0x98, 0x98, 0x98,
                                         0x98, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0};
    for (size_t i = 0; i < prims.size(); ++i) {
      SCOPED_TRACE(i);
      const GxDraw& d = gx_draws()[first + i];
      EXPECT_EQ(d.primitive, prims[i]);
      if (i == 3) {
        // The SDK cube uses the matrices the points drawer loaded.
        EXPECT_EQ(d.shape, GxShape::Cube);
        // The shape call loads no position matrix of its own, so it depends on being drawn right
        // after the points.
        EXPECT_EQ(d.state.pos_mtx.mtx, gx_draws()[first + 2].state.pos_mtx.mtx);
        continue;
      }
      EXPECT_EQ(d.shape, GxShape::Primitive);
      // Three direct floats for the position and a 16-bit index each for normal, colour and
      // texture coordinate: 12 + 6 = 18 bytes. Other items in the fixture would change this size.
      EXPECT_EQ(d.vertex_size, 4u * 3 + 2 + 2 + 2);
      EXPECT_TRUE(d.complete());
      EXPECT_TRUE(d.state.pos_mtx.loaded);
    }
  }
  EXPECT_EQ(begin.count(), 2u);
  EXPECT_EQ(end.count(), 2u);
  // One more than the frames, because the set-up call reads the pad too.
  EXPECT_EQ(pad.count(), 3u);
  // The model turns with the frame counter.
  EXPECT_NE(gx_draws()[0].state.pos_mtx.mtx, gx_draws()[21].state.pos_mtx.mtx);
}
}  // namespace
